#pragma once
// The presentation record that every drawable object carries: its drawing instructions and the
// display values that decide whether and in which order it is drawn. Chart features fill it when
// they are symbolised; CAD primitives only construct, copy and destroy it, so it lives with the
// primitives, below the chart presentation that reads and writes its instructions.

#include <cstdint>
#include <utility>
#include <variant>
#include <vector>

namespace Vyk {

namespace S57 {
class CFeature;
class EdgeRecord;
}  // namespace S57

// The seven instruction records. The chart presentation gives them their fields; here they are
// only the alternatives of the instruction variant, so that a presentation can be built and
// copied without it.
struct CSymbolInstruction {};
struct CLineInstruction {};
struct CFillInstruction {};
struct CPatternInstruction {};
struct CTextInstruction {};
struct CSoundingInstruction {};
struct CSectorInstruction {};

// The kind number of an instruction is the index of its alternative; the numbers are fixed.
enum InstructionKind : int {
  InstructionSymbol = 0,
  InstructionLine = 1,
  InstructionFill = 2,
  InstructionPattern = 3,
  InstructionText = 4,
  InstructionSounding = 5,
  InstructionSector = 6,
};

// One drawing instruction: exactly one of the seven records, by value. A default instruction is
// a symbol instruction (kind 0).
class CInstruction {
 public:
  using Record = std::variant<CSymbolInstruction, CLineInstruction, CFillInstruction, CPatternInstruction,
                              CTextInstruction, CSoundingInstruction, CSectorInstruction>;
  CInstruction() = default;
  explicit CInstruction(Record record) : m_record(std::move(record)) {}

  InstructionKind Kind() const { return static_cast<InstructionKind>(m_record.index()); }
  const Record& Get() const { return m_record; }
  Record& Get() { return m_record; }

 private:
  Record m_record;
};

// Display category of a presentation: 0 display base, 1 standard, 2 other, 3 any other category
// text of the presentation library.
enum DisplayCategory : int16_t {
  DisplayBase = 0,
  DisplayStandard = 1,
  DisplayOther = 2,
  DisplayUnknownCategory = 3,
};

class CPresentation {
 public:
  std::vector<CInstruction> instructions;  // drawn in list order
  int16_t displayPriority = 99;
  int16_t displayCategory = DisplayBase;
  int32_t viewingGroup = 0;
  int32_t scaleMinimum = 99999999;
  int32_t overRadar = 1;
  bool noScaleMinimum = false;
  // The presented feature, or the presented edge of a bare-edge presentation; neither is owned.
  const S57::CFeature* feature = nullptr;
  const S57::EdgeRecord* edge = nullptr;
};

}  // namespace Vyk
