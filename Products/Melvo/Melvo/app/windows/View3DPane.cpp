/*
 * Puts a 3-D view of the document on an OpenGL canvas and connects it with the menus, tool bars
 * and dialogs. Mouse, key, timer and hint events go to a C3DViewController, which calls back
 * through I3DViewSite for the scene, the document's data and the window. The scene is not made
 * with the window: the first paint on screen starts it. The view can be destroyed before its pane,
 * so the pane keeps a bare pointer that a callback clears. The pane runs the commands that open
 * dialogs and passes the rest to the controller; the outer frame adds the tool bars and attaches
 * one document.
 */
#include "View3DPane.h"

#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/docview.h>
#include <wx/frame.h>
#include <wx/glcanvas.h>
#include <wx/sizer.h>
#include <wx/timer.h>
#include <wx/tipwin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <map>

#include "CleaningDialogWindows.h"
#include "CleaningProfileList.h"
#include "Logging.h"
#include "FrameEvents.h"
#include "FrameMessages.h"
#include "MainFrame.h"
#include "MainMenu.h"
#include "MainWindowMessages.h"
#include "MelvoDocFilterDocument.h"
#include "MelvoDocument.h"
#include "MelvoOptions.h"
#include "MelvoPointBuffer.h"
#include "MelvoStrings.h"
#include "DataFolders.h"
#include "PathHelpers.h"
#include "ProfileDialogWindows.h"
#include "QuickColourMenu.h"
#include "ProgressWindows.h"
#include "GLCanvasTarget.h"
#include "ScrollLine.h"
#include "SurveyReferences.h"
#include "UserInterface.h"
#include "View3DController.h"
#include "View3DScene.h"
#include "ViewInfoDialogs.h"

namespace Vyk {

namespace {

// The hints the view sends go to the document, which leaves the sender out (only the highlight
// hint names one: the view's logic).
class CDocumentHints : public IUpdateHints {
 public:
  // Keeps a reference, so the document must outlive this object and the view that holds it.
  explicit CDocumentHints(CMelvoDocument& document) : m_document(document) {}
  void SendHint(int hint) override { SendHint(hint, nullptr, nullptr); }
  void SendHintObject(int hint, const CHintObject& object) override { SendHint(hint, &object, nullptr); }
  void SendHint(int hint, const CHintObject* object, const void* sender) override {
    m_document.SendHint(hint, object, sender);
  }

