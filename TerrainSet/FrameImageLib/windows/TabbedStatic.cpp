/*
 * Keeps a list of pages, each a panel with an optional owner to notify, and shows at most one of
 * them over the whole host. A page is first recorded by AddDialog, then given its window by
 * CreateDialogs, and only then can it be activated. The index m_active ties the rest together:
 * activation sets it, the size and erase handlers look the page up through it, and DeleteAll
 * resets it to -1. The font dialog at the end is independent of the pages.
 */
#include "TabbedStatic.h"

#include <wx/dcclient.h>
#include <wx/fontdlg.h>
#include <wx/image.h>

#include <algorithm>
#include <cctype>

namespace {

// The sizes are compared first because this form of std::equal reads as many characters from b as
// a has. The casts are needed because std::tolower is undefined for negative char values.
bool EqualNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

CTabbedDialog::~CTabbedDialog() = default;
void CTabbedDialog::OnMySetInactive() {}

CTabbedStatic::CTabbedStatic(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
    : wxPanel(parent, id, position, size, wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE) {
  Bind(wxEVT_SIZE, &CTabbedStatic::OnSize, this);
  Bind(wxEVT_ERASE_BACKGROUND, &CTabbedStatic::OnEraseBkgnd, this);
}

// Panels that were never created have no parent window to delete them, so the host has to do it
// here.
CTabbedStatic::~CTabbedStatic() { DeleteAll(0); }

int CTabbedStatic::AddDialog(const std::string& name, CTabbedDialog* page, wxPanel* dialog, unsigned templateId) {
  if (!dialog) return 0;
  // The panel is taken over, but page is only borrowed: it is never deleted here, so it must
  // outlive its use by the host.
  m_items.push_back(std::make_unique<sItem>(sItem{page, dialog, templateId, name, false}));
  return 1;
}

// Can be called again after more pages are added, as created pages are skipped. If Create fails,
// the flag stays false and MakeActiveByNumber refuses that page.
void CTabbedStatic::CreateDialogs() {
  for (auto& item : m_items) {
    if (!item || item->created) continue;
    item->created = item->dialog->Create(this, static_cast<wxWindowID>(item->templateId));
    // Child windows start out shown, so without this every page would lie over the host at once.
    if (item->created) item->dialog->Hide();
  }
}

int CTabbedStatic::MakeActiveByNumber(int index) {
  if (index < 0 || index >= GetCount() || index == m_active) return 0;
  sItem* item = m_items[static_cast<std::size_t>(index)].get();
  if (!item || !item->dialog || !item->created) return 0;
  // On the first activation, or after DeleteAll, m_active is -1 and there is no old page to leave.
  if (m_active >= 0 && m_active < GetCount() && m_items[static_cast<std::size_t>(m_active)]) {
    sItem* old = m_items[static_cast<std::size_t>(m_active)].get();
    // The owner is told before the panel is hidden, so it still finds its page on screen.
    if (old->page) old->page->OnMySetInactive();
    old->dialog->Hide();
  }
  // Set before the new page is sized and shown, because OnSize and OnEraseBkgnd pick the page by
  // this index and would otherwise serve the old one.
  m_active = index;
  item->dialog->SetSize(GetClientSize());
  item->dialog->Move(0, 0);
  item->dialog->Show();
  item->dialog->SetFocus();
  item->dialog->Refresh();
  item->dialog->Update();
  if (item->page) item->page->OnMySetActive();
  return 1;
}

int CTabbedStatic::FindByName(const std::string& name) const {
  for (std::size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i] && EqualNoCase(m_items[i]->name, name)) return static_cast<int>(i);
  return -1;
}

// A result of 0 covers an unknown name as well as a page that MakeActiveByNumber refuses,
// including the one already active.
int CTabbedStatic::MakeActiveByName(const std::string& name) {
  const int index = FindByName(name);
  return index < 0 ? 0 : MakeActiveByNumber(index);
}

int CTabbedStatic::IsActiveByName(const std::string& name) const {
  return m_active >= 0 && m_active < GetCount() && m_items[static_cast<std::size_t>(m_active)] &&
                 EqualNoCase(m_items[static_cast<std::size_t>(m_active)]->name, name)
             ? 1
             : 0;
}

wxPanel* CTabbedStatic::ReturnDlgByName(const std::string& name) const {
  const int index = FindByName(name);
  return index < 0 ? nullptr : m_items[static_cast<std::size_t>(index)]->dialog;
}

void CTabbedStatic::SizeActive() {
  if (m_active < 0 || m_active >= GetCount() || !m_items[static_cast<std::size_t>(m_active)]) return;
  wxPanel* dialog = m_items[static_cast<std::size_t>(m_active)]->dialog;
  dialog->SetSize(0, 0, GetClientSize().x, GetClientSize().y);
  dialog->Show();
}

void CTabbedStatic::RedrawActive() {
  SizeActive();
  if (m_active < 0 || m_active >= GetCount() || !m_items[static_cast<std::size_t>(m_active)]) return;
  wxPanel* dialog = m_items[static_cast<std::size_t>(m_active)]->dialog;
  dialog->Refresh(false);
  dialog->Update();
}

// Owners get no OnMySetInactive call from here. With three pages and keepFirst set, from is 1 and
// pages 1 and 2 go; with an empty list from stays 0, so the resize below never adds an empty slot.
void CTabbedStatic::DeleteAll(int keepFirst) {
  const std::size_t from = keepFirst && !m_items.empty() ? 1 : 0;
  for (std::size_t i = from; i < m_items.size(); ++i) {
    if (!m_items[i]) continue;
    // A panel with a window is closed the toolkit's way; one that was never created is a plain
    // object and is deleted directly.
    if (m_items[i]->created) m_items[i]->dialog->Destroy();
    else delete m_items[i]->dialog;
  }
  m_items.resize(from);
  // Reset even when page 0 is kept, so that page has to be activated again.
  m_active = -1;
}

void CTabbedStatic::OnSize(wxSizeEvent& event) {
  SizeActive();
  Refresh(false);
  // Lets the toolkit's own size handling run as well.
  event.Skip();
}

void CTabbedStatic::OnEraseBkgnd(wxEraseEvent& event) {
  // The host never erases its own background; the active page's owner paints it.
  if (m_active < 0 || m_active >= GetCount() || !m_items[static_cast<std::size_t>(m_active)] ||
      !m_items[static_cast<std::size_t>(m_active)]->page)
    return;
  const wxSize size = GetClientSize();
  // A host without area has nothing to paint, and no image of that size is made.
  if (size.x <= 0 || size.y <= 0) return;
  Vyk::Canvas::CImage image(size.x, size.y);
  Vyk::Canvas::CDrawContext dc(&image);
  // The owner draws on an off-screen image, which is then copied pixel by pixel into a toolkit
  // bitmap; only red, green and blue are carried over.
  m_items[static_cast<std::size_t>(m_active)]->page->OnMyEraseBkgnd(&dc);
  wxImage shown(size.x, size.y);
  for (int y = 0; y < size.y; ++y)
    for (int x = 0; x < size.x; ++x) {
      const Vyk::Canvas::ARGB p = image.GetStraight(x, y);
      shown.SetRGB(x, y, Vyk::Canvas::RedOf(p), Vyk::Canvas::GreenOf(p), Vyk::Canvas::BlueOf(p));
    }
  // The event may come without a device context; the host's client area is then drawn on directly.
  wxDC* target = event.GetDC();
  if (target) {
    target->DrawBitmap(wxBitmap(shown), 0, 0);
  } else {
    wxClientDC client(this);
    client.DrawBitmap(wxBitmap(shown), 0, 0);
  }
}

bool ChooseFontWithDialog(wxWindow* parent, Vyk::Ui::sFontRequest& font) {
  wxFontData data;
  // Only the size of the height counts, not its sign: -12 asks for 12 pixels, and 0 falls back to
  // 12.
  const int pixels = font.height < 0 ? -font.height : font.height;
  wxFont initial(wxFontInfo(wxSize(0, pixels > 0 ? pixels : 12))
                     .FaceName(wxString::FromUTF8(font.face))
                     .Bold(font.weight >= 700)
                     .Italic(font.italic)
                     .Underlined(font.underline)
                     .Strikethrough(font.strikeOut));
  data.SetInitialFont(initial);
  data.EnableEffects(true);
  wxFontDialog dialog(parent, data);
  // Leaves before the request is written to, so cancelling keeps the caller's font as it was.
  if (dialog.ShowModal() != wxID_OK) return false;
  const wxFont chosen = dialog.GetFontData().GetChosenFont();
  if (!chosen.IsOk()) return false;
  font.face = chosen.GetFaceName().ToStdString(wxConvUTF8);
  const int height = chosen.GetPixelSize().y;
  // Heights go back as negative pixel sizes, 20 becoming -20; if the chosen font reports none, the
  // old height stays.
  font.height = height > 0 ? -height : font.height;
  // Weights are reduced to two values: anything from bold up becomes 700, the rest 400.
  font.weight = chosen.GetWeight() >= wxFONTWEIGHT_BOLD ? 700 : 400;
  font.italic = chosen.GetStyle() == wxFONTSTYLE_ITALIC;
  font.underline = chosen.GetUnderlined();
  font.strikeOut = chosen.GetStrikethrough();
  return true;
}
