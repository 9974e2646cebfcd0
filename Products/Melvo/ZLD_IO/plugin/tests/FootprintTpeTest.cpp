// The TPE of one footprint against a value worked out by hand, through the three paths that
// compute it: the footprint calculator itself, ComputeTPE over a model, and the KVD import into
// a TPE terrain model.
//
// Error budget in internal form: E6 = 225 (slope term), E7 = 0.0004 (fixed C), E8 = 1e-6 (fixed
// D), every other entry 0. TPU input: sound velocity 150000 cm/s = 1500 m/s, sigma H0 1 cm,
// sigma V0 2 cm, roll 2000, pitch 3000, heading 20000 (units of 1e-4 rad) = 0.2, 0.3, 2.0 rad.
// Raw footprint in centimetres (3000, 0, -4000) = (30, 0, -40) m from the ping.
//   R = 2500, m = 1600 / 2500 = 0.64, w = cos^2(0.3) = 0.912667807
//   m / w = 0.701240906, s = S(1 - m / w) = S(0.298759094) = 0.425029399
//   theta = acos(sqrt(0.701240906)) = 0.578284998; dz < 0: pi - theta = 2.563307655;
//   atan2(30, 0) - heading = pi / 2 - 2 < 0: theta = -2.563307655; beta = 0.2 + theta = -2.363307655
//   delta = |beta| - E2 = 2.363307655, t = tan(delta) = -0.985873913, b = (sqrt(s) - t)^2 = 2.682443546
//   g = 1 / 1500^2; C = E7 = 0.0004; D = E8 + g * E6 * b = 1e-6 + 1e-4 * b = 0.000269244355
//   H = 0.01^2 + (1 - m) C + D (1 - (w - m)) R = 0.0001 + 0.000144 + 0.000269244355 * 0.727332193 * 2500
//     = 0.489819217
//   V = 0.02^2 + m C + D (w - m) R = 0.0004 + 0.000256 + 0.000269244355 * 0.272667807 * 2500 = 0.184191670
//   H95 = sqrt(H) * 2.44774794454 = 1.713107452; V95 = sqrt(V) * 1.95996428539 = 0.841168789
// Taking the decoded angles for degrees once more (0.2 degrees and so on) gives 1.464851 and
// 0.880783 instead; the import would store 146 and 88 cm instead of 171 and 84.

#include <gtest/gtest.h>

#include <cmath>

#include "FootprintTpe.h"
#include "KVD.h"
#include "KvdImport.h"
#include "KvdStore.h"
#include "Ping.h"
#include "System.h"
#include "TempFolder.h"
#include "Transducer.h"
#include "ZLD.h"
#include "ZLDIterator.h"

using namespace Vyk::KVD2;

namespace {

constexpr double kHorizontal95 = 1.713107452;
constexpr double kVertical95 = 0.841168789;

CSystem HandSystem() {
  CSystem system;
  system.SetSystemID(4);
  system.SetType(1);
  std::array<double, 17> budget{};  // entries 1 to 17
  budget[6 - 1] = 225.0;
  budget[7 - 1] = 0.0004;
  budget[8 - 1] = 1e-6;
  system.SetErrorBudget(budget);
  return system;
}

CPing HandPing() {
  CPing ping;
  ping.SetPingID(1);
  ping.SetStatus(0x40000);
  ping.SetPosition(CPing::kRaw | CPing::kValidated, 1000.0, 2000.0, 0.0);
  ping.GetTpuInput().Set(150000, 1, 2, 2000, 3000, 20000);
  Footprint f;
  f.beamID = 1;
  f.status = 0x40000;
  ping.AddFootprint(f);
  ping.SetFootprintOffset(0, 30.0, 0.0, -40.0, false);
  RawFootprint raw;
  raw.x = 3000;
  raw.y = 0;
  raw.z = -4000;
  raw.code = 2;  // centimetres
  ping.RawFootprints().List().push_back(raw);
  return ping;
}

void HandSurvey(CKVD& kvd) {
  CSystem system = HandSystem();
  CTransducer transducer;
  transducer.MutableHeader().systemID = 4;
  transducer.MutableHeader().transducerID = 1;
  transducer.Pings().push_back(HandPing());
  system.AddTransducer(transducer);
  kvd.AddSystem(system);
}

class CHandLoader : public VYK::ZLD2::IKvdFileLoader {
 public:
  bool Load(const std::string&, CKVD& kvd, std::string&) override {
    HandSurvey(kvd);
    return true;
  }
};

}  // namespace

TEST(FootprintTpe, CalculatorTakesTheDecodedAttitudeInRadians) {
  const CPing ping = HandPing();
  CFootprintTpe tpe;
  tpe.SetSystem(HandSystem());
  tpe.SetPing(ping);
  double h = 0, v = 0;
  tpe.Compute(ping, 0, h, v);
  EXPECT_NEAR(h, kHorizontal95, 1e-8);
  EXPECT_NEAR(v, kVertical95, 1e-8);
}

TEST(FootprintTpe, ComputeTpeStoresTheHandValue) {
  CKVD kvd;
  HandSurvey(kvd);
  ComputeTPE(kvd);
  const CPing& ping = kvd.GetSystem(0)->GetTransducer(0)->Pings()[0];
  ASSERT_EQ(ping.Tpu().Horizontal().size(), 1u);
  ASSERT_EQ(ping.Tpu().Vertical().size(), 1u);
  EXPECT_NEAR(ping.Tpu().Horizontal()[0], kHorizontal95, 1e-6);
  EXPECT_NEAR(ping.Tpu().Vertical()[0], kVertical95, 1e-6);
}

// The import keeps whole centimetres, cut toward zero: 171 and 84.
TEST(FootprintTpe, ImportStoresTheHandValueInCentimetres) {
  Vyk::Test::CTempFolder dir;
  VYK::ZLD2::CZLD model;
  ASSERT_TRUE(model.Create(dir.File("survey.zld")));
  ASSERT_TRUE(model.IsTpeEnabled());
  CHandLoader loader;
  VYK::ZLD2::CZLDImportFromKVD import(&model, &loader);
  import.SetFileName("/data/attitude.kvd");
  VYK::ZLD2::IZLDTransform identity;
  IProgress progress;
  ASSERT_EQ(import.Import({-1}, VYK::ZLD2::SKvdImportOptions{}, identity, progress), 0);
  ASSERT_TRUE(model.EndImport());
  VYK::ZLD2::CZLDIterator it(model);
  VYK::ZLD2::SZLDSounding s;
  ASSERT_TRUE(it.First(s));
  EXPECT_DOUBLE_EQ(s.tpeH, 1.71);
  EXPECT_DOUBLE_EQ(s.tpeV, 0.84);
  EXPECT_FALSE(it.Next(s));
}
