#pragma once
// CTMProjectFile: one Terramodel project driven through the terrain engine (Platform/toolpak):
// opening, creating from a template or a DXF drawing, saving behind the project's lock file, and
// the project content: layers, records, points with their survey attributes, survey lines (sets
// of points with chainage and arcs), polylines read as segments, terrain models, the record
// check and the engine's four drawing callbacks, which draw on a Platform/canvas target.
//
// Every engine call's result is kept as LastResult(); LastError() is the engine's reason for the
// last failure (naming the file). Messages go through the UI callback (Platform/ui).

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Toolpak.h"

namespace Vyk::Canvas {
class CDrawContext;
}

// The survey attributes of a point (48 bytes in the engine's "Point" buffer).
struct sTMSurveyAttributes {
  double kp = 0.0;  // chainage in kilometres
  double radius1 = 0.0;
  double radius2 = 0.0;
  int32_t setrec = 0;  // the set that owns the point
  double attr1 = 0.0;
  double attr2 = 0.0;
  void Read(const uint8_t* p);
  void Write(uint8_t* p) const;
};

// The line attributes of a set (24 bytes in the engine's "Line" buffer).
struct sTMLineAttributes {
  int32_t scaled = 0;  // computed: kpscalefactor neither 0 nor within 1e-6 of +-1
  double kpscalefactor = 0.0;
  int32_t radiuspoints = 0;
  void Read(const uint8_t* p);
  void Write(uint8_t* p) const;
};

struct TMLayerInfo {
  int32_t index = 0;
  std::string name;  // at most 16 characters
  int32_t colour = 0;
  int32_t lineStyle = 0;
  bool visible = true;
  bool locked = false;
  bool isolated = false;
  bool current = false;
  int32_t objectCount = 0;
  bool hasDtm = false;
};

struct TMRecordInfo {
  int32_t record = 0;
  int32_t type = 0;
  int32_t layer = -1;  // -1: the current layer (when creating)
  int32_t colour = 0;
  int32_t values[4] = {0, 0, 0, 0};
  uint32_t status = 0;
  int32_t itemCount = 0;
  std::string name;       // at most 80 characters
  std::string hyperlink;  // at most 255 characters
  std::string comment;    // at most 255 characters
};

struct TMPointValue {
  int32_t record = 0;
  double x = 0.0, y = 0.0, z = 0.0;
  sTMSurveyAttributes attributes;
  int32_t set = 0;
  bool radiusPoint = false;
};

// One straight or arc segment of a set or polyline.
struct TMSegment {
  int32_t record = 0;
  int32_t index = 0;  // the start point's position in the record (from 1)
  double startX = 0, startY = 0, startZ = 0;
  double endX = 0, endY = 0, endZ = 0;
  double startKp = 0, endKp = 0;
  double radius = 0;  // the start point's radius1; 0 straight, > 0 centre on the right
  double attr1 = 0, attr2 = 0;
};

// The header of a survey line as the lines dialog lists it.
struct TMSurveyLineHeader {
  std::string projectPath;
  std::string name;
  uint8_t flag = 0;
  int32_t itemCount = 0;
  int32_t shape = 0;  // 0 a point; a set: 1 one segment, 2 more
  int32_t zero = 0;
  double startX = 0, startY = 0, endX = 0, endY = 0;
  double attr1 = 0, attr2 = 0, radius = 0, startKp = 0, endKp = 0;
  int32_t layer = 0;
  int32_t kind = 0;  // -1 a point, 0 a set
  int32_t record = 0;
};

// A named list of points for ExportPolylines.
struct TMNamedPoints {
  std::string name;
  std::vector<std::array<double, 3>> points;
};

class CTMProjectFile {
 public:
  // Opens or creates the project at path (Template.pro for a null or short path; a DXF drawing
  // gives a new project of the same name with ".pro").
  CTMProjectFile(const char* path, bool loadAttributes, bool showMessages, bool newProjectLayer);
  // A new, empty project under the name path, made in memory: nothing is read, and nothing is
  // written before Save.
  struct NewProjectTag {};
  CTMProjectFile(NewProjectTag, const char* path, bool loadAttributes, bool showMessages);
  ~CTMProjectFile();
  CTMProjectFile(const CTMProjectFile&) = delete;
  CTMProjectFile& operator=(const CTMProjectFile&) = delete;

  // --- lifecycle ---------------------------------------------------------------------------------
  bool Save(const char* path, int writeFlag, bool showMessages);
  void SetUnits(double factor);
  std::string GetLockText() const { return LockText(m_lockStatus); }
  static std::string LockText(int status);
  bool ClearStaleReadLock();
  int LastResult() const { return m_lastResult; }
  const std::string& LastError() const { return m_error; }
  int LockStatus() const { return m_lockStatus; }
  bool IsNew() const { return m_isNew; }
  bool AttributesLoaded() const { return m_attributesLoaded; }
  // Why the attribute definitions asked for were not loaded (empty when they were, or when
  // they were not asked for).
  const std::string& AttributeError() const { return m_attributeError; }
  const std::string& ProjectPath() const { return m_path; }
  Vyk::Toolpak::TM_CONTEXT Context() const { return m_context; }

