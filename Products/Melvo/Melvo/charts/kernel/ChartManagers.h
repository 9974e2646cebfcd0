#pragma once
// The chart kernel as the document uses it: the chart and feature managers it adds to the
// manager control, and the kernel's data object that names the folder of the chart cells.
// The chart engine itself comes later; the managers draw nothing yet.

#include <memory>
#include <string>

#include "DisplayManagers.h"

namespace Vyk::DisplayManagers {

// The chart kernel's data object, created on first use. The chart folder is the value of
// "VYK_TABRIN2_DATA" in the environment until the kernel reads its settings.
class CTabrinData {
 public:
  static CTabrinData& Instance();
  static void ResetInstance();

  // The folder of the chart containers: the value "VYK_TABRIN2_DATA" under
  // "Software\VYK\Tabrin\2.0" (the user's, then the machine's), then the environment variable
  // of that name, else <user data>/Tabrin/maps/, made when missing.
  static std::string DataFolder();
  // Stores the user's chart folder (the registry value above); false when it cannot be stored.
  static bool SetDataFolder(const std::string& folder);

  const std::string& GetChartFolder() const { return m_chartFolder; }
  void SetChartFolder(const std::string& folder) { m_chartFolder = folder; }

 private:
  CTabrinData();
  std::string m_chartFolder;
};

class CTabrinManager : public CLayeredManager {
 public:
  // Creates the kernel's data object when it does not exist yet.
  CTabrinManager();
  const char* KindName() const override { return "chart"; }
};

class CFeatureManager : public CLayeredManager {
 public:
  const char* KindName() const override { return "feature"; }
};

}  // namespace Vyk::DisplayManagers
