/*
 * Follows DNC features from the symbology rules to drawing instructions, and tests the loader that
 * brings those rules in. The first fixture reads the rules once and runs DncSymbolizer or the
 * light procedure on features built by hand; the loader tests start from a library and an S-52
 * rule and check both after the load. All of them go through the singleton SymbolizationRegistry,
 * which is handed a pointer to the test's library, so the library has to be set before drawing and
 * the registry reset before that library goes away.
 */
#include <gtest/gtest.h>

#include "DncCodes.h"
#include "DncSymbolization.h"
#include "DncTestSupport.h"
#include "FileException.h"
#include "GeoSymRules.h"
#include "TempFolder.h"
#include "TestNames.h"

namespace Vyk {
namespace {

constexpr uint32_t kBC040 = 2143;
constexpr uint32_t kBC020 = 2142;

// Null stands for both a position past the end and an instruction of another kind, so a test
// asserts on the pointer before it reads a field.
const CSymbolInstruction* SymbolAt(const CPresentation& p, std::size_t i) {
  return i < p.instructions.size() ? std::get_if<CSymbolInstruction>(&p.instructions[i]) : nullptr;
}
const CTextInstruction* TextAt(const CPresentation& p, std::size_t i) {
  return i < p.instructions.size() ? std::get_if<CTextInstruction>(&p.instructions[i]) : nullptr;
}

// What a presentation looks like when no rule has touched it. The feature pointer is left out of
// the comparison.
void ExpectDefaults(const CPresentation& p) {
  EXPECT_TRUE(p.instructions.empty());
  EXPECT_EQ(p.displayPriority, 99);
  EXPECT_EQ(p.displayCategory, 0);
  EXPECT_EQ(p.viewingGroup, 0);
  EXPECT_EQ(p.scaleMinimum, 99999999);
  EXPECT_EQ(p.overRadar, 1);
  EXPECT_FALSE(p.noScaleMinimum);
}

class DncSymbolizerFixture : public ::testing::Test {
 protected:
  // The order matters: the library has to exist before the registry is prepared with it, and the
  // rules are read against its symbols. The last argument is the style name that the exclusion
  // test below uses.
  void SetUp() override {
    library = Vyk::Test::FixtureLibrary(true);
    Vyk::Test::PrepareDncRegistry(*library);
    ReadGeoSymRules(Vyk::Test::DncFixture(), *library, rules, "dnc");
  }
  // GoogleTest destroys the fixture's members after TearDown, so the registry is reset while the
  // library is still alive.
  void TearDown() override { SymbolizationRegistry::Instance().Reset(); }

  // A point light that the fixture's rules match. The values of col and ccc are the caller's, and
  // attribute 70045 supplies the name that the text instructions show.
  std::unique_ptr<S57::CFeature> Light(AttributeValue col, AttributeValue ccc) {
    auto feature = Vyk::Test::DncFeature<S57::CPoint>(kBC040);
    feature->attributes[DncAttributeCol] = std::move(col);
    feature->attributes[DncAttributeCcc] = std::move(ccc);
    feature->attributes[70045] = std::string("Light A");
    return feature;
  }
  int32_t Index(const std::string& name) const { return library->symbols.IndexOf(name); }

