/*
 * Reads an ISO 8211 file record by record and hands the decoded subfields to virtual handlers that
 * a derived reader overrides. The first record is descriptive: its fields give the labels, types
 * and widths kept in m_fields, and the later records are cut into fields by their directories and
 * decoded with those definitions. The file sits in one buffer of its full length that is filled in
 * growing chunks; a file packed as a ZIP entry is unpacked into that same buffer before parsing. A
 * handler that returns false ends the reading without an error, while faults of format or length
 * are thrown.
 */
#include "ISO8211Reader.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>

#include "FileException.h"
#include "Notifier.h"

namespace Vyk {

namespace {

constexpr uint8_t FieldTerminator = 0x1E;
constexpr uint8_t UnitTerminator = 0x1F;
constexpr std::size_t LeaderSize = 24;
constexpr std::size_t FirstChunk = 2048;

bool IsDelimiter(uint8_t c) { return c == FieldTerminator || c == UnitTerminator; }

// Composed byte by byte, so the result depends neither on the byte order of the machine nor on
// alignment: 0x34 0x12 gives 0x1234.
uint32_t Little16(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8); }
uint32_t Little32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

}  // namespace

// The default handlers ignore what they get and return true, so a derived reader overrides just
// those it needs.
bool CISO8211Reader::OnField(const std::string&) { return true; }
bool CISO8211Reader::OnStringSubfield(const std::string&, int, const SubfieldDefinition&) { return true; }
bool CISO8211Reader::OnSignedSubfield(int32_t, const SubfieldDefinition&) { return true; }
bool CISO8211Reader::OnUnsignedSubfield(uint32_t, const SubfieldDefinition&) { return true; }

void CISO8211Reader::ThrowFormat(const std::string& detail) const { throw File::FormatError(m_fileName, detail); }
void CISO8211Reader::ThrowEOF() const { throw File::UnexpectedEOF(m_fileName); }

// Reads from the file up to end at least; a short chunk is grown to double what has been read,
// so a reader that stops early reads little of a large file.
void CISO8211Reader::EnsureRead(std::size_t end) {
  if (end <= m_read) return;
  // m_buffer.size() is the length of the whole data and m_read the part filled so far; an end
  // beyond the size can never be satisfied.
  if (end > m_buffer.size()) ThrowEOF();
  // With 2048 of 10000 bytes read and 2100 wanted, the target is 4096; a want of 5000 would be
  // read exactly to 5000.
  std::size_t target = std::max(end, std::min(m_buffer.size(), m_read * 2));
  m_file.read(reinterpret_cast<char*>(m_buffer.data() + m_read), static_cast<std::streamsize>(target - m_read));
  const auto got = static_cast<std::size_t>(m_file.gcount());
  m_read += got;
  if (m_read < end) ThrowEOF();  // the file shrank while being read
}

// Doubles the filled part once the parser has passed its middle: with 4096 bytes read, a record
// starting at 2049 brings in the bytes up to 8192. After unpacking, everything counts as read and
// this does nothing.
void CISO8211Reader::ReadAhead(std::size_t recordStart) {
  if (m_read < m_buffer.size() && recordStart > m_read / 2) EnsureRead(std::min(m_buffer.size(), m_read * 2));
}

