#include "DxfDrawing.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <vector>

#include <dl_creationadapter.h>
#include <dl_dxf.h>

namespace Vyk::CadIo {

namespace {

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

int ToInt(const std::string& s) {
  // Group values of integer codes; a value that is no number counts as 0.
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  return static_cast<int>(std::clamp<long>(v, -2147483647L, 2147483647L));
}

// The low four bytes of a hexadecimal handle of up to eight bytes (more digits keep the last eight).
uint32_t HandleLow(const std::string& text) {
  std::string hex = Trim(text);
  if (hex.size() > 8) hex = hex.substr(hex.size() - 8);
  char* end = nullptr;
  const unsigned long v = std::strtoul(hex.c_str(), &end, 16);
  if (hex.empty() || end == nullptr || *end != '\0') return 0;
  return static_cast<uint32_t>(v);
}

// libdxflib turns the group codes into entities; what it does not pass on, we take from the
// group codes it shows us first (processCodeValuePair): the section an entity lies in, its name
// (so entities the library skips are still seen, in order), its whole handle, paper space,
// colour and extrusion as written, the polyline flags and the vertex numbers of polyface faces
// (groups 71-74 of a VERTEX with flag 128, which the library drops), and whether the file
// reaches its end marker (the library reports success on a file cut anywhere).
//
// The library completes an entity when the next group 0 arrives, after showing us that group:
// at each group 0 the entity before the previous one is settled (its callbacks, if any, have
// run), the previous one becomes the one the next callbacks belong to, and a new one starts.
class CCollector : public DL_CreationAdapter {
 public:
  explicit CCollector(sDxfDrawing& drawing) : m_drawing(drawing) {}

  bool SawEof() const { return m_sawEof; }
  bool SawSection() const { return m_sawSection; }

  void Finish() {
    Settle(m_pending);
    Settle(m_current);
    m_pending = m_current = sRecord{};
  }

  void processCodeValuePair(unsigned int code, const std::string& rawValue) override {
    const std::string value = Trim(rawValue);
    if (code == 0) {
      const std::string name = Upper(value);
      if (name == "SECTION") {
        m_expectSectionName = true;
        m_sawSection = true;
      } else if (name == "ENDSEC") {
        m_section.clear();
      } else if (name == "EOF") {
        m_sawEof = true;
      }
      Settle(m_pending);
      m_pending = std::move(m_current);
      m_current = sRecord{};
      m_current.type = name;
      m_current.inEntities = m_section == "ENTITIES" && name != "ENDSEC" && name != "EOF";
      m_current.inTables = m_section == "TABLES";
      return;
    }
    if (code == 2 && m_expectSectionName) {
      m_section = Upper(value);
      m_expectSectionName = false;
      return;
    }
    sRecord& r = m_current;
    switch (code) {
      case 2: r.name = value; break;
      case 5: r.entity.handle = HandleLow(value); break;
      case 8: r.entity.layer = value; break;
      case 62: r.entity.colour = ToInt(value); break;
      case 67: r.space = ToInt(value) == 1 ? 1 : 0; break;
      case 70: r.entity.flags = ToInt(value); break;
      case 38: r.entity.elevation = std::strtod(value.c_str(), nullptr); break;
      case 50: r.angle = std::strtod(value.c_str(), nullptr); break;
      case 71: case 72: case 73: case 74: r.face[code - 71] = ToInt(value); break;
      case 210: case 220: r.entity.hasExtrusion = true; break;
      case 230:
        r.entity.hasExtrusion = true;
        r.entity.extrusionZ = std::strtod(value.c_str(), nullptr);
        break;
      default: break;
    }
  }

  void addLayer(const DL_LayerData& data) override {
    m_pending.claimed = true;
    sDxfLayer layer;
    layer.name = data.name;
    layer.colour = std::abs(attributes.getColor());
    m_drawing.layers.push_back(std::move(layer));
  }

