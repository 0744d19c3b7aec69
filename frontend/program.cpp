#include "frontend/program.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "frontend/frontend_sdl.h"
#include "runtime/game.h"
#include "runtime/recomp.h"
#include "settings/features.h"

namespace port {

namespace {

const char* const kUsage[] = {
    "Usage: %s --disc GAME.cue [options]",
    "  --bios BIOS.bin        start through a Saturn BIOS image instead of the native BIOS",
    "  --backup PATH          internal backup memory image (saves)",
    "  --cpu MODE             native (default) | free | recomp | interp | pure",
    "                         native: vantor's own translation of the game code, free running",
    "                         free:   the interpreter run the same way (exact reference for native)",
    "                         recomp: cycle-exact recompiled blocks (the interpreter's handlers)",
    "                         interp: the interpreter by blocks (exact reference for recomp)",
    "                         pure:   the unmodified interpreter, instruction by instruction",
    "  --dump-decode PATH     write the SH-2 opcode decode table (used by tools/recomp.py) and exit",
    "  --record-blocks PATH   add every newly reached code block to this block database",
    "  --features A,B         enable optional features (--list-features lists them; -NAME: off)",
    "  --settings PATH        settings.ini with the player's feature choices",
    "  --fullscreen --scale N --mute --unthrottled",
    "  --video MODE           gpu (default in a window): polygons drawn by the GPU at high resolution",
    "                         software (default headless): the original resolution, exact",
    "  --internal-scale N     gpu: draw polygons at N times the original resolution (default: to fit the window)",
    "  --widescreen           gpu: a 16:9 picture: fights show more at the sides (--aspect W:H: another shape)",
    "  --output WxH           gpu, headless: the size of the picture (default 704x448)",
    "  --headless --frames N  run without a window for N frames",
    "  --shot-every N:PREFIX  write PREFIX<frame>.png every N frames",
    "  --hash-log PATH        write a state hash per frame",
    "  --movie PATH           replay an input movie",
    "  --record PATH          record an input movie",
    "  --auto SEED[:FROM]     random input from frame FROM on (exploration)",
    "  --dump-ram PREFIX      write work RAM (PREFIXhigh.bin, PREFIXlow.bin) and CPU registers at exit",
    "  --video-stats          print what the game asked of the video hardware, at exit",
    "  --stats                print recompiled/interpreted statistics at exit",
};

int32_t Signed(const std::string& text) { return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10)); }
uint64_t Unsigned(const std::string& text) { return std::strtoull(text.c_str(), nullptr, 10); }

// The text before the first ':' (all of it without one) and the text after it.
void SplitAtColon(const std::string& text, std::string& before, std::string& after, bool& hasColon) {
  const size_t colon = text.find(':');
  hasColon = colon != std::string::npos;
  before = text.substr(0, colon);
  after = hasColon ? text.substr(colon + 1) : std::string();
}

// Options whose value is stored as it stands.
struct TextOption {
  std::string_view name;
  std::string Options::*field;
};

constexpr TextOption kTextOptions[] = {
    {"--disc", &Options::disc},         {"--bios", &Options::bios},
    {"--backup", &Options::backup},     {"--cpu", &Options::cpu},
    {"--record-blocks", &Options::recordBlocks}, {"--features", &Options::features},
    {"--settings", &Options::settings}, {"--video", &Options::video},
    {"--hash-log", &Options::hashLog},  {"--movie", &Options::movie},
    {"--record", &Options::record},     {"--dump-ram", &Options::dumpRam},
    {"--state-save", &Options::stateSave}, {"--state-load", &Options::stateLoad},
};

// Options with a value that is converted first, or kept outside the options.
constexpr std::string_view kOtherValued[] = {"--dump-decode", "--scale", "--internal-scale", "--frames", "--aspect",
                                             "--output",      "--shot-every", "--auto", "--menu", "--reset-test"};

std::string* TextField(Port& port, std::string_view name) {
  for (const TextOption& option : kTextOptions)
    if (option.name == name)
      return &(port.options.*option.field);
  if (name == "--menu")
    return &port.menuScript;
  if (name == "--reset-test")
    return &port.resetTest;
  return nullptr;
}

