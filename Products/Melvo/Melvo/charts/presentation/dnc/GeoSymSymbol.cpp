/*
 * Reads a GeoSym symbol file and builds a vector symbol from it. The lines are joined into one
 * text, cut into statements at semicolons and carried out in order. Some statements change the
 * drawing state (scale, colours, width, transparency), others append an element that takes a copy
 * of that state. The order in the file therefore matters: a state change affects the elements
 * after it and not those before. Colour numbers pass through the file's own list of names and a
 * token table to a position in the palette given by the caller.
 */
#include "GeoSymSymbol.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <vector>

#include <boost/tokenizer.hpp>

#include "DncErrors.h"
#include "DncText.h"
#include "FileException.h"

namespace Vyk {

// Several colour names share one token, for example "red" and "dark-rose" both give "CHRED". A
// name not in the table is returned unchanged, so it is then looked up in the palette as it
// stands.
std::string GeoSymColourToken(const std::string& colourName) {
  static const std::map<std::string, std::string> tokens = {
      {"black", "CHBLK"},        {"not-used", "CHBLK"},    {"not-used2", "CHBLK"},  {"blue", "UIAFD"},
      {"aero-blue", "UIAFD"},    {"blu100", "UIAFD"},      {"yellow", "CHYLW"},     {"red", "CHRED"},
      {"med-beige", "CHRED"},    {"dark-beige", "CHRED"},  {"med-rose", "CHRED"},   {"dark-rose", "CHRED"},
      {"green", "CHGRN"},        {"opgreen", "CHGRN"},     {"white", "CHWHT"},      {"med-purple", "CHMGD"},
      {"purple21", "CHMGD"},     {"purple42", "CHMGD"},    {"magenta", "CHMGF"},    {"med-red-brown", "UIAFF"},
  };
  const auto it = tokens.find(colourName);
  return it == tokens.end() ? colourName : it->second;
}

namespace {

using Fields = std::vector<std::string>;

// Splits with Boost's escaped-list separator: escape, separator and quote characters given.
Fields SplitEscaped(const std::string& text, const std::string& escape, const std::string& separator,
                    const std::string& quote) {
  // Two separators in a row give an empty field between them, and an empty text gives no fields.
  // Boost throws escaped_list_error for a bad escape sequence, which the callers turn into one
  // that names the file.
  boost::escaped_list_separator<char> separatorRule(escape, separator, quote);
  boost::tokenizer<boost::escaped_list_separator<char>> tokens(text, separatorRule);
  return Fields(tokens.begin(), tokens.end());
}

// The leading number of a field of a number list: white space, an optional sign and decimal
// digits; what follows is ignored. False when the field does not begin so or the number is
// beyond 32 bits.
bool LeadingInteger(const std::string& field, int32_t& value) {
  // "12abc" gives 12; "abc" and a lone "-" give false and leave the value untouched.
  std::size_t i = 0;
  while (i < field.size() && std::isspace(static_cast<unsigned char>(field[i]))) ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
  const std::size_t digits = i;
  int64_t magnitude = 0;
  while (i < field.size() && field[i] >= '0' && field[i] <= '9') {
    magnitude = magnitude * 10 + (field[i] - '0');
    // One more than the largest int32_t is let through here so that -2147483648 can be read; the
    // positive 2147483648 is refused after the sign is applied. Stopping at once also keeps the
    // 64-bit sum from overflowing.
    if (magnitude > int64_t{std::numeric_limits<int32_t>::max()} + 1) return false;
    ++i;
  }
  if (i == digits) return false;
  const int64_t result = negative ? -magnitude : magnitude;
  if (result > std::numeric_limits<int32_t>::max()) return false;
  value = static_cast<int32_t>(result);
  return true;
}

// Carries the drawing state from statement to statement and collects the elements. The palette is
// held by reference and must outlive the reader; one reader serves one file.
class CSymbolReader {
 public:
  CSymbolReader(std::string path, const CPalette& palette) : m_path(std::move(path)), m_palette(palette) {}

