#include <gtest/gtest.h>

#include <filesystem>

#include "ChartManagers.h"
#include "Registry.h"
#include "ScopedEnvironment.h"
#include "ScopedRegistryFolder.h"
#include "TempFolder.h"

using namespace Vyk::DisplayManagers;
namespace Registry = Vyk::Registry;

namespace {

void StoreChartFolder(Registry::Root root, const std::string& folder) {
  Registry::CKey key;
  ASSERT_EQ(Registry::CKey::Create(root, "Software\\VYK\\Tabrin\\2.0", Registry::kAllAccess, key),
            Registry::Status::Success);
  ASSERT_EQ(key.SetString("VYK_TABRIN2_DATA", folder), Registry::Status::Success);
}

}  // namespace

// The chart folder: the user's registry value, the machine's, the environment, else the user's
// own folder, made on first use (a fresh installation never meets a missing chart folder).
TEST(ChartKernel, ChartFolderFromRegistryEnvironmentOrTheUsersOwn) {
  Registry::CScopedRegistryFolder registry;
  Vyk::Test::CTempFolder home("chart-folder");
  Vyk::Test::CScopedEnvironment environment;
  environment.Set("XDG_DATA_HOME", home.Path().string());
  environment.Set("VYK_TABRIN2_DATA", nullptr);

  const std::string own = (home.Path() / "VYK" / "Tabrin" / "maps").string() + "/";
  EXPECT_EQ(CTabrinData::DataFolder(), own);
  EXPECT_TRUE(std::filesystem::is_directory(own));

  environment.Set("VYK_TABRIN2_DATA", "/charts/from-environment");
  EXPECT_EQ(CTabrinData::DataFolder(), "/charts/from-environment");
  StoreChartFolder(Registry::Root::LocalMachine, "/charts/machine");
  EXPECT_EQ(CTabrinData::DataFolder(), "/charts/machine");
  StoreChartFolder(Registry::Root::CurrentUser, "");  // an empty value says nothing
  EXPECT_EQ(CTabrinData::DataFolder(), "/charts/machine");
  ASSERT_TRUE(CTabrinData::SetDataFolder("/charts/user"));
  EXPECT_EQ(CTabrinData::DataFolder(), "/charts/user");

  // Making the chart manager builds no kernel: the holder comes with the first chart view.
  CTabrinData::Release();
  CTabrinManager chart;
  EXPECT_FALSE(CTabrinData::Exists());
}

TEST(ChartKernel, ManagersTakeLayers) {
  CFeatureManager feature;
  EXPECT_TRUE(feature.SetLevel(4));
  EXPECT_EQ(feature.Level(), 4);
  EXPECT_STREQ(feature.KindName(), "feature");
}
