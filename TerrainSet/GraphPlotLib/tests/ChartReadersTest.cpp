// The plant chart, coastline, DTA and binary chart readers on hand-made files.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "ChartPlots.h"
#include "ChartTestBytes.h"
#include "ByteLists.h"
#include "CctRunner.h"
#include "GrfChartFile.h"
#include "TempFolder.h"
#include "UserInterface.h"

using namespace ChartTest;

namespace {

// Feeds small charts, built as strings or byte vectors, to ChartPlots and checks the segments,
// polygons, arcs, texts and points that come out. A test writes its chart to a temporary folder
// under a name whose extension selects the reader, then reads the element lists back from the
// container. The binary tests also depend on a figure kind, line or polygon, that lives outside
// the container and outlasts it. Tests that may leave it at line therefore end with
// SetGrfFigureIsPolygon(true), so that later tests start from the same state.
constexpr COLORREF kRed = 0x0000FF, kGreen = 0x00FF00, kBlack = 0;

class ChartFiles : public testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = m_folder.File(name);
    Vyk::Test::WriteText(path, text);
    return path;
  }
  std::string WriteBytes(const std::string& name, const Bytes& bytes) {
    const std::string path = m_folder.File(name);
    Vyk::Test::WriteBytes(path, bytes);
    return path;
  }
  Vyk::Test::CTempFolder m_folder{"chartreaders"};
  Vyk::Ui::CRecordingUserInterface m_ui;
  // Members are built in declaration order and destroyed in reverse, so this must stay below m_ui:
  // the scope then ends while the recorder it was given still exists.
  Vyk::Ui::CScopedUserInterface m_scope{m_ui};
};

// A UTM zone 31 projection on WGS84 (the defaults).
ProjectionX Utm31() { return ProjectionX(); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Plant charts

TEST_F(ChartFiles, PlantPenTakesPendingColourOnN) {
  // Seven fields give a code, then latitude and longitude as degrees, minutes and seconds. 3° east
  // is the central meridian of zone 31, so the positions are well inside the projection.
  const std::string points = "1 52 0 0 3 0 0\n1 52 0 1 3 0 1\n";
  struct sCase {
    const char* name;
    std::string header;
    COLORREF colour;
    int style;
  } cases[] = {{"np2_red", ":PNP 2\n:N\n", kRed, 0},
               {"np0_keeps", ":PNP 2\n:N\n:PNP 0\n:N\n", kRed, 0},
               {"ln7_dotted", ":PLN 7\n:N\n", kBlack, 1},
               {"no_n_black", ":PNP 2\n", kBlack, 0}};
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The leading code 3 point opens the run and the two code 1 points extend it, so each case
    // yields exactly one segment to inspect.
    ChartPlots plots(1.0, Utm31(), Write(std::string(c.name) + ".DAT", c.header + "3 52 0 0 3 0 0\n" + points).c_str());
    ASSERT_EQ(plots.SegmentList().size(), 1u);
    EXPECT_EQ(plots.SegmentList()[0]->StoredColour(), c.colour);
    EXPECT_EQ(plots.SegmentList()[0]->GetLineStyle(), c.style);
  }
}

TEST_F(ChartFiles, PlantRunsSplitAtCodeThree) {
  struct sCase {
    const char* name;
    std::string codes;
    // Code 3 starts a new run and a run of one point is dropped. "3113" gives 3 points and then a
    // lone one, so {3}; with one more code 1 the second run reaches 2 points, so {3, 2}.
    std::vector<int> counts;
  } cases[] = {{"3113", "3113", {3}}, {"31131", "31131", {3, 2}}, {"lone", "3", {}}};
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text;
    int i = 0;
    // Three fields mean a code with easting and northing. The northing grows by 10 m per point, so
    // no two points of a run coincide.
    for (char code : c.codes) text += std::string(1, code) + " 500000.0 " + std::to_string(5800000 + 10 * i++) + ".0\n";
    ChartPlots plots(1.0, Utm31(), Write(std::string(c.name) + ".dat", text).c_str());
    std::vector<int> counts;
    for (const auto& s : plots.SegmentList()) counts.push_back(s->Count());
    EXPECT_EQ(counts, c.counts);
  }
}

