#include "CompanionSettings.h"

#include "QMarkup.h"

namespace Vyk {

bool CCompanionSettings::Read(const std::string& path) {
  CQMarkup xml;
  if (!xml.Load(path)) return false;
  m_databaseName.clear();
  // Load leaves the position inside the root element: search among its children.
  if (xml.FindElem("MelvoSettings")) {
    xml.IntoElem();
    if (xml.FindElem("DatabaseName")) m_databaseName = xml.GetData();
    xml.OutOfElem();
  }
  return true;
}

}  // namespace Vyk
