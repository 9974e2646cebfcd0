/*
 * Turns the GeoSym text tables of one folder into symbolisation rules and re-binds those rules to
 * a symbol library later on. A reader object loads the tables, groups the attribute expression
 * rows by id, then walks the symbol table and builds for each usable row a presentation, a
 * condition and a list of procedures. Symbols, line styles and colours are stored as positions in
 * the library's tables, so the rules hold good just as long as those tables keep their order.
 * After a change of the library the resolve function looks the stored names up again and corrects
 * the positions in place.
 */
#include "GeoSymRules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <filesystem>
#include <map>
#include <optional>

#include "AttributeExpressionRows.h"
#include "DncCodes.h"
#include "DncErrors.h"
#include "FileException.h"
#include "GeoSymSymbol.h"
#include "GeoSymTable.h"
#include "HexConversion.h"
#include "DncText.h"
#include "SymbolizationRegistry.h"

namespace Vyk {

// The table is indexed by tjust - 1: a tjust of 1 gives 6, 4 gives 3, and 10 gives 4, the same as
// 5 does... the range check before it keeps the index within the ten entries.
TextJustification GeoSymJustification(int32_t tjust) {
  static constexpr std::array<TextJustification, 10> table = {6, 7, 8, 3, 4, 5, 0, 1, 2, 4};
  if (tjust < 1 || tjust > 10) return 3;
  return table[static_cast<std::size_t>(tjust - 1)];
}

namespace {

template <class Table>
int32_t IndexIn(const Table& table, const std::string& name) {
  // The result is a position counted from the start of the table, so it goes stale when entries
  // are inserted or reordered. Callers test for -1 before they use it as an index.
  const auto it = table.FindNode(name);
  return it == table.end() ? -1 : static_cast<int32_t>(it - table.begin());
}

// The features whose rules call the light procedure.
bool DrawsLightFlare(const std::string& fcode) {
  static const std::array<std::string_view, 8> lights = {"AT080", "AL240", "AM070", "BC020",
                                                          "BC040", "BC070", "GB010", "AL015"};
  return std::find(lights.begin(), lights.end(), fcode) != lights.end();
}

// The first row whose first column holds id, or none.
std::optional<std::size_t> FirstRowWithId(const Db::Table& table, int32_t id) {
  // The id is taken from the first column by position, not by name. With duplicate ids the row
  // nearest the top wins.
  for (std::size_t r = 0; r < table.RowCount(); ++r)
    if (table.Int32(r, std::size_t{0}) == id) return r;
  return std::nullopt;
}

int8_t OffsetValue(double value) {
  if (!std::isfinite(value)) return 0;
  return static_cast<int8_t>(std::clamp(std::trunc(value), -128.0, 127.0));
}

// A character code of "tprepend" or "tappend" as the text it adds: empty unless its low byte
// is a character from 1 to 127. A per cent sign is doubled, for the text is a format.
std::string CharacterOf(const std::string& hex) {
  // Higher bytes are masked off before the range test, so a code of 0x128 counts as 0x28 and gives
  // "(".
  const uint32_t code = hex_to_unsigned(hex) & 0xFF;
  if (code < 1 || code > 127) return {};
  if (code == '%') return "%%";
  return std::string(1, static_cast<char>(code));
}

// Holds the tables of one folder while its rules are built. The library is kept by reference and
// must outlive the reader.
class CRuleReader {
 public:
  CRuleReader(const std::string& folder, const CPresentationLibrary& library)
      : m_folder(folder), m_library(library) {}

  void Read(GeoSymRuleMap& rules, const std::string& styleName) {
    // The two arrays are paired by position: a file added to one needs its table at the same place
    // in the other.
    const char* names[] = {"dncsym.txt", "attexp.txt", "code.txt", "color.txt",
                           "textchar.txt", "textjoin.txt", "textloc.txt"};
    Db::Table* tables[] = {&m_symbols, &m_expressions, &m_codes, &m_colours, &m_textChars, &m_textJoins, &m_textLocations};
    for (std::size_t i = 0; i < std::size(names); ++i) Db::ReadTextTable(PathOf(names[i]), *tables[i]);
    // The style is looked up after the tables have been read, so a read that throws adds no style
    // to the process-wide list.
    m_style = CDisplayStyleList::Instance().FindOrAppend(styleName);
    // The expression rows of each symbol row id, in table order.
    try {
      for (std::size_t e = 0; e < m_expressions.RowCount(); ++e)
        m_expressionRows[m_expressions.Int32(e, std::size_t{0})].push_back(e);
    } catch (Db::RowDef::index_out_of_range& e) {
      // The table is known here, so the file name is filled in and the same exception object goes
      // on to the caller.
      e.fileName = PathOf("attexp.txt");
      throw;
    }

    // Rules with the same geometry and feature code are appended in the order of the symbol rows,
    // behind any the map already held.
    for (std::size_t r = 0; r < m_symbols.RowCount(); ++r) {
      std::optional<std::pair<GeoSymKey, GeoSymRule>> rule = BuildRule(r);
      if (rule) rules[rule->first].push_back(std::move(rule->second));
    }
  }