TEST_F(ChartFiles, PlantLabelsAndPointMode) {
  // :PNC limits the label length: 5 cuts "Harbour" to "Harbo", while 0 lifts the limit, so all ten
  // letters of the later label survive. After :PMO1 the points become symbols instead of a run,
  // which is why no segment is expected.
  const std::string text = ":PNC 5\n:PTKHarbour\n:PMO1\n:PPN 4\n1 500000.0 5800000.0\n2 500010.0 5800000.0\n"
                           ":PNC 0\n:PTKABCDEFGHIJ\n1 500020.0 5800000.0\n";
  ChartPlots plots(1.0, Utm31(), Write("labels.DAT", text).c_str());
  ASSERT_EQ(plots.PointList().size(), 3u);
  EXPECT_EQ(plots.PointList()[0]->Label(), "Harbo");
  EXPECT_EQ(plots.PointList()[0]->SymbolNumber(), 4);
  // The symbol number from :PPN keeps its sign for a code 1 point and is negated for code 2.
  EXPECT_EQ(plots.PointList()[1]->SymbolNumber(), -4);
  EXPECT_EQ(plots.PointList()[2]->Label(), "ABCDEFGHIJ");
  EXPECT_TRUE(plots.SegmentList().empty());
}

TEST_F(ChartFiles, PlantHandsHashAndNanFilesToTheCoastlineReader) {
  // The plant reader must recognise a coastline from its first line, in upper or lower case, since
  // the .DAT extension alone would keep the file with the plant reader. The two lines that follow
  // are longitude and latitude, not plant records.
  for (const char* first : {"# coast\n", "NAN NAN\n", "na na\n"}) {
    SCOPED_TRACE(first);
    ChartPlots plots(1.0, Utm31(), Write("coast.DAT", std::string(first) + "3.0 52.0\n3.1 52.1\n").c_str());
    ASSERT_EQ(plots.SegmentList().size(), 1u);
    EXPECT_EQ(plots.SegmentList()[0]->Count(), 2);
  }
}

TEST_F(ChartFiles, PlantRejectedInversePositionIsSkipped) {
  // Far beyond the projection's reach: the inverse refuses it, so no 0°, 0° point appears.
  const std::string text = "3 500000.0 5800000.0\n1 1e300 1e300\n1 500010.0 5800000.0\n";
  ChartPlots plots(1.0, Utm31(), Write("far.DAT", text).c_str());
  ASSERT_EQ(plots.SegmentList().size(), 1u);
  // Both good eastings, 500000 and 500010, fall within the tolerance of 20 m. A point at 0°, 0°
  // would have an easting near 166021 in this zone and fail clearly.
  for (double x : plots.SegmentList()[0]->Xs()) EXPECT_NEAR(x, 500000, 20);
}

// ---------------------------------------------------------------------------------------------
// Coastlines

TEST_F(ChartFiles, CoastlineRunsFlushAtTheArrayLimitAndGoOn) {
  std::string text;
  // The index is appended to the latitude digits, so neighbouring points differ even where the
  // longitude repeats after 1000 lines.
  for (int i = 0; i < 40000; ++i) text += "3." + std::to_string(i % 1000) + " 52.0" + std::to_string(i) + "\n";
  ChartPlots plots(1.0, Utm31(), Write("long.coast", text).c_str());
  ASSERT_EQ(plots.SegmentList().size(), 2u);
  EXPECT_EQ(plots.SegmentList()[0]->Count(), 32768);
  // The second run repeats the last point of the first so that the drawn line has no gap: 40000 -
  // 32768 + 1 = 7233.
  EXPECT_EQ(plots.SegmentList()[1]->Count(), 7233);
  EXPECT_EQ(plots.SegmentList()[1]->Xs()[0], plots.SegmentList()[0]->Xs()[32767]);
}

