#include "DisplayManagers.h"

#include <algorithm>

namespace Vyk::DisplayManagers {

void CManagerControl::Add(CBaseManager* manager) {
  if (manager && std::find(m_managers.begin(), m_managers.end(), manager) == m_managers.end())
    m_managers.push_back(manager);
}

void CManagerControl::Remove(CBaseManager* manager) {
  m_managers.erase(std::remove(m_managers.begin(), m_managers.end(), manager), m_managers.end());
}

}  // namespace Vyk::DisplayManagers
