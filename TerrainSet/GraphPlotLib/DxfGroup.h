#pragma once
// DXF groups: a code line and a value line, the value typed by the code (group type table) and
// texts held as indices into one word store shared by every reader of the library.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#ifndef GRAPHPLOT_API
#define GRAPHPLOT_API __attribute__((visibility("default")))
#endif

// A typed value: a kind and an 8-byte value (comments keep their own text).
class GRAPHPLOT_API CGType {
 public:
  enum Kind : uint8_t {
    Empty,
    Float,
    Double,
    Int8,
    Int16,
    Int32,
    Handle,      // 32-bit, read as hexadecimal
    Text,        // own copy: comments (code 999) only
    StaticWord,  // index into the static word list
    DynamicWord, // index into the dynamic word list
    Char,
    Unsigned,
    Long,
    UnsignedLong,
  };

  CGType() = default;
  static CGType OfDouble(double v);
  static CGType OfFloat(float v);
  static CGType OfInt(Kind kind, int64_t v);  // Int8, Int16, Int32, Handle, Char, Unsigned, Long, UnsignedLong
  static CGType OfText(std::string text);
  static CGType OfWord(Kind kind, uint32_t index);

  Kind GetKind() const { return m_kind; }
  bool IsEmpty() const { return m_kind == Empty; }
  bool IsNumber() const { return m_kind != Empty && m_kind != Text && m_kind != StaticWord && m_kind != DynamicWord; }
  uint32_t WordIndex() const { return m_u.word; }

  // Conversions: from a floating kind by truncation toward zero; an empty or text value leaves
  // the variable unchanged and gives false. A value too large for the target saturates.
  bool Get(double& out) const;
  bool Get(float& out) const;
  bool Get(int32_t& out) const;
  bool Get(int16_t& out) const;
  bool Get(signed char& out) const;
  bool Get(unsigned char& out) const;
  bool Get(uint32_t& out) const;
  bool Get(int64_t& out) const;
  double AsDouble(double fallback = 0) const;
  int32_t AsInt(int32_t fallback = 0) const;
  // Sets a number keeping the current kind (an empty, text or word value becomes a double).
  void Set(double v);

  // A word's text or a comment's text; null for every other kind.
  const char* GetText() const;

  bool operator==(const CGType& o) const;
  bool operator!=(const CGType& o) const { return !(*this == o); }

 private:
  Kind m_kind = Empty;
  union {
    double d;
    float f;
    int64_t i;
    uint32_t word;
  } m_u{};
  std::shared_ptr<const std::string> m_text;
};

// The token of a section keyword group; 0 for every other group.
enum DXFSectionToken : int {
  DXF_UNDEF = 0,
  DXF_SECTION = 1,
  DXF_ENDSEC = 2,
  DXF_HEADER = 3,
  DXF_CLASSES = 4,
  DXF_TABLES = 5,
  DXF_BLOCKS = 6,
  DXF_ENTITIES = 7,
  DXF_OBJECTS = 8,
  DXF_EOF = 9,
  DXF_CLASS = 10,
  DXF_TABLE = 11,
  DXF_ENDTAB = 12,
};

// The word store: the static words and the dynamic words met so far. One for the library,
// counted by reference (each reader holds one); freed when the last reference goes.
class GRAPHPLOT_API DXFVocabulary {
 public:
  static std::size_t StaticWordCount();
  static const char* StaticWord(std::size_t index);

  // Takes and drops a reference; the first reference builds the store.
  static void AddRef();
  static void Release();
  static bool Exists();

  // The word of a text: a static word, or a dynamic word appended when new.
  static CGType WordOf(std::string_view text);
  // The static word of a text; an empty value when it is none.
  static CGType StaticWordOf(std::string_view text);
  static const char* TextOf(const CGType& word);
  static std::size_t DynamicWordCount();
};

// What made a group invalid.
enum class DxfGroupFault : uint8_t {
  None,
  CodeNotNumber,  // the code line is not a decimal integer
  CodeInNoRange,  // the code lies in no range of the type table
  BadHandle,      // a handle value that is not hexadecimal
  BadValue,       // a numeric value that does not convert
};

class GRAPHPLOT_API CDXFGroup {
 public:
  static constexpr int32_t kNoCode = INT32_MIN;

  CDXFGroup() = default;
  // From a code line and a value line (leading white space already removed).
  CDXFGroup(std::string_view codeLine, std::string_view valueLine);
  // From a code and a literal, for the fixed groups compared with read ones.
  CDXFGroup(int code, const char* value);
  virtual ~CDXFGroup() = default;
  CDXFGroup(const CDXFGroup&) = default;
  CDXFGroup& operator=(const CDXFGroup&) = default;

  // Becomes the group of these lines, as if built from them; the texts' storage is reused, so a
  // reader that takes millions of groups one after the other does not allocate for each.
  void Assign(std::string_view codeLine, std::string_view valueLine);

  int32_t GetCode() const { return m_code; }
  const std::string& GetCodeText() const { return m_codeText; }
  const std::string& GetValueText() const { return m_valueText; }
  CGType GetValue() const { return m_value; }
  const CGType& Value() const { return m_value; }
  bool IsInvalid() const { return m_fault != DxfGroupFault::None; }
  DxfGroupFault Fault() const { return m_fault; }
  int Token() const;

  bool operator==(const CDXFGroup& o) const {
    return m_code == o.m_code && m_valueText == o.m_valueText && m_value.GetKind() == o.m_value.GetKind();
  }
  bool operator!=(const CDXFGroup& o) const { return !(*this == o); }

 private:
  void Build(int32_t code, std::string_view valueLine);

  std::string m_codeText;
  int32_t m_code = kNoCode;
  std::string m_valueText;
  CGType m_value;
  DxfGroupFault m_fault = DxfGroupFault::None;
};

// The group type table: the kind a code's value has, or Empty for a code in no range.
GRAPHPLOT_API CGType::Kind DXFGroupTypeTable(int code);

// Locale-free scans with the C library's rules: "%lf" ("nan" and "inf" do not convert), "%i"
// (0x hexadecimal, leading 0 octal), "%d" and a 32-bit "%lx". False when nothing converts.
namespace DxfScan {
GRAPHPLOT_API bool Double(std::string_view text, double& out);
GRAPHPLOT_API bool Integer(std::string_view text, int64_t& out);  // %i
GRAPHPLOT_API bool Decimal(std::string_view text, int64_t& out);  // %d
GRAPHPLOT_API bool Hex32(std::string_view text, uint32_t& out);   // %lx
}  // namespace DxfScan
