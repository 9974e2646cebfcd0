/*
 * Pins the file format of CCadFile against bytes assembled by hand, so that a mistake shared by
 * Save and Load can't hide in a round trip. The same bytes, damaged in different ways, then show
 * that Load refuses them, empties the object and names the file in its error.
 */
#include <gtest/gtest.h>

#include "CadFile.h"
#include "LittleEndian.h"
#include "TempFolder.h"

using Vyk::CadLib::CCadFile;

namespace {

// The bytes of one polyline "L" with the point (1, 2, 3), laid out by hand.
std::vector<uint8_t> HandMadeFile() {
  // Offsets used by the damage cases: magic at 0, polyline count at 8, name length at 12, name at
  // 16, point count at 17, coordinates from 21 to the end at 45.
  std::vector<uint8_t> b = {'V', 'Y', 'K', 'C', 'A', 'D', '0', '1'};
  Vyk::LE::Append<uint32_t>(b, 1);
  Vyk::LE::Append<uint32_t>(b, 1);
  b.push_back('L');
  Vyk::LE::Append<uint32_t>(b, 1);
  Vyk::LE::Append<double>(b, 1.0);
  Vyk::LE::Append<double>(b, 2.0);
  Vyk::LE::Append<double>(b, 3.0);
  return b;
}

TEST(CadFile, WritesTheLayoutByteForByteAndReadsItBack) {
  Vyk::Test::CTempFolder folder;
  CCadFile file;
  file.polylines.push_back({"L", {{1.0, 2.0, 3.0}}});
  const std::string path = folder.File("a.wcd");
  ASSERT_TRUE(file.Save(path));
  EXPECT_EQ(Vyk::Test::ReadBytes(path), HandMadeFile());
  CCadFile read;
  ASSERT_TRUE(read.Load(path));
  EXPECT_EQ(read, file);
}

TEST(CadFile, RefusesDamagedFilesNamingThem) {
  Vyk::Test::CTempFolder folder;
  const std::string path = folder.File("bad.wcd");
  const auto good = HandMadeFile();
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"wrong magic", {'X', 'Y', 'K', 'C', 'A', 'D', '0', '1', 0, 0, 0, 0}});
  // The cuts fall inside the magic, the polyline count and the name length, right after the name,
  // and inside the second coordinate.
  for (std::size_t cut : {4u, 10u, 14u, 17u, 30u}) cases.push_back({"truncated", {good.begin(), good.begin() + cut}});
  auto huge = good;
  Vyk::LE::Put<uint32_t>(&huge.at(8), 0xFFFFFFFFu);
  cases.push_back({"absurd polyline count", huge});
  auto hugePoints = good;
  Vyk::LE::Put<uint32_t>(&hugePoints.at(17), 0x7FFFFFFFu);
  cases.push_back({"absurd point count", hugePoints});
  auto trailing = good;
  trailing.push_back(0);
  cases.push_back({"trailing bytes", trailing});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Vyk::Test::WriteBytes(path, c.bytes);
    CCadFile file;
    // Old content that a failed Load must clear.
    file.polylines.push_back({"old", {}});
    std::string error;
    EXPECT_FALSE(file.Load(path, error));
    EXPECT_TRUE(file.IsEmpty());
    EXPECT_NE(error.find("bad.wcd"), std::string::npos) << error;
  }
  CCadFile file;
  std::string error;
  EXPECT_FALSE(file.Load(folder.File("none.wcd"), error));
  EXPECT_NE(error.find("none.wcd"), std::string::npos);
}

}  // namespace
