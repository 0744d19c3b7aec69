#include "frontend/frontend_sdl.h"

#include <SDL3/SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "frontend/player_folder.h"
#include "frontend/size_limits.h"
#include "machine/big_endian.h"
#include "machine/hle_bios.h"
#include "machine/music.h"
#include "runtime/block_database.h"
#include "runtime/game.h"
#include "runtime/recomp.h"

namespace port {

namespace {

constexpr uint32_t kFirstDataFad = 150; // logical sector 0 of the data track
constexpr size_t kRawSectorBytes = 2352;
constexpr uint32_t kWorkRamBytes = 1 << 20;

bool WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr)
    return false;
  const bool written = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

void PrintCommandCounts(const uint64_t (&counts)[256]) {
  for (int code = 0; code < 256; ++code)
    if (counts[code] != 0)
      std::fprintf(stderr, " %02X x%llu", code, static_cast<unsigned long long>(counts[code]));
}

void PrintRegisters(const vantor::machine::SH2& cpu) {
  std::fprintf(stderr, "%s PC=%08X PR=%08X R:", cpu.master ? "master" : "slave ", cpu.pc, cpu.pr);
  for (uint32_t value : cpu.r)
    std::fprintf(stderr, " %08X", value);
  std::fputc('\n', stderr);
}

} // namespace

uint32_t WideColumns(float aspect) {
  if (!(aspect > 1.34f))
    return 0;
  // Wider shapes are drawn at the widest margin the renderer lines up (and
  // no aspect is too large for the conversion).
  const float columns = (std::min(aspect, 4.0f) * 352.0f * 0.75f - 352.0f) * 0.5f + 0.5f;
  return std::min(static_cast<uint32_t>(columns), vantor::video::kMaxWideMargin);
}

float WidePictureAspect(uint32_t columns) {
  return (352.0f + 2.0f * static_cast<float>(columns)) / 352.0f * 4.0f / 3.0f;
}

std::vector<uint32_t> ParseSyncPoints(const char* text) {
  std::vector<uint32_t> points;
  if (text == nullptr)
    return points;
  const char* cursor = text;
  while (*cursor != '\0') {
    char* end = nullptr;
    const unsigned long long value = std::strtoull(cursor, &end, 16);
    points.push_back(static_cast<uint32_t>(value));
    if (end == cursor)
      break;
    cursor = end;
    while (*cursor == ',' || *cursor == ' ')
      ++cursor;
  }
  return points;
}

bool CpuRunMode(const std::string& name, uint32_t& mode) {
  // pure, the interpreter instruction by instruction, is the runtime's
  // interp mode: there is no plainer way to run the guest.
  static constexpr struct {
    std::string_view name;
    uint32_t mode;
  } kModes[] = {{"native", vantor::kModeNative}, {"free", vantor::kModeFree}, {"recomp", vantor::kModeRecomp},
                {"interp", vantor::kModeInterp}, {"pure", vantor::kModeInterp}};
  for (const auto& known : kModes) {
    if (known.name == name) {
      mode = known.mode;
      return true;
    }
  }
  return false;
}

Port::Port() = default;

void Port::RemoveTemporaryBackup() {
  if (!temporaryBackup)
    return;
  std::error_code ignored;
  std::filesystem::remove(options.backup, ignored);
  // Its folder goes too, unless the run saved states beside it.
  std::filesystem::remove(std::filesystem::path(options.backup).parent_path(), ignored);
  temporaryBackup = false;
}

Port::~Port() {
  // A start-up that failed part-way never reaches Shutdown: the temporary
  // backup image still goes, and the GPU objects are released.
  RemoveTemporaryBackup();
  if (hashLog != nullptr)
    std::fclose(hashLog);
  if (gpu) {
    gpu->Shutdown();
    gpu.reset();
  }
  if (gpuDevice != nullptr)
    SDL_DestroyGPUDevice(gpuDevice);
}

