/*
 * Turns semicolon-separated survey records into points and lines of a Terramodel project. ReadLine
 * learns the column positions from header lines, fills a record from each data line and passes it
 * to Handle, which writes single points at once and collects the points of a line until its end
 * record. WriteLine stores the collected line and, for a level model, also keeps each two-point
 * profile as a widened section. Finish builds the model's outline, three lengthwise lines and the
 * terrain model from these sections. Lines must arrive in file order, with the header first and
 * Finish last; the destructor calls Finish if nobody has.
 */
#include "Profil2000.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>

#include "PathHelpers.h"
#include "TMProjectFile.h"
#include "Toolpak.h"
#include "Unicode.h"
#include "VYKRegistry.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kGeoidColour = 9, kProfileColour = 14, kRouteColour = 9;

// The values are also the indexes into kColumnNames, which is why counting starts at 1 and the
// first name is empty. A new column has to be added to both at the same place.
enum Column : int {
  kDate = 1, kName, kKilometre, kEasting, kNorthing, kDepth, kSection, kHeight, kLowWater, kStation, kBank, kCode,
  kType
};
const char* const kColumnNames[] = {"",      "Datum", "Name", "StromKm", "Rechtsw", "Hochw", "Tiefe",
                                    "Abschnitt", "Hoehe", "RNW",  "Station", "Ufer",   "Code",  "Typ"};

// Keeps empty fields, so that positions match the header: "a;;b" gives three fields, and a
// semicolon at the end adds an empty one. Even an empty line gives one field.
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = line.find(';', start);
    fields.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return fields;
}

std::string Trim(const std::string& s) {
  const auto a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// A number with a decimal point or comma; anything else is 0.
double Number(const std::string& field) {
  std::string text = Trim(field);
  std::replace(text.begin(), text.end(), ',', '.');
  // from_chars reads a minus sign but not a plus, so the plus is removed first: "+12,5" becomes
  // 12.5. It also ignores the locale, hence the comma turned into a point above.
  if (!text.empty() && text.front() == '+') text.erase(0, 1);
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars accepts "inf" and "nan" as numbers; isfinite turns them into 0 before they can
  // reach a coordinate.
  return error == std::errc() && std::isfinite(value) ? value : 0.0;
}

// Empty, unreadable or too large text gives 0. For the type column that means the record is
// ignored, as Handle has no case for 0.
int Integer(const std::string& field) {
  const std::string text = Trim(field);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() ? value : 0;
}

// Text of the file as UTF-8 (Windows-1252 when it is not UTF-8), at most `limit` bytes, never
// cutting a character.
std::string Text(const std::string& field, std::size_t limit) {
  std::string text = Vyk::IsValidUtf8(field) ? field : Vyk::cp1252_to_utf8(field);
  if (text.size() <= limit) return text;
  // Bytes of the form 10xxxxxx continue a character, so the cut moves back to where one begins.
  // "aü" takes three bytes; with a limit of 2 the cut falls inside the ü, moves to 1 and leaves
  // "a".
  std::size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut);
}

std::string Format(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

struct sPoint {
  double x = 0, y = 0, z = 0;
};

// P moved by `along` away from Q, on the line from Q through P; P's height.
sPoint Extend(const sPoint& p, const sPoint& q, double along) {
  // The angle is a bearing, clockwise from north, so x goes with the sine and y with the cosine.
  // With Q (0, 0), P (0, 10) and `along` 5 the result is (0, 15). If both points coincide the
  // bearing is 0 and the point moves north.
  const double c = std::atan2(p.x - q.x, p.y - q.y);
  return {p.x + along * std::sin(c), p.y + along * std::cos(c), p.z};
}

}  // namespace

