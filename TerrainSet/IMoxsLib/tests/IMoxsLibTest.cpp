// IMoxsLib.so loaded as the program loads it: by path, through its two factories. The grid's
// height coding, the compressed file it writes laid out by hand, the triangle file's bytes, and
// damaged files.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ByteLists.h"
#include "DynamicLibrary.h"
#include "DynamicSymbols.h"
#include "IMoxsInterfaces.h"
#include "TempFolder.h"
#include "TestNames.h"
#include "UserInterface.h"

namespace {

using Vyk::Test::Bytes;

// Exercises both exchange interfaces through the loaded library, using just the two factory
// pointers that Lib() binds once. The fixture gives each test its own folder and a recorder for
// messages, so files and messages can be checked after every step. Most tests write with one
// object, end it with Release, then check the bytes or read them with a second object, because a
// grid reaches the disk only when it is finished. Expected files are put together byte by byte
// with the Put helpers, independently of the library's own writer. The damage tests feed cut and
// altered copies to Open and bound the walk that follows.
std::string BinDir() {
  const char* dir = std::getenv("MELVO_TEST_BIN_DIR");
  return dir ? dir : "";
}

// The library, loaded once for the whole program.
struct sLib {
  // Lives in the static of Lib(), so the library's code stays loaded while the tests use its
  // objects.
  Vyk::DynLib::CLibrary lib;
  IMoxsDtmFactory dtm = nullptr;
  IMoxsTrianglesFactory triangles = nullptr;
  sLib() {
    // A failed load leaves both factories null; SetUp then fails each test with the loader's text.
    if (!lib.Load("IMoxsLib.so", BinDir())) return;
    dtm = lib.Function<IMoxsDtmFactory>(kIMoxsDtmFactory);
    triangles = lib.Function<IMoxsTrianglesFactory>(kIMoxsTrianglesFactory);
  }
};
sLib& Lib() {
  static sLib lib;
  return lib;
}

// Low byte first, whatever the host's order: 501 is 0x01F5 and becomes F5 01.
void PutU16(Bytes& b, uint16_t v) {
  for (int i = 0; i < 2; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void PutU32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
// Copies the bit pattern, so +0 and -0 give different bytes although they compare equal.
void PutF64(Bytes& b, double v) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  for (int i = 0; i < 8; ++i) b.push_back(uint8_t(u >> (8 * i)));
}
// The caller makes sure that four bytes exist at this place. Each byte is widened before its
// shift, since a signed int could not hold 0x80 << 24.
uint32_t U32At(const Bytes& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

class IMoxsLibTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Lib().lib.IsLoaded()) << Lib().lib.ErrorText();
    ASSERT_NE(Lib().dtm, nullptr);
    ASSERT_NE(Lib().triangles, nullptr);
  }
  // The test must end the object with Release; deleting it is not part of the interface's
  // contract.
  IMoxsDtm* NewDtm() { return Lib().dtm(); }
  IMoxsTriangles* NewTriangles() { return Lib().triangles(); }

  Vyk::Test::CTempFolder m_dir{"imoxslib"};
  Vyk::Ui::CRecordingUserInterface m_ui;
  // Declared after the recorder it refers to: members are built in order and destroyed in reverse,
  // so the recorder outlives the scope.
  Vyk::Ui::CScopedUserInterface m_scopedUi{m_ui};
};

TEST_F(IMoxsLibTest, ExportsOnlyTheTwoFactoriesAndFindsItsLibrariesBesideItself) {
  const auto symbols = Vyk::Test::DefinedDynamicSymbols(BinDir() + "/IMoxsLib.so");
  // Sorted so that the order in the symbol table does not matter; the comparison fails on a
  // missing name as well as on an extra one.
  std::vector<std::string> names(symbols.begin(), symbols.end());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"IMoxsDtm_CreateObject", "IMoxsTriangles_CreateObject"}));
  // The shell's single quotes keep $ORIGIN from being expanded, and the backslashes make grep take
  // the brackets and the dollar sign literally. The exit status is grep's: 0 when the entry is
  // there.
  const std::string command = "readelf -d '" + BinDir() + "/IMoxsLib.so' | grep -q 'RUNPATH.*\\[\\$ORIGIN\\]'";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

