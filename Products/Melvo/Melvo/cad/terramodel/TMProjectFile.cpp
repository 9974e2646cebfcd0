/*
 * Wraps one Terramodel project, held as a Toolpak context, and gives access to its layers,
 * records, points, survey lines and terrain models. Opening reads, creates or imports a project,
 * then loads the attribute definitions and repairs the records; Save repairs them again before
 * writing. A survey line is a SET record listing point numbers, and each point's attributes name
 * its set in setrec, so the two sides must be kept in step. Most toolkit calls pass through Call,
 * which leaves the result in m_lastResult and the reason in m_error. Drawing goes through static
 * callbacks that share one global target and one global context.
 */
#include "TMProjectFile.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "DataFolders.h"
#include "DrawContext.h"
#include "Pen.h"
#include "RecordLayout.h"
#include "UserInterface.h"

using namespace Vyk::Toolpak;

namespace {

namespace fs = std::filesystem;
namespace R = Vyk::Record;

// Byte layout of the packed "Point" attribute. The 4-byte setrec at 24 is followed by 4 zero bytes
// so that attr1 starts at 32. The total of 48 must match the buffers in GetSurveyAttributes and
// PutSurveyAttributes.
constexpr auto kSurveyLayout = R::Layout<sTMSurveyAttributes>(
    48, R::Field(&sTMSurveyAttributes::kp, 0), R::Field(&sTMSurveyAttributes::radius1, 8),
    R::Field(&sTMSurveyAttributes::radius2, 16), R::Field(&sTMSurveyAttributes::setrec, 24),
    R::Zeros<sTMSurveyAttributes>(28, 4), R::Field(&sTMSurveyAttributes::attr1, 32),
    R::Field(&sTMSurveyAttributes::attr2, 40));
static_assert(kSurveyLayout.Covers());

// Byte layout of the packed "Line" attribute: two 4-byte numbers, each followed by 4 zero bytes,
// around the 8-byte factor at offset 8. The total of 24 must match the buffers in
// GetLineAttributes and PutLineAttributes.
constexpr auto kLineLayout = R::Layout<sTMLineAttributes>(
    24, R::Field(&sTMLineAttributes::scaled, 0), R::Zeros<sTMLineAttributes>(4, 4),
    R::Field(&sTMLineAttributes::kpscalefactor, 8), R::Field(&sTMLineAttributes::radiuspoints, 16),
    R::Zeros<sTMLineAttributes>(20, 4));
static_assert(kLineLayout.Covers());

// These values index both kDefinitionNames and m_defs, so a new entry must take the same place in
// each.
enum { kPoint = 0, kLine = 1, kPointTml = 2, kLineTml = 3, kComments = 4, kHyperLink = 5 };
const char* const kDefinitionNames[6] = {"Point", "Line", "PointTML", "LineTML", "Comments", "HyperLink"};

// Red is in the lowest byte and blue in the third: 0xAA0000 is the entry named "Dark blue",
// 0x0000AA the one named "Dark red".
constexpr uint32_t kPalette[16] = {
    0x000000, 0xAA0000, 0x00AA00, 0xAAAA00, 0x0000AA, 0xAA00AA, 0x0055AA, 0xAAAAAA,
    0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF,
};
const char* const kPaletteNames[16] = {"Black", "Dark blue", "Green", "Light blue", "Dark red", "Magenta",
                                       "Brown", "Light gray", "Gray", "Blue", "Light green", "Light cyan",
                                       "Red", "Light magenta", "Yellow", "White"};

// Global because the drawing callbacks are static and get no object. The target is not owned here;
// while it is null the callbacks draw nothing.
Vyk::Canvas::CDrawContext* g_target = nullptr;
TM_CONTEXT g_drawingContext = nullptr;  // the context whose display settings pick the point mark

// Text beyond 2047 bytes is cut by vsnprintf. The attribute lets the compiler check the arguments
// against the format.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  char buffer[2048];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// bytes above 127 can be. Folding goes byte by byte, not by UTF-8 character.
std::string Lower(std::string s) {
  for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return s;
}

// Cuts to at most n bytes without splitting a character, by stepping back while the first byte
// dropped is a continuation byte. "aü" is 61 C3 BC; with n = 2 the byte at 2 is BC, so n falls to
// 1 and "a" remains.
std::string CutUtf8(const std::string& s, std::size_t n) {
  if (s.size() <= n) return s;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return s.substr(0, n);
}

}  // namespace

void sTMSurveyAttributes::Read(const uint8_t* p) { kSurveyLayout.Read(p, *this); }
void sTMSurveyAttributes::Write(uint8_t* p) const { kSurveyLayout.Write(p, *this); }
void sTMLineAttributes::Read(const uint8_t* p) { kLineLayout.Read(p, *this); }
void sTMLineAttributes::Write(uint8_t* p) const { kLineLayout.Write(p, *this); }

// --- lifecycle ------------------------------------------------------------------------------------

CTMProjectFile::CTMProjectFile(const char* path, bool loadAttributes, bool showMessages, bool newProjectLayer)
    : m_showMessages(showMessages) {
  // Result and text are set by hand because Call would ask the context for its error, and there is
  // none.
  if (TM_ContextCreate(&m_context) != TM_OK || !m_context) {
    m_lastResult = TM_ERR_ARGUMENT;
    m_error = "Could not create a context handle to open a TM project file";
    if (showMessages) Message(m_error);
    return;
  }
  // The path is kept whole: a cut path would name another file.
  m_path = path && std::strlen(path) >= 4 ? std::string(path) : std::string("Template.pro");
  std::error_code ec;
  // A missing file is made from a template or as a new project; an existing drawing is imported
  // into a new project; any other existing file is read as a project.
  if (!fs::exists(m_path, ec)) {
    const auto slash = m_path.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? std::string() : m_path.substr(0, slash + 1);
    // The folder keeps its trailing separator, so "a/b.pro" looks for "a/Template.pro". A bare
    // file name looks in the current directory.
    const std::string templ = folder + "Template.pro";
    if (templ != m_path && fs::is_regular_file(templ, ec)) {
      // Never over an existing file (another process may have made it since).
      fs::copy_file(templ, m_path, fs::copy_options::none, ec);
      // A copy that failed because the file has appeared in the meantime is no error; that file is
      // then read below.
      if (ec && !fs::exists(m_path)) {
        // Call comes first because it fills m_error itself; the fuller text must replace it
        // afterwards.
        m_lastResult = Call(TM_ERR_FILE);
        m_error = m_path + ": the template " + templ + " cannot be copied: " + ec.message();
      } else {
        ClearStaleReadLock();
        Call(TM_ReadProject(m_context, m_path, &m_lockStatus));
      }
    } else {
      Call(TM_NewProject(m_context, m_path, &m_lockStatus));
      // Set only when the project starts empty, not for a template copy or an imported drawing.
      // FinishOpening sets the units, and on request a first layer, only for such projects.
      m_isNew = true;
    }
  } else {
    const auto dot = m_path.find_last_of('.');
    const auto slash = m_path.find_last_of("/\\");
    // The dot must come after the last separator: "plans.dxf/site" has no extension, although its
    // folder name holds a dot.
    const std::string ext = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? Lower(m_path.substr(dot)) : "";
    if (ext == ".dxf" || ext == ".dwg" || ext == ".dgn") {
      const std::string drawing = m_path;
      // Only the three letters after the dot are replaced, so "plan.dxf" becomes "plan.pro" and a
      // later Save does not write over the drawing.
      m_path = m_path.substr(0, m_path.size() - 3) + "pro";
      Call(TM_NewProject(m_context, m_path, &m_lockStatus));
      m_view = 0;
      m_newLayerColours = {14, 14};
      if (m_lastResult == TM_OK) {
        if (ext == ".dgn") {
          int extra = 0;
          Call(TM_DgnIn(m_context, m_view, 1, 0, 1, 0, drawing, "seed.dgn", &extra));
        } else {
          Call(TM_DwgIn(m_context, ext == ".dxf" ? 1 : 0, m_view, drawing));
        }
      }
    } else {
      // The result is not needed here: if a lock remains, the read reports it through
      // m_lockStatus.
      ClearStaleReadLock();
      Call(TM_ReadProject(m_context, m_path, &m_lockStatus));
    }
  }
  FinishOpening(loadAttributes, newProjectLayer);
}

