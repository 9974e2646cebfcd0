/*
 * Holds the support code for depth palettes and report pages. A palette database is checked when
 * it is opened, and palettes and lists then copy their rows out of it into memory, so later colour
 * lookups and drawing need no connection. Colours stay sorted by depth, which the lookup relies
 * on. Apart from that, string tables and pages are registered per library in process-wide maps,
 * each behind its own mutex. Report pages are filled by finding named anchors and replacing what
 * stands inside them.
 */
#include "GuideStepLib.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <mutex>

#include "TextConversion.h"
#include "UserInterface.h"

namespace {

// A palette of more colours than this is taken for a damaged database.
constexpr int kMostColours = 65536;

// Callers pass the rest of the sentence with its full stop.
std::string Named(const std::string& path, const std::string& what) {
  return "The palette database \"" + path + "\" " + what;
}

// Bytes 4 to 18 of an Access database: "Standard Jet DB" or "Standard ACE DB".
bool IsAccessDatabase(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char head[19] = {};
  // A file shorter than 19 bytes cannot hold the mark and is left for SQLite to judge.
  if (!in.read(head, sizeof head)) return false;
  const std::string text(head + 4, 15);
  return text == "Standard Jet DB" || text == "Standard ACE DB";
}

// Finalizes the statement on every return path. Finalizing null does nothing, so a failed prepare
// needs no special case.
struct sStatement {
  sqlite3_stmt* s = nullptr;
  ~sStatement() { sqlite3_finalize(s); }
};

Vyk::Canvas::COLORREF Mix(Vyk::Canvas::COLORREF a, Vyk::Canvas::COLORREF b, double t) {
  // With t = 0 the result is x, with t = 1 it is y, rounded to the nearest whole: 10 and 20 at
  // 0.25 give 12.5, hence 13. The difference is taken in int, so falling channels work too.
  auto channel = [t](int x, int y) { return static_cast<uint8_t>(std::lround(x + (y - x) * t)); };
  using Vyk::Canvas::GetBValue;
  using Vyk::Canvas::GetGValue;
  using Vyk::Canvas::GetRValue;
  return Vyk::Canvas::RGB(channel(GetRValue(a), GetRValue(b)), channel(GetGValue(a), GetGValue(b)),
                          channel(GetBValue(a), GetBValue(b)));
}

std::mutex g_tablesGuard;
// Keeps pointers to the registered tables, not copies, so a table must live until it is
// unregistered. Use it only while holding g_tablesGuard.
std::map<const void*, const std::map<unsigned, std::string>*>& Tables() {
  static std::map<const void*, const std::map<unsigned, std::string>*> tables;
  return tables;
}

}  // namespace

// ---- palettes -----------------------------------------------------------------------------

CDepthPaletteBase::~CDepthPaletteBase() = default;

// The colours are sorted by depth, so the ends of the list are the range. An empty palette gives 0
// to 0, and a null pointer skips that result.
void CDepthPaletteBase::GetDepthRange(double* minimum, double* maximum) {
  const double lo = m_colours.empty() ? 0 : m_colours.front().depth;
  const double hi = m_colours.empty() ? 0 : m_colours.back().depth;
  if (minimum) *minimum = lo;
  if (maximum) *maximum = hi;
}

// Depths outside the range take the colour of the nearest end, and depths between two entries are
// blended. An empty palette gives 0.
Vyk::Canvas::COLORREF CDepthPaletteBase::GetDepthColor(double depth) {
  if (m_colours.empty()) return 0;
  if (!(depth > m_colours.front().depth)) return m_colours.front().colour;  // NaN too
  if (depth >= m_colours.back().depth) return m_colours.back().colour;
  // Finds the first entry deeper than the depth. The checks above rule out both ends, so the entry
  // before it exists. With depths 0, 10 and 20, a depth of 12 lies between 10 and 20 and is
  // blended at 0.2.
  const auto upper = std::upper_bound(m_colours.begin(), m_colours.end(), depth,
                                      [](double d, const TDepthColor& c) { return d < c.depth; });
  const TDepthColor& b = *upper;
  const TDepthColor& a = *(upper - 1);
  const double span = b.depth - a.depth;
  // The search leaves a.depth <= depth < b.depth, so the span is positive in a sorted list; the
  // test keeps a zero out of the division.
  return span > 0 ? Mix(a.colour, b.colour, (depth - a.depth) / span) : b.colour;
}

