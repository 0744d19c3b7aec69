/*
 * Builds a desktop entry with two layers of escaping. exec_command and exec_quoted prepare a
 * program path by the rules of Exec; write_entry takes the finished command, puts each value
 * through escaped_value for the file and hands the whole text over in one call.
 */
#include "launcher/desktop_entry.h"

#include "settings/player_file.h"

namespace launcher {

std::string exec_quoted(const std::string& program) {
  std::string quoted = "\"";
  for (char c : program) {
    if (c == '"' || c == '`' || c == '$' || c == '\\')
      quoted += '\\';
    if (c == '%')
      quoted += '%';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string exec_command(const std::string& program) {
  // Here the path becomes $0 of the shell's script, so /bin/sh is the first word and the '%'
  // stands in a later one.
  if (program.find('%') == std::string::npos)
    return exec_quoted(program);
  // sh -c 'exec "$0" "$@"' PROGRAM ARGS... runs PROGRAM with ARGS.
  return "/bin/sh -c " + exec_quoted("exec \"$0\" \"$@\"") + " " + exec_quoted(program);
}

std::string escaped_value(const std::string& value) {
  std::string escaped;
  escaped.reserve(value.size());
  for (char c : value) {
    switch (c) {
    case '\\': escaped += "\\\\"; break;
    case '\n': escaped += "\\n"; break;
    case '\t': escaped += "\\t"; break;
    case '\r': escaped += "\\r"; break;
    default: escaped += c; break;
    }
  }
  return escaped;
}

bool write_entry(const std::filesystem::path& file, const std::string& name, const std::string& comment,
                 const std::string& command, const std::string& icon) {
  std::string text = "[Desktop Entry]\n"
                     "Type=Application\n";
  text += "Name=" + escaped_value(name) + "\n";
  text += "Comment=" + escaped_value(comment) + "\n";
  // A path a\b is "a\\b" after exec_quoted and "a\\\\b" in the file; a reader undoes the layers in
  // reverse.
  text += "Exec=" + escaped_value(command) + "\n";
  if (!icon.empty())
    text += "Icon=" + escaped_value(icon) + "\n";
  text += "Terminal=false\n"
          "Categories=Game;\n";
  return recomp::ReplaceFile(file, text);
}

} // namespace launcher
