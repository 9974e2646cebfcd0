#pragma once
// CMelvoDoc: the survey document. It holds one open survey: the terrain model (kept in the
// process-wide point buffer), the files that belong to it by name (zoom grid "zlg", count grid
// "zlc", spot-sounding file "zls"), the outside files it refers to, the display managers that
// draw it in the 2-D views, the CAD and GeoTIFF overlays, and the point-load worker. It creates,
// opens, checks and closes surveys and tells the views (update hints), the main window (private
// messages) and the user (messages and questions through the user-interface callback) what
// changed. Dialogs and frame operations go through IDocumentPrompts.
//
// Every failure of opening, creating or gridding ends with no survey open and the path empty.
// All of it runs on the user-interface thread, except the point-load worker's jobs.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ChartManagers.h"
#include "CleaningProfileList.h"
#include "DocumentPrompts.h"
#include "GridManager.h"
#include "LineSelection.h"
#include "LinesList.h"
#include "Overlays.h"
#include "Primitives.h"
#include "RealPolygon.h"
#include "RealRect.h"
#include "ScrollLine.h"
#include "SpotLabelSource.h"
#include "SurveyReferences.h"
#include "VYKGrid.h"
#include "ZoomGridFileReader.h"

class IProgress;

namespace VYK::ZLD2 {
class CZLD;
}

namespace Vyk {

class CMelvoOptions;
class CMelvoPointBuffer;
class CPointLoadWorker;
class IMainWindowMessages;
class IUpdateHints;

// One validation rectangle of the survey (x1, y1, x2, y2 in the CRealRectPosUp orientation).
struct sValidationEntry {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int32_t state = 0;
};

class CMelvoDoc {
 public:
  // Update hints the document sends.
  enum Hint : int {
    kHintNew = 0,
    kHintOpened = 1,
    kHintEmpty = 4,
    kHintColourMaps = 8,
    kHintReset = 12,
    kHintStoreState = 36,
    kHintPointLoadFinished = 15,
    kHintTriangulationFinished = 17,
    kHintSurroundingPolygon = 6,
    kHintGridChanged = 2,     // grid contents or data changed
    kHintZoomToExtent = 10,   // zoom to the grid's extent, keeping the selection
  };
  // Private messages to the main window.
  enum Message : uint32_t {
    kMsgSurveyClosed = 2675,  // a survey was closed, created or opened: the frame resets
    kMsgSurveyReady = 2676,   // a survey was created or opened
    kMsgProfilesChanged = 2670,  // the cleaning profiles were listed again: the frame's menu follows
    kMsgSurveyOpened = 2671,     // after a survey was opened: the frame adjusts its menus
  };
  // Layer numbers of the display managers.
  static constexpr int kLayerGeoTiff = 10, kLayerGrid = 11, kLayerWdx = 12, kLayerPro = 13, kLayerSounding = 18,
                       kLayerColourScale = 19;
  // The range the rebuild dialog accepts for a cell size.
  static constexpr double kMinCellSize = 0.000001, kMaxCellSize = 100000.0;
  // New surveys with per-sounding TPE.
  static constexpr double kTpeHeaderValue = 5000.0;
  static constexpr int kTpeSectionSize = 5000;

  // Texts shown to the user.
  static constexpr const char* kTextIncompatible =
      "The ZLD file you tried to open is not compatible with this version of Melvo.\nCreate a new ZLD file and "
      "re-import your point data into this file.";
  static constexpr const char* kTextFailedOpen = "Failed to open ZLD file %s";
  static constexpr const char* kTextFailedCreate = "Failed to create ZLD file";
  static constexpr const char* kTextFailedGrid = "Failed to create grid file";
  static constexpr const char* kTextRebuildingGrid = "Rebuilding Incompatible Display Grid...";
  static constexpr const char* kTextUpdatingCountGrid = "Updating countgrid";
  static constexpr const char* kTextBnxFolder =
      "The selected BNX folder is invalid or does not exist: \r\n \t\t\t\t   %s \r\n\r\nOpen the ENC Administrator "
      "to set a valid BNX folder.";
  static constexpr const char* kTextOtherUser =
      "The ZLD file you are opening was created on a different computer or by a different user.\n\nLast user: "
      "%s\nCurrent user: %s\n\nThis may mean that some files the ZLD links to (like the geodetic settings database, "
      "GeoTiffs, etc.) are not in the location Melvo expects them to be. Melvo will now perform a check to see if "
      "any files are missing.";
  static constexpr const char* kTextAllPresent =
      "All files are present. Melvo has updated the ZLD file to include the current system and user name.";
  static constexpr const char* kTextMissingFiles =
      "The ZLD file you are opening includes references to the following files, which could not be found:\n\n%s\n"
      "Melvo can automatically remove the references to these files from the ZLD. If you do not remove the "
      "references to these files this will not be a problem, but certain functionality (like GeoTiff, Pro, Wdx "
      "support) may have some incorrect settings.\n\nDo you want Melvo to remove the references to these files "
      "from the ZLD file (recommended)?";
  static constexpr const char* kTextGeodeticDiffers =
      "The geodetic settings stored in the ZLD file differ from the settings in the project you are using.\nThe "
      "settings in the ZLD file are:\n  %s\nThe settings in the project are:\n  %s\n\nDo you want to use the "
      "settings from the project?";
  static constexpr const char* kTextDatabaseMissing =
      "Could not find the database:\n\n\"%s\"\n\nDo you want to select another database?\nYes: Select another "
      "database\nNo: Set the default: \"default.db\"";
  static constexpr const char* kTextCellSizeRange = "Please enter a number between 0.000001 and 100000.";
  static constexpr const char* kDefaultDatabase = "default.db";

