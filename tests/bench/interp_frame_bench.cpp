// Whole-program speed: runs a guest disc headless for a number of frames,
// once with the game program that interprets it and once with the one built
// with its translated blocks, round after round in turn, and prints per
// program the frames per second, the guest instructions per second and the
// share of block runs that ran translated, and the ratio of the two speeds.
//
//   interp_frame_bench [--interpreted PROGRAM] [--translated PROGRAM] [--disc IMAGE]
//               [--frames N] [--rounds N] [--count-register N]
//               [--instructions-per-count X]
//
// Guest instructions are counted by the guest itself: its register
// --count-register, as the program prints it at exit, times
// --instructions-per-count. The defaults run the interpreter benchmark's
// guest interp_bench, whose r7 counts inner iterations of 11.25 instructions.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Settings {
  std::string interpreted = INTERP_FRAME_BENCH_INTERPRETED;
  std::string translated = INTERP_FRAME_BENCH_TRANSLATED;
  std::string disc = INTERP_FRAME_BENCH_DISC;
  int frames = 3000;
  int rounds = 3;
  int countRegister = 7;
  double instructionsPerCount = 11.25;
};

// What one run of a program printed and how long it took.
struct Run {
  double seconds = 0;
  double count = 0;      // the counting register at exit
  double translated = 0; // per cent of block runs
  unsigned long long compared = 0, written = 0;
  bool ok = false;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The first number after text in the program's statistics, or 0.
unsigned long long After(const std::string& err, const char* text) {
  const size_t at = err.find(text);
  unsigned long long value = 0;
  if (at != std::string::npos)
    std::sscanf(err.c_str() + at + std::strlen(text), "%llu", &value);
  return value;
}

// Runs program on the disc; its messages go to folder/stderr.txt, and the
// RAM dump that has it print its registers at exit to folder/ram_*.
Run RunOnce(const Settings& s, const std::string& program, const std::string& folder) {
  const std::string frames = std::to_string(s.frames);
  const std::string errPath = folder + "/stderr.txt";
  std::vector<std::string> args = {program, "--disc",  s.disc,       "--headless",        "--frames",
                                   frames,  "--stats", "--dump-ram", folder + "/ram_"};
  std::vector<char*> argv;
  for (std::string& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

  Run run;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    std::fprintf(stderr, "interp_frame_bench: cannot start %s: %s\n", program.c_str(), std::strerror(spawned));
    return run;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "interp_frame_bench: %s ended with status %d; its messages are in %s\n", program.c_str(), status,
                 errPath.c_str());
    return run;
  }

  const std::string err = ReadFile(errPath);
  const size_t registers = err.find("master PC=");
  const size_t values = registers == std::string::npos ? registers : err.find("R:", registers);
  if (values != std::string::npos) {
    std::istringstream words(err.substr(values + 2));
    std::string word;
    for (int i = 0; i <= s.countRegister && words >> word; ++i)
      if (i == s.countRegister)
        run.count = static_cast<double>(std::strtoul(word.c_str(), nullptr, 16));
  }
  const size_t share = err.find("vantor: block runs: recompiled ");
  if (share != std::string::npos) {
    unsigned long long recompiled = 0;
    std::sscanf(err.c_str() + share, "vantor: block runs: recompiled %llu (%lf%%)", &recompiled, &run.translated);
  }
  run.compared = After(err, "vantor: code compared with memory ");
  run.written = After(err, "; code memory written ");
  run.ok = true;
  return run;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

bool Parse(int argc, char** argv, Settings& s) {
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (i + 1 >= argc)
      return false;
    const char* value = argv[++i];
    if (name == "--interpreted")
      s.interpreted = value;
    else if (name == "--translated")
      s.translated = value;
    else if (name == "--disc")
      s.disc = value;
    else if (name == "--frames")
      s.frames = std::atoi(value);
    else if (name == "--rounds")
      s.rounds = std::atoi(value);
    else if (name == "--count-register")
      s.countRegister = std::atoi(value);
    else if (name == "--instructions-per-count")
      s.instructionsPerCount = std::atof(value);
    else
      return false;
  }
  return s.frames > 0 && s.rounds > 0 && s.countRegister >= 0 && s.countRegister < 16;
}

} // namespace

int main(int argc, char** argv) {
  Settings s;
  if (!Parse(argc, argv, s)) {
    std::fprintf(stderr, "usage: interp_frame_bench [--interpreted PROGRAM] [--translated PROGRAM] [--disc IMAGE] "
                         "[--frames N] [--rounds N] [--count-register N] [--instructions-per-count X]\n");
    return 2;
  }
  char folder[] = "/tmp/interp_frame_bench.XXXXXX";
  if (!mkdtemp(folder)) {
    std::perror("interp_frame_bench: mkdtemp");
    return 1;
  }

  struct Side {
    const char* name;
    const std::string* program;
    std::vector<Run> runs;
  } sides[2] = {{"interpreted", &s.interpreted, {}}, {"translated", &s.translated, {}}};
  std::printf("%s, %d frames, %d rounds\n", s.disc.c_str(), s.frames, s.rounds);
  std::vector<double> ratios;
  for (int round = 0; round < s.rounds; ++round) {
    for (Side& side : sides) {
      const Run run = RunOnce(s, *side.program, folder);
      if (!run.ok)
        return 1;
      side.runs.push_back(run);
    }
    ratios.push_back(sides[0].runs.back().seconds / sides[1].runs.back().seconds);
  }
  for (const char* file : {"stderr.txt", "ram_high.bin", "ram_low.bin"})
    unlink((std::string(folder) + "/" + file).c_str());
  rmdir(folder);

  for (const Side& side : sides) {
    std::vector<double> fps, ips;
    for (const Run& run : side.runs) {
      fps.push_back(s.frames / run.seconds);
      ips.push_back(run.count * s.instructionsPerCount / run.seconds);
    }
    const Run& last = side.runs.back();
    std::printf("%-12s %8.1f frames/s  %8.1f M guest instructions/s  translated %6.2f%%  "
                "code compared %llu times, code memory written %llu times\n",
                side.name, Median(fps), Median(ips) / 1e6, last.translated, last.compared, last.written);
  }
  std::printf("translated/interpreted speed: %.2fx (median of %d rounds)\n", Median(ratios), s.rounds);
  return 0;
}
