// The Inland ENC procedures on hand-built cells: bridges and their bare edges, notice marks,
// daymarks and topmarks, restricted areas against the S-52 table, and the registration.

#include "InlandProcedures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Notifier.h"
#include "S52FeatureProcedures.h"
#include "S52LibraryFixture.h"

namespace Vyk {
namespace {

using Test::CellBuilder;
using Test::Square;

// The codes are repeated here rather than shared with the procedures, so a code changed on one
// side makes tests fail.
constexpr uint32_t BridgeArea = 17011, NoticeMark = 17050, TOPMAR = 144, DAYMAR = 39, BOYLAT = 17, BCNLAT = 7,
                   RESARE = 112;
constexpr int VERCLR = 181, NoticeFunction = 17063, TOPSHP = 171, COLOUR = 75, COLPAT = 76, RESTRN = 131,
              CATREA = 56;

// Tests that hand in an edge list use a local variable, while the procedures keep a plain pointer
// to it. Clearing that pointer after each test stops the next one from writing to a list that no
// longer exists.
class InlandTest : public Test::S52LibraryFixture {
 protected:
  void TearDown() override {
    SetInlandEdgePresentationList(nullptr);
    S52LibraryFixture::TearDown();
  }
};

// Keeps the list order, which is the order in which the bridge's rings are walked.
std::vector<std::string> Texts(const InlandEdgePresentationList& list) {
  std::vector<std::string> texts;
  for (const auto& p : list) texts.push_back(InstructionText(p));
  return texts;
}

// The start of a cell empties the list before handing it in: the bare edges a bridge gathers
// are the current cell's alone.
TEST_F(InlandTest, CellStartHandsInAnEmptiedList) {
  CellBuilder b;
  auto& bridge = b.Polygon(BridgeArea, {Square(0, 0, 1)});
  bridge.attributes[VERCLR] = 6.0f;
  Publish(b);
  InlandEdgePresentationList edges;
  edges.emplace_back().viewingGroup = 1;  // left from another cell
  InlandStartCell(&edges);
  EXPECT_TRUE(edges.empty());
  EXPECT_EQ(Run(&BRIDGEI1, bridge), "AC(CHBRN,128)");
  // A lone square has no neighbour, so all four of its edges are outer edges. The stale entry
  // would have made the count five.
  ASSERT_EQ(edges.size(), 4u);
  for (const auto& p : edges) EXPECT_EQ(p.viewingGroup, 12210);
  InlandStartCell(&edges);
  EXPECT_TRUE(edges.empty());
  // No list: bridges get their fill only.
  InlandStartCell(nullptr);
  EXPECT_EQ(Run(&BRIDGEI1, bridge), "AC(CHBRN,128)");
  EXPECT_TRUE(edges.empty());
}

// Three unit squares stand in a row: clearA from x = 0 to 1, clearB from 1 to 2 and low from 2 to
// 3. The edge at x = 1 joins two clear bridges and gets no line; the edge at x = 2 lies between a
// clear and a low one and gets a line from both sides.
TEST_F(InlandTest, BridgesDrawTheEdgesWhereTheClearanceChanges) {
  CellBuilder b;
  auto& clearA = b.Polygon(BridgeArea, {Square(0, 0, 1)});
  auto& clearB = b.Polygon(BridgeArea, {Square(1, 0, 1)});
  auto& low = b.Polygon(BridgeArea, {Square(2, 0, 1)});
  clearA.attributes[VERCLR] = 6.0f;
  clearB.attributes[VERCLR] = 7.5f;
  Publish(b);  // low has no VERCLR: too low
  InlandEdgePresentationList edges;
  SetInlandEdgePresentationList(&edges);

  EXPECT_EQ(Run(&BRIDGEI1, clearA), "AC(CHBRN,128)");
  ASSERT_EQ(edges.size(), 3u) << "the edge shared with the other clear bridge gets nothing";
  for (const auto& p : edges) {
    EXPECT_EQ(p.displayPriority, 5);
    EXPECT_EQ(p.displayCategory, DisplayBase);
    EXPECT_EQ(p.viewingGroup, 12210);
    EXPECT_EQ(p.scaleMinimum, 99999999);
    EXPECT_EQ(p.feature, nullptr);
    EXPECT_NE(p.edge, nullptr);
    EXPECT_EQ(InstructionText(p), "LS(SOLD,1,CHGRD)");
  }
  edges.clear();
  EXPECT_EQ(Run(&BRIDGEI1, clearB), "AC(CHBRN,128)");
  EXPECT_EQ(edges.size(), 3u) << "outer edges and the edge shared with the low bridge";
  // The edge between clearB and low at x = 2. The count below confirms it, since low's own list
  // must hold this record exactly once.
  const S57::EdgeRecord* shared = clearB.rings[0][2].edge;
  edges.clear();
  EXPECT_EQ(Run(&BRIDGEI1, low), "AC(CHBRN,192)");
  // All four edges are drawn: three are outer edges and the fourth meets a bridge of the other
  // clearance state.
  EXPECT_EQ(Texts(edges), std::vector<std::string>(4, "LS(SOLD,2,DEPSC)"));
  int onShared = 0;
  for (const auto& p : edges) onShared += p.edge == shared;
  EXPECT_EQ(onShared, 1);

  // Without a list (the kernel has not handed one in) only the fill; a non-area nothing.
  SetInlandEdgePresentationList(nullptr);
  EXPECT_EQ(Run(&BRIDGEI1, low), "AC(CHBRN,192)");
  S57::CPoint point;
  point.objectClass = BridgeArea;
  EXPECT_EQ(Run(&BRIDGEI1, point), "");
  // A VERCLR that is not a finite float is too low.
  clearA.attributes[VERCLR] = std::numeric_limits<float>::infinity();
  EXPECT_EQ(Run(&BRIDGEI1, clearA), "AC(CHBRN,192)");
}

// Functions 1 and 2 share a position, so the lower one draws the paired symbol and the other stays
// blank. Function 6 has no symbol and draws nothing, while a function that cannot be read draws
// the question mark.
TEST_F(InlandTest, NoticeMarksAtOneSpot) {
  CellBuilder b;
  auto& one = b.Point(NoticeMark, {1, 1});
  auto& two = b.Point(NoticeMark, {1, 1});
  auto& six = b.Point(NoticeMark, {3, 3});
  auto& alone = b.Point(NoticeMark, {4, 4});
  auto& unreadable = b.Point(NoticeMark, {5, 5});
  one.attributes[NoticeFunction] = int32_t{1};
  two.attributes[NoticeFunction] = int32_t{2};
  six.attributes[NoticeFunction] = int32_t{6};
  alone.attributes[NoticeFunction] = int32_t{4};
  // The attribute is present but holds no integer, which has to read the same as a missing one.
  unreadable.attributes[NoticeFunction] = UnknownValue{};
  Publish(b);
  EXPECT_EQ(Run(&NOTMRKI1, one), "SY(NOTMRK04)");
  EXPECT_EQ(Run(&NOTMRKI1, two), "");
  EXPECT_EQ(Run(&NOTMRKI1, six), "");
  EXPECT_EQ(Run(&NOTMRKI1, alone), "SY(NOTMRK03)");
  EXPECT_EQ(Run(&NOTMRKI1, unreadable), "SY(QUESMRK1)");
}

// One row of the symbol table test: a mark, the structure it may stand on, and the symbol expected
// for it.
struct MarkCase {
  const char* name;
  uint32_t objectClass;  // DAYMAR or TOPMAR
  uint32_t structure;    // class at the same position; 0 none
  int32_t shape;
  AttributeList colours;
  int32_t pattern;  // -1 absent
  const char* symbol;
};

class InlandMarkTest : public InlandTest, public ::testing::WithParamInterface<MarkCase> {};

// Builds one mark, with its structure at the same position if the case has one, and compares the
// drawn symbol. Attributes the case leaves out are not stored at all, so the path for absent
// values is tested too.
TEST_P(InlandMarkTest, Symbol) {
  const MarkCase& c = GetParam();
  CellBuilder b;
  auto& mark = b.Point(c.objectClass, {1, 1});
  if (c.structure) b.Point(c.structure, {1, 1});
  // The explicit int32_t selects the integer alternative of the attribute value, which is the one
  // the reader looks for.
  mark.attributes[TOPSHP] = int32_t{c.shape};
  if (!c.colours.empty()) mark.attributes[COLOUR] = c.colours;
  if (c.pattern >= 0) mark.attributes[COLPAT] = int32_t{c.pattern};
  Publish(b);
  EXPECT_EQ(Run(c.objectClass == DAYMAR ? &DAYMAR01 : &TOPMARI1, mark), std::string("SY(") + c.symbol + ")");
}

// The cases come in near pairs that differ in one input. Shape 10 with colours 1,3,4 has a row for
// topmarks only, so the daymark falls back to TOPMAR28. Colours 3,1,3 with shape 6 match a
// floating row on a buoy but no fixed row on a beacon. Colours 1,3,1 must not match the text
// "1,3", which shows that colours are compared whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, InlandMarkTest,
    ::testing::Values(MarkCase{"DaymarkRed", DAYMAR, 0, 2, {3}, -1, "TOPMA100"},
                      MarkCase{"DaymarkWhiteRedBanded", DAYMAR, 0, 2, {1, 3}, 6, "TOPMA101"},
                      MarkCase{"DaymarkWhiteRedOtherPattern", DAYMAR, 0, 2, {1, 3}, 1, "TOPMAR24"},
                      MarkCase{"DaymarkWhiteRedWhiteIsNotWhiteRed", DAYMAR, 0, 2, {1, 3, 1}, 6, "TOPMAR24"},
                      MarkCase{"TopmarkThreeColours", TOPMAR, BCNLAT, 10, {1, 3, 4}, 6, "TOPMA105"},
                      MarkCase{"DaymarkThreeColours", DAYMAR, 0, 10, {1, 3, 4}, 6, "TOPMAR28"},
                      MarkCase{"TopmarkOnBuoy", TOPMAR, BOYLAT, 6, {3, 1, 3}, -1, "TOPMA116"},
                      MarkCase{"TopmarkOnBeacon", TOPMAR, BCNLAT, 6, {3, 1, 3}, -1, "TOPMAR34"},
                      MarkCase{"ShapeOutOfRangeFixed", TOPMAR, 0, 40, {}, -1, "TMARDEF1"},
                      MarkCase{"ShapeOutOfRangeFloating", TOPMAR, 17061, 40, {}, -1, "TMARDEF2"}),
    [](const ::testing::TestParamInfo<MarkCase>& info) { return std::string(info.param.name); });

TEST_F(InlandTest, MarksOfOtherGeometryAndPatternsAsLists) {
  CellBuilder b;
  auto& area = b.Polygon(TOPMAR, {Square(0, 0, 1)});
  auto& mark = b.Point(DAYMAR, {5, 5});
  mark.attributes[TOPSHP] = int32_t{12};
  mark.attributes[COLOUR] = AttributeList{4, 1};
  // The two values lead to different rows for colours 4,1: pattern 1 gives TOPMA108 and pattern 6
  // gives TOPMA109. The symbol therefore shows which value was read.
  mark.attributes[COLPAT] = AttributeList{1, 6};
  Publish(b);
  // One area serves for all three procedures, because the geometry is tested before any attribute
  // is read.
  EXPECT_EQ(Run(&TOPMARI1, area), "SY(QUESMRK1)");
  EXPECT_EQ(Run(&DAYMAR01, area), "SY(QUESMRK1)");
  EXPECT_EQ(Run(&NOTMRKI1, area), "SY(QUESMRK1)");
  EXPECT_EQ(Run(&DAYMAR01, mark), "SY(TOPMA108)") << "the first value of a COLPAT list";
}

// RESAREI1 is RESARE02 for every RESTRN x CATREA: a sweep over every code of the tables and a
// few outside them, single and paired, stored in both orders.
TEST_F(InlandTest, RestrictedAreasFollowTheS52Table) {
  Vyk::Test::CNotificationRecorder recorder;
  // The leading empty list stands for an absent attribute; the loop below then leaves the
  // attribute unset instead of storing an empty list.
  std::vector<AttributeList> restrictions = {{}};
  std::vector<AttributeList> categories = {{}};
  for (int16_t a = 1; a <= 28; ++a) {
    restrictions.push_back({a});
    categories.push_back({a});
  }
  for (AttributeList pair : {AttributeList{14, 1}, AttributeList{1, 14}, AttributeList{3, 13}, AttributeList{13, 3},
                             AttributeList{2, 9}, AttributeList{7, 24}})
    restrictions.push_back(pair);
  categories.push_back({1, 4});
  categories.push_back({20, 8});
  int compared = 0;
  for (const auto& r : restrictions)
    for (const auto& c : categories) {
      S57::CArea area;
      area.objectClass = RESARE;
      if (!r.empty()) area.attributes[RESTRN] = r;
      if (!c.empty()) area.attributes[CATREA] = c;
      // Fresh presentations for each combination, so instructions from an earlier one cannot hide
      // a difference.
      CPresentation s52, inland;
      const std::string expected = Run(&RESARE02, area, &s52);
      ASSERT_EQ(Run(&RESAREI1, area, &inland), expected) << ::testing::PrintToString(r) << ::testing::PrintToString(c);
      ASSERT_EQ(inland.displayPriority, s52.displayPriority);
      ++compared;
    }
  // Restrictions number 1 empty + 28 single + 6 pairs = 35, and categories 1 + 28 + 2 = 31. The
  // count guards against a loop that silently skips combinations.
  EXPECT_EQ(compared, 35 * 31);
  EXPECT_EQ(recorder.Count("TABRIN_ICON_NOT_AVAILABLE"), 0);
}

// The name is in neither symbol table, so the question mark has to be drawn, and without the
// notification that the recorder would catch.
TEST_F(InlandTest, MissingSymbolsFallBackSilently) {
  Vyk::Test::CNotificationRecorder recorder;
  CPresentation p;
  EmitInlandSymbol(p, "NOSUCH99", 1.0f);
  EXPECT_EQ(InstructionText(p), "SY(QUESMRK1)");
  EXPECT_EQ(recorder.Count("TABRIN_ICON_NOT_AVAILABLE"), 0);
}

// Registering twice checks that a repeated call does no harm: the five slots stay filled and the
// callback is held once.
TEST_F(InlandTest, RegistrationPostsItsEventThenAssignsTheFiveNames) {
  Vyk::Test::CNotificationRecorder recorder;
  RegisterInlandSymbolization();
  RegisterInlandSymbolization();
  // An assertion that ends the test here, because the next line reads the first element.
  ASSERT_GE(recorder.received.size(), 1u);
  EXPECT_EQ(recorder.received[0].key, "REGISTER_INLAND_SYMBOLIZATION");
  auto& registry = SymbolizationRegistry::Instance();
  for (const char* name : {"BRIDGEI1", "DAYMAR01", "RESAREI1", "TOPMARI1", "NOTMRKI1"})
    EXPECT_NE(registry.procedures[registry.IndexOf(name)], nullptr) << name;
  EXPECT_EQ(std::count(registry.initCallbacks.begin(), registry.initCallbacks.end(), &InlandInitCallback), 1);
}

}  // namespace
}  // namespace Vyk
