// Colour maps: segments and colours, the value mapping, and the ".clr" and ".xml" readers with
// hand-made files, locales and a sweep of corrupt files.

#include <gtest/gtest.h>

#include <filesystem>
#include <locale>
#include <random>
#include <string>
#include <vector>

#include "ColorMapFile.h"
#include "ColorTestSupport.h"
#include "ColorValueMapping.h"
#include "GridManager.h"
#include "Logging.h"
#include "TempFolder.h"

using Vyk::colormap::colormap;
using Vyk::colormap::colormapfile;
using Vyk::colormap::colorvaluemapping;
using Vyk::colormap::RGB;
using Vyk::colormap::segment;

namespace {

using namespace ColorTest;

class ColorMapFiles : public ::testing::Test {
 protected:
  // Writes the text as a file of that name and reads it into map.
  bool Load(const std::string& name, const std::string& text) {
    const std::string path = folder.File(name);
    Vyk::Test::WriteText(path, text);
    colormapfile file(map);
    const bool ok = file.Load(path);
    error = file.Error();
    return ok;
  }

  Vyk::Test::CTempFolder folder{"colormap"};
  colormap map;
  std::string error;
};

TEST(ColorMap, ColourOfAValueTruncatesEachComponent) {
  colormap map;
  map.AddSegment(Segment(10, kBlue, 0, kRed));  // given upside down: values and colours exchange
  ASSERT_EQ(map.Segments().size(), 1u);
  EXPECT_EQ(map.Segments()[0].fromValue, 0);
  EXPECT_EQ(map.Segments()[0].fromColor, kRed);
  EXPECT_EQ(map.Segments()[0].toColor, kBlue);
  struct Case {
    double value;
    RGB expected;
  };
  // At 5: red 255 + trunc(-255 * 0.5) = 128, blue trunc(127.5) = 127. At 0.1: red 255 +
  // trunc(-2.55) = 253, blue trunc(2.55) = 2.
  for (const Case& c : {Case{0, kRed}, Case{10, kBlue}, Case{5, {128, 0, 127}}, Case{0.1, {253, 0, 2}}}) {
    SCOPED_TRACE(c.value);
    RGB color;
    ASSERT_TRUE(map.GetColor(c.value, color));
    EXPECT_EQ(color, c.expected);
  }
  RGB untouched{1, 2, 3};
  EXPECT_FALSE(map.GetColor(10.0001, untouched));
  EXPECT_FALSE(map.GetColor(-0.0001, untouched));
  EXPECT_EQ(untouched, (RGB{1, 2, 3}));
  // A segment of one value takes its from colour.
  colormap point;
  point.AddSegment(Segment(3, kGreen, 3, kBlue));
  RGB color;
  ASSERT_TRUE(point.GetColor(3, color));
  EXPECT_EQ(color, kGreen);
}

TEST(ColorMap, RangeSlopesAndTheReversedCopy) {
  colormap map;
  double low = -7, high = 7;
  map.GetRange(low, high);
  EXPECT_EQ(low, -7);  // an empty map leaves both as they were
  EXPECT_EQ(high, 7);
  map.AddSegment(Segment(0, kRed, 10, kGreen));
  map.AddSegment(Segment(10, kGreen, 30, kBlue));
  map.ComputeSlopes();
  map.GetRange(low, high);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 30);
  EXPECT_DOUBLE_EQ(map.Segments()[0].redSlope, -25.5);
  EXPECT_DOUBLE_EQ(map.Segments()[1].blueSlope, 12.75);