 private:
  CMelvoDocument& m_document;
};

// A failure of the profile dialogs, with the caption "Error".
void ShowProfileMessage(const Melvo::Filters::sProfileMessage& message) {
  Ui::Message(message.text, GetMelvoString(kStringError), message.warning ? Ui::MessageKind::Warning : Ui::MessageKind::Error);
}

}  // namespace

// The toolkit view over an OpenGL canvas; the site of the view's logic.
class CMelvo3DView : public wxView, public I3DViewSite, public IViewDialogOwner, public IHintSenderIdentity {
 public:
  CMelvo3DView(wxWindow* parent, CMelvoDocument& document)
      : m_document(document), m_hints(document), m_filterDocument(document.Doc()) {
    // wxWANTS_CHARS lets Enter and similar keys reach the canvas instead of being used for moving
    // between controls; the key handler below depends on it.
    m_canvas = new wxGLCanvas(parent, CGLCanvasTarget::CanvasAttributes(), wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS);
    m_canvas->SetMinSize(wxSize(30, 30));
    // The controller receives this view as its site, and a pointer to m_hints, while the
    // constructor is still running. The canvas must exist by then, and m_hints is declared before
    // m_controller so that it is destroyed after it.
    m_controller = std::make_unique<C3DViewController>(*this, CMelvoPointBuffer::GetInstance(),
                                                       CMelvoOptions::GetInstance(), &m_hints);
    m_controller->SetLineFilePalette(document.LineFilePalette());
    m_canvas->Bind(wxEVT_PAINT, &CMelvo3DView::OnPaint, this);
    // Handling the event without Skip stops the toolkit from clearing the background, which would
    // flicker between frames.
    m_canvas->Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    // A new size changes the whole picture, so the entire canvas is invalidated and not just the
    // newly uncovered strip.
    m_canvas->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
      m_canvas->Refresh(false);
      e.Skip();
    });
    m_canvas->Bind(wxEVT_LEFT_DOWN, &CMelvo3DView::OnMouse, this);
    m_canvas->Bind(wxEVT_LEFT_UP, &CMelvo3DView::OnMouse, this);
    m_canvas->Bind(wxEVT_RIGHT_UP, &CMelvo3DView::OnMouse, this);
    m_canvas->Bind(wxEVT_MOTION, &CMelvo3DView::OnMouse, this);
    m_canvas->Bind(wxEVT_MOUSEWHEEL, &CMelvo3DView::OnMouse, this);
    // When the toolkit takes the capture away, no button release arrives, so the drag is ended
    // here. The event has no position, hence 0, 0.
    m_canvas->Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_controller->OnLeftUp(0, 0); });
    m_canvas->Bind(wxEVT_KEY_UP, [this](wxKeyEvent& e) {
      const int key = e.GetKeyCode();
      // The controller expects 13 for Enter and 27 for Escape. Both Enter keys map to 13, so the
      // numeric pad's works like the main one; other keys keep the toolkit's code.
      m_controller->OnKeyUp(key == WXK_RETURN || key == WXK_NUMPAD_ENTER ? 13 : key == WXK_ESCAPE ? 27 : key);
      e.Skip();
    });
    // A timer made without an owner sends its events to itself, so the handler is bound on the
    // timer and not on the canvas.
    m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { m_controller->OnTimer(); });
    // The tool bars' drop-down arrows (message 2672 to every child window).
    m_canvas->Bind(EVT_MELVO_MESSAGE, [this](wxThreadEvent& event) {
      const sWindowMessage message = MessageOf(event);
      if (message.message != kMsgToolbarDropDown) return event.Skip();
      int x = 0, y = 0;
      UnpackScreenPoint(message.lParam, x, y);
      // DropDown returns false for a command that is not the view's; the event is then skipped so
      // that other handlers can still take it.
      if (!DropDown(static_cast<int>(message.wParam), wxPoint(x, y))) event.Skip();
    });
    // The pane's window may go first (the frame closing): the canvas is then gone.
    m_canvas->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& e) {
      // Destroy events also travel up from child windows. Without this test, the end of a child
      // would release the scene of a living canvas.
      if (e.GetEventObject() == m_canvas) {
        m_timer.Stop();
        ReleaseScene();
        // The null pointer tells the destructor not to destroy the canvas again, and makes
        // InitEngine, DropDown, Redraw and ShowTip do nothing from here on.
        m_canvas = nullptr;
      }
      e.Skip();
    });
    // Joins the view to the document, which can then call OnUpdate. This comes last because
    // OnUpdate needs the controller.
    SetDocument(&document);
  }
  // The order matters: the dialogs go first because they were given this view as their owner, the
  // pane is told to forget the view, and the scene is released while the canvas with its context
  // still exists. m_canvas is already null when the window went first.
  ~CMelvo3DView() override {
    m_timer.Stop();
    if (m_boxDialog) CloseDialog(m_boxDialog);
    if (m_lightDialog) CloseDialog(m_lightDialog);
    if (onGone) onGone();
    ReleaseScene();
    if (m_canvas) m_canvas->Destroy();
  }

  // Called once from the destructor. The pane uses it to clear its pointer, and empties it before
  // deleting the view itself.
  std::function<void()> onGone;
  wxGLCanvas* Canvas() const { return m_canvas; }

  // A drop-down arrow of the tool bars: the point colour menu or the quick colour menu, 2 pixels
  // right of and 4 below the button's lower-left corner. False when the command is not the view's.
  bool DropDown(int command, const wxPoint& screenCorner) {
    if (!m_canvas) return false;
    const wxPoint at = m_canvas->ScreenToClient(screenCorner + wxPoint(2, 4));
    if (command == kCmd3DPointColouring) {
      // Menu ids are the mode plus 1000, which keeps mode 0 from becoming id 0. Mode 3 is item
      // 1003, and choosing it gives back 1003 - 1000 = 3.
      constexpr int kFirst = 1000;
      wxMenu menu;
      for (const auto& [mode, text] : C3DViewController::PointColourMenu(m_controller->TpuLabel()))
        menu.AppendCheckItem(kFirst + mode, wxString::FromUTF8(text));
      // FindItem gives null when the stored mode is not in the menu; then no item is ticked.
      if (wxMenuItem* item = menu.FindItem(kFirst + CMelvoOptions::GetInstance().TDViewPointColorMode)) item->Check(true);
      const int chosen = m_canvas->GetPopupMenuSelectionFromUser(menu, at);
      // A menu closed without a choice returns wxID_NONE, a negative number, so it fails the range
      // test and the mode stays. The command still counts as handled.
      if (chosen >= kFirst && chosen <= kFirst + 4) m_controller->SetPointColourMode(chosen - kFirst);
      return true;
    }
    uint32_t current = 0;
    // Serves as the test for a colour command and also fetches the present colour, which the
    // menu's choice starts from.
    if (!m_controller->ColourOption(command, current)) return false;
    Views::CQuickColourMenu menu;
    const int chosen = m_canvas->GetPopupMenuSelectionFromUser(menu.Menu(), at);
    // An empty result leaves the option as it is.
    if (const auto colour = menu.Choice(m_canvas, chosen, current)) m_controller->SetColourOption(command, *colour);
    return true;
  }

  // --- the box and lighting dialogs (modeless; their messages come back here) --------------------
  bool BoxDialogOpen() const { return m_boxDialog != nullptr; }
  bool LightDialogOpen() const { return m_lightDialog != nullptr; }
  void ToggleBoxDialog() {
    // The same command opens and closes the dialog; the pointer is the record of which state it is
    // in.
    if (m_boxDialog) return CloseDialog(m_boxDialog);
    auto& buffer = CMelvoPointBuffer::GetInstance();
    const CMelvoOptions& options = CMelvoOptions::GetInstance();
    m_boxDialog = new CBoxPropertiesDialog(m_canvas, *this, buffer.AreaCentreX(), buffer.AreaCentreY(),
                                           m_controller->MidHeight(), options.VerticalExaggeration);
    // Remembers what the dialog was last given, so that Render can tell when the controller's box
    // has moved away from it.
    m_shownBox = m_controller->BoxForDialog();
    m_boxDialog->SetBox(m_shownBox);
    m_boxDialog->Show();
  }
  // Works like ToggleBoxDialog, but the direction is handed over once at opening; Render does not
  // update this dialog afterwards.
  void ToggleLightDialog() {
    if (m_lightDialog) return CloseDialog(m_lightDialog);
    const auto& d = m_controller->LightDirection();
    m_lightDialog = new CLightingPropertiesDialog(m_canvas, *this, d[0], d[1], d[2]);
    m_lightDialog->Show();
  }
  // Each case also tests the dialog's pointer, so a message that arrives after its dialog was
  // closed is ignored.
  void OnViewDialogMessage(uint32_t message, int64_t wParam) override {
    if (message == CBoxPropertiesDialog::kMsgClosed && m_boxDialog) {
      CloseDialog(m_boxDialog);
    } else if (message == CBoxPropertiesDialog::kMsgChanged && m_boxDialog) {
      m_controller->ApplyBoxDialog(wParam != 0, m_boxDialog->Box());
      // The box is read back from the controller instead of reused from the dialog, so the dialog
      // shows what the controller holds. Storing it as well keeps the next Render from setting the
      // same box again.
      m_shownBox = m_controller->BoxForDialog();
      m_boxDialog->SetBox(m_shownBox);
    } else if (message == CLightingPropertiesDialog::kMsgClosed && m_lightDialog) {
      CloseDialog(m_lightDialog);
    } else if (message == CLightingPropertiesDialog::kMsgChanged && m_lightDialog) {
      m_controller->ApplyLightDirection(m_lightDialog->X(), m_lightDialog->Y(), m_lightDialog->Z());
    }
  }
  C3DViewController& Controller() { return *m_controller; }

  // --- wxView -----------------------------------------------------------------------------------
  void OnDraw(wxDC*) override {}
  // Its hints are sent in the name of its logic.
  const void* HintSenderIdentity() const override { return m_controller.get(); }
  // Only hints wrapped in a CHintWrapper are passed on. A plain toolkit update with a null or
  // other object fails the cast and is ignored.
  void OnUpdate(wxView*, wxObject* hint) override {
    if (auto* wrapped = dynamic_cast<CHintWrapper*>(hint)) m_controller->OnUpdate(wrapped->hint, wrapped->object);
  }

  // --- I3DViewSite: engine ------------------------------------------------------------------------
  bool InitEngine() override {
    // Refuses to start while the canvas is not on screen, as there is no usable window for a
    // context yet; OnPaint tries again at a later paint.
    if (!m_canvas || !m_canvas->IsShownOnScreen()) return false;
    // Both sides grow when either is too small: a canvas of 20 x 400 becomes 50 x 430.
    const wxSize size = m_canvas->GetClientSize();
    // The engine needs a window that is not empty.
    if (size.x < 30 || size.y < 30) m_canvas->SetSize(size.x + 30, size.y + 30);
    m_target = std::make_unique<CGLCanvasTarget>(m_canvas);
    if (!m_target->MakeCurrent()) {
      // Dropping the target here keeps the rule that the other methods rely on: when m_scene is
      // set, m_target is set too.
      m_target.reset();
      return false;
    }
    // The scene is built on a reference to the target, so the target has to be made first and
    // released last.
    m_scene = std::make_unique<C3DViewScene>(*m_target);
    if (!m_scene->Init(JoinPath(DataDirectory(), "Graphics"))) {
      LogMessage(1, "3-D view : %s\n", m_scene->LastError().c_str());
      return false;
    }
    m_scene->SetLegendFile(JoinPath(DataDirectory(), "legend_dredging.xml"));
    // The navigation starts from the scene's own camera, so the first movement continues from that
    // position and does not jump.
    m_controller->Navigator().Camera() = m_scene->Scene().GetOrbit();
    return true;
  }
  bool CreateGroup(const std::string& name) override { return m_scene && m_scene->CreateGroup(name); }
  // OpenGL works on whichever context is current, and these calls can come from outside painting.
  // The methods that hand over meshes, billboards or the gradient texture therefore make this
  // canvas current first. Without a scene they do nothing.
  void SetMeshes(const std::string& group, std::vector<sMeshArrays> meshes) override {
    if (m_scene && m_target->MakeCurrent()) m_scene->SetMeshes(group, meshes);
  }
  void PlaceGroup(const std::string& group, const sGroupPlacement& placement) override {
    if (m_scene) m_scene->PlaceGroup(group, placement);
  }
  void SetBillboards(std::vector<sBillboard> billboards) override {
    if (m_scene && m_target->MakeCurrent()) m_scene->SetBillboards(billboards);
  }
  void SetGradientTexture(const std::vector<uint8_t>& rgba) override {
    if (m_scene && m_target->MakeCurrent()) m_scene->SetGradientTexture(rgba);
  }
  void SetSurfaceLook(bool gradient, bool sun) override {
    if (m_scene) m_scene->SetSurfaceLook(gradient, sun);
  }
  void SetLighting(const sLighting& lighting, const std::array<float, 3>& direction) override {
    if (m_scene) m_scene->SetLighting(lighting, direction);
  }
  bool PickAt(int x, int y, sVec3& hit, std::string& mesh) override {
    // The pick sees the camera of the frame drawn last.
    return m_scene && m_target->MakeCurrent() && m_scene->PickAt(x, y, hit, mesh);
  }
  bool Project(const sVec3& point, double& x, double& y) override {
    return m_scene && m_scene->Project(point, x, y);
  }
  // Only marks the canvas for painting; the frame is drawn in the next paint event, so several
  // requests in a row can end in one frame.
  void Redraw() override {
    if (m_canvas) m_canvas->Refresh(false);
  }

  // --- I3DViewSite: window and frame ------------------------------------------------------------------
  void StartTimer(int, int milliseconds) override { m_timer.Start(milliseconds); }
  // The message is dropped when there is no top window or when it does not implement
  // IMainWindowMessages.
  void PostMainMessage(uint32_t message, int64_t wParam, int64_t lParam) override {
    if (auto* frame = dynamic_cast<IMainWindowMessages*>(wxTheApp ? wxTheApp->GetTopWindow() : nullptr))
      frame->Post(message, wParam, lParam);
  }
  void SendToMainDescendants(uint32_t message, int64_t wParam, int64_t lParam) override {
    if (CMainFrame* frame = CMainFrame::Instance()) SendToChildren(*frame, message, wParam, lParam);
  }
  void SetStatusText(const std::string& text) override {
    if (auto* frame = dynamic_cast<wxFrame*>(wxTheApp ? wxTheApp->GetTopWindow() : nullptr))
      frame->SetStatusText(wxString::FromUTF8(text));
  }
  // The position is not used, since the toolkit places the tip at the mouse pointer. The tip
  // window destroys itself when dismissed, so its pointer is not kept; 300 is its greatest text
  // width in pixels.
  void ShowTip(const std::string& text, int, int) override {
    if (m_canvas) new wxTipWindow(m_canvas, wxString::FromUTF8(text), 300);
  }
  void ExitProgram(int code) override {
    LogMessage(1, "3-D view : the program ends with code %d\n", code);
    // Ends the process at once: no destructors and no atexit handlers run, so the log line has to
    // come before it.
    std::_Exit(code);
  }
  // Close is a request that the main frame's own close handler can still refuse.
  void CloseMainFrame() override {
    if (wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr) top->Close();
  }

  // --- I3DViewSite: document --------------------------------------------------------------------------
  CScrollLine* ScrollLine() override { return &m_document.Doc().ScrollLine(); }
  std::vector<sAnnotation> Annotations() override { return m_document.Doc().References().annotations; }
  // The document's selection polygon: drawn in the zoom grid view, read from a project file or
  // chosen in the lines dialog.
  CRealPolygon PolygonSelection() override { return m_document.Doc().Polygon(0); }
  bool ZoomGridOpen() override { return m_document.Doc().ZoomGrid().IsOpen(); }
  double ZoomGridCellSize() override { return m_document.Doc().ZoomGrid().GetCellSize(0); }
  void RequestTriangulation() override { m_document.Doc().RequestTriangulation(); }
  int32_t LineFileOfPing(int32_t ping) override {
    return m_document.Doc().LineSelection().LineFileOfPing(CMelvoPointBuffer::GetInstance().Data().Model(), ping);
  }
  // With TPE enabled, properties 0 and 1 are read as asked and others give 0.0. Without it the
  // property is ignored and 2 is read: asking for property 1 then returns the value of property 2.
  double TpuValue(const sMelvoPoint& point, int property) override {
    auto& model = CMelvoPointBuffer::GetInstance().Data().Model();
    if (model.IsTpeEnabled()) return property == 0 || property == 1 ? model.GetSoundingValue(point.sectionId, point.index, property) : 0.0;
    return model.GetSoundingValue(point.sectionId, point.index, 2);
  }
  // The view's own hints travel without a sender: it receives them too.
  void SendHint(int hint, const CHintObject* object) override { m_hints.SendHint(hint, object, nullptr); }
  int64_t ParkLine(CRealPolygon polygon) override { return m_document.Doc().Lines().Park(std::move(polygon)); }
  // The list lives only during this call, so the entry is returned as a copy and not as a pointer
  // into it. An unknown name gives an empty result.
  std::optional<Melvo::Filters::CleaningProfileEntry> FindProfile(const std::string& name) override {
    Melvo::Filters::CleaningProfileList list;
    const Melvo::Filters::CleaningProfileEntry* entry = list.Find(name);
    if (!entry) return std::nullopt;
    return *entry;
  }
  void CompleteCleaningContext(sView3DCleaningContext& context) override {
    // The context carries a bare pointer, so the view keeps the list alive for it. The next call
    // replaces the list, and a context filled earlier must not be used after that.
    m_profiles = std::make_unique<Melvo::Filters::CleaningProfileList>();
    context.profiles = m_profiles.get();
    context.document = &m_filterDocument;
    context.mainWindow = dynamic_cast<IMainWindowMessages*>(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
    context.progressWindow = &m_document.ProgressWindow();
  }

 private:
  // The engine's objects go while their context is current.
  void ReleaseScene() {
    // The scene is reset before the target it was built on. A second call, as when the canvas is
    // destroyed after the destructor released the scene, finds both pointers empty and does
    // nothing.
    if (m_scene && m_target) m_target->MakeCurrent();
    m_scene.reset();
    m_target.reset();
  }

  void OnPaint(wxPaintEvent&) {
    // The toolkit requires a wxPaintDC in a paint handler even when nothing is drawn with it, so
    // it is made before the early returns.
    wxPaintDC dc(m_canvas);
    // The engine is started here because the canvas is sure to have a window by now. If the start
    // fails, nothing is drawn and the next paint tries again.
    if (!m_controller->EngineReady()) {
      if (!m_canvas->IsShownOnScreen()) return;
      m_controller->InitialUpdate();
      if (!m_controller->EngineReady()) return;
    }
    Render();
  }

  void OnMouse(wxMouseEvent& e) {
    const int x = e.GetX(), y = e.GetY();
    if (e.GetEventType() == wxEVT_LEFT_DOWN) {
      m_canvas->SetFocus();
      // With the capture, moves and the release still arrive when a drag leaves the canvas. The
      // test avoids capturing twice, which would need two releases.
      if (!m_canvas->HasCapture()) m_canvas->CaptureMouse();
      m_controller->OnLeftDown(x, y);
    } else if (e.GetEventType() == wxEVT_LEFT_UP) {
      // The capture may already have been lost, and releasing one that is not held is an error in
      // the toolkit.
      if (m_canvas->HasCapture()) m_canvas->ReleaseMouse();
      m_controller->OnLeftUp(x, y);
    } else if (e.GetEventType() == wxEVT_RIGHT_UP) {
      m_controller->OnRightClick(x, y, e.ShiftDown() || e.ControlDown());
    } else if (e.GetEventType() == wxEVT_MOUSEWHEEL) {
      // Only the direction of the wheel counts; a fast turn with a larger rotation is still one
      // step.
      m_controller->OnWheel(e.GetWheelRotation() > 0);
    } else {
      // Of the mouse events bound to this handler, only motion is left here.
      m_controller->OnMouseMove(x, y, e.LeftIsDown());
    }
  }

  void Render() {
    if (!m_scene || !m_target->MakeCurrent()) return;
    m_scene->DrawFrame(*m_controller, CMelvoOptions::GetInstance());
    // The open box dialog follows every change of the box.
    if (m_boxDialog) {
      const OptionPages::sBox box = m_controller->BoxForDialog();
      // Compares the bytes with the box shown last, so the dialog is updated after a change and
      // not at each frame.
      if (std::memcmp(&box, &m_shownBox, sizeof box) != 0) {
        m_shownBox = box;
        m_boxDialog->SetBox(box);
      }
    }
  }

  template <class Dialog>
  void CloseDialog(Dialog*& dialog) {
    // The toolkit puts off the deletion of a dialog, so this may be called while the dialog's own
    // message is being handled. The pointer is cleared at once, and the next toggle opens a new
    // dialog.
    dialog->Destroy();
    dialog = nullptr;
  }

  CMelvoDocument& m_document;
  CDocumentHints m_hints;
  Melvo::Filters::CMelvoDocFilterDocument m_filterDocument;
  // The list lent to the cleaning context by CompleteCleaningContext.
  std::unique_ptr<Melvo::Filters::CleaningProfileList> m_profiles;
  wxGLCanvas* m_canvas = nullptr;
  wxTimer m_timer;
  std::unique_ptr<C3DViewController> m_controller;
  CBoxPropertiesDialog* m_boxDialog = nullptr;  // destroyed by the toolkit
  CLightingPropertiesDialog* m_lightDialog = nullptr;
  // The box the dialog was last given; it has meaning only while m_boxDialog is set.
  OptionPages::sBox m_shownBox;
  std::unique_ptr<CGLCanvasTarget> m_target;  // made at the first update, gone before the canvas
  std::unique_ptr<C3DViewScene> m_scene;
};

