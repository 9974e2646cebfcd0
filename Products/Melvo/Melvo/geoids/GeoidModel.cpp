/*
 * Turns a geoid or level number into a catalogue entry, opens or loads the matching library, grid
 * or line data, and answers height queries from it. Setup resolves the number, method, file and
 * scaling, and LoadModelFile and LoadData both go through LoadOrOpen, which picks the loader by
 * calculation method. GetHeight branches on that same stored method, so the method and the data
 * object must belong together. A failed query gives -999, and a failed load or export gives 0.
 * File exceptions from the readers and writers are caught here, logged, and reported through the
 * message functions when the messages flag is on.
 */
#include "GeoidModel.h"

#include <cmath>
#include <filesystem>

#include "FileException.h"
#include "FormatString.h"
#include "GeoidFormats.h"
#include "IProgress.h"
#include "Logging.h"
#include "NumericHelpers.h"
#include "PathHelpers.h"
#include "UserInterface.h"

namespace Vyk::Geoid {

namespace {

// The "no value" result is recognised by exact comparison. That works because -999 has an exact
// representation in both float and double, so a value stored as float still compares equal.
constexpr double kNone = -999.0;

void SetProgress(IProgress* progress, double fraction) {
  if (!progress) return;
  ProgressInfo info;
  info.fraction = fraction;
  progress->Update(info);
}

}  // namespace

// For example, C:\data\geoid\x.bin becomes C:\...\x.bin. A path with one separator, such as
// data/x.bin, gives only x.bin, and a bare name comes back unchanged.
std::string ShortenPathForMessage(const std::string& path) {
  const auto first = path.find_first_of("\\/");
  if (first == std::string::npos) return path;
  const auto last = path.find_last_of("\\/");
  if (first == last) return path.substr(last + 1);
  return path.substr(0, first + 1) + "..." + path.substr(last);
}

CGeoidModel::CGeoidModel() { Reset(); }

// Virtual calls made while a constructor runs stay in this class, so a load started here uses
// CGeoidModel's own loaders even when a derived object is being built. The messages flag is still
// 0 at this point, so a failure shows only in IsReady and the log.
CGeoidModel::CGeoidModel(int number, int classSelector, int method, const std::string& fileName, double factor,
                         double offset, int load) {
  Reset();
  Setup(number, classSelector, method, fileName, factor, offset, load);
}

CGeoidModel::~CGeoidModel() { ReleaseData(); }

// Clears only the description of the model. The data objects, the shift folder and the line
// settings stay, so a caller that changes models runs ReleaseData first. The messages flag is
// cleared too.
void CGeoidModel::Reset() {
  m_messages = 0;
  m_class = m_number = m_method = -1;
  m_fileName.clear();
  m_factor = 1.0;
  m_offset = 0;
  m_lastHeight = 0;
  m_info = CGeoidInfo(-1);
}

void CGeoidModel::ReleaseData() {
  if (m_library && m_library->IsOpen()) m_library->Close();
  m_library.reset();
  if (m_grid && m_grid->IsOpen()) m_grid->Close();
  m_grid.reset();
  if (m_coef && m_coef->IsOpen()) m_coef->Close();
  m_coef.reset();
  m_line.reset();
}

void CGeoidModel::Message(const std::string& text, bool error) const {
  if (!m_messages) return;
  Vyk::Ui::Message(text, "Melvo", error ? Vyk::Ui::MessageKind::Error : Vyk::Ui::MessageKind::Information);
}

// The format must hold exactly one %s, which receives the shortened path. The text is always sent
// as an error.
void CGeoidModel::FileMessage(const char* format, const std::string& path) const {
  Message(FormatString(format, ShortenPathForMessage(path).c_str()), true);
}

int CGeoidModel::Setup(int number, int classSelector, int method, const std::string& fileName, double factor,
                       double offset, int load) {
  // Reset clears the flag, so it is saved here and put back to let the following load report its
  // errors.
  const int messages = m_messages;
  ReleaseData();
  Reset();
  m_messages = messages;
  if (number < 0) return 0;
  int modelClass;
  // Plain numbers carry their class in their range: 998 is a geoid, while 999 to 1998 are levels.
  // Only from 1999 on does the class selector matter.
  if (number <= 998) {
    modelClass = 0;
  } else if (number <= 1998) {
    modelClass = 1;
  } else if (classSelector == 0) {
    number = GeoidNumberOf(number);
    modelClass = 0;
  } else if (classSelector == 1) {
    number = LevelNumberOf(number);
    modelClass = 1;
  } else {
    // Any other selector leaves the model released and reset, and the test below then returns 0.
    modelClass = -1;
  }
  if (modelClass == -1 || number == -1) return 0;
  m_number = number;
  m_class = modelClass;
  m_info.Lookup(number);
  m_method = method != -1 ? method : m_info.CalcOption;
  // Only the project method takes the caller's file name here. For the other methods the argument
  // is ignored and the catalogue's model file becomes current.
  m_fileName = m_method == CalcProject ? fileName : m_info.GeoidFile;
  // A factor of 0 takes both values from the catalogue, so an offset passed along with it is
  // ignored.
  if (factor == 0) {
    m_factor = m_info.Factor;
    m_offset = m_info.Offset;
  } else {
    m_factor = factor;
    m_offset = offset;
  }
  // The -1 and empty arguments mean "keep what was just set". The call's result is not needed,
  // because IsReady looks at what was actually opened.
  if (load) LoadModelFile(-1, -1, {}, m_factor, m_offset, -1);
  return IsReady() ? 1 : 0;
}

// Readiness depends on the data object existing, not on the number alone. After a Setup without
// load, only the manual method is ready, since it needs no file.
bool CGeoidModel::IsReady() const {
  if (m_number < 0 || m_method < 0) return false;
  switch (m_method) {
    case CalcManual: return true;
    case CalcLibrary: return m_library != nullptr;
    case CalcBilinear:
    case CalcSpline: return m_grid != nullptr;
    default: return false;  // line models are not built here
  }
}

// Geographic kinds are ruled out first. Line kinds count as needing grid coordinates, just as grid
// kinds do.
bool CGeoidModel::NeedsGridCoordinates() const {
  const int kind = m_info.FileOption;
  if (IsGeographicKind(kind)) return false;
  return IsGridKind(kind) || IsLineKind(kind);
}

bool CGeoidModel::IsOnGlobalDatum() const {
  return m_number >= 0 && (m_info.FileDatum == DatumWGS84 || m_info.FileDatum == DatumGRS80);
}

bool CGeoidModel::IsOnGrs80Datum() const { return m_number >= 0 && m_info.FileDatum == DatumGRS80; }

int CGeoidModel::LoadData(int number, int method, const std::string& fileName, double factor, double offset,
                          IProgress* progress) {
  return LoadOrOpen(false, number, method, fileName, factor, offset, progress, -1);
}

int CGeoidModel::LoadModelFile(int number, int method, const std::string& fileName, double factor, double offset,
                               int kind) {
  return LoadOrOpen(true, number, method, fileName, factor, offset, nullptr, kind);
}

// The common path of LoadData and LoadModelFile: fill in defaults, look up the entry, choose the
// file, then call the loader for the method. The modelFile flag decides between opening the model
// file and reading the data file.
int CGeoidModel::LoadOrOpen(bool modelFile, int number, int method, const std::string& fileName, double factor,
                            double offset, IProgress* progress, int kind) {
  if (number == -1) number = m_number;
  if (method == -1) method = m_method;
  // Zero means "keep the current value". With a current factor of 1 and offset of 0.5, passing (2,
  // 0) gives 2 and 0.5, while passing (0, 3) changes neither, because the offset is looked at only
  // when a factor is given.
  double newFactor = m_factor, newOffset = m_offset;
  if (factor != 0) {
    newFactor = factor;
    if (offset != 0) newOffset = offset;
  }
  if (number < 0) return 0;
  m_info.Lookup(number);
  // A given name wins. The project method has no catalogue fallback, so it needs a name given here
  // or kept from Setup.
  if (method != CalcProject) {
    if (!fileName.empty()) m_fileName = fileName;
    // Without a given name the data come from the catalogue's data file, never from the model
    // file that Setup made current.
    else if (!modelFile && !m_info.GeoidData.empty()) m_fileName = m_info.GeoidData;
    if (m_fileName.empty()) m_fileName = modelFile ? m_info.GeoidFile : m_info.GeoidData;
  } else if (!fileName.empty()) {
    m_fileName = fileName;
  }
  // Only the manual method can go on without a file, as its height comes from the offset alone.
  if (m_fileName.empty() && method != CalcManual) return 0;
  m_factor = newFactor;
  m_offset = newOffset;
  // Kept so that a failed load can put the former method back, and GetHeight goes on choosing its
  // branch by it.
  const int previousMethod = m_method;
  m_method = method;
  int result = 0;
  switch (method) {
    case CalcManual: result = 1; break;
    case CalcLibrary: result = modelFile ? OpenLibraryModelFile(kind) : LoadLibraryData(progress); break;
    case CalcBilinear:
    case CalcSpline: result = modelFile ? OpenGridModelFile(kind) : LoadGridData(progress); break;
    case CalcLine:
    case CalcProject: result = modelFile ? OpenLineModelFile(kind) : LoadLineData(progress); break;
    default: result = 0;
  }
  // The number is committed only on success. A model that has never loaded or been set up keeps
  // -1, and GetHeight refuses it.
  if (result) {
    m_number = number;
    m_method = method;
  } else {
    m_method = previousMethod;
  }
  return result;
}

int CGeoidModel::ExportModelFile(const std::string& fileName, int datum, IProgress* progress) {
  if (m_number < 0 || m_method < 0) return 0;
  // The model file: the given one, else the catalogue's. Never the file the data came from.
  const std::string target = !fileName.empty() ? fileName : m_info.GeoidFile;
  if (target.empty()) return 0;
  switch (m_method) {
    case CalcLibrary: return WriteLibrarySurfer(target, datum, progress);
    case CalcBilinear:
    case CalcSpline: {
      // WriteGridModelFile takes its path from m_fileName, so the target is put there for the
      // call. On failure the former name returns; on success the written model file stays the
      // current file.
      const std::string previous = m_fileName;
      m_fileName = target;
      const int written = WriteGridModelFile(nullptr, datum, progress);
      if (!written) m_fileName = previous;
      return written;
    }
    case CalcLine:
    case CalcProject: return WriteLineModelFile(target, datum, progress);
    default: return 0;
  }
}

// Text export exists only for the two grid methods; the others return 0 before anything is
// written.
int CGeoidModel::ExportText(IProgress* progress) {
  if (m_method != CalcBilinear && m_method != CalcSpline) return 0;
  return WriteGridText(progress);
}

// Without release the data object stays and only its file is closed. A grid held in memory still
// gives heights afterwards, but a library does not, because LibraryHeight requires it to be open.
// With release the model number and the messages flag are cleared as well.
void CGeoidModel::Unload(bool release) {
  switch (m_method) {
    case CalcLibrary: CloseLibrary(); break;
    case CalcBilinear:
    case CalcSpline: CloseGrid(); break;
    case CalcLine:
    case CalcProject: CloseLine(); break;
    default: break;
  }
  if (release) {
    ReleaseData();
    Reset();
  }
}

int CGeoidModel::LoadLibraryData(IProgress* progress) {
  if (m_fileName.empty() || m_info.CalcFunction.empty() || m_info.MinMaxFunction.empty()) return 0;
  // An object is reused only for the same file. A different name drops it, so a new one is opened
  // below.
  if (m_library && m_library->fileName != m_fileName) m_library.reset();
  if (!m_library) {
    m_library = std::make_unique<CGeoidDLL>(m_fileName, m_info.CalcFunction);
    if (!m_library->OpenForRead(0)) {
      LogMessage(0, "geoid library: %s", m_library->ErrorText().c_str());
      FileMessage("Unable to open DLL: %s", m_fileName);
      m_library.reset();
      return 0;
    }
  }
  auto& lib = *m_library;
  lib.factor = m_factor;
  lib.offset = m_offset;
  if (m_info.DataOption >= 0) lib.kind = m_info.DataOption;
  if (lib.IsOpen()) {
    // The library reports its own extents when it offers this function. Without it the extents
    // stay as they were and the load still succeeds.
    if (auto f = reinterpret_cast<CGeoidDLL::MinMaxFunction>(lib.Symbol(m_info.MinMaxFunction))) {
      auto& e = lib.extents;
      // The six values are minimum, maximum and spacing of the first coordinate, then the same of
      // the second. They are rounded before the node counts are computed, and WriteLibrarySurfer
      // loops over those counts.
      f(&e[0], &e[1], &e[2], &e[3], &e[4], &e[5]);
      RoundExtents(e, IsGeographicKind(lib.kind));
      lib.ComputeNodeCounts();
    }
  }
  SetProgress(progress, 1.0);
  return 1;
}

// Differs from LoadLibraryData in taking the extents from the catalogue entry instead of asking
// the library, so no min-max function name is required.
int CGeoidModel::OpenLibraryModelFile(int kind) {
  if (m_fileName.empty() || m_info.CalcFunction.empty()) return 0;
  if (m_library && m_library->fileName != m_fileName) m_library.reset();
  if (!m_library) {
    m_library = std::make_unique<CGeoidDLL>(m_fileName, m_info.CalcFunction);
    if (!m_library->OpenForRead(0)) {
      LogMessage(0, "geoid library: %s", m_library->ErrorText().c_str());
      FileMessage("Unable to open DLL: %s", m_fileName);
      m_library.reset();
      return 0;
    }
  }
  m_library->factor = m_factor;
  m_library->offset = m_offset;
  m_library->kind = kind == -1 ? m_info.FileOption : kind;
  m_library->extents = m_info.extents;
  m_library->ComputeNodeCounts();
  return 1;
}

// Reads the whole source grid into memory and then closes the file. A grid object survives only a
// complete load; each failure path discards it, so IsReady cannot see a half-read grid.
int CGeoidModel::LoadGridData(IProgress* progress) {
  if (m_grid && m_grid->fileName != m_fileName) m_grid.reset();
  if (!m_grid) m_grid = std::make_unique<CGeoidGrid>(m_fileName);
  if (!m_grid->IsOpen() && !m_grid->OpenForRead(m_info.DataType)) {
    Message(FormatString("Unable to open file: %s \nType %d (text %d binary %d)\n",
                         ShortenPathForMessage(m_fileName).c_str(), m_info.DataType, StorageText, StorageBinary),
            true);
    m_grid.reset();
    return 0;
  }
  auto& grid = *m_grid;
  grid.factor = m_factor;
  grid.offset = m_offset;
  if (m_info.DataOption >= 0) grid.kind = m_info.DataOption;
  sGridLoad load;
  load.entry = &m_info;
  load.progress = progress;
  load.shiftFolder = m_shiftFolder;
  // This question is shown even when the messages flag is off, because the reader needs an answer.
  // OK returns true, Cancel false.
  load.dataError = [](double first, double second) {
    const std::string text = FormatString(
        "Geoid height data error at\n( %.6lf ; %.6lf ).\nPlease fix the geoid data file.", first, second);
    return Vyk::Ui::Message(text, "Melvo", Vyk::Ui::MessageKind::Warning, Vyk::Ui::Buttons::OkCancel) ==
           Vyk::Ui::Answer::Ok;
  };
  bool completed;
  try {
    completed = LoadGridDataFile(grid, load);
  } catch (const Vyk::File::Exception& e) {
    LogMessage(0, "geoid grid %s: %s", e.fileName().c_str(), e.what());
    // The grid is aborted before it is destroyed, after the log entry has been written from the
    // exception's own file name and text.
    grid.Abort();
    if (m_messages) Message(FormatString("Unable to read from file: %s", ShortenPathForMessage(m_fileName).c_str()) +
                                "\n" + e.what(), true);
    m_grid.reset();
    return 0;
  }
  // The file is no longer needed once the values are in memory: GridHeight accepts a closed grid
  // as long as it is loaded.
  grid.Close();
  // A load that stops without an exception ends here with no further message and no grid kept.
  if (!completed) {
    m_grid.reset();
    return 0;
  }
  if (m_messages) {
    const auto& e = grid.extents;
    std::string text;
    // The labels follow the coordinate kind, with degrees to six decimals and local or projected
    // coordinates to three. The six extents keep the same order in each case.
    if (IsGeographicKind(grid.kind)) {
      text = FormatString("Minimum latitude  : %12.6f \nMaximum latitude  : %12.6f \nSpacing latitude  : %12.6f \n"
                          "Minimum longitude : %12.6f \nMaximum longitude : %12.6f \nSpacing longitude : %12.6f \n",
                          e[0], e[1], e[2], e[3], e[4], e[5]);
    } else if (grid.kind == KindXXDYYD || grid.kind == KindXXYYDD) {
      text = FormatString("Minimum local x   : %12.3f \nMaximum local x   : %12.3f \nSpacing local x   : %12.3f \n"
                          "Minimum local y   : %12.3f \nMaximum local y   : %12.3f \nSpacing local y   : %12.3f \n",
                          e[0], e[1], e[2], e[3], e[4], e[5]);
    } else {
      text = FormatString("Minimum easting   : %12.3f \nMaximum easting   : %12.3f \nSpacing easting   : %12.3f \n"
                          "Minimum northing  : %12.3f \nMaximum northing  : %12.3f \nSpacing northing  : %12.3f \n",
                          e[0], e[1], e[2], e[3], e[4], e[5]);
    }
    text += FormatString("Number of values  : %12d   \n", grid.nodeCount);
    text += ScanOrderText(grid.scanOrder);
    Message(text, false);
  }
  return 1;
}

// Unlike LoadGridData, this leaves the file open on success, because nodes are read from it on
// demand. The storage is always binary here, whatever type the entry gives for the source data.
int CGeoidModel::OpenGridModelFile(int kind) {
  if (m_grid && m_grid->fileName != m_fileName) m_grid.reset();
  if (!m_grid) m_grid = std::make_unique<CGeoidGrid>(m_fileName);
  auto& grid = *m_grid;
  if (!grid.IsOpen() && !grid.OpenForRead(StorageBinary)) {
    FileMessage("Unable to read from file: %s", m_fileName);
    m_grid.reset();
    return 0;
  }
  grid.factor = m_factor;
  grid.offset = m_offset;
  try {
    OpenGridModel(grid, kind == -1 ? m_info.FileOption : kind);
  } catch (const Vyk::File::Exception& e) {
    LogMessage(0, "geoid model file %s: %s", e.fileName().c_str(), e.what());
    grid.Abort();
    if (m_messages) Message(FormatString("Unable to read from file: %s", ShortenPathForMessage(m_fileName).c_str()) +
                                "\n" + e.what(), true);
    m_grid.reset();
    return 0;
  }
  return 1;
}

int CGeoidModel::LoadCoefData(IProgress* progress) {
  SetProgress(progress, 1.0);
  return 0;
}

int CGeoidModel::WriteCoefModelFile(IProgress* progress) {
  SetProgress(progress, 1.0);
  return 0;
}

int CGeoidModel::OpenCoefModelFile() { return 0; }

// Line models: survey lines in a terrain project (GeoidLine.h).
int CGeoidModel::LoadLineData(IProgress* progress) {
  // The same reuse rule as for libraries and grids: data belonging to another file are dropped
  // first.
  if (m_line && m_line->fileName != m_fileName) m_line.reset();
  if (!m_line) m_line = std::make_unique<CGeoidLine>(m_fileName);
  if (!m_line->CGeoidFile::IsOpen() && !m_line->OpenExclusive(0)) {
    FileMessage("Unable to open file: %s", m_fileName);
    m_line.reset();
    return 0;
  }
  CGeoidLine& line = *m_line;
  line.factor = m_factor;
  line.offset = m_offset;
  int kind = m_info.DataOption;
  // The general text kind is refined by the file's extension. A negative answer means the
  // extension says nothing more, and the general kind stays.
  if (kind == KindLineText) {
    const int refined = LineKindFromExtension(m_fileName);
    if (refined >= 0) kind = refined;
  }
  if (kind >= 0) line.kind = kind;
  SetProgress(progress, 0.0);
  CGeoidLine::sLoadReport report;
  bool loaded = true;
  try {
    switch (line.kind) {
      case KindLineText:
      case KindLineSimrad:
      case KindLineSZ:
        loaded = line.LoadPoints(line.kind, ReadLinePoints(m_fileName, line.kind), report);
        break;
      case KindLineCsv: {
        std::vector<std::string> texts;
        const char* data = reinterpret_cast<const char*>(line.Data());
        std::string current;
        // Splits the file's bytes into lines at each newline and drops one carriage return before
        // it, so "a\r\nb" gives "a" and "b". Empty lines in the middle are kept.
        for (uint64_t i = 0; i < line.Size(); ++i) {
          if (data[i] == '\n') {
            if (!current.empty() && current.back() == '\r') current.pop_back();
            texts.push_back(std::move(current));
            // After the move the string's content is unspecified, so it must be cleared before the
            // next line is gathered.
            current.clear();
          } else {
            current += data[i];
          }
        }
        // Keeps a last line that has no newline at its end.
        if (!current.empty()) texts.push_back(std::move(current));
        loaded = line.LoadProfileLines(texts, report);
        break;
      }
      case KindLineProject:
        loaded = line.ReadProject(m_fileName);
        // Built only after the project was read successfully, with the same flag and link settings
        // as the export and the model file use.
        if (loaded) line.BuildSurface(m_lineSurfaceFlag, m_lineLinkAngle, m_lineLinkLength, false);
        break;
      default:  // no lines
        line.InitLines(0);
        break;
    }
  } catch (const Vyk::File::Exception& e) {
    LogMessage(0, "geoid line data %s: %s", e.fileName().c_str(), e.what());
    if (m_messages) Message(FormatString("Unable to read from file: %s", ShortenPathForMessage(m_fileName).c_str()) +
                                "\n" + e.what(), true);
    m_line.reset();
    return 0;
  }
  // Reached when a loader returned false without throwing. The line object is dropped, so a later
  // GetHeight finds no data and returns -999.
  if (!loaded) {
    // No terrain project could be made or read.
    LogMessage(0, "geoid line data %s: no terrain project", m_fileName.c_str());
    FileMessage("Unable to open file: %s", m_fileName);
    m_line.reset();
    return 0;
  }
  SetProgress(progress, 1.0);
  if (line.kind != KindLineCsv) line.FinishLines();
  if (m_messages) {
    std::string text = line.kind == KindLineCsv
                           ? FormatString("Number of cross lines decode: %d \n", report.headerLines)
                           : FormatString("Number of points : %6d \n\n", report.points);
    text += FormatString("Number of sets   : %6d \n", report.sets);
    text += FormatString("Number of lines  : %6d \n", line.lineCount);
    text += "\n";
    Vyk::Ui::Message(text, "Melvo", Vyk::Ui::MessageKind::Information, Vyk::Ui::Buttons::OkCancel);
  }
  return 1;
}

// Saves the loaded lines as a terrain project. Cross-line data are saved directly, while the other
// kinds first get their line sets, outline and surface.
int CGeoidModel::WriteLineModelFile(const std::string& fileName, int, IProgress* progress) {
  if (!m_line) return 0;
  CGeoidLine& line = *m_line;
  if (!line.OpenForWrite(1)) {
    FileMessage("Unable to open file: %s", fileName);
    return 0;
  }
  bool saved = false;
  if (line.kind == KindLineCsv) {
    saved = line.SaveProject(fileName);
  } else {
    // The title is the file name without folder or extension, so out/north.prj gives "north".
    const std::string title = std::filesystem::path(fileName).stem().string();
    SetProgress(progress, 0.0);
    line.project->CountOnLayer(kSurveyLinesLayer, 3);
    line.project->CountOnLayer(kGeoidPointsLayer, 3);
    SetProgress(progress, 0.25);
    line.WriteLineSets(title);
    SetProgress(progress, 0.5);
    line.WriteOutline(m_lineOutlineSide, m_lineOutlineEnd, title);
    SetProgress(progress, 0.75);
    line.BuildSurface(m_lineSurfaceFlag, m_lineLinkAngle, m_lineLinkLength, false);
    saved = line.SaveProject(fileName);
    SetProgress(progress, 1.0);
  }
  if (!saved) FileMessage("Unable to write to file: %s", fileName);
  // Whether or not the save worked, the line data are gone after this point, and OpenLineModelFile
  // or LoadLineData must run before heights can be asked again.
  line.Close();
  m_line.reset();
  return saved ? 1 : 0;
}

int CGeoidModel::OpenLineModelFile(int kind) {
  if (m_line && m_line->fileName != m_fileName) m_line.reset();
  if (!m_line) m_line = std::make_unique<CGeoidLine>(m_fileName);
  if (!m_line->OpenForRead(1)) {
    FileMessage("Unable to open file: %s", m_fileName);
    m_line.reset();
    return 0;
  }
  m_line->factor = m_factor;
  m_line->offset = m_offset;
  // An explicit kind wins; -1 takes the model-file kind of the catalogue entry, not the data-file
  // kind that LoadLineData uses.
  m_line->kind = kind != -1 ? kind : m_info.FileOption;
  m_line->BuildSurface(m_lineSurfaceFlag, m_lineLinkAngle, m_lineLinkLength, false);
  return 1;
}

void CGeoidModel::CloseLibrary() {
  if (m_library && m_library->IsOpen()) m_library->Close();
}
void CGeoidModel::CloseGrid() {
  if (m_grid && m_grid->IsOpen()) m_grid->Close();
}
void CGeoidModel::CloseCoef() {
  if (m_coef && m_coef->IsOpen()) m_coef->Close();
}
void CGeoidModel::CloseLine() {
  if (m_line) m_line->Close();
}

int CGeoidModel::WriteGridText(IProgress* progress) {
  if (!m_grid) return 0;
  std::string path = m_fileName;
  // The text goes beside the current file under the same name with a txt extension. After a
  // successful grid export that current file is the model file.
  SetExtension(path, "txt", false);
  try {
    return WriteGridTextFile(*m_grid, path, progress);
  } catch (const Vyk::File::Exception& e) {
    LogMessage(0, "geoid text %s: %s", e.fileName().c_str(), e.what());
    FileMessage("Unable to open file: %s", path);
    return 0;
  }
}

int CGeoidModel::WriteGridModelFile(const std::array<double, 6>* clip, int datum, IProgress* progress) {
  if (!m_grid) return 0;
  try {
    // The qualified name is required: inside this method the plain name would find the member
    // functions instead of the free function that writes the file.
    return static_cast<int>(Vyk::Geoid::WriteGridModelFile(*m_grid, m_fileName, clip, progress));
  } catch (const Vyk::File::Exception& e) {
    LogMessage(0, "geoid model file %s: %s", e.fileName().c_str(), e.what());
    FileMessage("Unable to open file: %s", m_fileName);
    return 0;
  }
}

int CGeoidModel::WriteGridBinary(const std::string& fileName, const std::vector<float>& values) {
  if (!m_grid) return 0;
  try {
    return static_cast<int>(Vyk::Geoid::WriteGridBinary(fileName, m_grid->header, values));
  } catch (const Vyk::File::Exception& e) {
    LogMessage(0, "geoid grid %s: %s", e.fileName().c_str(), e.what());
    FileMessage("Unable to write to file: %s", fileName);
    return 0;
  }
}

// Samples the open library at each node of its extents and writes the values as a Surfer grid. All
// values are gathered first, so the file is not touched until the sampling is finished.
int CGeoidModel::WriteLibrarySurfer(const std::string& fileName, int datum, IProgress* progress) {
  if (!m_library || !m_library->IsOpen()) return 0;
  const auto& lib = *m_library;
  const auto& e = lib.extents;
  // At least two nodes are required in each direction; anything less returns 0 before sampling.
  if (lib.nodesFirst < 2 || lib.nodesSecond < 2) return 0;
  std::vector<float> rows;
  rows.reserve(static_cast<std::size_t>(lib.nodeCount));
  for (int i = 0; i < lib.nodesFirst; ++i) {
    // Each coordinate is computed from its index rather than by adding the spacing repeatedly, so
    // errors do not build up. A minimum of 50 with spacing 0.5 gives 51.5 at i = 3.
    const double first = RoundScaled(e[0] + i * e[2], 3600000.0);
    for (int j = 0; j < lib.nodesSecond; ++j) {
      const double second = RoundScaled(e[3] + j * e[5], 3600000.0);
      // The second coordinate runs fastest, so node (i, j) lands at i * nodesSecond + j; with 4
      // nodes in a row, (2, 1) is element 9. The library's value is stored without the model's
      // factor or offset.
      rows.push_back(static_cast<float>(lib.function(first, second, 0.0)));
    }
    // Reported once per row, counting finished rows: with 5 rows it goes from 0.2 to 1.0.
    SetProgress(progress, static_cast<double>(i + 1) / lib.nodesFirst);
  }
  try {
    return static_cast<int>(WriteSurferGrid(fileName, e, lib.nodesFirst, lib.nodesSecond, rows));
  } catch (const Vyk::File::Exception& ex) {
    LogMessage(0, "geoid Surfer grid %s: %s", ex.fileName().c_str(), ex.what());
    FileMessage("Unable to write to file: %s", fileName);
    return 0;
  }
}

// Changes v in place when it snaps, so callers go on with the adjusted coordinate. With limits 50
// to 60 and spacing 0.5, 49.96 becomes 50 and 50.004 becomes 50, while 49.94 fails because it is
// more than 0.05 outside.
bool CGeoidModel::CheckLimit(double& v, double minimum, double maximum, double spacing) const {
  const auto fail = [&] {
    Message(FormatString("Coordinate %lf out of limits [%lf, %lf]", v, minimum, maximum), true);
    return false;
  };
  // NaN has to be caught here, since each comparison below would be false for it and it would pass
  // as valid.
  if (!std::isfinite(v)) return fail();
  if (v < minimum) {
    if (minimum - v < 0.1 * spacing) v = minimum;
    else return fail();
  } else if (v - minimum < 0.01 * spacing) {
    v = minimum;
  }
  if (v > maximum) {
    if (v - maximum < 0.1 * spacing) v = maximum;
    else return fail();
  } else if (maximum - v < 0.01 * spacing) {
    v = maximum;
  }
  return true;
}

// Missing coordinates count as 0. With only two values given, the result is the model's value
// itself, because nothing is subtracted.
double CGeoidModel::GetHeight(const double* point, int count) {
  const double first = count > 0 ? point[0] : 0;
  const double second = count > 1 ? point[1] : 0;
  const double h = count > 2 ? point[2] : 0;
  return GetHeight(first, second, h);
}

double CGeoidModel::GetHeight(double first, double second, double h) {
  double height = kNone;
  if (m_number < 0 || m_method < 0) {
    height = kNone;
  } else if (m_method == CalcManual) {
    // The manual model is a constant surface: the position and factor play no part, and an offset
    // of 45.5 with h = 5.5 gives 40.
    height = m_offset - h;
  } else if (m_method == CalcLibrary) {
    height = LibraryHeight(first, second, h);
  } else if (m_method == CalcBilinear || m_method == CalcSpline) {
    height = GridHeight(first, second, h);
  } else if (IsLineMethod(m_method)) {
    // The given height is handed to GetLevel along with the position; nothing is subtracted here
    // as it is for the other methods.
    if (m_line) height = m_line->GetLevel(first, second, h);
    else Message("Unable to interpolate geoid height", true);
  }
  // Failures are stored too, so LastHeight returns -999 after a failed query.
  m_lastHeight = height;
  return height;
}

double CGeoidModel::LibraryHeight(double first, double second, double h) {
  if (!m_library || !m_library->IsOpen()) {
    Message("Unable to calculate geoid height (DLL)", true);
    return kNone;
  }
  // The limits come from the catalogue entry, not from the extents the library object holds.
  const auto& e = m_info.extents;
  if (!CheckLimit(first, e[0], e[1], e[2]) || !CheckLimit(second, e[3], e[4], e[5])) return kNone;
  const double value = m_library->function(first, second, 0.0);
  // Must come before scaling. With a factor of -1 and no offset, a missing value would otherwise
  // turn into a believable 999.
  if (value == kNone) return kNone;
  return value * (m_factor != 0 ? m_factor : 1.0) + m_offset - h;
}

// Finds the point's position in the grid as fractional node numbers, then takes a node's value or
// interpolates. The coordinates are passed by value, so wrapping and snapping do not reach the
// caller.
double CGeoidModel::GridHeight(double first, double second, double h) {
  if (!m_grid || (!m_grid->IsOpen() && !m_grid->IsLoaded()) || m_grid->nodeCount <= 0) {
    Message("Unable to interpolate geoid height", true);
    return kNone;
  }
  const CGeoidGrid& grid = *m_grid;
  const auto& e = grid.extents;
  if (!CheckLimit(first, e[0], e[1], e[2])) return kNone;
  // Moves a longitude into the grid's own range before the limit check. On a grid from 0 to 360,
  // -5 becomes 355; on one from -10 to 30, 355 becomes -5. Otherwise whole turns are removed, so
  // 365 becomes 5, and fmod keeps the sign of a negative value.
  if (IsGeographicKind(grid.kind)) {
    if (second < 0 && second < e[3] && e[4] >= 180) second += 360;
    else if (second >= 180 && second > e[4] && e[3] < 0) second -= 360;
    else second = std::fmod(second, 360.0);
  }
  if (!CheckLimit(second, e[3], e[4], e[5])) return kNone;
  // Distances from the minimum in spacings: with minimum 50 and spacing 0.5, 51.25 gives 2.5,
  // halfway between nodes 2 and 3. The limit checks have already snapped both coordinates into the
  // extents, so neither number is negative.
  const double u = (first - e[0]) / e[2];
  const double w = (second - e[3]) / e[5];
  double value;
  const double ru = std::round(u), rw = std::round(w);
  // Within a thousandth of a spacing of a node in both directions, that node's value is used
  // directly and nothing is interpolated. For example, (2.0004, 5) takes node (2, 5).
  if (std::fabs(u - ru) <= 0.001 && std::fabs(w - rw) <= 0.001) {
    value = grid.NodeValue(static_cast<int>(ru), static_cast<int>(rw));
  } else if (m_method == CalcSpline && grid.axisFlag == 0) {
    // Cubic interpolation needs both the spline method and an axis flag of 0. A spline model with
    // another flag falls through to bilinear.
    value = grid.Cubic(u, w);
  } else {
    value = grid.Bilinear(u, w);
  }
  // Checked before h is subtracted, so callers can still recognise the result as exactly -999.
  if (value == kNone) return kNone;
  // Node values are final: a loaded grid took factor and offset when it was read, a model file
  // read on demand applies them to each node it reads. Neither is applied again.
  return value - h;
}

}  // namespace Vyk::Geoid