  map.SetVersion(7);
  const colormap reversed = map.Reversed();
  EXPECT_EQ(reversed.Version(), 7);
  ASSERT_EQ(reversed.Segments().size(), 2u);
  // Same values; segment 0 takes segment 1's colours turned round, and the other way.
  EXPECT_EQ(reversed.Segments()[0].fromValue, 0);
  EXPECT_EQ(reversed.Segments()[0].toValue, 10);
  EXPECT_EQ(reversed.Segments()[0].fromColor, kBlue);
  EXPECT_EQ(reversed.Segments()[0].toColor, kGreen);
  EXPECT_EQ(reversed.Segments()[1].fromColor, kGreen);
  EXPECT_EQ(reversed.Segments()[1].toColor, kRed);
  EXPECT_DOUBLE_EQ(reversed.Segments()[1].redSlope, 12.75);
  RGB color;
  ASSERT_TRUE(reversed.GetColor(30, color));
  EXPECT_EQ(color, kRed);
  EXPECT_EQ(reversed.Reversed(), map);
}

TEST(ColorValueMapping, StretchesTheMapOverTheValues) {
  colormap map;
  map.AddSegment(Segment(0, kRed, 100, kBlue));
  colorvaluemapping mapping(map);
  double out = -1;
  // Disabled: values pass unchanged.
  ASSERT_TRUE(mapping.ToMap(-12.5, out));
  EXPECT_EQ(out, -12.5);
  mapping.SetEnabled(true);
  EXPECT_FALSE(mapping.ToMap(1, out));  // no value range yet
  mapping.SetValueRange(-20, -10);
  EXPECT_DOUBLE_EQ(mapping.Factor(), 10.0);  // map span 100 over value span 10
  ASSERT_TRUE(mapping.ToMap(-15, out));
  EXPECT_DOUBLE_EQ(out, 50);
  ASSERT_TRUE(mapping.FromMap(25, out));
  EXPECT_DOUBLE_EQ(out, -17.5);
  colorvaluemapping empty{colormap()};
  empty.SetEnabled(true);
  empty.SetValueRange(0, 1);
  EXPECT_EQ(empty.Factor(), 1.0);  // an empty map range keeps the factor
  EXPECT_FALSE(empty.FromMap(0.5, out));
}

// ".clr": the line given upside down reads as 0 red to 10 blue.
TEST_F(ColorMapFiles, TextLineGivenUpsideDown) {
  ASSERT_TRUE(Load("map.clr", "10 0 0 255 0 255 0 0\n")) << error;
  ASSERT_EQ(map.Segments().size(), 1u);
  const segment& s = map.Segments()[0];
  EXPECT_EQ(s.fromValue, 0);
  EXPECT_EQ(s.fromColor, kRed);
  EXPECT_EQ(s.toValue, 10);
  EXPECT_EQ(s.toColor, kBlue);
  EXPECT_DOUBLE_EQ(s.redSlope, -25.5);
  EXPECT_DOUBLE_EQ(s.blueSlope, 25.5);
  EXPECT_EQ(map.Version(), colormap::kVersion);
}

TEST_F(ColorMapFiles, TextLinesCommentsAndNumbers) {
  const std::string text =
      "! comment\n"
      "\" comment\n"
      "# comment\n"
      "' comment\n"
      ": comment\n"
      "; comment\n"
      "@ comment\n"
      "\n"
      "   \t\n"
      "  20 0 0 0 30 1 1 1\r\n"     // leading blanks, CR LF
      "+5.5 256 -1 511 1e1 0 0 0 trailing words\n"  // sign, low eight bits, exponent, tail
      "1 2 3\n"                      // too short: skipped
      "nan 0 0 0 1 0 0 0\n"          // not finite: skipped
      "1 0 0 0 inf 0 0 0\n"
      "0,5 0 0 0 1 0 0 0\n"          // not a "C" number: skipped
      "-3 0 0 0 -1 0 0 0";           // last line without a line end
  ASSERT_TRUE(Load("map.CLR", text)) << error;
  ASSERT_EQ(map.Segments().size(), 3u);
  EXPECT_EQ(map.Segments()[0].fromValue, -3);  // sorted by from value
  EXPECT_EQ(map.Segments()[1].fromValue, 5.5);
  EXPECT_EQ(map.Segments()[1].toValue, 10);
  EXPECT_EQ(map.Segments()[1].fromColor, (RGB{0, 255, 255}));
  EXPECT_EQ(map.Segments()[2].toColor, (RGB{1, 1, 1}));
}

