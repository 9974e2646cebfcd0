#pragma once
// The import of KVD files into the open terrain model.
//
// CZLDImportFromKVD reads one file through a KVD file loader and adds, in this order, one line
// file, then per chosen system the system, its transducers, their pings with one transducer
// position each, and one sounding per footprint. The status-bit pre-filter flags (reject value
// 0x101) or leaves out footprints; with a TPE model each sounding carries its horizontal and
// vertical TPE at 95 % confidence in centimetres, else the footprint's quality as a float. The
// importer keeps the extents of the soundings it handed to the model.
//
// The loader stands between the importer and the file: it reads the whole file into a KVD data
// model, or gives false with a reason.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "IProgress.h"
#include "KVD.h"
#include "ZLDImport.h"

namespace VYK::ZLD2 {

class IKvdFileLoader {
 public:
  virtual ~IKvdFileLoader() = default;
  // Reads the whole file at path into the empty model. False with reason set when it cannot be
  // read.
  virtual bool Load(const std::string& path, Vyk::KVD2::CKVD& model, std::string& reason) = 0;
};

// The loader of the plug-in: reads a KVD file of either generation.
IKvdFileLoader& DefaultKvdFileLoader();

// The attribute halves of a TPE model: a scaled TPE in metres as a count of centimetres,
// truncated toward zero and saturated into the 16-bit range (the -999 marker of a negative
// variance lands on -32768 after scaling instead of wrapping).
int16_t TpeCentimetres(double metres);

class CZLDImportFromKVD : public CZLDImport {
 public:
  // Results of Import.
  static constexpr int32_t kRead = 0;
  static constexpr int32_t kUnreadable = 103;
  // The terrain model refused a line file, system, transducer or ping: the file stopped there.
  static constexpr int32_t kModelRefused = 104;

  // loader null: the plug-in's own.
  explicit CZLDImportFromKVD(CZLD* model, IKvdFileLoader* loader = nullptr);

  // Import with selection {-1}, the given Z factor and pre-filter, mask 0x40000, skip on.
  int32_t ImportFile(IZLDTransform& transform, IProgress& progress, double zFactor, bool preFilter) override;
  int32_t Import(const std::vector<int32_t>& selection, const SKvdImportOptions& options, IZLDTransform& transform,
                 IProgress& progress) override;

  void ResetExtents();
  // minX, maxY, maxX, minY; true once a sounding was handed to the model.
  bool GetExtents(double* minX, double* maxY, double* maxX, double* minY) const;
  // Why the last Import gave 103 or 104; empty after 0.
  const std::string& GetLastError() const { return m_lastError; }

 private:
  int32_t ImportData(const Vyk::KVD2::CKVD& kvd, const std::vector<int32_t>& selection,
                     const SKvdImportOptions& options, IZLDTransform& transform, IProgress& progress);
  void Widen(double x, double y);

  IKvdFileLoader* m_loader;
  double m_maxY = 0, m_minX = 0, m_maxX = 0, m_minY = 0;
  bool m_hasExtents = false;
  std::string m_lastError;
};

}  // namespace VYK::ZLD2
