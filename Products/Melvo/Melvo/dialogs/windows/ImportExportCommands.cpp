/*
 * Runs the import and export commands as chains of questions followed by one call that does the
 * work. Each command first resets m_result, then asks for files, settings and, for some exports,
 * metadata; a Cancel at any of these returns early and leaves the result in its reset state. The
 * answers are gathered in a settings record and handed to a function that works on the shared
 * document context, whose outcome goes to m_result. Folders and some dialog choices are written to
 * the options along the way, so they are kept even when a later question is cancelled.
 */
#include "ImportExportCommands.h"

#include <filesystem>
#include <optional>

#include "ASCIILayoutFile.h"
#include "ASCIIPointExport.h"
#include "ASCIIPointImport.h"
#include "AsciiDialogWindows.h"
#include "ChartDatumTransform.h"
#include "CubeExport.h"
#include "DatabaseExportTransformation.h"
#include "ExportDialogWindows.h"
#include "ExportMetadata.h"
#include "FrameDialogWindows.h"
#include "GridFileExport.h"
#include "GridFileImport.h"
#include "GriddedPointsExport.h"
#include "LayoutEditorModel.h"
#include "MelvoOptions.h"
#include "MelvoPointBuffer.h"
#include "MoxExchange.h"
#include "UserInterface.h"
#include "VYKGrid.h"

