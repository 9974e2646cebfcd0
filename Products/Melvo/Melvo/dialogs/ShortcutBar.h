#pragma once
// The shortcut bar of the split dialogs: a vertical bar of groups, each a stack of icon items, from
// which a dialog picks its pages. This is the bar without its window: groups and items, which
// group and item are selected, where headers and items lie, the drawing into an image, and the
// state kept in the settings. The window (dialogs/windows/ShortcutBarCtrl) feeds it mouse
// positions and shows its image.
//
// Stored state (under the provider's key):
//   "SC:Version"        int   2
//   "SC:Group Data"     long  identifier of the selected group
//   "SC:Group %d Flag"  long  flags of the group with that identifier
//   "SC:Group %d Item"  int   selected item of that group

#include <cstdint>
#include <string>
#include <vector>

#include "DrawContext.h"
#include "Image.h"

namespace Vyk {
class ISettingsProvider;
}

namespace Vyk::Dialogs {

using Canvas::COLORREF;
using Canvas::RECT;
using Canvas::SIZE;

// Pictures of one size, drawn by index (the image list of the bar's groups).
class CBarImageList {
 public:
  CBarImageList(int width, int height) : m_width(width), m_height(height) {}
  // Adds a picture (drawn at the list's size from its top-left corner) and answers its index.
  int Add(Canvas::CImage image);
  int Count() const { return static_cast<int>(m_images.size()); }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  // Blends picture `index` over the context at (x, y); nothing for an index outside the list.
  void Draw(Canvas::CDrawContext& dc, int index, int x, int y) const;

 private:
  int m_width, m_height;
  std::vector<Canvas::CImage> m_images;
};

struct CBarItem {
  int image = 0;
  std::string text;
  uint32_t data = 0;
  uint32_t value = 0;
};

// A window shown in a group's area instead of its items (the bar never owns it).
class IBarChildWindow {
 public:
  virtual ~IBarChildWindow() = default;
  virtual void Place(const RECT& rect) = 0;
  virtual void Show(bool show) = 0;
};

class CBarGroup {
 public:
  static constexpr uint32_t kSmallIcons = 0x1;
  static constexpr uint32_t kSelectFramed = 0x100;  // items selectable, the selected one framed
  static constexpr uint32_t kNoHeaders = 0x200;     // read from the first group only
  static constexpr uint32_t kSelectable = 0x800;

  // Inserts an item at `position` (beyond the end or negative: at the end) and answers the
  // position used.
  int InsertItem(int position, int image, std::string text, uint32_t data, uint32_t value);
  bool AllowsSelection() const { return (flags & (kSelectFramed | kSelectable)) != 0; }

  std::string caption;
  const CBarImageList* smallImages = nullptr;  // the caller's; outlive the bar
  const CBarImageList* largeImages = nullptr;
  std::string backgroundPicture;  // file path; empty: none
  Canvas::CImage background;      // the picture read from it, drawn behind the items (0 x 0: none)
  IBarChildWindow* child = nullptr;
  uint32_t flags = 0;
  int32_t id = 0;
  std::vector<CBarItem> items;
  int selectedItem = -1;
  int firstVisible = 0;  // items scrolled out of view at the top
};

// Told what the user (or the program) selected; the window turns these into its events.
class IShortcutBarOwner {
 public:
  virtual ~IShortcutBarOwner() = default;
  virtual void GroupSelected(int group) = 0;
  virtual void ItemSelected(int group, int item) = 0;
  // The bar's look changed: draw it again.
  virtual void Redraw() = 0;
};

// The bar's colours, in the order the window takes them from the system.
struct sBarColours {
  COLORREF background = Canvas::RGB(128, 128, 128);  // the item area
  COLORREF text = Canvas::RGB(255, 255, 255);
  COLORREF face = Canvas::RGB(212, 208, 200);  // group headers
  COLORREF light = Canvas::RGB(241, 239, 226);
  COLORREF highlight = Canvas::RGB(255, 255, 255);
  COLORREF shadow = Canvas::RGB(128, 128, 128);
  COLORREF darkShadow = Canvas::RGB(64, 64, 64);
  COLORREF headerText = Canvas::RGB(0, 0, 0);
};

class CShortcutBar {
 public:
  // What lies at a point of the bar.
  struct sHit {
    enum EKind { kNothing, kHeader, kItem, kScrollUp, kScrollDown } kind = kNothing;
    int index = -1;
    bool operator==(const sHit&) const = default;
  };
  static constexpr int kScrollArrowSize = 16;

