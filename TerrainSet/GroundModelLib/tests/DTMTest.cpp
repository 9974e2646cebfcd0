// Depth coding, updating cells, coordinates, block walking, the changed-cell notification.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <functional>
#include <filesystem>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "DTM.h"
#include "ScopedLocale.h"
#include "TempFolder.h"
#include "TestNames.h"

namespace {

// Exercises the grid from the coding of one depth up to whole grids. The coder tests turn depths
// into 16-bit codes, where 0 means empty, and check each update mode. The grid tests then follow
// positions through rotation into cells, store and reopen files, walk the blocks and count change
// reports. Two kinds of position occur: grid coordinates counted in cells, and world coordinates
// that pass through origin, cell size and rotation first. They treat the strip just outside the
// first cell differently.
std::string Thrown(const std::function<void()>& f) {
  try {
    f();
  } catch (CMatrixException* e) {
    std::string text = e->GetTxt();
    e->Delete();
    return text;
  }
  return {};
}

// Returns the cell as SetDepth leaves it, so a refused depth gives back old.
unsigned short Code(const CGridPointManager<unsigned short>& coder, double depth, unsigned short old = 0,
                    CGPM::UPDATEMODE mode = CGPM::UPD_OVERWRITE, bool* ok = nullptr) {
  coder.SetDepth(depth, false, old, ok, mode);
  return old;
}

TEST(DepthCoder, DefaultAndExplicitCodings) {
  CGridPointManager<unsigned short> coder;
  // The default range of -256 to 256 over 65,536 codes makes an interval of 1/128. Here 0.01 x 128
  // = 1.28 gives code 1, while 255.99 gives 65534.72, which rounds to 65535.
  EXPECT_EQ(Code(coder, -255.99), 1);
  EXPECT_EQ(Code(coder, 0.0), 32768);
  EXPECT_EQ(Code(coder, 255.99), 65535);
  coder.SetMinMaxDepth(-10, 0, 0.01);
  EXPECT_EQ(Code(coder, -9.99), 1);
  // With an explicit interval the codes need not fill 16 bits: (0 + 10) / 0.01 = 1000 is the top
  // of this range.
  EXPECT_EQ(Code(coder, 0.0), 1000);
}

// One update of a cell: what it held, what is offered, and what must come out. changed and ok are
// separate answers: a minimum that keeps the smaller old value changes nothing, yet is no failure.
struct SModeCase {
  const char* name;
  unsigned short old;
  double depth;  // under min 0, max 65535, interval 1: the code is the depth
  CGPM::UPDATEMODE mode;
  unsigned short stored;
  bool changed;
  bool ok;
};

class DepthCoderModes : public ::testing::TestWithParam<SModeCase> {};

TEST_P(DepthCoderModes, StoresWhatTheModeSays) {
  const auto& c = GetParam();
  CGridPointManager<unsigned short> coder;
  // With minimum 0 and interval 1 a code equals its depth, so the table can be read directly in
  // codes.
  coder.SetMinMaxDepth(0, 65535, 1);
  unsigned short cell = c.old;
  bool ok = true;
  EXPECT_EQ(coder.SetDepth(c.depth, false, cell, &ok, c.mode), c.changed);
  EXPECT_EQ(cell, c.stored);
  EXPECT_EQ(ok, c.ok);
}

// An empty cell takes the first depth as it is; a plain minimum of 0 and 9 would leave it empty.
// The average of 3 and 6 is 4.5, stored as 4. Averaging two top codes needs a sum of 131070, more
// than 16 bits hold. A depth of 0.2 rounds to code 0, the empty mark, so it is refused rather than
// erasing the cell.
const SModeCase kModeCases[] = {
    {"EmptyTakesAnyUnderMinimum", 0, 9, CGPM::UPD_MINIMUM, 9, true, true},
    {"EmptyTakesAnyUnderAverage", 0, 9, CGPM::UPD_AVERAGE, 9, true, true},
    {"Overwrite", 5, 9, CGPM::UPD_OVERWRITE, 9, true, true},
    {"MinimumKeepsSmaller", 5, 9, CGPM::UPD_MINIMUM, 5, false, true},
    {"MaximumTakesLarger", 5, 9, CGPM::UPD_MAXIMUM, 9, true, true},
    {"AverageRoundsDown", 3, 6, CGPM::UPD_AVERAGE, 4, true, true},
    {"AverageOfTopCodes", 65535, 65535, CGPM::UPD_AVERAGE, 65535, false, true},
    {"UnknownModeChangesNothing", 5, 9, CGPM::UPDATEMODE(4), 5, false, true},
    {"CodeZeroLeavesTheCell", 5, 0.2, CGPM::UPD_OVERWRITE, 5, false, false},
    {"AboveMaxRefused", 5, 65535.5, CGPM::UPD_OVERWRITE, 5, false, false},
    {"BelowMinRefused", 5, -0.1, CGPM::UPD_OVERWRITE, 5, false, false},
    {"NaNRefused", 5, std::numeric_limits<double>::quiet_NaN(), CGPM::UPD_OVERWRITE, 5, false, false},
};
// GoogleTest accepts only letters, digits and underscores in these names, so the names in the
// table have no spaces.
INSTANTIATE_TEST_SUITE_P(Cases, DepthCoderModes, ::testing::ValuesIn(kModeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DepthCoder, CodesThatDoNotFitOrUnusableIntervalsCodeNothing) {
  CGridPointManager<unsigned short> coder;  // default: max 256 codes to 65,536
  bool ok = true;
  unsigned short cell = 7;
  // 256 lies on the maximum, but its code is 512 x 128 = 65536, one more than 16 bits hold; cut to
  // 16 bits it would be 0, an empty cell.
  EXPECT_FALSE(coder.SetDepth(256.0, false, cell, &ok, CGPM::UPD_OVERWRITE));
  EXPECT_EQ(cell, 7);
  EXPECT_FALSE(ok);
  // Zero is not among the unusable intervals: it asks for one derived from the range, as the file
  // round trip further down shows.
  for (double interval : {-1.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    SCOPED_TRACE(interval);
    coder.SetMinMaxDepth(0, 10, interval);
    // Reset on each pass, since the refusal before it left ok false.
    ok = true;
    cell = 0;
    EXPECT_FALSE(coder.SetDepth(5.0, false, cell, &ok, CGPM::UPD_OVERWRITE));
    EXPECT_EQ(cell, 0);
    EXPECT_FALSE(ok);
  }
}

TEST(FormatNumberTrimmed, TrimsZerosAndPointWhateverTheLocale) {
  for (const char* locale : {"C", "de_DE.UTF-8"}) {
    SCOPED_TRACE(locale);
    Vyk::Test::CScopedGlobalLocale scoped(locale);
    // Skipping leaves the whole test, but "C" comes first in the list and has been checked by
    // then.
    if (!scoped.Ok()) GTEST_SKIP() << scoped.Missing();
    // The C library's numbers too, which the program itself keeps at "C".
    std::setlocale(LC_NUMERIC, locale);
    std::string out;
    // Zeros go only from behind the decimal point, so 100 keeps its own. -0.0004 prints as -0.000
    // and keeps its sign when trimmed.
    const std::pair<double, const char*> cases[] = {{12.3, "12.3"}, {2.5, "2.5"}, {3.0, "3"}, {100.0, "100"},
                                                    {0.0, "0"},     {-0.0, "-0"}, {-0.0004, "-0"}};
    for (const auto& [value, want] : cases) {
      FormatNumberTrimmed(out, "%.3f", value);
      EXPECT_EQ(out, want) << value;
    }
    // The C locale is global to the process, so it is put back for the tests that follow.
    std::setlocale(LC_NUMERIC, "C");
  }
}

class Model : public ::testing::Test {
 protected:
  Vyk::Test::CTempFolder m_dir{"dtm"};
};

TEST_F(Model, UpdateWritesTheCellUnderThePositionOnly) {
  CDTM dtm(nullptr, Gridpt(0, 0, 0), 4ul, 3ul, 1.0, 1.0, 0.0, 0);
  dtm.SetMinMaxDepth(-10, 10, 0.01, 0);
  // Grid coordinates are cut toward zero, so -0.5 still lands in column 0 while -1 is outside. The
  // last case is 2^32 + 0.5, which would wrap round to row 0 if it were narrowed to 32 bits before
  // the range check.
  struct S {
    double x, y;
    bool ok;
  } cases[] = {{-0.5, 0, true},   {-1, 0, false},   {4, 0, false},   {3.99, 2.5, true},
               {0, -1, false},    {0, 3, false},    {NAN, 0, false}, {1e300, 0, false},
               {-1e300, 0, false}, {0, 4294967296.5, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    bool ok = true;
    dtm.Update(c.x, c.y, 1.5, &ok, CGPM::UPD_OVERWRITE);
    EXPECT_EQ(ok, c.ok);
  }
  double depth = 0;
  EXPECT_TRUE(dtm.GetDepthLocal(0, 0, depth));
  EXPECT_NEAR(depth, 1.5, 1e-9);
  EXPECT_TRUE(dtm.GetDepthLocal(3, 2, depth));
  // An empty cell answers false but sets the depth to the minimum, -10; a cell outside the grid
  // sets it to 0.
  EXPECT_FALSE(dtm.GetDepthLocal(1, 1, depth));
  EXPECT_DOUBLE_EQ(depth, -10);
  EXPECT_FALSE(dtm.GetDepthLocal(4, 0, depth));
  EXPECT_EQ(depth, 0);
}

// At 90 degrees the x axis points north and the y axis west. One column of 2 m therefore moves (1,
// 0) from N 2000 to 2002.
TEST_F(Model, RotationNinetyPutsGridPointOneZeroNorthOfTheOrigin) {
  CDTM dtm(nullptr, Gridpt(1000, 2000, 0), 10ul, 10ul, 2.0, 3.0, 90.0, 0);
  Gridpt p;
  dtm.xy2EN(1, 0, p);
  EXPECT_NEAR(p.x, 1000, 1e-9);
  EXPECT_NEAR(p.y, 2002, 1e-9);
  double x = 0, y = 0;
  dtm.EN2xy(p, x, y);
  EXPECT_NEAR(x, 1, 1e-9);
  EXPECT_NEAR(y, 0, 1e-9);
  Gridpt centre;
  EXPECT_EQ(dtm.xy2ENH(0.2, 0.2, centre), 0);  // empty, centre still given
  // The centre of cell (0, 0) is half a cell along both axes: half of 3 m to the west and half of
  // 2 m to the north.
  EXPECT_NEAR(centre.x, 1000 - 1.5, 1e-9);
  EXPECT_NEAR(centre.y, 2001, 1e-9);
}

// Positions near the grid's edges, in grid coordinates of a grid of 4 columns and 3 rows: the
// whole cell each lies in, or none (-1) for a position outside, however close it is.
struct SEdgeCase {
  const char* name;
  double x, y;
  // -1 marks a position outside the grid; the test looks at column alone to tell.
  int column, row;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of SEdgeCase; without
// it a failing case is printed as raw bytes.
void PrintTo(const SEdgeCase& c, std::ostream* os) { *os << c.name; }

class PositionToCell : public ::testing::TestWithParam<SEdgeCase> {};

// Sends one position through the conversions to a cell, the depth lookup and Add, which must agree
// on the cell. The position goes by way of world coordinates, so the rounding of the rotation is
// part of the test: a point on the left edge may come back a hair below 0 and still belongs to
// column 0, while a thousandth of a cell outside does not.
TEST_P(PositionToCell, LandsInTheCellThatHoldsItOrInNone) {
  const SEdgeCase& c = GetParam();
  const bool inside = c.column >= 0;
  // Gives each of the 12 cells its own depth, from 1 to 24, so a wrong neighbour shows. None is 0,
  // the depth reported outside the grid.
  const auto depthOf = [](unsigned long column, unsigned long row) { return 1.0 + double(column) + 10.0 * double(row); };
  for (double rotation : {0.0, 30.0, -90.0}) {
    SCOPED_TRACE("rotation " + std::to_string(rotation));
    CDTM full(nullptr, Gridpt(1000, 2000, 0), 4ul, 3ul, 2.0, 3.0, rotation, 0);
    full.SetMinMaxDepth(0, 100, 0.01, 0);
    for (unsigned long column = 0; column < 4; ++column)
      for (unsigned long row = 0; row < 3; ++row) {
        bool ok = true;
        full.Update(column + 0.5, row + 0.5, depthOf(column, row), &ok, CGPM::UPD_OVERWRITE);
        ASSERT_TRUE(ok);
      }
    Gridpt world;
    full.xy2EN(c.x, c.y, world);

    unsigned long column = 0, row = 0;
    full.EN2xy(world, column, row);
    if (inside) {
      EXPECT_EQ(column, static_cast<unsigned long>(c.column));
      EXPECT_EQ(row, static_cast<unsigned long>(c.row));
    } else {
      // One index out of range is enough: half a cell left of the grid, the row is still a valid
      // 1.
      EXPECT_TRUE(column >= 4 || row >= 3) << column << "," << row;
    }

    // Starts at a value no cell holds, so the 0 expected outside must have been written by the
    // call.
    double depth = -1;
    EXPECT_EQ(full.GetDepth(world, depth, CDTM::INTERPOLATION_NONE), inside);
    EXPECT_NEAR(depth, inside ? depthOf(c.column, c.row) : 0.0, 1e-9);

    Gridpt centre;
    EXPECT_EQ(full.xy2ENH(c.x, c.y, centre), inside ? 1 : 0);
    if (inside) {
      EXPECT_NEAR(centre.z, -depthOf(c.column, c.row), 1e-9);
    }

    // Adding the point writes that cell and no other, or nothing at all.
    CDTM empty(nullptr, Gridpt(1000, 2000, 0), 4ul, 3ul, 2.0, 3.0, rotation, 0);
    empty.SetMinMaxDepth(0, 100, 0.01, 0);
    bool ok = true;
    // z is a height, so -42 is stored as depth 42, inside the coding range of 0 to 100.
    world.z = -42.0;
    empty.Add(world, &ok, CGPM::UPD_OVERWRITE);
    EXPECT_EQ(ok, inside);
    for (unsigned long x = 0; x < 4; ++x)
      for (unsigned long y = 0; y < 3; ++y) {
        const bool written = empty.GetDepthLocal(x, y, depth);
        EXPECT_EQ(written, inside && x == static_cast<unsigned long>(c.column) && y == static_cast<unsigned long>(c.row))
            << "cell " << x << "," << y;
      }
  }
}

// The cases come in pairs around the limits: on an edge or just inside, and just beyond it. The
// positions left of or below the grid guard against cutting toward zero, which would put -0.5 into
// the first cell.
const SEdgeCase kEdgeCases[] = {
    {"inside the first cell", 0.5, 0.5, 0, 0},
    {"on the left edge", 0.0, 1.5, 0, 1},
    {"on the lower edge", 2.5, 0.0, 2, 0},
    {"on the far corner of the last cell", 3.99, 2.99, 3, 2},
    {"half a cell left", -0.5, 1.5, -1, -1},
    {"a thousandth of a cell left", -0.001, 1.5, -1, -1},
    {"half a cell below", 1.5, -0.5, -1, -1},
    {"left of and below the first cell", -0.25, -0.25, -1, -1},
    {"a cell and a half left", -1.5, 1.5, -1, -1},
    {"a thousandth of a cell right of the grid", 4.001, 1.5, -1, -1},
    {"a thousandth of a cell above the grid", 1.5, 3.001, -1, -1},
};
INSTANTIATE_TEST_SUITE_P(Cases, PositionToCell, ::testing::ValuesIn(kEdgeCases), Vyk::Test::NameOfCase());

TEST_F(Model, AddStoresMinusHeight) {
  CDTM dtm(nullptr, Gridpt(0, 0, 0), 4ul, 4ul, 1.0, 1.0, 0.0, 0);
  bool ok = true;
  dtm.Add(Gridpt(2.5, 1.5, -12.3), &ok, CGPM::UPD_OVERWRITE);
  Gridpt p;
  ASSERT_EQ(dtm.xy2ENH(2.5, 1.5, p), 1);
  // Under the default coding 12.3 becomes code 34342, which reads back as 12.296875. The error of
  // about 0.003 stays below half an interval, 1/256.
  EXPECT_NEAR(p.z, -12.3, 0.005);
  EXPECT_TRUE(ok);
}

TEST_F(Model, WidthAndHeightGiveColumnsAndRowsRoundedUp) {
  // Doubles here select the constructor that takes a width and a height; the ul suffixes elsewhere
  // select the one that takes counts. 10 / 3 gives 4 columns and 10 / 4 gives 3 rows.
  CDTM dtm(nullptr, Gridpt(0, 0, 0), 10.0, 10.0, 3.0, 4.0, 0.0);
  Gridpt o;
  unsigned long c = 0, r = 0;
  double sx, sy, rot;
  dtm.GetSizes(o, c, r, sx, sy, rot);
  EXPECT_EQ(c, 4u);
  EXPECT_EQ(r, 3u);
}

TEST_F(Model, InvalidSizesTouchNoFile) {
  const std::string file = m_dir.File("old.mtr");
  // Three bytes that are no grid stand in for a user's old file. The sizes must be checked before
  // the file is opened for writing, or a bad call would destroy it.
  Vyk::Test::WriteBytes(file, {1, 2, 3});
  struct S {
    const char* name;
    unsigned long c, r;
    double sx, sy;
  } cases[] = {{"no columns", 0, 5, 1, 1},  {"no rows", 5, 0, 1, 1},         {"zero cell", 5, 5, 0, 1},
               {"negative", 5, 5, 1, -2}, {"NaN", 5, 5, NAN, 1},           {"infinite", 5, 5, 1, INFINITY}};
  for (const auto& c : cases) {
    for (int compressed : {0, 1}) {
      SCOPED_TRACE(std::string(c.name) + (compressed ? " compressed" : " plain"));
      const std::string text = Thrown([&] { CDTM dtm(file.c_str(), Gridpt(0, 0, 0), c.c, c.r, c.sx, c.sy, 0, compressed); });
      EXPECT_NE(text.find("Invalid DTM size"), std::string::npos) << text;
      EXPECT_EQ(Vyk::Test::ReadBytes(file), (std::vector<uint8_t>{1, 2, 3}));
    }
  }
}

TEST_F(Model, PlainGridRoundTripsThroughItsFileAndFlushesOnlyWhenChanged) {
  const std::string file = m_dir.File("plain.mtr");
  {
    CDTM dtm(file.c_str(), Gridpt(500, 600, 0), 70ul, 5ul, 0.5, 0.25, 30.0, 0);
    // An interval of 0 is replaced by the range divided by 65,536, here 10 / 65536, which is
    // checked after reopening.
    dtm.SetMinMaxDepth(-5, 5, 0, 0);
    bool ok = true;
    // Column 65 lies beyond the first 64 columns, so the file must also keep the second block in
    // its place.
    dtm.Update(65.2, 4.9, 1.25, &ok, CGPM::UPD_OVERWRITE);
    EXPECT_EQ(dtm.FlushViewOfFile(), 1);
    // Nothing has changed since the flush before, so there is nothing to write.
    EXPECT_EQ(dtm.FlushViewOfFile(), 0);
  }
  CDTM back(file.c_str());
  double depth = 0;
  EXPECT_TRUE(back.GetDepthLocal(65, 4, depth));
  EXPECT_NEAR(depth, 1.25, 10.0 / 65536);
  double mn, mx, iv;
  back.Coder().GetMinMaxDepth(mn, mx, iv);
  EXPECT_DOUBLE_EQ(iv, 10.0 / 65536);
  EXPECT_DOUBLE_EQ(back.GetOrigin().x, 500);
}

TEST_F(Model, OpeningAMissingNameFailsNamingIt) {
  const std::string file = m_dir.File("none.mtr");
  const std::string text = Thrown([&] { CDTM dtm(file.c_str()); });
  EXPECT_NE(text.find("CreateFile error"), std::string::npos) << text;
  EXPECT_NE(text.find(file), std::string::npos) << text;
  // Opening by name alone must not leave an empty file behind.
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(Model, GetCellNextWalksBlocksColumnOuter) {
  CDTM dtm(nullptr, Gridpt(0, 0, 0), 130ul, 64ul, 1.0, 1.0, 0.0, 0);
  int bx = 0, by = 0, w = 0, h = 0;
  unsigned short* cells = nullptr;
  int* modified = nullptr;
  std::vector<int> widths;
  // The call itself moves bx and by on to the next block, so the loop only has to start them at 0.
  // 130 columns split into blocks of 64, 64 and 2.
  while (dtm.GetCellNext(bx, by, w, h, cells, modified)) {
    widths.push_back(w);
    EXPECT_EQ(h, 64);
    EXPECT_EQ(*modified, 0);
  }
  EXPECT_EQ(widths, (std::vector<int>{64, 64, 2}));
  bool ok = true;
  dtm.Update(129, 0, 1.0, &ok, CGPM::UPD_OVERWRITE);
  // The first walk ran the counters to the end, so they have to be reset for a second one.
  bx = by = 0;
  std::vector<int> flags;
  while (dtm.GetCellNext(bx, by, w, h, cells, modified)) flags.push_back(*modified);
  // Column 129 is in block 129 / 64 = 2, so only the third flag is set.
  EXPECT_EQ(flags, (std::vector<int>{0, 0, 1}));
}

// Collects the reported positions; answer is what the callback returns: 1 accepts the report, 0
// has the same virtual cell reported again at its next update.
struct SCalls {
  std::vector<Gridpt> positions;
  int answer = 1;
};
int Record(const Gridpt& p, unsigned short, unsigned short, int, CGPM::UPDATEMODE, void* user) {
  auto* calls = static_cast<SCalls*>(user);
  calls->positions.push_back(p);
  return calls->answer;
}

TEST_F(Model, ChangedCellsAreReportedOncePerVirtualCell) {
  CDTM dtm(nullptr, Gridpt(100, 200, 0), 8ul, 8ul, 1.0, 1.0, 0.0, 0);
  SCalls calls;
  dtm.SetVirtualCellSizeX(4);
  dtm.SetVirtualCellSizeY(4);
  dtm.SetMatrixCellChangedCB(&Record, &calls);
  bool ok = true;
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 4; ++y) dtm.Update(x, y, 1.0, &ok, CGPM::UPD_OVERWRITE);
  // All 16 updates fall into one virtual cell of 4 x 4, reported once by its centre: 100 + 2 and
  // 200 + 2.
  ASSERT_EQ(calls.positions.size(), 1u);
  EXPECT_DOUBLE_EQ(calls.positions[0].x, 102);
  EXPECT_DOUBLE_EQ(calls.positions[0].y, 202);
  calls.answer = 0;  // refused reports are asked again
  dtm.Update(5, 5, 1.0, &ok, CGPM::UPD_OVERWRITE);
  // Same virtual cell as the update before it. As the first report was answered with 0, this one
  // is reported too, making 1 + 2 = 3.
  dtm.Update(5, 6, 1.0, &ok, CGPM::UPD_OVERWRITE);
  EXPECT_EQ(calls.positions.size(), 3u);
  // Setting the callback again forgets which virtual cells were accepted, so the one around (0, 0)
  // can be reported a second time.
  dtm.SetMatrixCellChangedCB(&Record, &calls);  // a new dictionary
  calls.answer = 1;
  dtm.Update(0, 0, 1.0, &ok, CGPM::UPD_OVERWRITE);  // unchanged cell still reported
  EXPECT_EQ(calls.positions.size(), 4u);
}

}  // namespace
