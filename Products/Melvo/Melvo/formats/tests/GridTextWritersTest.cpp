// The gridded-points text writer and the cube text writer: bytes of each encoding laid out by
// hand, the line patterns, the hypothesis files and files that cannot be created.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "CubeAsciiWriter.h"
#include "GridXWriter.h"
#include "TempFolder.h"

using namespace Vyk::Melvo::Imports;
using Vyk::Test::CTempFolder;

namespace {

// The tests drive the two text writers into a fresh temporary folder and compare the finished
// files with bytes or text built independently of the writers. Where an encoding matters, the
// expected file is assembled from a byte-order mark followed by the text in that encoding;
// elsewhere the file is read back as plain text. Rows are written first and the targets appear
// only after Close or Commit, so the checks that a file is absent depend on the order of calls.
// The failure tests use a path below a folder that does not exist.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) { return std::vector<uint8_t>(values.begin(), values.end()); }

std::vector<uint8_t> Append(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Each byte of an ASCII text as a 16-bit unit in the given order.
std::vector<uint8_t> Units(const std::string& text, bool bigEndian) {
  // The letter A (41) becomes 00 41 in big-endian order and 41 00 in little-endian order. Bytes
  // are widened one by one, so a multi-byte UTF-8 character would come out as several units;
  // callers must pass ASCII only.
  std::vector<uint8_t> out;
  for (unsigned char c : text) {
    if (bigEndian) out.push_back(0);
    out.push_back(c);
    if (!bigEndian) out.push_back(0);
  }
  return out;
}

std::vector<uint8_t> Plain(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

}  // namespace

TEST(GridAsciiWriter, WritesEachEncodingAndSeparatorByteForByte) {
  const std::string comma = "1.000,2.000,3.000\r\n";
  struct sCase {
    int encoding, separator;
    std::vector<uint8_t> expected;
  } cases[] = {
      {0, 0, Plain(comma)},
      {1, 0, Append(Bytes({0xFE, 0xFF}), Units(comma, true))},
      {2, 0, Append(Bytes({0xFF, 0xFE}), Units(comma, false))},
      {3, 0, Append(Bytes({0xEF, 0xBB, 0xBF}), Plain(comma))},
      {0, 1, Plain("1.000\t2.000\t3.000\r\n")},
      {0, 2, Plain("1.000 2.000 3.000\r\n")},
  };
  CTempFolder folder;
  for (const sCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "encoding " << c.encoding << " separator " << c.separator);
    // Encoding and separator are part of the name so that no case finds the file of an earlier
    // one. The check below that the target does not exist yet relies on this.
    const std::string path = folder.File("points" + std::to_string(c.encoding) + std::to_string(c.separator) + ".pts");
    GriddedPointsSettings settings;
    settings.encoding = c.encoding;
    settings.separator = c.separator;
    CGridAsciiWriter writer;
    ASSERT_TRUE(writer.Open(path, settings));
    EXPECT_TRUE(writer.Write(1.0, 2.0, 3.0));
    // Nothing reaches the target before Close.
    EXPECT_FALSE(std::filesystem::exists(path));
    ASSERT_TRUE(writer.Close());
    EXPECT_EQ(Vyk::Test::ReadBytes(path), c.expected);
  }
}

TEST(GridAsciiWriter, SixteenBitLinesCarryUtf16AndLongLinesWhole) {
  CTempFolder folder;
  const std::string path = folder.File("meta.pts");
  GriddedPointsSettings settings;
  settings.encoding = 2;
  CGridAsciiWriter writer;
  ASSERT_TRUE(writer.Open(path, settings));
  // "#[Vessel]Nær" with a two-byte UTF-8 character: one UTF-16 unit (E6 00).
  ASSERT_TRUE(writer.WriteLine("#[V]N\xC3\xA6r\r\n"));
  // With its line end this makes 1202 units, or 2404 bytes in the file, so a line cut or split at
  // a smaller buffer size would show in the comparison.
  const std::string longLine = std::string(1200, 'x') + "\r\n";
  ASSERT_TRUE(writer.WriteLine(longLine));
  ASSERT_TRUE(writer.Close());
  // The expected bytes are joined in pieces because Units would turn the two UTF-8 bytes C3 A6
  // into two units, while the writer has to decode them into one. The byte-order mark comes once,
  // before the first line.
  std::vector<uint8_t> expected = Append(Bytes({0xFF, 0xFE}), Units("#[V]N", false));
  expected = Append(expected, Bytes({0xE6, 0x00}));
  expected = Append(expected, Units("r\r\n", false));
  expected = Append(expected, Units(longLine, false));
  EXPECT_EQ(Vyk::Test::ReadBytes(path), expected);
}

TEST(GridAsciiWriter, AFileThatCannotBeCreatedIsNamed) {
  CTempFolder folder;
  const std::string path = folder.File("missing/points.pts");
  CGridAsciiWriter writer;
  // This writer reports the missing folder as early as Open, unlike the cube writer, whose Begin
  // succeeds and whose first WriteNode fails.
  EXPECT_FALSE(writer.Open(path, GriddedPointsSettings{}));
  EXPECT_NE(writer.Error().find(path), std::string::npos) << writer.Error();
}

TEST(CubeAsciiWriter, WritesTheEstimateAndHypothesisFilesByTheirPatterns) {
  CTempFolder folder;
  const std::string path = folder.File("survey.cpts");
  CCubeAsciiWriter writer(0, 0);
  writer.SetFile(path);
  ASSERT_TRUE(writer.Begin(CRealRectPosUp(0, 10, 10, 0), true));
  const double depths[] = {-8.5, -9.25, -7.1};
  const double uncertainties[] = {0.1, 0.2, 0.3};
  const int counts[] = {12, 3, 1};
  ASSERT_TRUE(writer.WriteNode(100.5, 200.25, -8.5, 0.25, 0.1, 12));
  // Two hypotheses are offered, so the third entry of the arrays gets no file. The position is not
  // passed here: the rows take it from the WriteNode call just before, which makes that order
  // necessary.
  ASSERT_TRUE(writer.WriteHypotheses(2, 0, depths, uncertainties, counts));
  // A node whose chosen hypothesis is the third of the list: it goes to file 0, the first to 1.
  ASSERT_TRUE(writer.WriteNode(101.5, 200.25, -7.1, 1.5, 0.3, 1));
  // The chosen index 2 lies outside the two offered entries but inside the arrays. File 0
  // therefore gets -7.1 and file 1 gets -8.5, while -9.25 has no place left and is not written for
  // this node.
  ASSERT_TRUE(writer.WriteHypotheses(2, 2, depths, uncertainties, counts));
  ASSERT_TRUE(writer.End());
  EXPECT_FALSE(std::filesystem::exists(path));  // until the run is committed
  ASSERT_TRUE(writer.Commit());

  // The estimate row gives the depth four decimals and carries the extra fourth value. The
  // hypothesis rows below give the depth two decimals and leave that value out.
  EXPECT_EQ(Vyk::Test::ReadText(path),
            "100.50,200.25,-8.5000,0.2500,0.1000,12\r\n"
            "101.50,200.25,-7.1000,1.5000,0.3000,1\r\n");
  EXPECT_EQ(Vyk::Test::ReadText(folder.File("survey-hyp000.cpts")),
            "100.50,200.25,-8.50,0.1000,12\r\n"
            "101.50,200.25,-7.10,0.3000,1\r\n");
  EXPECT_EQ(Vyk::Test::ReadText(folder.File("survey-hyp001.cpts")),
            "100.50,200.25,-9.25,0.2000,3\r\n"
            "101.50,200.25,-8.50,0.1000,12\r\n");
  EXPECT_FALSE(std::filesystem::exists(folder.File("survey-hyp002.cpts")));
  // The estimate file and the two hypothesis files.
  EXPECT_EQ(writer.Files().size(), 3u);
}

TEST(CubeAsciiWriter, AChosenIndexBeyondTheOfferedOnesNeverMakesFilesBeyondThem) {
  CTempFolder folder;
  CCubeAsciiWriter writer(1, 1);  // big endian, TAB
  writer.SetFile(folder.File("s.txt"));
  const double depths[] = {-1, -2, -3, -4};
  const double uncertainties[] = {0.5, 0.5, 0.5, 0.5};
  const int counts[] = {1, 2, 3, 4};
  ASSERT_TRUE(writer.Begin(CRealRectPosUp(), true));
  ASSERT_TRUE(writer.WriteNode(1, 2, -4, 0, 0.5, 4));
  // The arrays must reach as far as the chosen index 3 although only two are offered. The chosen
  // -4 goes to file 0 and -1 to file 1; -2 and -3 are dropped instead of opening files 2 and 3.
  ASSERT_TRUE(writer.WriteHypotheses(2, 3, depths, uncertainties, counts));
  ASSERT_TRUE(writer.Commit());
  EXPECT_EQ(Vyk::Test::ReadBytes(folder.File("s-hyp000.txt")),
            Append(Bytes({0xFE, 0xFF}), Units("1.00\t2.00\t-4.00\t0.5000\t4\r\n", true)));
  EXPECT_EQ(Vyk::Test::ReadBytes(folder.File("s-hyp001.txt")),
            Append(Bytes({0xFE, 0xFF}), Units("1.00\t2.00\t-1.00\t0.5000\t1\r\n", true)));
  EXPECT_FALSE(std::filesystem::exists(folder.File("s-hyp002.txt")));
  EXPECT_FALSE(std::filesystem::exists(folder.File("s-hyp003.txt")));
}

TEST(CubeAsciiWriter, AnEstimateFileThatCannotBeCreatedFailsTheNodeNamingIt) {
  CTempFolder folder;
  const std::string path = folder.File("none/s.cpts");
  CCubeAsciiWriter writer(0, 0);
  writer.SetFile(path);
  ASSERT_TRUE(writer.Begin(CRealRectPosUp(), false));
  // The estimate file is first needed here, so a bad path surfaces at the first node and not in
  // Begin.
  EXPECT_FALSE(writer.WriteNode(1, 2, -4, 0, 0.5, 4));
  EXPECT_NE(writer.Error().find(path), std::string::npos) << writer.Error();
}

TEST(CubeAsciiWriter, DiscardLeavesExistingTargetsAsTheyWere) {
  CTempFolder folder;
  const std::string path = folder.File("s.cpts");
  Vyk::Test::WriteText(path, "old\r\n");
  {
    // The inner scope destroys the writer before the checks, so they also cover what its
    // destructor does after Discard.
    CCubeAsciiWriter writer(0, 0);
    writer.SetFile(path);
    ASSERT_TRUE(writer.Begin(CRealRectPosUp(), false));
    ASSERT_TRUE(writer.WriteNode(1, 2, -4, 0, 0.5, 4));
    writer.Discard();
  }
  EXPECT_EQ(Vyk::Test::ReadText(path), "old\r\n");
  // The single entry is the old target, which shows that no temporary file stayed beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

TEST(GridAsciiWriter, NumbersReadAsPrintfWritesThem) {
  // Ties of the binary values, negative zero, large and tiny values, infinities.
  const double values[] = {0.0, -0.0, 0.0005, 0.0015, 2.0625, -2.0625, 1e-300, -0.0004, 123456789.125,
                           6000000.4995, 1e15 + 0.5, 1.7976931348623157e308, -HUGE_VAL};
  CTempFolder folder;
  const std::string path = folder.File("n.pts");
  CGridAsciiWriter writer;
  ASSERT_TRUE(writer.Open(path, GriddedPointsSettings{}));
  std::string expected;
  for (const double v : values) {
    ASSERT_TRUE(writer.Write(v, -v, v / 3));
    // The largest double has 309 digits before the point. Three such numbers with signs, decimals
    // and separators need fewer than 950 characters, so the line is not cut.
    std::vector<char> line(1024);
    // The expected text comes from the C library itself, so ties follow its rounding. 2.0625 is
    // exact in binary and lies midway between 2.062 and 2.063; rounding to even gives 2.062, where
    // adding a half and truncating would give 2.063. The sign of -0.0004 survives as -0.000.
    std::snprintf(line.data(), line.size(), "%.3lf,%.3lf,%.3lf\r\n", v, -v, v / 3);
    expected += line.data();
  }
  ASSERT_TRUE(writer.Close());
  EXPECT_EQ(Vyk::Test::ReadText(path), expected);
}
