#pragma once
// The exchange with the terrain set's two file kinds, terrain matrices (".mtr") and triangle
// files (".dpv"), through IMoxsLib.so loaded at run time (CMoxsLibLoader) and its two
// interfaces: the matrix writer of the gridded-points export, the matrix and triangle imports
// (soundings on a pseudo survey line each) and the triangle export from the point buffer.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DynamicLibrary.h"
#include "GridCommandSupport.h"
#include "GridXWriter.h"
#include "IMoxsInterfaces.h"

namespace Vyk {
class CMelvoPointBuffer;
}

namespace Vyk::Melvo::Imports {

// The binding of IMoxsLib: the library from the folder in the machine registry's value
// "Location" of "SOFTWARE\Mox\Korvane", else from the program's folder; then its two
// factories by name. One per command; the library is unloaded when the object ends.
class CMoxsLibLoader {
 public:
  static constexpr const char* kRegistryKey = "SOFTWARE\\Mox\\Korvane";
  static constexpr const char* kRegistryValue = "Location";
  static constexpr const char* kLibraryName = "IMoxsLib.dll";

  CMoxsLibLoader();
  CMoxsLibLoader(const CMoxsLibLoader&) = delete;
  CMoxsLibLoader& operator=(const CMoxsLibLoader&) = delete;

  bool IsLoaded() const { return m_module.IsLoaded(); }
  IMoxsDtmFactory createGrid = nullptr;
  IMoxsTrianglesFactory createTriangles = nullptr;
  const Vyk::DynLib::CLibrary& Module() const { return m_module; }
  // What went wrong on the way: the folders tried and why, a factory that is missing.
  std::string Error(const char* factory) const;

 private:
  Vyk::DynLib::CLibrary m_module;
  std::string m_error;
};

// What the gridded-points export tells the matrix writer before Open: the lattice-aligned extent
// of the cells it writes, the source level's cell size and the range of the values.
struct sMatrixSource {
  double left = 0, bottom = 0, right = 0, top = 0;
  double cellSize = 1.0;
  double lowest = 0, highest = 0;
};

// Writes the gridded points into a terrain matrix through IMoxsDtm.
class CGridMoxMatrixWriter : public CGridXWriter {
 public:
  CGridMoxMatrixWriter() = default;
  ~CGridMoxMatrixWriter() override;
  void SetSource(const sMatrixSource& source) { m_source = source; }
  bool Open(const std::string& path, const GriddedPointsSettings& settings) override;
  bool Write(double x, double y, double value) override;
  // Releases the grid (its file is written then) and unloads the library; false naming the file
  // when it could not be written.
  bool Close() override;
  const std::string& Error() const override { return m_error; }
  bool WantsSource() const override { return true; }
  void TakeSource(double left, double bottom, double right, double top, double cellSize, double lowest,
                  double highest) override {
    SetSource({left, bottom, right, top, cellSize, lowest, highest});
  }
  // Points the grid did not store (outside it or its height range).
  int64_t Dropped() const { return m_dropped; }
  std::string Notice() const override;
  // The matrix's columns and rows for the source: trunc(width / cell + 1), trunc(|height| / cell + 1).
  static bool MatrixSize(const sMatrixSource& source, int& columns, int& rows);

 private:
  std::string PartPath() const;
  sMatrixSource m_source;
  std::unique_ptr<CMoxsLibLoader> m_loader;
  IMoxsDtm* m_grid = nullptr;
  std::string m_path;
  std::string m_error;
  int64_t m_dropped = 0;
};

// The pseudo survey line of an import: the line file's name is the file's name.
struct sMoxImportKind {
  const char* project;
  const char* device;
  int32_t id;
};
inline constexpr sMoxImportKind kMatrixImport{"<Mox MTR import>", "<Mox MTR import device>", 100001};
inline constexpr sMoxImportKind kTriangleImport{"<Mox DPV import>", "<Mox DPV import device>", 100003};

// Imports every file's points (the set cells of a matrix, or the points of a triangle file; not
// its triangles) as soundings; a file that cannot be read is named in the result and skipped.
sGridCommandResult ImportTerrainMatrices(const GridCommandContext& context, const std::vector<std::string>& paths);
sGridCommandResult ImportTriangleFiles(const GridCommandContext& context, const std::vector<std::string>& paths);

// The triangle export's settings: the dialog's area and edge limit.
struct TriangleExportSettings {
  int area = kAreaEntireSurvey;
  bool automatic = true;
  double maximum = 40.0;
};

// The edge limit: the maximum, or with the automatic setting 5 x the mean edge length but at
// least 5 x the display grid's level-0 cell size (levelZeroCell <= 0: none).
double TriangleEdgeLimit(const TriangleExportSettings& settings, double meanEdge, double levelZeroCell);

// The triangle export: the enabled soundings of the area into the point buffer, triangulated,
// and the triangles whose three plane edges are all shorter than the limit written with every
// point. viewMaxPointCount: the options' ViewMaxPointCount.
sGridCommandResult ExportTriangles(const GridCommandContext& context, Vyk::CMelvoPointBuffer& buffer,
                                   const std::string& path, const TriangleExportSettings& settings,
                                   int32_t viewMaxPointCount);

}  // namespace Vyk::Melvo::Imports