 private:
  std::string PathOf(const std::string& name) const { return (std::filesystem::path(m_folder) / name).string(); }

  // Throws instead of returning -1, so callers may use the result directly as an index into the
  // library's symbols.
  int32_t VectorSymbol(const std::string& name, const char* kind) const {
    const int32_t index = IndexIn(m_library.symbols, name);
    if (index < 0) throw File::ModelError(PathOf("simpsym.txt"), std::string("unknown ") + kind + " symbol #" + name);
    return index;
  }

  int32_t PaletteIndex(const std::string& token) const {
    // Colour positions refer to the first palette. A library without palettes gives the same -1 as
    // an unknown token.
    if (m_library.palettes.empty()) return -1;
    return IndexIn(m_library.palettes[0], token);
  }

  std::optional<std::pair<GeoSymKey, GeoSymRule>> BuildRule(std::size_t r) {
    try {
      // BuildRuleOfRow sets m_currentTable before it turns to another table; the handler below
      // relies on that to name the right file.
      return BuildRuleOfRow(r);
    } catch (Db::RowDef::index_out_of_range& e) {
      // A column the rule needs is missing: say which table lacks it.
      if (e.fileName.empty()) e.fileName = m_currentTable;
      throw;
    }
  }

  std::optional<std::pair<GeoSymKey, GeoSymRule>> BuildRuleOfRow(std::size_t r) {
    // The columns are all read before the geometry is tested, so a missing column is reported even
    // for a row that would give no rule.
    m_currentTable = PathOf("dncsym.txt");
    const Db::Table& t = m_symbols;
    const int32_t id = t.Int32(r, "id");
    const std::string fcode = t.Text(r, "fcode");
    const int32_t delin = t.Int32(r, "delin");
    const std::string pointsym = t.Text(r, "pointsym");
    const std::string linesym = t.Text(r, "linesym");
    const std::string areasym = t.Text(r, "areasym");
    const int32_t dispri = t.Int32(r, "dispri");
    const std::string orient = t.Text(r, "orient");
    const std::string labatt = t.Text(r, "labatt");
    const int32_t vgroup = t.Int32(r, "vgroup");
    const int32_t radar = t.Int32(r, "radar");
    const int32_t dispcat = t.Int32(r, "dispcat");
    const std::string txrowid = t.Text(r, "txrowid");

    // A geometry other than point (0, 1), line (2) or area (3) gives no rule.
    if (delin < 0 || delin > 3) return std::nullopt;
    const int32_t geometry = delin <= 1 ? GeometryPoint : delin == 2 ? GeometryLine : GeometryArea;

    CPresentation presentation;
    presentation.displayPriority = static_cast<int16_t>(dispri);
    // The category is stored one lower than in the table: a dispcat of 1 becomes 0.
    presentation.displayCategory = static_cast<int16_t>(dispcat - 1);
    presentation.viewingGroup = vgroup;
    presentation.scaleMinimum = 99999999;
    // The flag is the reverse of the column: radar 0 gives 1, any other value gives 0.
    presentation.overRadar = radar == 0 ? 1 : 0;
    auto& instructions = presentation.instructions;

    if (!pointsym.empty()) {
      CSymbolInstruction symbol;
      symbol.isVector = true;
      symbol.index = VectorSymbol(pointsym, "point");
      // An orient text without a positive attribute code leaves the rotation attribute at 0.
      const int32_t rotation = DncAttributeCodeFromName(orient);
      symbol.rotationAttribute = rotation > 0 ? rotation : 0;
      symbol.name = pointsym;
      instructions.emplace_back(symbol);
    }
    if (!linesym.empty()) {
      const CVectorlet& symbol = m_library.symbols[VectorSymbol(linesym, "line")];
      // A symbol without elements draws no line.
      if (!symbol.elements.empty()) {
        const CVectorElement& first = symbol.elements.front();
        CLineInstruction line;
        // The first element decides how the line is drawn. A symbol call takes the line style of
        // the same name, and the name stays in the segment for ResolveGeoSymRules. The dashed
        // substitute carries no name, so that function leaves it alone.
        if (first.kind == ElementSymbolCall) {
          const int32_t style = IndexIn(m_library.lineStyles, linesym);
          if (style >= 0)
            line.segments.emplace_back(LineComplex, style, 1, 255, linesym);
          else
            line.segments.emplace_back(LineDashed, 1, 2, 255);
        } else {
          // Doubles the element's width and rounds to the nearest whole number, at least 1: a
          // width of 1.25 gives 3, one of 0.2 gives 1. The cap of 32767 keeps the conversion to
          // int16_t in range.
          const double width = std::max(1.0, std::trunc(2.0 * first.lineWidth + 0.5));
          line.segments.emplace_back(LineSolid, first.lineColour, static_cast<int16_t>(std::min(width, 32767.0)), first.lineAlpha);
        }
        instructions.emplace_back(line);
      }
    }
    if (!areasym.empty()) {
      const CVectorlet& symbol = m_library.symbols[VectorSymbol(areasym, "area")];
      if (!symbol.elements.empty()) {
        const CVectorElement& first = symbol.elements.front();
        // Fill and edge both come from the first element, and an alpha of 0 leaves the instruction
        // out. The fill goes into the list before the edge.
        if (first.fillAlpha != 0) instructions.emplace_back(CFillInstruction{first.fillColour, first.fillAlpha});
        if (first.lineAlpha != 0) {
          CLineInstruction edge;
          edge.segments.emplace_back(LineSolid, first.lineColour, 1, first.lineAlpha);
          instructions.emplace_back(edge);
        }
      }
    }
    AppendTexts(labatt, txrowid, dispri, presentation);

    std::vector<int> procedures;
    if (DrawsLightFlare(fcode)) {
      const auto& registered = SymbolizationRegistry::Instance().procedures;
      // The rule stores the procedure's position in the registry. When "LIGHTDNC" is not
      // registered, the rule is built without it.
      if (const int index = IndexIn(registered, "LIGHTDNC"); index >= 0) procedures.push_back(index);
    }

    // Must come before the expression columns are read, so that a missing column and a bad
    // expression are both reported against this table.
    m_currentTable = PathOf("attexp.txt");
    std::vector<match::AttributeExpressionRow> expressionRows;
    const auto rowsOfId = m_expressionRows.find(id);
    for (const std::size_t e : rowsOfId == m_expressionRows.end() ? std::vector<std::size_t>() : rowsOfId->second) {
      expressionRows.push_back({m_expressions.Text(e, "att"), m_expressions.Int32(e, "oper"),
                                m_expressions.Text(e, "value"), m_expressions.Int32(e, "connector")});
    }
    std::unique_ptr<match::base> condition;
    try {
      condition = match::BuildCondition(expressionRows, [](const std::string& name) {
        const int32_t code = DncAttributeCodeFromName(name);
        // An attribute name without a positive code is handed to BuildCondition as no value, not
        // as a code of 0 or below.
        return code > 0 ? std::optional<int32_t>(code) : std::nullopt;
      });
    } catch (const std::runtime_error& e) {
      throw DncTableError(m_currentTable, e.what());
    }

    GeoSymKey key{geometry, DncFeatureCodeFromText(fcode)};
    return std::make_pair(key, GeoSymRule(m_style, std::move(condition), std::move(presentation), std::move(procedures)));
  }

