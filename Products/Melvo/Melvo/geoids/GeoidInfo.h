#pragma once
// The catalogue of geoid and level models: the XML file "GEOIDMODELS.xml" in <data>/Geoid.
//
// Each "GeoidModel" or "LevelModel" element describes one vertical model by number: what its
// data are (a library, a grid file, survey lines), how heights are computed from them, scale,
// offset, no-data marker and accuracy. CGeoidInfo is one entry, found by number; CGeoidList and
// CGeoidMap (GeoidCatalogue.h) hold all of them.
//
// Model numbers: 0 and 1 no geoid model, 1000 no level model; geoid models 2..998, level models
// 1001..1998; user-created models 100..199 and 1100..1199 (only these are written by the
// program). A stored value of 2000 or more packs both: geoid number in the low 16 bits, level
// number in the high 16 bits.
//
// The file, with the elements of an entry in the order they are read:
//   <GEOIDMODELS version=".." date="..">
//     <GeoidModel id="2" status="fixed">  (or <LevelModel ...>; status fixed/enabled/disabled)
//       <GeoidName/> <DatumName/> <ShortName/> <CalcOption/> <CalcFunction/> <MinMaxFunction/>
//       <GeoidFile/> <FileOption/> <FileUnit/> <FileType/> <FileDatum/> <GeoidData/>
//       <DataOption/> <DataUnit/> <DataType/> <DataDatum/> <Download/> <Property/> <Reference/>
//       <Mask/> <Factor/> <Offset/> <StDev/>
//     </GeoidModel>
//     <!-- GEOID_LINES = 900 ... -->   user-created geoid models go in front of this marker
//     <!-- LEVEL_LINES = 1900 ... -->  and level models in front of this one
//   </GEOIDMODELS>
// Elements are looked for in that order, each among those following the last one found: an
// element standing before one read earlier is not seen.

#include <array>
#include <string>

class CMarkup;

namespace Vyk::Geoid {

// Status of an entry.
enum : int { StatusFixed = 0, StatusEnabled = 1, StatusDisabled = 2, StatusInvalid = 3 };

// Calculation methods (CalcOption).
enum : int {
  CalcManual = 0,
  CalcLibrary = 1,
  CalcBilinear = 10,
  CalcSpline = 11,
  CalcPotential = 12,
  CalcClenshaw = 13,
  CalcLine = 30,
  CalcProject = 31,
};

// Model kinds (FileOption, DataOption). 0, 1 and 10..19 geographic, 2 and 20..26 grid
// coordinates, 3 and 30..35 line models.
enum : int {
  KindManual = 0,
  KindGeoLibrary = 1,
  KindGridLibrary = 2,
  KindLineLibrary = 3,
  KindLLDLLD = 10,
  KindLLLLDD = 11,
  KindIfe = 12,
  KindNgs = 13,
  KindLLH = 14,
  KindAusGeoid = 15,
  KindNga = 16,
  KindNrcan = 17,
  KindIgn = 18,
  KindSurfer = 19,
  KindEEDNND = 20,
  KindEENNDD = 21,
  KindENH = 22,
  KindOSTN02 = 23,
  KindOSGM02 = 24,
  KindXXDYYD = 25,
  KindXXYYDD = 26,
  KindLineText = 30,
  KindLineProject = 31,
  KindLineArchive = 32,
  KindLineSimrad = 33,
  KindLineSZ = 34,
  KindLineCsv = 35,
};

// Units (FileUnit, DataUnit).
enum : int { UnitDegrees = 0, UnitSeconds = 1, UnitMeters = 2, UnitUnits = 3 };
// Storage (FileType, DataType): the binary and text open modes of the file.
enum : int { StorageBinary = 0x8000, StorageText = 0x4000 };
// Datums (FileDatum, DataDatum): 0 the survey datum.
enum : int { DatumSurvey = 0, DatumWGS84 = -2, DatumGRS80 = -3 };

// Keys and display texts of the enumerations. Reading ignores case; unknown or empty keys give
// the default value of each table.
int StatusFromKey(const std::string& key);
const char* StatusKey(int status);
const char* StatusText(int status);
int CalcOptionFromKey(const std::string& key);
const char* CalcOptionKey(int option);
const char* CalcOptionText(int option);
int KindFromKey(const std::string& key);
const char* KindKey(int kind);
const char* KindText(int kind);
int UnitFromKey(const std::string& key);
const char* UnitKey(int unit);
const char* UnitText(int unit);
int StorageFromKey(const std::string& key);
const char* StorageKey(int storage);
const char* StorageDisplayText(int storage);
int DatumFromKey(const std::string& key);
const char* DatumKey(int datum);
const char* DatumText(int datum);

// Small predicates.
inline bool IsLibraryKind(int kind) { return kind >= 1 && kind <= 3; }
inline bool IsLineMethod(int method) { return method == CalcLine || method == CalcProject; }
inline bool IsProjectKind(int kind) { return kind == KindLineProject; }
inline bool IsGeographicKind(int kind) { return kind == 0 || kind == 1 || (kind >= 10 && kind <= 19); }
inline bool IsGridKind(int kind) { return kind == 2 || (kind >= 20 && kind <= 26); }
inline bool IsLineKind(int kind) { return kind == 3 || (kind >= 30 && kind <= 35); }
inline bool IsStatusUsable(int status) { return status == StatusFixed || status == StatusEnabled; }
inline bool IsStatusUnusable(int status) { return status == StatusDisabled || status == StatusInvalid; }
inline bool IsStatusInvalid(int status) { return status == StatusInvalid; }
// True for WGS84, and for GRS80 only when strict is 0.
inline bool IsGlobalDatum(int datum, int strict) { return datum == DatumWGS84 || (datum == DatumGRS80 && strict == 0); }
// True for GRS80, and for WGS84 only when strict is 0.
inline bool IsGrs80Datum(int datum, int strict) { return datum == DatumGRS80 || (datum == DatumWGS84 && strict == 0); }
inline bool IsGeographicUnit(int unit) { return unit == UnitDegrees || unit == UnitSeconds; }

// Packed model values: the geoid number (a positive value's low 16 bits) and the level number
// (below 1000: 1000; 1000..1999 as stored; 2000 and above the high 16 bits).
int GeoidNumberOf(int modelValue);
int LevelNumberOf(int modelValue);
inline int PackModelNumbers(int geoid, int level) { return static_cast<int>((static_cast<unsigned>(level) << 16) | (static_cast<unsigned>(geoid) & 0xFFFFu)); }

// <data>/Geoid and <data>/Geoid/GEOIDMODELS.xml.
std::string GeoidFolder();
std::string GeoidCataloguePath();
inline constexpr const char* kCatalogueName = "GEOIDMODELS.xml";

// The file-name rule of the catalogue: a value ending in "dll" or "DLL" names a library and is
// kept as written; any other value is a file in the Geoid folder; empty stays empty.
std::string MakeGeoidModelPath(const std::string& value);
// The path of a file below folder as it is on disk: each component of relative that does not
// exist as written is matched ignoring case (the Windows programs that wrote the catalogues
// did not mind case). Components that match nothing stay as written.
std::string ResolvePathCase(const std::string& folder, const std::string& relative);
// True when the value names a library ("...dll", "...DLL").
bool IsLibraryName(const std::string& value);
// The library a catalogue value names, as the program loads it: its file-name part, from the
// program's folder only (a folder written in the catalogue is never used).
std::string LibraryFileNamePart(const std::string& value);
// The file name after the last separator, cut at the last dot when withoutExtension.
std::string GetFileTitleFromPath(const std::string& path, bool withoutExtension);

// Node count along one axis: round((maximum - minimum) / spacing) + 1, half away from zero.
int AxisNodeCount(double minimum, double maximum, double spacing);

class CGeoidInfo {
 public:
  // Resets; a number of 0 or more is stored and looked up. -1 gives an empty entry.
  explicit CGeoidInfo(int number = -1);
  virtual ~CGeoidInfo() = default;
  CGeoidInfo(const CGeoidInfo&) = default;
  CGeoidInfo& operator=(const CGeoidInfo&) = default;

