/*
 * Exercises Db::ReadTextTable by writing small tables to a temporary folder, reading them back and
 * checking the column layout, the typed accessors and the errors. A table here is a
 * comma-separated title line, one column definition per line, a line with a semicolon, then rows
 * with fields split at '|'. The fixture supplies the folder and the file, and a derived
 * parameterized fixture runs one test body over a list of broken tables. That body picks the
 * expected kind of exception from which fields of its parameter are null.
 */
#include <gtest/gtest.h>

#include "DncErrors.h"
#include "DncTestSupport.h"
#include "FileException.h"
#include "GeoSymTable.h"
#include "TempFolder.h"
#include "TestNames.h"

namespace Vyk {
namespace {

class GeoSymTableFile : public ::testing::Test {
 protected:
  // Each call uses the same file name, so a test with two tables has to read the first before it
  // writes the second.
  std::string Write(const std::string& text) {
    const std::string path = folder.File("table.txt");
    Vyk::Test::WriteText(path, text);
    return path;
  }
  Vyk::Test::CTempFolder folder{"geosymtable"};
};

TEST_F(GeoSymTableFile, ColumnsRowsAndTypes) {
  Db::Table table;
  Db::ReadTextTable(Write("L,Title text,x\n"
                          "s=S,1,N,short\n"
                          "i=I,1\n"
                          "n=N,1,\n"
                          "f=F,1\n"
                          "t=T,*\n"
                          "x=X,1\n"
                          "d=D,1\n"
                          "c=C,3\n"
                          "k=K,1\n"
                          "m=M,12\n"
                          ";\n"
                          "-7|70000|-2|0.25|some text|a|b|c|d|e|f\n"
                          "||||\n"
                          "1\n"
                          "\n"),
                    table);
  EXPECT_EQ(table.title, "Title text");
  const Db::RowDef& def = table.rowDef;
  ASSERT_EQ(def.ColumnCount(), 10u);
  const Db::ColumnType types[] = {Db::ColumnShort, Db::ColumnInteger, Db::ColumnInteger, Db::ColumnFloat, Db::ColumnText,
                                  Db::ColumnNone,  Db::ColumnDate,    Db::ColumnCoordinates2F, Db::ColumnKey, Db::ColumnText};
  // Each offset is the sum of the sizes before it: 2 bytes for the short, 4 for an integer, 8 for
  // the float, a std::string for a text. The X column takes no bytes and so shares its offset with
  // the date after it; three coordinates take 24 bytes (26 to 50) and the key 12.
  const uint64_t offsets[] = {0, 2, 6, 10, 18, 18 + sizeof(std::string), 18 + sizeof(std::string), 26 + sizeof(std::string),
                              50 + sizeof(std::string), 62 + sizeof(std::string)};
  for (std::size_t i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(def.Column(i).type, types[i]);
    EXPECT_EQ(def.Offset(i), offsets[i]);
  }
  // A count written as '*' is stored as 0.
  EXPECT_EQ(def.Column(4).count, 0u);
  EXPECT_EQ(def.Column(7).count, 3u);
  EXPECT_EQ(def.RowSize(), 62 + 2 * sizeof(std::string));
  EXPECT_FALSE(def.Plain());

  // The empty line before the end is a row; nothing after the last line feed is.
  ASSERT_EQ(table.RowCount(), 4u);
  EXPECT_EQ(table.Int16(0, "s"), -7);
  EXPECT_EQ(table.Int32(0, "i"), 70000);
  EXPECT_EQ(table.Int32(0, std::size_t{2}), -2);
  EXPECT_EQ(table.Number(0, "f"), 0.25);
  EXPECT_EQ(table.Text(0, "t"), "some text");
  EXPECT_EQ(table.Text(0, "m"), "e");  // the surplus field "f" is ignored
  // Column 5 stores nothing, so the field "a" is consumed but leaves an empty variant, and the
  // fields after it still line up with their columns.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(table.rows[0][5]));
  // Empty fields, and fields missing from a short row, read as zero or empty text instead of
  // failing to convert.
  EXPECT_EQ(table.Int32(1, "i"), 0);
  EXPECT_EQ(table.Number(1, "f"), 0.0);
  EXPECT_EQ(table.Text(1, "t"), "");
  EXPECT_EQ(table.Int16(2, "s"), 1);
  EXPECT_EQ(table.Int32(2, "i"), 0);
  EXPECT_EQ(table.Int16(3, "s"), 0);
  // The float is read in single precision.
  Db::Table precise;
  Db::ReadTextTable(Write("L,t\nf=F,1\n;\n0.1\n"), precise);
  // 0.1f widened to double differs from 0.1, so a comparison with the double literal would fail.
  EXPECT_EQ(precise.Number(0, "f"), static_cast<double>(0.1f));
}

TEST_F(GeoSymTableFile, AccessorsRejectBadPositionsAndNames) {
  Db::Table table;
  Db::ReadTextTable(Write("L,t\na=I,1\nb=T,1\n;\n5|x\n"), table);
  EXPECT_EQ(table.Int32(0, std::size_t{0}), 5);
  try {
    (void)table.Int32(0, std::size_t{2});
    FAIL() << "no exception";
  } catch (const Db::RowDef::index_out_of_range& e) {
    EXPECT_STREQ(e.what(), "db row definition: index out of range");
    EXPECT_EQ(e.position, std::optional<std::size_t>(2));
  }
  try {
    (void)table.Text(0, "c");
    FAIL() << "no exception";
  } catch (const Db::RowDef::index_out_of_range& e) {
    EXPECT_EQ(e.name, "c");
  }
  // Row 1 lies past the single row 0 and raises the same exception type as a bad column.
  EXPECT_THROW((void)table.Int16(1, "a"), Db::RowDef::index_out_of_range);
  // A row definition without stored columns has no rows.
  Db::Table empty;
  Db::ReadTextTable(Write("L,t\nx=X,1\n;\n1\n2\n"), empty);
  EXPECT_EQ(empty.RowCount(), 0u);
  EXPECT_TRUE(empty.rowDef.Plain());
}

struct TableFailure {
  const char* name;
  const char* text;
  const char* modelDetail;  // a Vyk::File::ModelError with this detail
  const char* runtimeText;  // else a std::runtime_error with this text; else a conversion error
};
// GoogleTest finds this by argument-dependent lookup; without it a failure would print the raw
// bytes of the struct.
void PrintTo(const TableFailure& c, std::ostream* os) { *os << c.name; }


class GeoSymTableFailures : public GeoSymTableFile, public ::testing::WithParamInterface<TableFailure> {};

TEST_P(GeoSymTableFailures, EndTheReading) {
  const TableFailure& c = GetParam();
  const std::string path = Write(c.text);
  Db::Table table;
  // The handlers run from specific to general, so a model or conversion error that is also a
  // std::runtime_error does not end up in the text comparison. An error of the wrong kind fails on
  // the null checks, which print its message.
  try {
    Db::ReadTextTable(path, table);
    FAIL() << "no exception";
  } catch (const File::ModelError& e) {
    ASSERT_NE(c.modelDetail, nullptr) << e.what();
    EXPECT_EQ(e.fileName(), path);
    EXPECT_EQ(std::string(e.what()), std::string("error in data model: ") + c.modelDetail);
  } catch (const DncConversionError& e) {
    EXPECT_EQ(c.modelDetail, nullptr) << e.what();
    EXPECT_EQ(c.runtimeText, nullptr) << e.what();
    EXPECT_EQ(e.fileName(), path);
  } catch (const std::runtime_error& e) {
    ASSERT_NE(c.runtimeText, nullptr) << e.what();
    EXPECT_STREQ(e.what(), c.runtimeText);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, GeoSymTableFailures,
    ::testing::Values(
        TableFailure{"empty file", "", "malformed header", nullptr},
        TableFailure{"one header field", "Lonely\n", "malformed header", nullptr},
        TableFailure{"short column", "L,t\nid=I\n;\n", "malformed column definition in header", nullptr},
        TableFailure{"empty pieces dropped", "L,t\nid==I,,\n;\n", "malformed column definition in header", nullptr},
        TableFailure{"letter Q", "L,t\nid=Q,1\n;\n", nullptr, "invalid column definition"},
        TableFailure{"huge count", "L,t\nc=Y,4000000000\n;\n", "malformed column definition in header", nullptr},
        TableFailure{"rows over a mebibyte", "L,t\na=C,100000\nb=C,100000\n;\n", "malformed column definition in header",
                     nullptr},
        TableFailure{"count not a number", "L,t\nc=C,many\n;\n", nullptr, nullptr},
        TableFailure{"negative count", "L,t\nc=C,-1\n;\n", nullptr, nullptr},
        TableFailure{"integer text", "L,t\na=I,1\n;\nseven\n", nullptr, nullptr},
        TableFailure{"short out of range", "L,t\na=S,1\n;\n40000\n", nullptr, nullptr},
        TableFailure{"integer with trailing text", "L,t\na=I,1\n;\n7x\n", nullptr, nullptr},
        TableFailure{"float text", "L,t\na=F,1\n;\n1.5.2\n", nullptr, nullptr}),
    [](const auto& info) { return Vyk::Test::TestName(info.param.name); });

TEST_F(GeoSymTableFile, MissingFile) {
  Db::Table table;
  EXPECT_THROW(Db::ReadTextTable(folder.File("none.txt"), table), File::OpenReadError);
}

}  // namespace
}  // namespace Vyk
