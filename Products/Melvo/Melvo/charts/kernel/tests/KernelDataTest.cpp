// The kernel data holder: where its initializer finds the kernel's files, the palette it keeps
// in step with the display palette settings, and its views and canvases per viewport.

#include <gtest/gtest.h>

#include <filesystem>

#include "ChartManagers.h"
#include "FileException.h"
#include "GdiplusCanvas.h"
#include "KernelTestSupport.h"
#include "Registry.h"
#include "ScopedEnvironment.h"
#include "ScopedRegistryFolder.h"
#include "TabrinView.h"
#include "Canvas.h"
#include "Image.h"
#include "Viewport.h"

using namespace Vyk;
using namespace Vyk::DisplayManagers;
using namespace Vyk::KernelTest;
namespace fs = std::filesystem;
namespace Registry = Vyk::Registry;

namespace {

void StoreValue(Registry::Root root, const std::string& name, const std::string& value) {
  Registry::CKey key;
  ASSERT_EQ(Registry::CKey::Create(root, "Software\\VYK\\Tabrin\\2.0", Registry::kAllAccess, key),
            Registry::Status::Success);
  ASSERT_EQ(key.SetString(name, value), Registry::Status::Success);
}

// A catalogue record of each dictionary, enough for the readers.
std::string AttributeDictionary() {
  return "DRVAL1,87,x,\"Head, DRVAL1\"\n\"DRVAL1 name\"\n\"\\\"\n\"t1\"\n\"t2\"\n\"skip\"\n\"skip\"\n\"t3\"\n\"F\"\n"
         "\"t4\"\n\"skip\"\n\"skip\"\n";
}
std::string ObjectDictionary() {
  return "DEPARE,42,G,Header\n\"DEPARE name\"\n\"*DRVAL1;\"\n\"\"\n\"\"\n\"Area\"\n\"line7\"\n\"line8\"\n\"s\"\n\"s\"\n"
         "\"s\"\n\"line12\"\n\"s\"\n\"line14\"\n";
}

class KernelData : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetKernelState();
    CDisplayPaletteSettings::ResetInstance();
    m_environment.Set("XDG_DATA_HOME", m_home.Path().string());
    m_environment.Set("VYK_TABRIN2_PATH", nullptr);
    m_environment.Set("VYK_TABRIN2_DATA", nullptr);
  }
  void TearDown() override {
    CTabrinData::Release();
    CDisplayPaletteSettings::ResetInstance();
    SymbolizationRegistry::Instance().Reset();
    CNotifier::ResetInstance();
  }
  // The kernel folder as the program's set-up lays it out.
  fs::path LayOutKernelFolder() {
    const fs::path kernel = m_home.Path() / "kernel";
    WriteText((kernel / "atrcatv4.dic").string(), AttributeDictionary());
    WriteText((kernel / "objcatv4.dic").string(), ObjectDictionary());
    fs::create_directories(kernel / "presentation");
    fs::copy_file(MELVO_S52_LIBRARY, kernel / "presentation" / "PSLB03_4.DAI");
    fs::create_directories(kernel / "preslib-vyk" / "sym");
    WriteText((kernel / "preslib-vyk" / "dict" / "psymiho.dic").string(), "");
    fs::create_directories(kernel / "maps");
    m_environment.Set("VYK_TABRIN2_PATH", kernel.string());
    return kernel;
  }

  Registry::CScopedRegistryFolder m_registry;
  Vyk::Test::CTempFolder m_home{"kernel-data"};
  Vyk::Test::CScopedEnvironment m_environment;
};

