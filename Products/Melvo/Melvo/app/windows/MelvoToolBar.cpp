/*
 * Builds a window's toolbars from the button table, the icon images and the stored visibility
 * settings, and docks them in the owner's wxAuiManager. Build makes a finished bar; CreateToolbars
 * and RebuildToolbar then register it and give it to the manager. m_bars finds a bar by id, while
 * m_ids keeps the order of creation, which the default layout follows. Saving and restoring hand
 * this object to the registry, with GetDockState and SetDockState converting between the live bars
 * and the stored form. User actions leave as messages.
 */
#include "MelvoToolBar.h"

#include <wx/dcmemory.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/settings.h>

#include <algorithm>

#include "ControlBitmap.h"
#include "FrameDialogs.h"
#include "FrameEvents.h"
#include "FrameMessages.h"
#include "MainMenu.h"
#include "MelvoOptions.h"
#include "SettingsProvider.h"
#include "VYKRegistry.h"
#include "VykResourceBitmaps.h"

namespace Vyk {

namespace {

constexpr Canvas::COLORREF kMaskColour = Canvas::RGB(255, 0, 255);

// The one place toolbar images come from: the icon library's image lists.
std::vector<wxBitmap> MakeImages(int32_t buttonSize, int kind) {
  const sToolbarSize size = GetToolbarSize(buttonSize);
  std::vector<RegisteredIcons> keys;
  for (int icon : kToolbarImageIcons) keys.push_back(static_cast<RegisteredIcons>(icon));
  const auto listSize = static_cast<CVykResourceBitmaps::ButtonSize>(std::clamp(buttonSize, 0, 3));
  Resource::CImageList* list = CVykResourceBitmaps::CreateImageList(
      keys, listSize, static_cast<CVykResourceBitmaps::ImageListMode>(kind), CVykResourceBitmaps::Day, kMaskColour);
  std::vector<wxBitmap> images;
  // The result has kToolbarImageCount entries even when the list is null or too short, so callers
  // can index it by a button's image number.
  for (int i = 0; i < kToolbarImageCount; ++i) {
    if (list && i < list->GetImageCount()) {
      wxImage image = Controls::ImageToBitmap(list->GetBitmap(i).ToMaskedImage(list->GetMaskColor(i))).ConvertToImage();
      // Pictures of another size are scaled, because the buttons and the small image list rely on
      // one common size.
      if (image.GetWidth() != size.imageWidth || image.GetHeight() != size.imageHeight)
        image.Rescale(size.imageWidth, size.imageHeight, wxIMAGE_QUALITY_HIGH);
      images.emplace_back(image);
    } else {
      images.emplace_back(size.imageWidth, size.imageHeight, 32);
    }
  }
  // The pictures have been converted to bitmaps by now, so nothing refers to the list any more.
  CVykResourceBitmaps::FreeImageList(list);
  return images;
}

// A picture for a button without one in the image table: an empty (transparent) square.
wxBitmap EmptyImage(int32_t buttonSize) {
  const sToolbarSize size = GetToolbarSize(buttonSize);
  wxImage image(size.imageWidth, size.imageHeight);
  // The alpha channel must exist before GetAlpha can be written to; filling it with 0 makes every
  // pixel transparent.
  image.InitAlpha();
  std::fill_n(image.GetAlpha(), size.imageWidth * size.imageHeight, 0);
  return wxBitmap(image);
}

wxColour Brighter(const wxColour& c) {
  // Adds a tenth in whole numbers and stops at the top of the range: 200 becomes 220, while 240
  // would become 264 and is held at 255.
  auto up = [](unsigned char v) { return static_cast<unsigned char>(std::min(255, v * 11 / 10)); };
  return wxColour(up(c.Red()), up(c.Green()), up(c.Blue()));
}

// Buttons of the table's size; the border art of the bars.
class CMelvoToolBarArt : public wxAuiDefaultToolBarArt {
 public:
  explicit CMelvoToolBarArt(wxSize button) : m_button(button) {}
  wxAuiToolBarArt* Clone() override { return new CMelvoToolBarArt(*this); }
  wxSize GetToolSize(wxDC& dc, wxWindow* wnd, const wxAuiToolBarItem& item) override {
    const int kind = item.GetKind();
    // Only real buttons get the fixed size; separators, embedded controls and other items keep the
    // size the default art works out.
    if (kind == wxITEM_NORMAL || kind == wxITEM_CHECK || kind == wxITEM_RADIO) return m_button;
    return wxAuiDefaultToolBarArt::GetToolSize(dc, wnd, item);
  }
  void DrawBackground(wxDC& dc, wxWindow*, const wxRect& rect) override {
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(Brighter(face)));
    dc.DrawRectangle(rect);
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
    // DrawLine leaves out its end point, so one pixel is added to reach the right edge.
    dc.DrawLine(rect.x, rect.y, rect.GetRight() + 1, rect.y);
    dc.DrawLine(rect.x, rect.GetBottom(), rect.GetRight() + 1, rect.GetBottom());
  }
  void DrawPlainBackground(wxDC& dc, wxWindow* wnd, const wxRect& rect) override { DrawBackground(dc, wnd, rect); }
  void DrawGripper(wxDC& dc, wxWindow*, const wxRect& rect) override {
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
    const bool vertical = rect.height >= rect.width;  // a horizontal bar has a tall gripper
    if (vertical) {
      for (int y = rect.y + 2; y < rect.GetBottom() - 1; y += 2) dc.DrawPoint(rect.x + rect.width / 2, y);
    } else {
      for (int x = rect.x + 2; x < rect.GetRight() - 1; x += 2) dc.DrawPoint(x, rect.y + rect.height / 2);
    }
  }

