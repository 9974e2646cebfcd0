// The registry, rule order, condition matching, text filling and the presentation build.

#include <gtest/gtest.h>

#include "Features.h"
#include "IHOReader.h"
#include "PresentationTestSupport.h"
#include "ScopedLocale.h"
#include "TempFolder.h"

#include <fstream>
#include <optional>

using namespace Vyk;

namespace {

// The two callbacks add different amounts, 1 and 100, so the total shows which ran and how often:
// 101 means one run of each, 303 means three.
int g_calls = 0;
void CountingCallback() { ++g_calls; }
void OtherCallback() { g_calls += 100; }

// The registry is one shared instance, so it is reset on both sides of a test; otherwise
// callbacks, procedures or colour indices would leak into the next one.
class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    SymbolizationRegistry::Instance().Reset();
    g_calls = 0;
  }
  void TearDown() override { SymbolizationRegistry::Instance().Reset(); }
};

// Adding a function that is already in the list changes nothing, hence two callbacks after three
// calls. Each of the three setters runs the whole list, even when given null. Assigning to the
// cells member directly bypasses the setters, so the total stays at 303.
TEST_F(Registry, CallbacksOnceEachAndRunBySetters) {
  auto& registry = SymbolizationRegistry::InstanceForRegistration();
  EXPECT_EQ(&registry, &SymbolizationRegistry::Instance());
  registry.AddInitCallback(&CountingCallback);
  registry.AddInitCallback(&CountingCallback);
  registry.AddInitCallback(&OtherCallback);
  EXPECT_EQ(registry.initCallbacks.size(), 2u);
  registry.SetCurrentCell(nullptr);
  EXPECT_EQ(g_calls, 101);
  registry.SetSettings(nullptr);
  registry.SetPresentationLibrary(nullptr);
  EXPECT_EQ(g_calls, 303);
  registry.cells = {};
  EXPECT_EQ(g_calls, 303);
}

// A token's index is its position in the sorted order of the first palette, and a token missing
// there gets 0. The index array must also stay at the same address through library changes and
// Reset, so that a pointer taken earlier still reads current values.
TEST_F(Registry, ColourIndicesFromTheFirstPaletteKeepTheirAddress) {
  auto& registry = SymbolizationRegistry::Instance();
  const auto* address = registry.colourIndices.data();
  CPresentationLibrary library;
  // "A_FIRST" sorts before "DAY": its tokens decide. It lacks CHBLK.
  CPalette& first = library.palettes.GetOrInsert("A_FIRST");
  // Inserted out of order on purpose: sorted, they become CHRED 0, DEPDW 1 and NODTA 2.
  for (const char* token : {"NODTA", "DEPDW", "CHRED"}) first.GetOrInsert(token);
  library.palettes.GetOrInsert("DAY").GetOrInsert("CHBLK");
  registry.SetPresentationLibrary(&library);
  // CHBLK exists only in DAY, which is not consulted. Its 0 is the fallback and cannot be told
  // apart from the real index 0 of CHRED.
  EXPECT_EQ(registry.ColourIndex(CHBLK), 0);
  EXPECT_EQ(registry.ColourIndex(CHRED), 0);
  EXPECT_EQ(registry.ColourIndex(DEPDW), 1);
  EXPECT_EQ(registry.ColourIndex(NODTA), 2);
  EXPECT_EQ(registry.colourIndices.size(), 64u);
  // No palette at all: every index 0.
  CPresentationLibrary empty;
  registry.SetPresentationLibrary(&empty);
  EXPECT_EQ(registry.ColourIndex(NODTA), 0);
  registry.Reset();
  EXPECT_EQ(registry.colourIndices.data(), address);
}

// Each procedure leaves its own viewing group, so the presentation shows which of the two was
// called.
void ProcedureA(const S57::CFeature&, CPresentation& p) { p.viewingGroup = 1; }
void ProcedureB(const S57::CFeature&, CPresentation& p) { p.viewingGroup = 2; }

