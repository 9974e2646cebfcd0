#pragma once
// The presentation record that every drawable object carries: its drawing instructions and the
// display values that decide whether and in which order it is drawn. Chart features fill it when
// they are symbolised (the look-up rules first, then the conditional symbology procedures the
// rule names); CAD primitives only construct, copy and destroy it, so it lives with the
// primitives, below the chart presentation that reads and writes its instructions. The renderer
// draws it.

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace Vyk {

namespace S57 {
class CFeature;
struct EdgeRecord;
}  // namespace S57

// The display category of a rule. Library files name it in words; only the number is stored.
enum DisplayCategory : int16_t {
  DisplayBase = 0,
  DisplayStandard = 1,
  DisplayOther = 2,
  DisplayUnknownCategory = 3,  // any other word of a presentation library file
};

// The kind of an instruction: the index of its alternative in CInstruction. Procedures, the
// readers and the renderer dispatch on these numbers.
enum InstructionKind : int {
  InstructionSymbol = 0,
  InstructionLine = 1,
  InstructionFill = 2,
  InstructionPattern = 3,
  InstructionLabel = 4,  // a text (InstructionText is the notation of a presentation)
  InstructionSounding = 5,
  InstructionSector = 6,
};

struct CSymbolInstruction {
  bool isVector = false;          // index refers to the vector symbols, else to the rasters
  int32_t index = 0;              // -1 when the name is empty
  int32_t rotationAttribute = 0;  // attribute whose value is the rotation in degrees; 0 none
  float rotation = 0;             // radians, when there is no rotation attribute
  std::string name;               // as written; resolved to isVector and index

  bool operator==(const CSymbolInstruction&) const = default;
};

enum LineSegmentKind : int32_t {
  LineSolid = 0,
  LineDashed = 1,
  LineDotted = 2,
  LineComplex = 3,
  LineInvisible = 4,
};

struct CLineSegment {
  CLineSegment() = default;
  // A segment of that style; the line-style name is empty unless given.
  CLineSegment(int32_t kind_, int32_t value_, int16_t width_, uint8_t alpha_, std::string name_ = {})
      : kind(kind_), value(value_), width(width_), alpha(alpha_), name(std::move(name_)) {}

  int32_t kind = 0;
  int32_t value = 0;   // colour index; for a complex line style its index in the style table
  int16_t width = 0;   // units of 0.3 mm
  uint8_t alpha = 0;   // 255 opaque
  std::string name;    // complex line-style name

  bool operator==(const CLineSegment&) const = default;
};

struct CLineInstruction {
  std::vector<CLineSegment> segments;

  bool operator==(const CLineInstruction&) const = default;
};

struct CFillInstruction {
  int32_t colour = 0;
  uint8_t alpha = 0;

  bool operator==(const CFillInstruction&) const = default;
};

struct CPatternInstruction {
  int32_t index = 0;
  bool isVector = false;
  std::string name;

  bool operator==(const CPatternInstruction&) const = default;
};

// Text justification: column (0 left, 1 centre, 2 right) + 3 x row (0 bottom, 1 centre, 2 top).
using TextJustification = uint32_t;

struct CTextInstruction {
  std::string text;                 // literal text, or a format filled from the attributes
  std::vector<int32_t> attributes;  // attribute codes whose values fill the format, in order
  int8_t xOffset = 0;               // millimetres
  int8_t yOffset = 0;
  uint32_t flags = 0;  // bits 0-1 font, bit 2 bold, bits 4-7 justification
  uint8_t bodySize = 0;  // points
  uint8_t alpha = 0;
  uint8_t spacing = 0;  // bits 0-6 the SPACE digit; bit 7 an extra "R" argument
  int16_t colour = 0;
  int16_t textGroup = 0;

  TextJustification Justification() const { return (flags >> 4) & 0xF; }

  bool operator==(const CTextInstruction&) const = default;
};

struct CSoundingInstruction {
  float depth = 0;  // metres
  int32_t colour = 0;
  bool visible = false;

  bool operator==(const CSoundingInstruction&) const = default;
};

struct CSectorInstruction {
  int32_t colour = 0;
  int32_t outlineColour = 0;
  float startBearing = 0;
  float endBearing = 0;
  float arcRadius = 0;
  float limitLength = 0;
  float limitRange = 0;
  bool dashed = false;

  bool operator==(const CSectorInstruction&) const = default;
};

// One drawing instruction; the index of the alternative is its kind (InstructionKind).
// A default instruction is a symbol instruction (kind 0) with every field zero. The instruction
// is the variant itself (std::get_if, std::visit work on it); Get gives the same object.
class CInstruction : public std::variant<CSymbolInstruction, CLineInstruction, CFillInstruction, CPatternInstruction,
                                         CTextInstruction, CSoundingInstruction, CSectorInstruction> {
 public:
  using Record = std::variant<CSymbolInstruction, CLineInstruction, CFillInstruction, CPatternInstruction,
                              CTextInstruction, CSoundingInstruction, CSectorInstruction>;
  using Record::Record;
  CInstruction() = default;
  explicit CInstruction(const Record& record) : Record(record) {}
  explicit CInstruction(Record&& record) : Record(std::move(record)) {}

  InstructionKind Kind() const { return static_cast<InstructionKind>(index()); }
  const Record& Get() const { return *this; }
  Record& Get() { return *this; }
};

// A presentation is a value; copying copies every instruction.
class CPresentation {
 public:
  CPresentation() = default;
  explicit CPresentation(const S57::CFeature* f) : feature(f) {}

  std::vector<CInstruction> instructions;
  int16_t displayPriority = 99;
  int16_t displayCategory = DisplayBase;
  int32_t viewingGroup = 0;
  int32_t scaleMinimum = 99999999;
  int32_t overRadar = 1;
  bool noScaleMinimum = false;
  const S57::CFeature* feature = nullptr;  // not owned
  const S57::EdgeRecord* edge = nullptr;   // bare-edge presentations of the renderer only
};

}  // namespace Vyk
