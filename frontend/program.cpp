/*
 * Turns the command line into the options of a Port and runs the program from there to its exit
 * status. ParseCommandLine stops at the first argument that settles the outcome, and RunProgram
 * acts on it: it prints, writes the decode table, or goes on to initialise the Port and run
 * frames. Option names live in two tables and in the parser's branches, which have to agree.
 * Headless runs loop here and watch a flag set by the signal handler; windowed runs are handed to
 * RunWindowed. Both end in the same Shutdown call.
 */
#include "frontend/program.h"

#include <charconv>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

#include "frontend/frontend_sdl.h"
#include "runtime/game.h"
#include "runtime/recomp.h"
#include "settings/features.h"

namespace port {

namespace {

// One entry per option, in the order of the system's option list.
const char* const kUsage[] = {
    "Usage: %s --disc GAME.cue [options]",
    "  --disc PATH            the game's disc image: a CUE sheet, an ISO image or a raw 2352-byte image",
    "  --bios PATH            not used: this build starts the game with its own start-up code",
    "  --backup PATH          the backup memory image with the game's saves (default: a temporary one,",
    "                         removed at exit); the save-state slots lie in its folder",
    "  --cpu MODE             how the SH-2 code runs: native (default) | free | recomp | interp | pure",
    "                         native: the translated code; the interpreter where no translation applies",
    "                         free:   as native, but every block interpreted (a reference for native)",
    "                         recomp: no translated code; blocks interpreted, no guest calls or resumes",
    "                         interp: the interpreter instruction by instruction, no translated block",
    "                         pure:   the same as interp",
    "  --dump-decode PATH     write the SH-2 decode table for the translator (skyrend-recomp) and exit",
    "  --record-blocks PATH   add every newly reached code block to this block database",
    "  --features A,B         switch optional features on (-NAME: off)",
    "  --settings PATH        settings.ini with the player's feature choices and bindings",
    "  --list-features        print the optional features, one per line, and exit",
    "  --fullscreen           start in full screen",
    "  --scale N              window size: N times 320x240 (default 3, at most what the display holds)",
    "  --mute                 start with the sound off",
    "  --unthrottled          run as fast as the machine can, without pacing",
    "  --video MODE           gpu (default in a window): polygons drawn by the GPU at high resolution",
    "                         software (default headless): the original resolution, exact",
    "  --internal-scale N     gpu: draw polygons at N times the original resolution, at most 8",
    "                         (0, the default: to fit the picture)",
    "  --widescreen           gpu: a 16:9 picture: fights show more at the sides",
    "  --aspect W:H           gpu: a picture of another shape, at most about 3.6:1",
    "  --output WxH           gpu, headless: the size of the picture (default 704x448, wider for a wider",
    "                         --aspect)",
    "  --headless             run without a window (drawing in software unless --video gpu)",
    "  --frames N             stop after N frames (0, the default: run until quit)",
    "  --shot-every N:PREFIX  write PREFIX<frame>.png every N frames (PREFIX default: shot_)",
    "  --hash-log PATH        write a state hash per frame",
    "  --movie PATH           replay an input movie",
    "  --record PATH          record an input movie, written at exit",
    "  --auto SEED[:FROM]     random input from frame FROM on (exploration)",
    "  --dump-ram PREFIX      write work RAM (PREFIXhigh.bin, PREFIXlow.bin) and CPU registers at exit",
    "  --video-stats          no effect in this build: the video counts are printed at exit anyway",
    "  --stats                print the runtime's translated/interpreted statistics and the hardware",
    "                         command counts at exit",
    "  --state-save F:PATH    save a state into PATH at frame F (more items separated by ',')",
    "  --state-load F:PATH    load the state in PATH at frame F (more items separated by ',')",
    "  --menu F:KEYS[:PNG]    test aid: at frame F open the menu, press KEYS (u d l r a s) and draw it",
    "                         into PNG",
    "  --reset-test SET:GO    test aid: set the reset point at frame SET and go back to it at frame GO",
    "  --help                 print this text and exit",
};

// A decimal number that is the whole text and fits T: no blanks, no '+',
// a '-' only where T is signed. A number option given anything else must
// not run on with 0 ("--frames abc" would run a headless run forever).
template <typename T>
bool WholeNumber(std::string_view text, T& out) {
  const char* end = text.data() + text.size();
  // from_chars stops at the first character it can't use, so "12x" shows as stop short of the end.
  // By then out has been set to 12, so a caller must not rely on it after a false return.
  const auto [stop, error] = std::from_chars(text.data(), end, out);
  return !text.empty() && error == std::errc() && stop == end;
}

// The type of low sets the upper end as well: a uint64_t 0 gives "from 0 to 18446744073709551615",
// while a plain 0 would name the limit of int.
template <typename T>
std::string NumberRange(T low) {
  return "a whole number from " + std::to_string(low) + " to " + std::to_string(std::numeric_limits<T>::max());
}

// "W<separator>H" with two numbers above 0; anything else is not read.
bool TwoSizes(std::string_view text, char separator, uint32_t& first, uint32_t& second) {
  const size_t at = text.find(separator);
  // Zero is turned away because the pair may serve as a ratio, with the second number as divisor:
  // "16:9" is read, "16:0" and "16:" are not.
  return at != std::string_view::npos && WholeNumber(text.substr(0, at), first) &&
         WholeNumber(text.substr(at + 1), second) && first != 0 && second != 0;
}

// A --state-save or --state-load list: FRAME:PATH items separated by ','
// (empty items are passed over); the first item that is not, in `bad`.
bool StateListReadable(const std::string& list, std::string& bad) {
  size_t start = 0;
  // Stepping past the comma puts start one beyond the size after the last item, which ends the
  // loop: for "10:a,,20:b", of size 10, start goes 0, 5, 6, 11.
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string::npos)
      comma = list.size();
    const std::string_view item = std::string_view(list).substr(start, comma - start);
    start = comma + 1;
    const size_t colon = item.find(':');
    uint64_t frame = 0;
    // Not readable are "a" (no colon), "5:" (no path) and ":a" (no frame number).
    if (!item.empty() && (colon == std::string_view::npos || colon + 1 == item.size() ||
                          !WholeNumber(item.substr(0, colon), frame))) {
      bad = item;
      return false;
    }
  }
  return true;
}

