// The head-up display's frame as laid out (tapes, labels, texts), and drawn off-screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "3DEngine.h"
#include "3DScene.h"
#include "Hud.h"
#include "RenderTarget.h"

namespace Vyk3d::HUD {
namespace {

// Checks the frame by value: a test sets headings, pitch, colours or queued texts on `hud`, calls
// `Layout()` and reads the returned primitives, so no window is needed. With the centre at (300,
// 250) both tapes run at 2 pixels per degree, which makes the expected places easy to work out: 18
// degrees right of the heading is x 336. The pixel test at the end builds its own engine on an
// off-screen target instead.
class HudLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    hud.SetCentre(300, 250);
    // As the view loads them: six fonts "A" to "F", the default kind, size 10, plain.
    std::array<sHudText, 6> fonts{};
    for (int i = 0; i < 6; ++i) {
      fonts[i].SetText(std::string(1, static_cast<char>('A' + i)));
      fonts[i].fontSize = 10;
    }
    hud.LoadFonts(fonts);
  }
  // The text primitive showing `text`, or null.
  static const sHudPrimitive* Text(const std::vector<sHudPrimitive>& frame, const std::string& text) {
    // The first match in frame order wins, which matters on the pitch tape, where "20" and "40"
    // occur twice. The pointer leads into `frame`, so the frame must outlive it.
    for (const sHudPrimitive& p : frame)
      if (p.kind == sHudPrimitive::kText && p.text == text) return &p;
    return nullptr;
  }
  // Keeps the frame's order, so comparing the result also fixes the order in which labels are laid
  // out.
  static std::vector<std::string> Texts(const std::vector<sHudPrimitive>& frame) {
    std::vector<std::string> texts;
    for (const sHudPrimitive& p : frame)
      if (p.kind == sHudPrimitive::kText) texts.push_back(p.text);
    return texts;
  }

  // The declaration order counts: the scene is built on the engine and the HUD on both, and
  // destruction runs the other way.
  Vyk::C3DEngine engine;
  Vyk::C3DScene scene{engine};
  CHud hud{engine, scene};
};

// Labels stand 30 degrees apart at -42, -12, 18 and 48, and negative angles are written as
// headings, -12 as "348". At 2 pixels per degree -12 lies at 300 - 24 = 276 and 18 at 300 + 36 =
// 336.
TEST_F(HudLayout, HeadingZeroLabels348LeftAnd018RightOfTheCentre) {
  hud.ShowPitchTape(false);
  hud.SetHeading(0);
  const auto frame = hud.Layout();
  EXPECT_EQ(Texts(frame), (std::vector<std::string>{"318", "348", "018", "048"}));
  for (auto [label, offset] : {std::pair{"348", -24.0f}, {"018", 36.0f}}) {
    SCOPED_TRACE(label);
    const sHudPrimitive* p = Text(frame, label);
    ASSERT_TRUE(p);
    EXPECT_FLOAT_EQ((p->x1 + p->x2) / 2, 300 + offset) << "centred on its tick";
    EXPECT_FLOAT_EQ(p->y1, 20) << "hanging from the tick's end";
    // On a long tick.
    EXPECT_TRUE(std::any_of(frame.begin(), frame.end(), [&](const sHudPrimitive& l) {
      return l.kind == sHudPrimitive::kLine && l.x1 == 300 + offset && l.y1 == 10 && l.y2 == 20;
    }));
  }
}

TEST_F(HudLayout, HeadingTapeTicksAlternateAndStayOnTheTape) {
  hud.ShowPitchTape(false);
  hud.SetHeading(100);
  const auto frame = hud.Layout();
  int ticks = 0;
  for (const sHudPrimitive& p : frame) {
    // A line starting at y 10, the tape's top, counts as a tick; other lines are passed over.
    if (p.kind != sHudPrimitive::kLine || p.y1 != 10) continue;
    ++ticks;
    EXPECT_GE(p.x1, 200);
    EXPECT_LE(p.x1, 400);
    // Ticks at a = -72 + 5k: long when k is even.
    const int k = static_cast<int>(std::lround(((p.x1 - 300) / 2 + 100 + 72) / 5));
    EXPECT_EQ(p.y2, k % 2 == 0 ? 20 : 15) << "tick at x " << p.x1;
  }
  EXPECT_EQ(ticks, 20);  // 51..148 degrees: 52, 57, ... 147
  EXPECT_EQ(Texts(frame), (std::vector<std::string>{"078", "108", "138"}));
}

