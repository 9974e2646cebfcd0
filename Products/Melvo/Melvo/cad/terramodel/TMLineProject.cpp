/*
 * Adapts the Terramodel bridge, CTMProjectFile, to the interface through which the level models
 * reach their terrain projects. Most calls go straight to the bridge, with points and segments
 * copied between the two sets of structures. Profile text takes a second path: a CProfil2000
 * reader is made on the first line fed in, writes into the same project, and is finished when the
 * header count is asked for or at destruction. Projects run without message boxes, so a caller has
 * to check IsOpen and the return values.
 */
#include "TMLineProject.h"

#include "Profil2000.h"
#include "TMProjectFile.h"
#include "Toolpak.h"

namespace Vyk::TerraModel {

using Vyk::Geoid::sLineProjectPoint;

namespace {

// Only position, height, kp and the two attributes are filled. Other attributes, such as radius1
// and setrec, keep the defaults of TMPointValue; AppendSetPoint sets setrec itself.
TMPointValue ValueOf(const sLineProjectPoint& p) {
  TMPointValue v;
  v.x = p.east;
  v.y = p.north;
  v.z = p.height;
  v.attributes.kp = p.kp;
  v.attributes.attr1 = p.attr1;
  v.attributes.attr2 = p.attr2;
  return v;
}

}  // namespace

CTMLineProject::CTMLineProject(const std::string& path, bool create) {
  if (create)
    m_project = std::make_unique<CTMProjectFile>(CTMProjectFile::NewProjectTag{}, path.c_str(), true, false);
  else
    m_project = std::make_unique<CTMProjectFile>(path.c_str(), true, false, false);
  // A failed context creation also ends here, since the bridge then reports an error result.
  m_open = m_project->LastResult() == 0 && m_project->Context();
}

// Defaulted here, where CProfil2000 and CTMProjectFile are complete types. m_profile is declared
// after m_project and so is destroyed first, which lets the reader's destructor still write its
// lines into a live project.
CTMLineProject::~CTMLineProject() = default;

bool CTMLineProject::IsOpen() { return m_open; }

int CTMLineProject::GetOrCreateLayer(const std::string& name) { return m_project->GetOrCreateLayer(name); }

bool CTMLineProject::SetLayerInfo(int index, int colour, int lineStyle, bool visible, bool locked, bool isolate,
                                  bool makeCurrent) {
  return m_project->SetLayerInfo(index, colour, lineStyle, visible, locked, isolate, makeCurrent);
}

int CTMLineProject::NumLayers() { return m_project->NumLayers(); }

// On failure name and objectCount keep the caller's values.
bool CTMLineProject::GetLayerInfo(int index, std::string& name, int& objectCount) {
  TMLayerInfo info;
  info.index = index;
  if (!m_project->GetLayerInfo(info)) return false;
  name = info.name;
  objectCount = info.objectCount;
  return true;
}

int CTMLineProject::CountOnLayer(const std::string& name, int kind) { return m_project->CountOnLayer(name, kind); }

int CTMLineProject::GetObjectCount() { return m_project->GetObjectCount(); }

bool CTMLineProject::GetRecordInfo(int record, Vyk::Geoid::sLineProjectRecord& info) {
  TMRecordInfo r;
  if (!m_project->GetRecordInfo(record, r)) return false;
  info.isSet = r.type == Vyk::Toolpak::TM_SET;
  info.layer = r.layer;
  info.name = r.name;
  info.comment = r.comment;
  return true;
}

// The arc radius is not passed on, so a caller sees each arc as its chord.
std::vector<Vyk::Geoid::sLineProjectSegment> CTMLineProject::GetSegments(int record) {
  std::vector<Vyk::Geoid::sLineProjectSegment> out;
  for (const TMSegment& s : m_project->GetSegments(record)) {
    Vyk::Geoid::sLineProjectSegment g;
    g.start[0] = s.startX, g.start[1] = s.startY, g.start[2] = s.startZ;
    g.end[0] = s.endX, g.end[1] = s.endY, g.end[2] = s.endZ;
    g.startKp = s.startKp, g.endKp = s.endKp, g.attr1 = s.attr1, g.attr2 = s.attr2;
    out.push_back(g);
  }
  return out;
}

// An empty list gives -1: the bridge rejects a count below 1 before it reads the arrays.
int CTMLineProject::NewSurveyLine(const std::vector<sLineProjectPoint>& points, const std::string& name, int layer,
                                  int colour) {
  std::vector<double> x, y, z;
  for (const sLineProjectPoint& p : points) x.push_back(p.east), y.push_back(p.north), z.push_back(p.height);
  return m_project->NewSurveyLine(x.data(), y.data(), z.data(), static_cast<int>(points.size()), name, layer, colour);
}

// The index counts from 1, as in the bridge.
bool CTMLineProject::PutSetPoint(int set, const sLineProjectPoint& point, int index) {
  return m_project->PutSetPoint(set, ValueOf(point), index);
}

// The bridge reads only the index from info here; a negative layer means the layer of the set.
bool CTMLineProject::AppendSetPoint(int set, const sLineProjectPoint& point, int layer) {
  TMLayerInfo info;
  info.index = layer;
  return m_project->AppendSetPoint(set, ValueOf(point), info);
}

int CTMLineProject::GetSetPointCount(int set) { return m_project->GetSetPointCount(set); }

bool CTMLineProject::CloseSurveyLine(int set) { return m_project->CloseSurveyLine(set); }

bool CTMLineProject::HasDtm(int layer, int& handle) {
  if (!m_project->HasDtm(layer)) return false;
  // The bridge keeps one terrain model per layer, known by the layer's index.
  handle = layer;
  return true;
}

bool CTMLineProject::SetLinkSettings(double angleRadians, double length, bool flag) {
  return m_project->SetLinkSettings(angleRadians, length, flag);
}

bool CTMLineProject::SetLayerDtmLink(int layer, bool on) { return m_project->SetLayerDtmLink(layer, on); }

bool CTMLineProject::LinkDtm(int layer, int& handle) { return m_project->LinkDtm(layer, handle); }

// The three numbers the bridge returns with the height are dropped.
bool CTMLineProject::GetDtmElevation(double x, double y, int model, double& z) {
  int points[3] = {0, 0, 0};
  return m_project->GetDtmElevation(x, y, model, z, points);
}

bool CTMLineProject::Save(const std::string& path) { return m_project->Save(path.c_str(), 1, false); }

void CTMLineProject::ReadProfileLine(const std::string& line) {
  if (!m_profile) m_profile = std::make_unique<CProfil2000>(*m_project, true);
  m_profile->ReadLine(line);
}

// Call this after the last profile line, because it finishes the reader and so writes the model's
// lines. Without any line read there is no reader, and the count is 0.
int CTMLineProject::ProfileHeaderLines() {
  if (!m_profile) return 0;
  m_profile->Finish();
  return m_profile->HeaderLines();
}

void RegisterLineModelProjects() {
  Vyk::Geoid::SetLineProjectFactory([](const std::string& path, bool create) {
    return std::make_unique<CTMLineProject>(path, create);
  });
}

}  // namespace Vyk::TerraModel
