#pragma once
// The terrain engine: the TM_ calls the project bridge makes, over a project store of our own
// (format in README.md). Every call takes the engine context, returns 0 on success and a nonzero
// result on failure; the context keeps the text of its last failure (TM_GetLastError), naming
// the file where a file is concerned. One context holds one current project.
//
// Records are numbered from 1 (TM_GetObjectCount: the highest number); a deleted record keeps
// its number, with type 0. Points carry a point number of their own (TM_PtRec2PtNum).

#include <cstdint>
#include <string>
#include <vector>

namespace Vyk::Toolpak {

struct sTMContext;
using TM_CONTEXT = sTMContext*;

// Results.
enum : int {
  TM_OK = 0,
  TM_ERR_ARGUMENT = 1,     // a bad index, record, layer or argument
  TM_ERR_NO_PROJECT = 2,   // no current project
  TM_ERR_FILE = 3,         // a file cannot be opened, read or written
  TM_ERR_FORMAT = 4,       // not a project of this program, or a damaged one
  TM_ERR_LOCKED = 5,       // another process holds the project's lock
  TM_ERR_UNSUPPORTED = 6,  // DWG and DGN drawings
  TM_ERR_NOT_FOUND = 7,    // no such attribute, field or triangle
};

// Record types.
enum : int { TM_POINT = 1, TM_PLINE = 3, TM_TEXT = 4, TM_SET = 5, TM_TABLE = 7, TM_ATTRIBUTE = 8, TM_BLOCK = 10 };

// Lock statuses reported by TM_ReadProject and TM_WriteProject.
enum : int {
  TM_LOCK_NONE = 1,
  TM_LOCK_CANNOT_OPEN = 2,
  TM_LOCK_LOCAL_USER = 3,
  TM_LOCK_OTHER_USER = 4,
  TM_LOCK_READING = 5,
  TM_LOCK_WRITING = 6,
};

// The elevation of a point without height.
inline constexpr double TM_NO_ELEVATION = -9.99e+29;

struct sTMLayerInfo {
  int32_t colour = 14;
  int32_t colour2 = 14;
  int32_t lineStyle = 0;
  int32_t visible = 1;
  int32_t locked = 0;
  int32_t dtm = 0;  // the layer's points and lines make its terrain model
};

struct sTMRecInfo {
  int32_t type = 0;
  int32_t layer = 0;
  int32_t colour = 0;
  int32_t values[4] = {0, 0, 0, 0};  // view, line style, closed (1), 0
  uint32_t status = 0;               // bit 128: made by the last creating call
  int32_t itemCount = 0;             // points of a set, control points, characters of a text
};

struct sTMText {
  double x = 0.0, y = 0.0, z = 0.0;
  double height = 1.0;
  double angle = 0.0;  // degrees
  std::string text;
};

// The field types of attribute definitions.
enum class TMFieldType : int32_t { Float64 = 1, Int32 = 2, Text = 3 };

struct sTMAttribField {
  std::string name;
  TMFieldType type = TMFieldType::Float64;
  int32_t offset = 0;
  int32_t size = 8;
};

struct sTMAttribDef {
  std::string name;
  int32_t size = 0;  // bytes of a record's buffer of this definition
  std::vector<sTMAttribField> fields;
};

// Process-wide drawing callbacks (the engine never draws of itself; its users call them).
using TMPenCallback = void (*)(int colourIndex);
using TMPointCallback = void (*)(int x, int y);
struct sTMGraphicCallbacks {
  TMPenCallback pen = nullptr;
  TMPointCallback moveTo = nullptr;
  TMPointCallback lineTo = nullptr;
  TMPointCallback pointMark = nullptr;
};
int P3RegisterCallbacksGraphic(TMPenCallback pen, TMPointCallback moveTo, TMPointCallback lineTo,
                               TMPointCallback pointMark, void* reserved);
sTMGraphicCallbacks P3GetCallbacksGraphic();

// The lock file of a project: its file name's extension replaced by ".plk".
std::string TM_LockPath(const std::string& projectPath);
struct sTMLockFile {
  bool exists = false;
  bool live = false;  // its process may still run (another host's, or an unreadable file: assumed)
  bool ours = false;  // written by this process
  std::string kind;   // line 2: "Locked for Read", "Locked for Write"
};
sTMLockFile TM_ReadLockFile(const std::string& lockPath);

// --- context and project ------------------------------------------------------------------------
int TM_ContextCreate(TM_CONTEXT* context);
int TM_ContextDestroy(TM_CONTEXT context);
const std::string& TM_GetLastError(TM_CONTEXT context);

int TM_NewProject(TM_CONTEXT c, const std::string& path, int* lockStatus);
int TM_ReadProject(TM_CONTEXT c, const std::string& path, int* lockStatus);
int TM_WriteProject(TM_CONTEXT c, int writeFlag, const std::string& path, int* lockStatus);
int TM_CloseProject(TM_CONTEXT c);
// DXF (dxfFlag 1) through libdxflib: layers, lines, polylines, points and texts. DWG fails.
int TM_DwgIn(TM_CONTEXT c, int dxfFlag, int view, const std::string& path);
int TM_DgnIn(TM_CONTEXT c, int view, int a, int b, int d, int e, const std::string& path,
             const std::string& seed, int* extra);
int TM_SetAppVersion(TM_CONTEXT c, int major, int minor);
int TM_GetAppVersion(TM_CONTEXT c, int* major, int* minor);
int TM_SetDirtyFlag(TM_CONTEXT c, int dirty);
int TM_GetDirtyFlag(TM_CONTEXT c, int* dirty);
// 15 values; value 10 (the 11th) picks the point mark: 1 a dot, else a cross.
int TM_GetDisplaySettings(TM_CONTEXT c, int32_t values[15]);
int TM_SetDisplaySettings(TM_CONTEXT c, const int32_t values[15]);
// 12 values: 0 the unit factor (metres per unit), 1 the unit letter's code, the rest kept.
int TM_GetUnitSettings(TM_CONTEXT c, double values[12]);
int TM_SetUnitSettings(TM_CONTEXT c, const double values[12]);
// 4 values: 0 the largest triangle angle (radians), 1 the longest triangle side, 2 and 3 flags.
int TM_GetLinkSettings(TM_CONTEXT c, double values[4]);
int TM_SetLinkSettings(TM_CONTEXT c, const double values[4]);

// --- attribute definitions (the context's, loaded from a definition file) -----------------------
int TM_LoadAttribDefFile(TM_CONTEXT c, const std::string& path);
int TM_GetNumAttribDefs(TM_CONTEXT c, int* count);
int TM_AttribIndexName(TM_CONTEXT c, int index, std::string& name);
int TM_GetAttribDef(TM_CONTEXT c, int index, sTMAttribDef& def);
// A record's whole buffer of a definition (size bytes, at most the definition's size); fails
// with TM_ERR_NOT_FOUND when the record has none.
int TM_GetAttrib(TM_CONTEXT c, int record, int def, void* buffer, int size);
int TM_PutAttrib(TM_CONTEXT c, int record, int def, const void* buffer, int size);
// One field (size bytes at most its size); a record without the definition's buffer fails.
int TM_GetAttribField(TM_CONTEXT c, int record, int def, const std::string& field, void* buffer, int size);
int TM_PutAttribField(TM_CONTEXT c, int record, int def, const std::string& field, const void* buffer, int size);

// --- layers -------------------------------------------------------------------------------------
int TM_NumLayers(TM_CONTEXT c, int* count);
int TM_GetLayerName(TM_CONTEXT c, int index, std::string& name);
int TM_SetLayerName(TM_CONTEXT c, int index, const std::string& name);
// A new layer named name (cut to 16 characters), made current; its index in *index.
int TM_NewLayer(TM_CONTEXT c, int colour, int colour2, int lineStyle, int visible, int locked, int dtm,
                const std::string& name, int* index);
int TM_GetLayerInfo(TM_CONTEXT c, int index, sTMLayerInfo& info);
int TM_SetLayerInfo(TM_CONTEXT c, int index, const sTMLayerInfo& info);
int TM_SetLayerIsolate(TM_CONTEXT c, int on, int index);
int TM_GetLayerIsolate(TM_CONTEXT c, int* index);  // -1 none
int TM_SetCurrentLayer(TM_CONTEXT c, int index);
int TM_GetCurrentLayer(TM_CONTEXT c, int* index);
int TM_GetLayerIndex(TM_CONTEXT c, const std::string& name, int* index);  // exact name

// --- records ------------------------------------------------------------------------------------
int TM_GetObjectCount(TM_CONTEXT c, int* count);
int TM_GetRecInfo(TM_CONTEXT c, int record, sTMRecInfo& info);
// code 1 colour, 1024 layer, 128 the status bit 128 (value 0 or nonzero).
int TM_SetRecInfo(TM_CONTEXT c, int record, int code, int value);
int TM_GetRecName(TM_CONTEXT c, int record, std::string& name);
int TM_PutRecName(TM_CONTEXT c, int record, const std::string& name);  // cut to 80 characters
int TM_DeleteRecs(TM_CONTEXT c, const int* records, int count);
// Marks the records on the named layer whose type t has bit (1 << t) in mask; the others are
// unmarked. TM_SelectFlagCount counts the marked ones.
int TM_SelectByLayer(TM_CONTEXT c, const std::string& layer, int mask, int a, int b, int d);
int TM_SelectFlagCount(TM_CONTEXT c, int* count);
int TM_CloseRec(TM_CONTEXT c, int record);

// --- points -------------------------------------------------------------------------------------
int TM_PtRec2PtNum(TM_CONTEXT c, int record, int* point);
int TM_PtNum2PtRec(TM_CONTEXT c, int point, int* record);
int TM_GetPtXyz(TM_CONTEXT c, int point, double* x, double* y, double* z);
int TM_PutPtXyz(TM_CONTEXT c, int point, double x, double y, double z);
int TM_NewPtRec(TM_CONTEXT c, double x, double y, double z, int layer, int view, int flags, int* record);
int TM_FirstAvailablePt(TM_CONTEXT c, int* point);
// count points with the given labels (decimal point numbers); their point numbers in points.
int TM_PutPtArray(TM_CONTEXT c, const double* x, const double* y, const double* z,
                  const std::vector<std::string>& labels, int count, int layer, int view, int* points);

// --- sets, polylines and texts ------------------------------------------------------------------
int TM_NewSetRec(TM_CONTEXT c, int layer, int view, int count, const int* points, int* record);
// 1-based index; a radius point's number comes negative.
int TM_GetSetPoint(TM_CONTEXT c, int set, int index, int* point);
// Inserts point before position (1-based); a position beyond the end appends.
int TM_SetAddPt(TM_CONTEXT c, int mode, int set, int position, int point);
int TM_SetRemovePt(TM_CONTEXT c, int set, int index);
int TM_NewPlineRec(TM_CONTEXT c, int layer, int view, int count, const double* x, const double* y,
                   const double* z, int* record);
int TM_PlineGetHeader(TM_CONTEXT c, int record, int* count, int* closed);
int TM_PlineGetCp(TM_CONTEXT c, int record, int index, double* x, double* y, double* z);
int TM_NewTextRec(TM_CONTEXT c, int layer, int view, const sTMText& text, int* record);
int TM_GetTextRec(TM_CONTEXT c, int record, sTMText& text);
int TM_ModifyTextRec(TM_CONTEXT c, int record, const sTMText& text);

// Horizontal distance and bearing (degrees clockwise from north) from (x1, y1) to (x2, y2).
int TM_Inverse(double x1, double y1, double x2, double y2, double* distance, double* bearing);

// --- terrain models -----------------------------------------------------------------------------
// *linked 1 when the layer's model is linked in this context.
int TM_CheckDtm(TM_CONTEXT c, int layer, int* linked);
// Triangulates the layer's points (those with a height) with its sets and polylines as
// constraints, less triangles whose side exceeds the link distance or whose largest angle
// exceeds the link angle; the model's handle (the layer index) in *handle.
int TM_DtmLink(TM_CONTEXT c, int layer, int* handle);
// The plane height of the triangle holding (x, y) and its corners' point numbers; z is
// TM_NO_ELEVATION with TM_ERR_NOT_FOUND outside the model.
int TM_GetDtmElevation(TM_CONTEXT c, int handle, double x, double y, double* z, int points[3]);

}  // namespace Vyk::Toolpak
