// The DXF reader over LibreCAD's part library (1,335 drawings, many with LF line ends) against
// ezdxf: every drawing reads whole, layers follow ezdxf in order, colour and visibility, and the
// statistics equal the counts of ezdxf's tag loader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <locale>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "DxfChartData.h"
#include "TempFolder.h"

namespace {

namespace fs = std::filesystem;
const char* kLibrary = "/usr/share/librecad";  // the part library and the hatch patterns

// What ezdxf says about one drawing. layers and colours run in parallel, so an entry removed from
// one must be removed from the other at the same index. stats holds the eleven counts in the order
// of kStatNames.
struct sOracle {
  bool failed = false;
  bool recovered = false;
  std::vector<tagLAYER_DATA> layers;
  std::vector<int> colours;
  std::vector<int> stats;
  std::vector<std::pair<std::string, std::string>> geometry;  // model space: type, numbers or "-"
};

// Every group of an entity, all sections in order.
std::vector<DxfPair> GroupsOf(const CDXFChartData& reader, const CEntityData& e) {
  std::vector<DxfPair> out;
  for (const sDxfSection& s : e.sections)
    for (int i = 0; i < s.count; ++i) out.push_back(reader.Groups()[static_cast<std::size_t>(s.first + i)]);
  return out;
}

// The first group with the code wins. A missing code gives 0, the same as a written 0, so an
// entity without code 30 has an elevation of 0.
double First(const std::vector<DxfPair>& groups, int code) {
  for (const DxfPair& g : groups)
    if (g.first == code) return g.second.AsDouble(0);
  return 0;
}

// The numbers the oracle writes for a model-space entity, from our groups; empty for other kinds.
std::string OurGeometry(const CDXFChartData& reader, const CEntityData& e, std::vector<double>& values) {
  const std::vector<DxfPair> g = GroupsOf(reader, e);
  // The order of the codes is the order of the numbers, and the result is compared place by place
  // with the oracle's line. Reordering a list here breaks the match.
  auto take = [&](std::initializer_list<int> codes) {
    for (int c : codes) values.push_back(First(g, c));
  };
  switch (e.kind) {
    case DXFE_LINE: take({10, 20, 30, 11, 21, 31}); return "LINE";
    case DXFE_CIRCLE: take({10, 20, 30, 40}); return "CIRCLE";
    case DXFE_ARC: take({10, 20, 30, 40, 50, 51}); return "ARC";
    case DXFE_POINT: take({10, 20, 30}); return "POINT";
    case DXFE_TEXT: take({10, 20, 30, 40}); return "TEXT";
    // take would give only the first vertex, so the 10 and 20 groups are collected in file order
    // instead.
    case DXFE_LWPOLYLINE: {
      bool bulge = false;
      for (const DxfPair& p : g) {
        if (p.first == 10 || p.first == 20) values.push_back(p.second.AsDouble(0));
        if (p.first == 42 && p.second.AsDouble(0) != 0) bulge = true;
      }
      // Six numbers are three vertices. With fewer, or with a bulge, the type stays but the
      // numbers go, which matches the "-" the oracle writes in place of numbers.
      if (bulge || values.size() < 6) values.clear();
      return "LWPOLYLINE";
    }
    // The empty type tells the caller to keep this entity out of the comparison.
    default: return "";
  }
}

// Runs the script once for all drawings, with their paths on its standard input, and sorts its
// answer by drawing. A FILE line opens an entry and the lines after it fill that entry until the
// next FILE line. If the pipe cannot be opened the map comes back empty, which the caller's size
// check turns into a failure.
std::map<std::string, sOracle> RunOracle(const std::vector<std::string>& files, const std::string& folder) {
  const std::string list = folder + "/list.txt";
  {
    std::string text;
    for (const auto& f : files) text += f + "\n";
    Vyk::Test::WriteText(list, text);
  }
  const std::string command = "/usr/bin/python3 '" + std::string(MELVO_TESTSUPPORT_ORACLE_DIR) +
                              "/ezdxf_dump.py' --tags < '" + list + "' 2>/dev/null";
  std::map<std::string, sOracle> oracle;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return oracle;
  sOracle* current = nullptr;
  std::string line;
  char buffer[8192];
  while (std::fgets(buffer, sizeof buffer, pipe)) {
    line.assign(buffer);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (line.rfind("FILE ", 0) == 0) {
      // Indexing creates the entry, so a drawing with nothing but its FILE line still counts
      // towards the size of the map.
      current = &oracle[line.substr(5)];
    } else if (!current) {
      continue;
    } else if (line.rfind("ERROR", 0) == 0) {
      current->failed = true;
    } else if (line == "RECOVERED") {
      current->recovered = true;
    } else if (line.rfind("VISIBLE ", 0) == 0) {
      // "VISIBLE 0 3 Part A" gives 0, then 3. get() takes the one blank after the numbers and
      // getline the rest, so a layer name may hold blanks.
      std::istringstream s(line.substr(8));
      int visible = 0, colour = 0;
      s >> visible >> colour;
      s.get();
      tagLAYER_DATA layer;
      std::getline(s, layer.name);
      layer.visible = visible != 0;
      current->layers.push_back(layer);
      current->colours.push_back(colour);
    } else if (line.rfind("G ", 0) == 0) {
      // In "G POINT 1 2 0" the search from index 2 finds the blank after POINT; what follows it
      // are the numbers. Without such a blank, substr clamps the huge length and takes the rest of
      // the line as the type.
      const std::size_t space = line.find(' ', 2);
      current->geometry.emplace_back(line.substr(2, space - 2), space == std::string::npos ? "" : line.substr(space + 1));
    } else if (line.rfind("STATS ", 0) == 0) {
      std::istringstream s(line.substr(6));
      for (int v; s >> v;) current->stats.push_back(v);
    }
  }
  ::pclose(pipe);
  return oracle;
}

TEST(DxfLibrary, EveryDrawingReadsWholeAndFollowsEzdxf) {
  if (!fs::is_directory(kLibrary)) GTEST_SKIP() << kLibrary << " is not installed (librecad-data)";
  if (std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3-ezdxf is missing";
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(kLibrary))
    if (entry.is_regular_file() && entry.path().extension() == ".dxf") files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  // The exact count ties the test to one content of the library; the six recovered drawings
  // expected at the end depend on it too.
  ASSERT_EQ(files.size(), 1335u);
  Vyk::Test::CTempFolder folder("dxf-library");
  const auto oracle = RunOracle(files, folder.Path());
  // A drawing without an entry would make oracle.at throw in the loop below.
  ASSERT_EQ(oracle.size(), files.size());

  int recovered = 0, badResult = 0, badLayers = 0, badStats = 0, badGeometry = 0;
  std::size_t geometryCompared = 0;
  const char* kStatNames[11] = {"HEADER", "CLASSES", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS",
                                "variables", "blocks", "entities", "tables", "entries"};
  // One reader serves all drawings, so data left over from the one before would show as a
  // mismatch.
  CDXFChartData reader;
  reader.SetStartDelay(0);
  for (const std::string& path : files) {
    ASSERT_FALSE(oracle.at(path).failed) << path;
    recovered += oracle.at(path).recovered;
    if (reader.ReadData(path.c_str()) != 1) {
      if (++badResult <= 5) ADD_FAILURE() << reader.GetReadError();
      continue;
    }
    std::vector<tagLAYER_DATA> layers;
    reader.GetLayerInfo(layers);
    // ezdxf adds the layers "0" and "Defpoints" to a document whose table lacks them.
    sOracle o = oracle.at(path);
    // Runs backwards so that an erase does not shift entries still to be visited; i-- > 0 ends the
    // loop without the unsigned index falling below 0.
    for (std::size_t i = o.layers.size(); i-- > 0;) {
      const std::string& name = o.layers[i].name;
      const bool ours = std::any_of(layers.begin(), layers.end(), [&](const tagLAYER_DATA& l) { return l.name == name; });
      // Only a layer our reader lacks is dropped. When the drawing's own table has "0", it stays
      // and is compared.
      if (!ours && (name == "0" || name == "Defpoints")) {
        o.layers.erase(o.layers.begin() + static_cast<std::ptrdiff_t>(i));
        o.colours.erase(o.colours.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
    // The sizes are compared first, since the loop indexes both lists with the same i.
    bool layersMatch = layers.size() == o.layers.size();
    for (std::size_t i = 0; layersMatch && i < layers.size(); ++i)
      layersMatch = layers[i].name == o.layers[i].name && layers[i].visible == o.layers[i].visible &&
                    reader.Layers()[i].colour == o.colours[i];
    if (!layersMatch && ++badLayers <= 5) {
      std::string ours, theirs;
      for (std::size_t i = 0; i < layers.size(); ++i)
        ours += layers[i].name + "/" + std::to_string(layers[i].visible) + "/" + std::to_string(reader.Layers()[i].colour) + " ";
      for (std::size_t i = 0; i < o.layers.size(); ++i)
        theirs += o.layers[i].name + "/" + std::to_string(o.layers[i].visible) + "/" + std::to_string(o.colours[i]) + " ";
      ADD_FAILURE() << "layers of " << path << ": " << ours << "against " << theirs;
    }
    _DXF_STATISTICS s;
    reader.GetStatistics(s);
    // The order must match kStatNames and the oracle's STATS line, because the three are read by
    // the same index.
    const int ours[11] = {s.headerSections, s.classesSections, s.tablesSections, s.blocksSections,
                          s.entitiesSections, s.objectsSections, s.headerVariables, s.blocks, s.entities,
                          s.tables, s.tableEntries};
    // Model space in order: the kinds the chart conversion draws, with their numbers.
    std::vector<std::pair<std::string, std::vector<double>>> model;
    for (const CEntityData& e : reader.Entities()) {
      // Leaves model space: neither inside a block nor on paper.
      if (e.block != -1 || e.paperSpace != 0) continue;
      std::vector<double> values;
      const std::string type = OurGeometry(reader, e, values);
      if (!type.empty()) model.emplace_back(type, values);
    }
    bool geometryMatches = model.size() == o.geometry.size();
    for (std::size_t i = 0; geometryMatches && i < model.size(); ++i) {
      geometryMatches = model[i].first == o.geometry[i].first;
      std::vector<double> theirs;
      // "-" leaves theirs empty, to meet the numbers OurGeometry cleared for the same polyline.
      if (o.geometry[i].second != "-") {
        std::istringstream in(o.geometry[i].second);
        in.imbue(std::locale::classic());
        for (double v; in >> v;) theirs.push_back(v);
      }
      // Exact equality on purpose: both sides must turn the text of the drawing into the same
      // double.
      geometryMatches = geometryMatches && theirs == model[i].second;
      ++geometryCompared;
    }
    if (!geometryMatches && ++badGeometry <= 5)
      ADD_FAILURE() << "model space of " << path << ": " << model.size() << " against " << o.geometry.size();
    // The loop below indexes up to 10, so a missing or short STATS line has to end the test here.
    ASSERT_EQ(o.stats.size(), 11u) << path;
    for (int k = 0; k < 11; ++k)
      if (ours[k] != o.stats[static_cast<std::size_t>(k)]) {
        if (++badStats <= 10)
          ADD_FAILURE() << path << ": " << kStatNames[k] << " " << ours[k] << " against " << o.stats[static_cast<std::size_t>(k)];
        // Leaves after the first differing count, so badStats counts drawings and not single
        // numbers.
        break;
      }
  }
  EXPECT_EQ(badGeometry, 0);
  // Two empty lists also match, so this lower limit makes sure that real geometry was compared.
  EXPECT_GT(geometryCompared, 10000u);
  EXPECT_EQ(badResult, 0);
  EXPECT_EQ(badLayers, 0);
  EXPECT_EQ(badStats, 0);
  EXPECT_EQ(recovered, 6) << "ezdxf reads six drawings only through its recover";
}

}  // namespace
