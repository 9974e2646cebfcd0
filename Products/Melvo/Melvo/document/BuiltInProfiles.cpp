/*
 * Turns a fixed table of names, ids and filter recipes into the bytes of profile files. The name
 * list and the byte map are each built from that table on first use and then kept for the life of
 * the process, so the returned references and pointers stay valid. A new profile needs just one
 * more row, and its place in the table is its place in the list.
 */
#include "BuiltInProfiles.h"

#include <map>

#include "CleaningProfile.h"
#include "FilterFactory.h"

namespace Vyk::Melvo::Filters {

namespace {

struct sDefinition {
  sBuiltInProfile profile;
  const char* description;
  // A function rather than a ready list, so the filter ids are looked up when the bytes are first
  // asked for and not while static data is being initialised.
  std::vector<FilterEntry> (*entries)();
};

const GUID& Id(FilterKind kind) { return FilterClasses()[kind].id; }

// A surface-spline entry of one survey order, ROV depth 0.0.
std::vector<FilterEntry> Spline(int32_t order) {
  return {{Id(kFilterSurfaceSpline), {ParameterValue::Integer(0x1000, kParamChoice, order), ParameterValue::Double(0x1001, 0.0)}}};
}

// One online-flag entry per option.
std::vector<FilterEntry> OnlineFlags(std::initializer_list<int32_t> options) {
  // The entries keep the order of the options: {0, 2, 5} gives three entries of the same filter,
  // with options 0, 2 and 5.
  std::vector<FilterEntry> entries;
  for (int32_t option : options)
    entries.push_back({Id(kFilterOnlineFlags), {ParameterValue::Integer(0xFFFF, kParamChoice, option)}});
  return entries;
}

// The resource ids must stay distinct, because the byte map keeps the first row of an id and drops
// later ones without notice.
const sDefinition kDefinitions[] = {
    {{"All Raw", 254},
     "Return to raw soundings",
     [] {
       return std::vector<FilterEntry>{{Id(kFilterRawValue),
                                        {ParameterValue::Integer(0xFFFD, kParamChoice, 1),
                                         ParameterValue::Integer(0xFFFE, kParamChoice, 0x11)}}};
     }},
    {{"Extremely High Detail Survey (0-10m)", 255},
     "Cleaning for extremely high detail surveys in shallow water depths of 0 to 10 meters",
     [] { return Spline(0); }},
    {{"SMA Exclusive Order (0 - 20m)", 256},
     "Cleaning for IHO S44 Exclusive Order Surveys for fairway areas with water depths of 0 to 20 meters",
     [] { return Spline(1); }},
    {{"IHO S44 First Order (20 - 50m)", 257},
     "Cleaning for IHO S44 First Order Surveys for fairway areas with water depths of 20 to 50 meters",
     [] { return Spline(2); }},
    {{"IHO S44 Second Order (50 - 100m)", 258},
     "Cleaning for IHO S44 Second Order Surveys for fairway areas with water depths of 50 to 100 meters",
     [] { return Spline(3); }},
    {{"IHO S44 Special Order (0 - 20m)", 259},
     "Cleaning for IHO S44 Special Order Surveys for fairway areas with water depths of 0 to 20 meters",
     [] { return Spline(4); }},
    {{"NL NORM A Survey (0 - 10m)", 297},
     "Cleaning for high detail surveys in harbours, approaches with minimal keel clearance and inspection of "
     "underwater constructions.",
     [] { return Spline(5); }},
    {{"NL NORM B Survey (0 - 20m)", 298},
     "Cleaning for high detail surveys in all areas not covered by NL NORM A.",
     [] { return Spline(6); }},
    {{"On-line Flags for EM3000 Series", 260},
     "Cleaning for On-line Flags Simrad EM3xxx Sounders",
     [] { return OnlineFlags({0, 2, 5}); }},
    {{"On-line Flags for Reson 8000 Series", 253},
     "Cleaning for On-line Flags Reson 8xxx Sounders",
     [] { return OnlineFlags({0, 2, 6, 7, 5}); }},
};

}  // namespace

const std::vector<sBuiltInProfile>& BuiltInProfiles() {
  static const std::vector<sBuiltInProfile> list = [] {
    std::vector<sBuiltInProfile> l;
    for (const sDefinition& d : kDefinitions) l.push_back(d.profile);
    return l;
  }();
  return list;
}

const std::vector<uint8_t>* BuiltInProfileBytes(int resourceId) {
  // Laid out once through the profile writer, as the file each built-in stands for.
  static const std::map<int, std::vector<uint8_t>> bytes = [] {
    std::map<int, std::vector<uint8_t>> m;
    for (const sDefinition& d : kDefinitions) {
      CleaningProfile profile;
      // For id 257 this is Spline(2): one surface-spline entry with parameter 0x1000 set to 2 and
      // 0x1001 set to 0.0.
      profile.entries = d.entries();
      profile.description = d.description;
      m.emplace(d.profile.resourceId, profile.ToBytes());
    }
    return m;
  }();
  const auto it = bytes.find(resourceId);
  return it == bytes.end() ? nullptr : &it->second;
}

}  // namespace Vyk::Melvo::Filters