  void addPoint(const DL_PointData& d) override {
    if (auto* e = Claim()) e->points = {{d.x, d.y, d.z}};
  }
  void addLine(const DL_LineData& d) override {
    if (auto* e = Claim()) e->points = {{d.x1, d.y1, d.z1}, {d.x2, d.y2, d.z2}};
  }
  void addCircle(const DL_CircleData& d) override {
    if (auto* e = Claim()) {
      e->points = {{d.cx, d.cy, d.cz}};
      e->radius = d.radius;
    }
  }
  void addArc(const DL_ArcData& d) override {
    if (auto* e = Claim()) {
      e->points = {{d.cx, d.cy, d.cz}};
      e->radius = d.radius;
      e->start = d.angle1;
      e->end = d.angle2;
    }
  }
  void addEllipse(const DL_EllipseData& d) override {
    if (auto* e = Claim()) {
      e->points = {{d.cx, d.cy, d.cz}, {d.mx, d.my, d.mz}};
      e->ratio = d.ratio;
      e->start = d.angle1;
      e->end = d.angle2;
    }
  }
  void addText(const DL_TextData& d) override {
    if (auto* e = Claim()) {
      e->points = {{d.ipx, d.ipy, d.ipz}};
      e->text = d.text;
      e->height = d.height;
      e->rotation = m_pending.angle;  // degrees as written (group 50)
    }
  }
  void add3dFace(const DL_3dFaceData& d) override {
    if (auto* e = Claim()) {
      e->points.clear();
      for (int i = 0; i < 4; ++i) e->points.push_back({d.x[i], d.y[i], d.z[i]});
    }
  }
  void addLeader(const DL_LeaderData&) override {
    if (auto* e = Claim()) {
      e->points.clear();
      m_open = Where{m_pending.space, m_drawing.entities[m_pending.space].size() - 1};
    }
  }
  void addLeaderVertex(const DL_LeaderVertexData& d) override {
    if (m_pending.type != "LEADER" || !m_open) return;
    Open().points.push_back({d.x, d.y, d.z});
  }
  void addPolyline(const DL_PolylineData&) override {
    if (m_pending.type != "POLYLINE" && m_pending.type != "LWPOLYLINE") return;
    if (m_pending.claimed) return;
    if (auto* e = Claim()) {
      e->points.clear();
      m_open = Where{m_pending.space, m_drawing.entities[m_pending.space].size() - 1};
    }
  }
  void addVertex(const DL_VertexData& d) override {
    if (!m_pending.inEntities || !m_open) return;
    if (m_pending.type == "LWPOLYLINE") {
      Open().points.push_back({d.x, d.y, d.z, d.bulge});
    } else if (m_pending.type == "VERTEX") {
      m_pending.claimed = true;
      if (IsFaceRecord(m_pending))
        AddFace(m_pending);
      else
        Open().points.push_back({d.x, d.y, d.z, d.bulge});
    }
  }

 private:
  struct sRecord {
    std::string type;
    bool inEntities = false;
    bool inTables = false;
    bool claimed = false;
    std::string name;  // group 2 (layer records)
    int space = 0;
    double angle = 0.0;
    std::array<int, 4> face{};
    sDxfEntity entity;
  };
  struct Where {
    int space = 0;
    std::size_t index = 0;
  };

  static bool IsFaceRecord(const sRecord& r) {
    return (r.entity.flags & 128) != 0 && (r.entity.flags & 64) == 0;
  }

  sDxfEntity& Open() { return m_drawing.entities[m_open->space][m_open->index]; }

  // The entity the library's callback is about, appended to its space's list; null when it lies
  // outside the ENTITIES section (block definitions) or was taken already.
  sDxfEntity* Claim() {
    if (!m_pending.inEntities || m_pending.claimed) return nullptr;
    m_pending.claimed = true;
    sDxfEntity e = m_pending.entity;
    e.type = m_pending.type;
    e.supported = true;
    if (e.layer.empty()) e.layer = "0";
    if (!e.hasExtrusion) e.extrusionZ = 1.0;
    auto& list = m_drawing.entities[m_pending.space];
    list.push_back(std::move(e));
    return &list.back();
  }

  void AddFace(const sRecord& r) {
    if (m_open && Open().type == "POLYLINE") Open().faces.push_back(r.face);
  }