// Registering a name again replaces the function and keeps a single entry. Looking up an unknown
// name throws instead of adding it, and a difference in case is enough to make a name unknown.
TEST_F(Registry, ProceduresByNameCaseSensitiveAndReplaced) {
  auto& registry = SymbolizationRegistry::Instance();
  registry.Register("DEPARE01", &ProcedureA);
  registry.Register("DEPARE01", &ProcedureB);
  EXPECT_EQ(registry.procedures.size(), 1);
  try {
    registry.IndexOf("depare01");
    // Reached only if the lookup did not throw; without it a missing exception would let the test
    // pass.
    FAIL();
  } catch (const CIndexableMap<SymbolizationProcedure>::bad_index& e) {
    EXPECT_STREQ(e.what(), "CIndexableMap: bad index 'depare01'");
  }
  S57::CArea area;
  CPresentation p;
  registry.Call(registry.IndexOf("DEPARE01"), area, p);
  EXPECT_EQ(p.viewingGroup, 2);
}

// --- rule order and matching ---------------------------------------------------------------------

class Lookup : public ::testing::Test {
 protected:
  void SetUp() override { Vyk::Test::ResetPresentationState(); }
  void TearDown() override {
    SymbolizationRegistry::Instance().Reset();
    CDisplayStyleList::Instance().Reset();
    S57::CCatalog::ResetInstance();
  }

  // A point rule of class 17 in style with conditions, giving viewing group `mark`.
  CLookupRule& Rule(const std::string& style, std::map<int32_t, std::string> conditions, uint32_t id, int32_t mark) {
    CRuleKey key;
    key.style = style.empty() ? nullptr : CDisplayStyleList::Instance().FindOrAppend(style);
    key.conditions = std::move(conditions);
    // Counted from the key's own map, because the parameter has just been moved from.
    key.conditionCount = static_cast<int32_t>(key.conditions.size());
    key.recordId = id;
    CLookupRule& rule = tables.FindOrCreate(RulePoint, 17, key);
    rule.presentation.viewingGroup = mark;
    return rule;
  }
  // A result of 0 means that no rule matched, so marks have to start at 1.
  int32_t Matched(const S57::CFeature& f, const std::set<std::string>& excluded = {}) {
    return SymbolizeFeature(tables, excluded, f).viewingGroup;
  }

  CLookupTables tables;
};

// Style weight decides first, then the number of conditions, then the style name in descending
// order. HEAVY has no conditions but still precedes the PLAIN rule that has one, and a rule
// without a style comes after all the styled ones.
TEST_F(Lookup, RuleOrder) {
  Rule("PLAIN", {}, 1, 1);
  Rule("PLAIN", {{54, "1"}}, 2, 2);  // more conditions: first
  Rule("", {}, 0, 3);                // no style: last
  Rule("HEAVY", {}, 9, 4);
  SetStyleWeight("HEAVY", 1.0f);
  Rule("SIMPLIFIED", {}, 5, 5);  // name sorts later than PLAIN: before it
  // The weight was set after the rules were added, so the sort has to come after both.
  tables.Reorder();
  std::vector<int32_t> order;
  for (const CLookupRule& rule : *tables.Find(RulePoint, 17)) order.push_back(rule.presentation.viewingGroup);
  EXPECT_EQ(order, (std::vector<int32_t>{4, 2, 5, 1, 3}));
  // Same style, count and record id: the same key whatever the condition values.
  EXPECT_EQ(&Rule("PLAIN", {{54, "7"}}, 2, 2), &Rule("PLAIN", {{54, "1"}}, 2, 2));
}

