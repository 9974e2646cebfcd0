#pragma once
// The survey document under test: a scripted frame (dialogs, path, title, the geodetic
// settings command, the progress window), a recording user-interface sink, recorded hints and
// main-window messages, its own options and point buffer, and the user's and program's data
// folders, settings and chart folder in a temporary folder.

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ChartDatumTransform.h"
#include "ChartManagers.h"
#include "HdrList.h"
#include "ShippedDatabases.h"
#include "SurveyDatabaseWriter.h"
#include "DocumentPrompts.h"
#include "DocumentTestSupport.h"
#include "LittleEndian.h"
#include "MainWindowMessages.h"
#include "MelvoDoc.h"
#include "MelvoOptions.h"
#include "MelvoPointBuffer.h"
#include "ProgressDialog.h"
#include "ScopedEnvironment.h"
#include "ScopedRegistryFolder.h"
#include "SpotSoundingCache.h"
#include "SurveyReferences.h"
#include "TempFolder.h"
#include "UpdateHints.h"
#include "UserInterface.h"
#include "ZLD.h"

namespace DocumentTest {

class CRecordingProgressWindow : public Vyk::IProgressDialogWindow {
 public:
  void SetBarRange(int) override {}
  void SetBarPosition(int) override {}
  void SetPercentText(const std::string&) override {}
  void SetRemainingText(const std::string&) override {}
  void AddLine(const std::string& text) override { lines.push_back(text); }
  void RemoveFirstLine() override {}
  void ProcessMessages() override {}
  std::vector<std::string> lines;
};

// Dialog answers are taken from queues; an empty queue answers Cancel (open and new) or OK with
// the value offered (cell size). Every call is logged.
class CScriptedPrompts : public Vyk::IDocumentPrompts {
 public:
  bool ChooseSurveyToOpen(const Vyk::sOpenFileRequest& request, std::string& path) override {
    log.push_back("open:" + request.initialFolder);
    lastOpenRequest = request;
    if (openPaths.empty()) return false;
    path = openPaths.front();
    openPaths.pop_front();
    return true;
  }
  bool AskNewSurvey(const std::string& initialFolder, Vyk::sNewSurveyChoice& choice) override {
    log.push_back("new:" + initialFolder);
    if (newSurveys.empty()) return false;
    choice = newSurveys.front();
    newSurveys.pop_front();
    return true;
  }
  bool AskCellSize(double& cellSize) override {
    offeredCellSizes.push_back(cellSize);
    if (cellSizes.empty()) return true;
    const auto answer = cellSizes.front();
    cellSizes.pop_front();
    if (!answer) return false;
    cellSize = *answer;
    return true;
  }
  void SetPathName(const std::string& path) override { log.push_back("path:" + path); }
  void SetTitle(const std::string& title) override { log.push_back("title:" + title); }
  void UpdateFrameTitle() override { log.push_back("frame title"); }
  void RunGeodeticSettings() override {
    log.push_back("geodetic settings");
    if (onGeodeticSettings) onGeodeticSettings();
  }
  Vyk::IProgressDialogWindow& ProgressWindow() override { return progressWindow; }

  std::deque<std::string> openPaths;
  std::deque<Vyk::sNewSurveyChoice> newSurveys;
  std::deque<std::optional<double>> cellSizes;
  std::vector<double> offeredCellSizes;
  std::vector<std::string> log;
  Vyk::sOpenFileRequest lastOpenRequest;
  std::function<void()> onGeodeticSettings;
  CRecordingProgressWindow progressWindow;
};

class CDocumentFixture {
 public:
  static constexpr const char* kUser = "host - surveyor";

  CDocumentFixture() {
    std::filesystem::create_directories(DataFolder());
    std::filesystem::create_directories(ChartFolder());
    m_environment.Set("XDG_DATA_HOME", m_folder.File("xdg"));
    m_environment.Set("VYK_DATA_DIR", DataFolder());
    m_environment.Set("VYK_TABRIN2_DATA", ChartFolder());
    Vyk::DisplayManagers::CTabrinData::ResetInstance();
    CChartDatumTransformRegistry::ResetInstance();
    CSpotSoundingCache::ResetInstance();
    options.GeodeticDatabasePath = WriteDatabase("project.db");
    doc = std::make_unique<Vyk::CMelvoDoc>(buffer, hints, messages, prompts, &options);
    doc->SetCurrentUserOverride(kUser);
  }
  ~CDocumentFixture() {
    doc.reset();
    CChartDatumTransformRegistry::ResetInstance();
    CSpotSoundingCache::ResetInstance();
    Vyk::DisplayManagers::CTabrinData::ResetInstance();
  }