int CDepthPaletteBase::GetColorCount() { return static_cast<int>(m_colours.size()); }

// Starts without colours; InsertDepthColor fills it.
CDBDepthPalette::CDBDepthPalette(tagLIGHTCONDITION light, PALETTE_MODE mode) : CDepthPaletteBase(0) {
  m_light = light;
  m_mode = mode;
}

// A constructor cannot return a failure, so the reason goes into m_error and a message box, and
// the palette stays without colours. The database is local and closes on return, which is fine
// because Load copies what it needs.
CDBDepthPalette::CDBDepthPalette(const char* databasePath, int32_t paletteId) : CDepthPaletteBase(1) {
  CPaletteDatabase database;
  const std::string path = databasePath ? databasePath : "";
  if (!database.Open(path, m_error) || !Load(database, paletteId, m_error))
    Vyk::Ui::Message(m_error, "Melvo", Vyk::Ui::MessageKind::Error);
}

CDBDepthPalette::~CDBDepthPalette() = default;

// Returns the index where the colour landed, or -1 for a depth that is infinite or not a number,
// since such a depth would break the sorted order.
int CDBDepthPalette::InsertDepthColor(double depth, unsigned long colour) {
  if (!std::isfinite(depth)) return -1;
  // A colour with a depth already present goes behind the existing ones. Two entries at one depth
  // make a hard edge: the blend from above ends in the first and the next one starts from the
  // last.
  const auto at = std::upper_bound(m_colours.begin(), m_colours.end(), depth,
                                   [](double d, const TDepthColor& c) { return d < c.depth; });
  // Keeps the low 24 bits: 0x12345678 is stored as 0x345678.
  const auto placed = m_colours.insert(at, TDepthColor{depth, static_cast<Vyk::Canvas::COLORREF>(colour & 0xFFFFFF)});
  return static_cast<int>(placed - m_colours.begin());
}

// Replaces the palette with one from the database. The colours are cleared first and again on
// errors while reading them, so a failed call leaves none. Name, light, mode and use may already
// be the new ones by then, and m_fromDatabase is set on success alone.
bool CDBDepthPalette::Load(CPaletteDatabase& database, int32_t paletteId, std::string& error) {
  m_colours.clear();
  if (!database.IsOpen()) {
    error = "No palette database is open.";
    return false;
  }
  sqlite3* db = database.Handle();
  const std::string& path = database.Path();
  sStatement head;
  if (sqlite3_prepare_v2(db, "SELECT Name, LightCondition, PaletteMode, PaletteUse FROM Palette WHERE PaletteId = ?1",
                         -1, &head.s, nullptr) != SQLITE_OK) {
    error = Named(path, std::string("cannot be read: ") + sqlite3_errmsg(db) + ".");
    return false;
  }
  sqlite3_bind_int(head.s, 1, paletteId);
  const int step = sqlite3_step(head.s);
  if (step != SQLITE_ROW) {
    // SQLITE_DONE means the query worked but no row has this id; other results are read errors and
    // carry SQLite's own text.
    error = step == SQLITE_DONE ? Named(path, "holds no palette " + std::to_string(paletteId) + ".")
                                : Named(path, std::string("cannot be read: ") + sqlite3_errmsg(db) + ".");
    return false;
  }
  const unsigned char* name = sqlite3_column_text(head.s, 0);
  m_name = name ? reinterpret_cast<const char*>(name) : "";
  const int light = sqlite3_column_int(head.s, 1), mode = sqlite3_column_int(head.s, 2),
            use = sqlite3_column_int(head.s, 3);
  // Checked before the casts, so the enum members never receive a number outside their range.
  if (light < LIGHT_DAY || light > LIGHT_NIGHT || mode < 0 || mode > 1 || use < 0 || use > 1) {
    error = Named(path, "gives palette " + std::to_string(paletteId) + " a light condition, mode or use out of range.");
    return false;
  }
  m_light = static_cast<tagLIGHTCONDITION>(light);
  m_mode = static_cast<PALETTE_MODE>(mode);
  m_use = static_cast<PALETTE_USE>(use);
  sStatement rows;
  // Sorting here sets up the order GetDepthColor needs. The rowid settles equal depths, normally
  // in the order of insertion, as InsertDepthColor does.
  if (sqlite3_prepare_v2(db, "SELECT Depth, Colour FROM PaletteColour WHERE PaletteId = ?1 ORDER BY Depth, rowid", -1,
                         &rows.s, nullptr) != SQLITE_OK) {
    error = Named(path, std::string("cannot be read: ") + sqlite3_errmsg(db) + ".");
    return false;
  }
  sqlite3_bind_int(rows.s, 1, paletteId);
  int result;
  while ((result = sqlite3_step(rows.s)) == SQLITE_ROW) {
    const double depth = sqlite3_column_double(rows.s, 0);
    const sqlite3_int64 colour = sqlite3_column_int64(rows.s, 1);
    // A colour must lie between 0 and 0xFFFFFF. One bad row rejects the whole palette, because
    // leaving it out would quietly change the colours around it.
    if (sqlite3_column_type(rows.s, 0) == SQLITE_NULL || !std::isfinite(depth) || colour < 0 || colour > 0xFFFFFF ||
        sqlite3_column_type(rows.s, 1) != SQLITE_INTEGER) {
      m_colours.clear();
      error = Named(path, "holds a colour of palette " + std::to_string(paletteId) +
                              " whose depth or colour value is not valid.");
      return false;
    }
    // Tested before adding, so exactly 65536 colours are accepted and the next row refuses the
    // palette.
    if (static_cast<int>(m_colours.size()) >= kMostColours) {
      m_colours.clear();
      error = Named(path, "holds more than 65536 colours for palette " + std::to_string(paletteId) + ".");
      return false;
    }
    m_colours.push_back({depth, static_cast<Vyk::Canvas::COLORREF>(colour)});
  }
  // The loop also ends on an error. Only SQLITE_DONE proves that all rows were read, and a partial
  // list must not pass for the palette.
  if (result != SQLITE_DONE) {
    m_colours.clear();
    error = Named(path, std::string("cannot be read: ") + sqlite3_errmsg(db) + ".");
    return false;
  }
  m_fromDatabase = 1;
  return true;
}

