// The video section inside the machine's state: a guest that animates a
// line-scrolled, zoomed NBG0 and VDP1 polygons and sprites is saved in the
// middle of a frame; a fresh machine that loads the state draws the rest of
// that frame and the frames after it exactly like the machine never saved.
// A damaged video section fails the whole load and changes nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "machine/state.h"
#include "support/guest.h"
#include "software_rig.h"
#include "video/renderer.h"

using vantor::Archive;
using vantor::machine::Machine;
using vantor::video::Renderer;
using video_testing::Picture;

namespace {

using Stream = std::vector<unsigned char>;

constexpr uint32_t kSectionSize = 2009;
constexpr uint32_t kAtNbgLines = 1921; // inside the section
constexpr int kAfterFrames = 3;

struct SceneMachine {
  std::unique_ptr<Machine> machine = std::make_unique<Machine>();
  std::vector<Picture> pictures;

  SceneMachine() {
    machine->renderer->SetMode(Renderer::kSoftware, video_testing::CollectPictures(pictures), nullptr);
    machine->Reset(true);
  }
  void StartScene() {
    const testing_support::GuestProgram program = testing_support::LoadGuest("video_state_scene");
    ASSERT_FALSE(program.bytes.empty());
    program.PlaceIn(*machine);
    machine->master.pc = program.Symbol("_start");
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i)
      machine->RunFrame();
  }
  Stream Save() {
    Stream stream;
    Archive archive{&stream, 0, true, true};
    machine->Serialize(archive);
    return stream;
  }
  bool Load(Stream& stream) {
    Archive archive{&stream, 0, false, true};
    machine->Serialize(archive);
    return archive.ok;
  }
};

// The video section lies just before the machine section's end tag.
uint64_t VideoSection(const Stream& machine) { return machine.size() - 4 - kSectionSize; }

bool Shows(const Picture& p, uint32_t color) {
  return std::find(p.pixels.begin(), p.pixels.end(), color) != p.pixels.end();
}

class VideoStateMachine : public ::testing::Test {
protected:
  void SetUp() override {
    never.StartScene();
    never.Frames(4);
    // Into the next frame, past its first 120 lines (a frame ends at line 232).
    while (never.machine->vdp.line >= 120)
      never.machine->Run();
    while (never.machine->vdp.line < 120)
      never.machine->Run();
    saveRow = never.machine->vdp.line + 1;
    ASSERT_LT(saveRow, 224u) << "the save falls inside the displayed lines";
    saved = never.Save();
    never.pictures.clear();
    never.Frames(kAfterFrames);
  }
  SceneMachine never;
  Stream saved;
  uint32_t saveRow = 0;
};

TEST_F(VideoStateMachine, AFreshMachineDrawsOnLikeTheOneNeverSaved) {
  ASSERT_EQ(never.pictures.size(), static_cast<size_t>(kAfterFrames));
  const Picture& last = never.pictures.back();
  ASSERT_EQ(last.width, 320u);
  EXPECT_TRUE(Shows(last, vantor::video::WidenRgb555(0x83E0) | 0xFF000000u)) << "the polygon";
  EXPECT_TRUE(Shows(last, vantor::video::WidenRgb555(0x8111) | 0xFF000000u)) << "the sprite";
  EXPECT_NE(never.pictures[1].pixels, never.pictures[2].pixels) << "the scene moves";

  struct Case {
    const char* damage;
    bool zeroLineStates;
  };
  for (const Case& c : {Case{"none", false}, Case{"the NBG line states zeroed", true}}) {
    SCOPED_TRACE(c.damage);
    Stream stream = saved;
    if (c.zeroLineStates)
      std::memset(stream.data() + VideoSection(stream) + kAtNbgLines, 0, 64);
    SceneMachine fresh;
    ASSERT_TRUE(fresh.Load(stream));
    fresh.Frames(kAfterFrames);
    ASSERT_EQ(fresh.pictures.size(), static_cast<size_t>(kAfterFrames));
    const uint32_t rows = video_testing::DifferentRows(never.pictures[0], fresh.pictures[0], saveRow);
    if (!c.zeroLineStates) {
      EXPECT_EQ(rows, 0u) << "rows of the frame the save fell in, from row " << saveRow;
      for (int f = 1; f < kAfterFrames; ++f)
        EXPECT_EQ(fresh.pictures[f].pixels, never.pictures[f].pixels) << "frame " << f;
      EXPECT_EQ(fresh.Save(), never.Save());
    } else {
      EXPECT_GT(rows, 0u) << "the line states matter to the rest of the frame";
    }
  }
}

TEST_F(VideoStateMachine, SavingAgainAfterALoadGivesTheSameBytes) {
  SceneMachine fresh;
  ASSERT_TRUE(fresh.Load(saved));
  EXPECT_EQ(fresh.Save(), saved);
}

TEST_F(VideoStateMachine, ADamagedVideoSectionFailsAndChangesNothing) {
  const uint64_t at = VideoSection(saved);
  struct Case {
    const char* damage;
    uint64_t cut;     // the stream ends here; 0 = whole
    uint64_t flipTag; // a byte of the video tag flipped; 0 = none
  };
  const Case cases[] = {
      {"cut inside the register file", at + 100, 0},
      {"cut inside the VDP2 record", at + 1000, 0},
      {"cut inside the rotation accumulators", at + kSectionSize - 5, 0},
      {"wrong video tag", 0, at + 3},
  };
  const Stream before = never.Save();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    Stream stream = saved;
    if (c.cut)
      stream.resize(c.cut);
    if (c.flipTag)
      stream[c.flipTag] ^= 0x01;
    testing::internal::CaptureStderr();
    const bool ok = never.Load(stream);
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(ok);
    EXPECT_NE(message.find("video renderer"), std::string::npos) << message;
    EXPECT_TRUE(never.Save() == before) << "the machine is as it was";
  }
}

} // namespace
