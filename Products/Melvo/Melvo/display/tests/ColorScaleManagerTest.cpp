// The colour scale manager: placing the legend box, reading the entry's files, and the bar it
// lays out; and the grid labels by value kind.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ColorLegendFile.h"
#include "ColorScaleManager.h"
#include "GridColorScaleLabel.h"
#include "TempFolder.h"

using namespace Vyk::DisplayManagers;
using Vyk::Color::CColorLegend;
using Vyk::Color::sPixelRect;

namespace {

class ColorScaleManagerTest : public ::testing::Test {
 protected:
  ColorScaleManagerTest() {
    Vyk::Test::WriteText(folder.File("map.clr"), "0 255 0 0 10 0 0 255\n10 0 0 255 20 0 255 0\n");
    CColorLegend legend;
    legend.segmentSizeMode = CColorLegend::kSizeSpread;
    legend.width = 30;
    legend.height = 200;
    Vyk::Color::CColorLegendFile(legend).Save(folder.File("legend.xml"));
    auto& entry = settings.entries.at(0);
    entry.rangeMode = 1;
    entry.colorMapFile = folder.File("map.clr");
    entry.legendFile = folder.File("legend.xml");
    entry.ranges[0] = {-40, 0, false};
  }

  Vyk::Test::CTempFolder folder{"colorscale"};
  CColorScaleSettings settings;
  CColorScaleManager manager{&settings};
};

TEST(ColorScaleSettings, NewSettings) {
  const CColorScaleSettings settings;
  ASSERT_EQ(settings.entries.size(), 4u);
  EXPECT_EQ(settings.entries.at(3), CColorScaleSettings::Entry());
  EXPECT_EQ(settings.entries.at(0).colorAboveRange, 0x0000FFu);
  EXPECT_EQ(settings.entries.at(0).colorBelowRange, 0xFF0000u);
  EXPECT_TRUE(settings.shown);
  EXPECT_TRUE(settings.keepSize);
  EXPECT_EQ(settings.position, CColorScaleSettings::kRight);
  EXPECT_EQ(settings.CurrentRange(), nullptr);
  CColorScaleManager manager(nullptr);
  EXPECT_EQ(manager.Level(), 11);
  EXPECT_EQ(manager.LegendBox(), (sPixelRect{0, 0, 0, 0}));
  manager.LoadColorFiles();  // no settings: nothing happens
  EXPECT_TRUE(manager.Layout(800, 600, 11).Empty());
}

// The legend box by position in an 800 x 600 view (legend 40 x 300), and in views it does not
// fit: hidden (-1) with keep size, squeezed within 10 pixels of the edges without.
TEST(ColorScaleManagerPlacing, LegendBox) {
  struct Case {
    const char* name;
    int32_t position;
    int32_t width, height;
    bool keepSize;
    bool result;
    sPixelRect box;
  };
  const std::vector<Case> cases = {
      {"left", 1, 800, 600, true, true, {10, 150, 50, 450}},
      {"right", 2, 800, 600, true, true, {750, 150, 790, 450}},
      {"top", 3, 800, 600, true, true, {250, 10, 550, 50}},
      {"bottom", 4, 800, 600, true, true, {250, 550, 550, 590}},
      {"one pixel to spare", 2, 800, 302, true, true, {750, 1, 790, 301}},
      {"too low, keep size", 2, 800, 301, true, false, {-1, -1, -1, -1}},  // top 0 is outside
      {"too low, squeezed", 2, 800, 301, false, true, {750, 10, 790, 291}},
      {"too narrow, squeezed", 3, 200, 600, false, true, {10, 10, 190, 50}},
      {"not drawn", 0, 800, 600, true, false, {-1, -1, -1, -1}},
      {"unknown position", 7, 800, 600, false, false, {-1, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CColorScaleSettings settings;
    settings.position = c.position;
    settings.keepSize = c.keepSize;
    CColorScaleManager manager(&settings);
    EXPECT_EQ(manager.PositionLegend(c.width, c.height), c.result);
    EXPECT_EQ(manager.LegendBox(), c.box);
  }
}

TEST_F(ColorScaleManagerTest, LoadsTheEntrysFiles) {
  manager.LoadColorFiles();
  ASSERT_EQ(manager.ColorMap().Segments().size(), 2u);
  EXPECT_EQ(manager.Legend().height, 200);

  // A legend that cannot be read: a new legend.
  settings.entries.at(0).legendFile = folder.File("missing.xml");
  manager.LoadColorFiles();
  EXPECT_EQ(manager.Legend(), CColorLegend());

  // A colour map that cannot be read: the legend is not read; the map is what the reader left.
  settings.entries.at(0).legendFile = folder.File("legend.xml");
  settings.entries.at(0).colorMapFile = folder.File("missing.clr");
  manager.LoadColorFiles();
  EXPECT_EQ(manager.Legend(), CColorLegend());
  EXPECT_TRUE(manager.ColorMap().Empty());

  // No entry for the current key: nothing changes.
  settings.entries.at(0).colorMapFile = folder.File("map.clr");
  settings.currentEntry = 9;
  manager.LoadColorFiles();
  EXPECT_TRUE(manager.ColorMap().Empty());
}

TEST_F(ColorScaleManagerTest, LaysOutTheBarOfItsLevel) {
  manager.LoadColorFiles();
  manager.SetLevel(19);
  // Right of an 800 x 600 view: box (760, 200)-(790, 400); spread segments of 100 pixels; labels
  // of the kind's range -40..0 over the map's 0..20.
  Vyk::Color::sColorScaleLayout layout = manager.Layout(800, 600, 19);
  EXPECT_EQ(manager.LegendBox(), (sPixelRect{760, 200, 790, 400}));
  ASSERT_EQ(layout.segments.size(), 2u);
  EXPECT_TRUE(layout.vertical);
  EXPECT_EQ(layout.segments[0].rect, (sPixelRect{760, 300, 790, 400}));
  std::vector<std::string> texts;
  for (const auto& t : layout.texts) texts.push_back(t.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"-40.0", "-20.0", "0.0"}));

  // Range mode 2: the map's own values; reverse from the kind's range; bottom: horizontal.
  settings.entries.at(0).rangeMode = 2;
  settings.entries.at(0).ranges[0].reverse = true;
  settings.position = CColorScaleSettings::kBottom;
  layout = manager.Layout(800, 600, 19);
  EXPECT_FALSE(layout.vertical);
  EXPECT_EQ(manager.LegendBox(), (sPixelRect{300, 560, 500, 590}));
  texts.clear();
  for (const auto& t : layout.texts) texts.push_back(t.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"0.0", "10.0", "20.0"}));
  EXPECT_EQ(layout.map, manager.ColorMap().Reversed());

  // Without keep size the bar fills the squeezed box.
  settings.keepSize = false;
  layout = manager.Layout(300, 600, 19);
  EXPECT_EQ(manager.LegendBox(), (sPixelRect{50, 560, 250, 590}));
  EXPECT_EQ(layout.legendRect, manager.LegendBox());
  layout = manager.Layout(100, 600, 19);
  EXPECT_EQ(layout.legendRect, (sPixelRect{10, 560, 90, 590}));

  // What makes it draw nothing.
  struct Case {
    const char* name;
    void (*change)(CColorScaleSettings&);
    int32_t level;
  };
  const std::vector<Case> cases = {
      {"another level", [](CColorScaleSettings&) {}, 18},
      {"not shown", [](CColorScaleSettings& s) { s.shown = false; }, 19},
      {"position 0", [](CColorScaleSettings& s) { s.position = 0; }, 19},
      {"no entry", [](CColorScaleSettings& s) { s.currentEntry = 5; }, 19},
      {"keep size hides the box", [](CColorScaleSettings& s) { s.keepSize = true; }, 19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CColorScaleSettings copy = settings;
    c.change(settings);
    EXPECT_TRUE(manager.Layout(100, 100, c.level).Empty());
    settings = copy;
  }
  EXPECT_EQ(manager.LegendBox(), (sPixelRect{-1, -1, -1, -1}));
}

TEST(GridColorScaleLabel, TextsByValueKind) {
  struct Case {
    int32_t kind;
    double value;
    const char* text;
  };
  // 1970-01-01 00:00 as seconds of the time value (day 40587).
  const double epoch = 40587.0 * 86400.0;
  const std::vector<Case> cases = {
      {0, -12.345, "-12.3"}, {1, 2.25, "2.2"}, {2, 0, "0.0"}, {4, 1.05, "1.1"}, {5, 7, "7.0"}, {6, -0.04, "-0.0"},
      {3, 2.5, "3"},         {3, -2.5, "-3"},  {8, 254.4, "254"}, {8, 1e12, ""},  {7, epoch, "01/01/70"},
      {9, 1, ""},            {-1, 1, ""},      {0, std::nan(""), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " value " << c.value);
    const CGridColorScaleLabel label(1, c.kind);
    EXPECT_EQ(label.Format(c.value), c.text);
  }
  EXPECT_EQ(CGridColorScaleLabel(3, 0).Format(1), "1.000");
  EXPECT_EQ(CGridColorScaleLabel().FormatInt(5), "Implement Me");
}

}  // namespace
