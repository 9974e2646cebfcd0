#include "View3DPane.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/docview.h>
#include <wx/frame.h>
#include <wx/glcanvas.h>
#include <wx/sizer.h>
#include <wx/timer.h>
#include <wx/tipwin.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>

#include "CleaningProfileList.h"
#include "Logging.h"
#include "MainMenu.h"
#include "MainWindowMessages.h"
#include "MelvoDocFilterDocument.h"
#include "MelvoDocument.h"
#include "MelvoOptions.h"
#include "MelvoPointBuffer.h"
#include "ScrollLine.h"
#include "SurveyReferences.h"
#include "View3DController.h"

namespace Vyk {

namespace {

// The hints the view sends reach the document's views; the view itself ignores the ones it sent.
class CDocumentHints : public IUpdateHints {
 public:
  explicit CDocumentHints(CMelvoDocument& document) : m_document(document) {}
  void SendHint(int hint) override { SendHint(hint, nullptr, nullptr); }
  void SendHintObject(int hint, const CHintObject& object) override { SendHint(hint, &object, nullptr); }
  void SendHint(int hint, const CHintObject* object, const void* sender) override {
    m_sending = sender != nullptr;
    if (object)
      m_document.SendHintObject(hint, *object);
    else
      m_document.SendHint(hint);
    m_sending = false;
  }
  // True while the view's own hint travels.
  bool Sending() const { return m_sending; }