TEST_F(ChartFiles, CoastlineBreaksAndLonePoints) {
  struct sCase {
    const char* name;
    std::string text;
    std::vector<int> counts;
  } cases[] = {{"nan_ends_run", "3.0 52.0\n3.1 52.1\nnan nan\n3.2 52.2\n3.3 52.3\n", {2, 2}},
               {"inf_ends_run", "3.0 52.0\n3.1 52.1\ninf inf\n3.2 52.2\n", {2}},
               {"lone_between_comments", "# a\n3.0 52.0\n# b\n", {1}},
               {"lone_at_end", "3.0 52.0\n", {}},
               {"crlf", "3.0 52.0\r\n3.1 52.1\r\n", {2}}};
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    ChartPlots plots(1.0, Utm31(), Write(std::string(c.name) + ".coast", c.text).c_str());
    std::vector<int> counts;
    for (const auto& s : plots.SegmentList()) counts.push_back(s->Count());
    EXPECT_EQ(counts, c.counts);
  }
}

TEST_F(ChartFiles, CoastlinePointsLandWhereProjTransverseMercatorPutsThem) {
  if (!Vyk::Test::CCct::Available()) GTEST_SKIP() << "cct is not installed";
  std::mt19937 random(7);
  // Longitudes stay inside zone 31, which spans 0° to 6° east. The latitudes cross the equator, so
  // northings of both signs are compared; the cct definition has no +south and adds no false
  // northing.
  std::uniform_real_distribution<double> lon(1.0, 5.0), lat(-60.0, 70.0);
  std::string text;
  std::vector<Vyk::Test::CCct::Point> points;
  for (int i = 0; i < 2000; ++i) {
    const double lo = lon(random), la = lat(random);
    char line[80];
    std::snprintf(line, sizeof line, "%.9f %.9f\n", lo, la);
    text += line;
    double plo = 0, pla = 0;
    // The printed text is parsed back so that cct gets the value the reader sees, rounded to nine
    // decimals, and not the unrounded random number.
    std::sscanf(line, "%lf %lf", &plo, &pla);
    points.push_back({plo, pla, 0, 0});
  }
  ChartPlots plots(1.0, Utm31(), Write("oracle.coast", text).c_str());
  // 2000 points stay below the array limit, so one segment holds them all and its index matches
  // the index in the cct output.
  ASSERT_EQ(plots.SegmentList().size(), 1u);
  const auto expected = Vyk::Test::CCct::Run("+proj=utm +zone=31 +ellps=WGS84", points);
  ASSERT_TRUE(expected);
  const auto& s = *plots.SegmentList()[0];
  ASSERT_EQ(static_cast<std::size_t>(s.Count()), expected->size());
  for (std::size_t i = 0; i < expected->size(); ++i) {
    EXPECT_NEAR(s.Xs()[i], (*expected)[i][0], 0.001) << i;
    EXPECT_NEAR(s.Ys()[i], (*expected)[i][1], 0.001) << i;
  }
}

// ---------------------------------------------------------------------------------------------
// DTA charts

namespace {

std::string Dta(std::initializer_list<int> attributes) {
  std::string text;
  int i = 0;
  // Line i gets x = 100 * i and a fixed y of 200, with the attribute in the fifth field. Dta({21,
  // 25}) gives "1 100.0 200.0 0.0 21 0" and "1 200.0 200.0 0.0 25 0".
  for (int a : attributes) text += "1 " + std::to_string(100 * ++i) + ".0 200.0 0.0 " + std::to_string(a) + " 0\n";
  return text;
}

}  // namespace

