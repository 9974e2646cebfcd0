#pragma once
// The zoom grid view's logic without its window: the mouse modes, every command of the view with
// its enabled and checked state, the options the commands set and the hints they send, the size
// and wheel rules. The view (a window) asks it what each menu item and toolbar button shows and
// hands it the commands; what needs the display managers, the document or a dialog goes back to
// the view through IZoomGridViewSite.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "MelvoOptions.h"
#include "RealPolygon.h"
#include "RealRect.h"
#include "UpdateHints.h"
#include "ZoomGridWork.h"

namespace Vyk::Views {

// The mouse modes, each with its command.
enum EZoomGridMode : int {
  kModeSelect = 0,
  kModePan = 1,
  kModeEnableInPolygon = 2,
  kModeDisableInPolygon = 3,
  kModeDrawPolygon = 4,
  kModeDrawScrollLine = 5,
  kModeSelectValidation = 6,
  kModeRange = 7,
  kModeAddAnnotation = 8,  // the three annotation modes act on one click, then the previous mode returns
  kModeEditAnnotation = 9,
  kModeDeleteAnnotation = 10,
  kModeGenericPolygon = 11,
  kModeEditSpot = 12,
  kModeRemoveSpot = 13,
  kModeCount = 14,
};

// The view's command ids.
namespace ZoomGridCommand {
inline constexpr int kSelect = 32960, kPan = 32959, kEnableInPolygon = 33295, kDisableInPolygon = 33296,
                     kDrawPolygon = 33254, kDrawScrollLine = 32965, kSelectValidation = 33195, kRange = 33270,
                     kAddAnnotation = 33281, kEditAnnotation = 33284, kDeleteAnnotation = 33282,
                     kGenericPolygon = 33344, kEditSpot = 33349, kRemoveSpot = 33350;
inline constexpr int kZoomIn = 32961, kZoomOut = 32962;
// Opacity 0 %, 25 %, 50 %, 75 %, 100 %.
inline constexpr int kOpacity0 = 33037, kOpacity25 = 33032, kOpacity50 = 33033, kOpacity75 = 33034,
                     kOpacity100 = 33035;
// Grid property: mean, shallowest, deepest, count, standard deviation (0 to 4).
inline constexpr int kPropertyFirst = 33043, kPropertyLast = 33047;
// Rendering: gradient, sun shaded, both (1 to 3).
inline constexpr int kRenderFirst = 33051, kRenderLast = 33053;
inline constexpr int kShowCellBorders = 33055;
// Point source of the 3-D view: all soundings (0), grid mean, shallowest, deepest, both (1 to 4).
inline constexpr int kSourceAllSoundings = 33204, kSourceGridFirst = 33206, kSourceGridLast = 33209;
inline constexpr int kShowScrollLine = 33014, kClearPolygonSelection = 33260, kShowAnnotationMarkers = 33280,
                     kExportAnnotations = 33290, kManageAnnotations = 33283, kPrepareValidation = 33188,
                     kValidate = 33190, kRandomValidationSquare = 33313;
inline constexpr int kScrollLineToPro = 33299, kScrollLineFromPro = 33300, kPolygonToPro = 33321,
                     kPolygonFromPro = 33307;
inline constexpr int kUndoSpot = 33352, kRedoSpot = 33353, kProperties = 33057;
// Toolbar drop-downs: opacity, property, render and point-source menus.
inline constexpr int kOpacityMenu = 33020, kPropertyMenu = 33021, kRenderMenu = 33022, kSourceMenu = 33298;
// Colour drop-downs.
inline constexpr int kBackColour = 33133, kSelectionBoxColour = 33121, kPhase1Colour = 33122, kPhase2Colour = 33123,
                     kScrollLineColour = 33131, kValidationBoxColour = 33222, kValidationViewedColour = 33223,
                     kValidationEditedColour = 33224;
}  // namespace ZoomGridCommand

struct sCommandState {
  bool enabled = true;
  bool checked = false;
  bool operator==(const sCommandState&) const = default;
};

// What the controller needs of the view and its document.
class IZoomGridViewSite {
 public:
  virtual ~IZoomGridViewSite() = default;
  virtual bool IsZoomGridOpen() const = 0;
  virtual size_t ValidationEntryCount() const = 0;
  // Whether the model holds validation nodes.
  virtual bool IsPreparedForValidation() const = 0;
  // String 190 (Yes/No): prepare the survey for validation now?
  virtual bool AskPrepareNow() = 0;
  // The prepare command's dialog and work; false when the user stopped it.
  virtual bool PrepareForValidation() = 0;
  // The validation entry becomes the selection, as a rubber band would select its rectangle.
  virtual void SelectValidationSquare(size_t index) = 0;
  // The grid manager takes the options' property, cell borders, rendering and opacity again.
  virtual void ApplyGridOptions() = 0;
  // The document's selection polygon is emptied.
  virtual void ClearSelectionPolygon() = 0;
  virtual void Redraw() = 0;
  // The display managers take the client size.
  virtual void ResizeManagers(int width, int height) = 0;
  // Commands whose work lives with the view (dialogs, files, drop-downs, spot history).
  virtual void RunViewCommand(int command) = 0;
};

// What the selection and the quick edit need of the view, the document and the user.
class IZoomGridData : public ISelectionPrompts {
 public:
  // Client position to world (easting, northing) through the view and the grid manager.
  virtual void ClientToWorld(int x, int y, double& easting, double& northing) const = 0;
  // The estimated number of soundings inside (from the count grid).
  virtual int64_t EstimateSoundings(const CRealPolygon& polygon) = 0;
  // The number of level-0 grid cells with a value inside.
  virtual int64_t CountGridCells(const CRealPolygon& polygon) = 0;
  virtual bool RequestPointLoad(const CRealPolygon& polygon, int32_t count, int kind, int level) = 0;
  // The document's scroll line made inactive.
  virtual void DeactivateScrollLine() = 0;
  // 0x0001 set (disable) or cleared (enable) on the soundings inside; true when any changed.
  virtual bool ChangeRejectFlag(const CRealPolygon& polygon, bool enable) = 0;
  virtual void AppendCleaningLog(const std::string& text) = 0;
  // The zoom grid refilled inside the rectangle.
  virtual void UpdateZoomGrid(const CRealRectPosUp& rect) = 0;
  // The document's polygon selection (drawn in mode 4 or taken from the lines list).
  virtual CRealPolygon DocumentSelectionPolygon() const = 0;
  // The area polygon of the points loaded for the 3-D view; false when no points are loaded.
  virtual bool LoadedArea(CRealPolygon& area) const = 0;
};

class CZoomGridController {
 public:
  // random gives the pseudo-random numbers of the random validation square (rand() by default).
  CZoomGridController(CMelvoOptions& options, IUpdateHints& hints, IZoomGridViewSite& site,
                      std::function<unsigned()> random = {});

