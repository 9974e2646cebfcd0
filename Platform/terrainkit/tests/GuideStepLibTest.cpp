// Depth palettes, the palette database, the colour bar, number fields and module texts.

#include "GuideStepLib.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

#include "ScopedLocale.h"
#include "TempFolder.h"
#include "UserInterface.h"

using Vyk::Canvas::COLORREF;
using Vyk::Canvas::RGB;

namespace {

// A palette database written with plain SQL, as its layout in the README says.
const char kHandMade[] =
    "CREATE TABLE Palette (PaletteId INTEGER PRIMARY KEY, Name TEXT NOT NULL, LightCondition INTEGER NOT NULL,"
    " PaletteMode INTEGER NOT NULL, PaletteUse INTEGER NOT NULL);"
    "CREATE TABLE PaletteColour (PaletteId INTEGER NOT NULL, Depth REAL NOT NULL, Colour INTEGER NOT NULL);"
    "CREATE TABLE PaletteType (TypeId INTEGER PRIMARY KEY, Name TEXT NOT NULL);"
    "CREATE TABLE LightType (TypeId INTEGER PRIMARY KEY, Name TEXT NOT NULL);"
    "INSERT INTO Palette VALUES (7, 'Shallow blues', 0, 0, 0), (3, 'Night ''red''', 2, 1, 1);"
    "INSERT INTO PaletteColour VALUES (7, 20, 255), (7, 0, 16711680), (7, 10, 65280), (3, -1, 1), (3, 1, 2);"
    "INSERT INTO PaletteType VALUES (1, 'Depth');"
    "INSERT INTO LightType VALUES (0, 'Day'), (2, 'Night');";

// The assertions here leave only this helper; after a failure the calling test still goes on.
void MakeDatabase(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
  sqlite3_close(db);
}

// Members are built in this order and destroyed in reverse: the scope refers to the sink, so it
// must be declared after it.
struct PaletteFiles : ::testing::Test {
  Vyk::Test::CTempFolder folder{"guidestep"};
  Vyk::Ui::CRecordingUserInterface sink;
  Vyk::Ui::CScopedUserInterface scope{sink};
};

}  // namespace

TEST(DepthPalette, LinearBetweenItsDepths) {
  CDBDepthPalette palette(LIGHT_NIGHT, PALETTE_MODE_STEPPED);
  EXPECT_FALSE(palette.IsDayPalette());
  EXPECT_FALSE(palette.IsDBPalette());
  EXPECT_EQ(palette.GetColorCount(), 0);
  // An insert returns the position in depth order. Depth 10 goes to 0, depth 0 then goes before it
  // and also gets 0, and depth 20 lands at 2. NaN has no place in the order and gives -1.
  EXPECT_EQ(palette.InsertDepthColor(10, RGB(0, 0, 200)), 0);
  EXPECT_EQ(palette.InsertDepthColor(0, RGB(100, 0, 0)), 0);
  EXPECT_EQ(palette.InsertDepthColor(20, RGB(0, 250, 0)), 2);
  EXPECT_EQ(palette.InsertDepthColor(std::nan(""), 0), -1);
  double lo, hi;
  palette.GetDepthRange(&lo, &hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 20);
  // Each channel is interpolated by itself and rounded: 12.5 lies a quarter of the way from 10 to
  // 20, so green is 62.5, rounded to 63, and blue falls from 200 to 150. Depths outside the range
  // take the nearest end's colour.
  const struct {
    double depth;
    COLORREF colour;
  } cases[] = {{0, RGB(100, 0, 0)}, {5, RGB(50, 0, 100)}, {10, RGB(0, 0, 200)}, {12.5, RGB(0, 63, 150)},
               {20, RGB(0, 250, 0)}, {-3, RGB(100, 0, 0)}, {99, RGB(0, 250, 0)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depth);
    EXPECT_EQ(palette.GetDepthColor(c.depth), c.colour);
  }
}

