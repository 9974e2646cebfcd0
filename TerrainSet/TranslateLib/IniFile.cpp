/*
 * Sets one value in an INI file: it reads the whole file, splits it into lines, changes or adds a
 * single entry and writes all the lines back. The other lines keep their text and order, but every
 * line end becomes CR LF. Nothing is kept between calls, so each value costs a full read and
 * rewrite.
 */
#include "IniFile.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "ReplaceFile.h"

namespace Vyk::Translate {
namespace {

std::string Trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// The sizes are compared first because std::equal reads as many characters of b as a has. The
// casts keep bytes above 127 from reaching tolower as negative values.
bool EqualNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Lines without their ends; CR LF, a lone CR or LF ends a line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The name keeps any blanks inside the brackets, so "[ A ]" gives " A " and the caller trims it.
bool IsSection(const std::string& line, std::string* name) {
  const std::string t = Trimmed(line);
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
  if (name) *name = t.substr(1, t.size() - 2);
  return true;
}

}  // namespace

bool WriteIniString(const std::string& file, const std::string& section, const std::string& key,
                    const std::string& value, std::string& error) {
  std::string text;
  std::string readError;
  const FileIoResult read = ReadWholeFile(file, text, readError);
  // Stopping here matters: writing on after a failed read would replace the file with whatever
  // part had been read.
  if (read == FileIoResult::IoError) {
    error = "Cannot read \"" + file + "\": " + readError + ".";
    return false;
  }
  if (read == FileIoResult::CannotOpen) text.clear();  // a new file
  std::vector<std::string> lines = Lines(text);
  const std::string wantedKey = Trimmed(key);
  const std::string entry = key + "=" + value;
  // lines.size() stands for "section not found".
  std::size_t sectionLine = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string name;
    if (IsSection(lines[i], &name) && EqualNoCase(Trimmed(name), Trimmed(section))) {
      sectionLine = i;
      break;
    }
  }
  if (sectionLine == lines.size()) {
    lines.push_back("[" + section + "]");
    lines.push_back(entry);
  } else {
    std::size_t end = sectionLine + 1;
    bool replaced = false;
    for (; end < lines.size() && !IsSection(lines[end], nullptr); ++end) {
      const auto equals = lines[end].find('=');
      if (equals != std::string::npos && EqualNoCase(Trimmed(lines[end].substr(0, equals)), wantedKey)) {
        lines[end] = entry;
        replaced = true;
        break;
      }
    }
    if (!replaced) {
      // After the section's last non-empty line.
      std::size_t at = end;
      while (at > sectionLine + 1 && Trimmed(lines[at - 1]).empty()) --at;
      // With "[A]", "a=1", an empty line and "[B]", end is 3 and at goes back to 2, so the empty
      // line still separates the sections.
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), entry);
    }
  }
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  std::string writeError;
  if (ReplaceFileContent(file, out, writeError) != FileIoResult::Ok) {
    error = "Cannot write \"" + file + "\"" + (writeError.empty() ? std::string(".") : ": " + writeError + ".");
    return false;
  }
  return true;
}

}  // namespace Vyk::Translate
