#pragma once
// The document-side set of six chart-datum transforms that export workers use: kind 0 WGS84 to
// grid, 1 WGS84 to geographic, 2 local to grid, and 3, 4, 5 prepared clones of 0, 1 and 2.
// Loading a survey database reads its header definition list and builds the chart datum the six
// share (a later load swaps a new one in for all of them).
// The set owns all six transforms (clones included) and frees them with itself.

#include <string>

#include "ChartDatumTransform.h"

class CMelvoChartDatumTransform {
 public:
  CMelvoChartDatumTransform() = default;

  CChartDatumTransform* Get(int kind) const { return m_set.Get(kind); }
  // False when the file cannot be opened read-only or its header cannot be read (the
  // transforms keep their state); LastError says why, naming the file. A header that gives no
  // chart datum loads with LastWarning naming the database and the reason (a chart datum in
  // place stays).
  bool LoadDatabase(const std::string& path) { return m_set.LoadDatabase(path, m_error, &m_warning); }
  const std::string& LastError() const { return m_error; }
  const std::string& LastWarning() const { return m_warning; }

 private:
  CChartDatumTransformSet m_set;
  std::string m_error;
  std::string m_warning;
};
