#pragma once
// GuideStepLib.so: depth palettes (from code or from a palette database), the colour bar
// drawing, number fields with fixed decimals and the string lookup of a module's own texts.
// The windows (palette preview, volume report) are in GuideStepWindows.so, over this library.
//
// The palette database is an SQLite file of our own (the layout is in this folder's README),
// opened read-only; every query binds its values.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "DrawContext.h"
#include "Font.h"
#include "GdiTypes.h"

#define GUIDESTEP_API __attribute__((visibility("default")))

typedef struct sqlite3 sqlite3;

enum PALETTE_MODE { PALETTE_MODE_CONTINUOUS = 0, PALETTE_MODE_STEPPED = 1 };
enum PALETTE_USE { PALETTE_USE_DEPTH = 0, PALETTE_USE_DIFFERENCE = 1 };
enum tagLIGHTCONDITION { LIGHT_DAY = 0, LIGHT_DUSK = 1, LIGHT_NIGHT = 2 };

struct TDepthColor {
  double depth = 0;
  Vyk::Canvas::COLORREF colour = 0;
};

class GUIDESTEP_API CDepthPaletteBase {
 public:
  explicit CDepthPaletteBase(int fromDatabase = 0) : m_fromDatabase(fromDatabase) {}
  virtual ~CDepthPaletteBase();
  // The smallest and largest depth of the list (0, 0 when empty).
  virtual void GetDepthRange(double* minimum, double* maximum);
  // Linear between the two neighbouring depths; the end colours beyond them; 0 when empty.
  virtual Vyk::Canvas::COLORREF GetDepthColor(double depth);
  virtual int GetColorCount();

  const std::string& GetName() const { return m_name; }
  void SetName(const std::string& name) { m_name = name; }
  PALETTE_MODE GetPaletteMode() const { return m_mode; }
  void SetPaletteMode(PALETTE_MODE mode) { m_mode = mode; }
  PALETTE_USE GetPaletteUse() const { return m_use; }
  void SetPaletteUse(PALETTE_USE use) { m_use = use; }
  tagLIGHTCONDITION GetLightCondition() const { return m_light; }
  void SetLightCondition(tagLIGHTCONDITION light) { m_light = light; }
  bool IsDayPalette() const { return m_light == LIGHT_DAY; }
  bool IsDBPalette() const { return m_fromDatabase != 0; }
  const std::vector<TDepthColor>& GetDepthColorList() const { return m_colours; }

 protected:
  int m_fromDatabase;
  std::string m_name;
  PALETTE_MODE m_mode = PALETTE_MODE_CONTINUOUS;
  tagLIGHTCONDITION m_light = LIGHT_DAY;
  PALETTE_USE m_use = PALETTE_USE_DEPTH;
  std::vector<TDepthColor> m_colours;  // by depth, ascending
};

// A palette database opened read-only. Open refuses, naming the file: a missing file, a
// Microsoft Access database, a file that is not SQLite, and one without the palette tables.
class GUIDESTEP_API CPaletteDatabase {
 public:
  CPaletteDatabase() = default;
  ~CPaletteDatabase();
  CPaletteDatabase(const CPaletteDatabase&) = delete;
  CPaletteDatabase& operator=(const CPaletteDatabase&) = delete;

  bool Open(const std::string& path, std::string& error);
  void Close();
  bool IsOpen() const { return m_db != nullptr; }
  const std::string& Path() const { return m_path; }
  sqlite3* Handle() const { return m_db; }

 private:
  sqlite3* m_db = nullptr;
  std::string m_path;
};

class GUIDESTEP_API CDBDepthPalette : public CDepthPaletteBase {
 public:
  CDBDepthPalette() : CDepthPaletteBase(0) {}
  // Empty, of a light condition and mode, filled by InsertDepthColor.
  CDBDepthPalette(tagLIGHTCONDITION light, PALETTE_MODE mode);
  // The palette of that id from a database file; when it cannot be read the palette stays
  // empty and Error() (also shown through the user-interface sink) names the file and the fault.
  CDBDepthPalette(const char* databasePath, int32_t paletteId);
  ~CDBDepthPalette() override;

  // Adds a depth and its colour (kept in depth order); answers the entry's index, -1 for a
  // depth that is not a finite number.
  int InsertDepthColor(double depth, unsigned long colour);
  bool Load(CPaletteDatabase& database, int32_t paletteId, std::string& error);
  const std::string& Error() const { return m_error; }

 private:
  std::string m_error;
};

