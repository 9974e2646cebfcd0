// Colour values, the VGA and EGA palettes, the gradient scale, the colour-map lookup table and
// the scale labels.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Color.h"
#include "ColorMapLookupTable.h"
#include "ColorScale.h"
#include "ColorScaleLabel.h"
#include "ColourMap.h"

using namespace Vyk;
using namespace Vyk::Color;

namespace {

TEST(Color, FromRgbAndBack) {
  const color c = color::FromRgb(0x336699);
  EXPECT_EQ(c.n, 4);
  EXPECT_FLOAT_EQ(c.r, 0x33 / 255.0f);
  EXPECT_FLOAT_EQ(c.g, 0x66 / 255.0f);
  EXPECT_FLOAT_EQ(c.b, 0x99 / 255.0f);
  EXPECT_EQ(c.a, 1.0f);
  EXPECT_EQ(c.ToColorRef(), 0x996633u);
}

TEST(Color, PaletteIndexesAndTheirLimits) {
  EXPECT_EQ(vga_color(7), color(1, 1, 1));
  EXPECT_EQ(vga_color(1), color(1, 0, 0));
  EXPECT_EQ(vga_color(8).ToColorRef(), 0x414141u);
  EXPECT_EQ(vga_color(250).ToColorRef(), 0x333333u);
  EXPECT_EQ(ega_color(6).ToColorRef(), 0x0055AAu);  // brown 0xAA5500 as BBGGRR
  try {
    vga_color(256);
    FAIL() << "no exception";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "vga_color: palette index must be 0..255");
  }
  try {
    ega_color(16);
    FAIL() << "no exception";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "ega_color: palette index must be 0..15");
  }
  const color fallback(0.5f, 0.25f, 0.125f);
  EXPECT_EQ(vga_color(256, fallback), fallback);
  EXPECT_EQ(ega_color(16, fallback), fallback);
  EXPECT_EQ(ega_color(15, fallback), color(1, 1, 1));
}

TEST(Color, NearestIndex) {
  EXPECT_EQ(nearest_vga_index(color(1, 0, 0)), 1u);  // 10 is red too: the lower index wins
  EXPECT_EQ(nearest_ega_index(color::FromRgb(0x7F7F7F)), 8u);  // 42/255 from 0x555555, 43 from 0xAAAAAA
  EXPECT_EQ(nearest_ega_index(color(1, 1, 1, 0)), 15u);         // alpha ignored
  for (unsigned i = 0; i < 256; ++i) EXPECT_EQ(vga_color(nearest_vga_index(vga_color(i))), vga_color(i)) << i;
}

// The whole VGA palette against the AutoCAD Color Index table of ezdxf (a DXF library), where
// installed. Our palette fixes the greys 8, 9 and 250-255 to AutoCAD's own values, which the
// older table in ezdxf gives differently.
TEST(Color, VgaPaletteMatchesTheAciTableOfEzdxf) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(
      popen("/usr/bin/python3 -c 'import ezdxf.colors as c; print(\" \".join(str(v) for v in "
            "c.DXF_DEFAULT_COLORS))' 2>/dev/null",
            "r"),
      pclose);
  ASSERT_TRUE(pipe);
  std::string output;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe.get())) output += buffer;
  std::istringstream in(output);
  std::vector<uint32_t> aci;
  for (uint32_t v; in >> v;) aci.push_back(v);
  if (aci.size() != 256) GTEST_SKIP() << "python3-ezdxf is not installed";
  const std::set<unsigned> ownGreys = {8, 9, 250, 251, 252, 253, 254, 255};
  for (unsigned i = 0; i < 256; ++i) {
    if (ownGreys.count(i)) continue;
    const uint32_t rgb = aci[i];
    const uint32_t ref = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
    EXPECT_EQ(vga_color(i).ToColorRef(), ref) << "index " << i;
  }
}

TEST(ColorScale, OutsideTheRangeAndWithoutGradients) {
  CColorScale scale;
  scale.SetRange(0, 10);
  scale.SetColorBelow(0x0000FF);
  scale.SetColorAbove(0xFF0000);
  EXPECT_EQ(scale.ColorOf(-1), 0x0000FFu);
  EXPECT_EQ(scale.ColorOf(10), 0xFF0000u);
  EXPECT_EQ(scale.ColorOf(5), 0u);
  EXPECT_EQ(CColorScale().ColorAbove(), 0x808080u);
}

TEST(ColorScale, GradientColourTruncatesAndKeepsTheLowByte) {
  CColorScale scale;
  scale.SetRange(0, 10);
  GRADIENT g;
  g.start = 2;
  g.end = 6;
  g.factor = 1.0 / 4;
  g.startRed = 100;
  g.deltaRed = -99;    // t = 0.75: -74.25 truncates to -74
  g.startGreen = 250;
  g.deltaGreen = 20;   // 250 + 15 = 265: low byte 9
  g.startBlue = 0;
  g.deltaBlue = 255;   // 191.25 -> 191
  scale.Gradients().push_back(g);
  EXPECT_EQ(scale.ColorOf(5), (26u) | (9u << 8) | (191u << 16));
  EXPECT_EQ(scale.ColorOf(6), 0u);  // end excluded, no further gradient
}

