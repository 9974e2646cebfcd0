#pragma once
// Reader of ISO/IEC 8211 files, the encapsulation of S-57 chart cells and their updates.
//
// It knows nothing of S-57: the S-57 readers derive from it and give the four hooks their
// meaning. A file is one data descriptive record (DDR) followed by data records (DR):
//
//   leader (24 bytes)      record length 0-4, base address of the field area 12-16, entry map
//                          20-23 (sizes of field length, field position, -, field tag)
//   directory              entries tag | length | position, ended by 0x1E
//   field area             fields, each ended by the field terminator 0x1E
//
// Only the subset S-57 uses is accepted: fixed-width or unit-terminated (0x1F) subfields, the
// binary forms b11 b12 b14 b21 b22 b24 (little-endian), the text forms A I R, bit strings B and a
// repeating group marked '*' in the array descriptor. A cell packed as the first entry of a ZIP
// archive (deflate) is unpacked in memory first.
//
// Every structural fault raises a Vyk::File exception (OpenReadError, UnexpectedEOF,
// FormatError) carrying the file name; the hooks may have seen the records before the fault,
// which a deriving reader must treat as invalid.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Vyk {

// Type ids of the format controls: 1 b11, 2 b12, 4 b14, 9 b21, 10 b22, 12 b24 (binary, the
// low bits are the width), 3 A, 5 I, 6 R, 8 B (text forms), 7 '@' (skipped).
enum SubfieldType : int {
  SubfieldNone = 0,
  SubfieldUnsigned1 = 1,
  SubfieldUnsigned2 = 2,
  SubfieldText = 3,
  SubfieldUnsigned4 = 4,
  SubfieldInteger = 5,
  SubfieldReal = 6,
  SubfieldSkipped = 7,
  SubfieldBits = 8,
  SubfieldSigned1 = 9,
  SubfieldSigned2 = 10,
  SubfieldSigned4 = 12,
};

struct SubfieldDefinition {
  std::string label;  // "RCNM"
  int typeId = SubfieldNone;
  int width = 0;  // bytes; 0 = variable length, ended by the unit terminator
};

struct FieldDefinition {
  int dataStructure = 0;  // first character of the field controls minus '0'
  int dataType = 0;       // second character minus '0'
  std::vector<SubfieldDefinition> subfields;
  std::string arrayDescriptor;
  std::string formatControls;
  int repeatStart = -1;  // index of the first subfield of the repeating group; -1 none
  int escapeKind = 0;    // 1 for "-A ", 2 for "%/C" in field-control positions 6 to 8
};

class CISO8211Reader {
 public:
  CISO8211Reader() = default;
  CISO8211Reader(const CISO8211Reader&) = delete;
  CISO8211Reader& operator=(const CISO8211Reader&) = delete;
  virtual ~CISO8211Reader() = default;

  // Reads the whole file, handing every subfield of every data record to the hooks; returns
  // when the file is exhausted or a hook asks to stop. Call once per reader.
  void Read(const std::string& fileName);

  // A data field with a known definition begins; false stops the read.
  virtual bool OnField(const std::string& tag);
  // A subfield of type 3, 5, 6 or 8 (the bytes as stored); false stops the read.
  virtual bool OnStringSubfield(const std::string& value, int typeId, const SubfieldDefinition& definition);
  // A subfield of type 9, 10 or 12, sign-extended; false stops the read.
  virtual bool OnSignedSubfield(int32_t value, const SubfieldDefinition& definition);
  // A subfield of type 1, 2 or 4; false stops the read.
  virtual bool OnUnsignedSubfield(uint32_t value, const SubfieldDefinition& definition);

  const std::string& FileName() const { return m_fileName; }
  const std::map<std::string, FieldDefinition>& FieldDefinitions() const { return m_fields; }
  // Bytes taken from the file so far (the unpacked size for a ZIP cell once read).
  std::size_t BytesRead() const { return m_read; }

  // The largest file accepted (S-57 cells are a few megabytes; the whole file is held in memory).
  static constexpr std::size_t MaxFileSize = std::size_t(1) << 30;
  // The largest unpacked ZIP cell accepted.
  static constexpr std::size_t MaxUnpackedSize = std::size_t(256) << 20;
  // The room given to a ZIP entry whose header states no size.
  static constexpr std::size_t DefaultUnpackedSize = 0x1400000;

 protected:
  [[noreturn]] void ThrowFormat(const std::string& detail) const;
  [[noreturn]] void ThrowEOF() const;

 private:
  void Unzip();
  void EnsureRead(std::size_t end);
  void ReadAhead(std::size_t recordStart);
  std::size_t LeaderNumber(std::size_t position, std::size_t length, const char* name) const;
  long long EntryNumber(std::size_t position, std::size_t length, const char* name) const;
  void ParseFieldDescription(const std::string& tag, const uint8_t* data, std::size_t size);
  bool DecodeField(const std::string& tag, const uint8_t* data, std::size_t size);

  std::string m_fileName;
  std::map<std::string, FieldDefinition> m_fields;
  std::vector<uint8_t> m_buffer;
  std::size_t m_read = 0;
  std::ifstream m_file;
  bool m_attfUcs2 = false;
  bool m_natfUcs2 = false;
};

}  // namespace Vyk
