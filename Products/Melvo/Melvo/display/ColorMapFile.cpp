#include "ColorMapFile.h"

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <locale>
#include <optional>
#include <sstream>
#include <system_error>

#include "Logging.h"
#include "PathHelpers.h"
#include "ReplaceFile.h"
#include "StringHelpers.h"

namespace Vyk::colormap {

namespace {

namespace pt = boost::property_tree;

// Colour maps hold a few dozen segments; anything near this size is not one.
constexpr std::uintmax_t kMaxFileBytes = 32u << 20;
// COLORMAP / SEGMENT / FROM is three levels. The XML parser descends recursively, so a file
// nested deeper than this is refused before it is parsed.
constexpr int kMaxXmlDepth = 64;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The deepest nesting of elements, found by scanning tags (comments, CDATA, declarations and
// quoted attribute values skipped). Used only to bound the parser's recursion.
int ElementDepth(const std::string& text) {
  int depth = 0;
  int deepest = 0;
  std::size_t i = 0;
  const std::size_t n = text.size();
  auto skipPast = [&](std::size_t from, const char* end) {
    const std::size_t at = text.find(end, from);
    return at == std::string::npos ? n : at + std::char_traits<char>::length(end);
  };
  while ((i = text.find('<', i)) != std::string::npos) {
    if (text.compare(i, 4, "<!--") == 0) {
      i = skipPast(i + 4, "-->");
    } else if (text.compare(i, 9, "<![CDATA[") == 0) {
      i = skipPast(i + 9, "]]>");
    } else if (i + 1 < n && (text[i + 1] == '?' || text[i + 1] == '!')) {
      i = skipPast(i + 2, ">");
    } else if (i + 1 < n && text[i + 1] == '/') {
      --depth;
      i = skipPast(i + 2, ">");
    } else {
      std::size_t j = i + 1;
      char quote = 0;
      for (; j < n; ++j) {
        const char c = text[j];
        if (quote) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '>') {
          break;
        }
      }
      if (j >= n || text[j - 1] != '/') deepest = std::max(deepest, ++depth);
      i = j;
    }
  }
  return deepest;
}

// The numbers of a text line, read as "%lf" and "%d" would read them but always in the "C" form:
// leading white space skipped, a sign, the longest number prefix. Not-finite values fail.
bool ScanDouble(const char*& p, const char* end, double& out) {
  while (p < end && IsBlank(*p)) ++p;
  const char* start = p;
  if (start < end && *start == '+') ++start;
  const auto [next, ec] = std::from_chars(start, end, out, std::chars_format::general);
  if (ec != std::errc() || !std::isfinite(out)) return false;
  p = next;
  return true;
}

bool ScanInt(const char*& p, const char* end, int& out) {
  while (p < end && IsBlank(*p)) ++p;
  const char* start = p;
  if (start < end && *start == '+') ++start;
  const auto [next, ec] = std::from_chars(start, end, out, 10);
  if (ec != std::errc()) return false;
  p = next;
  return true;
}

uint8_t LowByte(int value) { return static_cast<uint8_t>(static_cast<unsigned>(value) & 0xFFu); }

bool IsCommentMark(char c) {
  switch (c) {
    case '!': case '"': case '#': case '\'': case ':': case ';': case '@': return true;
    default: return false;
  }
}

// An attribute of an element as a number read in the "C" locale: nothing when absent (the
// caller keeps its default), false when present but not a number.
template <class T>
bool ReadAttribute(const pt::ptree& element, const char* name, T& value) {
  const auto attributes = element.get_child_optional("<xmlattr>");
  if (!attributes) return true;
  const auto attribute = attributes->get_child_optional(pt::ptree::path_type(name, '\0'));
  if (!attribute) return true;
  pt::stream_translator<char, std::char_traits<char>, std::allocator<char>, T> classic{std::locale::classic()};
  const boost::optional<T> read = classic.get_value(attribute->data());
  if (!read) return false;
  if constexpr (std::is_floating_point_v<T>) {
    if (!std::isfinite(*read)) return false;
  }
  value = *read;
  return true;
}

}  // namespace

bool colormapfile::Fail(const std::string& path, const std::string& why) {
  m_error = "The colour map " + path + " " + why;
  m_map.SortByFromValue();
  m_map.ComputeSlopes();
  Vyk::LogMessage(2, "colormapfile::Load() : %s", m_error.c_str());
  return false;
}

bool colormapfile::Load(const std::string& path) {
  m_error.clear();
  const std::string extension = Vyk::ToLowerAscii(Vyk::GetExtension(path));
  if (extension != "xml" && extension != "clr") {
    m_error = "The colour map " + path + " is neither an \".xml\" nor a \".clr\" file.";
    Vyk::LogMessage(2, "colormapfile::Load() : %s", m_error.c_str());
    return false;
  }
  m_map.Clear();

  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (!ec && size > kMaxFileBytes) return Fail(path, "is too large for a colour map (" + std::to_string(size) + " bytes).");
  std::string bytes;
  std::string error;
  switch (Vyk::ReadWholeFile(path, bytes, error)) {
    case Vyk::FileIoResult::Ok: break;
    case Vyk::FileIoResult::CannotOpen: return Fail(path, "cannot be opened.");
    case Vyk::FileIoResult::IoError: return Fail(path, "cannot be read (" + error + ").");
  }
  return extension == "xml" ? LoadXml(path, bytes) : LoadText(path, bytes);
}

bool colormapfile::LoadText(const std::string& path, const std::string& bytes) {
  std::size_t lineStart = 0;
  while (lineStart < bytes.size()) {
    std::size_t lineEnd = bytes.find('\n', lineStart);
    if (lineEnd == std::string::npos) lineEnd = bytes.size();
    const char* p = bytes.data() + lineStart;
    const char* end = bytes.data() + lineEnd;
    lineStart = lineEnd + 1;
    while (p < end && IsBlank(*p)) ++p;
    if (p == end || IsCommentMark(*p)) continue;
    segment s;
    int fr = 0, fg = 0, fb = 0, tr = 0, tg = 0, tb = 0;
    if (!ScanDouble(p, end, s.fromValue) || !ScanInt(p, end, fr) || !ScanInt(p, end, fg) || !ScanInt(p, end, fb) ||
        !ScanDouble(p, end, s.toValue) || !ScanInt(p, end, tr) || !ScanInt(p, end, tg) || !ScanInt(p, end, tb))
      continue;
    s.fromColor = {LowByte(fr), LowByte(fg), LowByte(fb)};
    s.toColor = {LowByte(tr), LowByte(tg), LowByte(tb)};
    m_map.AddSegment(s);
  }
  // A file without a single segment is no colour map: answering true would replace a good map
  // by an empty one.
  if (m_map.Empty()) return Fail(path, "holds no colour segment.");
  m_map.SortByFromValue();
  m_map.ComputeSlopes();
  return true;
}

bool colormapfile::LoadXml(const std::string& path, const std::string& bytes) {
  if (ElementDepth(bytes) > kMaxXmlDepth)
    return Fail(path, "nests its elements deeper than " + std::to_string(kMaxXmlDepth) + " levels.");
  pt::ptree tree;
  try {
    std::istringstream in(bytes);
    pt::read_xml(in, tree);
  } catch (const pt::xml_parser_error& e) {
    return Fail(path, "is not readable XML (line " + std::to_string(e.line()) + ": " + e.message() + ").");
  }
  const pt::ptree* root = nullptr;
  for (const auto& [name, child] : tree) {
    if (name.rfind("<xml", 0) == 0) continue;  // comments and declarations around the root
    if (name == "COLORMAP") root = &child;
    break;
  }
  if (!root) return Fail(path, "has no COLORMAP root element.");
  int version = 0;
  if (!ReadAttribute(*root, "VERSION", version)) return Fail(path, "has a VERSION that is not an integer.");
  m_map.SetVersion(version);

  int index = 0;
  for (const auto& [name, child] : *root) {
    if (!Vyk::EqualsIgnoringCase(name, "SEGMENT")) continue;
    segment s;
    int colours[2][3] = {{0, 0, 0}, {0, 0, 0}};
    double* values[2] = {&s.fromValue, &s.toValue};
    const char* ends[2] = {"FROM", "TO"};
    for (int e = 0; e < 2; ++e) {
      const auto end = child.get_child_optional(pt::ptree::path_type(ends[e], '\0'));
      if (!end) continue;
      if (!ReadAttribute(*end, "VALUE", *values[e]) || !ReadAttribute(*end, "R", colours[e][0]) ||
          !ReadAttribute(*end, "G", colours[e][1]) || !ReadAttribute(*end, "B", colours[e][2]))
        return Fail(path, "has a number that cannot be read in segment " + std::to_string(index + 1) + " (" +
                              ends[e] + ").");
    }
    s.fromColor = {LowByte(colours[0][0]), LowByte(colours[0][1]), LowByte(colours[0][2])};
    s.toColor = {LowByte(colours[1][0]), LowByte(colours[1][1]), LowByte(colours[1][2])};
    m_map.AddSegment(s);
    ++index;
  }
  if (m_map.Empty()) return Fail(path, "holds no colour segment.");
  m_map.SortByFromValue();
  m_map.ComputeSlopes();
  return true;
}

}  // namespace Vyk::colormap
