// skyrend-fuzz-seeds FOLDER: writes the seed corpus of every fuzz target
// into FOLDER/<target>/, made from our own test discs, guest programs and
// writers (the game program's states, movies and block database, the
// backup memory's saves, the launcher's settings), never from outside
// files.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "frontend/bind_table.h"
#include "frontend/frontend_sdl.h"
#include "frontend/movie.h"
#include "fuzz_discs.h"
#include "fuzz_scratch.h"
#include "fuzz_state.h"
#include "machine/backup.h"
#include "settings/features.h"
#include "settings/ini.h"
#include "settings/input_names.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Set once by main, before the first Seed call; every seed path starts from it.
fs::path g_out;

void Seed(const std::string& target, const std::string& name, const Bytes& bytes) {
  const fs::path folder = g_out / target;
  // The error code only keeps this from throwing. If the folder can't be made, the file below
  // doesn't open, and the stream test stops the program.
  std::error_code ec;
  fs::create_directories(folder, ec);
  std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "fuzz seeds: cannot write %s\n", (folder / name).c_str());
    std::exit(1);
  }
}

void Seed(const std::string& target, const std::string& name, const std::string& text) {
  Seed(target, name, Bytes(text.begin(), text.end()));
}

// A file that can't be opened gives no bytes and no error, so call this only after the file has
// been written.
Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// --- discs -------------------------------------------------------------------

void DiscSeeds(const std::vector<test_disc::DiscPaths>& discs) {
  for (size_t n = 0; n < discs.size(); ++n) {
    // Zero sectors are cut from the end one at a time, but 17 always stay (34816 bytes): the 16 of
    // the system area and the first volume descriptor in sector 16.
    Bytes iso = ReadAll(discs[n].iso);
    // The padding at the end of the image is no part of its file system.
    while (iso.size() > 17 * 2048 && std::all_of(iso.end() - 2048, iso.end(), [](uint8_t b) { return b == 0; }))
      iso.resize(iso.size() - 2048);
    Seed("disc_files", "disc" + std::to_string(n) + ".iso", iso);
    Seed("disc_image", "disc" + std::to_string(n) + ".cue", ReadAll(discs[n].cue));
  }
  // Sheets of other shapes over the same files: a whole raw image, an ISO
  // image as a 2048-byte track, one file holding the audio tracks, and
  // tracks of other modes.
  Seed("disc_image", "raw_image.cue", "FILE \"disc0.img\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n");
  // The disc image target writes its input into the folder where it made disc0 to disc2, so bare
  // file names find their files. Renaming the discs in MakeFuzzDisc would break these sheets.
  // PREGAP is silence that isn't in the file, unlike an INDEX 00 stretch.
  Seed("disc_image", "iso_track.cue",
       "REM an ISO image as the data track\r\nFILE \"disc1.iso\" BINARY\r\n  TRACK 01 MODE1/2048\r\n"
       "    INDEX 01 00:00:00\r\nFILE \"disc1 (Track 02).bin\" BINARY\r\n  TRACK 02 AUDIO\r\n"
       "    PREGAP 00:02:00\r\n    INDEX 01 00:00:00\r\n");
  // Times are minutes, seconds and frames, 75 frames to the second. In the shared file track 2
  // starts at frame 75, track 3 has its gap from 125 and starts at 150, and track 4 starts at 152,
  // which leaves track 3 two sectors long.
  Seed("disc_image", "one_file_audio.cue",
       "FILE \"disc2 (Track 01).bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n"
       "FILE \"disc2 (Track 03).bin\" BINARY\n  TRACK 02 AUDIO\n    INDEX 00 00:00:00\n    INDEX 01 00:01:00\n"
       "  TRACK 03 AUDIO\n    INDEX 00 00:01:50\n    INDEX 01 00:02:00\n  TRACK 04 AUDIO\n    INDEX 01 00:02:02\n");
  // The raw image of the first sheet again, now declared as mode 2, with an unquoted file name and
  // the extra CATALOG and FLAGS lines.
  Seed("disc_image", "mode2.cue",
       "CATALOG 0000000000000\nFILE disc0.img BINARY\n  TRACK 01 MODE2/2352\n    FLAGS DCP\n    INDEX 01 00:00:00\n");
}