void CISO8211Reader::Read(const std::string& fileName) {
  NotifyInfo("FILE_READ_ISO8211", fileName);
  m_fileName = fileName;
  m_file.open(fileName, std::ios::binary);
  if (!m_file) throw File::OpenReadError(fileName);
  m_file.seekg(0, std::ios::end);
  const std::streamoff length = m_file.tellg();
  m_file.seekg(0, std::ios::beg);
  if (length < 0 || !m_file) throw File::OpenReadError(fileName);
  // Tested before the buffer is allocated, so an oversized file costs no memory.
  if (static_cast<unsigned long long>(length) > MaxFileSize)
    ThrowFormat("file of " + std::to_string(length) + " bytes is larger than the " + std::to_string(MaxFileSize >> 20) +
                " MiB accepted");
  m_buffer.assign(static_cast<std::size_t>(length), 0);
  m_read = 0;
  EnsureRead(std::min(m_buffer.size(), FirstChunk));

  // A ZIP local file header starts with "PK" and has its compression method at offset 8, where 8
  // means deflate. The fixed part of that header is 30 bytes long, hence the least size.
  if (m_read > 30 && m_buffer[0] == 'P' && m_buffer[1] == 'K' && Little16(&m_buffer[8]) == 8) Unzip();

  std::size_t recordStart = 0;
  bool descriptive = true;
  while (recordStart < m_buffer.size()) {
    ReadAhead(recordStart);
    const std::size_t left = m_buffer.size() - recordStart;
    // Record length and base address lie within the first 20 bytes, the entry map at offsets 20 to
    // 23. A tail of 20 to 23 bytes therefore has its two numbers checked before it is reported as
    // cut short.
    if (left < 20) ThrowEOF();
    EnsureRead(recordStart + 20);
    const std::size_t recordLength = LeaderNumber(recordStart, 5, "record length");
    const std::size_t baseAddress = LeaderNumber(recordStart + 12, 5, "base address");
    if (left < LeaderSize) ThrowEOF();
    EnsureRead(recordStart + LeaderSize);
    const std::size_t sizeLength = LeaderNumber(recordStart + 20, 1, "size length");
    const std::size_t sizePosition = LeaderNumber(recordStart + 21, 1, "size pos");
    const std::size_t sizeTag = LeaderNumber(recordStart + 23, 1, "size tag");

    // A record length of 0 means that none is stated. The end of the data is then the only bound,
    // and the whole rest of the file is read in.
    std::size_t recordEnd = m_buffer.size();
    if (recordLength != 0) {
      if (recordLength < LeaderSize) ThrowFormat("record length " + std::to_string(recordLength) + " is shorter than the leader");
      if (left < recordLength) ThrowEOF();
      recordEnd = recordStart + recordLength;
    }
    EnsureRead(recordEnd);
    // The base address counts from the start of the record. Keeping it between the leader and the
    // record's end ensures that recordEnd - fieldArea below cannot wrap around.
    if (baseAddress < LeaderSize || baseAddress > recordEnd - recordStart)
      ThrowFormat("base address " + std::to_string(baseAddress) + " lies outside its record");
    // With all three sizes at least 1, each directory entry has a tag and both numbers, and the
    // loop over the entries advances.
    if (sizeLength == 0 || sizePosition == 0 || sizeTag == 0) ThrowFormat("entry map with a size of 0");

    const std::size_t fieldArea = recordStart + baseAddress;
    // With sizes of 4 for the tag, 3 for the length and 4 for the position, an entry takes 11
    // bytes: "DSID0450000" is the field DSID, 45 bytes long, at the very start of the field area.
    const std::size_t entrySize = sizeTag + sizeLength + sizePosition;
    std::size_t lastEnd = fieldArea;
    for (std::size_t entry = recordStart + LeaderSize; entry < fieldArea && m_buffer[entry] != FieldTerminator;
         entry += entrySize) {
      if (entry + entrySize > fieldArea) ThrowEOF();
      const std::string tag(reinterpret_cast<const char*>(&m_buffer[entry]), sizeTag);
      const long long fieldLength = EntryNumber(entry + sizeTag, sizeLength, "field length");
      const long long fieldPosition = EntryNumber(entry + sizeTag + sizeLength, sizePosition, "field position");
      // Negative numbers are refused before the casts, which would turn them into huge values.
      // Each size is a single digit, so the numbers have at most 9 digits and their sum cannot
      // overflow.
      if (fieldLength < 0 || fieldPosition < 0 ||
          static_cast<unsigned long long>(fieldPosition) + static_cast<unsigned long long>(fieldLength) > recordEnd - fieldArea)
        ThrowFormat("field " + tag + " lies outside its record");
      // A field without bytes is skipped entirely: it gets neither a definition nor an OnField
      // call.
      if (fieldLength == 0) continue;
      const std::size_t fieldStart = fieldArea + static_cast<std::size_t>(fieldPosition);
      const std::size_t fieldSize = static_cast<std::size_t>(fieldLength);
      // The directory need not list the fields in the order of their positions, so the furthest
      // end is kept, not the last one.
      lastEnd = std::max(lastEnd, fieldStart + fieldSize);
      if (descriptive) {
        ParseFieldDescription(tag, &m_buffer[fieldStart], fieldSize);
      } else if (!DecodeField(tag, &m_buffer[fieldStart], fieldSize)) {
        // A handler asked to stop; the records after this one are not parsed or checked.
        return;
      }
    }
    descriptive = false;

    if (recordLength != 0) {
      recordStart = recordEnd;
    } else {
      // A record that does not state its length ends after its last field.
      std::size_t next = lastEnd;
      while (next < m_buffer.size() && m_buffer[next] == FieldTerminator) ++next;
      recordStart = next;  // lastEnd lies past the leader, so this always advances
    }
  }
  m_file.close();
}

