#pragma once
// The main frame's import and export menu entries end here: RunExport(kind) and RunImport(kind)
// run the command of that kind, each from its dialogs to its end. The commands' owner (the main
// frame, or a test) implements them; the terrain matrix and triangle commands (kinds 5 and 6)
// go through the terrain set's IMoxsLib (MoxExchange.h).
//
//   kind  export                          import
//   0     ASCII points                    ASCII points
//   1     grid file                       grid file
//   2     cube grid                       -
//   3     cube results as text            -
//   4     gridded points as text          -
//   5     gridded points as a matrix      terrain matrix
//   6     triangle file                   triangle file

namespace Vyk::Melvo::Imports {

enum ExchangeKind : int {
  kKindAsciiPoints = 0,
  kKindGridFile = 1,
  kKindCubeGrid = 2,
  kKindCubeText = 3,
  kKindGriddedText = 4,
  kKindTerrainMatrix = 5,
  kKindTriangles = 6,
};

class IImportExportCommands {
 public:
  virtual ~IImportExportCommands() = default;
  virtual void ExportAsciiPoints() = 0;
  virtual void ExportGridFile() = 0;
  virtual void ExportCubeGrid() = 0;
  virtual void ExportCubeText() = 0;
  virtual void ExportGriddedText() = 0;
  virtual void ExportGriddedMatrix() {}
  virtual void ExportTriangles() {}
  virtual void ImportAsciiPoints() = 0;
  virtual void ImportGridFile() = 0;
  virtual void ImportTerrainMatrix() {}
  virtual void ImportTriangles() {}
};

// Other kinds do nothing.
void RunExport(int kind, IImportExportCommands& commands);
void RunImport(int kind, IImportExportCommands& commands);

}  // namespace Vyk::Melvo::Imports
