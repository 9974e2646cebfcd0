#pragma once
// For the geoid tests: a data folder of their own with a hand-made catalogue, binary file
// builders, and the outside tools (PROJ's cct, GDAL's gdal_translate and gdalinfo).

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "LittleEndian.h"
#include "ScopedEnvironment.h"
#include "TempFolder.h"

namespace Vyk::Geoid::Test {

// A temporary <data> folder (VYK_DATA_DIR) with its Geoid and Shift folders.
class CDataFolder {
 public:
  CDataFolder() : m_folder("geoid-data") {
    m_env.Set("VYK_DATA_DIR", m_folder.Path().string());
    std::filesystem::create_directories(m_folder.Path() / "Geoid");
    std::filesystem::create_directories(m_folder.Path() / "Shift");
  }
  std::string Geoid(const std::string& name) const { return (m_folder.Path() / "Geoid" / name).string(); }
  std::string Shift(const std::string& name) const { return (m_folder.Path() / "Shift" / name).string(); }
  std::string Path() const { return m_folder.Path().string(); }
  // Writes the catalogue: the body's elements inside the root, followed by the two markers.
  void Catalogue(const std::string& body) const {
    Vyk::Test::WriteText(Geoid("GEOIDMODELS.xml"), CatalogueText(body));
  }
  static std::string CatalogueText(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GEOIDMODELS version=\"1.0\" date=\"2026-12-18\">\n" + body +
           "\t<!-- GEOID_LINES = 900 -->\n\t<!-- LEVEL_LINES = 1900 -->\n</GEOIDMODELS>\n";
  }

 private:
  Vyk::Test::CTempFolder m_folder;
  Vyk::Test::CScopedEnvironment m_env;
};

// A catalogue element with the given child elements ("<CalcOption>bilinear</CalcOption>...").
inline std::string Entry(const char* element, int id, const char* status, const std::string& children) {
  return std::string("\t<") + element + " id=\"" + std::to_string(id) + "\" status=\"" + status + "\">" + children +
         "</" + element + ">\n";
}

// Little-endian byte builder.
class CBytes {
 public:
  template <class T>
  CBytes& Put(T v) {
    Vyk::LE::Append<T>(m_bytes, v);
    return *this;
  }
  CBytes& Text(const std::string& s) {
    m_bytes.insert(m_bytes.end(), s.begin(), s.end());
    return *this;
  }
  const std::vector<uint8_t>& Bytes() const { return m_bytes; }
  void Write(const std::string& path) const { Vyk::Test::WriteBytes(path, m_bytes); }

 private:
  std::vector<uint8_t> m_bytes;
};

inline std::string RunCommand(const std::string& command) {
  std::string output;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    ::pclose(pipe);
  }
  return output;
}

inline bool HaveTool(const std::string& name) {
  return !RunCommand("command -v " + name + " 2>/dev/null").empty();
}

// The published EGM96 15' grid of proj-data.
inline const char* kEgm96 = "/usr/share/proj/egm96_15.gtx";

// cct's vgridshift of each (latitude, longitude) at height 0: the geoid height there.
inline std::vector<double> CctGeoidHeights(const std::vector<std::array<double, 2>>& points) {
  Vyk::Test::CTempFolder folder("geoid-cct");
  const std::string input = (folder.Path() / "points.txt").string();
  std::ostringstream text;
  text.precision(12);
  for (const auto& p : points) text << p[1] << ' ' << p[0] << " 0 0\n";
  Vyk::Test::WriteText(input, text.str());
  std::istringstream out(
      RunCommand("cct -d 6 +proj=vgridshift +grids=egm96_15.gtx +multiplier=1 '" + input + "' 2>/dev/null"));
  std::vector<double> heights;
  double x, y, z, t;
  while (out >> x >> y >> z >> t) heights.push_back(z);
  return heights;
}

}  // namespace Vyk::Geoid::Test