  // Appends one text instruction for each label attribute that has a positive code. Names and
  // text-join ids are matched by position and the ids repeat when they run out: with three names
  // and two ids, the third name uses the first id. A name that is skipped still uses up its
  // position.
  void AppendTexts(const std::string& labatt, const std::string& txrowid, int32_t dispri,
                   CPresentation& presentation) const {
    const std::vector<std::string> names = DncText::Split(labatt, ",", true);
    const std::vector<std::string> ids = DncText::Split(txrowid, ",", true);
    for (std::size_t i = 0; i < names.size(); ++i) {
      const int32_t code = DncAttributeCodeFromName(names[i]);
      if (code <= 0) continue;
      CTextInstruction text;
      text.text = "%s";
      text.attributes = {code};
      text.colour = 1;

      // Looked up inside the loop, so a missing "CHBLK" is an error just for rows that have a
      // known label attribute.
      const int32_t black = PaletteIndex("CHBLK");
      if (black < 0) throw File::ModelError(PathOf("dncsym.txt"), "colour token CHBLK missing from the first palette");
      text.colour = static_cast<int16_t>(black);

      // Without any text-join id the texts take no text-join row.
      int32_t textLocation = -1;
      if (!ids.empty()) {
        try {
          int32_t joinId = 0;
          if (!DncText::WholeInteger(ids[i % ids.size()], joinId)) throw std::runtime_error("text-join id");
          int32_t textChar = -1;
          if (const auto join = FirstRowWithId(m_textJoins, joinId)) {
            textChar = m_textJoins.Int32(*join, "textcharid");
            // Set before the character table is consulted, so the text keeps its location row even
            // when a later step in this block throws.
            textLocation = m_textJoins.Int32(*join, "textlocid");
          }
          if (const auto character = FirstRowWithId(m_textChars, textChar)) {
            const int32_t tcolor = m_textChars.Int32(*character, "tcolor");
            const std::string before = CharacterOf(m_textChars.Text(*character, "tprepend"));
            const std::string after = CharacterOf(m_textChars.Text(*character, "tappend"));
            // Wraps the placeholder in the two characters: codes 0x28 and 0x29 give "(%s)".
            text.text = before + text.text + after;
            if (const auto colour = FirstRowWithId(m_colours, tcolor)) {
              const int32_t index = PaletteIndex(m_colours.Text(*colour, "token"));
              // Black remains when the colour table has no such row. When the row exists but the
              // palette lacks its token, the colour becomes 1.
              text.colour = static_cast<int16_t>(index >= 0 ? index : 1);
            }
          }
        } catch (const std::exception&) {
          // Keep what was set so far.
        }
      }

      // These values apply when no location row is found or reading it throws.
      TextJustification justification = 3;
      int8_t xOffset = 3;
      int8_t yOffset = 0;
      try {
        if (const auto location = FirstRowWithId(m_textLocations, textLocation)) {
          const int32_t tjust = m_textLocations.Int32(*location, "tjust");
          const double tdist = m_textLocations.Number(*location, "tdist");
          const double tdir = m_textLocations.Number(*location, "tdir") * std::numbers::pi / 180.0;
          const TextJustification j = GeoSymJustification(tjust);
          // The direction is measured from the y axis, hence sine for x and cosine for y. A
          // distance of 12 at 90 degrees gives 0.7 * 12 = 8.4, so x is 8 and y is 0.
          const int8_t x = OffsetValue(0.7 * tdist * std::sin(tdir));
          const int8_t y = OffsetValue(0.7 * tdist * std::cos(tdir));
          // Assigned together after every column has been read, so an exception cannot leave a mix
          // of row values and defaults.
          justification = j;
          xOffset = x;
          yOffset = y;
        }
      } catch (const std::exception&) {
        // The defaults of the location step stay.
      }
      text.xOffset = xOffset;
      text.yOffset = yOffset;
      // The justification sits above the lowest four bits: 3 becomes 48.
      text.flags = justification << 4;
      text.bodySize = 10;
      text.alpha = 255;
      text.textGroup = static_cast<int16_t>(dispri);
      presentation.instructions.emplace_back(text);
    }
  }

