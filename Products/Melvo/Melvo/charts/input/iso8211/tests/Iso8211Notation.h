#pragma once
// For tests: ISO 8211 files in the notation of the S-58 text dumps, both ways.
//
// The notation, one line per field ("TAG:\t" then the subfields; a repeat of the field's
// repeating group starts a new line with "\t"):
//   <n>            a binary subfield (b1x, b2x) in decimal
//   <<a><b>>       a bit-string subfield B(40) as its byte and 32-bit number, B(64) as
//                  <<16-bit><32-bit><16-bit>>
//   text!          a variable-length text subfield and its unit terminator
//   text           a fixed-width text subfield (A(n), I(n), R(n)) as its n bytes
// A data descriptive record line is "TAG:\t" + field controls + name + "!" + array descriptor
// + "!" + format controls (0x1F shown as '!', the field terminator left out).
//
// CNotationWriter lays out a file from such lines by the ISO 8211 definition (leader, directory,
// field area); it parses the format controls itself, so it does not lean on the reader it tests.
// CNotationDumper is a reader that prints the hooks' view in the same notation.

#include <zlib.h>

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ISO8211Reader.h"

namespace Vyk::Test {

// The whole of a gzip-compressed text file.
inline std::string ReadGzipText(const std::string& path) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (!file) return {};
  std::string text;
  char chunk[65536];
  int n = 0;
  while ((n = gzread(file, chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<std::size_t>(n));
  gzclose(file);
  return text;
}

inline std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// The data records of a dump as one text: the field lines of every record, joined by '\n',
// without the DDR, the "0001" lines and the blank lines between records. Text values may hold
// line breaks of their own, so the dump is not split into lines.
inline std::string DumpDataText(const std::string& dump) {
  std::size_t p = dump.find("\n\n");
  if (p == std::string::npos) return {};
  p += 2;
  std::string out;
  const std::string marker = "0001:\t<";
  while (p < dump.size()) {
    if (dump.compare(p, marker.size(), marker) == 0) {
      p = dump.find('\n', p);
      p = p == std::string::npos ? dump.size() : p + 1;
      continue;
    }
    std::size_t end = dump.find("\n\n0001:\t<", p);
    if (end == std::string::npos) end = dump.size();
    if (!out.empty()) out += '\n';
    out.append(dump, p, end - p);
    p = end + 2;
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// One field type of the writer: width in bytes (0 variable), kind 'u', 's', 't' (text), 'B'.
struct NotationType {
  char kind = 't';
  int width = 0;
};

inline std::vector<NotationType> ParseNotationFormats(const std::string& formats) {
  std::vector<NotationType> types;
  std::size_t i = 0;
  while (i < formats.size()) {
    char c = formats[i];
    if (c == '(' || c == ')' || c == ',') {
      ++i;
      continue;
    }
    int repeat = 1;
    if (c >= '0' && c <= '9') {
      repeat = c - '0';
      c = formats[++i];
    }
    NotationType type;
    if (c == 'b') {
      type.kind = formats[i + 1] == '2' ? 's' : 'u';
      type.width = formats[i + 2] - '0';
      i += 3;
    } else {
      type.kind = c == 'B' ? 'B' : 't';
      ++i;
      if (i < formats.size() && formats[i] == '(') {
        const std::size_t close = formats.find(')', i);
        const int n = std::stoi(formats.substr(i + 1, close - i - 1));
        type.width = c == 'B' ? (n + 7) / 8 : n;
        i = close + 1;
      }
    }
    for (int r = 0; r < repeat; ++r) types.push_back(type);
  }
  return types;
}

class CNotationWriter {
 public:
  // Field description lines of the DDR ("TAG:\t..." as in a dump); "0000" and "0001" are added
  // when missing.
  explicit CNotationWriter(const std::vector<std::string>& ddrLines) {
    std::vector<std::pair<std::string, std::string>> fields;
    bool has0001 = false;
    for (const std::string& line : ddrLines) {
      const std::string tag = line.substr(0, 4);
      const std::string body = line.substr(6);
      if (tag == "0001") has0001 = true;
      // controls+name ! descriptor ! formats; the formats are the part after the last '!'.
      const std::size_t firstBang = body.find('!');
      const std::size_t lastBang = body.rfind('!');
      std::string bytes = body.substr(0, firstBang) + '\x1f';
      if (tag != "0000") {
        bytes += body.substr(firstBang + 1, lastBang - firstBang - 1) + '\x1f' + body.substr(lastBang + 1);
        Def def;
        const std::string descriptor = body.substr(firstBang + 1, lastBang - firstBang - 1);
        def.types = ParseNotationFormats(body.substr(lastBang + 1));
        std::size_t labels = 0;
        std::size_t start = 0;
        while (start <= descriptor.size()) {
          std::size_t bang = descriptor.find('!', start);
          if (bang == std::string::npos) bang = descriptor.size();
          std::string label = descriptor.substr(start, bang - start);
          if (!label.empty() && label[0] == '*') {
            def.repeatStart = static_cast<int>(labels);
            label.erase(0, 1);
          }
          if (!label.empty()) ++labels;
          start = bang + 1;
        }
        m_defs[tag] = def;
      } else {
        bytes += body.substr(firstBang + 1);
      }
      fields.emplace_back(tag, bytes + '\x1e');
    }
    if (!has0001) {
      fields.insert(fields.begin(), {"0001", std::string("0000;&   ISO 8211 Record Identifier\x1f\x1f(b12)\x1e")});
      m_defs["0001"] = Def{{{'u', 2}}, -1};
    }
    AppendRecord(fields, true);
  }

  // One data record from its field lines (continuation lines start with '\t'). A "0001" field
  // with the record number is put first.
  void AddRecord(const std::vector<std::string>& lines) {
    std::vector<std::pair<std::string, std::string>> fields;
    fields.emplace_back("0001", EncodeField("0001", {"<" + std::to_string(++m_records) + ">"}));
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string tag = lines[i].substr(0, 4);
      std::vector<std::string> parts{lines[i].substr(6)};
      while (i + 1 < lines.size() && !lines[i + 1].empty() && lines[i + 1][0] == '\t') parts.push_back(lines[++i].substr(1));
      fields.emplace_back(tag, EncodeField(tag, parts));
    }
    AppendRecord(fields, false);
  }

  // A field whose bytes are given as they stand (field terminator included by the caller).
  void AddRawRecord(const std::vector<std::pair<std::string, std::string>>& fields) { AppendRecord(fields, false); }

  const std::string& Bytes() const { return m_bytes; }

  // The bytes of one field from its notation (without the record around it).
  std::string EncodeField(const std::string& tag, const std::vector<std::string>& parts) const {
    const auto found = m_defs.find(tag);
    if (found == m_defs.end()) throw std::runtime_error("no definition for " + tag);
    const Def& def = found->second;
    std::string out;
    std::size_t index = 0;
    for (const std::string& part : parts) {
      std::size_t p = 0;
      while (p < part.size()) {
        const NotationType& type = def.types[index];
        if (type.kind == 'u' || type.kind == 's') {
          const std::size_t close = part.find('>', p);
          const long long v = std::stoll(part.substr(p + 1, close - p - 1));
          PutLittle(out, static_cast<uint64_t>(v), type.width);
          p = close + 1;
        } else if (type.kind == 'B') {
          // <<a><b>> or <<a><b><c>>
          std::size_t q = p + 1;
          std::vector<long long> numbers;
          while (part[q] == '<') {
            const std::size_t close = part.find('>', q);
            numbers.push_back(std::stoll(part.substr(q + 1, close - q - 1)));
            q = close + 1;
          }
          const int widths5[] = {1, 4};
          const int widths8[] = {2, 4, 2};
          for (std::size_t k = 0; k < numbers.size(); ++k)
            PutLittle(out, static_cast<uint64_t>(numbers[k]), type.width == 5 ? widths5[k] : widths8[k]);
          p = q + 1;
        } else if (type.width > 0) {
          out += part.substr(p, static_cast<std::size_t>(type.width));
          p += static_cast<std::size_t>(type.width);
        } else {
          const std::size_t bang = part.find('!', p);
          out += part.substr(p, bang - p) + '\x1f';
          p = bang + 1;
        }
        if (++index == def.types.size()) index = def.repeatStart >= 0 ? static_cast<std::size_t>(def.repeatStart) : 0;
      }
    }
    return out + '\x1e';
  }

 private:
  struct Def {
    std::vector<NotationType> types;
    int repeatStart = -1;
  };

  static void PutLittle(std::string& out, uint64_t v, int width) {
    for (int k = 0; k < width; ++k) out += static_cast<char>((v >> (8 * k)) & 0xFF);
  }

  static std::string Digits(std::size_t value, int width) {
    std::string s = std::to_string(value);
    return std::string(static_cast<std::size_t>(width) - s.size(), '0') + s;
  }

  void AppendRecord(const std::vector<std::pair<std::string, std::string>>& fields, bool descriptive) {
    std::size_t area = 0;
    for (const auto& field : fields) area += field.second.size();
    const int sizeLength = static_cast<int>(std::to_string(area).size());
    const int sizePosition = sizeLength;
    const std::size_t directory = fields.size() * (4 + sizeLength + sizePosition) + 1;
    const std::size_t base = 24 + directory;
    const std::size_t length = base + area;
    std::string record = Digits(length, 5) + (descriptive ? "3LE1 09" : " D     ") + Digits(base, 5) +
                         (descriptive ? " ! " : "   ") + std::to_string(sizeLength) + std::to_string(sizePosition) +
                         "04";
    std::size_t position = 0;
    for (const auto& field : fields) {
      record += field.first + Digits(field.second.size(), sizeLength) + Digits(position, sizePosition);
      position += field.second.size();
    }
    record += '\x1e';
    for (const auto& field : fields) record += field.second;
    m_bytes += record;
  }

  std::map<std::string, Def> m_defs;
  std::string m_bytes;
  int m_records = 0;
};

// Prints the hooks' view of a file in the dump notation (data records only; "0001" never
// reaches the hooks).
class CNotationDumper : public CISO8211Reader {
 public:
  bool OnField(const std::string& tag) override {
    lines.push_back(tag + ":\t");
    m_def = &FieldDefinitions().at(tag);
    m_count = 0;
    return true;
  }
  bool OnStringSubfield(const std::string& value, int typeId, const SubfieldDefinition& definition) override {
    Next();
    std::string& line = lines.back();
    if (typeId == SubfieldBits && definition.width == 5) {
      line += "<<" + std::to_string(uint8_t(value[0])) + "><" + std::to_string(Little(value, 1, 4)) + ">>";
    } else if (typeId == SubfieldBits && definition.width == 8) {
      line += "<<" + std::to_string(Little(value, 0, 2)) + "><" + std::to_string(Little(value, 2, 4)) + "><" +
              std::to_string(Little(value, 6, 2)) + ">>";
    } else {
      line += value;
      if (definition.width == 0) line += '!';
    }
    return true;
  }
  bool OnSignedSubfield(int32_t value, const SubfieldDefinition&) override {
    Next();
    lines.back() += "<" + std::to_string(value) + ">";
    return true;
  }
  bool OnUnsignedSubfield(uint32_t value, const SubfieldDefinition&) override {
    Next();
    lines.back() += "<" + std::to_string(value) + ">";
    return true;
  }

  std::vector<std::string> lines;

 private:
  static uint64_t Little(const std::string& s, std::size_t at, std::size_t width) {
    uint64_t v = 0;
    for (std::size_t k = 0; k < width && at + k < s.size(); ++k) v |= uint64_t(uint8_t(s[at + k])) << (8 * k);
    return v;
  }
  // A new line at each repeat of the repeating group.
  void Next() {
    const std::size_t n = m_def->subfields.size();
    if (m_count >= n) {
      const std::size_t start = m_def->repeatStart >= 0 ? static_cast<std::size_t>(m_def->repeatStart) : 0;
      if ((m_count - n) % (n - start) == 0) lines.push_back("\t");
    }
    ++m_count;
  }
  const FieldDefinition* m_def = nullptr;
  std::size_t m_count = 0;
};

}  // namespace Vyk::Test