TEST_F(ChartFiles, DtaAttributeTable) {
  struct sCase {
    const char* name;
    std::string text;
    std::vector<int> segments;
    std::vector<COLORREF> segmentColours;
    std::vector<int> polygons;
    // In "colour_change" three points make two runs of two, because the point at the change
    // belongs to both. In "polygon" the closing attribute 0 turns the run into a polygon and its
    // own point is the fourth. A line with only three fields carries on with the attribute before
    // it. In "symbol_four_red" the symbol leaves a run of one point, which is not drawn.
    std::vector<int> symbols;
  } cases[] = {
      {"penup_then_green", Dta({1, 21, 21, 21}), {3}, {kGreen}, {}, {5}},
      {"colour_change", Dta({21, 21, 25}), {2, 2}, {kGreen, 0x004080}, {}, {}},
      {"polygon", Dta({21, 21, 21, 0}), {}, {}, {4}, {}},
      {"three_fields_continue", Dta({21}) + "1 150.0 250.0\n", {2}, {kGreen}, {}, {}},
      {"symbol_seven", Dta({21, 21, 7}), {2}, {kGreen}, {}, {2}},
      {"symbol_four_red", Dta({21, 4}), {}, {}, {}, {1}},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    // No projection is passed here: the coordinates in the file are plane values already.
    ChartPlots plots(1.0, Write(std::string(c.name) + ".DTA", c.text).c_str());
    std::vector<int> segments, polygons, symbols;
    std::vector<COLORREF> colours;
    for (const auto& s : plots.SegmentList()) segments.push_back(s->Count()), colours.push_back(s->StoredColour());
    for (const auto& p : plots.PolygonList()) polygons.push_back(p->Count());
    for (const auto& p : plots.PointList()) symbols.push_back(p->SymbolNumber());
    EXPECT_EQ(segments, c.segments);
    EXPECT_EQ(colours, c.segmentColours);
    EXPECT_EQ(polygons, c.polygons);
    EXPECT_EQ(symbols, c.symbols);
  }
}

TEST_F(ChartFiles, DtaTextsAndLineTypes) {
  // The sixth field is 5 here, where Dta() writes 0, and it leads to the width of -1.5 below. All
  // the words after it form the text, blanks included.
  const std::string text = "1 0.0 0.0 0.0 21 5 First\n1 10.0 0.0 0.0 21 5 Second label\n";
  ChartPlots plots(1.0, Write("texts.dta", text).c_str());
  // The first line breaks the run (after the initial pen-up) and still writes its text.
  ASSERT_EQ(plots.TextList().size(), 2u);
  EXPECT_EQ(plots.TextList()[0]->Text(), "First");
  EXPECT_EQ(plots.TextList()[1]->Text(), "Second label");
  ASSERT_EQ(plots.SegmentList().size(), 1u);
  EXPECT_EQ(plots.SegmentList()[0]->GetWidth(), -1.5);
}

TEST_F(ChartFiles, DtaRunStopsAtTheArrayLimitAndTheLastPointStillServesThePolygon) {
  std::string text;
  for (int i = 0; i < 32770; ++i) text += "1 " + std::to_string(i) + ".0 1.0 0.0 21 0\n";
  text += "1 99999.0 5.0 0.0 0 0\n";
  ChartPlots plots(1.0, Write("big.DTA", text).c_str());
  ASSERT_EQ(plots.PolygonList().size(), 1u);
  const auto& p = *plots.PolygonList()[0];
  // The run keeps its first 32768 points, x = 0 to 32767, and ignores the two after them. The
  // closing point is still added, so 32768 + 1 = 32769.
  EXPECT_EQ(p.Count(), 32769);
  EXPECT_EQ(p.Xs().back(), 99999.0);
  EXPECT_EQ(p.Xs()[32767], 32767.0);
}

// ---------------------------------------------------------------------------------------------
// Binary charts

