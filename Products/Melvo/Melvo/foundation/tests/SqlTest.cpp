// The SQL wrapper: opening and populating databases, errors, statements, transaction guards.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <sstream>

#include "Sql.h"
#include "TempFolder.h"

using namespace Vyk::sql;
namespace fs = std::filesystem;

namespace {

// The trailing comment on the first CREATE line matters: if the schema were joined into one line
// on reading, "--" would hide the second CREATE TABLE.
const char* const kSchema =
    "-- the cell catalogue\n"
    "CREATE TABLE cell (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE); -- one row per cell\n"
    "CREATE TABLE coverage (cell INTEGER NOT NULL REFERENCES cell(id), area REAL);\n";

// Gives each test its own folder and a database path at which no file exists yet. folder must stay
// declared before dbPath, because members are initialized in declaration order and dbPath is built
// from it. Databases local to a test body are destroyed before the fixture, and so before the
// folder object.
class SqlTest : public ::testing::Test {
 protected:
  Vyk::Test::CTempFolder folder{"foundation-sql"};
  fs::path dbPath = folder.Path() / "catalogue.db";

  // A table name cannot be bound as a parameter, so it is pasted into the SQL; pass only fixed
  // names from the tests. The check is EXPECT because gtest's ASSERT macros cannot be used in a
  // function that returns a value.
  int Count(CDatabase& db, const std::string& table) {
    CStatement s = db.Prepare("SELECT count(*) FROM " + table);
    EXPECT_EQ(s.Step(), SQLITE_ROW);
    return s.ColumnInt(0);
  }
  // The schema runs only if dbPath does not exist yet; on a later call for the same path the
  // stored tables are used as they are.
  void OpenWithSchema(CDatabase& db) {
    std::istringstream schema(kSchema);
    db.Open(dbPath, schema);
  }
};

TEST_F(SqlTest, MissingDatabaseIsPopulatedFromTheSchemaWithCommentsEndingAtTheirLine) {
  CDatabase db;
  OpenWithSchema(db);
  // Both tables exist: the comment after the first statement did not swallow the second.
  EXPECT_EQ(Count(db, "cell"), 0);
  EXPECT_EQ(Count(db, "coverage"), 0);
}

TEST_F(SqlTest, ExistingDatabaseRunsNoSchemaEvenWithABadStream) {
  {
    // The inner scope closes the first connection, so the second Open meets a finished file.
    CDatabase db;
    OpenWithSchema(db);
  }
  std::istringstream bad("CREATE TABLE never (x);");
  bad.setstate(std::ios::badbit);
  CDatabase db;
  EXPECT_NO_THROW(db.Open(dbPath, bad));
  EXPECT_EQ(Count(db, "cell"), 0);
  // The missing table proves that the stream's text was not run, not merely that its state was
  // ignored.
  EXPECT_THROW(db.Prepare("SELECT * FROM never"), error);
}

TEST_F(SqlTest, MissingDatabaseWithABadStreamThrowsAndCreatesNothing) {
  std::istringstream bad;
  bad.setstate(std::ios::failbit);
  CDatabase db;
  try {
    db.Open(dbPath, bad);
    FAIL() << "no exception";
  } catch (const error&) {
    FAIL() << "wrong type";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "Database " + dbPath.string() + " does not exist, and cannot populate it");
  }
  EXPECT_FALSE(fs::exists(dbPath));
  // A schema file that cannot be opened is a bad stream too.
  EXPECT_THROW(db.Open(dbPath, folder.Path() / "missing.sql"), std::runtime_error);
  EXPECT_FALSE(fs::exists(dbPath));
}

TEST_F(SqlTest, ExistingFileThatIsNoDatabaseFailsAtOpenAndIsKept) {
  const std::string text(200, 'x');
  Vyk::Test::WriteText(dbPath.string(), text);
  std::istringstream schema(kSchema);
  CDatabase db;
  try {
    // sqlite3_open does not validate the file header by itself, so reporting SQLITE_NOTADB here
    // requires Open to read from the file.
    db.Open(dbPath, schema);
    FAIL() << "no exception";
  } catch (const error& e) {
    EXPECT_EQ(e.code(), SQLITE_NOTADB);
  }
  EXPECT_FALSE(db.IsOpen());
  // A failed Open must not delete a file it did not create; compare the failed schema below, where
  // the new file does disappear.
  EXPECT_EQ(Vyk::Test::ReadBytes(dbPath.string()).size(), text.size());
}

