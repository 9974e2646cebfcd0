#pragma once
// Two commands of the main frame over the open survey, kept beside the frame's own file:
// the cube cleaning (33332) over the area the area selector names, and the export of the
// surrounding polygon to a Terramodel project (33322) under the name "Hull".

namespace Vyk {

class CMainFrame;

void RunFrameCubeCleaning(CMainFrame& frame);
void ExportSurroundingPolygonToPro(CMainFrame& frame);

}  // namespace Vyk