// Reads the settings, then finds or creates the layers. Settings opened here live only until the
// constructor ends, so the values are copied into members.
CProfil2000::CProfil2000(CTMProjectFile& bridge, bool levelModel, Vyk::ISettingsProvider* settings)
    : m_bridge(bridge), m_levelModel(levelModel) {
  std::unique_ptr<Vyk::CVYKRegistry> own;
  if (!settings) {
    own = std::make_unique<Vyk::CVYKRegistry>("Settings", "Profil2000", Vyk::kProductMelvo, Vyk::kAreaNone);
    settings = own.get();
  }
  // A value not yet stored is written back with its default, so the settings hold it after the
  // first run.
  auto number = [&](const char* name, int& value) {
    int32_t stored = 0;
    if (settings->ReadLong(name, stored))
      value = stored;
    else
      settings->WriteLong(name, value);
  };
  auto text = [&](const char* name, std::string& value) {
    std::string stored;
    // An empty stored name counts as missing, because it would otherwise be used as a layer name.
    if (settings->ReadString(name, stored) && !stored.empty())
      value = stored;
    else
      settings->WriteString(name, value);
  };
  number("LinkAcross", m_linkAcross);
  number("LinkAlong", m_linkAlong);
  number("LinkDist", m_linkDistance);
  number("LinkAngle", m_linkAngle);
  text("LayerPoints", m_layerPoints);
  text("LayerLines", m_layerLines);
  text("LayerRoutes", m_layerRoutes);

  m_pointsLayer = m_bridge.GetOrCreateLayer(m_layerPoints);
  m_linesLayer = m_bridge.GetOrCreateLayer(m_layerLines);
  m_routesLayer = m_bridge.GetOrCreateLayer(m_layerRoutes);
  if (m_levelModel) {
    m_geoidLayer = m_bridge.GetOrCreateLayer("GEOIDPOINTS");
    if (m_geoidLayer >= 0) {
      // The layer holds nothing but this model.
      std::vector<int> records;
      // Record numbers start at 1 and run up to and including the count. The numbers are gathered
      // first and deleted in one call, so the walk does not run over a list that is changing.
      const int count = m_bridge.GetObjectCount();
      for (int r = 1; r <= count; ++r) {
        TMRecordInfo info;
        if (m_bridge.GetRecordInfo(r, info) && info.layer == m_geoidLayer) records.push_back(r);
      }
      if (!records.empty())
        Vyk::Toolpak::TM_DeleteRecs(m_bridge.Context(), records.data(), static_cast<int>(records.size()));
    }
    m_surveyLayer = m_bridge.GetOrCreateLayer("SURVEYLINES");
  }
}

// An exception leaving a destructor would end the program, so whatever Finish throws is swallowed
// here.
CProfil2000::~CProfil2000() {
  try {
    Finish();
  } catch (...) {
    // A destructor reports nothing further; the bridge keeps its last result.
  }
}

// Covers the three layers used in both modes; the two extra layers of a level model are checked in
// Finish.
bool CProfil2000::IsUsable() const { return m_pointsLayer >= 0 && m_linesLayer >= 0 && m_routesLayer >= 0; }

