// BMP files read from hand-made bytes: headers, colour tables, pixel rows, run-length rows, the
// palette built from them, the stretched draw, and files that are cut short or lie.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "ByteLists.h"
#include "DIB.h"
#include "DrawContext.h"
#include "Image.h"
#include "TempFolder.h"
#include "TestNames.h"
#include "UserInterface.h"

using namespace Vyk::DisplayManagers;
using Vyk::Test::B;
using Vyk::Test::Bytes;
using Vyk::Test::Cat;
using Vyk::Test::Repeat;

namespace {

Bytes U32(uint32_t v) { return B({int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF), int(v >> 24)}); }
Bytes U16(uint32_t v) { return B({int(v & 0xFF), int((v >> 8) & 0xFF)}); }

// File header: "BM", file size, two reserved words, pixel offset.
Bytes FileHeader(uint32_t fileSize, uint32_t offset) { return Cat({B({'B', 'M'}), U32(fileSize), U32(0), U32(offset)}); }
// Windows information header: size 40, width, height, planes 1, bits, compression, image size,
// resolutions 0, colours used, important 0.
Bytes InfoHeader(int32_t width, int32_t height, int bits, uint32_t compression, uint32_t used) {
  return Cat({U32(40), U32(static_cast<uint32_t>(width)), U32(static_cast<uint32_t>(height)), U16(1), U16(bits),
              U32(compression), U32(0), U32(0), U32(0), U32(used), U32(0)});
}

// A whole file: headers, table and pixels, the offsets and sizes laid out from those parts.
Bytes Bmp(const Bytes& info, const Bytes& table, const Bytes& pixels) {
  const uint32_t offset = static_cast<uint32_t>(14 + info.size() + table.size());
  return Cat({FileHeader(offset + static_cast<uint32_t>(pixels.size()), offset), info, table, pixels});
}

class BitmapFileTest : public ::testing::Test {
 protected:
  void SetUp() override { Vyk::Ui::SetCurrent(&ui); }
  void TearDown() override { Vyk::Ui::SetCurrent(nullptr); }
  std::string Write(const std::string& name, const Bytes& bytes) {
    const std::string path = folder.File(name);
    Vyk::Test::WriteBytes(path, bytes);
    return path;
  }
  Vyk::Test::CTempFolder folder{"bitmapfile"};
  Vyk::Ui::CRecordingUserInterface ui;
};

