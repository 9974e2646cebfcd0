#pragma once
// Shared pieces of the DNC symbology tests: the hand-made fixture folder, a small presentation
// library (a palette, the flare symbols, "QUESMRK1", one raster) with the fixture's GeoSym
// symbols filed into it, and DNC features built in code.

#include <filesystem>
#include <memory>
#include <string>

#include "Catalog.h"
#include "Features.h"
#include "DncSymbolization.h"
#include "GeoSymSymbol.h"
#include "LookupTables.h"
#include "PresentationLibrary.h"
#include "PresentationTestSupport.h"
#include "SymbolizationRegistry.h"
#include "TestData.h"

namespace Vyk::Test {

inline std::string DncFixture(const std::string& name = {}) {
  const std::string folder = TestDataFile("dnc");
  return name.empty() ? folder : folder + "/" + name;
}

// Palette positions of the test palette (sorted by token name).
enum TestColour : int32_t { kADINF = 0, kAPLRT = 1, kCHBLK = 2, kCHGRN = 3, kCHRED = 4, kCHWHT = 5, kCHYLW = 6, kUIAFD = 7 };

inline CPalette TestPalette() {
  CPalette palette;
  for (const char* token : {"ADINF", "APLRT", "CHBLK", "CHGRN", "CHRED", "CHWHT", "CHYLW", "UIAFD"})
    palette.GetOrInsert(token) = CColor{};
  return palette;
}

inline CVectorlet Dot() {
  CVectorlet symbol;
  CVectorElement element;
  element.kind = ElementCircle;
  element.points = {{0, 0}};
  element.diameter = 1;
  symbol.elements.push_back(element);
  return symbol;
}

// The library without GeoSym symbols; withLineStyle adds the complex line style "L100".
inline std::unique_ptr<CPresentationLibrary> BaseLibrary(bool withLineStyle = false) {
  auto library = std::make_unique<CPresentationLibrary>();
  library->palettes.GetOrInsert("DAY") = TestPalette();
  for (const char* name : {"0500", "0501", "0502", "0503", "QUESMRK1"}) library->symbols.GetOrInsert(name) = Dot();
  library->rasters.GetOrInsert("RAST1") = CRaster{};
  if (withLineStyle) library->lineStyles.GetOrInsert("L100") = Dot();
  return library;
}

// The base library with the fixture's CTEXT symbols under their file names.
inline std::unique_ptr<CPresentationLibrary> FixtureLibrary(bool withLineStyle = false) {
  auto library = BaseLibrary(withLineStyle);
  for (const char* name : {"A200", "L100", "L101", "P001"})
    library->symbols.GetOrInsert(name) = ReadGeoSymSymbol(DncFixture(std::string("CTEXT/") + name + ".txt"), library->palettes[0]);
  return library;
}

inline int32_t SymbolIndex(const CPresentationLibrary& library, const std::string& name) {
  return library.symbols.IndexOf(name);
}

template <class Feature>
std::unique_ptr<S57::CFeature> DncFeature(uint32_t objectClass) {
  auto feature = std::make_unique<Feature>();
  feature->objectClass = objectClass;
  return feature;
}

}  // namespace Vyk::Test

namespace Vyk::Test {

// A copy of the fixture folder inside target.
inline std::string CopyDncFixture(const std::filesystem::path& target) {
  const std::filesystem::path copy = target / "dnc";
  std::filesystem::copy(DncFixture(), copy, std::filesystem::copy_options::recursive);
  return copy.string();
}

// Registry, styles and catalogue reset (with the recording S-52 procedures), the DNC procedure
// set registered and the library handed to the registry.
inline void PrepareDncRegistry(const CPresentationLibrary& library) {
  ResetPresentationState();
  RegisterDncSymbolization();
  SymbolizationRegistry::Instance().SetPresentationLibrary(&library);
}

}  // namespace Vyk::Test
