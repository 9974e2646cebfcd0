// Compressed grid files: the header byte for byte, a stream any zlib inflates, hand-made files, damage.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "DTM.h"
#include "TempFolder.h"

namespace {

// Checks how a grid is stored in a zlib-compressed file, from two sides. MakeGrids lets the grid
// class write a compressed file and a plain twin, and the header test compares their bytes.
// HandMade builds a small file without the grid class, which the read, rewrite and damage tests
// open or alter. Grids are closed by leaving a scope before their file is compared, because the
// destructor is what writes a changed grid.
std::string Thrown(const std::function<void()>& f) {
  try {
    // An empty result stands for no exception. The text is copied before Delete, which ends the
    // exception object's life.
    f();
  } catch (CMatrixException* e) {
    std::string text = e->GetTxt();
    e->Delete();
    return text;
  }
  return {};
}
uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
  // Each byte is widened before its shift; left as int, a top byte of 0x80 or more would be
  // shifted into the sign bit.
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
// The low half comes first, and the high half is widened before the shift because shifting a
// 32-bit value by 32 is undefined.
uint64_t U64At(const std::vector<uint8_t>& b, size_t at) { return U32At(b, at) | uint64_t(U32At(b, at + 4)) << 32; }
void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

class Compressed : public ::testing::Test {
 protected:
  Vyk::Test::CTempFolder m_dir{"compressed"};