namespace Vyk {

using namespace Melvo::Imports;

namespace {

// Gives the parent folder without the file name: "data/a.pts" becomes "data", and a bare "a.pts"
// becomes an empty string.
std::string FolderOf(const std::string& path) { return std::filesystem::path(path).parent_path().string(); }

}  // namespace

// Both paths start with their defaults and can be replaced through the setters before a command
// runs; they are read anew by each command that needs them.
CImportExportCommands::CImportExportCommands(wxWindow* parent, GridCommandContext& context, CMelvoOptions& options)
    : m_parent(parent),
      m_context(context),
      m_options(options),
      m_metadataPath(Metadata::MetadataConfiguration::DefaultPath()),
      m_layoutFile(Format::ASCII::CLayoutFile::DefaultPath()) {}

// True means the export may go on, not that there are pairs: a configuration that is absent or
// fails to load gives true with an empty list. Only cancelling the form gives false, and callers
// must then stop. Clearing first keeps old pairs from passing through.
bool CImportExportCommands::AskMetadata(Metadata::Pairs& pairs) {
  pairs.clear();
  Metadata::MetadataConfiguration configuration;
  if (!std::filesystem::exists(m_metadataPath) || !configuration.Load(m_metadataPath)) return true;
  const std::optional<Metadata::Pairs> answered = Metadata::RunMetadataForm(m_parent, configuration);
  if (!answered) return false;
  pairs = *answered;
  return true;
}

void CImportExportCommands::ImportAsciiPoints() {
  m_result = {};
  std::vector<std::string> files;
  if (!Ui::ChooseFilesToOpen({"", kAsciiFilter, "pts", m_options.AsciiPath, true}, files)) return;
  // The first file stands for the whole selection when the folder is remembered.
  m_options.AsciiPath = FolderOf(files.front());
  CImportAsciiDialog dialog(m_parent, files, m_layoutFile, m_options.AsciiImportLayout, &m_options);
  if (dialog.ShowModal() != wxID_OK) return;
  const std::vector<Format::ASCII::CLayout>& layouts = dialog.Layouts();
  const int index = dialog.LayoutIndex();
  // The index must name an existing layout before it is stored or used below. Otherwise the
  // command ends with the reset result and the remembered layout stays as it was.
  if (index < 0 || static_cast<std::size_t>(index) >= layouts.size()) return;
  m_options.AsciiImportLayout = index;
  Format::ASCII::AsciiImportSettings settings;
  settings.files = dialog.Files();
  settings.layout = layouts[static_cast<std::size_t>(index)];
  settings.verticalScale = dialog.VerticalScale();
  settings.conversion = m_context.conversion;
  Ui::CUiProgress uiProgress;
  // The context's progress display is used when there is one, else a local one that lives until
  // the import returns.
  IProgress& progress = m_context.progress ? *m_context.progress : uiProgress;
  m_result.count = Format::ASCII::ImportAscii(*m_context.model, settings, progress, m_context.updateZoomGrid);
  // Set once the import has returned, whatever the count, so ok with a count of 0 is possible.
  m_result.ok = true;
}

void CImportExportCommands::ExportAsciiPoints() {
  m_result = {};
  CExportAsciiDialog dialog(m_parent, m_context.areas, m_layoutFile, m_options.AsciiExportLayout, &m_options);
  if (dialog.ShowModal() != wxID_OK) return;
  const std::vector<Format::ASCII::CLayout>& layouts = dialog.Layouts();
  // Remembered as soon as the dialog is accepted, so the layout choice survives a Cancel in the
  // target request that follows.
  m_options.AsciiExportLayout = dialog.LayoutIndex();
  Format::ASCII::AsciiExportSettings settings;
  // One file per line needs a folder as target, otherwise a single file. In the first case the
  // chosen folder itself becomes ExportPath, in the second the file's parent folder.
  if (dialog.FilePerLine()) {
    if (!Ui::ChooseFolder({"Select export folder", m_options.ExportPath}, settings.target)) return;
    m_options.ExportPath = settings.target;
  } else {
    if (!Ui::ChooseFileToSave({"", kAsciiFilter, "pts", m_options.ExportPath, "", true}, settings.target)) return;
    m_options.ExportPath = FolderOf(settings.target);
  }
  // A null polygon leaves settings.area as it was constructed.
  if (const CRealPolygon* polygon = m_context.AreaPolygon(dialog.Area())) settings.area = *polygon;
  settings.soundingClass = dialog.SoundingClass();
  settings.filePerLine = dialog.FilePerLine();
  settings.conversion = m_context.conversion;
  settings.layouts = layouts;
  settings.layoutIndex = dialog.LayoutIndex();
  // A datum transformation into another database's geodetic configuration.
  std::optional<Format::CDatabaseExportTransformation> transformation;
  // Choices 1 and 2 both load a transformation database and differ in the flag passed to the
  // constructor, which is true for 2. Any other choice leaves settings.transformation untouched. A
  // survey without a chart datum, or a database that fails to load, ends the command with a
  // warning before anything is exported.
  if (dialog.Transformation() == 1 || dialog.Transformation() == 2) {
    if (!m_context.surveyToWgs84 || !m_context.surveyToWgs84->HasChartDatum()) {
      Ui::Message("The survey has no geodetic configuration, so its soundings cannot be transformed.", "Melvo",
                  Ui::MessageKind::Warning);
      return;
    }
    transformation.emplace(m_context.surveyToWgs84, dialog.Transformation() == 2);
    if (!transformation->LoadTransformationDatabase(dialog.DatabasePath())) {
      Ui::Message(transformation->Error(), "Melvo", Ui::MessageKind::Warning);
      return;
    }
    // The settings keep a plain pointer into the optional, which is why it is declared outside
    // this block: it must live until ExportAscii returns.
    settings.transformation = &*transformation;
  }
  // Asked last, after the transformation is known to work, so the user does not fill in the form
  // for an export that cannot start.
  if (!AskMetadata(settings.metadata)) return;
  const Format::ASCII::sExportResult result = Format::ASCII::ExportAscii(*m_context.model, settings, m_context.progress);
  m_result.ok = result.ok;
  m_result.count = result.written;
  m_result.errors = result.errors;
}

// Loops until a file is accepted or the request is cancelled. The folder is stored before the
// overwrite question, so after a "no" the next request opens where the user last was.
bool CImportExportCommands::ChooseTarget(const char* filter, const char* extension, std::string& path) {
  for (;;) {
    if (!Ui::ChooseFileToSave({"", filter, extension, m_options.ExportPath, "", false}, path)) return false;
    m_options.ExportPath = FolderOf(path);
    if (ConfirmOverwrite(path)) return true;
  }
}

// Prefers the base cell size of the displayed grid when one is open, so the dialog proposes a size
// that fits what is on screen; otherwise the creation size from the options.
double CImportExportCommands::DefaultCellSize() const {
  if (m_context.displayGrid && m_context.displayGrid->IsOpen()) return m_context.displayGrid->GetBaseCellSize();
  return m_options.CreationCellSize;
}

void CImportExportCommands::ExportGridFile() {
  m_result = {};
  std::string path;
  std::vector<std::string> names;
  GridTarget target = GridTarget::Refused;
  // Does not use ChooseTarget, because a grid file may also be an existing one to work with:
  // CheckGridExportTarget sorts the path into its kinds and fills in the names. Starting from
  // Refused makes the request appear at least once and again after each refusal.
  while (target == GridTarget::Refused) {
    if (!Ui::ChooseFileToSave({"", kGridFilter, "grd", m_options.ExportPath, "", false}, path)) return;
    m_options.ExportPath = FolderOf(path);
    target = CheckGridExportTarget(m_context, path, names);
  }
  std::vector<CExportGridModel::sLayer> layers;
  // Pairs each name with its position, so names "a" and "b" become layers 0 and 1.
  for (std::size_t i = 0; i < names.size(); ++i) layers.push_back({names[i], static_cast<int>(i)});
  CExportGridDialog dialog(m_parent, m_context.areas, target == GridTarget::Existing, layers, DefaultCellSize());
  if (dialog.ShowModal() != wxID_OK) return;
  // The qualification is needed: the member function of the same name hides the free one, and an
  // unqualified call would look for this method. The same holds for the other calls written this
  // way.
  m_result = Melvo::Imports::ExportGridFile(m_context, path, dialog.Settings());
}

// Proposes the creation cell size from the options even when a grid is displayed, unlike the
// gridded exports, which go through DefaultCellSize.
void CImportExportCommands::ExportCubeGrid() {
  m_result = {};
  std::string path;
  if (!ChooseTarget(kGridFilter, "grd", path)) return;
  CExportCubeDialog dialog(m_parent, m_context.areas, m_options.CreationCellSize);
  if (dialog.ShowModal() != wxID_OK) return;
  m_result = Melvo::Imports::ExportCubeGrid(m_context, path, dialog.Settings());
}

void CImportExportCommands::ExportCubeText() {
  m_result = {};
  std::string path;
  if (!ChooseTarget(kCubeTextFilter, "cpts", path)) return;
  CExportCubeAsciiDialog dialog(m_parent, m_context.areas, m_options.CreationCellSize);
  if (dialog.ShowModal() != wxID_OK) return;
  m_result = Melvo::Imports::ExportCubeText(m_context, path, dialog.Settings());
}

// The target comes first, then the settings, then the metadata; a Cancel at any step ends the
// command before the export is called.
void CImportExportCommands::ExportGriddedText() {
  m_result = {};
  std::string path;
  if (!ChooseTarget(kAsciiFilter, "pts", path)) return;
  CExportGridAsciiDialog dialog(m_parent, m_context.areas, DefaultCellSize());
  if (dialog.ShowModal() != wxID_OK) return;
  Metadata::Pairs metadata;
  if (!AskMetadata(metadata)) return;
  m_result = ExportGriddedPoints(m_context, path, dialog.Settings(), metadata);
}

void CImportExportCommands::ImportGridFile() {
  m_result = {};
  std::vector<std::string> paths, names;
  // Asks again until CheckGridImportSource accepts the file. That call also fills in the names the
  // dialog offers, so the dialog must come after it.
  for (;;) {
    if (!Ui::ChooseFilesToOpen({"", kGridFilter, "grd", m_options.GridPath, false}, paths)) return;
    m_options.GridPath = FolderOf(paths.front());
    if (CheckGridImportSource(paths.front(), names)) break;
  }
  CImportGridDialog dialog(m_parent, names);
  if (dialog.ShowModal() != wxID_OK) return;
  m_result = Melvo::Imports::ImportGridFile(m_context, paths.front(), dialog.Settings());
}

// Joins errors and then notices, one per line, into a single message, shown as a warning when
// there is at least one error. With neither, no message appears, so callers need not check first.
void CImportExportCommands::ShowOutcome() const {
  std::string text;
  for (const std::string& line : m_result.errors) text += line + "\n";
  for (const std::string& line : m_result.notices) text += line + "\n";
  if (!text.empty()) Ui::Message(text, "Melvo", m_result.errors.empty() ? Ui::MessageKind::Information : Ui::MessageKind::Warning);
}

void CImportExportCommands::ExportGriddedMatrix() {
  m_result = {};
  std::string path;
  if (!ChooseTarget(kMatrixFilter, "mtr", path)) return;
  CExportGridAsciiDialog dialog(m_parent, m_context.areas, DefaultCellSize(), true);
  if (dialog.ShowModal() != wxID_OK) return;
  Metadata::Pairs metadata;
  if (!AskMetadata(metadata)) return;
  CGridMoxMatrixWriter writer;
  // The writer takes no metadata lines; failures are shown by the export itself.
  m_result = ExportGriddedPoints(m_context, path, dialog.Settings(), metadata, &writer);
  // Errors alone bring up nothing here, but once there is a notice ShowOutcome lists the errors
  // along with it.
  if (!m_result.notices.empty()) ShowOutcome();
}

void CImportExportCommands::ExportTriangles() {
  m_result = {};
  std::string path;
  if (!ChooseTarget(kTriangleFilter, "dpv", path)) return;
  CExportMoxGridDialog dialog(m_parent, m_context.areas);
  if (dialog.ShowModal() != wxID_OK) return;
  // The answers are copied field by field from the dialog's model, so the export works on its own
  // record.
  TriangleExportSettings settings;
  settings.area = dialog.Model().area;
  settings.automatic = dialog.Model().automatic;
  settings.maximum = dialog.Model().maximum;
  m_result = Melvo::Imports::ExportTriangles(m_context, CMelvoPointBuffer::GetInstance(), path, settings,
                                             m_options.ViewMaxPointCount);
  if (!m_result.notices.empty()) ShowOutcome();
}

void CImportExportCommands::ImportTerrainMatrix() {
  m_result = {};
  std::vector<std::string> files;
  if (!Ui::ChooseFilesToOpen({"", kMatrixFilter, "mtr", m_options.ExportPath, true}, files)) return;
  // The whole selection goes over in one call, so the outcome shown afterwards covers all chosen
  // files at once.
  m_result = ImportTerrainMatrices(m_context, files);
  ShowOutcome();
}

void CImportExportCommands::ImportTriangles() {
  m_result = {};
  std::vector<std::string> files;
  if (!Ui::ChooseFilesToOpen({"", kTriangleFilter, "dpv", m_options.ExportPath, true}, files)) return;
  m_result = ImportTriangleFiles(m_context, files);
  // Called without a condition, unlike in the exports: errors found while reading are reported
  // here too, and a result without messages stays silent.
  ShowOutcome();
}

}  // namespace Vyk