TEST_F(SqlTest, EmptySchemaCreatesAnEmptyDatabase) {
  // An empty stream is still in a good state, so it counts as a schema with no statements and not
  // as a bad stream.
  std::istringstream empty("");
  CDatabase db;
  db.Open(dbPath, empty);
  EXPECT_TRUE(fs::exists(dbPath));
  EXPECT_EQ(Count(db, "sqlite_master"), 0);
}

TEST_F(SqlTest, FailedSchemaLeavesNoDatabaseSoTheNextOpenPopulatesAgain) {
  // The first statement is valid and the second is not. If the file survived, the next Open would
  // take it for an existing database and skip the schema, leaving it without the expected tables.
  std::istringstream broken("CREATE TABLE a (x);\nCREATE TABLEE b (y);\n");
  CDatabase db;
  try {
    db.Open(dbPath, broken);
    FAIL() << "no exception";
  } catch (const error& e) {
    EXPECT_EQ(e.code(), SQLITE_ERROR);
  }
  EXPECT_FALSE(db.IsOpen());
  EXPECT_FALSE(fs::exists(dbPath));
  // The same CDatabase object is reused, so a failed Open must leave it ready for another one.
  OpenWithSchema(db);
  EXPECT_EQ(Count(db, "cell"), 0);
  EXPECT_THROW(db.Prepare("SELECT * FROM a"), error);
}

TEST_F(SqlTest, InvalidSqlThrowsCodeOneWithSqlitesMessage) {
  CDatabase db;
  OpenWithSchema(db);
  try {
    db.Exec("SELEKT 1");
    FAIL() << "no exception";
  } catch (const error& e) {
    EXPECT_EQ(e.code(), 1);
    EXPECT_EQ(std::string(e.what()), "near \"SELEKT\": syntax error");
  }
  EXPECT_TRUE(db.IsOpen());  // the connection stays usable
  EXPECT_NO_THROW(db.Exec("SELECT 1"));
}

TEST_F(SqlTest, ForeignKeysAreEnforced) {
  CDatabase db;
  OpenWithSchema(db);
  try {
    // No cell 42 exists. SQLite by default does not enforce foreign keys until a connection turns
    // them on, so the setting has to be made on opening.
    db.Exec("INSERT INTO coverage (cell, area) VALUES (42, 1.0)");
    FAIL() << "no exception";
  } catch (const error& e) {
    // This is an extended result code; the plain SQLITE_CONSTRAINT would not match.
    EXPECT_EQ(e.code(), SQLITE_CONSTRAINT_FOREIGNKEY);
  }
}

TEST_F(SqlTest, BoundTextKeepsQuotesAndZeroBytesAndColumnsReadBack) {
  CDatabase db;
  OpenWithSchema(db);
  // The explicit length is needed because construction from a plain C string would stop at the
  // first zero byte. The 30 bytes are 24 before that zero, the zero itself, the four of "tail" and
  // the literal's own terminator.
  const std::string hostile("x'); DROP TABLE cell; --\0tail", 30);
  CStatement insert = db.Prepare("INSERT INTO cell (id, name) VALUES (?, ?)");
  // Parameters are numbered from 1, while the columns read below are numbered from 0.
  insert.BindInt(1, 7);
  insert.BindText(2, hostile);
  EXPECT_EQ(insert.Step(), SQLITE_DONE);

  CStatement select = db.Prepare("SELECT id, name, 2.5 FROM cell WHERE name = ?");
  select.BindText(1, hostile);
  ASSERT_EQ(select.Step(), SQLITE_ROW);
  EXPECT_EQ(select.ColumnInt(0), 7);
  EXPECT_EQ(select.ColumnText(1), hostile);
  EXPECT_EQ(select.ColumnDouble(2), 2.5);
  EXPECT_EQ(select.Step(), SQLITE_DONE);
  // Reset rewinds the statement but keeps its bound text, so the next Step finds the same row
  // again.
  select.Reset();
  EXPECT_EQ(select.Step(), SQLITE_ROW);
  EXPECT_EQ(Count(db, "cell"), 1);
}