  // --- layers ------------------------------------------------------------------------------------
  int NumLayers();
  std::string GetLayerName(int index);  // negative: the current layer
  int FindLayer(const std::string& name);
  int GetOrCreateLayer(const std::string& name);
  bool GetLayerInfo(TMLayerInfo& info);
  bool SetLayerInfo(int index, int colour, int lineStyle, bool visible, bool locked, bool isolate, bool makeCurrent);
  bool RenameLayer(int index, const std::string& name);
  bool SetLayerColor(int index, int colour, int colour2 = -1);
  bool SetLayerDtmLink(int index, bool on);
  int CountOnLayer(const std::string& name, int kind);
  int GetObjectCount();
  int CurrentLayer() const { return m_currentLayer; }

  // --- records -----------------------------------------------------------------------------------
  bool GetRecordInfo(int record, TMRecordInfo& info);
  bool SetRecordInfo(int record, const TMRecordInfo& info);
  std::string GetRecordName(int record);
  bool SetRecordName(int record, const std::string& name);
  static std::string TypeName(int type);
  static std::string KindName(int kind);

  // --- points ------------------------------------------------------------------------------------
  bool GetPoint(int record, TMPointValue& value);
  bool PutPoint(int record, const TMPointValue& value);
  int NewPoint(const TMRecordInfo& info, const TMPointValue& value);

  // --- survey lines ------------------------------------------------------------------------------
  int NewSurveyLine(const double* x, const double* y, const double* z, int count, const std::string& name,
                    int layer = -1, int layerColour = -1);
  int GetSetPointCount(int set);
  int GetSetPointNumber(int set, int index);
  bool GetSetPoint(int set, TMPointValue& value, int index);
  bool PutSetPoint(int set, const TMPointValue& value, int index);
  bool AppendSetPoint(int set, const TMPointValue& value, const TMLayerInfo& layer);
  // values: an unused leading value, x, y, z of both points, start kp, end kp, radius, attr1, attr2.
  int NewTwoPointLine(TMRecordInfo& info, const std::array<double, 14>& values);
  bool GetSurveyLineHeader(int record, TMSurveyLineHeader& header);
  bool CloseSurveyLine(int set);
  bool ComputeKp(int set, double startKp, int first, int last, bool threeD);
  bool ScaleKp(int set, double startKp, double endKp, int first, int last, bool threeD);
  int RemoveSmallSections(int set, double minimum, int first, int last);
  std::vector<TMSegment> GetSegments(int record);
  bool GetLineAttributes(int set, sTMLineAttributes& attributes);
  bool PutLineAttributes(int set, const sTMLineAttributes& attributes);
  bool GetSurveyAttributes(int record, sTMSurveyAttributes& attributes);
  bool PutSurveyAttributes(int record, const sTMSurveyAttributes& attributes);

  // --- terrain models ----------------------------------------------------------------------------
  bool HasDtm(int layer);
  bool LinkDtm(int layer, int& handle);
  bool GetDtmElevation(double x, double y, int model, double& z, int points[3]);
  bool SetLinkSettings(double angle, double distance, bool flag);

  // --- checks ------------------------------------------------------------------------------------
  void CheckRecords();
  void UpdateRadiusPoints();

  // --- drawing -----------------------------------------------------------------------------------
  // The process-wide target of the drawing callbacks (null: they draw nothing).
  static void SetDrawTarget(Vyk::Canvas::CDrawContext* target);
  static void DrawPen(int colourIndex);
  static void DrawMoveTo(int x, int y);
  static void DrawLineTo(int x, int y);
  static void DrawPointMark(int x, int y);
  // Engine colour index (modulo 16) to a colour with red in the low byte.
  static uint32_t PaletteColour(int index);
  static const char* PaletteName(int index);

  // The centre of the arc from (sx, sy) to (ex, ey) of the signed radius (positive: centre on
  // the right of the chord); false when the radius is shorter than half the chord.
  static bool ArcCentre(double sx, double sy, double ex, double ey, double radius, double& cx, double& cy);

  // Writes each list into the project at path on the layer in the colour: one point as a point
  // record, more as a survey line. False with reason (naming the file) when it cannot be opened
  // or saved.
  static bool ExportPolylines(const std::string& path, const std::string& layer, int colour,
                              const std::vector<TMNamedPoints>& lists, std::string& reason);

 private:
  void FinishOpening(bool loadAttributes, bool newProjectLayer);
  int Call(int result);
  void Message(const std::string& text, bool error = true);
  void LoadAttributeDefinitions();
  std::string Texts(int record, int def, const char* field);
  bool PutText(int record, int def, const char* field, const std::string& text);
  bool PointOf(int number, int& record);
  void ReportCorruptSet(int set, int index, int count);
  void DeleteRecords(std::vector<int> records);

  Vyk::Toolpak::TM_CONTEXT m_context = nullptr;
  int m_lastResult = -1;
  std::string m_error;
  std::string m_path;
  std::string m_message;
  bool m_attributesLoaded = false;
  std::string m_attributeError;
  // "Point", "Line", "PointTML", "LineTML", "Comments", "HyperLink"; -1 absent.
  std::array<int, 6> m_defs{-1, -1, -1, -1, -1, -1};
  int m_lockStatus = 0;
  int m_view = 0;
  int m_currentLayer = 0;
  int m_selectedRecord = -1;
  std::array<int, 2> m_newLayerColours{14, 14};
  bool m_isNew = false;
  bool m_showMessages = false;
  std::set<int> m_linkedLayers;
};