TEST_F(PaletteFiles, HandMadeDatabaseGivesItsPalettes) {
  const std::string path = folder.File("palettes.db");
  MakeDatabase(path, kHandMade);
  CPaletteDatabase database;
  std::string error;
  ASSERT_TRUE(database.Open(path, error)) << error;
  CColourPaletteSet set(&database);
  ASSERT_TRUE(set.Open()) << set.Error();
  ASSERT_EQ(set.GetRecordCount(), 2);
  // Records come in ascending id, although the script inserts 7 before 3, and opening the set
  // already stands on the first one.
  EXPECT_EQ(set.m_lPaletteId, 3);
  EXPECT_EQ(set.m_strPaletteName, "Night 'red'");
  set.MoveNext();
  EXPECT_EQ(set.m_lPaletteId, 7);
  EXPECT_EQ(set.m_strPaletteName, "Shallow blues");
  set.MoveNext();
  EXPECT_TRUE(set.IsEOF());

  CDBDepthPalette blues(path.c_str(), 7);
  EXPECT_TRUE(blues.Error().empty()) << blues.Error();
  EXPECT_TRUE(blues.IsDBPalette());
  EXPECT_EQ(blues.GetName(), "Shallow blues");
  ASSERT_EQ(blues.GetColorCount(), 3);
  // The colours are sorted by depth on loading: the row for depth 20 was inserted first, yet entry
  // 0 is the one for depth 0.
  EXPECT_EQ(blues.GetDepthColorList()[0].colour, 16711680u);
  EXPECT_EQ(blues.GetDepthColorList()[1].depth, 10);
  EXPECT_EQ(blues.GetDepthColor(20), 255u);
  CDBDepthPalette red(path.c_str(), 3);
  EXPECT_EQ(red.GetLightCondition(), LIGHT_NIGHT);
  EXPECT_EQ(red.GetPaletteMode(), PALETTE_MODE_STEPPED);
  EXPECT_EQ(red.GetPaletteUse(), PALETTE_USE_DIFFERENCE);
  CLightType night;
  ASSERT_TRUE(night.Lookup(database, 2, error)) << error;
  EXPECT_EQ(night.GetTypeName(), "Night");
  CPaletteType type;
  // A failed lookup hands its error to the caller; the check of the sink below confirms that it
  // shows no message to the user.
  EXPECT_FALSE(type.Lookup(database, 9, error));
  EXPECT_NE(error.find(path), std::string::npos);
  EXPECT_TRUE(sink.Messages().empty());
  CDBDepthPalette missing(path.c_str(), 5);
  EXPECT_EQ(missing.GetColorCount(), 0);
  EXPECT_NE(missing.Error().find("no palette 5"), std::string::npos);
}

