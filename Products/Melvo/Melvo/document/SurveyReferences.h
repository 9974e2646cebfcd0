#pragma once
// The files and notes a survey refers to, kept as tagged strings in its terrain model's string
// store: the geodetic database, an auxiliary file, annotations, GeoTIFF images, Terramodel and
// WDX overlays, the last user and the reference level. Strings with tag 0 and the text "Empty"
// are unused slots.
//
//   tag        list                 stored text
//   0x1000000  geodetic database    the path
//   0x2000000  auxiliary file       the path
//   0x3000000  annotations          "A %lf %lf %04d %s" or "V %08d %04d %s"
//   0x4000000  GeoTIFF images       "%03d %03d %03d %03d %s" (value bytes, lowest first; path)
//   0x5000000  Pro overlays         the path
//   0x6000000  Wdx overlays         the path
//   0x7000000  last user            computer name, " - ", user name
//   0x8000000  reference level      "%lf"

#include <cstdint>
#include <string>
#include <vector>

namespace VYK::ZLD2 {
class CZLD;
}

// One annotation: 'A' at a position, 'V' attached to a validation item, 'X' any other stored
// text (kept as read).
struct sAnnotation {
  int32_t kind = 'A';
  int32_t number = -1;
  double x = 0.0, y = 0.0;
  int32_t symbol = 0;
  std::string text;
};

struct sGeoTiffReference {
  uint32_t value = 0;
  std::string path;
};

class CSurveyReferences {
 public:
  enum Tag : int32_t {
    kTagDatabase = 0x1000000,
    kTagAuxiliary = 0x2000000,
    kTagAnnotation = 0x3000000,
    kTagGeoTiff = 0x4000000,
    kTagPro = 0x5000000,
    kTagWdx = 0x6000000,
    kTagLastUser = 0x7000000,
    kTagReferenceLevel = 0x8000000,
  };

  CSurveyReferences() { Clear(); }

  void Clear();
  // Reads every tagged string of the model. False when a string could not be read or an entry
  // was malformed (that entry is skipped; the rest are read).
  bool Load(VYK::ZLD2::CZLD& model);
  // Writes the lists back into the model's string store, reusing slots; surplus slots become
  // tag 0 "Empty". False when the model is not open or a write failed.
  bool Store(VYK::ZLD2::CZLD& model) const;

  // The auxiliary, database, GeoTIFF, Pro and Wdx files, non-empty names only.
  std::vector<std::string> CollectFileNames() const;

  double GetGeodeticValue() const { return m_referenceLevel; }
  void SetGeodeticValue(double value) { m_referenceLevel = value; }

  // Annotations.
  void AddGridAnnotation(double x, double y, int32_t symbol, const std::string& text);
  void AddValidationAnnotation(int32_t symbol, int32_t number, const std::string& text);
  int FindAnnotation(int32_t number) const;
  bool RemoveAnnotation(int32_t number);
  bool RemoveAnnotationAt(int index);
  void RemoveValidationAnnotations();

  // The stored text of an annotation.
  static std::string FormatAnnotation(const sAnnotation& annotation);
  // Parses a stored annotation text; false for a malformed one.
  static bool ParseAnnotation(const std::string& text, sAnnotation& out);

  std::vector<std::string> database;
  std::vector<std::string> auxiliary;
  std::vector<sAnnotation> annotations;
  std::vector<sGeoTiffReference> geoTiffs;
  std::vector<std::string> proFiles;
  std::vector<std::string> wdxFiles;
  std::vector<std::string> lastUser;

 private:
  double m_referenceLevel = 0.0;
};
