// The option pages' models: rows read back with their rules, the render and colour pages' record
// and keys, the GeoTIFF, CAD and TPU pages, the view properties' groups and Apply, box and light.

#include "OptionPages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>

#include <clocale>
#include "GridColourCells.h"
#include "Overlays.h"
#include "Primitives.h"
#include "TempFolder.h"
#include "ZLD.h"

using namespace Vyk;
using namespace Vyk::OptionPages;

namespace {

// Tests compare this list with an empty one instead of asserting a bool, so a failing check prints
// the entries that differ.
std::vector<std::string> Differences(const CMelvoOptions& a, const CMelvoOptions& b) { return ChangedOptions(a, b); }

}  // namespace

TEST(OptionNumbers, ReadsLikeTypedCellsWithoutLocaleAndRefusesNonNumbers) {
  // A comma locale in the C library must change nothing.
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  // The destructor puts the numeric locale back on any way out of the test, since setlocale acts
  // on the whole process and later tests would inherit the change. The name is held as a
  // std::string because a later setlocale call may overwrite the buffer that the first one
  // returned.
  struct Restore {
    std::string name;
    ~Restore() { std::setlocale(LC_NUMERIC, name.c_str()); }
  } restore{saved};
  // German uses a comma as its decimal mark, so a reader built on strtod would stop at the point
  // in "12.5" and give 12.
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  // An empty optional means the text is refused. The two columns can differ: "12.5" cuts to the
  // integer 12, and "3000000000" is a valid number but lies above INT32_MAX, so only the integer
  // is refused. "1e400" overflows a double and fails both. "4abc" counts by its leading digits,
  // while text with no leading number gives nothing.
  struct Case {
    const char* text;
    std::optional<double> number;
    std::optional<int32_t> integer;
  } cases[] = {
      {"12.5", 12.5, 12},   {"  7", 7.0, 7},         {"+3", 3.0, 3},           {"1.5e2", 150.0, 150},
      {"4abc", 4.0, 4},     {"abc", {}, {}},         {"", {}, {}},             {"nan", {}, {}},
      {"inf", {}, {}},      {"-infinity", {}, {}},   {"1e400", {}, {}},        {"3000000000", 3e9, {}},
      {"-2147483648", -2147483648.0, INT32_MIN},      {"2147483647", 2147483647.0, INT32_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseNumber(c.text), c.number);
    EXPECT_EQ(ParseInteger(c.text), c.integer);
  }
  // 0.2f widened to double is slightly above 0.2, and four decimals round that away.
  EXPECT_EQ(FormatNumber("%.4f", 0.2f), "0.2000");
  EXPECT_EQ(FormatNumber("%0.2lf", -1.005e3), "-1005.00");
  EXPECT_EQ(FormatNumber("%d", 80000), "80000");
}

TEST(OptionPageRows, EveryRowNamesAKnownOption) {
  CMelvoOptions o;
  for (auto model : {Page3DPointsModel(o), Page3DOthersModel(o), PageGridOthersModel(o), PageSliceOthersModel(o)}) {
    // The lists are taken by address so one loop covers both without copying them. They belong to
    // the loop's own copy of the model, which outlives this inner loop.
    for (const auto* rows : {&model.Settings(), &model.Colours()})
      for (const auto& row : *rows) {
        double value = 0;
        // Rows refer to options by key text, which the compiler can't check. A misspelt key shows
        // up here as a failed lookup and is printed.
        EXPECT_TRUE(GetOption(o, row.key, value)) << row.key;
      }
  }
}

// A typed cell, read back, changes exactly its option to the expected value.
struct sRowCase {
  // Becomes the last part of the test's name, so it must be unique and hold only characters
  // GoogleTest accepts in a name, such as letters and digits.
  const char* name;
  // Builds the page on the options it is given, so edits land in that object.
  COptionPageModel (*page)(CMelvoOptions&);
  // Index of the cell within the page's Texts().
  int row;
  const char* typed;
  // Applies the one expected change to a default set of options. It is a plain function pointer,
  // so the lambdas in the table can't capture anything.
  void (*expect)(CMelvoOptions&);
};

class OptionPageReadBack : public testing::TestWithParam<sRowCase> {};

// Runs one table row: a page over default options gets a single typed cell, and the result is
// compared with defaults plus the expected change.
TEST_P(OptionPageReadBack, StoresTheRuleValueAndNothingElse) {
  const sRowCase& c = GetParam();
  CMelvoOptions working;
  auto page = c.page(working);
  // All cells are taken, not just the edited one. The untouched rows therefore go through ReadBack
  // too, and their defaults must survive the trip through text.
  auto cells = page.Texts();
  cells[c.row] = c.typed;
  page.ReadBack(cells);
  CMelvoOptions expected;
  c.expect(expected);
  EXPECT_EQ(Differences(working, expected), std::vector<std::string>{});
  // The refilled text reads back to the same value.
  const auto again = working;
  // Checks that a corrected value is stable. For example, 300 is stored as 250, the cell then
  // shows that value, and reading it again must not move it.
  page.ReadBack(page.Texts());
  EXPECT_EQ(Differences(working, again), std::vector<std::string>{});
}

