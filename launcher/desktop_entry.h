#pragma once
// freedesktop Desktop Entry files: the Exec quoting of a program path and
// the writing of one whole entry file.

#include <filesystem>
#include <string>

namespace launcher {

// desktop_entry.cpp
// A program path as one quoted argument of an Exec value: in double quotes,
// with '"', '`', '$' and '\' behind a backslash and each '%' doubled, so no
// character of the path can split it, expand or become a field code.
std::string exec_quoted(const std::string& program);
// The start of an Exec value that runs the program, its arguments to
// follow: the quoted path, or, for a path holding '%', /bin/sh starting it.
// GLib looks for the Exec value's first word as a file before it turns
// "%%" back into '%', so such a path can't stand first.
std::string exec_command(const std::string& program);
// A string value as it stands in the file: '\', line feed, TAB and CR as
// their escapes, so a value can't end its line early or lose a backslash
// when read back.
std::string escaped_value(const std::string& value);
// Writes an application entry with these values (command as an Exec value,
// before the file's escaping; no Icon line for an empty icon). The file is
// replaced whole or left as it was; false when it couldn't be written.
bool write_entry(const std::filesystem::path& file, const std::string& name, const std::string& comment,
                 const std::string& command, const std::string& icon);

} // namespace launcher
