#include "MelvoDoc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "FormatString.h"
#include "GridManager.h"
#include "IProgress.h"
#include "RingGeometry.h"
#include "MelvoDocTestSupport.h"
#include "ZLDIterator.h"

using namespace Vyk;
using DocumentTest::CDocumentFixture;
namespace fs = std::filesystem;

namespace {

class MelvoDocTest : public ::testing::Test, public CDocumentFixture {
 protected:
  bool Contains(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
  // The last n elements.
  template <class T>
  std::vector<T> Tail(const std::vector<T>& v, std::size_t n) {
    return std::vector<T>(v.end() - static_cast<std::ptrdiff_t>(std::min(n, v.size())), v.end());
  }
};

// --- start, open, reopen, close ------------------------------------------------------------------------

TEST_F(MelvoDocTest, OpenBeforeStartRunsAfterItAndReopenClosesFirst) {
  const std::string path = MakeSurvey("a.zld");
  EXPECT_TRUE(doc->OnOpenDocument(path));
  EXPECT_FALSE(doc->IsModelOpen());
  EXPECT_EQ(doc->GetPendingPath(), path);
  EXPECT_TRUE(hints.Hints().empty());

  doc->PostStart();
  ASSERT_TRUE(doc->IsModelOpen());
  EXPECT_EQ(doc->GetSurveyPath(), path);
  EXPECT_TRUE(doc->GetPendingPath().empty());
  // A new zoom grid was made with the cell size the user accepted (the options' 10 m).
  EXPECT_EQ(prompts.offeredCellSizes, std::vector<double>{10.0});
  EXPECT_EQ(doc->ZoomGrid().GetBaseCellSize(), 10.0);
  // The sequence: path and title first, hint 1, 2675, 2676 and 2671, the frame title last.
  EXPECT_EQ(prompts.log.front(), "path:" + path);
  EXPECT_EQ(prompts.log[1], "title:a.zld");
  EXPECT_EQ(prompts.log.back(), "frame title");
  EXPECT_EQ(hints.Hints().back(), CMelvoDoc::kHintOpened);
  EXPECT_EQ(Tail(Posted(), 3), (std::vector<uint32_t>{2675, 2676, 2671}));
  EXPECT_TRUE(ui.Messages().empty()) << ui.Messages()[0].text;

  ClearRecords();
  ASSERT_TRUE(doc->OnOpenDocument(path));
  EXPECT_TRUE(doc->IsModelOpen());
  // Closed first (2685 from the scroll line, 2675, hints 36 and 12), then opened again without
  // a new grid.
  EXPECT_EQ(Hints(), (std::vector<int>{36, 12, 1}));
  EXPECT_EQ(Posted(), (std::vector<uint32_t>{2685, 2675, 2675, 2676, 2671}));
  EXPECT_EQ(prompts.offeredCellSizes.size(), 1u);
}

TEST_F(MelvoDocTest, FailedOpensLeaveNoSurvey) {
  Start();
  const std::string good = MakeSurvey("good.zld");
  ASSERT_TRUE(doc->OnOpenDocument(good));
  std::vector<uint8_t> foreign(4096, 0);
  Vyk::LE::Put<int32_t>(foreign.data(), 12345678);
  Vyk::Test::WriteBytes(File("foreign.zld"), foreign);
  // A survey cut short: its blocks run past the end of the file.
  const std::string cutSource = MakeSurvey("cut-source.zld");
  auto cut = Vyk::Test::ReadBytes(cutSource);
  cut.resize(cut.size() / 2);
  Vyk::Test::WriteBytes(File("cut.zld"), cut);
  struct Case {
    std::string path;
    std::string text;
  } cases[] = {
      {File("missing.zld"), FormatString(CMelvoDoc::kTextFailedOpen, File("missing.zld").c_str())},
      {File("foreign.zld"), CMelvoDoc::kTextIncompatible},
      {File("cut.zld"), FormatString(CMelvoDoc::kTextFailedOpen, File("cut.zld").c_str())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    ClearRecords();
    EXPECT_FALSE(doc->OnOpenDocument(c.path));
    EXPECT_FALSE(doc->IsModelOpen());
    EXPECT_TRUE(doc->GetSurveyPath().empty());
    ASSERT_EQ(ui.Messages().size(), 1u);
    // The text, with the fault after it when the file is damaged.
    EXPECT_EQ(ui.Messages()[0].text.substr(0, c.text.size()), c.text);
    EXPECT_EQ(ui.Messages()[0].kind, Ui::MessageKind::Error);
  }
}

TEST_F(MelvoDocTest, ManagersInDrawOrderWithTheirLayers) {
  Start();
  std::vector<std::string> kinds;
  std::vector<int> layers;
  for (auto* m : doc->ManagerControl().Managers()) {
    kinds.push_back(m->KindName());
    int level = -1;
    layers.push_back(m->GetLevel(level) ? level : -1);
  }
  EXPECT_EQ(kinds, (std::vector<std::string>{"grid", "chart", "feature", "geotiff", "cad", "cad", "colourscale",
                                             "sounding"}));
  EXPECT_EQ(layers[0], 11);
  EXPECT_EQ(layers[3], 10);
  EXPECT_EQ(layers[4], 12);
  EXPECT_EQ(layers[5], 13);
  EXPECT_EQ(layers[6], 19);
  EXPECT_EQ(layers[7], -1);  // the spot-sounding manager keeps no level: it draws at 18
  EXPECT_EQ(doc->ManagerControl().Managers()[4], doc->WdxCadManager());
  EXPECT_EQ(doc->WdxCadManager()->Data(), &doc->WdxSet());
  EXPECT_EQ(doc->ProCadManager()->Data(), &doc->ProSet());
  auto& registry = CChartDatumTransformRegistry::Instance();
  EXPECT_EQ(doc->GeoTiffManager().FromGeographic(), registry.Get(0));
  EXPECT_EQ(doc->GeoTiffManager().ToGeographic(), registry.Get(3));
}

// The document keeps the cleaning profiles: listed when first read, listed again from the folder
// after a reload, which the main window hears of (2670) as it does at start.
TEST_F(MelvoDocTest, CleaningProfilesListedAtStartAndAfterAReload) {
  const fs::path profiles = File("profiles");
  fs::create_directories(profiles);
  Vyk::Test::WriteBytes((profiles / "Harbour.ryx").string(), {});
  doc->SetProfileFolder(profiles.string() + "/");
  doc->PostStart();
  EXPECT_EQ(Posted().front(), 2670u);
  const auto names = [this] {
    std::vector<std::string> out;
    for (const auto& entry : doc->Profiles().Entries()) out.push_back(entry.name);
    return out;
  };
  ASSERT_GT(names().size(), 1u);
  EXPECT_EQ(names().front(), "Harbour");
  EXPECT_TRUE(doc->Profiles().Entries().back().isBuiltIn);
  const size_t builtIns = names().size() - 1;

  // A profile file made behind the list's back shows only after a reload.
  Vyk::Test::WriteBytes((profiles / "Approach.ryx").string(), {});
  EXPECT_EQ(names().size(), builtIns + 1);
  ClearRecords();
  doc->ReloadProfiles();
  EXPECT_EQ(Posted(), std::vector<uint32_t>{2670});
  EXPECT_EQ(names().size(), builtIns + 2);
  EXPECT_TRUE(doc->Profiles().Find("Approach") != nullptr);
}

TEST_F(MelvoDocTest, MissingChartFolderIsReportedAtStart) {
  fs::remove(ChartFolder());
  Vyk::DisplayManagers::CTabrinData::ResetInstance();
  doc->PostStart();
  ASSERT_EQ(ui.Messages().size(), 1u);
  // The folder as the kernel's initializer gives it, with its closing slash.
  EXPECT_EQ(ui.Messages()[0].text, FormatString(CMelvoDoc::kTextBnxFolder, (ChartFolder() + "/").c_str()));
  EXPECT_EQ(ui.Messages()[0].kind, Ui::MessageKind::Information);
}

TEST_F(MelvoDocTest, CloseStoresReferencesAndResets) {
  Start();
  const std::string path = MakeSurvey("a.zld");
  ASSERT_TRUE(doc->OnOpenDocument(path));
  doc->References().auxiliary = {"aux.txt"};
  doc->ScrollLine().AppendGridPoint(1, 2);
  doc->LineSelection().SetLineEnabled(3, false);
  doc->GeoTiffSettings().Append("x.tif", 1, true);
  ClearRecords();
  doc->CloseSurvey();
  EXPECT_FALSE(doc->IsModelOpen());
  EXPECT_FALSE(doc->ZoomGrid().IsOpen());
  EXPECT_FALSE(doc->CountGrid().IsOpen());
  EXPECT_EQ(doc->ScrollLine().GetVertexCount(), 0);
  EXPECT_TRUE(doc->LineSelection().IsAllLines());
  EXPECT_TRUE(doc->GeoTiffSettings().Entries().empty());
  EXPECT_EQ(doc->References().auxiliary, std::vector<std::string>{""});
  EXPECT_EQ(Posted(), (std::vector<uint32_t>{2685, 2675}));
  EXPECT_EQ(Hints(), (std::vector<int>{36, 12}));
  EXPECT_EQ(StoredReferences(path).auxiliary, std::vector<std::string>{"aux.txt"});
}

TEST_F(MelvoDocTest, CloseDocumentStoresStateAndOptions) {
  Start();
  const std::string path = MakeSurvey("a.zld");
  ASSERT_TRUE(doc->OnOpenDocument(path));
  doc->References().SetGeodeticValue(2.5);
  options.CreationCellSize = 7.25;
  ClearRecords();
  doc->OnCloseDocument();
  EXPECT_EQ(Hints(), std::vector<int>{36});
  EXPECT_FALSE(doc->IsModelOpen());
  EXPECT_EQ(StoredReferences(path).GetGeodeticValue(), 2.5);
  CMelvoOptions saved;
  saved.Load();
  EXPECT_EQ(saved.CreationCellSize, 7.25);
}

TEST_F(MelvoDocTest, NewDocumentHints) {
  EXPECT_TRUE(doc->OnNewDocument());
  EXPECT_EQ(hints.Hints(), (std::vector<int>{0, 4}));
}

// --- zoom and count grids ------------------------------------------------------------------------------------

TEST_F(MelvoDocTest, NewGridLayersAndCountGridFromLevelTwo) {
  Start();
  prompts.cellSizes = {1.0};
  ASSERT_TRUE(doc->OnOpenDocument(MakeSurvey("a.zld")));
  CVYKGrid& zoom = doc->ZoomGrid();
  ASSERT_EQ(zoom.GetLayerCount(), 2);
  EXPECT_EQ(zoom.GetLayerCodec(0).GetName(), "SURVEYDATA");
  EXPECT_EQ(zoom.GetLayerCodec(0).GetFieldList(), (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(zoom.GetRecordSize(0), 41);
  EXPECT_EQ(zoom.GetLayerCodec(1).GetName(), "COUNTDATA");
  EXPECT_EQ(zoom.GetLayerCodec(1).GetFieldList(), (std::vector<uint8_t>{0, 1}));
  EXPECT_EQ(zoom.GetRecordSize(1), 5);
  EXPECT_EQ(options.CreationCellSize, 1.0);

  CVYKGrid& count = doc->CountGrid();
  ASSERT_TRUE(count.IsOpen());
  EXPECT_EQ(count.GetFileName(), File("a.zlc"));
  ASSERT_EQ(count.GetLayerCount(), 1);
  EXPECT_EQ(count.GetLayerCodec(0).GetName(), "COUNTDATA");
  EXPECT_EQ(count.GetLayerCodec(0).GetFieldList(), (std::vector<uint8_t>{0, 2}));
  EXPECT_EQ(count.GetRecordSize(0), 9);
  EXPECT_EQ(count.GetBaseCellSize(), 4.0);
  // 8 x 8 soundings 1 m apart from (0.5, 0.5): four 4 m cells of 16 soundings each.
  std::vector<std::tuple<double, double, double>> cells;
  DisplayManagers::VisitGridCells(count, 0, 0, nullptr, [&](double x, double y, const uint8_t* r, const CVYKGridCodec& c) {
    double sum = 0;
    c.GetDouble(r, CVYKGridCodec::kSum, sum);
    cells.emplace_back(x, y, sum);
    return true;
  });
  std::sort(cells.begin(), cells.end());
  EXPECT_EQ(cells, (std::vector<std::tuple<double, double, double>>{{2, 2, 16}, {2, 6, 16}, {6, 2, 16}, {6, 6, 16}}));
  // The value ranges were taken from the refilled grid.
  EXPECT_TRUE(doc->GridManager().ValueRanges().valid);
}

TEST_F(MelvoDocTest, CountGridsThatDoNotMatchAreRebuilt) {
  Start();
  prompts.cellSizes = {1.0};
  const std::string path = MakeSurvey("a.zld");
  ASSERT_TRUE(doc->OnOpenDocument(path));
  doc->CloseSurvey();
  auto countCells = [&] {
    int n = 0;
    DisplayManagers::VisitGridCells(doc->CountGrid(), 0, 0, nullptr, [&](double, double, const uint8_t*, const CVYKGridCodec&) {
      ++n;
      return true;
    });
    return n;
  };
  struct Case {
    const char* what;
    std::function<void()> spoil;
  } cases[] = {
      {"another cell size",
       [&] {
         CVYKGrid g;
         ASSERT_TRUE(g.Create(File("a.zlc"), 3.0, 0));
         ASSERT_TRUE(g.AddLayer("COUNTDATA", {0, 2}));
       }},
      {"another layout",
       [&] {
         CVYKGrid g;
         ASSERT_TRUE(g.Create(File("a.zlc"), 4.0, 0));
         ASSERT_TRUE(g.SetOrigin(0, 0, false));
         ASSERT_TRUE(g.AddLayer("COUNTDATA", {0, 1}));
       }},
      {"not a grid file", [&] { Vyk::Test::WriteBytes(File("a.zlc"), std::vector<uint8_t>(100, 0xAB)); }},
      {"missing", [&] { fs::remove(File("a.zlc")); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.spoil();
    ASSERT_TRUE(doc->OnOpenDocument(path));
    EXPECT_EQ(doc->CountGrid().GetBaseCellSize(), 4.0);
    EXPECT_EQ(doc->CountGrid().GetLayerCodec(0).GetFieldList(), (std::vector<uint8_t>{0, 2}));
    EXPECT_EQ(countCells(), 4);
    doc->CloseSurvey();
  }
}

TEST_F(MelvoDocTest, IncompatibleGridsAndLeftoverWorkFilesAreRebuilt) {
  Start();
  const std::string path = MakeSurvey("a.zld");
  struct Case {
    const char* what;
    std::vector<std::string> layers;
    bool workFile;
  } cases[] = {
      {"one layer", {"SURVEYDATA"}, false},
      {"three layers", {"SURVEYDATA", "COUNTDATA", "OTHER"}, false},
      {"work file", {"SURVEYDATA", "COUNTDATA"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {
      CVYKGrid grid;
      ASSERT_TRUE(grid.Create(File("a.zlg"), 3.0, 0));
      for (const auto& layer : c.layers) ASSERT_TRUE(grid.AddLayer(layer, {0, 1}));
    }
    if (c.workFile) Vyk::Test::WriteBytes(File("a.processing"), {1});
    prompts.progressWindow.lines.clear();
    ClearRecords();
    ASSERT_TRUE(doc->OnOpenDocument(path));
    EXPECT_EQ(doc->ZoomGrid().GetLayerCount(), 2);
    EXPECT_EQ(doc->ZoomGrid().GetRecordSize(0), 41);
    EXPECT_FALSE(fs::exists(File("a.processing")));
    ASSERT_FALSE(prompts.progressWindow.lines.empty());
    EXPECT_EQ(prompts.progressWindow.lines.front(), CMelvoDoc::kTextRebuildingGrid);
    EXPECT_TRUE(Contains(prompts.progressWindow.lines, CMelvoDoc::kTextUpdatingCountGrid));
    EXPECT_EQ(Hints().back(), 1);
    EXPECT_EQ(Tail(Posted(), 3), (std::vector<uint32_t>{2675, 2676, 2671}));
    EXPECT_TRUE(prompts.offeredCellSizes.empty());  // rebuilt without the question
    doc->CloseSurvey();
  }
}

TEST_F(MelvoDocTest, CellSizeQuestion) {
  Start();
  const std::string path = MakeSurvey("a.zld");
  // Out of range, then Cancel: the model closes and nothing is open.
  prompts.cellSizes = {0.0, std::nullopt};
  EXPECT_FALSE(doc->OnOpenDocument(path));
  EXPECT_FALSE(doc->IsModelOpen());
  EXPECT_TRUE(doc->GetSurveyPath().empty());
  EXPECT_EQ(Texts(), std::vector<std::string>{CMelvoDoc::kTextCellSizeRange});
  EXPECT_FALSE(fs::exists(File("a.zlg")));
  // The rebuild command offers the grid's level-0 size and stores the answer.
  prompts.cellSizes = {2.0, 5.0};
  ASSERT_TRUE(doc->OnOpenDocument(path));
  EXPECT_EQ(doc->ZoomGrid().GetBaseCellSize(), 2.0);
  ASSERT_TRUE(doc->OnRebuildZoomGrid());
  EXPECT_EQ(prompts.offeredCellSizes.back(), 2.0);
  EXPECT_EQ(doc->ZoomGrid().GetBaseCellSize(), 5.0);
  EXPECT_EQ(options.CreationCellSize, 5.0);
  EXPECT_EQ(doc->CountGrid().GetBaseCellSize(), 20.0);
  prompts.cellSizes = {std::nullopt};
  EXPECT_FALSE(doc->OnRebuildZoomGrid());
  EXPECT_TRUE(doc->IsModelOpen());
  doc->CloseSurvey();
  EXPECT_FALSE(doc->RebuildZoomGrid(false));
}

TEST(MelvoDocRectangle, UpdateRectangleSnappedWidenedAndShifted) {
  // c = 16, origin (0.5, -3); rectangle x 10..50, y 5..40:
  // left = floor(9.5 / 16) 16 + 0.5 = 0.5, right = ceil(49.5 / 16) 16 + 0.5 = 64.5,
  // top = ceil(43 / 16) 16 - 3 = 45, bottom = floor(8 / 16) 16 - 3 = -3;
  // widened by 24 and shifted by 8: -15.5, 96.5, 77, -19.
  const CRealRectPosUp r = CMelvoDoc::SnapUpdateRectangle(CRealRectPosUp(10, 5, 50, 40), 16.0, 0.5, -3.0);
  EXPECT_EQ(r.x1, -15.5);
  EXPECT_EQ(r.x2, 96.5);
  EXPECT_EQ(r.y1, 77.0);
  EXPECT_EQ(r.y2, -19.0);
}

TEST_F(MelvoDocTest, UpdateZoomGridRefillsAnArea) {
  Start();
  prompts.cellSizes = {1.0};
  ASSERT_TRUE(doc->OnOpenDocument(MakeSurvey("a.zld")));
  VYK::ZLD2::CZLD& model = doc->Model();
  VYK::ZLD2::SZLDSounding s;
  VYK::ZLD2::CZLDIterator it(model);
  for (bool more = it.First(s); more; more = it.Next(s)) ASSERT_TRUE(model.ChangeFlags(s.sectionId, s.index, true, 1));
  ASSERT_TRUE(doc->UpdateZoomGrid(CRealRectPosUp(0.2, 0.2, 0.8, 0.8)));
  // The refilled area reaches 1.5 level-4 cells (24 m) beyond the snapped rectangle: the whole
  // survey here, so no value is left.
  int values = 0;
  DisplayManagers::VisitGridCells(doc->ZoomGrid(), 0, 0, nullptr, [&](double, double, const uint8_t*, const CVYKGridCodec&) {
    ++values;
    return true;
  });
  EXPECT_EQ(values, 0);
}

// Three soundings 15 and 20 km from the others lie beyond the 1,048,576 cells a 1 cm zoom grid
// reaches from its origin. The survey opens with the grid of the others and stays open; the
// user learns how many are left out and which cell size shows them.
TEST_F(MelvoDocTest, FarSoundingsLeaveTheSurveyOpenAndAreCounted) {
  Start();
  const std::string path = File("far.zld");
  {
    VYK::ZLD2::CZLD model;
    ASSERT_TRUE(DocumentTest::FillGrid(model, path, 8, 8));
    ASSERT_TRUE(model.AddSounding(20000.5, 0.5, -3.0, nullptr, 64, 0, 7, 0));
    ASSERT_TRUE(model.AddSounding(20001.5, 0.5, -3.0, nullptr, 65, 0, 7, 1));
    ASSERT_TRUE(model.AddSounding(0.5, -15000.5, -3.0, nullptr, 66, 0, 7, 0));
    ASSERT_TRUE(model.FlushBlocks());
    CSurveyReferences references;
    references.lastUser = {kUser};
    ASSERT_TRUE(references.Store(model));
    model.Close();
  }
  prompts.cellSizes = {0.01};
  ASSERT_TRUE(doc->OnOpenDocument(path));
  EXPECT_TRUE(doc->IsModelOpen());
  EXPECT_EQ(doc->GetSurveyPath(), path);
  EXPECT_TRUE(fs::exists(File("far.zlg")));
  // Extent 20001 x 15008: the smallest cell size holding it is 20001 / 1,048,575 = 0.019...,
  // shown as 0.02.
  ASSERT_EQ(ui.Messages().size(), 1u) << testing::PrintToString(Texts());
  EXPECT_EQ(ui.Messages()[0].kind, Ui::MessageKind::Warning);
  EXPECT_EQ(ui.Messages()[0].text,
            "3 soundings lie outside the display grid and are not shown in it: they are more than 1048576 cells "
            "from its origin.\nRebuild the display grid with a larger cell size (at least 0.02) to show them.");
  EXPECT_FALSE(Contains(Texts(), CMelvoDoc::kTextFailedGrid));
  int values = 0;
  DisplayManagers::VisitGridCells(doc->ZoomGrid(), 0, 0, nullptr, [&](double, double, const uint8_t*, const CVYKGridCodec&) {
    ++values;
    return true;
  });
  EXPECT_EQ(values, 64);

  // Rebuilt at that cell size, every sounding is in the grid and nothing is said.
  ui.Clear();
  prompts.cellSizes = {0.02};
  ASSERT_TRUE(doc->OnRebuildZoomGrid());
  EXPECT_TRUE(ui.Messages().empty()) << testing::PrintToString(Texts());
  values = 0;
  DisplayManagers::VisitGridCells(doc->ZoomGrid(), 0, 0, nullptr, [&](double, double, const uint8_t*, const CVYKGridCodec&) {
    ++values;
    return true;
  });
  EXPECT_EQ(values, 66);  // the rejected far sounding counts but has no value
}

// --- new -----------------------------------------------------------------------------------------------------

TEST_F(MelvoDocTest, NewSurveys) {
  Start();
  ClearRecords();  // the start's own message (2670)
  options.GridPath = File("surveys");
  // TPE survey.
  prompts.newSurveys.push_back({File("tpe.zld"), false, "Quality"});
  doc->OnFileNew();
  ASSERT_TRUE(doc->IsModelOpen());
  EXPECT_TRUE(doc->Model().IsTpeEnabled());
  EXPECT_EQ(doc->Model().GetSectionSize(), 5000);
  EXPECT_EQ(doc->Model().GetHeaderValue(), 5000);
  EXPECT_EQ(prompts.log.front(), "new:" + File("surveys"));
  EXPECT_EQ(options.GridPath, m_folder.Path().string());
  EXPECT_EQ(Posted().front(), 2685u);
  EXPECT_EQ(Tail(Posted(), 3), (std::vector<uint32_t>{2675, 2676, 2671}));
  // The new survey got the current user silently.
  EXPECT_TRUE(ui.Messages().empty());
  EXPECT_EQ(doc->References().lastUser, std::vector<std::string>{kUser});

  // A custom quality without a name is refused; the next answer names it.
  ClearRecords();
  prompts.newSurveys.push_back({File("q.zld"), true, ""});
  prompts.newSurveys.push_back({File("q.zld"), true, "Depth Q"});
  doc->OnFileNew();
  ASSERT_TRUE(doc->IsModelOpen());
  EXPECT_TRUE(doc->Model().HasQValue());
  EXPECT_EQ(doc->Model().GetQValueName(), u"Depth Q");
  EXPECT_EQ(std::count(prompts.log.begin(), prompts.log.end(), "new:" + m_folder.Path().string()), 2);
  // Posted at once after the close: 2685 and 2675 of the close, 2675 and 2676 of the new.
  const auto posted = Posted();
  ASSERT_GE(posted.size(), 4u);
  EXPECT_EQ(std::vector<uint32_t>(posted.begin(), posted.begin() + 4), (std::vector<uint32_t>{2685, 2675, 2675, 2676}));
  // The previous survey was closed with its references stored, the current user among them.
  EXPECT_EQ(StoredReferences(File("tpe.zld")).lastUser, std::vector<std::string>{kUser});

  // A file that cannot be created.
  ClearRecords();
  prompts.newSurveys.push_back({File("no/such/folder/x.zld"), false, "Quality"});
  doc->OnFileNew();
  EXPECT_FALSE(doc->IsModelOpen());
  EXPECT_TRUE(doc->GetSurveyPath().empty());
  EXPECT_EQ(Texts(), std::vector<std::string>{CMelvoDoc::kTextFailedCreate});

  // Cancel changes nothing.
  ClearRecords();
  doc->OnFileNew();
  EXPECT_TRUE(Posted().empty());
}

TEST_F(MelvoDocTest, OpenCommandStartsInTheSurveyFolderAndStoresTheChoice) {
  Start();
  options.GridPath = "/somewhere";
  const std::string path = MakeSurvey("a.zld");
  prompts.openPaths.push_back(path);
  doc->OnFileOpen();
  EXPECT_TRUE(doc->IsModelOpen());
  EXPECT_EQ(prompts.lastOpenRequest.initialFolder, "/somewhere");
  EXPECT_EQ(prompts.lastOpenRequest.defaultExtension, "zld");
  EXPECT_EQ(prompts.lastOpenRequest.filter, "ZLD Files (*.zld)|*.zld|All Files (*.*)|*.*||");
  EXPECT_EQ(options.GridPath, m_folder.Path().string());
  // Cancel changes nothing.
  ClearRecords();
  doc->OnFileOpen();
  EXPECT_TRUE(doc->IsModelOpen());
  EXPECT_TRUE(Hints().empty());
  EXPECT_EQ(options.GridPath, m_folder.Path().string());
}

}  // namespace

// --- surrounding polygon -----------------------------------------------------------------------------

namespace {

TEST_F(MelvoDocTest, SurroundingPolygonIsCalculatedAndCleared) {
  Start();
  prompts.cellSizes = {1.0};
  ASSERT_TRUE(doc->OnOpenDocument(MakeSurvey("a.zld")));
  sMelvoPoint point{};
  buffer.AddPoint(point);
  ClearRecords();

  CMelvoDoc::sSurroundingPolygonSettings settings;
  settings.linkDistance = 2.0;
  settings.automatic = false;
  settings.optimise = false;
  IProgress progress;
  ASSERT_TRUE(doc->CalculateSurroundingPolygon(settings, &progress));
  EXPECT_EQ(buffer.PointCount(), 0);
  EXPECT_EQ(Hints(), std::vector<int>{CMelvoDoc::kHintSurroundingPolygon});
  EXPECT_TRUE(Texts().empty());
  // 8 x 8 soundings 1 m apart: one counter-clockwise ring around their 7 x 7 square.
  ASSERT_EQ(doc->SurroundingPolygon().size(), 1u);
  const Cad::Ring& ring = doc->SurroundingPolygon()[0];
  EXPECT_FALSE(ring.hole);
  EXPECT_NEAR(Cad::RingArea(ring.points), 49.0, 1e-3);

  doc->ClearSurroundingPolygon();
  EXPECT_TRUE(doc->SurroundingPolygon().empty());
}

TEST_F(MelvoDocTest, SurroundingPolygonRefusesAnEmptyCountGrid) {
  Start();
  ClearRecords();
  CMelvoDoc::sSurroundingPolygonSettings settings;
  EXPECT_FALSE(doc->CalculateSurroundingPolygon(settings, nullptr));
  EXPECT_EQ(Texts(), std::vector<std::string>{CMelvoDoc::kTextEmptyCountGrid});
  EXPECT_TRUE(Hints().empty());
  EXPECT_TRUE(doc->SurroundingPolygon().empty());
}

}  // namespace
