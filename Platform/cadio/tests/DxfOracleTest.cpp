// The DXF reader against an outside reader (ezdxf) on LibreCAD's part library: for every
// drawing, the layer table in order and, in model and paper space, every entity's type, handle,
// layer and colour. Runs when the library and ezdxf are installed (scripts/install-deps.sh does).
#include "DxfDrawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace Vyk::CadIo {
namespace {

namespace fs = std::filesystem;

// Root of the drawings to compare; the test skips when this folder is absent.
const char* kLibrary = "/usr/share/librecad/library";

// What the script printed for one drawing. Lines after a FILE line fill the record of that file
// until the next FILE line, so both lists keep the script's order, which the test compares index
// by index.
struct sOracleFile {
  std::vector<sDxfLayer> layers;
  std::vector<std::string> entities[2];  // "type handle colour layer"
  bool failed = false;
};

// Builds the same text that the test makes from an E line, so one string comparison covers type,
// handle, colour and layer. Without a handle both separating spaces stay, as in "LINE  256 0". The
// stream goes back to decimal after the handle, or the colour would come out in hex.
std::string Describe(const sDxfEntity& e, bool withHandle) {
  std::ostringstream s;
  s << e.type << ' ';
  if (withHandle) s << std::hex << std::uppercase << e.handle << std::dec;
  s << ' ' << e.colour << ' ' << e.layer;
  return s.str();
}

TEST(DxfOracleTest, LayersAndEntitiesAgreeWithEzdxfOnThePartLibrary) {
  if (!fs::is_directory(kLibrary)) GTEST_SKIP() << kLibrary << " is not installed (librecad-data)";
  if (std::system("/usr/bin/python3 -c 'import ezdxf' 2>/dev/null") != 0) GTEST_SKIP() << "python3-ezdxf is not installed";

  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(kLibrary))
    if (entry.is_regular_file() && entry.path().extension() == ".dxf") files.push_back(entry.path().string());
  // Directory iteration has no fixed order; sorting makes runs repeatable.
  std::sort(files.begin(), files.end());
  // Stops an empty or partly installed library from passing with little compared.
  ASSERT_GT(files.size(), 1000u);

  // popen gives a one-way pipe, so the paths go in through a file. The process id in its name
  // keeps parallel runs apart.
  const fs::path list = fs::temp_directory_path() / ("dxf-oracle-" + std::to_string(::getpid()) + ".txt");
  {
    std::FILE* f = std::fopen(list.c_str(), "w");
    ASSERT_NE(f, nullptr);
    for (const auto& p : files) std::fprintf(f, "%s\n", p.c_str());
    std::fclose(f);
  }
  const std::string script = std::string(MELVO_TESTSUPPORT_ORACLE_DIR) + "/ezdxf_dump.py";
  const std::string command = "/usr/bin/python3 '" + script + "' < '" + list.string() + "'";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::map<std::string, sOracleFile> oracle;
  sOracleFile* current = nullptr;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe)) {
    std::string line(buffer);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (line.rfind("FILE ", 0) == 0) {
      // Map nodes stay in place when others are added, so this pointer holds while the map grows.
      current = &oracle[line.substr(5)];
    } else if (current && line.rfind("ERROR ", 0) == 0) {
      current->failed = true;
    } else if (current && line.rfind("LAYER ", 0) == 0) {
      std::istringstream s(line.substr(6));
      sDxfLayer layer;
      s >> layer.colour;
      // Takes the one space after the colour, so getline returns the rest of the line with the
      // spaces inside a layer name kept.
      s.get();
      std::getline(s, layer.name);
      current->layers.push_back(layer);
    } else if (current && line.rfind("E ", 0) == 0) {
      std::istringstream s(line.substr(2));
      int space = 0;
      std::string type, handle, colour, layer;
      s >> space >> type >> handle >> colour;
      s.get();
      std::getline(s, layer);
      current->entities[space == 1 ? 1 : 0].push_back(type + ' ' + handle + ' ' + colour + ' ' + layer);
    }
  }
  ::pclose(pipe);
  fs::remove(list);
  ASSERT_EQ(oracle.size(), files.size());

  int compared = 0, entities = 0;
  for (const auto& path : files) {
    const sOracleFile& expected = oracle[path];
    if (expected.failed) continue;  // ezdxf refuses it: nothing to compare
    SCOPED_TRACE(path);
    sDxfDrawing d;
    std::string error;
    ASSERT_TRUE(ReadDxfDrawing(path, d, error)) << error;
    ++compared;
    // ezdxf adds the standard layers "0" and "Defpoints" when a drawing lacks them.
    std::vector<sDxfLayer> theirs;
    // If ezdxf lists "0", "Defpoints" and "Walls" and the reader has "0" and "Walls", "Defpoints"
    // is dropped and the two lists line up again.
    for (const auto& l : expected.layers) {
      const bool ours = std::any_of(d.layers.begin(), d.layers.end(), [&](const sDxfLayer& m) { return m.name == l.name; });
      if (ours || (l.name != "0" && l.name != "Defpoints")) theirs.push_back(l);
    }
    // The loop below indexes both lists by the size of one, so unequal counts must end the test
    // here.
    ASSERT_EQ(d.layers.size(), theirs.size());
    for (std::size_t i = 0; i < theirs.size(); ++i) {
      EXPECT_EQ(d.layers[i].name, theirs[i].name) << i;
      EXPECT_EQ(d.layers[i].colour, theirs[i].colour) << theirs[i].name;
    }
    for (int space = 0; space < 2; ++space) {
      const auto& want = expected.entities[space];
      const auto& got = d.entities[space];
      ASSERT_EQ(got.size(), want.size()) << "space " << space;
      for (std::size_t i = 0; i < got.size(); ++i) {
        // Drawings without handles get made-up ones from ezdxf: compare handles where the file has them.
        std::string w = want[i];
        if (got[i].handle == 0) {
          const auto a = w.find(' '), b = w.find(' ', a + 1);
          w = w.substr(0, a + 1) + w.substr(b);
        }
        EXPECT_EQ(Describe(got[i], got[i].handle != 0), w) << "space " << space << " entity " << i;
        ++entities;
      }
    }
  }
  // Drawings that ezdxf refuses are skipped, so these floors catch a run that skipped nearly
  // everything.
  EXPECT_GT(compared, 1000);
  EXPECT_GT(entities, 50000);
}

}  // namespace
}  // namespace Vyk::CadIo
