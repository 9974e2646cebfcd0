// The about box texts, the validation sizes, the reference level and the toolbar customising rules.

#include "FrameDialogs.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

#include "MelvoStrings.h"
#include "ScopedRegistryFolder.h"
#include "VYKRegistry.h"

using namespace Vyk;

namespace {

TEST(AboutTexts, VersionLineFromTheModulesRecordOrEmpty) {
  const char* bin = std::getenv("MELVO_TEST_BIN_DIR");
  // Stops the test here, because building a std::string from a null pointer below would be
  // undefined behaviour.
  ASSERT_NE(bin, nullptr);
  const sAboutTexts units = MakeAboutTexts("Melvo", std::string(bin) + "/Unit.so");
  EXPECT_EQ(units.caption, "About Melvo");
  EXPECT_EQ(units.name, "Melvo");
  EXPECT_EQ(units.version, "Version 2.0.0.0 (Build 2.0.0.0)");
  EXPECT_EQ(units.legal, "Copyright (C) VYK");

  // A module that cannot be read is no error: the fixed words stay and the numbers between them
  // are empty, which leaves two spaces after "Version".
  const sAboutTexts none = MakeAboutTexts("Melvo", "/nonexistent/NoModule.so");
  EXPECT_EQ(none.version, "Version  (Build )");
  EXPECT_EQ(none.legal, "");
}

TEST(PrepareSurvey, SizesUpToTheMaximumAndTheLastSelected) {
  struct Case {
    int32_t maximum;
    std::vector<int32_t> sizes;
    int32_t chosen;
  };
  // Sizes are the multiples of 250000 up to and including the maximum, and the largest is chosen
  // at the start. 999999 therefore stops at 750000, and anything under 250000, negative values
  // included, gives an empty list and -1.
  const Case cases[] = {
      {1000000, {250000, 500000, 750000, 1000000}, 1000000},
      {999999, {250000, 500000, 750000}, 750000},
      {250000, {250000}, 250000},
      {249999, {}, -1},
      {0, {}, -1},
      {-5, {}, -1},
      {INT32_MAX, {}, 0},  // only the count and the last entry are checked below
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maximum);
    CPrepareSurveyModel model(c.maximum);
    // 2147483647 / 250000 is 8589 and a remainder, so the last size is 8589 * 250000 = 2147250000.
    // One more step would not fit in int32_t, which a loop that adds before comparing would run
    // into.
    if (c.maximum == INT32_MAX) {
      EXPECT_EQ(model.Sizes().size(), 8589u);
      EXPECT_EQ(model.Chosen(), 2147250000);
      continue;
    }
    EXPECT_EQ(model.Sizes(), c.sizes);
    EXPECT_EQ(model.Chosen(), c.chosen);
    // OK only with a selection: an empty list offers no OK rather than a size of -1.
    EXPECT_EQ(model.CanAccept(), !c.sizes.empty());
  }
  CPrepareSurveyModel model(1000000);
  EXPECT_EQ(model.Texts(), (std::vector<std::string>{"250000", "500000", "750000", "1000000"}));
  model.Select(1);
  EXPECT_EQ(model.Chosen(), 500000);
  // Index 7 lies past the four sizes. It clears the selection instead of keeping the earlier one,
  // so OK is no longer offered.
  model.Select(7);
  EXPECT_FALSE(model.CanAccept());
}

