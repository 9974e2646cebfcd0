// The spline despike filters: survey orders from the options, the parameters, the vertical
// filter fed by a scripted reader (cells buffered to their last point, despiked, handed out last
// to first), and the surface filter run as a pass over the area reader of a survey with spikes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "BuiltInProfiles.h"
#include "CleaningProfile.h"
#include "DespikeTestSupport.h"
#include "FilterFactory.h"
#include "MelvoOptions.h"
#include "MelvoPointBuffer.h"
#include "ScopedRegistryFolder.h"
#include "SmartReader.h"
#include "SplineDespikeFilters.h"
#include "TempFolder.h"
#include "UserInterface.h"
#include "VYKRegistry.h"

using namespace Vyk;
using namespace Vyk::Melvo::Filters;

namespace {

class SplineFilterFixture : public ::testing::Test {
 protected:
  void SetUp() override { CMelvoOptions::DestroyInstance(); }
  void TearDown() override { CMelvoOptions::DestroyInstance(); }

  static bool SetInt(FilterVerticalSurfaceSpline& f, int id, int32_t v) { return f.SetParameter(id, &v, 4, false); }
  static bool SetInt(FilterSurfaceSpline& f, int id, int32_t v) { return f.SetParameter(id, &v, 4, false); }
  template <class F>
  static bool SetDouble(F& f, int id, double v) {
    return f.SetParameter(id, &v, 8, false);
  }

