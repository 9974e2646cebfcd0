/*
 * Builds or reads the terrain project that holds a line model, and answers levels from the terrain
 * model linked in it. LoadPoints turns data points into cross-section sets and survey lines;
 * WriteLineSets and WriteOutline then put the lines and an outline round them into the same
 * project, and SaveProject stores it. OpenForRead goes the other way and rebuilds the lines from a
 * saved project. GetLevel needs BuildSurface first, which in turn links what is on the point
 * layer. Project, lines, layer indexes and surface belong together: Release clears them as one,
 * and both CreateWorkProject and ReadProject start with it.
 */
#include "GeoidLine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <utility>

namespace Vyk::Geoid {

namespace {

std::mutex g_factoryMutex;
// Constructed on first use, so a factory can be registered even while other units are still
// initialising their statics. Callers hold g_factoryMutex.
LineProjectFactory& Factory() {
  static LineProjectFactory factory;
  return factory;
}

constexpr double kPi = 3.14159265358979323846;
constexpr double kNoLevel = -999.0;

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Three decimals: a chainage of 12.3456 gives "KP 12.346".
std::string KpName(double chainage) {
  char text[64];
  std::snprintf(text, sizeof text, "KP %.3lf", chainage);
  return text;
}

sLineProjectPoint SetPoint(const sLinePoint& p) {
  // The chainage goes into kp and again into the second value; the code into the first.
  return {p.east, p.north, p.height, p.chainage, static_cast<double>(p.code), p.chainage};
}

}  // namespace

void SetLineProjectFactory(LineProjectFactory factory) {
  std::lock_guard lock(g_factoryMutex);
  Factory() = std::move(factory);
}

std::unique_ptr<ILineProject> MakeLineProject(const std::string& path, bool create) {
  LineProjectFactory factory;
  {
    // Only the copy is made under the lock. The factory runs after it is released, so a slow
    // project open holds up no other caller, and a factory that registers another one does not
    // deadlock.
    std::lock_guard lock(g_factoryMutex);
    factory = Factory();
  }
  return factory ? factory(path, create) : nullptr;
}

CGeoidLine::~CGeoidLine() { Release(); }

void CGeoidLine::Release() {
  lines.reset();
  lineCount = 0;
  project.reset();
  surface = -1;
  surveyLayer = -1;
  pointLayer = -1;
}

void CGeoidLine::Close() {
  Release();
  CGeoidFile::Close();
}

int CGeoidLine::OpenForWrite(int) {
  // A project already open is kept with its contents. CreateWorkProject returns true even when a
  // layer could not be made, so success is asked from IsOpen, which needs a point layer above 0.
  if (!IsOpen()) CreateWorkProject();
  return IsOpen() ? 1 : 0;
}

int CGeoidLine::OpenForRead(int) {
  if (!ReadProject(fileName)) return 0;
  // The result does not decide success: a project with a point layer but no lines still opens.
  FinishLines();
  return 1;
}

void CGeoidLine::InitLines(int n) {
  lines = std::make_unique<std::array<CSurveyLine, 3>>();
  // Only the count is clamped: InitLines(2) sets lineCount to 2 but resets all three slots. A line
  // on its own is the centre line and sits in slot 0; otherwise the centre has slot 1, between the
  // banks.
  lineCount = std::clamp(n, 0, 3);
  auto& l = *lines;
  if (n == 1) {
    l[0].Reset("Center Line ", "", 2, -1, kLineColourCentre);
  } else {
    l[0].Reset("Left / Right", "", 2, -1, kLineColourBank);
    l[1].Reset("Center Line ", "", 2, -1, kLineColourCentre);
    l[2].Reset("Right / Left", "", 2, -1, kLineColourBank);
  }
}

bool CGeoidLine::CreateWorkProject() {
  Release();
  project = MakeLineProject("CONVERT.PRO", true);
  if (!project || !project->IsOpen()) {
    project.reset();
    return false;
  }
  surveyLayer = project->GetOrCreateLayer(kSurveyLinesLayer);
  pointLayer = project->GetOrCreateLayer(kGeoidPointsLayer);
  if (surveyLayer >= 0) project->SetLayerInfo(surveyLayer, 11, 3, true, false, false, false);
  if (pointLayer >= 0) project->SetLayerInfo(pointLayer, 9, 1, true, false, false, false);
  return true;
}

bool CGeoidLine::ReadProject(const std::string& path) {
  Release();
  if (path.empty()) return false;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  project = MakeLineProject(path, false);
  if (!project || !project->IsOpen()) {
    project.reset();
    return false;
  }
  int surveyObjects = 0, pointObjects = 0;
  const int layers = project->NumLayers();
  // Layer 0 is passed over, in keeping with IsOpen, which accepts only a point layer above 0. The
  // first layer of each name wins.
  for (int i = 1; i < layers; ++i) {
    std::string name;
    int objects = 0;
    if (!project->GetLayerInfo(i, name, objects)) continue;
    const std::string lower = Lower(name);
    if (lower == "surveylines" && surveyLayer < 0) {
      surveyLayer = i;
      surveyObjects = objects;
    } else if (lower == "geoidpoints" && pointLayer < 0) {
      pointLayer = i;
      pointObjects = objects;
    }
  }
  if ((surveyLayer < 0 && pointLayer < 0) || (surveyObjects <= 0 && pointObjects <= 0)) {
    Release();
    return false;
  }
  int read = 0;
  if (surveyLayer >= 0) {
    lines = std::make_unique<std::array<CSurveyLine, 3>>();
    const int records = project->GetObjectCount();
    // Slots fill in record order, so three sets are taken as bank, centre, bank. Records of other
    // layers or without segments use up no slot, and a fourth set is not read.
    for (int r = 1; r <= records && read < 3; ++r) {
      sLineProjectRecord info;
      if (!project->GetRecordInfo(r, info) || !info.isSet || info.layer != surveyLayer) continue;
      const std::vector<sLineProjectSegment> segments = project->GetSegments(r);
      if (segments.empty()) continue;
      CSurveyLine& line = (*lines)[static_cast<std::size_t>(read)];
      line.Reset(info.name, info.comment, 2, -1, read == 1 ? kLineColourCentre : kLineColourBank);
      std::vector<CSurveyLine::sSectionRecord> sections;
      sections.reserve(segments.size());
      for (const sLineProjectSegment& s : segments) {
        CSurveyLine::sSectionRecord rec;
        std::copy(s.start, s.start + 3, rec.start);
        std::copy(s.end, s.end + 3, rec.end);
        // Kilometres become metres: a startKp of 12.345 is stored as 12345.
        rec.startChainage = s.startKp * 1000.0;
        rec.endChainage = s.endKp * 1000.0;
        rec.value1 = s.attr1;
        rec.value2 = s.attr2;
        sections.push_back(rec);
      }
      line.AppendSections(sections);
      ++read;
    }
    lineCount = read;
  }
  // Lines are optional when there is a point layer, because GetLevel asks the terrain model and
  // not the lines.
  return read > 0 || pointLayer >= 0;
}

// Averages the banks point by point into slot 1: the start of section 0, then the end of each
// section. Points are paired by index, not by chainage, so both banks must run the same way with
// matching points. Heights of 10.2 and 10.4 give 10.3; chainages and values are averaged likewise.
void CGeoidLine::BuildCentreLine() {
  auto& l = *lines;
  l[1].Reset("Center Line ", "", 2, -1, kLineColourCentre);
  const int left = l[0].GetSectionCount(), right = l[2].GetSectionCount();
  if (left != right) {
    CSurveyLine& longer = left > right ? l[0] : l[2];
    longer.RemoveSections(std::min(left, right), 1, false);
  }
  double a[3], b[3], ca = 0, cb = 0, a1 = 0, b1 = 0, a2 = 0, b2 = 0;
  if (l[0].GetSection(0, a, nullptr, &ca, nullptr, &a1, &a2) && l[2].GetSection(0, b, nullptr, &cb, nullptr, &b1, &b2))
    l[1].AddPoint((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2, (ca + cb) / 2, (a1 + b1) / 2, (a2 + b2) / 2);
  for (int i = 0; i < l[0].GetSectionCount(); ++i) {
    if (!l[0].GetSection(i, nullptr, a, nullptr, &ca, &a1, &a2)) continue;
    if (!l[2].GetSection(i, nullptr, b, nullptr, &cb, &b1, &b2)) continue;
    l[1].AddPoint((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2, (ca + cb) / 2, (a1 + b1) / 2, (a2 + b2) / 2);
  }
}

bool CGeoidLine::FinishLines() {
  if (!lines) return false;
  if (lineCount == 2) {
    // Two sets are taken as the two banks. The second was read into slot 1 and moves to slot 2,
    // freeing slot 1 for the computed centre. As lineCount is then 3, a second call builds
    // nothing.
    std::swap((*lines)[1], (*lines)[2]);
    lineCount = 3;
    BuildCentreLine();
  }
  if (lineCount == 3) return (*lines)[1].GetSectionCount() > 0;
  if (lineCount == 1) return (*lines)[0].GetSectionCount() > 0;
  return false;
}

int CGeoidLine::NewSet(const std::vector<sLineProjectPoint>& points, const std::string& name, int layer, int colour) {
  if (!project || points.size() < 2) return -1;
  const int set = project->NewSurveyLine(points, name, layer, colour);
  if (set < 0) return -1;
  // Creating the set takes over only the positions; chainage and values need this second pass. Set
  // points count from 1.
  for (std::size_t i = 0; i < points.size(); ++i) project->PutSetPoint(set, points[i], static_cast<int>(i) + 1);
  return set;
}

int CGeoidLine::WriteLineSets(const std::string& title) {
  if (!project || !lines || surveyLayer < 0) return 0;
  int sets = 0;
  for (int l = 0; l < lineCount; ++l) {
    const CSurveyLine& line = (*lines)[static_cast<std::size_t>(l)];
    std::vector<sLineProjectPoint> points;
    for (int i = 0; i < line.GetSectionCount(); ++i) {
      double s[3], e[3], cs = 0, ce = 0, v1 = 0;
      line.GetSection(i, s, e, &cs, &ce, &v1, nullptr);
      // Sections share their end points, so n sections give n + 1 points. A line without sections
      // gives none, and NewSet turns it down.
      if (i == 0) points.push_back({s[0], s[1], s[2], cs, v1, cs});
      points.push_back({e[0], e[1], e[2], ce, v1, ce});
    }
    const int colour = l == 1 ? kLineColourCentre : kLineColourBank;
    if (NewSet(points, title + " - " + line.name, surveyLayer, colour) >= 0) ++sets;
  }
  return sets;
}

void CGeoidLine::WriteOutline(double side, double end, const std::string& title) {
  if (!project || !lines || lineCount != 3 || pointLayer < 0) return;
  // Offsets below 0.01 are raised to it, so the outline does not fall onto the bank points
  // themselves.
  const double a = side < 0.01 ? 0.01 : side;
  const double b = end < 0.01 ? 0.01 : end;
  // The points of a line as walked: its first point, then each section's end.
  const auto walk = [](const CSurveyLine& line) {
    std::vector<std::array<double, 3>> points;
    for (int i = 0; i < line.GetSectionCount(); ++i) {
      double s[3], e[3];
      line.GetSection(i, s, e, nullptr, nullptr, nullptr, nullptr);
      if (i == 0) points.push_back({s[0], s[1], s[2]});
      points.push_back({e[0], e[1], e[2]});
    }
    return points;
  };
  const auto bankLeft = walk((*lines)[0]);
  auto bankRight = walk((*lines)[2]);
  if (bankLeft.empty() || bankRight.empty()) return;
  std::reverse(bankRight.begin(), bankRight.end());
  const auto bankRightForward = walk((*lines)[2]);
  auto leftReversed = bankLeft;
  std::reverse(leftReversed.begin(), leftReversed.end());

  std::vector<sLineProjectPoint> outline;
  const auto add = [&](double east, double north, double height) { outline.push_back({east, north, height, 0, 0, 0}); };
  // Moves p by a away from q; theta is the bearing from p to q.
  const auto away = [&](const std::array<double, 3>& p, const std::array<double, 3>& q, double& theta) {
    theta = std::atan2(q[0] - p[0], q[1] - p[1]);
    return std::array<double, 3>{p[0] - a * std::sin(theta), p[1] - a * std::cos(theta), p[2]};
  };
  const auto turnAround = [&](const std::array<double, 3>& lastMoved, double theta,
                              const std::array<double, 3>& otherFirst, bool withThird) {
    // A quarter turn clockwise from the bearing across the waterway gives the direction for b. In
    // the example theta is -90 degrees at the far end, so phi is 0, due north.
    const double phi = theta + kPi / 2;
    add(lastMoved[0] + b * std::sin(phi), lastMoved[1] + b * std::cos(phi), lastMoved[2]);
    const std::array<double, 3> beyond{otherFirst[0] + a * std::sin(theta), otherFirst[1] + a * std::cos(theta),
                                       otherFirst[2]};
    add(beyond[0] + b * std::sin(phi), beyond[1] + b * std::cos(phi), beyond[2]);
    if (withThird) add(beyond[0], beyond[1], beyond[2]);
  };
  // Line 0 forward, each point moved away from the same point of line 2 counted forward.
  double theta = 0;
  std::array<double, 3> moved{};
  for (std::size_t i = 0; i < bankLeft.size(); ++i) {
    // When the lines differ in length, the surplus points are measured against the other line's
    // last point.
    const auto& q = bankRightForward[std::min(i, bankRightForward.size() - 1)];
    moved = away(bankLeft[i], q, theta);
    add(moved[0], moved[1], moved[2]);
  }
  turnAround(moved, theta, bankRight.front(), true);
  // Line 2 backward, each point moved away from the same point of line 0 counted backward.
  for (std::size_t i = 1; i < bankRight.size(); ++i) {
    const auto& q = leftReversed[std::min(i, leftReversed.size() - 1)];
    moved = away(bankRight[i], q, theta);
    add(moved[0], moved[1], moved[2]);
  }
  turnAround(moved, theta, bankLeft.front(), false);
  const int set = NewSet(outline, title + " - GEOID POINTS", pointLayer, kLineColourOutline);
  if (set >= 0) project->CloseSurveyLine(set);
}

bool CGeoidLine::BuildSurface(int flag, double angleDegrees, double length, bool force) {
  if (!project || pointLayer < 1) return false;
  int handle = -1;
  // An existing terrain model is reused as it is, and angle, length and flag then have no effect.
  // Pass force after changing points on the layer.
  if (!force && project->HasDtm(pointLayer, handle)) {
    surface = handle;
    return surface >= 0;
  }
  project->SetLinkSettings(angleDegrees * kPi / 180.0, length, flag != 0);
  project->SetLayerDtmLink(pointLayer, flag != 0);
  if (!project->LinkDtm(pointLayer, handle)) handle = -1;
  surface = handle;
  return surface >= 0;
}

bool CGeoidLine::SaveProject(const std::string& path) {
  if (!project || !project->IsOpen()) return false;
  return project->Save(path);
}

double CGeoidLine::GetLevel(double first, double second, double h) {
  if (!project || surface < 0) return kNoLevel;
  double z = 0;
  if (!project->GetDtmElevation(first, second, surface, z)) return kNoLevel;
  // The marker is tested before scaling, otherwise factor and offset would turn it into a
  // plausible level. A factor of 0 counts as 1: z = 12.5, offset 0.3 and h = 2 give 10.8.
  if (z == kNoLevel) return kNoLevel;
  return z * (factor != 0 ? factor : 1.0) + offset - h;
}

bool CGeoidLine::LoadPoints(int dataKind, const std::vector<sLinePoint>& points, sLoadReport& report) {
  if (!CreateWorkProject()) return false;
  const auto addToLine = [&](int index, const sLinePoint& p) {
    if (CSurveyLine* line = Line(index))
      line->AddPoint(p.east, p.north, p.height, p.chainage, static_cast<double>(p.code), static_cast<double>(p.code));
  };
  if (dataKind == KindLineSZ) {
    InitLines(3);
    // Points come in pairs, one for each bank, and each pair is a cross-section. An odd last point
    // is dropped: five points give two sets and a count of 4.
    for (std::size_t i = 0; i + 1 < points.size(); i += 2) {
      const sLinePoint& p = points[i];
      const sLinePoint& q = points[i + 1];
      report.points += 2;
      if (NewSet({SetPoint(p), SetPoint(q)}, KpName(p.chainage), pointLayer, kLineColourSections) >= 0) ++report.sets;
      addToLine(0, p);
      addToLine(2, q);
    }
    return true;
  }
  const bool simrad = dataKind == KindLineSimrad;
  InitLines(simrad ? 3 : 1);
  int count = 0;           // points of the current cross-section
  int set = -1;            // its set, once it has two points
  sLinePoint previous;     // its previous point
  sLinePoint sectionFirst; // its first point
  const int firstCode = points.empty() ? 0 : points.front().code;
  for (const sLinePoint& p : points) {
    ++report.points;
    // A cross-section begins whenever the code of the very first point comes round again. For the
    // other kinds the count is never reset, so all points form one set.
    if (simrad && p.code == firstCode) count = 0;
    ++count;
    if (count == 1) {
      sectionFirst = p;
      set = -1;
    } else if (count == 2) {
      set = NewSet({SetPoint(previous), SetPoint(p)}, KpName(sectionFirst.chainage), pointLayer, kLineColourSections);
      if (set >= 0) ++report.sets;
    } else if (set >= 0) {
      // The index is taken before appending, because the set is one point longer afterwards.
      const int at = project->GetSetPointCount(set) + 1;
      if (project->AppendSetPoint(set, SetPoint(p), pointLayer)) project->PutSetPoint(set, SetPoint(p), at);
    }
    previous = p;
    // Codes 2, 3 and 4 go to slots 0, 1 and 2. For any other code Line returns null, and the point
    // stays in the cross-section only.
    if (simrad) addToLine(p.code - 2, p);
    else addToLine(0, p);
  }
  return true;
}

bool CGeoidLine::LoadProfileLines(const std::vector<std::string>& textLines, sLoadReport& report) {
  if (!CreateWorkProject()) return false;
  InitLines(3);
  // The reader fills the project directly, so the three lines stay empty here. The header count is
  // asked for once all lines are through.
  for (const std::string& text : textLines) project->ReadProfileLine(text);
  report.headerLines = project->ProfileHeaderLines();
  return true;
}

}  // namespace Vyk::Geoid