// The tag picks this overload, which starts an empty project without looking for a file or a
// template at the path. The path is only remembered as the name for Save.
CTMProjectFile::CTMProjectFile(NewProjectTag, const char* path, bool loadAttributes, bool showMessages)
    : m_showMessages(showMessages) {
  if (TM_ContextCreate(&m_context) != TM_OK || !m_context) {
    m_lastResult = TM_ERR_ARGUMENT;
    m_error = "Could not create a context handle to open a TM project file";
    if (showMessages) Message(m_error);
    return;
  }
  m_path = path ? std::string(path) : std::string();
  Call(TM_NewProject(m_context, m_path, &m_lockStatus));
  m_isNew = true;
  FinishOpening(loadAttributes, false);
}

// Common end of both constructors. The definitions must be loaded before CheckRecords and
// UpdateRadiusPoints, which return at once without them. After a failed opening it stops early and
// leaves m_lastResult for the caller to read.
void CTMProjectFile::FinishOpening(bool loadAttributes, bool newProjectLayer) {
  const bool showMessages = m_showMessages;
  // A lock held by the local user is not reported. Any other lock is, even when the project itself
  // was opened.
  if (showMessages && (m_lastResult != 0 || (m_lockStatus != TM_LOCK_NONE && m_lockStatus != TM_LOCK_LOCAL_USER)))
    Message(Format("Could not open project file %s\n\nLock Status: %s\n\n(Check also maximum objects setting, if status (%d) is not zero)",
                   m_path.c_str(), GetLockText().c_str(), m_lastResult) +
            (m_error.empty() ? std::string() : "\n\n" + m_error));
  if (m_lastResult != TM_OK) return;

  // The callbacks are shared by the whole process, so the project opened last decides through
  // g_drawingContext how points are marked.
  P3RegisterCallbacksGraphic(&DrawPen, &DrawMoveTo, &DrawLineTo, &DrawPointMark, nullptr);
  g_drawingContext = m_context;
  if (loadAttributes) LoadAttributeDefinitions();
  m_view = 0;
  m_newLayerColours = {14, 14};
  if (m_isNew) {
    if (newProjectLayer) GetOrCreateLayer("SURVEYLINES");
    SetUnits(1.0);
  }
  const int layers = NumLayers();
  m_currentLayer = std::clamp(0, 0, std::max(0, layers - 1));
  TM_SetCurrentLayer(m_context, m_currentLayer);
  m_selectedRecord = -1;
  CheckRecords();
  UpdateRadiusPoints();
  // The repairs above may have changed records; clearing the flag keeps mere opening from counting
  // as a change. It has to come after them.
  TM_SetDirtyFlag(m_context, 0);
  m_lastResult = TM_OK;
}

// Does not call Save, so changes have to be saved beforehand. The global context is cleared only
// when it is this one; otherwise DrawPointMark would go on using a destroyed context, or another
// open project would lose its setting.
CTMProjectFile::~CTMProjectFile() {
  if (!m_context) return;
  if (g_drawingContext == m_context) g_drawingContext = nullptr;
  TM_CloseProject(m_context);
  TM_ContextDestroy(m_context);
}

// Success does not clear m_error, so its text may stem from an earlier failure and means something
// only beside a failing m_lastResult.
int CTMProjectFile::Call(int result) {
  m_lastResult = result;
  if (result != TM_OK) m_error = TM_GetLastError(m_context);
  return result;
}

void CTMProjectFile::Message(const std::string& text, bool error) {
  m_message = text;
  Vyk::Ui::Message(text, "Melvo", error ? Vyk::Ui::MessageKind::Error : Vyk::Ui::MessageKind::Warning);
}

std::string CTMProjectFile::LockText(int status) {
  switch (status) {
    case 1: return "Not locked";
    case 2: return "Lock file cannot be opened";
    case 3: return "Locked by local user";
    case 4: return "Locked by another user";
    case 5: return "Temporarily locked for reading by another process";
    case 6: return "Temporarily locked for writing by another process";
    default: return "No lock status information available";
  }
}

// Returns true when no lock file exists or the stale one was removed, false when a lock is still
// in place. A read lock belonging to this process is removed as well.
bool CTMProjectFile::ClearStaleReadLock() {
  const std::string lock = TM_LockPath(m_path);
  const sTMLockFile info = TM_ReadLockFile(lock);
  if (!info.exists) return true;
  // Only a reader's lock whose process is gone is stale; a live reader keeps its lock.
  if (info.kind != "Locked for Read" || (info.live && !info.ours)) return false;
  std::error_code ec;
  return fs::remove(lock, ec) && !ec;
}

void CTMProjectFile::LoadAttributeDefinitions() {
  m_attributesLoaded = false;
  m_attributeError.clear();
  // -1 marks a definition that is not there; the attribute methods test for it before they use an
  // index.
  m_defs.fill(-1);
  const std::string path = Vyk::DataDirectory() + "/LineDatabaseManager.adf";
  std::error_code ec;
  // Shown only when the caller asked for messages; a silent caller finds the reason in
  // AttributeError().
  if (!fs::is_regular_file(path, ec)) {
    m_attributeError = Format(
        "Could not find attribute definition file %s\nThis file should be located in the Ulmet program folder", path.c_str());
    if (m_showMessages) Message(m_attributeError);
    return;
  }
  if (TM_LoadAttribDefFile(m_context, path) != TM_OK) {
    m_attributeError = TM_GetLastError(m_context);
    if (m_showMessages) Message(m_attributeError);
    return;
  }
  int count = 0;
  TM_GetNumAttribDefs(m_context, &count);
  for (int i = 0; i < count; ++i) {
    std::string name;
    if (TM_AttribIndexName(m_context, i, name) != TM_OK) continue;
    // The first definition of a name wins; later ones with the same name are passed over.
    for (int k = 0; k < 6; ++k)
      if (name == kDefinitionNames[k] && m_defs[static_cast<std::size_t>(k)] < 0) m_defs[static_cast<std::size_t>(k)] = i;
  }
  // One complete pair is enough to turn attributes on, so each method must still check its own
  // index. With only "Comments" and "HyperLink" defined, texts work while PutSurveyAttributes
  // returns false.
  const bool plain = m_defs[kPoint] >= 0 && m_defs[kLine] >= 0;
  const bool tml = m_defs[kPointTml] >= 0 && m_defs[kLineTml] >= 0;
  const bool texts = m_defs[kComments] >= 0 && m_defs[kHyperLink] >= 0;
  m_attributesLoaded = plain || tml || texts;
}

// A null path writes to the project's present path. A given path replaces m_path at once and stays
// even when the write fails.
bool CTMProjectFile::Save(const char* path, int writeFlag, bool showMessages) {
  if (!m_context) return false;
  if (path) m_path = path;
  const std::string tail = Lower(m_path.size() >= 4 ? m_path.substr(m_path.size() - 4) : m_path);
  // The ending is added, not exchanged: "a.dxf" is written as "a.dxf.pro". The comparison ignores
  // case, so "A.PRO" stays as it is.
  if (tail != ".pro" && tail != ".~pr") m_path += ".pro";
  CheckRecords();
  TM_SetAppVersion(m_context, 5, 700);
  // A lock that cannot be cleared stops the save before anything is written. Only m_error is set,
  // so m_lastResult does not show this failure; the return value does.
  if (!ClearStaleReadLock()) {
    m_error = m_path + ": the project is locked (" + TM_LockPath(m_path) + ")";
    return false;
  }
  Call(TM_WriteProject(m_context, writeFlag, m_path, &m_lockStatus));
  if (showMessages && (m_lastResult != 0 || m_lockStatus != TM_LOCK_NONE))
    Message(Format("Could not write project file %s\nLock Status: %s", m_path.c_str(), GetLockText().c_str()) +
            (m_error.empty() ? std::string() : "\n\n" + m_error));
  return m_lastResult == TM_OK;
}