  std::string DataFolder() const { return m_folder.File("data"); }
  std::string ChartFolder() const { return m_folder.File("charts"); }
  std::string File(const std::string& name) const { return m_folder.File(name); }

  // A survey database as the program ships it: the header of "default.db" (WGS 84, UTM zone 31N).
  std::string WriteDatabase(const std::string& name) {
    Vyk::CHdrList list;
    BuildShippedDatabase(ShippedDatabases().front(), list);
    std::vector<uint8_t> bytes;
    Vyk::CSurveyDatabaseWriter::DatabaseBytes(list, bytes);
    const std::string path = name.front() == '/' ? name : m_folder.File(name);
    Vyk::Test::WriteBytes(path, bytes);
    return path;
  }

  // A survey database with an empty header block: nothing to place by.
  std::string WriteEmptyDatabase(const std::string& name) {
    std::vector<uint8_t> bytes;
    Vyk::LE::Append<int32_t>(bytes, 1);
    Vyk::LE::Append<int32_t>(bytes, 33);
    Vyk::LE::Append<int32_t>(bytes, 0);
    const std::string path = name.front() == '/' ? name : m_folder.File(name);
    Vyk::Test::WriteBytes(path, bytes);
    return path;
  }

  // A survey of columns x rows soundings (FillGrid) whose references are set by `refs` (the last
  // user is the fixture's user unless refs changes it).
  std::string MakeSurvey(const std::string& name, int columns = 8, int rows = 8,
                         const std::function<void(CSurveyReferences&)>& refs = {}) {
    const std::string path = m_folder.File(name);
    VYK::ZLD2::CZLD model;
    EXPECT_TRUE(FillGrid(model, path, columns, rows));
    CSurveyReferences references;
    references.lastUser = {kUser};
    if (refs) refs(references);
    EXPECT_TRUE(references.Store(model));
    model.Close();
    return path;
  }

  // The references stored in a survey file.
  CSurveyReferences StoredReferences(const std::string& path) {
    VYK::ZLD2::CZLD model;
    CSurveyReferences references;
    EXPECT_TRUE(model.Open(path, true));
    references.Load(model);
    return references;
  }

  // Starts the document (no chart-folder message: the folder exists).
  void Start() {
    doc->PostStart();
    ui.Clear();
  }

  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const auto& m : ui.Messages()) out.push_back(m.text);
    return out;
  }
  std::vector<uint32_t> Posted() const {
    std::vector<uint32_t> out;
    for (const auto& m : messages.Messages()) out.push_back(m.message);
    return out;
  }
  void ClearRecords() {
    ui.Clear();
    messages.Clear();
    m_hintMark = hints.Hints().size();
    prompts.log.clear();
  }
  // The hints sent since the last ClearRecords.
  std::vector<int> Hints() const {
    const auto all = hints.Hints();
    return std::vector<int>(all.begin() + static_cast<std::ptrdiff_t>(m_hintMark), all.end());
  }
  std::size_t m_hintMark = 0;

  Vyk::Test::CTempFolder m_folder{"melvodoc"};
  Vyk::Registry::CScopedRegistryFolder m_registry;
  Vyk::Test::CScopedEnvironment m_environment;
  Vyk::Ui::CRecordingUserInterface ui;
  Vyk::Ui::CScopedUserInterface m_uiScope{ui};
  Vyk::CMelvoOptions options;
  Vyk::CMelvoPointBuffer buffer{1000};
  Vyk::CRecordingUpdateHints hints;
  Vyk::CRecordingMainWindowMessages messages;
  CScriptedPrompts prompts;
  std::unique_ptr<Vyk::CMelvoDoc> doc;
};

}  // namespace DocumentTest
