// The S-52 procedures on small hand-built cells, drawn through the shipped presentation library:
// the instruction texts and display values they give, the fallbacks of a library that lacks a
// symbol, and that no attribute value of any kind makes a procedure throw.

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <algorithm>
#include <limits>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "Cell.h"
#include "../../../input/s57/tests/CellFixture.h"
#include "IHOReader.h"
#include "InstructionText.h"
#include "LookupTables.h"
#include "PresentationLibrary.h"
#include "PresentationTestSupport.h"
#include "S52Procedures.h"
#include "SymbolizationRegistry.h"

namespace Vyk {
namespace {

using S57::Test::AddNode;
using S57::Test::BuildSquare;
using S57::Test::Ref;

// The shipped library has neither the safety-contour labels nor the LIGHTS01-03 flares; a
// library that has them gets them as empty drawings.
void AddSymbolsTheShippedLibraryLacks(CPresentationLibrary& library) {
  // This makes a hundred names, SAFCON00 to SAFCON99. A label missing from the library would come
  // out as QUESMRK1 and the label texts could not be compared.
  for (int position = 0; position <= 9; ++position)
    for (int digit = 0; digit <= 9; ++digit)
      library.symbols.GetOrInsert("SAFCON" + std::to_string(position) + std::to_string(digit));
  for (const char* name : {"LIGHTS01", "LIGHTS02", "LIGHTS03"}) library.symbols.GetOrInsert(name);
}

// The library is slow to read and is shared by the whole suite, while the cell and the settings
// are new for each test. A test that exchanges the library or resets the registry has to put the
// shared state back.
class S52Test : public ::testing::Test {
 protected:
  // References are linked only after the library has been read, since they can name entries that
  // come later in the data.
  static void SetUpTestSuite() {
    Vyk::Test::ResetPresentationState();
    Vyk::Test::LoadGdalCatalogue();
    RegisterS52Symbolization();
    library = new CPresentationLibrary();
    tables = new CLookupTables();
    AddSymbolsTheShippedLibraryLacks(*library);
    CIHOReader reader(*library, *tables);
    reader.ReadDai(MELVO_S52_LIBRARY);
    library->LinkReferences();
    SymbolizationRegistry::Instance().SetPresentationLibrary(library);
  }
  static void TearDownTestSuite() {
    // The registry is reset before the library it was given is deleted.
    SymbolizationRegistry::Instance().Reset();
    delete tables;
    delete library;
    tables = nullptr;
    library = nullptr;
  }
  void SetUp() override {
    cell = std::make_unique<S57::CCell>();
    SymbolizationRegistry::Instance().SetSettings(&settings);
    // Set again for every test, so that a test which swapped in another library and ended early
    // does not affect the next one.
    SymbolizationRegistry::Instance().SetPresentationLibrary(library);
  }
  void TearDown() override {
    // The cell and the settings die with the fixture object, so the registry must let go of both
    // here.
    SymbolizationRegistry::Instance().SetCurrentCell(nullptr);
    SymbolizationRegistry::Instance().SetSettings(nullptr);
  }

  // Makes the cell current once it is built (the procedures' indexes follow the current cell).
  void Publish() {
    // Procedures that look at neighbouring areas depend on the users of each edge, so this has to
    // follow the last feature that shares an edge.
    cell->CrossReferenceEdges();
    cell->ComputeEdgeExtents();
    // Going through null makes the next call a real change of cell even when the same cell is
    // published twice; otherwise indexes that follow the current cell could stay as they were.
    SymbolizationRegistry::Instance().SetCurrentCell(nullptr);
    SymbolizationRegistry::Instance().SetCurrentCell(cell.get());
  }
  // Nothing here looks up a node by position. To put two features on one node, a test adds the
  // second by hand and assigns the node of the first.
  S57::CPoint& AddPoint(uint32_t objectClass, uint32_t node, double x = 0.5, double y = 0.5) {
    auto& point = static_cast<S57::CPoint&>(**cell->AddNewPoint());
    point.objectClass = objectClass;
    point.node = &AddNode(cell->isolatedNodes, node, x, y, S57::NodeIsolated);
    return point;
  }
  // Each run starts from a fresh presentation, and kept is overwritten as a whole, so display
  // values of an earlier run never carry over.
  std::string Run(SymbolizationProcedure procedure, const S57::CFeature& feature, CPresentation* kept = nullptr) {
    CPresentation presentation(&feature);
    procedure(feature, presentation);
    const std::string text = InstructionText(presentation);
    if (kept) *kept = presentation;
    return text;
  }