// ---- the database -------------------------------------------------------------------------

CPaletteDatabase::~CPaletteDatabase() { Close(); }

// Setting the pointer to null makes a second call harmless, as when the destructor follows an
// explicit Close. Statements on this connection must be finalized before, or SQLite refuses to
// close it.
void CPaletteDatabase::Close() {
  if (m_db) sqlite3_close(m_db);
  m_db = nullptr;
}

// Closes a database opened before, even if the new one then fails. The path is kept in either
// case, while m_db is set only after all checks have passed.
bool CPaletteDatabase::Open(const std::string& path, std::string& error) {
  Close();
  m_path = path;
  // Tried first so that a missing or unreadable file gets a plain message.
  std::ifstream probe(path, std::ios::binary);
  if (!probe) {
    error = Named(path, "cannot be opened.");
    return false;
  }
  probe.close();
  if (IsAccessDatabase(path)) {
    error = Named(path, "is a Microsoft Access database; palette databases are SQLite files.");
    return false;
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    error = Named(path, std::string("cannot be opened: ") + (db ? sqlite3_errmsg(db) : "out of memory") + ".");
    // SQLite usually hands out a connection even when opening fails, because it carries the error
    // text; it has to be closed all the same, and closing null does nothing.
    sqlite3_close(db);
    return false;
  }
  // The tables and the columns read, by name and type affinity, before any query runs.
  sStatement check;
  const char* sql =
      "SELECT (SELECT count(*) FROM pragma_table_info('Palette') WHERE name IN "
      "('PaletteId','Name','LightCondition','PaletteMode','PaletteUse')),"
      "(SELECT count(*) FROM pragma_table_info('PaletteColour') WHERE name IN ('PaletteId','Depth','Colour'))";
  // Opening a SQLite file does not read its contents yet, so a file of another kind often shows
  // itself only at this first query.
  int rc = sqlite3_prepare_v2(db, sql, -1, &check.s, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(check.s);
  if (rc != SQLITE_ROW) {
    error = Named(path, std::string("is not a palette database: ") + sqlite3_errmsg(db) + ".");
    // The statement has to go before the connection, but its destructor would run after the close
    // below. It is therefore finalized by hand and set to null, so that the destructor does not
    // finalize it again.
    sqlite3_finalize(check.s);
    check.s = nullptr;
    sqlite3_close(db);
    return false;
  }
  // A missing table has no columns and counts 0, so this covers tables and columns together.
  // Additional columns do no harm.
  const bool complete = sqlite3_column_int(check.s, 0) == 5 && sqlite3_column_int(check.s, 1) == 3;
  sqlite3_finalize(check.s);
  check.s = nullptr;
  if (!complete) {
    error = Named(path, "lacks the tables Palette and PaletteColour or some of their columns.");
    sqlite3_close(db);
    return false;
  }
  m_db = db;
  return true;
}

// ---- palette list -------------------------------------------------------------------------

CColourPaletteSet::~CColourPaletteSet() = default;

// Copies ids and names into m_rows, ordered by id, so moving through the list does not touch the
// database. On failure the list is empty and m_error tells why.
bool CColourPaletteSet::Open() {
  m_rows.clear();
  m_open = false;
  m_error.clear();
  if (!m_database || !m_database->IsOpen()) {
    m_error = "No palette database is open.";
    return false;
  }
  sqlite3* db = m_database->Handle();
  sStatement rows;
  int rc = sqlite3_prepare_v2(db, "SELECT PaletteId, Name FROM Palette ORDER BY PaletteId", -1, &rows.s, nullptr);
  // One variable carries the state: a failed prepare skips the loop and keeps its error code. A
  // row sets it to SQLITE_ROW, and the last line of the body puts it back to SQLITE_OK so that the
  // next step runs.
  while (rc == SQLITE_OK && (rc = sqlite3_step(rows.s)) == SQLITE_ROW) {
    if (sqlite3_column_type(rows.s, 0) != SQLITE_INTEGER) {
      m_error = Named(m_database->Path(), "holds a palette whose id is not a whole number.");
      m_rows.clear();
      return false;
    }
    const sqlite3_int64 id = sqlite3_column_int64(rows.s, 0);
    const unsigned char* name = sqlite3_column_text(rows.s, 1);
    // Read as 64 bits and tested, because reading 32 bits at once would cut a large id down to a
    // wrong but plausible one.
    if (id < INT32_MIN || id > INT32_MAX) {
      m_error = Named(m_database->Path(), "holds a palette id out of range.");
      m_rows.clear();
      return false;
    }
    m_rows.emplace_back(static_cast<int32_t>(id), name ? reinterpret_cast<const char*>(name) : "");
    rc = SQLITE_OK;
  }
  if (rc != SQLITE_DONE) {
    m_error = Named(m_database->Path(), std::string("cannot be read: ") + sqlite3_errmsg(db) + ".");
    m_rows.clear();
    return false;
  }
  m_open = true;
  MoveFirst();
  return true;
}

void CColourPaletteSet::Close() {
  m_rows.clear();
  m_open = false;
}

// Copies the current row into the two members. Behind the last row, or in an empty list, they keep
// their former contents.
void CColourPaletteSet::Load() {
  if (m_at < m_rows.size()) {
    m_lPaletteId = m_rows[m_at].first;
    m_strPaletteName = m_rows[m_at].second;
  }
}

void CColourPaletteSet::MoveFirst() {
  m_at = 0;
  Load();
}

void CColourPaletteSet::MoveNext() {
  // The position stops at the number of rows, one behind the last, however often this is called.
  if (m_at < m_rows.size()) ++m_at;
  Load();
}

CDBType::~CDBType() = default;
CPaletteType::~CPaletteType() = default;
CLightType::~CLightType() = default;

// Looks up one name by id in the table given by m_table. The id and name held so far change only
// when the row is found.
bool CDBType::Lookup(CPaletteDatabase& database, int32_t id, std::string& error) {
  if (!database.IsOpen()) {
    error = "No palette database is open.";
    return false;
  }
  sStatement row;
  // SQLite cannot bind a table name as a parameter, so it is put into the text; the id is bound.
  const std::string sql = std::string("SELECT Name FROM ") + m_table + " WHERE TypeId = ?1";  // a fixed table name
  if (sqlite3_prepare_v2(database.Handle(), sql.c_str(), -1, &row.s, nullptr) != SQLITE_OK) {
    error = Named(database.Path(), std::string("has no table ") + m_table + ".");
    return false;
  }
  sqlite3_bind_int(row.s, 1, id);
  if (sqlite3_step(row.s) != SQLITE_ROW) {
    error = Named(database.Path(), std::string("has no entry ") + std::to_string(id) + " in " + m_table + ".");
    return false;
  }
  const unsigned char* name = sqlite3_column_text(row.s, 0);
  m_id = id;
  m_name = name ? reinterpret_cast<const char*>(name) : "";
  return true;
}

// ---- drawing ------------------------------------------------------------------------------

void PaletteDraw(Vyk::Canvas::CDrawContext& dc, Vyk::Canvas::RECT& rect, CDepthPaletteBase* palette,
                 const Vyk::Canvas::CFont* font, const char* text, int, int) {
  const int height = rect.bottom - rect.top, width = rect.right - rect.left;
  if (height <= 0 || width <= 0) return;
  // With fewer than two colours there is no gradient to show, and just the frame and the text are
  // drawn.
  if (palette && palette->GetColorCount() >= 2) {
    double lo = 0, hi = 0;
    palette->GetDepthRange(&lo, &hi);
    for (int row = 0; row < height; ++row) {
      // Takes the depth at the middle of each row, the smallest at the top. For a range of 0 to
      // 100 over 10 rows, the first row shows 5 and the last 95.
      const double depth = lo + (hi - lo) * (row + 0.5) / height;
      dc.FillSolidRect(rect.left, rect.top + row, width, 1, palette->GetDepthColor(depth));
    }
  }
  // The frame is drawn after the gradient, or the rows would cover it. Right and bottom lie just
  // outside the rectangle, hence the - 1.
  dc.FillSolidRect(rect.left, rect.top, width, 1, 0);
  dc.FillSolidRect(rect.left, rect.bottom - 1, width, 1, 0);
  dc.FillSolidRect(rect.left, rect.top, 1, height, 0);
  dc.FillSolidRect(rect.right - 1, rect.top, 1, height, 0);
  if (text && *text) {
    // Font and background mode are put back afterwards, so the caller's context is unchanged.
    // Without a font of its own, the current one is read so that the restoring call has something
    // valid to select.
    const Vyk::Canvas::CFont old = font ? dc.SelectFont(*font) : dc.GetFont();
    const int mode = dc.SetBkMode(Vyk::Canvas::TRANSPARENT);
    dc.TextOut(rect.left + 2, rect.top + 2, text);
    dc.SetBkMode(mode);
    dc.SelectFont(old);
  }
}

// ---- numbers and texts --------------------------------------------------------------------

std::string CDlgHelper::FormatFloatPrecision(double value, int decimals) {
  decimals = std::clamp(decimals, 0, 17);
  // The largest double has 309 digits before the point; with a sign, the point and 17 decimals
  // that makes 328 characters.
  char buffer[400];
  // to_chars ignores the locale, so the decimal sign is a point on every system.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string();
}

// Accepts one number with blanks or tabs around it. The result is written only on success, so a
// caller can keep its old value.
bool CDlgHelper::ParseFloat(const std::string& text, double& value) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return false;
  const auto last = text.find_last_not_of(" \t");
  const char* begin = text.data() + first;
  const char* end = text.data() + last + 1;
  // from_chars does not take a leading plus sign, so it is skipped here.
  if (*begin == '+') ++begin;
  double v = 0;
  const auto result = std::from_chars(begin, end, v);
  // The number must use up the whole text, so "1.5 m" and "1,5" fail. from_chars also reads "inf"
  // and "nan", which the last test turns away.
  if (result.ec != std::errc() || result.ptr != end || !std::isfinite(v)) return false;
  value = v;
  return true;
}