// Reads all twelve values first, so that the ten not changed here are written back as they were.
void CTMProjectFile::SetUnits(double factor) {
  double values[12] = {};
  if (Call(TM_GetUnitSettings(m_context, values)) != TM_OK) return;
  values[0] = factor;
  // The unit letter is stored as its character code in a double: 'M' for a factor of 1.0, 'E' for
  // any other.
  values[1] = factor == 1.0 ? 'M' : 'E';
  Call(TM_SetUnitSettings(m_context, values));
}

// --- layers ---------------------------------------------------------------------------------------

int CTMProjectFile::NumLayers() {
  int count = 0;
  return Call(TM_NumLayers(m_context, &count)) == TM_OK ? count : 0;
}

// A negative index means the current layer. On failure the name is empty and m_lastResult tells
// why.
std::string CTMProjectFile::GetLayerName(int index) {
  std::string name;
  Call(TM_GetLayerName(m_context, index < 0 ? m_currentLayer : index, name));
  return name;
}

// Names are compared without regard to case and the first match is returned, or -1.
int CTMProjectFile::FindLayer(const std::string& name) {
  const int count = NumLayers();
  const std::string wanted = Lower(name);
  for (int i = 0; i < count; ++i)
    if (Lower(GetLayerName(i)) == wanted) return i;
  return -1;
}

// The name is cut to 16 bytes before the search; otherwise a long name would not match the layer
// made from it earlier and would ask for another one on each call. Names alike in their first 16
// bytes therefore share a layer: "PROFILLINIEN_2000" and "PROFILLINIEN_2001" both become
// "PROFILLINIEN_200". The layer found or made also becomes the current one, which later calls with
// a negative layer will use.
int CTMProjectFile::GetOrCreateLayer(const std::string& name) {
  const std::string cut = CutUtf8(name, 16);
  int index = FindLayer(cut);
  if (index < 0 && Call(TM_NewLayer(m_context, m_newLayerColours[0], m_newLayerColours[1], 0, 1, 0, 0, cut, &index)) != TM_OK)
    return -1;
  m_currentLayer = index;
  TM_SetCurrentLayer(m_context, index);
  return index;
}

// info.index is the input and must be set by the caller; the other fields are filled from it.
bool CTMProjectFile::GetLayerInfo(TMLayerInfo& info) {
  sTMLayerInfo layer;
  if (Call(TM_GetLayerInfo(m_context, info.index, layer)) != TM_OK) return false;
  info.name = GetLayerName(info.index);
  info.colour = layer.colour;
  info.lineStyle = layer.lineStyle;
  info.visible = layer.visible == 1;
  info.locked = layer.locked == 1;
  int isolated = -1;
  TM_GetLayerIsolate(m_context, &isolated);
  info.isolated = isolated == info.index;
  info.current = m_currentLayer == info.index;
  int count = 0;
  // Objects are counted by selecting them through the layer's name, with the same mask that
  // CountOnLayer uses for a kind it does not list.
  TM_SelectByLayer(m_context, info.name, 1983, 0, 3, 0);
  TM_SelectFlagCount(m_context, &count);
  info.objectCount = count;
  info.hasDtm = HasDtm(info.index);
  // GetLayerName records its own result, so success is set again here.
  m_lastResult = TM_OK;
  return true;
}

// The layer is read first so that settings without a parameter, such as the second colour and the
// terrain link, survive. The steps are not undone when a later one fails. A false isolate leaves
// an existing isolation as it is.
bool CTMProjectFile::SetLayerInfo(int index, int colour, int lineStyle, bool visible, bool locked, bool isolate,
                                  bool makeCurrent) {
  sTMLayerInfo layer;
  if (Call(TM_GetLayerInfo(m_context, index, layer)) != TM_OK) return false;
  layer.colour = colour;
  layer.lineStyle = lineStyle;
  layer.visible = visible ? 1 : 0;
  layer.locked = locked ? 1 : 0;
  if (Call(TM_SetLayerInfo(m_context, index, layer)) != TM_OK) return false;
  if (isolate && Call(TM_SetLayerIsolate(m_context, 1, index)) != TM_OK) return false;
  if (makeCurrent) {
    if (Call(TM_SetCurrentLayer(m_context, index)) != TM_OK) return false;
    // Read back from the context, so that m_currentLayer follows what the toolkit really uses.
    TM_GetCurrentLayer(m_context, &m_currentLayer);
  }
  return true;
}

bool CTMProjectFile::RenameLayer(int index, const std::string& name) {
  return Call(TM_SetLayerName(m_context, index, CutUtf8(name, 16))) == TM_OK;
}

// A negative colour2 gives both colours the same value.
bool CTMProjectFile::SetLayerColor(int index, int colour, int colour2) {
  sTMLayerInfo layer;
  if (Call(TM_GetLayerInfo(m_context, index, layer)) != TM_OK) return false;
  layer.colour = colour;
  layer.colour2 = colour2 < 0 ? colour : colour2;
  return Call(TM_SetLayerInfo(m_context, index, layer)) == TM_OK;
}

// Switching on also sets the third link setting, which belongs to the whole project; switching off
// leaves it, since other layers may use it. A later SetLinkSettings with a false flag clears that
// setting again.
bool CTMProjectFile::SetLayerDtmLink(int index, bool on) {
  sTMLayerInfo layer;
  if (Call(TM_GetLayerInfo(m_context, index, layer)) != TM_OK) return false;
  layer.dtm = on ? 1 : 0;
  if (Call(TM_SetLayerInfo(m_context, index, layer)) != TM_OK) return false;
  if (on) {
    double link[4] = {};
    if (Call(TM_GetLinkSettings(m_context, link)) != TM_OK) return false;
    link[2] = 1.0;
    return Call(TM_SetLinkSettings(m_context, link)) == TM_OK;
  }
  return true;
}

// Kinds 1 and 2 share a mask and so give the same count; a kind not listed uses the broad mask
// 1983.
int CTMProjectFile::CountOnLayer(const std::string& name, int kind) {
  int mask = 1983;
  switch (kind) {
    case 0: mask = 2; break;
    case 1:
    case 2: mask = 8; break;
    case 3: mask = 32; break;
    case 4: mask = 16; break;
    case 5: mask = 256; break;
    default: break;
  }
  int count = 0;
  Call(TM_SelectByLayer(m_context, name, mask, 0, 3, 0));
  Call(TM_SelectFlagCount(m_context, &count));
  return count;
}

int CTMProjectFile::GetObjectCount() {
  int count = 0;
  return Call(TM_GetObjectCount(m_context, &count)) == TM_OK ? count : 0;
}

// --- records --------------------------------------------------------------------------------------

std::string CTMProjectFile::TypeName(int type) {
  switch (type) {
    case 1: return "POINT";
    case 3: return "PLINE";
    case 4: return "TEXT";
    case 5: return "SET";
    case 7: return "TABLE";
    case 8: return "ATTRIBUTE";
    case 10: return "BLOCK";
    default: return Format("Undefined Type (%d)", type);
  }
}

std::string CTMProjectFile::KindName(int kind) {
  switch (kind) {
    case 0: return "Point";
    case 1: return "Line";
    case 2: return "Route";
    default: return Format("Undefined Type (%d)", kind);
  }
}

// Gives an empty string both for an empty field and for one that cannot be read. Call is bypassed
// so that a record without the text does not count as an error. strnlen covers a field that fills
// all 256 bytes without a terminator.
std::string CTMProjectFile::Texts(int record, int def, const char* field) {
  if (!m_attributesLoaded || def < 0) return {};
  char buffer[256] = {};
  if (TM_GetAttribField(m_context, record, def, field, buffer, 256) != TM_OK) return {};
  return std::string(buffer, strnlen(buffer, 256));
}

// Text is cut to 255 bytes so that the last byte stays zero. The whole buffer is written, which
// clears the rest of a longer earlier text.
bool CTMProjectFile::PutText(int record, int def, const char* field, const std::string& text) {
  if (!m_attributesLoaded || def < 0) return false;
  char buffer[256] = {};
  const std::string cut = CutUtf8(text, 255);
  std::memcpy(buffer, cut.data(), cut.size());
  return Call(TM_PutAttribField(m_context, record, def, field, buffer, 256)) == TM_OK;
}