// --- settings, feature lists and bindings -------------------------------------

std::vector<recomp::FeatureInfo> SampleFeatures() {
  // The order matters: the custom seed below picks features by index, 2 for filter and 3 for
  // music_a. Add new entries at the end.
  return {
      {"widescreen", "video", "Widescreen", "Shows more of the field at the sides.", recomp::kFeatureEnhanced, {}},
      {"fast_loads", "loading", "Fast loading", "Skips the drive's waiting.", recomp::kFeatureEnhanced, {}},
      {"filter", "video", "Picture filter", "Smooths the picture.", 0, {"Off", "Soft", "Sharp"}},
      {"music_a", "music", "Arranged music", "Plays the arranged tracks.", recomp::kFeatureExclusive, {}},
      {"music_b", "music", "Original music", "Plays the original tracks.",
       recomp::kFeatureExclusive | recomp::kFeatureEnhanced, {}},
      {"debug_overlay", "debug", "Overlay", "For the developers.", recomp::kFeatureHidden, {}},
  };
}

std::string SettingsText(const std::function<void(recomp::Ini&)>& change) {
  // Nothing is saved to this path here. Setting lines replaces whatever the object holds, so each
  // call starts from the same two lines, and the text is taken from memory.
  recomp::Ini settings(fuzz::ScratchFolder() + "/seed.ini");
  settings.lines = {"# Skyrend settings", ""};
  change(settings);
  std::string text;
  for (const std::string& line : settings.lines)
    text += line + "\n";
  return text;
}

void SettingsSeeds() {
  const std::vector<recomp::FeatureInfo> features = SampleFeatures();
  const std::string list = recomp::FeatureListText(features);
  // Joins the two halves of a settings input: the settings text, one zero byte, then the feature
  // list. The text itself must hold no zero byte, or the split would come too early.
  auto both = [&](const std::string& file) {
    Bytes bytes(file.begin(), file.end());
    bytes.push_back(0);
    bytes.insert(bytes.end(), list.begin(), list.end());
    return bytes;
  };
  Seed("settings", "empty_with_list", both(""));
  Seed("settings", "enhanced", both(SettingsText([&](recomp::Ini& s) {
         recomp::SetPreset(s, features, "enhanced");
         s.set("launcher", "preset_chosen", "1");
         s.set("audio", "muted", "0");
       })));
  Seed("settings", "custom", both(SettingsText([&](recomp::Ini& s) {
         recomp::SetFeature(s, features, 2, 2);
         recomp::SetFeature(s, features, 3, 1);
         s.set("game", "disc", "/home/player/Skyrend (Japan).cue");
         s.set("video", "fullscreen", "1");
       })));
  // Mixes CRLF line ends, a section name with spaces inside its brackets, a section that appears
  // twice, a filter value of 7 where three choices exist, and both exclusive music features turned
  // on.
  Seed("settings", "hand_edited",
       both("; edited by hand\r\n[ features ]\r\npreset = custom\r\nwidescreen=on\r\nfilter=7\r\nmusic_a=yes\r\n"
            "music_b = 1\r\n[features]\r\nfast_loads=-3\r\n[unknown]\r\nkey=value=more\r\n"));
  // Doesn't go through both, so it has no zero byte. Its last line has just two tab-separated
  // fields.
  Seed("settings", "list_only", "\n\nwide\tvideo\t2x\tWide\tHelp\t|A||B|\r\nshort\tline\n");

  const recomp::BindTable& table = port::BindingTable();
  auto bindings = [&](int shift) {
    return SettingsText([&](recomp::Ini& s) {
      for (int p = 0; p < table.players; ++p) {
        const std::string number = std::to_string(p + 1);
        for (int a = 0; a < table.count; ++a) {
          const recomp::BindAction& action = table.entries[a];
          // An unbound key stays 0 whatever the shift; adding to it would turn it into a real key.
          // A shifted code that has no name is written as "none" below.
          const int key = action.key[p] != 0 ? action.key[p] + shift : 0;
          const char* keyName = key != 0 ? recomp::ScancodeName(key) : "";
          s.set("keyboard" + number, action.name, keyName[0] != '\0' ? keyName : "none");
          const recomp::PadInput pad = action.pad[p];
          // Buttons wrap within 0 to 14, so with a shift of 3 button 13 becomes (13 + 3) % 15 = 1.
          // Axes aren't shifted, which keeps a trigger a trigger.
          const char* padName = pad.button >= 0 ? recomp::GamepadButtonName((pad.button + shift) % 15)
                                : pad.axis >= 0 ? recomp::GamepadAxisName(pad.axis)
                                                : "";
          s.set("gamepad" + number, action.name, padName[0] != '\0' ? padName : "none");
        }
      }
    });
  };
  Seed("bindings", "defaults", bindings(0));
  Seed("bindings", "moved", bindings(3));
  // Holds a section header without its closing bracket, an empty value, names in other letter
  // cases, and a stick axis where only triggers are accepted as pad axes.
  Seed("bindings", "hand_edited",
       "[keyboard1]\nup = W\ndown=s\nstart=Keypad Enter\n[gamepad1]\na=righttrigger\nb=leftx\nc=\n"
       "[keyboard2\nup=Up\n[gamepad2]\r\nstart = START\r\n");
}

