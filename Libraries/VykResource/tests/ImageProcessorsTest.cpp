// The image processors and the icon library's treatments, on single pixels computed by hand.

#include "ImageProcessors.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Vyk::ImageProcessing;

namespace {

// Runs one processor over a one-pixel bitmap.
RGBA Run1(const C32BitImageProcessor& p, RGBA in) {
  CBitmap32 b(1, 1);
  b.At(0, 0) = in;
  // EXPECT does not stop the helper; after a failure the caller still gets a pixel to compare.
  EXPECT_TRUE(ProcessImage(b, p));
  return b.At(0, 0);
}

// Takes red first, while RGBA stores blue first, so the swap is made in this one place. Alpha is
// 255 unless given.
RGBA Px(int r, int g, int b, int a = 255) {
  return RGBA{static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r), static_cast<uint8_t>(a)};
}

// `name` becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores. The shared pointer lets the parameter be copied while the processor keeps its
// derived type.
struct PixelCase {
  std::string name;
  std::shared_ptr<C32BitImageProcessor> processor;
  RGBA in, expected;
};

class ProcessorPixelTest : public testing::TestWithParam<PixelCase> {};

TEST_P(ProcessorPixelTest, GivesTheHandComputedPixel) {
  EXPECT_EQ(Run1(*GetParam().processor, GetParam().in), GetParam().expected);
}

// Unusual alphas such as 77, 9 and 40 show that alpha is copied, not set. Odd inputs show
// truncation: in Darker, 201 · 0.5 = 100.5 gives 100 and 51 · 0.5 = 25.5 gives 25.
INSTANTIATE_TEST_SUITE_P(
    Pixels, ProcessorPixelTest,
    testing::Values(
        // (255 + 255 + 255) / 4 = 191 (a quarter, not a third); alpha kept.
        PixelCase{"QuarterGreyOfWhite", std::make_shared<CImageGrayer>(kQuarterSumGrey), Px(255, 255, 255, 77), Px(191, 191, 191, 77)},
        // (3·200 + 6·100 + 50) / 10 = 1250 / 10 = 125.
        PixelCase{"WeightedGrey", std::make_shared<CImageGrayer>(kWeightedGrey), Px(200, 100, 50), Px(125, 125, 125)},
        PixelCase{"ToolbarGrey", std::make_shared<Vyk::ToolbarSupport::CImageGrayer>(), Px(200, 100, 50, 9), Px(125, 125, 125, 9)},
        // The family library's grey writes alpha 0: (300 + 600 + 100) / 10 = 100.
        PixelCase{"WeightedGreyAlphaZero", std::make_shared<CImageGrayer>(kWeightedGrey, AlphaRule::Zero), Px(100, 100, 100), Px(100, 100, 100, 0)},
        // White has lightness 1 already: unchanged.
        PixelCase{"HighKeepsWhite", std::make_shared<CImageHigh>(0.04f), Px(255, 255, 255), Px(255, 255, 255)},
        // Black: lightness 0 + 0.04, grey 0.04 · 255 = 10.2 -> 10.
        PixelCase{"HighLightensBlack", std::make_shared<CImageHigh>(0.04f), Px(0, 0, 0, 5), Px(10, 10, 10, 5)},
        // Red: hue 360, s 1, l 0.5 -> 0.54; m2 = 1, m1 = 0.08: red at hue 120 -> 255, green at 0
        // and blue at 240 -> 0.08 · 255 = 20.4 -> 20.
        PixelCase{"HighLightensRed", std::make_shared<CImageHigh>(0.04f), Px(255, 0, 0), Px(255, 20, 20)},
        // A negative shift at lightness 0 stays.
        PixelCase{"HighDarkKeepsBlack", std::make_shared<CImageHigh>(-0.1f), Px(0, 0, 0), Px(0, 0, 0)},
        PixelCase{"ToolbarHigh", std::make_shared<Vyk::ToolbarSupport::CImageHigh>(0.04f), Px(0, 0, 0), Px(10, 10, 10)},
        // Night: all below 10 -> (255 - red, 0, 0) alpha 0; all above 253 -> (128, 0, 0) alpha 0.
        PixelCase{"NightBlack", std::make_shared<CImageNight>(0.33f, 0.33f, 0.33f), Px(0, 0, 0), Px(255, 0, 0, 0)},
        PixelCase{"NightNearBlack", std::make_shared<CImageNight>(0.33f, 0.33f, 0.33f), Px(9, 3, 2), Px(246, 0, 0, 0)},
        PixelCase{"NightWhite", std::make_shared<CImageNight>(0.33f, 0.33f, 0.33f), Px(255, 254, 255), Px(128, 0, 0, 0)},
        // Otherwise each channel times its factor, truncated: 33.0, 16.5, 66.0.
        PixelCase{"NightOther", std::make_shared<CImageNight>(0.33f, 0.33f, 0.33f), Px(100, 50, 200, 40), Px(33, 16, 66, 40)},
        PixelCase{"Darker", std::make_shared<CImageDarker>(0.5f), Px(201, 100, 51), Px(100, 50, 25)}),
    [](const testing::TestParamInfo<PixelCase>& info) { return info.param.name; });