void CProfil2000::ReadLine(const std::string& input) {
  // Counted before the early returns, so the notes give the position in the input, header and
  // skipped lines included.
  ++m_lineNumber;
  std::string line = input;
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  const std::vector<std::string> fields = Split(line);
  // Lines with fewer than five fields, such as blank ones, are passed over without a note.
  if (fields.size() <= 4) return;
  if (line.find("Rechtsw;Hochw") != std::string::npos) {
    ++m_headerLines;
    // Columns may stand in any order, and names not in the table are ignored. A later header
    // overwrites the positions of the names it holds.
    for (std::size_t i = 0; i < fields.size(); ++i)
      for (int kind = kDate; kind <= kType; ++kind)
        if (fields[i] == kColumnNames[kind]) m_columns[kind] = i;
    return;
  }
  // Checks each known column before any is read; the lookup below then indexes the fields without
  // a test of its own.
  for (const auto& [kind, index] : m_columns) {
    if (index >= fields.size()) {
      // A record shorter than its header: left out, the rest of the file still read.
      m_notes.push_back("line " + std::to_string(m_lineNumber) + ": the record has no column \"" +
                        kColumnNames[kind] + "\" (field " + std::to_string(index + 1) + "); skipped");
      return;
    }
  }
  // Gives a null pointer for a column the header did not name; numbers then read as 0 and texts
  // keep the record's default.
  auto field = [&](int kind) -> const std::string* {
    const auto it = m_columns.find(kind);
    return it == m_columns.end() ? nullptr : &fields[it->second];
  };
  auto number = [&](int kind) { return field(kind) ? Number(*field(kind)) : 0.0; };
  sRecord r;
  if (field(kDate)) r.date = Text(*field(kDate), 10);
  if (field(kName)) r.name = Text(*field(kName), 80);
  if (field(kSection)) r.section = Text(*field(kSection), 80);
  r.kilometre = number(kKilometre);
  r.easting = number(kEasting);
  r.northing = number(kNorthing);
  r.depth = number(kDepth);
  r.height = number(kHeight);
  r.lowWater = number(kLowWater);
  r.station = number(kStation);
  if (field(kBank)) {
    const std::string bank = Trim(*field(kBank));
    r.bank = bank == "Links" ? -1 : bank == "Rechts" ? 1 : 0;
  }
  if (field(kCode)) r.code = Integer(*field(kCode));
  if (field(kType)) r.type = Integer(*field(kType));
  Handle(r);
}

// Type 1 is a single point, 2 starts a line, 3 continues it and 4 ends and writes it. Other types
// are ignored.
void CProfil2000::Handle(const sRecord& r) {
  switch (r.type) {
    case 1:
      // A missing or unreadable coordinate has become 0, so a zero in either one means there is no
      // position to store.
      if (r.easting != 0.0 && r.northing != 0.0) {
        TMRecordInfo info;
        info.layer = m_pointsLayer;
        info.name = r.name;
        TMPointValue value;
        value.x = r.easting;
        value.y = r.northing;
        value.z = r.depth;
        if (m_bridge.NewPoint(info, value) >= 0) ++m_singlePoints;
      }
      return;
    case 2:
      // A new start replaces what was collected, so a line that never got its type 4 record is not
      // written.
      m_line.assign(1, r);
      m_skipUntilStart = false;
      return;
    case 3:
    case 4:
      if (m_line.empty() || m_skipUntilStart) {
        // A point after a line's last point (or before any start) would extend a line already
        // written and write it again.
        m_notes.push_back("line " + std::to_string(m_lineNumber) + ": a record of type " + std::to_string(r.type) +
                          " without a profile start (type 2) before it; skipped");
        return;
      }
      m_line.push_back(r);
      // The line is written with its end point included, then cleared, and later points are
      // refused until the next type 2.
      if (r.type == 4) {
        WriteLine();
        m_line.clear();
        m_skipUntilStart = true;
      }
      return;
    default:
      return;
  }
}

