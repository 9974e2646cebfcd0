#pragma once
// The two grid views as windows: CGridOverview (the upper left pane) and CZoomGridView (the
// lower left pane). Each is thin: its picture (CGridViewPicture) shows the document's display
// managers and its marks, its controller (COverviewController, CZoomGridController) decides;
// the window hands over the mouse, the size, the hints and the commands. What they need of the
// document and the main window comes through IGridViewHost.

#include <wx/menu.h>
#include <wx/window.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GridViewPicture.h"
#include "MelvoOptions.h"
#include "OverviewController.h"
#include "RangeTool.h"
#include "UpdateHints.h"
#include "ZoomGridController.h"

namespace Vyk::Views {

class IGridViewHost {
 public:
  virtual ~IGridViewHost() = default;
  virtual bool HasDocument() const = 0;
  // The document's zoom grid is open.
  virtual bool IsGridOpen() const = 0;
  // The document's display managers in drawing order and its grid manager (null without a
  // document).
  virtual std::vector<DisplayManagers::CBaseManager*> Managers() = 0;
  virtual DisplayManagers::CGridManager* GridManager() = 0;
  virtual IUpdateHints& Hints() = 0;
  virtual CMelvoOptions& Options() = 0;
  // The main window's status message.
  virtual void SetStatusText(const std::string& text) = 0;
  // The survey document for the zoom grid view's selection and edits (null: they do nothing).
  virtual CMelvoDoc* Document() { return nullptr; }
  // A private message to the main window (queued).
  virtual void PostMainMessage(uint32_t /*message*/, int64_t /*wParam*/, int64_t /*lParam*/) {}
  // A private message to every child window of the main window (sent at once).
  virtual void SendToChildWindows(uint32_t /*message*/, int64_t /*wParam*/, int64_t /*lParam*/) {}
  // The view properties dialog with the zoom view's pages.
  virtual void ShowViewProperties() {}
};

// Common to both: the picture on screen, its size, repaints.
class CGridViewWindow : public wxWindow {
 public:
  CGridViewWindow(wxWindow* parent, IGridViewHost& host);
  ~CGridViewWindow() override;

  CGridViewPicture& Picture() { return m_picture; }
  // The picture as the window shows it now (layers, marks, a shifted pan frame).
  const Canvas::CImage& Screen() const { return m_screen; }
  // Follows a hint of the document.
  virtual void OnHint(int hint, const CHintObject* object) = 0;
  // The first update, once the window stands in its frame: an update without a hint (0), then
  // the picture drawn.
  void InitialUpdate();
  // Whether the command is the view's; its state; runs it.
  virtual bool IsViewCommand(int command) const = 0;
  virtual sCommandState CommandState(int command) const = 0;
  virtual bool RunCommand(int command) = 0;

 protected:
  // The layers drawn again (the managers taken anew from the host) and the marks over them.
  void Rebuild();
  // The marks over the picture (after every rebuild).
  virtual void DrawMarks() = 0;
  void ShowShifted(int dx, int dy);
  void ShowPicture();
  bool m_layersValid = false;
  IGridViewHost& m_host;
  CGridViewPicture m_picture;

 private:
  void OnPaint(wxPaintEvent& event);
  void OnSizeEvent(wxSizeEvent& event);
  virtual void OnClientSize(int width, int height) = 0;
  Canvas::CImage m_screen;
};

class CGridOverview : public CGridViewWindow, private IOverviewSite {
 public:
  CGridOverview(wxWindow* parent, IGridViewHost& host);

  COverviewController& Controller() { return m_controller; }
  void OnHint(int hint, const CHintObject* object) override;
  bool IsViewCommand(int command) const override { return COverviewController::IsCommand(command); }
  sCommandState CommandState(int command) const override;
  bool RunCommand(int command) override { return m_controller.Execute(command); }

 private:
  void DrawMarks() override;
  void OnClientSize(int width, int height) override;
  void OnMouse(wxMouseEvent& event);

  // IOverviewSite
  bool IsGridOpen() const override { return m_host.IsGridOpen(); }
  bool HasDocument() const override { return m_host.HasDocument(); }
  void ClientSize(int& width, int& height) const override;
  void ClientToWorld(int x, int y, double& easting, double& northing) const override;
  void WorldToClient(double easting, double northing, int& x, int& y) const override;
  void ZoomToGridExtent() override;
  void ZoomTo(double x1, double y1, double x2, double y2) override;
  void CentreOn(int x, int y) override;
  void ResizeManagers(int width, int height) override;
  void MarkGridLayerForRedraw() override { m_layersValid = false; }
  void SetGridPanApplied(bool) override {}
  bool TrackRectangle(int x, int y, bool withAspect, int aspectHeight, int aspectWidth, sWorldRect& out) override;
  void DrawShifted(int dx, int dy) override { ShowShifted(dx, dy); }
  void Redraw(bool eraseBackground) override;
  void ShowCellStatus(int x, int y) override;
  void CaptureMouse() override;
  void ReleaseMouse() override;

  COverviewController m_controller;
  int m_cursorMode = kOverviewSelect;
};

class CZoomGridView : public CGridViewWindow, private IZoomGridViewSite, private IZoomGridData {
 public:
  CZoomGridView(wxWindow* parent, IGridViewHost& host);

