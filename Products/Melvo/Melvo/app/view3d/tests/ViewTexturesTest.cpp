// The 3-D view's textures: the BMP file byte for byte against a file laid out by hand, the 24
// textures painted, and writing them into a folder.

#include "ViewTextures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TempFolder.h"

using namespace Vyk;

namespace {

TEST(ViewTextures, BmpBytesOfATwoByTwoImage) {
  // Top row: red, green; bottom row: blue, half-transparent white.
  sTextureImage image;
  image.width = 2;
  image.height = 2;
  image.argb = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0x80FFFFFFu};
  const std::vector<uint8_t> expected = {
      'B', 'M',                // type
      0x46, 0x00, 0x00, 0x00,  // file size 70 = 54 + 16
      0x00, 0x00, 0x00, 0x00,  // reserved
      0x36, 0x00, 0x00, 0x00,  // pixels at 54
      0x28, 0x00, 0x00, 0x00,  // information header of 40 bytes
      0x02, 0x00, 0x00, 0x00,  // width 2
      0x02, 0x00, 0x00, 0x00,  // height 2, bottom row first
      0x01, 0x00,              // one plane
      0x20, 0x00,              // 32 bits a pixel
      0x00, 0x00, 0x00, 0x00,  // no compression
      0x10, 0x00, 0x00, 0x00,  // 16 bytes of pixels
      0x13, 0x0B, 0x00, 0x00,  // 2835 pixels a metre
      0x13, 0x0B, 0x00, 0x00,  //
      0x00, 0x00, 0x00, 0x00,  // colours used
      0x00, 0x00, 0x00, 0x00,  // important colours
      // bottom row: blue, white at alpha 0x80 (blue, green, red, alpha bytes)
      0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x80,
      // top row: red, green
      0x00, 0x00, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0xFF};
  EXPECT_EQ(Bmp32Bytes(image), expected);
}

struct PaintCase {
  const char* name;
  int x, y;
  uint32_t colour;
};

class PaintedTextures : public ::testing::TestWithParam<PaintCase> {};

TEST_P(PaintedTextures, CharacteristicPixels) {
  const sTextureImage image = PaintViewTexture(GetParam().name);
  ASSERT_EQ(image.width, kViewTextureSize);
  ASSERT_EQ(image.height, kViewTextureSize);
  ASSERT_EQ(image.argb.size(), 32u * 32u);
  EXPECT_EQ(image.At(GetParam().x, GetParam().y), GetParam().colour);
}

std::string CaseName(const ::testing::TestParamInfo<PaintCase>& info) {
  std::string name = info.param.name;
  name = name.substr(0, name.find('.')) + "_" + std::to_string(info.param.x) + "_" + std::to_string(info.param.y);
  for (char& c : name)
    if (c == '-') c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(
    Names, PaintedTextures,
    ::testing::Values(PaintCase{"white.bmp", 5, 7, 0xFFFFFFFFu}, PaintCase{"gradient.bmp", 0, 3, 0xFF000000u},
                      PaintCase{"gradient.bmp", 31, 3, 0xFFFFFFFFu},
                      // Icons: a disc of the colour with a white glyph, clear outside the disc.
                      PaintCase{"question-red.bmp", 0, 0, 0x00000000u}, PaintCase{"question-red.bmp", 6, 16, 0xFFDC2828u},
                      PaintCase{"question-red.bmp", 16, 5, 0xFFFFFFFFu},  // the top of the "?"
                      PaintCase{"i-blue.bmp", 16, 5, 0xFFFFFFFFu},      // the dot of the "i"
                      PaintCase{"i-blue.bmp", 16, 9, 0xFF2850DCu},      // below the dot
                      PaintCase{"excl-green.bmp", 16, 24, 0xFFFFFFFFu}, PaintCase{"excl-gray.bmp", 16, 22, 0xFF8C8C8Cu},
                      PaintCase{"square-blackwhite.bmp", 1, 1, 0xFF000000u},
                      PaintCase{"square-blackwhite.bmp", 16, 16, 0xFFFFFFFFu},
                      PaintCase{"square-whitegreen.bmp", 16, 16, 0xFF28B428u},
                      PaintCase{"halfblue.bmp", 3, 3, 0xFF2850DCu}, PaintCase{"halfblue.bmp", 28, 3, 0x00000000u},
                      PaintCase{"reddiamond.bmp", 16, 16, 0xFFDC2828u}, PaintCase{"reddiamond.bmp", 1, 1, 0x00000000u},
                      // Arrows: the head's tip side is painted, the tail's corners are clear.
                      PaintCase{"arrow-right.bmp", 28, 16, 0xFFFFFFFFu}, PaintCase{"arrow-right.bmp", 3, 3, 0x00000000u},
                      PaintCase{"arrow-left.bmp", 3, 16, 0xFFFFFFFFu}, PaintCase{"arrow-up.bmp", 16, 3, 0xFFFFFFFFu},
                      PaintCase{"arrow-down.bmp", 16, 28, 0xFFFFFFFFu}),
    CaseName);

TEST(ViewTextures, UnknownNamesPaintNothing) {
  EXPECT_EQ(PaintViewTexture("bogus.bmp").argb.size(), 0u);
  EXPECT_EQ(PaintViewTexture("").width, 0);
}

TEST(ViewTextures, AllTwentyFourWrittenIntoTheFolder) {
  Vyk::Test::CTempFolder folder{"view3dtextures"};
  const std::string graphics = folder.File("share/Graphics");
  std::string error;
  ASSERT_TRUE(WriteViewTextures(graphics, error)) << error;
  for (const char* name : kViewTextureNames) {
    SCOPED_TRACE(name);
    const std::filesystem::path path = std::filesystem::path(graphics) / name;
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(std::filesystem::file_size(path), 54u + 32u * 32u * 4u);
  }
  // Nothing but the 24 files is left behind (no temporary files).
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(graphics)) ++files;
  EXPECT_EQ(files, 24u);
}

TEST(ViewTextures, AFolderThatCannotBeMadeIsNamed) {
  Vyk::Test::CTempFolder folder{"view3dtextures-bad"};
  const std::string blocker = folder.File("file");
  Vyk::Test::WriteText(blocker, "not a folder");
  std::string error;
  EXPECT_FALSE(WriteViewTextures(blocker + "/Graphics", error));
  EXPECT_NE(error.find(blocker), std::string::npos) << error;
}

}  // namespace
