/*
 * Passes each pipeline request straight on to the document it holds and keeps no result, so an
 * answer reflects the document at the moment of the call.
 */
#include "MelvoDocFilterDocument.h"

#include "MelvoDoc.h"

namespace Vyk::Melvo::Filters {

std::string CMelvoDocFilterDocument::GetSurveyPath() { return m_document.GetSurveyPath(); }

// Two results come back: the answer is written on each call, whatever the returned flag says.
bool CMelvoDocFilterDocument::IsAllLines(bool& answer) {
  const CLineSelection& lines = m_document.LineSelection();
  answer = lines.AllLinesAnswer();
  return lines.IsAllLines();
}

bool CMelvoDocFilterDocument::IsPingEnabled(VYK::ZLD2::CZLD& model, int32_t ping) {
  // An index the model does not hold maps to no line file, which no selection lists.
  return m_document.LineSelection().IsPingEnabled(model, ping);
}

double CMelvoDocFilterDocument::GetVerticalReference() { return m_document.References().GetGeodeticValue(); }

// A grid that is not open is reported as null, so callers test the pointer before using it.
CVYKGrid* CMelvoDocFilterDocument::GetZoomGrid() {
  return m_document.ZoomGrid().IsOpen() ? &m_document.ZoomGrid() : nullptr;
}

CVYKGrid* CMelvoDocFilterDocument::GetCountGrid() {
  return m_document.CountGrid().IsOpen() ? &m_document.CountGrid() : nullptr;
}

bool CMelvoDocFilterDocument::UpdateZoomGrid(const CRealRectPosUp& rect) { return m_document.UpdateZoomGrid(rect); }

}  // namespace Vyk::Melvo::Filters
