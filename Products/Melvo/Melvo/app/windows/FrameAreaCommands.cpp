/*
 * Collects what two area commands need from the frame's open document and hands it to the
 * functions that run them. Both return quietly when their input is missing: an open model for the
 * cleaning, a surrounding polygon for the export.
 */
#include "FrameAreaCommands.h"

#include <wx/combobox.h>

#include "AreaCommandWindows.h"
#include "MainFrame.h"
#include "MelvoDocFilterDocument.h"
#include "MelvoDocument.h"
#include "MelvoOptions.h"
#include "MelvoPointBuffer.h"
#include "ProDialogWindows.h"

namespace Vyk {

void RunFrameCubeCleaning(CMainFrame& frame) {
  CMelvoDocument* doc = frame.Document();
  if (!doc || !doc->Doc().IsModelOpen()) return;
  CMelvoDoc& survey = doc->Doc();
  const int index = frame.AreaSelector() ? frame.AreaSelector()->GetSelection() : 0;
  Melvo::Filters::CMelvoDocFilterDocument filterDocument(survey);
  Melvo::Filters::sAreaCommandRequest request;
  // The request holds only pointers, one of them to a local, so it must not be used after this
  // function returns.
  request.document = &filterDocument;
  request.buffer = &survey.GetPointBuffer();
  request.hints = doc;
  RunCubeCleaning(&frame, CMelvoOptions::GetInstance(), index, survey.GetPointBuffer().AreaPolygon(),
                  survey.Polygon(0), request);
}

void ExportSurroundingPolygonToPro(CMainFrame& frame) {
  CMelvoDocument* doc = frame.Document();
  if (!doc || doc->Doc().SurroundingPolygon().empty()) return;
  std::vector<CRealPolygon> rings;
  for (const Cad::Ring& ring : doc->Doc().SurroundingPolygon()) {
    CRealPolygon polygon;
    // Only x and y are taken from the ring's points, so each height is set to 0.
    for (const auto& p : ring.points) polygon.AddPoint(p.x, p.y, 0.0);
    rings.push_back(std::move(polygon));
  }
  RunExportPolyToPro(&frame, std::move(rings), "Hull", CMelvoOptions::GetInstance().LineDataPath);
}

}  // namespace Vyk