class CTimesTen : public ColourMapValueTransform {
 public:
  double Transform(double value) const override { return value * 10; }
};

const ColourMapIntervals kMap = {
    {0, 50, 0x0000FF, 0x00FF00},   // red to green
    {50, 100, 0x00FF00, 0xFF0000}, // green to blue
};

TEST(ColourMap, RangeAndInterpolation) {
  double lo = 1;
  double hi = 2;
  EXPECT_FALSE(ColourMapValueRange({}, lo, hi));
  ASSERT_TRUE(ColourMapValueRange(kMap, lo, hi));
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 100);
  uint8_t r = 1, g = 2, b = 3;
  ASSERT_TRUE(ColourMapColourOf(kMap, 25, r, g, b));
  EXPECT_EQ(r, 127);  // 255 + round(-127.5), rounded away from zero
  EXPECT_EQ(g, 128);  // round(127.5)
  EXPECT_EQ(b, 0);
  EXPECT_FALSE(ColourMapColourOf(kMap, 101, r, g, b));
  EXPECT_EQ(r, 127);  // nothing written
  const ColourMapIntervals point = {{5, 5, 0x112233, 0x445566}};
  ASSERT_TRUE(ColourMapColourOf(point, 5, r, g, b));
  EXPECT_EQ(r, 0x33);
}

TEST(ColorMapLookupTable, ModesAndEntries) {
  CColorMapLookupTable table;
  uint8_t r, g, b;
  EXPECT_FALSE(table.GetColor(0, r, g, b));  // not built
  EXPECT_FALSE(table.SetColor(0, 1, 2, 3));
  EXPECT_EQ(table.FindNearest(1), -1);
  EXPECT_FALSE(table.Build(kMap, 3, ColourMapValueTransform()));
  EXPECT_EQ(table.Count(), 256);

  ASSERT_TRUE(table.Build(kMap, 0, ColourMapValueTransform()));
  ASSERT_EQ(table.Count(), 2);
  EXPECT_EQ(table.ValueAt(0), 0);   // the minimum
  EXPECT_EQ(table.ValueAt(1), 50);  // the midpoint
  ASSERT_TRUE(table.GetColor(1, r, g, b));
  EXPECT_EQ(r, 0);
  EXPECT_EQ(g, 255);
  EXPECT_FALSE(table.GetColor(2, r, g, b));

  ASSERT_TRUE(table.Build(kMap, 1, CTimesTen()));
  EXPECT_EQ(table.Count(), 16);
  EXPECT_DOUBLE_EQ(table.ValueAt(15), 937.5);  // (15 * 100 / 16) * 10
  EXPECT_EQ(table.FindNearest(600), 10);       // 625 is nearest; 562.5 and 625 differ by 37.5 and 25
  EXPECT_EQ(table.FindNearest(-1e9), 0);
}

TEST(ColorMapLookupTable, FixedLeadingEntries) {
  CColorMapLookupTable table;
  table.SetFirstComputedIndex(3);
  ASSERT_TRUE(table.Build(kMap, 2, ColourMapValueTransform()));
  EXPECT_DOUBLE_EQ(table.ValueAt(3), 0);
  EXPECT_DOUBLE_EQ(table.ValueAt(4), 100.0 / 253);
  for (int i : {0, 1, 2, 3}) EXPECT_TRUE(table.SetColor(i, 9, 8, 7)) << i;
  EXPECT_FALSE(table.SetColor(4, 9, 8, 7));
  EXPECT_EQ(table.FindNearest(-5), 3);  // only computed entries are candidates
  uint8_t r, g, b;
  ASSERT_TRUE(table.GetColor(2, r, g, b));
  EXPECT_EQ(r, 9);
  // Mode 0 has two entries: index 2 is no entry although it lies before the computed ones.
  ASSERT_TRUE(table.Build(kMap, 0, ColourMapValueTransform()));
  EXPECT_TRUE(table.SetColor(1, 1, 1, 1));
  EXPECT_FALSE(table.SetColor(2, 1, 1, 1));
  EXPECT_EQ(table.FindNearest(0), -1);
}

TEST(ColorScaleLabel, Formats) {
  IColorScaleLabel label;
  EXPECT_EQ(label.FormatInt(-42), "-42");
  EXPECT_EQ(label.Format(3.14159), "3.1");
  label.SetDecimals(3);
  EXPECT_EQ(label.Format(-0.5), "-0.500");
  label.SetDecimals(0);
  EXPECT_EQ(label.Format(2.5), "2");
  label.SetDecimals(-2);
  EXPECT_EQ(label.Format(7.25), "7");
}

}  // namespace