  CVectorlet Read() {
    std::error_code error;
    if (!std::filesystem::exists(m_path, error)) throw File::OpenReadError(m_path);
    if (std::filesystem::is_directory(m_path, error)) throw File::ModelError(m_path, "is a directory");
    std::ifstream in(m_path, std::ios::binary);
    if (!in) throw File::OpenReadError(m_path);
    std::string text;
    std::string line;
    while (std::getline(in, line)) {
      // Blanks around a line are dropped and the lines are joined with nothing between them, so a
      // statement may run over several lines.
      const std::size_t first = line.find_first_not_of(" \t");
      if (first == std::string::npos) continue;
      const std::size_t last = line.find_last_not_of(" \r\n");
      // Covers a line that holds just a carriage return, perhaps after blanks: it passes the first
      // test but has nothing left once its end is trimmed.
      if (last == std::string::npos || last < first) continue;
      text.append(line, first, last + 1 - first);
    }
    // The cut at semicolons comes before any quotes are looked at, so a semicolon inside quotes
    // ends a statement too. A last statement without one is still carried out.
    for (const std::string& statement : DncText::Split(text, ";", true)) Statement(statement);

    CVectorlet symbol;
    symbol.elements = std::move(m_elements);
    // The length is the sum of the "ElementLength" attributes, or 8 when they add up to nothing
    // above zero.
    symbol.distance = symbol.maxDistance = m_lengthSum > 0 ? static_cast<float>(m_lengthSum) : 8.0f;
    symbol.width = symbol.height = 8.0f;
    return symbol;
  }

 private:
  [[noreturn]] void Malformed(const std::string& detail) const { throw File::ModelError(m_path, detail); }

  Fields StatementFields(const std::string& statement) const {
    try {
      // The single quote groups words here, so double quotes stay in the fields as ordinary
      // characters. Attribute compares against names that include them.
      return SplitEscaped(statement, "\\", " ", "'");
    } catch (const boost::escaped_list_error& e) {
      throw boost::escaped_list_error(m_path + ": " + e.what());
    }
  }

  template <class T>
  T Whole(const std::string& field, const char* what) const {
    // The field must convert from its first to its last character; "what" just labels the value in
    // the error message.
    T value{};
    bool ok = false;
    if constexpr (std::is_floating_point_v<T>)
      ok = DncText::WholeFloat(field, value);
    else
      ok = DncText::WholeInteger(field, value);
    if (!ok) throw DncConversionError(m_path, std::string(what) + " \"" + field + "\"");
    return value;
  }

  std::pair<float, float> Point(double x, double y) const {
    // Scales the point and turns the y axis over: with a scale of 0.5, (10, 4) becomes (5, -2).
    // The scale in force at this moment is used, so a later SCALEMODE does not move points already
    // stored.
    return {static_cast<float>(x * m_scale), static_cast<float>(-y * m_scale)};
  }

  // The palette position of the token of colour number n, or -1 when the palette lacks it (a
  // number outside the list of colour names counts as such a token).
  int32_t ColourIndex(const std::string& field) const {
    const int64_t n = Whole<int64_t>(field, "colour number");
    // A field that is no integer throws, whereas a number outside the list gives -1 and lets the
    // caller pick a substitute colour.
    if (n < 0 || n >= static_cast<int64_t>(m_colourNames.size())) return -1;
    return PaletteIndex(GeoSymColourToken(m_colourNames[static_cast<std::size_t>(n)]));
  }
  int32_t PaletteIndex(const std::string& token) const {
    const auto it = m_palette.FindNode(token);
    return it == m_palette.end() ? -1 : static_cast<int32_t>(it - m_palette.begin());
  }

