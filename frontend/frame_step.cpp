/*
 * Steps the machine by one frame and runs the scripted tools around it. RunFrame fixes the order:
 * the tools that set pad words, work the menu or load and save states come before the machine
 * runs, and those that trace, picture or hash the result come after. The frame counter rises in
 * between, so in a run that loads no state, a movie entry for frame 10 feeds the step whose
 * screenshot and hash are numbered 11. Each tool checks its own option and does nothing when it is
 * unset.
 */
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontend/frontend_sdl.h"
#include "frontend/movie.h"
#include "runtime/game.h"
#include "runtime/recomp.h"

namespace port {

namespace {

constexpr uint32_t kWorkRamBytes = 1 << 20;

// Random input: direction and button pad bits.
constexpr uint16_t kDirections[10] = {0, 0, 0x4000, 0x8000, 0x1000, 0x2000, 0x6000, 0xA000, 0x8000, 0x4000};
constexpr uint16_t kButtons[8] = {0x0400, 0x0100, 0x0200, 0x0040, 0x0020, 0x0010, 0x0008, 0x0080};
constexpr uint16_t kStart = 0x0800;

uint16_t MenuScriptKey(char key) {
  switch (key) {
  case 'u': return 0x1000;
  case 'd': return 0x2000;
  case 'l': return 0x4000;
  case 'r': return 0x8000;
  case 'a': return 0x0400;
  case 's': return 0x0800;
  default: return 0;
  }
}

uint64_t LeadingNumber(const std::string& text) { return std::strtoull(text.c_str(), nullptr, 10); }

// VANTOR_PEEK: master-CPU words printed whenever one of them changes.
struct Peek {
  bool on = false;
  std::vector<uint32_t> addresses;
  std::vector<uint32_t> last;
};

Peek ReadPeek(const char* text) {
  Peek result;
  if (text == nullptr || *text == '\0')
    return result;
  result.on = true;
  const char* cursor = text;
  while (*cursor != '\0') {
    char* end = nullptr;
    const unsigned long long address = std::strtoull(cursor, &end, 16);
    if (end == cursor)
      break; // no number here: the rest of the text can't be read either
    result.addresses.push_back(static_cast<uint32_t>(address));
    cursor = end;
    if (*cursor == ',')
      ++cursor;
  }
  // Makes the first check print a line, unless each word happens to hold this very value.
  result.last.assign(result.addresses.size(), 0xDEADBEEF);
  return result;
}

// VANTOR_RAM_TRACE=PATH:FROM:EVERY: high work RAM appended at chosen frames.
struct RamTrace {
  const char* text = nullptr;
  std::FILE* file = nullptr;
  unsigned long long from = 0;
  unsigned long long every = 1;
};

void RunStateList(Port& port, const std::string& list, uint64_t frame, bool load) {
  size_t start = 0;
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string::npos)
      comma = list.size();
    // Items have the form FRAME:PATH. The first colon splits them, so a path may hold colons but
    // no commas; in "120:a.sav,300:b.sav" the first is due at frame 120 and the second at 300.
    const std::string item = list.substr(start, comma - start);
    start = comma + 1;
    const size_t colon = item.find(':');
    if (item.empty() || colon == std::string::npos || LeadingNumber(item) != frame)
      continue;
    std::string message;
    const std::string path = item.substr(colon + 1);
    if (!(load ? port.LoadState(path, message) : port.SaveState(path, message)))
      std::fprintf(stderr, "state: %s\n", message.c_str());
  }
}

} // namespace

void Port::RunFrame() {
  PrintPeek();
  ReplayMovie();
  AutoInput();
  // Comes after both sources of pad words, so that it stores their outcome.
  RecordInput();
  RunMenuScript();
  RunResetTest();
  RunStateList(*this, options.stateLoad, frame, true);
  RunStateList(*this, options.stateSave, frame, false);

  machine->RunFrame();
  ++frame;
  if (vantor::TheGame().afterFrame != nullptr)
    vantor::TheGame().afterFrame();
  UpdateHud();

  TraceRam();
  CountFromFrame();
  TakeShot();
  LogHash();
}