// The mask colour survives every processor and every treatment exactly, alpha included.
TEST(ProcessorTransparencyTest, MaskColourPixelsAreCopiedUnchanged) {
  // Alpha 3 is neither 0 nor 255, so a processor that wrote a fixed alpha would be noticed. It
  // also shows that the mask is matched by colour alone, since 0xFF00FF says nothing of alpha.
  const RGBA magenta = Px(255, 0, 255, 3);
  // Chosen so that each processor and treatment below changes it; the quarter grey, for example,
  // gives 240 / 4 = 60 in all channels.
  const RGBA other = Px(40, 80, 120);
  std::vector<std::pair<std::string, std::shared_ptr<C32BitImageProcessor>>> processors = {
      {"quarter grey", std::make_shared<CImageGrayer>(kQuarterSumGrey)},
      {"weighted grey", std::make_shared<Vyk::ToolbarSupport::CImageGrayer>()},
      {"grey alpha 0", std::make_shared<CImageGrayer>(kWeightedGrey, AlphaRule::Zero)},
      {"high", std::make_shared<CImageHigh>(0.08f)},
      {"toolbar high", std::make_shared<Vyk::ToolbarSupport::CImageHigh>(0.04f)},
      {"night", std::make_shared<CImageNight>(0.33f, 0.33f, 0.33f)},
      {"darker", std::make_shared<CImageDarker>(0.5f)}};
  for (auto& [name, p] : processors) {
    SCOPED_TRACE(name);
    // The mask is state of the processor and must be set before the run. The treatments further
    // down take it as an argument instead.
    p->SetTransparentColor(0xFF00FF);
    // Both pixels go through the same run, so a processor that merely copied its input would fail
    // on the second one.
    CBitmap32 b(2, 1);
    b.At(0, 0) = magenta;
    b.At(1, 0) = other;
    ASSERT_TRUE(ProcessImage(b, *p));
    EXPECT_EQ(b.At(0, 0), magenta);
    EXPECT_NE(b.At(1, 0), other);
  }
  using Treatment = bool (*)(CBitmap32&, Vyk::Canvas::COLORREF);
  // DimImage is missing from this table because it also takes a mode and so does not fit the
  // pointer type; it has its own test.
  for (auto [name, treat] : std::vector<std::pair<std::string, Treatment>>{{"hot", &CVykImageUtils::MakeHot},
                                                                            {"disabled", &CVykImageUtils::MakeDisabled},
                                                                            {"dusk", &CVykImageUtils::MakeDuskDawn},
                                                                            {"night", &CVykImageUtils::MakeNight}}) {
    SCOPED_TRACE(name);
    CBitmap32 b(2, 1);
    b.At(0, 0) = magenta;
    b.At(1, 0) = other;
    ASSERT_TRUE(treat(b, 0xFF00FF));
    EXPECT_EQ(b.At(0, 0), magenta);
    EXPECT_NE(b.At(1, 0), other);
  }
}