  CZoomGridController& Controller() { return m_controller; }
  // Hint 22 with the client size again (for a document that came after the last size change).
  void AnnounceSize();
  void OnHint(int hint, const CHintObject* object) override;
  bool IsViewCommand(int command) const override { return CZoomGridController::IsCommand(command); }
  // Private messages the view sends: the lines dialog's refresh (after a reset) and the tool
  // bars' drop-down pictures (after every hint, for the render and property menus).
  static constexpr uint32_t kMessageLinesRefresh = 2686, kMessageToolbarValue = 2674;
  // Strings 230 and 231: the question before an annotation is deleted, and its caption.
  static constexpr const char* kTextDeleteAnnotation = "Do you want to delete this annotation?";
  static constexpr const char* kTextDeleteAnnotationCaption = "Delete annotation";
  // Half the length of the arms of the highlighted sounding's cross, in pixels.
  static constexpr int kHighlightArm = 5;
  // Message 2672 from a tool bar's drop-down arrow: the opacity, property, render or point-source
  // menu (the current item checked) or the quick colour menu, 2 pixels right of and 4 below the
  // button's lower-left screen corner. False for other buttons.
  bool DropDown(int button, const wxPoint& screenCorner);
  // How a pop-up menu is tracked at a client point: the chosen item's id, wxID_NONE for none. The
  // window's pop-up menu unless a tracker is given (tests).
  using MenuTracker = std::function<int(wxMenu& menu, const wxPoint& at)>;
  void SetMenuTracker(MenuTracker tracker) { m_trackMenu = std::move(tracker); }
  // The id of a drop-down menu's first item (the others follow in order).
  static constexpr int kDropDownFirstId = 1200;
  // The legs of the last range measurement (mode 7).
  const std::vector<DisplayManagers::CRangeTool::Leg>& LastRangeLegs() const { return m_lastRangeLegs; }
  const std::vector<std::pair<double, double>>& SliceCorners() const { return m_sliceCorners; }
  const std::optional<std::pair<double, double>>& Highlight() const { return m_highlight; }
  sCommandState CommandState(int command) const override { return m_controller.StateOf(command); }
  bool RunCommand(int command) override { return m_controller.Execute(command); }

 private:
  void DrawMarks() override;
  void HandleHint(int hint, const CHintObject* object);
  void OnClientSize(int width, int height) override;
  void OnMouse(wxMouseEvent& event);
  void OnWheel(wxMouseEvent& event);

  // IZoomGridViewSite
  bool IsZoomGridOpen() const override { return m_host.IsGridOpen(); }
  size_t ValidationEntryCount() const override;
  bool IsPreparedForValidation() const override;
  bool AskPrepareNow() override;
  bool PrepareForValidation() override;
  void SelectValidationSquare(size_t index) override;
  void SelectValidationAt(int x, int y);
  void ApplyGridOptions() override;
  void ClearSelectionPolygon() override;
  void Redraw() override;
  void ResizeManagers(int width, int height) override;
  void RunViewCommand(int command) override;
  // The scroll line and the selection polygon to and from a Terramodel project; false for other
  // commands.
  bool RunProCommand(int command, CMelvoDoc* doc);

  // IZoomGridData, over the host's document
  void ShowTooLarge(const std::string& text) override;
  bool AskHigherLevel(const std::string& text) override;
  void ClientToWorld(int x, int y, double& easting, double& northing) const override;
  int64_t EstimateSoundings(const CRealPolygon& polygon) override;
  int64_t CountGridCells(const CRealPolygon& polygon) override;
  bool RequestPointLoad(const CRealPolygon& polygon, int32_t count, int kind, int level) override;
  void DeactivateScrollLine() override;
  bool ChangeRejectFlag(const CRealPolygon& polygon, bool enable) override;
  void AppendCleaningLog(const std::string& text) override;
  void UpdateZoomGrid(const CRealRectPosUp& rect) override;
  CRealPolygon DocumentSelectionPolygon() const override;
  bool LoadedArea(CRealPolygon& area) const override;

  void SelectWithRubberBand(int x, int y);
  // Modes 8 to 10: the annotation dialog at the click (add), on the annotation under it (edit), or
  // its deletion after the question.
  void AnnotateAt(int mode, int x, int y);
  // Mode 7: range and bearing legs from the click, distances in metres, until the user ends them.
  void MeasureRange(int x, int y);
  void RemoveSpotAt(int x, int y);
  // Mode 12: the spot-sounding dialog on the spot sounding picked; its answer kept for undo.
  void EditSpotAt(int x, int y);
  // The spot-sounding editor over the document's model (made on first use).
  CSpotSoundingEditor* SpotEditor();
  void QuickEditWithTracker(int x, int y, bool enable);
  // The figure of a tracker from (x, y) in client positions: a polygon (closed) or a polyline;
  // false when abandoned or too short.
  bool TrackFigure(int x, int y, bool closed, uint32_t colour, std::vector<std::pair<int, int>>& figure);
  void DrawPolygonWithTracker(int x, int y);
  void DrawScrollLineWithTracker(int x, int y);
  // Mode 11: a polyline that goes to the document's lines list through the main window (2689).
  void DrawGenericLineWithTracker(int x, int y);

  CZoomGridController m_controller;
  std::unique_ptr<CSpotSoundingEditor> m_spots;
  // The slice box's footprint from hints 25 and 26, and the sounding highlighted by another view
  // (hint 38); drawn over the grid.
  MenuTracker m_trackMenu;
  std::vector<DisplayManagers::CRangeTool::Leg> m_lastRangeLegs;
  bool m_measuring = false;
  std::vector<std::pair<double, double>> m_sliceCorners;
  std::optional<std::pair<double, double>> m_highlight;
  bool m_hasExtent = false;
  bool m_panning = false;
  int m_panX = 0, m_panY = 0;
};

}  // namespace Vyk::Views