// The rows cover limits and fallbacks. Point size 0 rises to 0.01 and 25 falls to 10, while nan
// ends at the lower limit. Exaggeration 300 falls to 250 and inf gives 0.5. A SCAMIN that isn't a
// number, or is too large for 32 bits like 99999999999, becomes 0. Level names are stored as point
// counts. The closing lambda names each test after its row.
INSTANTIATE_TEST_SUITE_P(
    Rules, OptionPageReadBack,
    testing::Values(
        sRowCase{"PointSize0", Page3DPointsModel, 0, "0", [](CMelvoOptions& o) { o.TDViewPointSize = 0.01f; }},
        sRowCase{"PointSize25", Page3DPointsModel, 0, "25", [](CMelvoOptions& o) { o.TDViewPointSize = 10.0f; }},
        sRowCase{"PointSizeNan", Page3DPointsModel, 0, "nan", [](CMelvoOptions& o) { o.TDViewPointSize = 0.01f; }},
        sRowCase{"ScalePointsOff", Page3DPointsModel, 1, "0", [](CMelvoOptions& o) { o.TDViewScalePoints = false; }},
        sRowCase{"ShowDisabledOn", Page3DPointsModel, 2, "1", [](CMelvoOptions& o) { o.ShowDisabledPoints = true; }},
        sRowCase{"Exaggeration300", Page3DOthersModel, 0, "300", [](CMelvoOptions& o) { o.VerticalExaggeration = 250; }},
        sRowCase{"ExaggerationInf", Page3DOthersModel, 0, "inf", [](CMelvoOptions& o) { o.VerticalExaggeration = 0.5; }},
        sRowCase{"Link01", Page3DOthersModel, 4, "0.1", [](CMelvoOptions& o) { o.TDViewMaxLinkDistance = 0.2f; }},
        sRowCase{"PointsVeryHigh", Page3DOthersModel, 5, "Very high", [](CMelvoOptions& o) { o.ViewMaxPointCount = 2000000; }},
        sRowCase{"PointsLow", Page3DOthersModel, 5, "Low", [](CMelvoOptions& o) { o.ViewMaxPointCount = 500000; }},
        sRowCase{"ScaminAbc", PageGridOthersModel, 2, "abc", [](CMelvoOptions& o) { o.ZoomGridViewGoldenSoundingSCAMIN = 0; }},
        sRowCase{"ScaminHuge", PageGridOthersModel, 3, "99999999999", [](CMelvoOptions& o) { o.ZoomGridViewClassifiedSoundingSCAMIN = 0; }},
        sRowCase{"Scamin1234", PageGridOthersModel, 3, "1234", [](CMelvoOptions& o) { o.ZoomGridViewClassifiedSoundingSCAMIN = 1234; }},
        sRowCase{"KeepScrollLineOff", PageGridOthersModel, 0, "0", [](CMelvoOptions& o) { o.ZoomGridKeepScrollLine = false; }},
        sRowCase{"SliceDisabledOff", PageSliceOthersModel, 1, "0", [](CMelvoOptions& o) { o.SliceViewShowDisabledPoints = false; }},
        sRowCase{"SliceExtraBigOn", PageSliceOthersModel, 0, "1", [](CMelvoOptions& o) { o.SliceViewShowBigDotsExtraBig = true; }}),
    [](const testing::TestParamInfo<sRowCase>& info) { return std::string(info.param.name); });