// Counterpart of the test above: a processor whose transparent colour was never set has no colour
// it skips, not even the usual mask.
TEST(ProcessorTransparencyTest, WithoutTransparentColourMagentaIsProcessedToo) {
  // (255 + 0 + 255) / 4 = 127.
  EXPECT_EQ(Run1(CImageGrayer(kQuarterSumGrey), Px(255, 0, 255)), Px(127, 127, 127));
}

// Treatments chain their processors: disabled = quarter grey, then three shifts of 0.08.
TEST(CVykImageUtilsTest, DisabledIsGreyThenThreeShifts) {
  CBitmap32 b(1, 1);
  b.At(0, 0) = Px(0, 0, 0);
  // The bytes are truncated after each step, and that decides the result: a single shift of 3 ·
  // 0.08 = 0.24 would give 61.2 and so 61, not 60.
  ASSERT_TRUE(CVykImageUtils::MakeDisabled(b, 0xFF00FF));
  // Grey 0; lightness 0.08 -> 20.4 -> 20; the next shift starts from 20/255 = 0.0784 (+ 0.08 =
  // 0.1584 -> 40.39 -> 40); then 40/255 + 0.08 = 0.2369 -> 60.4 -> 60.
  EXPECT_EQ(b.At(0, 0), Px(60, 60, 60));
  // The treatment worked in place, so the pixel has to be black again before the next one.
  b.At(0, 0) = Px(0, 0, 0);
  // Hot: 10 (see above), then 10/255 + 0.04 = 0.0792 -> 20.2 -> 20.
  ASSERT_TRUE(CVykImageUtils::MakeHot(b, 0xFF00FF));
  EXPECT_EQ(b.At(0, 0), Px(20, 20, 20));
}

TEST(CVykImageUtilsTest, DimImageFollowsThePaletteMode) {
  // The numbers are those of PaletteMode: 0 day, 1 dusk, 2 dawn, 3 night.
  for (int mode : {0, 1, 2, 3}) {
    SCOPED_TRACE(mode);
    CBitmap32 b(1, 1);
    b.At(0, 0) = Px(100, 50, 200);
    // Day has nothing to do yet still reports success, so callers need not treat it apart.
    ASSERT_TRUE(CVykImageUtils::DimImage(b, mode, 0xFF00FF));
    // Indexed by mode. Dusk and dawn both halve the channels; night multiplies by 0.33, so 50
    // becomes 16.5 and is cut to 16.
    const RGBA expected[] = {Px(100, 50, 200), Px(50, 25, 100), Px(50, 25, 100), Px(33, 16, 66)};
    EXPECT_EQ(b.At(0, 0), expected[mode]);
  }
}

TEST(CVykImageUtilsTest, FillWritesEachChannelInItsByte) {
  // Six pixels for 3 x 2, with no byte 0 at the start, so the first fill proves that each byte is
  // written, alpha included.
  std::vector<RGBA> pixels(6, Px(1, 2, 3, 4));
  ASSERT_TRUE(CVykImageUtils::Fill(pixels.data(), 3, 2, 0));
  for (const RGBA& p : pixels) EXPECT_EQ(p, Px(0, 0, 0, 0));
  // White is expected with alpha 255, whereas the mixed colour further down comes with alpha 0.
  ASSERT_TRUE(CVykImageUtils::Fill(pixels.data(), 3, 2, 0xFFFFFF));
  for (const RGBA& p : pixels) EXPECT_EQ(p, Px(255, 255, 255, 255));
  // 0x00BBGGRR: red 0x56, green 0x34, blue 0x12.
  ASSERT_TRUE(CVykImageUtils::Fill(pixels.data(), 3, 2, 0x123456));
  for (const RGBA& p : pixels) EXPECT_EQ(p, Px(0x56, 0x34, 0x12, 0));
  // A null buffer is reported as false and not written to.
  EXPECT_FALSE(CVykImageUtils::Fill(nullptr, 3, 2, 0x123456));
}