  // The new element copies the current drawing state, except that a symbol call keeps its default
  // colours and width. The returned reference is good until the next Append, which may move the
  // elements in memory.
  CVectorElement& Append(int32_t kind) {
    CVectorElement element;
    element.kind = kind;
    if (kind != ElementSymbolCall) {
      element.lineWidth = static_cast<float>(m_lineWidth);
      element.lineColour = m_lineColour;
      element.lineAlpha = m_lineAlpha;
      element.fillColour = m_fillColour;
      element.fillAlpha = m_fillAlpha;
    }
    m_elements.push_back(std::move(element));
    return m_elements.back();
  }

  // The number list after the name; an odd count is malformed.
  std::vector<int32_t> NumberList(const Fields& fields, const char* malformed) const {
    std::vector<int32_t> numbers;
    // Reading stops quietly at the first field that does not start with a number, so "0 0 10 10 x"
    // yields four numbers. The values are meant as x and y pairs, hence the test for an even
    // count.
    for (std::size_t i = 1; i < fields.size(); ++i) {
      int32_t value = 0;
      if (!LeadingInteger(fields[i], value)) break;
      numbers.push_back(value);
    }
    if (numbers.size() % 2 != 0) Malformed(malformed);
    return numbers;
  }

  // The first count integers after the name, each whole.
  std::vector<double> FixedNumbers(const Fields& fields, std::size_t count, const std::string& name) const {
    // Field 0 is the statement's name, so count numbers need count + 1 fields. Extra fields are
    // ignored.
    if (fields.size() < count + 1) Malformed("malformed " + name);
    std::vector<double> numbers;
    for (std::size_t i = 1; i <= count; ++i) numbers.push_back(static_cast<double>(Whole<int32_t>(fields[i], name.c_str())));
    return numbers;
  }

