#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

#include "ChartDatumTransform.h"
#include "LittleEndian.h"
#include "TempFolder.h"
#include "UserInterface.h"

namespace {

// A survey database of one empty header block (block 33): block count, number, size.
std::string WriteEmptyHeaderDatabase(const Vyk::Test::CTempFolder& folder, const std::string& name) {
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
    EXPECT_EQ(typeid(*t), *expected[kind % 3]);
    EXPECT_EQ(t->PreparedCount(), kind >= 3 ? 1 : 0);
    EXPECT_NE(t, set.Get((kind + 3) % 6));
  }
  EXPECT_EQ(set.Get(-1), nullptr);
  EXPECT_EQ(set.Get(6), nullptr);
}

// Through the function-object interface: a clone keeps the class and the direction, Invert turns
// only the transform it is called on, and the stand-in passes every vertex unchanged.
TEST(ChartDatumTransform, FunctionObjectInvertAndClone) {
  CChartDatumTransformSet set;
  Vyk::Geo::CTransform& transform = *set.Get(0);
  transform.Invert();
  std::unique_ptr<Vyk::Geo::CTransform> clone(transform.Clone());
  EXPECT_EQ(typeid(*clone), typeid(CWGS84ToGridTransform));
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
  for (int kind = 0; kind < 6; ++kind) EXPECT_EQ(set.Get(kind)->DatumCount(), 0);

  const std::string path = WriteEmptyHeaderDatabase(folder, "survey.db");
  ASSERT_TRUE(set.LoadDatabase(path, error)) << error;
  for (int kind = 0; kind < 6; ++kind) {
    EXPECT_EQ(set.Get(kind)->DatumCount(), 1);
    EXPECT_EQ(set.Get(kind)->LastDatum().source, path);
  }
}

TEST(ChartDatumTransformRegistry, LoadDatabaseHeaderIgnoresEmptyPathsAndReportsUnreadableFiles) {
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
  EXPECT_TRUE(registry.LoadedDatabases().empty());
  registry.LoadDatabaseHeader(WriteEmptyHeaderDatabase(folder, "ok.db"));
  EXPECT_EQ(registry.LoadedDatabases().size(), 1u);
  EXPECT_EQ(registry.Get(5)->DatumCount(), 1);
  CChartDatumTransformRegistry::ResetInstance();
}

TEST(ChartDatumTransform, StandInConversionsKeepThePosition) {
  CWGS84ToGridTransform t;
  double a = 0, b = 0;
  ASSERT_TRUE(t.Forward(52.5, 4.25, a, b));
  EXPECT_EQ(a, 52.5);
  EXPECT_EQ(b, 4.25);
  ASSERT_TRUE(t.Inverse(a, b, a, b));
  EXPECT_EQ(a, 52.5);
}

}  // namespace
