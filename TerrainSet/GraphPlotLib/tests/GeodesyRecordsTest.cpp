// Datum and projection records: stored blocks by hand, Set's rules, equality, and the readers
// of the geodetic database over a hand-made SQLite file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <vector>

#include "ByteLists.h"
#include "GraphPlotLib.h"
#include "Projections.h"
#include "Sql.h"
#include "TempFolder.h"
#include "UserInterface.h"

namespace {

// Writes the low byte first by shifting, so the block is the same whatever the byte order of the
// machine. The vector must already reach at + 8, because nothing here makes it grow.
void PutDouble(std::vector<uint8_t>& b, std::size_t at, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  for (int i = 0; i < 8; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(bits >> (8 * i));
}

// No terminator is written: the text ends properly only because the callers start from a block of
// zeros.
void PutText(std::vector<uint8_t>& b, std::size_t at, const char* text) {
  for (std::size_t i = 0; text[i]; ++i) b[at + i] = static_cast<uint8_t>(text[i]);
}

// The block is nine doubles in bytes 0 to 71, then two name fields of 16 bytes at 72 and 88, which
// makes 104.
TEST(DatumBlock, LaidOutByHandReadsAndWritesTheSameBytes) {
  std::vector<uint8_t> block(104, 0);
  const double values[9] = {6377397.155, 0.0033427731799399794, 565.4, 50.3, 465.5, 1e-6, -2e-6, 3e-6, 4.0725};
  for (int i = 0; i < 9; ++i) PutDouble(block, static_cast<std::size_t>(8 * i), values[i]);
  PutText(block, 72, "Amersfoort");
  PutText(block, 88, "Bessel 1841");
  const DatumSurface d(block.data());
  EXPECT_EQ(d.semiMajorAxis, values[0]);
  EXPECT_EQ(d.flattening, values[1]);
  EXPECT_EQ(d.rZ, values[7]);
  EXPECT_EQ(d.scale, values[8]);
  EXPECT_EQ(d.DatumName(), "Amersfoort");
  EXPECT_EQ(d.SpheroidName(), "Bessel 1841");
  // Filled with a value other than zero, so a byte that WriteBlock skips, such as the padding
  // after a name, shows up as a difference.
  std::vector<uint8_t> written(104, 0xEE);
  d.WriteBlock(written.data());
  EXPECT_EQ(written, block);
}

// The name takes bytes 0 to 15, the algorithm starts at 16, the presentation at 20, and nine
// doubles run from 24 to 95. Reading the block applies the same rules as Set, so writing it again
// does not give back every byte.
TEST(ProjectionBlock, LaidOutByHandPassesThroughSet) {
  std::vector<uint8_t> block(96, 0);
  PutText(block, 0, "RD New");
  block[16] = 9;  // algorithm 9: stored as 0
  block[20] = 2;  // presentation
  const double values[10] = {0.9999079, 155000, 463000, 5.38, 52.15, 1, 2, 3, 4};
  for (int i = 0; i < 9; ++i) PutDouble(block, static_cast<std::size_t>(24 + 8 * i), values[i]);
  const ProjectionX p(block.data());
  EXPECT_EQ(p.Name(), "RD New");
  EXPECT_EQ(p.algorithm, 0);
  EXPECT_EQ(p.presentation, 2);
  EXPECT_EQ(p.scaleFactor, 0.9999079);
  EXPECT_EQ(p.falseNorthing, 463000);
  EXPECT_EQ(p.Phi0, 52.15);
  EXPECT_EQ(p.Phi1, 0);
  EXPECT_EQ(p.Azimuth, 0);
  std::vector<uint8_t> written(96, 0xEE);
  p.WriteBlock(written.data());
  std::vector<uint8_t> expected = block;
  expected[16] = 0;
  // Phi1 is the sixth double, at 24 + 8 * 5 = 64, and the three after it fill the block to its
  // end.
  for (std::size_t i = 64; i < 96; ++i) expected[i] = 0;  // Phi1, Phi2, Azimuth, Bearing zeroed by Set
  EXPECT_EQ(written, expected);
}

// The numbers 1 to 8 are all different, so a value kept in the wrong member would show. Code 3
// keeps its second parallel but drops scale and azimuth; code 5 keeps the bearing but drops the
// first parallel.
TEST(ProjectionSet, KeepsOnlyWhatTheAlgorithmUses) {
  const ProjectionX lambert(3, 1, 0.9, 1, 2, 3, 4, 5, 6, 7, 8, "L");
  EXPECT_EQ(lambert.scaleFactor, 0);
  EXPECT_EQ(lambert.Phi2, 6);
  EXPECT_EQ(lambert.Azimuth, 0);
  const ProjectionX hotine(5, 1, 0.9, 1, 2, 3, 4, 5, 6, 7, 8, "H");
  EXPECT_EQ(hotine.Phi1, 0);
  EXPECT_EQ(hotine.Bearing, 8);
  // Names are held to 15 bytes, one less than the 16-byte field in the stored block.
  const ProjectionX longName(7, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, "A name of twenty chars");
  EXPECT_EQ(longName.Name(), "A name of twent");
  // The 11 plain bytes and three two-byte characters come to 17, so only two of those characters
  // fit: 11 + 4 = 15.
  const ProjectionX utf8(7, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, "Projection \xC3\xA9\xC3\xA9\xC3\xA9");
  EXPECT_EQ(utf8.Name(), "Projection \xC3\xA9\xC3\xA9") << "cut at a character boundary";
}

TEST(ProjectionEquality, ComparesTheMembersTheAlgorithmUses) {
  ProjectionX a(3, 1, 0, 1, 2, 3, 4, 5, 6, 0, 0, "A");
  ProjectionX b(a);
  // Assigned straight to the member, because going through Set would have zeroed it and left
  // nothing to compare.
  b.scaleFactor = 0.5;  // not used by code 3
  EXPECT_TRUE(a == b);
  b.Phi2 = 7;
  EXPECT_TRUE(a != b);
  ProjectionX tm;  // code 0
  ProjectionX other;
  // Also assigned directly: Set would turn 9 into 0, and the two would then be equal.
  other.algorithm = 9;
  EXPECT_TRUE(tm != other);
  DatumSurface d1, d2;
  // A datum's name takes no part in equality, so tests that care about the name must check it
  // separately.
  d2.SetDatumName("other");
  EXPECT_TRUE(d1 == d2);
}

TEST(TransverseMercator, EdgeCases) {
  const DatumSurface wgs;
  ProjectionX p(0, 1, 0.9996, 0, 0, 3, 0, 0, 0, 0, 0, "TM");
  // Outputs start at 1, so the zeros expected below prove that the call wrote them. The point lies
  // on the equator and on the central meridian, which is the origin of the grid.
  double e = 1, n = 1;
  Geodesy::TransverseMercatorForward(0, 3, wgs.semiMajorAxis, wgs.flattening, p, e, n);
  EXPECT_EQ(e, 0);
  EXPECT_EQ(n, 0);
  double lat = 1, lon = 1;
  // An easting this far out is refused, and the outputs are set to 0 rather than left at 1.
  EXPECT_FALSE(Geodesy::TransverseMercatorInverse(6000000, 0, wgs.semiMajorAxis, wgs.flattening, p, lat, lon));
  EXPECT_EQ(lat, 0);
  EXPECT_EQ(lon, 0);
  EXPECT_TRUE(Geodesy::TransverseMercatorInverse(0, 1000000, wgs.semiMajorAxis, wgs.flattening, p, lat, lon));
  // Easting 0 is the central meridian, yet the inverse returns slightly more than 3: 1/36000000 of
  // a degree is 0.0001 arc second, or about 3 mm on the equator.
  EXPECT_DOUBLE_EQ(lon, 3 + 1.0 / 36000000.0);
  Geogpt nowhere;
  EXPECT_FALSE(nowhere.FromGrid(NAN, 0, wgs, p, 0)) << "a coordinate that is not a number is out of range";
}

TEST(ChangeDatum, SameDatumKeepsThePoint) {
  const DatumSurface wgs;
  Geogpt p(52.5, 4.75);
  p.h = 30;
  EXPECT_TRUE(p.ChangeDatum(wgs, wgs));
  // The tolerances leave room for rounding in the arithmetic: 1e-9 degree of latitude is about 0.1
  // mm.
  EXPECT_NEAR(p.lat, 52.5, 1e-9);
  EXPECT_NEAR(p.lon, 4.75, 1e-12);
  EXPECT_NEAR(p.h, 30, 0.001);
  Geogpt q(52.5, 4.75);
  Gridpt g;
  // Only the name matches WGS84. The ellipsoid and the shifts differ, so a comparison by numbers
  // would have called for a datum change.
  DatumSurface other(6378388.0, 1 / 297.0, -87, -98, -121, 0, 0, 0, 0, "WGS84", "Hayford");
  GeographicToGrid(other, wgs, ProjectionX(), q, g);
  EXPECT_EQ(q, Geogpt(52.5, 4.75)) << "datums of the same name: the caller's point is untouched";
}

// ---- The geodetic database ----

class GeodeticDatabase : public testing::Test {
 protected:
  // The rows hold the special cases on purpose: a flattening given either as such or as its
  // inverse, a NULL rotation, and a datum whose spheroid has no axis. The database object is
  // local, so it is gone before a test opens the file by its path.
  void SetUp() override {
    std::istringstream schema(R"(
CREATE TABLE Spheroid (Spheroid TEXT, A_Axis REAL, Flattening REAL);
INSERT INTO Spheroid VALUES ('WGS 84', 6378137.0, 298.257223563), ('GRS80 f', 6378137.0, 0.0033528106647474805),
  ('Bessel', 6377397.155, 299.1528128), ('NoAxis', NULL, 300);
CREATE TABLE Datum (Datum TEXT, Spheroid TEXT, "Delta X" REAL, "Delta Y" REAL, "Delta Z" REAL,
  "Rotation X" REAL, "Rotation Y" REAL, "Rotation Z" REAL, "Datum Scale Factor" REAL);
INSERT INTO Datum VALUES ('O''Brien', 'Bessel', 1, 2, 3, 1.0, 0, 0, 4.0),
  ('Half', 'Bessel', 1, 2, 3, NULL, 0, 0, 4.0), ('BadSpheroid', 'NoAxis', 1, 2, 3, 0, 0, 0, 0);
CREATE TABLE Projection (Projection TEXT, Algorithm INTEGER, Presentation INTEGER, "Projection Scale Factor" REAL,
  "False Easting" REAL, "False Northing" REAL, Lab0 REAL, Phi0 REAL, Phi1 REAL, Phi2 REAL, Azimuth REAL, Bearing REAL);
INSERT INTO Projection VALUES ('Nine', 9, 1, 0.9996, 500000, 0, 3, 0, 1, 2, 3, 4),
  ('Conic', 3, 1, 0.9, 1, 2, 3, 4, 5, 6, 7, 8);
)");
    Vyk::sql::CDatabase db;
    db.Open(m_path, schema);
  }

  // Returns a copy, so a list taken earlier doesn't change when more messages arrive or the
  // recorder is cleared.
  std::vector<Vyk::Ui::CRecordingUserInterface::sShown> Shown() const { return m_ui.Messages(); }

  Vyk::Test::CTempFolder m_folder{"geodesy-db"};
  // Must stay below m_folder, since members are initialized in the order of declaration and this
  // one calls it.
  std::string m_path = m_folder.File("geodesy.db");
  Vyk::Ui::CRecordingUserInterface m_ui;
  // Declared after m_ui, so it is built once the recorder exists and destroyed before it.
  Vyk::Ui::CScopedUserInterface m_scope{m_ui};
};

// 1 / 298.257223563 is 0.00335281..., the value that the second row stores directly, so both rows
// must end in the same flattening.
TEST_F(GeodeticDatabase, FlatteningOrItsInverseGiveTheSameSpheroid) {
  Spheroid a, b;
  ASSERT_TRUE(a.Read(m_path, "WGS 84"));
  ASSERT_TRUE(b.Read(m_path, "GRS80 f"));
  EXPECT_DOUBLE_EQ(a.flattening, b.flattening);
  EXPECT_EQ(a.name, "WGS 84");
  EXPECT_TRUE(Shown().empty());
}

// The row stores a rotation of 1.0 arc second, which is pi / (180 * 3600) = 4.848e-6 radians. The
// doubled quote in the SQL text stands for a single one in the stored name.
TEST_F(GeodeticDatabase, DatumTakesRotationsInRadiansAndANameWithAQuoteIsBound) {
  DatumSurface d;
  ASSERT_TRUE(d.Read(m_path, "O'Brien"));
  EXPECT_DOUBLE_EQ(d.rX, 4.84813681109537e-6);
  EXPECT_EQ(d.semiMajorAxis, 6377397.155);
  EXPECT_EQ(d.dZ, 3);
  EXPECT_EQ(d.DatumName(), "O'Brien");
  EXPECT_EQ(d.SpheroidName(), "Bessel");
}

// The first row lacks a rotation itself. The second is complete, but its spheroid has no axis, so
// the failure comes from the second table.
TEST_F(GeodeticDatabase, ADatumMissingAnItemIsLeftUnchanged) {
  for (const char* name : {"Half", "BadSpheroid"}) {
    SCOPED_TRACE(name);
    DatumSurface d;
    EXPECT_FALSE(d.Read(m_path, name));
    EXPECT_TRUE(d == DatumSurface());
    // Checked on its own because datum equality ignores the name.
    EXPECT_EQ(d.DatumName(), "WGS84");
  }
}

// A row goes by the same rules as a stored block: code 9 becomes 0 and loses its parallels, and
// the conic loses its scale.
TEST_F(GeodeticDatabase, ProjectionRowsPassThroughSet) {
  ProjectionX nine, conic;
  ASSERT_TRUE(nine.Read(m_path, "Nine"));
  EXPECT_EQ(nine.algorithm, 0);
  EXPECT_EQ(nine.scaleFactor, 0.9996);
  EXPECT_EQ(nine.Phi1, 0);
  ASSERT_TRUE(conic.Read(m_path, "Conic"));
  EXPECT_EQ(conic.scaleFactor, 0);
  EXPECT_EQ(conic.Phi2, 6);
}

// The failed open doesn't end the reading: each of the eleven columns besides the name is then
// reported in turn, from Algorithm to Bearing, which gives 1 + 11 = 12 messages.
TEST_F(GeodeticDatabase, PathThatDoesNotOpenGivesOneErrorBoxAndElevenItemBoxes) {
  ProjectionX p;
  const ProjectionX before = p;
  EXPECT_FALSE(p.Read(m_folder.File("missing.db"), "Nine"));
  EXPECT_FALSE(std::filesystem::exists(m_folder.File("missing.db"))) << "never created";
  const auto shown = Shown();
  ASSERT_EQ(shown.size(), 12u);
  EXPECT_NE(shown[0].text.find("Unable to open Database '"), std::string::npos) << shown[0].text;
  EXPECT_EQ(shown[1].text, "Item [Algorithm] from Table [Projection] is not read.");
  EXPECT_EQ(shown[11].text, "Item [Bearing] from Table [Projection] is not read.");
  for (const auto& s : shown) {
    EXPECT_EQ(s.caption, "DAO Error Message");
    EXPECT_EQ(s.kind, Vyk::Ui::MessageKind::Error);
  }
  EXPECT_TRUE(p == before);
}

TEST_F(GeodeticDatabase, MessagesForMissingRowsTablesAndAccessFiles) {
  ProjectionX p;
  // The name is missing but the table exists, so a single message shows the query with the name
  // filled in between quotes.
  EXPECT_FALSE(p.Read(m_path, "Nowhere"));
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Shown()[0].text,
            "Item [No records found with Query] from Table [select * from [Projection] where [Projection] = "
            "'Nowhere'] is not read.");
  // Cleared before each new part, so that the counts and index 0 refer to that part alone.
  m_ui.Clear();
  {
    // A valid database without the Spheroid table. The inner block ends the life of db before the
    // reader opens the same file.
    std::istringstream schema("CREATE TABLE Other (x);");
    Vyk::sql::CDatabase db;
    db.Open(m_folder.File("empty.db"), schema);
  }
  Spheroid s;
  EXPECT_FALSE(s.Read(m_folder.File("empty.db"), "WGS 84"));
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Shown()[0].text, "Table not found, Unable to Query with 'select * from [Spheroid] where [Spheroid] = 'WGS 84''");
  m_ui.Clear();
  // The file is plain text under an Access extension. The test asks only that the first message
  // names Access, not how many follow.
  Vyk::Test::WriteText(m_folder.File("geodesy.mdb"), "Standard Jet DB");
  EXPECT_FALSE(s.Read(m_folder.File("geodesy.mdb"), "WGS 84"));
  ASSERT_FALSE(Shown().empty());
  EXPECT_NE(Shown()[0].text.find("Access"), std::string::npos) << Shown()[0].text;
}

// The name alone is 400 bytes, more than the 299 a message may hold, so the cut falls among its
// two-byte characters.
TEST_F(GeodeticDatabase, LongMessagesAreCutAtACharacterBoundary) {
  ProjectionX p;
  std::string name;
  for (int i = 0; i < 200; ++i) name += "\xC3\xA9";
  EXPECT_FALSE(p.Read(m_path, name));
  const auto shown = Shown();
  ASSERT_EQ(shown.size(), 1u);
  const std::string& text = shown[0].text;
  EXPECT_LE(text.size(), 299u);
  // In UTF-8 the top two bits are both set only in a lead byte. A continuation byte or a plain
  // character passes.
  EXPECT_NE(static_cast<unsigned char>(text.back()) & 0xC0, 0xC0) << "no lead byte left without its tail";
  // From the first such character to the end there must be whole pairs only, so an odd count would
  // mean half a character was left.
  EXPECT_EQ((text.size() - text.find("\xC3\xA9")) % 2, 0u);
}

}  // namespace
