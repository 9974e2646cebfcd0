/*
 * Checks the set of six chart datum transforms, the registry that holds such a set for the
 * process, and the transforms on their own. Kinds 3 to 5 are clones of kinds 0 to 2 that run the
 * other way once a chart datum is set. A header goes in once, from a database file or directly,
 * and must reach all six. Conversions are then tried through Forward and Inverse, through the
 * function objects and from several threads at once; without a configuration they must leave
 * positions alone.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <typeinfo>
#include <vector>

#include "ChartDatumTransform.h"
#include "HdrList.h"
#include "LittleEndian.h"
#include "TempFolder.h"
#include "UserInterface.h"

namespace {

// A survey database of one empty header block (block 33): block count, number, size.
std::string WriteEmptyHeaderDatabase(const Vyk::Test::CTempFolder& folder, const std::string& name) {
  // The file is twelve bytes long. It can be loaded, yet it contains no records that describe a
  // survey datum.
  std::vector<uint8_t> bytes;
  Vyk::LE::Append<int32_t>(bytes, 1);
  Vyk::LE::Append<int32_t>(bytes, 33);
  Vyk::LE::Append<int32_t>(bytes, 0);
  const std::string path = folder.File(name);
  Vyk::Test::WriteBytes(path, bytes);
  return path;
}

TEST(ChartDatumTransformSet, SixKindsWithPreparedClonesOfTheFirstThree) {
  CChartDatumTransformSet set;
  const std::type_info* expected[] = {&typeid(CWGS84ToGridTransform), &typeid(CWGS84ToGeoTransform),
                                      &typeid(CLocalToGridTransform)};
  for (int kind = 0; kind < 6; ++kind) {
    SCOPED_TRACE(kind);
    CChartDatumTransform* t = set.Get(kind);
    ASSERT_NE(t, nullptr);
    // typeid needs the dereferenced pointer to give the class of the object; on the pointer itself
    // it would give the base class for all six.
    EXPECT_EQ(typeid(*t), *expected[kind % 3]);
    EXPECT_EQ(t->PreparedCount(), kind >= 3 ? 1 : 0);
    // The partner is three places on, wrapping round: 1 pairs with 4, and 5 with 2. Both have the
    // same class but must be separate objects, or inverting one would turn the other.
    EXPECT_NE(t, set.Get((kind + 3) % 6));
  }
  EXPECT_EQ(set.Get(-1), nullptr);
  EXPECT_EQ(set.Get(6), nullptr);
}

// Through the function-object interface: a clone keeps the class and the direction, Invert turns
// only the transform it is called on, and without a configuration every vertex stays unchanged.
TEST(ChartDatumTransform, FunctionObjectInvertAndClone) {
  CChartDatumTransformSet set;
  Vyk::Geo::CTransform& transform = *set.Get(0);
  transform.Invert();
  std::unique_ptr<Vyk::Geo::CTransform> clone(transform.Clone());
  EXPECT_EQ(typeid(*clone), typeid(CWGS84ToGridTransform));
  // The clone was made after Invert, so it starts out inverted; its own Invert then turns it back
  // while the original stays as it was.
  EXPECT_TRUE(static_cast<CChartDatumTransform&>(*clone).IsInverted());
  clone->Invert();
  EXPECT_FALSE(static_cast<CChartDatumTransform&>(*clone).IsInverted());
  EXPECT_TRUE(set.Get(0)->IsInverted());
  const Vyk::CVertex3D v{4.5, 52.25, -3.0};
  EXPECT_EQ(transform(v), v);
  EXPECT_EQ((*clone)(v), v);
}

TEST(ChartDatumTransformSet, LoadsAHeaderIntoEveryTransformAndRefusesMissingFiles) {
  Vyk::Test::CTempFolder folder;
  CChartDatumTransformSet set;
  std::string error;
  EXPECT_FALSE(set.LoadDatabase(folder.File("missing.db"), error));
  EXPECT_NE(error.find("missing.db"), std::string::npos);
  EXPECT_FALSE(set.LoadDatabase("", error));
  // A refused file must leave no trace in any of the six.
  for (int kind = 0; kind < 6; ++kind) EXPECT_EQ(set.Get(kind)->DatumCount(), 0);

  const std::string path = WriteEmptyHeaderDatabase(folder, "survey.db");
  ASSERT_TRUE(set.LoadDatabase(path, error)) << error;
  for (int kind = 0; kind < 6; ++kind) {
    EXPECT_EQ(set.Get(kind)->DatumCount(), 1);
    EXPECT_EQ(set.Get(kind)->LastDatum().source, path);
  }
}

TEST(ChartDatumTransformRegistry, LoadDatabaseHeaderIgnoresEmptyPathsAndReportsUnreadableFiles) {
  // The registry is shared by the whole process, so databases loaded by other tests would spoil
  // the counts below.
  CChartDatumTransformRegistry::ResetInstance();
  Vyk::Ui::CRecordingUserInterface ui;
  Vyk::Ui::CScopedUserInterface scope(ui);
  auto& registry = CChartDatumTransformRegistry::Instance();
  EXPECT_EQ(&registry, &CChartDatumTransformRegistry::Instance());
  registry.LoadDatabaseHeader("");
  EXPECT_TRUE(ui.Messages().empty());
  Vyk::Test::CTempFolder folder;
  registry.LoadDatabaseHeader(folder.File("gone.db"));
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_NE(ui.Messages()[0].text.find("gone.db"), std::string::npos);
  // A file that could not be read is reported but not listed as loaded.
  EXPECT_TRUE(registry.LoadedDatabases().empty());
  registry.LoadDatabaseHeader(WriteEmptyHeaderDatabase(folder, "ok.db"));
  EXPECT_EQ(registry.LoadedDatabases().size(), 1u);
  EXPECT_EQ(registry.Get(5)->DatumCount(), 1);
  CChartDatumTransformRegistry::ResetInstance();
}

TEST(ChartDatumTransform, WithoutAConfigurationNothingConvertsAndSaysSo) {
  CWGS84ToGridTransform t;
  EXPECT_FALSE(t.HasChartDatum());
  double a = 0, b = 0;
  EXPECT_FALSE(t.Forward(52.5, 4.25, a, b));
  EXPECT_EQ(a, 52.5);  // the outputs keep the position
  EXPECT_EQ(b, 4.25);
  // Input and output are the same variables here, so the method has to cope with that.
  EXPECT_FALSE(t.Inverse(a, b, a, b));
  double x = 4.25, y = 52.5, z = 1;
  EXPECT_FALSE(t.TransformVertex(x, y, z));
  EXPECT_EQ(x, 4.25);
  const Vyk::CVertex3D v{4.25, 52.5, 1.0};
  // The function object returns just a vertex and has no way to report failure, so it hands back
  // its input.
  EXPECT_EQ(t(v), v);
}

// A survey on WGS 84 / UTM 31N: the six transforms by the table of kinds.
void MakeUtmHeader(Vyk::CHdrList& header) {
  // Each record starts zeroed, so fields not set below read as 0. The last double ends at the
  // record's length, 64 + 8 = 72, and the offsets must match those the reader uses.
  std::vector<uint8_t> datum(72, 0);
  Vyk::LE::Put<int32_t>(&datum[0], 1);
  std::memcpy(&datum[23], "WGS 84", 6);
  Vyk::LE::Put<double>(&datum[48], 1.0);
  Vyk::LE::Put<double>(&datum[56], 6378137.0);
  Vyk::LE::Put<double>(&datum[64], 298.257223563);
  header.AddRecord(13, 72, datum.data(), -1);
  std::vector<uint8_t> projection(80, 0);
  Vyk::LE::Put<int32_t>(&projection[0], 1);
  header.AddRecord(16, 80, projection.data(), -1);
  std::vector<uint8_t> parameters(64, 0);
  parameters[16] = 'N';
  // The central meridian, 3 degrees with the letter E further on. The tests rely on it: at 3 E the
  // easting is exactly the 500000 set below.
  Vyk::LE::Put<int32_t>(&parameters[20], 3);
  parameters[32] = 'E';
  Vyk::LE::Put<double>(&parameters[48], 500000.0);
  Vyk::LE::Put<double>(&parameters[56], 0.9996);
  header.AddRecord(17, 64, parameters.data(), -1);
}

TEST(ChartDatumTransformSet, SixTransformsConvertThroughOneSharedConfiguration) {
  Vyk::CHdrList header;
  MakeUtmHeader(header);
  CChartDatumTransformSet set;
  set.SetChartDatum(header, "utm.db");
  for (int kind = 0; kind < 6; ++kind) {
    EXPECT_TRUE(set.Get(kind)->HasChartDatum()) << kind;
    // The set itself turns kinds 3 to 5; the caller does not call Invert.
    EXPECT_EQ(set.Get(kind)->IsInverted(), kind >= 3) << kind;
    EXPECT_EQ(set.Get(kind)->LastDatum().source, "utm.db");
  }
  // Forward and Inverse keep the (latitude, longitude) order.
  double e = 0, n = 0;
  ASSERT_TRUE(set.Get(0)->Forward(52, 3, e, n));
  EXPECT_NEAR(e, 500000.000, 0.0005);
  EXPECT_NEAR(n, 5761038.213, 0.0005);
  double lat = 0, lon = 0;
  // Forward and Inverse do not follow the inverted flag. Kind 3 is inverted, and its Inverse still
  // goes from grid to latitude and longitude; the function objects do follow the flag.
  ASSERT_TRUE(set.Get(3)->Inverse(e, n, lat, lon));
  EXPECT_NEAR(lat, 52, 1e-9);
  EXPECT_NEAR(lon, 3, 1e-9);
  ASSERT_TRUE(set.Get(1)->Forward(52, 3, lat, lon));  // one datum: WGS 84 is the survey datum
  EXPECT_EQ(lat, 52);
  EXPECT_EQ(lon, 3);
  // Kind 2 starts from the survey's own datum, which is WGS 84 here, so the northing equals that
  // of kind 0.
  ASSERT_TRUE(set.Get(2)->Forward(52, 3, e, n));
  EXPECT_NEAR(n, 5761038.213, 0.0005);
  // The function objects take x = longitude and run by their direction: kind 3 is grid to WGS 84.
  const Vyk::CVertex3D grid = (*set.Get(0))(Vyk::CVertex3D{3.0, 52.0, 7.0});
  EXPECT_NEAR(grid.x, 500000.000, 0.0005);
  EXPECT_NEAR(grid.y, 5761038.213, 0.0005);
  EXPECT_EQ(grid.z, 7.0);
  const Vyk::CVertex3D back = (*set.Get(3))(grid);
  EXPECT_NEAR(back.x, 3.0, 1e-9);
  EXPECT_NEAR(back.y, 52.0, 1e-9);
  const Vyk::CVertex3D local = (*set.Get(5))(grid);
  EXPECT_NEAR(local.x, 3.0, 1e-9);
  // A point the projection cannot take fails and stays.
  double x = NAN, y = 52, z = 0;
  EXPECT_FALSE(set.Get(0)->TransformVertex(x, y, z));
  // x cannot be compared this way, as NaN is not equal to itself.
  EXPECT_EQ(y, 52);
}

TEST(ChartDatumTransformSet, ConversionsFromSeveralThreadsAgree) {
  Vyk::CHdrList header;
  MakeUtmHeader(header);
  CChartDatumTransformSet set;
  set.SetChartDatum(header, "utm.db");
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t) {
    // The index is captured by value because the loop changes it while threads run. The set and
    // the counter are captured by reference, which holds because the threads are joined before
    // either goes out of scope.
    threads.emplace_back([&set, &wrong, t] {
      for (int i = 0; i < 2000; ++i) {
        double e = 0, n = 0, lat = 0, lon = 0;
        // Latitudes run from 50 to 50.99, and thread t stays on longitude 1 + t, so a result mixed
        // up between threads shows as a wrong longitude.
        const double phi = 50 + (i % 100) * 0.01, lambda = 1 + t;
        // Even threads use kind 0 and odd ones kind 2, but all share kind 3 for the way back. The
        // order of the terms matters: Forward fills e and n before Inverse reads them.
        if (!set.Get(t % 2 == 0 ? 0 : 2)->Forward(phi, lambda, e, n) || !set.Get(3)->Inverse(e, n, lat, lon) ||
            std::fabs(lat - phi) > 1e-9 || std::fabs(lon - lambda) > 1e-9)
          ++wrong;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
