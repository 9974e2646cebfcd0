/*
 * Keeps a vertical bar of groups and uses the same geometry functions for drawing headers and
 * items and for finding what a mouse position hits. The selected group governs the layout: headers
 * up to it stack at the top, later ones at the bottom, and its items or child window get the space
 * between. Item rectangles are measured afresh on each request, so a changed text, flag or scroll
 * position needs no update step. Clicks pass through the hit test to the selection and scroll
 * methods, which change the state before telling the owner. The size starts at 0 x 0 and must be
 * set first.
 */
#include "ShortcutBar.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "SettingsProvider.h"

namespace Vyk::Dialogs {

using namespace Canvas;

namespace {

constexpr int kItemInset = 5;        // an item's rectangle from the bar's left and right edges
constexpr int kLargeGap = 8;         // after each item with large icons
constexpr int kSmallGap = 10;        // after each item with small icons
constexpr int kImageTextGap = 3;     // large icons: text below the picture
constexpr int kLargeExtra = 8;       // large icons: added to the item's height
constexpr int kSmallImageLeft = 2;   // small icons: picture from the item's left edge
constexpr int kSmallTextGap = 4;     // small icons: text right of the picture
constexpr int kArrowMargin = 4;

// The name is part of the stored format, so changing it orphans saved settings.
std::string FlagName(int32_t id) {
  char name[40];
  std::snprintf(name, sizeof name, "SC:Group %d Flag", static_cast<int>(id));
  return name;
}

std::string ItemName(int32_t id) {
  char name[40];
  std::snprintf(name, sizeof name, "SC:Group %d Item", static_cast<int>(id));
  return name;
}

// Breaks text into lines no wider than `width` at blanks and line breaks; a word wider than the
// width stands on a line of its own.
std::vector<std::string> WrapWords(const CDrawContext& dc, const std::string& text, int width) {
  std::vector<std::string> lines;
  size_t start = 0;
  // The <= gives the empty rest after a final line break a turn too: "a\n" yields "a" and "", and
  // an empty text yields one empty line, which ItemSize has to discount.
  while (start <= text.size()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    std::string paragraph = text.substr(start, end - start);
    std::string line;
    size_t pos = 0;
    while (pos < paragraph.size()) {
      const size_t blank = std::min(paragraph.find(' ', pos), paragraph.size());
      const std::string word = paragraph.substr(pos, blank - pos);
      const std::string tried = line.empty() ? word : line + " " + word;
      // An empty line takes its word unmeasured; otherwise an overlong first word would push an
      // empty line ahead of itself.
      if (!line.empty() && dc.GetTextExtent(tried).cx > width) {
        lines.push_back(line);
        line = word;
      } else {
        line = tried;
      }
      pos = blank + 1;
    }
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::string OneLine(std::string text) {
  std::replace_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  return text;
}

bool Inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

}  // namespace

int CBarImageList::Add(CImage image) {
  m_images.push_back(std::move(image));
  return Count() - 1;
}

void CBarImageList::Draw(CDrawContext& dc, int index, int x, int y) const {
  if (index < 0 || index >= Count()) return;
  CImage& picture = const_cast<CImage&>(m_images[static_cast<size_t>(index)]);
  CDrawContext source(&picture);
  // The smaller of list size and picture size is copied unscaled, so a 16 x 16 picture in a 32 x
  // 32 list fills the top-left quarter of its place.
  const int w = std::min(m_width, picture.Width()), h = std::min(m_height, picture.Height());
  dc.AlphaBlend(x, y, w, h, &source, 0, 0, w, h, 255, true);
}

int CBarGroup::InsertItem(int position, int image, std::string text, uint32_t data, uint32_t value) {
  const int count = static_cast<int>(items.size());
  if (position < 0 || position > count) position = count;
  items.insert(items.begin() + position, CBarItem{image, std::move(text), data, value});
  return position;
}

CShortcutBar::CShortcutBar(sBarColours colours, int headerHeight)
    : m_colours(colours), m_headerHeight(std::max(1, headerHeight)) {}

// ItemRects measures with this font and DrawItems draws with it; if the two differed, wrapped text
// would no longer fit its rectangle.
CFont CShortcutBar::ItemFont() { return CFont("Arial", 11); }

void CShortcutBar::SetSize(int width, int height) {
  m_width = std::max(0, width);
  m_height = std::max(0, height);
  PlaceChild();
}

// Adding does not select: m_selected stays as it is, at first -1, until SelectGroup runs.
int CShortcutBar::AddGroup(std::string caption, const CBarImageList* small, const CBarImageList* large,
                           uint32_t flags) {
  CBarGroup group;
  group.caption = std::move(caption);
  group.smallImages = small;
  group.largeImages = large;
  group.flags = flags | (large ? 0u : CBarGroup::kSmallIcons);
  m_groups.push_back(std::move(group));
  return GroupCount() - 1;
}

// The pointer leads into m_groups, so a later AddGroup may invalidate it when the vector grows.
CBarGroup* CShortcutBar::GetGroup(int index) {
  return index >= 0 && index < GroupCount() ? &m_groups[static_cast<size_t>(index)] : nullptr;
}

const CBarGroup* CShortcutBar::GetGroup(int index) const {
  return index >= 0 && index < GroupCount() ? &m_groups[static_cast<size_t>(index)] : nullptr;
}

void CShortcutBar::SetGroupId(int index, int32_t id) {
  if (CBarGroup* group = GetGroup(index)) group->id = id;
}

uint32_t CShortcutBar::GetItemData(int group, int item) const {
  const CBarGroup* g = GetGroup(group);
  if (!g || item < 0 || item >= static_cast<int>(g->items.size())) return 0;
  return g->items[static_cast<size_t>(item)].data;
}

// Runs from SetSize and SelectGroup, so a child assigned to a group in between is placed only at
// the next of these calls.
void CShortcutBar::PlaceChild() {
  for (int i = 0; i < GroupCount(); ++i) {
    CBarGroup& group = m_groups[static_cast<size_t>(i)];
    if (!group.child) continue;
    if (i == m_selected) group.child->Place(ItemArea());
    group.child->Show(i == m_selected);
  }
}

void CShortcutBar::SelectGroup(int index) {
  CBarGroup* group = GetGroup(index);
  if (!group) return;
  // m_selected must change before PlaceChild, which computes the item area from it. Selecting the
  // current group again is not skipped: it scrolls back and reports once more.
  m_selected = index;
  group->firstVisible = 0;
  PlaceChild();
  if (m_owner) {
    m_owner->GroupSelected(index);
    m_owner->Redraw();
  }
}

void CShortcutBar::SelectItem(int group, int item) {
  if (m_groups.empty()) return;
  group = std::clamp(group, 0, GroupCount() - 1);
  SelectGroup(group);
  // Fetched after SelectGroup, because the owner's callback in there might add groups and leave an
  // earlier reference dangling.
  CBarGroup& g = m_groups[static_cast<size_t>(group)];
  // A group in which nothing was selected yet still holds -1 here, so it falls into the next
  // branch and ends up with item 0, even if it does not allow selection.
  if (item == -1) item = g.selectedItem;
  if (item < 0 || item >= static_cast<int>(g.items.size())) {
    g.selectedItem = 0;
    if (m_owner) m_owner->ItemSelected(group, 0);
  } else if (g.AllowsSelection()) {
    g.selectedItem = item;
    if (m_owner) m_owner->ItemSelected(group, item);
  } else {
    return;
  }
  if (m_owner) m_owner->Redraw();
}

int CShortcutBar::GetSelectedItem() const {
  const CBarGroup* group = GetGroup(m_selected);
  return group ? group->selectedItem : -1;
}

void CShortcutBar::SetSmallIcons(bool small, int group) {
  auto apply = [small](CBarGroup& g) {
    if (small)
      g.flags |= CBarGroup::kSmallIcons;
    else
      g.flags &= ~CBarGroup::kSmallIcons;
  };
  if (CBarGroup* g = GetGroup(group))
    apply(*g);
  else
    for (CBarGroup& each : m_groups) apply(each);
  if (m_owner) m_owner->Redraw();
}

bool CShortcutBar::HasSmallIcons(int group) const {
  const CBarGroup* g = GetGroup(group == -1 ? m_selected : group);
  if (!g) return true;
  // Large icons need large pictures: a group without them always shows small ones.
  return (g->flags & CBarGroup::kSmallIcons) != 0 || !g->largeImages;
}

// Groups must exist and carry distinct ids before this runs: the keys are built from the ids,
// which default to 0, so groups sharing one would also share their stored flags and item.
bool CShortcutBar::LoadState(ISettingsProvider& provider) {
  int32_t version = 0;
  if (!provider.ReadInt("SC:Version", version) || version != 2) {
    provider.DeleteKeyTree(provider.GetKeyPath());
    return false;
  }
  int32_t selectedId = 0;
  // The first group stands in when the stored id is missing or matches no group.
  int selected = m_groups.empty() ? -1 : 0;
  if (provider.ReadLong("SC:Group Data", selectedId)) {
    for (int i = 0; i < GroupCount(); ++i)
      if (m_groups[static_cast<size_t>(i)].id == selectedId) {
        selected = i;
        break;
      }
  }
  for (CBarGroup& group : m_groups) {
    int32_t flags = 0, item = 0;
    // Both values have to be read, or the group keeps its flags and item unchanged.
    if (!provider.ReadLong(FlagName(group.id), flags) || !provider.ReadInt(ItemName(group.id), item)) continue;
    // The stored flags replace the whole set given to AddGroup, not just the icon size; small
    // icons are then forced again where large pictures are lacking.
    group.flags = static_cast<uint32_t>(flags);
    if (!group.largeImages) group.flags |= CBarGroup::kSmallIcons;
    // Taken without a range check, so the index may lie past the items; SelectItem with -1 puts
    // such a value back to 0.
    group.selectedItem = item;
  }
  // Selecting comes last because the restored flags of the first group decide whether headers take
  // room from the child window's area. The owner hears of the group here, not of an item.
  if (selected >= 0) SelectGroup(selected);
  return true;
}

void CShortcutBar::SaveState(ISettingsProvider& provider) const {
  provider.WriteInt("SC:Version", 2);
  if (const CBarGroup* group = GetGroup(m_selected)) provider.WriteLong("SC:Group Data", group->id);
  for (const CBarGroup& group : m_groups) {
    provider.WriteLong(FlagName(group.id), static_cast<int32_t>(group.flags));
    provider.WriteInt(ItemName(group.id), group.selectedItem);
  }
}

bool CShortcutBar::HeadersShown() const {
  return !m_groups.empty() && !(m_groups.front().flags & CBarGroup::kNoHeaders);
}

// The bottom stack is counted from the lower edge. With a height of 400, headers of 20, four
// groups and group 1 selected, headers 0 and 1 lie at 0-20 and 20-40; header 2 has below = 2 and
// lies at 360-380, header 3 at 380-400.
RECT CShortcutBar::HeaderRect(int group) const {
  if (!HeadersShown() || group < 0 || group >= GroupCount()) return {};
  const int selected = std::max(m_selected, 0);
  if (group <= selected) return {0, group * m_headerHeight, m_width, (group + 1) * m_headerHeight};
  const int below = GroupCount() - group;  // this header and those after it, at the bottom
  return {0, m_height - below * m_headerHeight, m_width, m_height - (below - 1) * m_headerHeight};
}

RECT CShortcutBar::ItemArea() const {
  if (!HeadersShown()) return {0, 0, m_width, m_height};
  const int selected = std::max(m_selected, 0);
  const int top = (selected + 1) * m_headerHeight;
  const int bottom = m_height - (GroupCount() - 1 - selected) * m_headerHeight;
  // In the example of HeaderRect the area runs from 40 to 360. In a bar too low for its headers,
  // bottom falls above top, and the maximum makes the area empty rather than inverted.
  return {0, top, m_width, std::max(top, bottom)};
}

SIZE CShortcutBar::ItemSize(const CBarGroup& group, const CBarItem& item, CDrawContext& dc) const {
  // The icon size comes from the selected group, not from the parameter, so group must be the
  // selected one; dc must already hold ItemFont.
  const bool small = HasSmallIcons(-1);
  const CBarImageList* images = small ? group.smallImages : group.largeImages;
  const int imageW = images ? images->Width() : 0, imageH = images ? images->Height() : 0;
  const int lineH = dc.GetTextMetrics().height;
  if (small) {
    const SIZE text = item.text.empty() ? SIZE{} : dc.GetTextExtent(OneLine(item.text));
    return {imageW + kSmallTextGap + text.cx, std::max(imageH, std::max(text.cy, item.text.empty() ? 0 : lineH))};
  }
  const std::vector<std::string> lines = WrapWords(dc, item.text, m_width - 2 * kItemInset);
  int textW = 0;
  for (const std::string& line : lines) textW = std::max(textW, dc.GetTextExtent(line).cx);
  // WrapWords gives one line even for empty text, hence the test. A picture 32 high and two lines
  // of 14 make 32 + 3 + 28 + 8 = 71.
  const int textH = item.text.empty() ? 0 : static_cast<int>(lines.size()) * lineH;
  return {std::max(textW, imageW), imageH + kImageTextGap + textH + kLargeExtra};
}

std::vector<RECT> CShortcutBar::ItemRects() const {
  std::vector<RECT> rects;
  const CBarGroup* group = GetGroup(m_selected);
  if (!group || group->child) return rects;
  CImage scratch(1, 1);
  CDrawContext dc(&scratch);
  dc.SelectFont(ItemFont());
  const RECT area = ItemArea();
  const int gap = HasSmallIcons(-1) ? kSmallGap : kLargeGap;
  // The items start just inside the area, shifted up by those scrolled out of view.
  int y = area.top + 2;
  for (size_t i = 0; i < group->items.size(); ++i) {
    const SIZE size = ItemSize(*group, group->items[i], dc);
    rects.push_back({kItemInset, y, m_width - kItemInset, y + size.cy});
    y += size.cy + gap;
  }
  const int first = std::clamp(group->firstVisible, 0, static_cast<int>(rects.size()));
  if (first > 0 && first < static_cast<int>(rects.size())) {
    // Moves all items so that the first visible one takes the top place. With an area top of 40,
    // heights of 71 and a gap of 8, the tops are 42, 121 and 200; firstVisible = 1 gives a shift
    // of 79 and tops of -37, 42 and 121.
    const int shift = rects[static_cast<size_t>(first)].top - rects.front().top;
    for (RECT& r : rects) {
      r.top -= shift;
      r.bottom -= shift;
    }
  }
  return rects;
}

bool CShortcutBar::CanScrollUp() const {
  const CBarGroup* group = GetGroup(m_selected);
  return group && !group->child && group->firstVisible > 0;
}

bool CShortcutBar::CanScrollDown() const {
  const std::vector<RECT> rects = ItemRects();
  // The rectangles are already shifted, so scrolling down ends once the last item's bottom fits in
  // the area.
  return !rects.empty() && rects.back().bottom > ItemArea().bottom;
}

RECT CShortcutBar::ScrollUpRect() const {
  const RECT area = ItemArea();
  const int right = area.right - kArrowMargin;
  return {right - kScrollArrowSize, area.top + kArrowMargin, right, area.top + kArrowMargin + kScrollArrowSize};
}

RECT CShortcutBar::ScrollDownRect() const {
  const RECT area = ItemArea();
  const int right = area.right - kArrowMargin;
  return {right - kScrollArrowSize, area.bottom - kArrowMargin - kScrollArrowSize, right, area.bottom - kArrowMargin};
}

bool CShortcutBar::Scroll(bool up) {
  CBarGroup* group = GetGroup(m_selected);
  if (!group || (up ? !CanScrollUp() : !CanScrollDown())) return false;
  group->firstVisible += up ? -1 : 1;
  if (m_owner) m_owner->Redraw();
  return true;
}

CShortcutBar::sHit CShortcutBar::HitTest(int x, int y) const {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return {};
  // Arrows are tested first because they are drawn over the items.
  if (CanScrollUp() && Inside(ScrollUpRect(), x, y)) return {sHit::kScrollUp, -1};
  if (CanScrollDown() && Inside(ScrollDownRect(), x, y)) return {sHit::kScrollDown, -1};
  // Headers come before items, since items scrolled out of view keep rectangles that may lie under
  // a header. Hidden headers have empty rectangles and match nothing.
  for (int i = 0; i < GroupCount(); ++i)
    if (Inside(HeaderRect(i), x, y)) return {sHit::kHeader, i};
  const RECT area = ItemArea();
  if (!Inside(area, x, y)) return {};
  const std::vector<RECT> rects = ItemRects();
  for (size_t i = 0; i < rects.size(); ++i)
    if (Inside(rects[i], x, y)) return {sHit::kItem, static_cast<int>(i)};
  return {};
}

bool CShortcutBar::TrackMouse(int x, int y) {
  sHit hit = HitTest(x, y);
  if (hit.kind == sHit::kScrollUp || hit.kind == sHit::kScrollDown) hit = {};
  // Kind and index are both compared, so moving from one item to the next is a change. The owner
  // is not called; redrawing on true is up to the caller.
  if (hit == m_hover) return false;
  m_hover = hit;
  return true;
}

bool CShortcutBar::MouseLeft() {
  if (m_hover.kind == sHit::kNothing) return false;
  m_hover = {};
  return true;
}

void CShortcutBar::SetPushed(sHit::EKind arrow) { m_pushed = arrow; }

void CShortcutBar::Click(int x, int y) {
  const sHit hit = HitTest(x, y);
  switch (hit.kind) {
    case sHit::kHeader:
      // Without the test, a click on the current header would scroll its items back to the start.
      if (hit.index != m_selected) SelectGroup(hit.index);
      break;
    case sHit::kItem:
      SelectItem(m_selected, hit.index);
      break;
    case sHit::kScrollUp:
    case sHit::kScrollDown:
      Scroll(hit.kind == sHit::kScrollUp);
      break;
    case sHit::kNothing:
      break;
  }
}

void CShortcutBar::Frame3D(CDrawContext& dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight) const {
  if (r.IsEmpty()) return;
  dc.SelectPen(CPen(PS_SOLID, 1, topLeft));
  dc.MoveTo(r.left, r.bottom - 1);
  dc.LineTo(r.left, r.top);
  dc.LineTo(r.right - 1, r.top);
  dc.SelectPen(CPen(PS_SOLID, 1, bottomRight));
  dc.LineTo(r.right - 1, r.bottom - 1);
  dc.LineTo(r.left - 1, r.bottom - 1);
}

void CShortcutBar::DrawHeader(CDrawContext& dc, int index) const {
  const RECT r = HeaderRect(index);
  if (r.IsEmpty()) return;
  const bool hot = m_hover.kind == sHit::kHeader && m_hover.index == index;
  dc.FillRect(r, CBrush(m_colours.face));
  Frame3D(dc, r, m_colours.highlight, m_colours.darkShadow);
  Frame3D(dc, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, hot ? m_colours.highlight : m_colours.light,
          m_colours.shadow);
  RECT text = r;
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(m_colours.headerText);
  dc.DrawText(OneLine(m_groups[static_cast<size_t>(index)].caption), text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void CShortcutBar::DrawArrow(CDrawContext& dc, const RECT& r, bool up, bool pushed) const {
  dc.FillRect(r, CBrush(m_colours.face));
  if (pushed)
    Frame3D(dc, r, m_colours.shadow, m_colours.highlight);
  else
    Frame3D(dc, r, m_colours.highlight, m_colours.darkShadow);
  // A pushed arrow's triangle moves one pixel right and down: in a rectangle from 80 to 96 across,
  // the centre goes from 88 to 89.
  const int offset = pushed ? 1 : 0;
  const int cx = (r.left + r.right) / 2 + offset, cy = (r.top + r.bottom) / 2 + offset;
  const std::array<POINT, 3> triangle = up ? std::array<POINT, 3>{{{cx - 4, cy + 2}, {cx + 4, cy + 2}, {cx, cy - 2}}}
                                            : std::array<POINT, 3>{{{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 2}}};
  dc.SelectPen(CPen(PS_SOLID, 1, m_colours.headerText));
  dc.SelectBrush(CBrush(m_colours.headerText));
  dc.Polygon(triangle);
}

void CShortcutBar::DrawItems(CDrawContext& dc) const {
  const RECT area = ItemArea();
  if (area.IsEmpty()) return;
  dc.FillRect(area, CBrush(m_colours.background));
  const CBarGroup* group = GetGroup(m_selected);
  if (!group || group->child) return;
  const int saved = dc.SaveDC();
  // The headers are already drawn; without the clip, items half scrolled out or a large background
  // picture would paint over them.
  dc.IntersectClipRect(area);
  const std::vector<RECT> rects = ItemRects();
  if (group->background.Width() > 0) {
    // The picture lies behind the items, from the area's top-left corner.
    CImage& picture = const_cast<CImage&>(group->background);
    CDrawContext source(&picture);
    dc.AlphaBlend(area.left, area.top, picture.Width(), picture.Height(), &source, 0, 0, picture.Width(),
                  picture.Height(), 255, true);
  }
  const bool small = HasSmallIcons(-1);
  const CBarImageList* images = small ? group->smallImages : group->largeImages;
  const int imageW = images ? images->Width() : 0, imageH = images ? images->Height() : 0;
  dc.SelectFont(ItemFont());
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(m_colours.text);
  const int lineH = dc.GetTextMetrics().height;
  for (size_t i = 0; i < rects.size(); ++i) {
    const RECT& r = rects[i];
    if (r.bottom <= area.top || r.top >= area.bottom) continue;
    const CBarItem& item = group->items[i];
    if (small) {
      const int imageY = r.top + (r.Height() - imageH) / 2;
      if (images) images->Draw(dc, item.image, r.left + kSmallImageLeft, imageY);
      RECT text{r.left + kSmallImageLeft + imageW + kSmallTextGap, r.top, r.right, r.bottom};
      dc.DrawText(OneLine(item.text), text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    } else {
      if (images) images->Draw(dc, item.image, r.left + (r.Width() - imageW) / 2, r.top);
      int y = r.top + imageH + kImageTextGap;
      // The width equals the one ItemSize wraps to, m_width less both insets, so the lines break
      // where they were measured.
      for (const std::string& line : WrapWords(dc, item.text, r.Width())) {
        RECT text{r.left, y, r.right, y + lineH};
        dc.DrawText(line, text, DT_CENTER | DT_TOP | DT_SINGLELINE);
        y += lineH;
      }
    }
    const RECT frame{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
    // A group with just kSelectable keeps a selection but shows no frame for it.
    const bool selected = static_cast<int>(i) == group->selectedItem && (group->flags & CBarGroup::kSelectFramed);
    const bool hot = m_hover.kind == sHit::kItem && m_hover.index == static_cast<int>(i);
    if (selected)
      Frame3D(dc, frame, m_colours.darkShadow, m_colours.highlight);
    else if (hot)
      Frame3D(dc, frame, m_colours.highlight, m_colours.darkShadow);
  }
  // Drawn last so that the arrows lie over the items, still within the clip.
  if (CanScrollUp()) DrawArrow(dc, ScrollUpRect(), true, m_pushed == sHit::kScrollUp);
  if (CanScrollDown()) DrawArrow(dc, ScrollDownRect(), false, m_pushed == sHit::kScrollDown);
  dc.RestoreDC(saved);
}

// Positions come from the size given to SetSize, not from the image, so the two have to match.
void CShortcutBar::Draw(CImage& image) const {
  CDrawContext dc(&image);
  dc.FillRect({0, 0, image.Width(), image.Height()}, CBrush(m_colours.background));
  for (int i = 0; i < GroupCount(); ++i) DrawHeader(dc, i);
  DrawItems(dc);
}

}  // namespace Vyk::Dialogs
