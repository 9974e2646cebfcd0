/*
 * Shows the survey grid in an overview and a zoom view, and turns mouse, size and hint events into
 * changes of the view, the selection and the document. Both windows draw the same way: Rebuild
 * renders m_picture, DrawMarks paints the window's own marks into it, and ShowPicture hands the
 * result to m_screen, which OnPaint puts on the window. Code that changes the grid or its layers
 * clears m_layersValid, so that the next Rebuild passes the managers on again. The controllers
 * hold modes and selections and call back into their windows. The views keep in step by hints: the
 * overview's selection zooms the zoom view, and a finished pan there is announced with
 * kHintZoomPanned.
 */
#include "GridViewWindows.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include <algorithm>
#include <cmath>

#include "BaseViewWindow.h"
#include "CanvasToolHost.h"
#include "CleaningLog.h"
#include "Formatter.h"
#include "DocumentDialogs.h"
#include "FrameDialogWindows.h"
#include "MelvoDoc.h"
#include "MelvoPointBuffer.h"
#include "ProDialogWindows.h"
#include "SpotSoundingCache.h"
#include "QuickColourMenu.h"
#include "SliceHints.h"
#include "SpotSoundingDialog.h"
#include "TrackerWindow.h"
#include "Trackers.h"
#include "VYKGridCodec.h"
#include "ViewCursors.h"
#include "ToolDriver.h"
#include "ZoomBoxTool.h"
#include "ZoomGridWork.h"

namespace Vyk::Views {

using namespace DisplayManagers;

namespace {

// A painted cursor as the toolkit's cursor.
wxCursor ViewCursor(int id) {
  // The painter reports the hot spot through hot. An image without width means there is nothing to
  // show for this id, and the plain arrow stands in.
  Canvas::POINT hot{};
  const Canvas::CImage image = PaintViewCursor(id, hot);
  if (image.Width() <= 0) return wxCursor(wxCURSOR_ARROW);
  wxImage cursor(image.Width(), image.Height());
  cursor.InitAlpha();
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      // wxImage keeps colour and alpha in separate planes, so the pixel is taken apart: 0x80FF0000
      // gives red 255, green 0, blue 0 and alpha 128.
      const uint32_t p = image.GetStraight(x, y);
      cursor.SetRGB(x, y, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
      cursor.SetAlpha(x, y, static_cast<unsigned char>(p >> 24));
    }
  // The cursor's constructor reads the hot spot from these image options, so they have to be set
  // before the wxCursor is made.
  cursor.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, hot.x);
  cursor.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, hot.y);
  return wxCursor(cursor);
}

}  // namespace

// --- the common window ---------------------------------------------------------------------------------------

CGridViewWindow::CGridViewWindow(wxWindow* parent, IGridViewHost& host)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE),
      m_host(host) {
  // With this style the toolkit does not erase the window before a paint event, which would
  // flicker during a drag. What the window shows therefore comes from OnPaint alone.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetBackgroundColour(*wxBLACK);
  Bind(wxEVT_PAINT, &CGridViewWindow::OnPaint, this);
  Bind(wxEVT_SIZE, &CGridViewWindow::OnSizeEvent, this);
}

CGridViewWindow::~CGridViewWindow() = default;

// Does nothing until the picture has a size. The managers are handed over only while m_layersValid
// is false, so a change of marks alone costs a render but no new layers. DrawMarks paints into the
// rendered picture and so has to come after Render and before ShowPicture.
void CGridViewWindow::Rebuild() {
  if (m_picture.Width() <= 0) return;
  if (m_host.HasDocument() && m_host.IsGridOpen()) {
    if (!m_layersValid) m_picture.SetManagers(m_host.Managers(), m_host.GridManager());
    m_picture.Render(true);
    m_layersValid = true;
    DrawMarks();
  } else {
    // Without a survey the view is black.
    m_picture.Picture().Clear(0xFF000000);
  }
  ShowPicture();
}

// Hint 0 comes first because the zoom view takes the grid's opacity from the options on it and
// clears m_layersValid; the Rebuild that follows draws with both.
void CGridViewWindow::InitialUpdate() {
  OnHint(0, nullptr);
  Rebuild();
}

// Refresh only marks the window for repainting, without erasing it; the paint event comes later
// from the event loop. Several calls in a row can thus end in one repaint.
void CGridViewWindow::ShowPicture() {
  m_screen = m_picture.Picture();
  Refresh(false);
}

// dx and dy are the whole offset since the drag began, not the last step: each call composes
// m_screen afresh from the unmoved m_picture. Nothing is rendered while dragging. Update paints at
// once, so that the picture keeps up with the pointer instead of waiting for the event loop.
void CGridViewWindow::ShowShifted(int dx, int dy) {
  m_picture.Shifted(dx, dy, m_screen);
  Refresh(false);
  Update();
}

void CGridViewWindow::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  const wxSize size = GetClientSize();
  // Before the first Rebuild there is no picture, and since nothing else fills the background, the
  // black has to be painted here.
  if (m_screen.Width() <= 0) {
    dc.SetBrush(*wxBLACK_BRUSH);
    dc.SetPen(*wxBLACK_PEN);
    dc.DrawRectangle(0, 0, size.x, size.y);
    return;
  }
  const wxBitmap bitmap = Controls::OpaqueImageToBitmap(m_screen, wxRect(0, 0, m_screen.Width(), m_screen.Height()));
  if (bitmap.IsOk()) dc.DrawBitmap(bitmap, 0, 0);
}

void CGridViewWindow::OnSizeEvent(wxSizeEvent& event) {
  const wxSize size = GetClientSize();
  OnClientSize(size.x, size.y);
  // Skipping lets the toolkit's own size handling run as well.
  event.Skip();
}

// --- the overview --------------------------------------------------------------------------------------------

CGridOverview::CGridOverview(wxWindow* parent, IGridViewHost& host)
    : CGridViewWindow(parent, host), m_controller(host.Hints(), *this) {
  for (auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_MOTION, wxEVT_MOUSEWHEEL})
    Bind(type, &CGridOverview::OnMouse, this);
  SetCursor(ViewCursor(kCursorSelect));
}

sCommandState CGridOverview::CommandState(int command) const {
  return {m_controller.IsEnabled(command), m_controller.IsChecked(command)};
}

// The flag has to fall before the controller sees the hint: ZoomToGridExtent and Redraw, which the
// controller can call back, pass the managers on only while it is false. After the call it would
// be too late for that drawing.
void CGridOverview::OnHint(int hint, const CHintObject* object) {
  if (hint == 1 || hint == 12) m_layersValid = false;
  m_controller.OnUpdate(hint, object);
}

