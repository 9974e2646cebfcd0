// The renderer on the GDI+ kernel canvas: the pixels of an opaque square half outside the
// cell's clip area.

#include <gtest/gtest.h>

#include "GdiplusCanvas.h"
#include "Image.h"
#include "RenderFixture.h"

namespace Vyk {
namespace {

using RenderPixels = Vyk::Test::RenderFixture;

TEST_F(RenderPixels, OpaqueSquareHalfOutsideTheClipColoursOnlyItsInside) {
  CPresentationLibrary library;
  auto& palette = library.palettes.GetOrInsert("DAY");
  palette.GetOrInsert("A_WHITE") = CColor{255, 255, 255, 255};
  palette.GetOrInsert("B_RED") = CColor{200, 0, 0, 255};
  Canvas::CImage image(200, 200);
  CGdiplusCanvas gdiplus(&library, &image);
  gdiplus.Clear(0);

  // The square 0..100 x 60..100; the cell is drawn in 50..150 x 50..150.
  const auto ids = Path(1, {{0, 60}, {100, 60}, {100, 100}, {0, 100}}, true);
  auto& area = AreaOf(10, {ids});
  clip.rings = {Vyk::Test::Rectangle(50, 50, 150, 150)};
  Build();
  CRenderer onImage(&gdiplus);
  onImage.SetDrawingContext(&context);
  CPresentation presentation(&area);
  presentation.instructions.push_back(CFillInstruction{1, 255});
  onImage.Render(presentation);

  const uint32_t red = image.GetPixel(75, 80);
  const uint32_t white = image.GetPixel(10, 10);
  ASSERT_NE(red, white);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) {
      const bool inside = x >= 51 && x < 100 && y >= 61 && y < 100;
      const bool away = x < 49 || x > 101 || y < 59 || y > 101;
      SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
      if (inside) {
        ASSERT_EQ(image.GetPixel(x, y), red);
      }
      if (away) {
        ASSERT_EQ(image.GetPixel(x, y), white);
      }
    }
}

}  // namespace
}  // namespace Vyk
