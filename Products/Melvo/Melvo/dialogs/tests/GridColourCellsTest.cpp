/*
 * Follows the grid's colour drop-down cells from their tables to the drawn pixels: which entries a
 * list offers, which row the current value selects, how names and colours are found, how a colour
 * table is read, and how one row is painted. A cell holds a value, not a row; BuildList and
 * FillList work out the row, and extra entries shift it. Cell colours keep red in the low byte
 * while image pixels are ARGB, so red and blue change places between the tables and the drawing
 * checks.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "GridColourCells.h"
#include "Image.h"
#include "ScopedEnvironment.h"
#include "TempFolder.h"

using namespace Vyk::GridCells;
using namespace Vyk::Canvas;

namespace {

// Every character 7 pixels wide: enough to check the measuring rule.
int FixedWidth(std::string_view text) { return static_cast<int>(text.size()) * 7; }

TEST(GridColourCellTest, VgaComboListsOwnColourFirst) {
  CVgaCombo combo;
  combo.SetValue(-1);
  // An output of BuildList; -2 is no row it could report, so a call that left it alone would be
  // noticed.
  int selected = -2;
  const auto list = combo.BuildList(selected);
  ASSERT_EQ(list.size(), 17u);
  EXPECT_EQ(list[0], (sColourEntry{"<Use own color>", -1}));
  EXPECT_EQ(list[1], (sColourEntry{"Black", 0}));
  EXPECT_EQ(list[16], (sColourEntry{"White", 15}));
  EXPECT_EQ(list[14], (sColourEntry{"Light Magenta", 13}));
  EXPECT_EQ(selected, 0);
  combo.SetValue(12);
  // The extra entry takes row 0 and moves the sixteen colours down by one, so value 12 is found in
  // row 13.
  combo.BuildList(selected);
  EXPECT_EQ(selected, 13);
  EXPECT_EQ(combo.TextOf(-1), "<Use own color>");
  EXPECT_EQ(combo.TextOf(4), "Dark red");
  EXPECT_EQ(combo.GetItemColor(4), 0x000080u);
  EXPECT_EQ(combo.GetItemName(16), "");

  combo.MeasureItems(FixedWidth);
  EXPECT_EQ(combo.GetMeasuredWidth(), 15 * 7 + 32);  // "<Use own color>" is the longest
}

TEST(GridColourCellTest, ExtraItemsOnlyFromMinusTenToMinusOne) {
  CGridCellComboColorVGA cell;
  // The arguments are position, text and value. Values outside -10 to -1 are dropped without a
  // report, which keeps extra entries apart from the colour numbers starting at 0. Positions out
  // of range are not refused: 99 goes to the end and -5 to the front.
  cell.AddExtraItem(0, "none", 0);
  cell.AddExtraItem(0, "too low", -11);
  cell.AddExtraItem(99, "last", -10);
  cell.AddExtraItem(-5, "first", -2);
  ASSERT_EQ(cell.GetExtraItems().size(), 2u);
  int selected = -2;
  cell.SetValue(77);  // held by no entry: FillList's answer, 0
  const auto list = cell.BuildList(selected);
  ASSERT_EQ(list.size(), 18u);
  EXPECT_EQ(list.front().value, -2);
  EXPECT_EQ(list[17].value, -10);  // inserted after the 16 colours, then "first" before all
  EXPECT_EQ(selected, 0);

  // The base class offers no colours: FillList empties the list it is given and answers -1 for no
  // selection.
  CGridCellComboColor base;
  std::vector<sColourEntry> none{{"x", 1}};
  EXPECT_EQ(base.FillList(none), -1);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(base.GetItemColor(3), 0u);
}

TEST(GridColourCellTest, ChartColoursInTheCellsPalette) {
  CGridCellComboColorS52 cell;
  EXPECT_EQ(cell.GetPalette(), 1);
  // Read with red in the low byte this is FF, D3, 00, a yellow. Lookups use the palette set at
  // that moment, so SetPalette changes the colours of a cell already in use.
  EXPECT_EQ(cell.GetItemColor(11), 0x00D3FFu);
  EXPECT_EQ(cell.GetItemName(11), "Yellow");
  cell.SetPalette(2);
  EXPECT_EQ(cell.GetItemColor(0), 0xAAA0B9u);
  std::vector<sColourEntry> list;
  cell.SetValue(23);
  EXPECT_EQ(cell.FillList(list), 23);
  EXPECT_EQ(list.size(), 24u);
}

TEST(GridColourCellTest, RgbTableLines) {
  std::istringstream in(
      "! comment 1 2 3\n"
      "\n"
      "255 250 250\t\tsnow\n"
      "  0   0 128\t\tnavy blue\r\n"
      "1 2 3 4 5 6\n"          // name from character 12 is empty here
      "300 256 511  wrapped\n"  // each number keeps its low 8 bits
      "255 255 255   \n");
  const auto table = ReadRgbTable(in);
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table[0], (RgbInfo{"snow", 0x00FAFAFFu}));
  EXPECT_EQ(table[1], (RgbInfo{"navy blue", 0x00800000u}));
  EXPECT_EQ(table[2], (RgbInfo{"wrapped", 0x00FF002Cu}));

  CGridCellComboColorRGB cell(table);
  EXPECT_EQ(cell.GetItemName(0x00FAFAFF), "snow");
  // The value is the colour itself, so one missing from the table still draws correctly; only its
  // name is unknown.
  EXPECT_EQ(cell.GetItemName(0x123456), "?");
  EXPECT_EQ(cell.GetItemColor(0x123456), 0x123456u);
  cell.SetValue(0x00800000);
  std::vector<sColourEntry> list;
  EXPECT_EQ(cell.FillList(list), 1);
  cell.MeasureItems(FixedWidth);
  EXPECT_EQ(cell.GetMeasuredWidth(), 9 * 7 + 32);

  CGridCellComboColorRGBCustom custom;
  EXPECT_TRUE(custom.GetTable().empty());
  EXPECT_EQ(custom.GetItemName(0), "?");
}

TEST(GridColourCellTest, TheSystemColourFileAgrees) {
  std::ifstream in("/usr/share/X11/rgb.txt");
  if (!in) GTEST_SKIP() << "no /usr/share/X11/rgb.txt on this machine";
  const auto table = ReadRgbTable(in);
  // An assertion that stops the test, since front() on an empty table would be undefined.
  ASSERT_GT(table.size(), 700u);
  EXPECT_EQ(table.front(), (RgbInfo{"snow", 0x00FAFAFFu}));
  bool navy = false;
  for (const auto& entry : table) navy = navy || (entry.name == "navy" && entry.colour == 0x00800000u);
  EXPECT_TRUE(navy);
}

TEST(GridColourCellTest, RgbTableFromTheSettingsFolder) {
  Vyk::Test::CTempFolder data("rgbtable");
  Vyk::Test::CScopedEnvironment environment;
  // Has to be set before the first load. Without the file the table is simply empty, and the cell
  // built below after the file appears does find it, so the earlier miss is not remembered.
  environment.Set("VYK_DATA_DIR", data.Path().string());
  EXPECT_TRUE(LoadRgbTable().empty());
  EXPECT_EQ(CGridCellComboColorRGB().GetItemName(0x00FAFAFF), "?");

  std::filesystem::create_directories(data.Path() / "Ulmet" / "Settings");
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // cell reads it.
  std::ofstream(data.File("Ulmet/Settings/Rgb.txt")) << "! X colours\n255 250 250\t\tsnow\n";
  const CGridCellComboColorRGB cell;
  ASSERT_EQ(cell.GetTable().size(), 1u);
  EXPECT_EQ(cell.GetItemName(0x00FAFAFF), "snow");
}

// Drops the alpha byte, so the checks compare colour alone.
uint32_t Pixel(const CImage& image, int x, int y) { return image.GetStraight(x, y) & 0x00FFFFFF; }

TEST(GridColourCellTest, DrawingSwatchesSeparatorAndSelection) {
  CVgaCombo cell;
  CImage image(80, 20);
  image.Clear(0xFFFFFFFF);
  CDrawContext dc(&image);
  const RECT row{0, 0, 80, 20};  // quarter 20: swatch 2..17 x 2..17

  sColourItemState inList;
  inList.inList = true;
  DrawColourItem(dc, row, cell, 12, inList);
  EXPECT_EQ(Pixel(image, 2, 2), 0x000000u);    // black frame
  EXPECT_EQ(Pixel(image, 10, 10), 0xFF0000u);  // red (ARGB) inside
  EXPECT_EQ(Pixel(image, 19, 10), 0xFFFFFFu);  // the gap before the text
  EXPECT_EQ(Pixel(image, 10, 19), 0xFFFFFFu);  // no separator under a colour

  image.Clear(0xFFFFFFFF);
  DrawColourItem(dc, row, cell, -1, inList);
  // Counting leaves the exact dot pattern open but still fails for a missing line or a solid one.
  int dotted = 0;
  for (int x = 0; x < 80; ++x) dotted += Pixel(image, x, 19) == 0x1E90FFu ? 1 : 0;
  EXPECT_GT(dotted, 20);
  EXPECT_LT(dotted, 80);  // dotted, not solid
  EXPECT_EQ(Pixel(image, 2, 2), 0x000000u);

  cell.SetExtraWithoutSwatch(true);
  image.Clear(0xFFFFFFFF);
  // The same value drew a black frame at x = 2 before. With swatches switched off for extra
  // entries that column must stay white over the full swatch height.
  DrawColourItem(dc, row, cell, -1, {});
  for (int y = 2; y < 18; ++y) EXPECT_EQ(Pixel(image, 2, y), 0xFFFFFFu) << y;

  sColourItemState selected = inList;
  selected.selected = true;
  sColourItemColours colours;
  // Blue sits in the high byte here and comes back from the image as 0x0000FF.
  colours.highlight = 0x00FF0000;  // blue
  image.Clear(0xFFFFFFFF);
  DrawColourItem(dc, row, cell, 14, selected, colours);
  EXPECT_EQ(Pixel(image, 79, 10), 0x0000FFu);  // highlight background (ARGB blue)
  EXPECT_EQ(Pixel(image, 10, 10), 0xFFFF00u);  // the yellow swatch stays
}

}  // namespace
