/*
 * Checks three pieces of dialog logic against fixed results: a combo box's item list with ticks,
 * selection and colour numbers, the drawing of one such item, and a menu of colours. The list
 * tests work on the model alone, starting from the same four items. The drawing tests go through a
 * fixture that measures the font, renders an item into an image in memory and hands back pixels,
 * so the image and the two heights are shared state that is filled by Draw and must not be read
 * before it. The colour menu is attached first and queried afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CheckComboItems.h"
#include "ColorMenuItems.h"

using namespace Vyk;
using namespace Vyk::Canvas;

namespace {

// Four items: 0 and 2 with check boxes, 3 plain.
CCheckComboItems FourItems() {
  CCheckComboItems items;
  for (const char* text : {"Depth", "Flags", "Time", "Line"}) items.Add(text);
  items.SetCheckable(0, true);
  items.SetCheckable(2, true);
  return items;
}

// Follows one list through ticking, insertion and deletion, so each expectation depends on the
// steps before it. A tick belongs to the item and not to the index: Time is ticked at 2, moves to
// 3 when Speed goes in front, and is back at 2 after the deletion.
TEST(CheckComboItems, JoinedTextListsTheTickedItemsInOrder) {
  CCheckComboItems items = FourItems();
  EXPECT_EQ(items.JoinedText(), "");
  // Ticked in reverse order on purpose: the text must come out in list order, Depth before Time.
  items.SetCheck(2, true);
  items.SetCheck(0, true);
  EXPECT_EQ(items.JoinedText(), "Depth; Time");  // rebuilt after the change
  items.SetCheck(0, false);
  EXPECT_EQ(items.JoinedText(), "Time");
  items.Insert(0, "Speed");
  // Speed was never made checkable, yet its tick counts in the text. SetCheck does not depend on
  // SetCheckable, and Line is ticked in the same way further down.
  items.SetCheck(0, true);
  EXPECT_EQ(items.JoinedText(), "Speed; Time");
  items.Delete(0);  // its state goes with it
  EXPECT_EQ(items.JoinedText(), "Time");
  EXPECT_TRUE(items.GetCheck(2));
  // The blanks around the given separator are dropped and one blank is put after it, so " | "
  // joins as "| ". The next JoinedText must use the new separator.
  items.SetListSeparator(" | ");
  items.SetCheck(3, true);
  EXPECT_EQ(items.JoinedText(), "Time| Line");
}

// The separator is trimmed and followed by a single blank, so "," and " , " both give ", ". When
// nothing is left after trimming, as with "" or three blanks, a semicolon is used.
TEST(CheckComboItems, SeparatorFromTheLocalesListSeparator) {
  struct {
    const char* given;
    const char* joined;
  } cases[] = {{"", "; "}, {"   ", "; "}, {",", ", "}, {" , ", ", "}, {";", "; "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("'") + c.given + "'");
    EXPECT_EQ(CCheckComboItems::JoinSeparator(c.given), c.joined);
  }
}

TEST(CheckComboItems, ActivatingTogglesOrSelects) {
  CCheckComboItems items = FourItems();
  // Gives the list a selection first, so that the clearing done by Activate on a check box item
  // can be seen.
  items.SetCurSel(3);
  EXPECT_TRUE(items.Activate(0));  // a check box: ticked, the selection cleared
  EXPECT_TRUE(items.GetCheck(0));
  EXPECT_EQ(items.GetCurSel(), -1);
  EXPECT_TRUE(items.Activate(0));
  EXPECT_FALSE(items.GetCheck(0));
  EXPECT_TRUE(items.Activate(1));  // no check box: selected, nothing ticked
  EXPECT_FALSE(items.GetCheck(1));
  EXPECT_EQ(items.GetCurSel(), 1);
  // With four items, 4 is the first index past the end. Both refused calls must leave the
  // selection at 1, where the last accepted Activate put it.
  EXPECT_FALSE(items.Activate(4));
  EXPECT_FALSE(items.Activate(-1));
  EXPECT_EQ(items.GetCurSel(), 1);

  // Indices outside the list are ignored.
  items.SetCheck(9, true);
  items.SetCheckable(-1, true);
  items.SetItemColor(7, 1);
  EXPECT_FALSE(items.GetCheck(9));
  // An index outside the list reads as a state with no bits set, so callers get a plain item and
  // not an error.
  EXPECT_EQ(items.State(-1), 0u);

  items.Reset();
  EXPECT_EQ(items.Count(), 0);
  EXPECT_EQ(items.GetCurSel(), -1);
  EXPECT_EQ(items.JoinedText(), "");
}

// Colour numbers count from 0 into the list given to SetColors, and they may be set before that
// list exists. The number is checked against the list when the swatch is asked for, so a number
// that is too high is kept but yields no swatch.
TEST(CheckComboItems, ColourNumberPastTheListHasNoSwatch) {
  CCheckComboItems items = FourItems();
  items.SetItemColor(0, 1);
  items.SetItemColor(1, 2);  // one past the end of a two-colour list
  items.SetItemColor(2, 0);
  // Starts at 1 so that the 0 written by a failing ItemSwatch can be told from a variable left
  // alone.
  COLORREF colour = 1;
  EXPECT_FALSE(items.ItemSwatch(0, colour));  // no list yet
  EXPECT_EQ(colour, 0u);
  items.SetColors({RGB(255, 0, 0), RGB(0, 0, 255)});
  // The state word holds the colour number plus one from bit 8 upwards, next to the flag bits.
  // Number 1 is stored as 2, giving 0x200, which leaves 0 in that field for an item without a
  // colour.
  EXPECT_EQ(items.State(0), CCheckComboItems::StateCheckable | (2u << 8));
  EXPECT_TRUE(items.ItemSwatch(0, colour));
  EXPECT_EQ(colour, RGB(0, 0, 255));
  EXPECT_TRUE(items.ItemSwatch(2, colour));
  EXPECT_EQ(colour, RGB(255, 0, 0));
  colour = 1;
  EXPECT_FALSE(items.ItemSwatch(1, colour));
  EXPECT_EQ(colour, 0u);
  EXPECT_FALSE(items.ItemSwatch(3, colour));  // no colour at all
  // -1 takes the colour away again; the list still has its two colours, so the missing swatch
  // comes from the item itself.
  items.SetItemColor(0, -1);
  EXPECT_EQ(items.GetItemColorNumber(0), -1);
  EXPECT_FALSE(items.ItemSwatch(0, colour));
}

// Draws one 160-pixel item and reads its pixels.
class CheckComboDrawing : public ::testing::Test {
 protected:
  // Works in two passes, because the image cannot be created until the item height is known. A 1 x
  // 1 image serves to select the font and measure it; the real image is then made 160 pixels wide
  // and exactly one item high. Each call replaces the image and both heights, so a test can draw
  // again with a changed look.
  void Draw(const sCheckComboItemLook& look) {
    CDrawContext measure;
    CImage probe(1, 1);
    measure.SelectImage(&probe);
    measure.SelectFont(font);
    height = CheckComboItemHeight(measure, 0);
    fontHeight = measure.GetTextMetrics().height;
    image = CImage(160, height);
    CDrawContext dc(&image);
    dc.SelectFont(font);
    DrawCheckComboItem(dc, RECT{0, 0, 160, height}, look, colours);
  }
  // Repacks the colour channels as a COLORREF, so pixels compare directly with the colours used
  // for drawing. Alpha is dropped.
  COLORREF Pixel(int x, int y) const {
    const ARGB p = image.GetStraight(x, y);
    return RGB(RedOf(p), GreenOf(p), BlueOf(p));
  }
  // Right and bottom are exclusive. Only exact matches count, so blended pixels at the edge of a
  // glyph are missed and the tests use low thresholds for text.
  int CountOf(COLORREF colour, int left, int top, int right, int bottom) const {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) n += Pixel(x, y) == colour;
    return n;
  }

  CFont font{"DejaVu Sans", 13};
  sCheckComboColours colours;
  CImage image;
  int height = 0, fontHeight = 0;
};

// Takes its coordinates from the font height, so they hold for other metrics. With a font height
// of 16 the item is 18 high, the box area 22 wide and the box 14 square, starting at x = (22 - 14)
// / 2 = 4.
TEST_F(CheckComboDrawing, CheckBoxSwatchAndText) {
  sCheckComboItemLook look;
  look.text = "Depth";
  look.state = CCheckComboItems::StateCheckable | CCheckComboItems::StateTicked;
  look.swatch = true;
  look.swatchColour = RGB(255, 0, 0);
  Draw(look);
  ASSERT_EQ(height, fontHeight + 2);
  const int boxWidth = fontHeight + 6;
  const int side = height - 4;  // the box area is one pixel inside top and bottom, the box 1 more
  const int boxLeft = (boxWidth - side) / 2;
  // The box frame, and the tick inside it.
  EXPECT_EQ(Pixel(boxLeft, height / 2), colours.windowText);
  EXPECT_EQ(Pixel(boxLeft + side - 1, height / 2), colours.windowText);
  // The counted area leaves out the frame on all four sides: with a side of 14 it covers 12 x 12
  // pixels, and the top frame row is y = 2.
  EXPECT_GT(CountOf(colours.windowText, boxLeft + 1, 3, boxLeft + side - 1, 2 + side - 1), 4);
  // The swatch: background, a black frame 2 pixels in, the colour inside.
  const int sx = boxWidth;
  EXPECT_EQ(Pixel(sx + 1, height / 2), colours.window);
  EXPECT_EQ(Pixel(sx + 2, height / 2), RGB(0, 0, 0));
  EXPECT_EQ(Pixel(sx + height / 2, 2), RGB(0, 0, 0));
  EXPECT_EQ(Pixel(sx + height / 2, height / 2), RGB(255, 0, 0));
  EXPECT_EQ(Pixel(sx + height - 3, height / 2), RGB(0, 0, 0));
  EXPECT_EQ(Pixel(sx + height - 2, height / 2), colours.window);
  // Some text after the swatch, and none at the far right.
  EXPECT_GT(CountOf(colours.windowText, sx + height, 0, 160, height), 10);
  EXPECT_EQ(CountOf(colours.windowText, 140, 0, 160, height), 0);

  look.state = CCheckComboItems::StateCheckable;  // not ticked: the box is empty
  Draw(look);
  EXPECT_EQ(CountOf(colours.windowText, boxLeft + 1, 3, boxLeft + side - 1, 2 + side - 1), 0);
}

TEST_F(CheckComboDrawing, PlainSelectedItemStartsAtTwoPixels) {
  sCheckComboItemLook look;
  look.text = "Line";
  look.selected = true;
  Draw(look);
  // The highlight fills the row from edge to edge, not just behind the text, hence one probe near
  // each end.
  EXPECT_EQ(Pixel(1, height / 2), colours.highlight);
  EXPECT_EQ(Pixel(150, height / 2), colours.highlight);
  // The text (after one blank) is in the highlight text colour, starting after x = 2.
  EXPECT_EQ(CountOf(colours.highlightText, 0, 0, 3, height), 0);
  EXPECT_GT(CountOf(colours.highlightText, 3, 0, 60, height), 10);

  look.focused = true;  // a dotted focus frame along the edges
  Draw(look);
  EXPECT_GT(CountOf(colours.highlightText, 0, 0, 160, 1), 20);
}

TEST(CheckComboText, LongTextIsCutWithAnEllipsis) {
  CImage image(1, 1);
  CDrawContext dc(&image);
  dc.SelectFont(CFont("DejaVu Sans", 13));
  EXPECT_EQ(FitWithEllipsis(dc, "Depth", 200), "Depth");
  const std::string cut = FitWithEllipsis(dc, "A rather long item text", 60);
  // Must stop the test on failure: the next line subtracts 3 from the size, which would wrap round
  // for a shorter string. Four characters also mean that at least one letter is kept before the
  // dots.
  ASSERT_GE(cut.size(), 4u);
  EXPECT_EQ(cut.substr(cut.size() - 3), "...");
  EXPECT_LE(dc.GetTextExtent(cut).cx, 60);
}

TEST(ColorMenuItems, DefaultsAndTheCallersList) {
  // The entry with true has no swatch and uses up no colour: 10, 11 and 12 get the first, second
  // and third colour although that entry stands between them.
  const std::vector<CColorMenuItems::sEntry> entries{{10, false}, {0, true}, {11, false}, {12, false}};
  CColorMenuItems menu;
  menu.Attach(entries, nullptr);
  ASSERT_EQ(menu.Items().size(), 4u);
  // COLORREF keeps red in the lowest byte, so 0x000080 is a dark red and 0x0000FF further down is
  // full red.
  EXPECT_EQ(menu.Items()[0].colour, 0x000080u);
  EXPECT_TRUE(menu.Items()[0].swatch);
  EXPECT_FALSE(menu.Items()[1].swatch);
  EXPECT_EQ(menu.GetColor(11), 0x0000FFu);
  EXPECT_EQ(menu.GetColor(12), 0x3183FDu);
  // An unknown id gives 0, which is also the value of black, so the result alone does not tell the
  // two apart.
  EXPECT_EQ(menu.GetColor(99), 0u);
  EXPECT_EQ(DefaultColorMenuColors()[15], 0xFFFFFFu);

  // A list shorter than the menu: the item past its end has no swatch and colour 0.
  const std::vector<COLORREF> two{RGB(1, 2, 3), RGB(4, 5, 6)};
  // Attaching again replaces the colours taken from the default list.
  menu.Attach(entries, &two);
  EXPECT_EQ(menu.GetColor(10), RGB(1, 2, 3));
  EXPECT_EQ(menu.GetColor(11), RGB(4, 5, 6));
  EXPECT_FALSE(menu.Items()[3].swatch);
  EXPECT_EQ(menu.GetColor(12), 0u);
}

TEST(ColorMenuItems, SizeAndSwatchPixels) {
  // The width is the given one plus 37. A height of 16 becomes 20, while a height of 0 falls back
  // to the 19 passed in. The parentheses round SIZE keep the macro from splitting at the comma
  // inside the braces.
  EXPECT_EQ(ColorMenuItemSize({40, 16}, 19), (SIZE{77, 20}));
  EXPECT_EQ(ColorMenuItemSize({40, 0}, 19), (SIZE{77, 19}));

  const COLORREF colour = RGB(0x80, 0, 0x80), frame = RGB(0, 0, 0);
  const CImage swatch = DrawColorMenuSwatch(colour, frame, 20);
  // On the 32 x 20 image the framed swatch covers x 2 to 27 and y 2 to 17. That leaves two clear
  // pixels at the left, top and bottom and four at the right, and the probes below sit on both
  // sides of each edge.
  ASSERT_EQ(swatch.Width(), 32);
  ASSERT_EQ(swatch.Height(), 20);
  auto at = [&swatch](int x, int y) { return swatch.GetStraight(x, y); };
  const ARGB inside = ArgbOf(colour), edge = ArgbOf(frame);
  EXPECT_EQ(at(1, 10), 0u);  // transparent around the swatch
  EXPECT_EQ(at(2, 10), edge);
  EXPECT_EQ(at(3, 10), inside);
  EXPECT_EQ(at(26, 10), inside);
  EXPECT_EQ(at(27, 10), edge);
  EXPECT_EQ(at(28, 10), 0u);
  EXPECT_EQ(at(15, 1), 0u);
  EXPECT_EQ(at(15, 2), edge);
  EXPECT_EQ(at(15, 17), edge);
  EXPECT_EQ(at(15, 18), 0u);
  EXPECT_EQ(at(31, 0), 0u);
}

}  // namespace
