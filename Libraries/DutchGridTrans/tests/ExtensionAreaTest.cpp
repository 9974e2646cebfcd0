// The geoid's extension areas from a hand-made "NLGEO2004.xml" over a hand-made geoid grid.
#include <gtest/gtest.h>

#include <string>

#include "DutchGridTrans.h"
#include "GridFixtures.h"
#include "TestNames.h"

namespace {

using namespace DutchGridTransTest;
using T = CDutchGridTrans;

std::string Area(const std::string& id, const std::string& inner) {
  return "  <ExtensionArea id=\"" + id + "\">" + inner + "</ExtensionArea>\n";
}

std::string Boundary(const std::string& min_x, const std::string& max_x, const std::string& min_y,
                     const std::string& max_y) {
  return "<Boundary><XorLat><Minimum>" + min_x + "</Minimum><Maximum>" + max_x +
         "</Maximum></XorLat><YorLon><Minimum>" + min_y + "</Minimum><Maximum>" + max_y +
         "</Maximum></YorLon></Boundary>";
}

std::string Document(const std::string& system, const std::string& areas, const std::string& height = "ETRS89") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DutchGridTrans>\n  <CoordinateSystem>" + system +
         "</CoordinateSystem>\n  <HeightReference>" + height + "</HeightReference>\n" + areas +
         "</DutchGridTrans>\n";
}

// Two areas in ETRS89: north of the grid, and east of it over the grid's outermost column; an
// id out of range and one without a number, both skipped.
const std::string kTwoAreas = Document(
    "ETRS89", Area("1", "<Name>North</Name><Comment>offshore</Comment>" + Boundary("53.2", "53.8", "4", "6") +
                            "<GeoidHeight>41.5</GeoidHeight>") +
                  Area("2", "<Name>East</Name>" + Boundary("50", "52.9", "5.7", "7") +
                                "<GeoidHeight>42.25</GeoidHeight>") +
                  Area("11", "<Name>Eleven</Name>" + Boundary("0", "90", "0", "90") + "<GeoidHeight>1</GeoidHeight>") +
                  Area("x", "<Name>None</Name>" + Boundary("0", "90", "0", "90") + "<GeoidHeight>2</GeoidHeight>"));

class ExtensionAreaTest : public CFolderTest {
 protected:
  // A geoid of 40 m over longitude 4..6 and latitude 51..53 (0.5 degree).
  void WriteGeoid() {
    WriteFile(File(T::GRID_FILE_GEOID), DsbbOf(5, 5, 4, 6, 51, 53, [](double, double) { return 40.0; }));
  }
  void LoadWith(const std::string& xml) {
    WriteGeoid();
    WriteText(File(T::XML_FILE_GEOID), xml);
    Load();
  }
};

TEST_F(ExtensionAreaTest, ReadsTwoAreas) {
  LoadWith(kTwoAreas);
  EXPECT_EQ(T::xml_size, 2);
  EXPECT_EQ(T::xml_ref_xy, "ETRS89");
  EXPECT_EQ(T::xml_ref_h, "ETRS89");
  EXPECT_EQ(T::xml_area[1], "North (offshore) ");
  EXPECT_EQ(T::xml_area[2], "East");
  EXPECT_EQ(T::xml_min_x[1], 53.2 - 0.0001);
  EXPECT_EQ(T::xml_max_x[1], 53.8 + 0.0001);
  EXPECT_EQ(T::xml_min_y[2], 5.7 - 0.0001);
  EXPECT_EQ(T::xml_max_y[2], 7 + 0.0001);
  EXPECT_EQ(T::xml_geoid[1], 41.5);
  EXPECT_EQ(T::xml_geoid[2], 42.25);
}