CView3DPane::CView3DPane(wxWindow* parent, CMelvoDocument& document) {
  // Not held by a smart pointer, because a document can delete its views itself; the callback on
  // the next line then leaves the pane with null.
  m_view = new CMelvo3DView(parent, document);
  m_view->onGone = [this] { m_view = nullptr; };
  // Commands arrive with the toolkit's ids.
  m_view->Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
    if (!m_view) return event.Skip();
    // The commands that need a dialog or the frame are tested first, then the colour options, and
    // what remains goes to the controller.
    const int id = CommandOf(event.GetId());
    if (id == kCmd3DRepairArea) {
      RepairArea();
      return;
    }
    if (id == kCmd3DBoxProperties) return m_view->ToggleBoxDialog();
    if (id == kCmd3DProperties) {
      // The main frame's view properties dialog, on the 3-D view's pages.
      if (CMainFrame* frame = CMainFrame::Instance()) frame->ShowViewProperties(OptionPages::CViewPropertiesModel::k3D);
      return;
    }
    if (id == kCmd3DManageProfiles) return ManageProfiles();
    if (id == kCmd3DEditProfile) return EditProfile();
    uint32_t colour = 0;
    // The command counts as handled even when the colour dialog is cancelled, so it does not go on
    // to RunCommand.
    if (m_view->Controller().ColourOption(id, colour)) {
      // The toolkit's colour dialog on the option; OK stores the colour.
      if (const auto chosen = Views::ChooseColourInDialog(m_view->Canvas(), colour))
        m_view->Controller().SetColourOption(id, *chosen);
      return;
    }
    if (id == kCmd3DLightProperties) return m_view->ToggleLightDialog();
    // A command that the controller does not know either is skipped, leaving it to other handlers.
    if (!m_view->Controller().RunCommand(id)) event.Skip();
  });
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  // Proportion 1 with wxEXPAND gives the canvas the whole of the parent in both directions.
  sizer->Add(m_view->Canvas(), 1, wxEXPAND);
  parent->SetSizer(sizer);
  // The parent may already have its final size, in which case no size event would follow to place
  // the canvas.
  parent->Layout();
}

