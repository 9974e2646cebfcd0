#pragma once
// The file formats of geoid and level model data (all binary files little-endian).
//
// Grid geometry: six extents (minimum, maximum, spacing of the first axis, then the second),
// node counts round((max - min) / spacing) + 1. Extents are rounded after every header read:
// geographic kinds to 1/3600000 degree, grid kinds to 0.001.
//
// Header orders (the order in which a header lists the six values):
//   lldlld eednnd xxdyyd       min1 max1 del1 min2 max2 del2
//   lllldd eenndd xxyydd ife   min1 max1 min2 max2 del1 del2
//   ign                        min2 max2 min1 max1 del2 del1
//
// Scan orders (node values in a file), for axis flag 0 (first axis latitude):
//   0  rows from the largest first-axis value down, second axis ascending within a row
//   1  rows from the smallest first-axis value up
//   2  columns of the second axis ascending, first axis descending within a column
//   3  columns of the second axis ascending, first axis ascending within a column
// For grid coordinates (axis flag 1) the roles of the axes are exchanged, so order 0 again
// starts in the north-west corner: rows of northings from the largest down, each row east.
//
// The model file (the program's binary grid, kinds lldlld 10, eednnd 20, xxdyyd 25):
//   offset  size       content
//   0       4 x 6      min1, max1, del1, min2, max2, del2 (32-bit floats; arc-seconds for kind
//                      10, taken as degrees when a spacing is below 1)
//   24      4 x count  node values, 32-bit floats, scan order 0
//
// Published binary grids read into a grid (and, for ngs, nrcan and dsbb, also as model files
// read on demand):
//   ife    six values in the ife order, each three int32 (deg, min, sec); int32 nodes, order 0
//   ngs    lat min, lon min, dlat, dlon (float64), nlat, nlon, kind (int32, must be 1);
//          float32 nodes from byte 44, order 1
//   nga    Fortran records per row (4-byte length, n float32, 4-byte length), n = 8640;
//          -90..90, 0..360, spacing 360/n; rows north to south; n + 1 nodes per row (wrap)
//   nrcan  80 bytes: south, north, west, east (int32 arc-seconds), dlat, dlon (int16
//          arc-seconds), 2 words, factor F (float64), value size (int16, must be 4), ...,
//          byte order (int16 at 44: 1 little-endian, 0 big-endian values); int32 nodes from
//          byte 80, order 0, metres = value / F
//   dsbb   "DSBB", nx, ny (int16), x lo/hi, y lo/hi, z lo/hi (float64); x is the second axis;
//          float32 nodes from byte 56, rows of constant y from y lo up (order 1)
// Text formats: the ASCII grids (six header numbers, then nodes in order 0), llh/enh (one
// point per line), ausgeoid, ign, OSTN02/OSGM02 (Ordnance Survey; OSTN02 also gives the two
// shift grids OSTN02E.BIN and OSTN02N.BIN in <data>/Shift).
//
// Every count and size of a header is checked against the file before anything is allocated;
// a file that does not hold what its header says is refused with a file exception naming it.

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "GeoidData.h"

class IProgress;

namespace Vyk::Geoid {

class CGeoidInfo;

enum class eHeaderOrder { MinMaxDel, MinMaxMinMaxDelDel, Ign, Own };

// One row of the format table.
struct sGeoidFormat {
  int kind;
  eHeaderOrder order;
  int scanOrder;  // order of the node values in a data file
  int valueType;  // of a binary file's nodes
  bool binary;
};

// The format of a model kind, or null for kinds without a grid format.
const sGeoidFormat* FindGeoidFormat(int kind);
// The display text of a scan order ("[north-west to south-east]  \n" ...).
const char* ScanOrderText(int order);
// The six extents from six header values in a header order.
std::array<double, 6> ExtentsFromHeader(const std::array<double, 6>& values, eHeaderOrder order);
// Rounds the extents: geographic to 1/3600000 degree, grid coordinates to 0.001.
void RoundExtents(std::array<double, 6>& extents, bool geographic);

// What a data-file load needs besides the grid.
struct sGridLoad {
  const CGeoidInfo* entry = nullptr;  // DataUnit, Mask
  IProgress* progress = nullptr;
  // Asked on a bad line of a point file with its last coordinates; false stops the load.
  std::function<bool(double first, double second)> dataError;
  // Where OSTN02's shift grids go (empty: <data>/Shift).
  std::string shiftFolder;
};

// Reads the data file (grid.fileName, kind grid.kind) into the grid's memory: header, extents,
// geometry, then node values, each stored as value x factor + offset (-999 for the mask and
// for magnitudes above 1000000). Throws a Vyk::File exception on a bad or short file; false
// when the user stopped at a data error.
bool LoadGridDataFile(CGeoidGrid& grid, const sGridLoad& load);

// Opens a model file of the kind for reads on demand: the header gives extents, geometry, data
// offset and value type; the node values stay in the file. Kinds other than 10, 13, 17, 19,
// 20 and 25 are opened without a header (no nodes). Throws a Vyk::File exception when the
// header is bad or the file does not hold its nodes.
void OpenGridModel(CGeoidGrid& grid, int kind);

// The header floats of a grid as the model file stores them (arc-seconds for geographic grids).
std::array<float, 6> ModelFileHeader(const std::array<double, 6>& extents, bool geographic);

// Writers, each through a temporary file renamed over the target; a failure throws
// Vyk::File::OpenWriteError (or the reason) and leaves the target as it was.
// The model file of a grid, optionally clipped to extents; returns the bytes written.
int64_t WriteGridModelFile(const CGeoidGrid& grid, const std::string& path, const std::array<double, 6>* clip,
                           IProgress* progress);
// The 24-byte header and the given values.
int64_t WriteGridBinary(const std::string& path, const std::array<float, 6>& header, const std::vector<float>& values);
// A Surfer 6 binary grid: rows of constant first-axis value from the minimum up; z lo/hi 0.
int64_t WriteSurferGrid(const std::string& path, const std::array<double, 6>& extents, int nodesFirst,
                        int nodesSecond, const std::vector<float>& rows);
// The text form: six lines "%012d %18.12lf", then "%012d %12.6lf" per node in storage order.
int WriteGridTextFile(const CGeoidGrid& grid, const std::string& path, IProgress* progress);

// Line-model points.
struct sLinePoint {
  double east = 0, north = 0, height = 0, chainage = 0;
  int code = 0;
};
// The line format of a kind-30 file by its extension ("txt", "dat" 30, "pro" 31, "vyk" 32,
// "geoid" 33, "sz" 34, "csv" 35); -1 for any other extension or none.
int LineKindFromExtension(const std::string& path);
// The points of a line data file of kind 30, 33 or 34 (lines without numbers are skipped);
// kind 32 holds none. Throws Vyk::File::OpenReadError when the file cannot be read.
std::vector<sLinePoint> ReadLinePoints(const std::string& path, int kind);

// Numbers of a text line read one after another from its start; reading stops at the first
// token that is not a number (or overflows). Separators: blanks, tabs, commas and semicolons.
std::vector<double> ParseLineNumbers(std::string_view line);

}  // namespace Vyk::Geoid