uint16_t Port::PadWord(int player) const { return pads[player & 1].load() & ~uint16_t{7}; }

bool Port::ReadDataSector(uint32_t fad, uint8_t* out) const {
  if (fad < kFirstDataFad)
    return false;
  return files.ReadSector(fad - kFirstDataFad, out);
}

bool Port::ReadAudioAt(uint32_t fad, uint8_t* out) const {
  bool inTrack = false;
  for (const DiscImage::Track& track : files.image.tracks) {
    if (fad < track.firstFad || fad > track.lastFad)
      continue;
    if (track.audio != 0)
      return files.image.ReadRaw(track, fad - track.firstFad, out);
    inTrack = true;
  }
  // A sheet with a file per track keeps each track's pregap (INDEX 00) at
  // the start of its file, outside every track: it plays as silence, so a
  // play across tracks goes on into the next.
  if (inTrack || fad < kFirstDataFad || fad >= files.image.leadOut)
    return false;
  std::memset(out, 0, kRawSectorBytes);
  return true;
}

void Port::Present(const uint32_t* pixels, uint32_t width, uint32_t height) {
  std::lock_guard<std::mutex> lock(pictureLock);
  picture.assign(pixels, pixels + size_t{width} * height);
  pictureWidth = width;
  pictureHeight = height;
  ++pictureSerial;
}

void Port::StopOnFailure(const std::string& why) {
  if (!failed)
    std::fprintf(stderr, "%s\n", why.c_str());
  failed = true;
  quit = true;
}

void Port::TakeSample(int16_t left, int16_t right) {
  constexpr uint64_t kPrime = 0x100000001b3ull;
  audioHash = ((audioHash ^ static_cast<uint16_t>(left)) * kPrime ^ static_cast<uint16_t>(right)) * kPrime;
  static std::FILE* dump = [this] {
    const char* path = options.switches.front.audioDump.Text();
    return path != nullptr ? std::fopen(path, "wb") : nullptr;
  }();
  if (dump != nullptr) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(left), static_cast<uint8_t>(static_cast<uint16_t>(left) >> 8),
                              static_cast<uint8_t>(right), static_cast<uint8_t>(static_cast<uint16_t>(right) >> 8)};
    std::fwrite(bytes, 1, sizeof bytes, dump);
  }
  if (audioSink != nullptr)
    audioSink(left, right, audioUser);
}