void CGridOverview::DrawMarks() {
  if (!m_controller.HasSelection()) return;
  // The option colours carry red in the lowest byte and blue in the third: 0x0000FF is red,
  // 0x00FF00 green and 0x00FFFF yellow.
  const auto& s = m_controller.Selection();
  m_picture.DrawWorldRectangle(s.easting1, s.northing1, s.easting2, s.northing2,
                               static_cast<uint32_t>(m_host.Options().ZoomGridPhase1SelectionColor), 3);
}

// A collapsed window is ignored and the last picture kept. The picture is resized before the
// controller hears of the size, so that positions the controller converts already refer to the new
// one.
void CGridOverview::OnClientSize(int width, int height) {
  if (width <= 0 || height <= 0) return;
  m_picture.Resize(width, height);
  m_controller.OnSize(width, height);
  Rebuild();
}

void CGridOverview::OnMouse(wxMouseEvent& event) {
  const int x = event.GetX(), y = event.GetY();
  const auto type = event.GetEventType();
  if (type == wxEVT_LEFT_DOWN) {
    // A click takes the keyboard focus to this window before the controller acts on it.
    SetFocus();
    m_controller.OnLeftDown(x, y);
  } else if (type == wxEVT_LEFT_UP) {
    m_controller.OnLeftUp(x, y);
  } else if (type == wxEVT_RIGHT_DOWN) {
    m_controller.OnRightDown(x, y);
  } else if (type == wxEVT_RIGHT_UP) {
    m_controller.OnRightUp(x, y);
  } else if (type == wxEVT_MOTION) {
    m_controller.OnMouseMove(x, y);
    // The cursor of the mode: select, recentre, or the arrow while panning.
    const int mode = m_controller.MouseMode();
    // Motion events come in great numbers, and ViewCursor paints a cursor pixel by pixel.
    // Comparing with m_cursorMode limits that to the moves on which the mode has changed.
    if (mode != m_cursorMode) {
      m_cursorMode = mode;
      SetCursor(mode == kOverviewSelect     ? ViewCursor(kCursorSelect)
                : mode == kOverviewRecentre ? ViewCursor(kCursorRecentre)
                                            : wxCursor(wxCURSOR_ARROW));
    }
  } else if (type == wxEVT_MOUSEWHEEL) {
    m_controller.OnMouseWheel(event.GetWheelRotation());
  }
}

void CGridOverview::ClientSize(int& width, int& height) const { GetClientSize(&width, &height); }

void CGridOverview::ClientToWorld(int x, int y, double& easting, double& northing) const {
  m_picture.ClientToWorld(x, y, easting, northing);
}

void CGridOverview::WorldToClient(double easting, double northing, int& x, int& y) const {
  m_picture.WorldToClient(easting, northing, x, y);
}

// The picture learns the grid from its managers, so they have to be there before it can zoom to
// the grid's extent. Setting the flag spares the next Rebuild a second handover. Nothing is drawn
// here; that is left to Redraw.
void CGridOverview::ZoomToGridExtent() {
  if (!m_layersValid) m_picture.SetManagers(m_host.Managers(), m_host.GridManager());
  m_layersValid = true;
  m_picture.ZoomToGrid();
}

void CGridOverview::ZoomTo(double x1, double y1, double x2, double y2) { m_picture.ZoomTo(x1, y1, x2, y2); }

void CGridOverview::CentreOn(int x, int y) { m_picture.CentreOn(x, y); }

void CGridOverview::ResizeManagers(int width, int height) { m_picture.Resize(width, height); }

// Runs the zoom box tool from the pressed point (x, y) and returns once it has ended. On false,
// out is left as it was. The function given to the tool window repaints the current screen
// picture, over which the tool draws its box.
bool CGridOverview::TrackRectangle(int x, int y, bool withAspect, int aspectHeight, int aspectWidth,
                                   sWorldRect& out) {
  CViewportToolView view(m_picture.Viewport());
  CWxToolWindow window(this, [this](wxDC& dc) {
    const wxBitmap bitmap = Controls::OpaqueImageToBitmap(Screen(), wxRect(0, 0, Screen().Width(), Screen().Height()));
    if (bitmap.IsOk()) dc.DrawBitmap(bitmap, 0, 0);
  });
  IFormatter formatter;
  CZoomBoxTool tool(&view, &window, &formatter);
  tool.SetLineColour("CHWHT");
  if (withAspect && aspectWidth > 0) {
    // The ratio is height over width: a zoom view of 300 x 150 gives 150 / 300 = 0.5. Without the
    // cast the integer division would give 0, and the test for aspectWidth keeps a zero out of the
    // divisor.
    tool.SetAspectRatio(static_cast<double>(aspectHeight) / aspectWidth);
    tool.SetKeepAspectRatio(true);
  }
  if (!RunZoomBox(tool, window, x, y)) return false;
  const sDeviceRect& r = tool.GetResultRect();
  // Pixel rows count downwards while northings grow upwards, so the bottom edge gives the lower
  // northing. A box with left 10, top 20, right 60 and bottom 80 turns pixel (10, 80) into x1, y1
  // and pixel (60, 20) into x2, y2.
  m_picture.ClientToWorld(r.left, r.bottom, out.x1, out.y1);
  m_picture.ClientToWorld(r.right, r.top, out.x2, out.y2);
  return true;
}

// The argument makes no difference here: either value leads to a full Rebuild.
void CGridOverview::Redraw(bool) { Rebuild(); }

// Without a grid manager or an open grid the status text stays as it was. Otherwise the pixel is
// turned into a world position and the grid evaluated there. The cell size is written twice
// because one value serves for both sides: size 1 reads "(1.00 x 1.00)".
void CGridOverview::ShowCellStatus(int x, int y) {
  CGridManager* grid = m_host.GridManager();
  if (!grid || !m_host.IsGridOpen()) return;
  double e = 0, n = 0;
  m_picture.ClientToWorld(x, y, e, n);
  const sGridCellEvaluation cell = EvaluateGridCellAt(*grid, e, n);
  // String 212, its numbers with a point whatever the locale.
  const std::string text = "Level: " + std::to_string(cell.level) + " (" + FixedText(cell.cellSize, 2) + " x " +
                           FixedText(cell.cellSize, 2) + ") - E: " + FixedText(e, 2) + ", N: " + FixedText(n, 2) +
                           " - Min: " + FixedText(cell.minimum, 2) + ", Mean: " + FixedText(cell.mean, 2) +
                           ", Max: " + FixedText(cell.maximum, 2) + ", SD (95%): " + FixedText(cell.deviation95, 2) +
                           ", Count: " + std::to_string(static_cast<long long>(cell.count));
  m_host.SetStatusText(text);
}

