// Overlays, options, the point-load requests and the document's helpers.

#include <gtest/gtest.h>

#include <filesystem>

#include "ColorLegendFile.h"
#include "MelvoChartDatumTransform.h"
#include "tests/DegreeGridHeader.h"
#include "MelvoDoc.h"
#include "MelvoDocTestSupport.h"
#include "TempFolder.h"
#include "ZoomGridFileReader.h"

using namespace Vyk;
using DocumentTest::CDocumentFixture;
namespace fs = std::filesystem;

namespace {

class MelvoDocOverlaysTest : public ::testing::Test, public CDocumentFixture {
 protected:
  MelvoDocOverlaysTest() { Start(); }
  // One layer holding one line whose first vertex is at x.
  static CadLib::CCadFile Drawing(double x) {
    CadLib::CCadFile file;
    file.name = "lines";
    file.Layer(1).Add(std::make_unique<Cad::CLine>(std::vector<Cad::Point>{{x, 1}, {x + 1, 3}}));
    return file;
  }
  static double FirstX(const CadLib::CCadFile& file) {
    if (file.layers.size() != 1 || file.layers.begin()->second->children.size() != 1) return -1;
    const auto* line = dynamic_cast<const Cad::CLine*>(file.layers.begin()->second->children[0].get());
    return line && !line->points.empty() ? line->points[0].x : -1;
  }
};

TEST_F(MelvoDocOverlaysTest, EachSurveyKeepsItsOverlaysInAFolderOfItsOwn) {
  const std::string a = MakeSurvey("a.zld", 2, 2);
  fs::create_directories(File("b"));
  const std::string b = MakeSurvey("b/a.zld", 2, 2);  // the same file name in another folder

  ASSERT_TRUE(doc->OnOpenDocument(a));
  const std::string folderA = doc->OverlayFolder("Pro");
  EXPECT_EQ(fs::path(folderA).parent_path(), fs::path(File("xdg")) / "VYK" / "Melvo" / "Pro");
  DisplayManagers::CCadData set;
  set.Add("C:\\data\\lines.dxf", Drawing(1));
  doc->ApplyProSet(set);
  const std::vector<std::string> listA = doc->References().proFiles;
  ASSERT_EQ(listA, std::vector<std::string>{folderA + "/lines.dxf.wcd"});
  doc->CloseSurvey();

  ASSERT_TRUE(doc->OnOpenDocument(b));
  EXPECT_NE(doc->OverlayFolder("Pro"), folderA);
  DisplayManagers::CCadData other;
  other.Add("/elsewhere/lines.dxf", Drawing(5));
  doc->ApplyProSet(other);
  doc->CloseSurvey();

  // Storing b's overlays left a's as they were.
  CadLib::CCadFile read;
  ASSERT_TRUE(read.Load(listA[0]));
  EXPECT_EQ(FirstX(read), 1.0);
  // Reopening a loads its overlay under its stored path.
  ASSERT_TRUE(doc->OnOpenDocument(a));
  EXPECT_EQ(doc->ProSet().Keys(), listA);
  doc->ProSet().ForEach([&](const std::string&, const CadLib::CCadFile& file) { EXPECT_EQ(FirstX(file), 1.0); });
}

TEST_F(MelvoDocOverlaysTest, OnlyFilesTheProgramWroteAreDeleted) {
  const std::string outside = File("outside.wcd");
  Drawing(9).Save(outside);
  const std::string path = MakeSurvey("a.zld", 2, 2, [&](CSurveyReferences& r) { r.wdxFiles = {outside}; });
  ASSERT_TRUE(doc->OnOpenDocument(path));
  EXPECT_EQ(doc->WdxSet().Keys(), std::vector<std::string>{outside});

  // Two layers whose names end alike, split at either separator, get names of their own.
  DisplayManagers::CCadData set;
  set.Add("C:\\x\\same.wdx", Drawing(1));
  set.Add("/y/same.wdx", Drawing(2));
  doc->ApplyWdxSet(set);
  const std::string folder = doc->OverlayFolder("Wdx");
  auto list = doc->References().wdxFiles;
  std::sort(list.begin(), list.end());
  EXPECT_EQ(list, (std::vector<std::string>{folder + "/same.wdx-2.wcd", folder + "/same.wdx.wcd"}));
  EXPECT_TRUE(fs::exists(outside));  // listed before, but not the program's

  // A layer removed: its file goes, the other stays.
  DisplayManagers::CCadData fewer;
  fewer.Add("C:\\x\\same.wdx", Drawing(1));
  doc->ApplyWdxSet(fewer);
  EXPECT_EQ(doc->References().wdxFiles.size(), 1u);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  // Storing again does not grow the names.
  doc->StoreWdxOverlays();
  doc->CloseSurvey();
  ASSERT_TRUE(doc->OnOpenDocument(path));
  doc->StoreWdxOverlays();
  EXPECT_EQ(doc->References().wdxFiles, std::vector<std::string>{folder + "/same.wdx.wcd"});
}

TEST_F(MelvoDocOverlaysTest, AnOverlayFileOfAnEarlierBuildIsDroppedAndItsFileDeleted) {
  // Earlier builds wrote their own small format, which no reader understands now.
  const std::string path = MakeSurvey("a.zld", 2, 2);
  ASSERT_TRUE(doc->OnOpenDocument(path));
  const std::string folder = doc->OverlayFolder("Pro");
  fs::create_directories(folder);
  const std::string old = folder + "/old.dxf.wcd";
  Vyk::Test::WriteBytes(old, {'V', 'Y', 'K', 'C', 'A', 'D', '0', '1', 0, 0, 0, 0});
  DisplayManagers::CCadData set;
  set.Add("/d/kept.dxf", Drawing(3));
  doc->ApplyProSet(set);
  doc->CloseSurvey();
  // List the old file beside the kept one, as a survey stored by an earlier build would.
  ASSERT_TRUE(doc->OnOpenDocument(path));
  ASSERT_EQ(doc->References().proFiles.size(), 1u);
  const std::string kept = doc->References().proFiles[0];
  doc->CloseSurvey();
  const std::string again = MakeSurvey("a.zld", 2, 2, [&](CSurveyReferences& r) { r.proFiles = {old, kept}; });
  ASSERT_TRUE(doc->OnOpenDocument(again));
  EXPECT_EQ(doc->ProSet().Keys(), std::vector<std::string>{kept});
  doc->StoreProOverlays();
  EXPECT_FALSE(fs::exists(old));
  EXPECT_EQ(doc->References().proFiles, std::vector<std::string>{kept});
}

TEST_F(MelvoDocOverlaysTest, ApplyOptionsAndTheDredgingLegend) {
  options.ZoomGridViewClassifiedSoundingSCAMIN = 1234;
  options.ZoomGridViewGoldenSoundingSCAMIN = 5678;
  options.ZoomGridViewShowSpotsoundings = false;
  fs::create_directories(File("maps"));
  options.ColorMapFileName = File("maps/depth.clr");
  ClearRecords();
  doc->ApplyOptions();
  EXPECT_EQ(doc->SoundingManager()->plainScaleLimit, 1234);
  EXPECT_EQ(doc->SoundingManager()->goldenScaleLimit, 5678);
  EXPECT_FALSE(doc->SoundingManager()->shown);
  EXPECT_NE(doc->SoundingManager()->Source(), nullptr);  // the document's spot soundings
  EXPECT_EQ(Hints(), std::vector<int>{8});
  EXPECT_FALSE(fs::exists(File("maps/legend_dredging.xml")));  // no colour map file yet

  Vyk::Test::WriteText(File("maps/depth.clr"), "0 255 0 0 10 0 0 255\n");
  options.ZoomGridProperty = 2;
  options.LevelRanges[2].minimum = options.LevelRanges[2].maximum = 4.0;
  doc->ApplyOptions();
  EXPECT_FALSE(fs::exists(File("maps/legend_dredging.xml")));  // the current range is empty

  options.LevelRanges[2].maximum = 6.0;
  options.LevelRanges[2].swap = true;
  options.GridManagerOverflowColor = 0x123456;
  options.GridManagerUnderflowColor = 0x654321;
  doc->ApplyOptions();
  // The legend beside the colour map, a new legend's look; entry 0 holds every kind's range.
  EXPECT_EQ(Vyk::Test::ReadText(File("maps/legend_dredging.xml")), Vyk::Color::CColorLegendFile::Text({}));
  const DisplayManagers::CColorScaleSettings& settings = doc->ColourScale();
  const auto& entry = settings.entries.at(0);
  EXPECT_EQ(entry.rangeMode, 1);
  EXPECT_EQ(entry.colorMapFile, File("maps/depth.clr"));
  EXPECT_EQ(entry.legendFile, File("maps/legend_dredging.xml"));
  EXPECT_EQ(entry.colorAboveRange, 0x123456u);
  EXPECT_EQ(entry.colorBelowRange, 0x654321u);
  ASSERT_EQ(entry.ranges.size(), 9u);
  EXPECT_EQ(entry.ranges.at(2), (DisplayManagers::CColorScaleSettings::KindRange{4.0, 6.0, true}));
  EXPECT_EQ(entry.ranges.at(8).maximum, options.LevelRanges[8].maximum);
  EXPECT_EQ(settings.currentKind, 2);
  // Both the colour bar and the grid took the map; the grid reversed it for the swapped range.
  ASSERT_EQ(doc->ColourScaleManager()->ColorMap().Segments().size(), 1u);
  DisplayManagers::CGridManager& grid = doc->GridManager();
  ASSERT_EQ(grid.ColorMap().Segments().size(), 1u);
  EXPECT_EQ(grid.ColorMap().Segments()[0].fromColor, (Vyk::colormap::RGB{0, 0, 255}));
  EXPECT_TRUE(grid.IsMapping());
  EXPECT_EQ(grid.RangeMinimum(), 4.0);
  EXPECT_EQ(grid.RangeMaximum(), 6.0);

  // A legend the user shaped keeps its look when the options are applied again.
  Vyk::Color::CColorLegend shaped;
  shaped.segmentSizeMode = Vyk::Color::CColorLegend::kSizeSpread;
  shaped.height = 200;
  ASSERT_TRUE(Vyk::Color::CColorLegendFile(shaped).Save(File("maps/legend_dredging.xml")));
  doc->ApplyOptions();
  EXPECT_EQ(doc->ColourScaleManager()->Legend(), shaped);
}

// Hint 36 hands the view properties the document's overlay references and dredging ranges; at
// hint 37 only the sets the properties changed come back and are stored.
TEST_F(MelvoDocOverlaysTest, DisplaySettingsGoToTheOptionsAndChangedSetsComeBack) {
  const std::string a = MakeSurvey("a.zld", 2, 2);
  ASSERT_TRUE(doc->OnOpenDocument(a));
  DisplayManagers::CCadData pro;
  pro.Add("/data/quay.dxf", Drawing(1));
  doc->ApplyProSet(pro);
  doc->ColourScale().entries[0].ranges[3] = {-12.5, -2.0, true};
  options.LevelRanges[3] = {};

  doc->StoreDisplaySettings(options);
  EXPECT_EQ(options.ProCadData.Count(), 1u);
  EXPECT_FALSE(options.ProCadData.IsChanged());
  EXPECT_EQ(options.WdxCadData.Count(), 0u);
  EXPECT_EQ(options.LevelRanges[3], (sLevelRange{-12.5, -2.0, true}));
  // Nothing changed: nothing is stored again.
  const std::vector<std::string> stored = doc->References().proFiles;
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_FALSE(doc->RestoreDisplaySettings(options));

  // The properties added a Wdx drawing and marked the set: it comes back and is stored; the Pro
  // set, unmarked, is left alone.
  options.WdxCadData.Add("/data/wrecks.dxf", Drawing(7));
  options.WdxCadData.MarkChanged();
  options.ProCadData = DisplayManagers::CCadData();
  EXPECT_TRUE(doc->RestoreDisplaySettings(options));
  EXPECT_EQ(doc->WdxSet().Count(), 1u);
  EXPECT_EQ(doc->References().wdxFiles.size(), 1u);
  EXPECT_EQ(doc->ProSet().Count(), 1u);
  EXPECT_EQ(doc->References().proFiles, stored);
  EXPECT_FALSE(options.WdxCadData.IsChanged());
  EXPECT_FALSE(doc->RestoreDisplaySettings(options));
}

TEST_F(MelvoDocOverlaysTest, PointLoadRequestsNeedSoundings) {
  EXPECT_FALSE(doc->RequestPointLoad(DocumentTest::Rectangle(0, 0, 1, 1), 10, 0, 0));
  EXPECT_FALSE(doc->RequestTriangulation());
  EXPECT_TRUE(hints.Hints().empty());
  ASSERT_TRUE(doc->OnOpenDocument(MakeSurvey("a.zld", 4, 4)));
  ClearRecords();
  EXPECT_TRUE(doc->RequestPointLoad(DocumentTest::Rectangle(0, 0, 4, 4), 16, 0, 0));
  EXPECT_TRUE(doc->RequestTriangulation());
  doc->PointLoadFinished();
  doc->TriangulationFinished();
  const auto h = Hints();
  EXPECT_EQ(std::count(h.begin(), h.end(), 14), 1);
  EXPECT_EQ(std::count(h.begin(), h.end(), 16), 1);
  EXPECT_EQ(std::vector<int>(h.end() - 2, h.end()), (std::vector<int>{15, 17}));
}

TEST_F(MelvoDocOverlaysTest, ZoomGridReaderReadsTheGridManagersFile) {
  prompts.cellSizes = {1.0};
  ASSERT_TRUE(doc->OnOpenDocument(MakeSurvey("a.zld", 4, 4)));
  ASSERT_TRUE(doc->ZoomGrid().FlushPartitions());
  CZoomGridFileReader reader(doc->ZoomGrid().GetFileName());
  std::vector<std::tuple<double, double, double>> cells;
  std::string error;
  ASSERT_TRUE(reader.ReadCells(0, 0, 0.0, 0.0, 2.0, 4.0, [&](double x, double y, double v) {
    cells.emplace_back(x, y, v);
    return true;
  }, error)) << error;
  // Columns 0 and 1 of the 4 x 4 survey, heights -(c + r) / 10 stored as floats.
  ASSERT_EQ(cells.size(), 8u);
  for (const auto& [x, y, v] : cells)
    EXPECT_EQ(v, static_cast<double>(static_cast<float>(-((x - 0.5) + (y - 0.5)) / 10.0)));
  CZoomGridFileReader none;
  EXPECT_FALSE(none.ReadCells(0, 0, 0, 0, 1, 1, [](double, double, double) { return true; }, error));
  EXPECT_FALSE(error.empty());
}

TEST_F(MelvoDocOverlaysTest, GridToWorldNeedsTheTransforms) {
  double x = -1, y = -1, z = -1;
  EXPECT_FALSE(doc->GridToWorld(1, 2, 3, x, y, z));
  EXPECT_EQ(x, -1);
  options.GeodeticDatabasePath = WriteEmptyDatabase("empty.db");
  ASSERT_TRUE(doc->OnOpenDocument(MakeSurvey("a.zld", 2, 2)));
  // The transforms are set, but without a survey database there is no configuration to place by.
  EXPECT_FALSE(doc->GridToWorld(1, 2, 3, x, y, z));
  EXPECT_EQ(x, -1);
  Vyk::CHdrList header;
  Vyk::Test::MakeDegreeGridHeader(header);
  CChartDatumTransformRegistry::Instance().SetChartDatum(header, "degrees");
  ASSERT_TRUE(doc->GridToWorld(1, 2, 3, x, y, z));
  EXPECT_DOUBLE_EQ(x, 1);
  EXPECT_DOUBLE_EQ(y, 2);
  EXPECT_EQ(z, 3);
}

TEST(LineSelection, PingsMapThroughTransducersToLineFiles) {
  Vyk::Test::CTempFolder folder;
  VYK::ZLD2::CZLD model;
  ASSERT_TRUE(model.Create(folder.File("lines.zld")));
  model.AddLineFile("l0", "", "", "", "");
  model.AddLineFile("l1", "", "", "", "");
  model.AddSystem(1, 0, 0, 0.0, "s0");  // system 0 on line file 1
  model.AddSystem(0, 1, 0, 0.0, "s1");  // system 1 on line file 0
  model.AddTransducer(1, 0, 10, 0, 0, 0);  // transducer 0 of system 1
  model.AddTransducer(0, 1, 10, 0, 0, 0);  // transducer 1 of system 0
  model.AddPing(1, 0, 0, 0, 0.0, 0.0, 0, 0);  // ping 0: transducer 0 -> line 0
  model.AddPing(0, 1, 0, 0, 0.0, 0.0, 0, 0);  // ping 1: transducer 1 -> line 1
  CLineSelection selection;
  EXPECT_TRUE(selection.IsPingEnabled(model, 0));
  EXPECT_EQ(selection.LineFileOfPing(model, 0), 0);
  EXPECT_EQ(selection.LineFileOfPing(model, 1), 1);
  EXPECT_EQ(selection.LineFileOfPing(model, 2), -1);
  selection.SetAllLines(false);
  EXPECT_FALSE(selection.IsPingEnabled(model, 1));
  selection.SetLineEnabled(1, true);
  selection.SetLineEnabled(0, false);
  EXPECT_FALSE(selection.IsPingEnabled(model, 0));
  EXPECT_TRUE(selection.IsPingEnabled(model, 1));
  EXPECT_FALSE(selection.IsPingEnabled(model, 7));
  EXPECT_TRUE(selection.HasMaps());
  selection.Reset();
  EXPECT_FALSE(selection.HasMaps());
  EXPECT_TRUE(selection.IsPingEnabled(model, 0));
}

// The frame replaces the listed lines as the user ticks files, and an import appends pings after
// the maps were read: the maps stay, and a ping past them that the model holds is read.
TEST(LineSelection, ListsReplacedAndPingsOfAnImportMapped) {
  Vyk::Test::CTempFolder folder;
  VYK::ZLD2::CZLD model;
  ASSERT_TRUE(model.Create(folder.File("lines.zld")));
  const auto addFile = [&](const char* name) {
    const int file = model.AddLineFile(name, "", "", "", "");
    const int system = model.AddSystem(file, file, 0, 0.0, name);
    const int transducer = model.AddTransducer(system, 0, 10, 0, 0, 0);
    return model.AddPing(system, transducer, 0, 0, 0.0, 0.0, 0, 0);
  };
  ASSERT_EQ(addFile("l0"), 0);
  CLineSelection selection;
  selection.SetLines({{0, true}, {1, true}, {5, false}});
  EXPECT_TRUE(selection.IsPingEnabled(model, 0));
  EXPECT_FALSE(selection.IsPingEnabled(model, 1)) << "no such ping yet";
  ASSERT_TRUE(selection.HasMaps());

  ASSERT_EQ(addFile("l1"), 1);  // imported: line file 1 with its ping 1
  EXPECT_EQ(selection.LineFileOfPing(model, 1), 1);
  EXPECT_TRUE(selection.IsPingEnabled(model, 1));
  EXPECT_EQ(selection.LineFileOfPing(model, 2), -1);

  selection.SetLines({{0, false}, {1, true}});
  EXPECT_EQ(selection.Lines(), (std::map<int32_t, bool>{{0, false}, {1, true}}));
  EXPECT_FALSE(selection.IsPingEnabled(model, 0));
  EXPECT_TRUE(selection.IsPingEnabled(model, 1));
  selection.SetAllLines(true);
  EXPECT_TRUE(selection.IsPingEnabled(model, 0));
  EXPECT_TRUE(selection.HasMaps());
}

TEST(MelvoChartDatumTransform, SixPreparedKindsAndTheDatabaseHeader) {
  Vyk::Test::CTempFolder folder;
  CMelvoChartDatumTransform set;
  for (int kind = 0; kind < 6; ++kind) {
    ASSERT_NE(set.Get(kind), nullptr);
    EXPECT_EQ(set.Get(kind)->GetKind(), kind % 3);
    EXPECT_EQ(set.Get(kind)->PreparedCount(), kind < 3 ? 0 : 1);
  }
  EXPECT_FALSE(set.LoadDatabase(folder.File("none.db")));
  EXPECT_NE(set.LastError().find("none.db"), std::string::npos);
  std::vector<uint8_t> bytes;
  for (int32_t v : {1, 33, 0}) Vyk::LE::Append<int32_t>(bytes, v);
  Vyk::Test::WriteBytes(folder.File("s.db"), bytes);
  ASSERT_TRUE(set.LoadDatabase(folder.File("s.db"))) << set.LastError();
  for (int kind = 0; kind < 6; ++kind) EXPECT_EQ(set.Get(kind)->DatumCount(), 1);
  EXPECT_NE(set.LastWarning().find("s.db"), std::string::npos);  // an empty header: no chart datum
  // The shipped default database: WGS 84 onto UTM zone 31N for all six.
  Vyk::CHdrList shipped;
  BuildShippedDatabase(ShippedDatabases().front(), shipped);
  bytes.clear();
  ASSERT_TRUE(Vyk::CSurveyDatabaseWriter::DatabaseBytes(shipped, bytes));
  Vyk::Test::WriteBytes(folder.File("default.db"), bytes);
  ASSERT_TRUE(set.LoadDatabase(folder.File("default.db"))) << set.LastError();
  EXPECT_TRUE(set.LastWarning().empty()) << set.LastWarning();
  double e = 0, n = 0;
  ASSERT_TRUE(set.Get(0)->Forward(52, 3, e, n));
  EXPECT_NEAR(n, 5761038.213, 0.0005);
  double lat = 0, lon = 0;
  ASSERT_TRUE(set.Get(3)->Inverse(e, n, lat, lon));
  EXPECT_NEAR(lat, 52, 1e-9);
}

}  // namespace