// --- the game program: states and the block database ------------------------

// Each guest run gives a state, its backup image and its block database;
// one more database holds the blocks of every run, as recording runs merge
// them.
void GameSeeds() {
  std::string merged;
  for (size_t run = 0; run < fuzz::kGuestRunCount; ++run) {
    const char* guest = fuzz::kGuestRuns[run].guest;
    const std::string folder = fuzz::ScratchFolder() + "/" + guest;
    const std::string database = folder + "/blocks.txt";
    {
      // The inner block ends the Port before the database is read below, as a recording run merges
      // its blocks into the file at its end.
      port::Port port;
      fuzz::StartGuest(port, guest, folder, database);
      fuzz::RunFrames(port, fuzz::kGuestRuns[run].frames);
      Seed("state", guest, fuzz::SaveGuestState(port, run).input);
      Seed("backup", std::string(guest) + ".bin", ReadAll(port.options.backup));
      port.Shutdown();
    }
    const Bytes blocks = ReadAll(database);
    Seed("block_database", guest, blocks);
    // Plain joining of the texts: a block that two runs share appears twice, which gives the
    // reader duplicates to handle.
    merged.append(blocks.begin(), blocks.end());
  }
  Seed("block_database", "all_runs", merged);
}

// --- movies and backup images -------------------------------------------------

void MovieSeeds() {
  const std::string path = fuzz::ScratchFolder() + "/seed.movie";
  port::Movie movie;
  // Gives 35 entries, frames 0 to 238 in steps of 7. Frame 7 gets 0x0800 for the first pad (0x0400
  // shifted by 7 % 3 = 1) and 679 for the second; the largest product, 238 * 97 = 23086, still
  // fits 16 bits.
  for (uint64_t frame = 0; frame < 240; frame += 7)
    movie.entries[frame] = {static_cast<uint16_t>(0x0400 << (frame % 3)), static_cast<uint16_t>(frame * 97)};
  movie.Save(path);
  Seed("movie", "pads", ReadAll(path));
  // Tries the edges of the line format: CRLF, blank lines and notes, the largest 64-bit frame
  // number, a tab as separator, a 0x prefix, a negative value and a line that is no entry.
  Seed("movie", "hand_edited",
       "# vantor input movie: frame pad1 pad2 (pressed bits, hex)\r\n0 0000 0000\r\n\r\n12 8000\r\n"
       "# a note\r\n18446744073709551615 ffff ffff\r\n30\t0x10 -1\r\nnot an entry\r\n");
}

