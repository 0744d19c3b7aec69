#pragma once
// The game program's front end object: owns the machine, the disc, the last
// finished picture, the two pad words, the input movies and the menu, and
// wires them to the machine, the runtime, the CD-audio player and the sound
// chip through callbacks installed at start-up.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "frontend/disc_files.h"
#include "frontend/menu.h"
#include "frontend/movie.h"
#include "machine/machine.h"
#include "video/gpu.h"

#include "machine/run_switches.h"

struct SDL_GPUDevice;

namespace port {

// The command line's choices; see program.cpp for the options that set them.
struct Options {
  std::string bios;
  std::string disc;
  std::string backup;
  std::string movie;
  std::string record;
  std::string shotPrefix;
  std::string hashLog;
  std::string recordBlocks;
  std::string cpu = "native";
  std::string video;
  int32_t internalScale = 0;
  uint32_t outputWidth = 0;
  uint32_t outputHeight = 448;
  float aspect = 4.0f / 3.0f;
  std::string features;
  std::string settings;
  std::string stateSave;
  std::string stateLoad;
  std::string dumpRam;
  uint64_t frames = 0;
  uint64_t autoSeed = 0;
  uint64_t autoFrom = 0;
  int32_t shotInterval = 0;
  bool headless = false;
  bool fullscreen = false;
  bool mute = false;
  bool unthrottled = false;
  bool stats = false;
  bool videoStats = false;
  int32_t scale = 3;
  // The debugging switches, read from the environment once, when the
  // options are made at start-up; the machine and the runtime get theirs
  // from here.
  vantor::RunSwitches switches = vantor::ReadRunSwitches();
};

// A state holds the machine's memories (4.2 MiB) and its records, under
// 5 MiB in all: a larger file is no state and is refused unread.
constexpr uint64_t kLargestState = uint64_t{8} << 20;

// Where sound samples go once the window loop has opened the audio output.
using AudioSinkFunction = void (*)(int16_t left, int16_t right, void* user);

class Port {
public:
  // frontend_sdl.cpp: start-up, shut-down and the callbacks of the machine
  Port();
  ~Port();
  Port(const Port&) = delete;
  Port& operator=(const Port&) = delete;
  bool Init();
  void Shutdown();
  // A headless run's own backup image and folder go; nothing else is touched.
  void RemoveTemporaryBackup();
  // What the installed callbacks do.
  uint16_t PadWord(int player) const;
  bool ReadDataSector(uint32_t fad, uint8_t* out) const;
  bool ReadAudioAt(uint32_t fad, uint8_t* out) const;
  void Present(const uint32_t* pixels, uint32_t width, uint32_t height);
  void TakeSample(int16_t left, int16_t right);
  // Ends the run after this frame with exit status 1: the frames can't be
  // drawn. Shut-down still runs, so the recording and the hash log are kept.
  void StopOnFailure(const std::string& why);
  Options options;
  std::unique_ptr<vantor::machine::Machine> machine;
  DiscFiles files;
  vantor::video::Renderer* renderer = nullptr; // the machine's, for the picture and the HUD
  SDL_GPUDevice* gpuDevice = nullptr;
  std::unique_ptr<vantor::video::Gpu> gpu;
  // The last finished picture, handed from the machine to the window.
  std::mutex pictureLock;
  std::vector<uint32_t> picture;
  uint32_t pictureWidth = 0;
  uint32_t pictureHeight = 0;
  uint64_t pictureSerial = 0;
  std::atomic<uint16_t> pads[2] = {0, 0};
  AudioSinkFunction audioSink = nullptr;
  void* audioUser = nullptr;
  uint64_t audioHash = 0xcbf29ce484222325ull;
  bool temporaryBackup = false; // the backup image and its own folder are removed at the end
  bool quit = false;
  bool failed = false; // set with quit by StopOnFailure

  // frame_step.cpp: one video frame with the test and replay aids around it
  void RunFrame();
  // The aids before the frame, in this order: the input first, then the
  // menu script and the reset test, then the states to load and save.
  void PrintPeek();
  void ReplayMovie();
  void AutoInput();
  void RecordInput();
  void RunMenuScript();
  void RunResetTest();
  // The aids after the frame.
  void TraceRam();
  void CountFromFrame();
  void TakeShot();
  void LogHash();
  uint64_t frame = 0;
  Movie replay;
  Movie recording;
  uint16_t lastRecorded[2] = {0, 0};
  uint64_t autoState = 0;
  std::FILE* hashLog = nullptr;
  std::string menuScript;
  std::string resetTest;

  // state.cpp: save states and the reset point
  void SaveStateData(std::vector<uint8_t>& blob);
  bool LoadStateData(const std::vector<uint8_t>& blob, std::string& message);
  bool SaveState(const std::string& path, std::string& message);
  bool LoadState(const std::string& path, std::string& message);
  // The slot file N beside the backup image.
  std::string StatePath(int slot) const;
  bool SetResetPoint(std::string& message);
  bool GoToResetPoint(std::string& message);
  // The state body after the header, in the archive's direction: the
  // machine's sections, then the front end's own items through the machine,
  // which undoes them with itself when a load fails.
  void SerializeBody(vantor::Archive& archive);
  std::vector<uint8_t> resetPoint;

  // movie.cpp: the state hash and screenshots
  uint64_t StateHash();
  void SaveShot(const std::string& path);

  // menu.cpp, hud.cpp
  void MenuAct(Menu::Action action);
  bool MenuPicture(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height);
  void UpdateHud();
  Menu menu;
};

// frontend_sdl.cpp: start-up helpers
// Extra columns on each side of a widescreen picture of this aspect.
uint32_t WideColumns(float aspect);
// The shape of the picture with those columns.
float WidePictureAspect(uint32_t columns);
// VANTOR_SYNC_POINTS: hexadecimal addresses separated by commas or blanks.
std::vector<uint32_t> ParseSyncPoints(const char* text);
// The runtime's run mode that --cpu names; false for a name it does not
// know.
bool CpuRunMode(const std::string& name, uint32_t& mode);

// window.cpp: the window loop
int RunWindowed(Port& port);

} // namespace port
