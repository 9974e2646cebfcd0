/*
 * Checks how a dialog's rectangle, pane sizes and shortcut bar state are written to the registry,
 * read back and applied to a window. Two fakes stand in for the dialog and its panes, so no real
 * window is needed. Tests write through the settings class and inspect the raw bytes, or write raw
 * bytes and load them, which ties down the stored format from both sides. The fixture holds a
 * scoped registry folder, and the store's version value must match before anything in it is used.
 * The last group runs the whole path from a stored rectangle to the window move that results.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "DialogSettings.h"
#include "Registry.h"
#include "ScopedRegistryFolder.h"
#include "ShortcutBar.h"
#include "SplitNode.h"
#include "VYKRegistry.h"

using namespace Vyk;
using namespace Vyk::Dialogs;

namespace {

// Answers the layout queries from plain fields that a test sets beforehand. A move is recorded and
// does not change the rectangle, so a test can tell "not moved" from "moved to the same place".
struct CFakeDialog : IDialogLayoutWindow {
  RECT rect{100, 100, 400, 300};
  bool iconic = false;
  bool sizing = true;
  RECT screen{0, 0, 1280, 1024};
  std::optional<RECT> moved;
  RECT GetWindowRect() const override { return rect; }
  bool IsMinimisedOrMaximised() const override { return iconic; }
  bool HasSizingBorder() const override { return sizing; }
  // Right and bottom are exclusive, so a point at x = 1280 is already off the monitor.
  bool IsOnAMonitor(POINT p) const override {
    return p.x >= screen.left && p.x < screen.right && p.y >= screen.top && p.y < screen.bottom;
  }
  RECT PrimaryScreen() const override { return screen; }
  void MoveWindow(const RECT& r) override { moved = r; }
};

// Remembers a size and nothing else: Place drops the position, and showing has no effect.
struct CFakePane : ISplitWindow {
  SIZE size{};
  SIZE GetSize() const override { return size; }
  void Resize(int w, int h) override { size = {w, h}; }
  void Place(const RECT& r) override { size = {r.Width(), r.Height()}; }
  void Show(bool) override {}
};

class DialogSettingsStore : public ::testing::Test {
 protected:
  Registry::CScopedRegistryFolder folder;
  // Builds the key independently of the class under test; the values live in a "Settings" key
  // below the dialog's own.
  static std::string Path(const std::string& subKey) {
    return BuildKeyPath("Melvo", subKey, kProductMelvo, kAreaDisplays) + "\\Settings";
  }
  // Gives the raw stored bytes, or an empty vector when the value cannot be read, which is how a
  // test checks that a value is absent. Values longer than 64 bytes do not fit the buffer.
  static std::vector<uint8_t> Bytes(const std::string& subKey, const char* name) {
    CVYKRegistry provider("Melvo", subKey, kProductMelvo, kAreaDisplays);
    std::vector<uint8_t> bytes(64);
    uint32_t size = 64;
    if (!provider.ReadBinary(name, bytes.data(), size)) return {};
    bytes.resize(size);
    return bytes;
  }
};

// A parent name is put in front as a further key level, and the name passed to Save adds one more
// below that. Panes are numbered 0 to 8; GetPane gives null outside that range, so callers with a
// computed index have to check.
TEST_F(DialogSettingsStore, KeyNamesWithAndWithoutParent) {
  EXPECT_EQ(CDialogSettings(168, kProductMelvo, kAreaDisplays).KeyName(), "Dia168");
  EXPECT_EQ(CDialogSettings(5, kProductMelvo, kAreaDisplays, "Dia168").KeyName(), "Dia168\\Dia5");
  CDialogSettings settings(5, kProductMelvo, kAreaDisplays, "Dia168");
  EXPECT_EQ(settings.GetPane(9), nullptr);
  EXPECT_EQ(settings.GetPane(-1), nullptr);
  ASSERT_NE(settings.GetPane(8), nullptr);
  settings.Save("Extra");
  EXPECT_TRUE(Registry::KeyExists(HKEY_CURRENT_USER, Path("Dia168\\Dia5\\Extra")));
}

// The stored bytes, laid out by hand: little-endian int32 fields.
TEST_F(DialogSettingsStore, SavedValuesAreLittleEndianRecords) {
  CDialogSettings settings(168, kProductMelvo, kAreaDisplays);
  // The values differ in how many bytes they need, and one is negative, so a wrong byte order,
  // width or sign shows up: -2 is FE FF FF FF, and 300 is 0x12C, stored as 2C 01 00 00.
  settings.SetWindowRect({-2, 0x0102, 0x030405, 300});
  settings.GetPane(1)->width = 0x11223344;
  settings.GetPane(1)->height = 7;
  ASSERT_TRUE(settings.Save());
  EXPECT_EQ(Bytes("Dia168", "Rect"), (std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0xFF, 0x02, 0x01, 0, 0, 0x05, 0x04, 0x03,
                                                           0, 0x2C, 0x01, 0, 0}));
  EXPECT_EQ(Bytes("Dia168", "Pane01"), (std::vector<uint8_t>{0x44, 0x33, 0x22, 0x11, 7, 0, 0, 0}));
  // Pane 8 was never set and is still written, as zeros, while there is no value for a ninth
  // index. The number in the value's name has two digits.
  EXPECT_EQ(Bytes("Dia168", "Pane08"), std::vector<uint8_t>(8, 0));
  EXPECT_TRUE(Bytes("Dia168", "Pane09").empty());
  CVYKRegistry provider("Melvo", "Dia168", kProductMelvo, kAreaDisplays);
  int32_t version = 0;
  EXPECT_TRUE(provider.ReadInt("Version", version));
  EXPECT_EQ(version, 1);
}

TEST_F(DialogSettingsStore, LoadReadsTheRectangleAndEveryPaneThatExists) {
  {
    // The inner block ends the writer's life before the settings are loaded.
    CVYKRegistry provider("Melvo", "Dia168", kProductMelvo, kAreaDisplays);
    provider.WriteInt("Version", 1);
    const uint8_t rect[16] = {10, 0, 0, 0, 20, 0, 0, 0, 110, 0, 0, 0, 220, 0, 0, 0};
    provider.WriteBinary("Rect", rect, 16);
    const uint8_t pane[8] = {150, 0, 0, 0, 0x2C, 0x01, 0, 0};
    provider.WriteBinary("Pane02", pane, 8);
    provider.WriteBinary("Pane03", pane, 7);  // cut short: not taken
  }
  CDialogSettings settings(168, kProductMelvo, kAreaDisplays);
  // Set before loading so that the pane with the 7-byte record can be seen to keep its old value
  // and not be reset to 0.
  settings.GetPane(3)->width = 9;
  ASSERT_TRUE(settings.Load(CDialogSettings::kPartLayout));
  EXPECT_EQ(settings.WindowRect(), (RECT{10, 20, 110, 220}));
  EXPECT_EQ(settings.GetPane(2)->width, 150);
  EXPECT_EQ(settings.GetPane(2)->height, 300);
  EXPECT_EQ(settings.GetPane(3)->width, 9);
  EXPECT_EQ(settings.GetPane(0)->width, 0);

  CDialogSettings barOnly(168, kProductMelvo, kAreaDisplays);
  // The parts are loaded by choice: asking for the bar succeeds and leaves the stored rectangle
  // unread.
  ASSERT_TRUE(barOnly.Load(CDialogSettings::kPartShortcutBar));
  EXPECT_TRUE(barOnly.WindowRect().IsEmpty());
}

// A value out of range is skipped without failing the load, and one bad field discards its whole
// record. Pane 1 has a usable width of 10, but its height bytes 0, 0, 1, 0 make 65536, so the
// width stays 0 too. Pane 0 has width -1. Pane 2 shows the largest width taken: 0x7FFF, or 32767.
TEST_F(DialogSettingsStore, ValuesNoWindowCouldHaveAreNotApplied) {
  {
    CVYKRegistry provider("Melvo", "Dia168", kProductMelvo, kAreaDisplays);
    provider.WriteInt("Version", 1);
    const uint8_t rect[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 100, 0, 0, 0};  // right 0x40000000
    provider.WriteBinary("Rect", rect, 16);
    const uint8_t negative[8] = {0xFF, 0xFF, 0xFF, 0xFF, 10, 0, 0, 0};
    provider.WriteBinary("Pane00", negative, 8);
    const uint8_t huge[8] = {10, 0, 0, 0, 0, 0, 1, 0};
    provider.WriteBinary("Pane01", huge, 8);
    const uint8_t edge[8] = {0xFF, 0x7F, 0, 0, 0, 0, 0, 0};
    provider.WriteBinary("Pane02", edge, 8);
  }
  CDialogSettings settings(168, kProductMelvo, kAreaDisplays);
  ASSERT_TRUE(settings.Load(CDialogSettings::kPartLayout));
  EXPECT_TRUE(settings.WindowRect().IsEmpty());
  EXPECT_EQ(settings.GetPane(0)->width, 0);
  EXPECT_EQ(settings.GetPane(1)->width, 0);
  EXPECT_EQ(settings.GetPane(2)->width, 32767);
}

TEST_F(DialogSettingsStore, ForeignOrMissingVersionDeletesTheKeyUnread) {
  // -1 means that no version is written at all. The same key serves each pass, because the load
  // before it has deleted it.
  for (const int version : {2, 0, -1}) {
    SCOPED_TRACE(version);
    {
      CVYKRegistry provider("Melvo", "Dia7", kProductMelvo, kAreaDisplays);
      if (version >= 0) provider.WriteInt("Version", version);
      const uint8_t rect[16] = {10, 0, 0, 0, 20, 0, 0, 0, 110, 0, 0, 0, 220, 0, 0, 0};
      provider.WriteBinary("Rect", rect, 16);
    }
    CDialogSettings settings(7, kProductMelvo, kAreaDisplays);
    EXPECT_FALSE(settings.Load(CDialogSettings::kPartAll));
    EXPECT_TRUE(settings.WindowRect().IsEmpty());
    EXPECT_FALSE(Registry::KeyExists(HKEY_CURRENT_USER, Path("Dia7")));
  }
}

// Both bars get the group ids 40 and 41. The second receives no items and no selection from the
// test, yet group 1 and item 0 must be selected after loading. The rectangle saved in the same
// call has to come back as well.
TEST_F(DialogSettingsStore, ShortcutBarStateTravelsWithTheLayout) {
  CBarImageList small(16, 16);
  CShortcutBar bar(sBarColours{}, 20);
  for (int g = 0; g < 2; ++g) bar.SetGroupId(bar.AddGroup("G", &small, nullptr, 0x800), 40 + g);
  bar.GetGroup(1)->InsertItem(-1, 0, "a", 0, 0);
  bar.SelectItem(1, 0);
  CDialogSettings settings(168, kProductMelvo, kAreaDisplays);
  settings.SetWindowRect({1, 2, 3, 4});
  ASSERT_TRUE(settings.Save({}, &bar));

  CShortcutBar restored(sBarColours{}, 20);
  for (int g = 0; g < 2; ++g) restored.SetGroupId(restored.AddGroup("G", &small, nullptr, 0), 40 + g);
  CDialogSettings again(168, kProductMelvo, kAreaDisplays);
  ASSERT_TRUE(again.Load(CDialogSettings::kPartAll, {}, &restored));
  EXPECT_EQ(restored.SelectedGroup(), 1);
  EXPECT_EQ(restored.GetSelectedItem(), 0);
  EXPECT_EQ(again.WindowRect(), (RECT{1, 2, 3, 4}));
}

TEST_F(DialogSettingsStore, SaveWindowTakesPaneSizesAndKeepsTheRectangleWhileMaximised) {
  CFakePane first, second;
  first.size = {120, 80};
  // The root splits left and right, and its first side is an inner node that splits above and
  // below with the first pane on top. The root therefore supplies a width, 120, and the inner node
  // a height, 80, both from the same pane.
  SplitNode root(SplitNode::kFirstLeft, true);
  SplitNode* inner = root.AddNode(1, SplitNode::kFirstAbove, true);
  inner->SetWindow(1, &first, 10, 10);
  root.SetWindow(2, &second, 10, 10);
  CDialogSettings settings(168, kProductMelvo, kAreaDisplays);
  // The settings keep plain pointers to the nodes. The root is declared earlier and so outlives
  // them.
  settings.GetPane(0)->node = &root;
  settings.GetPane(1)->node = inner;
  CFakeDialog dialog;
  settings.SaveWindow(&dialog, nullptr);
  EXPECT_EQ(settings.WindowRect(), dialog.rect);
  EXPECT_EQ(settings.GetPane(0)->width, 120);
  EXPECT_EQ(settings.GetPane(1)->height, 80);

  dialog.rect = {0, 0, 1280, 1024};
  // From here on the window's rectangle fills the screen and must not replace the normal one. A
  // fresh settings object reads the store, which shows that the kept rectangle was also written
  // and not merely held in memory.
  dialog.iconic = true;
  settings.SaveWindow(&dialog, nullptr);
  CDialogSettings loaded(168, kProductMelvo, kAreaDisplays);
  ASSERT_TRUE(loaded.Load(CDialogSettings::kPartLayout));
  EXPECT_EQ(loaded.WindowRect(), (RECT{100, 100, 400, 300}));
  EXPECT_EQ(loaded.GetPane(0)->width, 120);
  settings.SaveWindow(nullptr, nullptr);  // no dialog: nothing
}

// An empty "moved" means that MoveWindow must not be called at all, which differs from being moved
// to the design position.
struct sRestoreCase {
  std::string name;
  RECT stored;
  bool sizing;
  std::optional<RECT> moved;
};

// Takes the registry fixture from the plain tests and adds the parameter, so each case also has
// the scoped folder.
class DialogSettingsRestore : public DialogSettingsStore, public ::testing::WithParamInterface<sRestoreCase> {};

// The dialog is designed 300 x 200 at (100, 100); the only monitor is 1280 x 1024 at 0, 0.
TEST_P(DialogSettingsRestore, PutsTheWindowWhereItWasOnAScreen) {
  const sRestoreCase& c = GetParam();
  // The case with an all-zero rectangle writes nothing, so restoring meets a store without this
  // dialog's key.
  if (!c.stored.IsEmpty() || c.stored.left != 0) {
    CDialogSettings writer(168, kProductMelvo, kAreaDisplays);
    writer.SetWindowRect(c.stored);
    writer.Save();
  }
  CFakeDialog dialog;
  dialog.sizing = c.sizing;
  CDialogSettings settings(168, kProductMelvo, kAreaDisplays);
  settings.RestoreWindow(dialog, nullptr);
  EXPECT_EQ(dialog.moved, c.moved);
}

// A window of fixed size takes the larger of the designed and stored sizes: 200 x 100 stored at
// (50, 60) grows to 300 x 200, while 400 x 300 is kept. A rectangle is shifted when its top-left
// corner is off the monitor: one 400 wide starting at x = 2000 goes to 1280 - 400 = 880, and one
// 200 high at y = 1100 goes to 1024 - 200 = 824. With the corner on the monitor it may hang over
// the edge.
INSTANTIATE_TEST_SUITE_P(
    Cases, DialogSettingsRestore,
    ::testing::Values(
        sRestoreCase{"NothingStored", {}, true, std::nullopt},
        sRestoreCase{"SizableTakesStored", {50, 60, 250, 160}, true, RECT{50, 60, 250, 160}},
        sRestoreCase{"FixedSizeKeepsDesignAtStoredPlace", {50, 60, 250, 160}, false, RECT{50, 60, 350, 260}},
        sRestoreCase{"FixedSizeLargerStoredKept", {50, 60, 450, 360}, false, RECT{50, 60, 450, 360}},
        sRestoreCase{"RightOfScreenEndsAtRightEdge", {2000, 100, 2400, 400}, true, RECT{880, 100, 1280, 400}},
        sRestoreCase{"LeftOfScreenStartsAtZero", {-900, -50, -500, 250}, true, RECT{0, 0, 400, 300}},
        sRestoreCase{"BelowScreenEndsAtBottom", {100, 1100, 500, 1300}, true, RECT{100, 824, 500, 1024}},
        sRestoreCase{"CornerOnScreenNotMoved", {1200, 1000, 1600, 1300}, true, RECT{1200, 1000, 1600, 1300}}),
    [](const ::testing::TestParamInfo<sRestoreCase>& info) { return info.param.name; });

}  // namespace