void CProfil2000::WriteLine() {
  const std::size_t n = m_line.size();
  if (n < 2) return;
  std::vector<double> x, y, z;
  for (const auto& r : m_line) {
    x.push_back(r.easting);
    y.push_back(r.northing);
    z.push_back(r.depth);
  }
  const sRecord& first = m_line.front();
  const sRecord& last = m_line.back();
  // Exactly two points make a cross profile; three or more make a route. This decides the layer,
  // the colour and what follows the writing.
  const bool profile = n == 2;
  const int layer = profile ? (m_levelModel ? m_geoidLayer : m_linesLayer) : m_routesLayer;
  const int colour = profile ? (m_levelModel ? kGeoidColour : kProfileColour) : kRouteColour;
  const int set = m_bridge.NewSurveyLine(x.data(), y.data(), z.data(), static_cast<int>(n), first.name, layer, colour);
  // After a failure no section is stored either, so the level model is built only from profiles
  // that were written.
  if (set < 0) {
    m_notes.push_back("line " + std::to_string(m_lineNumber) + ": the line \"" + first.name +
                      "\" was not written: " + m_bridge.LastError());
    return;
  }
  m_written.push_back(set);

  std::string comment = "Name:      " + first.name + "\r\nAbschnitt: " + first.section + "\r\n";
  // Zero stands for a missing value here and in the fields below, and such a line is left out of
  // the comment.
  if (first.lowWater != 0.0) {
    comment += Format("RWN: %.3lf", first.lowWater);
    // The last point's level is added only when it differs: 1.25 and 1.3 give "RWN: 1.250 -
    // 1.300", two equal levels a single number.
    if (last.lowWater != first.lowWater) comment += Format(" - %.3lf", last.lowWater);
    comment += "\r\n";
  }
  if (first.depth != 0.0) comment += Format("Tiefe:  %.2lf", first.depth) + "\r\n";
  if (first.station != 0.0) comment += Format("Station: %.2lf", first.station) + "\r\n";
  if (first.code != 0) {
    comment += "Code: " + std::to_string(first.code);
    if (last.code != first.code) comment += " - " + std::to_string(last.code);
    comment += "\r\n";
  }
  TMRecordInfo info;
  // The stored information is read first so that only the comment changes and the other values go
  // back as they were.
  if (m_bridge.GetRecordInfo(set, info)) {
    info.comment = comment;
    m_bridge.SetRecordInfo(set, info);
  }

  if (profile) {
    if (m_levelModel) {
      CSection s;
      // Both ends are pushed outwards along the profile and keep their heights. With ends (0, 0)
      // and (100, 0) and m_linkAcross 20 the bearing is 90 degrees, dx is 20 and dy 0, which puts
      // left at x = -20 and right at x = 120. The offsets are stored so that Finish can return to
      // the measured ends.
      const double b = std::atan2(x[1] - x[0], y[1] - y[0]);
      s.dx = m_linkAcross * std::sin(b);
      s.dy = m_linkAcross * std::cos(b);
      s.leftX = x[0] - s.dx;
      s.leftY = y[0] - s.dy;
      s.leftZ = z[0];
      s.rightX = x[1] + s.dx;
      s.rightY = y[1] + s.dy;
      s.rightZ = z[1];
      m_sections.push_back(s);
    }
    return;
  }
  // A fairway line: chainage between consecutive points runs from one station to the next.
  for (std::size_t i = 1; i < n; ++i)
    m_bridge.ScaleKp(set, m_line[i - 1].station, m_line[i].station, static_cast<int>(i), static_cast<int>(i + 1), false);
  m_bridge.RemoveSmallSections(set, 0.05, -1, -1);
}

// Writes one line of the level model and links it to the model file. A model file "river.bin" and
// the suffix "left" give the name "river - left". Returns the record number, or a negative value
// after adding a note.
int CProfil2000::WriteModelLine(const std::vector<double>& x, const std::vector<double>& y,
                                const std::vector<double>& z, const std::string& suffix, int layer, int colour,
                                const std::string& comment) {
  const std::string name = Vyk::RemoveExtension(Vyk::ExtractFileName(m_modelFileName.c_str())) + " - " + suffix;
  const int set = m_bridge.NewSurveyLine(x.data(), y.data(), z.data(), static_cast<int>(x.size()), name, layer, colour);
  if (set < 0) {
    m_notes.push_back("the level model's line \"" + name + "\" was not written: " + m_bridge.LastError());
    return set;
  }
  m_written.push_back(set);
  TMRecordInfo info;
  if (m_bridge.GetRecordInfo(set, info)) {
    info.name = name;
    info.layer = layer;
    info.colour = colour;
    info.hyperlink = m_modelFileName;
    info.comment = "Name: " + name + "\r\n" + comment;
    m_bridge.SetRecordInfo(set, info);
  }
  return set;
}