void CISO8211Reader::Unzip() {
  // The data is inflated in a single call, so the whole packed file has to be in memory first.
  EnsureRead(m_buffer.size());
  // Offset 22 of the local header holds the unpacked size. It may be 0 when the writer did not
  // know it yet; the default size then serves as the room for the output.
  const uint32_t stated = Little32(&m_buffer[22]);
  if (stated > MaxUnpackedSize)
    ThrowFormat("ZIP entry states " + std::to_string(stated) + " bytes unpacked, more than the " +
                std::to_string(MaxUnpackedSize >> 20) + " MiB accepted");
  const std::size_t outSize = stated != 0 ? stated : DefaultUnpackedSize;
  // The file name and the extra field, whose lengths stand at offsets 26 and 28, follow the fixed
  // 30 bytes. A name of 12 bytes without an extra field puts the data at 42.
  const std::size_t dataStart = 30 + Little16(&m_buffer[26]) + Little16(&m_buffer[28]);
  if (dataStart > m_buffer.size()) ThrowFormat("ZIP header runs past the end of the file");
  const std::size_t packed = m_buffer.size() - dataStart;
  // zlib counts its input in uInt, so a larger size would be cut off by the cast below.
  if (packed > std::numeric_limits<uInt>::max()) ThrowFormat("ZIP entry too large");

  std::vector<uint8_t> out(outSize, 0);
  z_stream stream{};
  // Negative window bits select raw deflate data, as ZIP entries carry it, without a zlib header
  // and checksum.
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) ThrowFormat("cannot unpack ZIP entry");
  stream.next_in = m_buffer.data() + dataStart;
  stream.avail_in = static_cast<uInt>(packed);
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  // What follows the entry, such as the ZIP directory, is passed in as well; inflate stops at the
  // end of the deflate stream. Output that does not fit gives a result other than Z_STREAM_END.
  const int result = inflate(&stream, Z_FINISH);
  const std::size_t produced = stream.total_out;
  inflateEnd(&stream);
  if (result != Z_STREAM_END) return;  // parsed as it stands: fails in the leader
  if (stated != 0 && produced != stated)
    ThrowFormat("ZIP entry unpacks to " + std::to_string(produced) + " bytes, not the stated " + std::to_string(stated));
  out.resize(produced);
  m_buffer = std::move(out);
  // Marks all bytes as read. From here on EnsureRead returns at once or throws, and does not
  // append packed bytes from the file.
  m_read = m_buffer.size();
}

// Takes plain digits only: "00045" gives 45, while blanks or a sign are refused. The caller must
// have read the bytes beforehand.
std::size_t CISO8211Reader::LeaderNumber(std::size_t position, std::size_t length, const char* name) const {
  std::size_t value = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const uint8_t c = m_buffer[position + i];
    if (c < '0' || c > '9') ThrowFormat(std::string(name) + " is not a number");
    value = value * 10 + (c - '0');
  }
  return value;
}