// A text record's own text stands in for its name, cut to 80 bytes; SetRecordInfo writes it back
// to the same place.
bool CTMProjectFile::GetRecordInfo(int record, TMRecordInfo& info) {
  sTMRecInfo r;
  if (Call(TM_GetRecInfo(m_context, record, r)) != TM_OK) return false;
  info.record = record;
  info.type = r.type;
  info.layer = r.layer;
  info.colour = r.colour;
  std::copy(r.values, r.values + 4, info.values);
  info.status = r.status;
  info.itemCount = r.itemCount;
  if (r.type == TM_TEXT) {
    // SetRecordInfo puts info.name back as the record's text, so a longer text read here and then
    // written back is shortened to these 80 bytes.
    sTMText text;
    Call(TM_GetTextRec(m_context, record, text));
    info.name = CutUtf8(text.text, 80);
  } else {
    info.name = GetRecordName(record);
  }
  info.hyperlink = Texts(record, m_defs[kHyperLink], "hyperlink");
  info.comment = Texts(record, m_defs[kComments], "comment1");
  m_lastResult = TM_OK;
  return true;
}

bool CTMProjectFile::SetRecordInfo(int record, const TMRecordInfo& info) {
  sTMRecInfo r;
  if (Call(TM_GetRecInfo(m_context, record, r)) != TM_OK) return false;
  if (r.type == TM_TEXT) {
    sTMText text;
    if (Call(TM_GetTextRec(m_context, record, text)) != TM_OK) return false;
    text.text = info.name;
    if (Call(TM_ModifyTextRec(m_context, record, text)) != TM_OK) return false;
  } else if (!SetRecordName(record, info.name)) {
    return false;
  }
  // The second-last argument picks what is changed: 1 the colour, 1024 the layer, 128 the status
  // bit of that value.
  if (Call(TM_SetRecInfo(m_context, record, 1, info.colour)) != TM_OK) return false;
  if (Call(TM_SetRecInfo(m_context, record, 1024, info.layer)) != TM_OK) return false;
  if (Call(TM_SetRecInfo(m_context, record, 128, (info.status & 128u) ? 1 : 0)) != TM_OK) return false;
  // The results of both texts are ignored, because a project without these definitions can still
  // have its name, colour and layer set. m_lastResult is reset below for the same reason.
  PutText(record, m_defs[kHyperLink], "hyperlink", info.hyperlink);
  PutText(record, m_defs[kComments], "comment1", info.comment);
  m_lastResult = TM_OK;
  return true;
}

std::string CTMProjectFile::GetRecordName(int record) {
  std::string name;
  Call(TM_GetRecName(m_context, record, name));
  return name;
}

bool CTMProjectFile::SetRecordName(int record, const std::string& name) {
  return Call(TM_PutRecName(m_context, record, CutUtf8(name, 80))) == TM_OK;
}

// --- attributes -----------------------------------------------------------------------------------

bool CTMProjectFile::GetSurveyAttributes(int record, sTMSurveyAttributes& a) {
  // Reset first, so that on a false return the caller holds defaults and not values of an earlier
  // point.
  a = sTMSurveyAttributes();
  if (!m_attributesLoaded) return false;
  const int tml = m_defs[kPointTml];
  if (tml >= 0) {
    uint8_t probe[8];
    // Reading one field shows whether this record carries "PointTML" at all. If not, the packed
    // "Point" block is tried next.
    if (TM_GetAttribField(m_context, record, tml, "kp", probe, 8) == TM_OK) {
      TM_GetAttribField(m_context, record, tml, "kp", &a.kp, 8);
      TM_GetAttribField(m_context, record, tml, "radius1", &a.radius1, 8);
      TM_GetAttribField(m_context, record, tml, "radius2", &a.radius2, 8);
      TM_GetAttribField(m_context, record, tml, "setrec", &a.setrec, 4);
      TM_GetAttribField(m_context, record, tml, "attr1", &a.attr1, 8);
      TM_GetAttribField(m_context, record, tml, "attr2", &a.attr2, 8);
      return true;
    }
  }
  if (m_defs[kPoint] >= 0) {
    uint8_t buffer[48] = {};
    if (TM_GetAttrib(m_context, record, m_defs[kPoint], buffer, 48) == TM_OK) {
      a.Read(buffer);
      return true;
    }
  }
  return false;
}

// Writes to one form only, "PointTML" when it is defined and the packed block otherwise.
// GetSurveyAttributes asks in the same order, so it finds what was written here even if an older
// packed block is still on the record.
bool CTMProjectFile::PutSurveyAttributes(int record, const sTMSurveyAttributes& a) {
  if (!m_attributesLoaded) return false;
  const int tml = m_defs[kPointTml];
  if (tml >= 0) {
    // The chain stops at the first failure; fields written before it stay written.
    return Call(TM_PutAttribField(m_context, record, tml, "kp", &a.kp, 8)) == TM_OK &&
           Call(TM_PutAttribField(m_context, record, tml, "radius1", &a.radius1, 8)) == TM_OK &&
           Call(TM_PutAttribField(m_context, record, tml, "radius2", &a.radius2, 8)) == TM_OK &&
           Call(TM_PutAttribField(m_context, record, tml, "setrec", &a.setrec, 4)) == TM_OK &&
           Call(TM_PutAttribField(m_context, record, tml, "attr1", &a.attr1, 8)) == TM_OK &&
           Call(TM_PutAttribField(m_context, record, tml, "attr2", &a.attr2, 8)) == TM_OK;
  }
  if (m_defs[kPoint] < 0) return false;
  uint8_t buffer[48] = {};
  a.Write(buffer);
  return Call(TM_PutAttrib(m_context, record, m_defs[kPoint], buffer, 48)) == TM_OK;
}

// scaled is worked out from the factor in either form, whatever the packed block holds. A factor
// of 0, 1 or -1 (within 1e-6) gives 0, and 1.25 gives 1; the sign only tells the direction in
// which kp runs.
bool CTMProjectFile::GetLineAttributes(int set, sTMLineAttributes& a) {
  a = sTMLineAttributes();
  if (!m_attributesLoaded) return false;
  bool found = false;
  const int tml = m_defs[kLineTml];
  if (tml >= 0 && TM_GetAttribField(m_context, set, tml, "kpscalefactor", &a.kpscalefactor, 8) == TM_OK) {
    TM_GetAttribField(m_context, set, tml, "radiuspoints", &a.radiuspoints, 4);
    found = true;
  } else if (m_defs[kLine] >= 0) {
    uint8_t buffer[24] = {};
    if (TM_GetAttrib(m_context, set, m_defs[kLine], buffer, 24) == TM_OK) {
      a.Read(buffer);
      found = true;
    }
  }
  const double f = a.kpscalefactor;
  a.scaled = f != 0.0 && std::fabs(std::fabs(f) - 1.0) > 1e-6 ? 1 : 0;
  return found;
}

bool CTMProjectFile::PutLineAttributes(int set, const sTMLineAttributes& a) {
  if (!m_attributesLoaded) return false;
  const int tml = m_defs[kLineTml];
  if (tml >= 0)
    return Call(TM_PutAttribField(m_context, set, tml, "kpscalefactor", &a.kpscalefactor, 8)) == TM_OK &&
           Call(TM_PutAttribField(m_context, set, tml, "radiuspoints", &a.radiuspoints, 4)) == TM_OK;
  if (m_defs[kLine] < 0) return false;
  // Only the packed form stores scaled, so it is brought into line with the factor in a copy.
  // "LineTML" needs no such step because GetLineAttributes derives it.
  sTMLineAttributes copy = a;
  const double f = a.kpscalefactor;
  copy.scaled = f != 0.0 && std::fabs(std::fabs(f) - 1.0) > 1e-6 ? 1 : 0;
  uint8_t buffer[24] = {};
  copy.Write(buffer);
  return Call(TM_PutAttrib(m_context, set, m_defs[kLine], buffer, 24)) == TM_OK;
}