void CProfil2000::Finish() {
  if (m_finished) return;
  // Set before the work begins, so the destructor's call cannot write the model a second time,
  // even when the first call ended in an exception.
  m_finished = true;
  // At least two sections are needed, because each end of the model is extended in the direction
  // given by its neighbour.
  if (!m_levelModel || m_sections.size() < 2 || m_geoidLayer < 0 || m_surveyLayer < 0) return;
  const std::size_t n = m_sections.size();
  const double a = m_linkAlong;
  auto L = [&](std::size_t i) { return sPoint{m_sections[i].leftX, m_sections[i].leftY, m_sections[i].leftZ}; };
  auto R = [&](std::size_t i) { return sPoint{m_sections[i].rightX, m_sections[i].rightY, m_sections[i].rightZ}; };

  // The outline runs along the left ends, back along the right ends and closes on its first point.
  // With two sections it has five points, or nine when m_linkAlong is positive and adds four
  // extended corners.
  std::vector<sPoint> outline;
  if (a > 0) outline.push_back(Extend(L(0), L(1), a));
  for (std::size_t i = 0; i < n; ++i) outline.push_back(L(i));
  if (a > 0) {
    // The last corners are pushed away from the section before them, so the model reaches past the
    // final profile by m_linkAlong.
    outline.push_back(Extend(L(n - 1), L(n - 2), a));
    outline.push_back(Extend(R(n - 1), R(n - 2), a));
  }
  // The index is unsigned; testing before the decrement runs it from n - 1 down to 0 without
  // wrapping round.
  for (std::size_t i = n; i-- > 0;) outline.push_back(R(i));
  if (a > 0) outline.push_back(Extend(R(0), R(1), a));
  outline.push_back(outline.front());

  auto write = [&](const std::vector<sPoint>& points, const std::string& suffix, int layer, int colour,
                   const std::string& comment) {
    std::vector<double> x, y, z;
    for (const auto& p : points) {
      x.push_back(p.x);
      y.push_back(p.y);
      z.push_back(p.z);
    }
    return WriteModelLine(x, y, z, suffix, layer, colour, comment);
  };
  const int area = write(outline, "area", m_geoidLayer, 11, "Geoid Model Area");
  std::vector<sPoint> left, centre, right;
  for (std::size_t i = 0; i < n; ++i) {
    const CSection& s = m_sections[i];
    // Adding the stored offset undoes the widening: -20 + 20 is back at the measured x = 0. The
    // centre needs no correction, as both sides were widened equally.
    left.push_back({s.leftX + s.dx, s.leftY + s.dy, s.leftZ});
    centre.push_back({(s.leftX + s.rightX) / 2, (s.leftY + s.rightY) / 2, (s.leftZ + s.rightZ) / 2});
    right.push_back({s.rightX - s.dx, s.rightY - s.dy, s.rightZ});
  }
  // The results are not needed here: a line that fails leaves its note, and the others are still
  // written.
  write(left, "left", m_surveyLayer, 12, "Geoid Model Outer Line");
  write(centre, "center", m_surveyLayer, 9, "Geoid Model Center Line");
  write(right, "right", m_surveyLayer, 10, "Geoid Model Outer Line");
  // The terrain model over GEOIDPOINTS, linked last: the engine drops its models whenever the
  // project changes, so linking before the three lines were written would leave none.
  if (area >= 0) {
    // The setting is kept in degrees and converted to radians for the bridge. This part runs only
    // when the outline was written, as its first point is handed to the link.
    m_bridge.SetLinkSettings(m_linkAngle * kPi / 180.0, m_linkDistance, true);
    m_bridge.SetLayerDtmLink(m_geoidLayer, true);
    int handle = m_bridge.GetSetPointNumber(area, 1);
    if (!m_bridge.LinkDtm(m_geoidLayer, handle))
      m_notes.push_back("the level model's terrain model on GEOIDPOINTS was not linked: " + m_bridge.LastError());
  }
}
