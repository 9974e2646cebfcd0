// The cell predicates on hand-made headers, the scale bands and the usage settings.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CellPredicates.h"
#include "CellTestSupport.h"
#include "TestNames.h"

namespace Vyk {
namespace {

using DisplayManagers::CQUsageSettings;
using DisplayManagers::Impl::CDrawCellByCustomScale;
using DisplayManagers::Impl::CDrawCellsOfUsage;

// The usage goes into 64004 and the compilation scale into 64105. Both are passed as
// AttributeValue, so a test can also store a text or a float where an integer belongs.
S57::CCell CellOf(AttributeValue usage, AttributeValue scale) {
  S57::CCell cell;
  cell.Header()[64004] = usage;
  cell.Header()[64105] = scale;
  return cell;
}

// The usage settings are one shared instance that the scale predicates read. Releasing it around
// each test keeps a changed mode or changed bands from reaching the next one.
class PredicateTest : public ::testing::Test {
 protected:
  void SetUp() override { CQUsageSettings::Release(); }
  void TearDown() override { CQUsageSettings::Release(); }
};

struct PredicateCase {
  std::string name;
  // A factory instead of a finished predicate: the table is built before the tests run, but a
  // predicate should be made after SetUp has released the settings.
  std::function<std::shared_ptr<CCellPredicate>()> make;
  AttributeValue usage;
  AttributeValue scale;
  bool accepted;
};

void PrintTo(const PredicateCase& c, std::ostream* out) { *out << c.name; }

class PredicateCases : public PredicateTest, public ::testing::WithParamInterface<PredicateCase> {};

TEST_P(PredicateCases, AcceptsFromTheHeaderAlone) {
  const auto predicate = GetParam().make();
  EXPECT_EQ(predicate->Accept(CellOf(GetParam().usage, GetParam().scale)), GetParam().accepted);
}

// Each of these three helpers copies its number into the lambda, so the table entry stays valid
// after the helper has returned.
std::function<std::shared_ptr<CCellPredicate>()> CustomScale(uint32_t s) {
  return [s] { return std::make_shared<CDrawCellByCustomScale>(s); };
}
std::function<std::shared_ptr<CCellPredicate>()> OfUsage(uint32_t n) {
  return [n] { return std::make_shared<CDrawCellsOfUsage>(n); };
}
std::function<std::shared_ptr<CCellPredicate>()> Compilation(uint32_t n) {
  return [n] { return std::make_shared<CDrawCellByCompilationScale>(n); };
}

// A cell is drawn by custom scale when its usage is no greater than the band: 25000 gives band 6,
// 50000 gives band 5 and so drops usage 6. Usage 152 behaves as 2, drawn at band 2 and not at band
// 1. By compilation scale, twice the cell's scale must reach the threshold: 15000 passes at 30000,
// 14999 does not.
const PredicateCase kPredicateCases[] = {
    {"scale 25000 draws band 1", CustomScale(25000), 1, 0, true},
    {"scale 25000 draws berthing", CustomScale(25000), 6, 0, true},
    {"scale 25000 draws usage 107 capped to 6", CustomScale(25000), 107, 0, true},
    {"scale 50000 skips berthing", CustomScale(50000), 6, 0, false},
    {"scale 50000 draws harbour", CustomScale(50000), 5, 0, true},
    {"range 152 drawn at band 2", CustomScale(1500000), 152, 0, true},
    {"range 152 not drawn at band 1", CustomScale(3000000), 152, 0, false},
    {"negative usage never drawn", CustomScale(1000), -3, 0, false},
    {"usage 3 of usage 3", OfUsage(3), 3, 0, true},
    {"usage 103 not of usage 3", OfUsage(3), 103, 0, false},
    {"compilation 15000 at 30000", Compilation(30000), 1, 15000, true},
    {"compilation 14999 at 30000", Compilation(30000), 1, 14999, false},
    // A usage or scale that is not an integer reads as 0 instead of throwing out of the selection.
    {"text usage reads as 0", OfUsage(0), std::string("5"), 0, true},
    {"float scale reads as 0", Compilation(1), 1, 15000.0f, false},
    {"float usage is band 0", CustomScale(3000000), 4.0f, 0, true},
};

INSTANTIATE_TEST_SUITE_P(Table, PredicateCases, ::testing::ValuesIn(kPredicateCases), Vyk::Test::NameOfCase());

TEST_F(PredicateTest, SetScaleMovesOnlyTheScaleDrivenPredicates) {
  const S57::CCell berthing = CellOf(6, 10000);
  CDrawAllCells all;
  // Neither this predicate nor the usage one depends on the scale, so extreme values change
  // nothing.
  all.SetScale(100000000);
  EXPECT_TRUE(all.Accept(berthing));
  CDrawCellsOfUsage usage(6);
  usage.SetScale(1);
  EXPECT_TRUE(usage.Accept(berthing));
  CDrawCellByCustomScale custom(10000);
  EXPECT_TRUE(custom.Accept(berthing));
  // Moves the band from 6 to 5, which shuts out usage 6.
  custom.SetScale(30000);
  EXPECT_FALSE(custom.Accept(berthing));
  CDrawCellByCompilationScaleAndCoverage compilation;
  EXPECT_TRUE(compilation.UsesCoverage());
  EXPECT_FALSE(custom.UsesCoverage() || usage.UsesCoverage() || all.UsesCoverage());
  // Twice 10000 is 20000: one less than this threshold, and just enough for the next.
  compilation.SetScale(20001);
  EXPECT_FALSE(compilation.Accept(berthing));
  compilation.SetScale(20000);
  EXPECT_TRUE(compilation.Accept(berthing));
}

TEST_F(PredicateTest, BandFromScaleAtEveryBound) {
  const auto& bounds = CQUsageSettings::Instance().DefaultBands();
  // Both sides of each bound. A bound belongs to the band it opens, so 29999 is still band 6 and
  // 30000 is band 5. The band is 6 less the index of the last bound not above the scale: 120000 is
  // at index 2 and gives 4.
  const std::pair<uint32_t, uint32_t> cases[] = {{0, 6},        {29999, 6},    {30000, 5},    {119999, 5},
                                                 {120000, 4},   {349999, 4},   {350000, 3},   {1499999, 3},
                                                 {1500000, 2},  {2999999, 2},  {3000000, 1},  {4294967295u, 1}};
  for (const auto& [scale, band] : cases) {
    SCOPED_TRACE(scale);
    EXPECT_EQ(DisplayManagers::BandFromScale(bounds, scale), band);
  }
  // Mode 1 reads the custom bounds.
  CQUsageSettings::Instance().SetCustomBands({0, 1000});
  // The custom bounds are set but the mode is still 0, so the default bounds apply and 5000 lies
  // in band 6.
  EXPECT_EQ(CDrawCellByCustomScale(5000).Band(), 6u);
  CQUsageSettings::Instance().SetMode(CQUsageSettings::ByCustomScale);
  // Now 5000 lies past the second custom bound, index 1, which gives band 5; with the four bounds
  // below it is index 3 and band 3. A shorter list still counts down from 6.
  EXPECT_EQ(CDrawCellByCustomScale(5000).Band(), 5u);
  CQUsageSettings::Instance().SetCustomBands({0, 1000, 2000, 3000});
  EXPECT_EQ(CDrawCellByCustomScale(5000).Band(), 3u);
}

TEST_F(PredicateTest, ModeTableChoosesThePredicate) {
  auto& settings = CQUsageSettings::Instance();
  const S57::CCell coastal = CellOf(3, 50000);
  // An unknown mode such as 17 falls back to the custom scale predicate.
  const struct {
    int mode;
    const char* type;
  } cases[] = {{0, "custom"}, {1, "custom"}, {2, "compilation"}, {3, "usage"}, {4, "all"}, {17, "custom"}};
  settings.SetUsage(3);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    settings.SetMode(c.mode);
    // The cell and scale are chosen so that every mode accepts: 100000 gives band 5, above usage
    // 3; twice 50000 just reaches 100000; and the chosen usage is 3.
    const auto predicate = DisplayManagers::MakeCellPredicate(settings, 100000);
    const std::string type = c.type;
    if (type == "custom") {
      EXPECT_NE(dynamic_cast<CDrawCellByCustomScale*>(predicate.get()), nullptr);
    }
    if (type == "compilation") {
      // Stops the test on a wrong type, since the cast to a reference on the next line would
      // throw. The threshold is the scale passed in, unchanged.
      ASSERT_NE(dynamic_cast<CDrawCellByCompilationScaleAndCoverage*>(predicate.get()), nullptr);
      EXPECT_EQ(dynamic_cast<CDrawCellByCompilationScale&>(*predicate).Threshold(), 100000u);
    }
    if (type == "usage") {
      EXPECT_NE(dynamic_cast<CDrawCellsOfUsage*>(predicate.get()), nullptr);
    }
    if (type == "all") {
      EXPECT_NE(dynamic_cast<CDrawAllCells*>(predicate.get()), nullptr);
    }
    EXPECT_TRUE(predicate->Accept(coastal));
  }
}

TEST_F(PredicateTest, UsageSettingsLifeAndClients) {
  struct Client : DisplayManagers::IUsageSettingsClient {
    int calls = 0;
    void UsageSettingsChanged() override { ++calls; }
  } client;
  CQUsageSettings& first = CQUsageSettings::Instance();
  EXPECT_EQ(&first, &CQUsageSettings::Instance());
  first.NotifyClients();  // nobody to tell
  first.AddClient(&client);
  first.AddClient(&client);
  first.SetMode(4);
  first.NotifyClients();
  EXPECT_EQ(client.calls, 2);
  // Ends the life of the instance, so the reference "first" must not be used from here on; the
  // next call of Instance makes a new one.
  CQUsageSettings::Release();
  CQUsageSettings& fresh = CQUsageSettings::Instance();
  EXPECT_EQ(fresh.Mode(), 0);
  EXPECT_EQ(fresh.Usage(), 0);
  // The new instance starts with the default values, and its custom bounds equal the default ones
  // until somebody sets others.
  EXPECT_EQ(fresh.CustomBands(), (std::vector<int32_t>{0, 30000, 120000, 350000, 1500000, 3000000}));
  fresh.NotifyClients();
  // The client list went with the old instance, so the count stays at 2. Clients have to register
  // again after a release.
  EXPECT_EQ(client.calls, 2);
}

}  // namespace
}  // namespace Vyk
