/*
 * Shifts latitude and longitude through a grid, and falls back to the base class's seven
 * parameters when no grid fits. Each class first settles which of its two ellipsoids the grid
 * starts from, then compares that with the direction of the point to choose the grid's forward or
 * inverse run. CNadConShift works this out anew at each call, while CNTv2Shift keeps the answer in
 * m_gridSide until another grid is set.
 */
#include "GridDatumShifts.h"

namespace {

// Prefers the name a grid object itself gives, a before b, and uses the catalogue's name when
// neither has one.
std::string GridName(const std::string& known, const IGeographicShiftGrid* a, const IGeographicShiftGrid* b) {
  if (a && !a->FileName().empty()) return a->FileName();
  if (b && !b->FileName().empty()) return b->FileName();
  return known;
}

}  // namespace

// --- NADCON ------------------------------------------------------------------------------------

void CNadConShift::SetShiftGrid(std::unique_ptr<IGeographicShiftGrid> grid, bool forSource) {
  (forSource ? m_sourceGrid : m_targetGrid) = std::move(grid);
}

const char* CNadConShift::ClassName() const { return "CNadConShift"; }

// The order decides when several grids are usable: the source side goes before the target side,
// and on each side the shift's own grid before the one on the ellipsoid. The flag means nothing
// when null is returned.
const IGeographicShiftGrid* CNadConShift::ActiveGrid(bool& forwardIsGridForward) const {
  forwardIsGridForward = true;
  if (m_sourceGrid && m_sourceGrid->State() >= 0) return m_sourceGrid.get();
  // Attached to an ellipsoid by a type-3 entry: the source's, else the target's run backwards.
  if (m_source && m_source->shift_grid && m_source->shift_grid->State() == 3) return m_source->shift_grid.get();
  forwardIsGridForward = false;
  if (m_targetGrid && m_targetGrid->State() >= 0) return m_targetGrid.get();
  if (m_target && m_target->shift_grid && m_target->shift_grid->State() == 3) return m_target->shift_grid.get();
  return nullptr;
}

bool CNadConShift::IsReady() {
  bool forward;
  if (ActiveGrid(forward)) return m_source && m_target;
  // A grid that is present but not usable can still supply the file name for the warning.
  const IGeographicShiftGrid* known = m_sourceGrid ? m_sourceGrid.get() : m_targetGrid.get();
  const IGeographicShiftGrid* onEllipsoid =
      m_source && m_source->shift_grid ? m_source->shift_grid.get()
                                       : (m_target && m_target->shift_grid ? m_target->shift_grid.get() : nullptr);
  WarnMissingGrid(GridName(m_gridFile, known, onEllipsoid));
  return false;
}

bool CNadConShift::ShiftGeographic(const sGeographicPoint& in, sGeographicPoint& out) {
  const Direction d = DirectionOf(in.ellipsoid);
  if (d == Direction::None) return false;
  bool gridForward;
  const IGeographicShiftGrid* grid = ActiveGrid(gridForward);
  if (!grid) return CDatumShift::ShiftGeographic(in, out);
  double lat = in.lat, lon = in.lon;
  // Two reversals cancel out: a backward shift with a grid that starts at the target gives false
  // == false, so the grid runs forward.
  const bool runForward = (d == Direction::Forward) == gridForward;
  const bool shifted = runForward ? grid->Forward(lat, lon) : grid->Inverse(lat, lon);
  out.lat = lat;
  out.lon = lon;
  // The grid changes latitude and longitude only. The output is filled in even when the grid
  // reports failure, so callers have to check the result.
  out.h = in.h;
  out.ellipsoid = OtherEllipsoid(d);
  return shifted;
}

// --- NTv2 --------------------------------------------------------------------------------------

void CNTv2Shift::SetNTv2Grid(std::unique_ptr<INTv2Grid> grid) {
  m_grid = std::move(grid);
  // Makes IsReady match the new grid against the ellipsoids again.
  m_gridSide = 0;
}

const char* CNTv2Shift::ClassName() const { return "CNTv2Shift"; }

bool CNTv2Shift::IsReady() {
  // While the grid or an ellipsoid is absent the side stays 0 and a later call tries again; a
  // mismatch is stored as -1 and not retried for this grid.
  if (m_gridSide == 0 && m_grid && m_grid->Type() == 12 && m_source && m_target) {
    auto is = [](bool (INTv2Grid::*test)(const std::string&, double, double) const, const INTv2Grid& g,
                 const sEllipsoid* e) {
      // The axes are multiplied by the unit factor, so the grid compares them in metres whatever
      // unit the ellipsoid uses.
      return (g.*test)(e->name, e->a * e->unit_factor, e->b * e->unit_factor);
    };
    // One matching end is enough. The grid's own order is tested first, so it wins when both
    // orders would fit.
    if (is(&INTv2Grid::SourceEllipsoidIs, *m_grid, m_source) || is(&INTv2Grid::TargetEllipsoidIs, *m_grid, m_target))
      m_gridSide = 1;
    else if (is(&INTv2Grid::SourceEllipsoidIs, *m_grid, m_target) ||
             is(&INTv2Grid::TargetEllipsoidIs, *m_grid, m_source))
      m_gridSide = 2;
    else
      m_gridSide = -1;
  }
  if (m_gridSide > 0) return true;
  WarnMissingGrid(m_grid && !m_grid->FileName().empty() ? m_grid->FileName() : m_gridFile);
  return false;
}

bool CNTv2Shift::ShiftGeographic(const sGeographicPoint& in, sGeographicPoint& out) {
  const Direction d = DirectionOf(in.ellipsoid);
  if (d == Direction::None) return false;
  if (m_gridSide == 0) IsReady();
  if (m_gridSide <= 0) return CDatumShift::ShiftGeographic(in, out);
  double lat = in.lat, lon = in.lon;
  // With side 2 the grid starts at the target: a forward shift gives true == false and runs the
  // grid's inverse.
  const bool runForward = (d == Direction::Forward) == (m_gridSide == 1);
  const bool shifted = runForward ? m_grid->Forward(lat, lon) : m_grid->Inverse(lat, lon);
  out.lat = lat;
  out.lon = lon;
  out.h = in.h;
  out.ellipsoid = OtherEllipsoid(d);
  return shifted;
}