bool Port::Init() {
  // A recording whose database could not be written at the end would cost
  // the whole run: the place is checked first.
  if (!options.recordBlocks.empty()) {
    std::string message;
    if (!vantor::CanWriteBlockDatabase(options.recordBlocks, message)) {
      std::fprintf(stderr, "vantor: cannot record blocks: %s\n", message.c_str());
      return false;
    }
  }
  machine = std::make_unique<vantor::machine::Machine>(options.switches);
  vantor::RegisterGame();
  vantor::LoadFeatures(options.settings, options.features);

  if (!files.Open(options.disc)) {
    std::fprintf(stderr, "Cannot read '%s' as a Saturn disc image\n", options.disc.c_str());
    // The reader's own reason (a missing track file, a truncated image, ...)
    // tells the player what to mend.
    if (!files.error.empty())
      std::fprintf(stderr, "%s\n", files.error.c_str());
    return false;
  }
  // Each reader once, into the machine; the game module reads the pads and
  // the data sectors through the machine's.
  machine->music.SetDisc({[this](int track) { return static_cast<int>(files.AudioSectors(track)); },
                          [this](int track, unsigned int sector, unsigned char* out) {
                            return files.ReadAudioSector(track, sector, out);
                          }});
  machine->music.SetSectorReader([this](unsigned int fad, unsigned char* out) { return ReadAudioAt(fad, out); });
  machine->readPad = [this](int player) { return PadWord(player); };
  machine->readSector = [this](uint32_t fad, uint8_t* out) { return ReadDataSector(fad, out); };
  vantor::SetDiscSectorReader(machine->readSector);
  vantor::SetPadReader(machine->readPad);
  vantor::SetDiscFileReader(
      [this](const std::string& name, std::vector<uint8_t>& out) { return files.Read(name, out); });

  machine->tracks.clear();
  for (const DiscImage::Track& track : files.image.tracks)
    machine->tracks.push_back({static_cast<uint8_t>(track.number & 0xFF), static_cast<uint8_t>(track.audio ? 0 : 4),
                               track.firstFad, track.lastFad});
  machine->leadOut = files.image.leadOut;

  if (!options.bios.empty())
    std::fputs("(--bios is not used: this build has its own start-up code)\n", stderr);

  vantor::hle::BootImage boot;
  boot.ip = files.systemArea;
  boot.loadAddress = vantor::machine::GetLong(files.systemArea.data() + 0xF0);
  if (!files.ReadFirstFile(boot.program)) {
    std::fprintf(stderr, "Cannot read the start-up program from the disc image '%s'\n", options.disc.c_str());
    return false;
  }
  vantor::hle::Install(*machine, std::move(boot));

  if (options.backup.empty() && options.headless) {
    // A test or tool run: its saves go with it. They go into a new folder
    // that only this user can open: a name fixed in advance in the shared
    // temporary folder could already be taken there, by a link elsewhere.
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error)
      folder = "/tmp";
    std::string own = (folder / "vantor-XXXXXX").string();
    if (mkdtemp(own.data()) == nullptr) {
      std::fprintf(stderr, "backup: cannot make a folder in '%s': %s\n", folder.c_str(), std::strerror(errno));
      return false;
    }
    options.backup = (std::filesystem::path(own) / "backup.bin").string();
    temporaryBackup = true;
  } else if (options.backup.empty()) {
    // A player's run: the saves and the state slots go where the launcher
    // keeps them.
    options.backup = (PlayerFolder() / "saves" / "backup.bin").string();
    std::fprintf(stderr, "backup: the saves are kept in '%s'\n", options.backup.c_str());
  }
  {
    std::error_code ignored;
    const std::filesystem::path folder = std::filesystem::path(options.backup).parent_path();
    if (!folder.empty())
      std::filesystem::create_directories(folder, ignored);
  }
  if (!vantor::hle::OpenBackup(*machine, options.backup))
    return false; // the reason is said; the player's file stays as it was

  renderer = machine->renderer.get();
  const bool tryGpu = options.video == "gpu" || (options.video.empty() && !options.headless);
  if (tryGpu) {
    if (!SDL_Init(SDL_INIT_VIDEO)) {
      std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
      return false;
    }
    gpuDevice = SDL_CreateGPUDevice(SDL_GPU_SHADERFORMAT_SPIRV | SDL_GPU_SHADERFORMAT_MSL,
                                    options.switches.front.gpuDebug.set, nullptr);
    if (gpuDevice != nullptr) {
      gpu = std::make_unique<vantor::video::Gpu>();
      if (!gpu->Init(gpuDevice))
        gpu.reset();
    }
    if (!gpu)
      std::fprintf(stderr, "No GPU renderer (%s): drawing in software\n", SDL_GetError());
  }
  auto present = [this](const uint32_t* pixels, uint32_t width, uint32_t height) { Present(pixels, width, height); };
  if (gpu) {
    BoundGpuOptions(options, gpu->maxTextureSide);
    const uint32_t columns = WideColumns(options.aspect);
    const float pictureAspect = columns != 0 ? WidePictureAspect(columns) : 4.0f / 3.0f;
    vantor::SetPictureAspect(pictureAspect);
    gpu->aspect = pictureAspect;
    gpu->internalScale = options.internalScale;
    gpu->SetOutputSize(options.outputWidth != 0 ? options.outputWidth : 4 * (176 + columns), options.outputHeight);
    renderer->wideMargin = columns;
    renderer->wideSplits = vantor::TheGame().splits;
    renderer->SetMode(vantor::video::Renderer::kGpu, present, nullptr);
    renderer->bothRows = !options.switches.front.interlace.set;
    const char* floor = options.switches.front.floor.Text();
    renderer->floor = floor == nullptr || std::strcmp(floor, "image") != 0;
    renderer->frameCallback = [this](const vantor::video::Frame& frame) {
      if (!gpu->Draw(frame)) {
        StopOnFailure("Cannot draw the picture on the GPU: stopping");
        return;
      }
      if (!options.headless || options.switches.front.gpuNoRead.set)
        return;
      std::vector<uint32_t> pixels;
      if (!gpu->Read(pixels))
        return;
      std::lock_guard<std::mutex> lock(pictureLock);
      picture = std::move(pixels);
      pictureWidth = gpu->outputWidth;
      pictureHeight = gpu->outputHeight;
      ++pictureSerial;
    };
  } else {
    renderer->SetMode(vantor::video::Renderer::kSoftware, present, nullptr);
  }

  machine->chip->cdSource = [player = &machine->music](int16_t& left, int16_t& right) {
    return player->Next(left, right);
  };
  machine->chip->sampleSink = [this](int16_t left, int16_t right) { TakeSample(left, right); };
  machine->Reset(true);

  if (!options.movie.empty() && !replay.Load(options.movie)) {
    std::fprintf(stderr, "Cannot read the movie '%s'\n", options.movie.c_str());
    return false;
  }
  if (!options.hashLog.empty())
    hashLog = std::fopen(options.hashLog.c_str(), "w");

  vantor::Options runtime;
  if (!CpuRunMode(options.cpu, runtime.mode)) {
    std::fprintf(stderr, "Unknown --cpu mode '%s' (native, free, recomp, interp or pure)\n", options.cpu.c_str());
    return false;
  }
  runtime.recordBlocksPath = options.recordBlocks;
  runtime.stats = options.stats;
  runtime.syncPoints = ParseSyncPoints(options.switches.front.syncPoints.Text());
  runtime.switches = options.switches.runtime;
  vantor::Attach(*machine, runtime);
  return true;
}