TEST_F(PaletteFiles, RefusedDatabasesAreNamed) {
  const struct {
    const char* name;
    // Built with an explicit length where the content holds zero bytes; from a plain C string it
    // would end at the first of them.
    std::string bytes;
    const char* says;
  } cases[] = {
      {"Access", std::string("\0\1\0\0Standard Jet DB\0\0\0\0", 23), "Microsoft Access"},
      {"text", "not a database at all, just some text that is long enough", "is not a palette database"},
      {"empty", "", "lacks the tables"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.File(std::string(c.name) + ".db");
    Vyk::Test::WriteBytes(path, std::vector<uint8_t>(c.bytes.begin(), c.bytes.end()));
    CPaletteDatabase database;
    std::string error;
    EXPECT_FALSE(database.Open(path, error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
  const std::string wrong = folder.File("wrong.db");
  // A table of the right name is not enough, because the other three tables are absent.
  MakeDatabase(wrong, "CREATE TABLE Palette (PaletteId INTEGER);");
  CPaletteDatabase database;
  std::string error;
  EXPECT_FALSE(database.Open(wrong, error));
  EXPECT_NE(error.find("lacks the tables"), std::string::npos);
  const std::string bad = folder.File("bad-values.db");
  // SQLite keeps text that is not a number as text even in an INTEGER column, so the bad value
  // reaches the loader. One such row refuses the whole palette, including its three good colours.
  MakeDatabase(bad, (std::string(kHandMade) + "INSERT INTO PaletteColour VALUES (7, 30, 'blue');").c_str());
  CDBDepthPalette refused(bad.c_str(), 7);
  EXPECT_EQ(refused.GetColorCount(), 0);
  // Constructing a palette from a path reports the failure to the user interface, while the failed
  // Open calls above only filled their error string; hence exactly one message.
  ASSERT_EQ(sink.Messages().size(), 1u);
  EXPECT_NE(sink.Messages()[0].text.find(bad), std::string::npos);
}

// Every cut of a valid database file and bytes overwritten through it: opening and reading never
// crashes, and every refusal names the file.
TEST_F(PaletteFiles, CorruptDatabaseSweep) {
  const std::string good = folder.File("good.db");
  MakeDatabase(good, kHandMade);
  const std::vector<uint8_t> bytes = Vyk::Test::ReadBytes(good);
  const std::string path = folder.File("sweep.db");
  // A damaged file may still open and load, so success is accepted at each stage. Only a refusal
  // is checked, and it has to name the file.
  auto tryRead = [&](const std::vector<uint8_t>& content) {
    Vyk::Test::WriteBytes(path, content);
    CPaletteDatabase database;
    std::string error;
    if (!database.Open(path, error)) {
      EXPECT_NE(error.find(path), std::string::npos) << error;
      return;
    }
    CColourPaletteSet set(&database);
    if (!set.Open()) {
      EXPECT_NE(set.Error().find(path), std::string::npos) << set.Error();
    }
    CDBDepthPalette palette;
    if (!palette.Load(database, 7, error)) {
      EXPECT_NE(error.find(path), std::string::npos) << error;
    }
  };
  // Cuts at 0, 97, 194 and so on, always short of the full length. The odd step makes the cuts
  // fall at varying places within the database pages.
  for (std::size_t length = 0; length < bytes.size(); length += 97) {
    SCOPED_TRACE(length);
    tryRead(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length)));
  }
  for (std::size_t at = 0; at < bytes.size(); at += 13) {
    SCOPED_TRACE(at);
    std::vector<uint8_t> changed = bytes;
    // Flipping all eight bits guarantees that the byte differs from before. Each pass starts from
    // a fresh copy, so just one byte is damaged at a time.
    changed[at] ^= 0xFF;
    tryRead(changed);
  }
}

TEST(PaletteDraw, ColourBarRowsAndFrame) {
  Vyk::Canvas::CImage image(20, 12);
  Vyk::Canvas::CDrawContext dc(&image);
  dc.FillSolidRect(0, 0, 20, 12, 0xFFFFFF);
  CDBDepthPalette palette;
  palette.InsertDepthColor(0, RGB(255, 0, 0));
  palette.InsertDepthColor(10, RGB(0, 0, 255));
  // Right and bottom are exclusive: the bar covers columns 2 to 11 and rows 1 to 10, and the frame
  // takes the outermost pixels of these.
  Vyk::Canvas::RECT rect{2, 1, 12, 11};
  PaletteDraw(dc, rect, &palette, nullptr, nullptr, 0, 0);
  EXPECT_EQ(dc.GetPixel(2, 5), 0u);   // frame
  EXPECT_EQ(dc.GetPixel(11, 5), 0u);  // frame
  EXPECT_EQ(dc.GetPixel(6, 1), 0u);
  // A row shows the depth at its middle: y 2 is row 1 from the top, so (1 + 0.5) / 10 of the range
  // 0 to 10 gives 1.5. Likewise y 9 is row 8 and gives 8.5.
  EXPECT_EQ(dc.GetPixel(6, 2), palette.GetDepthColor(1.5));  // row 1 of 10: depth 1.5
  EXPECT_EQ(dc.GetPixel(6, 9), palette.GetDepthColor(8.5));
  EXPECT_EQ(dc.GetPixel(13, 5), 0xFFFFFFu);
  // One colour spans no depth range, so the inside keeps the white background and only the frame
  // is drawn.
  CDBDepthPalette one;
  one.InsertDepthColor(0, RGB(9, 9, 9));
  dc.FillSolidRect(0, 0, 20, 12, 0xFFFFFF);
  PaletteDraw(dc, rect, &one, nullptr, nullptr, 0, 0);
  EXPECT_EQ(dc.GetPixel(6, 5), 0xFFFFFFu);
  EXPECT_EQ(dc.GetPixel(2, 5), 0u);
}

TEST(DlgHelper, NumbersInTheCLocaleWhateverTheProcessLocale) {
  Vyk::Test::CScopedGlobalLocale german("de_DE.UTF-8");
  if (!german.Ok()) GTEST_SKIP() << german.Missing();
  // Even the C library's numbers in German, which the program itself never does.
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  // Puts the numeric locale back however the test ends, so that later tests in the process don't
  // format numbers with a comma.
  struct sBack {
    ~sBack() { std::setlocale(LC_NUMERIC, "C"); }
  } back;
  // The double nearest to 0.005 lies slightly above it, so rounding to two decimals gives -0.01
  // and not -0.00.
  const struct {
    double value;
    int decimals;
    const char* text;
  } cases[] = {{3.75, 2, "3.75"}, {-0.005, 2, "-0.01"}, {12, 0, "12"}, {1.5, 3, "1.500"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CDlgHelper::FormatFloatPrecision(c.value, c.decimals), c.text);
  }
  double v = 0;
  EXPECT_TRUE(CDlgHelper::ParseFloat(" 3.75 ", v));
  EXPECT_EQ(v, 3.75);
  EXPECT_TRUE(CDlgHelper::ParseFloat("+2", v));
  EXPECT_EQ(v, 2);
  // The decimal comma is refused even while the C library runs in German. Trailing characters,
  // "nan" and a number too large for a double are refused as well.
  for (const char* bad : {"3,75", "", "1.5x", "nan", "1e999"}) EXPECT_FALSE(CDlgHelper::ParseFloat(bad, v)) << bad;
}

TEST(StringTableFromWizard, TextsByModule) {
  // Both objects are static, so the registered pointers stay valid beyond this function.
  static const std::map<unsigned, std::string> table{{100, "Volume"}, {101, "Depth"}};
  static const int module = 0;
  CStringTableFromWizard::Register(&module, &table);
  EXPECT_EQ(CStringTableFromWizard::StringTable(&module, 101), "Depth");
  EXPECT_EQ(CStringTableFromWizard::StringTable(&module, 5), "");
  // Texts are found by the address given at registration; another address finds none, even with an
  // id that the table holds.
  EXPECT_EQ(CStringTableFromWizard::StringTable(&table, 100), "");
  // Registering a null table withdraws the module, so id 101, found above, is no longer found.
  CStringTableFromWizard::Register(&module, nullptr);
  EXPECT_EQ(CStringTableFromWizard::StringTable(&module, 101), "");
}