// The palettes of a database, one record each, read as a snapshot: id and name.
class GUIDESTEP_API CColourPaletteSet {
 public:
  explicit CColourPaletteSet(CPaletteDatabase* database) : m_database(database) {}
  virtual ~CColourPaletteSet();
  // Reads every palette (by id); false with Error() naming the file when it cannot.
  bool Open();
  void Close();
  bool IsOpen() const { return m_open; }
  bool IsEOF() const { return !m_open || m_at >= m_rows.size(); }
  void MoveFirst();
  void MoveNext();
  int GetRecordCount() const { return static_cast<int>(m_rows.size()); }
  const std::string& Error() const { return m_error; }

  int32_t m_lPaletteId = 0;
  std::string m_strPaletteName;

 private:
  void Load();
  CPaletteDatabase* m_database;
  std::vector<std::pair<int32_t, std::string>> m_rows;
  std::size_t m_at = 0;
  bool m_open = false;
  std::string m_error;
};

// A name looked up by id in one of the database's type tables.
class GUIDESTEP_API CDBType {
 public:
  explicit CDBType(const char* table) : m_table(table) {}
  virtual ~CDBType();
  bool Lookup(CPaletteDatabase& database, int32_t id, std::string& error);
  int32_t GetId() const { return m_id; }
  const std::string& GetTypeName() const { return m_name; }

 private:
  const char* m_table;
  int32_t m_id = 0;
  std::string m_name;
};

class GUIDESTEP_API CPaletteType : public CDBType {
 public:
  CPaletteType() : CDBType("PaletteType") {}
  ~CPaletteType() override;
};

class GUIDESTEP_API CLightType : public CDBType {
 public:
  CLightType() : CDBType("LightType") {}
  ~CLightType() override;
};

// The colour bar of a palette in the rectangle: depths from the smallest (top row) to the
// largest (bottom row), each row the colour of the depth at its middle, in a black frame; the
// text (optional) at the top-left in the font (the context's when null). A palette of fewer
// than two colours draws only the frame.
GUIDESTEP_API void PaletteDraw(Vyk::Canvas::CDrawContext& dc, Vyk::Canvas::RECT& rect, CDepthPaletteBase* palette,
                               const Vyk::Canvas::CFont* font, const char* text, int, int);

// Numbers in edit fields with a fixed number of decimals, in the "C" locale whatever the
// process's locale.
class GUIDESTEP_API CDlgHelper {
 public:
  static std::string FormatFloatPrecision(double value, int decimals);
  // True with the value for text holding one number (blanks around it allowed).
  static bool ParseFloat(const std::string& text, double& value);
};

// The numbered texts of a module, found by the module's handle. A module registers its table
// once (each library does at start-up); unknown modules and ids give an empty text.
class GUIDESTEP_API CStringTableFromWizard {
 public:
  static void Register(const void* module, const std::map<unsigned, std::string>* table);
  static std::string StringTable(const void* module, unsigned id);
};

// Pages a library carries inside itself (its report templates), reached by the address
// "res://<module>/<name>". Module and name are compared without regard to case, and a module's
// ending ".dll" or ".so" is ignored, so "res://GroundModelLib.dll/MatrixReport.html" finds what
// GroundModelLib.so registered. The bytes are copied: a library may go away, its pages stay.
class GUIDESTEP_API CModuleResources {
 public:
  static void Register(const std::string& module, const std::string& name, std::string_view bytes);
  static void Unregister(const std::string& module, const std::string& name);
  // True for an address of the "res:" scheme (whether or not anything is registered there).
  static bool IsResourceAddress(const std::string& address);
  // The bytes at a "res:" address; false with a message naming the address and what is missing
  // (no such module, no such name in it, not a "res://<module>/<name>" address).
  static bool Find(const std::string& address, std::string& bytes, std::string& why);
};

// An HTML report page's values stand in named anchors (<a name="token">default</a>): each anchor
// whose name is a token gets the token's text in place of its default, HTML-escaped unless the
// token is in `markup` (texts of the caller's own markup, put in as they stand). Anchors of
// tokens not given keep their defaults; a token naming several anchors fills each. An anchor ends
// at its own "</a>"; one left open before the next anchor keeps its default, and a self-closed
// one (<a name="token"/>) is given its text inside a closing tag of its own.
// The result is UTF-8: a page or text whose bytes are not is read as Windows-1252.
GUIDESTEP_API std::string FillReportAnchors(const std::string& page,
                                            const std::vector<std::pair<std::string, std::string>>& tokens,
                                            const std::set<std::string>& markup);
// Text with &, <, > and " written as entities.
GUIDESTEP_API std::string EscapeHtml(const std::string& text);