  // None of the objects is owned; all must outlive the document. The options are the
  // process-wide ones unless given.
  CMelvoDoc(CMelvoPointBuffer& buffer, IUpdateHints& hints, IMainWindowMessages& messages, IDocumentPrompts& prompts,
            CMelvoOptions* options = nullptr);
  ~CMelvoDoc();
  CMelvoDoc(const CMelvoDoc&) = delete;
  CMelvoDoc& operator=(const CMelvoDoc&) = delete;

  // --- the framework's document operations ----------------------------------------------------------
  // A new empty document: hints 0 and 4.
  bool OnNewDocument();
  // Opens the survey at path (see PostStart for a path named before start-up completed).
  bool OnOpenDocument(const std::string& path);
  // The document closes: hint 36, the options saved, the references stored, the survey closed.
  void OnCloseDocument();

  // --- commands -------------------------------------------------------------------------------------------
  void OnFileOpen();          // 32860, and 57601 when no plug-in opens surveys
  void OnFileNew();           // 57600
  bool OnRebuildZoomGrid();   // 32881 (enabled when a model is open)
  bool IsModelOpen() const;

  // --- operations -------------------------------------------------------------------------------------
  void PostStart();
  bool IsStarted() const { return m_started; }
  const std::string& GetPendingPath() const { return m_pendingPath; }
  bool OpenSequence();
  void CloseSurvey();
  void ReleaseSpotCache();
  bool OpenZoomGrid(bool ask);
  bool CreateZoomGridFile(double cellSize);
  bool RebuildZoomGrid(bool ask);
  // Refills the zoom grid from the model inside the rectangle (empty: the whole survey, and the
  // count grid is rebuilt too).
  bool UpdateZoomGrid(const CRealRectPosUp& rect);
  // The rectangle UpdateZoomGrid refills for `rect`: snapped outward to cells of size c from the
  // origin (ox, oy), widened by 1.5 c on every side and shifted by c / 2 in both axes.
  static CRealRectPosUp SnapUpdateRectangle(const CRealRectPosUp& rect, double c, double ox, double oy);
  bool OpenCountGrid();
  bool RebuildCountGrid();

  // --- the surrounding polygon of the survey ---------------------------------------------------------
  // The hull dialog's settings.
  struct sSurroundingPolygonSettings {
    double linkDistance = 0.0;  // maximum link distance (used when not automatic)
    bool automatic = true;      // link distance from the soundings' spacing
    bool optimise = true;       // simplify the rings
    double tolerance = 5.0;     // their tolerance
    int maximumPoints = 1000000;  // capped at 1000000
  };
  static constexpr const char* kTextEmptyCountGrid =
      "Cannot calculate the surrounding polygon because of an empty count grid. Please rebuild the grids before "
      "proceeding";
  // Command 33320 after its dialog: with an empty count grid the message and false, nothing
  // changed. Otherwise the point buffer is emptied, the outline of the soundings is computed
  // (progress reported, not cancelled), its rings replace the surrounding polygon, hint 6.
  bool CalculateSurroundingPolygon(const sSurroundingPolygonSettings& settings, IProgress* progress);
  // Command 33323: no surrounding polygon.
  void ClearSurroundingPolygon() { m_surroundingPolygon.clear(); }
  // Outer rings counter-clockwise, holes clockwise and flagged, each followed by its holes.
  const std::vector<Cad::Ring>& SurroundingPolygon() const { return m_surroundingPolygon; }
  void CheckUserAndMissingFiles();
  bool CheckGeodeticDatabase();
  // The geodetic settings command's result: when the database path or the reference level
  // differs from the current ones, the options take the path, the survey's six chart-datum
  // transforms are rebuilt from that database, hints 2 and 10 go out, the geodetic list is
  // replaced, and the level is stored in the references and written into the terrain model.
  // False (nothing changed) when both are as they were.
  bool ApplyGeodeticSettings(const std::string& databasePath, double referenceLevel,
                             const std::vector<std::string>& geodeticList);
  const std::vector<std::string>& GeodeticList() const { return m_geodeticList; }
  void LoadGeoTiffReferences();
  void StoreProOverlays();
  void StoreWdxOverlays();
  void LoadProOverlays();
  void LoadWdxOverlays();
  void ApplyOptions();
  void ApplyDredgingLegend();
  // x and y through the grid manager's grid-to-world conversion, the height unchanged; false
  // (outputs untouched) when no conversion is set up.
  bool GridToWorld(double x, double y, double height, double& worldX, double& worldY, double& worldHeight) const;
  bool RequestPointLoad(const CRealPolygon& area, int32_t expectedCount, int kind, int level);
  bool RequestTriangulation();
  void PointLoadFinished();
  void TriangulationFinished();