  int MouseMode() const { return m_mode; }
  int PreviousMode() const { return m_previousMode; }
  bool IsWheelZoomEnabled() const { return m_wheelZoom; }
  bool IsValidationDisplayOn() const { return m_validationDisplay; }
  int ValidationSelection() const { return m_validationSelection; }
  // A validation rectangle chosen with the mouse (mode 6); -1 for none.
  void SetValidationSelection(int index) { m_validationSelection = index; }
  int PointSource() const { return m_pointSource; }

  // Whether the command is one of the view's.
  static bool IsCommand(int command);
  // What the command's menu item and button show.
  sCommandState StateOf(int command) const;
  // Runs the command when it is enabled; false when it is not the view's or is disabled.
  bool Execute(int command);

  // A one-click annotation mode acted: the previous mode returns.
  void OneClickDone();
  // The window's client size: from 31 x 31 up the managers take it and hint 22 goes out with it.
  void OnSize(int width, int height);
  // Wheel turns zoom (up: hint 34, down: hint 35) once the overview has given an extent (hint 18).
  void OnMouseWheel(int rotation);
  // The hints of the mode state: 12 resets, 18 enables the wheel. Hint 39 takes the export areas
  // this view knows: the loaded area of the 3-D view and the document's polygon selection (not
  // the rubber-band rectangle, which is the loaded area). Hint 41 redraws for a new selection
  // polygon or profile line.
  void OnUpdate(int hint, const CHintObject* object);

  // The survey side of the selection and the quick edit (not owned; null: neither acts).
  void SetData(IZoomGridData* data) { m_data = data; }

  // A rubber band's rectangle in world coordinates: the selection, its point count and level,
  // the point load (see ZoomGridWork.h). True when a load was asked for.
  bool SelectArea(double x1, double y1, double x2, double y2);
  bool HasSelection() const { return m_hasSelection; }
  bool IsLoading() const { return m_loading; }
  const CRealRectPosUp& SelectionRect() const { return m_selectionRect; }
  const CRealPolygon& SelectionPolygon() const { return m_selectionPolygon; }
  // A completed polygon of the quick enable (enable) or disable mode, in client positions.
  void QuickEdit(const std::vector<std::pair<int, int>>& screen, bool enable);

  // --- drop-downs (message 2672) -------------------------------------------------------------
  // The items of the opacity (33020, menu 243), property (33021, 244), render (33022, 245) and
  // point-source (33298, 251) menus: each item's command and text; empty for other buttons. A
  // chosen item runs its command (Execute), its state is the command's.
  static std::vector<std::pair<int, std::string>> DropDownMenu(int button);
  // The option colour of a colour drop-down (33121 to 33123, 33131, 33133, 33222 to 33224);
  // nothing for other buttons.
  std::optional<uint32_t> OptionColour(int button) const;
  // A colour chosen there: stored in its option, then update hint 3. False for other buttons.
  bool SetOptionColour(int button, uint32_t colour);

  // The spot-sounding histories' sizes, for the undo and redo commands' states.
  void SetSpotHistorySizes(size_t undo, size_t redo) {
    m_undoCount = undo;
    m_redoCount = redo;
  }

 private:
  void SetMode(int mode);
  void ToggleValidation();
  static int ModeOf(int command);

  CMelvoOptions& m_options;
  IUpdateHints& m_hints;
  IZoomGridViewSite& m_site;
  std::function<unsigned()> m_random;
  int m_mode = kModeSelect;
  int m_previousMode = kModeSelect;
  bool m_wheelZoom = false;
  bool m_validationDisplay = false;
  int m_validationSelection = -1;
  int m_pointSource = 0;
  size_t m_undoCount = 0, m_redoCount = 0;
  IZoomGridData* m_data = nullptr;
  bool m_hasSelection = false;
  bool m_loading = false;
  CRealRectPosUp m_selectionRect;
  CRealPolygon m_selectionPolygon;
};

}  // namespace Vyk::Views