bool TakesValue(std::string_view name) {
  for (const TextOption& option : kTextOptions)
    if (option.name == name)
      return true;
  for (std::string_view other : kOtherValued)
    if (other == name)
      return true;
  return false;
}

} // namespace

void PrintUsage(std::FILE* out, const char* program) {
  for (const char* line : kUsage) {
    if (std::strstr(line, "%s") != nullptr)
      std::fprintf(out, line, program);
    else
      std::fputs(line, out);
    std::fputc('\n', out);
  }
}

CommandLine ParseCommandLine(Port& port, int argc, const char* const* argv) {
  Options& o = port.options;
  CommandLine result;
  for (int i = 1; i < argc; ++i) {
    const std::string_view name = argv[i];
    // Flags first: they take no value.
    bool* flag = name == "--fullscreen"    ? &o.fullscreen
                 : name == "--mute"        ? &o.mute
                 : name == "--unthrottled" ? &o.unthrottled
                 : name == "--headless"    ? &o.headless
                 : name == "--video-stats" ? &o.videoStats
                 : name == "--stats"       ? &o.stats
                                           : nullptr;
    if (flag != nullptr) {
      *flag = true;
      continue;
    }
    if (name == "--widescreen") {
      o.aspect = 16.0f / 9.0f;
      continue;
    }
    if (name == "--list-features") {
      result.what = CommandLine::kListFeatures;
      return result;
    }
    if (!TakesValue(name) || i + 1 >= argc) {
      result.what = CommandLine::kBad;
      return result;
    }
    const std::string value = argv[++i];
    if (std::string* text = TextField(port, name)) {
      *text = value;
    } else if (name == "--dump-decode") {
      result.what = CommandLine::kDumpDecode;
      result.dumpDecodePath = value;
      return result;
    } else if (name == "--scale") {
      o.scale = Signed(value);
    } else if (name == "--internal-scale") {
      o.internalScale = Signed(value);
    } else if (name == "--frames") {
      o.frames = Unsigned(value);
    } else if (name == "--aspect") {
      unsigned width = 0, height = 0;
      if (std::sscanf(value.c_str(), "%u:%u", &width, &height) == 2 && width != 0 && height != 0)
        o.aspect = static_cast<float>(width) / static_cast<float>(height);
    } else if (name == "--output") {
      unsigned width = 0, height = 0;
      if (std::sscanf(value.c_str(), "%ux%u", &width, &height) == 2 && width != 0 && height != 0) {
        o.outputWidth = width;
        o.outputHeight = height;
      }
    } else if (name == "--shot-every") {
      std::string before, after;
      bool hasColon = false;
      SplitAtColon(value, before, after, hasColon);
      o.shotInterval = Signed(before);
      o.shotPrefix = hasColon ? after : "shot_";
    } else if (name == "--auto") {
      std::string before, after;
      bool hasColon = false;
      SplitAtColon(value, before, after, hasColon);
      o.autoSeed = Unsigned(before);
      o.autoFrom = hasColon ? Unsigned(after) : 0;
    }
  }
  return result;
}

int RunProgram(int argc, const char* const* argv) {
  const char* program = argc > 0 && argv[0] != nullptr ? argv[0] : "skyrend_app";
  Port port;
  const CommandLine line = ParseCommandLine(port, argc, argv);
  switch (line.what) {
  case CommandLine::kBad:
    PrintUsage(stderr, program);
    return 2;
  case CommandLine::kListFeatures: {
    vantor::RegisterGame();
    const std::string text = recomp::FeatureListText(vantor::FeatureList());
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    return 0;
  }
  case CommandLine::kDumpDecode:
    return vantor::DumpDecodeTable(line.dumpDecodePath) ? 0 : 1;
  case CommandLine::kRun:
    break;
  }
  if (port.options.disc.empty()) {
    PrintUsage(stderr, program);
    return 2;
  }
  if (uint32_t mode = 0; !CpuRunMode(port.options.cpu, mode))
    return 2;
  if (!port.Init())
    return 1;
  int status = 0;
  if (port.options.headless) {
    uint64_t ran = 0;
    while (!port.quit) {
      port.RunFrame();
      ++ran;
      if (port.options.frames != 0 && ran >= port.options.frames)
        break;
    }
  } else {
    status = RunWindowed(port);
  }
  port.Shutdown();
  return status;
}

} // namespace port