 private:
  CMelvoDocument& m_document;
  bool m_sending = false;
};

std::array<float, 4> Rgba(int32_t colourRef) { return ColourFloats(static_cast<uint32_t>(colourRef)); }

}  // namespace

// The toolkit view over an OpenGL canvas; the site of the view's logic.
class CMelvo3DView : public wxView, public I3DViewSite {
 public:
  CMelvo3DView(wxWindow* parent, CMelvoDocument& document)
      : m_document(document), m_hints(document), m_filterDocument(document.Doc()) {
    wxGLAttributes attributes;
    attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).EndList();
    m_canvas = new wxGLCanvas(parent, attributes, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS);
    m_canvas->SetMinSize(wxSize(30, 30));
    m_controller = std::make_unique<C3DViewController>(*this, CMelvoPointBuffer::GetInstance(),
                                                       CMelvoOptions::GetInstance(), &m_hints);
    m_canvas->Bind(wxEVT_PAINT, &CMelvo3DView::OnPaint, this);
    m_canvas->Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    m_canvas->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
      m_canvas->Refresh(false);
      e.Skip();
    });
    m_canvas->Bind(wxEVT_LEFT_DOWN, &CMelvo3DView::OnMouse, this);
    m_canvas->Bind(wxEVT_LEFT_UP, &CMelvo3DView::OnMouse, this);
    m_canvas->Bind(wxEVT_RIGHT_UP, &CMelvo3DView::OnMouse, this);
    m_canvas->Bind(wxEVT_MOTION, &CMelvo3DView::OnMouse, this);
    m_canvas->Bind(wxEVT_MOUSEWHEEL, &CMelvo3DView::OnMouse, this);
    m_canvas->Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_controller->OnLeftUp(0, 0); });
    m_canvas->Bind(wxEVT_KEY_UP, [this](wxKeyEvent& e) {
      const int key = e.GetKeyCode();
      m_controller->OnKeyUp(key == WXK_RETURN || key == WXK_NUMPAD_ENTER ? 13 : key == WXK_ESCAPE ? 27 : key);
      e.Skip();
    });
    m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { m_controller->OnTimer(); });
    // The pane's window may go first (the frame closing): the canvas is then gone.
    m_canvas->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& e) {
      if (e.GetEventObject() == m_canvas) {
        m_timer.Stop();
        m_canvas = nullptr;
      }
      e.Skip();
    });
    SetDocument(&document);
  }
  ~CMelvo3DView() override {
    m_timer.Stop();
    if (onGone) onGone();
    if (m_canvas) m_canvas->Destroy();
  }

  std::function<void()> onGone;
  wxGLCanvas* Canvas() const { return m_canvas; }
  C3DViewController& Controller() { return *m_controller; }

  // --- wxView -----------------------------------------------------------------------------------
  void OnDraw(wxDC*) override {}
  void OnUpdate(wxView*, wxObject* hint) override {
    if (m_hints.Sending()) return;
    if (auto* wrapped = dynamic_cast<CHintWrapper*>(hint)) m_controller->OnUpdate(wrapped->hint, wrapped->object);
  }

  // --- I3DViewSite: engine ------------------------------------------------------------------------
  bool InitEngine() override {
    if (!m_canvas->IsShownOnScreen()) return false;
    const wxSize size = m_canvas->GetClientSize();
    // The drawing needs a window that is not empty.
    if (size.x < 30 || size.y < 30) m_canvas->SetSize(size.x + 30, size.y + 30);
    m_context = std::make_unique<wxGLContext>(m_canvas);
    if (!m_context->IsOK() || !m_context->SetCurrent(*m_canvas)) {
      m_context.reset();
      return false;
    }
    return true;
  }
  bool CreateGroup(const std::string& name) override {
    m_groups[name];
    return true;
  }
  void SetMeshes(const std::string& group, std::vector<sMeshArrays> meshes) override {
    m_groups[group] = std::move(meshes);
  }
  void PlaceGroup(const std::string& group, const sGroupPlacement& placement) override {
    m_placements[group] = placement;
  }
  void SetBillboards(std::vector<sBillboard> billboards) override { m_billboards = std::move(billboards); }
  void SetGradientTexture(const std::vector<uint8_t>& rgba) override {
    m_gradient = rgba;
    m_gradientDirty = true;
  }
  void SetSurfaceLook(bool gradient, bool sun) override {
    m_useGradient = gradient;
    m_sun = sun;
  }
  void SetLighting(const sLighting& lighting, const std::array<float, 3>& direction) override {
    m_lighting = lighting;
    m_lightDirection = direction;
  }
  bool PickAt(int x, int y, sVec3& hit, std::string& mesh) override {
    // The nearest point or billboard within 4 pixels of the cursor.
    double best = 16.0;
    bool found = false;
    auto consider = [&](const sVec3& p, const std::string& name, float yScale, float yShift) {
      const sVec3 shown{p.x, p.y * yScale + yShift, p.z};
      double sx, sy;
      if (!Project(shown, sx, sy)) return;
      const double d = (sx - x) * (sx - x) + (sy - y) * (sy - y);
      if (d < best) {
        best = d;
        hit = p;
        mesh = name;
        found = true;
      }
    };
    for (const auto& [group, meshes] : m_groups) {
      if (group == "slice") continue;
      const sGroupPlacement& place = m_placements[group];
      for (const sMeshArrays& m : meshes)
        for (std::size_t i = 0; i + 2 < m.positions.size(); i += 3)
          consider({m.positions[i], m.positions[i + 1], m.positions[i + 2]}, m.name, place.scale[1],
                   place.position[1]);
    }
    for (const sBillboard& b : m_billboards) consider({b.position[0], b.position[1], b.position[2]}, b.name, 1, 0);
    return found;
  }
  bool Project(const sVec3& point, double& x, double& y) override {
    // Through the matrices of the last frame drawn.
    const double in[4] = {point.x, point.y, point.z, 1.0};
    double eye[4] = {0, 0, 0, 0}, clip[4] = {0, 0, 0, 0};
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) eye[r] += m_modelview[c * 4 + r] * in[c];
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) clip[r] += m_projection[c * 4 + r] * eye[c];
    if (clip[3] <= 1e-9) return false;
    const double nx = clip[0] / clip[3], ny = clip[1] / clip[3];
    x = m_viewport[0] + (nx + 1.0) * 0.5 * m_viewport[2];
    y = m_viewport[3] - (m_viewport[1] + (ny + 1.0) * 0.5 * m_viewport[3]);
    return true;
  }
  void Redraw() override {
    if (m_canvas) m_canvas->Refresh(false);
  }

  // --- I3DViewSite: window and frame ------------------------------------------------------------------
  void StartTimer(int, int milliseconds) override { m_timer.Start(milliseconds); }
  void PostMainMessage(uint32_t message, int64_t wParam, int64_t lParam) override {
    if (auto* frame = dynamic_cast<IMainWindowMessages*>(wxTheApp ? wxTheApp->GetTopWindow() : nullptr))
      frame->Post(message, wParam, lParam);
  }
  void SetStatusText(const std::string& text) override {
    if (auto* frame = dynamic_cast<wxFrame*>(wxTheApp ? wxTheApp->GetTopWindow() : nullptr))
      frame->SetStatusText(wxString::FromUTF8(text));
  }
  void ShowTip(const std::string& text, int, int) override {
    if (m_canvas) new wxTipWindow(m_canvas, wxString::FromUTF8(text), 300);
  }
  void ExitProgram(int code) override {
    LogMessage(1, "3-D view : the program ends with code %d\n", code);
    std::_Exit(code);
  }
  void CloseMainFrame() override {
    if (wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr) top->Close();
  }

  // --- I3DViewSite: document --------------------------------------------------------------------------
  CScrollLine* ScrollLine() override { return &m_document.Doc().ScrollLine(); }
  std::vector<sAnnotation> Annotations() override { return m_document.Doc().References().annotations; }
  CRealPolygon PolygonSelection() override { return {}; }
  bool ZoomGridOpen() override { return m_document.Doc().ZoomGrid().IsOpen(); }
  double ZoomGridCellSize() override { return m_document.Doc().ZoomGrid().GetCellSize(0); }
  void RequestTriangulation() override { m_document.Doc().RequestTriangulation(); }
  int32_t LineFileOfPing(int32_t ping) override {
    return m_document.Doc().LineSelection().LineFileOfPing(CMelvoPointBuffer::GetInstance().Data().Model(), ping);
  }
  double TpuValue(const sMelvoPoint& point, int property) override {
    auto& model = CMelvoPointBuffer::GetInstance().Data().Model();
    if (model.IsTpeEnabled()) return property == 0 || property == 1 ? model.GetSoundingValue(point.sectionId, point.index, property) : 0.0;
    return model.GetSoundingValue(point.sectionId, point.index, 2);
  }
  void SendHint(int hint, const CHintObject* object) override { m_hints.SendHint(hint, object, m_controller.get()); }
  std::optional<Melvo::Filters::CleaningProfileEntry> FindProfile(const std::string& name) override {
    Melvo::Filters::CleaningProfileList list;
    const Melvo::Filters::CleaningProfileEntry* entry = list.Find(name);
    if (!entry) return std::nullopt;
    return *entry;
  }
  void CompleteCleaningContext(sView3DCleaningContext& context) override {
    m_profiles = std::make_unique<Melvo::Filters::CleaningProfileList>();
    context.profiles = m_profiles.get();
    context.document = &m_filterDocument;
    context.mainWindow = dynamic_cast<IMainWindowMessages*>(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
    context.progressWindow = &m_document.ProgressWindow();
  }

 private:
  void OnPaint(wxPaintEvent&) {
    wxPaintDC dc(m_canvas);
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
      if (!m_canvas->HasCapture()) m_canvas->CaptureMouse();
      m_controller->OnLeftDown(x, y);
    } else if (e.GetEventType() == wxEVT_LEFT_UP) {
      if (m_canvas->HasCapture()) m_canvas->ReleaseMouse();
      m_controller->OnLeftUp(x, y);
    } else if (e.GetEventType() == wxEVT_RIGHT_UP) {
      m_controller->OnRightClick(x, y, e.ShiftDown() || e.ControlDown());
    } else if (e.GetEventType() == wxEVT_MOUSEWHEEL) {
      m_controller->OnWheel(e.GetWheelRotation() > 0);
    } else {
      m_controller->OnMouseMove(x, y, e.LeftIsDown());
    }
  }

  void Render() {
    if (!m_context) return;
    m_context->SetCurrent(*m_canvas);
    const wxSize size = m_canvas->GetClientSize();
    const int w = std::max(size.x, 1), h = std::max(size.y, 1);
    CMelvoOptions& options = CMelvoOptions::GetInstance();
    glViewport(0, 0, w, h);
    const auto back = Rgba(options.TDViewBackColor);
    glClearColor(back[0], back[1], back[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);

    const sOrbitCamera& camera = m_controller->Navigator().Camera();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double nearPlane = std::max(camera.distance * 0.01, 0.01), farPlane = camera.distance * 100.0 + 10000.0;
    const double top = nearPlane * std::tan(M_PI / 6.0), right = top * w / h;
    glFrustum(-right, right, -top, top, nearPlane, farPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(0, 0, -camera.distance);
    glRotated(camera.pitch, 1, 0, 0);
    glRotated(camera.heading, 0, 1, 0);
    glScaled(1, 1, -1);  // north (view z) away from the viewer at heading 0
    glTranslated(-camera.target.x, -camera.target.y, -camera.target.z);
    glGetDoublev(GL_MODELVIEW_MATRIX, m_modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, m_projection);
    glGetIntegerv(GL_VIEWPORT, m_viewport);

    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    if (m_controller->ShowPoints()) DrawGroup("points", GL_POINTS);
    if (m_controller->Cleaning().ReviewSplinePoints()) DrawGroup("surfacespline", GL_POINTS);
    if (m_controller->ShowSolid() || m_controller->ShowWireframe()) DrawSurface();
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    DrawBoxAndMarks(options);
    m_canvas->SwapBuffers();
  }

  void DrawGroup(const std::string& group, GLenum mode) {
    glPushMatrix();
    const sGroupPlacement& p = m_placements[group];
    glTranslatef(p.position[0], p.position[1], p.position[2]);
    glScalef(p.scale[0], p.scale[1], p.scale[2]);
    for (const sMeshArrays& mesh : m_groups[group]) {
      if (mesh.colours.size() / 4 != mesh.VertexCount()) continue;
      glPointSize(mesh.scaledPoints ? 3.0f : std::max(1.0f, mesh.pointSize * 10.0f));
      glVertexPointer(3, GL_FLOAT, 0, mesh.positions.data());
      glColorPointer(4, GL_FLOAT, 0, mesh.colours.data());
      glDrawArrays(mode, 0, static_cast<GLsizei>(mesh.VertexCount()));
    }
    glPopMatrix();
  }

  void DrawSurface() {
    if (m_gradientDirty && !m_gradient.empty()) {
      if (!m_texture) glGenTextures(1, &m_texture);
      glBindTexture(GL_TEXTURE_2D, m_texture);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kGradientTextureSize, kGradientTextureSize, 0, GL_RGBA,
                   GL_UNSIGNED_BYTE, m_gradient.data());
      m_gradientDirty = false;
    }
    const bool wire = m_controller->ShowWireframe();
    glPolygonMode(GL_FRONT_AND_BACK, wire ? GL_LINE : GL_FILL);
    if (m_sun && !wire) {
      glEnable(GL_LIGHTING);
      glEnable(GL_LIGHT0);
      glEnable(GL_NORMALIZE);
      glEnable(GL_COLOR_MATERIAL);
      glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
      const GLfloat direction[4] = {-m_lightDirection[0], -m_lightDirection[1], -m_lightDirection[2], 0.0f};
      const GLfloat diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f}, ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
      glLightfv(GL_LIGHT0, GL_POSITION, direction);
      glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
      glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    }
    if (m_useGradient && m_texture) {
      glEnable(GL_TEXTURE_2D);
      glBindTexture(GL_TEXTURE_2D, m_texture);
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    glEnableClientState(GL_NORMAL_ARRAY);
    glPushMatrix();
    const sGroupPlacement& p = m_placements["surface"];
    glTranslatef(p.position[0], p.position[1], p.position[2]);
    glScalef(p.scale[0], p.scale[1], p.scale[2]);
    for (const sMeshArrays& mesh : m_groups["surface"]) {
      glVertexPointer(3, GL_FLOAT, 0, mesh.positions.data());
      glColorPointer(4, GL_FLOAT, 0, mesh.colours.data());
      glNormalPointer(GL_FLOAT, 0, mesh.normals.data());
      glTexCoordPointer(2, GL_FLOAT, 0, mesh.texCoords.data());
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh.indices.size()), GL_UNSIGNED_INT, mesh.indices.data());
    }
    glPopMatrix();
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  }

  void DrawBoxAndMarks(const CMelvoOptions& options) {
    const CSliceBoxGeometry& box = m_controller->Navigator().Box();
    glBegin(GL_LINES);
    if (box.IsPlaced()) {
      for (const auto& line : CSliceBoxGeometry::Cage(static_cast<uint32_t>(options.TDViewSelectionBoxColor))) {
        const sVec3 a = box.ToView(line.from), b = box.ToView(line.to);
        const auto ca = ColourFloats(line.fromColour), cb = ColourFloats(line.toColour);
        glColor4fv(ca.data());
        glVertex3d(a.x, a.y, a.z);
        glColor4fv(cb.data());
        glVertex3d(b.x, b.y, b.z);
      }
    }
    const sOrbitCamera& camera = m_controller->Navigator().Camera();
    if (options.TDViewShowPivotPoint) {
      const double s = camera.distance * 0.15;
      glColor4fv(Rgba(options.TDViewPivotColor).data());
      const sVec3 t = camera.target;
      glVertex3d(t.x - s, t.y, t.z);
      glVertex3d(t.x + s, t.y, t.z);
      glVertex3d(t.x, t.y - s, t.z);
      glVertex3d(t.x, t.y + s, t.z);
      glVertex3d(t.x, t.y, t.z - s);
      glVertex3d(t.x, t.y, t.z + s);
    }
    const auto& a = m_controller->MeasureStart();
    const auto& b = m_controller->MeasureEnd();
    if (a != b) {
      glColor4f(1, 1, 1, 0.8f);
      glVertex3fv(a.data());
      glVertex3fv(b.data());
    }
    glEnd();
  }

  CMelvoDocument& m_document;
  CDocumentHints m_hints;
  Melvo::Filters::CMelvoDocFilterDocument m_filterDocument;
  std::unique_ptr<Melvo::Filters::CleaningProfileList> m_profiles;
  wxGLCanvas* m_canvas = nullptr;
  std::unique_ptr<wxGLContext> m_context;
  wxTimer m_timer;
  std::unique_ptr<C3DViewController> m_controller;
  std::map<std::string, std::vector<sMeshArrays>> m_groups;
  std::map<std::string, sGroupPlacement> m_placements;
  std::vector<sBillboard> m_billboards;
  std::vector<uint8_t> m_gradient;
  bool m_gradientDirty = false, m_useGradient = true, m_sun = true;
  GLuint m_texture = 0;
  sLighting m_lighting;
  std::array<float, 3> m_lightDirection{0, -1, 0};
  double m_modelview[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  double m_projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  GLint m_viewport[4] = {0, 0, 1, 1};
};

