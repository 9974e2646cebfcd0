#pragma once
// The shortcut bar's window: shows the bar (ShortcutBar.h) drawn on the canvas, follows the
// mouse, and tells its owner (or its parent when it has no owner) what was chosen:
//   EVT_SHORTCUT_GROUP_SELECTED  a group became current: GetInt() is the group index
//   EVT_SHORTCUT_ITEM_SELECTED   an item was chosen: GetInt() the group, GetExtraLong() the item
// Both are sent (processed at once), with the bar's id, as the bar's messages were.

#include <wx/event.h>
#include <wx/timer.h>
#include <wx/window.h>

#include "ShortcutBar.h"

namespace Vyk::Dialogs {

wxDECLARE_EVENT(EVT_SHORTCUT_GROUP_SELECTED, wxCommandEvent);
wxDECLARE_EVENT(EVT_SHORTCUT_ITEM_SELECTED, wxCommandEvent);

class CShortcutBarCtrl : public wxWindow, private IShortcutBarOwner {
 public:
  static constexpr int kHoverTimer = 1;
  static constexpr int kScrollTimer = 2;
  static constexpr int kScrollRepeatMs = 300;

  CShortcutBarCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize);
  ~CShortcutBarCtrl() override;

  // Where the reports go; null: the parent.
  void SetOwner(wxEvtHandler* owner) { m_owner = owner; }

  CShortcutBar& Bar() { return m_bar; }
  const CShortcutBar& Bar() const { return m_bar; }
  int AddGroup(const std::string& caption, const CBarImageList* small, const CBarImageList* large, uint32_t flags);
  CBarGroup* GetGroup(int index) { return m_bar.GetGroup(index); }
  void SetGroupId(int index, int32_t id) { m_bar.SetGroupId(index, id); }
  uint32_t GetItemData(int group, int item) const { return m_bar.GetItemData(group, item); }
  void SelectGroup(int index) { m_bar.SelectGroup(index); }
  void SelectItem(int group, int item) { m_bar.SelectItem(group, item); }
  int GetSelectedItem() const { return m_bar.GetSelectedItem(); }
  void SetSmallIcons(bool small, int group) { m_bar.SetSmallIcons(small, group); }
  bool HasSmallIcons(int group) const { return m_bar.HasSmallIcons(group); }
  bool LoadState(ISettingsProvider& provider) { return m_bar.LoadState(provider); }
  void SaveState(ISettingsProvider& provider) const { m_bar.SaveState(provider); }
  // Shows a window in the group's area instead of its items (the window stays the caller's).
  void SetGroupWindow(int group, wxWindow* window);
  // The picture drawn below the group's items; false when the file is missing or unreadable.
  bool SetGroupBackground(int group, const std::string& path);

  // The last drawing, as shown.
  const Canvas::CImage& Image() const { return m_image; }

 private:
  class CChildWindow;

  void GroupSelected(int group) override;
  void ItemSelected(int group, int item) override;
  void Redraw() override { Refresh(false); }
  void Send(wxCommandEvent& event);

  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnLeave(wxMouseEvent& event);
  void OnTimer(wxTimerEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);

  CShortcutBar m_bar;
  Canvas::CImage m_image;
  wxEvtHandler* m_owner = nullptr;
  wxTimer m_hoverTimer;
  wxTimer m_scrollTimer;
  CShortcutBar::sHit::EKind m_held = CShortcutBar::sHit::kNothing;
  std::vector<std::unique_ptr<CChildWindow>> m_children;
};

}  // namespace Vyk::Dialogs
