/*
 * Turns the limits, counts and cell sizes of a size page into the geometry and depth coding of a
 * new grid, builds that grid, and compares two grids for differences and volumes. On the size page
 * the field just left drives the value computed from it, and PrepareFinish turns the outcome into
 * an sGrid. CDTMWizardModel::Finish makes the grid and its coding from that sGrid, then fills it
 * from an XYZ file or triangles. The difference part needs its limits first (Evaluate), then
 * Finish for grid and volumes; the report methods read the members Finish left. Depth code 0 means
 * an empty cell, which shapes the interval formulas.
 */
#include "DTMWizardModel.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "DTMdiff.h"
#include "DTMgeoid.h"
#include "GuideStepLib.h"
#include "MatrixException.h"
#include "ProgressDlg.h"
#include "Strings.h"
#include "TriSpanLib.h"
#include "UserInterface.h"
#include "XYZfile.h"

namespace {
constexpr double kPi = 3.1415926535898;

// A count from a computed value: none (keep the old one) unless it is finite and fits.
bool ToCount(double v, unsigned& out) {
  // The range is tested before the cast, because converting a double that does not fit into
  // unsigned is undefined behaviour. NaN and infinity fail the first test.
  if (!std::isfinite(v) || v < 0.0 || v > 4294967295.0) return false;
  out = static_cast<unsigned>(v);
  return true;
}

// Multiplies in 64 bits and stops at the largest unsigned instead of wrapping: 70000 by 70000
// gives 4294967295, not the low bits of 4900000000.
unsigned Total(unsigned a, unsigned b) {
  const uint64_t t = uint64_t(a) * b;
  return t > 0xFFFFFFFFull ? 0xFFFFFFFFu : unsigned(t);
}

bool Readable(const std::string& path) {
  // Tests only that something exists under the path. Whether it is a grid that can be read shows
  // later, when CDTM opens it and may throw.
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

// printf into a string; the C library's decimal comma of another locale becomes a point.
std::string Format(const char* format, double value) {
  char text[128];
  std::snprintf(text, sizeof text, format, value);
  std::string s(text);
  for (char& c : s)
    if (c == ',') c = '.';
  return s;
}

}  // namespace

// A negative factor turns the range round, so the ends are sorted after the correction: 10 to 20
// with factor -1 and offset 5 gives -5 and -15, returned as -15 and -5.
void CorrectedRange(double fileMin, double fileMax, double factor, double offset, double& outMin, double& outMax) {
  const double a = fileMin * factor + offset, b = offset + factor * fileMax;
  outMin = a < b ? a : b;
  outMax = a <= b ? b : a;
}

// ---- size page ----

void CDTMsizeCalc::TakeOver(const double correctedMin[3], const double correctedMax[3]) {
  minX = correctedMin[0];
  maxX = correctedMax[0];
  minY = correctedMin[1];
  maxY = correctedMax[1];
  minDepth = correctedMin[2];
  maxDepth = correctedMax[2];
  // A flat range would give an interval of zero, so there the old interval stays and the maximum
  // moves instead: depth 12 with interval 0.01 gives a maximum of 667.33.
  if (minDepth != maxDepth)
    interval = (maxDepth - minDepth) / 65533.0;
  else
    maxDepth = minDepth + interval * 65533.0;
  for (int axis = 0; axis < 2; ++axis) {
    // With depths at cell centres the limits are the first and last centre, and n cells have n - 1
    // spacings between them: 0 to 1000 with 1001 columns gives a cell of 1.0.
    const double n = centres ? double(Count(axis)) - 1.0 : double(Count(axis));
    const double cell = Span(axis) / n;
    // One column with cell centres has no spacing to take: the old cell size stays.
    if (n > 0 && std::isfinite(cell)) Cell(axis) = cell;
  }
  sizeX = maxX - minX;
  sizeY = maxY - minY;
  totalCells = Total(columns, rows);
}

// Keeps the count and fits the cell size to it. A grid parallel to the axes is measured between
// its limits, a rotated one by its total size, where the cell-centres choice plays no part.
void CDTMsizeCalc::LeaveCount(int axis) {
  const unsigned n = Count(axis);
  if (n != 0) {
    double cell = 0;
    bool ok = true;
    if (orientation == 1) {
      if (centres && n == 1)
        ok = false;  // one cell centre spans nothing
      else
        cell = Span(axis) / (centres ? double(n) - 1.0 : double(n));
    } else {
      cell = Size(axis) / double(n);
    }
    if (ok && std::isfinite(cell)) Cell(axis) = cell;
  }
  totalCells = Total(columns, rows);
}

// Keeps the cell size and rounds the count up, so that the grid still reaches the maximum. With
// centres, half a cell is added first: span 1000 and cell 3 give 333.83, so 334 cells; the last
// centre lies at 999 and its cell ends at 1000.5.
void CDTMsizeCalc::LeaveCellSize(int axis) {
  const double cell = Cell(axis);
  if (cell > 0) {
    const double v = orientation == 1 ? (centres ? (Span(axis) + cell / 2.0) / cell : Span(axis) / cell)
                                      : Size(axis) / cell;
    ToCount(std::ceil(v), Count(axis));
  }
  totalCells = Total(columns, rows);
}

void CDTMsizeCalc::LeaveSize(int axis) {
  if (Count(axis) != 0) Cell(axis) = Size(axis) / double(Count(axis));
  totalCells = Total(columns, rows);
}

// The counts are held and the cell sizes recomputed, from the limits or from the total sizes as
// the new orientation asks.
void CDTMsizeCalc::OrientationChanged() {
  for (int axis = 0; axis < 2; ++axis) orientation == 1 ? LeaveCount(axis) : LeaveSize(axis);
}

// Here the cell sizes are held and the counts move: limits 0 to 1000 with cell 1 give 1001 columns
// with centres and 1000 without.
void CDTMsizeCalc::CentresChanged() {
  LeaveCellSize(0);
  LeaveCellSize(1);
}

// The counterpart of LeaveInterval, with the same 65533 steps between the limits. The interval
// takes the sign of maxDepth - minDepth, which PrepareFinish relies on when the limits are entered
// the wrong way round.
void CDTMsizeCalc::LeaveMaxDepth() { interval = (maxDepth - minDepth) / 65533.0; }

void CDTMsizeCalc::LeaveInterval() { maxDepth = interval * 65533.0 + minDepth; }

bool CDTMsizeCalc::PrepareFinish(sGrid& grid) const {
  // Written as a negated comparison so that NaN is refused together with zero and negative sizes.
  if (!(cellSizeX > 0) || !(cellSizeY > 0) || !std::isfinite(cellSizeX) || !std::isfinite(cellSizeY)) return false;
  if (minDepth == maxDepth) return false;
  // The page's angle and the grid's rotation have opposite signs; CopyFromExisting turns the sign
  // back when it reads a grid.
  grid.rotation = orientation == 1 ? 0.0 : -gridAngle;
  grid.originE = minX;
  grid.originN = minY;
  if (centres) {
    const double a = grid.rotation * kPi / 180.0;
    // The minimum is the centre of the first cell here, while the origin is that cell's corner.
    // The origin therefore moves back half a cell along both rotated axes: with no rotation, cells
    // of 2 and a minimum of 100, it becomes 99.
    grid.originE -= std::cos(a) * cellSizeX / 2.0 - std::sin(a) * cellSizeY / 2.0;
    grid.originN -= std::sin(a) * cellSizeX / 2.0 + std::cos(a) * cellSizeY / 2.0;
  }
  grid.minDepth = minDepth;
  grid.maxDepth = maxDepth;
  grid.interval = interval;
  // Limits in reverse order come with a negative interval, so both are turned together. This has
  // to happen before the step below, which must go under the smaller limit.
  if (grid.minDepth > grid.maxDepth) {
    std::swap(grid.minDepth, grid.maxDepth);
    grid.interval = -grid.interval;
  }
  grid.minDepth -= grid.interval;  // code 0 stays free for empty cells
  return true;
}

std::string CDTMsizeCalc::CopyFromExisting(const char* file) {
  try {
    CDTM grid(file);
    Gridpt origin;
    unsigned long c = 0, r = 0;
    double cx = 0, cy = 0, rotation = 0;
    grid.GetSizes(origin, c, r, cx, cy, rotation);
    double mn = 0, mx = 0, step = 0;
    grid.Coder().GetMinMaxDepth(mn, mx, step);
    // The calls that read the grid file come before the first assignment to a member, so an
    // exception from them leaves the page's values as they were. Keep new reads above this line.
    columns = unsigned(c);
    rows = unsigned(r);
    cellSizeX = cx;
    cellSizeY = cy;
    gridAngle = -rotation;
    minX = origin.x;
    minY = origin.y;
    sizeX = double(c) * cx;
    sizeY = double(r) * cy;
    maxX = minX + sizeX;
    maxY = minY + sizeY;
    // Takes back the step PrepareFinish puts below the minimum, so that copying a grid and
    // finishing does not widen the range by one interval.
    minDepth = mn + step;
    maxDepth = mx;
    interval = step;
    // Rotated and without centres, the page works from the total sizes, and PrepareFinish uses
    // minX and minY as the origin without the half-cell shift.
    orientation = 0;
    centres = 0;
    useInterval = 0;
    totalCells = Total(columns, rows);
    return {};
  } catch (CMatrixException* e) {
    // The reason goes into the text before Delete is called on the exception that holds it.
    std::string text = GetDTMString(3017) + e->Reason();
    e->Delete();
    return text;
  } catch (...) {
    return GetDTMString(3018);
  }
}

// ---- the wizard's Finish ----

CDTMWizardModel::CDTMWizardModel() = default;
CDTMWizardModel::~CDTMWizardModel() = default;

// A non-null result is the mark of success: the handlers below reset it, and one check after them
// shows the message. An XYZ file that cannot be filled in returns at once, without that message.
bool CDTMWizardModel::Finish(const CDTMsizeCalc::sGrid& g, const CDTMsizeCalc& size) {
  fileName = "C:\\FilenameNotUsed";
  // The old grid goes before the palette, since it may still point at it.
  result.reset();
  palette.reset();
  try {
    const Gridpt origin(g.originE, g.originN, 0);
    if (geoidModel)
      result = std::make_unique<CDTMgeoid>(nullptr, origin, size.columns, size.rows, size.cellSizeX, size.cellSizeY,
                                           g.rotation, 1);
    else
      result = std::make_unique<CDTM>(nullptr, origin, size.columns, size.rows, size.cellSizeX, size.cellSizeY,
                                      g.rotation, 1);
    if (placementMode != 0)
      result->SetInternalDatumProjection(DTM_PLACEMENT_MODE(placementMode), datum, projection, unitFactor);
    // The coding must stand before data is added, because depths are stored as codes counted from
    // these limits.
    result->SetMinMaxDepth(g.minDepth, g.maxDepth, g.interval, 0);
    // Without a matching choice, or when its file was not loaded, neither branch runs and the
    // empty grid counts as a success. xyzFile only shows that a prescan succeeded; the data is
    // read afresh from xyzPath.
    if (selection == 2 && xyzFile) {
      CXYZfile file(xyzPath.c_str());
      file.scaleX = factorE;
      file.offsetX = offsetE;
      file.scaleY = factorN;
      file.offsetY = offsetN;
      file.scaleZ = factorDepth;
      file.offsetZ = offsetDepth;
      if (!file.FillCDTM(result.get(), updateMode)) {
        result.reset();
        return false;
      }
    } else if (selection == 3 && triangles && triangles->FileLoaded()) {
      auto progress = std::make_unique<CProgressDlg>(0);
      // The progress window is optional: if it cannot be created the triangles are added without
      // it, and then there is no cancelling either.
      if (!progress->Create()) progress.reset();
      double fe = factorE, fn = factorN, fd = factorDepth, oe = offsetE, on = offsetN, od = -offsetDepth;
      triangles->CorrectTrianglesL(fe, fn, fd, oe, on, od);
      triangles->Lock();
      const int n = triangles->size();
      bool ok = true;
      int steps = 0;
      for (int j = 0; j < n; ++j) {
        Gridpt corners[3];
        triangles->GetTriangle(j, corners);
        result->Add(corners, 3, &ok, updateMode, 0);
        // At most one step is made per triangle, and cancelling is looked at only on a step: with
        // 1000 triangles at j = 10, 20 and so on. The 64-bit product keeps j * 100 from
        // overflowing.
        if (progress && steps < int(int64_t(j) * 100 / n)) {
          ++steps;
          progress->StepIt();
          if (progress->CheckCancelButton()) break;  // the triangles added so far stay
        }
      }
      triangles->Unlock();
    }
  } catch (CMatrixException* e) {
    e->Delete();
    result.reset();
  } catch (...) {
    result.reset();
  }
  if (!result) {
    Vyk::Ui::Message(GetDTMString(3009), "Melvo", Vyk::Ui::MessageKind::Error, Vyk::Ui::Buttons::Ok);
    return false;
  }
  palette = std::make_unique<CDBDepthPalette>(LIGHT_DAY, PALETTE_MODE_STEPPED);
  palette->InsertDepthColor(g.minDepth, 0x0000FF);
  palette->InsertDepthColor(g.maxDepth, 0xFF00FF);
  result->SetPalette(palette.get());
  return true;
}

// ---- the difference page ----

bool CDTMdiffCalc::InputsValid() const {
  return (referenceKind == 1 || Readable(referencePath)) && Readable(secondaryPath);
}

// A maximum already on a whole millimetre still moves up by one (2.5 gives 2.501), so equal inputs
// never give an empty range: 0.0125 for both gives 0.012 and 0.013.
void CDTMdiffCalc::RoundLimits(double minimum, double maximum, double& outMin, double& outMax) {
  // Outwards to whole millimetres, so that the extreme differences still code.
  outMin = std::floor(minimum * 1000.0) / 1000.0;
  outMax = std::trunc(maximum * 1000.0 + 1.0) / 1000.0;
}

bool CDTMdiffCalc::Evaluate(std::string& message) {
  message.clear();
  if (!InputsValid()) return false;
  try {
    // GetMinMaxDiff leaves these untouched when no cell is filled in both grids; the zeros then
    // become the limits 0 and 0.001.
    double mn = 0, mx = 0;
    if (referenceKind == 1) {
      CDTM secondary(secondaryPath.c_str());
      double lo = -100, hi = 100, mean = 0, used = 0;
      secondary.GetStats(lo, hi, mean, used);
      mn = lo - referenceDepth;
      mx = hi - referenceDepth;
    } else {
      CDTM reference(referencePath.c_str());
      CDTM secondary(secondaryPath.c_str());
      CDTMdiff diff(secondary, reference);
      diff.GetMinMaxDiff(mn, mx);
    }
    RoundLimits(mn, mx, minDiff, maxDiff);
    return true;
  } catch (CMatrixException* e) {
    message = GetDTMString(3010) + e->Reason();
    e->Delete();
  } catch (...) {
  }
  // Reached after an exception. For one that is not a CMatrixException the message is still empty.
  return false;
}

// Uses minDiff and maxDiff as they stand, so Evaluate or the caller must have set them, and they
// must differ or the coding step is zero.
bool CDTMdiffCalc::Finish(std::string& message) {
  message.clear();
  if (!InputsValid()) return false;
  result.reset();
  palette.reset();
  try {
    CDTM secondary(secondaryPath.c_str());
    std::unique_ptr<CDTM> reference;
    if (referenceKind == 1) {
      // A copy of the secondary grid has the same sizes, which the CDTMdiff constructor demands.
      // It is then recoded and overwritten with one flat surface.
      reference.reset(secondary.CopyInMemory(nullptr));
      if (!reference) return false;
      // The reference depth sits in the middle of a 20 m range coded in millimetres, so the flat
      // surface keeps its depth to about a millimetre.
      reference->SetMinMaxDepth(referenceDepth - 10, referenceDepth + 10, 0.001, 0);
      Gridpt c[4];
      reference->GetCorners(c);
      // The z of a point is a height, so a depth enters with its sign turned: 25 m becomes -25.
      for (Gridpt& p : c) p.z = -referenceDepth;
      bool ok = true;
      reference->Add(c, 4, &ok, CGPM::UPD_OVERWRITE, 1);
    } else {
      reference = std::make_unique<CDTM>(referencePath.c_str());
    }
    CDTMdiff diff(secondary, *reference);
    // Code 1 is the minimum and code 65,535 the maximum: no difference in the range is lost.
    const double step = (maxDiff - minDiff) / 65534.0;
    // Set before Create, which codes the differences with it. Limits 0 and 65.534 give a step of
    // 0.001 and a lower end of -0.001.
    diff.SetMinMaxDepth(minDiff - step, maxDiff, step, 0);
    const Gridpt* poly = polygon.empty() ? nullptr : polygon.data();
    diff.Create(nullptr, poly, int(polygon.size()));
    diff.CalculateVolumes(volumeAbove, volumeBelow, poly, int(polygon.size()));
    Gridpt origin;
    double rotation = 0;
    reference->GetSizes(origin, columns, rows, cellSizeX, cellSizeY, rotation);
    reference->GetCorners(corners);
    haveGeometry = true;
    // diff refers to secondary and reference, which end with this block, so the caller gets an
    // in-memory copy instead.
    result.reset(diff.CopyInMemory(nullptr));
    if (result) {
      palette = std::make_unique<CDBDepthPalette>(LIGHT_DAY, PALETTE_MODE_STEPPED);
      palette->InsertDepthColor(minDiff, 0x0000FF);
      palette->InsertDepthColor(maxDiff, 0xFF00FF);
      result->SetPalette(palette.get());
    }
    return true;
  } catch (CMatrixException* e) {
    message = GetDTMString(3010) + e->Reason();
    e->Delete();
  }
  result.reset();
  palette.reset();
  return false;
}

std::string CDTMdiffCalc::PolygonTable() const {
  if (polygon.empty()) return {};
  char buffer[1024];
  std::snprintf(buffer, sizeof buffer,
                "<TABLE border=\"2\" width=\"50%%\" cellspacing=\"0\" cellpadding=\"0\"><TR><TD width=\"10%%\" "
                "valign=\"top\" align=center></TD><TD width=\"20%%\" valign=\"top\" align=center>%s</TD><TD "
                "width=\"20%%\" valign=\"top\" align=center>%s</TD></TR>",
                GetDTMString(3023).c_str(), GetDTMString(3024).c_str());
  std::string head = buffer, rowsText;
  // The last point gets no row: five points give rows 1 to 4, and a ring that ends on its first
  // point shows each corner once.
  for (size_t i = 0; i + 1 < polygon.size(); ++i) {
    std::snprintf(buffer, sizeof buffer,
                  "<TR><TD width=\"10%%\" valign=\"top\" align=right><B>%s %d</B></TD><TD width=\"20%%\" "
                  "valign=\"top\" align=center>%s</TD><TD width=\"20%%\" valign=\"top\" align=center>%s</TD></TR>",
                  GetDTMString(3025).c_str(), int(i + 1), Format("%.2f", polygon[i].x).c_str(),
                  Format("%.2f", polygon[i].y).c_str());
    rowsText += buffer;
  }
  return "<H3><U>" + GetDTMString(3026) + "</U></H3>" + head + rowsText + "</TABLE><BR>";
}

std::vector<std::pair<std::string, std::string>> CDTMdiffCalc::ReportTokens() const {
  std::vector<std::pair<std::string, std::string>> t;
  t.emplace_back("MoxVABOVE", Format("%.2f", volumeAbove));
  t.emplace_back("MoxVBELOW", Format("%.2f", volumeBelow));
  t.emplace_back("MoxFREF", referencePath);
  t.emplace_back("MoxFSEC", secondaryPath);
  t.emplace_back("MoxNOCX", std::to_string(int(columns)));
  t.emplace_back("MoxNOCY", std::to_string(int(rows)));
  t.emplace_back("MoxSIZEX", Format("%.2f", cellSizeX));
  t.emplace_back("MoxSIZEY", Format("%.2f", cellSizeY));
  for (int i = 0; i < 4; ++i) t.emplace_back("MoxC" + std::to_string(i + 1) + "X", Format("%.2f", corners[i].x));
  for (int i = 0; i < 4; ++i) t.emplace_back("MoxC" + std::to_string(i + 1) + "Y", Format("%.2f", corners[i].y));
  if (!polygon.empty()) t.emplace_back("MoxPOLY", PolygonTable());
  return t;
}

std::string CDTMdiffCalc::FallbackText() const {
  std::string text = GetDTMString(polygon.empty() ? 3014 : 3013);
  text += "above reference " + Format("%9.3f", volumeAbove) + " m\u00B3, below reference " +
          Format("%9.3f", volumeBelow) + " m\u00B3";
  return text;
}

sReportRequest CDTMdiffCalc::ReportRequest() const {
  sReportRequest request;
  request.address = "res://GroundModelLib.dll/VolumeReport.html";
  request.title = GetDTMString(3027);
  request.tokens = ReportTokens();
  // The polygon text is an HTML table and has to go in as markup; the other tokens are plain text.
  request.markupTokens = {"MoxPOLY"};
  return request;
}

void CDTMdiffCalc::ShowVolumeReport() const {
  if (ReportNotShown(ShowReport(ReportRequest())))
    Vyk::Ui::Message(FallbackText(), "Melvo", Vyk::Ui::MessageKind::Information, Vyk::Ui::Buttons::Ok);
}
