#pragma once
// CGeoidModel: one geoid or level model made ready for heights.
//
// It takes its catalogue entry (GeoidInfo.h), loads the model's data through one of the data
// classes (GeoidData.h) and answers with the model's value at a point minus a given height;
// every failure is -999. Each model has two files: the data file (GeoidData: the source grid or
// a library) and the model file (GeoidFile: the program's compiled form, a binary grid read on
// demand, or a library). LoadData reads the data file into memory, LoadModelFile opens the
// model file; ExportModelFile writes the model file from loaded data.
//
// Messages (only with the messages flag set) and the data-error question go through the
// user-interface callback; progress through an IProgress (or none).

#include <array>
#include <memory>
#include <string>

#include "GeoidData.h"
#include "GeoidInfo.h"
#include "GeoidLine.h"

class IProgress;

namespace Vyk::Geoid {

class CGeoidModel {
 public:
  CGeoidModel();
  // Resets and runs Setup.
  CGeoidModel(int number, int classSelector, int method, const std::string& fileName, double factor, double offset,
              int load);
  virtual ~CGeoidModel();
  CGeoidModel(const CGeoidModel&) = delete;
  CGeoidModel& operator=(const CGeoidModel&) = delete;

  virtual double GetHeight(double first, double second, double h);
  virtual double GetHeight(const double* point, int count);
  virtual int LoadData(int number, int method, const std::string& fileName, double factor, double offset,
                       IProgress* progress);
  virtual int ExportModelFile(const std::string& fileName, int datum, IProgress* progress);
  virtual int ExportText(IProgress* progress);
  virtual int LoadModelFile(int number, int method, const std::string& fileName, double factor, double offset,
                            int kind);
  virtual void Unload(bool release);
  virtual int LoadLibraryData(IProgress* progress);
  virtual int LoadGridData(IProgress* progress);
  virtual int LoadCoefData(IProgress* progress);
  virtual int LoadLineData(IProgress* progress);
  virtual int WriteGridText(IProgress* progress);
  virtual int WriteLibrarySurfer(const std::string& fileName, int datum, IProgress* progress);
  virtual int WriteGridBinary(const std::string& fileName, const std::vector<float>& values);
  virtual int WriteGridModelFile(const std::array<double, 6>* clip, int datum, IProgress* progress);
  virtual int WriteCoefModelFile(IProgress* progress);
  virtual int WriteLineModelFile(const std::string& fileName, int datum, IProgress* progress);
  virtual int OpenLibraryModelFile(int kind);
  virtual int OpenGridModelFile(int kind);
  virtual int OpenCoefModelFile();
  virtual int OpenLineModelFile(int kind);
  virtual void CloseLibrary();
  virtual void CloseGrid();
  virtual void CloseCoef();
  virtual void CloseLine();

  // Releases the data and looks the model up again: number (a packed value of 1999 or more is
  // unpacked by the class selector: 0 geoid, 1 level), method (-1: the catalogue's), factor
  // (0: factor and offset from the catalogue), load at once. Result IsReady().
  int Setup(int number, int classSelector, int method, const std::string& fileName, double factor, double offset,
            int load);
  void Reset();
  void ReleaseData();
  bool IsReady() const;
  bool NeedsGridCoordinates() const;
  const std::string& GetFileName() const { return m_fileName; }
  bool IsOnGlobalDatum() const;
  bool IsOnGrs80Datum() const;

  void SetMessages(bool on) { m_messages = on ? 1 : 0; }
  int Number() const { return m_number; }
  int ModelClass() const { return m_class; }
  int Method() const { return m_method; }
  double Factor() const { return m_factor; }
  double Offset() const { return m_offset; }
  double LastHeight() const { return m_lastHeight; }
  const CGeoidInfo& Info() const { return m_info; }
  const CGeoidGrid* Grid() const { return m_grid.get(); }
  const CGeoidDLL* Library() const { return m_library.get(); }
  CGeoidLine* LineData() const { return m_line.get(); }
  // Where OSTN02's shift grids go when its data are loaded (empty: <data>/Shift).
  void SetShiftFolder(std::string folder) { m_shiftFolder = std::move(folder); }

 protected:
  // The limit check of one coordinate against (minimum, maximum, spacing): snaps within a
  // tenth of a spacing outside and a hundredth inside; false (with a message) beyond.
  bool CheckLimit(double& v, double minimum, double maximum, double spacing) const;
  double GridHeight(double first, double second, double h);
  double LibraryHeight(double first, double second, double h);
  void Message(const std::string& text, bool error) const;
  void FileMessage(const char* format, const std::string& path) const;
  int LoadOrOpen(bool modelFile, int number, int method, const std::string& fileName, double factor, double offset,
                 IProgress* progress, int kind);

  int m_messages = 0;
  int m_class = -1;
  int m_number = -1;
  int m_method = -1;
  std::string m_fileName;
  std::unique_ptr<CGeoidDLL> m_library;
  std::unique_ptr<CGeoidGrid> m_grid;
  std::unique_ptr<CGeoidCoef> m_coef;
  std::unique_ptr<CGeoidLine> m_line;
  // Line models: the terrain model's flag and link settings (degrees, length), the outline's
  // side and end distances.
  int m_lineSurfaceFlag = 1;
  double m_lineLinkAngle = 160.0;
  double m_lineLinkLength = 1010.0;
  double m_lineOutlineSide = 10.0;
  double m_lineOutlineEnd = 1.0;
  double m_factor = 1.0;
  double m_offset = 0.0;
  double m_lastHeight = 0.0;
  CGeoidInfo m_info;
  int m_lineBufferLength = 1024;
  std::string m_shiftFolder;
};

// A path shortened for a message: up to and including the first separator, "...", then from
// the last separator on.
std::string ShortenPathForMessage(const std::string& path);

}  // namespace Vyk::Geoid