namespace {

struct sGrf {
  Bytes bytes;
  // Starts at 1 because the 32-byte header counts as a record in N. A file with two vertices
  // therefore has N = 3.
  int records = 1;
  sGrf() { bytes.assign(32, 0); }
  void Record(const Bytes& r) {
    // The format has a fixed record size, so a helper that builds a record of another length would
    // shift everything behind it.
    EXPECT_EQ(r.size(), 32u);
    bytes.insert(bytes.end(), r.begin(), r.end());
    ++records;
  }
  // The smallest int marks "no count given", which leaves 0 and negative counts free for tests. It
  // is written as a subtraction because 2147483648 does not fit an int literal.
  static constexpr int kCounted = -2147483647 - 1;
  // The file with N = the records written, or the N given.
  Bytes Finish(int n = kCounted) {
    // Works on a copy, so one chart can be finished several times with different counts, as
    // GrfHeaderCounts does.
    Bytes out = bytes;
    const uint32_t value = static_cast<uint32_t>(n == kCounted ? records : n);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
    return out;
  }
};

// Type at byte 0, colour at 1, pen flag at 4, and zeros up to byte 16, where x starts; y follows
// at 24. The other record builders put x and y at the same offsets.
Bytes Vertex(int type, int colour, int pen, double x, double y) {
  Bytes b{static_cast<uint8_t>(type), static_cast<uint8_t>(colour), 0, 0};
  I16(b, pen);
  b.resize(16, 0);
  F64(b, x), F64(b, y);
  return b;
}
Bytes Arc(float r, float a1, float a2, double x, double y) {
  Bytes b{2, 1, 0, 0};
  F32(b, r), F32(b, a1), F32(b, a2);
  F64(b, x), F64(b, y);
  return b;
}
Bytes TextHead(int colour, int length, int symbol, float angle, double x, double y) {
  Bytes b{3, static_cast<uint8_t>(colour), 0, 0};
  // Length and symbol take bytes 4 to 7, and the padding to 12 puts the angle directly before x.
  I16(b, length), I16(b, symbol);
  b.resize(12, 0);
  F32(b, angle);
  F64(b, x), F64(b, y);
  return b;
}
// A type byte, 30 characters and a closing zero make 32 bytes. Short text is filled with blanks,
// so only the length in the preceding TextHead tells where it ends.
Bytes TextBody(const std::string& text) {
  Bytes b{4};
  for (std::size_t i = 0; i < 30; ++i) b.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : ' ');
  b.push_back(0);
  return b;
}
Bytes Rectangle(float width, float length, float bearing, double x, double y) {
  Bytes b{6, 9, 0, 0};
  F32(b, width), F32(b, length), F32(b, bearing);
  F64(b, x), F64(b, y);
  return b;
}

}  // namespace

TEST_F(ChartFiles, GrfFiguresByPenFlags) {
  struct sCase {
    const char* name;
    std::vector<std::pair<int, int>> vertices;  // type, pen flag
    // Pen flag 1 starts a figure and 0 continues it. Unlike in the plant charts, a figure of a
    // single vertex is kept: flags 1 0 1 1 0 give {2, 1, 2}. Type 5 vertices make polygons instead
    // of segments.
    std::vector<int> segments, polygons;
  } cases[] = {{"one_polyline", {{1, 1}, {1, 0}, {1, 0}, {1, 0}}, {4}, {}},
               {"two_figures", {{1, 1}, {1, 0}, {1, 0}, {1, 1}, {1, 0}}, {3, 2}, {}},
               {"lone_vertex", {{1, 1}, {1, 0}, {1, 1}, {1, 1}, {1, 0}}, {2, 1, 2}, {}},
               {"polygon", {{5, 1}, {5, 0}, {5, 0}}, {}, {3}}};
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    sGrf grf;
    int i = 0;
    for (const auto& [type, pen] : c.vertices) grf.Record(Vertex(type, 2, pen, i, 2.0 * i)), ++i;
    ChartPlots plots;
    EXPECT_EQ(plots.ReadPDSChartData(WriteBytes(std::string(c.name) + ".GRF", grf.Finish()).c_str()), 1);
    std::vector<int> segments, polygons;
    for (const auto& s : plots.SegmentList()) segments.push_back(s->Count());
    for (const auto& p : plots.PolygonList()) {
      polygons.push_back(p->Count());
      EXPECT_EQ(p->StoredColour(), kGreen);
      EXPECT_EQ(p->FillColour(), kGreen);
    }
    EXPECT_EQ(segments, c.segments);
    EXPECT_EQ(polygons, c.polygons);
  }
}