// A null table removes the module's entry. A library has to do this before its table goes away,
// because only the pointer is kept.
void CStringTableFromWizard::Register(const void* module, const std::map<unsigned, std::string>* table) {
  std::lock_guard<std::mutex> lock(g_tablesGuard);
  if (table) Tables()[module] = table;
  else Tables().erase(module);
}

// Returns a copy made under the lock. An unknown module and an unknown id both give an empty text.
std::string CStringTableFromWizard::StringTable(const void* module, unsigned id) {
  std::lock_guard<std::mutex> lock(g_tablesGuard);
  const auto t = Tables().find(module);
  if (t == Tables().end()) return {};
  const auto s = t->second->find(id);
  return s == t->second->end() ? std::string() : s->second;
}

// ---- pages inside libraries -------------------------------------------------------------

namespace {

// Changes ASCII letters only and keeps the length, so a position found in the lowered text is
// valid in the original. FillReportAnchors depends on that.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The module's key: lower case, without the ending of a library file.
std::string ModuleKey(const std::string& module) {
  std::string key = Lower(module);
  for (const char* ending : {".dll", ".so"}) {
    const std::size_t n = std::char_traits<char>::length(ending);
    // Removes one ending at most, so "Chart.DLL", "chart.so" and "chart" share a key. The size
    // test keeps a name that is nothing but an ending from becoming empty.
    if (key.size() > n && key.compare(key.size() - n, n, ending) == 0) {
      key.resize(key.size() - n);
      break;
    }
  }
  return key;
}

std::mutex g_resourcesGuard;
std::map<std::string, std::map<std::string, std::string>>& Resources() {
  static std::map<std::string, std::map<std::string, std::string>> resources;
  return resources;
}

constexpr std::string_view kResourceScheme = "res://";

}  // namespace

