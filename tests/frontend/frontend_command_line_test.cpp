// The game program's command line: options into the front end's record,
// the options that end the program at once, bad lines and exit statuses.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/frontend_sdl.h"
#include "frontend/program.h"
#include "runtime/game.h"
#include "settings/features.h"
#include "tools/temp_folder.h"

namespace {

using port::CommandLine;

// Builds an argument vector with the program name at index 0, as main would get it, so
// {"--frames", "3"} arrives with a count of 3. Nothing is started: the values land in the given
// port, and the returned record says how the line was judged.
CommandLine Parse(port::Port& port, std::vector<std::string> args) {
  std::vector<const char*> argv = {"skyrend_app"};
  // Taking each argument by reference matters: argv keeps pointers into the strings of args, and a
  // copy made per pass would be gone before the parser reads it. The pointers hold until this
  // function returns.
  for (const std::string& arg : args)
    argv.push_back(arg.c_str());
  return port::ParseCommandLine(port, static_cast<int>(argv.size()), argv.data());
}

// What one run of the whole program left behind: the status it returned and the full text of both
// output streams.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Calls the program's entry in this very process, not in a child, so it sees global state a test
// has set up, such as the features added to vantor::TheGame().
Outcome RunProgram(std::vector<std::string> args) {
  std::vector<const char*> argv = {"skyrend_app"};
  for (const std::string& arg : args)
    argv.push_back(arg.c_str());
  // GoogleTest allows one open capture per stream, and fetching the text closes it. Both are
  // closed before returning, so a caller may use Usage() or another run straight afterwards, but
  // must not hold a capture of its own around this call.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int status = port::RunProgram(static_cast<int>(argv.size()), argv.data());
  std::string err = testing::internal::GetCapturedStderr();
  std::string out = testing::internal::GetCapturedStdout();
  return {status, out, err};
}

// Takes the text from the program's own printer, so tests that compare with it check where and
// when the usage appears, not its wording. It needs the capture of standard error to be free.
std::string Usage() {
  testing::internal::CaptureStderr();
  port::PrintUsage(stderr, "skyrend_app");
  return testing::internal::GetCapturedStderr();
}

// Pins the values a port has before any parsing. The table test below relies on them: a refused or
// ignored value shows up there as one of these defaults.
TEST(FrontendCommandLine, FreshOptionsHoldTheirDefaults) {
  port::Port port;
  const port::Options& o = port.options;
  EXPECT_EQ(o.cpu, "native");
  EXPECT_EQ(o.outputWidth, 0u);
  EXPECT_EQ(o.outputHeight, 448u);
  // 4:3 as a float; compared with tolerance, since the quotient has no exact binary form.
  EXPECT_FLOAT_EQ(o.aspect, 1.3333334f);
  EXPECT_EQ(o.scale, 3);
  EXPECT_EQ(o.frames, 0u);
  EXPECT_FALSE(o.headless);
  EXPECT_EQ(port.audioHash, 0xcbf29ce484222325ull);
  EXPECT_EQ(port.files.image.leadOut, 150u);
}

// Each row is parsed into a port of its own, so a field that a row doesn't set must still hold its
// default. Every row has to come out as kRun, including those whose value is quietly ignored.
TEST(FrontendCommandLine, ValuesLandInTheirFields) {
  struct Case {
    std::vector<std::string> args;
    std::function<void(const port::Port&)> check;
  };
  const Case cases[] = {
      {{"--disc", "a.cue", "--disc", "b.iso"}, [](const port::Port& p) { EXPECT_EQ(p.options.disc, "b.iso"); }},
      {{"--disc", "--headless"},
       [](const port::Port& p) {
         // An option that takes a value takes the next argument whatever it looks like. Here
         // --headless becomes the disc's name and the flag itself stays off.
         EXPECT_EQ(p.options.disc, "--headless");
         EXPECT_FALSE(p.options.headless);
       }},
      {{"--output", "640x480"},
       [](const port::Port& p) {
         EXPECT_EQ(p.options.outputWidth, 640u);
         EXPECT_EQ(p.options.outputHeight, 480u);
       }},
      {{"--output", "640x480", "--output", "0x448"},
       [](const port::Port& p) {
         // A repeated option normally replaces the earlier value, but a size with a zero in it is
         // ignored whole: the height of 448 isn't taken over either.
         EXPECT_EQ(p.options.outputWidth, 640u);
         EXPECT_EQ(p.options.outputHeight, 480u);
       }},
      {{"--output", "abc"},
       [](const port::Port& p) {
         // Unlike the number options, --output doesn't end the program over text it can't read;
         // the default size stays.
         EXPECT_EQ(p.options.outputWidth, 0u);
         EXPECT_EQ(p.options.outputHeight, 448u);
       }},
      {{"--aspect", "21:9"}, [](const port::Port& p) { EXPECT_FLOAT_EQ(p.options.aspect, 2.3333333f); }},
      {{"--widescreen", "--aspect", "0:9"}, [](const port::Port& p) { EXPECT_FLOAT_EQ(p.options.aspect, 1.7777778f); }},
      {{"--aspect", "16"}, [](const port::Port& p) { EXPECT_FLOAT_EQ(p.options.aspect, 1.3333334f); }},
      {{"--shot-every", "60"},
       [](const port::Port& p) {
         // Without a colon the prefix falls back to shot_. A colon with nothing after it, as in
         // the next row, asks for an empty prefix instead.
         EXPECT_EQ(p.options.shotInterval, 60);
         EXPECT_EQ(p.options.shotPrefix, "shot_");
       }},
      {{"--shot-every", "60:"},
       [](const port::Port& p) {
         EXPECT_EQ(p.options.shotInterval, 60);
         EXPECT_EQ(p.options.shotPrefix, "");
       }},
      {{"--shot-every", "30:pic:x_"},
       [](const port::Port& p) {
         // Only the first colon divides, so the prefix may hold further ones: 30:pic:x_ gives 30
         // and pic:x_.
         EXPECT_EQ(p.options.shotInterval, 30);
         EXPECT_EQ(p.options.shotPrefix, "pic:x_");
       }},
      {{"--auto", "0:100"},
       [](const port::Port& p) {
         EXPECT_EQ(p.options.autoSeed, 0u);
         EXPECT_EQ(p.options.autoFrom, 100u);
       }},
      {{"--auto", "7"},
       [](const port::Port& p) {
         // A seed alone means random input from frame 0 on.
         EXPECT_EQ(p.options.autoSeed, 7u);
         EXPECT_EQ(p.options.autoFrom, 0u);
       }},
      {{"--scale", "-2", "--internal-scale", "4", "--frames", "120"},
       [](const port::Port& p) {
         EXPECT_EQ(p.options.scale, -2);
         EXPECT_EQ(p.options.internalScale, 4);
         EXPECT_EQ(p.options.frames, 120u);
       }},
      {{"--frames", "18446744073709551615", "--scale", "-2147483648", "--shot-every", "-5:s_"},
       [](const port::Port& p) {
         // The largest 64-bit value and the smallest 32-bit one are still accepted; one step
         // beyond the first is refused in the number test below.
         EXPECT_EQ(p.options.frames, 18446744073709551615u);
         // Written as a subtraction because 2147483648 doesn't fit an int, so the negated literal
         // would have a wider type.
         EXPECT_EQ(p.options.scale, -2147483647 - 1);
         EXPECT_EQ(p.options.shotInterval, -5);
       }},
      {{"--auto", "7:300", "--state-save", "5:a.bin,,9:b:c.bin,", "--state-load", ""},
       [](const port::Port& p) {
         EXPECT_EQ(p.options.autoSeed, 7u);
         EXPECT_EQ(p.options.autoFrom, 300u);
         // The list is checked while parsing but stored as the text it came in. Empty items,
         // between two commas or after the last, are no error, and a path may hold a colon.
         EXPECT_EQ(p.options.stateSave, "5:a.bin,,9:b:c.bin,");
         EXPECT_EQ(p.options.stateLoad, "");
       }},
      {{"--output", "640x480", "--output", "640x480x1"},
       [](const port::Port& p) {
         // The surplus x1 spoils the whole value, so the size from the earlier --output stays.
         EXPECT_EQ(p.options.outputWidth, 640u);
         EXPECT_EQ(p.options.outputHeight, 480u);
       }},
      {{"--output", "99999999999x1", "--aspect", "16:9 "},
       [](const port::Port& p) {
         EXPECT_EQ(p.options.outputWidth, 0u) << "a number beyond 32 bits is not read";
         // The blank after the 9 is enough for the ratio to be ignored, which leaves 4:3.
         EXPECT_FLOAT_EQ(p.options.aspect, 1.3333334f);
       }},
      {{"--cpu", "interp", "--video", "gpu", "--video-stats", "--stats"},
       [](const port::Port& p) {
         EXPECT_EQ(p.options.cpu, "interp");
         EXPECT_EQ(p.options.video, "gpu");
         EXPECT_TRUE(p.options.videoStats);
         EXPECT_TRUE(p.options.stats);
       }},
      {{"--fullscreen", "--mute", "--unthrottled", "--headless"},
       [](const port::Port& p) {
         EXPECT_TRUE(p.options.fullscreen);
         EXPECT_TRUE(p.options.mute);
         EXPECT_TRUE(p.options.unthrottled);
         EXPECT_TRUE(p.options.headless);
       }},
      {{"--menu", "30:ss:menu.png", "--reset-test", "100:200", "--state-save", "5:a.bin,9:b.bin", "--state-load",
        "7:c.bin"},
       [](const port::Port& p) {
         // The menu script and the reset test are kept in the port itself, not in its options
         // record.
         EXPECT_EQ(p.menuScript, "30:ss:menu.png");
         EXPECT_EQ(p.resetTest, "100:200");
         EXPECT_EQ(p.options.stateSave, "5:a.bin,9:b.bin");
         EXPECT_EQ(p.options.stateLoad, "7:c.bin");
       }},
      {{"--bios", "b.bin", "--backup", "s/backup.bin", "--record-blocks", "db.txt", "--features", "A,-B", "--settings",
        "settings.ini", "--hash-log", "h.txt", "--movie", "m.txt", "--record", "r.txt", "--dump-ram", "ram_"},
       [](const port::Port& p) {
         // Parsing only stores these texts. No file of these names has to exist, and the feature
         // list isn't split here.
         EXPECT_EQ(p.options.bios, "b.bin");
         EXPECT_EQ(p.options.backup, "s/backup.bin");
         EXPECT_EQ(p.options.recordBlocks, "db.txt");
         EXPECT_EQ(p.options.features, "A,-B");
         EXPECT_EQ(p.options.settings, "settings.ini");
         EXPECT_EQ(p.options.hashLog, "h.txt");
         EXPECT_EQ(p.options.movie, "m.txt");
         EXPECT_EQ(p.options.record, "r.txt");
         EXPECT_EQ(p.options.dumpRam, "ram_");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    port::Port port;
    EXPECT_EQ(Parse(port, c.args).what, CommandLine::kRun);
    c.check(port);
  }
}

// Arguments are judged from left to right, and the first one that ends the program or is wrong
// settles the result; what follows it isn't looked at. That is why swapping --bogus and
// --list-features changes the outcome.
TEST(FrontendCommandLine, TheScanStopsAtTheFirstOptionThatDecides) {
  struct Case {
    std::vector<std::string> args;
    CommandLine::What what;
  };
  // A bare file name, the --disc=NAME form, a shortened option and a missing value are all bad. A
  // lone --headless parses as kRun although no disc is named: that lack is refused only by the
  // whole program, with status 2.
  const Case cases[] = {
      {{"--list-features", "--bogus"}, CommandLine::kListFeatures},
      {{"--bogus", "--list-features"}, CommandLine::kBad},
      {{"game.cue"}, CommandLine::kBad},
      {{"--disc=game.cue"}, CommandLine::kBad},
      {{"--dis", "game.cue"}, CommandLine::kBad},
      {{"--disc"}, CommandLine::kBad},
      {{"--frames", "3", "--disc"}, CommandLine::kBad},
      {{"--dump-decode", "t.bin", "--bogus"}, CommandLine::kDumpDecode},
      {{"--dump-decode"}, CommandLine::kBad},
      {{"--headless"}, CommandLine::kRun},
      {{"--help", "--bogus"}, CommandLine::kHelp},
      {{"--disc", "a.cue", "--help"}, CommandLine::kHelp},
      {{"--bogus", "--help"}, CommandLine::kBad},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    port::Port port;
    EXPECT_EQ(Parse(port, c.args).what, c.what);
  }
}

// Every option of the game program's command line.
const char* const kAllOptions[] = {
    "--disc",         "--bios",       "--backup",     "--cpu",         "--dump-decode", "--record-blocks",
    "--features",     "--settings",   "--list-features", "--fullscreen", "--scale",     "--mute",
    "--unthrottled",  "--video",      "--internal-scale", "--widescreen", "--aspect",   "--output",
    "--headless",     "--frames",     "--shot-every", "--hash-log",    "--movie",       "--record",
    "--auto",         "--dump-ram",   "--video-stats", "--stats",      "--state-save",  "--state-load",
    "--menu",         "--reset-test", "--help",
};

TEST(FrontendCommandLine, UsageTextListsEveryOptionOnce) {
  const std::string usage = Usage();
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(usage.rfind("Usage: skyrend_app --disc GAME.cue [options]\n", 0), 0u);
  for (const char* option : kAllOptions) {
    SCOPED_TRACE(option);
    // An entry begins a line; the option is one the parser takes.
    size_t entries = 0;
    // The blank after the name keeps --video from also counting the entry of --video-stats, and
    // --record that of --record-blocks.
    for (size_t at = usage.find(std::string("\n  ") + option + " "); at != std::string::npos;
         at = usage.find(std::string("\n  ") + option + " ", at + 1))
      ++entries;
    EXPECT_EQ(entries, 1u) << usage;
    bool known = false;
    // The list of options doesn't say which take a value, so three forms are tried: alone, with a
    // number, and with a number and text such as --state-save needs. One accepted form is enough,
    // each on a fresh port.
    for (const std::vector<std::string>& args : {std::vector<std::string>{option}, {option, "1"}, {option, "1:x"}}) {
      port::Port port;
      known |= Parse(port, args).what != CommandLine::kBad;
    }
    EXPECT_TRUE(known);
  }
  // No entry for anything else, no line too wide for a terminal.
  size_t lines = 0;
  std::istringstream in(usage);
  for (std::string line; std::getline(in, line); ++lines) {
    EXPECT_LE(line.size(), 100u) << line;
    // Lines that don't begin with exactly two blanks and a double dash are continuations or
    // headings and name no option.
    if (line.rfind("  --", 0) == 0) {
      // The name runs from index 2 to the next blank: in "  --disc GAME.cue" that blank is at 8,
      // so six characters are cut out.
      const std::string name = line.substr(2, line.find(' ', 2) - 2);
      EXPECT_NE(std::find(std::begin(kAllOptions), std::end(kAllOptions), name), std::end(kAllOptions)) << line;
    }
  }
  EXPECT_EQ(usage.find("recomp.py"), std::string::npos) << "the translator is skyrend-recomp";
  EXPECT_NE(usage.find("skyrend-recomp"), std::string::npos);
}

TEST(FrontendCommandLine, UsageTellsWhatTheDoNothingOptionsDo) {
  const std::string usage = Usage();
  // The column blanks and the line end belong to the expected text, so realigning the usage means
  // changing these strings too.
  EXPECT_NE(usage.find("  --bios PATH            not used: this build starts the game with its own start-up code\n"),
            std::string::npos);
  EXPECT_NE(usage.find("  --video-stats          no effect in this build"), std::string::npos);
  // The modes of --cpu are the runtime's, native first as the default;
  // pure is another name of interp.
  EXPECT_NE(usage.find("native (default) | free | recomp | interp | pure\n"), std::string::npos);
  EXPECT_NE(usage.find("interp: the interpreter instruction by instruction, no translated block"), std::string::npos);
  EXPECT_NE(usage.find("pure:   the same as interp"), std::string::npos);
}

// Help that was asked for is a success on standard output, while the same text after a bad line
// goes to standard error with status 2. Arguments before --help are parsed and those after it are
// not.
TEST(FrontendCommandLine, HelpPrintsTheUsageToStandardOutput) {
  for (const auto& args : std::vector<std::vector<std::string>>{{"--help"}, {"--help", "--bogus"}, {"--frames", "3", "--help"}}) {
    SCOPED_TRACE(testing::PrintToString(args));
    const Outcome run = RunProgram(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, Usage());
    EXPECT_EQ(run.err, "");
  }
}

TEST(FrontendCommandLine, NumberOptionsRefuseTextAndValuesOutOfRange) {
  struct Case {
    std::vector<std::string> args;
    std::string message; // the line after the usage
  };
  const std::string u64 = "a whole number from 0 to 18446744073709551615";
  const std::string i32 = "a whole number from -2147483648 to 2147483647";
  // The message quotes the value exactly as given, blanks and emptiness included. For --auto and
  // --shot-every that is the whole value even if one half is good; for the state lists it is only
  // the failing item, so 5:a.bin isn't named.
  const Case cases[] = {
      {{"--frames", "abc"}, "--frames takes " + u64 + ", not 'abc'"},
      {{"--frames", "-1"}, "--frames takes " + u64 + ", not '-1'"},
      {{"--frames", "12 "}, "--frames takes " + u64 + ", not '12 '"},
      {{"--frames", "18446744073709551616"}, "--frames takes " + u64 + ", not '18446744073709551616'"},
      {{"--frames", ""}, "--frames takes " + u64 + ", not ''"},
      {{"--scale", "99999999999"}, "--scale takes " + i32 + ", not '99999999999'"},
      {{"--scale", "2.5"}, "--scale takes " + i32 + ", not '2.5'"},
      {{"--internal-scale", "4x"}, "--internal-scale takes a whole number from 0 to 2147483647, not '4x'"},
      {{"--internal-scale", "-1"}, "--internal-scale takes a whole number from 0 to 2147483647, not '-1'"},
      {{"--shot-every", "often:shot_"}, "--shot-every takes N:PREFIX, N " + i32 + ", not 'often:shot_'"},
      {{"--shot-every", ":shot_"}, "--shot-every takes N:PREFIX, N " + i32 + ", not ':shot_'"},
      {{"--auto", "x"}, "--auto takes SEED[:FROM], each " + u64 + ", not 'x'"},
      {{"--auto", "7:"}, "--auto takes SEED[:FROM], each " + u64 + ", not '7:'"},
      {{"--auto", "7:1e3"}, "--auto takes SEED[:FROM], each " + u64 + ", not '7:1e3'"},
      {{"--state-save", "5:a.bin,later:b.bin"},
       "--state-save takes FRAME:PATH items separated by ',', FRAME " + u64 + ", not 'later:b.bin'"},
      {{"--state-save", "5"}, "--state-save takes FRAME:PATH items separated by ',', FRAME " + u64 + ", not '5'"},
      {{"--state-load", "5:"}, "--state-load takes FRAME:PATH items separated by ',', FRAME " + u64 + ", not '5:'"},
  };
  const std::string usage = Usage();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    // A complete, valid line comes first, so the number option under test is the only reason left
    // for status 2.
    std::vector<std::string> args = {"--disc", "game.cue", "--headless"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome run = RunProgram(args);
    EXPECT_EQ(run.status, 2);
    // Compared as a whole: the usage, then a single line that opens with the program's name, and
    // nothing else.
    EXPECT_EQ(run.err, usage + "skyrend_app: " + c.message + "\n");
    EXPECT_EQ(run.out, "");
  }
}

// These lines get the usage alone, with no explaining line after it. The first two have no unknown
// option; they fail because no disc is named.
TEST(FrontendCommandLine, BadLinesGiveTheUsageAndStatusTwo) {
  const std::vector<std::vector<std::string>> lines = {
      {}, {"--headless"}, {"--bogus"}, {"--disc"}, {"--bogus", "--list-features"}, {"--disc", "x.iso", "extra"}};
  const std::string usage = Usage();
  for (const auto& args : lines) {
    SCOPED_TRACE(testing::PrintToString(args));
    const Outcome run = RunProgram(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, usage);
    EXPECT_EQ(run.out, "");
  }
}

// Every mode --help offers goes on to start-up (where only the missing disc
// stops the run); any other is a command-line error.
TEST(FrontendCommandLine, TheCpuModeMustBeOneTheHelpOffers) {
  // The status tells how far the run got: 2 is a refusal of the command line, 1 a failed start. A
  // disc that doesn't exist therefore proves that the mode was accepted without starting a game.
  for (const char* mode : {"native", "free", "recomp", "interp", "pure"}) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(RunProgram({"--disc", "missing.iso", "--headless", "--cpu", mode}).status, 1);
  }
  const Outcome run = RunProgram({"--disc", "missing.iso", "--headless", "--cpu", "fast"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err.rfind("Usage: ", 0), 0u) << run.err;
  const std::string last = "--cpu takes native, free, recomp, interp or pure, not 'fast'\n";
  // Has to stop the test if the text is too short, since the unsigned subtraction below would wrap
  // and substr would throw.
  ASSERT_GE(run.err.size(), last.size());
  EXPECT_EQ(run.err.substr(run.err.size() - last.size()), last);
}

TEST(FrontendCommandLine, TheMenuScriptGoesOnToStartUp) {
  // Accepted like every other option: only the missing disc stops the run.
  const Outcome run = RunProgram({"--disc", "missing.iso", "--headless", "--menu", "30:ss"});
  EXPECT_EQ(run.status, 1);
  // The usage text names --menu, so its absence rules out both a usage print and a complaint about
  // the option.
  EXPECT_EQ(run.err.find("--menu"), std::string::npos) << run.err;
}

TEST(FrontendCommandLine, FeatureListGoesToStandardOutputUnchanged) {
  // The game of this system declares no features: nothing is printed.
  Outcome run = RunProgram({"--list-features", "--bogus"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");

  // Declared features come out as the feature-list text.
  vantor::Game& game = vantor::TheGame();
  // The game record is shared by the whole test process, so these entries would be seen by every
  // later test that lists features.
  game.features.push_back({"wide_hud", "Display", "Wide HUD", "Moves the HUD out.", recomp::kFeatureEnhanced});
  game.features.push_back({"secret", "Display", "Secret", "Never listed.", recomp::kFeatureHidden});
  // Must be built while the two features are declared; after the clear below the list would be
  // empty.
  const std::string expected = recomp::FeatureListText(vantor::FeatureList());
  run = RunProgram({"--list-features"});
  // Cleared ahead of the checks, so that the shared record is restored whatever they find.
  game.features.clear();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, expected);
  EXPECT_NE(run.out.find("wide_hud"), std::string::npos);
  EXPECT_EQ(run.out.find("secret"), std::string::npos);
}

TEST(FrontendCommandLine, DumpDecodeEndsWithTheTableWritten) {
  test_disc::TempFolder folder;
  const std::string path = folder.File("decode.bin");
  // --dump-decode ends the scan like --list-features does, so the unknown option after it doesn't
  // matter.
  Outcome run = RunProgram({"--dump-decode", path, "--bogus"});
  EXPECT_EQ(run.status, 0);
  std::FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  // Seeking to the end makes the position the file's size; only that something was written is
  // checked, not the contents.
  std::fseek(file, 0, SEEK_END);
  EXPECT_GT(std::ftell(file), 0);
  std::fclose(file);

  // The folders on this path don't exist. A table that can't be written gives status 1, not the 2
  // of a bad command line.
  run = RunProgram({"--dump-decode", folder.File("no/such/folder/decode.bin")});
  EXPECT_EQ(run.status, 1);
}

} // namespace