// The marker goes the shorter way round the circle and is then held within 100 pixels of the
// centre. From 350 to 10 is +20 degrees, so x 340; from 0 to 190 is -170, which ends on the left
// edge at 200.
TEST_F(HudLayout, AMarkerFarOffTheHeadingSitsOnTheTapesEdge) {
  hud.ShowPitchTape(false);
  struct sCase {
    float heading, marker, x;
  };
  for (const sCase c : {sCase{0, 170, 400}, {0, 190, 200}, {350, 10, 340}, {10, 350, 260}}) {
    SCOPED_TRACE(::testing::Message() << "heading " << c.heading << " marker " << c.marker);
    hud.SetHeading(c.heading);
    hud.SetTargetHeading(c.marker);
    const auto frame = hud.Layout();
    auto marker = std::find_if(frame.begin(), frame.end(), [](const sHudPrimitive& p) { return p.kind == sHudPrimitive::kFilledTriangle; });
    ASSERT_NE(marker, frame.end());
    EXPECT_FLOAT_EQ(marker->x1, c.x);
    EXPECT_FLOAT_EQ(marker->y1, 10);
    EXPECT_FLOAT_EQ(marker->x2, c.x - 4);
    EXPECT_FLOAT_EQ(marker->x3, c.x + 4);
  }
  // A negative target removes the marker, even after one has been shown.
  hud.SetTargetHeading(-1);
  const auto frame = hud.Layout();
  EXPECT_TRUE(std::none_of(frame.begin(), frame.end(), [](const sHudPrimitive& p) { return p.kind == sHudPrimitive::kFilledTriangle; }));
}

// Labels carry no sign, so 20 degrees either side of zero both read "20"; "0" occurs once and can
// be looked up by its text.
TEST_F(HudLayout, PitchZeroPutsTheZeroLabelOnTheCentreLine) {
  hud.ShowHeadingTape(false);
  hud.SetPitch(0);
  const auto frame = hud.Layout();
  const sHudPrimitive* zero = Text(frame, "0");
  ASSERT_TRUE(zero);
  EXPECT_FLOAT_EQ((zero->y1 + zero->y2) / 2, 250);
  EXPECT_FLOAT_EQ(zero->x1, 21) << "starting right of the ticks";
  EXPECT_EQ(Texts(frame), (std::vector<std::string>{"40", "20", "0", "20", "40"}));
}

// An angle a lies at y = 250 + 2 (a - pitch). Here -40 is 99.98 pixels from the centre and still
// shown, while -35 would be at 109.98. On the other side the scale ends at -90.
TEST_F(HudLayout, PitchNearStraightDownShowsTicksFromMinus90ToMinus40Only) {
  hud.ShowHeadingTape(false);
  hud.SetPitch(-89.99f);
  const auto frame = hud.Layout();
  std::vector<float> ticks;
  for (const sHudPrimitive& p : frame)
    if (p.kind == sHudPrimitive::kLine && p.x1 == 10) ticks.push_back(p.y1);
  // Stops the test here on a wrong count, since `front()` and `back()` need a filled vector.
  ASSERT_EQ(ticks.size(), 11u);  // -90, -85, ... -40
  EXPECT_NEAR(ticks.front(), 250 + (-90 + 89.99f) * 2, 1e-3);
  EXPECT_NEAR(ticks.back(), 250 + (-40 + 89.99f) * 2, 1e-3);
  EXPECT_EQ(Texts(frame), (std::vector<std::string>{"80", "60", "40"}));
}

// A palette entry has red in its low byte, while `PaletteColour` returns opaque alpha, then red,
// green and blue: 0x00D3FF becomes 0xFFFFD300. A background index of -1 means no box. The heading
// box reaches 20 pixels past the tape's ends at 200 and 400.
TEST_F(HudLayout, TapesUseThePalettesColoursAndMayHaveNoBackground) {
  hud.SetHeadingColours(11, 0);
  hud.SetPitchColours(11, -1);
  const auto frame = hud.Layout();
  // Palette 1, index 11 is 0x00D3FF as 0x00BBGGRR (amber); index 0 black.
  EXPECT_EQ(hud.PaletteColour(11), 0xFFFFD300u);
  EXPECT_EQ(hud.PaletteColour(0), 0xFF000000u);
  ASSERT_GE(frame.size(), 1u);
  EXPECT_EQ(frame[0].kind, sHudPrimitive::kFilledBox);
  EXPECT_EQ(frame[0].colour, 0xFF000000u);
  EXPECT_FLOAT_EQ(frame[0].x1, 180);
  EXPECT_FLOAT_EQ(frame[0].x2, 420);
  int filled = 0;
  for (const sHudPrimitive& p : frame) filled += p.kind == sHudPrimitive::kFilledBox;
  EXPECT_EQ(filled, 1) << "the pitch tape has no background";
}