  static CPresentationLibrary* library;
  static CLookupTables* tables;
  PresentationSettings settings;
  std::unique_ptr<S57::CCell> cell;
};

CPresentationLibrary* S52Test::library = nullptr;
CLookupTables* S52Test::tables = nullptr;

AttributeList List(std::initializer_list<int16_t> values) { return AttributeList(values); }

// --- shared sub-procedures ----------------------------------------------------------------------

TEST_F(S52Test, UnknownSymbolIsDrawnAsQuestionMarkAtNoRotationWithOneWarning) {
  Vyk::Test::CNotificationRecorder recorder;
  CPresentation presentation;
  // The rotation of 1.0 must not reach the substitute, which is why the expected text has no
  // angle.
  EmitSymbol(presentation, "NOSUCH01", 1.0f);
  EXPECT_EQ(InstructionText(presentation), "SY(QUESMRK1)");
  ASSERT_EQ(recorder.Count("TABRIN_ICON_NOT_AVAILABLE"), 1);
  EXPECT_EQ(recorder.received.front().arguments, std::vector<std::string>{"NOSUCH01"});
  EXPECT_EQ(recorder.received.front().kind, NotificationWarning);
}

TEST_F(S52Test, SafetyContourLabels) {
  // In a name the last digit is the digit shown and the one before it is its position. 12.3 gives
  // 21 for the tens digit 1, 12 for the units digit 2 and 53 for the tenths digit 3. 5.5 uses
  // position 6 for its tenths, and at 35.5 the tenths are dropped. Three and four digit depths use
  // other positions again. Negative, non-finite and five digit depths get no labels.
  const struct {
    float depth;
    const char* labels;
  } cases[] = {
      {5.0f, "SY(SAFCON05)"},
      {5.5f, "SY(SAFCON05);SY(SAFCON65)"},
      {12.3f, "SY(SAFCON21);SY(SAFCON12);SY(SAFCON53)"},
      {35.5f, "SY(SAFCON23);SY(SAFCON15)"},
      {150.0f, "SY(SAFCON81);SY(SAFCON05);SY(SAFCON90)"},
      {1234.0f, "SY(SAFCON31);SY(SAFCON22);SY(SAFCON13);SY(SAFCON74)"},
      {-1.0f, ""},
      {10000.0f, ""},
      {std::numeric_limits<float>::quiet_NaN(), ""},
      {std::numeric_limits<float>::infinity(), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depth);
    CPresentation presentation;
    SafetyContourLabels(presentation, c.depth);
    EXPECT_EQ(InstructionText(presentation), c.labels);
  }
}

TEST_F(S52Test, LightDescriptionIsLocaleFreeAndSkipsUnreadableValues) {
  auto& light = AddPoint(75, 1);
  // The parts are written in a fixed order, whatever the order of assignment: 107 gives Fl, 141
  // the group, 75 the colour and 142 the period. The text keeps a trailing space.
  light.attributes[107] = int32_t{2};
  light.attributes[141] = std::string("(3)");
  light.attributes[75] = List({3});
  light.attributes[142] = 10.0f;
  EXPECT_EQ(LightDescription(light), "Fl(3)R 10s ");
  // A NaN period disappears without leaving its unit behind, and 95 adds the height.
  light.attributes[142] = std::numeric_limits<float>::quiet_NaN();
  light.attributes[95] = 12.5f;
  light.attributes[107] = int32_t{7};
  // A group of (1) is left out after a known character, giving Iso R, but it is written when 107
  // has a code without a text, as the last expectation shows.
  light.attributes[141] = std::string("(1)");
  EXPECT_EQ(LightDescription(light), "Iso R 12.5m ");
  light.attributes[107] = int32_t{40};
  // An unreadable colour drops out, and the rest of the description stays.
  light.attributes[75] = UnknownValue{};
  EXPECT_EQ(LightDescription(light), "(1)12.5m ");
}

TEST_F(S52Test, NumbersInTextsIgnoreTheProcessLocale) {
  // setlocale returns a pointer to storage that a later call may overwrite, so the name is copied
  // before the locale changes.
  const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
  // German writes a decimal comma, so a number formatted through the C locale would read 2,5. A
  // failed call leaves the locale unchanged, and skipping needs no restoring.
  if (!std::setlocale(LC_NUMERIC, "de_DE.utf8")) GTEST_SKIP() << "no German locale";
  auto& light = AddPoint(75, 1);
  light.attributes[142] = 2.5f;
  light.attributes[178] = 10.25f;
  const std::string description = LightDescription(light);
  CPresentation presentation;
  presentation.instructions.emplace_back(CSoundingInstruction{4.7f, 0, true});
  const std::string sounding = InstructionText(presentation);
  // The locale is put back before anything is checked, so no outcome of the test can leave it
  // changed for the tests that follow.
  std::setlocale(LC_NUMERIC, previous.c_str());
  EXPECT_EQ(description, "2.5s 10.25M ");
  // The first seven characters reach just past the decimal, which is the part a locale could
  // alter.
  EXPECT_EQ(sounding.substr(0, 7), "SN(4.7,");
}

TEST_F(S52Test, RestrictionListsAreTestedByMembershipNotOrder) {
  // The basic and the extended version differ on codes outside the entry, anchoring and fishing
  // groups: {27, 9} is INFARE51 in one and CTYARE71 in the other. They also differ on 13 beside 3,
  // which counts as a 71 case in the first and a 61 case in the second.
  const struct {
    AttributeList list;
    const char* basic;
    const char* extended;
  } cases[] = {
      {{}, "SY(RSRDEF51)", "SY(RSRDEF51)"},
      {{14, 1}, "SY(ENTRES61)", "SY(ENTRES61)"},
      {{7, 1}, "SY(ENTRES61)", "SY(ENTRES61)"},
      {{1}, "SY(ACHRES51)", "SY(ACHRES51)"},
      {{13, 3}, "SY(FSHRES71)", "SY(FSHRES61)"},
      {{13}, "SY(INFARE51)", "SY(CTYARE51)"},
      {{27, 9}, "SY(INFARE51)", "SY(CTYARE71)"},
      {{27}, "SY(RSRDEF51)", "SY(CTYARE51)"},
  };
  // The list is handed over as an argument, so the area needs neither the attribute nor any rings.
  auto& area = S57::Test::AddArea(*cell, 42, {});
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.list));
    CPresentation basic;
    RestrictionSymbol(area, basic, c.list);
    EXPECT_EQ(InstructionText(basic), c.basic);
    CPresentation extended;
    RestrictionSymbolExtended(area, extended, c.list);
    EXPECT_EQ(InstructionText(extended), c.extended);
  }
}

