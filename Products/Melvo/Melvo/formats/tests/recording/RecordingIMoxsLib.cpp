// A stand-in IMoxsLib.so for the exchange tests: it writes no files; every call is appended as
// one line to the file named by MOX_RECORDING_LOG, numbers with "%.17g". Open succeeds for any
// name but "missing" ones and yields the points (1, 2, 3) and (4, 5, 6). Built a second time
// with RECORDING_GRID_ONLY: a library without the triangle factory.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "IMoxsInterfaces.h"

namespace {

// The log is opened in append mode and closed again on each call, so a line is out of the stream's
// buffer by the time the call returns, and grid and triangle objects share one log in call order.
// Without the variable, or if the file cannot be opened, the line is dropped silently.
void Log(const std::string& line) {
  const char* path = std::getenv("MOX_RECORDING_LOG");
  if (!path) return;
  if (std::FILE* f = std::fopen(path, "ab")) {
    std::fputs((line + "\n").c_str(), f);
    std::fclose(f);
  }
}

// Each number brings its own leading blank, so the result joins straight onto a call name: {1,
// 2.5} gives " 1 2.5". Seventeen digits identify a double exactly, at the price of 0.1 showing as
// 0.10000000000000001.
std::string Numbers(std::initializer_list<double> values) {
  std::string out;
  char buffer[40];
  for (double v : values) {
    std::snprintf(buffer, sizeof buffer, " %.17g", v);
    out += buffer;
  }
  return out;
}

// The word is sought in the whole path, so a folder called "missing" makes Open fail as well. The
// null test must come first, because strstr needs a string.
bool Missing(const char* file) { return !file || std::strstr(file, "missing"); }

const double kPoints[2][3] = {{1, 2, 3}, {4, 5, 6}};

class CRecordingDtm : public IMoxsDtm {
 public:
  int Create(const char* file, double originE, double originN, double rotation, double cellSizeX, double cellSizeY,
             int columns, int rows, double zMin, double zMax) override {
    Log(std::string("Create ") + file + Numbers({originE, originN, rotation, cellSizeX, cellSizeY, double(columns),
                                                 double(rows), zMin, zMax}));
    return 1;
  }
  int AddPoint(double e, double n, double z) override {
    Log("AddPoint" + Numbers({e, n, z}));
    return 1;
  }
  int Open(const char* file) override {
    Log(std::string("Open ") + (file ? file : ""));
    return Missing(file) ? 0 : 1;
  }
  int ResetIterator() override {
    m_next = 0;
    return 1;
  }
  // After the second point this returns 0 and leaves the outputs untouched, until ResetIterator
  // starts again. Reading is not logged.
  int GetNextPoint(double* e, double* n, double* z) override {
    if (m_next >= 2) return 0;
    *e = kPoints[m_next][0], *n = kPoints[m_next][1], *z = kPoints[m_next][2];
    ++m_next;
    return 1;
  }
  // The object owns itself: Release logs first, then deletes it, and the caller must not use the
  // pointer afterwards.
  int Release() override {
    Log("Release");
    delete this;
    return 0;
  }

 private:
  int m_next = 0;
};

class CRecordingTriangles : public IMoxsTriangles {
 public:
  int Create(const char* file, int points, int triangles, double x1, double y1, double z1, double x2, double y2,
             double z2) override {
    Log(std::string("Create ") + file + Numbers({double(points), double(triangles), x1, y1, z1, x2, y2, z2}));
    return 1;
  }
  int AddPoint(const double* p) override {
    Log("AddPoint" + Numbers({p[0], p[1], p[2]}));
    return 1;
  }
  int AddTriangle(const double*) override { return 0; }
  int AddTriangleByIndex(const int* i) override {
    Log("AddTriangleByIndex" + Numbers({double(i[0]), double(i[1]), double(i[2])}));
    return 0;
  }
  int Save() override {
    Log("Save");
    return 1;
  }
  int Open(const char* file) override {
    Log(std::string("Open ") + (file ? file : ""));
    return Missing(file) ? 0 : 1;
  }
  int ResetIterator() override { return 1; }
  // An opened file yields points but no triangles.
  int GetNextTriangle(double*) override { return 0; }
  int ResetPointIterator() override {
    m_next = 0;
    return 1;
  }
  int GetNextPoint(double* p) override {
    if (m_next >= 2) return 0;
    // Copies one row, three doubles, so p needs room for all three.
    std::memcpy(p, kPoints[m_next++], sizeof kPoints[0]);
    return 1;
  }
  int Release() override {
    Log("Release");
    delete this;
    return 1;
  }

 private:
  int m_next = 0;
};

}  // namespace

// C linkage and default visibility keep the plain name findable by a symbol lookup at run time.
// The caller ends the object's life with Release.
extern "C" __attribute__((visibility("default"))) IMoxsDtm* IMoxsDtm_CreateObject() { return new CRecordingDtm; }
#ifndef RECORDING_GRID_ONLY
extern "C" __attribute__((visibility("default"))) IMoxsTriangles* IMoxsTriangles_CreateObject() {
  return new CRecordingTriangles;
}
#endif