// ---- grid ----------------------------------------------------------------------------------

struct sHeightCase {
  std::string name;
  double zMin, zMax;
  double z;
  int stored;        // AddPoint's answer
  double readBack;   // the height the walk returns (when stored)
  double tolerance;
};

class GridHeights : public IMoxsLibTest, public ::testing::WithParamInterface<sHeightCase> {};

TEST_P(GridHeights, AreStoredWithinTheirCodingOrRefused) {
  const sHeightCase& c = GetParam();
  const std::string file = m_dir.File("h.mtr");
  IMoxsDtm* dtm = NewDtm();
  // Two cells, of which just the first is ever written: the second stays empty and must not show
  // up in the walk.
  ASSERT_EQ(dtm->Create(file.c_str(), 0, 0, 0, 1, 1, 2, 1, c.zMin, c.zMax), 1);
  EXPECT_EQ(dtm->AddPoint(0.5, 0.5, c.z), c.stored);
  ASSERT_EQ(dtm->Release(), 0);
  IMoxsDtm* in = NewDtm();
  ASSERT_EQ(in->Open(file.c_str()), 1);
  double e = 0, n = 0, z = 0;
  // After a refused height the file holds no set cell, so the first read below already gives 0.
  // After a stored one, that read is the second and finds the end.
  if (c.stored) {
    ASSERT_EQ(in->GetNextPoint(&e, &n, &z), 1);
    EXPECT_NEAR(z, c.readBack, c.tolerance);
  }
  EXPECT_EQ(in->GetNextPoint(&e, &n, &z), 0);
  EXPECT_EQ(in->Release(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Coding, GridHeights,
    ::testing::Values(sHeightCase{"Highest", 0, 10, 10, 1, 10, 1e-9}, sHeightCase{"Lowest", 0, 10, 0, 1, 0, 1e-9},
                      sHeightCase{"JustBelowHighest", 0, 10, 9.99, 1, 9.99, 1e-9},
                      sHeightCase{"BelowRange", 0, 10, -0.001, 0, 0, 0},
                      sHeightCase{"AboveRange", 0, 10, 10.01, 0, 0, 0},
                      sHeightCase{"NotANumber", 0, 10, NAN, 0, 0, 0},
                      // 2000 m of range: the interval widens to 2000 / 65534 so both ends fit.
                      sHeightCase{"WideRangeHighest", -1990, 10, 10, 1, 10, 1e-9},
                      sHeightCase{"WideRangeLowest", -1990, 10, -1990, 1, -1990, 2000.0 / 65534 / 2},
                      sHeightCase{"WideRangeMiddle", -1990, 10, -700, 1, -700, 2000.0 / 65534 / 2},
                      sHeightCase{"EmptyRange", 5, 5, 5, 1, 5, 1e-9}),
    Vyk::Test::NameOfCase());

// The highest height takes code 1 and the lowest 1 + range / 0.01; read from the file's image.
Bytes Inflate(const Bytes& file) {
  Bytes out(1 << 16);
  // Capacity on the way in, actual length on the way out. An image larger than the buffer makes
  // uncompress fail, and the result is then empty.
  uLongf n = out.size();
  if (file.size() < 4000 || uncompress(out.data(), &n, file.data() + 4000, uLong(file.size() - 4000)) != Z_OK)
    return {};
  out.resize(n);
  return out;
}

TEST_F(IMoxsLibTest, ThreeByTwoGridIsWrittenAsItsCompressedImageLaidOutByHand) {
  const std::string file = m_dir.File("grid.mtr");
  IMoxsDtm* dtm = NewDtm();
  // Lower-left corner (100, 200), 3 columns and 2 rows of 2 x 2 cells: the grid covers E from 100
  // up to 106 and N from 200 up to 204, both upper edges excluded.
  ASSERT_EQ(dtm->Create(file.c_str(), 100, 200, 0, 2, 2, 3, 2, 0, 10), 1);
  EXPECT_EQ(dtm->AddPoint(101, 201, 10), 1);    // cell (0, 0): code 1
  // Code trunc((10.01 - 0) / 0.01 + 0.5) = 1001, the largest code of this grid.
  EXPECT_EQ(dtm->AddPoint(105.5, 200.5, 0), 1);  // cell (2, 0): code 1001
  EXPECT_EQ(dtm->AddPoint(103, 203, 7), 1);     // cell (1, 1), replaced next
  // Column trunc(2.2 / 2) = 1 and row trunc(3.9 / 2) = 1, the cell the line before filled.
  EXPECT_EQ(dtm->AddPoint(102.2, 203.9, 5.004), 1);  // code trunc((10.01 - 5.004) / 0.01 + 0.5) = 501
  // Outside the grid, also within a cell's width left of or below it.
  for (const auto& p : {std::pair{99.9, 201.0}, std::pair{101.0, 199.9}, std::pair{106.0, 201.0}, std::pair{101.0, 204.0}})
    EXPECT_EQ(dtm->AddPoint(p.first, p.second, 5), 0) << p.first << " " << p.second;
  EXPECT_FALSE(std::filesystem::exists(file));  // written at Release
  ASSERT_EQ(dtm->Release(), 0);

  const Bytes b = Vyk::Test::ReadBytes(file);
  ASSERT_GT(b.size(), 4000u);
  EXPECT_EQ(std::string(b.begin() + 4, b.begin() + 20), "MoxCompressedDTM");
  EXPECT_EQ(U32At(b, 20), 2u);     // version
  // 8 integers of 4 bytes, 5 + 3 doubles of 8 and 6 codes of 2: 32 + 64 + 12 = 108.
  EXPECT_EQ(U32At(b, 24), 108u);   // size of the image
  EXPECT_EQ(U32At(b, 32), 0u);     // kind
  EXPECT_EQ(U32At(b, 36), 4656u);  // compressor
  Bytes image;
  for (uint32_t v : {3u, 2u, 64u, 64u, 3u, 2u, 1u, 1u}) PutU32(image, v);  // columns, rows, blocks
  for (double v : {100.0, 200.0, 2.0, 2.0, 0.0}) PutF64(image, v);        // origin, cells, rotation
  PutF64(image, -10.0 - 0.01);  // minimum depth: one interval above the highest height
  // Must be +0: the image is compared byte by byte, and -0 would set the sign bit. DepthCodingFor
  // subtracts from 0.0 for this.
  PutF64(image, 0.0);           // maximum depth: the lowest height
  PutF64(image, 0.01);          // interval
  // A block's cells column by column: (0, 0), (0, 1), (1, 0), (1, 1), (2, 0), (2, 1).
  for (uint16_t code : {1, 0, 0, 501, 1001, 0}) PutU16(image, code);
  ASSERT_EQ(image.size(), 108u);
  // Compares the inflated image, so the test does not depend on how the compressor packed it.
  EXPECT_EQ(Inflate(b), image);

  IMoxsDtm* in = NewDtm();
  ASSERT_EQ(in->Open(file.c_str()), 1);
  // The second pass shows that ResetIterator brings back the whole walk after its end.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    // The walk goes row by row although the codes are stored by column, so (2, 0) comes before (1,
    // 1). Cell centres return, not the points given: 105.5 becomes 105. Code 501 reads as 10.01 -
    // 501 * 0.01 = 5.00, not 5.004.
    const double expected[3][3] = {{101, 201, 10}, {105, 201, 0}, {103, 203, 5.0}};
    for (const auto& p : expected) {
      double e = 0, n = 0, z = 0;
      ASSERT_EQ(in->GetNextPoint(&e, &n, &z), 1);
      EXPECT_DOUBLE_EQ(e, p[0]);
      EXPECT_DOUBLE_EQ(n, p[1]);
      EXPECT_NEAR(z, p[2], 1e-9);
    }
    double e = -1, n = -1, z = -1;
    EXPECT_EQ(in->GetNextPoint(&e, &n, &z), 0);
    EXPECT_EQ(e, -1);  // nothing written at the end
    EXPECT_EQ(in->ResetIterator(), 1);
  }
  EXPECT_EQ(in->Release(), 0);
}

TEST_F(IMoxsLibTest, OldFileStaysUntilTheNewOneIsCompleteAndAFailedWriteIsReported) {
  const std::string file = m_dir.File("old.mtr");
  // Not a grid at all: Create must neither read the old content nor mind it.
  Vyk::Test::WriteBytes(file, Vyk::Test::Of("old grid"));
  IMoxsDtm* dtm = NewDtm();
  ASSERT_EQ(dtm->Create(file.c_str(), 0, 0, 0, 1, 1, 4, 4, 0, 1), 1);
  EXPECT_EQ(dtm->AddPoint(0.5, 0.5, 0.5), 1);
  // Still the old bytes after a point was added, because the new grid exists in memory alone.
  EXPECT_EQ(Vyk::Test::ReadBytes(file), Vyk::Test::Of("old grid"));
  ASSERT_EQ(dtm->Release(), 0);
  const Bytes written = Vyk::Test::ReadBytes(file);
  ASSERT_GT(written.size(), 20u);
  EXPECT_EQ(std::string(written.begin() + 4, written.begin() + 20), "MoxCompressedDTM");

  // A folder in the target's place: nothing can be written, Release says so, the folder stays.
  const std::string blocked = m_dir.File("blocked.mtr");
  std::filesystem::create_directory(blocked);
  IMoxsDtm* failing = NewDtm();
  // Succeeds in spite of the folder, since Create does not write to the target; the failure can
  // come out only at Release.
  ASSERT_EQ(failing->Create(blocked.c_str(), 0, 0, 0, 1, 1, 4, 4, 0, 1), 1);
  // No point was added, yet the answer is -1: a created grid counts as something to write even
  // when empty.
  EXPECT_EQ(failing->Release(), -1);
  EXPECT_TRUE(std::filesystem::is_directory(blocked));
  EXPECT_TRUE(m_ui.Messages().empty());  // the caller reports it, naming the file
  for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path()))
    EXPECT_TRUE(entry.path().filename() == "old.mtr" || entry.path().filename() == "blocked.mtr")
        << entry.path();  // no temporary file left behind
}

