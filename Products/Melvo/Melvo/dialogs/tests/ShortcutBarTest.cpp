/*
 * Exercises a shortcut bar, a stack of group headers where the selected group's items fill the
 * space between the headers above and below. The fixture's Build fills a bar with groups and
 * items, sizes it and attaches a recording owner; the tests then select, click, hover or draw, and
 * read back rectangles, reports to the owner and image pixels. Groups are addressed by index, but
 * saved state names them by identifier, so the two are kept apart. The state tests write through
 * one registry object and load through another or the same one, and check the key itself in
 * HKEY_CURRENT_USER.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Registry.h"
#include "ScopedRegistryFolder.h"
#include "ShortcutBar.h"
#include "VYKRegistry.h"

using namespace Vyk;
using namespace Vyk::Dialogs;
using Vyk::Canvas::CImage;
using Vyk::Canvas::RGB;

namespace {

// Keeps the reports in order, so that a missing report can be told from a repeated one.
struct CRecordingOwner : IShortcutBarOwner {
  std::vector<int> groups;
  std::vector<std::pair<int, int>> items;
  int redraws = 0;
  void GroupSelected(int group) override { groups.push_back(group); }
  void ItemSelected(int group, int item) override { items.emplace_back(group, item); }
  void Redraw() override { ++redraws; }
};

CImage Solid(int w, int h, uint32_t argb) {
  CImage image(w, h);
  image.Clear(argb);
  return image;
}

// Three groups of three items, 20-pixel headers, a 120 x 300 bar.
class ShortcutBarFixture : public ::testing::Test {
 protected:
  // Item i of group g carries the data 10 * g + i and picture i % 2, so items 0 and 2 are red and
  // item 1 is blue. The groups have no large pictures, which makes them use small icons whatever
  // flags are passed.
  void Build(uint32_t flags) {
    small.Add(Solid(16, 16, 0xFFFF0000));
    small.Add(Solid(16, 16, 0xFF0000FF));
    for (int g = 0; g < 3; ++g) {
      const int index = bar.AddGroup("Group " + std::to_string(g), &small, nullptr, flags);
      // Identifiers start at 100, so a test that mixes up identifier and index fails instead of
      // passing by chance.
      bar.SetGroupId(index, 100 + g);
      for (int i = 0; i < 3; ++i)
        bar.GetGroup(index)->InsertItem(99, i % 2, "Item " + std::to_string(i), 10 * g + i, 0);
    }
    bar.SetSize(120, 300);
    // The owner is attached last, so nothing that happens while the bar is built ends up in the
    // records.
    bar.SetOwner(&owner);
  }

  // Declared before the bar, whose groups are given its address, so that it is destroyed after the
  // bar.
  CBarImageList small{16, 16};
  CShortcutBar bar{sBarColours{}, 20};
  CRecordingOwner owner;
};

struct sSelectCase {
  std::string name;
  uint32_t flags;
  int group, item;
  int selectedBefore;                  // the group's selected item before the call
  std::vector<std::pair<int, int>> reports;
  int selectedAfter;
  int groupAfter;
};

class ShortcutBarSelect : public ShortcutBarFixture, public ::testing::WithParamInterface<sSelectCase> {};

TEST_P(ShortcutBarSelect, ReportsAnItemOnlyWhenTheGroupAllowsSelection) {
  const sSelectCase& c = GetParam();
  Build(c.flags);
  // The field is written directly, which sets the starting state without a report to the owner.
  for (int g = 0; g < 3; ++g) bar.GetGroup(g)->selectedItem = c.selectedBefore;
  bar.SelectItem(c.group, c.item);
  EXPECT_EQ(owner.items, c.reports);
  EXPECT_EQ(bar.SelectedGroup(), c.groupAfter);
  // One group report is expected per call, including the case where no item is taken.
  EXPECT_EQ(owner.groups, std::vector<int>{c.groupAfter});
  EXPECT_EQ(bar.GetSelectedItem(), c.selectedAfter);
}

// The group index is clamped to 0..2, so 9 becomes 2 and -4 becomes 0. Item -1 stands for the
// group's own selected item. If the index is still outside the list, it becomes 0 and is reported
// even with flags 0: item 7 of three gives {1, 0}. A valid item is taken only when 0x100 or 0x800
// is set, which is why the first case reports nothing and leaves -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShortcutBarSelect,
    ::testing::Values(
        sSelectCase{"NoSelectionBitsChangeGroupOnly", 0, 1, 2, -1, {}, -1, 1},
        sSelectCase{"FramedBitTakesItem", 0x100, 1, 2, -1, {{1, 2}}, 2, 1},
        sSelectCase{"SelectableBitTakesItem", 0x800, 2, 1, -1, {{2, 1}}, 1, 2},
        sSelectCase{"MinusOneMeansGroupsSelectedItem", 0x800, 0, -1, 2, {{0, 2}}, 2, 0},
        sSelectCase{"ItemOutsideListResetsToZero", 0, 1, 7, 2, {{1, 0}}, 0, 1},
        sSelectCase{"MinusOneWithNoneSelectedResetsToZero", 0x100, 1, -1, -1, {{1, 0}}, 0, 1},
        sSelectCase{"GroupClampedToLast", 0x800, 9, 1, -1, {{2, 1}}, 1, 2},
        sSelectCase{"GroupClampedToFirst", 0x800, -4, 1, -1, {{0, 1}}, 1, 0}),
    [](const ::testing::TestParamInfo<sSelectCase>& info) { return info.param.name; });

TEST(ShortcutBar, IndicesOutsideTheListsGiveNoneZeroOrMinusOne) {
  CShortcutBar bar(sBarColours{}, 20);
  CRecordingOwner owner;
  bar.SetOwner(&owner);
  EXPECT_EQ(bar.GetSelectedItem(), -1);
  EXPECT_TRUE(bar.HasSmallIcons(-1));
  bar.SelectItem(0, 0);  // no groups: nothing at all
  EXPECT_TRUE(owner.groups.empty());
  CBarImageList large(32, 32);
  const int g = bar.AddGroup("A", nullptr, &large, 0);
  EXPECT_EQ(bar.GetGroup(1), nullptr);
  EXPECT_EQ(bar.GetGroup(-1), nullptr);
  EXPECT_EQ(bar.GetItemData(g, 0), 0u);
  CBarGroup* group = bar.GetGroup(g);
  // A position past the end or -1 appends, and the return value is the index really used. "b" goes
  // to 0 of the empty list, "a" is put before it, and "c" lands at 2, so the data reads 1, 2, 3 in
  // list order.
  EXPECT_EQ(group->InsertItem(5, 0, "b", 2, 0), 0);
  EXPECT_EQ(group->InsertItem(0, 0, "a", 1, 0), 0);
  EXPECT_EQ(group->InsertItem(-1, 0, "c", 3, 0), 2);
  EXPECT_EQ(bar.GetItemData(g, 0), 1u);
  EXPECT_EQ(bar.GetItemData(g, 2), 3u);
  // Data 0 also answers for a missing item or group, so a caller can't tell that from an item
  // whose data is 0.
  EXPECT_EQ(bar.GetItemData(g, 3), 0u);
  EXPECT_EQ(bar.GetItemData(4, 0), 0u);
  EXPECT_EQ(group->selectedItem, -1);
}

TEST(ShortcutBar, SmallIconsPerGroupOrForAll) {
  CShortcutBar bar(sBarColours{}, 20);
  CBarImageList large(32, 32), small(16, 16);
  bar.AddGroup("no large pictures", &small, nullptr, 0);
  bar.AddGroup("large", &small, &large, 0);
  bar.AddGroup("large too", &small, &large, 0);
  // Without large pictures AddGroup sets bit 0x1, the small-icon flag, although 0 was passed.
  EXPECT_EQ(bar.GetGroup(0)->flags & 1u, 1u);
  EXPECT_FALSE(bar.HasSmallIcons(1));
  bar.SetSmallIcons(true, 1);
  EXPECT_TRUE(bar.HasSmallIcons(1));
  EXPECT_FALSE(bar.HasSmallIcons(2));
  // An index outside the list, 7 or -1 here, changes all groups. In HasSmallIcons, by contrast, -1
  // asks about the selected group, so group 2 is selected before the last check.
  bar.SetSmallIcons(true, 7);
  EXPECT_TRUE(bar.HasSmallIcons(2));
  bar.SetSmallIcons(false, -1);
  EXPECT_FALSE(bar.HasSmallIcons(1));
  EXPECT_FALSE(bar.HasSmallIcons(2));
  bar.SelectGroup(2);
  EXPECT_FALSE(bar.HasSmallIcons(-1));
}

// With group 1 selected, headers 0 and 1 take 0..40 and header 2 takes the last 20 of 300 pixels,
// leaving 40..280 for items. Items are inset by 5 pixels at the sides and start 2 below the area's
// top. Once the click selects group 2, all three headers are at the top and the area starts at 3 *
// 20 = 60.
TEST_F(ShortcutBarFixture, HeadersOfSelectedAndEarlierGroupsAtTopOthersAtBottom) {
  Build(0);
  bar.SelectGroup(1);
  EXPECT_EQ(bar.HeaderRect(0), (RECT{0, 0, 120, 20}));
  EXPECT_EQ(bar.HeaderRect(1), (RECT{0, 20, 120, 40}));
  EXPECT_EQ(bar.HeaderRect(2), (RECT{0, 280, 120, 300}));
  EXPECT_EQ(bar.ItemArea(), (RECT{0, 40, 120, 280}));
  const std::vector<RECT> rects = bar.ItemRects();
  ASSERT_EQ(rects.size(), 3u);
  EXPECT_EQ(rects[0].left, 5);
  EXPECT_EQ(rects[0].right, 115);
  EXPECT_EQ(rects[0].top, 42);
  EXPECT_EQ(rects[1].top, rects[0].bottom + 10);  // small icons: 10 more pixels after each
  EXPECT_GE(rects[0].Height(), 16);
  EXPECT_EQ(bar.HitTest(60, 290), (CShortcutBar::sHit{CShortcutBar::sHit::kHeader, 2}));
  EXPECT_EQ(bar.HitTest(60, rects[1].top + 1), (CShortcutBar::sHit{CShortcutBar::sHit::kItem, 1}));
  bar.Click(60, 290);
  EXPECT_EQ(bar.SelectedGroup(), 2);
  EXPECT_EQ(bar.ItemArea(), (RECT{0, 60, 120, 300}));
}

// With group 2 selected, three headers would otherwise take the top 60 pixels; without them the
// items get the whole bar.
TEST_F(ShortcutBarFixture, FirstGroupsNoHeaderBitHidesAllHeaders) {
  Build(0x200);
  bar.SelectGroup(2);
  EXPECT_TRUE(bar.HeaderRect(0).IsEmpty());
  EXPECT_TRUE(bar.HeaderRect(2).IsEmpty());
  EXPECT_EQ(bar.ItemArea(), (RECT{0, 0, 120, 300}));
}

// Group 0 ends up with 3 + 20 = 23 items. Each needs at least 16 + 10 = 26 pixels, so 598 or more,
// while the area from 20 to 260 has only 240.
TEST_F(ShortcutBarFixture, ItemsOverflowingTheAreaScrollOneAtATime) {
  Build(0);
  for (int i = 0; i < 20; ++i) bar.GetGroup(0)->InsertItem(-1, 0, "more", 0, 0);
  bar.SelectGroup(0);
  EXPECT_FALSE(bar.CanScrollUp());
  ASSERT_TRUE(bar.CanScrollDown());
  const int secondTop = bar.ItemRects()[1].top;
  const RECT down = bar.ScrollDownRect();
  bar.Click(down.left + 2, down.top + 2);
  // ItemRects keeps an entry for an item scrolled out of view, so index 1 is still the second
  // item. It now stands where the first one was, 2 pixels below the area's top.
  EXPECT_EQ(bar.ItemRects()[1].top, bar.ItemArea().top + 2);
  EXPECT_LT(bar.ItemRects()[1].top, secondTop);
  EXPECT_TRUE(bar.CanScrollUp());
  bar.SelectGroup(1);
  bar.SelectGroup(0);  // selecting scrolls back to the start
  EXPECT_FALSE(bar.CanScrollUp());
}

// The registry key the bar's state is kept under in these tests.
class ShortcutBarState : public ShortcutBarFixture {
 protected:
  Registry::CScopedRegistryFolder folder;
  static constexpr const char* kSection = "MelvoTest";
  static constexpr const char* kSubKey = "Dia168";
  // Has to name the same key the CVYKRegistry objects write to, or the existence checks would look
  // in the wrong place.
  std::string Path() const { return BuildKeyPath(kSection, kSubKey, kProductMelvo, kAreaNone) + "\\Settings"; }
};

TEST_F(ShortcutBarState, ForeignOrMissingVersionDeletesTheKey) {
  Build(0x100);
  // Version 2 is the one accepted. The value -1 means that no version is written at all, which is
  // refused in the same way.
  for (const int version : {1, 3, -1}) {
    SCOPED_TRACE(version);
    {
      CVYKRegistry provider(kSection, kSubKey, kProductMelvo, kAreaNone);
      if (version >= 0) provider.WriteInt("SC:Version", version);
      provider.WriteLong("SC:Group Data", 101);
    }
    // Proves that the key exists at this path before the load; otherwise the check for its
    // deletion could pass on a path that was never written.
    ASSERT_TRUE(Registry::KeyExists(HKEY_CURRENT_USER, Path()));
    CVYKRegistry provider(kSection, kSubKey, kProductMelvo, kAreaNone);
    EXPECT_FALSE(bar.LoadState(provider));
    EXPECT_FALSE(Registry::KeyExists(HKEY_CURRENT_USER, Path()));
  }
  // Build selects no group, and the refused loads leave it that way.
  EXPECT_EQ(bar.SelectedGroup(), -1);
}

TEST_F(ShortcutBarState, SavedStateComesBackAndAGroupNeedsBothValues) {
  Build(0x100);
  bar.SelectItem(1, 2);
  // Clears bit 0x1 in the flags of group 2, so the value saved for it is 0x100 + 0x800 = 0x900.
  bar.SetSmallIcons(false, 2);
  bar.GetGroup(2)->flags |= 0x800;
  bar.GetGroup(2)->selectedItem = 1;
  {
    CVYKRegistry provider(kSection, kSubKey, kProductMelvo, kAreaNone);
    bar.SaveState(provider);
    provider.DeleteValue("SC:Group 100 Item");  // group 0 loses one of its two values
    int32_t version = 0, data = 0, flags = 0;
    EXPECT_TRUE(provider.ReadInt("SC:Version", version));
    EXPECT_EQ(version, 2);
    EXPECT_TRUE(provider.ReadLong("SC:Group Data", data));
    // The selected group is stored by its identifier, 100 + 1, not by its index 1.
    EXPECT_EQ(data, 101);
    EXPECT_TRUE(provider.ReadLong("SC:Group 102 Flag", flags));
    EXPECT_EQ(flags, 0x900);
  }
  CBarImageList small(16, 16);
  CShortcutBar fresh(sBarColours{}, 20);
  // The identifiers must match those in Build, since they link the saved values to the new groups.
  // These groups hold no items, so the loaded item index 2 is taken over without a check against
  // the list.
  for (int g = 0; g < 3; ++g) fresh.SetGroupId(fresh.AddGroup("G", &small, nullptr, 0x1), 100 + g);
  fresh.GetGroup(0)->selectedItem = -1;
  CVYKRegistry provider(kSection, kSubKey, kProductMelvo, kAreaNone);
  ASSERT_TRUE(fresh.LoadState(provider));
  EXPECT_EQ(fresh.SelectedGroup(), 1);
  EXPECT_EQ(fresh.GetSelectedItem(), 2);
  EXPECT_EQ(fresh.GetGroup(0)->flags, 0x1u);  // not taken: its item value is missing
  EXPECT_EQ(fresh.GetGroup(0)->selectedItem, -1);
  EXPECT_EQ(fresh.GetGroup(2)->flags, 0x901u);  // no large pictures: small icons stay on
  EXPECT_EQ(fresh.GetGroup(2)->selectedItem, 1);
}

TEST_F(ShortcutBarState, UnknownSelectedGroupIdentifierSelectsTheFirst) {
  Build(0);
  CVYKRegistry provider(kSection, kSubKey, kProductMelvo, kAreaNone);
  provider.WriteInt("SC:Version", 2);
  // 555 matches none of the identifiers 100 to 102. The load still succeeds and falls back to
  // index 0.
  provider.WriteLong("SC:Group Data", 555);
  ASSERT_TRUE(bar.LoadState(provider));
  EXPECT_EQ(bar.SelectedGroup(), 0);
}

// Pixels of a bar with small icons: one red picture per even item, blue per odd item.
TEST_F(ShortcutBarFixture, DrawsHeadersPicturesAndTheSelectionFrame) {
  // Bit 0x100 is needed here: without it SelectItem would not take item 1 and no frame would be
  // drawn.
  Build(0x100);
  sBarColours colours;
  bar.SelectItem(0, 1);
  CImage image(120, 300);
  bar.Draw(image);
  const std::vector<RECT> rects = bar.ItemRects();
  ASSERT_EQ(rects.size(), 3u);
  // The mask drops the alpha byte, so only red, green and blue are compared.
  auto straight = [&image](int x, int y) { return image.GetStraight(x, y) & 0xFFFFFF; };
  auto rgbOf = [](Canvas::COLORREF c) { return Canvas::ArgbOf(c) & 0xFFFFFF; };
  // Pictures: 2 pixels from the item's left edge, centred vertically.
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const RECT& r = rects[static_cast<size_t>(i)];
    const int top = r.top + (r.Height() - 16) / 2;
    const uint32_t expected = i % 2 ? 0x0000FFu : 0xFF0000u;
    // The 16-pixel picture covers the columns left + 2 to left + 17, so left + 18 is the first one
    // showing the background again.
    EXPECT_EQ(straight(r.left + 2, top), expected);
    EXPECT_EQ(straight(r.left + 17, top + 15), expected);
    EXPECT_EQ(straight(r.left + 2 + 16, top + 8), rgbOf(colours.background));  // the gap before the text
  }
  // The selected item's sunken frame one pixel outside its rectangle: dark top-left, light
  // bottom-right; the others have none.
  const RECT& sel = rects[1];
  EXPECT_EQ(straight(sel.left - 1, sel.top + 3), rgbOf(colours.darkShadow));
  EXPECT_EQ(straight(sel.left + 30, sel.top - 1), rgbOf(colours.darkShadow));
  // A rectangle's right and bottom are exclusive, so these coordinates already lie one pixel
  // outside, as left - 1 and top - 1 do on the other sides.
  EXPECT_EQ(straight(sel.right, sel.top + 3), rgbOf(colours.highlight));
  EXPECT_EQ(straight(sel.left + 30, sel.bottom), rgbOf(colours.highlight));
  EXPECT_EQ(straight(rects[0].left - 1, rects[0].top + 3), rgbOf(colours.background));
  // The item text is drawn in the text colour somewhere right of the picture.
  bool textInk = false;
  // Which pixels the letters cover depends on the font, so one pixel in the full text colour is
  // enough. The search starts at 22, past the picture's end at 18.
  for (int y = sel.top; y < sel.bottom; ++y)
    for (int x = sel.left + 22; x < sel.right; ++x) textInk |= straight(x, y) == rgbOf(colours.text);
  EXPECT_TRUE(textInk);
  // Headers: group 0 at the top, groups 1 and 2 at the bottom, in the face colour with a light
  // outer edge at the top-left.
  EXPECT_EQ(straight(0, 0), rgbOf(colours.highlight));
  // With group 0 selected the headers start at 0, 260 and 280; each is probed 3 pixels in, clear
  // of its edges. Row 200 is item area below the last item.
  EXPECT_EQ(straight(3, 3), rgbOf(colours.face));
  EXPECT_EQ(straight(3, 263), rgbOf(colours.face));
  EXPECT_EQ(straight(3, 283), rgbOf(colours.face));
  EXPECT_EQ(straight(60, 200), rgbOf(colours.background));
}

TEST_F(ShortcutBarFixture, HoveredItemIsRaisedAndBackgroundPictureLiesBehindTheItems) {
  Build(0);
  bar.SelectGroup(0);
  // The picture is as large as the item area, 120 wide and 20..260 high, so it reaches the gaps
  // and the space under the items.
  bar.GetGroup(0)->background = Solid(120, 240, 0xFF00FF00);
  const std::vector<RECT> rects = bar.ItemRects();
  sBarColours colours;
  auto rgbOf = [](Canvas::COLORREF c) { return Canvas::ArgbOf(c) & 0xFFFFFF; };
  // The result tells whether the hovered part changed, so a caller can redraw just then. MouseLeft
  // answers in the same way: true when it ends a hover, false when there was none.
  EXPECT_TRUE(bar.TrackMouse(60, rects[2].top + 2));
  EXPECT_FALSE(bar.TrackMouse(61, rects[2].top + 2));  // the same item: nothing changes
  EXPECT_EQ(bar.Hover(), (CShortcutBar::sHit{CShortcutBar::sHit::kItem, 2}));
  CImage image(120, 300);
  bar.Draw(image);
  const RECT& r = rects[2];
  // A raised frame is light at the left and dark at the right, the reverse of the selected item's
  // sunken one.
  EXPECT_EQ(image.GetStraight(r.left - 1, r.top + 3) & 0xFFFFFF, rgbOf(colours.highlight));
  EXPECT_EQ(image.GetStraight(r.right, r.top + 3) & 0xFFFFFF, rgbOf(colours.darkShadow));
  // The picture shows wherever no item draws: between items and below the last one.
  EXPECT_EQ(image.GetStraight(60, rects[0].bottom + 5) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(image.GetStraight(60, 250) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(image.GetStraight(r.left + 3, r.top + (r.Height() - 16) / 2 + 1) & 0xFFFFFF, 0xFF0000u);
  EXPECT_TRUE(bar.MouseLeft());
  EXPECT_FALSE(bar.MouseLeft());
}

TEST(ShortcutBar, LargeIconItemsStackPictureTextAndGap) {
  CShortcutBar bar(sBarColours{}, 20);
  CBarImageList large(32, 32), small(16, 16);
  large.Add(Solid(32, 32, 0xFF00FF00));
  const int g = bar.AddGroup("Large", &small, &large, 0);
  bar.GetGroup(g)->InsertItem(-1, 0, "One", 0, 0);
  bar.GetGroup(g)->InsertItem(-1, 0, "Two", 0, 0);
  bar.SetSize(100, 200);
  bar.SelectGroup(g);
  const std::vector<RECT> rects = bar.ItemRects();
  ASSERT_EQ(rects.size(), 2u);
  // The line height depends on the installed font, so it is measured with the bar's own item font.
  // The 1 x 1 image merely gives the drawing context something to work on.
  const int lineH = [] {
    CImage scratch(1, 1);
    Canvas::CDrawContext dc(&scratch);
    dc.SelectFont(CShortcutBar::ItemFont());
    return dc.GetTextMetrics().height;
  }();
  EXPECT_EQ(rects[0].top, 22);
  EXPECT_EQ(rects[0].Height(), 32 + 3 + lineH + 8);
  EXPECT_EQ(rects[1].top, rects[0].bottom + 8);
  CImage image(100, 200);
  bar.Draw(image);
  // The picture centred at the item's top: columns 34 to 65 of the 5..95 item.
  EXPECT_EQ(image.GetStraight(34, 22) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(image.GetStraight(65, 53) & 0xFFFFFF, 0x00FF00u);
  EXPECT_NE(image.GetStraight(33, 22) & 0xFFFFFF, 0x00FF00u);
  EXPECT_NE(image.GetStraight(66, 22) & 0xFFFFFF, 0x00FF00u);
}

}  // namespace
