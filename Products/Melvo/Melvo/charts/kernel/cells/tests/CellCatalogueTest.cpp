// The cell catalogue "cells.db": the table as created, rows written from known cells and read
// back as cells, the paths it stores and refuses, and damaged catalogues that must never crash.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "CellManager.h"
#include "CellTestSupport.h"
#include "Sql.h"
#include "TempFolder.h"
#include "TestNames.h"

namespace Vyk {
namespace {

using CellTest::CRecorder;
using S57::CCell;
using S57::CCellManager;
namespace fs = std::filesystem;

// SQLite keeps the text of a CREATE TABLE statement in sqlite_master, so the tabs and spacing here
// count: the first test compares this string with the stored one character by character.
// HeaderThenGarbage runs it too, to get a well-formed file to damage.
const char* const kCreate =
    "CREATE TABLE Cells (Id INTEGER PRIMARY KEY, BnxFile TEXT NOT NULL, LongName TEXT, EditionNr INTEGER NOT NULL, "
    "UpdateNr INTEGER NOT NULL, Usage INTEGER NOT NULL, CompilationScale INTEGER NOT NULL,\tS57MulFac INTEGER, "
    "North REAL NOT NULL,\tSouth REAL NOT NULL, East REAL NOT NULL, West REAL NOT NULL, Comments TEXT, "
    "VerticalDatum INTEGER, HorizontalDatum INTEGER,\tSoundingDatum INTEGER, AgencyId\tINTEGER, UNIQUE (BnxFile))";

// Plain SQLite, apart from the wrapper under test.
void Execute(const fs::path& db, const std::string& sql) {
  sqlite3* handle = nullptr;
  // sqlite3_open creates a missing file, so a damage case can start from nothing. An ASSERT in a
  // helper leaves only the helper: the calling test runs on, marked as failed.
  ASSERT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
  char* message = nullptr;
  const int rc = sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, &message);
  // The message is copied, then freed, and the handle closed before the result is checked, because
  // a failing ASSERT_EQ returns at once and would skip the clean-up.
  const std::string text = message ? message : "";
  sqlite3_free(message);
  sqlite3_close(handle);
  ASSERT_EQ(rc, SQLITE_OK) << text;
}

// Gives every column as SQLite's text for it, so numbers compare as strings such as "52.125". A
// database that cannot be opened or a statement that does not compile gives no rows, not a
// failure; callers must therefore compare the rows they expect.
std::vector<std::vector<std::string>> Query(const fs::path& db, const std::string& sql) {
  std::vector<std::vector<std::string>> rows;
  sqlite3* handle = nullptr;
  // Read-only, so that looking into a database that is not there does not create it.
  sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
    while (sqlite3_step(statement) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int i = 0; i < sqlite3_column_count(statement); ++i) {
        const auto* text = sqlite3_column_text(statement, i);
        // SQLite returns a null pointer for an SQL NULL, from which no std::string may be built.
        // The word "NULL" stands in for it, so a stored text "NULL" would look the same.
        row.push_back(text ? reinterpret_cast<const char*>(text) : "NULL");
      }
      rows.push_back(row);
    }
  }
  // The statement has to go before the handle, as sqlite3_close refuses to close while a statement
  // is open. Finalizing the null statement left by a failed prepare does nothing.
  sqlite3_finalize(statement);
  sqlite3_close(handle);
  return rows;
}

// Fixture with one temporary folder that holds both the catalogue and the cell files, since the
// catalogue stores paths relative to its own folder. The notifier is a shared instance, so it is
// reset on both sides of a test to carry nothing over to the next.
class CatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override { CNotifier::ResetInstance(); }
  void TearDown() override { CNotifier::ResetInstance(); }

  // A known cell whose file exists (its content does not matter to the catalogue).
  CCell& Known(CCellManager& manager, const std::string& relative, const std::function<void(CCell&)>& edit = {}) {
    CCell& cell = *manager.AppendEmptyCell();
    // The box reads west, south, east, north. These degrees are exact in binary, so they come back
    // from the database as the same short texts, 52.125 for the north.
    CellTest::SetHeader(cell, 4, 22000, {4.25, 51.5, 4.75, 52.125});
    cell.longName = "Long " + relative;
    cell.sourcePath = (m_folder.Path() / relative).string();
    fs::create_directories(fs::path(cell.sourcePath).parent_path());
    Vyk::Test::WriteText(cell.sourcePath, "cell");
    // The edit runs last, so it can erase or replace header values set above.
    if (edit) edit(cell);
    return cell;
  }
  fs::path Db() const { return m_folder.Path() / "cells.db"; }
  void InsertRow(const std::string& file, const std::string& longName = "L", const std::string& comments = "C") {
    // The table must exist already, which is why the tests first save an empty manager. The
    // numbers differ from those Known writes: edition 4, update 2, usage 5, scale 12000.
    Execute(Db(), "INSERT INTO Cells (BnxFile, LongName, EditionNr, UpdateNr, Usage, CompilationScale, S57MulFac, "
                  "North, South, East, West, Comments, VerticalDatum, HorizontalDatum, SoundingDatum, AgencyId) "
                  "VALUES ('" + file + "', '" + longName + "', 4, 2, 5, 12000, 100, 52.5, 52.0, 4.5, 4.0, '" +
                  comments + "', 3, 2, 23, 540)");
  }

  Vyk::Test::CTempFolder m_folder{"cellcatalogue"};
};

