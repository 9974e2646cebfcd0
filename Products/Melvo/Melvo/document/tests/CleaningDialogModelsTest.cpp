// The repair and cube cleaning settings: starting values from the options, spin steps and
// floors, what OK refuses and what reaches the repair and the cube cleaning filter.

#include <gtest/gtest.h>

#include "AreaRepair.h"
#include "CleaningDialogModels.h"
#include "FilterSUCT.h"
#include "MelvoOptions.h"

namespace Vyk {
namespace {

// The table brackets the smallest radius: "0.01" is refused and "0.02" accepted. Text that is not
// a number, nan and infinity are refused as well, with the same message, while blanks around a
// number do no harm.
TEST(RepairSettingsTest, RadiusAcceptanceByTable) {
  struct sCase {
    const char* text;
    bool accepted;
  };
  const sCase cases[] = {{"0.01", false}, {"0.02", true}, {"0", false},   {"-3", false}, {"nan", false},
                         {"inf", false},  {"abc", false}, {" 2.5 ", true}, {"", false}};
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.text);
    CRepairSettings settings;
    settings.radiusText = c.text;
    const auto message = settings.Accept();
    EXPECT_EQ(!message.has_value(), c.accepted);
    // Accept returns the message to show, or nothing when the text is accepted, so an empty
    // optional means success.
    if (message) {
      EXPECT_EQ(*message, "The radius may not be 0.");
    }
  }
  CRepairSettings settings;
  // An accepted text is also turned into a number: after Accept, radius holds the value that the
  // text spells.
  settings.radiusText = "0.02";
  ASSERT_FALSE(settings.Accept());
  EXPECT_DOUBLE_EQ(settings.radius, 0.02);
}

TEST(RepairSettingsTest, SpinOptionsAndMethodMapping) {
  CMelvoOptions options;
  options.RepairAreaRadius = "1.0";
  options.RepairAreaAlgorithm = 2;
  options.RepairAreaAccuracy = 4;
  options.RepairAreaWeighDensity = true;
  CRepairSettings settings;
  settings.Load(options);
  EXPECT_EQ(settings.weighting, 2);
  EXPECT_EQ(settings.accuracy, 4);
  EXPECT_TRUE(settings.weighDensity);
  // One spin step is 0.5 and the text is rewritten with three decimals: "1.0" becomes "1.500", and
  // two steps down from there give "0.500".
  settings.Spin(1);
  EXPECT_EQ(settings.radiusText, "1.500");
  settings.Spin(-2);
  EXPECT_EQ(settings.radiusText, "0.500");
  // The weighting is changed after Load, so the stored 0 must come from the edited settings, while
  // accuracy 4 and the density switch must come through Load and Store unchanged.
  settings.weighting = 0;
  CMelvoOptions stored;
  settings.Store(stored);
  EXPECT_EQ(stored.RepairAreaRadius, "0.500");
  EXPECT_EQ(stored.RepairAreaAlgorithm, 0);
  EXPECT_EQ(stored.RepairAreaAccuracy, 4);
  EXPECT_TRUE(stored.RepairAreaWeighDensity);
  // Near and average swap on the way to the repair; far stays.
  EXPECT_EQ(CRepairSettings::RepairMethod(0), CAreaRepair::kNear);
  EXPECT_EQ(CRepairSettings::RepairMethod(1), CAreaRepair::kAverage);
  EXPECT_EQ(CRepairSettings::RepairMethod(2), CAreaRepair::kFar);
}

// Load without a record takes the cell size and the two factors from the options and fills the
// search range, median length and capture with starting values. With a record, the method comes
// from that record.
TEST(CubeCleaningSettingsTest, StartsFromOptionsAndRecord) {
  CMelvoOptions options;
  options.UncertaintyCellSize = 2.0;
  options.UncertaintyToleranceAbove = 4.0;
  options.UncertaintyToleranceBelow = 2.5;
  CCubeCleaningSettings settings;
  settings.Load(options);
  using F = CCubeCleaningSettings;
  // Cell size and factors are shown with two decimals, search range and capture with four, the
  // median length as a whole number.
  EXPECT_EQ(settings.text[F::kCellSize], "2.00");
  EXPECT_EQ(settings.text[F::kAbove], "4.00");
  EXPECT_EQ(settings.text[F::kBelow], "2.50");
  EXPECT_EQ(settings.text[F::kSearchMin], "3.0000");
  EXPECT_EQ(settings.text[F::kSearchMax], "8.0000");
  EXPECT_EQ(settings.text[F::kMedianLength], "7");
  EXPECT_EQ(settings.text[F::kCapture], "5.0000");
  EXPECT_EQ(settings.method, 0);
  EXPECT_FALSE(settings.AreSurfaceEditsEnabled());
  // The surface edits depend on the method: 0 leaves them disabled, 1 and 2 enable them.
  for (int method : {1, 2}) {
    settings.method = method;
    EXPECT_TRUE(settings.AreSurfaceEditsEnabled());
  }
  // Method 3 in a record has no choice of its own here and shows as 1. The first element names
  // std::pair because the loop takes the type of the whole braced list from it.
  for (const auto& [recordMethod, shown] : {std::pair{0, 0}, {2, 2}, {1, 1}, {3, 1}}) {
    CubeSettings record;
    record.method = recordMethod;
    settings.Load(options, record);
    EXPECT_EQ(settings.method, shown) << recordMethod;
  }
}