// The kernel folder: a registry value, even an empty one, beats the environment.
TEST_F(KernelData, EmptyRegistryValueBeatsTheEnvironment) {
  m_environment.Set("VYK_TABRIN2_PATH", "/from/environment");
  EXPECT_EQ(CTabrinData::CInit().KernelFolder(), "/from/environment/");
  StoreValue(Registry::Root::LocalMachine, "VYK_TABRIN2_PATH", "/from/machine");
  EXPECT_EQ(CTabrinData::CInit().KernelFolder(), "/from/machine/");
  StoreValue(Registry::Root::CurrentUser, "VYK_TABRIN2_PATH", "");
  EXPECT_EQ(CTabrinData::CInit().KernelFolder(), (m_home.Path() / "VYK" / "Tabrin").string() + "/");
  // The data folder: the kernel folder's "maps", or the value with a slash appended.
  CTabrinData::CInit init;
  EXPECT_EQ(init.DataFolder(), init.KernelFolder() + "maps/");
  StoreValue(Registry::Root::CurrentUser, "VYK_TABRIN2_DATA", "/charts");
  EXPECT_EQ(init.DataFolder(), "/charts/");
}

// Which Inland library is read: the 2.3 set when its folder is there, else the older one.
TEST_F(KernelData, InlandLibraryChoice) {
  struct Case {
    const char* name;
    std::vector<std::string> folders;
    std::vector<std::string> sources;  // below the kernel folder
    std::vector<std::string> styles;
  };
  const Case cases[] = {
      {"None", {}, {"presentation/PSLB03_4.DAI", "preslib-vyk/sym"}, {"RODARAVEV"}},
      {"Older",
       {"preslib-inland"},
       {"presentation/PSLB03_4.DAI", "preslib-vyk/sym", "preslib-inland/sym", "preslib-inland/ras"},
       {"RODARAVEV", "", "", ""}},
      {"Both",
       {"preslib-inland", "preslib-inland-2.3"},
       {"presentation/PSLB03_4.DAI", "preslib-vyk/sym", "preslib-inland-2.3/vector", "preslib-inland-2.3/raster_high"},
       {"RODARAVEV", "IE2_PAPER_CHART", "IE2", "IE2_SYMBOLIZED_BOUNDARIES"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path kernel = m_home.Path() / c.name;
    fs::create_directories(kernel);
    for (const auto& folder : c.folders) fs::create_directories(kernel / folder);
    m_environment.Set("VYK_TABRIN2_PATH", kernel.string());
    CTabrinData::CInit init;
    std::vector<std::string> sources;
    const auto sourceList = init.PresentationSources();
    for (const auto& source : *sourceList) sources.push_back(source.substr(init.KernelFolder().size()));
    EXPECT_EQ(sources, c.sources);
    std::vector<std::string> styles;
    const auto ruleList = init.RuleFiles();
    for (const auto& entry : *ruleList) styles.push_back(entry.styleName);
    EXPECT_EQ(styles, c.styles);
    EXPECT_EQ(init.InlandCatalogFile(), "");
  }
}

// The annotation dictionary brings its four attributes into the catalogue.
TEST_F(KernelData, AnnotationDictionaryAddsItsAttributes) {
  const fs::path kernel = LayOutKernelFolder();
  WriteText((kernel / "preslib-vyk" / "dict" / "psymannot.dic").string(), "");
  CTabrinData::CInit init;
  const auto rules = init.RuleFiles();
  ASSERT_EQ(rules->size(), 2u);
  EXPECT_EQ(rules->at(1).styleName, "VYKBASE");
  const auto& attributes = S57::CCatalog::Instance()->attributes;
  EXPECT_EQ(attributes.At(80000).acronym, "ANNOT1");
  EXPECT_EQ(attributes.At(80002).name, "Linked File");
  EXPECT_EQ(attributes.At(80003).valueType, 4);
}

// "vyk_custom" follows the display palette settings: base palette, monochrome, brightness.
TEST_F(KernelData, CustomPaletteFollowsTheDisplaySettings) {
  LayOutKernelFolder();
  CTabrinData& data = CTabrinData::Instance();
  auto& palettes = data.Kernel().PresentationLibrary().palettes;
  auto& settings = CDisplayPaletteSettings::Instance();
  const CPalette bright = palettes.Get("DAY_BRIGHT");
  auto custom = [&] { return palettes.Get("vyk_custom"); };
  EXPECT_EQ(custom().size(), bright.size());
  settings.SetPalette(4);
  EXPECT_TRUE(custom()[0] == palettes.Get("NIGHT")[0]);
  settings.SetPalette(7);  // unknown: the bright day palette
  for (int i = 0; i < bright.size(); ++i) EXPECT_TRUE(custom()[i] == bright[i]) << bright.NameAt(i);

  settings.SetMonochrome(true);
  for (int i = 0; i < bright.size(); ++i) {
    const CColor c = bright[i];
    const uint8_t grey = static_cast<uint8_t>((59 * c.red + 30 * c.green + 11 * c.blue) / 100);
    EXPECT_EQ(custom()[i].red, grey);
    EXPECT_EQ(custom()[i].blue, grey);
    EXPECT_EQ(custom()[i].alpha, c.alpha);
  }
  settings.SetMonochrome(false);
  settings.SetBrightness(0);
  for (int i = 0; i < bright.size(); ++i) {
    EXPECT_EQ(custom()[i].red + custom()[i].green + custom()[i].blue, 0);
    EXPECT_EQ(custom()[i].alpha, bright[i].alpha);
  }
  settings.SetBrightness(50);
  const int chblk = bright.IndexOf("CHWHT");
  EXPECT_EQ(custom()[chblk].red, static_cast<uint8_t>(bright[chblk].red + 0.5f * (0.0f - bright[chblk].red)));
}

// One view and two canvases per viewport; a second request makes nothing new.
TEST_F(KernelData, ViewsAndCanvasesPerViewport) {
  LayOutKernelFolder();
  CTabrinData& data = CTabrinData::Instance();
  CManagerControl control;
  CViewport* first = control.CreateViewport(nullptr);
  CViewport* second = control.CreateViewport(nullptr);
  EXPECT_THROW(data.FindView(first), CTabrinData::Exception);
  try {
    data.FindView(first);
  } catch (const CTabrinData::Exception& error) {
    EXPECT_STREQ(error.what(), "View not found");
  }
  EXPECT_THROW(data.FindCanvas(first), CTabrinData::Exception);
  const auto view = data.GetView(first);
  Vyk::CGdiplusCanvas* canvas = &data.FindCanvas(first);
  EXPECT_EQ(data.GetView(first), view);
  EXPECT_EQ(&data.FindCanvas(first), canvas);
  EXPECT_NE(&data.FindSecondCanvas(first), canvas);
  EXPECT_EQ(data.ViewCount(), 1u);
  EXPECT_NE(data.GetView(second), view);
  EXPECT_EQ(data.ViewCount(), 2u);
  // The usage settings give the view its predicate; the holder's budget is the kernel's.
  EXPECT_EQ(data.Kernel().CellManager().GetBudget(), 100000u);
  const int custom = data.Kernel().PresentationLibrary().palettes.IndexOf("vyk_custom");
  EXPECT_EQ(canvas->GetColorIndex("CHBLK"), data.Kernel().PresentationLibrary().palettes[custom].IndexOf("CHBLK"));
}

// Without a kernel folder the holder is not built and says which file is missing.
TEST_F(KernelData, MissingKernelFolderNamesTheFile) {
  m_environment.Set("VYK_TABRIN2_PATH", (m_home.Path() / "nothing").string());
  try {
    CTabrinData::Instance();
    FAIL() << "a holder without a kernel folder";
  } catch (const Vyk::File::Exception& error) {
    // The catalogue comes from gdal-data; the presentation library is what is missing.
    EXPECT_NE(error.fileName().find("PSLB03_4.DAI"), std::string::npos);
  }
  EXPECT_FALSE(CTabrinData::Exists());
}

// --- chart display manager --------------------------------------------------------------------------

// Without a kernel folder the manager takes a viewport, draws nothing and says it has no extent.
TEST_F(KernelData, ChartManagerWithoutKernelFolderDrawsNothing) {
  m_environment.Set("VYK_TABRIN2_PATH", (m_home.Path() / "nothing").string());
  CManagerControl control;
  CViewport* viewport = control.CreateViewport(nullptr);
  CTabrinManager manager;
  EXPECT_NO_THROW(manager.AttachViewport(*viewport));
  EXPECT_NO_THROW(manager.ChangeViewport(*viewport));
  EXPECT_NO_THROW(manager.Draw(*viewport, 0));
  point min{1, 2}, max{3, 4};
  EXPECT_FALSE(manager.GetExtents(min, max));
  EXPECT_EQ(min.x, 1);
  EXPECT_FALSE(CTabrinData::Exists());
  EXPECT_EQ(manager.TransformOf(*viewport), nullptr);
}

// The kernel view is given a wrapped centre for the transform, then the viewport's own.
TEST_F(KernelData, ChartManagerWrapsTheCentreForTheTransform) {
  LayOutKernelFolder();
  CManagerControl control;
  CViewport* viewport = control.CreateViewport(nullptr);
  viewport->SetDeviceRect(0, 0, 400, 300);
  CTabrinManager manager;
  manager.AttachViewport(*viewport);
  manager.Resize(*viewport);
  ASSERT_NE(manager.TransformOf(*viewport), nullptr);
  EXPECT_EQ(viewport->GetTransform(), manager.TransformOf(*viewport));
  const auto view = CTabrinData::Instance().FindView(viewport);
  for (const auto& [lon, wrapped] : {std::pair{-170.0, 190.0}, std::pair{170.0, 170.0}, std::pair{50.0, 50.0}}) {
    SCOPED_TRACE(lon);
    viewport->SetCentre(lon, 52);
    viewport->SetScale(50000);
    manager.ChangeViewport(*viewport);
    EXPECT_DOUBLE_EQ(manager.TransformOf(*viewport)->Transform().WorldOriginX(), wrapped);
    EXPECT_DOUBLE_EQ(view->Transform().WorldOriginX(), lon);
    EXPECT_EQ(view->GetScale(), 50000u);
  }
}

// Presentation 1 on a view that already leaves out both styles changes nothing; 0 and 2 swap.
TEST_F(KernelData, ChartManagerSymbolSetFromTheMarinerSettings) {
  LayOutKernelFolder();
  CManagerControl control;
  CViewport* viewport = control.CreateViewport(nullptr);
  CTabrinManager manager;
  manager.AttachViewport(*viewport);
  const auto view = CTabrinData::Instance().FindView(viewport);
  auto& styles = view->LeftOutStyles();
  styles.insert("RODARAVEV");
  viewport->MarinerSettings().m_nPresentation = 1;
  manager.ChangeMarinerSettings(*viewport);
  EXPECT_TRUE(styles.count("SIMPLIFIED") && styles.count("RODARAVEV"));
  viewport->MarinerSettings().m_nPresentation = 0;
  manager.ChangeMarinerSettings(*viewport);
  EXPECT_FALSE(styles.count("SIMPLIFIED"));
  EXPECT_TRUE(styles.count("PAPER_CHART") && styles.count("RODARAVEV"));
  viewport->MarinerSettings().m_nPresentation = 2;
  manager.ChangeMarinerSettings(*viewport);
  EXPECT_TRUE(styles.count("SIMPLIFIED"));
  EXPECT_FALSE(styles.count("PAPER_CHART") || styles.count("RODARAVEV"));
  // The settings reach the kernel view, the clearance limit stays.
  viewport->MarinerSettings().m_dSafetyContour = 7.5;
  manager.ChangeMarinerSettings(*viewport);
  EXPECT_FLOAT_EQ(view->Settings().m_dSafetyContour, 7.5f);
  EXPECT_FLOAT_EQ(view->Settings().m_fClearanceLimit, 5.0f);
}

// Top level: kept only in cached mode.
TEST_F(KernelData, ChartManagerTopLevelOnlyInCachedMode) {
  CTabrinManager manager;
  int level = 0;
  manager.SetCachedMode(false);
  EXPECT_FALSE(manager.SetLevel(3));
  EXPECT_FALSE(manager.GetLevel(level));
  manager.SetCachedMode(true);
  EXPECT_TRUE(manager.GetLevel(level));
  EXPECT_EQ(level, 6);
  EXPECT_TRUE(manager.SetLevel(8));
  EXPECT_TRUE(manager.GetLevel(level));
  EXPECT_EQ(level, 8);
}

// Cached drawing: level 0 makes the viewport's image of its device size; level 11 does nothing;
// no kernel canvas stays bound afterwards.
TEST_F(KernelData, ChartManagerCachedDrawingLeavesNoCanvasBound) {
  LayOutKernelFolder();
  DisplayManagers::CGdiplusCanvas display;
  display.Resize(320, 240);
  CManagerControl control;
  CViewport* viewport = control.CreateViewport(&display);
  viewport->SetDeviceRect(0, 0, 320, 240);
  CTabrinManager manager;
  manager.AttachViewport(*viewport);
  manager.Resize(*viewport);
  viewport->SetCentre(4, 52);
  viewport->SetScale(50000);
  manager.ChangeViewport(*viewport);
  manager.Draw(*viewport, 11);
  EXPECT_EQ(CTabrinManager::CachedImage(viewport), nullptr);
  manager.Draw(*viewport, 0);
  ASSERT_NE(CTabrinManager::CachedImage(viewport), nullptr);
  EXPECT_EQ(CTabrinManager::CachedImage(viewport)->Width(), 320);
  EXPECT_EQ(CTabrinManager::CachedImage(viewport)->Height(), 240);
  manager.Draw(*viewport, 6);
  EXPECT_FALSE(CTabrinData::Instance().FindCanvas(viewport).IsAttached());
  EXPECT_FALSE(CTabrinData::Instance().FindSecondCanvas(viewport).IsAttached());
}

// The overlay manager draws at its level only: the north arrow around (40, 40), the grid lines
// elsewhere; its canvas is not left bound.
TEST_F(KernelData, OverlayManagerDrawsAtItsLevel) {
  LayOutKernelFolder();
  DisplayManagers::CGdiplusCanvas display;
  display.Resize(320, 240);
  CManagerControl control;
  CViewport* viewport = control.CreateViewport(&display);
  viewport->SetDeviceRect(0, 0, 320, 240);
  viewport->SetCentre(4, 52);
  viewport->SetScale(50000);
  CTabrinManager chart;
  chart.AttachViewport(*viewport);
  CFeatureManager overlays;
  overlays.AttachViewport(*viewport);
  int level = 0;
  ASSERT_TRUE(overlays.GetLevel(level));
  EXPECT_EQ(level, 9);
  auto inked = [&](int lvl, int x0, int y0, int x1, int y1) {
    const Canvas::CImage* image = display.GetImage(lvl);
    int count = 0;
    for (int y = y0; y < y1 && image; ++y)
      for (int x = x0; x < x1; ++x) count += (image->Row(y)[x] >> 24) != 0;
    return count;
  };
  const int before = inked(9, 0, 0, 320, 240);
  overlays.Draw(*viewport, 8);
  EXPECT_EQ(inked(9, 0, 0, 320, 240), before);
  overlays.Draw(*viewport, 9);
  EXPECT_GT(inked(9, 25, 25, 55, 55), 0);
  EXPECT_FALSE(CTabrinData::Instance().FindCanvas(viewport).IsAttached());
}

}  // namespace
