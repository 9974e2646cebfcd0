// Restricted areas, shoreline constructions, soundings, topmarks and wrecks on hand-built cells,
// drawn through the shipped library and compared as instruction texts.

#include "S52FeatureProcedures.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "FeatureHelpers.h"
#include "S52LibraryFixture.h"
#include "S52Procedures.h"

namespace Vyk {
namespace {

using Test::CellBuilder;
using Test::Square;

// Class codes go into objectClass and the codes in the next group key the attributes maps. Both
// are plain integers, so the compiler does not catch one used in place of the other.
constexpr uint32_t RESARE = 112, SLCONS = 122, SOUNDG = 129, TOPMAR = 144, WRECKS = 159, BOYLAT = 17,
                   BCNLAT = 7, LIGHTS = 75, LITFLT = 76, DEPARE = 42;
constexpr int RESTRN = 131, CATREA = 56, QUAPOS = 402, CONDTN = 81, CATSLC = 60, WATLEV = 187, TOPSHP = 171,
              VALSOU = 179, CATWRK = 71, DRVAL1 = 87;

class S52FeatureTest : public Test::S52LibraryFixture {};

// One area run through RESARE02 and RESARE03, with the text and display priority expected of each.
// The two differ where code 13 is present: {3, 13} gives FSHRES71 in the first and FSHRES61 in the
// second.
struct RestrictionCase {
  const char* name;
  AttributeList restrn;  // empty: absent
  AttributeList catrea;  // empty: absent
  const char* resare02;
  const char* resare03;
  // 6 where the procedure raises the priority for a restriction, 99 where it leaves it alone.
  int priority02;
  int priority03;
};

class RestrictedAreaTest : public S52FeatureTest, public ::testing::WithParamInterface<RestrictionCase> {};

TEST_P(RestrictedAreaTest, SymbolBoundaryAndPriority) {
  const RestrictionCase& c = GetParam();
  S57::CArea area;
  area.objectClass = RESARE;
  // An empty list in the case leaves the attribute out altogether, because a present list without
  // a matching code takes another branch than an absent one.
  if (!c.restrn.empty()) area.attributes[RESTRN] = c.restrn;
  if (!c.catrea.empty()) area.attributes[CATREA] = c.catrea;
  CPresentation p;
  EXPECT_EQ(Run(&RESARE02, area, &p), c.resare02);
  EXPECT_EQ(p.displayPriority, c.priority02);
  // Run overwrites p with the presentation of this run, so the priority checked next cannot be a
  // leftover of RESARE02.
  EXPECT_EQ(Run(&RESARE03, area, &p), c.resare03);
  EXPECT_EQ(p.displayPriority, c.priority03);
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, RestrictedAreaTest,
    ::testing::Values(
        RestrictionCase{"Entry7Cat9", {7}, {9}, "SY(ENTRES61);LC(CTYARE51)", "SY(ENTRES61);LC(ENTRES51)", 6, 6},
        RestrictionCase{"Anchoring1", {1}, {}, "SY(ACHRES51);LC(ACHRES51)", "SY(ACHRES51);LC(ACHRES51)", 6, 6},
        RestrictionCase{"Anchoring1Fishing3", {1, 3}, {}, "SY(ACHRES61);LC(ACHRES51)", "SY(ACHRES61);LC(ACHRES51)", 6, 6},
        RestrictionCase{"Fishing3Cat20", {3}, {20}, "SY(FSHRES71);LC(FSHRES51)", "SY(FSHRES71);LC(FSHRES51)", 6, 6},
        RestrictionCase{"Fishing3And13", {3, 13}, {}, "SY(FSHRES71);LC(FSHRES51)", "SY(FSHRES61);LC(FSHRES51)", 6, 6},
        RestrictionCase{"Only13", {13}, {}, "SY(INFARE51);LC(CTYARE51)", "SY(CTYARE51);LC(CTYARE51)", 99, 6},
        RestrictionCase{"Neither", {}, {}, "SY(RSRDEF51);LC(CTYARE51)", "SY(RSRDEF51);LC(CTYARE51)", 99, 99},
        // Unsorted list: 1 after 14 is still an anchoring restriction.
        RestrictionCase{"Entry14Anchoring1Unsorted", {14, 1}, {}, "SY(ENTRES61);LC(CTYARE51)",
                        "SY(ENTRES61);LC(ENTRES51)", 6, 6},
        RestrictionCase{"NoRestrnCat1And4", {}, {1, 4}, "SY(CTYARE71);LC(CTYARE51)", "SY(CTYARE71);LC(CTYARE51)", 99, 99},
        RestrictionCase{"NoRestrnCat4", {}, {4}, "SY(INFARE51);LC(CTYARE51)", "SY(INFARE51);LC(CTYARE51)", 99, 99}),
    [](const ::testing::TestParamInfo<RestrictionCase>& info) { return std::string(info.param.name); });

TEST_F(S52FeatureTest, RestrictedAreaWithRestrnOfAnotherTypeTakesTheUnavailableCaseAndPlainBoundaries) {
  S57::CArea area;
  area.objectClass = RESARE;
  // The attribute is present but holds no list. With CATREA {1} the expected symbol is CTYARE51,
  // which is also the answer for an absent RESTRN; a readable list without a known code would give
  // RSRDEF51.
  area.attributes[RESTRN] = UnknownValue{};
  area.attributes[CATREA] = AttributeList{1};
  EXPECT_EQ(Run(&RESARE02, area), "SY(CTYARE51);LC(CTYARE51)");
  // Only the boundary changes with this setting: the centred symbol stays and the complex line
  // becomes a dashed simple one. The settings belong to the fixture object, so the change ends
  // with this test.
  settings.m_bSymbolizedAreaBoundaries = false;
  EXPECT_EQ(Run(&RESARE02, area), "SY(CTYARE51);LS(DASH,2,CHMGD)");
  area.attributes[RESTRN] = AttributeList{7};
  EXPECT_EQ(Run(&RESARE03, area), "SY(ENTRES61);LS(DASH,2,CHMGD)");
  // RESTRN01 on a value of another type draws nothing and does not throw.
  area.attributes[RESTRN] = UnknownValue{};
  EXPECT_EQ(Run(&RESTRN01, area), "");
  area.attributes.erase(RESTRN);
  EXPECT_EQ(Run(&RESTRN01, area), "");
}

TEST_F(S52FeatureTest, ShorelineConstructions) {
  CellBuilder b;
  // Quality of position is kept on the edges, not on the feature. Sides 0 and 2 are marked low, so
  // the line splits into LOWACC21, an empty LI() for the good middle side, and LOWACC21 again,
  // followed by the normal line style for the whole feature.
  auto& three = b.Line(SLCONS, {{0, 0}, {1, 0}, {2, 0}, {3, 0}});
  three.edges[0].edge->attributes[QUAPOS] = int32_t{4};
  three.edges[2].edge->attributes[QUAPOS] = int32_t{4};
  // The lines lie at different heights so that they share no nodes. CellBuilder would otherwise
  // reuse an edge, and a QUAPOS set for one line would show up in another.
  auto& all = b.Line(SLCONS, {{0, 5}, {1, 5}, {2, 5}});
  for (auto& r : all.edges) r.edge->attributes[QUAPOS] = int32_t{5};
  auto& plain = b.Line(SLCONS, {{0, 9}, {1, 9}});
  // For a point the quality comes from its node: 3 draws the low accuracy mark, 1 draws nothing at
  // all.
  auto& lowPoint = b.Point(SLCONS, {5, 5});
  lowPoint.node->attributes[QUAPOS] = int32_t{3};
  auto& goodPoint = b.Point(SLCONS, {6, 6});
  goodPoint.node->attributes[QUAPOS] = int32_t{1};
  Publish(b);

  EXPECT_EQ(Run(&SLCONS03, three), "LC(LOWACC21)+LI()+LC(LOWACC21);LS(SOLD,2,CSTLN)");
  EXPECT_EQ(Run(&SLCONS03, all), "LC(LOWACC21);LS(SOLD,2,CSTLN)");
  struct Case {
    const char* name;
    int condtn, catslc, watlev;  // 0 absent
    const char* text;
  };
  // The cases fix the order of precedence. CONDTN 1 wins over CATSLC 6 and gives the thin dashed
  // line; CATSLC 6 wins over WATLEV 3 and gives width 4; WATLEV decides only when the other two
  // are absent, and level 2 looks the same as no level.
  for (const Case& c : {Case{"condition", 1, 6, 0, "LS(DASH,1,CSTLN)"}, Case{"category", 0, 6, 3, "LS(SOLD,4,CSTLN)"},
                        Case{"level 2", 0, 0, 2, "LS(SOLD,2,CSTLN)"}, Case{"level 4", 0, 0, 4, "LS(DASH,2,CSTLN)"},
                        Case{"none", 0, 0, 0, "LS(SOLD,2,CSTLN)"}}) {
    SCOPED_TRACE(c.name);
    // The same line serves all cases, so what the case before left must go first.
    plain.attributes.clear();
    if (c.condtn) plain.attributes[CONDTN] = int32_t{c.condtn};
    if (c.catslc) plain.attributes[CATSLC] = int32_t{c.catslc};
    if (c.watlev) plain.attributes[WATLEV] = int32_t{c.watlev};
    EXPECT_EQ(Run(&SLCONS03, plain), c.text);
  }
  plain.attributes.clear();
  plain.attributes[CONDTN] = std::string("x");  // unreadable: counts as 0
  EXPECT_EQ(Run(&SLCONS03, plain), "LS(SOLD,2,CSTLN)");
  EXPECT_EQ(Run(&SLCONS03, lowPoint), "SY(LOWACC01)");
  EXPECT_EQ(Run(&SLCONS03, goodPoint), "");
}

TEST_F(S52FeatureTest, SoundingsAddTheTideAndIgnoreOtherGeometry) {
  CellBuilder b;
  auto& soundings = b.Point(SOUNDG, {1, 1});
  // Depths hang on the node, and one feature draws one SN per entry, in their order.
  soundings.node->soundings = {{1, 1, 4.2f}, {1, 1, 11.0f}, {1, 1, 35.5f}};
  auto& empty = b.Point(SOUNDG, {2, 2});
  auto& line = b.Line(SOUNDG, {{0, 0}, {1, 0}});
  Publish(b);
  // The tide is added before the text is made and the colour chosen: 4.2 becomes 4.7, 11 becomes
  // 11.5 and 35.5 becomes 36, which is written without decimals.
  settings.m_dTide = 0.5f;
  EXPECT_EQ(Run(&SOUNDG02, soundings), "SN(4.7,CHBLK,1);SN(11.5,CHGRD,1);SN(36,CHGRD,1)");
  EXPECT_EQ(Run(&SOUNDG02, empty), "");
  EXPECT_EQ(Run(&SOUNDG02, line), "");
}

TEST_F(S52FeatureTest, TopmarksByShapeAndStructure) {
  CellBuilder b;
  auto& onBuoy = b.Point(TOPMAR, {1, 1});
  // CellBuilder finds nodes by position, so this buoy shares the topmark's node. That shared node
  // is how TOPMAR01 can tell a floating structure from a fixed one.
  b.Point(BOYLAT, {1, 1});
  auto& onBeacon = b.Point(TOPMAR, {2, 2});
  b.Point(BCNLAT, {2, 2});
  auto& alone = b.Point(TOPMAR, {3, 3});
  // The light is added before the float to show that another feature on the node does not hide the
  // floating one.
  auto& onLightFloat = b.Point(TOPMAR, {4, 4});
  b.Point(LIGHTS, {4, 4});
  b.Point(LITFLT, {4, 4});
  auto& area = b.Polygon(TOPMAR, {Square(10, 10, 1)});
  Publish(b);
  // Shape 3 has two symbols: TOPMAR10 on floating structures and TOPMAR30 on fixed ones. A topmark
  // with no structure on its node counts as fixed.
  for (auto* f : {&onBuoy, &onBeacon, &alone, &onLightFloat}) f->attributes[TOPSHP] = int32_t{3};
  EXPECT_EQ(Run(&TOPMAR01, onBuoy), "SY(TOPMAR10)");
  EXPECT_EQ(Run(&TOPMAR01, onBeacon), "SY(TOPMAR30)");
  EXPECT_EQ(Run(&TOPMAR01, alone), "SY(TOPMAR30)");
  EXPECT_EQ(Run(&TOPMAR01, onLightFloat), "SY(TOPMAR10)");
  // A shape code without a symbol of its own falls back to TMARDEF2 when floating and TMARDEF1
  // when fixed. A float where an integer belongs ends in the same fallback.
  onBuoy.attributes[TOPSHP] = int32_t{40};
  alone.attributes[TOPSHP] = int32_t{40};
  EXPECT_EQ(Run(&TOPMAR01, onBuoy), "SY(TMARDEF2)");
  EXPECT_EQ(Run(&TOPMAR01, alone), "SY(TMARDEF1)");
  alone.attributes[TOPSHP] = 2.5f;
  EXPECT_EQ(Run(&TOPMAR01, alone), "SY(TMARDEF1)");
  // A topmark that is not a point gets the question mark.
  EXPECT_EQ(Run(&TOPMAR01, area), "SY(QUESMRK1)");
}

TEST_F(S52FeatureTest, PointWrecks) {
  CellBuilder b;
  auto& wreck = b.Point(WRECKS, {50, 50});
  Publish(b);
  CPresentation p;
  // 12.5 draws DANGER01 with its sounding in every version tried here, whereas at 25 the symbol is
  // DANGER02 and only WRECKS04 still writes the depth.
  wreck.attributes[VALSOU] = 12.5f;
  EXPECT_EQ(Run(&WRECKS02, wreck), "SY(DANGER01);SN(12.5,CHGRD,1)");
  wreck.attributes[VALSOU] = 25.0f;
  EXPECT_EQ(Run(&WRECKS02, wreck), "SY(DANGER02)");
  EXPECT_EQ(Run(&WRECKS03, wreck), "SY(DANGER02)");
  EXPECT_EQ(Run(&WRECKS04, wreck, &p), "SY(DANGER02);SN(25,CHGRD,1)");
  EXPECT_EQ(p.viewingGroup, 34051);

  struct Case {
    const char* name;
    int catwrk, watlev;
    const char* text;
  };
  // Without VALSOU the symbol follows CATWRK and WATLEV. A sunk wreck with no water level is drawn
  // as the dangerous one, WRECKS05, and only level 3 brings it down to WRECKS04.
  for (const Case& c : {Case{"sunk, covers", 1, 3, "SY(WRECKS04)"}, Case{"dangerous, covers", 2, 3, "SY(WRECKS05)"},
                        Case{"sunk, no level", 1, 0, "SY(WRECKS05)"}, Case{"showing hull", 4, 0, "SY(WRECKS01)"}}) {
    SCOPED_TRACE(c.name);
    wreck.attributes.clear();
    wreck.attributes[CATWRK] = int32_t{c.catwrk};
    if (c.watlev) wreck.attributes[WATLEV] = int32_t{c.watlev};
    EXPECT_EQ(Run(&WRECKS04, wreck), c.text);
  }
  // A VALSOU of another type, or not finite, counts as absent.
  for (AttributeValue v : {AttributeValue(UnknownValue{}), AttributeValue(std::numeric_limits<float>::quiet_NaN()),
                           AttributeValue(std::string("12"))}) {
    wreck.attributes.clear();
    wreck.attributes[CATWRK] = int32_t{1};
    wreck.attributes[WATLEV] = int32_t{3};
    // If any of these were read as a depth, a DANGER symbol would come out. WRECKS04 is the answer
    // for category 1 at level 3 alone.
    wreck.attributes[VALSOU] = v;
    EXPECT_EQ(Run(&WRECKS02, wreck), "SY(WRECKS04)");
  }
}

TEST_F(S52FeatureTest, LowAccuracyDangerousWreckCarriesTheQualityMarkBeforeTheDangerSymbol) {
  CellBuilder b;
  // A danger is isolated only in deep water, hence the area of 20 m around a wreck of 5 m.
  b.Polygon(DEPARE, {Square(0, 0, 10)}).attributes[DRVAL1] = 20.0f;
  auto& wreck = b.Point(WRECKS, {5, 5});
  wreck.attributes[VALSOU] = 5.0f;
  // The low quality sits on the wreck's node, not among its attributes, and must survive the
  // switch to the isolated danger symbol.
  wreck.node->attributes[QUAPOS] = int32_t{4};
  Publish(b);
  CPresentation p;
  EXPECT_EQ(Run(&WRECKS02, wreck, &p), "SY(LOWACC01);SY(ISODGR01)");
  EXPECT_EQ(p.displayPriority, 8);
}

TEST_F(S52FeatureTest, AreaWrecksTakeTheLeastDepthAround) {
  CellBuilder b;
  // DRVAL1 5: the depth taken from around is no danger under the safety contour 10.
  b.Polygon(DEPARE, {Square(0, 0, 10)}).attributes[DRVAL1] = 5.0f;
  // No VALSOU is set, so the procedures have to take a depth from the DEPARE that the wreck lies
  // in.
  auto& wreck = b.Polygon(WRECKS, {Square(4, 4, 1)});
  Publish(b);
  const LeastDepth least = FindLeastDepth(wreck);
  EXPECT_TRUE(least.found);
  EXPECT_EQ(least.depth, 5.0f);
  // Were the surroundings deep, the wreck could be an isolated danger and the expected texts below
  // would change.
  EXPECT_FALSE(TouchesDeepDepthArea(wreck));
  EXPECT_EQ(Run(&WRECKS02, wreck), "LS(DOTT,2,CSTLN);AC(DEPVS)");
  // WATLEV picks outline and fill together: 1 is solid on CHBRN, 4 is dashed on DEPIT, and absent
  // is dotted on DEPVS.
  wreck.attributes[WATLEV] = int32_t{1};
  EXPECT_EQ(Run(&WRECKS03, wreck), "LS(SOLD,2,CSTLN);AC(CHBRN)");
  wreck.attributes[WATLEV] = int32_t{4};
  EXPECT_EQ(Run(&WRECKS04, wreck), "LS(DASH,2,CSTLN);AC(DEPIT)");
  wreck.attributes.clear();
  // A known depth replaces the fill: at 30 only the dashed outline is left, to which WRECKS04 adds
  // the sounding.
  wreck.attributes[VALSOU] = 30.0f;
  EXPECT_EQ(Run(&WRECKS02, wreck), "LS(DASH,2,CHBLK)");
  EXPECT_EQ(Run(&WRECKS04, wreck), "LS(DASH,2,CHBLK);SN(30,CHGRD,1)");
  // Under a safety contour of 4 the area of 5 m is deep water and a wreck of 3 m a danger.
  wreck.attributes[VALSOU] = 3.0f;
  settings.m_dSafetyContour = 4.0f;
  EXPECT_EQ(Run(&WRECKS04, wreck), "LS(DOTT,2,CHBLK);SY(ISODGR01)");
}

}  // namespace
}  // namespace Vyk