// The text before the first ':' (all of it without one) and the text after it.
void SplitAtColon(const std::string& text, std::string& before, std::string& after, bool& hasColon) {
  const size_t colon = text.find(':');
  hasColon = colon != std::string::npos;
  // Without a colon, substr(0, npos) takes the whole text. hasColon keeps "60" and "60:" apart, as
  // both leave the second part empty.
  before = text.substr(0, colon);
  after = hasColon ? text.substr(colon + 1) : std::string();
}

// Options whose value is stored as it stands.
struct TextOption {
  std::string_view name;
  std::string Options::*field;
};

// A text option needs no parser branch of its own: TextField and TakesValue both search this
// table.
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

// Gives the string an option's value is stored in, or null when the value has to be converted. The
// last two names belong to members of Port itself, which pointers to members of Options can't
// reach.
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

// Decides whether the parser may take the following argument. A valued option missing from both
// tables is reported as bad even if ParseCommandLine has a branch for it; one listed without a
// branch would lose its value silently.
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
    // Only a line with %s is used as a format, so a percent sign elsewhere prints as it stands.
    // Such a line must hold no other conversion, since program is the single argument passed.
    if (std::strstr(line, "%s") != nullptr)
      std::fprintf(out, line, program);
    else
      std::fputs(line, out);
    std::fputc('\n', out);
  }
}

// Reads the arguments from left to right. On an early return, what was stored up to then stays
// stored and later arguments are not looked at. A text or number option given twice keeps the last
// value.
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
      // Shares its field with --aspect, so the later of the two on the command line wins.
      o.aspect = 16.0f / 9.0f;
      continue;
    }
    if (name == "--list-features" || name == "--help") {
      result.what = name == "--help" ? CommandLine::kHelp : CommandLine::kListFeatures;
      return result;
    }
    // An unknown name and a missing value end the same way, without a message, so the player sees
    // just the usage.
    if (!TakesValue(name) || i + 1 >= argc) {
      result.what = CommandLine::kBad;
      return result;
    }
    // The next argument is taken whatever it looks like: "--disc --mute" sets the disc path to
    // "--mute".
    const std::string value = argv[++i];
    auto refuse = [&](const std::string& wanted, const std::string& given) {
      result.what = CommandLine::kBad;
      result.message = std::string(name) + " takes " + wanted + ", not '" + given + "'";
      return result;
    };
    if (std::string* text = TextField(port, name)) {
      *text = value;
      std::string bad;
      if ((name == "--state-save" || name == "--state-load") && !StateListReadable(value, bad))
        return refuse("FRAME:PATH items separated by ',', FRAME " + NumberRange<uint64_t>(0), bad);
    } else if (name == "--dump-decode") {
      result.what = CommandLine::kDumpDecode;
      result.dumpDecodePath = value;
      return result;
    } else if (name == "--scale") {
      if (!WholeNumber(value, o.scale))
        return refuse(NumberRange(std::numeric_limits<int32_t>::min()), value);
    } else if (name == "--internal-scale") {
      // The type admits negative numbers, so they are refused separately; 0 passes and means to
      // fit the picture.
      if (!WholeNumber(value, o.internalScale) || o.internalScale < 0)
        return refuse(NumberRange<int32_t>(0), value);
    } else if (name == "--frames") {
      if (!WholeNumber(value, o.frames))
        return refuse(NumberRange<uint64_t>(0), value);
    } else if (name == "--aspect") {
      uint32_t width = 0, height = 0;
      if (TwoSizes(value, ':', width, height))
        o.aspect = static_cast<float>(width) / static_cast<float>(height);
    } else if (name == "--output") {
      uint32_t width = 0, height = 0;
      if (TwoSizes(value, 'x', width, height)) {
        o.outputWidth = width;
        o.outputHeight = height;
      }
    } else if (name == "--shot-every") {
      std::string before, after;
      bool hasColon = false;
      SplitAtColon(value, before, after, hasColon);
      if (!WholeNumber(before, o.shotInterval))
        return refuse("N:PREFIX, N " + NumberRange(std::numeric_limits<int32_t>::min()), value);
      // A colon with nothing after it is an explicit empty prefix: "60:out_" uses out_, "60" uses
      // shot_, and "60:" names the files by frame alone.
      o.shotPrefix = hasColon ? after : "shot_";
    } else if (name == "--auto") {
      std::string before, after;
      bool hasColon = false;
      SplitAtColon(value, before, after, hasColon);
      // Set back first, so that a second --auto without FROM doesn't keep the frame of the first.
      o.autoFrom = 0;
      // "7:600" gives seed 7 from frame 600 and "7" starts at frame 0; "7:" is refused, as a
      // number has to follow the colon.
      if (!WholeNumber(before, o.autoSeed) || (hasColon && !WholeNumber(after, o.autoFrom)))
        return refuse("SEED[:FROM], each " + NumberRange<uint64_t>(0), value);
    }
  }
  return result;
}