TEST_F(CatalogueTest, TheTableIsCreatedByItsStatementTabsIncluded) {
  CCellManager manager;
  // Saving a manager without cells still creates the table; other tests rely on this to get an
  // empty catalogue.
  manager.SaveCatalogue(Db());
  const auto rows = Query(Db(), "SELECT type, name, sql FROM sqlite_master WHERE name = 'Cells'");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][2], kCreate);
}

TEST_F(CatalogueTest, RowsHoldTheHeaderValuesWithTheirDefaultsAndRelativePaths) {
  CCellManager manager;
  Known(manager, "x.bnx");
  // Each value taken away shows the default of its column: without 64006 the edition is 0, without
  // 64110 the factor is 10000000, without 64004 the usage is 1. A scale held as text is treated
  // like a missing one and gives 0.
  Known(manager, "sub/y.bnx", [](CCell& cell) {
    cell.Header().erase(64006);
    cell.Header().erase(64110);
    cell.Header().erase(64004);
    cell.Header()[64105] = std::string("22000");  // not an integer: the default
    cell.Header()[64112] = std::string("from DSPM");
  });
  // Outside the folder: not written.
  CCell& outside = *manager.AppendEmptyCell();
  CellTest::SetHeader(outside, 3, 1, {0, 0, 1, 1});
  outside.sourcePath = (m_folder.Path().parent_path() / "elsewhere.bnx").string();
  manager.SaveCatalogue(Db());
  const auto rows = Query(Db(), "SELECT BnxFile, LongName, EditionNr, UpdateNr, Usage, CompilationScale, S57MulFac, "
                                "North, South, East, West, Comments, VerticalDatum, HorizontalDatum, SoundingDatum, "
                                "AgencyId FROM Cells ORDER BY BnxFile");
  // Sorted by path, "sub/y.bnx" comes before "x.bnx" although it was added second. The cell
  // outside the folder has no row at all, and the save does not fail because of it.
  const std::vector<std::vector<std::string>> expected = {
      {"sub/y.bnx", "Long sub/y.bnx", "0", "1", "1", "0", "10000000", "52.125", "51.5", "4.75", "4.25", "from DSPM",
       "17", "2", "23", "540"},
      {"x.bnx", "Long x.bnx", "3", "1", "4", "22000", "10000000", "52.125", "51.5", "4.75", "4.25", "", "17", "2",
       "23", "540"},
  };
  EXPECT_EQ(rows, expected);
}

TEST_F(CatalogueTest, RowsBecomeKnownCellsWithTheirHeaderValues) {
  CCellManager writer;
  writer.SaveCatalogue(Db());
  // The C++ literal yields two backslashes and SQL leaves them as they are, so the row holds a
  // doubled separator that must load as the one slash in "sub/Z1.bnx". The names hold single-byte
  // characters, 0xF8 for example, which must come back as the Unicode character U+00F8.
  InsertRow("sub\\\\Z1.bnx", "K\xf8ge", "Sk\xe6lsk\xf8r");  // written by the Windows program
  fs::create_directories(m_folder.Path() / "sub");
  // The file has to exist, or the row would be reported as not found and give no cell.
  Vyk::Test::WriteText((m_folder.Path() / "sub/Z1.bnx").string(), "cell");
  CCellManager manager;
  manager.LoadCatalogue(Db());
  ASSERT_EQ(manager.size(), 1u);
  const CCell& cell = *manager.begin();
  EXPECT_EQ(cell.sourcePath, (m_folder.Path() / "sub/Z1.bnx").string());
  EXPECT_EQ(cell.longName, "K\u00f8ge");
  const auto& h = cell.Header();
  // The cell's name in the header is the file name without folder and extension. The one Comments
  // column fills two header values, 64016 and 64112.
  EXPECT_EQ(std::get<std::string>(h.Get(64005)), "Z1");
  EXPECT_EQ(std::get<std::string>(h.Get(64016)), "Sk\u00e6lsk\u00f8r");
  EXPECT_EQ(std::get<std::string>(h.Get(64112)), "Sk\u00e6lsk\u00f8r");
  // Header codes with the numbers InsertRow put in the matching columns; a swapped pair of columns
  // shows up here because most of the values differ.
  const std::pair<int, int32_t> integers[] = {{64006, 4},     {64007, 2}, {64004, 5},  {64105, 12000},
                                              {64110, 100},   {64103, 3}, {64102, 2},  {64104, 23},
                                              {64015, 540}};
  for (const auto& [code, value] : integers) {
    SCOPED_TRACE(code);
    EXPECT_EQ(std::get<int32_t>(h.Get(code)), value);
  }
  EXPECT_EQ((std::vector<double>{cell.north, cell.south, cell.east, cell.west}),
            (std::vector<double>{52.5, 52.0, 4.5, 4.0}));
  // A row gives the header and an extent but no chart content: the cell is known, not loaded, and
  // its coverage is just the rectangle of the extent, starting at the north-west corner.
  EXPECT_FALSE(CCellManager::IsLoaded(cell));
  EXPECT_FALSE(cell.coveragePrepared);
  EXPECT_EQ(cell.coverage.rings.at(0).points, (std::vector<Cad::Point>{{4, 52.5}, {4.5, 52.5}, {4.5, 52}, {4, 52}}));
  // A second load knows the path already.
  manager.LoadCatalogue(Db());
  EXPECT_EQ(manager.size(), 1u);
}