TEST_F(SqlTest, ClosedDatabaseThrowsInsteadOfCrashing) {
  CDatabase db;
  EXPECT_THROW(db.Exec("SELECT 1"), error);
  EXPECT_THROW(db.Prepare("SELECT 1"), error);
  // The guard needs a name: CTransactionGuard(db) alone would declare a new variable called db
  // instead of using the database.
  EXPECT_THROW(CTransactionGuard guard(db), error);
}

TEST_F(SqlTest, TransactionGuard) {
  CDatabase db;
  OpenWithSchema(db);
  {
    CTransactionGuard guard(db);
    db.Exec("INSERT INTO cell (name) VALUES ('A')");
  }  // no Commit: rolled back
  EXPECT_EQ(Count(db, "cell"), 0);
  {
    CTransactionGuard guard(db);
    db.Exec("INSERT INTO cell (name) VALUES ('B')");
    guard.Commit();
    EXPECT_TRUE(guard.Finished());
  }  // committed: the destructor does nothing
  EXPECT_EQ(Count(db, "cell"), 1);
  try {
    CTransactionGuard guard(db);
    db.Exec("INSERT INTO cell (name) VALUES ('C')");
    // The exception leaves the block before Commit, and unwinding destroys the guard, so the valid
    // row 'C' is rolled back as well and the count stays at 1.
    db.Exec("INSERT INTO cell (name) VALUES ('B')");  // unique violation
    guard.Commit();
  } catch (const error& e) {
    EXPECT_EQ(e.code(), SQLITE_CONSTRAINT_UNIQUE);
  }
  EXPECT_EQ(Count(db, "cell"), 1);
}

TEST_F(SqlTest, BeginAndCommitFailuresAreReported) {
  CDatabase db;
  OpenWithSchema(db);
  db.Exec("CREATE TABLE child (parent INTEGER REFERENCES cell(id) DEFERRABLE INITIALLY DEFERRED)");
  {
    CTransactionGuard guard(db);
    // A transaction is open: a second BEGIN fails and says so.
    EXPECT_THROW(CTransactionGuard nested(db), error);
    db.Exec("INSERT INTO child (parent) VALUES (99)");  // checked only at COMMIT
    try {
      guard.Commit();
      FAIL() << "a failed commit passed as success";
    } catch (const error& e) {
      EXPECT_EQ(e.code(), SQLITE_CONSTRAINT_FOREIGNKEY);
    }
    // SQLite keeps a transaction open when a deferred key makes COMMIT fail. The guard must
    // therefore not count itself as finished, or its destructor would skip the rollback.
    EXPECT_FALSE(guard.Finished());
  }  // the unfinished guard rolled back
  EXPECT_EQ(Count(db, "child"), 0);
  EXPECT_NO_THROW(db.Exec("BEGIN; COMMIT;"));  // no transaction was left open
}

}  // namespace

TEST_F(SqlTest, ReadOnlyOpenNeverCreatesAndNeverWrites) {
  CDatabase db;
  const fs::path missing = folder.Path() / "missing.db";
  EXPECT_THROW(db.OpenReadOnly(missing), error);
  EXPECT_FALSE(db.IsOpen());
  EXPECT_FALSE(fs::exists(missing));
  {
    std::istringstream schema(kSchema);
    // The writer is closed at the end of this block, before the read-only connection opens the
    // file.
    CDatabase writer;
    writer.Open(dbPath, schema);
  }
  db.OpenReadOnly(dbPath);
  EXPECT_TRUE(db.IsOpen());
  try {
    db.Exec("CREATE TABLE extra (x)");
    FAIL() << "a read-only database took a write";
  } catch (const error& e) {
    // Extended codes keep the primary code in the low byte, so the mask accepts any variant of
    // SQLITE_READONLY.
    EXPECT_EQ(e.code() & 0xFF, SQLITE_READONLY);
  }
}
