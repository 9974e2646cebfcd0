// The grid's own geodesy against the project's: questions through the scripted sink, the
// conversion of a plain file into a compressed one that carries the geodesy, and the geoid grid.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "DTMgeoid.h"
#include "GridFixture.h"
#include "TempFolder.h"
#include "UserInterface.h"

using namespace GridTest;

namespace {

class GeodesyCheck : public ::testing::Test {
 protected:
  Vyk::Test::CTempFolder m_dir{"dtmgeodesy"};
  Vyk::Ui::CRecordingUserInterface m_sink;
  Vyk::Ui::CScopedUserInterface m_scope{m_sink};
  DatumSurface m_datum{6378388.0, 1 / 297.0, -87, -98, -121, 0, 0, 0, 0, "ED50", "International"};
  ProjectionX m_projection{0, 1, 0.9996, 500000, 0, 3, 0, 0, 0, 0, 0, "UTM31"};

  void MakePlain(const std::string& file) {
    CDTM g(file.c_str(), Gridpt(0, 0, 0), 10ul, 10ul, 1.0, 1.0, 0.0, 0);
    g.SetMinMaxDepth(-10, 10, 0.01, 0);
    SetDepth(g, 3, 4, 2.5);
  }
};

TEST_F(GeodesyCheck, UnknownModeAsksAndYesAdoptsTheProject) {
  struct SCase {
    const char* name;
    Vyk::Ui::Answer answer;
    int result;
    int mode;
  };
  for (const SCase& c : {SCase{"yes", Vyk::Ui::Answer::Yes, 1, 2}, SCase{"no", Vyk::Ui::Answer::No, 1, 0},
                         SCase{"cancel", Vyk::Ui::Answer::Cancel, 0, 0}}) {
    SCOPED_TRACE(c.name);
    m_sink.Clear();
    auto g = Scratch(3, 3);
    g->SetExternalDatumProjection(m_datum, m_projection, 0.3048);
    EXPECT_EQ(g->VerifyExternalGeodesy(1), 0);  // silent: no question, not usable
    EXPECT_TRUE(m_sink.Messages().empty());
    m_sink.ScriptAnswer(c.answer);
    EXPECT_EQ(g->VerifyExternalGeodesy(0), c.result);
    ASSERT_GE(m_sink.Messages().size(), 1u);
    const std::string text = m_sink.Messages()[0].text;
    EXPECT_NE(text.find("DTM coordinate mode: 'Unknown'"), std::string::npos);
    EXPECT_NE(text.find("Current project:\nDatum: ED50\nProjection: UTM31\nUnit: 0.304800000"), std::string::npos);
    EXPECT_EQ(int(g->GetPlacementMode()), c.mode);
    if (c.result == 0) {
      ASSERT_EQ(m_sink.Messages().size(), 2u);
      EXPECT_NE(m_sink.Messages()[1].text.find("Does not match geodesy settings"), std::string::npos);
    }
  }
}

TEST_F(GeodesyCheck, LocalGridModeComparesRecordsAndUnits) {
  auto g = Scratch(3, 3);
  g->SetInternalDatumProjection(DTM_PLACEMENT_LOCAL_GRID, m_datum, m_projection, 1.0);
  g->SetExternalDatumProjection(m_datum, m_projection, 1.0);
  EXPECT_EQ(g->VerifyExternalGeodesy(0), 1);
  DatumSurface other = m_datum;
  other.dX = -86;
  g->SetExternalDatumProjection(other, m_projection, 1.0);
  EXPECT_EQ(g->VerifyExternalGeodesy(1), 0);
  g->SetExternalDatumProjection(m_datum, m_projection, 0.3048);
  EXPECT_EQ(g->VerifyExternalGeodesy(0), 0);
  ASSERT_EQ(m_sink.Messages().size(), 1u);
  EXPECT_NE(m_sink.Messages()[0].text.find("Mode: Local grid coordinates"), std::string::npos);
  // A geoid grid accepts any geodesy once it has a placement.
  CDTMgeoid geoid(nullptr, Gridpt(0, 0, 0), 2ul, 2ul, 1.0, 1.0, 0.0, 0);
  geoid.SetInternalDatumProjection(DTM_PLACEMENT_WGS84_LATLON, m_datum, m_projection, 1.0);
  geoid.SetExternalDatumProjection(other, m_projection, 0.5);
  EXPECT_EQ(geoid.VerifyExternalGeodesy(1), 1);
  EXPECT_EQ(geoid.GetInternalDatum().DatumName(), "WGS84");  // mode 1 takes the WGS84 datum
  EXPECT_EQ(geoid.GetInternalProjection().Name(), "");
}

TEST_F(GeodesyCheck, PlainFileBecomesACompressedFileCarryingTheProjectGeodesy) {
  const std::string file = m_dir.File("plain.mtr");
  MakePlain(file);
  const auto before = Vyk::Test::ReadBytes(file);
  CDTM probe;
  probe.SetExternalDatumProjection(m_datum, m_projection, 0.5);
  EXPECT_EQ(probe.VerifyExternalGeodesy(file.c_str(), 1), 0);  // silent: unknown mode is refused
  m_sink.ScriptAnswer(Vyk::Ui::Answer::No);
  EXPECT_EQ(probe.VerifyExternalGeodesy(file.c_str(), 0), 0);
  EXPECT_EQ(Vyk::Test::ReadBytes(file), before);
  m_sink.ScriptAnswer(Vyk::Ui::Answer::Yes);
  EXPECT_EQ(probe.VerifyExternalGeodesy(file.c_str(), 0), 1);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.Path()), {}), 1);  // no "_new" left
  CDTM reread(file.c_str());
  EXPECT_TRUE(reread.IsCompressed());
  EXPECT_EQ(int(reread.GetPlacementMode()), 2);
  EXPECT_EQ(reread.GetInternalDatum().DatumName(), "ED50");
  EXPECT_EQ(reread.GetInternalProjection().Name(), "UTM31");
  EXPECT_EQ(reread.GetInternalUnit(), 0.5);
  double d = 0;
  ASSERT_TRUE(reread.GetDepthLocal(3, 4, d));
  EXPECT_NEAR(d, 2.5, 1e-9);
}

