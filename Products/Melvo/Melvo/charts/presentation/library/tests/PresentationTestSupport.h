#pragma once
// Shared pieces of the chart presentation's tests: a notification recorder, a clean process-wide
// state (catalogue, registry, display styles), and recording procedures under the S-52
// procedure names that the shipped library's rules call.

#include <filesystem>
#include <string>
#include <vector>

#include "Catalog.h"
#include "LookupTables.h"
#include "Notifier.h"
#include "SymbolizationRegistry.h"

namespace Vyk::Test {

class CNotificationRecorder : public INotificationListener {
 public:
  CNotificationRecorder() { CNotifier::Instance().AddListener(this); }
  ~CNotificationRecorder() override { CNotifier::Instance().RemoveListener(this); }
  void OnNotification(const CNotification& notification) override { received.push_back(notification); }
  int Count(const std::string& key) const {
    int n = 0;
    for (const auto& r : received) n += r.key == key;
    return n;
  }
  std::vector<CNotification> received;
};

// The procedure names of the shipped library's CS instructions.
inline const std::vector<std::string>& ShippedProcedureNames() {
  static const std::vector<std::string> names = {
      "CLRLIN01", "DATCVR01", "DEPARE01", "DEPARE02", "DEPCNT02", "LEGLIN02", "LIGHTS05",
      "OBSTRN04", "OWNSHP02", "PASTRK01", "QUAPOS01", "RESARE02", "RESTRN01", "SLCONS03",
      "SOUNDG02", "SYMINS01", "TOPMAR01", "TOPMARI1", "VESSEL01", "VRMEBL01", "WRECKS02"};
  return names;
}

// Every call of a recording procedure, by procedure name.
inline std::vector<std::string>& RecordedCalls() {
  static std::vector<std::string> calls;
  return calls;
}

template <int N>
void RecordingProcedure(const S57::CFeature&, CPresentation&) {
  RecordedCalls().push_back(ShippedProcedureNames()[N]);
}

template <int... N>
void RegisterRecordingProcedures(std::integer_sequence<int, N...>) {
  (SymbolizationRegistry::Instance().Register(ShippedProcedureNames()[N], &RecordingProcedure<N>), ...);
}

// Empties the registry, the display styles and the catalogue in place and registers the
// recording procedures.
inline void ResetPresentationState() {
  SymbolizationRegistry::Instance().Reset();
  CDisplayStyleList::Instance().Reset();
  S57::CCatalog::ResetInstance();
  RecordedCalls().clear();
  RegisterRecordingProcedures(std::make_integer_sequence<int, 21>());
}

// gdal-data's S-57 catalogue into the (reset) catalogue; false when gdal-data is missing.
inline bool LoadGdalCatalogue() {
  const std::string folder = S57::CCatalog::GdalDataFolder();
  if (!std::filesystem::exists(folder + "/s57attributes.csv")) return false;
  S57::CCatalog::Instance()->ReadGdalCatalogs(folder);
  return true;
}

}  // namespace Vyk::Test
