// The family library's toolbar image lists and its processors.

#include "Bitmaps.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Vyk::ImageProcessing::CBitmap32;
using Vyk::ImageProcessing::RGBA;

// CreateImageList hands out a raw pointer that the caller owns. This deleter gives it back through
// CBitmaps::FreeImageList, also when an ASSERT leaves the test early; unique_ptr does not call it
// for a null pointer.
struct ListDeleter {
  void operator()(Vyk::Resource::CImageList* list) const { CBitmaps::FreeImageList(list); }
};
using ListPtr = std::unique_ptr<Vyk::Resource::CImageList, ListDeleter>;

TEST(CBitmapsTest, TableRowsAndCopies) {
  CBitmaps bitmaps;
  const auto& table = bitmaps.Table();
  const std::tuple<uint32_t, unsigned, unsigned, uint32_t> rows[] = {
      {1, 11224, 11325, 0xC0C0C0}, {2, 11225, 11276, 0xC0C0C0}, {3, 11226, 11277, 0xC0C0C0}};
  // The key is a plain number in the rows and is cast for the lookup. A missing key makes at()
  // throw, which fails the test instead of comparing against a default row.
  for (auto [key, small, large, mask] : rows) {
    SCOPED_TRACE(key);
    const auto& row = table.at(static_cast<RegisteredToolbarBitmaps>(key));
    EXPECT_EQ(row.small, small);
    EXPECT_EQ(row.large, large);
    EXPECT_EQ(row.mask, mask);
  }
  CBitmaps copy(bitmaps);
  EXPECT_EQ(copy.Table().size(), table.size());
}

// An immediately ending key list gives a list holding only the final bitmap 11274.
TEST(CBitmapsTest, EmptyKeyListHoldsOnlyTheFinalBitmap) {
  CBitmaps bitmaps;
  // Key 0 ends the array, as no length is passed to CreateImageList; every key array in these
  // tests needs it as its last element.
  const RegisteredToolbarBitmaps none[] = {static_cast<RegisteredToolbarBitmaps>(0)};
  for (bool large : {false, true}) {
    SCOPED_TRACE(large);
    ListPtr list(bitmaps.CreateImageList(none, large));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Width(), large ? 24 : 16);
    EXPECT_EQ(list->Height(), large ? 24 : 15);
    ASSERT_EQ(list->GetImageCount(), 1);
    EXPECT_EQ(list->GetMaskColor(0), 0xC0C0C0u);
    ImageProcessing::CEnBitmap final;
    ASSERT_TRUE(final.LoadBitmap(CBitmaps::kFinalBitmap));
    // Pixel (5, 5) lies inside both the 16 x 15 and the 24 x 24 list image, so one comparison
    // serves both sizes. It expects the bitmap unshifted and unscaled in the large list too.
    EXPECT_EQ(list->GetBitmap(0).At(5, 5), final.At(5, 5));
  }
  // A null key array is accepted and treated like one that ends at once: only the final bitmap is
  // added.
  ListPtr nullKeys(bitmaps.CreateImageList(nullptr, false));
  EXPECT_EQ(nullKeys->GetImageCount(), 1);
}

TEST(CBitmapsTest, KeysInOrderThenTheFinalBitmap_UnknownKeysAddNothing) {
  CBitmaps bitmaps;
  // Key 2 comes before key 1 to show that the array's order counts, not the table's. 999 has no
  // row and leaves no gap, so the images are 11276 at 0, 11325 at 1 and the final bitmap at 2:
  // three in all.
  const RegisteredToolbarBitmaps keys[] = {static_cast<RegisteredToolbarBitmaps>(2), static_cast<RegisteredToolbarBitmaps>(999),
                                           static_cast<RegisteredToolbarBitmaps>(1), static_cast<RegisteredToolbarBitmaps>(0)};
  ListPtr list(bitmaps.CreateImageList(keys, true));
  ASSERT_EQ(list->GetImageCount(), 3);
  ImageProcessing::CEnBitmap second, first;
  ASSERT_TRUE(second.LoadBitmap(11276));
  ASSERT_TRUE(first.LoadBitmap(11325));
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) {
      ASSERT_EQ(list->GetBitmap(0).At(x, y), second.At(x, y));
      ASSERT_EQ(list->GetBitmap(1).At(x, y), first.At(x, y));
    }
}