// --- points ---------------------------------------------------------------------------------------

bool CTMProjectFile::GetPoint(int record, TMPointValue& value) {
  int number = 0;
  if (Call(TM_PtRec2PtNum(m_context, record, &number)) != TM_OK) return false;
  if (Call(TM_GetPtXyz(m_context, number, &value.x, &value.y, &value.z)) != TM_OK) return false;
  value.record = record;
  GetSurveyAttributes(record, value.attributes);
  value.set = value.attributes.setrec;
  m_lastResult = TM_OK;
  return true;
}

// The return value speaks for the coordinates only; attributes that cannot be stored do not make
// it false.
bool CTMProjectFile::PutPoint(int record, const TMPointValue& value) {
  int number = 0;
  if (Call(TM_PtRec2PtNum(m_context, record, &number)) != TM_OK) return false;
  if (Call(TM_PutPtXyz(m_context, number, value.x, value.y, value.z)) != TM_OK) return false;
  PutSurveyAttributes(record, value.attributes);
  return true;
}

// Only a failure to create the point gives -1. Name, colour, texts and attributes are added as far
// as they can be, and a negative layer means the current one.
int CTMProjectFile::NewPoint(const TMRecordInfo& info, const TMPointValue& value) {
  const int layer = info.layer < 0 ? m_currentLayer : info.layer;
  int record = -1;
  if (Call(TM_NewPtRec(m_context, value.x, value.y, value.z, layer, m_view, 0, &record)) != TM_OK) return -1;
  if (!info.name.empty()) SetRecordName(record, info.name);
  TM_SetRecInfo(m_context, record, 1, info.colour);
  PutText(record, m_defs[kHyperLink], "hyperlink", info.hyperlink);
  PutText(record, m_defs[kComments], "comment1", info.comment);
  PutSurveyAttributes(record, value.attributes);
  m_lastResult = TM_OK;
  return record;
}

// A set lists an arc's centre by its negated point number, hence std::abs. Call is bypassed, so
// callers set m_lastResult themselves when the point is not found.
bool CTMProjectFile::PointOf(int number, int& record) {
  return TM_PtNum2PtRec(m_context, std::abs(number), &record) == TM_OK;
}

// --- survey lines ---------------------------------------------------------------------------------

void CTMProjectFile::DeleteRecords(std::vector<int> records) {
  if (!records.empty()) TM_DeleteRecs(m_context, records.data(), static_cast<int>(records.size()));
}

int CTMProjectFile::NewSurveyLine(const double* x, const double* y, const double* z, int count, const std::string& name,
                                  int layer, int layerColour) {
  // Points are made in batches of ten, since the label and number arrays are sized for that: 23
  // points go in as 10, 10 and 3. The first batch creates the set and the others are added to it.
  if (count < 1) return -1;
  if (layer < 0) layer = m_currentLayer;
  sTMLayerInfo oldLayer;
  // The layer carries layerColour only while the records are made. Its old settings are put back
  // afterwards on success and failure alike. A negative colour leaves the layer alone.
  const bool recolour = layerColour >= 0 && TM_GetLayerInfo(m_context, layer, oldLayer) == TM_OK;
  if (recolour) {
    sTMLayerInfo coloured = oldLayer;
    coloured.colour = coloured.colour2 = layerColour;
    TM_SetLayerInfo(m_context, layer, coloured);
  }
  int first = 0;
  int set = -1;
  bool ok = Call(TM_FirstAvailablePt(m_context, &first)) == TM_OK;
  std::vector<int> made;  // records made, deleted again when a batch fails
  for (int start = 0; ok && start < count; start += 10) {
    const int n = std::min(10, count - start);
    std::vector<std::string> labels;
    // Labels run on from the first free point number: with first = 101, the fourth point of the
    // second batch gets 101 + 10 + 3 = "114". Adding in 64 bits keeps a large number from
    // overflowing.
    for (int i = 0; i < n; ++i) labels.push_back(std::to_string(static_cast<int64_t>(first) + start + i));
    int numbers[10] = {};
    if (Call(TM_PutPtArray(m_context, x + start, y + start, z + start, labels, n, layer, m_view, numbers)) != TM_OK) {
      ok = false;
      break;
    }
    std::vector<int> records(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      TM_PtNum2PtRec(m_context, numbers[i], &records[static_cast<std::size_t>(i)]);
      made.push_back(records[static_cast<std::size_t>(i)]);
    }
    if (start == 0) {
      if (Call(TM_NewSetRec(m_context, layer, m_view, n, numbers, &set)) != TM_OK) {
        ok = false;
        break;
      }
      made.push_back(set);
    } else {
      for (int i = 0; i < n && ok; ++i) ok = Call(TM_SetAddPt(m_context, 0, set, 100000, numbers[i])) == TM_OK;
    }
    if (ok && m_attributesLoaded) {
      sTMSurveyAttributes a;
      // Ties each point to its set. CheckRecords uses this link to delete the points of a set that
      // is gone.
      a.setrec = set;
      for (int r : records) PutSurveyAttributes(r, a);
    }
  }
  if (recolour) TM_SetLayerInfo(m_context, layer, oldLayer);
  if (!ok) {
    // Nothing half made stays behind: the points and the set go again.
    const int result = m_lastResult;
    const std::string error = m_error;
    // The result and text saved above are restored afterwards, so that the caller sees why the
    // line failed and not what came of the cleaning up.
    DeleteRecords(made);
    // Makes sure that a line which could not be made does not leave an OK result.
    m_lastResult = result != TM_OK ? result : TM_ERR_ARGUMENT;
    m_error = error;
    return -1;
  }
  if (!name.empty()) SetRecordName(set, name);
  m_lastResult = TM_OK;
  return set;
}

// Gives 0 for a record that is not a set, so callers that test an index against the count reject
// it. Arc centres are counted too.
int CTMProjectFile::GetSetPointCount(int set) {
  sTMRecInfo info;
  if (Call(TM_GetRecInfo(m_context, set, info)) != TM_OK || info.type != TM_SET) return 0;
  return info.itemCount;
}

int CTMProjectFile::GetSetPointNumber(int set, int index) {
  int number = 0;
  return Call(TM_GetSetPoint(m_context, set, index, &number)) == TM_OK ? number : -1;
}

// Only tells the user; the set is deleted by CheckRecords, while the point methods just return
// false.
void CTMProjectFile::ReportCorruptSet(int set, int index, int count) {
  sTMRecInfo info;
  std::string layer;
  if (TM_GetRecInfo(m_context, set, info) == TM_OK) TM_GetLayerName(m_context, info.layer, layer);
  Message(Format("Corrupted SET record (%d) on layer %s detected\nCan not find POINT (Cp %d/%d)\nSET will be removed", set,
                 layer.c_str(), index, count));
}

// The index counts from 1 and includes arc centres; callers that want points on the line must skip
// those with radiusPoint set.
bool CTMProjectFile::GetSetPoint(int set, TMPointValue& value, int index) {
  const int count = GetSetPointCount(set);
  if (index < 1 || index > count) return false;
  int number = 0;
  if (Call(TM_GetSetPoint(m_context, set, index, &number)) != TM_OK) return false;
  int record = 0;
  if (!PointOf(number, record)) {
    ReportCorruptSet(set, index, count);
    m_lastResult = TM_ERR_NOT_FOUND;
    return false;
  }
  if (!GetPoint(record, value)) return false;
  // The sign is found only in the set's list, not in the point record, so it has to be carried
  // over here.
  value.radiusPoint = number < 0;
  return true;
}

// Changes the point record that the set refers to; the set's own list stays as it is. Coordinates
// and all attributes are written, so callers usually read the point first and change what they
// need.
bool CTMProjectFile::PutSetPoint(int set, const TMPointValue& value, int index) {
  const int count = GetSetPointCount(set);
  if (index < 1 || index > count) return false;
  int number = 0;
  if (Call(TM_GetSetPoint(m_context, set, index, &number)) != TM_OK) return false;
  int record = 0;
  if (!PointOf(number, record)) {
    ReportCorruptSet(set, index, count);
    m_lastResult = TM_ERR_NOT_FOUND;
    return false;
  }
  return PutPoint(record, value);
}

