#pragma once
// The process-wide S-57 catalogue: object classes, attributes and producing agencies by code.
// The chart kernel's set-up fills it once (attribute catalogue first: the object catalogue names
// its attributes by acronym) and everything else reads it: the S-57 readers convert attribute
// texts by its value types, the container code maps codes, the presentation looks up acronyms
// and enumeration texts. No lock: it is filled and read on the user-interface thread.
//
// Sources:
// - the kernel's own dictionary files "atrcatv4.dic", "objcatv4.dic" and "agencode.dic"
//   (ReadAttributeCatalog, ReadObjectCatalog, ReadAgencyFile; the record layouts are told at
//   the top of CatalogReaders.cpp);
// - the Inland ENC feature catalogue "IENC_FC_23.xml" (ReadInlandCatalog, InlandCatalog.cpp);
// - the CSV form of the public S-57 catalogue that gdal-data ships (ReadGdalCatalogs), which
//   the set-up reads when the dictionary files are missing.
//
// Readers add to the tables and update entries of the same code; they remove nothing. A
// structural fault raises a Vyk::File exception naming the file; what was read before stays.

#include <cstdint>
#include <istream>
#include <set>
#include <string>
#include <vector>

#include "SafeMapArray.h"

namespace Vyk::S57 {

// Value types of an attribute: 0 in an empty descriptor.
enum AttributeValueType : int32_t {
  ValueTypeNone = 0,
  ValueTypeEnumerated = 1,  // E
  ValueTypeList = 2,        // L
  ValueTypeFloat = 3,       // F
  ValueTypeInteger = 4,     // I
  ValueTypeCoded = 5,       // A
  ValueTypeFreeText = 6,    // S
};

struct FeatureDesc {
  std::string acronym;
  std::string headerText;  // fourth field of the record's first line
  std::string name;
  std::string definition;
  std::string remark;
  // Further texts of the dictionary record, stored as they stand (lines 7, 8 and 12).
  std::string text7;
  std::string text8;
  std::string text12;
  bool point = false;
  bool line = false;
  bool area = false;
  bool geo = false;  // class letter "G"
  std::set<uint32_t> mandatory;
  std::set<uint32_t> optional;
  std::set<uint32_t> conditional;
};

struct AttributeDesc {
  std::string acronym;
  std::string headerText;
  int32_t valueType = ValueTypeNone;
  std::string name;
  std::string text1;  // further dictionary texts, stored as they stand
  std::string remark;
  std::string text2;
  std::string text3;
  std::string text4;
  std::string definition;
  // Entry N - 1 holds the text of enumeration value N.
  std::vector<std::string> enumerations;
};

struct AgencyDesc {
  std::string name;
  std::string token;  // producer token
};

class CCatalog {
 public:
  using AttributeTable = CSafeMapArray<uint32_t, AttributeDesc>;
  using FeatureTable = CSafeMapArray<uint32_t, FeatureDesc>;
  using AgencyTable = CSafeMapArray<uint32_t, AgencyDesc>;

  // The one catalogue, created empty on first use. Both accessors return the same object.
  static CCatalog* Instance();
  static CCatalog* InstanceForSetup() { return Instance(); }
  // For tests: the next Instance starts empty.
  static void ResetInstance();

  // Linear search in code order, exact and case-sensitive; end() when absent.
  AttributeTable::iterator FindAttributeByAcronym(const std::string& acronym);
  AttributeTable::const_iterator FindAttributeByAcronym(const std::string& acronym) const;
  AttributeTable::const_iterator FindAttribute(const std::string& acronym) const {
    return FindAttributeByAcronym(acronym);
  }
  // The code of that attribute, 0 when there is none.
  uint32_t AttributeCodeOf(const std::string& acronym) const;
  FeatureTable::iterator FindFeatureByAcronym(const std::string& acronym);
  FeatureTable::const_iterator FindFeatureByAcronym(const std::string& acronym) const;
  FeatureTable::const_iterator FindObjectClass(const std::string& acronym) const {
    return FindFeatureByAcronym(acronym);
  }

  // The dictionary files. Each posts "reading" (kind 1) with the path first. A catalogue file
  // that cannot be opened posts kind 3 and raises Vyk::File::OpenReadError; an agency file that
  // cannot be opened posts "READ_ERROR_AGENCY_FILE" (kind 2) and returns, tables unchanged.
  void ReadObjectCatalog(const std::string& path);
  void ReadAttributeCatalog(const std::string& path);
  void ReadAgencyFile(const std::string& path);
  // The Inland ENC feature catalogue (XML): its attributes update the attribute descriptors in
  // place; each of its features replaces the descriptor of that code.
  void ReadInlandCatalog(const std::string& path);
  // The same from an open stream; name stands for the file in errors.
  void ReadInlandCatalog(std::istream& input, const std::string& name);

  // The four CSV files of gdal-data in folder: s57attributes.csv, s57expectedinput.csv,
  // s57objectclasses.csv and s57agencies.csv (the last is optional).
  void ReadGdalCatalogs(const std::string& folder);
  // gdal-data's folder: $GDAL_DATA when set, else /usr/share/gdal.
  static std::string GdalDataFolder();
  // The set-up's choice: the dictionary files of folder (names matched case-insensitively
  // when not found as spelt) when both catalogue files are there, else gdal-data's CSV files.
  void ReadStandardCatalogs(const std::string& folder);

  AttributeTable attributes;
  FeatureTable features;
  AgencyTable agencies;
};

}  // namespace Vyk::S57