TEST_F(IMoxsLibTest, SecondCreateFinishesTheFirstGridAndRefusedCreatesKeepIt) {
  const std::string first = m_dir.File("first.mtr"), second = m_dir.File("second.mtr");
  IMoxsDtm* dtm = NewDtm();
  ASSERT_EQ(dtm->Create(first.c_str(), 0, 0, 0, 1, 1, 2, 2, 0, 10), 1);
  EXPECT_EQ(dtm->AddPoint(0.5, 0.5, 3), 1);
  // Each case spoils one argument of an otherwise valid Create, so a refusal can be traced to that
  // argument.
  struct sRefused {
    const char* name;
    int columns;
    double cell, zMin, zMax;
  };
  for (const sRefused& r : {sRefused{"no columns", 0, 1, 0, 10}, sRefused{"image of 4 GiB", 1 << 30, 1, 0, 10}, sRefused{"negative columns", -3, 1, 0, 10},
                            sRefused{"cell 0", 2, 0, 0, 10}, sRefused{"upside down", 2, 1, 10, 0},
                            sRefused{"infinite", 2, 1, -INFINITY, 10}, sRefused{"not a number", 2, NAN, 0, 10}}) {
    SCOPED_TRACE(r.name);
    // The row count is 2 throughout, so 2^30 columns at 2 bytes a cell make 2^32 bytes before the
    // header, and the size check refuses the grid before anything is allocated.
    EXPECT_EQ(dtm->Create(second.c_str(), 0, 0, 0, r.cell, r.cell, r.columns, 2, r.zMin, r.zMax), 0);
  }
  EXPECT_EQ(dtm->AddPoint(1.5, 1.5, 4), 1);  // still the first grid
  EXPECT_FALSE(std::filesystem::exists(first));
  ASSERT_EQ(dtm->Create(second.c_str(), 0, 0, 0, 1, 1, 2, 2, 0, 10), 1);
  EXPECT_TRUE(std::filesystem::exists(first));  // finished by the second Create
  EXPECT_EQ(dtm->Release(), 0);
  EXPECT_TRUE(std::filesystem::exists(second));

  IMoxsDtm* in = NewDtm();
  ASSERT_EQ(in->Open(first.c_str()), 1);
  int count = 0;
  double e, n, z;
  while (in->GetNextPoint(&e, &n, &z)) ++count;
  // One point from before the refused creates and one from after them: neither was lost.
  EXPECT_EQ(count, 2);
  in->Release();
}