  CShortcutBar(sBarColours colours, int headerHeight);

  void SetOwner(IShortcutBarOwner* owner) { m_owner = owner; }
  void SetSize(int width, int height);
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  // The item text font (the default GUI font).
  static Canvas::CFont ItemFont();

  // Appends a group; a group without large pictures shows small icons. Answers its index.
  int AddGroup(std::string caption, const CBarImageList* small, const CBarImageList* large, uint32_t flags);
  int GroupCount() const { return static_cast<int>(m_groups.size()); }
  CBarGroup* GetGroup(int index);
  const CBarGroup* GetGroup(int index) const;
  void SetGroupId(int index, int32_t id);
  // 0 outside the lists.
  uint32_t GetItemData(int group, int item) const;

  // Makes the group current (an index outside the list does nothing), scrolls its items back to
  // the start, places its child window, reports the group and redraws.
  void SelectGroup(int index);
  int SelectedGroup() const { return m_selected; }
  // Selects the group (clamped into the list) and then the item (-1: the group's selected one).
  // An item outside the group's list sets the group's selection to 0 and reports item 0; a valid
  // item is taken and reported only when the group allows selection.
  void SelectItem(int group, int item);
  // The selected group's selected item; -1 without groups.
  int GetSelectedItem() const;

  // Sets or clears small icons for one group, or for all when the index is outside the list.
  void SetSmallIcons(bool small, int group);
  // Small icons of the group (-1: the selected one); true without groups.
  bool HasSmallIcons(int group) const;

  // False, and the provider's whole key deleted, when "SC:Version" is missing or not 2.
  bool LoadState(ISettingsProvider& provider);
  void SaveState(ISettingsProvider& provider) const;

  // Geometry (bar client coordinates).
  RECT HeaderRect(int group) const;  // empty when headers are hidden
  RECT ItemArea() const;
  // The rectangles of the selected group's items, scrolled; items outside the area included.
  std::vector<RECT> ItemRects() const;
  bool CanScrollUp() const;
  bool CanScrollDown() const;
  RECT ScrollUpRect() const;
  RECT ScrollDownRect() const;
  sHit HitTest(int x, int y) const;
  // Scrolls the selected group by one item (up: towards the start); false when it cannot.
  bool Scroll(bool up);

  // The mouse moved to (x, y), or left the bar: answers whether the highlight changed.
  bool TrackMouse(int x, int y);
  bool MouseLeft();
  const sHit& Hover() const { return m_hover; }
  // A scroll arrow drawn pushed while it is held (kNothing: none).
  void SetPushed(sHit::EKind arrow);
  // A left click at (x, y): a header selects its group, an item its item, an arrow scrolls.
  void Click(int x, int y);

  // Draws the whole bar into an image of the bar's size.
  void Draw(Canvas::CImage& image) const;

 private:
  bool HeadersShown() const;
  SIZE ItemSize(const CBarGroup& group, const CBarItem& item, Canvas::CDrawContext& dc) const;
  void DrawHeader(Canvas::CDrawContext& dc, int index) const;
  void DrawItems(Canvas::CDrawContext& dc) const;
  void DrawArrow(Canvas::CDrawContext& dc, const RECT& rect, bool up, bool pushed) const;
  void Frame3D(Canvas::CDrawContext& dc, const RECT& rect, COLORREF topLeft, COLORREF bottomRight) const;
  void PlaceChild();

  sBarColours m_colours;
  int m_headerHeight;
  int m_width = 0, m_height = 0;
  std::vector<CBarGroup> m_groups;
  int m_selected = -1;
  sHit m_hover;
  sHit::EKind m_pushed = sHit::kNothing;
  IShortcutBarOwner* m_owner = nullptr;
};

}  // namespace Vyk::Dialogs
