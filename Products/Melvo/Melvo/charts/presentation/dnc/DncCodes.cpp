/*
 * Numbers the DNC feature classes and attributes and writes them, with value texts read from a
 * file, into the S-57 catalogue. A code is the first number of its range plus the entry's position
 * in one of two tables, so the order of the entries is the numbering, and the lookups in both
 * directions rest on it. The two functions that fill the catalogue share its single instance. They
 * write different fields of an attribute's descriptor and create it when it is absent, so either
 * may run first.
 */
#include "DncCodes.h"

#include <algorithm>

#include "Catalog.h"
#include "DncErrors.h"
#include "DncText.h"
#include "FileException.h"

namespace Vyk {

// An entry's position is its code: "ccc" at position 9 is 70009 and "col" at position 12 is 70012,
// the values the header also fixes as constants. Inserting, removing or sorting entries would
// renumber those behind and part them from these constants. A list shorter than the declared count
// still compiles and leaves empty names at its end.
const std::array<std::string_view, DncAttributeCount> DncAttributeNames = {
    "acc", "atn", "aua", "aul", "ber", "bfc", "bot", "bsc", "btc", "ccc", "cda", "cha",
    "col", "crv", "cur", "cvh", "cvl", "df1", "df2", "df3", "df4", "dof", "ela", "eol",
    "exs", "fco", "fer", "gsc", "hdh", "hdp", "hqc", "htc", "htz", "hwt", "hyc", "ids",
    "isd", "loc", "ltn", "lvn", "mac", "mbl", "mcc", "med", "mlr", "nam", "nst", "per",
    "plt", "pro", "psc", "ref", "rgc", "rrc", "rst", "rtt", "slt", "smc", "soh", "spr",
    "ssc", "sst", "sta", "stp", "tmc", "tre", "tsp", "use", "veg", "vrr", "wd1", "wkt",
    "wpt", "wtc",
};

// Ten to a line: the line of code 2000 + 10 k starts with entry 10 k.
const std::array<std::string_view, DncFeatureCount> DncFeatureCodes = {
    "AA010", "AA012", "AA040", "AA050", "AA052", "AB000", "AB010", "AC000", "AC020", "AC030",
    "AC040", "AD010", "AD020", "AD030", "AF010", "AF020", "AF030", "AF040", "AF070", "AH010",
    "AH050", "AH060", "AI020", "AI030", "AJ030", "AJ050", "AK020", "AK030", "AK040", "AK060",
    "AK070", "AK080", "AK090", "AK100", "AK110", "AK120", "AK130", "AK150", "AK160", "AK170",
    "AK180", "AL005", "AL015", "AL018", "AL020", "AL025", "AL030", "AL045", "AL050", "AL060",
    "AL070", "AL073", "AL075", "AL100", "AL105", "AL120", "AL130", "AL135", "AL140", "AL155",
    "AL170", "AL195", "AL200", "AL210", "AL240", "AL250", "AL260", "AM010", "AM020", "AM030",
    "AM040", "AM060", "AM070", "AM080", "AN010", "AN050", "AN060", "AN075", "AP010", "AP020",
    "AP030", "AP040", "AP050", "AQ010", "AQ020", "AQ040", "AQ045", "AQ058", "AQ060", "AQ064",
    "AQ065", "AQ070", "AQ080", "AQ090", "AQ110", "AQ111", "AQ113", "AQ116", "AQ118", "AQ120",
    "AQ125", "AQ130", "AQ135", "AQ140", "AQ150", "AT005", "AT010", "AT020", "AT030", "AT040",
    "AT045", "AT050", "AT060", "AT070", "AT080", "BA010", "BA020", "BA030", "BA040", "BA050",
    "BA060", "BB010", "BB020", "BB030", "BB040", "BB050", "BB080", "BB090", "BB100", "BB105",
    "BB110", "BB115", "BB140", "BB150", "BB160", "BB170", "BB180", "BB190", "BB220", "BB230",
    "BB240", "BC010", "BC020", "BC040", "BC050", "BC055", "BC060", "BC070", "BC080", "BC100",
    "BD000", "BD005", "BD010", "BD020", "BD030", "BD040", "BD050", "BD060", "BD080", "BD100",
    "BD110", "BD120", "BD130", "BD140", "BD180", "BE010", "BE015", "BE019", "BE020", "BE030",
    "BE040", "BF010", "BF012", "BG010", "BG020", "BG030", "BG040", "BH000", "BH010", "BH015",
    "BH020", "BH030", "BH040", "BH050", "BH060", "BH070", "BH075", "BH077", "BH080", "BH090",
    "BH095", "BH100", "BH110", "BH120", "BH130", "BH135", "BH140", "BH145", "BH150", "BH155",
    "BH160", "BH165", "BH170", "BH180", "BH190", "BH200", "BH210", "BI010", "BI020", "BI030",
    "BI040", "BI050", "BJ020", "BJ030", "BJ040", "BJ060", "BJ065", "BJ070", "BJ080", "BJ100",
    "BJ110", "CA010", "CA030", "CA035", "DA005", "DA010", "DA020", "DB010", "DB030", "DB060",
    "DB070", "DB080", "DB090", "DB100", "DB110", "DB115", "DB145", "DB150", "DB160", "DB170",
    "DB180", "DB190", "DB200", "EA010", "EA020", "EA030", "EA040", "EA050", "EA055", "EB010",
    "EB020", "EC010", "EC020", "EC030", "EC040", "EE000", "FA000", "FA001", "FA015", "FA020",
    "FA030", "FA040", "FA050", "FA060", "FA070", "FA090", "FA110", "FA170", "FC021", "FC031",
    "FC036", "FC041", "FC100", "FC101", "FC102", "FC130", "FC165", "FC170", "FC177", "FC178",
    "FC179", "FC180", "GA005", "GA015", "GA020", "GA035", "GA055", "GB005", "GB010", "GB015",
    "GB030", "GB035", "GB045", "GB050", "GB055", "GB065", "GB070", "GB075", "SA010", "SA020",
    "SA030", "SA040", "SA050", "SA060", "SU001", "ZB020", "ZB030", "ZB035", "ZC040", "ZD003",
    "ZD012", "ZD020", "ZD030", "ZD040",
};

// The range is checked on the signed code before the cast to an index, so a negative code cannot
// become a huge position. 70000 gives "acc", 70073 gives "wtc" and 70074 gives the empty string,
// which the loop in EnterDncCodesIntoCatalog takes as its end mark.
std::string DncAttributeName(int32_t code) {
  if (code < DncAttributeCodeFirst || code >= DncAttributeCodeFirst + static_cast<int32_t>(DncAttributeCount)) return {};
  return std::string(DncAttributeNames[static_cast<std::size_t>(code - DncAttributeCodeFirst)]);
}

// Same scheme from 2000: code 2010 is position 10, "AC040". The empty result past the last code
// ends the feature loop of EnterDncCodesIntoCatalog, so no entry of the table may be empty.
std::string DncFeatureCode(int32_t code) {
  if (code < DncFeatureCodeFirst || code >= DncFeatureCodeFirst + static_cast<int32_t>(DncFeatureCount)) return {};
  return std::string(DncFeatureCodes[static_cast<std::size_t>(code - DncFeatureCodeFirst)]);
}

// A linear search whose position is added to the first code: "atn" at position 1 gives 70001.
// Codes are positive, so -1 cannot be mistaken for one.
int32_t DncAttributeCodeFromName(std::string_view name) {
  const auto it = std::find(DncAttributeNames.begin(), DncAttributeNames.end(), name);
  return it == DncAttributeNames.end() ? -1 : DncAttributeCodeFirst + static_cast<int32_t>(it - DncAttributeNames.begin());
}

// Searches from the front, so a text entered twice would give the lower code. "AA012" at position
// 1 gives 2001.
int32_t DncFeatureCodeFromText(std::string_view text) {
  const auto it = std::find(DncFeatureCodes.begin(), DncFeatureCodes.end(), text);
  return it == DncFeatureCodes.end() ? -1 : DncFeatureCodeFirst + static_cast<int32_t>(it - DncFeatureCodes.begin());
}

namespace {

// Value numbers are enumeration values; a larger number would make the text list absurdly long.
constexpr uint32_t kLargestValueNumber = 65535;

}  // namespace

// Works as a small state machine: after the header, a category line sets the current attribute,
// and the value lines below it fill that attribute's list until the next category line. Texts go
// straight into the shared catalogue, line by line.
void ReadTextAbbreviations(const std::string& path) {
  const std::vector<std::string> lines = DncText::ReadLines(path);
  S57::CCatalog& catalog = *S57::CCatalog::Instance();
  std::size_t next = 0;
  while (next < lines.size() && lines[next] != ";") ++next;
  if (next == lines.size()) return;  // no header end: the whole file is header
  ++next;
  uint32_t current = 0;
  for (std::size_t n = next; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    // Length alone marks a category line, and it is tested before the line is split. Only the
    // first character is looked at.
    if (line.size() == 2) {
      switch (line[0]) {
        case '1': current = static_cast<uint32_t>(DncAttributeCcc); break;
        case '2': current = static_cast<uint32_t>(DncAttributePsc); break;
        case '3': current = static_cast<uint32_t>(DncAttributeMcc); break;
        default: throw File::ModelError(path, "unknown category code in attribute enumeration file");
      }
      // The attribute becomes enumerated as soon as its category line is read, even if no value
      // line follows.
      catalog.attributes.GetOrInsert(current).valueType = S57::ValueTypeEnumerated;
      continue;
    }
    const std::vector<std::string> fields = DncText::Split(line, "|", false);
    // This leaves the function instead of skipping the line, so category blocks that follow a
    // blank line are not read.
    if (fields.size() < 2) return;
    uint32_t number = 0;
    // The empty test comes first because front() needs a character. The minus sign is refused here
    // since the target is unsigned and a negative text must not wrap to a large number. n counts
    // from 0 over all lines, header included, so n + 1 is the line number in the file.
    if (fields[0].empty() || fields[0].front() == '-' || !DncText::WholeInteger(fields[0], number))
      throw DncConversionError(path, "value number \"" + fields[0] + "\" on line " + std::to_string(n + 1));
    // The number sets the size of the list below, so it is bounded before the resize.
    if (number > kLargestValueNumber)
      throw File::ModelError(path, "value number " + fields[0] + " out of range in attribute enumeration file");
    // Value 0 has no place in the list; number - 1 would wrap round to the largest unsigned value.
    if (number == 0) continue;
    auto& texts = catalog.attributes.GetOrInsert(current).enumerations;
    // Value n sits at index n - 1, and the list only grows. With an empty list, "3|x" makes three
    // entries and fills index 2, leaving 0 and 1 empty; a later "1|y" fills index 0 without a
    // resize. A number given twice keeps the later text.
    if (texts.size() < number) texts.resize(number);
    texts[number - 1] = fields[1];
  }
}

// Neither loop has an upper bound of its own: each runs until the name lookup returns an empty
// string, at 2314 and at 70074. Running it again writes the same values.
void EnterDncCodesIntoCatalog() {
  S57::CCatalog& catalog = *S57::CCatalog::Instance();
  for (int32_t code = DncFeatureCodeFirst;; ++code) {
    const std::string text = DncFeatureCode(code);
    if (text.empty()) break;
    auto& desc = catalog.features.GetOrInsert(static_cast<uint32_t>(code));
    desc.acronym = text;
    desc.headerText = "DNC";
  }
  for (int32_t code = DncAttributeCodeFirst;; ++code) {
    const std::string name = DncAttributeName(code);
    if (name.empty()) break;
    // Only the acronym and header text are set, so a value type and value texts already entered by
    // ReadTextAbbreviations stay.
    auto& desc = catalog.attributes.GetOrInsert(static_cast<uint32_t>(code));
    desc.acronym = name;
    desc.headerText = "DNC";
  }
}

}  // namespace Vyk