// Unlike the leader's numbers, these may carry a sign: "+12" gives 12 and "-12" gives -12, which
// the caller then refuses. A sign alone is no number, and the limit of 18 characters keeps the
// value within long long.
long long CISO8211Reader::EntryNumber(std::size_t position, std::size_t length, const char* name) const {
  std::size_t i = 0;
  bool negative = false;
  if (length > 0 && (m_buffer[position] == '+' || m_buffer[position] == '-')) {
    negative = m_buffer[position] == '-';
    i = 1;
  }
  if (i == length || length > 18) ThrowFormat(std::string(name) + " is not a number");
  long long value = 0;
  for (; i < length; ++i) {
    const uint8_t c = m_buffer[position + i];
    if (c < '0' || c > '9') ThrowFormat(std::string(name) + " is not a number");
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

// Builds the definition of one field from its description: nine control characters, the field's
// name, the subfield labels and the format controls, with delimiters between the parts. Labels are
// collected first and types then assigned to them in order.
void CISO8211Reader::ParseFieldDescription(const std::string& tag, const uint8_t* data, std::size_t size) {
  if (tag == "0000") return;
  // The fixed accesses below reach up to data[8], the last of the three escape characters.
  if (size < 9) ThrowFormat("cannot parse field named " + tag);
  FieldDefinition def;
  def.dataStructure = data[0] - '0';
  def.dataType = data[1] - '0';
  const std::string_view escape(reinterpret_cast<const char*>(data + 6), 3);
  def.escapeKind = escape == "-A " ? 1 : escape == "%/C" ? 2 : 0;

  // The usual delimiters for every escape kind: a description with "%/C" is parsed like any
  // other.
  std::size_t p = 0;
  while (p < size && !IsDelimiter(data[p])) ++p;
  // The field's name itself is not kept; p now stands on the delimiter behind it.
  if (p >= size) ThrowFormat("cannot parse field named " + tag);
  // Returns the text up to the next delimiter and leaves p on that delimiter. Runs of delimiters
  // are skipped as one, and a text that reaches the end of the data without a delimiter counts as
  // missing.
  auto nextText = [&](std::string& text) {
    while (p < size && IsDelimiter(data[p])) ++p;
    std::size_t q = p;
    while (q < size && !IsDelimiter(data[q])) ++q;
    if (q >= size) return false;
    text.assign(reinterpret_cast<const char*>(data + p), q - p);
    p = q;
    return true;
  };
  // The description of this field is read without labels, so its next text is already the format
  // controls.
  if (tag == "0001") {
    def.arrayDescriptor = "****";
  } else if (!nextText(def.arrayDescriptor)) {
    ThrowFormat("cannot parse subfield names of " + tag);
  }
  if (!nextText(def.formatControls)) ThrowFormat("cannot parse subfield masks of " + tag);

  // Labels.
  std::size_t start = 0;
  const std::string& descriptor = def.arrayDescriptor;
  // Labels are separated by '!', and a leading '*' marks where the repeated group begins:
  // "RCNM!RCID!*ORNT" gives three labels and a repeatStart of 2. The condition allows start ==
  // size, so that a last label is handled and an empty descriptor ends after one pass.
  while (start <= descriptor.size()) {
    std::size_t bang = descriptor.find('!', start);
    if (bang == std::string::npos) bang = descriptor.size();
    std::string label = descriptor.substr(start, bang - start);
    if (!label.empty() && label[0] == '*') {
      def.repeatStart = static_cast<int>(def.subfields.size());
      label.erase(0, 1);
    }
    if (!label.empty()) def.subfields.push_back(SubfieldDefinition{label, SubfieldNone, 0});
    start = bang + 1;
  }

  // Types.
  const std::string& controls = def.formatControls;
  std::size_t next = 0;  // next label without a type
  std::size_t i = 0;
  // Brackets and commas are skipped by the search. "(A(2),3I,b12)" gives one text of width 2,
  // three integers without a width and one unsigned number of 2 bytes.
  while (true) {
    i = controls.find_first_of("0123456789AIRB@b", i);
    if (i == std::string::npos) break;
    int repeat = 1;
    // A digit before a letter is a repeat count: "3I" types the next three labels.
    if (controls[i] >= '0' && controls[i] <= '9') {
      repeat = controls[i] - '0';
      if (++i >= controls.size()) break;
    }
    const char letter = controls[i];
    int typeId = 0;
    int width = 0;
    if (letter == 'A' || letter == 'I' || letter == 'R' || letter == '@' || letter == 'B') {
      typeId = letter == 'A' ? SubfieldText : letter == 'I' ? SubfieldInteger : letter == 'R' ? SubfieldReal
               : letter == '@' ? SubfieldSkipped : SubfieldBits;
      const std::size_t w = controls.find_first_of("0123456789,", i + 1);
      // No width is given, so it stays 0, which DecodeField takes as text running up to a unit
      // terminator.
      if (w == std::string::npos || controls[w] == ',') {
        ++i;
      } else {
        std::size_t e = w;
        long long n = 0;
        while (e < controls.size() && controls[e] >= '0' && controls[e] <= '9') {
          n = n * 10 + (controls[e] - '0');
          // Tested after each digit, so n stays far below overflow however many digits follow.
          if (n > INT_MAX / 2) ThrowFormat("subfield width too large in " + tag);
          ++e;
        }
        // Bit fields state their width in bits, which is rounded up to whole bytes: B(40) gives 5
        // and B(12) gives 2.
        width = static_cast<int>(letter == 'B' ? (n + 7) / 8 : n);
        const std::size_t close = controls.find(')', e);
        i = close == std::string::npos ? controls.size() : close + 1;
      }
    } else if (letter == 'b') {
      const char sign = i + 1 < controls.size() ? controls[i + 1] : '\0';
      if (sign != '1' && sign != '2') ThrowFormat("invalid sign in subfield type");
      const char bytes = i + 2 < controls.size() ? controls[i + 2] : '\0';
      if (bytes != '1' && bytes != '2' && bytes != '4')
        ThrowFormat(std::string("invalid type primitive length ") + (bytes ? std::string(1, bytes) : std::string()));
      width = bytes - '0';
      // Signed numbers have ids 8 above the unsigned ones of the same width: "b14" gives 4 and
      // "b24" gives 12, the highest id accepted below.
      typeId = width + (sign == '2' ? 8 : 0);
      i += 3;
    } else {
      ThrowFormat(std::string("unknown character '") + letter + "' encountered in subfield type");
    }
    if (typeId == 0) ThrowFormat("no type id could be determined for subfield");
    if (typeId < 1 || typeId > 12) ThrowFormat("parsing of subfield resulted in invalid type id");
    // Types beyond the last label are ignored.
    for (int r = 0; r < repeat && next < def.subfields.size(); ++r, ++next) {
      def.subfields[next].typeId = typeId;
      def.subfields[next].width = width;
    }
    if (i >= controls.size() && next < def.subfields.size()) ThrowFormat("subfield masks and types do not match");
  }
  // Stored only when the whole description has been parsed, so a fault leaves no half-built
  // definition; a tag described twice keeps the later one.
  m_fields[tag] = std::move(def);
}

// Decodes one field of a data record by its definition and passes each value to the handler for
// its type. False means that a handler wants the reading to end; a field that is merely skipped
// returns true.
bool CISO8211Reader::DecodeField(const std::string& tag, const uint8_t* data, std::size_t size) {
  // The flags come from fields decoded earlier, so the record that states the text levels has to
  // precede the texts it applies to.
  const bool ucs2 = (m_natfUcs2 && tag == "NATF") || (m_attfUcs2 && tag == "ATTF");
  std::size_t end = size;
  if (end > 0 && data[end - 1] == FieldTerminator) {
    // The field terminator is not part of the last value. In a two-byte text field it is two bytes
    // long, 0x1E 0x00.
    --end;
  } else if (ucs2 && end >= 2 && data[end - 1] == 0 && data[end - 2] == FieldTerminator) {
    end -= 2;
  }
  if (tag == "0001") return true;
  const auto found = m_fields.find(tag);
  // A tag without a definition or without subfields is passed over, and OnField is not called for
  // it.
  if (found == m_fields.end() || found->second.subfields.empty()) return true;
  const FieldDefinition& def = found->second;
  if (!OnField(tag)) return false;

  const std::size_t count = def.subfields.size();
  std::size_t index = 0;
  std::size_t pos = 0;
  // Start of the current pass over the subfields. With two subfields of 4 bytes, a field of 18
  // bytes gives two passes and 2 ignored bytes; in one of 22 bytes the third pass reads its first
  // subfield and fails at the second, which has 2 bytes left.
  std::size_t cycleStart = 0;
  bool repeating = false;  // at least one whole pass over the subfields is done
  std::string value;
  while (pos < end) {
    const SubfieldDefinition& sub = def.subfields[index];
    const std::size_t width = static_cast<std::size_t>(sub.width);
    // Stray bytes after the last whole repetition, too few for its first subfield, are
    // ignored (some producers pad fields); a subfield cut short anywhere else is an error.
    if (repeating && pos == cycleStart && width > end - pos && sub.typeId != SubfieldNone) break;
    // pos never exceeds end, so the subtraction cannot wrap around.
    auto needFixed = [&] {
      if (width > end - pos) ThrowFormat("subfield " + tag + ":" + sub.label + " runs past the end of its field");
    };
    switch (sub.typeId) {
      case SubfieldUnsigned1:
      case SubfieldUnsigned2:
      case SubfieldUnsigned4: {
        needFixed();
        const uint8_t* p = data + pos;
        const uint32_t v = sub.typeId == SubfieldUnsigned1 ? p[0] : sub.typeId == SubfieldUnsigned2 ? Little16(p) : Little32(p);
        pos += width;
        // A value of 2 under these labels switches the ATTF or NATF texts of later fields to two
        // bytes per character.
        if (sub.typeId == SubfieldUnsigned1 && v == 2) {
          if (sub.label == "AALL") m_attfUcs2 = true;
          if (sub.label == "NALL") m_natfUcs2 = true;
        }
        if (!OnUnsignedSubfield(v, sub)) return false;
        break;
      }
      case SubfieldSigned1:
      case SubfieldSigned2:
      case SubfieldSigned4: {
        needFixed();
        const uint8_t* p = data + pos;
        // The casts to the signed type of the same width restore the sign: the bytes 0xFF 0xFF
        // give -1, not 65535.
        const int32_t v = sub.typeId == SubfieldSigned1   ? static_cast<int8_t>(p[0])
                          : sub.typeId == SubfieldSigned2 ? static_cast<int16_t>(Little16(p))
                                                          : static_cast<int32_t>(Little32(p));
        pos += width;
        if (!OnSignedSubfield(v, sub)) return false;
        break;
      }
      case SubfieldText:
      case SubfieldInteger:
      case SubfieldReal:
      case SubfieldBits: {
        // A stated width takes precedence over terminators, in two-byte texts too; the value may
        // then contain delimiter bytes.
        if (width != 0) {
          needFixed();
          value.assign(reinterpret_cast<const char*>(data + pos), width);
          pos += width;
        } else if (ucs2) {
          // Moves in steps of two bytes, so a 0x1F in the upper half of a character is not
          // mistaken for a terminator. The handler gets the raw bytes, not converted text.
          std::size_t k = pos;
          while (k + 1 < end && !(data[k] == UnitTerminator && data[k + 1] == 0)) k += 2;
          if (k + 1 < end) {
            value.assign(reinterpret_cast<const char*>(data + pos), k - pos);
            pos = k + 2;
          } else {
            value.assign(reinterpret_cast<const char*>(data + pos), end - pos);
            pos = end;
          }
        } else {
          // The terminator is consumed but not passed on. The last subfield may lack one and then
          // runs to the end of the field; two terminators in a row give an empty value, which is
          // still reported.
          const void* hit = std::memchr(data + pos, UnitTerminator, end - pos);
          const std::size_t k = hit ? static_cast<std::size_t>(static_cast<const uint8_t*>(hit) - data) : end;
          value.assign(reinterpret_cast<const char*>(data + pos), k - pos);
          pos = hit ? k + 1 : end;
        }
        if (!OnStringSubfield(value, sub.typeId, sub)) return false;
        break;
      }
      case SubfieldSkipped:
        needFixed();
        pos += width;
        break;
      // A label for which the format controls gave no type ends up here once a field that uses it
      // is decoded.
      default:
        ThrowFormat("unknown subfield type encountered");
    }
    if (++index == count) {
      // Subfields before the '*' are read once: with repeatStart 2, the index goes 0, 1, 2, 2 and
      // so on. Without a '*' the whole list starts again as long as bytes are left.
      index = def.repeatStart >= 0 ? static_cast<std::size_t>(def.repeatStart) : 0;
      if (pos == cycleStart) break;  // a group that consumes nothing would never end
      cycleStart = pos;
      repeating = true;
    }
  }
  return true;
}

}  // namespace Vyk
