// The shortcut bar's page pictures: every page kind has its own, at both sizes, drawn (not one
// flat colour) with a transparent border, and an unknown kind falls back to the first.

#include "PageIcons.h"

#include <gtest/gtest.h>

#include <set>

#include "OptionPages.h"

using namespace Vyk;
using namespace Vyk::OptionPages;

namespace {

std::vector<uint32_t> Pixels(const Canvas::CImage& image) {
  std::vector<uint32_t> pixels;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) pixels.push_back(image.GetPixel(x, y));
  return pixels;
}

TEST(PageIcons, EachKindHasItsOwnDrawnPicture) {
  const std::vector<int> kinds = {kPageSgLayers, kPageGridOthers, kPageGeoTiff,   kPagePro,        kPageWdx,
                                  kPage3DPoints, kPageTpuColours, kPage3DOthers, kPageSliceOthers};
  EXPECT_EQ(IconPageKinds(), kinds);
  for (int size : {16, 32}) {
    std::set<std::vector<uint32_t>> seen;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << "kind " << kinds[i] << ", size " << size);
      EXPECT_EQ(PageIconIndex(kinds[i]), static_cast<int>(i));
      const Canvas::CImage icon = PageIcon(kinds[i], size);
      ASSERT_EQ(icon.Width(), size);
      ASSERT_EQ(icon.Height(), size);
      const auto pixels = Pixels(icon);
      std::set<uint32_t> colours(pixels.begin(), pixels.end());
      EXPECT_GE(colours.size(), 3u);  // a picture, not a flat square
      std::size_t opaque = 0;
      for (uint32_t p : pixels) opaque += (p >> 24) == 0xFF;
      EXPECT_GT(opaque, pixels.size() / 10);
      EXPECT_EQ(icon.GetPixel(size - 1, size - 1) >> 24, 0u);  // the corner stays transparent
      EXPECT_TRUE(seen.insert(pixels).second) << "the same picture as another kind";
    }
  }
  EXPECT_EQ(PageIconIndex(19), 0);
  EXPECT_EQ(Pixels(PageIcon(19, 16)), Pixels(PageIcon(kPageSgLayers, 16)));
}

}  // namespace