TEST(OptionPageLevels, ShowsTheHighestLevelReachedAndKeepsAnUnchosenValue) {
  CMelvoOptions o;
  auto page = Page3DOthersModel(o);
  // Counts on both sides of a threshold: 999999 is still "Low" and 1000000 is "Medium". A count
  // below the lowest level, such as 100, also shows "Low", and one above the highest shows "Very
  // high".
  const struct {
    int count;
    const char* shown;
  } cases[] = {{100, "Low"}, {999999, "Low"}, {1000000, "Medium"}, {1200000, "Medium"}, {1500000, "High"}, {2500000, "Very high"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    // The page works on the options object itself, so a value written here directly appears in the
    // next Text call.
    o.ViewMaxPointCount = c.count;
    EXPECT_EQ(page.Text(5), c.shown);
    // Reading back the shown level leaves the stored count alone.
    EXPECT_FALSE(page.ReadBack(page.Texts()));
    // With 1200000 the cell shows "Medium". If ReadBack stored the level's own count whenever the
    // cell is read, opening and closing the page would silently change the user's figure.
    EXPECT_EQ(o.ViewMaxPointCount, c.count);
  }
  EXPECT_EQ(page.Choices(5), (std::vector<std::string>{"Low", "Medium", "High", "Very high"}));
}

TEST(OptionPageColours, SetColourStoresInTheRowsOption) {
  CMelvoOptions o;
  auto page = PageGridOthersModel(o);
  // Fatal on purpose, because row 7 used below exists only if there are eight colours.
  ASSERT_EQ(page.Colours().size(), 8u);
  page.SetColour(7, 0x123456);
  EXPECT_EQ(o.ZoomGridValidationEditedColor, 0x123456);
  EXPECT_EQ(page.Colour(7), 0x123456);
  // Comparing the complete options, and not just the one field, shows that the colour went into no
  // other row's option.
  CMelvoOptions expected;
  expected.ZoomGridValidationEditedColor = 0x123456;
  EXPECT_EQ(Differences(o, expected), std::vector<std::string>{});
}

TEST(SgRenderModel, NormalisesOddValuesAndKeepsRecordAndKeysEqual) {
  CMelvoOptions o;
  // A reference into the options, so the checks on s see what the model writes to the record.
  auto& s = o.SoundingGrid1.settings;
  // None of these values matches a choice the page offers. The constructor replaces them in place:
  // exaggeration 3.0 becomes 1.0, contrast 55 and opacity 60 become 100, and the gap search with
  // depth 7 is switched off.
  s.exaggeration = 3.0;
  s.contrast = 55.0;
  s.opacity = 60.0;
  s.gapSearch = 1;
  s.gapSearchDepth = 7;
  CSgRenderModel model(o);
  EXPECT_TRUE(model.Normalised());
  EXPECT_EQ(model.Text(CSgRenderModel::ShadeExaggeration), "1.0 x");
  EXPECT_EQ(s.exaggeration, 1.0);
  EXPECT_EQ(s.contrast, 100.0);
  EXPECT_EQ(s.opacity, 100.0);
  EXPECT_EQ(model.Text(CSgRenderModel::ImproveCoverage), "Disabled");
  EXPECT_EQ(s.gapSearch, 0);

  // Set takes the text of a choice and returns false if the row has no such choice. The checks
  // after these calls read the separate option keys, which must follow the edits just as the
  // record does.
  EXPECT_TRUE(model.Set(CSgRenderModel::RenderType, "Sun Illuminated"));
  EXPECT_TRUE(model.Set(CSgRenderModel::Opacity, "25%"));
  EXPECT_TRUE(model.Set(CSgRenderModel::ImproveCoverage, "4 Levels"));
  EXPECT_TRUE(model.Set(CSgRenderModel::CellBorders, "1"));
  EXPECT_TRUE(model.Set(CSgRenderModel::Azimuth, "135.5"));
  EXPECT_TRUE(model.Set(CSgRenderModel::ShadeExaggeration, "5.0 x"));
  EXPECT_FALSE(model.Set(CSgRenderModel::Opacity, "33%"));  // not a choice
  EXPECT_EQ(o.ZoomGridRenderOptions, 2);
  // Still 25, from the accepted "25%": the refused "33%" left the stored value alone.
  EXPECT_EQ(o.ZoomGridTransparency, 25.0f);
  // One choice drives two keys here, the on/off flag and the number of levels, so "4 Levels" must
  // set both.
  EXPECT_TRUE(o.GridManagerImproveCoverage);
  EXPECT_EQ(o.GridManagerBorrowLevels, 4);
  EXPECT_TRUE(o.ZoomGridShowCellBorders);
  EXPECT_EQ(o.GridManagerSunAzimuth, 135.5);
  EXPECT_EQ(o.GridManagerShadingExaggeration, 5.0);
  EXPECT_EQ(model.Text(CSgRenderModel::Azimuth), "135.5");
  EXPECT_EQ(model.Text(CSgRenderModel::ImproveCoverage), "4 Levels");
}

TEST(SgColoursModel, PropertiesMapToRangesAndColoursToRecordAndKeys) {
  CMelvoOptions o;
  CSgColoursModel model(o);
  EXPECT_EQ(model.PropertyIndex(), 0);
  // The argument is the position in the page's list, while 8 is the property's own number. That
  // number goes to the option key and to the record, and it also picks the entry of LevelRanges
  // that the page edits.
  model.SelectProperty(6);  // "Quality"
  EXPECT_EQ(o.ZoomGridProperty, 8);
  EXPECT_EQ(o.SoundingGrid1.settings.valueKind, 8);
  EXPECT_EQ(model.MaximumText(), "255.00");
  // A nan must not reach the stored range, where every comparison with it would be false. The
  // minimum reads 0.0 afterwards.
  model.SetMinimum("nan");
  model.SetMaximum("12.25");
  EXPECT_EQ(o.LevelRanges[8].minimum, 0.0);
  EXPECT_EQ(o.LevelRanges[8].maximum, 12.25);
  model.SetOverflowColour(0x112233);
  model.SetUnderflowColour(0x445566);
  EXPECT_EQ(o.GridManagerOverflowColor, 0x112233);
  EXPECT_EQ(o.SoundingGrid1.settings.colourAboveRange, 0x112233);
  EXPECT_EQ(o.GridManagerUnderflowColor, 0x445566);
  EXPECT_EQ(o.SoundingGrid1.settings.colourBelowRange, 0x445566);
  // Auto: an empty layer keeps the range.
  EXPECT_FALSE(model.Auto([](double&, double&) { return false; }));
  // The callback fills in the limits and returns whether it found any data. Only on true are they
  // stored, so the empty case before this one leaves the range as it was.
  EXPECT_TRUE(model.Auto([](double& lo, double& hi) { lo = -3, hi = 9; return true; }));
  EXPECT_EQ(o.LevelRanges[8].minimum, -3.0);
  // The date property: local date and time, round trip.
  model.SelectProperty(5);
  EXPECT_TRUE(model.IsDateTime());
  // The text is read and shown as local time, so it must come back the same whatever time zone the
  // test machine uses.
  model.SetMinimum("2024/03/05 06:07:08");
  EXPECT_EQ(model.MinimumText(), "2024/03/05 06:07:08");
}

TEST(GeoTiffPageModel, OddTransparencyBecomes255AndEveryEditMarksChanged) {
  DisplayManagers::CGeoTiffSettings s;
  // 130 matches none of the page's choices, so constructing the model already corrects the
  // settings to 255 and marks them changed.
  s.SetTransparency(130);
  CGeoTiffPageModel model(s);
  EXPECT_EQ(model.TransparencyText(), "100%");
  EXPECT_EQ(s.GetTransparency(), 255);
  EXPECT_TRUE(s.IsChanged());

  // The mark is cleared before an edit so that the check after it can only pass because of that
  // edit.
  s.SetChanged(false);
  model.SetTransparencyText("50%");
  // The scale isn't a straight share of 255: 50% is stored as 125, while 100% is stored as 255.
  EXPECT_EQ(s.GetTransparency(), 125);
  EXPECT_TRUE(s.IsChanged());

  s.SetChanged(false);
  model.Add({"/x/a.tif", "/x/b.tif", "/x/c.tif"});
  EXPECT_TRUE(s.IsChanged());
  ASSERT_EQ(s.Entries().size(), 3u);
  // Files added through the page start out shown, with white as their colour.
  EXPECT_TRUE(s.IsShown(2));
  EXPECT_EQ(s.Entries()[0].colour, 0xFFFFFFu);

  s.SetChanged(false);
  model.Tick(1, false);
  EXPECT_FALSE(s.IsShown(1));
  EXPECT_TRUE(s.IsChanged());

  // Traced from the order a, b, c: moving row 2 up gives a, c, b, and moving row 0 down then gives
  // c, a, b. The first row can't go up and the last can't go down, and both return false. Removing
  // row 0 drops c and leaves two entries.
  EXPECT_TRUE(model.MoveUp(2));
  EXPECT_EQ(s.Entries()[1].path, "/x/c.tif");
  EXPECT_FALSE(model.MoveUp(0));
  EXPECT_TRUE(model.MoveDown(0));
  EXPECT_EQ(s.Entries()[0].path, "/x/c.tif");
  EXPECT_FALSE(model.MoveDown(2));
  EXPECT_TRUE(model.Remove(0));
  EXPECT_EQ(s.Entries().size(), 2u);
  EXPECT_EQ(CGeoTiffPageModel::TransparencyChoices().size(), 11u);
}

TEST(CadPageModel, RefusedFilesAreNamedAndNothingAdded) {
  Vyk::Test::CTempFolder folder;
  // gone.pro is only a path: no file is written for it, so it stands for a file that has vanished.
  const std::string bad = folder.File("bad.wdx"), missing = folder.File("gone.pro"), junk = folder.File("junk.dxf");
  // The temporary stream closes at the end of its statement, so the text is on disk before Add
  // reads the file.
  std::ofstream(bad) << "not an exchange file";
  std::ofstream(junk) << "not a drawing";
  DisplayManagers::CCadData wdx, pro;
  CCadPageModel wdxPage(wdx, CCadPageModel::Kind::Exchange), proPage(pro, CCadPageModel::Kind::Pro);
  // Add returns one message for each refused file, in the order given, and a refusal doesn't stop
  // it from trying the next file.
  const auto m1 = wdxPage.Add({bad, junk});
  ASSERT_EQ(m1.size(), 2u);
  EXPECT_NE(m1[0].find("bad.wdx"), std::string::npos) << m1[0];
  EXPECT_NE(m1[1].find("junk.dxf"), std::string::npos) << m1[1];
  const auto m2 = proPage.Add({missing});
  ASSERT_EQ(m2.size(), 1u);
  EXPECT_NE(m2[0].find("gone.pro"), std::string::npos) << m2[0];
  EXPECT_EQ(wdx.Count(), 0u);
  EXPECT_EQ(pro.Count(), 0u);
  EXPECT_EQ(CCadPageModel::SizeText(missing), "");
  // -1 stands for the default width, the same value the layer rows use for a layer without a width
  // of its own.
  EXPECT_EQ(CCadPageModel::PenWidthValue("<Default>"), -1);
  EXPECT_EQ(CCadPageModel::PenWidthValue("3"), 3);
}

TEST(CadPageModel, ReadsADxfDrawingShownAndRemovesIt) {
  Vyk::Test::CTempFolder folder;
  const std::string path = folder.File("line.dxf");
  // DXF is a run of group code and value lines. This is a single LINE on layer L1 (code 8) from
  // (0, 0), codes 10 and 20, to (10, 5), codes 11 and 21.
  std::ofstream(path) << "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nL1\n10\n0.0\n20\n0.0\n11\n10.0\n21\n5.0\n0\nENDSEC\n0\nEOF\n";
  DisplayManagers::CCadData data;
  CCadPageModel page(data, CCadPageModel::Kind::Exchange);
  const auto messages = page.Add({path});
  // The streamed message is evaluated only when the assertion fails, and then the list has at
  // least one entry.
  ASSERT_TRUE(messages.empty()) << messages[0];
  ASSERT_TRUE(data.Contains(path));
  EXPECT_TRUE(data.IsShown(path));
  EXPECT_TRUE(page.Refresh().empty());
  page.Remove({path});
  EXPECT_EQ(data.Count(), 0u);
}

namespace {

// A TPE model with the given (horizontal, vertical) pairs, or a Q model with the values.
std::string WriteModel(const Vyk::Test::CTempFolder& folder, const std::vector<std::pair<double, double>>& tpe,
                       const std::vector<float>& q = {}) {
  // Any q value selects the Q model. The two kinds get different file names, so one folder can
  // hold both, but a second model of the same kind would use the same path.
  const std::string path = folder.File(q.empty() ? "tpe.zld" : "q.zld");
  VYK::ZLD2::CZLD model;
  EXPECT_TRUE(q.empty() ? model.Create(path) : model.CreateWithQName(path, std::string("Quality")));
  double x = 10;
  for (const auto& [h, v] : tpe) {
    // Packs both values as signed hundredths, horizontal in the low 16 bits and vertical in the
    // high 16. (0.5, -1.25) becomes 50 and -125, or 0x0032 and 0xFF83, giving 0xFF830032. The step
    // through uint16_t stops a negative horizontal value from spreading its sign bits over the
    // vertical half. Values must stay within about 327 either way.
    const uint32_t word = static_cast<uint16_t>(static_cast<int16_t>(std::lround(h * 100))) |
                          static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 100)))) << 16;
    // Raising x gives each sounding a position of its own.
    EXPECT_TRUE(model.AddSounding(x += 1, 20, -5, &word, 1, 0, 0, 0));
  }
  // The float goes in through the same pointer argument as the packed word; how the file was
  // created decides which of the two it holds.
  for (float value : q) EXPECT_TRUE(model.AddSounding(x += 1, 20, -5, &value, 1, 0, 0, 0));
  // The model must be closed before the caller opens the path again for reading.
  EXPECT_TRUE(model.Close());
  return path;
}

}  // namespace