CView3DPane::~CView3DPane() {
  if (m_view) {
    // The pane deletes the view itself here, so the callback into the pane is removed first. When
    // the document has already deleted the view, m_view is null and nothing is left to do.
    m_view->onGone = nullptr;
    delete m_view;
    m_view = nullptr;
  }
}

void CView3DPane::RepairArea() {
  CRepairSettings settings;
  // The dialog fills the settings; when it returns false the repair is not started.
  if (!RunRepairFilterDialog(m_view->Canvas(), CMelvoOptions::GetInstance(), settings)) return;
  // The repair reports to the progress dialog with Cancel.
  sProgress progress(true, std::make_unique<CDiaProgressWindow>(m_view->Canvas()));
  m_view->Controller().RepairArea(settings, &progress);
}

void CView3DPane::ManageProfiles() {
  Melvo::Filters::CleaningProfileList list;
  Melvo::Filters::CleaningProfile work;
  {
    // The inner block destroys the dialog before the profiles are listed again, as it works on the
    // local list and profile.
    CFilterPresetsDialog dialog(m_view->Canvas(), list, work);
    if (const auto& selected = m_view->Controller().Cleaning().Profile()) dialog.SelectName(selected->name);
    // The result is not looked at: the lists are refreshed however the dialog was closed.
    dialog.ShowModal();
  }
  // The frame's profile selector and menu take the list again.
  ProfilesChanged();
}