TEST_F(ChartFiles, GrfArcTextAndRectangle) {
  sGrf grf;
  grf.Record(Arc(5.0f, 0.0f, 90.0f, 10, 20));
  grf.Record(TextHead(1, 40, 0, 15.0f, 1, 2));
  grf.Record(TextBody(std::string(30, 'x')));
  grf.Record(TextHead(1, 5, 0, 0.0f, 3, 4));
  grf.Record(TextBody("Pier "));
  grf.Record(TextHead(3, 5, 3, 0.0f, 5, 6));
  grf.Record(TextBody("Pier "));
  grf.Record(Rectangle(4.0f, 10.0f, 0.0f, 0, 0));
  ChartPlots plots;
  ASSERT_EQ(plots.ReadPDSChartData(WriteBytes("mixed.GRF", grf.Finish()).c_str()), 1);
  ASSERT_EQ(plots.ArcList().size(), 1u);
  EXPECT_EQ(plots.ArcList()[0]->StartAngle(), 0.0);
  EXPECT_EQ(plots.ArcList()[0]->EndAngle(), 90.0);
  ASSERT_EQ(plots.TextList().size(), 2u);
  // The head asks for 40 characters, but the reader stops at 29.
  EXPECT_EQ(plots.TextList()[0]->Text(), std::string(29, 'x'));
  EXPECT_EQ(plots.TextList()[1]->Text(), "Pier ");
  EXPECT_EQ(plots.TextList()[1]->StoredColour(), kRed);
  ASSERT_EQ(plots.PointList().size(), 1u);
  EXPECT_EQ(plots.PointList()[0]->SymbolNumber(), 3);
  // A symbol number other than 0 makes the text a point label. Its trailing blank is removed,
  // whereas the plain text above keeps it.
  EXPECT_EQ(plots.PointList()[0]->Label(), "Pier");
  ASSERT_EQ(plots.SegmentList().size(), 1u);
  const auto& r = *plots.SegmentList()[0];
  EXPECT_EQ(r.StoredColour(), kBlack);  // colour 9 lies outside the table
  // Width 4 and length 10 around the centre 0, 0 with bearing 0 give x = ±2 and y = ±5. The first
  // corner is repeated to close the outline, hence five points.
  const std::vector<double> xs{2, 2, -2, -2, 2}, ys{5, -5, -5, 5, 5};
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(r.Xs()[i], xs[i], 1e-12) << i;
    EXPECT_NEAR(r.Ys()[i], ys[i], 1e-12) << i;
  }
}

TEST_F(ChartFiles, GrfHeaderCounts) {
  sGrf grf;
  grf.Record(Vertex(1, 0, 1, 0, 0));
  grf.Record(Vertex(1, 0, 0, 1, 1));
  struct sCase {
    const char* name;
    int n;
    int result;
    std::size_t elements;
  } cases[] = {{"n_one", 1, 1, 0}, {"n_zero", 0, 0, 0}, {"n_negative", -5, 0, 0}, {"n_too_many", 1000000, 0, 0},
               {"n_exact", 3, 1, 1}};
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetGrfFigureIsPolygon(false);
    ChartPlots plots;
    EXPECT_EQ(plots.ReadPDSChartData(WriteBytes(std::string(c.name) + ".GRF", grf.Finish(c.n)).c_str()), c.result);
    EXPECT_EQ(plots.SegmentList().size() + plots.PolygonList().size(), c.elements);
  }
  SetGrfFigureIsPolygon(true);
}

TEST_F(ChartFiles, GrfFigureKindCarriesOverFromFileToFile) {
  sGrf lines;
  lines.Record(Vertex(1, 0, 1, 0, 0));
  lines.Record(Vertex(1, 0, 0, 1, 1));
  sGrf flagsOnly;
  flagsOnly.Record(Vertex(5, 0, 1, 0, 0));
  flagsOnly.Record(Vertex(5, 0, 1, 1, 1));
  flagsOnly.Record(Vertex(5, 0, 2, 2, 2));
  // Starting from polygon shows that the first file really switches the kind to line; otherwise
  // the figures of the second would land in PolygonList.
  SetGrfFigureIsPolygon(true);
  ChartPlots plots;
  plots.ReadPDSChartData(WriteBytes("a.GRF", lines.Finish()).c_str());
  plots.ReadPDSChartData(WriteBytes("b.GRF", flagsOnly.Finish()).c_str());
  // One segment comes from the first file and two from the second, one for each pen flag 1. The
  // vertex with flag 2 starts no further figure.
  EXPECT_EQ(plots.SegmentList().size(), 3u);  // the second file never sets the kind
  EXPECT_TRUE(plots.PolygonList().empty());
  SetGrfFigureIsPolygon(true);
}

