#include "Image.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace Vyk::Canvas;

TEST(Image, PremultiplicationRoundsToNearest) {
  struct sCase {
    ARGB straight;
    uint32_t premultiplied;
  } cases[] = {
      {0xFF123456, 0xFF123456},  // opaque: unchanged
      {0x00FFFFFF, 0x00000000},  // transparent: all zero
      {0x80FFFFFF, 0x80808080},  // 255 * 128 / 255 = 128
      {0x80010101, 0x80010101},  // 128 / 255 = 0.502 rounds up to 1
      {0x017F7F7F, 0x01000000},  // 127 / 255 = 0.498 rounds down to 0
      {0x01808080, 0x01010101},  // 128 / 255 = 0.502 rounds up to 1
      {0x80102030, 0x80081018},  // 8.03, 16.06, 24.09
      {0xC8FF6432, 0xC8C84E27},  // 200: 200, 78.43, 39.22
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.straight);
    EXPECT_EQ(CImage::Premultiply(c.straight), c.premultiplied);
  }
  // Back: round(c' x 255 / a), halves up, at most 255; alpha 0 is all zero.
  EXPECT_EQ(CImage::Unpremultiply(0x80404040), 0x80808080u);  // 64 x 255 / 128 = 127.5 -> 128
  EXPECT_EQ(CImage::Unpremultiply(0x80808080), 0x80FFFFFFu);
  EXPECT_EQ(CImage::Unpremultiply(0x10FF0000), 0x10FF0000u);  // a colour above its alpha is held at 255
  EXPECT_EQ(CImage::Unpremultiply(0x00123456), 0u);
  for (unsigned a : {1u, 17u, 128u, 254u, 255u})
    for (unsigned c = 0; c < 256; c += 5) {
      // Premultiplying what unpremultiplying gave returns the same premultiplied value.
      const uint32_t p = CImage::Premultiply(MakeARGB(a, c, c, c));
      EXPECT_EQ(CImage::Premultiply(CImage::Unpremultiply(p)), p) << a << " " << c;
    }
}

TEST(Image, PixelsAreBgraInMemoryTopDown) {
  CImage image(3, 2);
  EXPECT_EQ(image.Width(), 3);
  EXPECT_EQ(image.Height(), 2);
  EXPECT_EQ(image.Stride(), 12);
  EXPECT_EQ(image.GetPixel(2, 1), 0u);  // a new image is transparent
  image.SetStraight(1, 1, 0x80102030);
  const uint8_t* row1 = image.Data() + image.Stride();
  EXPECT_EQ((std::vector<uint8_t>(row1 + 4, row1 + 8)), (std::vector<uint8_t>{0x18, 0x10, 0x08, 0x80}));
  EXPECT_EQ(image.GetStraight(1, 1), 0x80102030u);
  // Outside: nothing written, 0 read.
  image.SetPixel(3, 0, 0xFFFFFFFF);
  image.SetPixel(-1, 0, 0xFFFFFFFF);
  EXPECT_EQ(image.GetPixel(3, 0), 0u);
  CImage copy = image;
  image.Clear(0xFF000000);
  EXPECT_EQ(copy.GetPixel(1, 1), 0x80081018u);  // copies are deep
  EXPECT_EQ(image.GetPixel(1, 1), 0xFF000000u);
  EXPECT_THROW(CImage(40000, 2), std::length_error);
  // An image without pixels copies, clears and draws as nothing.
  CImage none(-3, 5);
  EXPECT_EQ(none.Width(), 0);
  CImage noneCopy = none;
  noneCopy.Clear(0xFFFFFFFF);
  EXPECT_EQ(noneCopy.GetPixel(0, 0), 0u);
  CImage empty(0, 0);
  EXPECT_EQ(empty.Width(), 0);
  EXPECT_EQ(empty.GetPixel(0, 0), 0u);
}

TEST(Image, FromStraightBgraPremultipliesAndTurnsBottomUpRows) {
  // Two rows of one pixel each, stored bottom-up and padded to 8 bytes.
  const uint8_t bytes[] = {0x30, 0x20, 0x10, 0x80, 0, 0, 0, 0,   // bottom row
                           0x01, 0x02, 0x03, 0xFF, 0, 0, 0, 0};  // top row
  const CImage up = CImage::FromStraightBgra(bytes, 1, 2, 8, true);
  EXPECT_EQ(up.GetPixel(0, 0), 0xFF030201u);
  EXPECT_EQ(up.GetPixel(0, 1), 0x80081018u);
  const CImage down = CImage::FromStraightBgra(bytes, 1, 2, 8, false);
  EXPECT_EQ(down.GetPixel(0, 0), 0x80081018u);
}
