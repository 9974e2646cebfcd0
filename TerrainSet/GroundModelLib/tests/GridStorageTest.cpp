// The plain grid file byte for byte, the block arrangement, the exclusive open and bad files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "GridStorage.h"
#include "TempFolder.h"

namespace {

using Storage = CDMatrix<unsigned short, ExtraGridInfo>;

// Reaches the header record and the changed flag that Storage keeps for its subclasses, so a test
// can fill in the geometry fields before Open and inspect them after reading a file.
class CTestStorage : public Storage {
 public:
  ExtraGridInfo& Extra() { return m_extra; }
  void MarkUpdated() { m_updated = true; }
};

// Little-endian bytes laid out by hand.
void PutU32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
// The bits of the double are copied into an integer and then shifted out low byte first, so the
// expected bytes don't depend on the byte order of the machine running the test.
void PutF64(std::vector<uint8_t>& b, double d) {
  uint64_t v;
  std::memcpy(&v, &d, 8);
  for (int i = 0; i < 8; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
uint16_t U16At(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | (b[at + 1] << 8)); }
uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
  // Each byte is widened before the shift. Without the cast it would be promoted to a signed int,
  // and a byte of 0x80 or more shifted by 24 would run into the sign bit.
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// Runs f and returns the exception's one-line text, or "" when nothing was thrown.
template <class F>
std::string Thrown(F f) {
  try {
    f();
  } catch (CMatrixException* e) {
    // CMatrixException is thrown as a pointer, so it is caught as one. The text is copied before
    // Delete, because the object may not be touched afterwards.
    std::string text = e->GetTxt();
    e->Delete();
    return text;
  }
  return {};
}

class GridStorage : public ::testing::Test {
 protected:
  Vyk::Test::CTempFolder m_dir{"gridstorage"};
};

TEST_F(GridStorage, NewOneByOneGridIsHeaderAndOneCell) {
  const std::string file = m_dir.File("one.mtr");
  {
    CTestStorage s;
    // The geometry goes in before Open, as these eight doubles make up the second part of the
    // header written for a new file.
    s.Extra() = {1000.5, 2000.25, 2.0, 3.0, 90.0, -256.0, 256.0, 0.0078125};
    s.Open(1, 1, file.c_str(), 0, Storage::CREATE_NEW);
    s.CellAt(0, 0) = 0x1234;
    EXPECT_EQ(s.Flush(), 1);
  }
  std::vector<uint8_t> want;
  // Eight 32-bit fields: columns, rows, block width, block height, width and height of the partial
  // last block, blocks across and blocks down. With the eight doubles this gives 32 + 64 = 96
  // bytes before the first cell.
  for (uint32_t v : {1u, 1u, 64u, 64u, 1u, 1u, 1u, 1u}) PutU32(want, v);
  for (double d : {1000.5, 2000.25, 2.0, 3.0, 90.0, -256.0, 256.0, 0.0078125}) PutF64(want, d);
  want.push_back(0x34);
  want.push_back(0x12);
  EXPECT_EQ(Vyk::Test::ReadBytes(file), want);
}

TEST_F(GridStorage, BlocksFollowColumnOuterAndCellsColumnMajor) {
  const std::string file = m_dir.File("tall.mtr");
  {
    CTestStorage s;
    // There is no Flush in this scope, so the file read below also shows that destroying the
    // storage writes the cells.
    s.Open(64, 130, file.c_str(), 0, Storage::CREATE_NEW);
    s.CellAt(0, 0) = 1;     // block (0,0) first cell
    s.CellAt(1, 0) = 2;     // local column 1: 64 cells further
    s.CellAt(0, 64) = 3;    // block (0,1) after 64 x 64 cells
    s.CellAt(0, 128) = 4;   // block (0,2), 64 x 2 cells, after 2 x 4096
    s.CellAt(63, 129) = 5;  // its last cell
  }
  const auto b = Vyk::Test::ReadBytes(file);
  ASSERT_EQ(b.size(), 96u + 2u * 64 * 130);
  // The partial sizes are remainders: 64 columns leave 0 in one block across, while 130 rows leave
  // 2 in three blocks down. A 0 here means the last block is full, not empty.
  const uint32_t layout[8] = {64, 130, 64, 64, 0, 2, 1, 3};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(U32At(b, 4 * i), layout[i]) << "field " << i;
  EXPECT_EQ(U16At(b, 96), 1);
  EXPECT_EQ(U16At(b, 96 + 2 * 64), 2);
  EXPECT_EQ(U16At(b, 96 + 2 * 4096), 3);
  EXPECT_EQ(U16At(b, 96 + 2 * 8192), 4);
  // Inside the last block a column is 2 cells long, not 64, so local (63, 1) is 63 * 2 + 1 cells
  // in. That is cell 8319, the last of 64 * 130 = 8320.
  EXPECT_EQ(U16At(b, 96 + 2 * (8192 + 63 * 2 + 1)), 5);
}

TEST_F(GridStorage, CellOfLastBlockColumnLiesWhereTheLayoutSays) {
  const std::string file = m_dir.File("hundred.mtr");
  {
    CTestStorage s;
    s.Open(100, 100, file.c_str(), 0, Storage::CREATE_NEW);
    s.CellAt(70, 3) = 0xBEEF;
  }
  const auto b = Vyk::Test::ReadBytes(file);
  ASSERT_EQ(b.size(), 20096u);
  // Block column 0 holds 64 * 100 = 6400 cells. Cell (70, 3) is local (6, 3) in the next block,
  // which is 64 high: 6 * 64 + 3 = 387 more. So 96 + 2 * 6787 = 13670.
  EXPECT_EQ(U16At(b, 13670), 0xBEEF);
  EXPECT_EQ(U32At(b, 16), 36u);
  EXPECT_EQ(U32At(b, 24), 2u);
}

// A 3 x 2 grid laid out by hand (one block 3 wide, 2 high, column-major) reads back.
std::vector<uint8_t> HandMadeGrid() {
  std::vector<uint8_t> b;
  // The grid is smaller than one block, so the partial sizes equal the grid's own 3 and 2 and
  // there is one block each way. Six cells follow the header, giving 108 bytes in all.
  for (uint32_t v : {3u, 2u, 64u, 64u, 3u, 2u, 1u, 1u}) PutU32(b, v);
  for (double d : {10.0, 20.0, 1.0, 1.0, 0.0, -10.0, 10.0, 0.5}) PutF64(b, d);
  for (uint16_t v : {11, 12, 21, 22, 31, 32}) {  // (x, y) -> 10(x+1) + y+1
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
  }
  return b;
}

TEST_F(GridStorage, HandMadeFileReads) {
  const std::string file = m_dir.File("hand.mtr");
  Vyk::Test::WriteBytes(file, HandMadeGrid());
  CTestStorage s;
  // The sizes are passed as 0 because an existing file brings its own; the header read back must
  // say 3 columns.
  s.Open(0, 0, file.c_str(), 0, 0);
  ASSERT_TRUE(s.IsOpen());
  EXPECT_EQ(s.Header().columns, 3u);
  EXPECT_DOUBLE_EQ(s.Extra().depthInterval, 0.5);
  for (uint32_t x = 0; x < 3; ++x)
    for (uint32_t y = 0; y < 2; ++y) EXPECT_EQ(s.CellAt(x, y), 10 * (x + 1) + y + 1);
  EXPECT_EQ(s.Flush(), 0);  // unchanged: nothing written
  // Column 3 is one past the end and must throw instead of reaching memory outside the cells.
  EXPECT_NE(Thrown([&] { (void)s.CellAt(3, 0); }), "");
}

TEST_F(GridStorage, MissingFileIsAnErrorNamingItAndCreatesNothing) {
  const std::string file = m_dir.File("absent.mtr");
  CTestStorage s;
  const std::string text = Thrown([&] { s.Open(0, 0, file.c_str(), 0, 0); });
  EXPECT_NE(text.find("CreateFile error"), std::string::npos) << text;
  EXPECT_NE(text.find(file), std::string::npos) << text;
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(GridStorage, SecondOpenOfAnOpenFileFailsAndTruncatesNothing) {
  const std::string file = m_dir.File("held.mtr");
  Vyk::Test::WriteBytes(file, HandMadeGrid());
  CTestStorage first;
  first.Open(0, 0, file.c_str(), 0, 0);
  // CREATE_NEW is the dangerous flag: it could empty the file before the open is refused. The 5 x
  // 5 size differs from the file's 3 x 2, so a rewritten header would show in the byte comparison,
  // made while the first storage still holds the file.
  for (int flags : {0, int(Storage::CREATE_NEW)}) {
    SCOPED_TRACE(flags);
    CTestStorage second;
    const std::string text = Thrown([&] { second.Open(5, 5, file.c_str(), 0, flags); });
    EXPECT_NE(text.find("CreateFile error"), std::string::npos) << text;
    EXPECT_FALSE(second.IsOpen());
  }
  EXPECT_EQ(Vyk::Test::ReadBytes(file), HandMadeGrid());
}

TEST_F(GridStorage, AttachNeedsTheNinetySixByteHeader) {
  auto image = HandMadeGrid();
  CTestStorage wrong;
  // One byte short of the header is refused quietly: Attach throws nothing and the storage just
  // stays closed, so callers have to ask IsOpen.
  wrong.Attach(image.data(), 95, 0);
  EXPECT_FALSE(wrong.IsOpen());
  CTestStorage right;
  right.Attach(image.data(), 96, Storage::CREATE_IN_MEMORY);
  ASSERT_TRUE(right.IsOpen());
  EXPECT_EQ(right.CellAt(2, 1), 32);
}

// Every damaged file is refused with the file's name, or read within its bounds; none is written.
TEST_F(GridStorage, CorruptFilesAreRefusedNamingTheFile) {
  const auto good = HandMadeGrid();
  std::vector<std::pair<std::string, std::vector<uint8_t>>> cases;
  // The lengths sit on the edges of the layout: 31 is one short of the integer fields, 95 one
  // short of the header, 96 has no cells, 100 has two of the six, and the last one cuts the final
  // cell in half.
  for (size_t n : {0ul, 1ul, 31ul, 95ul, 96ul, 100ul, good.size() - 1})
    cases.push_back({"cut to " + std::to_string(n), std::vector<uint8_t>(good.begin(), good.begin() + n)});
  // Flips the lowest and the highest bit of each byte in the eight integer fields, 64 cases in
  // all. For example, byte 0 ^ 1 turns 3 columns into 2, which no longer agrees with the partial
  // width of 3.
  for (size_t at = 0; at < 32; ++at)
    for (uint8_t bit : {uint8_t(0x01), uint8_t(0x80)}) {
      auto b = good;
      b[at] ^= bit;
      cases.push_back({"byte " + std::to_string(at) + " ^ " + std::to_string(bit), b});
    }
  auto huge = good;
  for (int i = 0; i < 8; ++i) huge[i] = 0xFF;  // 4G x 4G cells claimed
  cases.push_back({"huge", huge});
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    const std::string file = m_dir.File("bad.mtr");
    Vyk::Test::WriteBytes(file, bytes);
    CTestStorage s;
    // Both the open and the reading of every cell run inside Thrown, so a file may be refused at
    // either point.
    const std::string text = Thrown([&] {
      s.Open(0, 0, file.c_str(), 0, 0);
      const auto& h = s.Header();
      for (uint32_t x = 0; x < h.columns; ++x)
        for (uint32_t y = 0; y < h.rows; ++y) (void)static_cast<const Storage&>(s).CellAt(x, y);
    });
    if (!text.empty()) {
      EXPECT_NE(text.find(file), std::string::npos) << text;
    } else {
      // A file that was accepted must hold all the cells it claims, as the good one does with 96 +
      // 2 * 3 * 2 = 108. The 2ull makes the product 64 bits wide, so a huge claim can't wrap round
      // to a small size and pass.
      EXPECT_LE(96u + 2ull * s.Header().columns * s.Header().rows, bytes.size());
    }
    // Closed before the bytes are compared, so that anything written on closing would be noticed,
    // and so that the next case can reuse the same file name.
    s.Close();
    EXPECT_EQ(Vyk::Test::ReadBytes(file), bytes);
  }
}

TEST(MatrixException, TextsCarryEveryField) {
  // The pointer parameter is printed as hexadecimal padded to eight digits, so 0xAB becomes
  // 000000AB; the last parameter stays decimal.
  CMatrixException e("CDMatrix", 843, "CreateFile error", 2, reinterpret_cast<const void*>(0xAB), 7);
  EXPECT_STREQ(e.GetNLTxt(),
               "Matrix Error : Location: CDMatrix\nLine: 843\nReason: CreateFile error\nError Code: 2\n"
               "UserPar1(hex): 000000AB\nUserPar2: 7");
  EXPECT_STREQ(e.GetTxt(),
               "Matrix Error. Loc: CDMatrix, Line: 843, Rsn: CreateFile error, EC: 2, UP1(hex) : 000000AB, UP2: 7");
  CMatrixException empty(nullptr, 1, "", 0);
  EXPECT_EQ(empty.Location(), "Unknown Location");
  EXPECT_EQ(empty.Reason(), "Unknown Reason");
}

TEST(Matrix, BoundsAndAssignment) {
  CMatrix<unsigned short> m;
  m.Create(2, 3, nullptr, true);
  m(1, 2) = 7;
  // Cells are stored column by column: (x, y) lies at y + x * rows, so (1, 2) in a matrix of 3
  // rows is index 5, the last of six.
  EXPECT_EQ(m.Data()[2 + 1 * 3], 7);
  // The line number in the text tells which check fired: 582 for writable access, 574 for const
  // access and 553 for assignment. The messages must keep these numbers even when the code around
  // them moves.
  EXPECT_NE(Thrown([&] { m(2, 0) = 1; }).find("Line: 582"), std::string::npos);
  EXPECT_NE(Thrown([&] { (void)std::as_const(m)(0, 3); }).find("Line: 574"), std::string::npos);
  unsigned short external[4] = {};
  CMatrix<unsigned short> adopted;
  adopted.Create(2, 2, external);
  // A matrix laid over the caller's array refuses to be assigned to, while the empty one below
  // takes over both size and cells.
  EXPECT_NE(Thrown([&] { adopted = m; }).find("Line: 553"), std::string::npos);
  CMatrix<unsigned short> copy;
  copy = m;
  EXPECT_EQ(copy(1, 2), 7);
}

}  // namespace