  // Carries out one statement. The name is compared exactly, and a statement with an unknown name
  // has no effect.
  void Statement(const std::string& statement) {
    const Fields fields = StatementFields(statement);
    if (fields.empty()) return;
    const std::string& name = fields[0];
    if (name == "SCALEMODE") {
      if (fields.size() < 3) Malformed("malformed SCALEMODE");
      m_scale = Whole<double>(fields[2], "SCALEMODE factor");
      // The conversion accepts texts such as "inf" and "nan", which would spoil every later
      // coordinate and width.
      if (!std::isfinite(m_scale)) throw DncConversionError(m_path, "SCALEMODE factor \"" + fields[2] + "\"");
    } else if (name == "APSATTR") {
      Attribute(fields);
    } else if (name == "FILLCOLR") {
      if (fields.size() < 2) Malformed("malformed FILLCOLR");
      const int32_t index = ColourIndex(fields[1]);
      // An unresolved fill colour becomes red, or palette position 0 if red is missing as well.
      m_fillColour = index >= 0 ? index : std::max(0, PaletteIndex("CHRED"));
    } else if (name == "EDGECOLR" || name == "LINECOLR") {
      if (fields.size() < 2) Malformed("malformed EDGECOLR");
      const int32_t index = ColourIndex(fields[1]);
      m_lineColour = index >= 0 ? index : std::max(0, PaletteIndex("CHBLK"));
      // A substituted line colour is made slightly transparent. Either way the line becomes
      // visible again after an earlier "EDGEVIS OFF".
      m_lineAlpha = index >= 0 ? 255 : 192;
    } else if (name == "EDGEWIDTH" || name == "LINEWIDTH") {
      uint32_t width = 0;
      // A width is unsigned: a sign (a "-1" would wrap round to 4294967295) is malformed.
      if (fields.size() < 2 || fields[1].empty() || fields[1].front() == '-' || fields[1].front() == '+')
        Malformed("malformed EDGEWIDTH");
      if (!DncText::WholeInteger(fields[1], width)) throw DncConversionError(m_path, "width \"" + fields[1] + "\"");
      // The width is scaled at once, so a later SCALEMODE does not alter it. Setting a width also
      // makes the line fully opaque, replacing an alpha of 0 or 192 set before.
      m_lineWidth = static_cast<double>(width) * m_scale;
      m_lineAlpha = 255;
    } else if (name == "EDGEVIS") {
      if (fields.size() < 2) Malformed("malformed EDGEVIS");
      // Other values leave the alpha as it is; a colour or width statement turns the line on
      // again.
      if (fields[1] == "OFF") m_lineAlpha = 0;
    } else if (name == "INTSTYLE") {
      if (fields.size() < 2) Malformed("malformed INTSTYLE");
      // A pattern is represented by a faint solid fill of alpha 32. Unknown styles leave the alpha
      // unchanged.
      if (fields[1] == "HOLLOW") m_fillAlpha = 0;
      else if (fields[1] == "SOLID") m_fillAlpha = 255;
      else if (fields[1] == "PAT") m_fillAlpha = 32;
    } else if (name == "POLYGON") {
      const std::vector<int32_t> numbers = NumberList(fields, "malformed POLYGON");
      CVectorElement& element = Append(ElementPolyline);
      for (std::size_t i = 0; i + 1 < numbers.size(); i += 2) element.points.push_back(Point(numbers[i], numbers[i + 1]));
    } else if (name == "POLYGONSET") {
      CVectorElement& element = Append(ElementPolyline);
      // The fields come in threes: x, y and a flag that must be an integer. The first group that
      // does not convert, or is incomplete, ends the list, and the points before it are kept.
      for (std::size_t i = 1; i + 2 < fields.size(); i += 3) {
        int32_t x = 0;
        int32_t y = 0;
        int32_t flag = 0;
        if (!DncText::WholeInteger(fields[i], x) || !DncText::WholeInteger(fields[i + 1], y) ||
            !DncText::WholeInteger(fields[i + 2], flag))
          break;
        element.points.push_back(Point(x, y));
      }
    } else if (name == "LINE" || name == "ARC3PT") {
      const std::vector<int32_t> numbers = NumberList(fields, "malformed LINE");
      CVectorElement& element = Append(ElementPolyline);
      // Append copied the current fill; it is cleared here so that an open line is not filled. The
      // points of an ARC3PT are stored as a polyline as well.
      element.fillColour = 0;
      element.fillAlpha = 0;
      for (std::size_t i = 0; i + 1 < numbers.size(); i += 2) element.points.push_back(Point(numbers[i], numbers[i + 1]));
    } else if (name == "CIRCLE") {
      const std::vector<double> n = FixedNumbers(fields, 3, name);
      CVectorElement& element = Append(ElementCircle);
      element.points.push_back(Point(n[0], n[1]));
      // The third number is a radius, so a radius of 5 with a scale of 0.5 gives a diameter of 5.
      element.diameter = static_cast<float>(2 * n[2] * m_scale);
    } else if (name == "ELLIPSE") {
      const std::vector<double> n = FixedNumbers(fields, 6, name);
      CVectorElement& element = Append(ElementEllipse);
      const auto centre = Point(n[0], n[1]);
      const auto first = Point(n[2], n[3]);
      const auto second = Point(n[4], n[5]);
      // Half the size is the spread of the three points along each axis: a centre at (0, 0) with
      // points (4, 0) and (0, 2) gives 4 and 2, stored as 8 by 4. The second entry of points is
      // thus a size and not a position.
      const float width = std::max({centre.first, first.first, second.first}) - std::min({centre.first, first.first, second.first});
      const float height = std::max({centre.second, first.second, second.second}) - std::min({centre.second, first.second, second.second});
      element.points = {centre, {2 * width, 2 * height}};
    } else if (name == "ELLIPARC") {
      const std::vector<double> n = FixedNumbers(fields, 10, name);
      CVectorElement& element = Append(ElementEllipticArc);
      const auto c = Point(n[0], n[1]);
      const auto p1 = Point(n[2], n[3]);
      const auto p2 = Point(n[4], n[5]);
      const auto s = Point(n[6], n[7]);
      const auto e = Point(n[8], n[9]);
      const auto distance = [](std::pair<float, float> a, std::pair<float, float> b) {
        return std::hypot(static_cast<double>(a.first - b.first), static_cast<double>(a.second - b.second));
      };
      const auto angle = [](std::pair<float, float> a, std::pair<float, float> b) {
        return std::atan2(static_cast<double>(a.second - b.second), static_cast<double>(a.first - b.first)) * 180.0 / std::numbers::pi;
      };
      // The entries are the centre, the two diameters and two angles in degrees, the end point's
      // angle before the start point's. Each angle is taken from the arc point towards the centre,
      // and 270 is added: with the centre at (0, 0), an end point at (0, 10) is stored with y =
      // -10 and gives 90 + 270 = 360.
      element.points = {c,
                        {static_cast<float>(2 * distance(c, p1)), static_cast<float>(2 * distance(c, p2))},
                        {static_cast<float>(angle(c, e) + 270), static_cast<float>(angle(c, s) + 270)}};
    }
  }