namespace Vyk {
namespace {

// The RESARE01/RESARE02 table written out case by case, with every list tested by membership.
std::string ExpectedResare02Symbol(const AttributeList* r, const AttributeList* c, bool& raised) {
  // A null list stands for an absent attribute and matches nothing, so the group tests below need
  // no null checks of their own.
  const auto has = [](const AttributeList* list, std::initializer_list<int> codes) {
    if (!list) return false;
    for (int16_t v : *list)
      for (int code : codes)
        if (v == code) return true;
    return false;
  };
  // The codes fall into groups that raise the symbol from its 51 form to 61 or 71. Every branch
  // tests for 61 first, so it wins when both groups are present.
  const bool c61 = has(c, {1, 8, 9, 12, 14, 19, 21, 25});
  const bool c71 = has(c, {4, 5, 6, 7, 10, 18, 20, 22, 23, 24});
  const bool r71 = has(r, {9, 10, 11, 12, 13});
  raised = true;
  // Entry restrictions outrank anchoring, and anchoring outranks fishing. {14, 1} therefore ends
  // here: 14 selects the entry family and 1 makes it ENTRES61, whatever the order in the list.
  if (has(r, {7, 8, 14})) {
    if (has(r, {1, 2, 3, 4, 5, 6}) || c61) return "ENTRES61";
    if (r71 || c71) return "ENTRES71";
    return "ENTRES51";
  }
  if (has(r, {1, 2})) {
    if (has(r, {3, 4, 5, 6}) || c61) return "ACHRES61";
    if (r71 || c71) return "ACHRES71";
    return "ACHRES51";
  }
  // {3, 13} without categories comes here: 3 picks the family and 13 makes it FSHRES71.
  if (has(r, {3, 4, 5, 6})) {
    if (c61) return "FSHRES61";
    if (r71 || c71) return "FSHRES71";
    return "FSHRES51";
  }
  raised = false;
  // A RESTRN that is present but in none of the three families still shuts out the categories:
  // {13} gives INFARE51 even when CATREA is {1}.
  if (r) return r71 ? "INFARE51" : "RSRDEF51";
  // {24, 1} has a code in both groups and gives CTYARE71.
  if (c61 && c71) return "CTYARE71";
  if (c61) return "CTYARE51";
  if (c71) return "INFARE51";
  return "RSRDEF51";
}

TEST_F(S52FeatureTest, RestrictedAreaSweepAgainstTheTable) {
  // Both vectors start with one empty list, which the loop turns into an absent attribute.
  std::vector<AttributeList> restrictions = {{}};
  std::vector<AttributeList> categories = {{}};
  for (int16_t a = 1; a <= 28; ++a) {
    restrictions.push_back({a});
    categories.push_back({a});
  }
  // These pairs run from {14, 1} to {1, 14}, so each pair occurs in both orders and a procedure
  // that relies on sorted lists fails.
  for (int16_t a = 1; a <= 14; ++a) restrictions.push_back({static_cast<int16_t>(15 - a), a});
  categories.push_back({24, 1});
  int compared = 0;
  for (const auto& r : restrictions)
    for (const auto& c : categories) {
      S57::CArea area;
      area.objectClass = RESARE;
      if (!r.empty()) area.attributes[RESTRN] = r;
      if (!c.empty()) area.attributes[CATREA] = c;
      bool raised = false;
      const std::string symbol =
          ExpectedResare02Symbol(r.empty() ? nullptr : &r, c.empty() ? nullptr : &c, raised);
      CPresentation p;
      const std::string text = Run(&RESARE02, area, &p);
      // Only the text up to the first semicolon is compared. The table has no boundary styles;
      // those are checked in the case test above.
      ASSERT_EQ(text.substr(0, text.find(';')), "SY(" + symbol + ")")
          << ::testing::PrintToString(r) << " " << ::testing::PrintToString(c);
      ASSERT_EQ(p.displayPriority, raised ? 6 : 99);
      ++compared;
    }
  // Restrictions are 1 + 28 + 14 = 43 and categories 1 + 28 + 1 = 30. The count shows that no
  // combination dropped out of the loops.
  EXPECT_EQ(compared, 43 * 30);
}

// Unrepaired cells: references without edges, edges without nodes, points without nodes.
TEST_F(S52FeatureTest, BrokenGeometryDrawsWhatItCanAndNeverThrows) {
  CellBuilder b;
  b.Polygon(DEPARE, {Square(0, 0, 10)}).attributes[DRVAL1] = 20.0f;
  auto& line = b.Line(SLCONS, {{1, 1}, {2, 1}, {3, 1}});
  line.edges[0].edge->attributes[QUAPOS] = int32_t{4};
  // The first side keeps its low quality mark and the side without an edge counts as an ordinary
  // one, which gives LC(LOWACC21)+LI().
  line.edges[1].edge = nullptr;
  auto& wreck = b.Polygon(WRECKS, {Square(4, 4, 1)});
  // The wreck shares no side with the depth area, so this damage stays in the wreck's own edges.
  // It is done before Publish, so that cross-referencing and extents also run over the broken
  // records.
  wreck.rings[0][1].edge->endNode = nullptr;
  wreck.rings[0][2].edge = nullptr;
  auto& nodeless = b.Point(TOPMAR, {6, 6});
  nodeless.node = nullptr;
  Publish(b);
  EXPECT_EQ(Run(&SLCONS03, line), "LC(LOWACC21)+LI();LS(SOLD,2,CSTLN)");
  // Each procedure also gets a class and geometry it is not made for, such as TOPMAR01 on an area.
  for (auto procedure : {&WRECKS02, &WRECKS03, &WRECKS04, &SLCONS03, &TOPMAR01, &SOUNDG02, &RESARE03}) {
    EXPECT_NO_THROW(Run(procedure, wreck));
    EXPECT_NO_THROW(Run(procedure, nodeless));
  }
  // Without a node no floating structure can be found, and without TOPSHP there is no shape, so
  // the fixed default remains.
  EXPECT_EQ(Run(&TOPMAR01, nodeless), "SY(TMARDEF1)");
}

}  // namespace
}  // namespace Vyk
