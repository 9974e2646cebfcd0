#pragma once
// The two abstract interfaces of IMoxsLib.so, the program's door into the terrain set: a grid
// (IMoxsDtm) and a triangle set (IMoxsTriangles). The program includes this header only; it
// binds the two factories by name at run time and reaches every operation through the virtual
// table, so the order of the operations below is the contract and must never change.
//
// Every operation returns an int and lets no exception out. Objects live inside the library and
// end with their Release, never with a delete by the caller.

class IMoxsDtm {
 public:
  virtual ~IMoxsDtm() = default;
  // A new grid of columns x rows cells whose lower-left corner is (originE, originN); heights
  // zMin to zMax are coded. The file is written at Release; an old file of that name stays as it
  // was until then. 1 on success, 0 when the grid cannot be made (the object keeps what it held).
  virtual int Create(const char* file, double originE, double originN, double rotation, double cellSizeX,
                     double cellSizeY, int columns, int rows, double zMin, double zMax) = 0;
  // Stores height z in the cell under (e, n), replacing what it held. 1 when stored; 0 when
  // there is no grid or the point lies outside the grid or its height range.
  virtual int AddPoint(double e, double n, double z) = 0;
  // Reads a grid file (plain or compressed). 1 on success, 0 when it cannot be read; a missing
  // file is not created.
  virtual int Open(const char* file) = 0;
  // Starts the walk over the set cells again; 1.
  virtual int ResetIterator() = 0;
  // The centre and height of the next set cell (row by row from row 0, each row from column 0);
  // 1, or 0 at the end or without a grid (nothing written then).
  virtual int GetNextPoint(double* e, double* n, double* z) = 0;
  // Writes a created grid (through a temporary file renamed over the target) and ends the object:
  // 0 on success or when there was nothing to write, -1 when the file could not be written (the
  // old file then stays as it was). The pointer is invalid afterwards.
  virtual int Release() = 0;
};

class IMoxsTriangles {
 public:
  virtual ~IMoxsTriangles() = default;
  // An empty set for the plane box spanned by (x1, y1) and (x2, y2), room for the given counts;
  // the z values are not used. 1 on success, 0 when it cannot be made.
  virtual int Create(const char* file, int points, int triangles, double x1, double y1, double z1, double x2,
                     double y2, double z2) = 0;
  // Appends point {E, N, H}; 0 for a null pointer, without a set, or when it cannot be stored.
  virtual int AddPoint(const double* point) = 0;
  // Adds the triangle of nine doubles (three corners, each E, N, H); 1 when added.
  virtual int AddTriangle(const double* corners) = 0;
  // Adds the triangle of three point indices (0-based, in the order the points were added). An
  // index outside the points or a corner that is not finite adds nothing. Always 0.
  virtual int AddTriangleByIndex(const int* indices) = 0;
  // Writes the set to the file named at Create (temporary file renamed over it); 1 on success.
  virtual int Save() = 0;
  // Reads a triangle file into a new set; 1 on success, 0 when it is missing or not one of ours.
  virtual int Open(const char* file) = 0;
  virtual int ResetIterator() = 0;
  // The next triangle as nine doubles; 0 at the end or for a null pointer.
  virtual int GetNextTriangle(double* corners) = 0;
  virtual int ResetPointIterator() = 0;
  // The next point as three doubles; 0 at the end or for a null pointer.
  virtual int GetNextPoint(double* point) = 0;
  // Ends the object (without saving); 1.
  virtual int Release() = 0;
};

// The factories' names and types, as the program binds them.
inline constexpr const char kIMoxsDtmFactory[] = "IMoxsDtm_CreateObject";
inline constexpr const char kIMoxsTrianglesFactory[] = "IMoxsTriangles_CreateObject";
using IMoxsDtmFactory = IMoxsDtm* (*)();
using IMoxsTrianglesFactory = IMoxsTriangles* (*)();
