// Immediate 2-D drawing in pixels and texture fonts.
#include "EngineFixture.h"

namespace Vyk::Engine3D::Test {
namespace {

// Draws directly in pixel coordinates, with the origin at the top left, and samples points inside,
// on and just outside each shape. Pixel shapes can be grouped between Action_Begin2D and
// Action_End2D, and text between its own pair of calls. World-space lines and text pass through
// the scene's camera, and must not disturb a 2-D block they are called in. Text is measured and
// drawn by a font id, which is of no use once the font is deleted.
TEST_F(EngineTest, ShapesCoverThePixelsTheyName) {
  CScreen2D& s = engine.Screen2D();
  Frame([&] {
    s.Action_Begin2D();
    s.Draw_Line(4, 10, 20, 10, RGBA(1, 0, 0, 1));
    s.Draw_FilledBox(30, 30, 40, 36, RGBA(0, 1, 0, 1));
    s.Draw_Box(2, 40, 12, 50, RGBA(0, 0, 1, 1));
    s.Draw_FilledTriangle(50, 10, 46, 2, 54, 2, RGBA(1, 1, 0, 1));
    s.Action_End2D();
  });
  EXPECT_EQ(At(4, 10), 0xFF0000u);
  EXPECT_EQ(At(19, 10), 0xFF0000u);
  // The rows on either side stay black, so the line is one pixel thick.
  EXPECT_EQ(At(12, 9), 0u);
  EXPECT_EQ(At(12, 11), 0u);
  EXPECT_EQ(At(30, 30), 0x00FF00u);
  EXPECT_EQ(At(39, 35), 0x00FF00u);
  // A filled box leaves out its right and bottom edges: 30 to 40 covers columns 30 to 39. The
  // outlined box does draw its right edge, at column 12.
  EXPECT_EQ(At(40, 35), 0u);
  EXPECT_EQ(At(39, 36), 0u);
  EXPECT_EQ(At(2, 45), 0x0000FFu);
  EXPECT_EQ(At(12, 45), 0x0000FFu);
  EXPECT_EQ(At(7, 45), 0u) << "an outline only";
  EXPECT_EQ(At(50, 4), 0xFFFF00u);
  // The triangle points downwards with its tip at y = 10, so this pixel is below it.
  EXPECT_EQ(At(50, 12), 0u);
}

TEST_F(EngineTest, ALine3DRunsBetweenTheProjectionsOfItsEnds) {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  ASSERT_TRUE(engine.Screen2D().Math_3DPointTo2D({-30, 10, 0}, x1, y1));
  ASSERT_TRUE(engine.Screen2D().Math_3DPointTo2D({30, 10, 0}, x2, y2));
  EXPECT_NEAR(y1, y2, 1e-3);
  EXPECT_LT(x1, x2);
  Frame([&] { engine.Screen2D().Draw_Line3D({-30, 10, 0}, {30, 10, 0}, RGBA(1, 1, 1, 1), RGBA(1, 1, 1, 1)); });
  // Truncation gives the row that contains the projected height: 32 - 10 x 0.554 = 26.5 falls in
  // row 26.
  const int row = static_cast<int>(y1);
  EXPECT_EQ(At(32, row), 0xFFFFFFu);
  EXPECT_EQ(At(32, row + 3), 0u);
}

TEST_F(EngineTest, WorldDrawingInsideA2DBlockLeavesThePixelMatricesAsTheyWere) {
  CScreen2D& s = engine.Screen2D();
  const int font = engine.Text().TextureFont_Create("A", "Arial", 10, false, false, false);
  Frame([&] {
    s.Action_Begin2D();
    s.Draw_Line3D({-30, -20, 0}, {30, -20, 0}, RGBA(1, 1, 1, 1), RGBA(1, 1, 1, 1));
    engine.Text().TextureFont_DrawBillboardText("x", {0, 20, 0}, RGBA(1, 1, 1, 1), font, 5);
    // Drawn after the world calls on purpose. If their matrices were still set, the corners would
    // count as world units and the box would land near the middle of the frame, leaving (3, 3)
    // black.
    s.Draw_FilledBox(2, 2, 6, 6, RGBA(1, 0, 0, 1));
    s.Action_End2D();
  });
  EXPECT_EQ(At(3, 3), 0xFF0000u);
  EXPECT_EQ(At(7, 7), 0u);
}

TEST_F(EngineTest, TextureFontsMeasureAndDrawText) {
  CScreenText& text = engine.Text();
  const int arial = text.TextureFont_Create("A", "Arial", 10, false, false, false);
  const int zero = text.TextureFont_Create("B", "Arial", 0, false, false, false);
  const int big = text.TextureFont_Create("C", "Arial", 20, true, false, false);
  float w = 0, h = 0, w0 = 0, h0 = 0, wBig = 0, hBig = 0, wLong = 0, hLong = 0;
  ASSERT_TRUE(text.TextureFont_GetTextSize("348", arial, w, h));
  ASSERT_TRUE(text.TextureFont_GetTextSize("348", zero, w0, h0));
  ASSERT_TRUE(text.TextureFont_GetTextSize("348", big, wBig, hBig));
  ASSERT_TRUE(text.TextureFont_GetTextSize("348348", arial, wLong, hLong));
  EXPECT_GT(w, 10);
  EXPECT_GT(h, 8);
  EXPECT_EQ(w0, w) << "size 0 is size 10";
  EXPECT_EQ(h0, h);
  // Twice the size should give about twice the width; 1.8 leaves room for rounding of the glyphs.
  EXPECT_GT(wBig, 1.8f * w);
  EXPECT_GT(wLong, 1.8f * w);
  // The refused call must leave w and h as they were, because the pixel check below uses the size
  // measured for arial.
  EXPECT_FALSE(text.TextureFont_GetTextSize("x", 99, w, h));

  Frame([&] {
    text.Action_BeginText();
    text.TextureFont_DrawText("348", 10, 20, RGBA(1, 1, 0, 1), arial);
    text.Action_EndText();
  });
  int inside = 0, outside = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // The text's position is the top left corner of its measured box, so drawing at (10, 20)
      // must leave no ink outside 10 + w and 20 + h.
      const bool in = x >= 10 && x < 10 + w && y >= 20 && y < 20 + h;
      (in ? inside : outside) += Red(At(x, y)) > 100;
    }
  EXPECT_GT(inside, 15);
  EXPECT_EQ(outside, 0);
  EXPECT_TRUE(text.Font_Delete(arial));
  EXPECT_FALSE(text.Font_Delete(arial));
  // This text was measured with this font before, so a remembered size must not answer for a
  // deleted font.
  EXPECT_FALSE(text.TextureFont_GetTextSize("348", arial, w, h));
}

TEST_F(EngineTest, TheTextCacheStaysBounded) {
  CScreenText& text = engine.Text();
  const int font = text.TextureFont_Create("A", "Arial", 8, false, false, false);
  float w = 0, h = 0;
  // 1500 different strings are almost three times the limit, so old entries have to make way.
  for (int i = 0; i < 1500; ++i) text.TextureFont_GetTextSize(std::to_string(i), font, w, h);
  EXPECT_LE(text.CachedTexts(), 512u);
}

}  // namespace
}  // namespace Vyk::Engine3D::Test
