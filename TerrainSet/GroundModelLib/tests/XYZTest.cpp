// XYZ point files: line scanning, the extent pass and the fill pass.
#include <gtest/gtest.h>

#include "GridFixture.h"
#include "TempFolder.h"
#include "TestNames.h"
#include "UserInterface.h"
#include "XYZfile.h"

using namespace GridTest;

namespace {

// One line and what scanning it should give; the three numbers count only when the line is
// accepted.
struct SLineCase {
  const char* name;
  const char* line;
  bool accepted;
  double x, y, z;
};

// GoogleTest picks this up when it prints a parameter and would otherwise show the bytes of the
// struct.
void PrintTo(const SLineCase& c, std::ostream* os) { *os << c.name; }

class XyzLine : public ::testing::TestWithParam<SLineCase> {};

TEST_P(XyzLine, Scans) {
  const auto& c = GetParam();
  double x = 0, y = 0, z = 0;
  EXPECT_EQ(CXYZfile::ScanLine(c.line, x, y, z), c.accepted);
  if (c.accepted) {
    // Exact comparison is intended: the numbers are read from the same decimal texts as the
    // literals in the table.
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(z, c.z);
  }
}

// A line is accepted when three numbers can be read from its start, whatever follows them. Letters
// directly behind a number are tolerated, as in "5m", but a token that begins with anything else
// rejects the line, and so does a value too large for a double.
const SLineCase kLines[] = {
    {"spaces", "100.5 200.25 -3.2", true, 100.5, 200.25, -3.2},
    {"commas", "100.5,200.25,-3.2", true, 100.5, 200.25, -3.2},
    {"tabs", "100.5\t200.25\t-3.2\n", true, 100.5, 200.25, -3.2},
    {"mixed and padded", "  100.5 ,\t200.25 ,  -3.2  extra 7", true, 100.5, 200.25, -3.2},
    {"exponent", "1e3 2E1 +4", true, 1000, 20, 4},
    {"trailing text after a number", "5m 6m 7m", true, 5, 6, 7},
    {"header of words", "Easting Northing Depth", false, 0, 0, 0},
    {"first token a letter", "E1000 2000 3", false, 0, 0, 0},
    {"only two numbers", "1 2", false, 0, 0, 0},
    {"comment mark", "# 1 2 3", false, 0, 0, 0},
    {"number then a mark", "1 2 #", false, 0, 0, 0},
    {"blank", "", false, 0, 0, 0},
    {"overflow", "1 2 1e999", false, 0, 0, 0},
};
INSTANTIATE_TEST_SUITE_P(Lines, XyzLine, ::testing::ValuesIn(kLines), Vyk::Test::NameOfCase());

class XyzFile : public ::testing::Test {
 protected:
  Vyk::Test::CTempFolder m_dir{"xyzfile"};
  // Writes the text byte for byte, so the line ends stay as given. The name is fixed: a second
  // call in the same test replaces the first file.
  std::string Write(const std::string& text) {
    const std::string file = m_dir.File("points.xyz");
    Vyk::Test::WriteBytes(file, std::vector<uint8_t>(text.begin(), text.end()));
    return file;
  }
};

TEST_F(XyzFile, PrescanAndFillAgree) {
  // Three points among lines to be passed over: a header, a blank line and a last line with two
  // numbers. The points differ in separator and line end.
  const std::string file = Write("X Y Z\n1.5 2.5 -3.25\r\n4.5,0.5,-1.0\n\n2.5\t3.5\t-2\n1 2\n");
  CXYZfile xyz(file.c_str());
  ASSERT_TRUE(xyz.Prescan());
  EXPECT_EQ(xyz.minX, 1.5);
  EXPECT_EQ(xyz.maxX, 4.5);
  EXPECT_EQ(xyz.minY, 0.5);
  EXPECT_EQ(xyz.maxY, 3.5);
  // Depth is the negated z, so the largest z, -1.0, gives the smallest depth.
  EXPECT_EQ(xyz.minDepth, 1.0);
  EXPECT_EQ(xyz.maxDepth, 3.25);
  auto g = Scratch(5, 5);
  ASSERT_TRUE(xyz.FillCDTM(g.get(), CGPM::UPD_OVERWRITE));
  double d = 0;
  // The point 1.5, 2.5 falls into column 1, row 2, as the cells are 1 m wide.
  ASSERT_TRUE(g->GetDepthLocal(1, 2, d));
  EXPECT_NEAR(d, 3.25, 1e-9);
  ASSERT_TRUE(g->GetDepthLocal(4, 0, d));
  EXPECT_NEAR(d, 1.0, 1e-9);
  ASSERT_TRUE(g->GetDepthLocal(2, 3, d));
  EXPECT_NEAR(d, 2.0, 1e-9);
  // Scale and offset: E = 2x + 1, depth = -z·1 + 0.5.
  xyz.scaleX = 2;
  xyz.offsetX = 1;
  xyz.offsetZ = 0.5;
  // The point 4.5, 0.5 moves to E = 2 x 4.5 + 1 = 10, which needs more than the 5 columns used
  // before. Its depth is 1.0 + 0.5 = 1.5.
  auto h = Scratch(12, 5);
  ASSERT_TRUE(xyz.FillCDTM(h.get(), CGPM::UPD_OVERWRITE));
  ASSERT_TRUE(h->GetDepthLocal(10, 0, d));
  EXPECT_NEAR(d, 1.5, 1e-9);
}

TEST_F(XyzFile, LongLinesAreReadWholeNotCutIntoPhantomPoints) {
  // 300 characters: the first three numbers, then padding that holds more numbers at the
  // 254-character boundary.
  std::string line = "1.5 1.5 -2";
  while (line.size() < 250) line += " 0";
  line += " 3.5 3.5 -9 9 9";
  const std::string file = Write(line + "\n");
  auto g = Scratch(5, 5);
  CXYZfile xyz(file.c_str());
  ASSERT_TRUE(xyz.FillCDTM(g.get(), CGPM::UPD_OVERWRITE));
  double d = 0;
  EXPECT_TRUE(g->GetDepthLocal(1, 1, d));
  // Numbers behind the third belong to no point, so this cell has to stay empty.
  EXPECT_FALSE(g->GetDepthLocal(3, 3, d));
}

TEST_F(XyzFile, MissingFileAndCancel) {
  CXYZfile missing(m_dir.File("none.xyz").c_str());
  EXPECT_FALSE(missing.Prescan());
  auto g = Scratch(2, 2);
  EXPECT_FALSE(missing.FillCDTM(g.get(), CGPM::UPD_OVERWRITE));
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "0.5 0.5 -1\n";
  const std::string file = Write(text);
  Vyk::Ui::CRecordingUserInterface sink;
  Vyk::Ui::CScopedUserInterface scope(sink);
  sink.CancelAfter(2);
  CXYZfile xyz(file.c_str());
  // A cancelled prescan fails because its limits would cover only the part already read.
  EXPECT_FALSE(xyz.Prescan());
  sink.Clear();
  // The cancel is armed anew for the fill. Unlike the missing file above, a cancel here still
  // counts as success.
  sink.CancelAfter(2);
  EXPECT_TRUE(xyz.FillCDTM(g.get(), CGPM::UPD_OVERWRITE));  // a cancelled fill keeps its points
}

}  // namespace