  void Reset();
  // Reset, store the number and look it up; on failure reset again (id becomes 0, so a caller
  // compares id with the number it asked for). True when found.
  bool Lookup(int number);
  // Searches the catalogue for id; fills the fields when found.
  bool FindInCatalogue();
  // Reads the element's children (the markup's main element, already entered).
  void ReadFields(CMarkup& markup);
  // Reads the extents of the model file by FileOption; 1 when read, 0 otherwise.
  int ReadExtents();
  void ComputeNodeCounts();

  // False for a number below 0, 999 or above 1998; a GeoidFile that does not exist (a library
  // that does not resolve in the program's folder) makes the status invalid; then status < 2.
  bool IsUsable();

  // Writers: only numbers 100..199 and 1100..1199. WriteElement adds the element behind the
  // markup's main position; InsertIntoCatalogueText puts the element's text in front of the
  // marker of its kind (0 when the marker is missing or the number is not a user number).
  int WriteElement(CMarkup& markup) const;
  int InsertIntoCatalogueText(std::string& text) const;
  // The element's lines as InsertIntoCatalogueText inserts them.
  std::string CatalogueBlock() const;

  bool IsGeoid() const { return id < 999; }

  int status = 0;
  int id = 0;
  int CalcOption = 0;
  int DataOption = 0, DataUnit = -1, DataType = -1, DataDatum = 0;
  int FileOption = 0, FileUnit = -1, FileType = -1, FileDatum = 0;
  std::string GeoidName, DatumName, ShortName, GeoidData, GeoidFile, CalcFunction, MinMaxFunction, Download,
      Property, Reference;
  double Mask = -999.0, Factor = 1.0, Offset = 0.0, StDev = 0.0;
  // Minimum, maximum, spacing of the first axis, then of the second (degrees for geographic kinds).
  std::array<double, 6> extents{-90, 90, 0, -180, 180, 0};
  int nodesFirst = -999, nodesSecond = -999, nodeCount = -999;
};

// One-entry look-ups.
std::string GetGeoidModelFile(int number);
int GetGeoidModelFileDatum(int number);
double GetModelStDev(int number);
double CombineModelStDev(int geoidNumber, int levelNumber);
double CombineModelStDev(int modelValue);

// Appends a user-created entry to the catalogue: the element goes in front of its marker, the
// file is replaced through a temporary file. 0 on failure, with the reason (naming the file)
// in error when given.
int AddUserModelToCatalogue(const CGeoidInfo& entry, std::string* error = nullptr);

// Text escaped for XML character data and attribute values.
std::string XmlEscape(const std::string& text);

}  // namespace Vyk::Geoid