// A spin that would pass the floor stops on it: 0.30 less one step of 0.5 would be -0.2 and gives
// "0.00". The cell size stops at 0.20 instead of zero, even for three steps at once.
TEST(CubeCleaningSettingsTest, SpinsStopAtTheirFloors) {
  using F = CCubeCleaningSettings;
  struct sCase {
    F::EField field;
    const char* start;
    int steps;
    const char* expected;
  };
  const sCase cases[] = {
      {F::kCellSize, "0.70", -1, "0.20"}, {F::kCellSize, "0.20", -3, "0.20"}, {F::kCellSize, "1.00", 1, "1.50"},
      {F::kAbove, "0.30", -1, "0.00"},    {F::kBelow, "1.00", 1, "1.50"},     {F::kSearchMin, "1.0000", -1, "0.5000"},
      {F::kSearchMax, "8.0000", 1, "9.0000"}, {F::kCapture, "0.2000", -1, "0.0000"}, {F::kMedianLength, "7", 1, "8"},
      {F::kMedianLength, "0", -1, "0"},
  };
  for (const sCase& c : cases) {
    // Several rows share a field, so the trace gives both the starting text and the field number.
    SCOPED_TRACE(std::string(c.start) + " field " + std::to_string(c.field));
    F settings;
    settings.text[c.field] = c.start;
    settings.Spin(c.field, c.steps);
    EXPECT_EQ(settings.text[c.field], c.expected);
  }
}

// The edits go from one refusal to the next, each repairing what the previous call refused. That
// way each call reaches the check after it: cell size, then factors, then search range.
TEST(CubeCleaningSettingsTest, AcceptRefusesInOrderAndHandsOverTheFilterParameters) {
  using F = CCubeCleaningSettings;
  CMelvoOptions options;
  F settings;
  settings.Load(options);
  std::string message;
  // 0.19 lies just under the floor, and 0.2 is accepted at the end, so the limit itself is
  // allowed.
  settings.text[F::kCellSize] = "0.19";
  EXPECT_EQ(settings.Accept(message), F::EAccept::kMessage);
  EXPECT_EQ(message, "The cell size value is too small.");
  // Comparisons with nan are false, so a plain "smaller than 0.2" test would let it through;
  // Accept has to refuse it all the same.
  settings.text[F::kCellSize] = "nan";
  EXPECT_EQ(settings.Accept(message), F::EAccept::kMessage);
  settings.text[F::kCellSize] = "0.2";
  settings.text[F::kBelow] = "-0.5";
  EXPECT_EQ(settings.Accept(message), F::EAccept::kMessage);
  EXPECT_EQ(message, "Uncertainty factors must be larger than or equal to zero.");
  settings.text[F::kBelow] = "1.5";
  settings.method = 2;
  // The minimum 9 is now above the maximum 8. Accept then answers kStay and must empty the
  // message, which still holds the text of the refusal before.
  settings.text[F::kSearchMin] = "9";
  EXPECT_EQ(settings.Accept(message), F::EAccept::kStay);
  EXPECT_TRUE(message.empty());
  settings.text[F::kSearchMin] = "2";
  settings.text[F::kMedianLength] = "9";
  ASSERT_EQ(settings.Accept(message), F::EAccept::kAccepted);
  // Acceptance fills the numeric members from the texts; the cube record gets the method, the
  // search minimum and the median length as well.
  EXPECT_DOUBLE_EQ(settings.cellSize, 0.2);
  EXPECT_DOUBLE_EQ(settings.below, 1.5);
  EXPECT_EQ(settings.cube.method, 2);
  EXPECT_DOUBLE_EQ(settings.cube.minContext, 2.0);
  EXPECT_EQ(settings.cube.queueLength, 9);

  // The accepted numbers travel on to the filter through its own setters, so the getters are asked
  // here instead of the settings.
  Melvo::Filters::FilterSUCT filter;
  ASSERT_TRUE(settings.ApplyTo(filter));
  EXPECT_DOUBLE_EQ(filter.GetCellSize(), 0.2);
  EXPECT_EQ(filter.GetMethod(), 2);
  // The factor above was never edited in this test, so it is compared with the accepted number and
  // not with a fixed value.
  EXPECT_DOUBLE_EQ(filter.GetAbove(), settings.above);
  EXPECT_DOUBLE_EQ(filter.GetBelow(), 1.5);

  CMelvoOptions stored;
  settings.Store(stored);
  EXPECT_DOUBLE_EQ(stored.UncertaintyCellSize, 0.2);
  EXPECT_DOUBLE_EQ(stored.UncertaintyToleranceBelow, 1.5);
}

}  // namespace
}  // namespace Vyk