bool CTMProjectFile::AppendSetPoint(int set, const TMPointValue& value, const TMLayerInfo& layer) {
  const int count = GetSetPointCount(set);
  // Lines are extended, not started, here: a set with fewer than two points, or a record that is
  // not a set, is refused.
  if (count < 2) return false;
  sTMRecInfo info;
  TM_GetRecInfo(m_context, set, info);
  int record = 0, number = 0;
  if (Call(TM_NewPtRec(m_context, value.x, value.y, value.z, layer.index >= 0 ? layer.index : info.layer, m_view, 0, &record)) != TM_OK)
    return false;
  sTMSurveyAttributes a = value.attributes;
  // The caller's setrec is replaced, since CheckRecords expects each point to name the set that
  // lists it.
  a.setrec = set;
  PutSurveyAttributes(record, a);
  TM_PtRec2PtNum(m_context, record, &number);
  if (Call(TM_SetAddPt(m_context, 0, set, count + 1, number)) != TM_OK) {
    // A point that could not join the set is deleted again, so that it does not stay behind alone.
    DeleteRecords({record});
    return false;
  }
  return true;
}

// Of the values in v, 1 to 3 are the start and 4 to 6 the end, 7 and 8 their kp, 9 the radius, and
// 10 and 11 the attributes of the start point; 0, 12 and 13 are not read.
int CTMProjectFile::NewTwoPointLine(TMRecordInfo& info, const std::array<double, 14>& v) {
  const double x[2] = {v[1], v[4]}, y[2] = {v[2], v[5]}, z[2] = {v[3], v[6]};
  const int set = NewSurveyLine(x, y, z, 2, info.name, info.layer, info.colour);
  if (set < 0) return -1;
  TM_SetRecInfo(m_context, set, 1, info.colour);
  info.record = set;
  TMPointValue p;
  if (GetSetPoint(set, p, 1)) {
    p.attributes.kp = v[7];
    // The radius must be stored before ScaleKp runs, because the length along an arc is worked out
    // from the start point's radius1.
    p.attributes.radius1 = v[9];
    p.attributes.attr1 = v[10];
    p.attributes.attr2 = v[11];
    PutSetPoint(set, p, 1);
  }
  if (GetSetPoint(set, p, 2)) {
    p.attributes.kp = v[8];
    PutSetPoint(set, p, 2);
  }
  ScaleKp(set, v[7], v[8], -1, -1, false);
  return set;
}

bool CTMProjectFile::CloseSurveyLine(int set) {
  for (;;) {
    const int count = GetSetPointCount(set);
    if (count <= 1) break;
    TMPointValue first, last;
    if (!GetSetPoint(set, first, 1) || !GetSetPoint(set, last, count)) break;
    if (std::fabs(last.x - first.x) > 0.01 || std::fabs(last.y - first.y) > 0.01 || std::fabs(last.z - first.z) > 0.01) break;
    if (Call(TM_SetRemovePt(m_context, set, count)) != TM_OK) return false;
  }
  return Call(TM_CloseRec(m_context, set)) == TM_OK;
}

bool CTMProjectFile::ComputeKp(int set, double startKp, int first, int last, bool threeD) {
  sTMRecInfo info;
  if (Call(TM_GetRecInfo(m_context, set, info)) != TM_OK || info.type != TM_SET) return false;
  const int count = info.itemCount;
  // -1 stands for the first or the last point of the line, each on its own.
  if (first == -1) first = 1;
  if (last == -1) last = count;
  // A single point has no length to add up, so nothing is written.
  if (first == last) return true;
  if (first < 1 || last > count || first > last) return false;
  TMPointValue previous;
  bool havePrevious = false;
  double kp = startKp;
  for (int i = first; i <= last; ++i) {
    TMPointValue p;
    if (!GetSetPoint(set, p, i)) return false;
    if (p.radiusPoint) continue;  // an arc's centre lies off the line
    if (havePrevious) {
      double d = 0.0;
      TM_Inverse(previous.x, previous.y, p.x, p.y, &d, nullptr);
      const double r = previous.attributes.radius1;
      // The radius belongs to the point at which the arc starts, and the chord d becomes the arc
      // length 2r·asin(d / 2r): a radius of 100 and a chord of 100 give 200·asin(0.5) = 104.72.
      // When the chord is longer than the diameter no such arc exists, and the straight distance
      // stays.
      if (r != 0.0 && std::fabs(d / (2.0 * r)) <= 1.0) d = 2.0 * std::fabs(r) * std::asin(d / (2.0 * std::fabs(r)));
      if (threeD) d = std::sqrt(d * d + (p.z - previous.z) * (p.z - previous.z));
      // kp counts thousands of coordinate units, so 104.72 adds 0.10472.
      kp += d * 0.001;
    }
    p.attributes.kp = kp;
    if (!PutSetPoint(set, p, i)) return false;
    previous = p;
    havePrevious = true;
  }
  sTMLineAttributes line;
  GetLineAttributes(set, line);
  // A line without length gets 0, which CheckRecords takes as kp not yet computed; otherwise 1.0
  // marks true, unstretched lengths.
  line.kpscalefactor = kp == startKp ? 0.0 : 1.0;
  PutLineAttributes(set, line);
  m_lastResult = TM_OK;
  return true;
}

bool CTMProjectFile::ScaleKp(int set, double startKp, double endKp, int first, int last, bool threeD) {
  // Starts from true lengths counted from 0 so that the result does not depend on an earlier
  // scaling.
  if (!ComputeKp(set, 0.0, first, last, threeD)) return false;
  const int count = GetSetPointCount(set);
  if (first == -1) first = 1;
  if (last == -1) last = count;
  // Must end up holding the last point on the line; arc centres at the end are stepped over
  // because ComputeKp gives them no kp.
  TMPointValue end;
  int lastPoint = last;
  while (lastPoint >= first && GetSetPoint(set, end, lastPoint) && end.radiusPoint) --lastPoint;
  if (lastPoint < first) return false;
  const double k = end.attributes.kp;
  if (k == 0.0) return true;
  // Stretches the true length to the wanted range. A length of 2 between kp 10 and 14 gives f = 2,
  // so the ends become 0·2 + 10 = 10 and 2·2 + 10 = 14. A falling range gives a negative factor.
  double f = (endKp - startKp) / k;
  // Equal kp values other than 0 mean that only the start is known, so the line keeps its true
  // length: 5 and 5 on a length of 2 runs from 5 to 7.
  if (f == 0.0 && startKp != 0.0) f = 1.0;
  for (int i = first; i <= last; ++i) {
    TMPointValue p;
    if (!GetSetPoint(set, p, i)) return false;
    if (p.radiusPoint) continue;
    p.attributes.kp = p.attributes.kp * f + startKp;
    PutSetPoint(set, p, i);
  }
  sTMLineAttributes line;
  GetLineAttributes(set, line);
  line.kpscalefactor = f;
  PutLineAttributes(set, line);
  return true;
}

int CTMProjectFile::RemoveSmallSections(int set, double minimum, int first, int last) {
  const int count = GetSetPointCount(set);
  // If either end is -1 the whole line is taken, unlike ComputeKp, which treats the two
  // separately.
  if (first == -1 || last == -1) first = 1, last = count;
  if (first < 1 || last > count || first >= last) return 0;
  std::vector<int> remove;
  TMPointValue kept;
  bool haveKept = false;
  for (int i = first; i <= last; ++i) {
    TMPointValue p;
    if (!GetSetPoint(set, p, i)) return 0;
    if (p.radiusPoint) continue;
    // Measured from the last point kept, not from the neighbour, so a row of close points is
    // thinned and not removed whole. With a minimum of 1 and points at 0, 0.6, 1.2 and 1.8, those
    // at 0.6 and 1.8 go.
    if (haveKept && std::sqrt((p.x - kept.x) * (p.x - kept.x) + (p.y - kept.y) * (p.y - kept.y) +
                              (p.z - kept.z) * (p.z - kept.z)) <= minimum) {
      remove.push_back(i);
      continue;
    }
    kept = p;
    haveKept = true;
  }
  // Removed from the end backwards, because each removal would shift the positions after it.
  for (auto it = remove.rbegin(); it != remove.rend(); ++it) TM_SetRemovePt(m_context, set, *it);
  return static_cast<int>(remove.size());
}

