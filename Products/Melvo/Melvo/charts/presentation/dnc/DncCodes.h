#pragma once
// The DNC code tables. DNC charts name feature classes by FACC codes ("AA010") and attributes
// by three-letter names ("exs"); the chart model works with numbers, so both get fixed codes in
// ranges S-57 does not use: feature classes 2000 to 2313, attributes 70000 to 70073. Also the
// reader of the attribute enumeration file "TEXTABBR.TXT", which gives three DNC attributes
// (ccc, psc, mcc) their value texts in the catalogue.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace Vyk {

inline constexpr int32_t DncAttributeCodeFirst = 70000;
inline constexpr int32_t DncFeatureCodeFirst = 2000;
inline constexpr std::size_t DncAttributeCount = 74;
inline constexpr std::size_t DncFeatureCount = 314;

// The attribute names and FACC codes in code order.
extern const std::array<std::string_view, DncAttributeCount> DncAttributeNames;
extern const std::array<std::string_view, DncFeatureCount> DncFeatureCodes;

// Attribute codes of the attributes the symbology reads itself.
inline constexpr int32_t DncAttributeCcc = 70009;
inline constexpr int32_t DncAttributeCol = 70012;
inline constexpr int32_t DncAttributeMcc = 70042;
inline constexpr int32_t DncAttributePsc = 70050;

// The name of an attribute code; empty outside 70000..70073.
std::string DncAttributeName(int32_t code);
// The FACC text of a feature code; empty outside 2000..2313.
std::string DncFeatureCode(int32_t code);
// The code of an attribute name (exact, case-sensitive, whole text); -1 when unknown.
int32_t DncAttributeCodeFromName(std::string_view name);
// The code of a FACC text (exact); -1 when unknown.
int32_t DncFeatureCodeFromText(std::string_view text);

// Reads the attribute enumeration file into the value texts of the catalogue's attribute
// descriptors. Lines up to the first line ";" are a header; a two-character line selects the
// attribute (1 ccc, 2 psc, 3 mcc) and makes it enumerated; "n|text" sets value n's text; the
// first line with fewer than two "|" fields ends the reading.
// Vyk::File::OpenReadError when the file cannot be opened; Vyk::File::ModelError (naming the
// file) for an unknown category and for a value number above 65535; a value number that is not
// a whole unsigned decimal number raises boost::bad_lexical_cast (a DncConversionError naming
// the file and the line). Entries made before a failure stay.
void ReadTextAbbreviations(const std::string& path);

// Enters the DNC feature and attribute codes into the catalogue: each code's acronym is its
// name or FACC text; feature classes get "DNC" as their header text, as do attributes.
void EnterDncCodesIntoCatalog();

}  // namespace Vyk