void CView3DPane::EditProfile() {
  const auto& selected = m_view->Controller().Cleaning().Profile();
  // Without a selected profile, or with a built-in one, there is nothing to edit.
  if (!selected || selected->isBuiltIn) return;
  Melvo::Filters::CleaningProfileList list;
  Melvo::Filters::CleaningProfile work;
  // The list is read afresh, so the entry is looked up by name; the controller's selection is not
  // an entry of this list.
  Melvo::Filters::CleaningProfileEntry* entry = list.Find(selected->name);
  if (!entry) {
    // Its file went since the profile was chosen: nothing to edit, but the lists follow.
    ProfilesChanged();
    return;
  }
  // Copied now because the edit can change entry->name, and both the renaming and the selector
  // below need the name from before.
  const std::string oldName = entry->name;
  Melvo::Filters::CProfileEditorModel editor(list, *entry, work);
  if (const auto message = editor.Open()) {
    ShowProfileMessage(*message);
    return;
  }
  bool accepted = false;
  {
    CEditFilterProfileDialog dialog(m_view->Canvas(), editor);
    accepted = dialog.ShowModal() == wxID_OK;
  }
  if (accepted) {
    // A new name renames the profile's file, as the profile manager does; the other changes are
    // saved either way.
    Melvo::Filters::CProfileManagerModel manager(list, work);
    // FinishEdit receives only the old name, so the entry it works on has to be selected first.
    manager.Select(entry);
    if (const auto message = manager.FinishEdit(oldName)) ShowProfileMessage(*message);
    // The view's selection follows the entry (its new name, its description), and so does the
    // frame's selector, which keeps its chosen name when it takes the list again.
    m_view->Controller().Cleaning().SetProfile(*entry);
    CMainFrame* frame = CMainFrame::Instance();
    if (wxComboBox* selector = frame ? frame->ProfileSelector() : nullptr; selector && entry->name != oldName) {
      // The search is case-sensitive, so "Fine" does not match "fine". Renaming "Fine" to "Coarse"
      // replaces the text of that item in place, before ProfilesChanged makes the frame take the
      // list again.
      const int index = selector->FindString(wxString::FromUTF8(oldName), true);
      if (index != wxNOT_FOUND) selector->SetString(static_cast<unsigned>(index), wxString::FromUTF8(entry->name));
    }
  }
  // Also reached after Cancel, when the lists are simply read again.
  ProfilesChanged();
}

