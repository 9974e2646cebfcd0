#pragma once
// What the cleaning pipeline takes from the survey document: the survey's path, its line
// selection, its vertical reference value and its grids, and the refresh after a run. The
// document implements it (or an adapter over it); tests and benchmarks use CBasicFilterDocument.
// The terrain model itself lives in the process-wide point buffer.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "RealRect.h"

namespace VYK::ZLD2 {
class CZLD;
}

namespace Vyk {
class CVYKGrid;
}

namespace Vyk::Melvo::Filters {

class IFilterDocument {
 public:
  virtual ~IFilterDocument() = default;
  // The survey file's path (the cleaning log, the work file and the decimation report sit
  // beside it under other extensions).
  virtual std::string GetSurveyPath() = 0;
  // The line selection: true with `answer` when one answer holds for every line; false when
  // IsPingEnabled decides per sounding.
  virtual bool IsAllLines(bool& answer) = 0;
  // Whether soundings of the ping take part: its line file (ping -> transducer -> line file)
  // is listed and enabled. A ping or transducer index the model does not hold counts as no line.
  virtual bool IsPingEnabled(VYK::ZLD2::CZLD& model, int32_t ping) = 0;
  // CSurveyReferences::GetGeodeticValue of the survey.
  virtual double GetVerticalReference() = 0;
  // The zoom grid and the count grid; null when not open.
  virtual CVYKGrid* GetZoomGrid() = 0;
  virtual CVYKGrid* GetCountGrid() = 0;
  // Refills the zoom grid over the rectangle after a cleaning run.
  virtual bool UpdateZoomGrid(const CRealRectPosUp& rect) = 0;
};

// A document of plain values: every line enabled unless `lineTest` is set.
class CBasicFilterDocument : public IFilterDocument {
 public:
  std::string GetSurveyPath() override { return surveyPath; }
  bool IsAllLines(bool& answer) override {
    answer = allLinesAnswer;
    return !lineTest;
  }
  bool IsPingEnabled(VYK::ZLD2::CZLD& model, int32_t ping) override {
    return lineTest ? lineTest(ping) : allLinesAnswer;
  }
  double GetVerticalReference() override { return verticalReference; }
  CVYKGrid* GetZoomGrid() override { return zoomGrid; }
  CVYKGrid* GetCountGrid() override { return countGrid; }
  bool UpdateZoomGrid(const CRealRectPosUp& rect) override {
    updatedAreas.push_back(rect);
    return true;
  }

  std::string surveyPath;
  bool allLinesAnswer = true;
  std::function<bool(int32_t ping)> lineTest;
  double verticalReference = 0.0;
  CVYKGrid* zoomGrid = nullptr;
  CVYKGrid* countGrid = nullptr;
  std::vector<CRealRectPosUp> updatedAreas;
};

}  // namespace Vyk::Melvo::Filters
