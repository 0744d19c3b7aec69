// RBG0 from hand-built rotation parameter tables: the table's fixed-point
// fields, the per-line accumulators and their reload requests, per-dot
// coefficients choosing set B, coefficients that cannot be read, the over
// modes, high resolution, which lines are floors, matrices and scales
// against plane coordinates worked out here in floating point, and table
// values so large that the sums wrap.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "software_rig.h"

using namespace vantor::video;
using video_testing::Opaque555;
using video_testing::SoftwareRig;

namespace {

using namespace vantor::video::vdp2reg;

constexpr uint32_t kTable = 0x60000; // set A; set B follows at +128
constexpr uint32_t kOne = 1024;      // 1.0 with 10 fraction bits
constexpr uint16_t kBack = 0x7C00;

// Table offsets of the fields used here.
enum : uint32_t { kXst = 0, kYst = 4, kZst = 8, kDeltaXst = 12, kDeltaYst = 16, kDeltaX = 20, kDeltaY = 24, kA = 28,
                  kB = 32, kC = 36, kD = 40, kE = 44, kF = 48, kPx = 52, kPy = 54, kPz = 56, kCx = 60, kCy = 62, kCz = 64,
                  kMx = 68, kMy = 72, kKx = 76, kKy = 80, kKast = 84, kDeltaKast = 88, kDeltaKax = 92 };

// A bitmap dot's colour: its row in bits 14-9, its column in bits 8-0.
uint16_t BitmapDot(uint32_t x, uint32_t y) { return static_cast<uint16_t>(0x8000 | (y & 0x3F) << 9 | (x & 0x1FF)); }

class Rotation : public ::testing::Test {
protected:
  SoftwareRig rig;
  Renderer& r = rig.r();

  void SetUp() override {
    rig.Reg(kRptau, kTable >> 17);
    rig.Reg(kRptal, 0);
    rig.Reg(kBktau, 0x0003);
    rig.Reg(kBktal, 0xFFFF);
    rig.Poke16(0x7FFFE, kBack);
    rig.Reg(kPrir, 4);
    rig.Reg(kBgon, 0x0010);
    Identity(0);
    Identity(1);
    rig.DisplayOn();
  }

