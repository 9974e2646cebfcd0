/*
 * Shifts positions between ETRS89 and OSGB36 through national grid coordinates, or by the base
 * class's parameters when the grids are not available. SetDataFolder obtains projections and grids
 * from the process-wide providers, and the two setters hand them in directly. CanRunGrids then
 * decides on each call of ShiftGeographic which way is taken.
 */
#include "OSTN02Shift.h"

#include <mutex>

namespace {

std::mutex g_providersMutex;
sOSTN02Providers g_providers;

// Returns a copy, so the lock is not held while a provider builds a projection or reads files.
sOSTN02Providers Providers() {
  std::lock_guard lock(g_providersMutex);
  return g_providers;
}

}  // namespace

void SetOSTN02Providers(sOSTN02Providers providers) {
  std::lock_guard lock(g_providersMutex);
  g_providers = std::move(providers);
}

const char* COSTN02Shift::ClassName() const { return "COSTN02Shift"; }

bool COSTN02Shift::Identify() {
  m_etrs = m_osgb = nullptr;
  for (const sEllipsoid* e : {m_source, m_target}) {
    if (!e) continue;
    if (!m_etrs && e->IsGRS80() > 0) m_etrs = e;
    else if (!m_osgb && e->IsAiry1830() > 0) m_osgb = e;
  }
  return m_etrs && m_osgb;
}

// Source and target must be set first: without both datums this returns 0 and loads nothing. The
// old grids are released before that check, so none survive from an earlier folder.
int COSTN02Shift::SetDataFolder(const std::string& folder) {
  m_grids.reset();
  m_etrsGrid.reset();
  m_osgbGrid.reset();
  const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  // Stored before the datums are checked, so that a later warning can name the file. The folder
  // "data" gives "data/OSTN02E.BIN".
  m_gridPath = base + kEastFile;
  if (!Identify()) return 0;
  const sOSTN02Providers providers = Providers();
  if (providers.nationalGrid) {
    m_etrsGrid = providers.nationalGrid(*m_etrs);
    m_osgbGrid = providers.nationalGrid(*m_osgb);
  }
  if (providers.grids) m_grids = providers.grids(base + kEastFile, base + kNorthFile);
  return CanRunGrids() ? 1 : 0;
}

void COSTN02Shift::SetNationalGrids(std::unique_ptr<IShiftProjection> etrs, std::unique_ptr<IShiftProjection> osgb) {
  m_etrsGrid = std::move(etrs);
  m_osgbGrid = std::move(osgb);
}

void COSTN02Shift::SetShiftGrids(std::unique_ptr<IPlanarShiftGrid> grids) {
  m_grids = std::move(grids);
  if (m_grids && !m_grids->FileName().empty()) m_gridPath = m_grids->FileName();
}

// Depends on Identify having run, since it also tests the two ellipsoid pointers.
bool COSTN02Shift::CanRunGrids() const {
  return m_etrs && m_osgb && m_etrsGrid && m_osgbGrid && m_grids && m_grids->State() >= 0;
}

bool COSTN02Shift::IsReady() {
  if (!Identify()) return false;
  // Missing grids do not make the shift unready, because ShiftGeographic can still use the
  // parameters.
  if (!CanRunGrids()) WarnMissingGrid(m_gridPath);
  return true;
}

int COSTN02Shift::GridShiftForward(double& easting, double& northing) {
  return m_grids && m_grids->State() >= 0 && m_grids->Forward(easting, northing) ? 1 : 0;
}

int COSTN02Shift::GridShiftInverse(double& easting, double& northing) {
  return m_grids && m_grids->State() >= 0 && m_grids->Inverse(easting, northing) ? 1 : 0;
}

bool COSTN02Shift::ShiftGeographic(const sGeographicPoint& in, sGeographicPoint& out) {
  const Direction d = DirectionOf(in.ellipsoid);
  if (d == Direction::None) return false;
  if (!m_etrs && !Identify()) return false;
  if (!CanRunGrids()) return CDatumShift::ShiftGeographic(in, out);
  const bool fromEtrs = in.ellipsoid == m_etrs;
  // The first projection belongs to the input datum and the second to the output datum; the grid
  // shift between them changes datum.
  const IShiftProjection& first = fromEtrs ? *m_etrsGrid : *m_osgbGrid;
  const IShiftProjection& second = fromEtrs ? *m_osgbGrid : *m_etrsGrid;
  out = in;
  out.ellipsoid = OtherEllipsoid(d);
  double e, n;
  if (!first.Forward(in.lat, in.lon, e, n)) return false;
  // A point the grids cannot shift fails here; it does not fall back to the parameters.
  if (!(fromEtrs ? GridShiftForward(e, n) : GridShiftInverse(e, n))) return false;
  double lat, lon;
  if (!second.Inverse(e, n, lat, lon)) return false;
  out.lat = lat;
  out.lon = lon;
  return true;
}