TEST_F(CatalogueTest, RowsWhoseFileIsGoneOrOutsideTheFolderAreNotFound) {
  CCellManager writer;
  writer.SaveCatalogue(Db());
  // This file really exists, so its row can be refused only for lying outside the folder, not for
  // being absent.
  Vyk::Test::WriteText((m_folder.Path().parent_path() / "cellcatalogue-outside.bnx").string(), "cell");
  // In turn: a missing file, a step up to an existing file, an absolute path, a path with a drive
  // letter, an empty name, a path that climbs out after first going down, and the folder itself.
  const char* rows[] = {"gone.bnx", "../cellcatalogue-outside.bnx", "/etc/passwd", "C:\\\\charts\\\\a.bnx", "",
                        "sub/../../x.bnx", "."};
  for (const char* row : rows) InsertRow(row);
  // A name with a zero byte in it would name another file than the row says.
  Vyk::Test::WriteText((m_folder.Path() / "a.bnx").string(), "cell");
  // The name is cast from a blob because the statement reaches sqlite3_exec as a C string, which
  // would end at a zero byte written directly into it.
  Execute(Db(), "INSERT INTO Cells (BnxFile, EditionNr, UpdateNr, Usage, CompilationScale, North, South, East, West) "
                "VALUES (CAST(x'612e626e7800782e626e78' AS TEXT), 1, 0, 1, 1, 1, 0, 1, 0)");
  CRecorder recorder;
  CCellManager manager;
  manager.LoadCatalogue(Db());
  // The file lies beside the temporary folder, not in it, so the test removes it itself.
  fs::remove(m_folder.Path().parent_path() / "cellcatalogue-outside.bnx");
  EXPECT_EQ(manager.size(), 0u);
  // One report for each refused row: seven from the array and one for the name with the zero byte,
  // eight in all. A refused row does not stop the rows after it.
  EXPECT_EQ(recorder.Count("CELL_NOT_FOUND"), static_cast<int>(std::size(rows)) + 1);
  EXPECT_EQ(recorder.heard.at(0).arguments, std::vector<std::string>{(m_folder.Path() / "gone.bnx").string()});
  EXPECT_EQ(recorder.heard.at(0).kind, 2);
}

TEST_F(CatalogueTest, AMissingCatalogueFailsAndCreatesNothing) {
  CCellManager manager;
  try {
    manager.LoadCatalogue(Db());
    // FAIL returns from the test instead of throwing, so the handler below cannot swallow it.
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "Database " + Db().string() + " does not exist, and cannot populate it");
  }
  // A plain SQLite open would have left an empty file here, and a later load would then find a
  // catalogue without a table.
  EXPECT_FALSE(fs::exists(Db()));
}

TEST_F(CatalogueTest, AFailedSaveKeepsTheOldRows) {
  CCellManager first;
  Known(first, "a.bnx");
  first.SaveCatalogue(Db());
  CCellManager second;
  Known(second, "b.bnx");
  // The first row for b.bnx goes in and the second breaks UNIQUE (BnxFile). As a.bnx alone is left
  // afterwards, replacing the rows is all or nothing: neither the new row nor the removal of the
  // old one may remain.
  Known(second, "b.bnx");  // the same file twice breaks the unique constraint
  EXPECT_THROW(second.SaveCatalogue(Db()), std::exception);
  EXPECT_EQ(Query(Db(), "SELECT BnxFile FROM Cells"), (std::vector<std::vector<std::string>>{{"a.bnx"}}));
}

