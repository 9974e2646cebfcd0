// The library as files: the shipped GeoidDutch.so, loaded by name from the program's folder as the
// geoid catalogue loads it, and the export tables of both builds.
#include "DynamicSymbols.h"
#include "DynamicLibrary.h"
#include "GeoidTestGrids.h"
#include "ModuleVersion.h"
#include "TestNames.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <set>
#include <string>

using namespace Vyk::GeoidDutch::Test;

namespace {

std::string ShippedLibraryPath() {
  const char* dir = std::getenv("MELVO_TEST_BIN_DIR");
  return std::string(dir ? dir : ".") + "/GeoidDutch.so";
}

// The shipped data files carry no national values yet (every node -9999): every point of both
// grids, on a node or between nodes, is -999, and the last height with it.
TEST(GeoidDutchShipped, LoadedByNameGivesNoValueEverywhere) {
  Vyk::DynLib::CLibrary library;
  ASSERT_TRUE(library.Load("GeoidDutch.dll")) << library.ErrorText();
  auto lastHeight = library.Function<double (*)()>("GetGeoidHeight");
  ASSERT_NE(lastHeight, nullptr) << library.ErrorText();
  EXPECT_EQ(lastHeight(), kNoValue);  // as loaded

  for (const sGridCase& grid : kGridCases) {
    SCOPED_TRACE(grid.name);
    auto calculate = library.Function<CalculateFunction>(grid.calculateName);
    auto extents = library.Function<ExtentsFunction>(grid.extentsName);
    ASSERT_TRUE(calculate && extents) << library.ErrorText();
    // Bound from the loaded file, not from the synthetic build the test program links.
    EXPECT_NE(reinterpret_cast<void*>(calculate), reinterpret_cast<void*>(grid.calculate));

    double v[6] = {};
    EXPECT_EQ(extents(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5]), grid.nodeCount);
    EXPECT_DOUBLE_EQ(v[0], grid.minimumLatitude);
    EXPECT_DOUBLE_EQ(v[1], grid.maximumLatitude);
    EXPECT_DOUBLE_EQ(v[3], grid.minimumLongitude);
    EXPECT_DOUBLE_EQ(v[4], grid.maximumLongitude);

    int nonValues = 0;
    for (double row = 0.0; row <= grid.surface->rows - 1; row += 0.25) {
      for (double column = 0.0; column <= grid.surface->columns - 1; column += 0.25) {
        if (calculate(grid.Latitude(row), grid.Longitude(column), 0.0) != kNoValue || lastHeight() != kNoValue) {
          ++nonValues;
        }
      }
    }
    EXPECT_EQ(nonValues, 0);
  }

  Vyk::DynLib::sModuleVersion version;
  ASSERT_TRUE(Vyk::DynLib::FindModuleVersion("GeoidDutch.so", version));
  EXPECT_STREQ(version.fileDescription, "Dutch geoid grids GEODEMIN and NZ97");
  EXPECT_TRUE(library.Free()) << library.ErrorText();
}

using Vyk::Test::DefinedDynamicSymbols;

struct sLibraryFile {
  const char* name;
  std::string path;
};

void PrintTo(const sLibraryFile& file, std::ostream* os) { *os << file.name << " " << file.path; }

class GeoidDutchExports : public ::testing::TestWithParam<sLibraryFile> {};

TEST_P(GeoidDutchExports, ExactlyTheInterfaceAndTheVersionRecord) {
  const std::set<std::string> expected = {"CalculateGEODEMIN", "CalculateGEONZ97", "GetGeoidHeight",
                                          "MinMaxDelGEODEMIN", "MinMaxDelGEONZ97", "VykModuleVersion"};
  EXPECT_EQ(DefinedDynamicSymbols(GetParam().path), expected) << GetParam().path;
}

INSTANTIATE_TEST_SUITE_P(Builds, GeoidDutchExports,
                         ::testing::Values(sLibraryFile{"shipped", ShippedLibraryPath()},
                                           sLibraryFile{"synthetic", GEOIDDUTCH_SYNTHETIC_LIBRARY}),
                         Vyk::Test::NameOfCase());

}  // namespace