// Dimming a list keeps each image's mask; dimming an icon keeps its transparent pixels.
TEST(CVykImageUtilsTest, DimImageListAndDimIcon) {
  // The list has the bitmap's size, so Add stores one image without cutting or padding.
  Vyk::Resource::CImageList source(2, 1);
  CBitmap32 b(2, 1);
  b.At(0, 0) = Px(255, 0, 255);
  b.At(1, 0) = Px(100, 50, 200);
  source.Add(b, 0xFF00FF);
  // Starts with a different size on purpose: the width of 2 checked below shows that the target
  // takes over the source's size.
  Vyk::Resource::CImageList night(5, 5);
  ASSERT_TRUE(CVykImageUtils::DimImageList(source, night, 3));
  ASSERT_EQ(night.GetImageCount(), 1);
  EXPECT_EQ(night.Width(), 2);
  EXPECT_EQ(night.GetBitmap(0).At(0, 0), Px(255, 0, 255));
  EXPECT_EQ(night.GetBitmap(0).At(1, 0), Px(33, 16, 66));
  // The source keeps its colours, so the dimming worked on a copy.
  EXPECT_EQ(source.GetBitmap(0).At(1, 0), Px(100, 50, 200));

  Vyk::Resource::CIcon icon;
  icon.image = Vyk::Canvas::CImage(2, 1);
  // Pixel (1, 0) alone is set; (0, 0) stays transparent as the new image left it. On a bitmap the
  // night processor gives black an alpha of 0, but in an icon the pixel must stay opaque, which
  // the 255 expected below checks.
  icon.image.SetStraight(1, 0, Vyk::Canvas::MakeARGB(255, 0, 0, 0));
  ASSERT_TRUE(CVykImageUtils::DimIcon(icon, 3));
  EXPECT_EQ(icon.image.GetPixel(0, 0), 0u);  // still transparent
  // Black at night: red 255 - 0.
  EXPECT_EQ(icon.image.GetStraight(1, 0), Vyk::Canvas::MakeARGB(255, 255, 0, 0));
  // An icon without an image has nothing to dim, which counts as failure.
  Vyk::Resource::CIcon none;
  EXPECT_FALSE(CVykImageUtils::DimIcon(none, 3));
}

class CFailing : public C32BitImageProcessor {
 public:
  // Fails without touching the output, standing for a processor that gives up in the middle of a
  // chain.
  bool Process(const RGBA*, int, int, RGBA*, int, int) const override { return false; }
};

TEST(ProcessImageTest, FailureOrNoBitmapLeavesTheBitmapAsItWas) {
  CBitmap32 b(1, 1);
  b.At(0, 0) = Px(100, 100, 100);
  CImageDarker darker(0.5f);
  CFailing failing;
  // The first processor succeeds and the second fails. The pixel must still be 100 and not 50, so
  // results may reach the bitmap only after the whole chain has succeeded.
  EXPECT_FALSE(ProcessImage(b, std::vector<const C32BitImageProcessor*>{&darker, &failing}));
  EXPECT_EQ(b.At(0, 0), Px(100, 100, 100));
  // An empty chain is a success that changes nothing, unlike the missing bitmap below, which is a
  // failure.
  EXPECT_TRUE(ProcessImage(b, std::vector<const C32BitImageProcessor*>{}));
  EXPECT_EQ(b.At(0, 0), Px(100, 100, 100));
  CBitmap32 none;
  EXPECT_FALSE(ProcessImage(none, darker));
  // Two processors chain: 100 -> 50 -> 25.
  EXPECT_TRUE(ProcessImage(b, std::vector<const C32BitImageProcessor*>{&darker, &darker}));
  EXPECT_EQ(b.At(0, 0), Px(25, 25, 25));
}

}  // namespace