// The PRO page's items by tab, from a drawing laid out as the PRO reader lays out a project: a
// layer "QUAY" with a waypoint, a polyline and a survey line (marked with its segment count).
TEST(CadPageModel, ItemsByTabAndTheirSwitches) {
  using namespace Vyk::CadLib;
  CCadFile file;
  Vyk::Cad::CPrimitiveCollection& quay = file.Layer(0);
  quay.attributes[CadAttrName] = std::string("QUAY");
  // Takes ownership of the primitive, gives it a name and a label made from that name, and hands
  // it back. The label check further down relies on the " label" ending.
  auto named = [](std::unique_ptr<Vyk::Cad::CPrimitive> p, const char* name) {
    p->attributes[CadAttrName] = std::string(name);
    p->attributes[CadAttrText] = std::string(name) + " label";
    return p;
  };
  quay.Add(named(std::make_unique<Vyk::Cad::CPoint>(1.0, 2.0), "Buoy"));
  quay.Add(named(std::make_unique<Vyk::Cad::CLine>(std::vector<Vyk::Cad::Point>{{0, 0}, {5, 0}}), "Wall"));
  auto route = named(std::make_unique<Vyk::Cad::CLine>(std::vector<Vyk::Cad::Point>{{0, 0}, {0, 9}}), "Route A");
  // This attribute is what makes the polyline a route. "Wall" is the same kind of primitive
  // without it and appears under Lines.
  route->attributes[CadAttrSegmentCount] = 1;
  quay.Add(std::move(route));
  // A second layer, to show that a tab gathers its items across layers in layer order.
  Vyk::Cad::CPrimitiveCollection& other = file.Layer(1);
  other.attributes[CadAttrName] = std::string("OTHER");
  other.Add(named(std::make_unique<Vyk::Cad::CLine>(std::vector<Vyk::Cad::Point>{{1, 1}, {2, 2}}), "Pier"));
  DisplayManagers::CCadData data;
  data.Add("quay.pro", file);
  // TakeChanged returns the mark and clears it. Calling it here drops any mark left by Add, so a
  // later true must come from the page.
  data.TakeChanged();
  CCadPageModel page(data, CCadPageModel::Kind::Pro);
  EXPECT_EQ(CCadPageModel::ItemTabs(), (std::vector<std::string>{"Points", "Lines", "Routes"}));

  struct Case {
    CCadPageModel::ItemKind kind;
    // Parallel lists: names[i] is expected on layers[i].
    std::vector<std::string> names, layers;
  } cases[] = {
      {CCadPageModel::ItemKind::Points, {"Buoy"}, {"QUAY"}},
      {CCadPageModel::ItemKind::Lines, {"Wall", "Pier"}, {"QUAY", "OTHER"}},
      {CCadPageModel::ItemKind::Routes, {"Route A"}, {"QUAY"}},
  };
  for (const Case& c : cases) {
    // Uses the kind as an index into the tab titles, so the order of the enum and of ItemTabs()
    // must agree.
    SCOPED_TRACE(CCadPageModel::ItemTabs()[static_cast<int>(c.kind)]);
    const auto items = page.Items("quay.pro", c.kind);
    ASSERT_EQ(items.size(), c.names.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].name, c.names[i]);
      EXPECT_EQ(items[i].label, c.names[i] + " label");
      EXPECT_EQ(items[i].layer, c.layers[i]);
      EXPECT_TRUE(items[i].shown);
    }
  }
  EXPECT_TRUE(page.Items("missing.pro", CCadPageModel::ItemKind::Lines).empty());

  // The second line off: only it, and the set is marked changed for the overlay.
  ASSERT_TRUE(page.SetItemShown("quay.pro", CCadPageModel::ItemKind::Lines, 1, false));
  EXPECT_TRUE(data.TakeChanged());
  const auto lines = page.Items("quay.pro", CCadPageModel::ItemKind::Lines);
  EXPECT_TRUE(lines[0].shown);
  EXPECT_FALSE(lines[1].shown);
  EXPECT_TRUE(page.Items("quay.pro", CCadPageModel::ItemKind::Routes)[0].shown);
  // There is one route, so row 1 doesn't exist, and the next call names an unknown file. Both are
  // refused and must leave no changed mark, as the TakeChanged after them confirms.
  EXPECT_FALSE(page.SetItemShown("quay.pro", CCadPageModel::ItemKind::Routes, 1, false));
  EXPECT_FALSE(page.SetItemShown("other.pro", CCadPageModel::ItemKind::Lines, 0, false));
  EXPECT_FALSE(data.TakeChanged());
  ASSERT_TRUE(page.SetItemShown("quay.pro", CCadPageModel::ItemKind::Lines, 1, true));
  EXPECT_TRUE(page.Items("quay.pro", CCadPageModel::ItemKind::Lines)[1].shown);
}

