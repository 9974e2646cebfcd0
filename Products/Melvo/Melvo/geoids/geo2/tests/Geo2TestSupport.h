#pragma once
// Shared by the geo2 tests: a fresh settings state with <data> in a temporary folder, little-endian
// byte building for hand-made grid files, and the PROJ and GDAL command-line oracles.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "GeodeticSettings.h"
#include "Geo2Loaders.h"
#include "Geo2Transforms.h"
#include "ScopedEnvironment.h"
#include "TempFolder.h"

namespace Vyk::geo2::test {

inline constexpr double kDeg = 0.017453292519943295;

// The settings of a fresh process (no settings.xml), the grid values at their defaults and the
// loader registry rebuilt, around every test.
class Geo2Test : public ::testing::Test {
 protected:
  void SetUp() override {
    m_env.Set("VYK_DATA_DIR", m_data.Path().string());
    Reset();
  }
  void TearDown() override { Reset(); }
  static void Reset() {
    settings::reset();
    set_grid_values(-999.0, 1000000.0);
    destroy_loader_registry();
  }
  // A settings.xml in <data> with these named settings, read afresh.
  void UseSettings(const std::vector<std::pair<std::string, std::string>>& named) {
    std::string text = "<geo_settings version=\"1\" date=\"2020-01-01\">";
    for (const auto& [name, value] : named) text += "<" + name + ">" + value + "</" + name + ">";
    text += "</geo_settings>";
    Vyk::Test::WriteText((m_data.Path() / "settings.xml").string(), text);
    Reset();
  }
  std::string File(const std::string& name) const { return m_dir.File(name); }

  Vyk::Test::CTempFolder m_data{"geo2-data"};
  Vyk::Test::CTempFolder m_dir{"geo2"};
  Vyk::Test::CScopedEnvironment m_env;
};

// Little-endian bytes of a hand-made file.
class Bytes {
 public:
  template <class T>
  Bytes& put(T value) {
    uint8_t raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    m_bytes.insert(m_bytes.end(), raw, raw + sizeof(T));
    return *this;
  }
  Bytes& text(const std::string& s, std::size_t width) {
    std::string padded = s;
    padded.resize(width, ' ');
    m_bytes.insert(m_bytes.end(), padded.begin(), padded.end());
    return *this;
  }
  Bytes& zeros(std::size_t n) {
    m_bytes.insert(m_bytes.end(), n, 0);
    return *this;
  }
  std::size_t size() const { return m_bytes.size(); }
  const std::vector<uint8_t>& bytes() const { return m_bytes; }
  void write(const std::string& path) const { Vyk::Test::WriteBytes(path, m_bytes); }
  template <class T>
  void set(std::size_t offset, T value) {
    std::memcpy(m_bytes.data() + offset, &value, sizeof(T));
  }

 private:
  std::vector<uint8_t> m_bytes;
};

inline bool HaveTool(const char* tool) {
  const std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// The output of a command, or nothing when it failed.
inline std::optional<std::string> Run(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string out;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  if (::pclose(pipe) != 0) return std::nullopt;
  return out;
}

struct LonLat {
  double lon = 0.0;
  double lat = 0.0;
};

// PROJ's cct on the points (degrees), forward or inverse, through a file of points.
inline std::vector<LonLat> Cct(const std::string& pipeline, const std::vector<LonLat>& points, bool inverse,
                               const std::string& folder) {
  const std::string input = folder + "/cct-input.txt";
  {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text.precision(17);
    for (const auto& p : points) text << p.lon << ' ' << p.lat << " 0 0\n";
    Vyk::Test::WriteText(input, text.str());
  }
  const auto out = Run(std::string("cct -d 12 ") + (inverse ? "-I " : "") + pipeline + " " + input + " 2>/dev/null");
  std::vector<LonLat> result;
  if (!out) return result;
  std::istringstream lines(*out);
  lines.imbue(std::locale::classic());
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    fields.imbue(std::locale::classic());
    LonLat p;
    std::string lon, lat;
    if (fields >> lon >> lat) {
      p.lon = std::strtod(lon.c_str(), nullptr);
      p.lat = std::strtod(lat.c_str(), nullptr);
      result.push_back(p);
    }
  }
  return result;
}

inline std::string ProjGrid(const std::string& name) { return "/usr/share/proj/" + name; }
inline bool HaveProjGrid(const std::string& name) { return std::filesystem::exists(ProjGrid(name)); }

}  // namespace Vyk::geo2::test
