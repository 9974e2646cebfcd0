#pragma once
// The grids a SHIFTS.DAT entry attaches to a datum shift or to an ellipsoid record, as the
// shifts see them through ShiftGridInterfaces.h:
//   NadConGrid   a NADCON pair ("<name>.las" latitude and "<name>.los" longitude shifts,
//                arc-seconds) in <data>/NadCon
//   BinGridPair  two ".bin" grids of planar shifts (metres) in <data>/Shift (OSTN-type shifts)
//   NTv2Holder   an NTv2 grid ("<name>.gsb" in <data>/Shift) through the geo2 grid operation
// and the time-dependent update of Helmert parameters.
//
// NADCON file (.las and .los alike), records of (nc + 1) x 4 bytes:
//   offset  size  content
//   0       56    identifier
//   56      8     program name
//   64      4     nc (int32)       68  4  nr (int32)      72  4  nz (int32)
//   76      4     x min (float32, degrees, longitude positive east)
//   80      4     dx                84  4  y min            88  4  dy       92  4  angle
//   then nr rows from the south, each a 4-byte word and nc float32 shifts (arc-seconds; the
//   longitude shift positive west), the first row at (nc + 1) x 4.
//
// ".bin" grid: six float32 (x min, x max, dx, y min, y max, dy; dx, dy > 0), then float32
// values from byte 24: by default columns from east to west, each from south to north; for
// shift type 6 rows from north to south, each from west to east.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "ShiftGridInterfaces.h"

namespace Vyk::geo2 {
class shift_ntv2;
class grid_position_operation;
}  // namespace Vyk::geo2

// The grid path rule: the folder (below <data>) is put in front unless the name already holds
// the folder's name, the extension appended unless the name already holds it; both tests
// ignore case and look for the text anywhere in the name.
std::string ShiftGridPath(const std::string& name, const std::string& folder, const std::string& extension);

class NadConGrid : public IGeographicShiftGrid {
 public:
  // Reads "<name>.las" and "<name>.los" (the path rule, folder "NadCon"); state is the shift
  // type that attaches the grid, or -1 when the files cannot be read or their headers differ.
  NadConGrid(const std::string& name, int type);
  NadConGrid(const NadConGrid&) = default;

  int State() const override { return m_state; }
  bool Forward(double& lat, double& lon) const override;
  bool Inverse(double& lat, double& lon) const override;
  std::string FileName() const override { return m_latFile; }
  std::unique_ptr<IGeographicShiftGrid> Clone() const override { return std::make_unique<NadConGrid>(*this); }
  // Why the grid is unusable (empty when usable).
  const std::string& Error() const { return m_error; }

  struct sHeader {
    std::string identifier, program;
    int32_t nc = 0, nr = 0, nz = 0;
    float xMin = 0, dx = 0, yMin = 0, dy = 0, angle = 0;
  };
  const sHeader& Header() const { return m_header; }

 private:
  bool Read(const std::string& path, sHeader& header, std::vector<float>& values);
  // Forward in degrees; false when outside.
  bool ForwardDegrees(double& latDeg, double& lonDeg) const;

  int m_state = -1;
  std::string m_latFile, m_lonFile, m_error;
  sHeader m_header;
  double m_xMax = 0, m_yMax = 0;
  std::vector<float> m_lat, m_lon;  // nr rows of nc
};

class BinGridPair : public IPlanarShiftGrid {
 public:
  static constexpr int kMaxInverseRounds = 50;
  static constexpr float kNull = -999.0f;

  // Reads the two grids (the path rule, folder "Shift", extension ".bin"); type 6 selects the
  // row order. State: the type, or -1 when a file cannot be read or the headers differ.
  BinGridPair(const std::string& xFile, const std::string& yFile, int type);
  BinGridPair(const BinGridPair&) = default;

  int State() const override { return m_state; }
  bool Forward(double& x, double& y) const override;
  // Fixed-point iteration until both residuals are within 0.001; at most kMaxInverseRounds
  // rounds, then false with the point unchanged.
  bool Inverse(double& x, double& y) const override;
  std::string FileName() const override { return m_xFile; }
  std::unique_ptr<IPlanarShiftGrid> Clone() const override { return std::make_unique<BinGridPair>(*this); }
  const std::string& Error() const { return m_error; }

 private:
  bool Read(const std::string& path, std::array<float, 6>& header, std::vector<float>& values);
  float Node(const std::vector<float>& values, int c, int r) const;
  bool Shift(double x, double y, double& dx, double& dy) const;

  int m_state = -1;
  int m_type = 0;
  std::string m_xFile, m_yFile, m_error;
  std::array<float, 6> m_header{};
  int m_nx = 0, m_ny = 0;
  std::vector<float> m_x, m_y;
};

class NTv2Holder : public INTv2Grid {
 public:
  // The grid "<name>.gsb" (the path rule, folder "Shift") through a geo2 NTv2 shift; type 12
  // when its operation could be made, else -1.
  explicit NTv2Holder(const std::string& name);
  NTv2Holder(const NTv2Holder& other);
  ~NTv2Holder() override;

  int Type() const override { return m_type; }
  // Radians in and out; false (point unchanged) outside the grid or when unusable.
  bool Forward(double& lat, double& lon) const override;
  // The iterated inverse of the grid operation.
  bool Inverse(double& lat, double& lon) const override;
  bool SourceEllipsoidIs(const std::string& name, double a, double b) const override;
  bool TargetEllipsoidIs(const std::string& name, double a, double b) const override;
  std::string FileName() const override { return m_file; }
  std::unique_ptr<INTv2Grid> Clone() const override { return std::make_unique<NTv2Holder>(*this); }
  const std::string& Error() const { return m_error; }

 private:
  bool Run(double& lat, double& lon, bool forward) const;

  int m_type = -1;
  std::string m_file, m_error;
  std::unique_ptr<Vyk::geo2::grid_position_operation> m_operation;
};

// Time-dependent Helmert parameters: with epoch mode 1 or 2 each of the seven parameters
// becomes parameter + (target - reference) x rate, the target epoch being the first epoch
// (mode 1) or the second (mode 2; the first when the second is not above 1900). 0 when updated;
// 3 (parameters unchanged) when the reference epoch is before 1900, no target epoch is above
// 1900 or the two are equal. Other modes return the mode unchanged.
int UpdateParametersToEpoch(std::array<double, 7>& parameters, const std::array<double, 7>& rates, int mode,
                            double referenceEpoch, double epoch1, double epoch2);
