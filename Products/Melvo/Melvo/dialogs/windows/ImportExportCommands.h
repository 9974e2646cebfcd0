#pragma once
// The main frame's import and export commands on real dialogs: per kind the file request (its
// filter, extension and option folder, which the chosen file's folder replaces), the overwrite
// question, the kind's settings dialog, the metadata form when the shared data folder holds
// "AsciiExportMetaData.cfg", then the headless command with the dialog's record.

#include <string>

#include "GridCommandSupport.h"
#include "GridExportSettings.h"
#include "ImportExportDispatch.h"

class wxWindow;

namespace Vyk {

class CMelvoOptions;

class CImportExportCommands : public Melvo::Imports::IImportExportCommands {
 public:
  static constexpr const char* kGridFilter = "Grid files (*.grd)|*.grd||";
  static constexpr const char* kAsciiFilter =
      "ASCII files (*.pts; *.txt)|*.pts;*.txt|Point files (*.pts)|*.pts|Text files (*.txt)|*.txt|All Files (*.*)|*.*||";
  static constexpr const char* kMatrixFilter = "Mox Matrix files (*.mtr)|*.mtr|All Files (*.*)|*.*||";
  static constexpr const char* kTriangleFilter = "Mox Triangle files (*.dpv)|*.dpv|All Files (*.*)|*.*||";
  static constexpr const char* kCubeTextFilter =
      "Cube grid point files (*.cpts)|*.cpts|Point files (*.pts)|*.pts|Text files (*.txt)|*.txt|All Files (*.*)|*.*||";

  // The document's context and the options (not owned; they outlive the object).
  CImportExportCommands(wxWindow* parent, Melvo::Imports::GridCommandContext& context, CMelvoOptions& options);

  // The metadata configuration looked for (default: the shared data folder's file).
  void SetMetadataPath(std::string path) { m_metadataPath = std::move(path); }
  // The layout file of the ASCII exchanges (default: the user's).
  void SetLayoutFile(std::string path) { m_layoutFile = std::move(path); }
  // What the last command returned (nothing run: not ok, no count).
  const Melvo::Imports::sGridCommandResult& LastResult() const { return m_result; }

  void ExportAsciiPoints() override;
  void ExportGridFile() override;
  void ExportCubeGrid() override;
  void ExportCubeText() override;
  void ExportGriddedText() override;
  void ImportAsciiPoints() override;
  void ImportGridFile() override;
  // Kinds 5 and 6: terrain matrices and triangle files through the terrain set's IMoxsLib.
  void ExportGriddedMatrix() override;
  void ExportTriangles() override;
  void ImportTerrainMatrix() override;
  void ImportTriangles() override;

 private:
  // A file to write: the save request until a file is chosen whose overwrite (question 193) the
  // user accepts; the folder goes to ExportPath. False on Cancel.
  bool ChooseTarget(const char* filter, const char* extension, std::string& path);
  double DefaultCellSize() const;
  // The metadata form when the configuration exists; false when the user cancelled it.
  bool AskMetadata(std::vector<std::pair<std::string, std::string>>& pairs);
  // Shows what the command could not read or left out (each naming its file).
  void ShowOutcome() const;

  wxWindow* m_parent;
  Melvo::Imports::GridCommandContext& m_context;
  CMelvoOptions& m_options;
  std::string m_metadataPath;
  std::string m_layoutFile;
  Melvo::Imports::sGridCommandResult m_result;
};

}  // namespace Vyk