CView3DPane::CView3DPane(wxWindow* parent, CMelvoDocument& document) {
  m_view = new CMelvo3DView(parent, document);
  m_view->onGone = [this] { m_view = nullptr; };
  // Commands arrive with the toolkit's ids.
  m_view->Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
    if (!m_view || !m_view->Controller().RunCommand(CommandOf(event.GetId()))) event.Skip();
  });
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_view->Canvas(), 1, wxEXPAND);
  parent->SetSizer(sizer);
  parent->Layout();
}

CView3DPane::~CView3DPane() {
  if (m_view) {
    m_view->onGone = nullptr;
    delete m_view;
    m_view = nullptr;
  }
}

C3DViewController* CView3DPane::Controller() { return m_view ? &m_view->Controller() : nullptr; }

wxWindow* CView3DPane::Canvas() { return m_view ? m_view->Canvas() : nullptr; }

bool CView3DPane::UpdateCommand(wxUpdateUIEvent& event) {
  if (!m_view) return false;
  const int id = CommandOf(event.GetId());
  const auto& commands = View3DCommands();
  if (std::find(commands.begin(), commands.end(), id) == commands.end()) return false;
  const auto state = m_view->Controller().CommandState(id);
  // The commands whose dialogs are not built yet stay disabled.
  static const int kDialogCommands[] = {kCmd3DProperties,     kCmd3DManageProfiles,  kCmd3DEditProfile,
                                        kCmd3DRepairArea,     kCmd3DBoxProperties,   kCmd3DLightProperties,
                                        kCmd3DBackColour,     kCmd3DBoxColour,       kCmd3DPivotColour,
                                        kCmd3DScrollLineColour};
  const bool dialog = std::find(std::begin(kDialogCommands), std::end(kDialogCommands), id) != std::end(kDialogCommands);
  event.Enable(state.enabled && !dialog);
  if (event.IsCheckable()) event.Check(state.checked);
  return true;
}

}  // namespace Vyk