// The map read last wins where segments overlap; equal from values keep their file order.
TEST_F(ColorMapFiles, LastOverlappingSegmentWins) {
  ASSERT_TRUE(Load("map.clr",
                   "5 0 255 0 15 0 255 0\n"
                   "0 255 0 0 10 255 0 0\n"
                   "20 255 0 0 30 255 0 0\n"
                   "20 0 0 255 30 0 0 255\n"))
      << error;
  RGB color;
  ASSERT_TRUE(map.GetColor(7, color));
  EXPECT_EQ(color, kGreen);  // 5..15 sorts after 0..10
  ASSERT_TRUE(map.GetColor(25, color));
  EXPECT_EQ(color, kBlue);  // same from value: the later line
  ASSERT_TRUE(map.GetColor(2, color));
  EXPECT_EQ(color, kRed);
}

// A hand-made XML colour map: version, segments in any case, defaults, low eight bits.
TEST_F(ColorMapFiles, HandMadeXml) {
  const std::string text = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- depth colours -->
<COLORMAP VERSION="20110101">
  <NAME>Depth</NAME>
  <SEGMENT>
    <FROM VALUE="-2.5" R="0" G="0" B="255"/>
    <TO VALUE="0" R="0" G="255" B="255"/>
  </SEGMENT>
  <segment>
    <TO VALUE="-10" R="300" G="-1"/>
    <FROM VALUE=" -2.5e0 " R="7" G="8" B="9"/>
  </segment>
  <SEGMENT><FROM R="1"/></SEGMENT>
</COLORMAP>
)";
  ASSERT_TRUE(Load("depth.XML", text)) << error;
  EXPECT_EQ(map.Version(), 20110101);
  ASSERT_EQ(map.Segments().size(), 3u);
  // Sorted: -10..-2.5 (exchanged: TO was below FROM), -2.5..0, 0..0.
  const segment& a = map.Segments()[0];
  EXPECT_EQ(a.fromValue, -10);
  EXPECT_EQ(a.fromColor, (RGB{44, 255, 0}));
  EXPECT_EQ(a.toValue, -2.5);
  EXPECT_EQ(a.toColor, (RGB{7, 8, 9}));
  const segment& b = map.Segments()[1];
  EXPECT_EQ(b.fromValue, -2.5);
  EXPECT_EQ(b.fromColor, kBlue);
  EXPECT_EQ(b.toColor, (RGB{0, 255, 255}));
  EXPECT_DOUBLE_EQ(b.greenSlope, 102);
  const segment& c = map.Segments()[2];
  EXPECT_EQ(c.fromValue, 0);
  EXPECT_EQ(c.toValue, 0);
  EXPECT_EQ(c.fromColor, (RGB{1, 0, 0}));
  EXPECT_EQ(c.redSlope, 0);  // equal values: slopes stay as they are
}

// Numbers are read in the "C" form even when the program's locale writes decimal commas.
TEST_F(ColorMapFiles, NumbersIgnoreTheGlobalLocale) {
  std::locale german;
  try {
    german = std::locale("de_DE.utf8");
  } catch (const std::runtime_error&) {
    GTEST_SKIP() << "no German locale installed";
  }
  const std::locale previous = std::locale::global(german);
  const bool xml = Load("map.xml", R"(<COLORMAP VERSION="1">
<SEGMENT><FROM VALUE="1.5"/><TO VALUE="1000.5"/></SEGMENT>
<SEGMENT><FROM VALUE="1"/><TO VALUE="2,5"/></SEGMENT></COLORMAP>)");
  const std::string xmlError = error;
  const colormap xmlMap = map;
  const bool clr = Load("map.clr", "1.25 0 0 0 3.75 0 0 0\n");
  std::locale::global(previous);
  EXPECT_FALSE(xml);  // "2,5" is no number
  EXPECT_NE(xmlError.find("segment 2 (TO)"), std::string::npos) << xmlError;
  ASSERT_EQ(xmlMap.Segments().size(), 1u);
  EXPECT_EQ(xmlMap.Segments()[0].fromValue, 1.5);
  EXPECT_EQ(xmlMap.Segments()[0].toValue, 1000.5);
  ASSERT_TRUE(clr) << error;
  EXPECT_EQ(map.Segments()[0].fromValue, 1.25);
  EXPECT_EQ(map.Segments()[0].toValue, 3.75);
}