// VANTOR_PEEK: the watched words, when one of them changed.
void Port::PrintPeek() {
  // Static, so the switch is read once and the watched words are shared by every Port in the
  // process.
  static Peek peek = ReadPeek(options.switches.front.peek.Text());
  if (peek.on) {
    bool changed = false;
    for (size_t i = 0; i < peek.addresses.size(); ++i) {
      const uint32_t value = machine->master.Read32(peek.addresses[i]);
      changed |= value != peek.last[i];
      peek.last[i] = value;
    }
    if (changed) {
      std::fprintf(stderr, "peek %6llu:", static_cast<unsigned long long>(frame));
      for (uint32_t value : peek.last)
        std::fprintf(stderr, " %08X", value);
      std::fputc('\n', stderr);
    }
  }
}

// --movie: the pad words the replay holds for this frame.
void Port::ReplayMovie() {
  if (!options.movie.empty() && !replay.entries.empty()) {
    const auto entry = replay.entries.find(frame);
    if (entry != replay.entries.end()) {
      // Frames without an entry leave the pads alone, so a word holds until the next entry. This
      // fits RecordInput, which stores a pair when it changes.
      pads[0].exchange(entry->second.first);
      pads[1].exchange(entry->second.second);
    }
  }
}

// --auto: random pad words from the chosen frame on, a new pair every sixth frame.
void Port::AutoInput() {
  if (options.autoSeed != 0 && frame >= options.autoFrom) {
    // The shifts below would keep a state of 0 at 0 for ever; the | 1 makes sure the first state
    // isn't 0, whatever the seed.
    if (autoState == 0)
      autoState = options.autoSeed * 0x9E3779B97F4A7C15ull | 1;
    if (frame % 6 == 0) {
      for (int player = 0; player < 2; ++player) {
        autoState ^= autoState << 13;
        autoState ^= autoState >> 7;
        autoState ^= autoState << 17;
        uint16_t word = kDirections[autoState % 10];
        // About two draws in three get a button, and one in four gets a further one, which may be
        // the same.
        if ((autoState >> 8) % 3 != 0)
          word |= kButtons[(autoState >> 16) & 7];
        if ((autoState & 0x3000000) == 0)
          word |= kButtons[(autoState >> 32) & 7];
        const uint64_t u = autoState >> 40;
        // The remainder is 0 about once in 20 draws for player 1 and once in 2000 for player 2, so
        // the second player rarely presses it.
        if (u % (player == 0 ? 20 : 2000) == 0)
          word |= kStart;
        pads[player].exchange(word);
      }
    }
  }
}

// --record: the pad words, whenever they change.
void Port::RecordInput() {
  if (!options.record.empty()) {
    const uint16_t now[2] = {pads[0].load(), pads[1].load()};
    // Frame 0 is stored even with no change, so a replay starts from known pad words.
    if (frame == 0 || now[0] != lastRecorded[0] || now[1] != lastRecorded[1]) {
      recording.entries[frame] = {now[0], now[1]};
      lastRecorded[0] = now[0];
      lastRecorded[1] = now[1];
    }
  }
}

// --menu: the menu opened at its frame, the keys pressed and a picture of it written.
void Port::RunMenuScript() {
  if (!menuScript.empty() && LeadingNumber(menuScript) == frame) {
    // The script is FRAME:KEYS:PNG with the last part optional: "60:dda:menu.png" opens the menu
    // at frame 60, presses down twice and then A, and writes the picture.
    const size_t first = menuScript.find(':');
    std::string keys = menuScript;
    std::string png;
    if (first != std::string::npos) {
      const size_t second = menuScript.find(':', first + 1);
      keys = menuScript.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
      if (second != std::string::npos)
        png = menuScript.substr(second + 1);
    }
    menu.Open(true);
    for (char key : keys)
      MenuAct(menu.Buttons(MenuScriptKey(key)));
    if (!png.empty() && menu.menu.open) {
      std::vector<uint32_t> pixels;
      uint32_t width = 0;
      uint32_t height = 0;
      if (gpu) {
        if (gpu->Read(pixels)) {
          width = gpu->outputWidth;
          height = gpu->outputHeight;
        }
      } else {
        // Copied under the lock, so that the menu is drawn on the copy and not into the shared
        // picture.
        std::lock_guard<std::mutex> lock(pictureLock);
        if (pictureWidth != 0 && pictureHeight != 0) {
          pixels = picture;
          width = pictureWidth;
          height = pictureHeight;
        }
      }
      // Width and height stay 0 when there was no picture to take. The size test keeps Draw and
      // WritePng inside the buffer, and the product is taken in size_t so that it doesn't wrap in
      // uint32_t.
      if (width != 0 && height != 0 && pixels.size() >= size_t{width} * height) {
        menu.menu.Draw(pixels.data(), static_cast<int32_t>(width), static_cast<int32_t>(height));
        WritePng(png.c_str(), pixels.data(), width, height);
      }
    }
    menu.menu.open = false;
  }
}

