/*
 * Carries a dialog's rectangle, pane sizes and shortcut bar state between the window and the
 * user's settings key. RestoreWindow loads into the members, corrects the rectangle and moves the
 * window; SaveWindow refreshes the members from the window and the panes' nodes, then saves them.
 * The members are the shared state: whatever a load or a measurement can't supply keeps its
 * earlier value and is written back by the next save. Loaded pane sizes are not applied here but
 * wait in the list that GetPane hands out, where the split nodes must also be set before
 * SaveWindow can measure them.
 */
#include "DialogSettings.h"

#include <cstdio>

#include "DialogPlacement.h"
#include "RecordLayout.h"
#include "ShortcutBar.h"
#include "SplitNode.h"
#include "VYKRegistry.h"

namespace Vyk::Dialogs {

namespace {

constexpr auto kRectLayout = Record::Layout<RECT>(16, Record::Field(&RECT::left, 0), Record::Field(&RECT::top, 4),
                                                  Record::Field(&RECT::right, 8), Record::Field(&RECT::bottom, 12));
static_assert(kRectLayout.Covers());

// The node pointer is left out of the record: it belongs to the running dialog and means nothing
// in storage.
constexpr auto kPaneLayout =
    Record::Layout<sPaneSettings>(8, Record::Field(&sPaneSettings::width, 0), Record::Field(&sPaneSettings::height, 4));
static_assert(kPaneLayout.Covers());

std::string PaneName(int index) {
  char name[16];
  std::snprintf(name, sizeof name, "Pane%02d", index);
  return name;
}

// A binary value of exactly the layout's size.
template <class R, class L>
bool ReadRecord(CVYKRegistry& provider, std::string_view name, const L& layout, R& record) {
  // Sized for the larger of the two layouts, the 16-byte rectangle; a longer record would need a
  // bigger buffer here and in WriteRecord.
  uint8_t bytes[16] = {};
  uint32_t size = sizeof bytes;
  if (!provider.ReadBinary(name, bytes, size) || size != static_cast<uint32_t>(layout.Size())) return false;
  layout.Read(bytes, record);
  return true;
}

template <class R, class L>
bool WriteRecord(CVYKRegistry& provider, std::string_view name, const L& layout, const R& record) {
  uint8_t bytes[16] = {};
  layout.Write(bytes, record);
  return provider.WriteBinary(name, bytes, static_cast<uint32_t>(layout.Size()));
}

// Window coordinates and sizes the window system can take (16 bits); a stored value beyond them
// was not written by a dialog and is not applied.
constexpr int32_t kMaxCoordinate = 32767;

// The range is tested before the emptiness, and it also keeps widths and heights within 65534, so
// that later differences can't overflow.
bool Plausible(const RECT& r) {
  auto inRange = [](int32_t v) { return v >= -kMaxCoordinate && v <= kMaxCoordinate; };
  return inRange(r.left) && inRange(r.top) && inRange(r.right) && inRange(r.bottom) && !r.IsEmpty();
}

// Zero is allowed, because a pane that was never measured is saved as 0 x 0.
bool Plausible(const sPaneSettings& pane) {
  return pane.width >= 0 && pane.width <= kMaxCoordinate && pane.height >= 0 && pane.height <= kMaxCoordinate;
}

}  // namespace

RECT MoveOntoScreen(const RECT& rect, const RECT& screen) {
  // The sScreenRect arguments select the overload of the enclosing namespace, which is found
  // through their type; with RECT arguments this would call itself.
  const sScreenRect moved = MoveOntoScreen(sScreenRect{rect.left, rect.top, rect.right, rect.bottom},
                                           sScreenRect{screen.left, screen.top, screen.right, screen.bottom});
  return RECT{moved.left, moved.top, moved.right, moved.bottom};
}

CDialogSettings::CDialogSettings(int dialogId, int product, int area, std::string_view parentKey,
                                 std::string_view section)
    : m_product(product), m_area(area), m_dialogId(dialogId), m_section(section) {
  char name[32];
  std::snprintf(name, sizeof name, "Dia%d", dialogId);
  m_keyName = parentKey.empty() ? std::string(name) : std::string(parentKey) + "\\" + name;
}

sPaneSettings* CDialogSettings::GetPane(int index) {
  return index >= 0 && index < kPaneCount ? &m_panes[static_cast<size_t>(index)] : nullptr;
}

std::string CDialogSettings::SubKey(std::string_view extraKey) const {
  return extraKey.empty() ? m_keyName : m_keyName + "\\" + std::string(extraKey);
}

bool CDialogSettings::Load(unsigned parts, std::string_view extraKey, CShortcutBar* bar) {
  CVYKRegistry provider(m_section, SubKey(extraKey), m_product, m_area, HKEY_CURRENT_USER);
  int32_t version = 0;
  // The whole key goes, whichever parts were asked for, so a call for the layout alone also drops
  // the shortcut bar's values.
  if (!provider.ReadInt("Version", version) || version != 1) {
    // A layout of another version is never applied: drop it.
    provider.DeleteKeyTree(provider.GetKeyPath());
    return false;
  }
  if (parts & kPartLayout) {
    RECT rect;
    if (ReadRecord(provider, "Rect", kRectLayout, rect) && Plausible(rect)) m_rect = rect;
    for (int i = 0; i < kPaneCount; ++i) {
      sPaneSettings stored;
      if (!ReadRecord(provider, PaneName(i), kPaneLayout, stored) || !Plausible(stored)) continue;
      // Copied field by field because stored.node is null: assigning the whole struct would cut
      // the pane off from its split node.
      m_panes[static_cast<size_t>(i)].width = stored.width;
      m_panes[static_cast<size_t>(i)].height = stored.height;
    }
  }
  if ((parts & kPartShortcutBar) && bar) bar->LoadState(provider);
  return true;
}

bool CDialogSettings::Save(std::string_view extraKey, const CShortcutBar* bar) {
  CVYKRegistry provider(m_section, SubKey(extraKey), m_product, m_area, HKEY_CURRENT_USER);
  bool ok = provider.WriteInt("Version", 1);
  // The write stands left of && so that it runs even after an earlier failure. The bar's saving
  // does not count in the result.
  ok = WriteRecord(provider, "Rect", kRectLayout, m_rect) && ok;
  for (int i = 0; i < kPaneCount; ++i)
    ok = WriteRecord(provider, PaneName(i), kPaneLayout, m_panes[static_cast<size_t>(i)]) && ok;
  if (bar) bar->SaveState(provider);
  return ok;
}

void CDialogSettings::RestoreWindow(IDialogLayoutWindow& window, CShortcutBar* bar, std::string_view extraKey) {
  // The result is not needed: when nothing usable is stored, m_rect keeps what it held, and an
  // empty one leaves the window where it is.
  Load(kPartAll, extraKey, bar);
  RECT rect = m_rect;
  if (rect.IsEmpty()) return;
  if (!window.HasSizingBorder()) {
    // A fixed-size dialog never shrinks below its design: keep the stored position, take the
    // designed size.
    const RECT current = window.GetWindowRect();
    // If either side is too small, both are replaced: a stored 500 x 300 with a design of 400 x
    // 350 becomes 400 x 350.
    if (rect.Width() < current.Width() || rect.Height() < current.Height()) {
      rect.right = rect.left + current.Width();
      rect.bottom = rect.top + current.Height();
    }
  }
  // Comes after the size correction, since the shift lines up the far edge using the final width
  // and height.
  if (!window.IsOnAMonitor({rect.left, rect.top})) rect = MoveOntoScreen(rect, window.PrimaryScreen());
  window.MoveWindow(rect);
}

void CDialogSettings::SaveWindow(const IDialogLayoutWindow* window, const CShortcutBar* bar,
                                 std::string_view extraKey) {
  if (!window) return;
  // A minimised or maximised window keeps the earlier rectangle, which is still written with the
  // pane sizes below.
  if (!window->IsMinimisedOrMaximised()) m_rect = window->GetWindowRect();
  for (sPaneSettings& pane : m_panes) {
    const ISplitWindow* first = pane.node ? pane.node->FirstWindow() : nullptr;
    if (!first) continue;
    const auto size = first->GetSize();
    pane.width = size.cx;
    pane.height = size.cy;
  }
  Save(extraKey, bar);
}

}  // namespace Vyk::Dialogs
