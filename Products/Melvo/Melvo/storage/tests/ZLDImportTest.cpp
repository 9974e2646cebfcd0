// The importer base: the model and path it holds, the default import with options, and the
// identity transform.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ZLD.h"
#include "ZLDImport.h"
#include "ZLDTestSupport.h"

using namespace VYK::ZLD2;
using namespace ZLDTest;

namespace {

class CSilentProgress : public IProgress {
 public:
  bool Update(ProgressInfo) override { return true; }
};

// Adds one point of its own per call through the transform, and records its arguments.
class CRecordingImport : public CZLDImport {
 public:
  using CZLDImport::CZLDImport;
  int32_t ImportFile(IZLDTransform& transform, IProgress&, double zFactor, bool preFilter) override {
    ++calls;
    this->zFactor = zFactor;
    this->preFilter = preFilter;
    double x, y, z;
    if (transform.Transform(100.0, 200.0, -2.0 * zFactor, &x, &y, &z)) GetModel()->AddSounding(x, y, z, 0);
    return result;
  }
  int calls = 0;
  double zFactor = 0.0;
  bool preFilter = false;
  int32_t result = 103;
};

}  // namespace

TEST(ZLDImport, HoldsItsModelAndPath) {
  CZLD model;
  CRecordingImport import(&model);
  EXPECT_EQ(import.GetModel(), &model);
  EXPECT_TRUE(import.GetFileName().empty());
  import.SetFileName("/data/line 1.kvd");
  EXPECT_EQ(import.GetFileName(), "/data/line 1.kvd");
}

// The default import with options runs the whole-file import with the options' Z factor and
// pre-filter switch, once, and returns 0 whatever it gave.
TEST(ZLDImport, DefaultImportWithOptionsCallsTheWholeFileImport) {
  CTempFolder dir;
  CZLD model;
  ASSERT_TRUE(model.Create(dir.File("import.zld")));
  CRecordingImport import(&model);
  SKvdImportOptions options;
  options.zFactor = 1.5;
  options.filterOnlineFlags = true;
  options.rejectMask = 0x40000;
  IZLDTransform identity;
  CSilentProgress progress;
  CZLDImport& base = import;
  EXPECT_EQ(base.Import({-1}, options, identity, progress), 0);
  EXPECT_EQ(import.calls, 1);
  EXPECT_EQ(import.zFactor, 1.5);
  EXPECT_TRUE(import.preFilter);
  ASSERT_EQ(model.GetSoundingCount(), 1);
  SZLDSounding s;
  ASSERT_TRUE(model.GetSounding(0, 0, s));
  EXPECT_EQ(s.height, -3.0);
  EXPECT_NEAR(s.x, 100.0, 1e-5);
}

TEST(ZLDImport, BaseTransformCopiesEveryPoint) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double points[][3] = {{1.5, -2.5, 3.0}, {0, 0, 0}, {nan, 1e308, -INFINITY}};
  IZLDTransform identity;
  for (const auto& p : points) {
    double x = 7, y = 7, z = 7;
    EXPECT_EQ(identity.Transform(p[0], p[1], p[2], &x, &y, &z), 1);
    EXPECT_TRUE(x == p[0] || (std::isnan(x) && std::isnan(p[0])));
    EXPECT_EQ(y, p[1]);
    EXPECT_EQ(z, p[2]);
  }
}

// What the import plug-in relies on when the model is not open: IsOpen says so, and every
// addition is refused.
TEST(ZLDImport, ClosedModelRefusesAdditions) {
  CZLD model;
  EXPECT_FALSE(model.IsOpen());
  EXPECT_EQ(model.AddLineFile("a", "b", "c", "d", "e"), -1);
  EXPECT_EQ(model.AddSystem(0, 1, 2, 0.0, "s"), -1);
  EXPECT_EQ(model.AddTransducer(0, 1, 2, 0, 0, 0), -1);
  EXPECT_EQ(model.AddPing(0, 0, 0, 0, 0, 0, 0, 0), -1);
  EXPECT_EQ(model.AddTransducerPosition(0, 0, 0), -1);
  EXPECT_FALSE(model.AddSounding(1, 1, 1, 0));
  EXPECT_TRUE(model.FlushBlocks());  // nothing pending
}

TEST(ZLDImport, PlainProgressShowsNothingAndGoesOn) {
  IProgress plain;
  EXPECT_TRUE(plain.Update(ProgressInfo{0.5, "half", "import"}));
}