TEST_F(BitmapFileTest, EightBitsWithSixteenColoursUsedReadsSixteenEntries) {
  Bytes table;
  for (int i = 0; i < 16; ++i) table = Cat({table, B({i, 2 * i, 3 * i, 0})});
  // 2 x 1 pixels of 8 bits: one row of 2 bytes padded to 4.
  const std::string path = Write("a.bmp", Bmp(InfoHeader(2, 1, 8, 0, 16), table, B({15, 1, 0, 0})));
  CDIB dib;
  ASSERT_TRUE(dib.Load(path.c_str()));
  EXPECT_EQ(dib.GetColorCount(), 16);
  EXPECT_EQ(dib.HeaderBlock().size(), 40u + 16 * 4);
  CDIBPal palette;
  ASSERT_TRUE(palette.Create(&dib));
  ASSERT_EQ(palette.Entries().size(), 16u);
  EXPECT_EQ(palette.Entries()[15], (CDIBPal::sEntry{45, 30, 15, 0}));  // red, green, blue from B, G, R
  const Vyk::Canvas::CImage image = dib.ToImage();
  EXPECT_EQ(image.GetStraight(0, 0), 0xFF2D1E0Fu);
  EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(BitmapFileTest, TwentyFourBitsHaveNoTableAndNoPalette) {
  // 1 x 2 pixels, bottom row first: blue-green-red bytes, each row padded to 4.
  const std::string path = Write("b.bmp", Bmp(InfoHeader(1, 2, 24, 0, 0), {}, B({1, 2, 3, 0, 4, 5, 6, 0})));
  CDIB dib;
  ASSERT_TRUE(dib.Load(path.c_str()));
  EXPECT_EQ(dib.GetColorCount(), 0);
  EXPECT_EQ(dib.HeaderBlock().size(), 40u);
  CDIBPal palette;
  EXPECT_FALSE(palette.Create(&dib));
  const Vyk::Canvas::CImage image = dib.ToImage();
  EXPECT_EQ(image.GetStraight(0, 0), 0xFF060504u);  // the top row is the second stored
  EXPECT_EQ(image.GetStraight(0, 1), 0xFF030201u);
  CDIB empty;
  EXPECT_FALSE(palette.Create(&empty));
  EXPECT_FALSE(palette.Create(nullptr));
}

TEST_F(BitmapFileTest, FourBitOs2ReadsSixteenThreeByteEntries) {
  // 12-byte core header: size, width 3 (u16), height 1 (u16), planes 1, bits 4.
  const Bytes core = Cat({U32(12), U16(3), U16(1), U16(1), U16(4)});
  Bytes table;
  for (int i = 0; i < 16; ++i) table = Cat({table, B({i, 0x10 + i, 0x20 + i})});
  // One row: indices 1, 2, 15 in nibbles, padded to 4 bytes.
  const std::string path = Write("c.bmp", Bmp(core, table, B({0x12, 0xF0, 0, 0})));
  CDIB dib;
  ASSERT_TRUE(dib.Load(path.c_str()));
  EXPECT_EQ(dib.GetColorCount(), 16);
  EXPECT_EQ(dib.Width(), 3);
  EXPECT_EQ(dib.Height(), 1);
  EXPECT_EQ(dib.BitCount(), 4);
  ASSERT_EQ(dib.HeaderBlock().size(), 40u + 64);
  EXPECT_EQ(dib.HeaderBlock()[0], 40);
  // Entry 15 stored as blue, green, red, 0.
  EXPECT_EQ(Bytes(dib.HeaderBlock().begin() + 40 + 60, dib.HeaderBlock().begin() + 40 + 64), B({15, 0x1F, 0x2F, 0}));
  const Vyk::Canvas::CImage image = dib.ToImage();
  EXPECT_EQ(image.GetStraight(2, 0), 0xFF2F1F0Fu);
}

TEST_F(BitmapFileTest, TopDownAndRunLengthRows) {
  const Bytes table = Cat({B({0, 0, 255, 0}), B({255, 0, 0, 0})});  // 0 red, 1 blue
  // Top-down (negative height) 8-bit 1 x 2: the first stored row is the top one.
  CDIB topDown;
  ASSERT_TRUE(topDown.Load(Write("td.bmp", Bmp(InfoHeader(1, -2, 8, 0, 2), table, B({1, 0, 0, 0, 0, 0, 0, 0}))).c_str()));
  Vyk::Canvas::CImage image = topDown.ToImage();
  EXPECT_EQ(image.GetStraight(0, 0), 0xFF0000FFu);
  EXPECT_EQ(image.GetStraight(0, 1), 0xFFFF0000u);
  // RLE8 3 x 2: bottom row a run of 3 x index 1, end of line; top row absolute 0, 1, 0 (padded),
  // end of bitmap.
  CDIB rle;
  ASSERT_TRUE(rle.Load(Write("rle.bmp", Bmp(InfoHeader(3, 2, 8, 1, 2), table,
                                            B({3, 1, 0, 0, 0, 3, 0, 1, 0, 0, 0, 1}))).c_str()));
  image = rle.ToImage();
  EXPECT_EQ(image.GetStraight(0, 1), 0xFF0000FFu);
  EXPECT_EQ(image.GetStraight(2, 1), 0xFF0000FFu);
  EXPECT_EQ(image.GetStraight(0, 0), 0xFFFF0000u);
  EXPECT_EQ(image.GetStraight(1, 0), 0xFF0000FFu);
}

TEST_F(BitmapFileTest, StretchedToTwiceItsSize) {
  // 100 x 50, 24 bits: left half red, right half blue (row of 300 bytes, no padding).
  Bytes row;
  for (int x = 0; x < 100; ++x) row = Cat({row, x < 50 ? B({0, 0, 255}) : B({255, 0, 0})});
  Bytes pixels;
  for (int y = 0; y < 50; ++y) pixels = Cat({pixels, row});
  CDIB dib;
  ASSERT_TRUE(dib.Load(Write("wide.bmp", Bmp(InfoHeader(100, 50, 24, 0, 0), {}, pixels)).c_str()));
  Vyk::Canvas::CImage target(220, 120);
  Vyk::Canvas::CDrawContext dc(&target);
  dc.SetStretchBltMode(Vyk::Canvas::COLORONCOLOR);
  dib.Draw(&dc, 10, 10, 200, 100);
  EXPECT_EQ(dc.SetStretchBltMode(Vyk::Canvas::COLORONCOLOR), Vyk::Canvas::COLORONCOLOR);  // restored
  EXPECT_EQ(target.GetStraight(10, 10), 0xFFFF0000u);
  EXPECT_EQ(target.GetStraight(105, 60), 0xFFFF0000u);   // x 95 of the target's 100 red columns
  EXPECT_EQ(target.GetStraight(115, 60), 0xFF0000FFu);
  EXPECT_EQ(target.GetStraight(209, 109), 0xFF0000FFu);
  EXPECT_EQ(target.GetStraight(9, 9), 0u);    // outside: untouched
  EXPECT_EQ(target.GetStraight(210, 110), 0u);
  CDIB empty;
  empty.Draw(&dc, 0, 0, 10, 10);  // nothing, no header used
}

// Files that are not bitmaps of the kinds read, or lie about their sizes: "Failed to load file",
// the object keeps what it held.
struct sBadCase {
  const char* name;
  Bytes bytes;
};

class BitmapFileBad : public BitmapFileTest, public ::testing::WithParamInterface<sBadCase> {};

TEST_P(BitmapFileBad, FailsToLoadAndKeepsTheObject) {
  CDIB dib;
  ASSERT_TRUE(dib.Load(Write("good.bmp", Bmp(InfoHeader(1, 1, 24, 0, 0), {}, B({1, 2, 3, 0}))).c_str()));
  const Bytes header = dib.HeaderBlock(), pixels = dib.Pixels();
  ui.Clear();
  EXPECT_FALSE(dib.Load(Write("bad.bmp", GetParam().bytes).c_str()));
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].text, "Failed to load file");
  EXPECT_EQ(dib.HeaderBlock(), header);
  EXPECT_EQ(dib.Pixels(), pixels);
}