 private:
  wxSize m_button;
};

}  // namespace

const std::vector<wxBitmap>& ToolbarImages(int32_t buttonSize, int kind) {
  static std::map<std::pair<int, int>, std::vector<wxBitmap>> cache;
  // Both numbers are clamped before the lookup, so odd requests share an entry: size 9 with kind 5
  // uses (3, 2). The images are made once per pair and kept until the program ends. Adding to a
  // std::map does not move its other entries, so Build can hold two of the returned references at
  // once.
  const auto key = std::make_pair(std::clamp(buttonSize, 0, 3), std::clamp(kind, 0, 2));
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(key, MakeImages(key.first, key.second)).first;
  return it->second;
}

wxImageList* CreateSmallToolbarImageList() {
  const sToolbarSize size = GetToolbarSize(0);
  // The caller takes over the list. Images are added in table order, so a button's image number is
  // also its index here.
  auto* list = new wxImageList(size.imageWidth, size.imageHeight, true, kToolbarImageCount);
  for (const wxBitmap& bitmap : ToolbarImages(0, 0)) list->Add(bitmap);
  return list;
}

CMelvoToolBar::CMelvoToolBar(wxWindow* parent, int toolbarId, int32_t buttonSize)
    : wxAuiToolBar(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                   wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_GRIPPER | wxAUI_TB_HORZ_LAYOUT),
      m_toolbarId(toolbarId),
      m_buttonSize(std::clamp(buttonSize, 0, 3)) {
  const sToolbarSize size = Size();
  // The toolbar owns the art object and deletes it.
  SetArtProvider(new CMelvoToolBarArt(wxSize(size.buttonWidth, size.buttonHeight)));
  // The art gives every button the table's size; no padding is added around it.
  SetToolBorderPadding(0);
  SetToolPacking(0);
}

CMelvoToolbarFrameWndImpl::CMelvoToolbarFrameWndImpl(wxWindow& owner, wxAuiManager& aui, std::string name,
                                                     IMainWindowMessages& messages)
    : m_owner(owner), m_aui(aui), m_name(std::move(name)), m_messages(messages) {}

// The bars are child windows of the owner, which destroys them; nothing is deleted here.
CMelvoToolbarFrameWndImpl::~CMelvoToolbarFrameWndImpl() = default;

CMelvoToolBar* CMelvoToolbarFrameWndImpl::Toolbar(int id) const {
  const auto it = m_bars.find(id);
  return it != m_bars.end() ? it->second : nullptr;
}