  // --- overlay exchange with the layer sheet ------------------------------------------------------------
  void CopyWdxSet(DisplayManagers::CCadData& out) const { out = m_wdxSet; }
  void CopyProSet(DisplayManagers::CCadData& out) const { out = m_proSet; }
  void CopyGeoTiffSettings(DisplayManagers::CGeoTiffSettings& out) const { out = m_geoTiffSettings; }
  void ApplyGeoTiffSettings(const DisplayManagers::CGeoTiffSettings& settings);
  void ApplyProSet(const DisplayManagers::CCadData& set);
  void ApplyWdxSet(const DisplayManagers::CCadData& set);
  // Hint 36's side of the views: the overlay references (GeoTIFF settings, Pro and Wdx sets) and
  // the dredging ranges of the colour scale (the value kinds present) go into the options, their
  // changed marks cleared, for the view properties to edit.
  void StoreDisplaySettings(CMelvoOptions& options) const;
  // Hint 37's: the overlay sets the properties changed (marked so) come back and are stored;
  // true when any did. The ranges come back through ApplyOptions.
  bool RestoreDisplaySettings(CMelvoOptions& options);

  // --- names ------------------------------------------------------------------------------------------------
  // The survey's path with another extension ("zlg", "zlc", "zls", "sndcache").
  std::string SurveyFile(const std::string& extension) const;
  // The work file of an interrupted cleaning run: the extension replaced by ".processing".
  std::string WorkFile() const;
  // The folder that keeps this survey's Pro or Wdx overlays ("Pro", "Wdx"): one folder per
  // survey under the user's data folder, $XDG_DATA_HOME/VYK/Melvo/<kind>/<title>-<hash>.
  std::string OverlayFolder(const std::string& kind) const;
  // A name from a survey file: relative names are taken from the shared data folder.
  static std::string ResolveDataPath(const std::string& name);
  // Where the dredging legend of a colour map is written: "legend_dredging.xml" beside the map
  // (a bare map name is in the data folder). Empty without a map name.
  static std::string DredgingLegendPath(const std::string& colourMap);
  // "computer - user".
  static std::string GetCurrentUserText();
  // Replaces the current user's text (tests); empty restores the system's.
  void SetCurrentUserOverride(const std::string& text) { m_userOverride = text; }