// The document lists the profiles again and tells the frame (2670); without a document the frame
// is told directly.
void CView3DPane::ProfilesChanged() {
  CMainFrame* frame = CMainFrame::Instance();
  if (CMelvoDocument* document = frame ? frame->Document() : nullptr) {
    document->Doc().ReloadProfiles();
    // The document passes the news on to the frame, so returning here avoids telling it twice.
    return;
  }
  m_view->PostMainMessage(kMsgProfilesChanged, 0, 0);
}

// Null once the view is gone, so callers have to test the result.
C3DViewController* CView3DPane::Controller() { return m_view ? &m_view->Controller() : nullptr; }

const wxView* CView3DPane::DocumentView() const { return m_view; }

wxWindow* CView3DPane::Canvas() { return m_view ? m_view->Canvas() : nullptr; }

bool CView3DPane::UpdateCommand(wxUpdateUIEvent& event) {
  if (!m_view) return false;
  const int id = CommandOf(event.GetId());
  const auto& commands = View3DCommands();
  // False means that the command is not a 3-D view command and its state is left to others.
  if (std::find(commands.begin(), commands.end(), id) == commands.end()) return false;
  auto state = m_view->Controller().CommandState(id);
  // The two dialogs belong to the view and not to the controller, so their tick comes from whether
  // they are open and replaces the controller's answer.
  if (id == kCmd3DBoxProperties) state.checked = m_view->BoxDialogOpen();
  if (id == kCmd3DLightProperties) state.checked = m_view->LightDialogOpen();
  event.Enable(state.enabled);
  // The toolkit allows Check only on items that can be ticked; plain buttons and entries are just
  // enabled or disabled.
  if (event.IsCheckable()) event.Check(state.checked);
  return true;
}

