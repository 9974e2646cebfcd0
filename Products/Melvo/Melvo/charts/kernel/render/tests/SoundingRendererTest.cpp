/*
 * Checks how a sounding's depth becomes a row of digit symbols. The parameterised test draws one
 * depth onto a recording canvas and turns the recorded symbol indexes back into names through the
 * same table the renderer was built with. The other tests look at the renderer's own symbol
 * entries, at its fallback when a symbol is missing, and at what it does without the fallback
 * symbol or a canvas.
 */
#include "SoundingRenderer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>

#include "RecordingCanvas.h"

namespace Vyk {
namespace {

// A symbol table with every sounding symbol (or all but the named one) and QUESMRK1.
CPresentationLibrary::VectorTable SoundingSymbols(const std::string& leaveOut = {}) {
  CPresentationLibrary::VectorTable table;
  table.GetOrInsert("QUESMRK1");
  table.GetOrInsert("SOUNDSA1");
  table.GetOrInsert("ZZOTHER1");
  for (const char* set : {"SOUNDS", "SOUNDG"}) {
    // Sixty names per set: the tens digit, 0 to 5, is the place in the figure and the units digit
    // the numeral, so SOUNDG13 is a 3 in place 1.
    for (int n = 0; n < 60; ++n) {
      char name[16];
      std::snprintf(name, sizeof name, "%s%02d", set, n);
      if (name != leaveOut) table.GetOrInsert(name);
    }
  }
  return table;
}

struct FigureCase {
  const char* name;
  float depth;
  // Compared in drawing order; empty means that nothing may be drawn.
  std::vector<std::string> symbols;
};

class SoundingFigure : public testing::TestWithParam<FigureCase> {};

TEST_P(SoundingFigure, DrawsTheDigitSymbolsInOrder) {
  const auto table = SoundingSymbols();
  // The limit of 10 is inclusive: 10.0 takes the SOUNDS set, 10.1 already SOUNDG.
  CSoundingVectorRenderer renderer(table, 10.0f);
  CRecordingCanvas canvas;
  renderer.SetCanvas(&canvas);
  renderer.DrawSounding({40, 50}, GetParam().depth);
  std::vector<std::string> drawn;
  for (const auto& call : canvas.Calls()) {
    EXPECT_EQ(call.op, CanvasOp::DrawSymbol);
    // All digits share one anchor point, so only the choice of symbol sets them apart.
    EXPECT_EQ(call.at, (DevicePoint{40, 50}));
    EXPECT_EQ(call.alpha, 255);
    drawn.push_back(table.NameAt(call.index));
  }
  EXPECT_EQ(drawn, GetParam().symbols);
}

// Tenths show at 25.6 but are dropped at 31.6, which draws just 3 and 1. The 1e10 case exceeds a
// 32-bit int.
INSTANTIATE_TEST_SUITE_P(
    Depths, SoundingFigure,
    testing::Values(FigureCase{"SafetyDepthIsShallow", 10.0f, {"SOUNDS21", "SOUNDS10", "SOUNDS50"}},
                    FigureCase{"JustDeeper", 10.1f, {"SOUNDG21", "SOUNDG10", "SOUNDG51"}},
                    FigureCase{"DryingHalfMetre", -0.5f, {"SOUNDSA1", "SOUNDS10", "SOUNDS55"}},
                    FigureCase{"SevenWhole", 7.0f, {"SOUNDS17", "SOUNDS50"}},
                    FigureCase{"SevenPointThree", 7.3f, {"SOUNDS17", "SOUNDS53"}},
                    FigureCase{"TwentyFivePointSix", 25.6f, {"SOUNDG22", "SOUNDG15", "SOUNDG56"}},
                    FigureCase{"ThirtyOnePointSix", 31.6f, {"SOUNDG13", "SOUNDG01"}},
                    FigureCase{"FiveHundredSeven", 507.0f, {"SOUNDG25", "SOUNDG10", "SOUNDG07"}},
                    FigureCase{"TwoThousand", 2345.0f, {"SOUNDG22", "SOUNDG13", "SOUNDG04", "SOUNDG45"}},
                    FigureCase{"TensOfThousands", 12345.0f, {"SOUNDG31", "SOUNDG22", "SOUNDG13", "SOUNDG04", "SOUNDG45"}},
                    FigureCase{"NotANumber", std::numeric_limits<float>::quiet_NaN(), {}},
                    FigureCase{"BeyondInt", 1e10f, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SoundingVectorRenderer, MissingSymbolIsReplacedAndMakesItIncomplete) {
  const auto full = SoundingSymbols();
  EXPECT_TRUE(CSoundingVectorRenderer(full, 20.0f).IsComplete());
  const auto table = SoundingSymbols("SOUNDG07");
  CSoundingVectorRenderer renderer(table, 20.0f);
  EXPECT_FALSE(renderer.IsComplete());
  // Entries 60 to 119 hold the SOUNDG set, so 67 is 60 + 7, the symbol left out.
  EXPECT_EQ(renderer.Entry(67), table.IndexOf("QUESMRK1"));
  EXPECT_EQ(renderer.Entry(66), table.IndexOf("SOUNDG06"));
  EXPECT_EQ(renderer.Entry(120), table.IndexOf("SOUNDSA1"));
}

TEST(SoundingVectorRenderer, NeedsTheQuestionMarkAndACanvas) {
  CPresentationLibrary::VectorTable empty;
  EXPECT_THROW(CSoundingVectorRenderer(empty, 20.0f), CPresentationLibrary::VectorTable::bad_index);
  const auto table = SoundingSymbols();
  CSoundingVectorRenderer renderer(table, 20.0f);
  renderer.DrawSounding({0, 0}, 5.0f);  // no canvas: nothing, no crash
  SUCCEED();
}

}  // namespace
}  // namespace Vyk
