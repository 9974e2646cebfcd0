// The customiser's logic: the lists and what each button does to them.

#include "ToolbarCustomizer.h"

#include <gtest/gtest.h>

namespace {

using Vyk::UI::Customizable::CCustomizeToolbarModel;

// Supplies the parallel vectors that every model is built from: position i in available, names,
// images and types describes one command. The images run backwards, 3 to 0, so that an image index
// mistaken for a list position shows up.
class CustomizerModelTest : public testing::Test {
 protected:
  std::vector<int> available{100, 200, 300, 400};
  std::vector<std::string> names{"Open", "Save", "Zoom in", "Zoom out"};
  std::vector<int> images{3, 2, 1, 0};
  std::vector<CCommandSetBase::CommandType> types{CCommandSetBase::Command, CCommandSetBase::Command, CCommandSetBase::Check,
                                                  CCommandSetBase::Check};
  std::vector<int> defaults{100, 200};
  CCustomizeToolbarModel Make(std::vector<int> current) {
    // The list is kept in the fixture so that a test can later check that the model worked on its
    // own copy and left the caller's vector unchanged.
    m_current = std::move(current);
    return CCustomizeToolbarModel(m_current, defaults, available, names, images, types, 4);
  }
  std::vector<int> m_current;
};

TEST_F(CustomizerModelTest, EntriesTheSeparatorAndTheCurrentListFromKnownIds) {
  // 999 has no available entry and is skipped; -1 is the separator.
  auto model = Make({300, 999, -1, 100});
  ASSERT_EQ(model.Available().size(), 5u);
  const auto& sep = model.Available().back();
  EXPECT_EQ(sep.id, -1);
  EXPECT_EQ(sep.name, "Separator");
  EXPECT_EQ(sep.type, CCommandSetBase::Separator);
  EXPECT_EQ(sep.image, 4);
  // Position 2 is command 300, whose image is 1.
  EXPECT_EQ(model.Available()[2].image, 1);
  EXPECT_EQ(model.CurrentIds(), (std::vector<int>{300, -1, 100}));
  EXPECT_EQ(model.Current()[0].name, "Zoom in");
}

TEST_F(CustomizerModelTest, AddInsertsBeforeTheSelectionOrAppends) {
  auto model = Make({100, 200});
  EXPECT_FALSE(model.Add());  // nothing selected on the left
  model.SelectAvailable(3);
  EXPECT_TRUE(model.Add());
  EXPECT_EQ(model.CurrentIds(), (std::vector<int>{100, 200, 400}));
  model.SelectCurrent(1);
  model.SelectAvailable(2);
  EXPECT_TRUE(model.Add());
  // The same command may be added twice. The first add puts 300 at position 1 and pushes the
  // selected 200 to 2; the second puts another before it at 2, leaving 200 at 3.
  EXPECT_TRUE(model.Add());
  EXPECT_EQ(model.CurrentIds(), (std::vector<int>{100, 300, 300, 200, 400}));
  EXPECT_EQ(model.SelectedCurrent(), 3);  // still on 200
}

TEST_F(CustomizerModelTest, MovesStopAtTheEndsAndKeepTheSelection) {
  auto model = Make({100, 200, 300});
  model.SelectCurrent(2);
  EXPECT_FALSE(model.MoveDown());  // the last stays last
  EXPECT_EQ(model.CurrentIds(), (std::vector<int>{100, 200, 300}));
  EXPECT_TRUE(model.MoveUp());
  // The selection travels with 300 from 2 to 1 to 0, which is what lets repeated moves carry one
  // entry; the next call finds it first and returns false.
  EXPECT_TRUE(model.MoveUp());
  EXPECT_FALSE(model.MoveUp());
  EXPECT_EQ(model.CurrentIds(), (std::vector<int>{300, 100, 200}));
  EXPECT_EQ(model.SelectedCurrent(), 0);
  EXPECT_TRUE(model.MoveDown());
  EXPECT_EQ(model.CurrentIds(), (std::vector<int>{100, 300, 200}));
  EXPECT_EQ(model.SelectedCurrent(), 1);
  // Removes 300, selected at position 1. Nothing is selected afterwards, so the second Remove
  // returns false and does not take a neighbour.
  EXPECT_TRUE(model.Remove());
  EXPECT_EQ(model.CurrentIds(), (std::vector<int>{100, 200}));
  EXPECT_EQ(model.SelectedCurrent(), -1);
  EXPECT_FALSE(model.Remove());
}

TEST_F(CustomizerModelTest, ResetTakesTheDefaultsWithoutTouchingTheCallersList) {
  auto model = Make({400, 300, 200});
  model.SelectCurrent(1);
  model.Reset();
  EXPECT_EQ(model.CurrentIds(), defaults);
  // Index 1 would still be valid in the two defaults, so -1 shows that Reset clears the selection
  // itself.
  EXPECT_EQ(model.SelectedCurrent(), -1);
  EXPECT_EQ(m_current, (std::vector<int>{400, 300, 200}));
}

TEST_F(CustomizerModelTest, AnEmptyToolbarIsRefused) {
  auto model = Make({100});
  model.SelectCurrent(0);
  model.Remove();
  EXPECT_FALSE(model.Accept());
  EXPECT_TRUE(model.Result().empty());
  // Index 4 is the separator, after the four commands. A toolbar holding only a separator counts
  // as not empty and is accepted.
  model.SelectAvailable(4);
  model.Add();
  EXPECT_TRUE(model.Accept());
  EXPECT_EQ(model.Result(), (std::vector<int>{-1}));
}

}  // namespace