  // What the library passed over: the faces of polyface meshes, the end of a vertex sequence,
  // and entities it does not read (kept by name, in order, for the caller to report).
  void Settle(sRecord& r) {
    if (r.inTables && r.type == "LAYER" && !r.claimed) {
      // The library passes over a layer without a name; the reader calls it "0".
      r.claimed = true;
      m_drawing.layers.push_back({r.name, std::abs(r.entity.colour == 256 ? 7 : r.entity.colour)});
      return;
    }
    if (!r.inEntities || r.claimed || r.type.empty()) return;
    r.claimed = true;
    if (r.type == "VERTEX") {
      if (IsFaceRecord(r)) AddFace(r);
      return;
    }
    if (r.type == "SEQEND") {
      m_open.reset();
      return;
    }
    sDxfEntity e = r.entity;
    e.type = r.type;
    e.supported = false;
    if (e.layer.empty()) e.layer = "0";
    m_drawing.entities[r.space].push_back(std::move(e));
  }

  sDxfDrawing& m_drawing;
  std::string m_section;
  bool m_expectSectionName = false;
  bool m_sawSection = false;
  bool m_sawEof = false;
  sRecord m_current, m_pending;
  std::optional<Where> m_open;  // the polyline or leader that receives vertices
};

// libdxflib sizes its arrays from counts the file declares (vertices of lightweight polylines,
// knots and points of splines, leader vertices) before reading what they count. A count that is
// negative or larger than the group-code pairs left in the file is a damaged file: refused here,
// before the library allocates for it. Returns the complaint, empty when every count fits.
std::string CheckDeclaredCounts(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  std::string entity;
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    const int code = ToInt(Trim(lines[i]));
    const std::string value = Trim(lines[i + 1]);
    if (code == 0) {
      entity = Upper(value);
      continue;
    }
    const bool counted = (entity == "LWPOLYLINE" && code == 90) ||
                         (entity == "SPLINE" && (code == 72 || code == 73 || code == 74)) ||
                         (entity == "LEADER" && code == 76) || (entity == "HATCH" && (code == 91 || code == 93));
    if (!counted) continue;
    char* end = nullptr;
    const long long n = std::strtoll(value.c_str(), &end, 10);
    const std::size_t pairsLeft = (lines.size() - i) / 2;
    if (n < 0 || static_cast<unsigned long long>(n) > pairsLeft)
      return path + ": damaged drawing: a " + entity + " at line " + std::to_string(i + 1) + " declares " + value +
             " items (group " + std::to_string(code) + ") but only " + std::to_string(pairsLeft) +
             " values follow";
  }
  return {};
}

std::string Extension(const std::string& path) {
  const auto slash = path.find_last_of('/');
  const auto dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return Upper(path.substr(dot + 1));
}

}  // namespace

bool ReadDxfDrawing(const std::string& path, sDxfDrawing& drawing, std::string& error) {
  drawing = sDxfDrawing{};
  error.clear();
  if (Extension(path) == "DWG") {
    error = path + ": DWG drawings are not supported (save the drawing as DXF)";
    return false;
  }
  std::ifstream probe(path, std::ios::binary);
  if (!probe) {
    error = path + ": cannot open the file for reading";
    return false;
  }
  char head[22] = {};
  probe.read(head, sizeof head);
  const std::string start(head, static_cast<std::size_t>(probe.gcount()));
  probe.close();
  if (start.rfind("AC10", 0) == 0) {
    error = path + ": DWG drawings are not supported (save the drawing as DXF)";
    return false;
  }
  if (start.rfind("AutoCAD Binary DXF", 0) == 0) {
    error = path + ": binary DXF is not supported (save the drawing as ASCII DXF)";
    return false;
  }
  if (std::string complaint = CheckDeclaredCounts(path); !complaint.empty()) {
    error = std::move(complaint);
    return false;
  }
  sDxfDrawing read;
  CCollector collector(read);
  bool opened = false;
  try {
    DL_Dxf dxf;
    opened = dxf.in(path, &collector);
    collector.Finish();
  } catch (const std::exception& e) {
    error = path + ": not a readable DXF file: " + e.what();
    return false;
  }
  if (!opened) {
    error = path + ": cannot open the file for reading";
    return false;
  }
  if (!collector.SawSection()) {
    error = path + ": not a DXF file (no section found)";
    return false;
  }
  if (!collector.SawEof()) {
    error = path + ": the drawing is cut short (it ends before its end-of-file marker)";
    return false;
  }
  drawing = std::move(read);
  return true;
}

}  // namespace Vyk::CadIo