TEST_F(GeodesyCheck, FailedUpdateIsShownAndLeavesThePlainFile) {
  const std::string file = m_dir.File("plain.mtr");
  MakePlain(file);
  const auto before = Vyk::Test::ReadBytes(file);
  CDTM probe;
  probe.SetExternalDatumProjection(m_datum, m_projection, 1.0);
  {
    // The grid is open elsewhere, so it cannot be opened to be updated.
    CDTM holder(file.c_str());
    m_sink.ScriptAnswer(Vyk::Ui::Answer::Yes);
    EXPECT_EQ(probe.VerifyExternalGeodesy(file.c_str(), 0), 0);
  }
  ASSERT_EQ(m_sink.Messages().size(), 2u);
  EXPECT_EQ(m_sink.Messages()[1].text, "Failed to update matrix");
  EXPECT_EQ(Vyk::Test::ReadBytes(file), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.Path()), {}), 1);
  if (::geteuid() == 0) return;  // root writes into read-only folders
  // The folder takes no new file, so the compressed image cannot be made beside the grid.
  m_sink.Clear();
  ::chmod(m_dir.Path().c_str(), 0555);
  m_sink.ScriptAnswer(Vyk::Ui::Answer::Yes);
  EXPECT_EQ(probe.VerifyExternalGeodesy(file.c_str(), 0), 0);
  ::chmod(m_dir.Path().c_str(), 0755);
  ASSERT_EQ(m_sink.Messages().size(), 2u);
  EXPECT_EQ(m_sink.Messages()[1].text, "Failed to update matrix");
  EXPECT_EQ(Vyk::Test::ReadBytes(file), before);
}

TEST(Geoid, LookupsFollowThePlacementMode) {
  // Separations in metres on a 1-degree grid from lon 4, lat 51; internal unit 1, external 2.
  CDTMgeoid geoid(nullptr, Gridpt(4, 51, 0), 4ul, 4ul, 1.0, 1.0, 0.0, 0);
  geoid.SetMinMaxDepth(-100, 100, 0.001, 0);
  for (unsigned x = 0; x < 4; ++x)
    for (unsigned y = 0; y < 4; ++y) SetDepth(geoid, x, y, -40.0 - x);
  DatumSurface wgs84;
  ProjectionX utm;
  double correction = 0, separation = 0;
  EXPECT_FALSE(geoid.GetGeoidCorrectionExtDatum(Geogpt(52.5, 5.5), correction, CDTM::INTERPOLATION_FIRST_SET));
  geoid.SetInternalDatumProjection(DTM_PLACEMENT_WGS84_LATLON, wgs84, utm, 1.0);
  geoid.SetExternalDatumProjection(wgs84, utm, 2.0);
  Geogpt high(52.5, 5.5);
  high.h = 1000;  // the point's own height plays no part
  ASSERT_TRUE(geoid.GetGeoidCorrectionExtDatum(high, correction, CDTM::INTERPOLATION_FIRST_SET));
  EXPECT_NEAR(correction, -41.0 / 2.0, 1e-9);
  // The same place given in the project's projection (UTM zone 31, units of 2 m).
  Gridpt g;
  Geogpt p(52.5, 5.5);
  g.FromGeographic(p, wgs84, utm);
  ASSERT_TRUE(geoid.GetGeoidCorrectionExtProjection(Gridpt(g.x / 2, g.y / 2, 0), separation, correction,
                                                    CDTM::INTERPOLATION_FIRST_SET));
  EXPECT_NEAR(separation, 41.0, 1e-6);
  EXPECT_NEAR(correction, 41.0 / 2.0, 1e-6);  // the opposite sign of the datum lookup
  // Unknown placement: the project's coordinates are the grid's.
  CDTMgeoid plain(nullptr, Gridpt(0, 0, 0), 2ul, 2ul, 1.0, 1.0, 0.0, 0);
  plain.SetMinMaxDepth(-50, 50, 0.001, 0);
  SetDepth(plain, 1, 1, 3.0);
  plain.SetExternalDatumProjection(wgs84, utm, 2.0);
  separation = 7;
  ASSERT_TRUE(plain.GetGeoidCorrectionExtProjection(Gridpt(1.5, 1.5, 0), separation, correction,
                                                    CDTM::INTERPOLATION_FIRST_SET));
  EXPECT_EQ(separation, 0);
  EXPECT_NEAR(correction, -3.0, 1e-9);
}

}  // namespace