// --- the pane frame ----------------------------------------------------------------------------------------

const std::vector<int>& CMelvo3DFrame::ToolbarIds() {
  static const std::vector<int> ids{0x401, 0x404, 0x406, 0x405};
  return ids;
}

CMelvo3DFrame::CMelvo3DFrame(wxWindow* parent, const std::string& caption, IMainWindowMessages& messages,
                             int32_t buttonSize)
    : CViewPaneFrame(parent, kPane, caption, messages) {
  CreateToolbars(ToolbarIds(), buttonSize);
  KeepBackground(*this);
  Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    event.Skip();
    // Sizes that arrive before a document is attached, or before the view's first update, belong
    // to the building of the layout and must not overwrite the stored height. Afterwards a height
    // of 400 is stored as 400, while 0 is ignored.
    C3DViewController* view = m_view ? m_view->Controller() : nullptr;
    if (view && view->FirstUpdateDone() && event.GetSize().y > 0)
      CMelvoOptions::GetInstance().YSplitB = event.GetSize().y;
  });
}

CMelvo3DFrame::~CMelvo3DFrame() = default;

void CMelvo3DFrame::AttachDocument(CMelvoDocument& document) {
  // The first document stays: a later call changes nothing.
  if (m_view) return;
  m_view = std::make_unique<CView3DPane>(View(), document);
  // The canvas covers the view area.
  KeepBackground(*View());
}

// Compares addresses. When no document is attached or the view is already gone, the answer is
// false.
bool CMelvo3DFrame::IsOwnView(const wxView& view) const { return m_view && m_view->DocumentView() == &view; }

}  // namespace Vyk
