#pragma once
// The base of the importers that fill a terrain model from outside files. The import plug-in
// builds these classes from the same sources as the program and derives its importers from
// CZLDImport, so the class layouts and the order of the virtual operations are shared by both.
//
// CZLDIO holds the terrain model an importer writes to (given at construction, not owned) and
// the path of the file to import. CZLDImport adds the two import operations: the whole-file
// import, which every importer provides, and the import with options, which by default runs the
// whole-file import with the options' Z factor and pre-filter switch.

#include <cstdint>
#include <string>
#include <vector>

#include "IProgress.h"

namespace VYK::ZLD2 {

class CZLD;

// The coordinate transform through which an import passes every point before it reaches the
// terrain model. Transform returns nonzero when the point is taken with the three outputs, zero
// when it is dropped. The base copies the input unchanged and takes every point, also values
// that are not finite.
class IZLDTransform {
 public:
  virtual int32_t Transform(double x, double y, double z, double* outX, double* outY, double* outZ);
  virtual ~IZLDTransform() = default;
};

// The options of one import with options.
struct SKvdImportOptions {
  double zFactor = 1.0;            // applied to each Z before the transform
  bool filterOnlineFlags = false;  // apply the status-bit pre-filter
  uint32_t rejectMask = 0;         // status bits that reject a footprint
  bool rejectOutliers = false;
  int32_t outlierThreshold = 0;
  bool skipRejected = false;  // leave rejected footprints out instead of adding them flagged
};

class CZLDIO {
 public:
  explicit CZLDIO(CZLD* model) : m_model(model) {}

  CZLD* GetModel() const { return m_model; }
  // The path of the file to import; empty until set.
  const std::string& GetFileName() const { return m_fileName; }

 protected:
  CZLD* m_model;
  std::string m_fileName;
};

class CZLDImport : public CZLDIO {
 public:
  explicit CZLDImport(CZLD* model) : CZLDIO(model) {}
  CZLDImport(const CZLDImport&) = delete;
  CZLDImport& operator=(const CZLDImport&) = delete;

  void SetFileName(const std::string& path) { m_fileName = path; }

  // The whole-file import: every point of the file through the transform, Z multiplied by
  // zFactor; preFilter switches the importer's pre-filter on. The result is the importer's code
  // (0 for success).
  virtual int32_t ImportFile(IZLDTransform& transform, IProgress& progress, double zFactor, bool preFilter) = 0;
  // The import of the selected systems (a list of system IDs; {-1} selects all) with options.
  // By default: ImportFile with options.zFactor and options.filterOnlineFlags; returns 0
  // whatever that gave.
  virtual int32_t Import(const std::vector<int32_t>& selection, const SKvdImportOptions& options,
                         IZLDTransform& transform, IProgress& progress);

  // Declared after the two operations, so that they keep the first two places among the
  // virtual operations; importers are freed through this base.
  virtual ~CZLDImport() = default;
};

}  // namespace VYK::ZLD2