  Registry::CScopedRegistryFolder registry;
  Ui::CRecordingUserInterface ui;
  Ui::CScopedUserInterface scopedUi{ui};
};

// --- orders and parameters ----------------------------------------------------------------------

TEST_F(SplineFilterFixture, SurveyOrdersComeFromTheOptionsTable) {
  struct Order {
    int batch;
    double fpsd, spsd, appr;
  };
  const Order orders[7] = {{100, 4.0, 4.0, 0.5}, {80, 3.0, 3.0, 0.75}, {60, 1.5, 1.5, 1.5}, {50, 1.0, 1.0, 2.0},
                           {70, 2.0, 2.0, 1.0},  {90, 3.5, 3.5, 0.6},  {80, 3.0, 3.0, 0.9}};
  FilterSurfaceSpline surface;
  EXPECT_EQ(surface.GetName(), "Spline surface despiker");
  EXPECT_EQ(surface.GetModeFlags(), 0xE0FFFu);
  EXPECT_EQ(surface.GetChosen().batchSize, 60);  // a new filter has order 2
  EXPECT_EQ(surface.GetChosen().fpsd, 1.5);
  for (int type = 0; type < 7; ++type) {
    SCOPED_TRACE(type);
    ASSERT_TRUE(SetInt(surface, 0x1000, type));
    EXPECT_EQ(surface.GetChosen().batchSize, orders[type].batch);
    EXPECT_DOUBLE_EQ(surface.GetChosen().fpsd, orders[type].fpsd);
    EXPECT_DOUBLE_EQ(surface.GetChosen().spsd, orders[type].spsd);
    EXPECT_DOUBLE_EQ(surface.GetChosen().appr, orders[type].appr);
  }
  EXPECT_FALSE(SetInt(surface, 0x1000, 7));
  EXPECT_FALSE(SetInt(surface, 0x1000, -1));
  EXPECT_TRUE(SetDouble(surface, 0x1001, -3.0));  // any ROV depth
  EXPECT_EQ(surface.GetRovDepth(), -3.0);
  EXPECT_FALSE(SetDouble(surface, 0x1002, 1.0));

  FilterVerticalSurfaceSpline vertical;
  EXPECT_EQ(vertical.GetName(), "Vertical object");
  EXPECT_EQ(vertical.GetModeFlags(), 0x10237u);
  EXPECT_EQ(vertical.GetChosen().batchSize, 60);
  const int typeOrders[3] = {4, 1, 0};
  for (int type = 0; type < 3; ++type) {
    SCOPED_TRACE(type);
    ASSERT_TRUE(SetInt(vertical, 0x1000, type));
    EXPECT_EQ(vertical.GetChosen().batchSize, orders[typeOrders[type]].batch);
    EXPECT_DOUBLE_EQ(vertical.GetChosen().fpsd, orders[typeOrders[type]].fpsd);
  }
  EXPECT_FALSE(SetInt(vertical, 0x1000, 3));
  EXPECT_FALSE(SetDouble(vertical, 0x1001, -0.5));  // a negative ROV depth is refused
  EXPECT_TRUE(SetDouble(vertical, 0x1001, 0.0));
  EXPECT_TRUE(SetDouble(vertical, 0x1001, 12.5));
  EXPECT_EQ(vertical.GetRovDepth(), 12.5);

  // The factory makes these classes for kinds 3 and 8.
  EXPECT_NE(dynamic_cast<FilterSurfaceSpline*>(CreateFilter(kFilterSurfaceSpline).get()), nullptr);
  EXPECT_NE(dynamic_cast<FilterVerticalSurfaceSpline*>(CreateFilter(kFilterVerticalSurfaceSpline).get()), nullptr);
}

TEST_F(SplineFilterFixture, StoredOrdersAndDebugValuesAreRead) {
  {
    CVYKRegistry cleaning(CMelvoOptions::kProgramName, "Cleaning", kProductMelvo, kAreaNone);
    ASSERT_TRUE(cleaning.WriteInt("SplineAreaS44FirstOrder", 40));
    ASSERT_TRUE(cleaning.WriteInt("SplineS44FirstOrderFPSD", 2500));
    ASSERT_TRUE(cleaning.WriteInt("SplineS44FirstOrderSPSD", 1750));
    ASSERT_TRUE(cleaning.WriteInt("SplineS44FirstOrderAPPR", 250));
    ASSERT_TRUE(cleaning.WriteInt("SplineAreaXHDSurvey", 2));  // too small for the library
    CVYKRegistry debug(CMelvoOptions::kProgramName, "Debug", kProductMelvo, kAreaNone);
    ASSERT_TRUE(debug.WriteInt("EnableSplineWarnings", 1));
  }
  FilterSurfaceSpline surface;
  EXPECT_EQ(surface.GetChosen().batchSize, 40);
  EXPECT_DOUBLE_EQ(surface.GetChosen().fpsd, 2.5);
  EXPECT_DOUBLE_EQ(surface.GetChosen().spsd, 1.75);
  EXPECT_DOUBLE_EQ(surface.GetChosen().appr, 0.25);
  ASSERT_TRUE(SetInt(surface, 0x1000, 0));
  EXPECT_EQ(surface.GetChosen().batchSize, 100);  // the order's default
  EXPECT_TRUE(surface.WarningsEnabled());
  EXPECT_FALSE(ReadSplineDebugSettings().disableSsp);
}

// --- the vertical filter on a scripted reader -----------------------------------------------------

class CScriptedReader : public CReaderBase {
 public:
  bool Prepare() override { return true; }
  bool Commit() override { return true; }
  bool Next(FilterPoint& p) override {
    if (next >= points.size()) return false;
    p = points[next++];
    return true;
  }
  bool Write(const FilterPoint&) override { return true; }
  void SetOption(int key, int value) override { options.push_back({key, value}); }