  // A value into bits 6 and up of a table word (fixed point with 10 fraction bits).
  void Fixed(uint32_t set, uint32_t offset, int32_t value) {
    rig.Poke32(kTable + 128 * set + offset, static_cast<uint32_t>(value) << 6);
  }
  // Plane X = dot, plane Y = line: unit matrix, one dot per dot, one line per line.
  void Identity(uint32_t set) {
    Fixed(set, kDeltaYst, kOne);
    Fixed(set, kDeltaX, kOne);
    Fixed(set, kA, kOne);
    Fixed(set, kE, kOne);
    rig.Poke32(kTable + 128 * set + kKx, 0x10000);
    rig.Poke32(kTable + 128 * set + kKy, 0x10000);
  }
  // RBG0 as a 32,768-colour bitmap at 0 whose dots name their place.
  void Bitmap() {
    rig.Reg(kRamctl, 0x0003); // bank A holds RBG0's bitmap
    rig.Reg(kChctlb, 0x3200);
    for (uint32_t y = 0; y < 16; ++y)
      for (uint32_t x = 0; x < 512; ++x)
        rig.Poke16(2 * (y * 512 + x), BitmapDot(x, y));
  }
  uint32_t Shows(uint32_t x, uint32_t y) { return Opaque555(BitmapDot(x, y)); }
};

TEST(RotationTable, FieldsAreSignExtendedFixedPoint) {
  uint8_t table[128] = {};
  auto put = [&](uint32_t offset, uint32_t value) {
    for (uint32_t i = 0; i < 4; ++i)
      table[offset + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
  };
  put(0, 0x1FFFFFC0);  // Xst: bits 28-6 all set = -1
  put(4, 0x0FFFFFC0);  // Yst: the largest positive
  put(12, 0x00040000); // delta Xst: bit 18 is the sign
  put(28, 0xFFF80000); // A: bits 19-6 -> -8192 (bits above 19 ignored)
  put(52, 0x20003FFF); // Px = -8192, Py = -1
  put(68, 0x3FFFFFC0); // Mx = -1
  put(76, 0x00800000); // kx: bit 23 is the sign
  put(84, 0xFFFFFFC0); // KAst: 26 unsigned bits
  put(92, 0x02000000); // delta KAx: bit 25 is the sign
  RotationParamTable t;
  t.ReadFrom(table);
  EXPECT_EQ(t.xst, -1);
  EXPECT_EQ(t.yst, 0x3FFFFF);
  EXPECT_EQ(t.deltaXst, -4096);
  EXPECT_EQ(t.a, -8192);
  EXPECT_EQ(t.px, -8192);
  EXPECT_EQ(t.py, -1);
  EXPECT_EQ(t.mx, -1);
  EXPECT_EQ(t.kx, -0x800000);
  EXPECT_EQ(t.kast, 0x3FFFFFFu);
  EXPECT_EQ(t.deltaKax, -0x80000);
}

TEST_F(Rotation, AnIdentityTableShowsTheBitmapAsItIs) {
  Bitmap();
  const auto& picture = rig.Frame();
  for (uint32_t y : {0u, 5u, 15u})
    for (uint32_t x : {0u, 1u, 200u, 319u})
      EXPECT_EQ(picture.At(x, y), Shows(x, y)) << x << "," << y;
}

TEST_F(Rotation, OverModesOutsideTheBitmap) {
  Bitmap();
  Fixed(0, kMx, -8 * static_cast<int32_t>(kOne)); // dots 0-7 lie left of the bitmap
  EXPECT_EQ(rig.Frame().At(0, 2), Shows(504, 2)) << "over mode 0 wraps";
  rig.Reg(kPlsz, 0x0400); // set A over mode 1: in bitmap mode, outside is transparent
  const auto& picture = rig.Frame();
  EXPECT_EQ(picture.At(7, 2), Opaque555(kBack));
  EXPECT_EQ(picture.At(8, 2), Shows(0, 2));
}

TEST_F(Rotation, ReloadRequestsRestartTheAccumulatorOnTheNextLineOnly) {
  Bitmap();
  Fixed(0, kDeltaXst, 2 * kOne); // X start moves two dots per line
  r.BeginFrame();
  for (uint32_t line = 0; line < 5; ++line)
    r.RenderLine(line);
  Fixed(0, kXst, 100 * kOne);
  r.RenderLine(5); // no request: the table's new start is not taken
  rig.Reg(kRprctl, 0x0001);
  r.RenderLine(6);
  r.RenderLine(7);
  r.EndFrame();
  const auto& picture = rig.presented.back();
  EXPECT_EQ(picture.At(0, 4), Shows(8, 4));
  EXPECT_EQ(picture.At(0, 5), Shows(10, 5));
  EXPECT_EQ(picture.At(0, 6), Shows(100, 6)) << "reloaded";
  EXPECT_EQ(picture.At(0, 7), Shows(102, 7)) << "and then accumulated again";
  EXPECT_EQ(r.vdp2.rotation[0].reloadX, 0) << "the request was consumed";
}

TEST_F(Rotation, HighResolutionComputesHalfTheDotsAndDoublesThem) {
  Bitmap();
  rig.DisplayOn(0x8002);
  r.SetResolution(640, 224, false);
  const auto& picture = rig.Frame();
  EXPECT_EQ(r.RotationWidth(), 320u);
  for (uint32_t j : {0u, 1u, 159u, 319u}) {
    EXPECT_EQ(picture.At(2 * j, 3), Shows(j, 3)) << j;
    EXPECT_EQ(picture.At(2 * j + 1, 3), Shows(j, 3)) << j;
  }
}

// Set A with per-dot one-word coefficients scaling by 1.0 (mode 0); set B
// the same plane shifted 100 dots right. Parameter mode 2 shows B where A's
// coefficient is transparent.
class RotationCoefficients : public Rotation {
protected:
  void SetUp() override {
    Rotation::SetUp();
    Bitmap();
    Fixed(1, kMx, 100 * static_cast<int32_t>(kOne));
    Fixed(0, kDeltaKax, kOne); // one coefficient per dot
    rig.Reg(kKtctl, 0x0003);   // set A: coefficients on, one word, mode 0
    rig.Reg(kRpmd, 2);
  }
  // Coefficient table at VRAM `address`, every entry 1.0, opaque.
  void Coefficients(uint32_t address, uint32_t entries) {
    const uint32_t entry = address / 2;
    rig.Reg(kKtaof, static_cast<uint16_t>(entry >> 16));
    rig.Poke32(kTable + kKast, (entry & 0xFFFF) << 16);
    for (uint32_t i = 0; i < entries; ++i)
      rig.Poke16(address + 2 * i, 0x0400);
  }
};

TEST_F(RotationCoefficients, TransparentCoefficientsOfSetAShowSetB) {
  rig.Reg(kRamctl, 0x0013); // bank B holds coefficients
  Coefficients(0x40000, 320);
  rig.Poke16(0x40000 + 2 * 3, 0x8400);
  const auto& picture = rig.Frame();
  EXPECT_EQ(picture.At(2, 1), Shows(2, 1));
  EXPECT_EQ(picture.At(3, 1), Shows(103, 1)) << "set B";
  EXPECT_EQ(picture.At(4, 1), Shows(4, 1));
}

TEST_F(RotationCoefficients, ACoefficientOutsideTheCoefficientBanksKeepsThePreviousOne) {
  // Bank B partitioned: B0 holds coefficients, B1 does not. The first
  // entry is the last of B0 and transparent; every later one lies in B1.
  rig.Reg(kRamctl, 0x0213);
  Coefficients(0x5FFFE, 1);
  rig.Poke16(0x5FFFE, 0x8400);
  for (uint32_t i = 0; i < 320; ++i)
    rig.Poke16(0x60000 + 0x100 + 2 * i, 0x0400); // readable only if the bank rule were ignored
  const auto& picture = rig.Frame();
  for (uint32_t x : {0u, 1u, 200u})
    EXPECT_EQ(picture.At(x, 1), Shows(x + 100, 1)) << x;

  // With the table in a bank that holds no coefficients at all, the line
  // starts from coefficient 0, transparent: set A is never shown.
  rig.Reg(kRamctl, 0x0013);
  Coefficients(0x00100, 320);
  rig.Reg(kRpmd, 0);
  EXPECT_EQ(rig.Frame().At(10, 1), Opaque555(kBack));
}

// RBG0 in cells: 16 colours, one-word names, characters from 0x1000 (bank
// A1); every name in the map is 0 (character 0x1000, code 2), the over
// pattern names character 0x1001 with palette 1 (code 0x13).
class RotationCells : public Rotation {
protected:
  void SetUp() override {
    Rotation::SetUp();
    rig.Reg(kRamctl, 0x010E); // A partitioned: names in A0, characters in A1
    rig.Reg(kPncr, 0x8004);
    rig.Reg(kOvpnra, 0x1001);
    for (uint32_t i = 0; i < 32; i += 4) {
      rig.Poke32(0x20000 + i, 0x22222222);
      rig.Poke32(0x20020 + i, 0x33333333);
    }
    rig.Cram16(0x02, 0x001F);
    rig.Cram16(0x13, 0x03E0);
    Fixed(0, kMx, -8 * static_cast<int32_t>(kOne));
  }
};

TEST_F(RotationCells, OverModeOneDrawsTheOverPatternOutsideTheMap) {
  rig.Reg(kPlsz, 0x0400);
  const auto& picture = rig.Frame();
  EXPECT_EQ(picture.At(0, 1), Opaque555(0x03E0));
  EXPECT_EQ(picture.At(7, 1), Opaque555(0x03E0));
  EXPECT_EQ(picture.At(8, 1), Opaque555(0x001F));
  rig.Reg(kPlsz, 0x0800); // over mode 2: transparent outside
  EXPECT_EQ(rig.Frame().At(7, 1), Opaque555(kBack));
  rig.Reg(kPlsz, 0x0000); // over mode 0: the map wraps
  EXPECT_EQ(rig.Frame().At(7, 1), Opaque555(0x001F));
}

TEST_F(RotationCells, FloorLinesNeedAFixedScaleSetAOnlyAndFewColours) {
  r.SetMode(Renderer::kGpu, nullptr, nullptr);
  r.wideMargin = 16;
  Fixed(0, kMx, 0);
  struct Case {
    const char* what;
    uint16_t chctlb, rpmd, wctlc, plsz;
    int floor;
  };
  const Case cases[] = {
      {"16 colours, set A only", 0x0000, 0, 0, 0, 1},
      {"256 colours", 0x1000, 0, 0, 0, 1},
      {"2,048 colours", 0x2000, 0, 0, 0, 0},
      {"bitmap", 0x0200, 0, 0, 0, 0},
      {"set B in use", 0x1000, 1, 0, 0, 0},
      {"mode 3 with no parameter window is set A only", 0x1000, 3, 0, 0, 1},
      {"an RBG0 window", 0x1000, 0, 0x0002, 0, 0},
      {"over mode 1", 0x1000, 0, 0, 0x0400, 0},
  };
  for (const Case& c : cases) {
    rig.Reg(kChctlb, c.chctlb);
    rig.Reg(kRpmd, c.rpmd);
    rig.Reg(kWctlc, c.wctlc);
    rig.Reg(kPlsz, c.plsz);
    r.BeginFrame();
    for (uint32_t line = 0; line <= 3; ++line)
      r.RenderLine(line);
    float out[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    ASSERT_EQ(r.FloorLine(out), c.floor) << c.what;
    if (!c.floor) {
      EXPECT_EQ(out[0], -1.0f) << c.what << ": left untouched";
      continue;
    }
    // Plane X runs 0..319 over the picture, widened by 16 dots each side.
    EXPECT_FLOAT_EQ(out[0], -16.0f) << c.what;
    EXPECT_FLOAT_EQ(out[1], 3.0f) << c.what;
    EXPECT_FLOAT_EQ(out[2], 335.0f) << c.what;
    EXPECT_FLOAT_EQ(out[3], 3.0f) << c.what;
    EXPECT_EQ(out[4], 1.0f) << c.what;
  }
}

// One parameter set in real numbers, as a game would work it out: the
// screen start and its steps, the matrix, the viewpoint P, the centre of
// rotation C, the shift M and the scales.
struct Parameters {
  double xst = 0, yst = 0, zst = 0, deltaXst = 0, deltaYst = 1, deltaX = 1, deltaY = 0;
  double a = 1, b = 0, c = 0, d = 0, e = 1, f = 0;
  int px = 0, py = 0, pz = 0, cx = 0, cy = 0, cz = 0;
  double mx = 0, my = 0, kx = 1, ky = 1;
};

// The table holds each value rounded to its fixed point; the real-number
// picture below is worked out from those rounded values.
int32_t Fixed10(double v) { return static_cast<int32_t>(std::lround(v * 1024)); }
double Rounded10(double v) { return Fixed10(v) / 1024.0; }

class RotationMatrices : public Rotation {
protected:
  void Write(const Parameters& p) {
    const std::pair<uint32_t, double> fixed[] = {
        {kXst, p.xst}, {kYst, p.yst}, {kZst, p.zst}, {kDeltaXst, p.deltaXst}, {kDeltaYst, p.deltaYst},
        {kDeltaX, p.deltaX}, {kDeltaY, p.deltaY}, {kA, p.a}, {kB, p.b}, {kC, p.c}, {kD, p.d}, {kE, p.e}, {kF, p.f},
        {kMx, p.mx}, {kMy, p.my}};
    for (const auto& [offset, value] : fixed)
      Fixed(0, offset, Fixed10(value));
    const std::pair<uint32_t, int> points[] = {{kPx, p.px}, {kPy, p.py}, {kPz, p.pz},
                                               {kCx, p.cx}, {kCy, p.cy}, {kCz, p.cz}};
    for (const auto& [offset, value] : points)
      rig.Poke16(kTable + offset, static_cast<uint16_t>(value & 0x3FFF));
    rig.Poke32(kTable + kKx, static_cast<uint32_t>(std::lround(p.kx * 65536)) & 0xFFFFFF);
    rig.Poke32(kTable + kKy, static_cast<uint32_t>(std::lround(p.ky * 65536)) & 0xFFFFFF);
  }
  // Plane X and Y of dot j on `line`: screen point (Xs, Ys, Zs) less the
  // viewpoint, turned by the matrix, stepped along the line, scaled, and
  // moved by the turned viewpoint, the centre and M. `k` overrides both
  // scales (a coefficient).
  static void Expected(const Parameters& p, uint32_t line, uint32_t j, double k, double& x, double& y) {
    const double a = Rounded10(p.a), b = Rounded10(p.b), c = Rounded10(p.c);
    const double d = Rounded10(p.d), e = Rounded10(p.e), f = Rounded10(p.f);
    const double xs = Rounded10(p.xst) + line * Rounded10(p.deltaXst) - p.px;
    const double ys = Rounded10(p.yst) + line * Rounded10(p.deltaYst) - p.py;
    const double zs = Rounded10(p.zst) - p.pz;
    const double dx = Rounded10(p.deltaX), dy = Rounded10(p.deltaY);
    const double xsp = a * xs + b * ys + c * zs + j * (a * dx + b * dy);
    const double ysp = d * xs + e * ys + f * zs + j * (d * dx + e * dy);
    const double xp = a * (p.px - p.cx) + b * (p.py - p.cy) + c * (p.pz - p.cz) + p.cx + Rounded10(p.mx);
    const double yp = d * (p.px - p.cx) + e * (p.py - p.cy) + f * (p.pz - p.cz) + p.cy + Rounded10(p.my);
    x = (k ? k : std::lround(p.kx * 65536) / 65536.0) * xsp + xp;
    y = (k ? k : std::lround(p.ky * 65536) / 65536.0) * ysp + yp;
  }
  // Every dot of the given lines lands within a dot of the real-number
  // plane point (the fixed-point products truncate).
  void ExpectLines(const Parameters& p, std::initializer_list<uint32_t> lines, double (*coefficient)(uint32_t)) {
    r.BeginFrame();
    uint32_t next = 0;
    for (uint32_t line : lines) {
      for (; next <= line; ++next)
        r.RenderLine(next);
      const Renderer::Rotation& set = r.rotations[0];
      for (uint32_t j = 0; j < 320; ++j) {
        double x = 0, y = 0;
        Expected(p, line, j, coefficient ? coefficient(line) : 0, x, y);
        ASSERT_NEAR(set.planeX[j], std::floor(x), 1.0) << "line " << line << " dot " << j;
        ASSERT_NEAR(set.planeY[j], std::floor(y), 1.0) << "line " << line << " dot " << j;
      }
    }
    r.EndFrame();
  }
};

TEST_F(RotationMatrices, TurnedAboutTheCentreOfThePicture) {
  const double angle = 30.0 * 3.14159265358979 / 180.0;
  Parameters p;
  p.a = std::cos(angle), p.b = -std::sin(angle), p.d = std::sin(angle), p.e = std::cos(angle);
  p.px = p.cx = 160, p.py = p.cy = 112;
  Write(p);
  ExpectLines(p, {0, 1, 112, 223}, nullptr);
  // The centre of rotation stays where it is.
  ExpectLines(p, {112}, nullptr);
  EXPECT_EQ(r.rotations[0].planeX[160], 160);
  EXPECT_EQ(r.rotations[0].planeY[160], 112);
}

TEST_F(RotationMatrices, ScaledAndShifted) {
  Parameters p;
  p.kx = 2.0, p.ky = 0.5, p.mx = 10.25, p.my = -3.5;
  p.xst = -40.5, p.yst = 7.75, p.deltaXst = 0.125, p.deltaYst = 1.5, p.deltaX = 0.75, p.deltaY = 0.25;
  Write(p);
  ExpectLines(p, {0, 5, 100, 223}, nullptr);
}

TEST_F(RotationMatrices, TiltedPlaneWithZ) {
  // Screen points off the plane (Z start and a viewpoint above it) through
  // a matrix that tilts the plane about X: every term of the sums is used.
  Parameters p;
  p.a = 1.0, p.b = 0.0, p.c = 0.0, p.d = 0.0, p.e = 0.5, p.f = -0.866, p.zst = 20.0;
  p.px = 160, p.py = 100, p.pz = 40, p.cx = 150, p.cy = 90, p.cz = 10;
  p.deltaY = 0.0625;
  Write(p);
  ExpectLines(p, {0, 60, 223}, nullptr);
}

// A floor seen in perspective: one two-word coefficient per line (mode 0,
// kx = ky) from a table in bank B0, shrinking down the picture.
double Perspective(uint32_t line) { return std::lround(65536.0 * 64.0 / (line + 16.0)) / 65536.0; }

TEST_F(RotationMatrices, PerspectiveByACoefficientPerLine) {
  Bitmap();
  rig.Reg(kRamctl, 0x0013); // bank A: RBG0's bitmap; bank B0: coefficients
  rig.Reg(kKtctl, 0x0001);  // set A: two-word coefficients, mode 0
  rig.Reg(kKtaof, 1);       // KA 0 is entry 0x10000: VRAM 0x40000
  Parameters p;
  p.px = p.cx = 160;
  Write(p);
  Fixed(0, kDeltaKast, kOne); // the next coefficient every line
  for (uint32_t line = 0; line < 224; ++line)
    rig.Poke32(0x40000 + 4 * line, static_cast<uint32_t>(std::lround(Perspective(line) * 65536)) & 0xFFFFFF);
  ExpectLines(p, {0, 16, 100, 223}, Perspective);
  EXPECT_EQ(r.rotations[0].fixedScale, 0) << "per-dot coefficients";
}

// Table values so large that the 32-bit sums wrap (as random registers
// make them): the scaled products and the shifts add modulo 2^32, the way
// the sums of 32-bit adders come out; a sanitizer build checks that no sum
// overflows on the way.
TEST_F(RotationMatrices, HugeTableValuesWrapAtThirtyTwoBits) {
  std::mt19937 random(5);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    for (uint32_t offset = 0; offset < 256; offset += 4)
      rig.Poke32(kTable + offset, static_cast<uint32_t>(random()));
    rig.Reg(kKtctl, static_cast<uint16_t>(random() % 2 ? 0x000D : 0x0000)); // mode 3: the coefficient is Xp
    rig.Reg(kRamctl, static_cast<uint16_t>(random() % 2 ? 0x0013 : 0x0003));
    rig.Reg(kRpmd, static_cast<uint16_t>(random() % 4));
    // Without coefficients the line is affine in the dot: plane X before
    // the final shift is Xp + kx (Xsp + j dX) / 2^16, each sum wrapped;
    // the second line starts from X start plus its step, wrapped too.
    uint8_t bytes[128];
    for (uint32_t i = 0; i < 128; ++i)
      bytes[i] = rig.vram[kTable + i];
    RotationParamTable t;
    t.ReadFrom(bytes);
    auto wrap = [](int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); };
    r.BeginFrame();
    for (uint32_t line = 0; line < 2; ++line) {
      r.RenderLine(line);
      if (r.vdp2.rotation[0].coefficientEnable)
        continue;
      const int64_t xs = wrap(int64_t{t.xst} + line * t.deltaXst) - int64_t{t.px} * 1024;
      const int64_t ys = wrap(int64_t{t.yst} + line * t.deltaYst) - int64_t{t.py} * 1024;
      const int64_t zs = int64_t{t.zst} - int64_t{t.pz} * 1024;
      const int32_t xsp = wrap(((t.a * xs) >> 10) + ((t.b * ys) >> 10) + ((t.c * zs) >> 10));
      const int32_t dx = wrap(((int64_t{t.a} * t.deltaX) >> 10) + ((int64_t{t.b} * t.deltaY) >> 10));
      const int32_t xp = wrap(int64_t{t.a} * (t.px - t.cx) + int64_t{t.b} * (t.py - t.cy) +
                              int64_t{t.c} * (t.pz - t.cz) + t.cx * 1024 + t.mx);
      for (uint32_t j : {0u, 1u, 100u, 319u}) {
        const int32_t x = wrap(int64_t{xsp} + int64_t{j} * dx);
        const int32_t scaled = wrap((int64_t{t.kx} * x) >> 16);
        ASSERT_EQ(r.rotations[0].planeX[j], wrap(int64_t{xp} + scaled) >> 10) << "line " << line << " dot " << j;
      }
    }
    r.EndFrame();
  }
}

} // namespace
