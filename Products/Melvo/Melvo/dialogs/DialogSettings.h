#pragma once
// The remembered layout of a split dialog: its window rectangle, the sizes of its panes and the
// state of its shortcut bar, kept per user in the settings tree under
// "<program>\Dia<id>[\<extra>]\Settings" (or "<program>\<parent>\Dia<id>...") of the product and
// area given:
//
//   "Version"    int      1; any other value (or none) makes the whole key be deleted unread
//   "Rect"       binary   16 bytes: left, top, right, bottom (int32 little-endian, screen pixels)
//   "Pane%02d"   binary   8 bytes: width, height of pane 0, 1, ... (int32 little-endian)
//   "SC:..."     the shortcut bar's values (ShortcutBar.h)
//
// The dialog window is reached through IDialogLayoutWindow, so the rules are tested without a
// toolkit.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "GdiTypes.h"

namespace Vyk::Dialogs {

class SplitNode;
class CShortcutBar;

using Canvas::POINT;
using Canvas::RECT;

// One remembered pane: the split node whose first window it sizes, and that window's size.
struct sPaneSettings {
  SplitNode* node = nullptr;
  int32_t width = 0;
  int32_t height = 0;
};

// What the settings need of the dialog's window (screen coordinates).
class IDialogLayoutWindow {
 public:
  virtual ~IDialogLayoutWindow() = default;
  virtual RECT GetWindowRect() const = 0;
  virtual bool IsMinimisedOrMaximised() const = 0;
  virtual bool HasSizingBorder() const = 0;
  // Whether the point lies on any monitor.
  virtual bool IsOnAMonitor(POINT point) const = 0;
  virtual RECT PrimaryScreen() const = 0;
  // Moves and sizes the window without repainting it.
  virtual void MoveWindow(const RECT& rect) = 0;
};

// A rectangle whose top-left corner lies on no monitor, brought onto the primary screen with its
// size kept: along each axis it starts at the screen's start when it began before it, else it
// ends at the screen's far edge.
RECT MoveOntoScreen(const RECT& rect, const RECT& screen);

class CDialogSettings {
 public:
  static constexpr int kPaneCount = 9;
  static constexpr unsigned kPartLayout = 0x1;    // rectangle and panes
  static constexpr unsigned kPartShortcutBar = 0x2;
  static constexpr unsigned kPartAll = kPartLayout | kPartShortcutBar;

  // parentKey: the key name of the dialog this one belongs to (empty: none); section: the
  // program's name.
  CDialogSettings(int dialogId, int product, int area, std::string_view parentKey = {},
                  std::string_view section = "Melvo");

  // "Dia%d", or "%s\Dia%d" below a parent key.
  const std::string& KeyName() const { return m_keyName; }
  int DialogId() const { return m_dialogId; }
  const RECT& WindowRect() const { return m_rect; }
  void SetWindowRect(const RECT& rect) { m_rect = rect; }
  // Pane `index`, or null outside the list.
  sPaneSettings* GetPane(int index);

  // Reads the parts asked for; false (and the key deleted) when "Version" is missing or not 1.
  // A value of the wrong size, an empty rectangle, or coordinates and sizes beyond 16 bits are
  // passed over.
  bool Load(unsigned parts, std::string_view extraKey = {}, CShortcutBar* bar = nullptr);
  // Writes "Version", "Rect", every pane, and the bar's state when a bar is given.
  bool Save(std::string_view extraKey = {}, const CShortcutBar* bar = nullptr);

  // Loads everything and puts the window where it was: a fixed-size dialog keeps at least its
  // designed size, and a rectangle off every monitor comes back onto the primary screen.
  void RestoreWindow(IDialogLayoutWindow& window, CShortcutBar* bar, std::string_view extraKey = {});
  // Takes the window's rectangle (unless minimised or maximised) and each pane's size from the
  // first window below its node, and saves. Nothing without a window.
  void SaveWindow(const IDialogLayoutWindow* window, const CShortcutBar* bar, std::string_view extraKey = {});

 private:
  std::string SubKey(std::string_view extraKey) const;

  int m_product;
  int m_area;
  int m_dialogId;
  std::string m_section;
  std::string m_keyName;
  RECT m_rect{};
  std::array<sPaneSettings, kPaneCount> m_panes{};
};

}  // namespace Vyk::Dialogs