namespace {

// The signal that asked a headless run to stop, 0 while none has.
volatile std::sig_atomic_t g_stopSignal = 0;

// Only stores the number: a signal handler may do little else, and the frame loop in RunProgram
// picks the value up between frames.
void RequestStop(int signal) { g_stopSignal = signal; }

// SIGINT and SIGTERM end a headless run after the frame in progress, with
// the shut-down of the frame limit: the movie is written, the hash log ends
// with a whole line and a temporary backup image goes. A second signal ends
// the process at once.
void StopOnSignals() {
  struct sigaction action {};
  action.sa_handler = RequestStop;
  sigemptyset(&action.sa_mask);
  // The handler is dropped after its first use, for each signal on its own, so a second SIGINT
  // gets the default action and still stops a run that hangs within a frame.
  action.sa_flags = SA_RESETHAND;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

} // namespace

// Exit status: 2 for a command line that can't be used, 1 for a failure in start-up, the run or
// writing the decode table, 0 otherwise. Requests that need no machine are answered before the
// disc is asked for, so --help works without --disc.
int RunProgram(int argc, const char* const* argv) {
  const char* program = argc > 0 && argv[0] != nullptr ? argv[0] : "skyrend_app";
  Port port;
  const CommandLine line = ParseCommandLine(port, argc, argv);
  switch (line.what) {
  case CommandLine::kBad:
    PrintUsage(stderr, program);
    // Last, where the player sees it under the usage.
    if (!line.message.empty())
      std::fprintf(stderr, "%s: %s\n", program, line.message.c_str());
    return 2;
  case CommandLine::kHelp:
    PrintUsage(stdout, program);
    std::fflush(stdout);
    return 0;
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
  // Checks the name alone; the mode it yields is dropped. Doing this ahead of Init reports a
  // misspelt mode before any start-up work.
  if (uint32_t mode = 0; !CpuRunMode(port.options.cpu, mode)) {
    PrintUsage(stderr, program);
    std::fprintf(stderr, "%s: --cpu takes native, free, recomp, interp or pure, not '%s'\n", program,
                 port.options.cpu.c_str());
    return 2;
  }
  // Caught from the start: a signal during start-up ends the run before
  // its first frame, with the same shut-down.
  if (port.options.headless)
    StopOnSignals();
  if (!port.Init())
    return 1;
  int status = 0;
  if (port.options.headless) {
    uint64_t ran = 0;
    // The stop flags are tested before the frame, so a signal caught during Init leads to no frame
    // at all; the limit is tested after it, so --frames 3 runs three.
    while (!port.quit && g_stopSignal == 0) {
      port.RunFrame();
      ++ran;
      if (port.options.frames != 0 && ran >= port.options.frames)
        break;
    }
  } else {
    status = RunWindowed(port);
  }
  port.Shutdown();
  // Read after Shutdown, so a failure recorded there counts too and overrides a good status.
  return port.failed ? 1 : status;
}

} // namespace port