// Gives one segment for each pair of neighbouring points, numbered by its start point's place in
// the record. An unreadable point empties the whole result instead of leaving a gap. A record that
// is neither a set nor a polyline brings up a message.
std::vector<TMSegment> CTMProjectFile::GetSegments(int record) {
  std::vector<TMSegment> out;
  sTMRecInfo info;
  if (Call(TM_GetRecInfo(m_context, record, info)) != TM_OK) return out;
  if (info.type == TM_SET) {
    std::vector<std::pair<int, TMPointValue>> points;
    for (int i = 1; i <= info.itemCount; ++i) {
      TMPointValue p;
      if (!GetSetPoint(record, p, i)) return {};
      // Arc centres are left out so that segments join points on the line. The arc is still known
      // from the start point's radius1.
      if (!p.radiusPoint) points.push_back({i, p});
    }
    // Written as k + 1 < size because size - 1 would wrap round to a huge number for an empty
    // list.
    for (std::size_t k = 0; k + 1 < points.size(); ++k) {
      const TMPointValue& s = points[k].second;
      const TMPointValue& e = points[k + 1].second;
      out.push_back({record, points[k].first, s.x, s.y, s.z, e.x, e.y, e.z, s.attributes.kp, e.attributes.kp,
                     s.attributes.radius1, s.attributes.attr1, s.attributes.attr2});
    }
  } else if (info.type == TM_PLINE) {
    int count = 0, closed = 0;
    if (Call(TM_PlineGetHeader(m_context, record, &count, &closed)) != TM_OK) return out;
    double px = 0, py = 0, pz = 0;
    for (int i = 1; i <= count; ++i) {
      double x = 0, y = 0, z = 0;
      if (Call(TM_PlineGetCp(m_context, record, i, &x, &y, &z)) != TM_OK) return {};
      // Polyline points carry no survey attributes here, so kp, radius and attributes are 0.
      if (i > 1) out.push_back({record, i - 1, px, py, pz, x, y, z, 0, 0, 0, 0, 0});
      px = x, py = y, pz = z;
    }
  } else {
    Message(Format("Current record %s (%d) is not a SET", GetRecordName(record).c_str(), record));
  }
  return out;
}

bool CTMProjectFile::GetSurveyLineHeader(int record, TMSurveyLineHeader& h) {
  // Looks at the result of the last recorded call, so a failure before this one makes it return
  // false whatever the record is.
  if (m_lastResult != TM_OK) return false;
  sTMRecInfo info;
  if (TM_GetRecInfo(m_context, record, info) != TM_OK) return false;
  h = TMSurveyLineHeader();
  h.projectPath = m_path;
  h.name = GetRecordName(record);
  h.itemCount = info.itemCount;
  h.record = record;
  h.layer = info.layer;
  if (info.type == TM_POINT) {
    TMPointValue p;
    if (!GetPoint(record, p)) return false;
    h.shape = 0;
    h.startX = h.endX = p.x;
    h.startY = h.endY = p.y;
    h.startKp = h.endKp = p.attributes.kp;
    h.radius = p.attributes.radius1;
    h.attr1 = p.attributes.attr1;
    h.attr2 = p.attributes.attr2;
    h.kind = -1;
  } else if (info.type == TM_SET) {
    const std::vector<TMSegment> segments = GetSegments(record);
    // Shape 0 is a point, 1 a line of a single segment and 2 any other set, including one that
    // yields no segments.
    h.shape = segments.size() == 1 ? 1 : 2;
    h.kind = 0;
    if (!segments.empty()) {
      // Start, end, kp and attributes describe the first segment only, not the whole line.
      const TMSegment& s = segments.front();
      h.startX = s.startX, h.startY = s.startY, h.endX = s.endX, h.endY = s.endY;
      h.attr1 = s.attr1, h.attr2 = s.attr2, h.radius = s.radius, h.startKp = s.startKp, h.endKp = s.endKp;
    }
  }
  m_lastResult = TM_OK;
  return true;
}

// --- terrain models -------------------------------------------------------------------------------

bool CTMProjectFile::HasDtm(int layer) {
  int linked = 0;
  return TM_CheckDtm(m_context, layer, &linked) == TM_OK && linked == 1;
}

bool CTMProjectFile::LinkDtm(int layer, int& handle) {
  if (Call(TM_DtmLink(m_context, layer, &handle)) != TM_OK) return false;
  m_linkedLayers.insert(layer);
  return true;
}

// z becomes 0.0 where the toolkit reports no elevation, so a zero height cannot be told from a
// missing one by z. The result is stored without Call, and m_error is therefore not updated.
bool CTMProjectFile::GetDtmElevation(double x, double y, int model, double& z, int points[3]) {
  double value = TM_NO_ELEVATION;
  const int result = TM_GetDtmElevation(m_context, model, x, y, &value, points);
  m_lastResult = result;
  z = value == TM_NO_ELEVATION ? 0.0 : value;
  return result == TM_OK;
}

bool CTMProjectFile::SetLinkSettings(double angle, double distance, bool flag) {
  double link[4] = {};
  if (Call(TM_GetLinkSettings(m_context, link)) != TM_OK) return false;
  link[0] = angle;
  link[1] = distance;
  // A false flag clears the last two link settings; a true one leaves them as they are and does
  // not switch them on.
  if (!flag) link[2] = link[3] = 0.0;
  return Call(TM_SetLinkSettings(m_context, link)) == TM_OK;
}

// --- checks ---------------------------------------------------------------------------------------

void CTMProjectFile::CheckRecords() {
  // Without the definitions no point could show which set it belongs to, so nothing is judged or
  // deleted.
  if (!m_attributesLoaded) return;
  // Taken once, before the deletions below; the later passes skip record numbers that can no
  // longer be read.
  const int objects = GetObjectCount();
  std::vector<int> broken;
  for (int r = 1; r <= objects; ++r) {
    sTMRecInfo info;
    if (TM_GetRecInfo(m_context, r, info) != TM_OK || info.type != TM_SET) continue;
    for (int i = 1; i <= info.itemCount; ++i) {
      int number = 0, point = 0;
      TM_GetSetPoint(m_context, r, i, &number);
      if (!PointOf(number, point)) {
        ReportCorruptSet(r, i, info.itemCount);
        // One missing point condemns the whole set. Deletion waits until the pass is over, so that
        // records do not vanish while they are being walked.
        broken.push_back(r);
        break;
      }
      sTMSurveyAttributes a;
      GetSurveyAttributes(point, a);
      sTMRecInfo pointInfo;
      TM_GetRecInfo(m_context, point, pointInfo);
      // The set's list decides, and the point's attribute is made to follow it. For a point listed
      // by two sets, the set with the higher record number is the one it names in the end.
      if (a.setrec != r) {
        a.setrec = r;
        PutSurveyAttributes(point, a);
      }
      // A point is moved to the layer of its set, so that the line and its points stay together.
      if (pointInfo.layer != info.layer) TM_SetRecInfo(m_context, point, 1024, info.layer);
    }
  }
  DeleteRecords(broken);
  // Points of sets that are gone go with them. Points without height keep the no-height value.
  std::vector<int> orphans;
  for (int r = 1; r <= objects; ++r) {
    sTMRecInfo info;
    if (TM_GetRecInfo(m_context, r, info) != TM_OK || info.type != TM_POINT) continue;
    sTMSurveyAttributes a;
    // A setrec of 0 marks a point that stands alone, and such points are kept. This pass must
    // follow the deletion of broken sets, whose points it is to find.
    if (!GetSurveyAttributes(r, a) || a.setrec == 0) continue;
    sTMRecInfo owner;
    if (TM_GetRecInfo(m_context, a.setrec, owner) != TM_OK || owner.type != TM_SET) orphans.push_back(r);
  }
  DeleteRecords(orphans);
  for (int r = 1; r <= objects; ++r) {
    sTMRecInfo info;
    if (TM_GetRecInfo(m_context, r, info) != TM_OK || info.type != TM_SET) continue;
    sTMLineAttributes line;
    // Only lines without a usable factor get a new kp counted from 0; a stored factor other than 0
    // protects kp values that were scaled on purpose.
    if (!GetLineAttributes(r, line) || line.kpscalefactor == 0.0) ComputeKp(r, 0.0, -1, -1, false);
  }
  m_lastResult = TM_OK;
}

