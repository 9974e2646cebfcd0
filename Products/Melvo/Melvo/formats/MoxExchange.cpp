/*
 * Moves points and triangles between the survey model and a terrain library that is bound at run
 * time. CMoxsLibLoader finds the library and its two factory functions; the matrix writer, the
 * imports and the triangle export each make their library object through it and release that
 * object before the loader goes. The matrix writer runs as Open, Write for each point, then Close.
 * Both imports share ImportFiles and differ in how they read a file. ExportTriangles loads
 * soundings into a point buffer, triangulates them and writes the triangles whose edges are short
 * enough.
 */
#include "MoxExchange.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>

#include "MelvoPointBuffer.h"
#include "MelvoStrings.h"
#include "Registry.h"
#include "UserInterface.h"
#include "VYKGrid.h"
#include "ZLD.h"
#include "ZLDIterator.h"

namespace Vyk::Melvo::Imports {

namespace {

constexpr int kPointsPerReport = 10000;
const char* const kTooManySoundings =
    "The export can not be completed because the selection contains too many soundings.";

std::string FileNameOf(const std::string& path) {
  // Both kinds of slash count as separators, and a path without one is returned whole.
  const std::size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string Formatted(const char* format, const std::string& text) {
  // `format` must hold exactly one %s. Longer results are cut at 4095 characters.
  char buffer[4096];
  std::snprintf(buffer, sizeof buffer, format, text.c_str());
  return buffer;
}

}  // namespace

// ---- binding ----------------------------------------------------------------------------------

CMoxsLibLoader::CMoxsLibLoader() {
  // The registry folder is tried first. A missing key or value, another value type or an empty
  // folder is no error and leads straight to the program's folder.
  Registry::CKey key;
  if (Registry::CKey::Open(Registry::Root::LocalMachine, kRegistryKey, Registry::kQueryValue, key) ==
      Registry::Status::Success) {
    Registry::sValue value;
    if (key.QueryValue(kRegistryValue, value) == Registry::Status::Success && value.type == Registry::REG_SZ) {
      std::string folder(value.data.begin(), value.data.end());
      // The stored bytes may include the terminating zero, which would otherwise become part of
      // the folder name.
      folder = folder.substr(0, folder.find('\0'));
      if (!folder.empty() && !m_module.Load(kLibraryName, folder))
        m_error = "IMoxsLib cannot be loaded from '" + folder + "' (registry value \"Location\"): " +
                  m_module.ErrorText() + ". ";
    }
  }
  // A failed first attempt has left its message in m_error, and this one is appended, so the user
  // sees both reasons. When the second attempt succeeds, Error no longer uses the text.
  if (!m_module.IsLoaded() && !m_module.Load(kLibraryName)) {
    m_error += "IMoxsLib cannot be loaded from the program's folder: " + m_module.ErrorText();
    return;
  }
  // Callers must test the factory they need for null before using it: a library can load and still
  // lack the function.
  createGrid = m_module.Function<IMoxsDtmFactory>(kIMoxsDtmFactory);
  createTriangles = m_module.Function<IMoxsTrianglesFactory>(kIMoxsTrianglesFactory);
}

// Meant for a caller that found its factory null: with the library loaded, it reports the function
// as absent without checking again.
std::string CMoxsLibLoader::Error(const char* factory) const {
  if (!m_module.IsLoaded()) return m_error;
  return "'" + m_module.Path() + "' has no function " + factory + ".";
}

// ---- the matrix writer --------------------------------------------------------------------------

CGridMoxMatrixWriter::~CGridMoxMatrixWriter() {
  // Not closed (the export stopped): the grid is written to its own file, which goes; the
  // target stays as it was.
  if (m_grid) {
    // The release comes before the removal because the library writes the file at Release; the
    // other way round, the part file would stay behind. The error code overload keeps the
    // destructor from throwing.
    m_grid->Release();
    m_grid = nullptr;
    std::error_code ec;
    std::filesystem::remove(PartPath(), ec);
  }
}

// The part file lies in the target's folder, so the rename in Close does not cross file systems.
std::string CGridMoxMatrixWriter::PartPath() const { return m_path + ".part"; }

bool CGridMoxMatrixWriter::MatrixSize(const sMatrixSource& source, int& columns, int& rows) {
  // Counts grid points, not gaps: a width of 100 with cell size 10 gives 11 columns, and a width
  // of 95 gives 10. Rows use the absolute height, so top and bottom may come in either order,
  // while a right edge left of the left one gives less than 1 and is refused.
  const double c = std::trunc((source.right - source.left) / source.cellSize + 1);
  const double r = std::trunc(std::fabs((source.top - source.bottom) / source.cellSize) + 1);
  // The range is tested as double because converting a value that does not fit in an int is
  // undefined. The negated form refuses NaN as well.
  if (!(c >= 1 && c <= std::numeric_limits<int>::max() && r >= 1 && r <= std::numeric_limits<int>::max()))
    return false;
  columns = int(c);
  rows = int(r);
  return true;
}

bool CGridMoxMatrixWriter::Open(const std::string& path, const GriddedPointsSettings&) {
  // The extent, cell size and height range come from m_source, which must be filled before this
  // call; the settings argument is not used.
  m_path = path;
  m_error.clear();
  m_dropped = 0;
  int columns = 0, rows = 0;
  // The cell size is checked first because MatrixSize divides by it.
  if (!(m_source.cellSize > 0) || !std::isfinite(m_source.cellSize) || !MatrixSize(m_source, columns, rows)) {
    m_error = "'" + path + "': the terrain matrix would have no cells or too many.";
    return false;
  }
  // The loader is a member because the library must stay loaded as long as m_grid is in use.
  m_loader = std::make_unique<CMoxsLibLoader>();
  if (!m_loader->createGrid) {
    m_error = "'" + path + "' cannot be written: " + m_loader->Error(kIMoxsDtmFactory);
    m_loader.reset();
    return false;
  }
  m_grid = m_loader->createGrid();
  if (!m_grid) {
    m_error = "'" + path + "' cannot be written: the terrain library made no grid.";
    m_loader.reset();
    return false;
  }
  // The library writes its file at Release; it writes beside the target, and Close puts the
  // finished file in the target's place, so a stopped export leaves the target alone.
  if (!m_grid->Create(PartPath().c_str(), m_source.left, m_source.bottom, 0, m_source.cellSize, m_source.cellSize, columns,
                      rows, m_source.lowest, m_source.highest)) {
    // The grid's code lives in the library, so the grid is released before the loader is dropped.
    m_grid->Release();
    m_grid = nullptr;
    m_loader.reset();
    m_error = "'" + path + "': the terrain library cannot create a matrix of " + std::to_string(columns) + " x " +
              std::to_string(rows) + " cells.";
    return false;
  }
  return true;
}

bool CGridMoxMatrixWriter::Write(double x, double y, double value) {
  if (!m_grid) return false;
  // A point the grid refuses is counted for Notice and does not stop the export; false is returned
  // only when no grid is open.
  if (!m_grid->AddPoint(x, y, value)) ++m_dropped;
  return true;
}

bool CGridMoxMatrixWriter::Close() {
  // Without a grid this repeats the earlier outcome: false after a failed Open or Close, true
  // after a successful Close.
  if (!m_grid) return m_error.empty();
  const int released = m_grid->Release();
  m_grid = nullptr;
  m_loader.reset();
  std::error_code ec;
  // A good return value alone is not enough: the part file must also exist before it may replace
  // the target.
  if (released < 0 || !std::filesystem::is_regular_file(PartPath(), ec)) {
    std::filesystem::remove(PartPath(), ec);
    m_error = "'" + m_path + "' cannot be written; an old file of that name is left as it was.";
    return false;
  }
  std::filesystem::rename(PartPath(), m_path, ec);
  if (ec) {
    // The message is built before the removal, which overwrites `ec`.
    m_error = "'" + m_path + "' cannot be written: " + ec.message() + "; an old file of that name is left as it was.";
    std::filesystem::remove(PartPath(), ec);
    return false;
  }
  return true;
}

std::string CGridMoxMatrixWriter::Notice() const {
  if (m_dropped == 0) return {};
  return "'" + m_path + "': " + std::to_string(m_dropped) + " points lie outside the matrix or its height range and were not stored.";
}

// ---- imports ------------------------------------------------------------------------------------

namespace {

// Reads the points of one file into the model through `read`, which returns the points' count or
// -1 when the file cannot be opened. The pseudo line is made only when the file opens.
template <class Read>
sGridCommandResult ImportFiles(const GridCommandContext& context, const std::vector<std::string>& paths,
                               const sMoxImportKind& kind, const char* factoryName, Read&& read) {
  sGridCommandResult result;
  CCommandReport report(context);
  if (!CheckCommandInput(context, result)) return result;
  // Checked before the job starts, so a refused import loads no library and shows no progress.
  if (context.model->IsReadOnly()) {
    result.errors.push_back("The survey is open read-only; nothing can be imported into it.");
    return result;
  }
  report.JobStarted(Vyk::kStringImportingData);
  // Ends the job on each way out from here on, including an exception. It stands after JobStarted
  // so that the refusals above do not end a job that never began.
  struct sEnd {
    CCommandReport& r;
    ~sEnd() { r.JobEnded(); }
  } end{report};
  VYK::ZLD2::CZLD& model = *context.model;
  const uint8_t quality[4] = {0, 0, 0, 0};
  for (std::size_t i = 0; i < paths.size() && !result.stopped; ++i) {
    const std::string& path = paths[i];
    CMoxsLibLoader loader;
    // The bar shows the share of files begun: the third of four reports 0.5. A false result stops
    // the run, and the files imported before it stay in the model.
    if (!report.Bar(double(i) / double(paths.size()))) {
      result.stopped = true;
      break;
    }
    report.Line(Formatted("Importing file: %s.", FileNameOf(path)));
    int ping = -1;
    bool lineMade = false;
    auto makeLine = [&]() -> bool {
      // A second call returns the first outcome, without another line or a repeated error message.
      if (lineMade) return ping >= 0;
      lineMade = true;
      const int lineFile = model.AddLineFile(FileNameOf(path), path, kind.project, "", "");
      // Each record needs the id of the one before it, so a negative id is passed down the chain
      // and ends up in `ping`.
      const int system = lineFile < 0 ? -1 : model.AddSystem(lineFile, kind.id, 0, 0.0, kind.device);
      const int transducer = system < 0 ? -1 : model.AddTransducer(system, kind.id, 1, 0.0, 0.0, 0.0);
      ping = transducer < 0 ? -1 : model.AddPing(system, transducer, 1, 0, 0.0, 0.0, 1, 1);
      model.FlushBlocks();
      if (ping < 0) result.errors.push_back("'" + path + "': the survey cannot take new line files.");
      return ping >= 0;
    };
    auto add = [&](double x, double y, double z) {
      // `ping` is captured by reference, so makeLine must have succeeded before the first point is
      // added. Soundings the model refuses are not counted.
      if (model.AddSounding(x, y, z, quality, ping, 1, 0, 0)) ++result.count;
    };
    // The casts give both function pointers one common type, which the conditional operator needs.
    // A missing factory is noted for this file and the loop goes on to the next.
    if (!loader.IsLoaded() || !(kind.id == kMatrixImport.id ? (void*)loader.createGrid : (void*)loader.createTriangles)) {
      result.errors.push_back("'" + path + "' cannot be read: " + loader.Error(factoryName));
      report.Line(result.errors.back());
      continue;
    }
    // False means that the library made no object or could not open the file. A failure in
    // makeLine has already left its own message, so the readers still return true for it.
    if (!read(loader, path, makeLine, add)) {
      result.errors.push_back("'" + path + "' cannot be read: it is missing, damaged or not a file of this kind.");
      report.Line(result.errors.back());
    }
  }
  model.FlushBlocks();
  report.Bar(1.0);
  if (context.updateZoomGrid) context.updateZoomGrid();
  // One failed file makes the whole result not ok, though `count` still holds the soundings added
  // from the others.
  result.ok = !result.stopped && result.errors.empty();
  return result;
}

}  // namespace

sGridCommandResult ImportTerrainMatrices(const GridCommandContext& context, const std::vector<std::string>& paths) {
  return ImportFiles(context, paths, kMatrixImport, kIMoxsDtmFactory,
                     [](CMoxsLibLoader& loader, const std::string& path, auto& makeLine, auto& add) {
                       IMoxsDtm* grid = loader.createGrid();
                       if (!grid) return false;
                       const bool opened = grid->Open(path.c_str()) == 1;
                       if (opened && makeLine()) {
                         double x, y, z;
                         while (grid->GetNextPoint(&x, &y, &z)) add(x, y, z);
                       }
                       // Reached whether or not the file opened, since the object exists in both
                       // cases.
                       grid->Release();
                       return opened;
                     });
}

sGridCommandResult ImportTriangleFiles(const GridCommandContext& context, const std::vector<std::string>& paths) {
  return ImportFiles(context, paths, kTriangleImport, kIMoxsTrianglesFactory,
                     [](CMoxsLibLoader& loader, const std::string& path, auto& makeLine, auto& add) {
                       IMoxsTriangles* set = loader.createTriangles();
                       if (!set) return false;
                       const bool opened = set->Open(path.c_str()) == 1;
                       if (opened && makeLine()) {
                         // Unlike the matrix reader, this one sets the iterator back before
                         // reading the points.
                         set->ResetPointIterator();
                         double p[3];
                         while (set->GetNextPoint(p)) add(p[0], p[1], p[2]);
                       }
                       set->Release();
                       return opened;
                     });
}

// ---- triangle export ------------------------------------------------------------------------------

double TriangleEdgeLimit(const TriangleExportSettings& settings, double meanEdge, double levelZeroCell) {
  if (!settings.automatic) return settings.maximum;
  // With a mean edge of 3 and a level zero cell of 10 the limit is max(15, 50) = 50; without a
  // grid the cell is 0 and the limit is 15.
  return std::max(5.0 * meanEdge, levelZeroCell > 0 ? 5.0 * levelZeroCell : 0.0);
}

sGridCommandResult ExportTriangles(const GridCommandContext& context, Vyk::CMelvoPointBuffer& buffer,
                                   const std::string& path, const TriangleExportSettings& settings,
                                   int32_t viewMaxPointCount) {
  // The caller's buffer is cleared and refilled. After a successful export it still holds the
  // exported points and their triangles.
  sGridCommandResult result;
  CCommandReport report(context);
  if (!CheckCommandInput(context, result)) return result;
  report.JobStarted(Vyk::kStringExportingData);
  struct sEnd {
    CCommandReport& r;
    ~sEnd() { r.JobEnded(); }
  } end{report};
  const CRealPolygon* polygon = context.AreaPolygon(settings.area);
  VYK::ZLD2::CZLDIterator it(*context.model);
  // Without a polygon the iterator is not narrowed, and the soundings of the whole model are
  // visited.
  if (polygon) it.SetPolygon(*polygon, false);

  // The bounds start reversed, so the first sounding sets both the minimum and the maximum.
  double minX = HUGE_VAL, minY = HUGE_VAL, minZ = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL, maxZ = -HUGE_VAL;
  bool tooMany = false, noMemory = false;
  {
    // The write lock ends with this block, before the message boxes below wait for the user and
    // before the triangulation.
    struct sWriter {
      CPointBufferLock& lock;
      explicit sWriter(CPointBufferLock& l) : lock(l) { lock.EnterWriter(); }
      ~sWriter() { lock.LeaveWriter(); }
    } writer(buffer.DataLock());
    buffer.Clear();
    report.Bar(0.05);
    report.Line(Vyk::GetMelvoString(Vyk::kStringLoadingData));
    // Added in 64 bits so that a large view limit cannot overflow.
    const int64_t limit = int64_t(viewMaxPointCount) + CMelvoPointBuffer::kSpare;
    if (!buffer.Reserve(viewMaxPointCount + 50000, false)) {
      noMemory = true;
    } else {
      VYK::ZLD2::SZLDSounding s;
      int64_t n = 0;
      for (bool more = it.First(s); more; more = it.Next(s)) {
        if (s.flags & 0x0001) continue;
        sMelvoPoint p{};
        p.x = s.x, p.y = s.y, p.z = s.height;
        // Skipped soundings do not advance n, so the sequence numbers have no gaps.
        p.sequence = int32_t(n);
        if (buffer.AddPoint(p) < 0) {
          noMemory = true;
          break;
        }
        minX = std::min(minX, s.x), maxX = std::max(maxX, s.x), minY = std::min(minY, s.y);
        maxY = std::max(maxY, s.y), minZ = std::min(minZ, s.height), maxZ = std::max(maxZ, s.height);
        // The test follows the insertion: exactly `limit` soundings pass, and one more ends the
        // load.
        if (++n > limit) {
          tooMany = true;
          break;
        }
        // Progress is reported once per 10000 points to keep the loop fast. Loading fills the bar
        // from 0.05 to 0.25, so halfway through the iterator it shows 0.15.
        if (n % kPointsPerReport == 0 && !report.Bar(0.05 + 0.2 * it.GetProgress())) {
          result.stopped = true;
          break;
        }
      }
    }
    // Out of memory or too many: nothing half-loaded stays in the buffer.
    if (noMemory || tooMany || result.stopped) buffer.Clear();
  }
  if (noMemory) {
    result.errors.push_back("'" + path + "': " + Vyk::GetMelvoString(Vyk::kStringOutOfMemory));
    Vyk::Ui::Message(Vyk::GetMelvoString(Vyk::kStringOutOfMemory), "Melvo", Vyk::Ui::MessageKind::Error);
    return result;
  }
  if (tooMany) {
    result.errors.push_back("'" + path + "': " + kTooManySoundings);
    Vyk::Ui::Message(kTooManySoundings, "Melvo", Vyk::Ui::MessageKind::Error);
    return result;
  }
  // A stop by the user adds no error message; `ok` is not set.
  if (result.stopped) return result;

  report.Bar(0.25);
  report.Line("Triangulating data...");
  if (!buffer.Triangulate() || buffer.TriangleCount() == 0) {
    // Having no triangles counts as a finished command with a notice, not as a failure.
    result.notices.push_back("'" + path + "': the soundings give no triangles; no file was written.");
    report.Line(result.notices.back());
    result.ok = true;
    return result;
  }

  // A cell size of 0 tells TriangleEdgeLimit that there is no open grid to take into account.
  const double levelZero = context.displayGrid && context.displayGrid->IsOpen() ? context.displayGrid->GetCellSize(0) : 0.0;
  // Held until the function returns, because the raw pointers taken below lead into the buffer.
  CPointBufferReadLock lock(buffer.DataLock());
  const double limit = TriangleEdgeLimit(settings, buffer.MeanEdgeLength(), levelZero);
  report.Bar(0.5);
  report.Line("Writing file...");
  const sMelvoPoint* points = buffer.Points();
  const sMelvoTriangle* triangles = buffer.Triangles();
  const int32_t pointCount = buffer.PointCount(), triangleCount = buffer.TriangleCount();
  auto shortEdges = [&](const sMelvoTriangle& t) {
    auto shorter = [&](int32_t a, int32_t b) {
      // The length is measured in the plane, without height. An edge exactly as long as the limit
      // already drops its triangle.
      return std::hypot(points[a].x - points[b].x, points[a].y - points[b].y) < limit;
    };
    return shorter(t.a, t.b) && shorter(t.b, t.c) && shorter(t.c, t.a);
  };
  int32_t kept = 0;
  // Create needs the number of triangles in advance, so they are counted here and written in a
  // second pass with the same test, which keeps the two numbers equal.
  for (int32_t i = 0; i < triangleCount; ++i) kept += shortEdges(triangles[i]) ? 1 : 0;

  CMoxsLibLoader loader;
  if (!loader.createTriangles) {
    ShowFailure(result, report, "'" + path + "' cannot be written: " + loader.Error(kIMoxsTrianglesFactory));
    return result;
  }
  IMoxsTriangles* set = loader.createTriangles();
  if (!set) {
    ShowFailure(result, report, "'" + path + "' cannot be written: the terrain library made no triangle set.");
    return result;
  }
  if (!set->Create(path.c_str(), pointCount, kept, minX, minY, minZ, maxX, maxY, maxZ)) {
    set->Release();
    ShowFailure(result, report, "'" + path + "' cannot be written: the terrain library cannot hold " +
                                    std::to_string(pointCount) + " points.");
    return result;
  }
  // The points go in complete and in buffer order, including those no kept triangle uses, because
  // the triangles below refer to them by their buffer index.
  for (int32_t i = 0; i < pointCount; ++i) {
    const double xyz[3] = {points[i].x, points[i].y, points[i].z};
    if (!set->AddPoint(xyz)) {
      set->Release();
      ShowFailure(result, report, "'" + path + "' cannot be written: the terrain library cannot hold its points.");
      return result;
    }
  }
  for (int32_t i = 0; i < triangleCount; ++i)
    if (shortEdges(triangles[i])) {
      const int index[3] = {triangles[i].a, triangles[i].b, triangles[i].c};
      set->AddTriangleByIndex(index);
    }
  report.Bar(1.0);
  // Save shows its own failure message.
  const bool saved = set->Save() == 1;
  set->Release();
  if (!saved) {
    result.errors.push_back("'" + path + "' cannot be written.");
    report.Line(result.errors.back());
    return result;
  }
  // The count reported is that of the triangles written, not of the points.
  result.count = kept;
  result.ok = true;
  return result;
}

}  // namespace Vyk::Melvo::Imports