TEST_F(IMoxsLibTest, OpenRefusesMissingAndDamagedFilesWithoutCreatingOrChangingThem) {
  IMoxsDtm* dtm = NewDtm();
  const std::string missing = m_dir.File("missing.mtr");
  EXPECT_EQ(dtm->Open(missing.c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_EQ(dtm->Open(nullptr), 0);
  double e, n, z;
  EXPECT_EQ(dtm->GetNextPoint(&e, &n, &z), 0);
  // The refused opens left the object without a grid, so there is no cell to put a point in.
  EXPECT_EQ(dtm->AddPoint(0, 0, 0), 0);

  // Every truncation and a byte flipped at a spread of places of a good file: read or refused.
  const std::string good = m_dir.File("good.mtr");
  IMoxsDtm* w = NewDtm();
  ASSERT_EQ(w->Create(good.c_str(), 0, 0, 0, 1, 1, 70, 3, -5, 5), 1);
  // Fills the middle row with heights from -3 to 3.9, all inside the range -5 to 5, so none is
  // refused.
  for (int i = 0; i < 70; ++i) w->AddPoint(i + 0.5, 1.5, i * 0.1 - 3);
  ASSERT_EQ(w->Release(), 0);
  const Bytes bytes = Vyk::Test::ReadBytes(good);
  const std::string damaged = m_dir.File("damaged.mtr");
  auto tryOpen = [&](const Bytes& b) {
    Vyk::Test::WriteBytes(damaged, b);
    if (dtm->Open(damaged.c_str())) {
      // A walk visits a cell once, so 70 x 3 = 210 points are the most a good size can give; the
      // limit of 1000 ends a walk that would run on.
      int guard = 0;
      while (dtm->GetNextPoint(&e, &n, &z) && ++guard < 1000) {
      }
      EXPECT_LE(guard, 210);
    }
    // Checked after refused and accepted opens alike.
    EXPECT_EQ(Vyk::Test::ReadBytes(damaged), b);  // reading never writes
  };
  // Steps of 97 through the first part, then every single length from about 4100 on: the
  // compressed data begins at 4000, and that is where cuts are tried most densely.
  for (size_t cut = 0; cut < bytes.size(); cut += (cut < 4100 ? 97 : 1)) tryOpen(Bytes(bytes.begin(), bytes.begin() + cut));
  for (size_t at = 0; at < bytes.size(); at += 13) {
    Bytes b = bytes;
    // The mask has bits set, so the byte is sure to change; four of its eight bits flip.
    b[at] ^= 0xA5;
    tryOpen(b);
  }
  // 0 because a grid that was merely opened has nothing to write.
  EXPECT_EQ(dtm->Release(), 0);
}

// ---- triangles -----------------------------------------------------------------------------

// The ".dpv" file of 4 points and 2 triangles, laid out from the file table of Platform/terrainkit.
Bytes HandMadeTriangleFile(double minE, double maxN, double maxE, double minN) {
  // Sizes: 8 for the signature, 2 + 4 + 4 + 4 for the header fields, 32 for the box, 4 + 96 for
  // the points and 4 + 24 for the triangles, 182 in all. The box therefore starts at byte 22 and
  // the point count at byte 54, the offsets the edge case test reads.
  Bytes b = Vyk::Test::B({0x56, 0x59, 0x4B, 0x44, 0x50, 0x56, 0x0D, 0x0A});
  PutU16(b, 1);   // version
  PutU32(b, 12);  // levels
  PutU32(b, 40);  // per leaf
  PutU32(b, 0);   // flags
  for (double v : {minE, maxN, maxE, minN}) PutF64(b, v);
  PutU32(b, 4);
  for (double v : {0.0, 0.0, -1.0, 10.0, 0.0, -2.0, 10.0, 10.0, -3.0, 0.0, 10.0, -4.5}) PutF64(b, v);
  PutU32(b, 2);
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) PutU32(b, i);
  return b;
}

TEST_F(IMoxsLibTest, SaveWritesTheTriangleFileByteForByteAndOpenReadsIt) {
  const std::string file = m_dir.File("t.dpv");
  IMoxsTriangles* t = NewTriangles();
  // The E values come in falling order, yet the file must hold the box as 0, 10, 10, 0. The
  // heights 7 and 8 appear nowhere in it.
  ASSERT_EQ(t->Create(file.c_str(), 4, 2, 10, 0, 7, 0, 10, 8), 1);
  const double points[4][3] = {{0, 0, -1}, {10, 0, -2}, {10, 10, -3}, {0, 10, -4.5}};
  for (const auto& p : points) EXPECT_EQ(t->AddPoint(p), 1);
  // With four points the valid indices are 0 to 3, so 4 is the first one too high and -1 the first
  // one too low.
  const int first[3] = {0, 1, 2}, second[3] = {0, 2, 3}, outside[3] = {0, 2, 4}, negative[3] = {-1, 0, 1};
  // The answer is 0 for good and bad triangles alike; the triangle count of 2 in the saved file is
  // what proves that the last two were left out.
  for (const int* tri : {first, second, outside, negative}) EXPECT_EQ(t->AddTriangleByIndex(tri), 0);
  EXPECT_EQ(t->Save(), 1);
  const Bytes expected = HandMadeTriangleFile(0, 10, 10, 0);
  ASSERT_EQ(expected.size(), 182u);
  EXPECT_EQ(Vyk::Test::ReadBytes(file), expected);
  EXPECT_EQ(t->Release(), 1);

  const std::string hand = m_dir.File("hand.dpv");
  // A box wider than the points, unlike the one saved above: Open has to accept it as it stands.
  Vyk::Test::WriteBytes(hand, HandMadeTriangleFile(-1, 11, 11, -1));
  IMoxsTriangles* in = NewTriangles();
  ASSERT_EQ(in->Open(hand.c_str()), 1);
  double p[3];
  for (const auto& q : points) {
    ASSERT_EQ(in->GetNextPoint(p), 1);
    EXPECT_EQ(std::vector<double>(p, p + 3), std::vector<double>(q, q + 3));
  }
  EXPECT_EQ(in->GetNextPoint(p), 0);
  double c[9];
  for (const int* tri : {first, second}) {
    ASSERT_EQ(in->GetNextTriangle(c), 1);
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(std::vector<double>(c + 3 * k, c + 3 * k + 3), std::vector<double>(points[tri[k]], points[tri[k]] + 3));
  }
  EXPECT_EQ(in->GetNextTriangle(c), 0);
  EXPECT_EQ(in->ResetIterator(), 1);
  EXPECT_EQ(in->GetNextTriangle(c), 1);
  EXPECT_EQ(in->Release(), 1);
}

TEST_F(IMoxsLibTest, TriangleObjectEdgeCases) {
  const std::string file = m_dir.File("box.dpv");
  IMoxsTriangles* t = NewTriangles();
  double p[3] = {1, 2, 3}, c[9];
  // Without a set nothing is stored or read.
  EXPECT_EQ(t->AddPoint(p), 0);
  // The corners are not filled in yet, which is fine here: without a set AddTriangle returns
  // before it reads them.
  EXPECT_EQ(t->AddTriangle(c), 0);
  EXPECT_EQ(t->GetNextPoint(p), 0);
  EXPECT_EQ(t->GetNextTriangle(c), 0);
  ASSERT_EQ(t->Create(file.c_str(), 0, 0, 10, 50, 0, 0, 20, 0), 1);
  // Null pointers change nothing.
  EXPECT_EQ(t->AddPoint(nullptr), 0);
  EXPECT_EQ(t->AddTriangle(nullptr), 0);
  EXPECT_EQ(t->AddTriangleByIndex(nullptr), 0);
  EXPECT_EQ(t->GetNextPoint(nullptr), 0);
  EXPECT_EQ(t->GetNextTriangle(nullptr), 0);
  // The same point three times: duplicates are kept, and the file's point count below relies on
  // it.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(t->AddPoint(p), 1);
  EXPECT_EQ(t->GetNextPoint(p), 0);  // the point counter counts the points added
  EXPECT_EQ(t->ResetPointIterator(), 1);
  EXPECT_EQ(t->GetNextPoint(p), 1);
  const double corners[9] = {0, 20, 1, 10, 20, 2, 5, 50, 3};
  // One coordinate that is not a number spoils the whole triangle; the count of 6 below shows that
  // its two good corners were not stored either.
  double bad[9] = {0, 20, 1, 10, 20, 2, 5, NAN, 3};
  EXPECT_EQ(t->AddTriangle(corners), 1);
  EXPECT_EQ(t->AddTriangle(bad), 0);
  EXPECT_EQ(t->Save(), 1);
  const Bytes b = Vyk::Test::ReadBytes(file);
  ASSERT_GE(b.size(), 54u);
  Bytes box;
  for (double v : {0.0, 50.0, 10.0, 20.0}) PutF64(box, v);  // minimum E, maximum N, maximum E, minimum N
  EXPECT_EQ(Bytes(b.begin() + 22, b.begin() + 54), box);
  EXPECT_EQ(U32At(b, 54), 6u);  // three points and the triangle's three corners
  // A second Create replaces the set.
  ASSERT_EQ(t->Create(file.c_str(), 0, 0, 0, 0, 0, 1, 1, 0), 1);
  EXPECT_EQ(t->ResetIterator(), 1);
  EXPECT_EQ(t->GetNextTriangle(c), 0);
  EXPECT_EQ(t->Release(), 1);
}

TEST_F(IMoxsLibTest, SaveFailureIsShownNamingTheFileAndOpenRefusesWhatIsNotOurs) {
  const std::string blocked = m_dir.File("blocked.dpv");
  std::filesystem::create_directory(blocked);
  IMoxsTriangles* t = NewTriangles();
  // Create merely remembers the name, so the folder in its place goes unnoticed until Save.
  ASSERT_EQ(t->Create(blocked.c_str(), 0, 0, 0, 0, 0, 1, 1, 0), 1);
  EXPECT_EQ(t->Save(), 0);
  // Unlike the grid's Release, which reports by its result alone, Save shows the message itself.
  ASSERT_EQ(m_ui.Messages().size(), 1u);
  EXPECT_NE(m_ui.Messages()[0].text.find("Error writing Mox quadtree-file"), std::string::npos);
  EXPECT_NE(m_ui.Messages()[0].text.find(blocked), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_directory(blocked));

  const std::string missing = m_dir.File("missing.dpv");
  EXPECT_EQ(t->Open(missing.c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists(missing));
  const std::string foreign = m_dir.File("foreign.dpv");
  Bytes other = HandMadeTriangleFile(0, 10, 10, 0);
  // Changes one byte of the signature and leaves the rest valid, so the refusal can come from
  // nothing else.
  other[0] = 'X';
  Vyk::Test::WriteBytes(foreign, other);
  EXPECT_EQ(t->Open(foreign.c_str()), 0);
  double p[3];
  EXPECT_EQ(t->ResetPointIterator(), 1);
  EXPECT_EQ(t->GetNextPoint(p), 0);  // an empty set is left

  // Every truncation and every byte flipped: opened whole or refused, never a crash.
  const Bytes good = HandMadeTriangleFile(0, 10, 10, 0);
  const std::string damaged = m_dir.File("damaged.dpv");
  // With `whole` false the file is a cut one and must be refused. With true it has its full length
  // but one changed byte, and either answer is accepted.
  auto tryOpen = [&](const Bytes& b, bool whole) {
    Vyk::Test::WriteBytes(damaged, b);
    const int opened = t->Open(damaged.c_str());
    if (!whole) {
      EXPECT_EQ(opened, 0);
    }
    double c[9];
    t->ResetIterator();
    t->ResetPointIterator();
    int n = 0;
    // Reads the triangles first and, once they are used up, the points. The undamaged file gives 2
    // + 4 = 6 reads, so 100 is ample for a walk that ends.
    while ((t->GetNextTriangle(c) || t->GetNextPoint(p)) && ++n < 100) {
    }
    EXPECT_LT(n, 100);
  };
  for (size_t cut = 0; cut < good.size(); ++cut) tryOpen(Bytes(good.begin(), good.begin() + cut), false);
  for (size_t at = 0; at < good.size(); ++at) {
    Bytes b = good;
    // Flips the top bit: in the highest byte of a count this adds 2^31, in an index it points far
    // outside the points, and in the last byte of a double it changes the sign.
    b[at] ^= 0x80;
    tryOpen(b, true);
  }
  EXPECT_EQ(t->Release(), 1);
}

}  // namespace