// A ".clr" file without a single segment answers false and leaves the map empty, so the grid
// keeps the good map it had.
TEST_F(ColorMapFiles, FileWithoutSegmentsIsRefused) {
  EXPECT_FALSE(Load("comments.clr", "! nothing here\n# nor here\n"));
  EXPECT_TRUE(map.Empty());
  EXPECT_NE(error.find(folder.File("comments.clr")), std::string::npos);
  EXPECT_FALSE(Load("empty.xml", "<COLORMAP VERSION=\"1\"/>"));

  Vyk::DisplayManagers::CGridManager grid;
  Vyk::Test::WriteText(folder.File("good.clr"), "0 255 0 0 10 0 0 255\n");
  ASSERT_TRUE(grid.SetColorMap(folder.File("good.clr"), true, -5, 5, false));
  EXPECT_FALSE(grid.SetColorMap(folder.File("comments.clr"), false, 1, 2, true));
  ASSERT_EQ(grid.ColorMap().Segments().size(), 1u);
  EXPECT_EQ(grid.ColorMap().Segments()[0].fromColor, kRed);
  EXPECT_TRUE(grid.IsMapping());
  EXPECT_EQ(grid.RangeMinimum(), -5);
  EXPECT_EQ(grid.RangeMaximum(), 5);
  ASSERT_TRUE(grid.SetColorMap(folder.File("good.clr"), false, 1, 2, true));
  EXPECT_EQ(grid.ColorMap().Segments()[0].fromColor, kBlue);  // reversed
  EXPECT_FALSE(grid.IsMapping());
}

