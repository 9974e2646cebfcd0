/*
 * Turns a DXF code line and value line into a typed group. Assign scans the code, Build picks the
 * value's kind from the range table, and the DxfScan functions or the word store convert the text;
 * a failure is recorded as a fault and leaves the value empty. Texts become indices into one
 * shared, reference-counted store of static and dynamic words, while comments may keep their own
 * string. Dynamic indices mean something only while that store lives, so a user of such words must
 * hold a reference for as long as it uses them.
 */
#include "DxfGroup.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>

namespace {

// A static word's value is its position in this list, so reordering the entries changes what an
// index means.
constexpr const char* kStaticWords[] = {
#include "DxfStaticWords.inc"
};
constexpr std::size_t kStaticCount = sizeof kStaticWords / sizeof kStaticWords[0];

// A keyword is recognised by group code and text together, since the same word under another code
// is ordinary data.
struct sKeyword {
  const char* text;
  int code;
  int token;
};
constexpr sKeyword kKeywords[] = {
    {"SECTION", 0, DXF_SECTION},   {"ENDSEC", 0, DXF_ENDSEC},   {"HEADER", 2, DXF_HEADER},
    {"CLASSES", 2, DXF_CLASSES},   {"TABLES", 2, DXF_TABLES},   {"BLOCKS", 2, DXF_BLOCKS},
    {"ENTITIES", 2, DXF_ENTITIES}, {"OBJECTS", 2, DXF_OBJECTS}, {"EOF", 0, DXF_EOF},
    {"CLASS", 0, DXF_CLASS},       {"TABLE", 0, DXF_TABLE},     {"ENDTAB", 0, DXF_ENDTAB},
};

// Word values hold positions in dynamicList and the map keys are views into its strings, so
// entries must not be removed or reordered while the store lives. A vector would move short
// strings when it grows and leave those keys dangling.
struct sStore {
  int references = 0;
  std::unordered_map<std::string_view, uint32_t> staticMap;
  std::deque<std::string> dynamicList;  // grows at the end only: the map's keys stay where they are
  std::unordered_map<std::string_view, uint32_t> dynamicMap;
};

// Returns the pointer by reference so that Build and Release can replace it. Access is not locked;
// threads sharing the store need their own ordering.
sStore*& Store() {
  static sStore* store = nullptr;
  return store;
}

void Build() {
  auto* s = new sStore;
  // A later equal entry replaces the earlier one: "$SNAPBASE" maps to its second place.
  for (std::size_t i = 0; i < kStaticCount; ++i) s->staticMap[kStaticWords[i]] = static_cast<uint32_t>(i);
  // The new store starts with a count of 0; AddRef, which calls this, adds the first reference.
  Store() = s;
}

// A reference held for the life of a scope.
struct sScopedReference {
  // When nobody else holds the store, the scope builds it and frees it again at the end. Inside a
  // longer-lived reference it merely moves the count up and down.
  sScopedReference() { DXFVocabulary::AddRef(); }
  ~sScopedReference() { DXFVocabulary::Release(); }
};

// The range from tab to carriage return covers the five control characters that C's isspace
// accepts besides the blank.
std::string_view SkipSpace(std::string_view t) {
  std::size_t i = 0;
  while (i < t.size() && (t[i] == ' ' || (t[i] >= '\t' && t[i] <= '\r'))) ++i;
  return t.substr(i);
}

// The word must be given in lower-case letters, because setting bit 0x20 folds just the text's
// side: 'N' (0x4E) becomes 'n' (0x6E).
bool StartsNoCase(std::string_view t, const char* word) {
  const std::size_t n = std::strlen(word);
  if (t.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if ((t[i] | 0x20) != word[i]) return false;
  return true;
}

// Digits of a base from the start of t, as scanf takes them; saturates on overflow.
bool Digits(std::string_view t, int base, uint64_t& value, std::size_t& used) {
  value = 0;
  used = 0;
  bool overflow = false;
  // Stops at the first character that is not a digit of the base: "089" in base 8 gives 0 with one
  // digit used. After an overflow the digits are still counted, and the value becomes the maximum
  // at the end.
  while (used < t.size()) {
    const char c = t[used];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else break;
    if (d >= base) break;
    // Asks whether value * base + d would pass the maximum without computing it. In base 10,
    // 1844674407370955161 followed by 5 just fits, followed by 6 it overflows.
    if (value > (std::numeric_limits<uint64_t>::max() - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base))
      overflow = true;
    else
      value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    ++used;
  }
  if (overflow) value = std::numeric_limits<uint64_t>::max();
  return used > 0;
}

// Joins sign and magnitude, saturating at the int64 limits. The comparison comes before the cast,
// so a magnitude above the maximum is never converted or negated.
int64_t Signed(bool negative, uint64_t magnitude) {
  constexpr uint64_t kMax = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  if (negative) return magnitude > kMax ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(magnitude);
  return magnitude > kMax ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(magnitude);
}

// Saturates instead of wrapping: for int16_t 70000 gives 32767, and for an unsigned type -5 gives
// 0.
template <class T>
T Clamp(int64_t v) {
  if (v < static_cast<int64_t>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
  if (v > static_cast<int64_t>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  return static_cast<T>(v);
}

// The limits are tested before the cast because converting an out-of-range floating value to an
// integer is undefined. NaN gives 0, and the fraction is dropped toward zero, so -2.7 gives -2.
template <class T>
T FromFloating(double v) {
  if (std::isnan(v)) return 0;
  if (v <= static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
  if (v >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  return static_cast<T>(std::trunc(v));
}

}  // namespace

// ---- Scans ----

namespace DxfScan {

bool Double(std::string_view text, double& out) {
  std::string_view t = SkipSpace(text);
  bool negative = false;
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  // from_chars would accept these words as numbers, so they are refused beforehand.
  if (StartsNoCase(t, "nan") || StartsNoCase(t, "inf")) return false;
  double v = 0;
  if (t.size() > 2 && t[0] == '0' && (t[1] | 0x20) == 'x') {
    // from_chars takes hexadecimal digits without their prefix, so the scan starts after "0x".
    const auto r = std::from_chars(t.data() + 2, t.data() + t.size(), v, std::chars_format::hex);
    if (r.ec == std::errc::invalid_argument) {
      v = 0;  // "0x" without digits: the 0 converts
    } else if (r.ec == std::errc::result_out_of_range) {
      v = HUGE_VAL;
    }
  } else {
    // The end position is not examined, so trailing text is ignored: "2.5mm" gives 2.5.
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument) return false;
    // from_chars leaves v untouched here, so a result must be chosen: "1e-400" gives 0 and "1e400"
    // gives infinity.
    if (r.ec == std::errc::result_out_of_range) {
      // Too large or too small: as strtod, infinity or zero by the exponent's sign.
      const std::string_view rest = t;
      const std::size_t e = rest.find_first_of("eE");
      v = (e != std::string_view::npos && e + 1 < rest.size() && rest[e + 1] == '-') ? 0.0 : HUGE_VAL;
    }
  }
  out = negative ? -v : v;
  return true;
}

// The prefix chooses the base: "0x1F" gives 31, "010" gives 8 and "10" gives 10. A lone "0" takes
// the octal branch, where the zero itself counts as a digit.
bool Integer(std::string_view text, int64_t& out) {
  std::string_view t = SkipSpace(text);
  bool negative = false;
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  uint64_t v = 0;
  std::size_t used = 0;
  if (t.size() >= 2 && t[0] == '0' && (t[1] | 0x20) == 'x') {
    if (!Digits(t.substr(2), 16, v, used)) v = 0;  // "0x" alone: the 0 converts
  } else if (!t.empty() && t[0] == '0') {
    Digits(t, 8, v, used);
  } else if (!Digits(t, 10, v, used)) {
    return false;
  }
  out = Signed(negative, v);
  return true;
}

// A leading zero does not switch to octal here, so a code line "010" is group 10, whereas Integer
// would read 8.
bool Decimal(std::string_view text, int64_t& out) {
  std::string_view t = SkipSpace(text);
  bool negative = false;
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  uint64_t v = 0;
  std::size_t used = 0;
  if (!Digits(t, 10, v, used)) return false;
  out = Signed(negative, v);
  return true;
}

bool Hex32(std::string_view text, uint32_t& out) {
  std::string_view t = SkipSpace(text);
  bool negative = false;
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  if (t.size() >= 2 && t[0] == '0' && (t[1] | 0x20) == 'x') {
    uint64_t probe;
    std::size_t used;
    // The prefix is removed only when a hexadecimal digit follows; otherwise the scan below
    // converts the leading 0 and stops at the x.
    if (Digits(t.substr(2), 16, probe, used)) t.remove_prefix(2);
  }
  uint64_t v = 0;
  std::size_t used = 0;
  if (!Digits(t, 16, v, used)) return false;
  // Saturates to 32 bits before the sign is applied. A minus then wraps in unsigned arithmetic:
  // "-1" gives 0xFFFFFFFF.
  const uint32_t low = static_cast<uint32_t>(v > 0xFFFFFFFFull ? 0xFFFFFFFFull : v);
  out = negative ? static_cast<uint32_t>(0u - low) : low;
  return true;
}

}  // namespace DxfScan

// ---- CGType ----

CGType CGType::OfDouble(double v) {
  CGType t;
  t.m_kind = Double;
  t.m_u.d = v;
  return t;
}

CGType CGType::OfFloat(float v) {
  CGType t;
  t.m_kind = Float;
  t.m_u.f = v;
  return t;
}

// Narrows by cast, so large values wrap: 40000 as Int16 becomes -25536. Set saturates instead and
// would store 32767. All integer kinds are kept widened in m_u.i, which lets the readers treat
// them alike; a kind that is not an integer becomes Int32.
CGType CGType::OfInt(Kind kind, int64_t v) {
  CGType t;
  t.m_kind = kind;
  switch (kind) {
    case Int8:
    case Char: t.m_u.i = static_cast<int8_t>(v); break;
    case Int16: t.m_u.i = static_cast<int16_t>(v); break;
    case Int32: t.m_u.i = static_cast<int32_t>(v); break;
    case Handle:
    case Unsigned:
    case UnsignedLong: t.m_u.i = static_cast<uint32_t>(v); break;
    case Long: t.m_u.i = static_cast<int32_t>(v); break;
    default: t.m_kind = Int32; t.m_u.i = static_cast<int32_t>(v); break;
  }
  return t;
}

CGType CGType::OfText(std::string text) {
  CGType t;
  t.m_kind = Text;
  // The string is constant and shared, so copying the value copies a pointer and not the text.
  t.m_text = std::make_shared<const std::string>(std::move(text));
  return t;
}

CGType CGType::OfWord(Kind kind, uint32_t index) {
  CGType t;
  t.m_kind = kind;
  t.m_u.word = index;
  return t;
}

namespace {
enum class eNumber { None, Floating, Integer };
}

// Declares its variables in the calling function and sorts the stored value into floating, integer
// or neither. Empty, text and word kinds stay None, which is how the Get functions know to fail.
#define CGTYPE_NUMBER(floating, integer)                            \
  double floating = 0;                                              \
  int64_t integer = 0;                                              \
  eNumber number = eNumber::None;                                   \
  switch (m_kind) {                                                 \
    case Double: floating = m_u.d; number = eNumber::Floating; break; \
    case Float: floating = m_u.f; number = eNumber::Floating; break;  \
    case Int8: case Int16: case Int32: case Handle: case Char:      \
    case Unsigned: case Long: case UnsignedLong:                    \
      integer = m_u.i; number = eNumber::Integer; break;            \
    default: break;                                                 \
  }

bool CGType::Get(double& out) const {
  CGTYPE_NUMBER(f, i)
  if (number == eNumber::None) return false;
  out = number == eNumber::Floating ? f : static_cast<double>(i);
  return true;
}

// Goes through double, which holds the stored integers exactly because they are at most 32 bits
// wide.
bool CGType::Get(float& out) const {
  double d;
  if (!Get(d)) return false;
  out = static_cast<float>(d);
  return true;
}

// Generates one overload per target type, so they all share the same rules for failure and
// saturation.
#define CGTYPE_GET_INTEGER(T)                                                      \
  bool CGType::Get(T& out) const {                                                 \
    CGTYPE_NUMBER(f, i)                                                            \
    if (number == eNumber::None) return false;                                     \
    out = number == eNumber::Floating ? FromFloating<T>(f) : Clamp<T>(i);          \
    return true;                                                                   \
  }

CGTYPE_GET_INTEGER(int32_t)
CGTYPE_GET_INTEGER(int16_t)
CGTYPE_GET_INTEGER(signed char)
CGTYPE_GET_INTEGER(unsigned char)
CGTYPE_GET_INTEGER(uint32_t)
CGTYPE_GET_INTEGER(int64_t)

double CGType::AsDouble(double fallback) const {
  // A failed Get leaves its argument alone, so the parameter serves both as fallback and as
  // result.
  Get(fallback);
  return fallback;
}

int32_t CGType::AsInt(int32_t fallback) const {
  Get(fallback);
  return fallback;
}

// Saturates to the current kind's range: 40000 into an Int16 stores 32767, and -1 into a Handle
// stores 0.
void CGType::Set(double v) {
  switch (m_kind) {
    case Float: m_u.f = static_cast<float>(v); break;
    case Int8: case Char: m_u.i = FromFloating<int8_t>(v); break;
    case Int16: m_u.i = FromFloating<int16_t>(v); break;
    case Int32: case Long: m_u.i = FromFloating<int32_t>(v); break;
    case Handle: case Unsigned: case UnsignedLong: m_u.i = FromFloating<uint32_t>(v); break;
    case Double: m_u.d = v; break;
    default:
      m_kind = Double;
      m_text.reset();
      m_u.d = v;
      break;
  }
}

// The pointer is borrowed: a comment's text lasts as long as a value sharing it, a dynamic word's
// as long as the store.
const char* CGType::GetText() const {
  if (m_kind == Text) return m_text ? m_text->c_str() : "";
  if (m_kind == StaticWord || m_kind == DynamicWord) return DXFVocabulary::TextOf(*this);
  return nullptr;
}

// Kinds must match first, so an Int16 5 differs from an Int32 5. Words compare by index without
// reading text, which works because WordOf gives a text one index within a store's life.
bool CGType::operator==(const CGType& o) const {
  if (m_kind != o.m_kind) return false;
  switch (m_kind) {
    case Empty: return true;
    case Double: return m_u.d == o.m_u.d;
    case Float: return m_u.f == o.m_u.f;
    case Text: return (m_text ? *m_text : std::string()) == (o.m_text ? *o.m_text : std::string());
    case StaticWord:
    case DynamicWord: return m_u.word == o.m_u.word;
    default: return m_u.i == o.m_u.i;
  }
}

// ---- Word store ----

std::size_t DXFVocabulary::StaticWordCount() { return kStaticCount; }
const char* DXFVocabulary::StaticWord(std::size_t index) { return index < kStaticCount ? kStaticWords[index] : nullptr; }

void DXFVocabulary::AddRef() {
  if (!Store()) Build();
  ++Store()->references;
}

void DXFVocabulary::Release() {
  sStore* s = Store();
  if (!s) return;
  // Dropping the last reference discards the dynamic words. A store built later numbers them from
  // 0 again, so old indices must not be carried over.
  if (--s->references <= 0) {
    delete s;
    Store() = nullptr;
  }
}

bool DXFVocabulary::Exists() { return Store() != nullptr; }

// Static words are tried first, so a text in that list never takes a dynamic index. Without an
// outside reference the store is freed on return, and a dynamic index from here no longer
// resolves.
CGType DXFVocabulary::WordOf(std::string_view text) {
  sScopedReference hold;
  sStore& s = *Store();
  if (auto it = s.staticMap.find(text); it != s.staticMap.end()) return CGType::OfWord(CGType::StaticWord, it->second);
  if (auto it = s.dynamicMap.find(text); it != s.dynamicMap.end()) return CGType::OfWord(CGType::DynamicWord, it->second);
  const auto index = static_cast<uint32_t>(s.dynamicList.size());
  s.dynamicList.emplace_back(text);
  // The key must view the stored copy; a view of the caller's text would dangle once that buffer
  // changes.
  s.dynamicMap.emplace(s.dynamicList.back(), index);
  return CGType::OfWord(CGType::DynamicWord, index);
}

// Looks up without appending, so comment lines do not fill the dynamic list.
CGType DXFVocabulary::StaticWordOf(std::string_view text) {
  sScopedReference hold;
  const sStore& s = *Store();
  if (auto it = s.staticMap.find(text); it != s.staticMap.end()) return CGType::OfWord(CGType::StaticWord, it->second);
  return CGType();
}

// Static words resolve straight from the array, even with no store. A dynamic word gives null when
// the store is gone or the index is past its end.
const char* DXFVocabulary::TextOf(const CGType& word) {
  const uint32_t i = word.WordIndex();
  if (word.GetKind() == CGType::StaticWord) return i < kStaticCount ? kStaticWords[i] : nullptr;
  if (word.GetKind() == CGType::DynamicWord) {
    const sStore* s = Store();
    if (!s || i >= s->dynamicList.size()) return nullptr;
    return s->dynamicList[i].c_str();
  }
  return nullptr;
}

std::size_t DXFVocabulary::DynamicWordCount() { return Store() ? Store()->dynamicList.size() : 0; }

// ---- Group type table ----

CGType::Kind DXFGroupTypeTable(int code) {
  struct sRange {
    int first, last;
    CGType::Kind kind;
  };
  // Tried in this order; the first range that holds the code decides.
  static constexpr sRange kRanges[] = {
      {0, 9, CGType::Text},          {10, 59, CGType::Double},     {60, 79, CGType::Int16},
      {90, 99, CGType::Int32},       {100, 100, CGType::Text},     {110, 112, CGType::Double},
      {102, 102, CGType::Text},      {105, 105, CGType::Handle},   {120, 122, CGType::Double},
      {130, 132, CGType::Double},    {140, 149, CGType::Double},   {170, 279, CGType::Int16},
      {280, 280, CGType::Int16},     {270, 289, CGType::Int8},     {290, 290, CGType::Int16},
      {300, 309, CGType::Text},      {310, 319, CGType::Handle},   {320, 329, CGType::Handle},
      {330, 369, CGType::Handle},    {370, 380, CGType::Int16},    {390, 390, CGType::Handle},
      {999, 999, CGType::Text},      {1000, 1009, CGType::Text},   {1010, 1059, CGType::Float},
      {1060, 1070, CGType::Int16},   {1071, 1071, CGType::Int32},
  };
  // Overlapping ranges make the order matter: 275 falls in 170 to 279 and is Int16, 280 has its
  // own Int16 entry, and 285 reaches the Int8 range. A code such as 80 matches nothing and gives
  // Empty.
  for (const sRange& r : kRanges)
    if (code >= r.first && code <= r.last) return r.kind;
  return CGType::Empty;
}

// ---- Groups ----

CDXFGroup::CDXFGroup(std::string_view codeLine, std::string_view valueLine) { Assign(codeLine, valueLine); }

void CDXFGroup::Assign(std::string_view codeLine, std::string_view valueLine) {
  sScopedReference hold;
  m_codeText.assign(codeLine);
  // Value and fault are cleared because the object is reused; otherwise a failed line would keep
  // the previous group's value.
  m_value = CGType();
  m_fault = DxfGroupFault::None;
  int64_t code = 0;
  if (!DxfScan::Decimal(codeLine, code)) {
    m_code = kNoCode;
    m_valueText.assign(valueLine);
    m_fault = DxfGroupFault::CodeNotNumber;
    return;
  }
  // A code too large for 32 bits is clamped, then lands in no range and is reported as such.
  Build(Clamp<int32_t>(code), valueLine);
}

CDXFGroup::CDXFGroup(int code, const char* value) : m_codeText(std::to_string(code)) {
  sScopedReference hold;
  Build(code, value ? value : "");
}

// Expects an empty value and no fault on entry. When a conversion fails the value stays empty,
// while m_valueText still holds the line as read.
void CDXFGroup::Build(int32_t code, std::string_view valueLine) {
  m_code = code;
  m_valueText.assign(valueLine);
  const CGType::Kind kind = DXFGroupTypeTable(code);
  switch (kind) {
    case CGType::Empty: m_fault = DxfGroupFault::CodeInNoRange; break;
    case CGType::Text:
      if (code == 999) {
        // A comment keeps its own text, unless it is one of the static words.
        const CGType w = DXFVocabulary::StaticWordOf(valueLine);
        m_value = w.IsEmpty() ? CGType::OfText(std::string(valueLine)) : w;
      } else {
        m_value = DXFVocabulary::WordOf(valueLine);
      }
      break;
    case CGType::Double:
    case CGType::Float: {
      double v;
      if (!DxfScan::Double(valueLine, v)) {
        m_fault = DxfGroupFault::BadValue;
        break;
      }
      m_value = kind == CGType::Double ? CGType::OfDouble(v) : CGType::OfFloat(static_cast<float>(v));
      break;
    }
    case CGType::Handle: {
      uint32_t v;
      if (!DxfScan::Hex32(valueLine, v)) {
        m_fault = DxfGroupFault::BadHandle;
        break;
      }
      m_value = CGType::OfInt(CGType::Handle, v);
      break;
    }
    default: {
      // The scanned number is cut to its low 32 bits and then to the kind's width, so "4294967297"
      // gives 1 and "40000" under an Int16 code gives -25536.
      int64_t v;
      if (!DxfScan::Integer(valueLine, v)) {
        m_fault = DxfGroupFault::BadValue;
        break;
      }
      // As "%i" into an int, then the kind's width.
      m_value = CGType::OfInt(kind, static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))));
      break;
    }
  }
}

// Compares the raw value text exactly, so case and trailing blanks matter: "SECTION" under code 0
// matches, but under code 2 it gives DXF_UNDEF.
int CDXFGroup::Token() const {
  for (const sKeyword& k : kKeywords)
    if (k.code == m_code && m_valueText == k.text) return k.token;
  return DXF_UNDEF;
}