// Makes and fills a bar but neither registers nor docks it, which is left to the caller.
// RebuildToolbar depends on this, since the old bar is still in place while the new one is built.
CMelvoToolBar* CMelvoToolbarFrameWndImpl::Build(int id, int32_t buttonSize) {
  auto* bar = new CMelvoToolBar(&m_owner, id, buttonSize);
  const auto& normal = ToolbarImages(buttonSize, 0);
  const auto& disabled = ToolbarImages(buttonSize, 2);
  const auto& buttons = ToolbarButtons(id);
  std::unique_ptr<ISettingsProvider> barState = OpenBarStateSettings();
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    const sToolbarButton& b = buttons[i];
    sToolbarButtonEntry entry;
    entry.commandId = b.commandId;
    entry.separator = b.commandId == 0;
    entry.customiseName = b.name;
    entry.image = b.image;
    entry.shownByDefault = b.shownByDefault;
    // Without stored settings the table's default decides.
    const bool visible = barState ? CCustomizeToolbarModel::IsVisible(*barState, id, entry, i) : b.shownByDefault;
    // A button that holds an embedded control passes this test even when it is marked hidden.
    if (!visible && !IsEmbeddedControlButton(b.commandId)) continue;
    if (entry.separator) {
      bar->AddSeparator();
    } else if (b.image == kEmbeddedControl) {
      // With no control factory, or when it returns null, the item is left out of the bar.
      if (wxControl* control = m_controls ? m_controls(id, b.commandId, *bar) : nullptr) bar->AddControl(control);
    } else {
      // An image number outside the table gets the transparent square, so the button still has its
      // full size and its tooltip.
      const bool hasImage = b.image >= 0 && b.image < kToolbarImageCount;
      const wxBitmap image = hasImage ? normal[b.image] : EmptyImage(buttonSize);
      const wxBitmap grey = hasImage ? disabled[b.image] : EmptyImage(buttonSize);
      bar->AddTool(ToolkitId(b.commandId), wxString::FromUTF8(b.name), image, grey, wxITEM_NORMAL,
                   wxString::FromUTF8(b.name), wxString::FromUTF8(b.name), nullptr);
      if (HasDropDownArrow(id, b.commandId)) bar->SetToolDropDown(ToolkitId(b.commandId), true);
    }
  }
  // Must come after the last item is added, because it computes the layout of the bar's items.
  bar->Realize();
  bar->Bind(wxEVT_RIGHT_UP, [this, id](wxMouseEvent& event) {
    // The click is used up here and goes no further.
    event.Skip(false);
    wxMenu menu;
    menu.Append(ToolkitId(kMsgPrepareCustomize), "Customize...");
    const int chosen = m_owner.GetPopupMenuSelectionFromUser(menu);
    // Closing the menu without a choice posts nothing. The message names the toolbar by its id.
    if (CommandOf(chosen) == kMsgPrepareCustomize) m_messages.Post(kMsgPrepareCustomize, 0, id);
  });
  bar->Bind(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, [this, bar](wxAuiToolBarEvent& event) {
    // Only the arrow opens the list; a click on the button itself is passed on, so it still works
    // as a normal command.
    if (event.IsDropDownClicked())
      DropDown(*bar, CommandOf(event.GetId()));
    else
      event.Skip();
  });
  // Called last, when the bar is complete. It also runs for rebuilt bars, so the owner's mouse
  // handlers are attached to those too.
  if (m_created) m_created(*bar);
  return bar;
}

void CMelvoToolbarFrameWndImpl::Dock(CMelvoToolBar* bar, int position, bool visible) {
  // The pane name, such as "toolbar12" for id 12, is how a saved perspective finds its bar again;
  // changing the pattern would detach stored layouts from their bars.
  m_aui.AddPane(bar, wxAuiPaneInfo()
                         .Name(wxString::Format("toolbar%d", bar->ToolbarId()))
                         .ToolbarPane()
                         .Top()
                         .Row(0)
                         .Position(position)
                         .LeftDockable(true)
                         .RightDockable(true)
                         .TopDockable(true)
                         .BottomDockable(true)
                         .Show(visible));
}

bool CMelvoToolbarFrameWndImpl::CreateToolbars(const std::vector<int>& ids, int32_t buttonSize) {
  for (int id : ids) {
    // An id of 0 ends the list early, and no more than 20 bars are made, counting those from
    // earlier calls.
    if (id == 0 || m_ids.size() >= 20) break;
    CMelvoToolBar* bar = Build(id, buttonSize);
    if (!bar) return false;
    m_bars[id] = bar;
    // The number of bars so far is the position, so bars line up in the order of the ids: 0, 1, 2
    // and so on.
    Dock(bar, static_cast<int>(m_ids.size()), true);
    m_ids.push_back(id);
  }
  // One update after the loop lays out all the new bars together.
  m_aui.Update();
  return true;
}

void CMelvoToolbarFrameWndImpl::ShowToolbar(int id, bool show) {
  CMelvoToolBar* bar = Toolbar(id);
  if (!bar) return;
  m_aui.GetPane(bar).Show(show);
  m_aui.Update();
}

bool CMelvoToolbarFrameWndImpl::IsToolbarVisible(int id) const {
  CMelvoToolBar* bar = Toolbar(id);
  return bar && m_aui.GetPane(bar).IsShown();
}

