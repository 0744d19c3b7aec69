#pragma once
// The game program's entry: the command line read into the front end's
// options, the two options that end the program before any machine exists,
// and the run from start-up through the frames to shut-down.

#include <cstdio>
#include <string>

namespace port {

class Port;

struct CommandLine {
  enum What {
    kRun,          // the options are read; start the front end
    kListFeatures, // print the feature list and end
    kDumpDecode,   // write the decode table to dumpDecodePath and end
    kHelp,         // print the usage to standard output and end
    kBad,          // an unknown argument, a missing value or a value that can't be read
  };
  What what = kRun;
  std::string dumpDecodePath;
  std::string message; // kBad: what was wrong with a value, naming its option
};

// program.cpp
CommandLine ParseCommandLine(Port& port, int argc, const char* const* argv);
void PrintUsage(std::FILE* out, const char* program);
// main: returns the process exit status.
int RunProgram(int argc, const char* const* argv);

} // namespace port
