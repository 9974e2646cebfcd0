#pragma once
// Line models: a water level given by survey lines along a waterway (a left and a right bank
// line and a centre line, or a centre line alone) whose points carry the level as height and the
// chainage in kilometres, with cross-sections between the banks. The model lives in a terrain
// project: the survey lines on the layer "SURVEYLINES", the cross-sections and an outline round
// the lines on "GEOIDPOINTS", and a terrain model linked to "GEOIDPOINTS" answers the level at any
// point.
//
// The project is reached through ILineProject, the calls this family makes of the terrain-project
// bridge. The CAD library registers the bridge (RegisterLineModelProjects); without it no line
// model opens.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GeoidData.h"
#include "GeoidFormats.h"
#include "GeoidInfo.h"
#include "SurveyLine.h"

namespace Vyk::Geoid {

// A point of a set as the project keeps it: position, chainage (kp) and two further values.
struct sLineProjectPoint {
  double east = 0, north = 0, height = 0;
  double kp = 0, attr1 = 0, attr2 = 0;
};

// One straight piece of a set, from one of its points to the next.
struct sLineProjectSegment {
  double start[3] = {0, 0, 0};
  double end[3] = {0, 0, 0};
  double startKp = 0, endKp = 0, attr1 = 0, attr2 = 0;
};

struct sLineProjectRecord {
  bool isSet = false;
  int layer = -1;
  std::string name;
  std::string comment;
};

class ILineProject {
 public:
  virtual ~ILineProject() = default;
  virtual bool IsOpen() = 0;
  // Layers: index of the layer of that name, made when missing (-1 on failure).
  virtual int GetOrCreateLayer(const std::string& name) = 0;
  virtual bool SetLayerInfo(int index, int colour, int lineStyle, bool visible, bool locked, bool isolate,
                            bool makeCurrent) = 0;
  virtual int NumLayers() = 0;
  virtual bool GetLayerInfo(int index, std::string& name, int& objectCount) = 0;
  virtual int CountOnLayer(const std::string& name, int kind) = 0;
  // Records, numbered from 1 to GetObjectCount().
  virtual int GetObjectCount() = 0;
  virtual bool GetRecordInfo(int record, sLineProjectRecord& info) = 0;
  virtual std::vector<sLineProjectSegment> GetSegments(int record) = 0;
  // A new set of the points' positions on the layer in the colour; the set's record, -1 on failure.
  virtual int NewSurveyLine(const std::vector<sLineProjectPoint>& points, const std::string& name, int layer,
                            int colour) = 0;
  // The point's position, chainage and values written into point index (from 1) of the set.
  virtual bool PutSetPoint(int set, const sLineProjectPoint& point, int index) = 0;
  // A new point at the end of the set (on the layer); the set then has one point more.
  virtual bool AppendSetPoint(int set, const sLineProjectPoint& point, int layer) = 0;
  virtual int GetSetPointCount(int set) = 0;
  virtual bool CloseSurveyLine(int set) = 0;
  // Terrain models.
  virtual bool HasDtm(int layer, int& handle) = 0;
  virtual bool SetLinkSettings(double angleRadians, double length, bool flag) = 0;
  virtual bool SetLayerDtmLink(int layer, bool on) = 0;
  virtual bool LinkDtm(int layer, int& handle) = 0;
  // False when no triangle of the model holds the point.
  virtual bool GetDtmElevation(double x, double y, int model, double& z) = 0;
  virtual bool Save(const std::string& path) = 0;
  // Profile files (kind 35) read into the project as a level model, one text line at a time.
  virtual void ReadProfileLine(const std::string& line) = 0;
  virtual int ProfileHeaderLines() = 0;
};

// Opens the project file at path for reading, or (create) makes a new empty project of that name
// in memory. Null when no bridge is registered; a project that did not open reports !IsOpen().
using LineProjectFactory = std::function<std::unique_ptr<ILineProject>(const std::string& path, bool create)>;
void SetLineProjectFactory(LineProjectFactory factory);
std::unique_ptr<ILineProject> MakeLineProject(const std::string& path, bool create);

// The set kinds this family writes: layer, colour.
inline constexpr int kLineColourBank = 10;
inline constexpr int kLineColourCentre = 11;
inline constexpr int kLineColourSections = 9;
inline constexpr int kLineColourOutline = 12;
inline constexpr const char* kSurveyLinesLayer = "SURVEYLINES";
inline constexpr const char* kGeoidPointsLayer = "GEOIDPOINTS";

class CGeoidLine : public CGeoidFile {
 public:
  explicit CGeoidLine(std::string path) : CGeoidFile(std::move(path)) {}
  ~CGeoidLine() override;
  CGeoidLine(const CGeoidLine&) = delete;
  CGeoidLine& operator=(const CGeoidLine&) = delete;

  // The line data file is opened as a file; writing makes the work project; reading reads the
  // model file as a project and finishes its lines.
  int OpenForWrite(int flags) override;
  int OpenForRead(int flags) override;
  void Abort() override { Close(); }
  void Close() override;
  int IsOpen() const override { return project && pointLayer > 0; }

  void InitLines(int n);
  bool CreateWorkProject();
  bool ReadProject(const std::string& path);
  bool FinishLines();
  // One set per line in use on the survey-line layer, named "<title> - <line name>".
  int WriteLineSets(const std::string& title);
  void WriteOutline(double side, double end, const std::string& title);
  bool BuildSurface(int flag, double angleDegrees, double length, bool force);
  bool SaveProject(const std::string& path);
  // The level at a point minus h; -999 outside the terrain model or without one.
  double GetLevel(double first, double second, double h);

  // What loading a line data file made.
  struct sLoadReport {
    int points = 0;
    int sets = 0;
    int headerLines = 0;
  };
  // Fills the work project and the lines from the points of a line data file of kind 30, 33 or
  // 34. False without a project bridge.
  bool LoadPoints(int kind, const std::vector<sLinePoint>& points, sLoadReport& report);
  // Kind 35: hands every text line to the project's profile reader.
  bool LoadProfileLines(const std::vector<std::string>& lines, sLoadReport& report);

  CSurveyLine* Line(int index) {
    return lines && index >= 0 && index < 3 ? &(*lines)[static_cast<std::size_t>(index)] : nullptr;
  }

  int lineCount = 0;
  int surface = -1;
  int surveyLayer = -1;
  int pointLayer = -1;
  std::unique_ptr<ILineProject> project;
  std::unique_ptr<std::array<CSurveyLine, 3>> lines;

 private:
  void Release();
  void BuildCentreLine();
  int NewSet(const std::vector<sLineProjectPoint>& points, const std::string& name, int layer, int colour);
};

}  // namespace Vyk::Geoid
