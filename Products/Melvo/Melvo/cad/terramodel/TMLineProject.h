#pragma once
// The level models' terrain projects on the Terramodel bridge: CTMProjectFile behind the calls
// the line models make (GeoidLine.h).

#include <memory>
#include <string>

#include "GeoidLine.h"

class CTMProjectFile;
class CProfil2000;

namespace Vyk::TerraModel {

class CTMLineProject : public Vyk::Geoid::ILineProject {
 public:
  // Reads the project at path, or (create) makes a new one of that name in memory.
  CTMLineProject(const std::string& path, bool create);
  ~CTMLineProject() override;
  CTMLineProject(const CTMLineProject&) = delete;
  CTMLineProject& operator=(const CTMLineProject&) = delete;

  bool IsOpen() override;
  int GetOrCreateLayer(const std::string& name) override;
  bool SetLayerInfo(int index, int colour, int lineStyle, bool visible, bool locked, bool isolate,
                    bool makeCurrent) override;
  int NumLayers() override;
  bool GetLayerInfo(int index, std::string& name, int& objectCount) override;
  int CountOnLayer(const std::string& name, int kind) override;
  int GetObjectCount() override;
  bool GetRecordInfo(int record, Vyk::Geoid::sLineProjectRecord& info) override;
  std::vector<Vyk::Geoid::sLineProjectSegment> GetSegments(int record) override;
  int NewSurveyLine(const std::vector<Vyk::Geoid::sLineProjectPoint>& points, const std::string& name, int layer,
                    int colour) override;
  bool PutSetPoint(int set, const Vyk::Geoid::sLineProjectPoint& point, int index) override;
  bool AppendSetPoint(int set, const Vyk::Geoid::sLineProjectPoint& point, int layer) override;
  int GetSetPointCount(int set) override;
  bool CloseSurveyLine(int set) override;
  bool HasDtm(int layer, int& handle) override;
  bool SetLinkSettings(double angleRadians, double length, bool flag) override;
  bool SetLayerDtmLink(int layer, bool on) override;
  bool LinkDtm(int layer, int& handle) override;
  bool GetDtmElevation(double x, double y, int model, double& z) override;
  bool Save(const std::string& path) override;
  void ReadProfileLine(const std::string& line) override;
  int ProfileHeaderLines() override;

  CTMProjectFile& Project() { return *m_project; }

 private:
  std::unique_ptr<CTMProjectFile> m_project;
  std::unique_ptr<CProfil2000> m_profile;
  bool m_open = false;
};

// Makes the line models open their projects through the bridge (once, at start-up).
void RegisterLineModelProjects();

}  // namespace Vyk::TerraModel
