#pragma once
// The survey document as the cleaning pipeline sees it (IFilterDocument over CMelvoDoc): its
// survey path, line selection, vertical reference value, grids and zoom-grid refresh.

#include "FilterDocument.h"

namespace Vyk {
class CMelvoDoc;
}

namespace Vyk::Melvo::Filters {

class CMelvoDocFilterDocument : public IFilterDocument {
 public:
  // The document must outlive this object.
  explicit CMelvoDocFilterDocument(CMelvoDoc& document) : m_document(document) {}

  std::string GetSurveyPath() override;
  bool IsAllLines(bool& answer) override;
  bool IsPingEnabled(VYK::ZLD2::CZLD& model, int32_t ping) override;
  double GetVerticalReference() override;
  CVYKGrid* GetZoomGrid() override;
  CVYKGrid* GetCountGrid() override;
  bool UpdateZoomGrid(const CRealRectPosUp& rect) override;

 private:
  CMelvoDoc& m_document;
};

}  // namespace Vyk::Melvo::Filters
