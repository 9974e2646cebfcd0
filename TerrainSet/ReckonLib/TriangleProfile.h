#pragma once
// Triangle meshes from surveyed points: `CLink` keeps numbered points, triangles and line
// entries; `CTriangles` reads point, triangle and line records from a text file, builds profile
// lines, strips and cross lines when the file holds points only, writes a triangle profile file
// ("[TRIANGLE_PROFILE]") and fills flat arrays with the mesh and its extent. Errors and a
// summary go to the error log (FaultLogLib) under the module "ReckonLib".

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

#include "ReckonApi.h"

class CFaultLogLib;

struct tagTR_POINT {
  long id = 0;
  double x = 0, y = 0, z = 0;
  tagTR_POINT* next = nullptr;
  int alias = 0;
};

struct tagTR_TRIANGLE {
  long p1 = 0, p2 = 0, p3 = 0, p4 = 0;
  int active = 1;
  tagTR_TRIANGLE* next = nullptr;
};

struct tagTR_LINE {
  long line = 0;
  long point = 0;
  tagTR_LINE* next = nullptr;
};

struct tagKO3D_POINT {
  double x = 0, y = 0, z = 0;
};

class RECKON_API CLink {
 public:
  CLink();
  ~CLink();
  CLink(const CLink&) = delete;
  CLink& operator=(const CLink&) = delete;

  // Adds a point in front of the point list (a number already present is ignored).
  void LinkPoint(long id, double x, double y, double z);
  // Adds a point and keeps the point list in ascending number order.
  void LinkPointSort(long id, double x, double y, double z);
  // The number of the first point with exactly these coordinates, or of a new point numbered
  // one above the largest number.
  long LinkPoint(double x, double y, double z);
  void LinkTriangle(long a, long b, long c);
  void LinkLine(long line, long point);

  tagTR_POINT* FirstPoint();
  tagTR_POINT* NextPoint();
  tagTR_POINT* CurrentPoint() const { return currentPoint; }
  tagTR_TRIANGLE* FirstTriangle();
  tagTR_TRIANGLE* NextTriangle();
  tagTR_TRIANGLE* CurrentTriangle() const { return currentTriangle; }
  tagTR_LINE* FirstLine();
  tagTR_LINE* NextLine();
  tagTR_LINE* CurrentLine() const { return currentLine; }
  // The first later entry with another line number; null when none.
  tagTR_LINE* NextLineLine(tagTR_LINE* entry) const;
  // The next entry when it has the same line number, else null.
  tagTR_LINE* NextLinePoint(tagTR_LINE* entry) const;

  tagTR_POINT* PointId(long id) const;
  int PointAlias(long id) const;
  void Init();
  void Delete();

  int GetnPoints() const { return nPoints; }
  int GetnTriangles() const { return nTriangles; }
  int GetnLines() const { return nLines; }
  // The points in ascending number order.
  const std::map<long, tagTR_POINT*>& Points() const { return points; }

 protected:
  tagTR_POINT* NewPoint(long id, double x, double y, double z);

 private:
  std::map<long, tagTR_POINT*> points;
  tagTR_POINT* pointList = nullptr;
  tagTR_TRIANGLE* triangleList = nullptr;
  tagTR_LINE* lineList = nullptr;
  tagTR_POINT* currentPoint = nullptr;
  tagTR_TRIANGLE* currentTriangle = nullptr;
  tagTR_LINE* currentLine = nullptr;
  int nPoints = 0, nTriangles = 0, nLines = 0;

  // Finding a point by its coordinates without walking the list: while every point went to the
  // front of the list, the first match from the head is the latest point added with those
  // coordinates. A sorted insertion turns the index off until the link is emptied.
  struct sCoordsHash {
    std::size_t operator()(const std::array<uint64_t, 3>& k) const {
      return std::hash<uint64_t>()(k[0] * 0x9E3779B97F4A7C15ull ^ k[1] * 0xC2B2AE3D27D4EB4Full ^ k[2]);
    }
  };
  std::unordered_map<std::array<uint64_t, 3>, long, sCoordsHash> byCoords;
  bool coordsIndexed = true;
  bool anyPoint = false;
  long largestId = 0;
};

class RECKON_API CTriangles {
 public:
  CTriangles();
  // `world`: the caller's array of two entries (lowest and highest corner), or null.
  CTriangles(const char* outputFile, const char* sourceName, tagKO3D_POINT* world);
  ~CTriangles();
  CTriangles(const CTriangles&) = delete;
  CTriangles& operator=(const CTriangles&) = delete;

  void Init(const char* outputFile, const char* sourceName, tagKO3D_POINT* world);
  // 1 when the whole file was read; 0 (logged, type 2) when it cannot be opened or a record
  // does not read.
  int ReadFile(const char* file);
  int CreateTriangles(bool writeProfileFile);
  int BuildLinesAndTriangles();
  // Writes the triangle profile file (through a temporary file); false, logged, on failure.
  bool PutFile();
  void PutDos();
  int DosAlloc(int points, int triangles, int lines);
  void DosFree();
  void World();

  int DecoLine(const char* line);
  int DecoProfilePoint(const char* line);
  int DenoProfilePoint(const char* line);
  int DecoRaw(const char* line);
  int DecoTria(const char* line);
  int DecoLines(const char* line);
  int DecoPoint(const char* line);
  // Joins the fixed columns of a point record with single blanks into out (at least 128 bytes).
  int DecoNumbers(const char* line, char* out);

  int GetnPoints() const { return nPoints; }
  int GetnTriangles() const { return nTriangles; }
  int GetnLines() const { return nLines; }
  int GetPoint(int index, double& x, double& y, double& z) const;
  int GetTriangleIndices(int index, int& a, int& b, int& c) const;
  // (0, 0, 0) when there is no such triangle or no arrays.
  tagKO3D_POINT GetTrianglePoint(int triangle, int corner) const;
  // (0, 0, 0) without an extent array.
  tagKO3D_POINT GetWorld(int which) const;
  // The line array: (ordinal, point index) per entry.
  int GetLine(int index, int& ordinal, int& point) const;

  CLink& Link() { return link; }

 protected:
  void FaultLogLib(int type, const char* function, const char* text);

 private:
  CFaultLogLib* logger = nullptr;
  tagKO3D_POINT* pointArray = nullptr;
  int (*triangleArray)[4] = nullptr;
  int (*lineArray)[2] = nullptr;
  tagKO3D_POINT* world = nullptr;
  std::string outputFile;
  std::string sourceName;
  CLink link;
  int nPoints = 0, nTriangles = 0, nLines = 0;
};