void Port::Shutdown() {
  if (options.stats) {
    std::fputs("hardware: SMPC commands:", stderr);
    PrintCommandCounts(machine->smpcCommands);
    std::fputs("; CD drive commands:", stderr);
    PrintCommandCounts(machine->cdCommands);
    std::fputc('\n', stderr);
  }
  if (renderer != nullptr)
    renderer->Report();
  if (gpu) {
    gpu->Shutdown();
    gpu.reset();
  }
  if (gpuDevice != nullptr) {
    SDL_DestroyGPUDevice(gpuDevice);
    gpuDevice = nullptr;
  }
  SDL_Quit();
  // A recording that could not be kept ends the run as failed.
  if (!vantor::Finish())
    failed = true;
  RemoveTemporaryBackup();
  if (!options.dumpRam.empty()) {
    for (const auto& [name, ram] : {std::pair{"high.bin", machine->ramHigh}, std::pair{"low.bin", machine->ramLow}}) {
      if (!WriteFile(options.dumpRam + name, ram, kWorkRamBytes)) {
        std::fprintf(stderr, "Cannot write the RAM dump '%s%s'\n", options.dumpRam.c_str(), name);
        failed = true;
      }
    }
    PrintRegisters(machine->master);
    PrintRegisters(machine->slave);
  }
  // The outputs a run was asked for are its result: one not written ends
  // the run as failed.
  if (!options.record.empty() && !recording.Save(options.record)) {
    std::fprintf(stderr, "Cannot write the movie '%s'\n", options.record.c_str());
    failed = true;
  }
  if (hashLog != nullptr) {
    std::fclose(hashLog);
    hashLog = nullptr;
  }
}

} // namespace port