TEST_F(CatalogueTest, TheCatalogueIsNoOlderThanItsFolderAfterASave) {
  CCellManager manager;
  Known(manager, "a.bnx");
  manager.SaveCatalogue(Db());
  // The pause sets the two saves apart in time; without it, equal time stamps could hide a folder
  // that ended up newer than the catalogue.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // Creating and deleting a journal changes the folder's modification time, so the file's own time
  // must not be left behind it when the save ends.
  manager.SaveCatalogue(Db());  // an existing file: the journal comes and goes again
  EXPECT_GE(fs::last_write_time(Db()), fs::last_write_time(m_folder.Path()));
}

// Damaged catalogues: each either loads what it can or throws a std::exception, never more.
struct DamageCase {
  std::string name;
  // Writes the damaged file at the path it is given; it runs before the manager loads that path.
  std::function<void(const fs::path&)> make;
  int cells;     // known afterwards; -1 when the load must throw
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

class DamagedCatalogue : public CatalogueTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedCatalogue, NeverCrashes) {
  // Gives a row naming a.bnx a real file, so that the last case of the table can yield its one
  // cell.
  Vyk::Test::WriteText((m_folder.Path() / "a.bnx").string(), "cell");
  GetParam().make(Db());
  CRecorder recorder;
  CCellManager manager;
  if (GetParam().cells < 0) {
    EXPECT_THROW(manager.LoadCatalogue(Db()), std::exception);
  } else {
    EXPECT_NO_THROW(manager.LoadCatalogue(Db()));
    EXPECT_EQ(static_cast<int>(manager.size()), GetParam().cells);
  }
}

void Garbage(const fs::path& db) {
  std::vector<uint8_t> bytes(4096);
  // A fixed pattern, cut to one byte at each step, so every run sees the same file: 7, 138, 13 and
  // so on. It does not start with SQLite's signature.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 131 + 7);
  Vyk::Test::WriteBytes(db.string(), bytes);
}

void HeaderThenGarbage(const fs::path& db) {
  Execute(db, std::string(kCreate) + ";");
  auto bytes = Vyk::Test::ReadBytes(db.string());
  // The SQLite file header takes the first 100 bytes. Keeping it and overwriting the rest gives a
  // file that looks like a database but whose schema cannot be read.
  for (std::size_t i = 100; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 37);
  Vyk::Test::WriteBytes(db.string(), bytes);
}

// The first five cases must throw, the last two must load. SQLite itself takes a zero-length file
// for an empty database, so in that case what is missing is the table.
const DamageCase kDamage[] = {
    {"empty file", [](const fs::path& db) { Vyk::Test::WriteText(db.string(), ""); }, -1},
    {"garbage", Garbage, -1},
    {"sqlite header then garbage", HeaderThenGarbage, -1},
    {"another table", [](const fs::path& db) { Execute(db, "CREATE TABLE Other (x);"); }, -1},
    {"columns missing", [](const fs::path& db) { Execute(db, "CREATE TABLE Cells (BnxFile TEXT);"); }, -1},
    {"nulls everywhere",
     [](const fs::path& db) {
       // Declared without types or NOT NULL, the columns accept a row made of nulls. Such a row
       // names no file, so it gives no cell and no exception.
       Execute(db, "CREATE TABLE Cells (BnxFile, LongName, EditionNr, UpdateNr, Usage, CompilationScale, S57MulFac, "
                   "North, South, East, West, Comments, VerticalDatum, HorizontalDatum, SoundingDatum, AgencyId);"
                   "INSERT INTO Cells DEFAULT VALUES;");
     },
     0},
    {"texts and blobs where numbers go",
     [](const fs::path& db) {
       // Columns without a type keep values as they are given, so texts, a blob, 1e300 and
       // 99999999999, too large for 32 bits, all reach the loader. The file name is good, so the
       // cell must still be registered; its numbers are not checked.
       Execute(db, "CREATE TABLE Cells (BnxFile, LongName, EditionNr, UpdateNr, Usage, CompilationScale, S57MulFac, "
                   "North, South, East, West, Comments, VerticalDatum, HorizontalDatum, SoundingDatum, AgencyId);"
                   "INSERT INTO Cells VALUES ('a.bnx', x'00ff00', 'x', 'y', 'z', 1e300, -9e18, 'n', x'01', 'e', "
                   "'w', 12, 'v', 'h', 's', 99999999999);");
     },
     1},
};

INSTANTIATE_TEST_SUITE_P(Table, DamagedCatalogue, ::testing::ValuesIn(kDamage), Vyk::Test::NameOfCase());

}  // namespace
}  // namespace Vyk
