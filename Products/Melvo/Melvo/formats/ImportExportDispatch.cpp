/*
 * Maps a numeric kind to one call on the commands object, with one switch for export and one for
 * import. Import has cases for four of the seven kinds; a kind without a case returns silently, so
 * the caller gets no sign that nothing ran.
 */
#include "ImportExportDispatch.h"

namespace Vyk::Melvo::Imports {

void RunExport(int kind, IImportExportCommands& commands) {
  switch (kind) {
    case kKindAsciiPoints: commands.ExportAsciiPoints(); break;
    case kKindGridFile: commands.ExportGridFile(); break;
    case kKindCubeGrid: commands.ExportCubeGrid(); break;
    case kKindCubeText: commands.ExportCubeText(); break;
    case kKindGriddedText: commands.ExportGriddedText(); break;
    case kKindTerrainMatrix: commands.ExportGriddedMatrix(); break;
    case kKindTriangles: commands.ExportTriangles(); break;
    default: break;
  }
}

void RunImport(int kind, IImportExportCommands& commands) {
  switch (kind) {
    case kKindAsciiPoints: commands.ImportAsciiPoints(); break;
    case kKindGridFile: commands.ImportGridFile(); break;
    case kKindTerrainMatrix: commands.ImportTerrainMatrix(); break;
    case kKindTriangles: commands.ImportTriangles(); break;
    default: break;
  }
}

}  // namespace Vyk::Melvo::Imports
