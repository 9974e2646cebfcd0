#include "ChartManagers.h"

#include <cstdlib>

namespace Vyk::DisplayManagers {

namespace {
std::unique_ptr<CTabrinData>& DataInstance() {
  static std::unique_ptr<CTabrinData> instance;
  return instance;
}
}  // namespace

CTabrinData::CTabrinData() {
  if (const char* folder = std::getenv("VYK_TABRIN2_DATA")) m_chartFolder = folder;
}

CTabrinData& CTabrinData::Instance() {
  auto& instance = DataInstance();
  if (!instance) instance.reset(new CTabrinData());
  return *instance;
}

void CTabrinData::ResetInstance() { DataInstance().reset(); }

CTabrinManager::CTabrinManager() { CTabrinData::Instance(); }

}  // namespace Vyk::DisplayManagers
