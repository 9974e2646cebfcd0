#pragma once
// The reader of the S-52 presentation library: the DAI file (one field per line: a four-letter
// tag, a five-character length and the data; units inside the data end with 0x1F) and the
// comma-separated IHO rule files. It fills the palettes, the symbols, patterns and line styles
// of a CPresentationLibrary and the rules of a CLookupTables, then resolves the rules' symbol
// names to table positions.
//
// Where the shipped library departs from the field grammar, the reader takes it as it is:
// - lines beginning with ';' are comments;
// - a field is one line: a line shorter than the tag and length has empty data (the bare
//   "0001" and "****" lines), and only a last line without a whole tag is an unexpected end;
// - raster patterns ("PATD" of a type other than V) are skipped with their "PVCT" and "PBTM"
//   fields;
// - "PD" without coordinates puts the pen down where it is (a one-point element).
// Faults that the library holds by the dozen do not fail the file: a text instruction that does
// not parse or names an attribute the catalogue lacks is dropped (for an attribute condition,
// the whole look-up entry), an unknown symbol, pattern or line style draws "QUESMRK1"; each is
// posted as "FILE_IHODAI_SYNTAX_ERROR" or its own key (kind 2), and reading goes on.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "LookupTables.h"
#include "PresentationLibrary.h"

namespace Vyk {

class CIHOReader {
 public:
  // A reader of presentation library (DAI) files. Nothing is read yet.
  CIHOReader(CPresentationLibrary& library, CLookupTables& tables);
  // A reader of rule files for one primitive and display style (appended to the style list with
  // weight 0 when missing). std::runtime_error "CIHOReader: no palettes available" when the
  // library has no palette.
  CIHOReader(CPresentationLibrary& library, CLookupTables& tables, int primitive, const std::string& styleName);
  ~CIHOReader();
  CIHOReader(const CIHOReader&) = delete;
  CIHOReader& operator=(const CIHOReader&) = delete;

  // Reads one DAI file, or every entry of a folder in name order. Unless deferred, the rules
  // are resolved at the end of each file. Vyk::File::OpenReadError for a missing or unreadable
  // path; Vyk::File::FormatError (naming the file and the field number) for a field that fails;
  // Vyk::File::UnexpectedEOF for a last line without a whole tag.
  void ReadDai(const std::string& path, bool deferResolution = false);
  // Reads one rule file, or every entry of a folder in name order, and resolves the rules.
  void Read(const std::string& path);
  // Resolves every rule's symbol, pattern and line-style names to table positions and puts the
  // rules in rule order.
  void ResolveRules();

  // Look-up entries dropped because an attribute condition named an attribute the catalogue
  // lacks, over every file this reader read.
  int DroppedEntries() const { return m_droppedEntries; }
  // Text instructions dropped because they did not parse or named an unknown attribute.
  int DroppedInstructions() const { return m_droppedInstructions; }

  struct Pen {
    int32_t colour = 0;
    uint8_t alpha = 255;
    float width = 0.3f;
    bool up = true;
    char polygonMode = 0;  // 0 none, else '0', '1' or '2'
    std::size_t polygonFirst = 0;
    std::size_t polygonEnd = 0;
    bool polygonClosed = false;  // a PM2 gave the end
    float x = 0;
    float y = 0;
  };

 private:
  using Handler = void (CIHOReader::*)(std::string_view data);

  void BuildFieldTable();
  void ReadDaiFile(const std::string& path);
  void ReadRuleFile(const std::string& path);
  void ParseRuleLine(const std::string& line);

  // Field handlers.
  void Ignore(std::string_view) {}
  void ColourTable(std::string_view data);
  void ColourDefinition(std::string_view data);
  void ColourReferences(std::string_view data);
  void LookupEntry(std::string_view data);
  void AttributeCombination(std::string_view data);
  void Instructions(std::string_view data);
  void DisplayCategoryField(std::string_view data);
  void ViewingGroup(std::string_view data);
  void LineStyleDefinition(std::string_view data);
  void PatternDefinition(std::string_view data);
  void SymbolDefinition(std::string_view data);
  void VectorInstructions(std::string_view data);
  void BitmapRow(std::string_view data);

  CLookupRule& CurrentRule();
  CPalette& CurrentPalette();
  int ColourIndex(const std::string& token);
  void ParseInstruction(const std::string& instruction, CLookupRule& rule);
  void ResetPen();
  void SyntaxWarning();

  CPresentationLibrary& m_library;
  CLookupTables& m_tables;
  std::map<uint32_t, Handler> m_fields;
  std::string m_fileName;
  std::map<char, int32_t> m_colourLetters;
  CPalette* m_palette = nullptr;

  // The current look-up entry.
  int m_primitive = RulePoint;
  int32_t m_objectClass = 0;
  CRuleKey m_key;
  int16_t m_displayPriority = 0;
  bool m_overRadar = true;
  bool m_entryDropped = false;
  // The full keys of the rules defined by instruction fields: primitive, class, and the rule
  // key's identity (style, condition count, record id).
  using SeenKey = std::tuple<int, int32_t, const DisplayStyle*, int32_t, uint32_t>;
  std::set<SeenKey> m_seenKeys;

  CVectorlet* m_symbol = nullptr;  // the definition that vector fields extend; null: skip them
  std::string m_symbolName;
  CPresentationLibrary::VectorTable* m_symbolTable = nullptr;
  CRaster* m_raster = nullptr;
  std::string m_rasterName;
  int32_t m_rasterRow = 0;
  int32_t m_pivotColumn = 0;
  int32_t m_pivotRow = 0;
  Pen m_pen;

  uint32_t m_ruleLines = 0;  // rule file reader's record id counter
  int m_droppedEntries = 0;
  int m_droppedInstructions = 0;
  std::string m_currentField;

  struct Converter;
  std::unique_ptr<Converter> m_converter;
};

}  // namespace Vyk