// The toolkit keeps a stack of captures and asserts when a window captures twice or releases what
// it does not hold. The HasCapture tests let the controller call this pair in any state. The
// wxWindow qualifier is needed, as the plain name would call this method again.
void CGridOverview::CaptureMouse() {
  if (!HasCapture()) wxWindow::CaptureMouse();
}

void CGridOverview::ReleaseMouse() {
  if (HasCapture()) wxWindow::ReleaseMouse();
}

// --- the zoom grid view ----------------------------------------------------------------------------------------

CZoomGridView::CZoomGridView(wxWindow* parent, IGridViewHost& host)
    : CGridViewWindow(parent, host), m_controller(host.Options(), host.Hints(), *this) {
  // The window serves its controller twice: as the view, passed to the constructor, and here as
  // the source of data, which answers from the document and returns zero, false or an empty
  // polygon when there is none.
  m_controller.SetData(this);
  for (auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_MOTION}) Bind(type, &CZoomGridView::OnMouse, this);
  Bind(wxEVT_MOUSEWHEEL, &CZoomGridView::OnWheel, this);
  SetCursor(ViewCursor(kCursorGrid));
}

// The order matters. The controller goes first, then the marks kept by this window are updated,
// and only then does HandleHint run, whose Rebuild draws them. With HandleHint any earlier, hints
// 25 and 26 would show the previous slice box and hint 12 would still show the old marks.
void CZoomGridView::OnHint(int hint, const CHintObject* object) {
  m_controller.OnUpdate(hint, object);
  if (hint == 1 || hint == 12) {
    // The spot-sounding histories belong to the survey that was open.
    m_spots.reset();
    m_controller.SetSpotHistorySizes(0, 0);
  }
  if (hint == 12) {
    m_sliceCorners.clear();
    m_highlight.reset();
    if (CMelvoDoc* doc = m_host.Document()) {
      doc->Polygon(0).RemoveAll();
      doc->Polygon(1).RemoveAll();
      // The lines dialog shows the emptied lists.
      m_host.PostMainMessage(kMessageLinesRefresh, 0, 0);
    }
  }
  if (hint == 25 || hint == 26)
    if (const auto* box = dynamic_cast<const CHintSelection*>(object)) {
      // The new footprint replaces the old one as a whole. A hint without an object, or with one
      // of another type, makes the cast give null and leaves the box as it was.
      m_sliceCorners.clear();
      for (size_t i = 0; i < box->footprintX.size(); ++i) m_sliceCorners.emplace_back(box->footprintX[i], box->footprintY[i]);
    }
  if (hint == 38)
    if (const auto* point = dynamic_cast<const CHintHighlightPoint*>(object)) {
      // Hint 38 has no case in HandleHint, so the redraw is done here.
      m_highlight = std::make_pair(point->x, point->y);
      Rebuild();
    }
  HandleHint(hint, object);
  // The render and property drop-downs refresh their pictures.
  m_host.SendToChildWindows(kMessageToolbarValue, ZoomGridCommand::kRenderMenu, 0);
  m_host.SendToChildWindows(kMessageToolbarValue, ZoomGridCommand::kPropertyMenu, 0);
}

// Hints fall into groups by what they make stale. 2, 8 and 12 concern the layers and clear
// m_layersValid; 3, 6 and 25 to 27 concern only marks and merely rebuild. A new hint that alters
// grid data belongs to the first group, otherwise the picture keeps its old layers.
void CZoomGridView::HandleHint(int hint, const CHintObject* object) {
  switch (hint) {
    case 36:
      // The grid's display settings, the overlay references and the dredging ranges go into the
      // options (the view properties edit them there).
      if (CGridManager* grid = m_host.GridManager()) m_host.Options().SoundingGrid1.settings = grid->Settings();
      if (CMelvoDoc* doc = m_host.Document()) doc->StoreDisplaySettings(m_host.Options());
      break;
    case 37:
      // ... and come back from them once applied: the overlay sets changed there are stored; the
      // layers are drawn again.
      if (CMelvoDoc* doc = m_host.Document()) {
        if (doc->RestoreDisplaySettings(m_host.Options())) m_layersValid = false;
      }
      if (CGridManager* grid = m_host.GridManager()) {
        // The settings have to be in place before hint 2 goes out, because the receivers draw with
        // them; this view does so in its own case 2, which also clears the layer flag.
        grid->Settings() = m_host.Options().SoundingGrid1.settings;
        m_host.Hints().SendHint(2);
      }
      break;
    case 0:
      ApplyGridOptions();
      break;
    case 2:
    case 8:
    case 12:
      m_layersValid = false;
      if (hint == 12) m_hasExtent = false;
      Rebuild();
      break;
    case 3:
    case 6:
    case 25:
    case 26:
    case 27:
      Rebuild();
      break;
    case kHintOverviewSelection:
      if (const auto* s = dynamic_cast<const CHintSelectionCoordinates*>(object)) {
        // The same handover as in Rebuild, done early so that ZoomTo works on a picture that has
        // its managers. The Rebuild below then finds the flag set and only renders.
        if (!m_layersValid) m_picture.SetManagers(m_host.Managers(), m_host.GridManager());
        m_layersValid = true;
        m_picture.ZoomTo(s->easting1, s->northing1, s->easting2, s->northing2);
        m_hasExtent = true;
        Rebuild();
      }
      break;
    default:
      break;
  }
}