  // --- accessors --------------------------------------------------------------------------------------------
  const std::string& GetSurveyPath() const { return m_surveyPath; }
  CMelvoPointBuffer& GetPointBuffer() { return m_buffer; }
  VYK::ZLD2::CZLD& Model();
  CSurveyReferences& References() { return m_references; }
  CScrollLine& ScrollLine() { return m_scrollLine; }
  CLineSelection& LineSelection() { return m_lineSelection; }
  std::vector<sValidationEntry>& ValidationList() { return m_validation; }
  CRealPolygon& Polygon(int i) { return m_polygons[i & 1]; }
  // The lines the surveyor keeps: the scroll line, the selection polygon (0) and the profile
  // line (polygon 1) mirrored, then the user's own lines.
  Melvo::CLinesList& Lines() { return m_lines; }
  // The cleaning profiles (stored files, then the built-ins), listed on first use.
  Melvo::Filters::CleaningProfileList& Profiles();
  // The profiles are listed again from the profile folder when next read, and the main window
  // is told (2670): at start and after the profile dialogs created, renamed or deleted some.
  void ReloadProfiles();
  // The folder the profiles are listed from (empty: the user's profile folder); tests.
  void SetProfileFolder(std::string folder) { m_profileFolder = std::move(folder); }
  DisplayManagers::CManagerControl& ManagerControl() { return m_managerControl; }
  DisplayManagers::CGridManager& GridManager() { return m_gridManager; }
  DisplayManagers::CGeoTiffManager& GeoTiffManager() { return m_geoTiffManager; }
  DisplayManagers::CCadManager* WdxCadManager() { return m_wdxCadManager.get(); }
  DisplayManagers::CCadManager* ProCadManager() { return m_proCadManager.get(); }
  DisplayManagers::CColorScaleManager* ColourScaleManager() { return m_colourScaleManager.get(); }
  DisplayManagers::CTabrinManager* ChartManager() { return m_chartManager.get(); }
  DisplayManagers::CFeatureManager* FeatureManager() { return m_featureManager.get(); }
  CSoundingMgr* SoundingManager() { return m_soundingManager.get(); }
  DisplayManagers::CCadData& WdxSet() { return m_wdxSet; }
  DisplayManagers::CCadData& ProSet() { return m_proSet; }
  DisplayManagers::CGeoTiffSettings& GeoTiffSettings() { return m_geoTiffSettings; }
  DisplayManagers::CColorScaleSettings& ColourScale() { return m_colourScaleSettings; }
  CVYKGrid& CountGrid() { return m_countGrid; }
  CVYKGrid& ZoomGrid() { return m_gridManager.Grid(); }

 private:
  CMelvoOptions& Options() const;
  void CreateManagers();
  void ScanChartCells();
  bool RunOpenSequence();
  bool EnsureWorker();
  // Ends a failed open: the model and grids closed, no survey, the path empty.
  void AbandonSurvey();
  void CloseModel();
  bool AskCellSize(double& cellSize);
  bool FileFound(const std::string& name) const;
  std::string CurrentUser() const;
  void StoreOverlays(std::vector<std::string>& list, const DisplayManagers::CCadData& set, const std::string& kind);
  void LoadOverlays(const std::vector<std::string>& list, DisplayManagers::CCadData& set);
  static void ApplySet(DisplayManagers::CCadData& target, const DisplayManagers::CCadData& source);
  void Hint(int hint);
  void Post(uint32_t message);
  // The registry loads the database's header; the document takes its transforms of kinds 0, 3,
  // 1, 4, 2 and 5, in that order.
  void TakeGeodeticDatabase(const std::string& databasePath);

  CMelvoPointBuffer& m_buffer;
  IUpdateHints& m_hints;
  IMainWindowMessages& m_messages;
  IDocumentPrompts& m_prompts;
  CMelvoOptions* m_options;
  std::vector<std::string> m_geodeticList;

  std::string m_surveyPath;
  std::vector<sValidationEntry> m_validation;
  CScrollLine m_scrollLine;
  CLineSelection m_lineSelection;
  CSurveyReferences m_references;
  CRealPolygon m_polygons[2];
  Melvo::CLinesList m_lines{m_scrollLine, m_polygons[0], m_polygons[1], m_hints, m_messages};
  std::unique_ptr<Melvo::Filters::CleaningProfileList> m_profiles;
  std::string m_profileFolder;
  DisplayManagers::CManagerControl m_managerControl;
  DisplayManagers::CGridManager m_gridManager;
  DisplayManagers::CGeoTiffManager m_geoTiffManager;
  DisplayManagers::CCadData m_wdxSet;
  DisplayManagers::CCadData m_proSet;
  std::unique_ptr<DisplayManagers::CCadManager> m_wdxCadManager;
  std::unique_ptr<DisplayManagers::CCadManager> m_proCadManager;
  std::unique_ptr<DisplayManagers::CColorScaleManager> m_colourScaleManager;
  DisplayManagers::CColorScaleSettings m_colourScaleSettings;
  DisplayManagers::CGeoTiffSettings m_geoTiffSettings;
  bool m_started = false;
  std::unique_ptr<DisplayManagers::CTabrinManager> m_chartManager;
  std::unique_ptr<DisplayManagers::CFeatureManager> m_featureManager;
  std::unique_ptr<CSoundingMgr> m_soundingManager;
  // What the spot-sounding layer draws: the cache placed through the zoom grid.
  std::unique_ptr<CSpotLabelSource> m_spotSource;
  CZoomGridFileReader m_gridReader;
  std::unique_ptr<CPointLoadWorker> m_worker;
  CVYKGrid m_countGrid;
  std::vector<Cad::Ring> m_surroundingPolygon;
  std::string m_pendingPath;
  std::string m_userOverride;
};

}  // namespace Vyk
