/*
 * Checks the reader that turns a GeoSym symbol text file into a CVectorlet of drawing elements.
 * The fixture writes a short text to a temporary file and reads it back with the test palette, and
 * the tests inspect the elements or the exception. Statements end with a semicolon; some set state
 * such as scale, colours, widths and fill style, and the drawing statements after them pick that
 * state up, so their order within a text matters. Errors in a statement must name the file, which
 * the table of malformed texts checks case by case.
 */
#include <gtest/gtest.h>

#include <boost/tokenizer.hpp>

#include "DncErrors.h"
#include "DncTestSupport.h"
#include "FileException.h"
#include "GeoSymSymbol.h"
#include "TempFolder.h"
#include "TestNames.h"

namespace Vyk {
namespace {

using Points = std::vector<std::pair<float, float>>;

// Writes each text to the same path, so a second Read in one test replaces the first file. Path()
// gives that same name, for comparison with the file named in an exception.
class GeoSymSymbolFile : public ::testing::Test {
 protected:
  CVectorlet Read(const std::string& text) {
    const std::string path = folder.File("S001.txt");
    Vyk::Test::WriteText(path, text);
    return ReadGeoSymSymbol(path, palette);
  }
  std::string Path() const { return folder.File("S001.txt"); }
  Vyk::Test::CTempFolder folder{"geosymsymbol"};
  CPalette palette = Vyk::Test::TestPalette();
};

// Works on the name alone, without a palette, so it may return tokens the test palette lacks, such
// as CHMGF. Matching is case sensitive, and a name it does not know comes back unchanged: "Black"
// stays "Black".
TEST(GeoSymColourTokens, NamesToTokens) {
  const std::pair<const char*, const char*> cases[] = {
      {"black", "CHBLK"}, {"not-used2", "CHBLK"}, {"aero-blue", "UIAFD"}, {"blu100", "UIAFD"},
      {"yellow", "CHYLW"}, {"dark-rose", "CHRED"}, {"opgreen", "CHGRN"}, {"white", "CHWHT"},
      {"purple42", "CHMGD"}, {"magenta", "CHMGF"}, {"med-red-brown", "UIAFF"}, {"Black", "Black"},
      {"orange", "orange"}, {"", ""}};
  for (const auto& [name, token] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(GeoSymColourToken(name), token);
  }
}

TEST_F(GeoSymSymbolFile, EmptyFileGivesDefaults) {
  const CVectorlet symbol = Read("");
  EXPECT_TRUE(symbol.elements.empty());
  // With no ElementLength statement, the distances stay at the default of 8.
  EXPECT_EQ(symbol.distance, 8.0f);
  EXPECT_EQ(symbol.maxDistance, 8.0f);
  EXPECT_EQ(symbol.width, 8.0f);
  EXPECT_EQ(symbol.height, 8.0f);
  EXPECT_EQ(symbol.offsetX, 0.0f);
}

TEST_F(GeoSymSymbolFile, ScaleAndFlippedY) {
  const CVectorlet symbol = Read("SCALEMODE ABSTRACT 0.5;\nLINE 10 20 30 40;\n");
  ASSERT_EQ(symbol.elements.size(), 1u);
  EXPECT_EQ(symbol.elements[0].kind, ElementPolyline);
  // Coordinates are multiplied by the scale and y changes sign: 10 20 at 0.5 becomes (5, -10), and
  // 30 40 becomes (15, -20).
  EXPECT_EQ(symbol.elements[0].points, (Points{{5, -10}, {15, -20}}));
}

// Line and fill start at alpha 0, so a shape drawn before any colour or style statement is kept as
// an element but not seen. The width already starts at 1.
TEST_F(GeoSymSymbolFile, ElementBeforeAnyStateIsInvisible) {
  const CVectorlet symbol = Read("POLYGON 0 0 1 1 2 0;");
  ASSERT_EQ(symbol.elements.size(), 1u);
  EXPECT_EQ(symbol.elements[0].lineAlpha, 0);
  EXPECT_EQ(symbol.elements[0].fillAlpha, 0);
  EXPECT_EQ(symbol.elements[0].lineWidth, 1.0f);
}

TEST_F(GeoSymSymbolFile, NumberListsEndAtTheFirstNonNumber) {
  // The numbers behind the x are lost without an error. Only the count of numbers read before the
  // end of the list must be even.
  EXPECT_EQ(Read("POLYGON 0 0 10 10 x 5 5;").elements.at(0).points, (Points{{0, 0}, {10, -10}}));
  // Two blanks give an empty field, which ends the list.
  EXPECT_EQ(Read("POLYGON 1 2  3 4;").elements.at(0).points, (Points{{1, -2}}));
  // What follows the number in a field is ignored; a number beyond 32 bits ends the list.
  EXPECT_EQ(Read("LINE 1a 2b 3 4 99999999999 5;").elements.at(0).points, (Points{{1, -2}, {3, -4}}));
  // A statement that begins with a blank has an empty name and is skipped.
  EXPECT_TRUE(Read("SCALEMODE A 2;; LINE 1 2 3 4;").elements.empty());
  // Lines are joined with nothing between them; leading blanks go.
  EXPECT_EQ(Read("LINE 1 2\n   3 4 5;\r\n").elements.at(0).points, (Points{{1, -23}, {4, -5}}));
}

TEST_F(GeoSymSymbolFile, PolygonSetReadsTriples) {
  // Each vertex is x, y and a flag, and only complete triples count. The last vertex here has no
  // flag and is dropped silently, unlike an odd count in POLYGON, which is an error.
  EXPECT_EQ(Read("POLYGONSET 0 0 1 10 0 1 10 10;").elements.at(0).points, (Points{{0, 0}, {10, 0}}));
  EXPECT_EQ(Read("POLYGONSET 0 0 1 x 0 1 10 10 1;").elements.at(0).points, (Points{{0, 0}}));
  // Every field of a set is a whole integer: the flag too.
  EXPECT_EQ(Read("POLYGONSET 0 0 1 5 5 v 10 10 1;").elements.at(0).points, (Points{{0, 0}}));
  // LINE reads 1a as 1, but a set demands that the whole field is a number, so 5x ends the list.
  EXPECT_EQ(Read("POLYGONSET 0 0 1 5 5x 1;").elements.at(0).points, (Points{{0, 0}}));
}

// The palette statement has three leading fields before the names, and colour numbers count the
// names from 0: 0 is black, 1 blue, 2 magenta. State carries over from one shape to the next until
// another statement changes it.
TEST_F(GeoSymSymbolFile, ColoursWidthsAndStyles) {
  const CVectorlet symbol = Read(
      "APSATTR \"IC_ColorNames\" '14 1 3 \"black\" \"blue\" \"magenta\"';"
      "EDGECOLR 1;EDGEWIDTH 3;FILLCOLR 0;INTSTYLE SOLID;POLYGON 0 0 1 1 2 0;\n"
      "EDGECOLR 2;INTSTYLE PAT;FILLCOLR 2;CIRCLE 1 2 3;\n"
      "EDGEVIS OFF;INTSTYLE HOLLOW;LINECOLR 7;LINE 0 0 1 1;\n"
      "FILLCOLR 9;INTSTYLE SOLID;LINEWIDTH 1;ELLIPSE 0 0 4 0 0 2;");
  ASSERT_EQ(symbol.elements.size(), 4u);
  const CVectorElement& polygon = symbol.elements[0];
  // Colour 1 is "blue", whose token UIAFD is in the palette, so it is used at full alpha.
  EXPECT_EQ(polygon.lineColour, Vyk::Test::kUIAFD);
  EXPECT_EQ(polygon.lineAlpha, 255);
  EXPECT_EQ(polygon.lineWidth, 3.0f);
  EXPECT_EQ(polygon.fillColour, Vyk::Test::kCHBLK);
  EXPECT_EQ(polygon.fillAlpha, 255);
  // magenta's token CHMGF is not in the palette: black at alpha 192; a fill of it: red.
  const CVectorElement& circle = symbol.elements[1];
  EXPECT_EQ(circle.kind, ElementCircle);
  EXPECT_EQ(circle.lineColour, Vyk::Test::kCHBLK);
  EXPECT_EQ(circle.lineAlpha, 192);
  EXPECT_EQ(circle.fillColour, Vyk::Test::kCHRED);
  // The PAT interior style fills at alpha 32, where SOLID gives 255.
  EXPECT_EQ(circle.fillAlpha, 32);
  EXPECT_EQ(circle.points, (Points{{1, -2}}));
  // The statement gives the radius, 3, and the element stores the diameter.
  EXPECT_EQ(circle.diameter, 6.0f);
  // A colour number beyond the names counts as a token the palette lacks; a line is never filled.
  const CVectorElement& line = symbol.elements[2];
  EXPECT_EQ(line.lineColour, Vyk::Test::kCHBLK);
  // The line keeps a visible alpha although EDGEVIS OFF came earlier, because a LINECOLR statement
  // follows before it is drawn.
  EXPECT_EQ(line.lineAlpha, 192);
  EXPECT_EQ(line.fillAlpha, 0);
  EXPECT_EQ(line.fillColour, 0);
  const CVectorElement& ellipse = symbol.elements[3];
  EXPECT_EQ(ellipse.kind, ElementEllipse);
  // The statement gives the centre and the end points of two half axes, (4, 0) and (0, 2). The
  // element stores the centre, then the full axis lengths 8 and 4.
  EXPECT_EQ(ellipse.points, (Points{{0, 0}, {8, 4}}));
  EXPECT_EQ(ellipse.fillColour, Vyk::Test::kCHRED);
  EXPECT_EQ(ellipse.lineAlpha, 255);
}

TEST_F(GeoSymSymbolFile, SymbolDefinitionAndElementLength) {
  const CVectorlet symbol = Read(
      "EDGEWIDTH 5;APSATTR \"SymbolDefinition\" '1 2 3 #AB12345';"
      "APSATTR \"SymbolDefinition\" '1 2 3';"
      "APSATTR \"ElementLength\" 1 2 3 4.5\";APSATTR \"ElementLength\" 1 2 3 x;APSATTR \"ElementLength\" 1 2 3;"
      "APSATTR \"Other\";");
  ASSERT_EQ(symbol.elements.size(), 1u);
  EXPECT_EQ(symbol.elements[0].kind, ElementSymbolCall);
  // The reference is the fourth field; its leading # is dropped and only the next four characters
  // count. The second SymbolDefinition has no fourth field and adds no element.
  EXPECT_EQ(symbol.elements[0].symbolName, "AB12");
  // A symbol reference keeps the start values of a new element.
  EXPECT_EQ(symbol.elements[0].lineAlpha, 255);
  // The EDGEWIDTH 5 ahead of it has no effect, since a symbol reference does not take over the
  // current drawing state.
  EXPECT_EQ(symbol.elements[0].lineWidth, 0.0f);
  // The fourth field sets both distances, and the quote behind 4.5 is ignored. The two later
  // ElementLength statements, one with x and one without the field, leave the value as it was.
  EXPECT_EQ(symbol.distance, 4.5f);
  EXPECT_EQ(symbol.maxDistance, 4.5f);
  EXPECT_EQ(symbol.width, 8.0f);
}

TEST(GeoSymFixtureSymbols, ReadAsLaidOut) {
  const CPalette palette = Vyk::Test::TestPalette();
  const CVectorlet point = ReadGeoSymSymbol(Vyk::Test::DncFixture("CTEXT/P001.txt"), palette);
  ASSERT_EQ(point.elements.size(), 2u);
  EXPECT_EQ(point.elements[0].points, (Points{{0, 0}, {10, 0}, {10, -10}, {0, -10}}));
  EXPECT_EQ(point.elements[0].lineColour, Vyk::Test::kCHRED);
  EXPECT_EQ(point.elements[0].lineWidth, 1.0f);
  EXPECT_EQ(point.elements[1].diameter, 4.0f);
  EXPECT_EQ(point.elements[1].points, (Points{{5, -5}}));

  const CVectorlet line = ReadGeoSymSymbol(Vyk::Test::DncFixture("CTEXT/L100.txt"), palette);
  ASSERT_EQ(line.elements.size(), 2u);
  EXPECT_EQ(line.elements[0].kind, ElementSymbolCall);
  EXPECT_EQ(line.elements[0].symbolName, "P001");
  EXPECT_EQ(line.distance, 12.5f);

  const CVectorlet area = ReadGeoSymSymbol(Vyk::Test::DncFixture("CTEXT/A200.txt"), palette);
  ASSERT_EQ(area.elements.size(), 1u);
  const CVectorElement& arc = area.elements[0];
  EXPECT_EQ(arc.kind, ElementEllipticArc);
  EXPECT_EQ(arc.fillColour, Vyk::Test::kCHRED);
  EXPECT_EQ(arc.fillAlpha, 255);
  EXPECT_EQ(arc.lineColour, Vyk::Test::kCHBLK);
  EXPECT_EQ(arc.lineAlpha, 192);
  ASSERT_EQ(arc.points.size(), 3u);
  EXPECT_EQ(arc.points[0], (std::pair<float, float>{0, 0}));
  EXPECT_EQ(arc.points[1], (std::pair<float, float>{20, 10}));
  // An arc's third point is not a position but a pair of angles in degrees, here a quarter turn
  // from 360 to 450. They are compared with a float tolerance.
  EXPECT_FLOAT_EQ(arc.points[2].first, 360);
  EXPECT_FLOAT_EQ(arc.points[2].second, 450);
}

// A text that must be refused. The detail tells the two kinds of failure apart: a broken statement
// gives a ModelError with that message, and a field that cannot be converted gives a
// DncConversionError.
struct MalformedCase {
  const char* name;
  const char* text;
  const char* detail;  // null: a conversion error
};
// Makes GoogleTest show the case name in place of the struct's bytes.
void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }


class GeoSymMalformed : public GeoSymSymbolFile, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(GeoSymMalformed, FailsNamingTheFile) {
  const MalformedCase& c = GetParam();
  try {
    Read(c.text);
    FAIL() << "no exception";
  } catch (const File::ModelError& e) {
    // Stops here when a conversion error was expected, because the message below cannot be built
    // from a null detail.
    ASSERT_NE(c.detail, nullptr) << e.what();
    EXPECT_EQ(e.fileName(), Path());
    EXPECT_EQ(std::string(e.what()), std::string("error in data model: ") + c.detail);
  } catch (const DncConversionError& e) {
    EXPECT_EQ(c.detail, nullptr) << e.what();
    EXPECT_EQ(e.fileName(), Path());
  }
}

// Related statements share a message: ARC3PT reports LINE, LINECOLR reports EDGECOLR and LINEWIDTH
// reports EDGEWIDTH. A width of -1 converts but is out of range, so it is a model error, while
// 4294967296 is 2 to the power 32 and already fails to convert. The short palette has its three
// leading fields but no colour name.
INSTANTIATE_TEST_SUITE_P(
    Table, GeoSymMalformed,
    ::testing::Values(MalformedCase{"odd polygon", "POLYGON 0 0 10 0 10 10 0;", "malformed POLYGON"},
                      MalformedCase{"odd line", "LINE 0 0 10;", "malformed LINE"},
                      MalformedCase{"odd arc", "ARC3PT 0 0 10;", "malformed LINE"},
                      MalformedCase{"scalemode", "SCALEMODE ABSTRACT;", "malformed SCALEMODE"},
                      MalformedCase{"apsattr", "APSATTR;", "malformed APSATTR"},
                      MalformedCase{"palette", "APSATTR \"IC_ColorNames\";", "malformed APSATTR palette"},
                      MalformedCase{"short palette", "APSATTR \"IC_ColorNames\" '1 2 3';", "incomplete APSATTR"},
                      MalformedCase{"fillcolr", "FILLCOLR;", "malformed FILLCOLR"},
                      MalformedCase{"linecolr", "LINECOLR;", "malformed EDGECOLR"},
                      MalformedCase{"linewidth", "LINEWIDTH;", "malformed EDGEWIDTH"},
                      MalformedCase{"negative width", "EDGEWIDTH -1;", "malformed EDGEWIDTH"},
                      MalformedCase{"edgevis", "EDGEVIS;", "malformed EDGEVIS"},
                      MalformedCase{"intstyle", "INTSTYLE;", "malformed INTSTYLE"},
                      MalformedCase{"short circle", "CIRCLE 1 2;", "malformed CIRCLE"},
                      MalformedCase{"short ellipse", "ELLIPSE 1 2 3 4 5;", "malformed ELLIPSE"},
                      MalformedCase{"short elliparc", "ELLIPARC 1 2 3 4 5 6 7 8 9;", "malformed ELLIPARC"},
                      MalformedCase{"circle text", "CIRCLE 1 2 r;", nullptr},
                      MalformedCase{"scale text", "SCALEMODE A half;", nullptr},
                      MalformedCase{"scale infinite", "SCALEMODE A inf;", nullptr},
                      MalformedCase{"colour text", "EDGECOLR one;", nullptr},
                      MalformedCase{"width text", "EDGEWIDTH wide;", nullptr},
                      MalformedCase{"width beyond 32 bits", "EDGEWIDTH 4294967296;", nullptr}),
    [](const auto& info) { return Vyk::Test::TestName(info.param.name); });

TEST_F(GeoSymSymbolFile, BadEscapeAndPaths) {
  // Boost's separator does not accept a backslash before q, and its own exception comes through
  // unchanged rather than as a model error.
  EXPECT_THROW(Read("LINE 'a\\q' 1;"), boost::escaped_list_error);
  EXPECT_THROW(ReadGeoSymSymbol(folder.File("missing.txt"), palette), File::OpenReadError);
  try {
    // A directory is told apart from a missing file: it gives a model error, not an open error.
    ReadGeoSymSymbol(folder.Path().string(), palette);
    FAIL() << "no exception";
  } catch (const File::ModelError& e) {
    EXPECT_STREQ(e.what(), "error in data model: is a directory");
  }
}

}  // namespace
}  // namespace Vyk