// Later marks cover earlier ones: validation boxes lie lowest, then polygon, profile and scroll
// line, annotation icons, slice box and highlight, with the selection box on top. They become part
// of the picture, so a change to any of them shows only after a Rebuild.
void CZoomGridView::DrawMarks() {
  const CMelvoOptions& o = m_host.Options();
  if (CMelvoDoc* doc = m_host.Document(); doc && m_controller.IsValidationDisplayOn()) {
    // The validation boxes in the colour of their state: to do, viewed, edited.
    for (const sValidationEntry& e : doc->ValidationList()) {
      // States other than 1 and 2 take the colour of boxes still to do.
      const int32_t colour = e.state == 1   ? o.ZoomGridValidationViewedColor
                             : e.state == 2 ? o.ZoomGridValidationEditedColor
                                            : o.ZoomGridValidationBoxColor;
      m_picture.DrawWorldRectangle(e.x1, e.y1, e.x2, e.y2, static_cast<uint32_t>(colour), 1);
    }
  }
  if (CMelvoDoc* doc = m_host.Document()) {
    // The selection polygon (dashed) and the scroll line when shown.
    std::vector<std::pair<double, double>> points;
    for (const auto& p : doc->Polygon(0).GetPoints()) points.emplace_back(p.x, p.y);
    m_picture.DrawWorldLine(points, true, static_cast<uint32_t>(o.ZoomGridPhase2SelectionColor), Canvas::PS_DASH);
    // The profile line (dash-dot, open) in the scroll line's colour.
    points.clear();
    for (const auto& p : doc->Polygon(1).GetPoints()) points.emplace_back(p.x, p.y);
    m_picture.DrawWorldLine(points, false, static_cast<uint32_t>(o.ZoomGridScrollLineColor), Canvas::PS_DASHDOT);
    const CScrollLine& line = doc->ScrollLine();
    if (o.ZoomGridShowScrollLine && line.active) {
      points.clear();
      for (int i = 0; i < line.GetVertexCount(); ++i) points.emplace_back(line.Vertex(i).X(), line.Vertex(i).Y());
      m_picture.DrawWorldLine(points, false, static_cast<uint32_t>(o.ZoomGridScrollLineColor), Canvas::PS_SOLID);
    }
  }
  // The grid annotations' icons.
  if (CMelvoDoc* doc = m_host.Document(); doc && o.ZoomGridShowAnnotationMarkers)
    for (const sAnnotation& a : doc->References().annotations) {
      // Kind 'V' gets no icon here, although the export in RunViewCommand writes it together with
      // kind 'A'.
      if (a.kind != 'A') continue;
      int x = 0, y = 0;
      m_picture.WorldToClient(a.x, a.y, x, y);
      PaintAnnotationIcon(m_picture.Picture(), x, y, a.symbol);
    }
  // The 3-D view's slice box, closed, in its colour; the highlighted sounding as a cross.
  if (m_sliceCorners.size() >= 2)
    m_picture.DrawWorldLine(m_sliceCorners, true, static_cast<uint32_t>(o.TDViewSelectionBoxColor), Canvas::PS_SOLID);
  if (m_highlight) {
    int x = 0, y = 0;
    m_picture.WorldToClient(m_highlight->first, m_highlight->second, x, y);
    double e1 = 0, n1 = 0, e2 = 0, n2 = 0;
    // The arms are measured in pixels but drawn as world lines, so their ends are converted to
    // world positions first. That keeps the cross the same size at every zoom: with an arm of 5, a
    // sounding at pixel (100, 75) gets a line from (95, 75) to (105, 75) and one from (100, 70) to
    // (100, 80).
    m_picture.ClientToWorld(x - kHighlightArm, y, e1, n1);
    m_picture.ClientToWorld(x + kHighlightArm, y, e2, n2);
    m_picture.DrawWorldLine({{e1, n1}, {e2, n2}}, false, static_cast<uint32_t>(o.ZoomGridSelectionBoxColor), Canvas::PS_SOLID);
    m_picture.ClientToWorld(x, y - kHighlightArm, e1, n1);
    m_picture.ClientToWorld(x, y + kHighlightArm, e2, n2);
    m_picture.DrawWorldLine({{e1, n1}, {e2, n2}}, false, static_cast<uint32_t>(o.ZoomGridSelectionBoxColor), Canvas::PS_SOLID);
  }
  // This return ends the method when nothing is selected. A mark that does not depend on the
  // selection has to be drawn above it.
  if (!m_controller.HasSelection()) return;
  const auto& r = m_controller.SelectionRect();
  m_picture.DrawWorldRectangle(r.x1, r.y1, r.x2, r.y2,
                               static_cast<uint32_t>(m_host.Options().ZoomGridSelectionBoxColor), 1);
}

void CZoomGridView::OnClientSize(int width, int height) {
  // From 31 x 31 up the picture takes the size (and hint 22 goes out); a narrower window keeps
  // the size it had.
  m_controller.OnSize(width, height);
  Rebuild();
}

size_t CZoomGridView::ValidationEntryCount() const {
  CMelvoDoc* doc = m_host.Document();
  return doc ? doc->ValidationList().size() : 0;
}

// The nodes stored in the model decide, not the document's list, which ValidationEntryCount
// counts.
bool CZoomGridView::IsPreparedForValidation() const {
  CMelvoDoc* doc = m_host.Document();
  return doc && doc->IsModelOpen() && doc->Model().GetValidationNodeCount() > 0;
}

bool CZoomGridView::AskPrepareNow() {
  return wxMessageBox(wxString::FromUTF8(kTextNotPrepared), wxTheApp ? wxTheApp->GetAppDisplayName() : wxString(),
                      wxYES_NO | wxICON_QUESTION, this) == wxYES;
}

namespace {

// The prepare dialog and string 191 over the zoom view.
class CWindowValidationPrompts : public IValidationPrompts {
 public:
  explicit CWindowValidationPrompts(wxWindow* parent) : m_parent(parent) {}
  bool AskTargetSize(int32_t maximum, int64_t& size) override {
    CPrepareSurveyDialog dialog(m_parent, maximum);
    // A chosen size below 1 is treated like a cancelled dialog, and size is then left unwritten.
    if (dialog.ShowModal() != wxID_OK || dialog.Chosen() < 1) return false;
    size = dialog.Chosen();
    return true;
  }
  bool AskYesNo(const std::string& text) override {
    return wxMessageBox(wxString::FromUTF8(text), wxTheApp ? wxTheApp->GetAppDisplayName() : wxString(),
                        wxYES_NO | wxICON_QUESTION, m_parent) == wxYES;
  }

 private:
  wxWindow* m_parent;
};

}  // namespace

// Returns false at once when no model is open. The inner braces hold the point buffer's read lock
// for the whole preparation, its questions included, and release it before the view is drawn.
// Rebuild runs whatever the outcome.
bool CZoomGridView::PrepareForValidation() {
  CMelvoDoc* doc = m_host.Document();
  if (!doc || !doc->IsModelOpen()) return false;
  CWindowValidationPrompts prompts(this);
  bool prepared = false;
  {
    CPointBufferReadLock reader(doc->GetPointBuffer().DataLock());
    prepared = PrepareSurveyForValidation(doc->Model(), doc->CountGrid(), doc->References(), doc->ValidationList(),
                                          m_host.Options(), prompts);
  }
  Rebuild();
  return prepared;
}

// An index past the end of the list is ignored and the current selection stays.
void CZoomGridView::SelectValidationSquare(size_t index) {
  CMelvoDoc* doc = m_host.Document();
  if (!doc || index >= doc->ValidationList().size()) return;
  const sValidationEntry& e = doc->ValidationList()[index];
  m_controller.SelectArea(e.x1, e.y1, e.x2, e.y2);
}