void CModuleResources::Register(const std::string& module, const std::string& name, std::string_view bytes) {
  std::lock_guard<std::mutex> lock(g_resourcesGuard);
  // Stores a copy, so the caller's bytes need not live on. Registering the same page again
  // replaces it.
  Resources()[ModuleKey(module)][Lower(name)] = std::string(bytes);
}

void CModuleResources::Unregister(const std::string& module, const std::string& name) {
  std::lock_guard<std::mutex> lock(g_resourcesGuard);
  const auto m = Resources().find(ModuleKey(module));
  if (m == Resources().end()) return;
  m->second.erase(Lower(name));
  // Dropping a module with its last page lets Find say that the library carries no pages, instead
  // of naming a missing page.
  if (m->second.empty()) Resources().erase(m);
}

bool CModuleResources::IsResourceAddress(const std::string& address) {
  // An address shorter than the scheme yields a shorter piece and so compares unequal.
  return Lower(address.substr(0, kResourceScheme.size())) == kResourceScheme;
}

// Splits the address into library and page and copies the page out under the lock. On failure the
// bytes are empty and the reason is a full sentence for display.
bool CModuleResources::Find(const std::string& address, std::string& bytes, std::string& why) {
  bytes.clear();
  why.clear();
  const std::size_t slash = IsResourceAddress(address) ? address.find('/', kResourceScheme.size()) : std::string::npos;
  if (slash == std::string::npos || slash == kResourceScheme.size() || slash + 1 == address.size()) {
    why = "\"" + address + "\" is not an address of the form res://<library>/<page>.";
    return false;
  }
  const std::string module = address.substr(kResourceScheme.size(), slash - kResourceScheme.size());
  std::string name = address.substr(slash + 1);
  // A fragment (#anchor) names a place in the page, not another page.
  if (const std::size_t hash = name.find('#'); hash != std::string::npos) name.resize(hash);
  std::lock_guard<std::mutex> lock(g_resourcesGuard);
  const auto m = Resources().find(ModuleKey(module));
  if (m == Resources().end()) {
    why = "The page \"" + address + "\" cannot be found: no library named \"" + module + "\" carries pages.";
    return false;
  }
  const auto r = m->second.find(Lower(name));
  if (r == m->second.end()) {
    why = "The page \"" + address + "\" cannot be found: " + module + " carries no page \"" + name + "\".";
    return false;
  }
  bytes = r->second;
  return true;
}

