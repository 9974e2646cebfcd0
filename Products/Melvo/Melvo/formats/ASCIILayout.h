#pragma once
// The layout records of user-defined ASCII point files: how a line is cut into fields (by a
// separator character or by fixed columns), which rows take part, what each field holds (its
// category) and in which text form (its format type). The decoder, the encoder, the layout file
// and the import and export workers all work on these records.
//
// Value types of a category:
//   0 nothing (skipped both ways)   1 integer   2 real        3 text      4 time (seconds)
//   5 date (seconds since 1970)     6 latitude  7 longitude   8 list of reals (rest of line)
//   9 colour

#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace Vyk::Format::ASCII {

enum ValueType : int {
  kSkip = 0,
  kInteger = 1,
  kReal = 2,
  kText = 3,
  kTime = 4,
  kDate = 5,
  kLatitude = 6,
  kLongitude = 7,
  kCoordinateList = 8,
  kColour = 9,
};

// The default category indices; the import and export workers give them their meaning.
enum Category : int {
  kEasting = 0,
  kNorthing = 1,
  kCategoryLatitude = 2,
  kCategoryLongitude = 3,
  kHeight = 4,
  kCategoryTime = 5,
  kTHU = 6,
  kTVU = 7,
  kQuality = 8,
  kSpotClassification = 9,
  kCategoryCount = 10,
};

// One category entry: the value type of its fields and the name shown for it.
struct sCategory {
  int valueType = 0;
  std::string description;
};

class CCategoryContainer {
 public:
  virtual ~CCategoryContainer() = default;
  void SetCategory(int index, const sCategory& entry) { m_entries[index] = entry; }
  // The entry of an index; an absent index gets the default entry {0, empty}.
  sCategory& operator[](int index) { return m_entries[index]; }
  const sCategory* Find(int index) const {
    auto it = m_entries.find(index);
    return it == m_entries.end() ? nullptr : &it->second;
  }
  void Clear() { m_entries.clear(); }
  std::size_t size() const { return m_entries.size(); }
  auto begin() const { return m_entries.begin(); }
  auto end() const { return m_entries.end(); }

 private:
  std::map<int, sCategory> m_entries;
};

class CField {
 public:
  virtual ~CField() = default;
  int id = -1;            // the attribute code of the field's value
  int category = 0;       // index into the layout's categories
  int valueType = 0;      // copied from the category when a layout is read; not stored
  int formatType = 0;     // a code of the format table
  std::string formatString;  // user pattern for time and date fields below the fixed codes
  int start = 1;          // 1-based first column (fixed columns)
  int end = 1;            // last column: kept and stored, read by nothing
  int length = 0;         // width (fixed columns)
  double scaleFactor = 1.0;
};

class CFieldContainer {
 public:
  virtual ~CFieldContainer() = default;
  void Add(const CField& field) { m_fields.push_back(field); }
  void Clear() { m_fields.clear(); }
  std::size_t size() const { return m_fields.size(); }
  bool empty() const { return m_fields.empty(); }
  CField& operator[](std::size_t i) { return m_fields[i]; }
  const CField& operator[](std::size_t i) const { return m_fields[i]; }
  auto begin() { return m_fields.begin(); }
  auto end() { return m_fields.end(); }
  auto begin() const { return m_fields.begin(); }
  auto end() const { return m_fields.end(); }

 private:
  std::vector<CField> m_fields;
};

class CLayout {
 public:
  virtual ~CLayout() = default;

  // A delimited layout always passes. A fixed-column layout fails when a field has a length
  // below 1 or when two such fields claim the same column; the columns are the
  // ones the decoder reads: from start, length columns.
  bool CheckFields() const;
  bool IsFixedColumns() const { return separation <= 0; }

  CCategoryContainer categories;
  CFieldContainer fields;
  bool readOnly = false;  // made by the program; the layout dialog does not change it
  bool flag2 = true;      // read by nothing
  std::string description;
  int separation = 32;    // separator character code; 0 or below: fixed columns
  int termination = 10;   // line end code: kept and stored only
  int header = 0;         // 0 none, 1 names in one row, 2 one row per field, 3 Cyclone count
  int startRow = 0;
  int endRow = 0;
  int alignment = 3;      // fixed-column padding: 1 left, 2 centre (internal), 3 right
  int reserved = 0;
};