// The disabled list: the grey mask kept exactly, every other pixel grey with alpha 0.
TEST(CBitmapsTest, DisabledAndNightKeepTheMaskAndWriteAlphaZero) {
  CBitmaps bitmaps;
  const RegisteredToolbarBitmaps keys[] = {static_cast<RegisteredToolbarBitmaps>(1), static_cast<RegisteredToolbarBitmaps>(0)};
  // Each pair changes one setting and leaves the other at its ordinary value, so the disabled and
  // the night processing are checked separately.
  for (auto [mode, palette] : {std::pair{CBitmaps::Disabled, CBitmaps::Day}, std::pair{CBitmaps::Normal, CBitmaps::Night}}) {
    SCOPED_TRACE(testing::Message() << mode << " " << palette);
    ListPtr list(bitmaps.CreateImageList(keys, false, mode, palette));
    const CBitmap32& b = list->GetBitmap(0);
    int mine = 0;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) {
        if (b.ColorAt(x, y) == 0xC0C0C0) continue;
        // Counts the pixels that are not mask. Without the check that it is above zero, an image
        // of nothing but mask would pass with no pixel examined.
        ++mine;
        EXPECT_EQ(b.At(x, y).alpha, 0);
        // Only the disabled image has to be grey; night scales the channels and may keep a colour.
        if (mode == CBitmaps::Disabled) {
          EXPECT_EQ(b.At(x, y).red, b.At(x, y).green);
        }
      }
    EXPECT_GT(mine, 0);
  }
}

// This library's grey: (3 r + 6 g + b) / 10, alpha 0.
TEST(UlmetProcessorsTest, GreyWeightsAndAlphaZero) {
  CBitmap32 b(2, 1);
  b.At(0, 0) = RGBA{100, 100, 100, 255};
  // The weights tell the channels apart: (3 * 200 + 6 * 100 + 50) / 10 = 125, whereas swapping red
  // and blue would give 95. The first pixel, with equal channels, cannot show such a swap.
  b.At(1, 0) = RGBA{50, 100, 200, 255};  // blue 50, green 100, red 200
  ASSERT_TRUE(Vyk::ImageProcessing::ProcessImage(b, ImageProcessing::CImageGrayer()));
  EXPECT_EQ(b.At(0, 0), (RGBA{100, 100, 100, 0}));
  EXPECT_EQ(b.At(1, 0), (RGBA{125, 125, 125, 0}));
  // Night at 0.5: (100, 60, 200) -> (50, 30, 100), alpha 0.
  b.At(0, 0) = RGBA{200, 60, 100, 255};
  ASSERT_TRUE(Vyk::ImageProcessing::ProcessImage(b, ImageProcessing::CImageNight(0.5f, 0.5f, 0.5f)));
  EXPECT_EQ(b.At(0, 0), (RGBA{100, 30, 50, 0}));
}

TEST(CUlmetImageListTest, StripThenTheTenBitmaps) {
  CUlmetImageList list;
  EXPECT_EQ(list.Width(), 16);
  EXPECT_EQ(list.Height(), 16);
  // The strip 10500 is 64 pixels wide: four images, then ten.
  ASSERT_EQ(list.GetImageCount(), 14);
  // The mask colour is held per image, so the strip's four images and the single bitmaps are all
  // checked for white.
  for (int i = 0; i < list.GetImageCount(); ++i) EXPECT_EQ(list.GetMaskColor(i), 0xFFFFFFu);
  // 10503 is 16 x 15: its last row is padded with the mask.
  for (int x = 0; x < 16; ++x) EXPECT_EQ(list.GetBitmap(7).ColorAt(x, 15), 0xFFFFFFu);
}

}  // namespace