TEST_F(ExtensionAreaTest, OutsideTheGridTheAreasGiveTheGeoid) {
  LoadWith(kTwoAreas);
  struct sCase {
    const char* what;
    double phi, lambda;
    int code;
    double geoid;
  };
  const sCase cases[] = {
      {"inside the grid", 52.1, 4.9, 0, 40.0},
      {"north of the grid, first area", 53.5, 5.0, 0, 41.5},
      {"on the first area's widened edge", 53.80009, 5.0, 0, 41.5},
      {"outermost column of the grid, second area", 52.0, 5.8, 0, 42.25},
      {"outermost row, no area", 51.2, 4.9, -1, 0},
      {"outside grid and areas", 49.0, 2.0, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    double geoid = 0;
    const int grid_code = T::grid_interpolation(c.lambda, c.phi, T::GRID_GEOID, geoid);
    if (std::string(c.what) != "inside the grid") {
      EXPECT_EQ(grid_code, -2);
    }
    double nap = -5, h = -5;
    EXPECT_EQ(T::etrs2nap(c.phi, c.lambda, 100.0, nap), c.code);
    EXPECT_EQ(T::nap2etrs(c.phi, c.lambda, 1.0, h), c.code);
    if (c.code == 0) {
      EXPECT_NEAR(nap, 100.0 - c.geoid + T::NAP_CONSTANT, 1e-9);
      EXPECT_NEAR(h, 1.0 + c.geoid - T::NAP_CONSTANT, 1e-9);
    } else {
      EXPECT_EQ(nap, -5);
      EXPECT_EQ(h, -5);
    }
    double x, y, n = -5;
    EXPECT_EQ(T::etrs2rdnap(c.phi, c.lambda, 100.0, x, y, n), c.code);
    if (c.code != 0) {
      EXPECT_EQ(n, T::DUMMYERROR);
    }
  }
}

TEST_F(ExtensionAreaTest, BoundariesInTheirOwnSystem) {
  LoadWith(kTwoAreas);
  double min_x, max_x, min_y, max_y, min_g, max_g;
  ASSERT_EQ(T::xml_boundaries("ETRS89", min_x, max_x, min_y, max_y, min_g, max_g), 0);
  EXPECT_EQ(min_x, 50 - 0.0001);
  EXPECT_EQ(max_x, 53.8 + 0.0001);
  EXPECT_EQ(min_y, 4 - 0.0001);
  EXPECT_EQ(max_y, 7 + 0.0001);
  EXPECT_EQ(min_g, 41.5);
  EXPECT_EQ(max_g, 42.25);
  // ETRS89 areas are not turned into RD.
  EXPECT_EQ(T::xml_boundaries("RD", min_x, max_x, min_y, max_y, min_g, max_g), -1);
  EXPECT_EQ(T::xml_boundaries("WGS84", min_x, max_x, min_y, max_y, min_g, max_g), -1);
}

TEST_F(ExtensionAreaTest, RdAreasAreMatchedThroughPseudoRd) {
  // An RD area around the pseudo-RD position of 53.5 N 5.0 E at the mean geoid height.
  double x, y, h;
  T::etrs2pseudord(53.5, 5.0, T::MEAN_GEOID_HEIGHT_ETRS, x, y, h);
  auto text = [](double v) { return std::to_string(v); };
  LoadWith(Document("RD", Area("1", "<Name>RD box</Name>" +
                                        Boundary(text(x - 1000), text(x + 1000), text(y - 1000), text(y + 1000)) +
                                        "<GeoidHeight>39.75</GeoidHeight>")));
  double geoid = 0;
  EXPECT_EQ(T::grid_extension("ETRS89", "ETRS89", 53.5, 5.0, geoid), 0);
  EXPECT_EQ(geoid, 39.75);
  EXPECT_EQ(T::grid_extension("RD", "ETRS89", x, y, geoid), 0);
  EXPECT_EQ(T::grid_extension("ETRS89", "ETRS89", 53.6, 5.0, geoid), -1);
  EXPECT_EQ(T::grid_extension("ETRS89", "NAP", 53.5, 5.0, geoid), -1);
  EXPECT_EQ(T::grid_extension("BESSEL", "ETRS89", 53.5, 5.0, geoid), -1);
  // The box in ETRS89: the corners converted back.
  double min_x, max_x, min_y, max_y, min_g, max_g;
  ASSERT_EQ(T::xml_boundaries("ETRS89", min_x, max_x, min_y, max_y, min_g, max_g), 0);
  EXPECT_LT(min_x, 53.5);
  EXPECT_GT(max_x, 53.5);
  EXPECT_LT(min_y, 5.0);
  EXPECT_GT(max_y, 5.0);
  EXPECT_NEAR(max_x - min_x, 2000.0 / 111250.0, 0.001);
  ASSERT_EQ(T::xml_boundaries("RD", min_x, max_x, min_y, max_y, min_g, max_g), 0);
  EXPECT_NEAR(min_x, x - 1000 - 0.0001, 1e-6);
  EXPECT_EQ(min_g, 39.75);
}

TEST_F(ExtensionAreaTest, MissingBoundsAndHeight) {
  LoadWith(Document("ETRS89", Area("1", "<Name>Open</Name><Boundary><XorLat><Minimum>53.2</Minimum></XorLat>"
                                        "</Boundary>") +
                                  Area("3", "<Name>Open north</Name><Boundary><XorLat><Minimum>53.2</Minimum>"
                                            "</XorLat></Boundary><GeoidHeight>41</GeoidHeight>")));
  EXPECT_EQ(T::xml_size, 3);
  EXPECT_EQ(T::xml_max_x[1], T::MINMAXAREA);
  EXPECT_EQ(T::xml_min_y[1], -T::MINMAXAREA);
  EXPECT_EQ(T::xml_geoid[1], T::DUMMYERROR);
  // The area without a height gives none; the next one holding the point does.
  double geoid = 0;
  EXPECT_EQ(T::grid_extension("ETRS89", "ETRS89", 60.0, 20.0, geoid), 0);
  EXPECT_EQ(geoid, 41);
  EXPECT_EQ(T::grid_extension("ETRS89", "ETRS89", 50.0, 20.0, geoid), -1);
}

struct sBadXml {
  std::string name;
  std::string text;
};

class BadXmlTest : public ExtensionAreaTest, public ::testing::WithParamInterface<sBadXml> {};

TEST_P(BadXmlTest, GivesNoAreas) {
  LoadWith(GetParam().text);
  EXPECT_EQ(T::xml_size, 0);
  double geoid = 0, nap = -5;
  EXPECT_EQ(T::grid_extension("ETRS89", "ETRS89", 53.5, 5.0, geoid), -1);
  EXPECT_EQ(T::etrs2nap(53.5, 5.0, 100, nap), -1);
  EXPECT_EQ(nap, -5);
  double a, b, c, d, e, f;
  EXPECT_EQ(T::xml_boundaries("ETRS89", a, b, c, d, e, f), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadXmlTest,
    ::testing::Values(sBadXml{"empty", ""}, sBadXml{"not XML", "ExtensionArea 53 4 41"},
                      sBadXml{"cut off", kTwoAreas.substr(0, kTwoAreas.size() / 2)},
                      sBadXml{"unclosed element", "<DutchGridTrans><ExtensionArea id=\"1\"></DutchGridTrans>"},
                      sBadXml{"other root", "<Geoid><ExtensionArea id=\"1\"><GeoidHeight>4</GeoidHeight>"
                                            "</ExtensionArea></Geoid>"},
                      sBadXml{"ids out of range", Document("ETRS89", Area("0", "<GeoidHeight>1</GeoidHeight>") +
                                                                         Area("-1", "<GeoidHeight>1</GeoidHeight>"))}),
    [](const ::testing::TestParamInfo<sBadXml>& info) { return Vyk::Test::TestName(info.param.name); });

TEST_F(ExtensionAreaTest, HeightReferenceMustMatch) {
  LoadWith(Document("ETRS89", Area("1", Boundary("53.2", "53.8", "4", "6") + "<GeoidHeight>41</GeoidHeight>"), "NAP"));
  EXPECT_EQ(T::xml_size, 1);
  double nap = -5;
  EXPECT_EQ(T::etrs2nap(53.5, 5.0, 100, nap), -1);
}

}  // namespace