// A decoded or to-be-encoded point: attribute code -> integer, real, text or list of reals.
// Kept as a small sorted vector: a point has a handful of values, and the vector keeps its
// storage when it is cleared for the next line.
template <class Key>
class CAttributes {
 public:
  using Value = std::variant<int, double, std::string, std::vector<double>>;
  class bad_attribute : public std::runtime_error {
   public:
    bad_attribute() : std::runtime_error("unknown attribute") {}
  };

  void Set(Key key, Value value) {
    auto it = LowerBound(key);
    if (it != m_values.end() && it->first == key) it->second = std::move(value);
    else m_values.emplace(it, key, std::move(value));
  }
  bool Has(Key key) const { return FindValue(key) != nullptr; }
  const Value* FindValue(Key key) const {
    auto it = const_cast<CAttributes*>(this)->LowerBound(key);
    return (it != m_values.end() && it->first == key) ? &it->second : nullptr;
  }
  const Value& Get(Key key) const {
    if (const Value* v = FindValue(key)) return *v;
    throw bad_attribute();
  }
  // The value as a number: an integer or a real; throws bad_attribute when absent or not a number.
  double GetNumber(Key key) const {
    const Value& v = Get(key);
    if (const double* d = std::get_if<double>(&v)) return *d;
    if (const int* i = std::get_if<int>(&v)) return *i;
    throw bad_attribute();
  }
  void Erase(Key key) {
    auto it = LowerBound(key);
    if (it != m_values.end() && it->first == key) m_values.erase(it);
  }
  void Clear() { m_values.clear(); }
  std::size_t size() const { return m_values.size(); }
  bool empty() const { return m_values.empty(); }
  auto begin() const { return m_values.begin(); }
  auto end() const { return m_values.end(); }

 private:
  typename std::vector<std::pair<Key, Value>>::iterator LowerBound(Key key) {
    auto it = m_values.begin();
    while (it != m_values.end() && it->first < key) ++it;
    return it;
  }
  std::vector<std::pair<Key, Value>> m_values;
};

using CPoint = CAttributes<int>;

// --- format types ---------------------------------------------------------------------------

// One row of the format table: the code, the value types it serves, its display name and its
// output patterns (latitude first, longitude second; one pattern for other value types).
struct sFormatType {
  int code;
  unsigned valueTypes;  // bit n set: serves value type n
  const char* name;
  const char* pattern;     // null: no output pattern
  const char* lonPattern;  // longitude pattern where it differs, else null
};

const std::vector<sFormatType>& FormatTable();
const sFormatType* FindFormatType(int code);

// Fills codes -> display names for value types 2, 4, 5, 6, 7 (one list), 8 and 9; other value
// types leave the map unchanged.
void GetFormatNames(int valueType, std::map<int, std::string>& names);
// Fills codes -> output patterns for value types 2, 4 to 7 and 9 (latitude and longitude with
// their own patterns); other value types leave the map unchanged. Returns true.
bool GetFormatPatterns(int valueType, std::map<int, std::string>& patterns);
// The output pattern of a code for a value type, or an empty text.
std::string FormatPattern(int valueType, int code);

// The default categories of every layout the program makes.
CCategoryContainer DefaultCategories();
// The four layouts made when no layout file exists: "Easting Northing Height", "... TPU",
// "Latitude Longitude Height", "... TPU".
std::vector<CLayout> BuiltInLayouts();

// For each default category index (0..9) the ID of the layout's last field with that category,
// or -1 when there is none.
struct sCategoryIds {
  int id[kCategoryCount];
  int operator[](int category) const { return id[category]; }
  bool Has(int category) const { return id[category] >= 0; }
};
sCategoryIds MapCategories(const CLayout& layout);
// A layout is geographic when it has Latitude and Longitude fields but lacks Easting or Northing.
bool IsGeographic(const sCategoryIds& ids);

}  // namespace Vyk::Format::ASCII
