// Quality of position, and features drawn by their own symbol instructions (SYMINS).

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "Catalog.h"
#include "Features.h"
#include "PresentationLibrary.h"
#include "S52Codes.h"
#include "S52Procedures.h"

namespace Vyk {

namespace {

// Splits at the separator; empty pieces are dropped.
std::vector<std::string> SplitNonEmpty(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (start <= text.size()) {
    // A missing separator gives npos, which min turns into the text length; start then passes the
    // end and the loop stops. "A;;B" gives A and B, so later positions count non-empty pieces
    // only.
    const std::size_t end = std::min(text.find(separator, start), text.size());
    if (end > start) pieces.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

// The whole text must be a number: "12x", " 5", "+5" and an out-of-range value all throw, since
// from_chars skips neither blanks nor a plus sign.
long ToInteger(const std::string& text) {
  long value = 0;
  const char* end = text.data() + text.size();
  const auto [next, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || next != end) throw std::invalid_argument("not an integer: '" + text + "'");
  return value;
}

double ToReal(const std::string& text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [next, error] = std::from_chars(text.data(), end, value);
  // from_chars accepts "inf" and "nan", so the finite check is needed to keep them out of the
  // offset arithmetic.
  if (error != std::errc() || next != end || !std::isfinite(value))
    throw std::invalid_argument("not a number: '" + text + "'");
  return value;
}

int ColourByName(const std::string& name) {
  const CPresentationLibrary* library = S52Library();
  if (!library || library->palettes.empty()) throw CIndexableMap<CColor>::bad_index(name);
  // The index is looked up in the first palette, and an empty library throws before that palette
  // is touched.
  return library->palettes[0].IndexOf(name);
}

int32_t AttributeCodeOf(const std::string& acronym) {
  const S57::CCatalog* catalog = S57::CCatalog::Instance();
  if (!catalog) return 0;
  const auto it = catalog->FindAttribute(acronym);
  // 0 stands for an unknown attribute or a missing catalog; ParseText leaves such attributes out
  // of its list.
  return it == catalog->attributes.end() ? 0 : static_cast<int32_t>(it->first);
}

std::string Unquote(const std::string& text) {
  if (text.size() < 2) throw std::invalid_argument("argument too short: '" + text + "'");
  // Drops the first and last characters without looking at them, so callers pass text that still
  // has its quotes. Two characters give an empty string.
  return text.substr(1, text.size() - 2);
}

int Digit(char c) { return c >= '0' && c <= '9' ? c - '0' : -1; }

void ParseText(const std::string& code, const std::vector<std::string>& args, CPresentation& presentation) {
  // Throws for a missing argument instead of reading past the end. The arguments come from
  // SplitNonEmpty, so front() and [0] on them have a character to read.
  const auto arg = [&](std::size_t i) -> const std::string& {
    if (i >= args.size()) throw std::invalid_argument("too few text arguments");
    return args[i];
  };
  CTextInstruction text;
  std::size_t next = 1;
  if (code == "TX") {
    const std::string& first = arg(0);
    if (first.front() == '\'' || first.front() == '"') {
      text.text = Unquote(first);
    } else {
      text.text = "%s";
      if (const int32_t attribute = AttributeCodeOf(first)) text.attributes.push_back(attribute);
    }
  } else {
    text.text = Unquote(arg(0));
    // Eight arguments must remain after the attributes, from HJUST to the text group, and the size
    // test reserves them. With ten arguments, index 1 passes (9 < 10) if quoted, while index 2
    // fails (10 < 10) and is read as HJUST.
    while (next < args.size() && args[next].front() == '\'' && next + 8 < args.size()) {
      if (const int32_t attribute = AttributeCodeOf(Unquote(args[next]))) text.attributes.push_back(attribute);
      ++next;
    }
  }
  const std::string& hjust = arg(next);
  const std::string& vjust = arg(next + 1);
  const std::string& space = arg(next + 2);
  const std::string& chars = arg(next + 3);
  const int h = Digit(hjust[0]);
  const int v = Digit(vjust[0]);
  if (h < 1 || h > 3 || v < 1 || v > 3) throw std::invalid_argument("text justification out of range");
  // Packs both values into 0 to 8, with HJUST 3 wrapping to 0. HJUST 1 with VJUST 2 gives 1 + 3 =
  // 4; HJUST 3 with VJUST 1 gives 0.
  const uint32_t justification = static_cast<uint32_t>(h % 3 + 3 * (v - 1));
  // Only the low seven bits hold the spacing, because the top bit is the flag set further down. A
  // non-digit counts as 0.
  text.spacing = static_cast<uint8_t>(std::max(Digit(space[0]), 0) & 0x7F);
  if (chars.size() < 6) throw std::invalid_argument("CHARS too short");
  // CHARS keeps its quotes, so index 0 is the quote, 1 the style, 2 the weight, 3 the width and 4
  // to 5 the body size. '15110' gives font 0, not bold, body size 10.
  const uint32_t font = chars[1] == '2' ? 1 : chars[1] == '3' ? 2 : 0;
  const bool bold = chars[2] == '6';
  text.alpha = chars[2] == '4' ? 192 : 255;
  const long body = ToInteger(chars.substr(4, 2));
  if (body < 0 || body > 255) throw std::invalid_argument("body size out of range");
  text.bodySize = static_cast<uint8_t>(body);
  // One point is about 0.3528 mm, so this is the body size in millimetres and offsets count in
  // body sizes. At size 10 an offset of 2 becomes 7.05 and is cut to 7; -1 becomes -3. The result
  // is clamped to fit int8_t.
  const float points = static_cast<float>(text.bodySize) * 0.35277777f;
  const auto offset = [&](const std::string& value) {
    const double whole = std::trunc(ToReal(value));
    if (std::fabs(whole) > 1000) throw std::invalid_argument("text offset out of range");
    return static_cast<int8_t>(std::clamp(std::trunc(static_cast<float>(whole) * points), -128.0f, 127.0f));
  };
  text.xOffset = offset(arg(next + 4));
  text.yOffset = offset(arg(next + 5));
  text.colour = static_cast<int16_t>(ColourByName(arg(next + 6)));
  text.textGroup = static_cast<int16_t>(ToInteger(arg(next + 7)));
  // Bits 0 and 1 hold the font, bit 2 bold, and the justification starts at bit 4.
  text.flags = font | (bold ? 4u : 0u) | (justification << 4);
  if (args.size() > next + 8) {
    // Optional argument after the eight required ones; a leading quote is removed so that 'R' and
    // R both set the top spacing bit.
    std::string extra = args[next + 8];
    if (!extra.empty() && extra[0] == '\'') extra.erase(0, 1);
    if (!extra.empty() && extra[0] == 'R') text.spacing |= 0x80;
  }
  presentation.instructions.emplace_back(text);
}

}  // namespace

void QUAPOS01(const S57::CFeature& feature, CPresentation& presentation) {
  // Only lines get a line style; points and areas both take the symbol.
  if (dynamic_cast<const S57::CLine*>(&feature))
    LineQualityStyle(feature, presentation);
  else
    PointQualitySymbol(feature, presentation);
}

void SYMINS01(const S57::CFeature& feature, CPresentation& presentation) {
  const std::string* instructions = ReadTextAttribute(feature.attributes, S52::SYMINS);
  if (!instructions) return;
  // One bad instruction ends the whole string, since the exception leaves the parsing loop and
  // later instructions are not reached.
  try {
    ParseSymbolInstructions(*instructions, presentation);
  } catch (const std::exception&) {
    // What was appended before the failure stays.
  }
}

// Lets exceptions out, so a direct caller must catch them as SYMINS01 does, and may find part of
// the text already appended.
void ParseSymbolInstructions(const std::string& text, CPresentation& presentation) {
  for (const std::string& piece : SplitNonEmpty(text, ';')) {
    if (piece.size() < 4) continue;
    const std::string code = piece.substr(0, 2);
    // Cuts out what lies between the brackets: "SY(AB)" has 6 characters, and 2 of them from
    // position 3 give "AB". The size check above keeps the subtraction from wrapping.
    const std::vector<std::string> args = SplitNonEmpty(std::string_view(piece).substr(3, piece.size() - 4), ',');
    if (args.empty()) continue;
    if (code == "SY") {
      EmitSymbol(presentation, args[0], 0);
      if (args.size() > 1) {
        if (auto* symbol = std::get_if<CSymbolInstruction>(&presentation.instructions.back().Get()))
          symbol->rotationAttribute = AttributeCodeOf(args[1]);
      }
    } else if (code == "LS") {
      if (args.size() < 3) throw std::invalid_argument("too few line arguments");
      const std::string& style = args[0];
      const int32_t kind = style == "SOLD" ? LineSolid : style == "DASH" ? LineDashed : style == "DOTT" ? LineDotted : -1;
      // An unknown style skips just this instruction, while too few arguments or a bad width
      // throws and ends the parse.
      if (kind < 0) continue;
      CLineSegment segment;
      segment.kind = kind;
      segment.width = static_cast<int16_t>(ToInteger(args[1]));
      segment.value = ColourByName(args[2]);
      segment.alpha = 255;
      presentation.instructions.emplace_back(CLineInstruction{{segment}});
    } else if (code == "LC") {
      const CLineSegment segment = ComplexLineSegment(args[0]);
      if (segment.kind == LineComplex) presentation.instructions.emplace_back(CLineInstruction{{segment}});
    } else if (code == "AC") {
      CFillInstruction fill{ColourByName(args[0]), 255};
      if (args.size() > 1) {
        // The digit counts quarters of transparency: 0 is opaque, 1 gives 192, 3 gives 63, and 2
        // or any other character gives 127.
        switch (args[1][0]) {
          case '0': fill.alpha = 255; break;
          case '1': fill.alpha = 192; break;
          case '3': fill.alpha = 63; break;
          default: fill.alpha = 127; break;
        }
      }
      presentation.instructions.emplace_back(fill);
    } else if (code == "AP") {
      EmitPattern(presentation, args[0]);
    } else if (code == "TX" || code == "TE") {
      ParseText(code, args, presentation);
    }
    // CS and any other code: nothing.
  }
}

}  // namespace Vyk