TEST(ReferenceLevel, ReadsTheLeadingNumberAndRefusesText) {
  // A comma locale must change nothing.
  const char* previous = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  struct Case {
    const char* text;
    bool ok;
    double level;
  };
  // Leading blanks and a sign are accepted, and whatever follows the number is ignored. "2e1x"
  // gives 20 because the exponent is complete before the x. Words that strtod would take, such as
  // "inf" and "nan", are refused, and so is 1e400, which is beyond the range of a double.
  const Case cases[] = {
      {"12.5 m", true, 12.5}, {"  -1.25", true, -1.25}, {"+3", true, 3.0}, {".5", true, 0.5},
      {"0", true, 0.0},       {"abc", false, 0},        {"", false, 0},    {"m 12", false, 0},
      {"-", false, 0},        {"inf", false, 0},        {"nan", false, 0}, {"1e400", false, 0}, {"2e1x", true, 20.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    double level = 99;
    EXPECT_EQ(ParseReferenceLevel(c.text, level), c.ok);
    // The level is compared only after success; what it holds after a refusal is not laid down
    // here.
    if (c.ok) {
      EXPECT_DOUBLE_EQ(level, c.level);
    }
  }
  EXPECT_EQ(FormatReferenceLevel(-1.256), "-1.26");
  EXPECT_EQ(FormatReferenceLevel(0), "0.00");
  // A value that rounds to zero loses its minus sign, where plain printf formatting would give
  // "-0.00".
  EXPECT_EQ(FormatReferenceLevel(-0.001), "0.00");
  // setlocale returned null if the German locale is not installed; nothing was changed then.
  // Otherwise the numeric locale goes back to "C", because it belongs to the whole process and
  // later tests would inherit it.
  if (previous) std::setlocale(LC_NUMERIC, "C");
}

// Members are constructed in the order they are declared, so m_registry is in place before
// m_barState is opened and outlives it. Keep that order. The fixture is built anew for each test,
// so one test's stored choices do not reach the next through these members.
class CustomizeToolbar : public ::testing::Test {
 protected:
  Registry::CScopedRegistryFolder m_registry;
  std::unique_ptr<ISettingsProvider> m_barState = OpenBarStateSettings();
  // Open, a separator, the area list (an embedded control), Save hidden by default.
  std::vector<sToolbarButtonEntry> m_entries{
      {57601, false, "Open", 3, true},
      {0, true, "", 0, true},
      {32954, false, "Area list", 9, true},
      {57603, false, "Save", 4, false},
  };
};

TEST_F(CustomizeToolbar, RowsImagesAndButtons) {
  CCustomizeToolbarModel model(0xE800, m_entries, *m_barState);
  const auto& rows = model.Rows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].text, "Open");
  EXPECT_EQ(rows[0].image, 3);
  EXPECT_EQ(rows[1].text, "Separator");
  EXPECT_EQ(rows[1].image, CCustomizeToolbarModel::kSeparatorImage);
  EXPECT_EQ(rows[2].image, CCustomizeToolbarModel::kEmbeddedControlImage);
  EXPECT_TRUE(rows[2].embedded);
  EXPECT_FALSE(rows[3].checked);  // shown-by-default flag when nothing is stored
  EXPECT_EQ(rows[3].entry, 3u);

  // Index -1 means that no row is selected, so neither button is offered. Otherwise Enable needs
  // an unchecked row and Disable a checked one, and an embedded-control row offers neither.
  EXPECT_FALSE(model.CanEnable(-1));
  EXPECT_FALSE(model.CanDisable(-1));
  EXPECT_TRUE(model.CanDisable(0));
  EXPECT_FALSE(model.CanEnable(0));
  EXPECT_TRUE(model.CanEnable(3));
  EXPECT_FALSE(model.CanEnable(2));
  EXPECT_FALSE(model.CanDisable(2));
  model.SetChecked(2, false);  // Disable does nothing on an embedded-control row
  EXPECT_TRUE(model.Rows()[2].checked);

  // The name is the toolbar id in four hex digits, then the button id in eight: 0xE800 and 57601
  // (0xE101) give "e800" + "0000e101". Separators share the id 0, so "se" and the position in the
  // bar tell them apart.
  EXPECT_EQ(CCustomizeToolbarModel::ValueName(0xE800, m_entries[0], 0), "e8000000e101");
  EXPECT_EQ(CCustomizeToolbarModel::ValueName(0xE800, m_entries[1], 1), "e800se000001");
}

TEST_F(CustomizeToolbar, OkRefusesNoButtonAndReEnablesEmbeddedControls) {
  CCustomizeToolbarModel model(0xE800, m_entries, *m_barState);
  std::string message;
  std::vector<std::string> notices;
  // Unchecking through the list also clears row 2, the embedded control, which SetChecked refuses
  // to do.
  for (std::size_t i = 0; i < 4; ++i) model.ToggleFromList(i, false);
  EXPECT_FALSE(model.Accept(message, notices));
  EXPECT_EQ(message, GetMelvoString(kStringCannotDisableAllButtons));
  // The 48 characters reach just past the line break, so the space before it and the start of the
  // second line are checked too.
  EXPECT_EQ(message.substr(0, 48), "You can not disable all buttons in a toolbar. \nI");
  int32_t stored = -1;
  EXPECT_FALSE(m_barState->ReadInt("e8000000e101", stored));  // nothing stored

  model.SetChecked(3, true);  // Save shown, Area list unchecked through its box
  // Save alone is enough to be accepted. The embedded control is switched back on, and the caller
  // learns of it through one notice.
  ASSERT_TRUE(model.Accept(message, notices));
  EXPECT_EQ(notices, (std::vector<std::string>{GetMelvoString(kStringButtonReEnabled)}));
  EXPECT_TRUE(model.Rows()[2].checked);

  // Opened afresh to read what Accept stored. Open and Save now answer the opposite of their
  // defaults, so these answers can only come from the stored values.
  auto again = OpenBarStateSettings();
  EXPECT_FALSE(CCustomizeToolbarModel::IsVisible(*again, 0xE800, m_entries[0], 0));
  EXPECT_FALSE(CCustomizeToolbarModel::IsVisible(*again, 0xE800, m_entries[1], 1));
  EXPECT_TRUE(CCustomizeToolbarModel::IsVisible(*again, 0xE800, m_entries[2], 2));
  EXPECT_TRUE(CCustomizeToolbarModel::IsVisible(*again, 0xE800, m_entries[3], 3));
  // Another toolbar's buttons keep their defaults.
  EXPECT_TRUE(CCustomizeToolbarModel::IsVisible(*again, 0xE801, m_entries[0], 0));
}

}  // namespace
