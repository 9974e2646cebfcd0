// Colour legends: the record, the legend file's reading rules with hand-made files, the file we
// write compared byte for byte with a hand-written one, and corrupt legends.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ColorLegendFile.h"
#include "Logging.h"
#include "TempFolder.h"

using Vyk::Color::CColorLegend;
using Vyk::Color::CColorLegendFile;

namespace {

// Gives each test a temporary folder, a legend to read into and the text of the last error.
class ColorLegendFiles : public ::testing::Test {
 protected:
  // Writes the text to a file and reads it back into the shared legend. The reader is local, so
  // its error is copied out before it goes. The legend is not reset here: a test that expects
  // unchanged fields must assign its starting values first.
  bool Load(const std::string& name, const std::string& text) {
    const std::string path = folder.File(name);
    Vyk::Test::WriteText(path, text);
    CColorLegendFile file(legend);
    const bool ok = file.Load(path);
    error = file.Error();
    return ok;
  }

  Vyk::Test::CTempFolder folder{"colorlegend"};
  CColorLegend legend;
  std::string error;
};

TEST(ColorLegend, FontFacesAreCutAtACharacterBoundary) {
  struct Case {
    const char* name;
    std::string face;
    std::string kept;
  };
  // The last of the 32 bytes of faceName holds the terminator, which leaves 31 for the face.
  const std::string a31(31, 'a');
  std::string umlauts, euros;
  for (int i = 0; i < 16; ++i) umlauts += "\xC3\x84";  // 16 x U+00C4: 32 bytes
  for (int i = 0; i < 11; ++i) euros += "\xE2\x82\xAC";  // 11 x U+20AC: 33 bytes
  // A character that would cross byte 31 is dropped whole. Sixteen two-byte characters keep
  // fifteen, 30 bytes; eleven three-byte ones keep ten, also 30. With one single byte in front,
  // fifteen two-byte characters fill exactly 31 and stay. A four-byte character after 29 bytes
  // would end at 33, so only the 29 remain.
  const std::vector<Case> cases = {
      {"31 bytes fit", a31, a31},
      {"32 bytes lose one", a31 + "b", a31},
      {"two-byte characters", umlauts, umlauts.substr(0, 30)},
      {"one plus fifteen two-byte", "a" + umlauts.substr(0, 30), "a" + umlauts.substr(0, 30)},
      {"three-byte characters", euros, euros.substr(0, 30)},
      {"four-byte at the edge", std::string(29, 'x') + "\xF0\x9F\x8C\x8A", std::string(29, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CColorLegend legend;
    legend.SetFont(c.face, 15, true);
    EXPECT_EQ(legend.font.Face(), c.kept);
    EXPECT_EQ(legend.font.faceName[31], '\0');
    EXPECT_EQ(legend.font.height, 15);
    EXPECT_EQ(legend.font.weight, 700);
  }
}

// A hand-made legend that sets every field.
TEST_F(ColorLegendFiles, HandMadeLegend) {
  ASSERT_TRUE(Load("legend.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<COLORLEGEND Version="20070101">
  <SEGMENT SIZE="spread"/>
  <BACKGROUND SHOW="true" R="16" G="32" B="300"/>
  <TEXT SHOW="TRUE" R="1" G="2" B="3" OFFSET="-4" ALIGN="RIGHT" COLORMODE="SEGMENT"/>
  <FONT TYPE="Liberation Sans" HEIGHT="9px" BOLD="TRUE"/>
  <DIMENSIONS WIDTH="25" HEIGHT="250"/>
  <MARGINS LEFT="1" RIGHT="2" TOP="3" BOTTOM="4" SPACE="5"/>
</COLORLEGEND>
)")) << error;
  CColorLegend expected;
  expected.version = 20070101;
  // The file says "spread" in lower case; SIZE is matched in any case.
  expected.segmentSizeMode = CColorLegend::kSizeSpread;
  expected.backgroundShown = true;
  // Red sits in the low byte: R 16 is 0x10, G 32 is 0x20, and B 300 is 0x12C, of which 0x2C is
  // left.
  expected.backgroundColor = 0x2C2010;  // B 300 keeps its low eight bits
  expected.textShown = true;
  expected.textColor = 0x030201;
  expected.textOffset = -4;
  expected.textAlign = CColorLegend::kAlignRight;
  expected.textColorMode = CColorLegend::kTextSegment;
  // The height "9px" is read as its leading integer, 9.
  expected.SetFont("Liberation Sans", 9, true);
  expected.width = 25;
  expected.height = 250;
  expected.marginLeft = 1;
  expected.marginRight = 2;
  expected.marginTop = 3;
  expected.marginBottom = 4;
  expected.space = 5;
  EXPECT_EQ(legend, expected);
}

// The reading rules, each on a legend that starts from changed values so that "unchanged" shows.
TEST_F(ColorLegendFiles, ReadingRules) {
  CColorLegend start;
  start.textShown = true;
  start.backgroundShown = true;
  start.textOffset = 33;
  start.textAlign = CColorLegend::kAlignLeft;
  start.segmentSizeMode = CColorLegend::kSizeSpread;
  start.SetFont("Start", 20, false);
  struct Case {
    const char* name;
    const char* body;
    // Turns a copy of the starting legend into the expected one. An empty body means that the file
    // must change nothing.
    void (*expect)(CColorLegend&);
  };
  // A missing SHOW is not like other missing attributes: it hides the text or background, where a
  // missing or empty OFFSET or ALIGN keeps the field. Case matters by attribute too: SHOW of TEXT
  // and BOLD must be exactly "TRUE", while SHOW of BACKGROUND and SIZE match in any case. Order
  // matters as well: a TEXT that stands before BACKGROUND is passed over, so its SHOW and OFFSET
  // have no effect.
  const std::vector<Case> cases = {
      {"TEXT without SHOW hides the text", R"(<TEXT OFFSET="7"/>)",
       [](CColorLegend& l) {
         l.textShown = false;
         l.textOffset = 7;
       }},
      {"TEXT SHOW is compared exactly", R"(<TEXT SHOW="true"/>)", [](CColorLegend& l) { l.textShown = false; }},
      {"BACKGROUND SHOW in any case", R"(<BACKGROUND SHOW="tRuE"/>)", [](CColorLegend&) {}},
      {"BACKGROUND without SHOW hides it", R"(<BACKGROUND R="1" G="2" B="3"/>)",
       [](CColorLegend& l) {
         l.backgroundShown = false;
         l.backgroundColor = 0x030201;
       }},
      {"TEXT before BACKGROUND is not seen", R"(<TEXT SHOW="FALSE" OFFSET="1"/><BACKGROUND SHOW="FALSE"/>)",
       [](CColorLegend& l) { l.backgroundShown = false; }},
      {"a colour needs all three", R"(<TEXT SHOW="TRUE" R="1" G="2"/>)", [](CColorLegend&) {}},
      {"empty attributes keep the field", R"(<TEXT SHOW="TRUE" OFFSET="" ALIGN=""/>)", [](CColorLegend&) {}},
      {"numbers are leading integers", R"(<TEXT SHOW="TRUE" OFFSET="12.9px"/><MARGINS LEFT="abc" SPACE=" 3"/>)",
       [](CColorLegend& l) {
         // "12.9px" stops at the point and gives 12; the space in front of " 3" is skipped.
         l.textOffset = 12;
         l.marginLeft = 0;
         l.space = 3;
       }},
      {"unknown names leave the field", R"(<SEGMENT SIZE="FIXED"/><TEXT SHOW="TRUE" ALIGN="center" COLORMODE="X"/>)",
       [](CColorLegend&) {}},
      {"SIZE in any case", R"(<SEGMENT SIZE="Auto"/>)", [](CColorLegend& l) { l.segmentSizeMode = CColorLegend::kSizeAuto; }},
      {"FONT needs all three", R"(<FONT TYPE="Other" HEIGHT="8"/>)", [](CColorLegend&) {}},
      {"FONT not bold", R"(<FONT TYPE="Other" HEIGHT="8" BOLD="true"/>)",
       [](CColorLegend& l) { l.SetFont("Other", 8, false); }},
      {"element names are exact", R"(<Text SHOW="FALSE"/><dimensions WIDTH="1"/>)", [](CColorLegend&) {}},
      {"children nested deeper are not seen", R"(<GROUP><TEXT SHOW="FALSE"/></GROUP>)", [](CColorLegend&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts afresh, or fields changed by the one before would carry over.
    legend = start;
    ASSERT_TRUE(Load("rule.xml", std::string("<COLORLEGEND>") + c.body + "</COLORLEGEND>")) << error;
    CColorLegend expected = start;
    c.expect(expected);
    EXPECT_EQ(legend, expected);
  }
}

// The file written for a legend, byte for byte as written out by hand.
TEST_F(ColorLegendFiles, WrittenLegendBytes) {
  const std::string path = folder.File("written.xml");
  CColorLegend fresh;
  ASSERT_TRUE(CColorLegendFile(fresh).Save(path));
  // The attributes of an element stand in alphabetical order, not in the order of the legend's
  // fields, and colours are split into decimal R, G and B. A change to either breaks this
  // comparison.
  EXPECT_EQ(Vyk::Test::ReadText(path),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<COLORLEGEND Version=\"20060531\">\n"
            "  <SEGMENT SIZE=\"AUTO\"/>\n"
            "  <BACKGROUND B=\"0\" G=\"0\" R=\"0\" SHOW=\"FALSE\"/>\n"
            "  <TEXT ALIGN=\"CENTER\" B=\"255\" COLORMODE=\"INVERSE_SEGMENT\" G=\"255\" OFFSET=\"20\" R=\"255\" SHOW=\"TRUE\"/>\n"
            "  <FONT BOLD=\"FALSE\" HEIGHT=\"12\" TYPE=\"Arial\"/>\n"
            "  <DIMENSIONS HEIGHT=\"300\" WIDTH=\"40\"/>\n"
            "  <MARGINS BOTTOM=\"0\" LEFT=\"0\" RIGHT=\"0\" SPACE=\"0\" TOP=\"0\"/>\n"
            "</COLORLEGEND>\n");

  CColorLegend shaped;
  shaped.segmentSizeMode = CColorLegend::kSizeSpread;
  shaped.backgroundShown = true;
  // Split from the low byte up: 0x0C is R 12, 0x0B is G 11, 0x0A is B 10.
  shaped.backgroundColor = 0x0A0B0C;
  shaped.textShown = false;
  shaped.textColor = 0x000080;
  shaped.textOffset = -3;
  shaped.textAlign = CColorLegend::kAlignLeft;
  shaped.textColorMode = CColorLegend::kTextSingle;
  // Holds an ampersand, quotes and angle brackets, which must be escaped inside an XML attribute.
  shaped.SetFont("A&B \"<Sans>\"", 10, true);
  shaped.width = 30;
  shaped.height = 200;
  shaped.marginLeft = 1;
  shaped.marginRight = 2;
  shaped.marginTop = 3;
  shaped.marginBottom = 4;
  shaped.space = 5;
  ASSERT_TRUE(CColorLegendFile(shaped).Save(path));
  EXPECT_EQ(Vyk::Test::ReadText(path),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<COLORLEGEND Version=\"20060531\">\n"
            "  <SEGMENT SIZE=\"SPREAD\"/>\n"
            "  <BACKGROUND B=\"10\" G=\"11\" R=\"12\" SHOW=\"TRUE\"/>\n"
            "  <TEXT ALIGN=\"LEFT\" B=\"0\" COLORMODE=\"SINGLE\" G=\"0\" OFFSET=\"-3\" R=\"128\" SHOW=\"FALSE\"/>\n"
            "  <FONT BOLD=\"TRUE\" HEIGHT=\"10\" TYPE=\"A&amp;B &quot;&lt;Sans&gt;&quot;\"/>\n"
            "  <DIMENSIONS HEIGHT=\"200\" WIDTH=\"30\"/>\n"
            "  <MARGINS BOTTOM=\"4\" LEFT=\"1\" RIGHT=\"2\" SPACE=\"5\" TOP=\"3\"/>\n"
            "</COLORLEGEND>\n");
  // Our reader takes back every field the file holds.
  ASSERT_TRUE(Load("written.xml", Vyk::Test::ReadText(path))) << error;
  // The text is hidden here, yet its colour, offset and alignment are written all the same, so
  // they survive the round trip.
  EXPECT_EQ(legend, shaped);

  // A folder that does not exist: false, naming the file.
  CColorLegendFile file(shaped);
  // Save does not create the folder "none".
  EXPECT_FALSE(file.Save(folder.File("none/legend.xml")));
  EXPECT_NE(file.Error().find(folder.File("none/legend.xml")), std::string::npos);
}

// Corrupt legends: false, the legend untouched, the file named in the error and the log.
TEST_F(ColorLegendFiles, CorruptLegendsAreRefusedNamingTheFile) {
  const std::string good = CColorLegendFile::Text(CColorLegend());
  CColorLegend start;
  // Differs from the 300 or 1 that the files below carry, so even a partly applied read would
  // show.
  start.width = 77;
  const std::string log = folder.File("legend.log");
  Vyk::LogInit(1, Vyk::LogOutputFile, 0, log.c_str(), false, -1, true);
  struct Case {
    const char* name;
    std::string text;
  };
  // The binary text is given its length of 10, because it holds a zero byte at which a plain C
  // string would end. The wrong root has a valid DIMENSIONS child, which must not be applied.
  const std::vector<Case> cases = {
      {"wrong-root.xml", "<COLORMAP><DIMENSIONS WIDTH=\"1\"/></COLORMAP>"},
      {"empty.xml", ""},
      {"binary.xml", std::string("\xff\xd8\xff\xe0\x00\x10JFIF", 10)},
      {"unclosed.xml", "<COLORLEGEND><DIMENSIONS WIDTH=\"1\">"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    legend = start;
    EXPECT_FALSE(Load(c.name, c.text));
    EXPECT_EQ(legend, start);
    EXPECT_NE(error.find(folder.File(c.name)), std::string::npos) << error;
  }
  legend = start;
  EXPECT_FALSE(CColorLegendFile(legend).Load(folder.File("missing.xml")));
  // Logging ends before its file is read back.
  Vyk::LogShutdown();
  Vyk::SetLogMessageFlags(0);
  const std::string logged = Vyk::Test::ReadText(log);
  for (const Case& c : cases) EXPECT_NE(logged.find(folder.File(c.name)), std::string::npos) << c.name;
  EXPECT_NE(logged.find(folder.File("missing.xml")), std::string::npos);

  // Tries every shorter beginning of the file. The bound stops at size - 2: with a final newline,
  // as in a saved file, a cut of one byte would lose only that newline and leave a whole legend,
  // while a cut of two also takes the last ">" and must fail.
  for (std::size_t length = 0; length + 1 < good.size(); ++length) {
    SCOPED_TRACE(length);
    legend = start;
    EXPECT_FALSE(Load("cut.xml", good.substr(0, length)));
    EXPECT_EQ(legend, start);
  }

  // Random edits (fixed seed): every read ends; a refusal leaves the legend and names the file.
  const std::string alphabet = "<>/\"= \n0123456789-TRUEFALSEAUTOSPREADCOLORLEGEND\xC3\x84\xE2\x82\xAC";
  // The standard fixes the numbers this generator yields for a seed, and the code takes plain
  // remainders of them, so a failing round can be repeated.
  std::mt19937 random(20261218);
  for (int round = 0; round < 300; ++round) {
    std::string text = good;
    const int edits = 1 + static_cast<int>(random() % 6);
    // Erasing can empty the text, and the remainder by its size below would then divide by zero.
    for (int e = 0; e < edits && !text.empty(); ++e) {
      const std::size_t at = random() % text.size();
      // Takes a single byte, so part of a multi-byte character can land in the text and make it
      // invalid UTF-8.
      const char c = alphabet[random() % alphabet.size()];
      switch (random() % 3) {
        case 0: text[at] = c; break;
        case 1: text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), c); break;
        // Erases one to eight bytes; a count that runs past the end is cut to what is there.
        default: text.erase(at, 1 + random() % 8); break;
      }
    }
    SCOPED_TRACE(text);
    legend = start;
    // Some edits leave a readable legend, so success is allowed and its fields are not compared.
    if (!Load("edited.xml", text)) {
      EXPECT_EQ(legend, start);
      EXPECT_NE(error.find(folder.File("edited.xml")), std::string::npos);
    }
    // Holds whether the read succeeded or not: a face name from an edited file must still end in
    // its terminator.
    EXPECT_EQ(legend.font.faceName[31], '\0');
  }
}

}  // namespace