// ---- report pages -------------------------------------------------------------------------

std::string EscapeHtml(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  // Works through the source once, so the "&" of a replacement already written is not escaped
  // again.
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c; break;
    }
  }
  return out;
}

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// The name attribute of the opening tag text (between "<a" and ">"); false when it has none.
bool AnchorName(std::string_view tag, std::string& name) {
  std::size_t at = 0;
  while (at < tag.size()) {
    while (at < tag.size() && IsSpace(tag[at])) ++at;
    const std::size_t keyStart = at;
    while (at < tag.size() && !IsSpace(tag[at]) && tag[at] != '=') ++at;
    // Attribute names ignore case, while the value below keeps its spelling.
    const std::string key = Lower(std::string(tag.substr(keyStart, at - keyStart)));
    while (at < tag.size() && IsSpace(tag[at])) ++at;
    // Stays empty for an attribute without "=". Values are read for other attributes too, so that
    // a "name=" inside a quoted title is not taken for the attribute.
    std::string value;
    if (at < tag.size() && tag[at] == '=') {
      ++at;
      while (at < tag.size() && IsSpace(tag[at])) ++at;
      if (at < tag.size() && (tag[at] == '"' || tag[at] == '\'')) {
        const char quote = tag[at++];
        const std::size_t end = tag.find(quote, at);
        if (end == std::string_view::npos) return false;  // unclosed quote: not a usable tag
        value = std::string(tag.substr(at, end - at));
        at = end + 1;
      } else {
        const std::size_t valueStart = at;
        while (at < tag.size() && !IsSpace(tag[at])) ++at;
        value = std::string(tag.substr(valueStart, at - valueStart));
      }
    }
    if (key == "name") {
      name = value;
      return true;
    }
  }
  return false;
}