// Takes the first entry whose box holds the clicked position, edges included; where boxes overlap,
// the earlier one in the list wins. A click outside them all changes nothing.
void CZoomGridView::SelectValidationAt(int x, int y) {
  CMelvoDoc* doc = m_host.Document();
  if (!doc) return;
  double e = 0, n = 0;
  m_picture.ClientToWorld(x, y, e, n);
  auto& list = doc->ValidationList();
  for (size_t i = 0; i < list.size(); ++i) {
    sValidationEntry& entry = list[i];
    // The corners may be stored in either order, hence min and max: with x1 = 4 and x2 = 2, an
    // easting of 3 is inside, since 2 <= 3 <= 4.
    if (e < std::min(entry.x1, entry.x2) || e > std::max(entry.x1, entry.x2) || n < std::min(entry.y1, entry.y2) ||
        n > std::max(entry.y1, entry.y2))
      continue;
    m_controller.SetValidationSelection(static_cast<int>(i));
    // Only an entry still to do moves on to viewed. One already edited (2) keeps its state when it
    // is clicked again.
    if (entry.state == 0) {
      // Viewed now, in the list and in the model's node.
      entry.state = 1;
      if (doc->IsModelOpen()) {
        CPointBufferReadLock reader(doc->GetPointBuffer().DataLock());
        // The list position doubles as the model's node number, so the list and the nodes have to
        // stay in the same order. Reordering only one of them would mark the wrong node.
        doc->Model().SetValidationNode(static_cast<int>(i), entry.x1, entry.y1, entry.x2, entry.y2, entry.state);
      }
    }
    Rebuild();
    return;
  }
}

// Makes the editor on first use and keeps it, because it carries the undo and redo history. It is
// built on the document's model and lock, so it is dropped when no model is open, and by OnHint on
// hints 1 and 12. The pointer stays owned by m_spots; callers ask again each time and check for
// null.
CSpotSoundingEditor* CZoomGridView::SpotEditor() {
  CMelvoDoc* doc = m_host.Document();
  if (!doc || !doc->IsModelOpen()) {
    m_spots.reset();
    return nullptr;
  }
  if (!m_spots)
    m_spots = std::make_unique<CSpotSoundingEditor>(doc->Model(), CSpotSoundingCache::Instance(),
                                                    doc->GetPointBuffer().DataLock());
  return m_spots.get();
}

void CZoomGridView::RemoveSpotAt(int x, int y) {
  CSpotSoundingEditor* editor = SpotEditor();
  if (!editor) return;
  double e = 0, n = 0;
  m_picture.ClientToWorld(x, y, e, n);
  sSpotHistoryEntry spot;
  const auto toClient = [this](double wx, double wy, int& cx, int& cy) { m_picture.WorldToClient(wx, wy, cx, cy); };
  std::string log;
  // The order of the tests matters: Remove runs only on a sounding that Pick found, and the log is
  // written only after a removal that succeeded.
  if (!editor->Pick(e, n, x, y, toClient, spot) || !editor->Remove(spot, log)) return;
  if (CMelvoDoc* doc = m_host.Document()) Melvo::Filters::AppendCleaningLog(doc->GetSurveyPath(), log);
  m_controller.SetSpotHistorySizes(editor->UndoCount(), editor->RedoCount());
  // The removed sounding changes what the layers show, so a Rebuild without clearing the flag
  // would not be enough.
  m_layersValid = false;
  Rebuild();
}

void CZoomGridView::EditSpotAt(int x, int y) {
  CSpotSoundingEditor* editor = SpotEditor();
  CMelvoDoc* doc = m_host.Document();
  if (!editor || !doc) return;
  double e = 0, n = 0;
  m_picture.ClientToWorld(x, y, e, n);
  sSpotHistoryEntry spot;
  const auto toClient = [this](double wx, double wy, int& cx, int& cy) { m_picture.WorldToClient(wx, wy, cx, cy); };
  if (!editor->Pick(e, n, x, y, toClient, spot)) return;
  VYK::ZLD2::SZLDSounding sounding;
  {
    // The lock covers only the reading of the sounding. It is released before the dialog opens, so
    // the point buffer is not held while the user decides, and before ApplyEdit, whose editor was
    // given the same lock.
    CPointBufferReadLock reader(doc->GetPointBuffer().DataLock());
    if (!doc->Model().GetSounding(spot.sectionId, spot.index, sounding)) return;
  }
  const std::optional<uint16_t> flags = RunSpotSoundingDialog(this, sounding, &CSpotSoundingCache::Instance(),
                                                              doc->GetSurveyPath(), SpotDialogUse::kEdit);
  // Without flags the dialog brought no change, and neither history nor picture is touched.
  if (!flags || !editor->ApplyEdit(spot, *flags)) return;
  m_controller.SetSpotHistorySizes(editor->UndoCount(), editor->RedoCount());
  m_layersValid = false;
  Rebuild();
}

// The result tells whether the button has a drop-down in this view, not whether something was
// chosen: closing the menu without a choice also returns true. The item list is tried first, then
// the colour menu; a button with neither, such as kPan, gives false.
bool CZoomGridView::DropDown(int button, const wxPoint& screenCorner) {
  const wxPoint at = ScreenToClient(screenCorner + wxPoint(2, 4));
  const auto track = [this, &at](wxMenu& menu) {
    return m_trackMenu ? m_trackMenu(menu, at) : GetPopupMenuSelectionFromUser(menu, at);
  };
  const std::vector<std::pair<int, std::string>> items = CZoomGridController::DropDownMenu(button);
  if (!items.empty()) {
    // Item i has id kDropDownFirstId + i (the commands' own ids are beyond the toolkit's menu
    // ids); the chosen one runs as its command does.
    wxMenu menu;
    for (size_t i = 0; i < items.size(); ++i) {
      wxMenuItem* item = menu.AppendCheckItem(kDropDownFirstId + static_cast<int>(i), wxString::FromUTF8(items[i].second));
      // Enabled and checked states are asked from the controller each time the menu opens. The
      // menu is discarded afterwards, so the tick the toolkit sets on a click is never kept.
      const sCommandState state = m_controller.StateOf(items[i].first);
      item->Enable(state.enabled);
      item->Check(state.checked);
    }
    // Subtracting the first id turns the answer back into an index: kDropDownFirstId + 1 becomes
    // 1, the second item. A menu closed without a choice answers wxID_NONE, which is negative, and
    // fails the range test.
    const int chosen = track(menu) - kDropDownFirstId;
    if (chosen >= 0 && chosen < static_cast<int>(items.size())) m_controller.Execute(items[static_cast<size_t>(chosen)].first);
    return true;
  }
  if (const std::optional<uint32_t> current = m_controller.OptionColour(button)) {
    CQuickColourMenu menu;
    // Choice turns the menu's answer into a colour. An empty result leaves the option as it is.
    if (const auto colour = menu.Choice(this, track(menu.Menu()), *current)) m_controller.SetOptionColour(button, *colour);
    return true;
  }
  return false;
}