// The exchange page's layers: shown switch, colour choice (own colour or a VGA colour) and pen
// width, each written to the layer and marking the set changed; the own colour comes back.
TEST(CadPageModel, LayerRowsAndTheirChoices) {
  using namespace Vyk::CadLib;
  CCadFile file;
  Vyk::Cad::CPrimitiveCollection& coast = file.Layer(3);
  coast.attributes[CadAttrName] = std::string("COAST");
  coast.attributes[CadAttrColor] = 0x123456;
  // Holds the layer's own colour apart from the one in use. While the two agree, the row reports
  // -1, and choosing -1 later restores the colour from here.
  coast.attributes[CadAttrSourceColor] = 0x123456;
  Vyk::Cad::CPrimitiveCollection& depth = file.Layer(7);
  // This layer has no colour attributes, a float width that the row reports as the whole number 2,
  // and an explicit 0 for visible. COAST has no visible attribute at all and still counts as
  // shown.
  depth.attributes[CadAttrName] = std::string("DEPTH");
  depth.attributes[CadAttrLineWidth] = 2.0f;
  depth.attributes[CadAttrVisible] = 0;
  DisplayManagers::CCadData data;
  data.Add("chart.wdx", file);
  data.TakeChanged();
  CCadPageModel page(data, CCadPageModel::Kind::Exchange);
  auto layers = page.Layers("chart.wdx");
  ASSERT_EQ(layers.size(), 2u);
  EXPECT_EQ(layers[0].name, "COAST");
  EXPECT_TRUE(layers[0].shown);
  EXPECT_EQ(layers[0].colour, -1);
  EXPECT_EQ(layers[0].penWidth, -1);
  EXPECT_FALSE(layers[1].shown);
  EXPECT_EQ(layers[1].penWidth, 2);

  // Reads the colour from the stored drawing instead of the page's row, which gives only the
  // choice. The starting -2 marks a layer without a colour, as -1 already means "own colour".
  auto colourOf = [&](int row) {
    int32_t colour = -2;
    data.ForEach([&](const std::string&, const CCadFile& f) {
      // A row is a position in the layer container, not its key: row 0 is layer 3 and row 1 is
      // layer 7.
      auto it = std::next(f.layers.begin(), row);
      const auto a = it->second->attributes.find(CadAttrColor);
      if (a != it->second->attributes.end()) colour = std::get<int32_t>(a->second);
    });
    return colour;
  };
  // The steps run in order on the same data, so some build on earlier ones: "own colour again"
  // undoes "red". Refused steps have an empty check.
  struct Step {
    const char* name;
    std::function<bool()> change;
    bool accepted;
    std::function<void(const std::vector<CCadPageModel::sLayer>&)> check;
  } steps[] = {
      {"red", [&] { return page.SetLayerColour("chart.wdx", 0, 12); }, true,
       [&](const auto& l) {
         EXPECT_EQ(l[0].colour, 12);
         // The row keeps the palette index, but the layer itself must hold the actual colour
         // behind it.
         EXPECT_EQ(static_cast<uint32_t>(colourOf(0)), GridCells::CGridCellComboColorVGA().GetItemColor(12));
       }},
      {"own colour again", [&] { return page.SetLayerColour("chart.wdx", 0, -1); }, true,
       [&](const auto& l) {
         EXPECT_EQ(l[0].colour, -1);
         EXPECT_EQ(colourOf(0), 0x123456);
       }},
      {"colour 16 refused", [&] { return page.SetLayerColour("chart.wdx", 0, 16); }, false, {}},
      {"width 3", [&] { return page.SetLayerPenWidth("chart.wdx", 0, 3); }, true,
       [](const auto& l) { EXPECT_EQ(l[0].penWidth, 3); }},
      {"default width", [&] { return page.SetLayerPenWidth("chart.wdx", 1, -1); }, true,
       [](const auto& l) { EXPECT_EQ(l[1].penWidth, -1); }},
      {"width 4 refused", [&] { return page.SetLayerPenWidth("chart.wdx", 1, 4); }, false, {}},
      {"depth shown", [&] { return page.SetLayerShown("chart.wdx", 1, true); }, true,
       [](const auto& l) { EXPECT_TRUE(l[1].shown); }},
      {"no third layer", [&] { return page.SetLayerShown("chart.wdx", 2, true); }, false, {}},
      {"no such file", [&] { return page.SetLayerShown("other.wdx", 0, true); }, false, {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    EXPECT_EQ(step.change(), step.accepted);
    // Accepted and marked changed must go together. The call also clears the mark, so each step
    // starts without one.
    EXPECT_EQ(data.TakeChanged(), step.accepted);
    // The rows are fetched again after the change, since the earlier list is only a snapshot.
    if (step.check) step.check(page.Layers("chart.wdx"));
  }
}

TEST(TpuColoursModel, AutoGivesTheRangeOfTheChosenValueAndKeepsItWhenEmpty) {
  Vyk::Test::CTempFolder folder;
  const std::string tpe = WriteModel(folder, {{0.5, -1.25}, {2.75, 0.5}, {1.0, -3.0}});
  CMelvoOptions o;
  // 5 isn't a property the page offers, and the constructor sets it back to 0.
  o.TPETypeProperty = 5;
  CTpuColoursModel page(o);
  EXPECT_EQ(o.TPETypeProperty, 0);
  VYK::ZLD2::CZLD model;
  ASSERT_TRUE(model.Open(tpe, true));
  int reports = 0;
  {
    // The getter follows both the model and the property: for TPE data, 0 gives the horizontal
    // values and 1 the vertical ones. The block ends its life before the next one is made.
    auto getter = CTpuColoursModel::MakeGetter(model, 0);
    ASSERT_TRUE(dynamic_cast<ZLDHTPEValueGetter*>(getter.get()));
    EXPECT_TRUE(page.Auto(*getter, [&](double, const std::string& text) {
      ++reports;
      // rfind with position 0 can match only at the start, so this is a prefix test on the
      // progress text.
      EXPECT_EQ(text.rfind("Determining Min (", 0), 0u);
    }));
  }
  EXPECT_EQ(o.TpuRanges[0].minimum, 0.5);
  EXPECT_EQ(o.TpuRanges[0].maximum, 2.75);
  EXPECT_GE(reports, 2);
  // Vertical values all below zero: the maximum is the highest of them, not a tiny positive.
  page.SetProperty(1);
  {
    auto getter = CTpuColoursModel::MakeGetter(model, 1);
    ASSERT_TRUE(dynamic_cast<ZLDVTPEValueGetter*>(getter.get()));
    EXPECT_TRUE(page.Auto(*getter));
  }
  // The vertical values written were -1.25, 0.5 and -3.0, so the range runs from -3.0 to 0.5.
  EXPECT_EQ(o.TpuRanges[1].minimum, -3.0);
  EXPECT_EQ(o.TpuRanges[1].maximum, 0.5);
  model.Close();

  const std::string q = WriteModel(folder, {}, {4.5f, -2.0f, 7.25f});
  ASSERT_TRUE(model.Open(q, true));
  // The property passed is 0, yet a Q model yields the Q getter. The result still lands in range
  // 1, because Auto stores under the page's own property, which was last set to 1.
  auto getter = CTpuColoursModel::MakeGetter(model, 0);
  ASSERT_TRUE(dynamic_cast<ZLDQValueGetter*>(getter.get()));
  EXPECT_TRUE(page.Auto(*getter));
  EXPECT_EQ(o.TpuRanges[1].minimum, -2.0);
  EXPECT_EQ(o.TpuRanges[1].maximum, 7.25);
  model.Close();

  const std::string empty = folder.File("empty.zld");
  {
    VYK::ZLD2::CZLD e;
    ASSERT_TRUE(e.Create(empty));
    ASSERT_TRUE(e.Close());
  }
  ASSERT_TRUE(model.Open(empty, true));
  auto none = CTpuColoursModel::MakeGetter(model, 1);
  // With no soundings Auto returns false and leaves the limits found in the Q model.
  EXPECT_FALSE(page.Auto(*none));
  EXPECT_EQ(o.TpuRanges[1].minimum, -2.0);
  EXPECT_EQ(o.TpuRanges[1].maximum, 7.25);
}

TEST(ViewPropertiesModel, GroupsFollowTheFlags) {
  CMelvoOptions o;
  using M = CViewPropertiesModel;
  // Each inner list is one group with its pages in order. The open flag adds pages to the grid
  // group but creates no group by itself, so "openOnly" expects nothing.
  const struct {
    const char* name;
    int flags;
    std::vector<std::vector<int>> pages;
  } cases[] = {
      {"grid", M::kGrid, {{kPageGridOthers}}},
      {"gridOpen", M::kGrid | M::kZoomGridOpen, {{kPageSgLayers, kPageGeoTiff, kPagePro, kPageWdx, kPageGridOthers}}},
      {"3d", M::k3D, {{kPage3DPoints, kPageTpuColours, kPage3DOthers}}},
      {"slice", M::kSlice, {{kPageSliceOthers}}},
      {"all", 0x0E, {{kPageGridOthers}, {kPage3DPoints, kPageTpuColours, kPage3DOthers}, {kPageSliceOthers}}},
      {"openOnly", M::kZoomGridOpen, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    M model(o, c.flags);
    std::vector<std::vector<int>> pages;
    for (const auto& g : model.Groups()) pages.push_back(g.pages);
    EXPECT_EQ(pages, c.pages);
  }
}

TEST(ViewPropertiesModel, ApplyCopiesOnlyWhatTheDialogChanged) {
  CMelvoOptions options;
  CViewPropertiesModel dialog(options, 0x10E);
  // The dialog edits ...
  dialog.Working().TDViewPointSize = 3.0f;
  dialog.Working().LevelRanges[2].maximum = 42;
  dialog.Working().SoundingGrid1.settings.opacity = 50;
  dialog.Working().GeoTiffSettings.Append("/a.tif", 0xFFFFFF, true);
  dialog.SetModified();
  // ... while the frame changes others.
  options.XSplit = 321;
  options.ZoomGridShowScrollLine = true;
  options.GraphicsPath = "/pictures";
  dialog.Apply();
  EXPECT_FALSE(dialog.Modified());
  CMelvoOptions expected;
  expected.TDViewPointSize = 3.0f;
  expected.LevelRanges[2].maximum = 42;
  expected.SoundingGrid1.settings.opacity = 50;
  expected.GeoTiffSettings.Append("/a.tif", 0xFFFFFF, true);
  expected.XSplit = 321;
  expected.ZoomGridShowScrollLine = true;
  expected.GraphicsPath = "/pictures";
  EXPECT_EQ(Differences(options, expected), std::vector<std::string>{});
  // Apply must carry the list's changed mark across along with its entries.
  EXPECT_TRUE(options.GeoTiffSettings.IsChanged());
  // A second Apply with nothing new changed leaves later outside changes alone.
  options.TDViewPointSize = 1.0f;
  // The first Apply already delivered the size of 3.0. If the dialog still measured its changes
  // from the state at opening, it would write 3.0 again over the newer 1.0.
  dialog.Apply();
  EXPECT_EQ(options.TDViewPointSize, 1.0f);
}

TEST(BoxPropertiesModel, HeadingSizeAndExaggeration) {
  // The first three arguments are the origin that the box's centre is measured from, and the last
  // is the vertical exaggeration.
  CBoxPropertiesModel box(1000, 2000, -10, 3);
  // The texts are absolute and the box stores offsets: 1010 - 1000 = 10, 1990 - 2000 = -10 and -12
  // - (-10) = -2. The heading -30 wraps to 330.
  box.ApplyPosition("1010", "1990", "-12", "-30");
  EXPECT_DOUBLE_EQ(box.box.heading, 330);
  EXPECT_DOUBLE_EQ(box.box.centreX, 10);
  EXPECT_DOUBLE_EQ(box.box.centreY, -10);
  EXPECT_DOUBLE_EQ(box.box.centreZ, -2);
  // Half a turn: 330 + 180 = 510, which wraps to 150.
  box.Flip();
  EXPECT_DOUBLE_EQ(box.box.heading, 150);
  // The sign of a side is dropped, so -20 gives 20. The height is stored exaggerated, 10 * 3 = 30,
  // while its text shows the true 10.00 again.
  box.ApplySize("-20", "10", "0");
  EXPECT_DOUBLE_EQ(box.box.width, 20);
  EXPECT_DOUBLE_EQ(box.box.height, 30);
  EXPECT_DOUBLE_EQ(box.box.length, 1);  // a side of 0 is raised to 1
  EXPECT_EQ(box.Text(CBoxPropertiesModel::H), "10.00");
  EXPECT_EQ(box.Text(CBoxPropertiesModel::E), "1010.00");
  // Headings end up from 0 up to but not including 360, also after several turns: 725 becomes 5
  // and -720 becomes 0.
  const struct {
    double in, out;
  } headings[] = {{-30, 330}, {725, 5}, {360, 0}, {-720, 0}, {359.5, 359.5}};
  for (const auto& h : headings) EXPECT_DOUBLE_EQ(NormaliseHeading(h.in), h.out) << h.in;
  box.box.heading = 300;
  // A quarter turn across north: 300 + 90 = 390 becomes 30, and turning back gives -60, which
  // becomes 300.
  box.RotateCw();
  EXPECT_DOUBLE_EQ(box.box.heading, 30);
  box.RotateCcw();
  EXPECT_DOUBLE_EQ(box.box.heading, 300);
}

TEST(LightModel, SlidersGiveTheVector) {
  CLightModel light(0.75, -1, 0.2);
  // atan2 is negative here because y is, so a full turn is added to bring the azimuth into 0 to 2
  // pi.
  EXPECT_NEAR(light.azimuth, std::atan2(-1, 0.75) + 2 * M_PI, 1e-12);
  // 1.25 is the horizontal length of (0.75, -1).
  EXPECT_NEAR(light.elevation, std::atan2(0.2, 1.25), 1e-12);
  // The slider runs against the elevation text. At 90 the vector lies in the horizontal plane with
  // z at 0, and at 0 it points straight along negative z while the text reads 90.0000.
  light.MoveElevation(90);
  EXPECT_NEAR(light.z, 0.0, 1e-12);
  EXPECT_NEAR(std::hypot(light.x, light.y), 1.0, 1e-12);
  light.MoveElevation(0);
  EXPECT_NEAR(light.z, -1.0, 1e-9);
  EXPECT_EQ(light.ElevationText(), "90.0000");
  EXPECT_EQ(light.ElevationSlider(), 0);
  light.MoveAzimuth(90);
  // At 45 the horizontal part has length sqrt(0.5), and the azimuth of 90 puts all of it on y.
  light.MoveElevation(45);
  EXPECT_NEAR(light.x, 0.0, 1e-6);
  EXPECT_NEAR(light.y, std::sqrt(0.5), 1e-6);
  EXPECT_EQ(light.AzimuthText(), "90.0000");
  EXPECT_EQ(light.AzimuthSlider(), 90);
  EXPECT_EQ(light.ElevationSlider(), 45);
}

TEST(SliceInfoTexts, PingAndNoPing) {
  sSliceInfo info{1.2345, 2.5, -3.25, 0.12345, 0.5, 17, 1, true, "12:00", 3, 4, "EM", "L1", "P", "V"};
  const auto t = SliceInfoTexts(info);
  // Pairs of an id and its text, compared in order as well as by content. 1.2345 shows as "1.234"
  // because the nearest double lies just below it, while 0.12345 rounds up to "0.1235".
  const std::vector<std::pair<int, std::string>> expected = {
      {1072, "1.234"}, {1080, "2.500"}, {1081, "-3.250"}, {1082, "0.1235"}, {1083, "0.5000"}, {1084, "17"}, {1085, "D"},
      {1076, "12:00"}, {1089, "3"},     {1088, "4"},      {1090, "EM"},     {1091, "L1"},     {1092, "P"}, {1093, "V"}};
  EXPECT_EQ(t, expected);
  info.hasPing = false;
  const auto bare = SliceInfoTexts(info);
  // Without a ping all 14 rows are still returned, so the ids stay in place; the one at index 3,
  // id 1082, has an empty text.
  ASSERT_EQ(bare.size(), 14u);
  EXPECT_EQ(bare[3].second, "");
}