// Where the anchor whose opening tag ends before `from` is closed: its "</a>" (not the end of
// another tag beginning with "a"); npos when another anchor opens first or none closes it.
std::size_t AnchorEnd(const std::string& lower, std::size_t from) {
  for (std::size_t at = lower.find('<', from); at != std::string::npos; at = lower.find('<', at + 1)) {
    const bool closing = at + 1 < lower.size() && lower[at + 1] == '/';
    const std::size_t letter = at + (closing ? 2 : 1);
    if (letter >= lower.size() || lower[letter] != 'a') continue;
    const std::size_t next = letter + 1;
    // The letter must end the tag name, or "<abbr>" and "</address>" would count as anchors.
    if (next < lower.size() && lower[next] != '>' && !IsSpace(lower[next])) continue;
    return closing ? at : std::string::npos;
  }
  return std::string::npos;
}

// UTF-8 as it stands; other bytes are the narrow text of older files and programs, Windows-1252.
std::string AsUtf8(const std::string& text) {
  return Vyk::Text::IsValidUtf8(text) ? text : Vyk::Text::Cp1252ToUtf8(text, Vyk::Text::Cp1252Unassigned::Replace);
}

}  // namespace

std::string FillReportAnchors(const std::string& original,
                              const std::vector<std::pair<std::string, std::string>>& tokens,
                              const std::set<std::string>& markup) {
  // The window shows UTF-8 only: one stray byte would leave the whole page blank.
  const std::string page = AsUtf8(original);
  std::map<std::string, std::string> texts;
  for (const auto& [token, text] : tokens) texts[token] = AsUtf8(text);  // a later pair of a token wins
  // Searched in place of the page to find tags in either case; the output is always cut from the
  // page itself.
  const std::string lower = Lower(page);
  std::string out;
  out.reserve(page.size());
  // Everything before `copied` is already in the output, while `at` is where the search goes on.
  // They differ after anchors that were passed over.
  std::size_t copied = 0, at = 0;
  while ((at = lower.find("<a", at)) != std::string::npos) {
    const std::size_t after = at + 2;
    if (after >= lower.size() || !IsSpace(lower[after])) {
      at = after;
      continue;
    }
    const std::size_t close = page.find('>', after);
    if (close == std::string::npos) break;
    // "<a name=x/>": an anchor without content, its text put in after an opening tag of its own.
    const bool selfClosed = page[close - 1] == '/';
    // Leaves the slash out of the tag, otherwise an unquoted name in "<a name=x/>" would read as
    // "x/".
    const std::size_t tagEnd = selfClosed ? close - 1 : close;
    std::string name;
    const auto t = AnchorName(std::string_view(page).substr(after, tagEnd - after), name) ? texts.find(name)
                                                                                          : texts.end();
    const std::size_t end = selfClosed ? close + 1 : AnchorEnd(lower, close + 1);
    // An anchor without a known token, or without a proper end, stays as it is: `copied` does not
    // move, so the next append carries it over.
    if (t == texts.end() || end == std::string::npos) {
      at = close + 1;
      continue;
    }
    // For <a name="x">old</a> this copies up to the end of the quoted name, then adds ">" and the
    // new text. Copying resumes at "</a>", so "old" drops out and the closing tag stays.
    out.append(page, copied, tagEnd - copied);
    out += '>';
    // Text is escaped unless its token is listed in `markup`; for those the caller answers for the
    // HTML.
    out += markup.count(name) ? t->second : EscapeHtml(t->second);
    if (selfClosed) out += "</a>";
    copied = at = end;
  }
  // Adds the rest after the last replacement, or the whole page when nothing was replaced.
  out.append(page, copied, std::string::npos);
  return out;
}
