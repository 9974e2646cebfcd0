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

// The chart folder the document checks is the one the kernel's initializer gives: the user's
// registry value (an empty one counts as found), the machine's, the environment, else the
// kernel folder's "maps/"; the user's own folder is made on first use (a fresh installation
// never meets a missing chart folder).
TEST(ChartKernel, ChartFolderAsTheInitializerGivesIt) {
  Vyk::Test::CTempFolder home("chart-folder");
  const std::string own = (home.Path() / "VYK" / "Tabrin" / "maps").string() + "/";
  struct Case {
    const char* name;
    const char* user;     // the user's registry value; null: none
    const char* machine;  // the machine's
    const char* data;     // the variable VYK_TABRIN2_DATA
    const char* kernel;   // the variable VYK_TABRIN2_PATH
    std::string folder;
  };
  const Case cases[] = {
      {"Nothing", nullptr, nullptr, nullptr, nullptr, own},
      {"Environment", nullptr, nullptr, "/charts/env", nullptr, "/charts/env/"},
      {"MachineBeatsEnvironment", nullptr, "/charts/machine", "/charts/env", nullptr, "/charts/machine/"},
      {"UserBeatsMachine", "/charts/user/", "/charts/machine", nullptr, nullptr, "/charts/user/"},
      {"EmptyUserValueIsFound", "", "/charts/machine", "/charts/env", "/kernel", "/kernel/maps/"},
      {"KernelFolderMaps", nullptr, nullptr, nullptr, "/kernel", "/kernel/maps/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Registry::CScopedRegistryFolder registry;
    Vyk::Test::CScopedEnvironment environment;
    environment.Set("XDG_DATA_HOME", home.Path().string());
    environment.Set("VYK_TABRIN2_DATA", c.data);
    environment.Set("VYK_TABRIN2_PATH", c.kernel);
    if (c.machine) StoreChartFolder(Registry::Root::LocalMachine, c.machine);
    if (c.user) StoreChartFolder(Registry::Root::CurrentUser, c.user);
    EXPECT_EQ(CTabrinData::DataFolder(), c.folder);
    EXPECT_EQ(CTabrinData::CInit().DataFolder(), c.folder);
  }
  EXPECT_TRUE(std::filesystem::is_directory(own));
  EXPECT_FALSE(std::filesystem::exists("/kernel/maps"));

  // The folder the user sets is the answer from then on.
  Registry::CScopedRegistryFolder registry;
  ASSERT_TRUE(CTabrinData::SetDataFolder("/charts/set"));
  EXPECT_EQ(CTabrinData::DataFolder(), "/charts/set/");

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
