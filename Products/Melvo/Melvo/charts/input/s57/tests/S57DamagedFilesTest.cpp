// Damaged files through the four readers (ISO 8211, base cell, header, update) and the update
// application: every truncation of a small cell and seeded byte flips of every S-58 file.
// Nothing may crash or hang, and every failure is a Vyk::File exception naming the file.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "ApplyUpdateVisitor.h"
#include "Catalog.h"
#include "FileException.h"
#include "S57HeaderReader.h"
#include "S57Reader.h"
#include "S57UpdateReader.h"
#include "TempFolder.h"
#include "TestData.h"

namespace {

using Vyk::S57::CCell;

class S57DamagedFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Vyk::S57::CCatalog::ResetInstance();
    Vyk::S57::CCatalog::Instance()->ReadGdalCatalogs(Vyk::Test::TestDataFile("s57catalog"));
  }
  void TearDown() override { Vyk::S57::CCatalog::ResetInstance(); }

  // Runs every reader on the file; a failure must be a Vyk::File exception naming it.
  static void ReadEveryWay(const std::string& path, const std::string& what) {
    auto guard = [&](const char* reader, auto&& read) {
      try {
        read();
      } catch (const Vyk::File::Exception& e) {
        if (e.fileName() != path) ADD_FAILURE() << what << ", " << reader << ": exception names " << e.fileName();
      } catch (const std::exception& e) {
        ADD_FAILURE() << what << ", " << reader << ": " << e.what();
      }
    };
    guard("ISO 8211", [&] {
      Vyk::CISO8211Reader reader;
      reader.Read(path);
    });
    guard("cell", [&] {
      CCell cell;
      Vyk::CS57Reader reader(cell);
      reader.Read(path);
    });
    guard("header", [&] {
      CCell cell;
      Vyk::CS57HeaderReader reader(cell);
      reader.Read(path);
    });
    guard("update", [&] {
      Vyk::S57::CUpdate update;
      Vyk::CS57UpdateReader reader(update);
      try {
        reader.Read(path);
      } catch (const Vyk::File::Exception&) {
      }
      // Whatever was read is applied to an empty cell: notes, never a throw or a crash.
      CCell cell;
      Vyk::S57::CApplyUpdateVisitor visitor(cell);
      static_cast<const Vyk::S57::CUpdate&>(update).Accept(visitor);
    });
  }
};

TEST_F(S57DamagedFilesTest, EveryTruncationOfASmallCell) {
  const std::string source = Vyk::Test::TestDataFile("s57/S-58/AA500012/AA500012.001");
  const std::string bytes = Vyk::Test::ReadText(source);
  ASSERT_GT(bytes.size(), 1000u);
  Vyk::Test::CTempFolder folder("s57damaged");
  const std::string path = folder.File("cut.001");
  Vyk::Test::WriteText(path, bytes);
  // From the longest cut down, each a cheap resize of the same file.
  for (std::size_t length = bytes.size() - 1; length != static_cast<std::size_t>(-1); --length) {
    std::filesystem::resize_file(path, length);
    ReadEveryWay(path, "cut at " + std::to_string(length));
    if (HasFailure()) break;
  }
}

TEST_F(S57DamagedFilesTest, SeededByteFlipsOfEveryS58File) {
  Vyk::Test::CTempFolder folder("s57damaged");
  std::mt19937 random(20261218);
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(Vyk::Test::TestDataFile("s57/S-58"))) {
    const std::string ext = entry.path().extension().string();
    if (ext.size() != 4 || ext.rfind(".00", 0) != 0) continue;
    ++files;
    const std::string bytes = Vyk::Test::ReadText(entry.path().string());
    const std::string path = folder.File("flipped" + ext);
    for (int variant = 0; variant < 12; ++variant) {
      std::string damaged = bytes;
      const int flips = 1 + static_cast<int>(random() % 6);
      for (int k = 0; k < flips; ++k) {
        const std::size_t at = random() % damaged.size();
        damaged[at] = static_cast<char>(variant % 3 == 0 ? random() % 256 : (damaged[at] ^ (1 << (random() % 8))));
      }
      Vyk::Test::WriteText(path, damaged);
      ReadEveryWay(path, entry.path().filename().string() + " variant " + std::to_string(variant));
    }
  }
  EXPECT_GT(files, 50);
}

}  // namespace