// Corrupt colour maps: false, the file named in the error and the log, no crash; segments read
// before the fault stay, sorted.
TEST_F(ColorMapFiles, CorruptFilesAreRefusedNamingTheFile) {
  const std::string good = R"(<COLORMAP VERSION="3">
<SEGMENT><FROM VALUE="5" R="1" G="2" B="3"/><TO VALUE="6" R="4" G="5" B="6"/></SEGMENT>
<SEGMENT><FROM VALUE="0" R="1" G="2" B="3"/><TO VALUE="1" R="4" G="5" B="6"/></SEGMENT>
</COLORMAP>)";
  struct Case {
    const char* name;
    std::string text;
    std::size_t kept;  // segments left in the map
  };
  const std::vector<Case> cases = {
      {"wrong-root.xml", "<LEGEND><SEGMENT/></LEGEND>", 0},
      {"no-root.xml", "<?xml version=\"1.0\"?>", 0},
      {"binary.xml", std::string("\x00\xff\xfe<\x01", 5), 0},
      {"bad-version.xml", "<COLORMAP VERSION=\"new\"/>", 0},
      {"bad-value.xml",
       "<COLORMAP><SEGMENT><FROM VALUE=\"2\"/></SEGMENT><SEGMENT><FROM VALUE=\"1\"/></SEGMENT>"
       "<SEGMENT><TO VALUE=\"x\"/></SEGMENT></COLORMAP>",
       2},
      {"huge-value.xml", "<COLORMAP><SEGMENT><FROM VALUE=\"1e999\"/></SEGMENT></COLORMAP>", 0},
      {"bad-colour.xml", "<COLORMAP><SEGMENT><FROM R=\"9999999999\"/></SEGMENT></COLORMAP>", 0},
      {"nested.xml", [] {
         std::string t = "<COLORMAP>";
         for (int i = 0; i < 100000; ++i) t += "<a>";
         return t;
       }(),
       0},
      {"garbage.clr", std::string("\x7f" "ELF\x02\x01\x01\x00\x00\x00", 10), 0},
      {"empty.clr", "", 0},
      {"map.txt", "0 0 0 0 1 1 1 1\n", 0},
  };
  const std::string log = folder.File("colour.log");
  Vyk::LogInit(1, Vyk::LogOutputFile, 0, log.c_str(), false, -1, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(Load(c.name, c.text));
    EXPECT_NE(error.find(folder.File(c.name)), std::string::npos) << error;
    EXPECT_EQ(map.Segments().size(), c.kept);
  }
  colormapfile missing(map);
  EXPECT_FALSE(missing.Load(folder.File("missing.clr")));
  EXPECT_FALSE(missing.Load(folder.Path().string() + "/.xml"));
  std::filesystem::create_directory(folder.File("folder.clr"));
  EXPECT_FALSE(missing.Load(folder.File("folder.clr")));
  Vyk::LogShutdown();
  Vyk::SetLogMessageFlags(0);
  const std::string logged = Vyk::Test::ReadText(log);
  for (const Case& c : cases) EXPECT_NE(logged.find(folder.File(c.name)), std::string::npos) << c.name;
  EXPECT_NE(logged.find(folder.File("missing.clr")), std::string::npos);

  // Every cut of a good file, and every byte of it turned into a markup character.
  for (std::size_t length = 0; length + 1 < good.size(); ++length) {
    SCOPED_TRACE(length);
    EXPECT_FALSE(Load("cut.xml", good.substr(0, length)));
  }
  for (std::size_t at = 0; at < good.size(); ++at) {
    for (char c : {'<', '>', '"', '\0'}) {
      std::string text = good;
      text[at] = c;
      if (!Load("flipped.xml", text)) {
        EXPECT_NE(error.find(folder.File("flipped.xml")), std::string::npos);
      }
    }
  }
  ASSERT_TRUE(Load("good.xml", good)) << error;
  EXPECT_EQ(map.Segments()[0].fromValue, 0);
}

// Random edits of good files (fixed seed): every read ends, with a sorted map, and a refusal
// names the file.
TEST_F(ColorMapFiles, RandomlyEditedFilesNeverBreakTheReader) {
  const std::string xml = R"(<COLORMAP VERSION="3"><SEGMENT><FROM VALUE="5" R="1" G="2" B="3"/><TO VALUE="6" R="4" G="5" B="6"/></SEGMENT></COLORMAP>)";
  const std::string clr = "0 255 0 0 10 0 0 255\n! note\n10 0 0 255 -20.5e1 0 255 0\n";
  const std::string alphabet = "<>/\"=! \n\t0123456789.-+eE#SEGMENTFROMVALUERGB\xC3\x84";
  std::mt19937 random(20261218);
  for (int round = 0; round < 400; ++round) {
    const bool isXml = round % 2 == 0;
    std::string text = isXml ? xml : clr;
    const int edits = 1 + static_cast<int>(random() % 6);
    for (int e = 0; e < edits && !text.empty(); ++e) {
      const std::size_t at = random() % text.size();
      const char c = alphabet[random() % alphabet.size()];
      switch (random() % 3) {
        case 0: text[at] = c; break;
        case 1: text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), c); break;
        default: text.erase(at, 1 + random() % 8); break;
      }
    }
    SCOPED_TRACE(text);
    const char* name = isXml ? "edited.xml" : "edited.clr";
    if (!Load(name, text)) {
      EXPECT_NE(error.find(folder.File(name)), std::string::npos) << error;
    }
    for (std::size_t i = 1; i < map.Segments().size(); ++i)
      EXPECT_LE(map.Segments()[i - 1].fromValue, map.Segments()[i].fromValue);
  }
}

}  // namespace