  std::vector<FilterPoint> points;
  std::size_t next = 0;
  std::vector<std::pair<int, int>> options;
};

// A cell of n soundings on a gently sloping seabed 15 m deep, one spike of 3 m at `spike` (when
// not negative); the last point carries the cell-end signal.
std::vector<FilterPoint> Cell(int n, int spike, int32_t firstPing, uint16_t flags = 0) {
  std::vector<FilterPoint> cell(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    FilterPoint& p = cell[static_cast<std::size_t>(i)];
    p.x = 500.0 + (i % 10) + 0.3 * DespikeTest::Noise(2u * i);
    p.y = 700.0 + (i / 10) + 0.3 * DespikeTest::Noise(2u * i + 1u);
    p.z = p.importedZ = -15.0 + 0.02 * p.x + 0.03 * DespikeTest::Noise(5u * i);
    if (i == spike) p.z += 3.0;
    p.pingIndex = firstPing + i;
    p.beam = i;
    p.flags = flags;
    p.verticalReference = 0.5;
  }
  cell.back().status = kStatusLastOfCell;
  return cell;
}

// The vertical library's flags on the cell's unflagged points, in cell order.
std::vector<bool> VerticalReference(const std::vector<FilterPoint>& cell, const sSurveyOrder& order, double rov) {
  std::vector<VESTOBRIN_POINT_ASD> records;
  for (std::size_t i = 0; i < cell.size(); ++i)
    if (!(cell[i].flags & 1))
      records.push_back(MakeDespikeRecord(static_cast<uint32_t>(i), cell[i].x, cell[i].y,
                                          cell[i].z + rov - cell[i].verticalReference, 0, 0));
  VESTOBRIN_HANDLE h = VESTOBRIN_VASD_Initialise();
  VESTOBRIN_VASD_SetParameters(h, 1, order.fpsd, order.spsd, order.appr);
  VESTOBRIN_VASD_ExecuteFilter(h, static_cast<uint32_t>(records.size()), records.data());
  VESTOBRIN_VASD_DeInitialise(h);
  std::vector<bool> out(cell.size(), false);
  for (const auto& r : records) out[r.id] = r.flags != 0;
  return out;
}

TEST_F(SplineFilterFixture, VerticalFilterDespikesEachCellAndHandsItOutBackwards) {
  FilterVerticalSurfaceSpline filter;
  ASSERT_TRUE(SetInt(filter, 0x1000, 0));  // low detail: order 4, batch 70
  ASSERT_TRUE(SetDouble(filter, 0x1001, 2.0));
  CScriptedReader reader;
  // Two cells: 90 points with a spike, then one of 300 points (over four times the batch size).
  const auto first = Cell(90, 42, 0), second = Cell(300, 7, 1000);
  reader.points = first;
  reader.points.insert(reader.points.end(), second.begin(), second.end());
  ASSERT_TRUE(filter.Attach(&reader));
  ASSERT_EQ(reader.options.size(), 1u);
  EXPECT_EQ(reader.options[0], std::make_pair(0, 70));

  for (const auto* cell : {&first, &second}) {
    const std::vector<bool> expected = VerticalReference(*cell, filter.GetChosen(), 2.0);
    ASSERT_TRUE(expected[cell == &first ? 42 : 7]);  // the spike is found
    for (int k = static_cast<int>(cell->size()) - 1; k >= 0; --k) {
      FilterPoint p;
      ASSERT_TRUE(filter.Next(p));
      const FilterPoint& in = (*cell)[static_cast<std::size_t>(k)];
      EXPECT_EQ(p.pingIndex, in.pingIndex);  // last to first
      EXPECT_EQ(p.status, k == 0 ? kStatusLastOfCell : 0u) << k;
      EXPECT_EQ((p.flags & 1) != 0, expected[static_cast<std::size_t>(k)]) << k;
      // Whole cell read before the first point goes out.
      if (k == static_cast<int>(cell->size()) - 1) {
        EXPECT_EQ(reader.next, cell == &first ? 90u : 390u);
      }
    }
  }
  FilterPoint p;
  EXPECT_FALSE(filter.Next(p));
  EXPECT_TRUE(filter.Finish());
  EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(SplineFilterFixture, AnAllFlaggedCellPassesUnchangedWithAWarningOnlyWhenEnabled) {
  for (bool warnings : {false, true}) {
    SCOPED_TRACE(warnings);
    ui.Clear();
    CMelvoOptions::DestroyInstance();
    CVYKRegistry(CMelvoOptions::kProgramName, "Debug", kProductMelvo, kAreaNone)
        .WriteInt("EnableSplineWarnings", warnings ? 1 : 0);
    FilterVerticalSurfaceSpline filter;
    CScriptedReader reader;
    reader.points = Cell(3, -1, 20, 0x0101);
    ASSERT_TRUE(filter.Attach(&reader));
    for (int k = 2; k >= 0; --k) {
      FilterPoint p;
      ASSERT_TRUE(filter.Next(p));
      EXPECT_EQ(p.flags, 0x0101);
      EXPECT_EQ(p.z, reader.points[static_cast<std::size_t>(k)].z);
    }
    EXPECT_TRUE(filter.Finish());
    const auto shown = ui.Messages();
    if (!warnings) {
      EXPECT_TRUE(shown.empty());
      continue;
    }
    ASSERT_EQ(shown.size(), 1u);
    char expected[512];
    const auto& q = reader.points;
    std::snprintf(expected, sizeof expected,
                  "Warning: A cluster of 3 disabled points has been detected.\n\n"
                  "0 - x: %lf, y: %lf, z: %lf, ping offs: 20, beam#: 0, flags: 0x0101\n"
                  "1 - x: %lf, y: %lf, z: %lf, ping offs: 21, beam#: 1, flags: 0x0101\n"
                  "2 - x: %lf, y: %lf, z: %lf, ping offs: 22, beam#: 2, flags: 0x0101\n",
                  q[0].x, q[0].y, q[0].importedZ, q[1].x, q[1].y, q[1].importedZ, q[2].x, q[2].y, q[2].importedZ);
    EXPECT_EQ(shown[0].text, expected);
  }
}

TEST_F(SplineFilterFixture, AReaderEndingInsideACellHandsItsPointsOnUnchanged) {
  FilterVerticalSurfaceSpline filter;
  CScriptedReader reader;
  reader.points = Cell(40, 5, 0);
  reader.points.back().status = 0;  // the cell never ends
  ASSERT_TRUE(filter.Attach(&reader));
  int handed = 0;
  FilterPoint p;
  while (filter.Next(p)) {
    EXPECT_EQ(p.flags, 0);
    EXPECT_EQ(p.status, 0u);
    ++handed;
  }
  EXPECT_EQ(handed, 40);
  EXPECT_TRUE(filter.Finish());
}

// --- the surface filter over the area reader ---------------------------------------------------------

class SurfaceSplinePassTest : public SplineFilterFixture {
 protected:
  void SetUp() override {
    SplineFilterFixture::SetUp();
    survey.columns = 120;
    survey.rows = 100;
    ASSERT_TRUE(DespikeTest::BuildSurvey(Model(), dir.File("p.zld"), survey, &spikes));
    ASSERT_TRUE(DespikeTest::BuildCountGrid(grid, dir.File("p.zlg"), Model()));
    document.zoomGrid = &grid;
    document.verticalReference = -0.25;
  }
  VYK::ZLD2::CZLD& Model() { return buffer.Data().Model(); }

  // One pass of the filter alone, as the profile run makes it.
  bool RunPass(int type, int areaKind, const CRealPolygon& area) {
    FilterSurfaceSpline filter;
    if (!SetInt(filter, 0x1000, type)) return false;
    SmartReader reader(&buffer);
    reader.SetDocument(&document);
    reader.SetAreaKind(areaKind);
    reader.SetArea(area);
    bool ok = reader.SetMode(filter.GetModeFlags());
    reader.Prepare();
    filter.Attach(&reader);
    FilterPoint p;
    EXPECT_FALSE(filter.Next(p));
    ok = filter.Finish() && ok;
    return reader.Commit() && ok;
  }

  Vyk::Test::CTempFolder dir;
  DespikeTest::sSurvey survey;
  CMelvoPointBuffer buffer{1000000};
  CVYKGrid grid;
  CBasicFilterDocument document;
  std::vector<int32_t> spikes;
};

// The two built-in profiles "IHO S44 First Order" and "NL NORM A Survey" (orders 2 and 5): the
// filter alone as a pass, and the profile run end to end, both flag the spikes as the library
// does on the same cells.
TEST_F(SurfaceSplinePassTest, BuiltInProfilesFlagTheSpikesAsTheLibraryDoesOnTheSameCells) {
  struct Case {
    const char* name;
    int type;
  };
  for (const Case c : {Case{"IHO S44 First Order (20 - 50m)", 2}, Case{"NL NORM A Survey (0 - 10m)", 5}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(DespikeTest::BuildSurvey(Model(), dir.File("p.zld"), survey));
    FilterSurfaceSpline probe;
    ASSERT_TRUE(SetInt(probe, 0x1000, c.type));
    SplineDespikeDriver reference(Model(), nullptr, grid);
    const sSurveyOrder& o = probe.GetChosen();
    reference.SetParameters(o.batchSize, o.fpsd, o.spsd, o.appr, 0.0, document.verticalReference);
    const auto expected = DespikeTest::ReferenceRejections(Model(), reference, nullptr);
    ASSERT_FALSE(expected.empty());
    for (bool wholeProfile : {false, true}) {
      SCOPED_TRACE(wholeProfile ? "profile run" : "filter pass");
      ASSERT_TRUE(DespikeTest::BuildSurvey(Model(), dir.File("p.zld"), survey));
      if (wholeProfile) {
        int resource = 0;
        for (const auto& b : BuiltInProfiles())
          if (std::string(b.name) == c.name) resource = b.resourceId;
        CleaningProfile profile;
        ASSERT_TRUE(profile.LoadBuiltIn(resource));
        profile.SetCloseDelay(0);
        SmartReader reader(&buffer);
        reader.SetDocument(&document);
        reader.SetAreaKind(kAreaEntireSurvey);
        ASSERT_TRUE(profile.ExecuteProfile(reader, false));
      } else {
        ASSERT_TRUE(RunPass(c.type, kAreaEntireSurvey, CRealPolygon()));
      }
      EXPECT_EQ(DespikeTest::Flagged(Model()), expected);
      EXPECT_GE(DespikeTest::FoundShare(Model(), spikes), 0.9);
    }
  }
}

TEST_F(SurfaceSplinePassTest, ASliceBoxRunFlagsNothingOutsideTheBox) {
  const CRealPolygon box = DespikeTest::Rectangle(1030.0, 2020.0, 1060.0, 2050.0);
  ASSERT_TRUE(RunPass(2, kAreaSliceBox, box));
  VYK::ZLD2::CZLDIterator it(Model());
  VYK::ZLD2::SZLDSounding s;
  int inside = 0;
  for (bool more = it.First(s); more; more = it.Next(s)) {
    if (!box.Contains(s.x, s.y))
      EXPECT_FALSE(s.flags & 1) << s.x << ", " << s.y;
    else
      inside += s.flags & 1;
  }
  EXPECT_GT(inside, 10);
}

// Single-beam ship surveys, tracks 2 km apart over a seabed 80 m deep, despiked with type 3
// ("IHO S44 Second Order (50 - 100m)", batches of 50). The fit bends as stiffly over a batch of
// kilometres as over one of metres: where a batch spans kilometres of swelling seabed it rejects
// most soundings, good ones too, and the user is asked first; where the soundings lie close
// enough along the tracks it keeps the good ones and finds the spikes without a question.
struct sSingleBeamCase {
  const char* name;
  double step, amplitude, wavelength;
  bool unfit;
};

void PrintTo(const sSingleBeamCase& c, std::ostream* out) { *out << c.name; }

class SingleBeamSurveyTest : public SurfaceSplinePassTest, public testing::WithParamInterface<sSingleBeamCase> {
 protected:
  void SetUp() override {
    SurfaceSplinePassTest::SetUp();
    Ui::SetCurrent(&ui);
    DespikeTest::sSingleBeamSurvey single;
    single.step = GetParam().step;
    single.amplitude = GetParam().amplitude;
    single.wavelength = GetParam().wavelength;
    spikes.clear();
    ASSERT_TRUE(DespikeTest::BuildSingleBeamSurvey(Model(), dir.File("sb.zld"), single, &spikes));
    ASSERT_EQ(spikes.size(), static_cast<std::size_t>(Model().GetSoundingCount() / 997));
    grid.Close();
    ASSERT_TRUE(DespikeTest::BuildCountGrid(grid, dir.File("sb.zlg"), Model()));
    document.verticalReference = 0.0;
  }
  void TearDown() override { Ui::SetCurrent(nullptr); }
  std::size_t Questions() const {
    std::size_t n = 0;
    for (const auto& m : ui.Messages()) n += m.text.find("would reject about") != std::string::npos;
    return n;
  }
  // Flagged soundings that are not spikes.
  std::size_t GoodFlagged() {
    std::size_t n = 0;
    for (int32_t k : DespikeTest::FlaggedNumbers(Model()))
      n += std::find(spikes.begin(), spikes.end(), k) == spikes.end();
    return n;
  }

  Ui::CRecordingUserInterface ui;
};

TEST_P(SingleBeamSurveyTest, TheUserIsAskedWhereTheDespikeCannotServe) {
  const sSingleBeamCase& c = GetParam();
  const auto good = static_cast<double>(Model().GetSoundingCount() - static_cast<int64_t>(spikes.size()));
  if (!c.unfit) {
    ASSERT_TRUE(RunPass(3, kAreaEntireSurvey, CRealPolygon()));
    EXPECT_EQ(Questions(), 0u);
    EXPECT_LE(static_cast<double>(GoodFlagged()), 0.005 * good) << "at least 99.5 % of the good soundings kept";
    EXPECT_EQ(DespikeTest::FoundShare(Model(), spikes), 1.0);
    return;
  }
  // Declined: the run ends without a flag and without a failure.
  ui.ScriptAnswer(Ui::Answer::No);
  ASSERT_TRUE(RunPass(3, kAreaEntireSurvey, CRealPolygon()));
  ASSERT_EQ(Questions(), 1u);
  const std::string text = ui.Messages().back().text;
  EXPECT_NE(text.find("A batch of 50 soundings spans about "), std::string::npos) << text;
  EXPECT_TRUE(DespikeTest::Flagged(Model()).empty());
  // Accepted: the despike runs, and rejects what the question said it would.
  ui.ScriptAnswer(Ui::Answer::Yes);
  ASSERT_TRUE(RunPass(3, kAreaEntireSurvey, CRealPolygon()));
  EXPECT_EQ(Questions(), 2u);
  EXPECT_GT(static_cast<double>(GoodFlagged()), 0.5 * good);
}

INSTANTIATE_TEST_SUITE_P(
    Tracks2KmApart, SingleBeamSurveyTest,
    testing::Values(sSingleBeamCase{"Every20mGentleSeabed", 20.0, 10.0, 1500.0, false},
                    sSingleBeamCase{"Every75mSwellingSeabed", 75.0, 15.0, 1000.0, true}),
    [](const testing::TestParamInfo<sSingleBeamCase>& info) { return info.param.name; });

TEST_F(SurfaceSplinePassTest, WithoutAZoomGridTheRunFails) {
  document.zoomGrid = nullptr;
  EXPECT_FALSE(RunPass(2, kAreaEntireSurvey, CRealPolygon()));
  EXPECT_TRUE(DespikeTest::Flagged(Model()).empty());
}

}  // namespace