void BackupSeeds() {
  using namespace vantor::bup;
  // One memory is carried through the whole function and each seed is a snapshot of it, so the
  // order of saves and deletions decides what every later image holds.
  BackupMemory memory;
  memory.Open("", kImageSize);
  Seed("backup", "formatted.bin", memory.image);
  auto save = [&](const std::string& name, size_t size, uint8_t fill) {
    memory.Import({name, "comment", 1, 20000000, Bytes(size, fill)}, true);
  };
  save("SKYREND_01", 10, 0x11);
  save("SKYREND_02", 500, 0x22);
  save("OTHERGAME", 58 * 3 - 30, 0x33); // exactly three blocks
  Seed("backup", "three_saves.bin", memory.image);
  memory.Delete("SKYREND_01");
  save("SKYREND_03", 2000, 0x44); // fills the gap and goes on after the others
  save("SKYREND_02", 40, 0x55);   // replaced
  Seed("backup", "replaced.bin", memory.image);
  // The used block count makes each name new, since every stored save raises it. The loop ends at
  // the first save that isn't stored, so a few blocks, too few for 1000 bytes, can remain free.
  while (memory.Import({"FILL" + std::to_string(memory.GetUsedBlocks()), "", 0, 0, Bytes(1000, 0x66)}, false) ==
         kImportStored) {
  }
  Seed("backup", "full.bin", memory.image);
}

// --- guest programs -------------------------------------------------------------

// Our SH-2 guests that drive the devices, each paired with one of our
// 68000 guests (the first alone), in the guest target's input form.
void GuestSeeds() {
  const char* const sh2[] = {
      "front_pattern", "dma_restart",       "vdp1_draw_loop",       "scu_interrupts",
      "smpc_slave",    "cd_read",           "video_state_scene",    "interp_system",
      "machine_pair",  "clock_change_loop", "renderer_cell_screen", "vdp_slave_interrupts",
  };
  const char* const m68k[] = {"m68k_program", "chip_timer", "m68k_exceptions", "mstate_sound", "m68k_system"};
  for (size_t i = 0; i < std::size(sh2); ++i) {
    const Bytes program = fuzz::GuestBytes(sh2[i]);
    // The program's length comes first as two bytes, low byte first: 5000 (0x1388) becomes 0x88,
    // 0x13. It marks where the sound program begins, so a guest must stay below 65536 bytes.
    Bytes input{static_cast<uint8_t>(program.size()), static_cast<uint8_t>(program.size() >> 8)};
    input.insert(input.end(), program.begin(), program.end());
    std::string name = sh2[i];
    if (i != 0) {
      // The five sound programs are used in turn: dma_restart (1) gets chip_timer, and cd_read (5)
      // wraps round to m68k_program.
      const char* sound = m68k[i % std::size(m68k)];
      const Bytes image = fuzz::GuestBytes(sound);
      input.insert(input.end(), image.begin(), image.end());
      name += std::string("+") + sound;
    }
    Seed("guest", name, input);
  }
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: skyrend-fuzz-seeds FOLDER\n", stderr);
    return 2;
  }
  g_out = argv[1];
  // The discs go to the scratch folder, not to FOLDER, and vanish when the process ends; DiscSeeds
  // copies what the corpus needs from them.
  std::vector<test_disc::DiscPaths> discs;
  for (int n = 0; n < fuzz::kFuzzDiscs; ++n)
    discs.push_back(fuzz::MakeFuzzDisc(n, fuzz::ScratchFolder()));
  DiscSeeds(discs);
  SettingsSeeds();
  MovieSeeds();
  BackupSeeds();
  GuestSeeds();
  GameSeeds();
  return 0;
}