void CMelvoToolbarFrameWndImpl::RebuildToolbar(int32_t buttonSize, int id) {
  CMelvoToolBar* old = Toolbar(id);
  if (!old) return;
  // A copy, taken while the old bar is still managed: it carries the name, dock place and
  // visibility over to the new bar.
  wxAuiPaneInfo info = m_aui.GetPane(old);
  // The new bar first: its controls take over the items of the old bar's controls.
  CMelvoToolBar* bar = Build(id, buttonSize);
  // Detached first, so that the manager does not keep a pointer to the destroyed bar.
  m_aui.DetachPane(old);
  old->Destroy();
  m_bars[id] = bar;
  // The copied details still name the old window and its sizes, which are wrong once the button
  // size has changed.
  info.window = bar;
  info.best_size = bar->GetBestSize();
  info.min_size = info.best_size;
  m_aui.AddPane(bar, info);
  m_aui.Update();
}

void CMelvoToolbarFrameWndImpl::RebuildAll(int32_t buttonSize) {
  for (int id : m_ids) RebuildToolbar(buttonSize, id);
  // The owner restores its saved layout unless told to keep the default order (word 1).
  wxQueueEvent(&m_owner, NewMessageEvent(kMsgSurveyOpened, 1, 0));
}

void CMelvoToolbarFrameWndImpl::DefaultOrder() {
  int position = 0;
  for (int id : m_ids) {
    wxAuiPaneInfo& info = m_aui.GetPane(Toolbar(id));
    // Dock also brings floating bars back. Hidden bars are given a position too but stay hidden.
    info.Top().Row(0).Position(position++).Dock();
  }
  m_aui.Update();
}

bool CMelvoToolbarFrameWndImpl::SaveLayout() const {
  CVYKRegistry registry(CMelvoOptions::kProgramName, kProductMelvo, kAreaNone);
  return registry.SaveBarState(*this, LayoutName());
}

void CMelvoToolbarFrameWndImpl::RestoreLayout(bool defaultOrder) {
  if (!defaultOrder) {
    CVYKRegistry registry(CMelvoOptions::kProgramName, kProductMelvo, kAreaNone);
    // When no stored layout can be loaded, control falls through to the default order.
    if (registry.LoadBarState(*this, LayoutName())) return;
  }
  DefaultOrder();
}

void CMelvoToolbarFrameWndImpl::OnSurveyOpened(bool defaultOrder) {
  // The first call lays the bars out; later ones leave the user's arrangement alone unless the
  // default order is asked for.
  if (m_laidOut && !defaultOrder) return;
  m_laidOut = true;
  RestoreLayout(defaultOrder);
}

sDockState CMelvoToolbarFrameWndImpl::GetDockState() const {
  sDockState state;
  for (int id : m_ids) {
    sDockBar bar;
    bar.id = static_cast<uint32_t>(id);
    const wxAuiPaneInfo& info = m_aui.GetPane(Toolbar(id));
    bar.visible = info.IsShown();
    bar.horizontal = info.dock_direction == wxAUI_DOCK_TOP || info.dock_direction == wxAUI_DOCK_BOTTOM;
    bar.floating = info.IsFloating();
    // These are the place within the row and the row number, not pixels.
    bar.x = info.dock_pos;
    bar.y = info.dock_row;
    state.bars.push_back(bar);
  }
  // The perspective string holds the manager's full layout; the fields above describe each bar on
  // its own.
  state.layout = m_aui.SavePerspective().utf8_string();
  return state;
}

bool CMelvoToolbarFrameWndImpl::HasControlBar(uint32_t id) const { return Toolbar(static_cast<int>(id)) != nullptr; }

void CMelvoToolbarFrameWndImpl::SetDockState(const sDockState& state) {
  // False puts off the redraw until the single Update at the end. Visibility is set after this
  // call because loading a perspective sets it as well, so the order decides which one wins. Ids
  // with no bar here are skipped, and an empty layout leaves the positions alone.
  if (!state.layout.empty()) m_aui.LoadPerspective(wxString::FromUTF8(state.layout), false);
  for (const sDockBar& bar : state.bars)
    if (CMelvoToolBar* toolbar = Toolbar(static_cast<int>(bar.id))) m_aui.GetPane(toolbar).Show(bar.visible);
  m_aui.Update();
}

void CMelvoToolbarFrameWndImpl::DropDown(CMelvoToolBar& bar, int commandId) {
  const wxRect rect = bar.GetToolRect(ToolkitId(commandId));
  // One pixel below the button, in screen coordinates, because the window that opens the list has
  // a different origin from the bar.
  const wxPoint lowerLeft = bar.ClientToScreen(wxPoint(rect.x, rect.GetBottom() + 1));
  wxWindow* top = wxGetTopLevelParent(&m_owner);
  // Sent from the top-level window so that children outside this pane are reached as well; the
  // owner stands in when there is none.
  SendToChildren(top ? *top : m_owner, kMsgToolbarDropDown, commandId, PackScreenPoint(lowerLeft.x, lowerLeft.y));
}

}  // namespace Vyk