  void Attribute(const Fields& fields) {
    if (fields.size() < 2) Malformed("malformed APSATTR");
    const std::string& kind = fields[1];
    if (kind == "\"IC_ColorNames\"") {
      if (fields.size() < 3) Malformed("malformed APSATTR palette");
      Fields pieces;
      try {
        // The list arrived as one field in single quotes and is split again, this time with double
        // quotes grouping the words and no escape character.
        pieces = SplitEscaped(fields[2], "", " ", "\"");
      } catch (const boost::escaped_list_error& e) {
        throw boost::escaped_list_error(m_path + ": " + e.what());
      }
      if (pieces.size() < 4) Malformed("incomplete APSATTR");
      // The first three pieces are not colour names, so colour number 0 is the fourth piece. A
      // later list replaces the earlier one.
      m_colourNames.assign(pieces.begin() + 3, pieces.end());
    } else if (kind == "\"SymbolDefinition\"") {
      if (fields.size() < 3) return;
      Fields pieces;
      try {
        pieces = SplitEscaped(fields[2], "", " ", "'");
      } catch (const boost::escaped_list_error& e) {
        throw boost::escaped_list_error(m_path + ": " + e.what());
      }
      if (pieces.size() < 4) return;
      CVectorElement& element = Append(ElementSymbolCall);
      // Skips the piece's first character and takes at most four after it: "AB12" in double quotes
      // gives AB12.
      element.symbolName = pieces[3].size() > 1 ? pieces[3].substr(1, 4) : std::string();
    } else if (kind == "\"ElementLength\"") {
      if (fields.size() < 6) return;
      std::string length = fields[5];
      // Double quotes do not group words in this split, so the last word of a quoted text still
      // carries the closing one.
      if (length.size() >= 2 && length.back() == '"') length.pop_back();
      double value = 0;
      // A length that does not convert is passed over without an error; the others add up over the
      // whole file.
      if (DncText::WholeFloat(length, value) && std::isfinite(value)) m_lengthSum += value;
    }
  }

  std::string m_path;
  const CPalette& m_palette;
  std::vector<CVectorElement> m_elements;
  double m_scale = 1.0;
  double m_lineWidth = 1.0;
  int32_t m_lineColour = 0;
  // Both alphas start at 0, so lines and fills are invisible until a statement sets them.
  uint8_t m_lineAlpha = 0;
  int32_t m_fillColour = 0;
  uint8_t m_fillAlpha = 0;
  // Empty until the file gives its colour names; a colour number used before that gets the
  // substitute colour.
  std::vector<std::string> m_colourNames;
  double m_lengthSum = 0;
};

}  // namespace

CVectorlet ReadGeoSymSymbol(const std::string& path, const CPalette& palette) {
  return CSymbolReader(path, palette).Read();
}

}  // namespace Vyk