  std::unique_ptr<CPresentationLibrary> library;
  GeoSymRuleMap rules;
};

TEST_F(DncSymbolizerFixture, TwoMatchingRulesGiveBothAndTheFirstsParameters) {
  // A ccc of 12 passes the second rule's condition, so both rules draw. Their instructions add up,
  // but priority and viewing group come from one rule.
  const auto feature = Light(std::string("W"), int32_t{12});
  const CPresentation p = DncSymbolizer(&rules, {})(*feature);
  EXPECT_EQ(p.feature, feature.get());
  // First rule: symbol, text, the flare; second: two texts (exs is missing), the flare.
  ASSERT_EQ(p.instructions.size(), 6u);
  ASSERT_NE(SymbolAt(p, 0), nullptr);
  EXPECT_EQ(SymbolAt(p, 0)->index, Index("P001"));
  ASSERT_NE(TextAt(p, 1), nullptr);
  EXPECT_EQ(TextAt(p, 1)->text, "Light A");
  ASSERT_NE(SymbolAt(p, 2), nullptr);
  EXPECT_EQ(SymbolAt(p, 2)->index, Index("0501"));
  EXPECT_EQ(SymbolAt(p, 2)->rotation, 0.0f);
  ASSERT_NE(TextAt(p, 3), nullptr);
  EXPECT_EQ(TextAt(p, 3)->text, "(12)");
  ASSERT_NE(TextAt(p, 4), nullptr);
  EXPECT_EQ(TextAt(p, 4)->text, "(Light A)");
  ASSERT_NE(SymbolAt(p, 5), nullptr);
  EXPECT_EQ(SymbolAt(p, 5)->index, Index("0501"));
  // The first rule's parameters (priority 14 mapped to its level, 1).
  EXPECT_EQ(p.displayPriority, 1);
  EXPECT_EQ(p.viewingGroup, 27030);
  EXPECT_EQ(p.overRadar, 1);
}

TEST_F(DncSymbolizerFixture, FailedConditionSkipsTheRule) {
  // ccc 0 fails the second rule's "ccc above 0"; the first rule still flares (ccc 0 is "0500").
  const auto feature = Light(std::string("W"), int32_t{0});
  const CPresentation p = DncSymbolizer(&rules, {})(*feature);
  // These are the first rule's three instructions alone; with ccc 12 the test above gets three
  // more from the second rule.
  ASSERT_EQ(p.instructions.size(), 3u);
  EXPECT_EQ(SymbolAt(p, 2)->index, Index("0500"));
}

TEST_F(DncSymbolizerFixture, EmptyFirstRuleGivesWayToTheNext) {
  auto feature = Vyk::Test::DncFeature<S57::CPoint>(kBC020);
  const CPresentation p = DncSymbolizer(&rules, {})(*feature);
  // The empty rule matched first; the conditional one (exs 28) did not; the third one drew.
  ASSERT_EQ(p.instructions.size(), 1u);
  // These parameters belong to the third rule. An empty rule matches but does not fix the
  // parameters, or the first rule's would show here.
  EXPECT_EQ(p.viewingGroup, 33);
  EXPECT_EQ(p.displayPriority, 3);
  EXPECT_EQ(p.displayCategory, DisplayStandard);
  EXPECT_EQ(p.feature, feature.get());

  // With exs set the conditional rule draws as well and comes before the third one, so the
  // parameters are now its own: group 13 instead of 33.
  feature->attributes[70024] = std::string("28");
  const CPresentation both = DncSymbolizer(&rules, {})(*feature);
  ASSERT_EQ(both.instructions.size(), 2u);
  EXPECT_EQ(both.viewingGroup, 13);
  EXPECT_EQ(both.displayCategory, DisplayOther);
}

TEST_F(DncSymbolizerFixture, DefaultsWhereNoRuleApplies) {
  {
    SCOPED_TRACE("excluded style");
    // "dnc" is the style name under which SetUp read the rules, so excluding it leaves nothing to
    // apply to a light that otherwise draws six instructions.
    ExpectDefaults(DncSymbolizer(&rules, {"dnc"})(*Light(std::string("W"), int32_t{12})));
  }
  {
    SCOPED_TRACE("collection");
    S57::CCollection collection;
    // The class has rules, but only a point, line or area has the geometry to look them up by.
    collection.objectClass = kBC040;
    ExpectDefaults(DncSymbolizer(&rules, {})(collection));
  }
  {
    SCOPED_TRACE("class without rules");
    // Rules are kept by geometry and class together, so those for a point of this class do not
    // apply to an area of it.
    ExpectDefaults(DncSymbolizer(&rules, {})(*Vyk::Test::DncFeature<S57::CArea>(kBC040)));
  }
  {
    SCOPED_TRACE("no rule map");
    ExpectDefaults(DncSymbolizer(nullptr, {})(*Light(std::string("W"), int32_t{12})));
  }
}

struct LightCase {
  const char* name;
  AttributeValue col;  // UnknownValue: attribute absent
  AttributeValue ccc;
  const char* symbol;  // null: nothing drawn
};

void PrintTo(const LightCase& c, std::ostream* os) { *os << c.name; }

class LightFlares : public DncSymbolizerFixture, public ::testing::WithParamInterface<LightCase> {};

TEST_P(LightFlares, SymbolByCategory) {
  const LightCase& c = GetParam();
  // Built without the fixture's Light so that an attribute can be truly absent, and handed
  // straight to the procedure so that no rule condition gets in between.
  S57::CPoint feature;
  feature.objectClass = kBC040;
  if (!std::holds_alternative<UnknownValue>(c.col)) feature.attributes[DncAttributeCol] = c.col;
  if (!std::holds_alternative<UnknownValue>(c.ccc)) feature.attributes[DncAttributeCcc] = c.ccc;
  CPresentation p;
  LIGHTDNC(feature, p);
  if (!c.symbol) {
    EXPECT_TRUE(p.instructions.empty());
    return;
  }
  ASSERT_EQ(p.instructions.size(), 1u);
  // Compares the whole instruction, so the vector flag, the offset, the rotation and the name are
  // checked along with the index.
  EXPECT_EQ(*SymbolAt(p, 0), (CSymbolInstruction{true, Index(c.symbol), 0, 0, c.symbol}));
}

// ccc selects the symbol: 12 gives "0501", 5 gives "0502", 15 and 19 give "0503", 0 and 98 give
// "0500", while 99 and negative numbers draw nothing. col does not change the choice, as ccc 5
// gives "0502" for "R" here and for "W" in the registration test, but it has to be a text that is
// not empty.
INSTANTIATE_TEST_SUITE_P(
    Table, LightFlares,
    ::testing::Values(LightCase{"ccc 12", std::string("W"), int32_t{12}, "0501"},
                      LightCase{"ccc 5", std::string("R"), int32_t{5}, "0502"},
                      LightCase{"ccc 15", std::string("G"), int32_t{15}, "0503"},
                      LightCase{"ccc 19", std::string("G"), int32_t{19}, "0503"},
                      LightCase{"ccc 0", std::string("W"), int32_t{0}, "0500"},
                      LightCase{"ccc 98", std::string("W"), int32_t{98}, "0500"},
                      LightCase{"ccc 99", std::string("W"), int32_t{99}, nullptr},
                      LightCase{"ccc negative", std::string("W"), int32_t{-1}, nullptr},
                      LightCase{"ccc text", std::string("W"), std::string("12"), nullptr},
                      LightCase{"ccc missing", std::string("W"), UnknownValue{}, nullptr},
                      LightCase{"col empty", std::string(), int32_t{12}, nullptr},
                      LightCase{"col not text", int32_t{3}, int32_t{12}, nullptr},
                      LightCase{"col missing", UnknownValue{}, int32_t{12}, nullptr}),
    [](const auto& info) { return Vyk::Test::TestName(info.param.name); });

TEST_F(DncSymbolizerFixture, EmitFallsBackToTheQuestionMark) {
  CPresentation p;
  // The three ways a name can resolve: a vector symbol gets its index, a raster symbol has the
  // flag false and index 0, and an unknown name becomes QUESMRK1. The rotation is kept for the
  // first two and dropped to 0 for the question mark.
  EXPECT_TRUE(EmitDncSymbol(p, "P001", 1.5f));
  EXPECT_TRUE(EmitDncSymbol(p, "RAST1", 0.5f));
  EXPECT_TRUE(EmitDncSymbol(p, "NOSUCH", 2.0f));
  ASSERT_EQ(p.instructions.size(), 3u);
  EXPECT_EQ(*SymbolAt(p, 0), (CSymbolInstruction{true, Index("P001"), 0, 1.5f, "P001"}));
  EXPECT_EQ(*SymbolAt(p, 1), (CSymbolInstruction{false, 0, 0, 0.5f, "RAST1"}));
  EXPECT_EQ(*SymbolAt(p, 2), (CSymbolInstruction{true, Index("QUESMRK1"), 0, 0, "QUESMRK1"}));

  // An empty library lacks even the question mark, so the call reports false and must append
  // nothing.
  CPresentationLibrary bare;
  SymbolizationRegistry::Instance().SetPresentationLibrary(&bare);
  CPresentation none;
  EXPECT_FALSE(EmitDncSymbol(none, "NOSUCH", 0));
  EXPECT_TRUE(none.instructions.empty());
}

TEST(DncRegistration, RegistersOnceAndCachesTheRegistry) {
  Vyk::Test::ResetPresentationState();
  // Has to exist before the registrations, or their notifications would be missed.
  Vyk::Test::CNotificationRecorder recorder;
  RegisterDncSymbolization();
  RegisterDncSymbolization();
  SymbolizationRegistry& registry = SymbolizationRegistry::Instance();
  // Both calls post the notification, but the callback is entered in the registry once. A second
  // entry would run it twice for a change of library.
  EXPECT_EQ(recorder.Count("REGISTER_DNC_SYMBOLIZATION"), 2);
  EXPECT_EQ(recorder.received.at(0).kind, NotificationReading);
  EXPECT_TRUE(recorder.received.at(0).arguments.empty());
  EXPECT_EQ(std::count(registry.initCallbacks.begin(), registry.initCallbacks.end(), &DncInitCallback), 1);
  EXPECT_EQ(registry.procedures.Get("LIGHTDNC"), &LIGHTDNC);

  // The callback caches the registry's library: the procedure draws from it.
  const auto library = Vyk::Test::BaseLibrary();
  registry.SetPresentationLibrary(library.get());
  S57::CPoint light;
  // No object class is set: the procedure is called by its index, without a rule lookup, and works
  // from the two attributes.
  light.attributes[DncAttributeCol] = std::string("W");
  light.attributes[DncAttributeCcc] = int32_t{5};
  CPresentation p;
  registry.Call(registry.IndexOf("LIGHTDNC"), light, p);
  ASSERT_EQ(p.instructions.size(), 1u);
  EXPECT_EQ(std::get<CSymbolInstruction>(p.instructions[0]).index, library->symbols.IndexOf("0502"));
  // The library is a local of this test, so the registry has to let go of it before the test
  // returns.
  registry.Reset();
}

// The loader: the symbols, rules and links of the fixture, the S-52 rules kept on their names.
class DncLoading : public ::testing::Test {
 protected:
  // Prepares an S-52 rule that holds plain positions, of SY0001 among the symbols and of LIGHTS05
  // among the procedures. Both names sort after ones the load brings in, P001 and LIGHTDNC, so the
  // stored numbers go stale unless the loader adjusts them.
  void SetUp() override {
    Vyk::Test::ResetPresentationState();
    library = Vyk::Test::BaseLibrary(true);
    library->symbols.GetOrInsert("SY0001") = Vyk::Test::Dot();
    SymbolizationRegistry::Instance().SetPresentationLibrary(library.get());
    CLookupRule& rule = s52.FindOrCreate(RulePoint, 75, CRuleKey{});
    rule.presentation.instructions.emplace_back(CSymbolInstruction{true, library->symbols.IndexOf("SY0001"), 0, 0, "SY0001"});
    rule.procedures = {SymbolizationRegistry::Instance().IndexOf("LIGHTS05")};
  }
  void TearDown() override {
    SymbolizationRegistry::Instance().Reset();
    S57::CCatalog::ResetInstance();
  }

