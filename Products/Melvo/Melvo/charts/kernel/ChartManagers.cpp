#include "ChartManagers.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "DataFolders.h"
#include "Registry.h"

namespace Vyk::DisplayManagers {

namespace {
std::unique_ptr<CTabrinData>& DataInstance() {
  static std::unique_ptr<CTabrinData> instance;
  return instance;
}
}  // namespace

namespace {
constexpr const char* kChartKey = "Software\\VYK\\Tabrin\\2.0";
constexpr const char* kChartValue = "VYK_TABRIN2_DATA";
}  // namespace

std::string CTabrinData::DataFolder() {
  for (const Registry::Root root : {Registry::Root::CurrentUser, Registry::Root::LocalMachine}) {
    Registry::CKey key;
    if (Registry::CKey::Open(root, kChartKey, Registry::kQueryValue, key) != Registry::Status::Success) continue;
    Registry::sValue value;
    if (key.QueryValue(kChartValue, value) != Registry::Status::Success || value.type != Registry::REG_SZ) continue;
    std::string text(value.data.begin(), value.data.end());
    text = text.substr(0, text.find('\0'));
    if (!text.empty()) return text;
  }
  if (const char* folder = std::getenv(kChartValue); folder && *folder) return folder;
  // A fresh installation: the user's own chart folder, made once.
  const std::filesystem::path folder = std::filesystem::path(UserDataDirectory()) / "Tabrin" / "maps";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return folder.string() + "/";
}

bool CTabrinData::SetDataFolder(const std::string& folder) {
  Registry::CKey key;
  if (Registry::CKey::Create(Registry::Root::CurrentUser, kChartKey, Registry::kAllAccess, key) !=
      Registry::Status::Success)
    return false;
  return key.SetString(kChartValue, folder) == Registry::Status::Success;
}

CTabrinData::CTabrinData() : m_chartFolder(DataFolder()) {}

CTabrinData& CTabrinData::Instance() {
  auto& instance = DataInstance();
  if (!instance) instance.reset(new CTabrinData());
  return *instance;
}

void CTabrinData::ResetInstance() { DataInstance().reset(); }

CTabrinManager::CTabrinManager() { CTabrinData::Instance(); }

}  // namespace Vyk::DisplayManagers