// Finds the centre from the chord's middle and its normal. From (0,0) to (6,0) with radius 5 the
// chord is 6 and h = sqrt(25 - 9) = 4, so the centre is (3,-4), right of the way; radius -5 gives
// (3,4).
bool CTMProjectFile::ArcCentre(double sx, double sy, double ex, double ey, double radius, double& cx, double& cy) {
  const double dx = ex - sx, dy = ey - sy;
  const double chord = std::hypot(dx, dy);
  const double r = std::fabs(radius);
  // Written as !(chord > 0.0) so that NaN is refused too. A radius below half the chord cannot
  // reach both ends.
  if (!(chord > 0.0) || !std::isfinite(r) || r < chord / 2.0) return false;
  // The lower bound of 0 guards the root against rounding when the radius is just half the chord.
  const double h = std::sqrt(std::max(0.0, r * r - chord * chord / 4.0));
  const double side = radius > 0 ? 1.0 : -1.0;
  // The right-hand normal of the chord is (dy, -dx) / chord.
  cx = (sx + ex) / 2.0 + side * h * dy / chord;
  cy = (sy + ey) / 2.0 - side * h * dx / chord;
  return true;
}

// Derives radius1 of the point before each arc centre from the coordinates, so that lengths and
// segments can be worked out without looking at the centre again.
void CTMProjectFile::UpdateRadiusPoints() {
  if (!m_attributesLoaded) return;
  const int objects = GetObjectCount();
  for (int r = 1; r <= objects; ++r) {
    sTMRecInfo info;
    if (TM_GetRecInfo(m_context, r, info) != TM_OK || info.type != TM_SET) continue;
    int radiusPoints = 0;
    // Starts at 2 because a centre needs a point before it to take the radius.
    for (int i = 2; i <= info.itemCount; ++i) {
      int number = 0;
      if (TM_GetSetPoint(m_context, r, i, &number) != TM_OK || number >= 0) continue;
      ++radiusPoints;
      TMPointValue before, centre, after;
      // When two centres follow one another the second sets no radius, though it has been counted.
      if (!GetSetPoint(r, before, i - 1) || !GetSetPoint(r, centre, i) || before.radiusPoint) continue;
      double radius = std::hypot(centre.x - before.x, centre.y - before.y);
      // The sign: positive when the centre lies right of the way on to the next point.
      if (i < info.itemCount && GetSetPoint(r, after, i + 1)) {
        // The cross product is positive when the centre lies to the left. From (0,0) to (6,0) with
        // the centre at (3,-4) it is 6·(-4) - 0·3 = -24, so the radius stays +5, the same sign
        // rule as in ArcCentre. A centre at the end of the list has no next point and keeps a
        // positive radius.
        const double cross = (after.x - before.x) * (centre.y - before.y) - (after.y - before.y) * (centre.x - before.x);
        if (cross > 0) radius = -radius;
      }
      before.attributes.radius1 = radius;
      PutSetPoint(r, before, i - 1);
    }
    sTMLineAttributes line;
    GetLineAttributes(r, line);
    // Written only when the count differs, which spares unchanged lines a write.
    if (line.radiuspoints != radiusPoints) {
      line.radiuspoints = radiusPoints;
      PutLineAttributes(r, line);
    }
  }
}

// --- drawing --------------------------------------------------------------------------------------

uint32_t CTMProjectFile::PaletteColour(int index) { return kPalette[((index % 16) + 16) % 16]; }
// The double remainder keeps negative numbers in range: -1 gives 15, "White".
const char* CTMProjectFile::PaletteName(int index) { return kPaletteNames[((index % 16) + 16) % 16]; }

// The caller keeps ownership and must set another target, or null, before this one is destroyed.
void CTMProjectFile::SetDrawTarget(Vyk::Canvas::CDrawContext* target) { g_target = target; }

void CTMProjectFile::DrawPen(int colourIndex) {
  if (!g_target) return;
  // Numbers above 63 are held at 63 before the remainder is taken: 20 gives entry 4, while 100
  // gives 63 and so entry 15.
  const int entry = std::min(colourIndex & 0xFFFF, 63);
  g_target->SelectPen(Vyk::Canvas::CPen(Vyk::Canvas::PS_SOLID, 0, kPalette[entry % 16]));
}

void CTMProjectFile::DrawMoveTo(int x, int y) {
  if (g_target) g_target->MoveTo(x, y);
}

void CTMProjectFile::DrawLineTo(int x, int y) {
  if (g_target) g_target->LineTo(x, y);
}

void CTMProjectFile::DrawPointMark(int x, int y) {
  if (!g_target) return;
  int32_t display[15] = {};
  // Without a context, or when its settings cannot be read, the mark falls back to a dot;
  // otherwise a display setting chooses between a dot and a small cross.
  const bool dot = !g_drawingContext || TM_GetDisplaySettings(g_drawingContext, display) != TM_OK || display[10] == 1;
  if (dot) {
    g_target->MoveTo(x, y);
    g_target->LineTo(x + 1, y);
  } else {
    g_target->MoveTo(x - 1, y);
    g_target->LineTo(x + 2, y);
    g_target->MoveTo(x, y - 1);
    g_target->LineTo(x, y + 2);
  }
}

// --- export ---------------------------------------------------------------------------------------

bool CTMProjectFile::ExportPolylines(const std::string& path, const std::string& layer, int colour,
                                     const std::vector<TMNamedPoints>& lists, std::string& reason) {
  // Works on a project object of its own and without messages, so each failure reaches the caller
  // through reason. Save comes last, so a list that fails leaves no half-finished export written;
  // a missing file may by then have been copied from the template.
  CTMProjectFile project(path.c_str(), true, false, true);
  if (project.LastResult() != TM_OK) {
    reason = project.LastError().empty() ? path + ": the project cannot be opened" : project.LastError();
    return false;
  }
  const int index = project.GetOrCreateLayer(layer);
  if (index < 0 || !project.SetLayerColor(index, colour)) {
    reason = project.LastError();
    return false;
  }
  for (const TMNamedPoints& list : lists) {
    if (list.points.empty()) continue;
    // A list of one point becomes a point record instead of a set, and an empty list is passed
    // over.
    if (list.points.size() == 1) {
      TMRecordInfo info;
      info.layer = index;
      info.colour = colour;
      info.name = list.name;
      TMPointValue value;
      value.x = list.points[0][0], value.y = list.points[0][1], value.z = list.points[0][2];
      if (project.NewPoint(info, value) < 0) {
        reason = path + ": " + project.LastError();
        return false;
      }
    } else {
      std::vector<double> x, y, z;
      for (const auto& p : list.points) x.push_back(p[0]), y.push_back(p[1]), z.push_back(p[2]);
      const int set = project.NewSurveyLine(x.data(), y.data(), z.data(), static_cast<int>(x.size()), list.name, index, colour);
      if (set < 0) {
        reason = path + ": " + project.LastError();
        return false;
      }
      // NewSurveyLine uses the colour only on the layer while it works, so the set is given its
      // own colour here.
      TM_SetRecInfo(project.Context(), set, 1, colour);
    }
  }
  // The null path writes to the project's own path, which differs from the one passed in when a
  // drawing was imported.
  if (!project.Save(nullptr, 1, false)) {
    reason = project.LastError().empty() ? project.ProjectPath() + ": the project cannot be written" : project.LastError();
    return false;
  }
  return true;
}