// --reset-test: the reset point set at one frame and gone back to at another.
void Port::RunResetTest() {
  if (!resetTest.empty()) {
    const size_t colon = resetTest.find(':');
    std::string message;
    if (LeadingNumber(resetTest) == frame) {
      SetResetPoint(message);
    } else if (colon != std::string::npos && LeadingNumber(resetTest.substr(colon + 1)) == frame) {
      if (!GoToResetPoint(message))
        std::fprintf(stderr, "reset point: %s\n", message.c_str());
    }
  }
}

// VANTOR_RAM_TRACE: high work RAM appended to the trace at the chosen frames.
void Port::TraceRam() {
  static RamTrace trace = {options.switches.front.ramTrace.Text()};
  if (trace.text != nullptr) {
    // Opened by the first call, not at the first traced frame, and "wb" empties an older file.
    // Missing numbers leave from at 0 and every at 1, which traces each frame.
    if (trace.file == nullptr) {
      const std::string text = trace.text;
      const size_t colon = text.find(':');
      const std::string path = text.substr(0, colon);
      const std::string numbers = colon == std::string::npos ? text : text.substr(colon + 1);
      trace.from = 0;
      trace.every = 1;
      std::sscanf(numbers.c_str(), "%llu:%llu", &trace.from, &trace.every);
      trace.file = std::fopen(path.c_str(), "wb");
    }
    // An interval of 0 traces every frame from the first one.
    const unsigned long long every = trace.every == 0 ? 1 : trace.every;
    // The frame must be tested against from first, as the unsigned subtraction would wrap below
    // it. "ram.bin:600:60" writes 1 MiB at frames 600, 660, 720 and so on.
    if (trace.file != nullptr && frame >= trace.from && (frame - trace.from) % every == 0)
      std::fwrite(machine->ramHigh, 1, kWorkRamBytes, trace.file);
  }
}

// VANTOR_COUNT_FROM_FRAME: the run counts start again at that frame.
void Port::CountFromFrame() {
  // The counter has risen by now: with 100, the step that brought it to 100 is the last one left
  // out of the counts.
  if (const char* countFrom = options.switches.front.countFromFrame.Text())
    if (std::strtoull(countFrom, nullptr, 10) == frame)
      vantor::ResetRunCounts();
}

// --shot-interval: a screenshot every so many frames.
void Port::TakeShot() {
  if (options.shotInterval != 0) {
    // A negative interval counts as its positive value, so -60 works as 60.
    const int64_t interval = options.shotInterval;
    if (frame % static_cast<uint64_t>(interval < 0 ? -interval : interval) == 0) {
      char path[1024];
      // Leading zeros keep the files in frame order by name: prefix "run" at frame 120 gives
      // "run000120.png". A path over 1023 characters is cut.
      std::snprintf(path, sizeof path, "%s%06llu.png", options.shotPrefix.c_str(), static_cast<unsigned long long>(frame));
      SaveShot(path);
    }
  }
}

// --hash-log: the frame number and the state hash.
void Port::LogHash() {
  // Two logs can be compared line by line; the first line that differs names the frame where the
  // state hashes part.
  if (hashLog != nullptr)
    std::fprintf(hashLog, "%llu %016llx\n", static_cast<unsigned long long>(frame),
                 static_cast<unsigned long long>(StateHash()));
}

} // namespace port