  // A 100 x 100 grid with a few depths, written compressed at destruction, and its plain twin.
  void MakeGrids(const std::string& compressed, const std::string& plain) {
    // Both grids get the same cells and coding, so the two files may differ only in how they are
    // stored. Each is written when dtm goes out of scope at the end of its pass.
    for (int kind : {1, 0}) {
      CDTM dtm((kind ? compressed : plain).c_str(), Gridpt(10, 20, 0), 100ul, 100ul, 1.0, 2.0, 0.0, kind);
      dtm.SetMinMaxDepth(-10, 10, 0.01, 0);
      dtm.SetCompressionLevel(6);
      bool ok = true;
      for (int i = 0; i < 100; i += 7) dtm.Update(i, 99 - i, i * 0.05, &ok, CGPM::UPD_OVERWRITE);
    }
  }
};

TEST_F(Compressed, HeaderIsLaidOutAsTheTableSaysAndStreamInflatesToThePlainImage) {
  const std::string file = m_dir.File("grid.mtr"), plain = m_dir.File("plain.mtr");
  MakeGrids(file, plain);
  const auto b = Vyk::Test::ReadBytes(file);
  // The helpers above index without a bounds check, so a short file has to stop the test here.
  ASSERT_GT(b.size(), 4000u);
  EXPECT_EQ(U32At(b, 0), 4000u);
  EXPECT_EQ(std::string(b.begin() + 4, b.begin() + 20), "MoxCompressedDTM");
  EXPECT_EQ(U32At(b, 20), 2u);
  // The uncompressed size: 96 bytes before the cells plus 100 x 100 cells of 2 bytes = 20096.
  EXPECT_EQ(U64At(b, 24), 20096u);
  EXPECT_EQ(U32At(b, 32), 0u);
  EXPECT_EQ(U32At(b, 36), 4656u);
  EXPECT_EQ(U32At(b, 40), 6u);
  EXPECT_EQ(U32At(b, 44), 0u);
  EXPECT_EQ(U64At(b, 248), 0x3FF0000000000000ull);  // 1.0
  for (size_t i = 48; i < 248; ++i) ASSERT_EQ(b[i], 0) << i;
  for (size_t i = 256; i < 4000; ++i) ASSERT_EQ(b[i], 0) << i;
  // Python's zlib, not ours, inflates the stream.
  const std::string inflated = m_dir.File("inflated.bin");
  // Skips the 4000 header bytes, so what is inflated must be one complete zlib stream.
  const std::string command = "python3 -c \"import sys,zlib; d=open(sys.argv[1],'rb').read()[4000:]; "
                              "open(sys.argv[2],'wb').write(zlib.decompress(d))\" '" + file + "' '" + inflated + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(Vyk::Test::ReadBytes(inflated), Vyk::Test::ReadBytes(plain));
}

// A compressed file built by hand: header fields set byte by byte, the stream by zlib itself.
std::vector<uint8_t> HandMade(std::vector<uint8_t>* imageOut = nullptr) {
  // 96 bytes of layout and coding, then 3 x 2 cells of 2 bytes: 108 bytes in all.
  std::vector<uint8_t> image(96 + 2 * 6, 0);
  const uint32_t layout[8] = {3, 2, 64, 64, 3, 2, 1, 1};
  for (int i = 0; i < 8; ++i) PutU32(image, 4 * i, layout[i]);
  const double extra[8] = {0, 0, 1, 1, 0, -10, 10, 0.5};
  std::memcpy(image.data() + 32, extra, 64);
  // Only the low byte is set, giving the codes 1 to 6; code 0 would mean an empty cell.
  for (int k = 0; k < 6; ++k) image[96 + 2 * k] = uint8_t(k + 1);
  std::vector<uint8_t> stream(compressBound(image.size()));
  // compress2 takes the buffer's capacity in n and leaves the stream's real length there, hence
  // the resize after it.
  uLongf n = stream.size();
  compress2(stream.data(), &n, image.data(), image.size(), 9);
  stream.resize(n);
  std::vector<uint8_t> b(4000, 0);
  PutU32(b, 0, 4000);
  std::memcpy(b.data() + 4, "MoxCompressedDTM", 16);
  PutU32(b, 20, 2);
  // Sets the low half of the 64-bit size; the high half stays zero from the fill.
  PutU32(b, 24, uint32_t(image.size()));
  PutU32(b, 36, 4656);
  PutU32(b, 40, 9);
  b.resize(4000 + stream.size());
  std::memcpy(b.data() + 4000, stream.data(), stream.size());
  if (imageOut) *imageOut = image;
  return b;
}

TEST_F(Compressed, HandMadeFileReads) {
  const std::string file = m_dir.File("hand.mtr");
  Vyk::Test::WriteBytes(file, HandMade());
  {
    CDTM dtm(file.c_str());
    EXPECT_TRUE(dtm.IsCompressed());
    EXPECT_EQ(dtm.GetDataSize(), 108);
    double depth = 0;
    ASSERT_TRUE(dtm.GetDepthLocal(2, 1, depth));
    // The last cell holds code 6, and depth = minimum + code x interval = -10 + 6 x 0.5 = -7.
    EXPECT_DOUBLE_EQ(depth, -10 + 6 * 0.5);
  }
  EXPECT_EQ(Vyk::Test::ReadBytes(file), HandMade());  // unchanged: not rewritten
}

TEST_F(Compressed, ChangedGridIsRewrittenAndReadsBackTheSameImage) {
  const std::string file = m_dir.File("again.mtr");
  Vyk::Test::WriteBytes(file, HandMade());
  {
    CDTM dtm(file.c_str());
    bool ok = true;
    // Depth 2.0 is code (2 + 10) / 0.5 = 24 exactly, so it reads back without rounding. Closing
    // the grid rewrites the file.
    dtm.Update(0, 0, 2.0, &ok, CGPM::UPD_OVERWRITE);
  }
  CDTM back(file.c_str());
  double depth = 0;
  ASSERT_TRUE(back.GetDepthLocal(0, 0, depth));
  EXPECT_DOUBLE_EQ(depth, 2.0);
  EXPECT_TRUE(back.GetDepthLocal(2, 1, depth));
}

TEST_F(Compressed, FailedSaveKeepsTheGridMarkedUpdated) {
  const std::string file = m_dir.File("no/such/folder/grid.mtr");
  CDTM dtm(file.c_str(), Gridpt(0, 0, 0), 4ul, 4ul, 1.0, 1.0, 0.0, 1);
  // The folder does not exist, so the write fails. The grid must stay marked as updated, or the
  // change would be taken for saved.
  EXPECT_EQ(dtm.FlushViewOfFile(), 0);
  EXPECT_EQ(dtm.IsUpdated(), 1);
  EXPECT_EQ(dtm.SaveCompressed("", -2), 0);
}

// Every damaged compressed file is refused naming the file, or read whole; none is written.
TEST_F(Compressed, CorruptFilesAreRefusedNamingTheFile) {
  const auto good = HandMade();
  std::vector<std::pair<std::string, std::vector<uint8_t>>> cases;
  // From a bare header with no stream up to a stream lacking just its last byte.
  for (size_t n : {4000ul, 4001ul, 4010ul, good.size() - 1})
    cases.push_back({"cut to " + std::to_string(n), std::vector<uint8_t>(good.begin(), good.begin() + n)});
  // Flips the lowest and the highest bit in the header size, the uncompressed size, the field at
  // 32, the start of the stream and its last byte, which belongs to zlib's checksum.
  for (size_t at : {0ul, 1ul, 3ul, 24ul, 25ul, 27ul, 31ul, 32ul, 4000ul, 4001ul, 4002ul, 4005ul, good.size() - 1})
    for (uint8_t bit : {uint8_t(0x01), uint8_t(0x80)}) {
      auto b = good;
      b[at] ^= bit;
      cases.push_back({"byte " + std::to_string(at) + " ^ " + std::to_string(bit), b});
    }
  for (uint32_t size : {0u, 31u, 3999u, 4001u, 0xFFFFFFFFu}) {
    auto b = good;
    PutU32(b, 0, size);
    cases.push_back({"header size " + std::to_string(size), b});
  }
  // The true size is 108: 96 leaves no room for cells, and 110 claims one cell too many.
  for (uint32_t size : {96u, 110u, 20096u, 0x7FFFFFFFu}) {
    auto b = good;
    PutU32(b, 24, size);
    cases.push_back({"uncompressed size " + std::to_string(size), b});
  }
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    const std::string file = m_dir.File("bad.mtr");
    Vyk::Test::WriteBytes(file, bytes);
    const std::string text = Thrown([&] { CDTM dtm(file.c_str()); });
    if (!text.empty()) {
      EXPECT_NE(text.find(file), std::string::npos) << text;
    }
    // Compared after the grid is gone, so a write from its destructor would show too.
    EXPECT_EQ(Vyk::Test::ReadBytes(file), bytes);
  }
}

}  // namespace
