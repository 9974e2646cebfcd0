#pragma once
// Kernels made for the tests: an initializer over a hand-made kernel folder (catalogue from
// gdal-data, presentation library files the test writes or the shipped S-52 library), chart
// containers written by the container writer, and the recording notification listener.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BnxWriter.h"
#include "Catalog.h"
#include "CellTestSupport.h"
#include "LookupTables.h"
#include "Notifier.h"
#include "SymbolizationRegistry.h"
#include "Tabrin.h"
#include "TempFolder.h"

namespace Vyk::KernelTest {

using CellTest::CRecorder;

// One presentation library field: tag, five-character length, data.
inline std::string Field(const std::string& tag, const std::string& data) {
  char length[6];
  std::snprintf(length, sizeof length, "%5zu", data.size());
  return tag + length + data + "\r\n";
}
inline const std::string US = "\x1F";

// A palette of two colours.
inline std::string Palette(const std::string& name, const std::string& black = "0") {
  return Field("0001", "") + Field("COLS", "CS00002NIL" + name + US) +
         Field("CCIE", "CHRED0.48" + US + "0.30" + US + "25" + US) +
         Field("CCIE", "CHBLK0.28" + US + "0.31" + US + black + US) + "****\r\n";
}

// An initializer over a test folder: no catalogue files (the catalogue is gdal-data's), the
// agency file and presentation sources as the test sets them.
class CTestInit : public CTabrin::CInitializer {
 public:
  explicit CTestInit(const std::filesystem::path& folder) { SetKernelFolder(folder.string()); }
  std::string AttributeCatalogFile() override { return {}; }
  std::string ObjectCatalogFile() override { return {}; }
  std::string AgencyFile() override { return agency.empty() ? m_kernelFolder + "agencode.dic" : agency; }
  std::string InlandCatalogFile() override { return inland; }
  std::string DataFolder() override { return data.empty() ? m_kernelFolder + "maps" : data; }
  CTabrin::SourceList PresentationSources() override { return std::make_shared<std::vector<std::string>>(sources); }

  std::string agency;
  std::string inland;
  std::string data;
  std::vector<std::string> sources;
};

// Fresh process-wide state: notifier, registry, display styles, catalogue from gdal-data.
inline void ResetKernelState() {
  CNotifier::ResetInstance();
  SymbolizationRegistry::Instance().Reset();
  CDisplayStyleList::Instance().Reset();
  S57::CCatalog::ResetInstance();
  S57::CCatalog::Instance()->ReadGdalCatalogs(S57::CCatalog::GdalDataFolder());
}

inline void WriteText(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A container of a cell of the box, usage 3, compiled at `scale`; the builder adds features.
inline void WriteCell(const std::string& path, const CellTest::Box& box = {2, 50, 3, 51}, int32_t scale = 50000,
                      const std::function<void(S57::CCell&)>& build = {}) {
  S57::CCell cell;
  CellTest::SetHeader(cell, 3, scale, box);
  cell.longName = std::filesystem::path(path).stem().string();
  CellTest::AddCoverage(cell, box);
  if (build) build(cell);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  CBnxWriter(cell).Write(path);
}

}  // namespace Vyk::KernelTest