TEST_F(ChartFiles, GrfLongFigureIsFlushedAndGoesOn) {
  sGrf grf;
  grf.Record(Vertex(1, 0, 1, 0, 0));
  for (int i = 1; i < 40000; ++i) grf.Record(Vertex(1, 0, 0, i, 0));
  ChartPlots plots;
  ASSERT_EQ(plots.ReadPDSChartData(WriteBytes("long.GRF", grf.Finish()).c_str()), 1);
  ASSERT_EQ(plots.SegmentList().size(), 2u);
  EXPECT_EQ(plots.SegmentList()[0]->Count(), 32768);
  EXPECT_EQ(plots.SegmentList()[1]->Count(), 40000 - 32768 + 1);
  EXPECT_EQ(plots.SegmentList()[1]->Xs()[0], 32767.0);
  SetGrfFigureIsPolygon(true);
}

TEST_F(ChartFiles, GrfCutRecordGivesFalseWithFileAndOffset) {
  sGrf grf;
  grf.Record(Vertex(1, 0, 1, 0, 0));
  grf.Record(Vertex(1, 0, 0, 1, 1));
  grf.Record(Vertex(1, 0, 1, 2, 2));
  Bytes bytes = grf.Finish();
  // The file has a header and three records, 128 bytes. Without the last 3 bytes the fourth block
  // is incomplete, and the message names its start, 3 * 32 = 96.
  bytes.resize(bytes.size() - 3);
  ChartPlots plots;
  EXPECT_FALSE(plots.ReadChartData(WriteBytes("cut.GRF", bytes).c_str()));
  ASSERT_EQ(m_ui.Messages().size(), 1u);
  EXPECT_NE(m_ui.Messages()[0].text.find("cut.GRF: offset 96"), std::string::npos) << m_ui.Messages()[0].text;
  SetGrfFigureIsPolygon(true);
}

TEST_F(ChartFiles, SweepsOfHandMadeFilesNeverCrash) {
  sGrf grf;
  grf.Record(Vertex(1, 0, 1, 0, 0));
  grf.Record(Arc(5.0f, 0.0f, 90.0f, 10, 20));
  grf.Record(TextHead(1, 5, 3, 0.0f, 5, 6));
  grf.Record(TextBody("Pier "));
  grf.Record(Rectangle(4.0f, 10.0f, 0.0f, 0, 0));
  const std::vector<std::pair<std::string, Bytes>> files = {
      {"s.GRF", grf.Finish()},
      {"s.DAT", Vyk::Test::Of(":PNP 2\n:N\n:PMO1\n:PTKAb\n3 52 0 0 3 0 0\n1 500000.0 5800000.0\n")},
      {"s.coast", Vyk::Test::Of("3.0 52.0\n3.1 52.1\nnan nan\n3.2 52.2\n")},
      {"s.DTA", Vyk::Test::Of(Dta({1, 21, 21, 25, 0, 4, 7}) + "1 0.0 0.0 0.0 21 5 Label text\n")}};
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    // Takes every prefix, from the empty file to the complete one. There is nothing to assert: a
    // crash or an escaping exception is the failure.
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
      ChartPlots plots(1.0, Utm31(), WriteBytes(name, Bytes(bytes.begin(), bytes.begin() + cut)).c_str());
    }
    // Damages one byte at a time with each mask. The mask 0x20 swaps the case of a letter, and
    // 0xFF inverts the whole byte.
    for (std::size_t i = 0; i < bytes.size(); ++i)
      for (uint8_t flip : {0x01, 0x20, 0x80, 0xFF}) {
        Bytes damaged = bytes;
        damaged[i] ^= flip;
        ChartPlots plots(1.0, Utm31(), WriteBytes(name, damaged).c_str());
      }
  }
  SetGrfFigureIsPolygon(true);
}