// --- depth areas and contours -------------------------------------------------------------------

TEST_F(S52Test, DepthAreaShades) {
  // The upper depth decides too: 10 to 10 is DEPMS, but 10 to 20 is DEPMD. Two shades turn DEPMD
  // into DEPDW, and the shallow pattern is added on top of the colour. A NaN DRVAL1 gives the same
  // DEPIT as no depths at all.
  const struct {
    const char* name;
    std::optional<float> drval1, drval2;
    bool twoShades, pattern;
    const char* text;
  } cases[] = {
      {"no depths", std::nullopt, std::nullopt, false, false, "AC(DEPIT)"},
      {"10 to 10", 10.0f, 10.0f, false, false, "AC(DEPMS)"},
      {"10 to 10 with pattern", 10.0f, 10.0f, false, true, "AC(DEPMS);AP(DIAMOND1)"},
      {"10 to 20", 10.0f, 20.0f, false, false, "AC(DEPMD)"},
      {"10 to 20, two shades", 10.0f, 20.0f, true, false, "AC(DEPDW)"},
      {"0.5 to 1", 0.5f, 1.0f, false, false, "AC(DEPVS)"},
      {"NaN", std::numeric_limits<float>::quiet_NaN(), std::nullopt, false, false, "AC(DEPIT)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both flags are assigned in every case, so a flag set for one row does not leak into the
    // next.
    settings.m_bShowTwoShades = c.twoShades;
    settings.m_bShowShallowPattern = c.pattern;
    S57::CArea area;
    area.objectClass = 42;
    if (c.drval1) area.attributes[87] = *c.drval1;
    if (c.drval2) area.attributes[88] = *c.drval2;
    area.attributes[131] = UnknownValue{};  // present, no list: no restriction symbol
    EXPECT_EQ(Run(DEPARE01, area), c.text);
    EXPECT_EQ(Run(DEPARE02, area), c.text);
  }
}

TEST_F(S52Test, DredgedAreaGetsPatternLineAndRestriction) {
  S57::CArea area;
  area.objectClass = 46;
  area.attributes[87] = 12.0f;
  area.attributes[88] = 15.0f;
  area.attributes[131] = List({1});
  EXPECT_EQ(Run(DEPARE01, area), "AC(DEPMD);AP(DRGARE01);LS(DASH,1,CHGRF);SY(ACHRES51)");
  // The attributes stay the same and only the class changes, which shows that the pattern and the
  // dashed outline belong to class 46. DEPARE02 differs from DEPARE01 in leaving out the
  // restriction symbol.
  area.objectClass = 42;
  EXPECT_EQ(Run(DEPARE01, area), "AC(DEPMD);SY(ACHRES51)");
  EXPECT_EQ(Run(DEPARE02, area), "AC(DEPMD)");
}

TEST_F(S52Test, SafetyContourOfDepthContours) {
  BuildSquare(*cell);
  // The contour and the area refer to the same edge 10. DEPCNT02 finds the neighbour through the
  // users of that edge, so Publish has to come after both.
  auto& contour = S57::Test::AddLine(*cell, 43, {Ref(*cell, 10)});
  auto& neighbour = S57::Test::AddArea(*cell, 42, {{Ref(*cell, 10), Ref(*cell, 11), Ref(*cell, 12), Ref(*cell, 13)}});
  neighbour.attributes[87] = 5.0f;
  Publish();

  CPresentation presentation;
  contour.attributes[174] = 10.0004f;
  EXPECT_EQ(Run(DEPCNT02, contour, &presentation), "LS(SOLD,2,DEPSC)");
  EXPECT_EQ(presentation.displayPriority, 8);
  EXPECT_EQ(presentation.displayCategory, DisplayBase);
  EXPECT_EQ(presentation.viewingGroup, 13010);
  EXPECT_TRUE(presentation.noScaleMinimum);

  // The value alone would make this an ordinary contour. It is still drawn as the safety contour
  // because the area along its edge begins at 5; once that area begins at 12, the thin DEPCN line
  // comes back.
  contour.attributes[174] = 12.0f;
  EXPECT_EQ(Run(DEPCNT02, contour), "LS(SOLD,2,DEPSC)");
  neighbour.attributes[87] = 12.0f;
  EXPECT_EQ(Run(DEPCNT02, contour, &presentation), "LS(SOLD,1,DEPCN)");
  // The safety values must not stick: an ordinary contour has no viewing group of its own here and
  // keeps its scale minimum.
  EXPECT_EQ(presentation.viewingGroup, 0);
  EXPECT_FALSE(presentation.noScaleMinimum);

  auto& point = AddPoint(43, 60);
  EXPECT_EQ(Run(DEPCNT02, point), "");
}

// --- lights -------------------------------------------------------------------------------------

TEST_F(S52Test, Lights) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Bearings are given as seen from the sea, so they are turned by 180: an orientation of 90 is
  // drawn at 270. A range of 10 miles becomes 10 x 1852 = 18520 metres. For the sector 350 to 10,
  // LIGHTS05 counts on past 360 to 530 and 550, while LIGHTS01 brings the same arc back to 170 and
  // 190. A sector from 0 to 360, or one with a single limit, counts as no sector, and NaN bearings
  // count as absent. Category 9 wins over 1 in the list {1, 9}.
  const struct {
    const char* name;
    AttributeList colour;
    std::optional<AttributeList> catlit;
    std::optional<float> orient, valnmr, sectr1, sectr2;
    const char* lights01;
    const char* lights05;
  } cases[] = {
      {"lone white", {1}, {}, {}, {}, {}, {},
       "SY(LIGHTS03,135);TX('W ',3,7,3,10,CHBLK,23)", "SY(LIGHTS13,135);TX('W ',3,6,3,9,CHBLK,23)"},
      {"directional", {1}, AttributeList{1}, 90.0f, 10.0f, {}, {},
       "SC(CHBLK,CHBLK,270,270,0,0,18520,0);SY(LIGHTS03,270);TX('Dir W 10M ',3,7,3,10,CHBLK,23)",
       "SC(CHBLK,CHBLK,270,270,0,0,18520,0);SY(LIGHTS13,270);TX('Dir W 10M ',3,6,3,9,CHBLK,23)"},
      {"red sector 350-10", {3}, {}, {}, {}, 350.0f, 10.0f, "SC(LITRD,CHBLK,170,190,20,20,0,0)",
       "SC(LITRD,CHBLK,530,550,20,25,0,0)"},
      {"flood light", {1}, AttributeList{8}, {}, {}, 0.0f, 90.0f, "SY(LIGHTS82)", "SY(LIGHTS82)"},
      {"strip light", {1}, AttributeList{1, 9}, {}, {}, {}, {}, "SY(LIGHTS81)", "SY(LIGHTS81)"},
      {"all round", {4}, {}, {}, {}, 0.0f, 360.0f, "SY(LIGHTS12,135)", "SY(LIGHTS12,135)"},
      {"only SECTR1", {4}, {}, {}, {}, 45.0f, {}, "SY(LIGHTS12,135)", "SY(LIGHTS12,135)"},
      {"NaN bearings", {1}, {}, nan, nan, nan, nan,
       "SY(LIGHTS03,135);TX('W ',3,7,3,10,CHBLK,23)", "SY(LIGHTS13,135);TX('W ',3,6,3,9,CHBLK,23)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs the light alone on its node, since a second light there changes the flare
    // angle.
    cell = std::make_unique<S57::CCell>();
    auto& light = AddPoint(75, 1);
    light.attributes[75] = c.colour;
    if (c.catlit) light.attributes[37] = *c.catlit;
    if (c.orient) light.attributes[117] = *c.orient;
    if (c.valnmr) light.attributes[178] = *c.valnmr;
    if (c.sectr1) light.attributes[136] = *c.sectr1;
    if (c.sectr2) light.attributes[137] = *c.sectr2;
    Publish();
    EXPECT_EQ(Run(LIGHTS01, light), c.lights01);
    EXPECT_EQ(Run(LIGHTS05, light), c.lights05);
  }
}

TEST_F(S52Test, TwoLightsOnOneNodeFlareAt45AndNarrowSectorInsideWiderGetsLargerArc) {
  auto& white = AddPoint(75, 1);
  white.attributes[75] = List({3, 1});
  // Made by hand because AddPoint would give it a node of its own, and only lights on the same
  // node affect each other.
  auto& other = static_cast<S57::CPoint&>(**cell->AddNewPoint());
  other.objectClass = 75;
  other.node = white.node;
  other.attributes[75] = List({1});
  Publish();
  // The flare turns from 135 to 45 because another light shares the node, and the colours keep the
  // order of the list.
  EXPECT_EQ(Run(LIGHTS01, white), "SY(LIGHTS01,45);TX('R W ',3,7,-3,10,CHBLK,23)");

  // Turned by 180, the sector 100 to 140 becomes 280 to 320 and lies inside the other one, 240 to
  // 360. It gets radius 25 instead of 20 so that the two arcs do not cover each other.
  white.attributes[136] = 100.0f;
  white.attributes[137] = 140.0f;
  other.attributes[136] = 60.0f;
  other.attributes[137] = 180.0f;
  EXPECT_EQ(Run(LIGHTS05, white), "SC(LITRD,CHBLK,280,320,25,25,0,0)");
  EXPECT_EQ(Run(LIGHTS05, other), "SC(LITYW,CHBLK,240,360,20,25,0,0)");
  settings.m_bFullLengthSectorLightLines = true;
  // -120 to 0 is the same sector as 240 to 360, less a full turn. The setting shows in the field
  // that is now 9 and is 0 in the sector texts above.
  EXPECT_EQ(Run(LIGHTS01, other), "SC(LITYW,CHBLK,-120,0,20,0,9,0)");
}

// --- obstructions -------------------------------------------------------------------------------

TEST_F(S52Test, PointObstructions) {
  // WATLEV 1 beats a known depth, so the dry case shows OBSTRN11 and no sounding. A depth of 0 at
  // level 3 is drawn by its level. For a deep obstruction OBSTRN06 adds the sounding that OBSTRN01
  // leaves out. A NaN depth falls through to the water level as if it were absent.
  const struct {
    const char* name;
    uint32_t objectClass;
    std::optional<float> valsou;
    std::optional<int32_t> watlev;
    const char* obstrn01;
    const char* obstrn06;
  } cases[] = {
      {"deep", 86, 25.0f, {}, "SY(DANGER02)", "SY(DANGER02);SN(25,CHGRD,1)"},
      {"zero depth, awash", 86, 0.0f, 3, "SY(OBSTRN01)", "SY(OBSTRN01)"},
      {"rock awash", 153, {}, 3, "SY(UWTROC03)", "SY(UWTROC03)"},
      {"rock covers", 153, {}, 4, "SY(UWTROC04)", "SY(UWTROC04)"},
      {"shallow", 86, 5.0f, {}, "SY(DANGER01);SN(5,CHBLK,1)", "SY(DANGER01);SN(5,CHBLK,1)"},
      {"dry", 86, 5.0f, 1, "SY(OBSTRN11)", "SY(OBSTRN11)"},
      {"NaN depth", 86, std::numeric_limits<float>::quiet_NaN(), 3, "SY(OBSTRN01)", "SY(OBSTRN01)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cell = std::make_unique<S57::CCell>();
    auto& point = AddPoint(c.objectClass, 1);
    if (c.valsou) point.attributes[179] = *c.valsou;
    if (c.watlev) point.attributes[187] = *c.watlev;
    Publish();
    EXPECT_EQ(Run(OBSTRN01, point), c.obstrn01);
    CPresentation presentation;
    EXPECT_EQ(Run(OBSTRN06, point, &presentation), c.obstrn06);
    // The viewing group follows from a readable depth, not from a sounding being drawn: the case
    // with depth 0 draws no SN and still gets 34051.
    const bool readable = c.valsou && std::isfinite(*c.valsou);
    EXPECT_EQ(presentation.viewingGroup, readable ? 34051 : 0);
  }
}

TEST_F(S52Test, AreaAndLineObstructions) {
  BuildSquare(*cell);
  // Only the line is split by quality: it becomes dotted, LOWACC31, dotted, one style per edge.
  // The area uses the same edge and keeps a single solid outline.
  cell->edges.at(11).attributes[402] = int32_t{5};
  auto& area = S57::Test::AddArea(*cell, 86, {{Ref(*cell, 10), Ref(*cell, 11), Ref(*cell, 12), Ref(*cell, 13)}});
  area.attributes[187] = int32_t{1};
  auto& line = S57::Test::AddLine(*cell, 86, {Ref(*cell, 10), Ref(*cell, 11), Ref(*cell, 12)});
  line.attributes[179] = 5.0f;
  Publish();
  EXPECT_EQ(Run(OBSTRN01, area), "AC(CHBRN);LS(SOLD,2,CSTLN)");
  EXPECT_EQ(Run(OBSTRN01, line), "LS(DOTT,2,CHBLK)+LC(LOWACC31)+LS(DOTT,2,CHBLK);SN(5,CHBLK,1)");
}

TEST_F(S52Test, IsolatedDangerInDeepWater) {
  BuildSquare(*cell);
  auto& depths = S57::Test::AddArea(*cell, 42, {{Ref(*cell, 10), Ref(*cell, 11), Ref(*cell, 12), Ref(*cell, 13)}});
  // The area starts at 20 m and the obstruction lies at 5 m, which is what makes it an isolated
  // danger. All three procedures must then agree on the symbol and the display values.
  depths.attributes[87] = 20.0f;
  depths.attributes[88] = 30.0f;
  auto& obstruction = AddPoint(86, 60);
  obstruction.attributes[179] = 5.0f;
  Publish();
  for (const auto procedure : {OBSTRN01, OBSTRN05, OBSTRN06}) {
    CPresentation presentation;
    EXPECT_EQ(Run(procedure, obstruction, &presentation), "SY(ISODGR01)");
    EXPECT_EQ(presentation.displayPriority, 8);
    EXPECT_EQ(presentation.viewingGroup, 14010);
    EXPECT_TRUE(presentation.noScaleMinimum);
  }
  // An obstruction that is always dry is no hidden danger, so it loses the isolated danger symbol
  // even in deep water and moves to group 14050.
  obstruction.attributes[187] = int32_t{1};
  CPresentation presentation;
  EXPECT_EQ(Run(OBSTRN01, obstruction, &presentation), "SY(OBSTRN11)");
  EXPECT_EQ(presentation.viewingGroup, 14050);
}

// --- quality and symbol instructions ------------------------------------------------------------

TEST_F(S52Test, SymbolInstructions) {
  // Errors differ in reach. An unknown colour in AC or an unreadable number in LS ends the whole
  // text, so the valid AC after it is lost as well. An unknown line style drops only its own
  // instruction, and an unknown symbol is replaced by the question mark. Empty parts, CS and an
  // instruction cut off at the end are passed over. The text size 10 is taken from the last two
  // digits of '15110'.
  const struct {
    const char* symins;
    const char* text;
  } cases[] = {
      {"SY(BOYCAN01);;LS(DASH,2,CHBLK);CS(X)", "SY(BOYCAN01);LS(DASH,2,CHBLK)"},
      {"AC(NOSUCH);AC(CHBLK)", ""},
      {"AC(CHBLK,1);AP(DIAMOND1);LC(LOWACC21)", "AC(CHBLK,192);AP(DIAMOND1);LC(LOWACC21)"},
      {"LS(SOLD,x,CHBLK);AC(CHBLK)", ""},
      {"LS(WAVY,1,CHBLK);AC(CHBLK)", "AC(CHBLK)"},
      {"TX('hello',1,2,3,'15110',0,0,CHBLK,21)", "TX('hello',4,0,0,10,CHBLK,21)"},
      {"SY(NOSUCH01);SY(", "SY(QUESMRK1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symins);
    auto& point = AddPoint(0, 1);
    point.attributes[192] = std::string(c.symins);
    EXPECT_EQ(Run(SYMINS01, point), c.text);
  }
  auto& point = AddPoint(0, 2);
  // Without the attribute there is nothing to draw, and a value that is not a string is treated
  // the same way.
  EXPECT_EQ(Run(SYMINS01, point), "");
  point.attributes[192] = int32_t{3};
  EXPECT_EQ(Run(SYMINS01, point), "");
}

TEST_F(S52Test, QualityOfPosition) {
  BuildSquare(*cell);
  cell->edges.at(10).attributes[402] = int32_t{4};
  cell->edges.at(12).attributes[402] = int32_t{4};
  auto& coast = S57::Test::AddLine(*cell, 30, {Ref(*cell, 10), Ref(*cell, 11), Ref(*cell, 12)});
  // This value adds the wide CHMGF line under the coastline. The quality part comes first and is
  // followed by both line styles.
  coast.attributes[82] = int32_t{1};
  auto& point = AddPoint(0, 60);
  point.node->attributes[402] = int32_t{3};
  auto& nodeless = AddPoint(0, 61);
  nodeless.node = nullptr;
  // The default reference has no edge, so no quality can be read and the plain coastline style is
  // expected.
  auto& broken = S57::Test::AddLine(*cell, 0, {S57::CFeatureEdge{}});
  Publish();
  EXPECT_EQ(Run(QUAPOS01, coast), "LC(LOWACC21)+LI()+LC(LOWACC21);LS(SOLD,3,CHMGF);LS(SOLD,1,CSTLN)");
  EXPECT_EQ(Run(QUAPOS01, point), "SY(LOWACC01)");
  EXPECT_EQ(Run(QUAPOS01, nodeless), "");
  EXPECT_EQ(Run(QUAPOS01, broken), "LS(SOLD,1,CSTLN)");
  // Areas are not handled by QUAPOS01 and draw nothing.
  EXPECT_EQ(Run(QUAPOS01, S57::Test::AddArea(*cell, 0, {})), "");
}

// --- a library that lacks what the procedures name ----------------------------------------------

TEST_F(S52Test, MissingPatternsAndLineStylesAreReportedAndLeftOut) {
  // Only the palettes are copied, so colours still resolve while every symbol, pattern and line
  // style is missing.
  CPresentationLibrary bare;
  bare.palettes = library->palettes;
  SymbolizationRegistry::Instance().SetPresentationLibrary(&bare);
  Vyk::Test::CNotificationRecorder recorder;
  settings.m_bShowShallowPattern = true;
  S57::CArea area;
  area.objectClass = 46;
  area.attributes[87] = 1.0f;
  area.attributes[88] = 2.0f;
  EXPECT_EQ(Run(DEPARE01, area), "AC(DEPVS);LS(DASH,1,CHGRF)");
  // One warning each for the shallow pattern and the dredged area pattern. The colour and the
  // simple line need no library entry beyond the palette and stay.
  EXPECT_EQ(recorder.Count("TABRIN_ICON_NOT_AVAILABLE"), 2);

  BuildSquare(*cell);
  cell->edges.at(11).attributes[402] = int32_t{5};
  auto& line = S57::Test::AddLine(*cell, 86, {Ref(*cell, 10), Ref(*cell, 11)});
  Publish();
  // The low quality edge would take a complex line style. As that is missing, LI() holds its place
  // and the styles stay matched to the edges.
  EXPECT_EQ(Run(OBSTRN01, line), "LS(DOTT,2,CHBLK)+LI()");
  auto& point = AddPoint(86, 70);
  // Even the question mark is missing from this library, so the fallback for unknown symbols has
  // nothing to draw either.
  EXPECT_EQ(Run(OBSTRN01, point), "");
  // The bare library ends with this scope, so the registry must not keep pointing to it.
  SymbolizationRegistry::Instance().SetPresentationLibrary(library);
}

// --- registration -------------------------------------------------------------------------------

TEST_F(S52Test, RegistrationPostsFirstSharesProceduresAndKeepsOneCallback) {
  // Records what registration announces and, at the first message, whether a procedure is already
  // in the registry. The message has to come before the procedures.
  struct Order : INotificationListener {
    void OnNotification(const CNotification& n) override {
      keys.push_back(n.key);
      kinds.push_back(n.kind);
      arguments = n.arguments.size();
      if (keys.size() == 1)
        registeredBefore = SymbolizationRegistry::Instance().procedures.FindNode("QUAPOS01") !=
                         SymbolizationRegistry::Instance().procedures.end();
    }
    std::vector<std::string> keys;
    std::vector<int> kinds;
    // This default and the one below are values the checks reject, so the test also fails when no
    // message arrives at all.
    std::size_t arguments = 99;
    bool registeredBefore = true;
  } order;
  SymbolizationRegistry& registry = SymbolizationRegistry::Instance();
  // The suite has registered once already; without the reset the first message would find QUAPOS01
  // in place.
  registry.Reset();
  CNotifier::Instance().AddListener(&order);
  RegisterS52Symbolization();
  // The second call must announce itself again but add nothing: there are still 37 procedures and
  // one init callback.
  RegisterS52Symbolization();
  // The listener is a local object and is removed before it goes out of scope.
  CNotifier::Instance().RemoveListener(&order);
  EXPECT_EQ(order.keys, (std::vector<std::string>{"REGISTER_S52_SYMBOLIZATION", "REGISTER_S52_SYMBOLIZATION"}));
  EXPECT_EQ(order.kinds.front(), 1);
  EXPECT_EQ(order.arguments, 0u);
  EXPECT_FALSE(order.registeredBefore);
  EXPECT_EQ(registry.procedures.size(), 37);
  EXPECT_EQ(std::count(registry.initCallbacks.begin(), registry.initCallbacks.end(), &S52InitCallback), 1);
  const auto procedure = [&](const char* name) { return registry.procedures[registry.IndexOf(name)]; };
  // Several names share one function, so a change to one of them reaches its partners. RESARE02
  // and RESARE03 are kept apart because their symbols differ.
  EXPECT_EQ(procedure("LIGHTS01"), procedure("LIGHTS04"));
  EXPECT_EQ(procedure("LIGHTS05"), procedure("LIGHTSI1"));
  EXPECT_EQ(procedure("OBSTRN06"), procedure("OBSTRNI1"));
  EXPECT_EQ(procedure("OBSTRN01"), procedure("OBSTRN04"));
  EXPECT_EQ(procedure("LEGLIN02"), procedure("LEGLIN03"));
  EXPECT_EQ(procedure("VESSEL01"), procedure("VESSEL02"));
  EXPECT_EQ(procedure("RESARE01"), procedure("RESARE02"));
  EXPECT_NE(procedure("RESARE02"), procedure("RESARE03"));
  EXPECT_EQ(procedure("SLCONS01"), procedure("SLCONS03"));
  for (const char* name : {"RESTRN01", "SOUNDG02", "TOPMAR01", "WRECKS02", "WRECKS03", "WRECKS04"})
    EXPECT_NE(procedure(name), nullptr) << name;
  // These procedures draw nothing, yet each name must have a function of its own: the set drops
  // duplicates, so 9 entries for 9 names means that none is shared.
  std::set<SymbolizationProcedure> empties;
  for (const char* name : {"CLRLIN01", "DATCVR01", "DATCVR02", "DEPCNT03", "LEGLIN02", "OWNSHP02", "PASTRK01", "VESSEL01",
                           "VRMEBL01"}) {
    empties.insert(procedure(name));
    S57::CArea area;
    CPresentation presentation;
    procedure(name)(area, presentation);
    EXPECT_TRUE(presentation.instructions.empty()) << name;
  }
  EXPECT_EQ(empties.size(), 9u);
  // Restore the suite's state: the stand-ins, then the set.
  Vyk::Test::ResetPresentationState();
  RegisterS52Symbolization();
  // The reset above also affects what the suite had set up, so the library is handed over again
  // for the tests that follow.
  registry.SetPresentationLibrary(library);
}

// --- no attribute value makes a procedure throw -------------------------------------------------

TEST_F(S52Test, EveryAttributeWithEveryKindOfValueNeverThrows) {
  BuildSquare(*cell);
  // One or more values of each kind an attribute can hold, with the awkward ones among them:
  // negative and very large integers, NaN, infinity, and an empty string and list.
  const std::vector<AttributeValue> values = {
      AttributeValue(int32_t{0}),      AttributeValue(int32_t{-7}),  AttributeValue(int32_t{100000}),
      AttributeValue(3.5f),            AttributeValue(-1.0f),        AttributeValue(std::numeric_limits<float>::quiet_NaN()),
      AttributeValue(std::numeric_limits<float>::infinity()),     AttributeValue(std::string()),
      AttributeValue(std::string("(2+1)")), AttributeValue(AttributeList{}), AttributeValue(AttributeList{1, 3, 8, 14}),
      AttributeValue(UnknownValue{}),  AttributeValue(DeletedValue{})};
  const std::vector<int> codes = {37, 42, 75, 82, 87, 88, 93, 95, 107, 108, 117, 125, 131, 136, 137,
                                  141, 142, 156, 174, 178, 179, 187, 192, 402, 17104};
  std::vector<S57::CFeature*> features;
  auto& point = AddPoint(86, 1);
  features.push_back(&point);
  features.push_back(&S57::Test::AddLine(*cell, 43, {Ref(*cell, 10), Ref(*cell, 11)}));
  features.push_back(&S57::Test::AddArea(*cell, 42, {{Ref(*cell, 10), Ref(*cell, 11), Ref(*cell, 12), Ref(*cell, 13)}}));
  Publish();
  // With 3 features, 25 codes, 13 values and 10 procedures this makes 9750 runs, including
  // procedures on geometry they are not meant for.
  const SymbolizationProcedure procedures[] = {DEPARE01, DEPARE02, DEPCNT02, LIGHTS01, LIGHTS05, OBSTRN01,
                                               OBSTRN05, OBSTRN06, QUAPOS01, SYMINS01};
  for (S57::CFeature* feature : features) {
    for (const int code : codes) {
      for (const AttributeValue& value : values) {
        feature->attributes[code] = value;
        // The value also goes on the shared edge and on the point's node, because quality of
        // position is read from there and not from the feature.
        cell->edges.at(10).attributes[code] = value;
        point.node->attributes[code] = value;
        for (const auto procedure : procedures) {
          CPresentation presentation(feature);
          EXPECT_NO_THROW(procedure(*feature, presentation)) << code << " " << value.index();
          // A procedure may store a bad number without complaint, so turning the result into text
          // is tried as well.
          EXPECT_NO_THROW(InstructionText(presentation));
        }
      }
      // Only the feature is cleared. Edge 10 and the node keep the last value, a DeletedValue, for
      // every code already tried.
      feature->attributes.erase(code);
    }
  }
}

}  // namespace
}  // namespace Vyk