// The first matching rule in sorted order wins. In the first case the rules marked 2 and 3 both
// match, and 3 wins because it has two conditions.
TEST_F(Lookup, ConditionsTable) {
  // "?" matches only when the attribute is absent. Most cases below set 87 to 1 just to keep this
  // rule from matching.
  Rule("S", {{87, "?"}}, 1, 1);
  // An empty condition accepts any known value but needs the attribute to be present.
  Rule("S", {{75, ""}}, 2, 2);
  // A list is compared as its comma-joined text, so {3, 4} matches "3,4" and {3} does not. Both
  // conditions must hold.
  Rule("S", {{75, "3,4"}, {54, "1"}}, 3, 3);
  Rule("S", {{117, "7.5"}}, 4, 4);
  Rule("S", {{116, "Nab"}}, 5, 5);
  tables.Reorder();
  struct Case {
    const char* name;
    std::vector<std::pair<int, AttributeValue>> attributes;
    int32_t matched;  // 0: none, the fresh presentation
  };
  const Case cases[] = {
      {"both conditions of the two-condition rule", {{87, 1}, {75, AttributeList{3, 4}}, {54, 1}}, 3},
      {"list differs: any known colour", {{87, 1}, {75, AttributeList{3}}, {54, 1}}, 2},
      {"absent attribute matches ?", {}, 1},
      {"unknown value fails ? and empty", {{87, UnknownValue{}}, {75, UnknownValue{}}}, 0},
      {"float by %.9g", {{87, 1}, {117, 7.5f}}, 4},
      {"text as it stands", {{87, 1}, {116, std::string("Nab")}}, 5},
      {"text differs", {{87, 1}, {116, std::string("nab")}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    S57::CPoint f;
    f.objectClass = 17;
    for (const auto& [code, value] : c.attributes) f.attributes[code] = value;
    EXPECT_EQ(Matched(f), c.matched);
  }
}

TEST_F(Lookup, ExcludedStylesAndOtherPrimitives) {
  Rule("SIMPLIFIED", {}, 1, 1);
  S57::CPoint point;
  point.objectClass = 17;
  // With its only style excluded, the rule is skipped and the defaults come back. The feature
  // pointer is still set and refers to the caller's object. The flag for a missing scale minimum
  // stays false here, although a matched rule without SCAMIN sets it.
  const CPresentation fresh = SymbolizeFeature(tables, {"SIMPLIFIED"}, point);
  EXPECT_TRUE(fresh.instructions.empty());
  EXPECT_EQ(fresh.displayPriority, 99);
  EXPECT_EQ(fresh.scaleMinimum, 99999999);
  EXPECT_EQ(fresh.overRadar, 1);
  EXPECT_EQ(fresh.feature, &point);
  EXPECT_FALSE(fresh.noScaleMinimum);
  // The same class number finds nothing for a line, because rules are kept per primitive and only
  // a point rule exists.
  S57::CLine line;
  line.objectClass = 17;
  EXPECT_EQ(Matched(line), 0);
  S57::CCollection collection;
  collection.objectClass = 17;
  // A collection has no rule table at all, so the result is null and must be checked before use.
  EXPECT_EQ(FindFeatureRules(tables, collection), nullptr);
}

// One-digit priorities stay as they are; 10, 15 and 80 lose their last digit, while 99 becomes 10
// and not 9. Only an integer SCAMIN is used: text or a float counts as absent and gives 99999999.
TEST_F(Lookup, PriorityScaleMinimumAndCopies) {
  CLookupRule& rule = Rule("S", {}, 1, 1);
  rule.presentation.instructions.emplace_back(CSymbolInstruction{false, 3, 0, 0, "SYM"});
  struct Case {
    const char* name;
    int16_t priority;
    std::optional<AttributeValue> scamin;
    int16_t wantPriority;
    int32_t wantScale;
    bool wantNone;
    // Kept apart from wantNone because the two entry points differ for SCAMIN 0:
    // BuildPresentationFromRule reports no scale minimum, SymbolizeFeature does not.
    bool wantNoneFromRule;
  };
  const Case cases[] = {
      {"9 stays, SCAMIN 25000", 9, AttributeValue(25000), 9, 25000, false, false},
      {"8 stays, SCAMIN 25000", 8, AttributeValue(25000), 8, 25000, false, false},
      {"10 becomes 1, no SCAMIN", 10, std::nullopt, 1, 99999999, true, true},
      {"99 becomes 10, SCAMIN as text", 99, AttributeValue(std::string("x")), 10, 99999999, true, true},
      {"80 becomes 8, SCAMIN 0", 80, AttributeValue(0), 8, 0, false, true},
      {"15 becomes 1, SCAMIN float", 15, AttributeValue(1.5f), 1, 99999999, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The reference points into the tables, so the next SymbolizeFeature call sees the new
    // priority.
    rule.presentation.displayPriority = c.priority;
    S57::CPoint f;
    f.objectClass = 17;
    if (c.scamin) f.attributes[133] = *c.scamin;
    CPresentation p = SymbolizeFeature(tables, {}, f);
    EXPECT_EQ(p.displayPriority, c.wantPriority);
    EXPECT_EQ(p.scaleMinimum, c.wantScale);
    EXPECT_EQ(p.noScaleMinimum, c.wantNone);
    const CPresentation fromRule = BuildPresentationFromRule(rule, f);
    EXPECT_EQ(fromRule.noScaleMinimum, c.wantNoneFromRule);
    // The feature is passed in for its attributes, but the pointer is left unset at this stage.
    EXPECT_EQ(fromRule.feature, nullptr);
    EXPECT_EQ(fromRule.displayPriority, c.wantPriority);
    // The presentation's copy is independent of the rule.
    std::get<CSymbolInstruction>(p.instructions[0]).name = "CHANGED";
    EXPECT_EQ(std::get<CSymbolInstruction>(rule.presentation.instructions[0]).name, "SYM");
  }
}

// An instruction whose text cannot be filled is dropped whole, and the remaining ones keep their
// order.
TEST_F(Lookup, TextFillingAndUniformLines) {
  CLookupRule& rule = Rule("S", {}, 1, 1);
  const auto text = [](std::string format, std::vector<int32_t> codes) {
    CTextInstruction t;
    t.text = std::move(format);
    t.attributes = std::move(codes);
    return CInstruction(t);
  };
  auto& in = rule.presentation.instructions;
  in.push_back(text("%s and %s", {116, 87}));        // 87 missing: removed
  in.push_back(text("%s %s", {116}));                 // too few arguments: removed
  in.push_back(text("%4.1lf m", {117}));              // kept, " 7.5 m"
  in.push_back(text("%s", {54}));                     // enumeration text
  in.push_back(text("%s", {75}));                     // list
  // Displayed floats get six significant digits, so 3.14159274 becomes "3.14159"; condition
  // matching uses nine.
  in.push_back(text("%s", {88}));                     // float, six digits
  in.push_back(text("%s %", {116}));                  // does not parse: removed
  in.push_back(text("literal", {}));                  // kept as it is
  CLineSegment seg{LineSolid, 2, 1, 255, "a"};
  CLineSegment other = seg;
  other.name = "b";
  in.push_back(CLineInstruction{{seg, other, seg}});  // collapses: texts are not compared
  // The instruction above holds its own copies, so this affects only the next one. One step of
  // alpha is enough to keep both segments.
  other.alpha = 254;
  in.push_back(CLineInstruction{{seg, other}});  // stays
  auto& catalog = *S57::CCatalog::Instance();
  // Enumeration values count from 1, so the value 2 set below selects "starboard".
  catalog.attributes.GetOrInsert(54).enumerations = {"port", "starboard"};

  S57::CPoint f;
  f.objectClass = 17;
  f.attributes[116] = std::string("Nab");
  f.attributes[117] = 7.5f;
  f.attributes[54] = 2;
  f.attributes[75] = AttributeList{3, 4};
  f.attributes[88] = 3.14159274f;
  Vyk::Test::CScopedGlobalLocale german("de_DE.UTF-8");  // numbers keep their "." all the same
  const CPresentation p = SymbolizeFeature(tables, {}, f);
  std::vector<std::string> texts;
  for (const CInstruction& i : p.instructions)
    if (const auto* t = std::get_if<CTextInstruction>(&i)) {
      // The codes are cleared once the text is filled in.
      EXPECT_TRUE(t->attributes.empty());
      texts.push_back(t->text);
    }
  EXPECT_EQ(texts, (std::vector<std::string>{" 7.5 m", "starboard", "3,4", "3.14159", "literal"}));
  // Of eight texts three are dropped, which leaves five plus two line instructions. The check is
  // fatal because the next lines index up to 6.
  ASSERT_EQ(p.instructions.size(), 7u);
  EXPECT_EQ(std::get<CLineInstruction>(p.instructions[5]).segments.size(), 1u);
  EXPECT_EQ(std::get<CLineInstruction>(p.instructions[6]).segments.size(), 2u);
}

TEST_F(Lookup, ProceduresRunInListOrderOnTheCopiedTemplate) {
  auto& registry = SymbolizationRegistry::Instance();
  CLookupRule& rule = Rule("S", {}, 1, 1);
  // Rules store registry indices, not names. IndexOf throws for an unknown name, so both
  // procedures must already be registered once SetUp has run.
  rule.procedures = {registry.IndexOf("DEPARE01"), registry.IndexOf("LIGHTS05")};
  S57::CPoint f;
  f.objectClass = 17;
  SymbolizeFeature(tables, {}, f);
  EXPECT_EQ(Vyk::Test::RecordedCalls(), (std::vector<std::string>{"DEPARE01", "LIGHTS05"}));
}

// --- catalogue access ----------------------------------------------------------------------------

TEST(CatalogueAccess, ExactAcronymsAndTheEmptyCatalogue) {
  S57::CCatalog::ResetInstance();
  SymbolizationRegistry::Instance().Reset();
  CDisplayStyleList::Instance().Reset();
  S57::CCatalog& catalog = *S57::CCatalog::InstanceForSetup();
  EXPECT_EQ(&catalog, S57::CCatalog::Instance());
  // An empty catalogue finds nothing: the reader gives the rule object class 0.
  EXPECT_EQ(catalog.FindObjectClass("BOYLAT"), catalog.features.end());
  CPresentationLibrary library;
  library.palettes.GetOrInsert("DAY");
  CLookupTables tables;
  {
    Vyk::Test::CTempFolder folder("catalogue");
    const std::string path = folder.File("r.csv");
    // The temporary stream is destroyed at the end of this statement, so the file is flushed and
    // closed before the reader opens it.
    std::ofstream(path) << "\"BOYLAT\",\"\",\"SY(X)\",\"6\",\"O\",\"STANDARD\",\"1\"\n";
    CIHOReader reader(library, tables, RulePoint, "RULES");
    reader.Read(path);
  }
  EXPECT_NE(tables.Find(RulePoint, 0), nullptr);
  catalog.features.GetOrInsert(17).acronym = "BOYLAT";
  catalog.attributes.GetOrInsert(54).acronym = "CATLAM";
  EXPECT_EQ(catalog.FindObjectClass("BOYLAT")->first, 17u);
  EXPECT_EQ(catalog.FindObjectClass("boylat"), catalog.features.end());
  EXPECT_EQ(catalog.FindAttribute("CATLAM")->first, 54u);
  EXPECT_EQ(catalog.FindAttribute("CatLam"), catalog.attributes.end());
  // A prefix of CATLAM is not enough; the whole acronym must match.
  EXPECT_EQ(catalog.FindAttribute("CATLA"), catalog.attributes.end());
  S57::CCatalog::ResetInstance();
  CDisplayStyleList::Instance().Reset();
}

}  // namespace