  std::string m_folder;
  const CPresentationLibrary& m_library;
  const DisplayStyle* m_style = nullptr;
  // Path of the table being read for the current row, used in error reports.
  std::string m_currentTable;
  // Symbol row id to the row numbers of its expressions in m_expressions.
  std::map<int32_t, std::vector<std::size_t>> m_expressionRows;
  Db::Table m_symbols, m_expressions, m_codes, m_colours, m_textChars, m_textJoins, m_textLocations;
};

}  // namespace

void ReadGeoSymRules(const std::string& folder, const CPresentationLibrary& library, GeoSymRuleMap& rules,
                     const std::string& styleName) {
  // A new reader for each call, so no table or expression row carries over from another folder.
  CRuleReader(folder, library).Read(rules, styleName);
}

void ResolveGeoSymRules(GeoSymRuleMap& rules, const CPresentationLibrary& library) {
  for (auto& [key, list] : rules)
    for (GeoSymRule& rule : list)
      for (CInstruction& instruction : rule.presentation.instructions) {
        if (auto* symbol = std::get_if<CSymbolInstruction>(&instruction)) {
          if (symbol->name.empty()) continue;
          // Vector symbols take precedence over rasters of the same name. The name itself is kept
          // even when "QUESMRK1" stands in, so a later call can find the symbol once it is back.
          // Should the substitute be missing too, the index is -1.
          if (const int32_t v = IndexIn(library.symbols, symbol->name); v >= 0) {
            symbol->isVector = true;
            symbol->index = v;
          } else if (const int32_t raster = IndexIn(library.rasters, symbol->name); raster >= 0) {
            symbol->isVector = false;
            symbol->index = raster;
          } else {
            symbol->isVector = true;
            symbol->index = IndexIn(library.symbols, "QUESMRK1");
          }
        } else if (auto* line = std::get_if<CLineInstruction>(&instruction)) {
          for (CLineSegment& segment : line->segments) {
            // Segments of other kinds hold no line-style position in their value, and one without
            // a name cannot be looked up.
            if (segment.kind != LineComplex || segment.name.empty()) continue;
            const int32_t style = IndexIn(library.lineStyles, segment.name);
            // Replacing the segment drops its name and its kind, so unlike a symbol it stays
            // dashed in later calls.
            if (style >= 0)
              segment.value = style;
            else
              segment = CLineSegment(LineDashed, 1, 2, 255);
          }
        }
      }
}

}  // namespace Vyk