TEST_F(HudLayout, QueuedTextsAlignOnTheirPointAndFarOnesComeFirst) {
  hud.ShowHeadingTape(false);
  hud.ShowPitchTape(false);
  struct sCase {
    const char* text;
    int h, v;
  };
  for (const sCase c : {sCase{"end", 2, 2}, {"centre", 0, 0}, {"start", 1, 1}}) {
    SCOPED_TRACE(c.text);
    sHudText item;
    item.SetText(c.text);
    item.x = 120;
    item.y = 80;
    item.horizontalAlignment = c.h;
    item.verticalAlignment = c.v;
    item.colour = 0xFFFFFFFFu;
    hud.AddText(item);
    const auto frame = hud.Layout();
    ASSERT_EQ(frame.size(), 1u);
    const sHudPrimitive& p = frame[0];
    // A box without extent would pass any alignment check, so its size is checked first.
    EXPECT_GT(p.x2 - p.x1, 5);
    EXPECT_GT(p.y2 - p.y1, 5);
    // Alignment 0 puts the point in the middle, 1 at the left or top edge, 2 at the right or
    // bottom edge.
    const float x = c.h == 0 ? (p.x1 + p.x2) / 2 : c.h == 1 ? p.x1 : p.x2;
    const float y = c.v == 0 ? (p.y1 + p.y2) / 2 : c.v == 1 ? p.y1 : p.y2;
    EXPECT_FLOAT_EQ(x, 120);
    EXPECT_FLOAT_EQ(y, 80);
  }
  // Ranges: beyond the far plane not drawn; the others from the farthest.
  for (auto [text, range] : {std::pair{"near", 10.0f}, {"beyond", 300000.0f}, {"far", 1000.0f}}) {
    sHudText item;
    item.SetText(text);
    item.range = range;
    // Comparing with a `std::string` compares the characters rather than the pointers. A
    // background of 0 yields no box, so the far text alone adds two primitives.
    item.backgroundColour = text == std::string("far") ? 0xFF0000FFu : 0u;
    hud.AddText(item);
  }
  const auto frame = hud.Layout();
  EXPECT_EQ(Texts(frame), (std::vector<std::string>{"far", "near"}));
  ASSERT_EQ(frame.size(), 4u) << "the far text's box: filled, outlined";
  EXPECT_EQ(frame[0].kind, sHudPrimitive::kFilledBox);
  EXPECT_FLOAT_EQ(frame[0].x1, frame[2].x1 - 2);
  EXPECT_FLOAT_EQ(frame[0].y2, frame[2].y2 + 2);
  EXPECT_EQ(hud.QueuedTexts(), 0u) << "the queue is empty after a frame";
}

// Kinds without a face of their own, such as 0 and 7, fall back to Arial.
TEST(HudFonts, KindsNameTheirFaces) {
  EXPECT_EQ(FontFace(1), "Courier");
  EXPECT_EQ(FontFace(2), "Tahoma");
  EXPECT_EQ(FontFace(3), "Times New Roman");
  EXPECT_EQ(FontFace(0), "Arial");
  EXPECT_EQ(FontFace(7), "Arial");
}

// No `LoadFonts` here: `Layout` must still clear the queue, or texts would pile up frame after
// frame.
TEST(HudFonts, WithoutFontsTheQueueIsStillEmptiedEachFrame) {
  Vyk::C3DEngine engine;
  Vyk::C3DScene scene(engine);
  CHud hud(engine, scene);
  sHudText item;
  item.SetText("x");
  hud.AddText(item);
  hud.Layout();
  EXPECT_EQ(hud.QueuedTexts(), 0u);
}

TEST(HudPixels, DrawsTheTapesInAmberOverTheScene) {
  // Declared before the engine that draws into it, so it is destroyed after it.
  Vyk::Engine3D::COffscreenTarget target(400, 300);
  Vyk::C3DEngine engine;
  ASSERT_TRUE(engine.InitWindow(&target)) << engine.LastError();
  Vyk::C3DScene scene(engine);
  CHud hud(engine, scene);
  std::array<sHudText, 6> fonts{};
  hud.LoadFonts(fonts);
  hud.SetCentre(200, 150);
  hud.SetHeading(0);
  hud.SetPitch(0);
  ASSERT_TRUE(engine.Clear());
  hud.Draw();
  engine.RenderToScreen();
  // The mask drops the alpha byte, leaving red, green and blue.
  EXPECT_EQ(target.Pixel(200, 25) & 0xFFFFFF, 0xFFD300u) << "the heading tape's centre line";
  EXPECT_EQ(target.Pixel(25, 150) & 0xFFFFFF, 0xFFD300u) << "the pitch tape's centre line";
  EXPECT_EQ(target.Pixel(150, 30) & 0xFFFFFF, 0x000000u) << "the black background";
  // The labels are drawn: amber-ish pixels below the heading tape's "018" tick.
  int lit = 0;
  for (int y = 21; y < 38; ++y)
    for (int x = 226; x < 246; ++x) lit += ((target.Pixel(x, y) >> 16) & 0xFF) > 128;
  // The "018" tick is at 200 + 36 = 236 and ends at y 20, so the window below it holds label
  // pixels. A red value above 128 and a low count leave room for smoothed edges and differing
  // glyph shapes.
  EXPECT_GT(lit, 10);
}

}  // namespace
}  // namespace Vyk3d::HUD