  std::unique_ptr<CPresentationLibrary> library;
  CLookupTables s52;
  GeoSymRuleMap rules;
};

TEST_F(DncLoading, LoadsAndKeepsEveryRuleOnItsNames) {
  Vyk::Test::CNotificationRecorder recorder;
  // Asserted rather than expected, because the checks below read rules and symbols that exist only
  // after a complete load.
  ASSERT_TRUE(LoadDncSymbology(Vyk::Test::DncFixture(), *library, s52, rules));
  EXPECT_EQ(recorder.Count(TABRIN_DNC_ERROR), 0);
  // Counts the pairs of geometry and class, not single rules: the pair of GeometryPoint and 2143
  // alone holds two.
  EXPECT_EQ(rules.size(), 5u);
  // Three texts for ccc, with the gap at value 2 included, show that the loader has read the
  // abbreviation file too.
  EXPECT_EQ(S57::CCatalog::Instance()->attributes.At(70009).enumerations.size(), 3u);
  ASSERT_TRUE(library->symbols.FindNode("P001") != library->symbols.end());

  // The GeoSym symbols moved SY0001; LIGHTDNC moved LIGHTS05: the S-52 rule follows both names.
  const CLookupRule& rule = s52.Find(RulePoint, 75)->front();
  EXPECT_EQ(std::get<CSymbolInstruction>(rule.presentation.instructions[0]).index, library->symbols.IndexOf("SY0001"));
  EXPECT_EQ(rule.procedures, (std::vector<int>{SymbolizationRegistry::Instance().IndexOf("LIGHTS05")}));
  const auto& point = std::get<CSymbolInstruction>(rules.at({GeometryPoint, 2143})[0].presentation.instructions[0]);
  EXPECT_EQ(point.index, library->symbols.IndexOf("P001"));

  // L100 stood for P001: it took a copy of P001's drawing, moved to start at the origin.
  const CVectorlet& l100 = library->symbols.Get("L100");
  ASSERT_EQ(l100.elements.size(), 2u);
  EXPECT_EQ(l100.elements[0].kind, ElementPolyline);
  EXPECT_EQ(l100.elements[0].points.front(), (std::pair<float, float>{0, 0}));
  EXPECT_EQ(l100.elements[1].points.front(), (std::pair<float, float>{5, -5}));
}

TEST_F(DncLoading, FailureIsPostedWithTheFile) {
  Vyk::Test::CTempFolder temp("dncload");
  const std::string copy = Vyk::Test::CopyDncFixture(temp.Path());
  // Three numbers leave the second point without its y coordinate. The rest of the copy is intact,
  // so the error can only come from this file.
  Vyk::Test::WriteText(copy + "/CTEXT/L101.txt", "POLYGON 1 2 3;");
  Vyk::Test::CNotificationRecorder recorder;
  EXPECT_FALSE(LoadDncSymbology(copy, *library, s52, rules));
  // One failure must give exactly one error, with the file and the message as its two arguments.
  ASSERT_EQ(recorder.Count(TABRIN_DNC_ERROR), 1);
  const CNotification& n = recorder.received.back();
  EXPECT_EQ(n.kind, NotificationError);
  ASSERT_EQ(n.arguments.size(), 2u);
  EXPECT_EQ(n.arguments[0], copy + "/CTEXT/L101.txt");
  EXPECT_EQ(n.arguments[1], "error in data model: malformed POLYGON");
  // The S-52 rule is still on its names.
  const CLookupRule& rule = s52.Find(RulePoint, 75)->front();
  // The positions are looked up afresh, because a load that fails part way may already have
  // entered symbols and the procedure. The S-52 rules have to be adjusted on this path as well.
  EXPECT_EQ(std::get<CSymbolInstruction>(rule.presentation.instructions[0]).index, library->symbols.IndexOf("SY0001"));
  EXPECT_EQ(rule.procedures, (std::vector<int>{SymbolizationRegistry::Instance().IndexOf("LIGHTS05")}));

  // A folder that does not exist is reported through the return value, too, and not by an
  // exception.
  EXPECT_FALSE(LoadDncSymbology(temp.File("nothing"), *library, s52, rules));
}

// Damaged copies of the fixture: every table and symbol file cut short at many places or with a
// byte overwritten. Each load ends, with the rules read or with a posted error; nothing crashes.
TEST_F(DncLoading, DamagedFixturesEndInErrors) {
  const char* files[] = {"TEXTABBR.TXT", "dncsym.txt", "attexp.txt", "code.txt", "color.txt", "textchar.txt",
                         "textjoin.txt", "textloc.txt", "CTEXT/P001.txt", "CTEXT/L100.txt", "CTEXT/A200.txt"};
  // A list of single characters without a terminating zero, so sizeof gives exactly the 11 damage
  // bytes; the '\0' among them is one of the cases.
  const char damage[] = {'|', ';', '\'', '\\', 'Q', '9', '-', '\n', '\0', '\xff', ','};
  int loads = 0;
  int failures = 0;
  Vyk::Test::CTempFolder temp("dncdamage");
  const std::string copy = Vyk::Test::CopyDncFixture(temp.Path());
  for (const char* file : files) {
    const std::string original = Vyk::Test::ReadText(Vyk::Test::DncFixture(file));
    std::vector<std::string> variants;
    // The first cut is at 0, so an empty file is among the variants.
    for (std::size_t cut = 0; cut < original.size(); cut += 7) variants.push_back(original.substr(0, cut));
    for (std::size_t at = 0; at < original.size(); at += 5) {
      std::string v = original;
      // The damage byte changes with the position: offset 0 gets '|', 5 gets ';', 50 gets ',' and
      // 55 starts over with '|'.
      v[at] = damage[(at / 5) % sizeof damage];
      variants.push_back(v);
    }
    for (const std::string& variant : variants) {
      SCOPED_TRACE(std::string(file) + " variant of " + std::to_string(variant.size()) + " bytes");
      Vyk::Test::WriteText(copy + "/" + file, variant);
      // Library, tables, rule map, recorder and catalog start anew for each variant, so an outcome
      // depends on this damage alone and the recorder counts one load.
      auto fresh = Vyk::Test::BaseLibrary(true);
      CLookupTables tables;
      GeoSymRuleMap map;
      Vyk::Test::CNotificationRecorder recorder;
      S57::CCatalog::ResetInstance();
      const bool ok = LoadDncSymbology(copy, *fresh, tables, map);
      ++loads;
      failures += !ok;
      // Ties the return value to the notification: a failed load posts one error, a successful one
      // posts none.
      EXPECT_EQ(recorder.Count(TABRIN_DNC_ERROR), ok ? 0 : 1);
      // Whatever was read draws without failing.
      SymbolizationRegistry::Instance().SetPresentationLibrary(fresh.get());
      // The light for which both rules of the intact fixture apply. It is drawn after failed loads
      // too, with whatever rules had been read by then.
      S57::CPoint light;
      light.objectClass = 2143;
      light.attributes[DncAttributeCol] = std::string("W");
      light.attributes[DncAttributeCcc] = int32_t{12};
      (void)DncSymbolizer(&map, {})(light);
      // The fresh library is destroyed at the end of this pass, so the registry goes back to the
      // fixture's own.
      SymbolizationRegistry::Instance().SetPresentationLibrary(library.get());
    }
    // Restores the file before the next one is damaged, so that one file at a time is at fault.
    Vyk::Test::WriteText(copy + "/" + file, original);
  }
  // Both outcomes must occur. No failure at all would mean that the damage never reached the
  // readers, and failures throughout would point to a broken copy of the fixture rather than to
  // the damage.
  EXPECT_GT(failures, 0);
  EXPECT_LT(failures, loads);
}

}  // namespace
}  // namespace Vyk