void CZoomGridView::RunViewCommand(int command) {
  if (command == ZoomGridCommand::kUndoSpot || command == ZoomGridCommand::kRedoSpot) {
    if (CSpotSoundingEditor* editor = SpotEditor()) {
      // Undo and Redo report whether they changed anything, and only then are the layers drawn
      // again. The counts are passed on in either case, so the controller's figures match the
      // editor's.
      if (command == ZoomGridCommand::kUndoSpot ? editor->Undo() : editor->Redo()) {
        m_layersValid = false;
        Rebuild();
      }
      m_controller.SetSpotHistorySizes(editor->UndoCount(), editor->RedoCount());
    }
    return;
  }
  if (command == ZoomGridCommand::kProperties) {
    m_host.ShowViewProperties();
    return;
  }
  CMelvoDoc* doc = m_host.Document();
  if (RunProCommand(command, doc)) return;
  if (command != ZoomGridCommand::kExportAnnotations || !doc) return;
  wxFileDialog dialog(this, "Export annotations", wxString(), wxString(), "Text files (*.txt)|*.txt|All files (*.*)|*.*",
                      wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  if (dialog.ShowModal() != wxID_OK) return;
  std::vector<sAnnotation> annotations;
  // Annotations of kinds other than 'A' and 'V' are left out of the file.
  for (const sAnnotation& a : doc->References().annotations)
    if (a.kind == 'A' || a.kind == 'V') annotations.push_back(a);
  std::string error;
  if (!ExportAnnotations(dialog.GetPath().utf8_string(), annotations, error))
    wxMessageBox(wxString::FromUTF8(error), wxTheApp ? wxTheApp->GetAppDisplayName() : wxString(), wxOK | wxICON_ERROR,
                 this);
}

// True means that the command belongs to this group, even when there is no document and nothing
// was done; RunViewCommand then stops. False lets it go on to the commands after this call.
bool CZoomGridView::RunProCommand(int command, CMelvoDoc* doc) {
  const std::string folder = m_host.Options().LineDataPath;
  switch (command) {
    case ZoomGridCommand::kScrollLineToPro:
      if (doc) ExportScrollLineToPro(this, doc->ScrollLine(), folder);
      return true;
    case ZoomGridCommand::kScrollLineFromPro:
      if (doc) {
        // The line becomes active whatever the dialog's answer, so the views draw it either way.
        ImportScrollLineFromPro(this, doc->ScrollLine(), folder);
        m_host.Hints().SendHint(27);
        Rebuild();
      }
      return true;
    case ZoomGridCommand::kPolygonToPro:
      if (doc) RunExportPolyToPro(this, {doc->Polygon(0)}, "Polygon_selection", folder);
      return true;
    case ZoomGridCommand::kPolygonFromPro:
      if (doc) {
        if (std::optional<sProPolygon> chosen = RunImportProToPoly(this, folder)) {
          doc->Polygon(0) = std::move(chosen->polygon);
          // The lines dialog shows the new selection polygon.
          m_host.PostMainMessage(kMessageLinesRefresh, 0, 0);
          Rebuild();
        }
      }
      return true;
    default: return false;
  }
}

// Sends the current size through the controller once more, without a size event and without a
// Rebuild of its own.
void CZoomGridView::AnnounceSize() {
  const wxSize size = GetClientSize();
  m_controller.OnSize(size.x, size.y);
}

// The controller calls this for a size it accepts. OnClientSize therefore does not resize the
// picture itself, unlike the overview's.
void CZoomGridView::ResizeManagers(int width, int height) { m_picture.Resize(width, height); }

// Copies the opacity, a percentage from 0 to 100, into the grid's settings and marks the layers
// stale. It does not redraw; on hint 0 that is left to InitialUpdate.
void CZoomGridView::ApplyGridOptions() {
  if (CGridManager* grid = m_host.GridManager()) {
    const CMelvoOptions& o = m_host.Options();
    grid->Settings().opacity = o.ZoomGridTransparency;
  }
  m_layersValid = false;
}

void CZoomGridView::Redraw() { Rebuild(); }

void CZoomGridView::OnMouse(wxMouseEvent& event) {
  // The range tool's own loop takes the clicks while it measures; they start nothing here.
  if (m_measuring) return;
  const int x = event.GetX(), y = event.GetY();
  const auto type = event.GetEventType();
  const int mode = m_controller.MouseMode();
  if (type == wxEVT_LEFT_DOWN) {
    SetFocus();
    // The click has taken the focus by now, but without an open grid no mode may start its work.
    if (!m_host.IsGridOpen()) return;
    if (mode == kModePan) {
      m_panning = true;
      m_panX = x;
      m_panY = y;
      // With the capture, motion and release events still arrive when the pointer leaves the
      // window. Otherwise a button released outside would leave m_panning set.
      if (!HasCapture()) CaptureMouse();
    } else if (mode == kModeSelect) {
      SelectWithRubberBand(x, y);
    } else if (mode == kModeEnableInPolygon || mode == kModeDisableInPolygon) {
      QuickEditWithTracker(x, y, mode == kModeEnableInPolygon);
    } else if (mode == kModeDrawPolygon) {
      DrawPolygonWithTracker(x, y);
    } else if (mode == kModeDrawScrollLine) {
      DrawScrollLineWithTracker(x, y);
    } else if (mode == kModeGenericPolygon) {
      DrawGenericLineWithTracker(x, y);
    } else if (mode == kModeSelectValidation) {
      SelectValidationAt(x, y);
    } else if (mode == kModeRemoveSpot) {
      RemoveSpotAt(x, y);
    } else if (mode == kModeEditSpot) {
      EditSpotAt(x, y);
    } else if (mode == kModeRange) {
      MeasureRange(x, y);
    } else if (mode >= kModeAddAnnotation && mode <= kModeDeleteAnnotation) {
      // The range test above relies on the annotation modes having consecutive values from
      // kModeAddAnnotation to kModeDeleteAnnotation; a mode inserted between them would end up
      // here too.
      AnnotateAt(mode, x, y);
      // The one click is spent: the mode before returns.
      m_controller.OneClickDone();
    }
  } else if (type == wxEVT_MOTION) {
    if (m_panning) ShowShifted(x - m_panX, y - m_panY);
  } else if (type == wxEVT_LEFT_UP) {
    if (!m_panning) return;
    m_panning = false;
    if (HasCapture()) ReleaseMouse();
    int w = 0, h = 0;
    GetClientSize(&w, &h);
    // The point that the drag brought to the middle becomes the new centre. In a 300 x 150 window,
    // a drag from (100, 60) to (130, 60) moves by 30, so the picture is centred on pixel (150 -
    // 30, 75 - 0) = (120, 75). The world position of the middle has to be read after this call.
    m_picture.CentreOn(w / 2 - (x - m_panX), h / 2 - (y - m_panY));
    double e = 0, n = 0;
    m_picture.ClientToWorld(w / 2, h / 2, e, n);
    // Centre takes the northing first, then the easting. The hint object is local to this block,
    // so a receiver has to take its values during the call and not keep the pointer.
    const auto centre = CHintSelectionCoordinates::Centre(n, e);
    m_host.Hints().SendHint(kHintZoomPanned, &centre, nullptr);
    Rebuild();
  }
}

// Adding uses the clicked position; editing and deleting look for the annotation whose icon is at
// the pixel. Every path that changes nothing returns early, so the Rebuild at the end runs only
// after a change.
void CZoomGridView::AnnotateAt(int mode, int x, int y) {
  CMelvoDoc* doc = m_host.Document();
  if (!doc || !doc->IsModelOpen()) return;
  std::vector<sAnnotation>& annotations = doc->References().annotations;
  if (mode == kModeAddAnnotation) {
    double e = 0, n = 0;
    m_picture.ClientToWorld(x, y, e, n);
    CAnnotationDialog dialog(this, AnnotationSymbols(), sAnnotationEdit{});
    if (dialog.ShowModal() != wxID_OK) return;
    // A negative symbol, meaning none chosen, becomes 0, so the stored number is never below zero.
    doc->References().AddGridAnnotation(e, n, std::max(0, dialog.GetEdit().symbol), dialog.GetEdit().text);
  } else {
    const auto toClient = [this](double wx, double wy, int& cx, int& cy) { m_picture.WorldToClient(wx, wy, cx, cy); };
    const int index = AnnotationAt(annotations, x, y, toClient);
    if (index < 0) return;
    sAnnotation& annotation = annotations[static_cast<size_t>(index)];
    if (mode == kModeEditAnnotation) {
      CAnnotationDialog dialog(this, AnnotationSymbols(), sAnnotationEdit{annotation.symbol, annotation.text});
      if (dialog.ShowModal() != wxID_OK) return;
      annotation.symbol = std::max(0, dialog.GetEdit().symbol);
      annotation.text = dialog.GetEdit().text;
    } else {
      if (wxMessageBox(kTextDeleteAnnotation, kTextDeleteAnnotationCaption, wxYES_NO | wxICON_QUESTION, this) != wxYES)
        return;
      doc->References().RemoveAnnotationAt(index);
    }
  }
  Rebuild();
}

void CZoomGridView::MeasureRange(int x, int y) {
  CViewportToolView view(m_picture.Viewport());
  CWxToolWindow window(this, [this](wxDC& dc) {
    const wxBitmap bitmap = Controls::OpaqueImageToBitmap(Screen(), wxRect(0, 0, Screen().Width(), Screen().Height()));
    if (bitmap.IsOk()) dc.DrawBitmap(bitmap, 0, 0);
  });
  CMetresFormatter formatter;
  CRangeTool tool(&view, &window, &formatter);
  // The tool runs an event loop of its own, during which mouse events still reach OnMouse. The
  // flag makes OnMouse ignore them until the tool has returned; without it a click for the next
  // leg would start another measurement.
  m_measuring = true;
  RunRangeTool(tool, window, x, y);
  m_measuring = false;
  // The legs are taken over before the tool goes out of scope, so LastRangeLegs can still give
  // them after the measurement.
  m_lastRangeLegs = tool.GetLegs();
  // The measurement was drawn over a copy of the picture: the view shows its own again.
  Refresh(false);
}

void CZoomGridView::SelectWithRubberBand(int x, int y) {
  CViewportToolView view(m_picture.Viewport());
  CWxToolWindow window(this, [this](wxDC& dc) {
    const wxBitmap bitmap = Controls::OpaqueImageToBitmap(Screen(), wxRect(0, 0, Screen().Width(), Screen().Height()));
    if (bitmap.IsOk()) dc.DrawBitmap(bitmap, 0, 0);
  });
  IFormatter formatter;
  CZoomBoxTool tool(&view, &window, &formatter);
  // A band that was given up leaves the earlier selection and the picture unchanged.
  if (!RunZoomBox(tool, window, x, y)) return;
  const sDeviceRect& r = tool.GetResultRect();
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  m_picture.ClientToWorld(r.left, r.bottom, x1, y1);
  m_picture.ClientToWorld(r.right, r.top, x2, y2);
  m_controller.SelectArea(x1, y1, x2, y2);
  Rebuild();
}

// Tracks a polygon when closed is true and an open line otherwise, starting at the clicked pixel.
// The figure comes back in client pixels, which the callers convert to world positions or pass on.
// If tracking is given up, figure is not touched.
bool CZoomGridView::TrackFigure(int x, int y, bool closed, uint32_t colour, std::vector<std::pair<int, int>>& figure) {
  Controls::CWxTrackerWindow window = Controls::CWxTrackerWindow::ForWindow(this, [this] { return Screen(); });
  std::vector<Canvas::POINT> points;
  if (closed) {
    CPolygonTracker tracker(&window, 2, colour);
    if (!tracker.Track(x, y, false) || !tracker.GetFigure(points)) return false;
  } else {
    CPolylineTracker tracker(&window, 2, colour);
    if (!tracker.Track(x, y, false) || !tracker.GetFigure(points)) return false;
  }
  figure.clear();
  for (const auto& p : points) figure.emplace_back(p.x, p.y);
  return true;
}

void CZoomGridView::QuickEditWithTracker(int x, int y, bool enable) {
  // Dashed, in 0x00F0F0FF.
  std::vector<std::pair<int, int>> screen;
  // The controller gets the figure in pixels, unlike the drawing modes below, which store world
  // positions in the document.
  if (TrackFigure(x, y, true, 0x00F0F0FF, screen)) m_controller.QuickEdit(screen, enable);
}

void CZoomGridView::DrawPolygonWithTracker(int x, int y) {
  CMelvoDoc* doc = m_host.Document();
  std::vector<std::pair<int, int>> screen;
  if (!doc || !TrackFigure(x, y, true, 0x00F0F0FF, screen)) return;
  // The document's selection polygon, in world positions.
  CRealPolygon& polygon = doc->Polygon(0);
  // The old polygon is emptied only now that a new figure exists, so giving up the tracking keeps
  // it.
  polygon.RemoveAll();
  for (const auto& [px, py] : screen) {
    double e = 0, n = 0;
    m_picture.ClientToWorld(px, py, e, n);
    polygon.AddPoint(e, n);
  }
  m_host.PostMainMessage(kMessageLinesRefresh, 0, 0);
  Rebuild();
}

// Only empties the polygon. The picture still shows it until the next Rebuild.
void CZoomGridView::ClearSelectionPolygon() {
  if (CMelvoDoc* doc = m_host.Document()) doc->Polygon(0).RemoveAll();
}

void CZoomGridView::DrawScrollLineWithTracker(int x, int y) {
  CMelvoDoc* doc = m_host.Document();
  std::vector<std::pair<int, int>> screen;
  if (!doc || !TrackFigure(x, y, false, 0x00F0F0FF, screen)) return;
  CScrollLine& line = doc->ScrollLine();
  line.Clear();
  for (const auto& [px, py] : screen) {
    double e = 0, n = 0;
    m_picture.ClientToWorld(px, py, e, n);
    line.AppendGridPoint(e, n);
  }
  // DrawMarks leaves out a line that is not active, so the flag has to be set before hint 27 makes
  // the views draw.
  line.active = true;
  m_host.Hints().SendHint(27);
  Rebuild();
}

// Unlike the polygon and the scroll line, this line is not drawn by the view. Its points are moved
// into the document's line list by Park, and the posted message carries what Park returns, so the
// receiver can find them when the message is handled later.
void CZoomGridView::DrawGenericLineWithTracker(int x, int y) {
  CMelvoDoc* doc = m_host.Document();
  std::vector<std::pair<int, int>> screen;
  if (!doc || !TrackFigure(x, y, false, 0x00F0F0FF, screen)) return;
  CRealPolygon line;
  for (const auto& [px, py] : screen) {
    double e = 0, n = 0;
    m_picture.ClientToWorld(px, py, e, n);
    line.AddPoint(e, n);
  }
  // The main window adds it to the lines list when it takes the message.
  m_host.PostMainMessage(Melvo::CLinesList::kMsgNew2dLine, 0, doc->Lines().Park(std::move(line)));
}

void CZoomGridView::ShowTooLarge(const std::string& text) {
  wxMessageBox(wxString::FromUTF8(text), wxTheApp ? wxTheApp->GetAppDisplayName() : wxString(), wxOK, this);
}

bool CZoomGridView::AskHigherLevel(const std::string& text) {
  return wxMessageBox(wxString::FromUTF8(text), wxTheApp ? wxTheApp->GetAppDisplayName() : wxString(),
                      wxYES_NO | wxICON_QUESTION, this) == wxYES;
}

void CZoomGridView::ClientToWorld(int x, int y, double& easting, double& northing) const {
  m_picture.ClientToWorld(x, y, easting, northing);
}

namespace {

// The level-0 cells of a grid layer inside the polygon: visit gives each cell's record.
template <class Visit>
void VisitCellsInside(CVYKGrid& grid, const CRealPolygon& polygon, Visit&& visit) {
  // The polygon's bounding box limits the cells that are read, and Contains then decides for each
  // position. For a triangle (0, 0), (4, 0), (0, 4) the position (3.5, 3.5) lies in the box but
  // not in the polygon and is passed over. A closed grid or a polygon without extents gives no
  // visit. Returning true keeps the walk going.
  double box[4];
  if (!grid.IsOpen() || !polygon.GetExtents(box[0], box[1], box[2], box[3])) return;
  VisitGridCells(grid, 0, 0, box, [&](double x, double y, const uint8_t* record, const CVYKGridCodec& codec) {
    if (polygon.Contains(x, y)) visit(record, codec);
    return true;
  });
}

}  // namespace

int64_t CZoomGridView::EstimateSoundings(const CRealPolygon& polygon) {
  CMelvoDoc* doc = m_host.Document();
  if (!doc) return 0;
  // The count grid keeps each cell's number of soundings as its sum.
  double total = 0;
  VisitCellsInside(doc->CountGrid(), polygon, [&](const uint8_t* record, const CVYKGridCodec& codec) {
    double sum = 0;
    // A cell whose record yields no sum adds nothing.
    if (codec.GetDouble(record, CVYKGridCodec::kSum, sum)) total += sum;
  });
  // Rounding instead of cutting off keeps a total such as 2.9999999 from becoming 2.
  return static_cast<int64_t>(std::llround(total));
}

// Counts in the zoom grid, while EstimateSoundings reads the count grid: this result is a number
// of cells, the other one of soundings.
int64_t CZoomGridView::CountGridCells(const CRealPolygon& polygon) {
  CMelvoDoc* doc = m_host.Document();
  if (!doc) return 0;
  int64_t cells = 0;
  VisitCellsInside(doc->ZoomGrid(), polygon, [&](const uint8_t*, const CVYKGridCodec&) { ++cells; });
  return cells;
}

bool CZoomGridView::RequestPointLoad(const CRealPolygon& polygon, int32_t count, int kind, int level) {
  CMelvoDoc* doc = m_host.Document();
  return doc && doc->RequestPointLoad(polygon, count, kind, level);
}

// The vertices are kept; only the flag falls, and DrawMarks then leaves the line out.
void CZoomGridView::DeactivateScrollLine() {
  if (CMelvoDoc* doc = m_host.Document()) doc->ScrollLine().active = false;
}

bool CZoomGridView::ChangeRejectFlag(const CRealPolygon& polygon, bool enable) {
  CMelvoDoc* doc = m_host.Document();
  if (!doc) return false;
  CMelvoPointBuffer& buffer = doc->GetPointBuffer();
  // The lock is passed along with the data and not taken here, unlike in LoadedArea.
  return ChangeRejectFlagInPolygon(buffer.Data(), buffer.DataLock(), polygon, enable);
}

void CZoomGridView::AppendCleaningLog(const std::string& text) {
  if (CMelvoDoc* doc = m_host.Document()) Melvo::Filters::AppendCleaningLog(doc->GetSurveyPath(), text);
}

void CZoomGridView::UpdateZoomGrid(const CRealRectPosUp& rect) {
  if (CMelvoDoc* doc = m_host.Document()) doc->UpdateZoomGrid(rect);
  // The grid's cells have changed, so the layers have to be handed over again. Drawing is left to
  // a later Redraw.
  m_layersValid = false;
}

// Returns the polygon by value, so the caller's copy stays as it is when the document's polygon is
// cleared or redrawn.
CRealPolygon CZoomGridView::DocumentSelectionPolygon() const {
  CMelvoDoc* doc = m_host.Document();
  return doc ? doc->Polygon(0) : CRealPolygon();
}

bool CZoomGridView::LoadedArea(CRealPolygon& area) const {
  CMelvoDoc* doc = m_host.Document();
  if (!doc) return false;
  CMelvoPointBuffer& buffer = doc->GetPointBuffer();
  // Read between loads, never from a half-filled buffer.
  CPointBufferReadLock reading(buffer.DataLock());
  // area is written only when an area is set and points are loaded, and while the lock is still
  // held; on false it keeps its earlier content.
  if (!buffer.IsAreaSet() || buffer.PointCount() <= 0) return false;
  area = buffer.AreaPolygon();
  return true;
}

void CZoomGridView::OnWheel(wxMouseEvent& event) { m_controller.OnMouseWheel(event.GetWheelRotation()); }

}  // namespace Vyk::Views