const Bytes kTwoColours = Cat({B({0, 0, 255, 0}), B({255, 0, 0, 0})});

INSTANTIATE_TEST_SUITE_P(
    Cases, BitmapFileBad,
    ::testing::Values(
        sBadCase{"not BM", Cat({B({'B', 'A'}), Bmp(InfoHeader(1, 1, 24, 0, 0), {}, B({1, 2, 3, 0}))})},
        sBadCase{"pixels end early", Cat({FileHeader(54 + 8, 54), InfoHeader(1, 2, 24, 0, 0), B({1, 2, 3, 0})})},
        sBadCase{"pixels fewer than the rows", Bmp(InfoHeader(2, 2, 24, 0, 0), {}, B({1, 2, 3, 4, 5, 6, 0, 0}))},
        sBadCase{"more colours than 8 bits have", Bmp(InfoHeader(1, 1, 8, 0, 300), Repeat(0, 1200), B({0, 0, 0, 0}))},
        sBadCase{"more colours than 1 bit has", Bmp(InfoHeader(1, 1, 1, 0, 3), Repeat(0, 12), B({0, 0, 0, 0}))},
        sBadCase{"file size beyond the file", Cat({FileHeader(0x7FFFFFF0, 54), InfoHeader(1, 1, 24, 0, 0), B({1, 2, 3, 0})})},
        sBadCase{"offset beyond the file size", Cat({FileHeader(58, 60), InfoHeader(1, 1, 24, 0, 0), B({1, 2, 3, 0})})},
        sBadCase{"header of 64 bytes", Cat({FileHeader(58, 54), U32(64), Repeat(0, 36), B({1, 2, 3, 0})})},
        sBadCase{"table cut short", Cat({FileHeader(70, 62), InfoHeader(1, 1, 8, 0, 2), B({1, 2, 3})})},
        sBadCase{"short file header", B({'B', 'M', 1})}),
    [](const auto& info) { return Vyk::Test::TestName(info.param.name); });

TEST_F(BitmapFileTest, OpenDialogAndMissingFile) {
  CDIB dib;
  ui.ScriptFiles({});  // cancelled: false, no message
  EXPECT_FALSE(dib.Load(static_cast<const char*>(nullptr)));
  ASSERT_EQ(ui.FileRequests().size(), 1u);
  EXPECT_EQ(ui.FileRequests()[0].filter, "Image files (*.DIB, *.BMP)|*.DIB;*.BMP|All files (*.*)|*.*||");
  EXPECT_TRUE(ui.Messages().empty());
  const std::string path = Write("chosen.bmp", Bmp(InfoHeader(1, 1, 24, 0, 0), {}, B({1, 2, 3, 0})));
  ui.ScriptFiles({path});
  EXPECT_TRUE(dib.Load(""));
  EXPECT_EQ(dib.Width(), 1);
  EXPECT_FALSE(dib.Load(folder.File("missing.bmp").c_str()));
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].text, "Failed to open file");
}

// Every prefix of a valid 4-bit RLE bitmap and every single-byte change of its header: no crash,
// and what loads draws.
TEST_F(BitmapFileTest, CorruptSweepNeverCrashes) {
  const Bytes good = Bmp(InfoHeader(4, 2, 4, 2, 2), kTwoColours, B({4, 0x10, 0, 0, 0, 4, 0x01, 0x10, 0, 1}));
  for (std::size_t n = 0; n <= good.size(); ++n) {
    CDIB dib;
    std::FILE* f = std::fopen(Write("cut.bmp", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n))).c_str(), "rb");
    ASSERT_NE(f, nullptr);
    if (dib.Load(f)) (void)dib.ToImage();
    std::fclose(f);
  }
  for (std::size_t i = 0; i < good.size(); ++i)
    for (int v : {0x00, 0x7F, 0xFF}) {
      Bytes bad = good;
      bad[i] = static_cast<uint8_t>(v);
      CDIB dib;
      std::FILE* f = std::fopen(Write("flip.bmp", bad).c_str(), "rb");
      ASSERT_NE(f, nullptr);
      if (dib.Load(f)) (void)dib.ToImage();
      std::fclose(f);
    }
}

}  // namespace
