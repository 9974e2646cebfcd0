/*
 * A panel owns at most one hosted child window, keeps it at the size of the client area and
 * destroys it when it is replaced or the panel ends. The option variant gets that child from a
 * table of factories shared by all its instances: pages are registered by kind first, and ShowPage
 * then looks up the kind, calls the factory and hosts the result.
 */
#include "PropertyCtrl.h"

#include <wx/bookctrl.h>
#include <wx/settings.h>

#include <map>

namespace Vyk {

CPropertyCtrl::CPropertyCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxPanel(parent, id, pos, size, wxFULL_REPAINT_ON_RESIZE | wxTAB_TRAVERSAL, "PropertyCtrl") {
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  Bind(wxEVT_SIZE, &CPropertyCtrl::OnSize, this);
}

CPropertyCtrl::~CPropertyCtrl() { RemoveHostedWindow(); }

void CPropertyCtrl::SetHostedWindow(wxWindow* window) {
  // Without this return, hosting the same window again would destroy it first and then use it.
  if (window == m_hosted) return;
  RemoveHostedWindow();
  m_hosted = window;
  if (!m_hosted) return;
  if (m_hosted->GetParent() != this) m_hosted->Reparent(this);
  m_hosted->SetSize(GetClientSize());
  m_hosted->Show();
}

void CPropertyCtrl::RemoveHostedWindow() {
  if (m_hosted) {
    // The member is cleared before Destroy, so a size event during the destruction finds no hosted
    // window to resize.
    wxWindow* hosted = m_hosted;
    m_hosted = nullptr;
    // A hosted book control destroys its pages with itself.
    hosted->Destroy();
  }
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
}

void CPropertyCtrl::OnSize(wxSizeEvent& event) {
  // A hosted book control fits its pages into its own display area.
  if (m_hosted) m_hosted->SetSize(GetClientSize());
  event.Skip();
}

namespace {

// The map is created on first use, so pages can register from static initialisers in any order.
std::map<int, COptionPropertyCtrl::PageFactory>& Pages() {
  static std::map<int, COptionPropertyCtrl::PageFactory> pages;
  return pages;
}

}  // namespace

COptionPropertyCtrl::COptionPropertyCtrl(wxWindow* parent, wxWindowID id, CMelvoOptions& options,
                                         const wxPoint& pos, const wxSize& size)
    : CPropertyCtrl(parent, id, pos, size), m_options(options) {}

// The page goes while the derived object is still whole; the base destructor then finds nothing
// hosted.
COptionPropertyCtrl::~COptionPropertyCtrl() {
  m_pageCreated = false;
  RemoveHostedWindow();
}

bool COptionPropertyCtrl::ShowPage(int kind) {
  RemoveHostedWindow();
  // Set before the lookup, so PageCreated() is also true after a call that returns false, when the
  // previous page is already gone.
  m_pageCreated = true;
  const auto found = Pages().find(kind);
  // An empty factory counts as unregistered, because calling an empty std::function throws.
  if (found == Pages().end() || !found->second) return false;
  wxWindow* page = found->second(this, m_options);
  if (!page) return false;
  SetHostedWindow(page);
  return true;
}

void COptionPropertyCtrl::RegisterPage(int kind, PageFactory factory) { Pages()[kind] = std::move(factory); }

void COptionPropertyCtrl::UnregisterPage(int kind) { Pages().erase(kind); }

}  // namespace Vyk
