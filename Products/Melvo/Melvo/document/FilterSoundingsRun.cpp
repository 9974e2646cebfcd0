/*
 * Chooses the spot soundings of a whole model by changing flags in the model itself, each stage
 * working on the marks the one before it left. Run clears the old marks, lets a first decimation
 * set new ones, counts these into a temporary grid and thins them with a second decimation. It
 * then reclassifies each remaining mark from its surroundings, moves shallow marks uphill, refills
 * the spot cache and saves the model. SpotsToWork returns copies, so a stage can change flags
 * while it walks its list. An early return undoes none of the flag changes already made.
 */
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "FilterDecimation.h"
#include "FilterFactory.h"
#include "FilterSoundings.h"
#include "Logging.h"
#include "MelvoOptions.h"
#include "SmartReader.h"
#include "SpotSoundingCache.h"
#include "UserInterface.h"
#include "VYKGrid.h"
#include "VYKGridLevelWriter.h"
#include "ZLD.h"
#include "ZLDIterator.h"

namespace Vyk::Melvo::Filters {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Places the corners on a circle of radius r, clockwise from the top. The polygon lies inside the
// circle: with r = 10 and 8 corners the middle of an edge is only about 9.24 from the centre.
CRealPolygon RegularPolygon(double x, double y, double r, int corners) {
  CRealPolygon p;
  for (int k = 0; k < corners; ++k)
    p.AddPoint(x + r * std::sin(2.0 * kPi * k / corners), y + r * std::cos(2.0 * kPi * k / corners));
  return p;
}

// The soundings of the area with 0x0200 and without 0x1000, read before they are changed.
std::vector<VYK::ZLD2::SZLDSounding> SpotsToWork(VYK::ZLD2::CZLD& model, const CRealPolygon& area) {
  std::vector<VYK::ZLD2::SZLDSounding> out;
  VYK::ZLD2::CZLDIterator it(model);
  it.SetPolygon(area, false);
  VYK::ZLD2::SZLDSounding s;
  for (bool more = it.First(s); more; more = it.Next(s))
    if ((s.flags & kSpot) && !(s.flags & kSpotGolden)) out.push_back(s);
  return out;
}

// A private folder for the temporary count grid, removed with its content.
struct CPrivateFolder {
  std::string path;
  CPrivateFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "melvo-spots-XXXXXX").string();
    // mkdtemp fills in the pattern in place. On failure the path stays empty, which Run takes as
    // no folder and the destructor as nothing to remove.
    if (::mkdtemp(pattern.data())) path = pattern;
  }
  ~CPrivateFolder() {
    if (path.empty()) return;
    std::error_code ignored;
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

// Sorts the unrejected soundings of a ring around the spot into eight sectors, turns each sector
// into a code against the height z, and derives the new class from the eight codes.
uint16_t QualifySpotSounding(VYK::ZLD2::CZLD& model, double x, double y, double z, uint16_t f,
                             const spacing_map& spacing, double zLimit) {
  // The radius follows the spacing but never falls below 20: a spacing of 40 gives 30, while a
  // spacing of 20 would give 15 and is raised to 20.
  const double r = std::max(20.0, 0.75 * spacing(z));
  sSector sectors[8];
  VYK::ZLD2::CZLDIterator it(model);
  it.SetPolygon(RegularPolygon(x, y, r, 12), false);
  VYK::ZLD2::SZLDSounding q;
  for (bool more = it.First(q); more; more = it.Next(q)) {
    if (q.flags & 0x0001) continue;
    const double d = std::hypot(x - q.x, y - q.y);
    // Leaves out the spot itself and its close neighbours, so the class rests on the wider seabed.
    // With r = 30 nothing within 9 counts.
    if (d <= 0.3 * r) continue;
    sSector& s = sectors[SectorOf(x, y, q.x, q.y)];
    // Nearer soundings weigh more in the sector's mean: distance 9 gives 0.1, distance 19 gives
    // 0.05.
    const double w = 1.0 / (d + 1.0);
    s.smallest = std::min(s.smallest, q.height);
    s.largest = std::max(s.largest, q.height);
    s.weights += w;
    s.weighted += w * q.height;
  }
  int codes[8];
  for (int i = 0; i < 8; ++i) codes[i] = SectorCode(sectors[i], z, r);
  float score;
  // Only the class bits are replaced; the other flags of f are carried over.
  uint16_t g = static_cast<uint16_t>((f & ~kSpotClassBits) | ClassBits(ClassifySectors(codes, score)));
  // A shallow mark inside the depth limit stays a shallow mark.
  if (IsShallowMark(f) && z > zLimit && !IsShallowMark(g))
    g = static_cast<uint16_t>((g & ~(kSpotDeep | kSpotSaddle)) | kShallowMark);
  return g;
}

// Climbs from sounding to sounding, recentring the search on the highest one found. From -20 it
// may step to -18 and then -17.5, and it ends where no neighbour is higher. That is a local top: a
// shoaler sounding beyond a wider gap or dip is not reached.
bool FindShoalest(VYK::ZLD2::CZLD& model, const VYK::ZLD2::SZLDSounding& start, VYK::ZLD2::SZLDSounding& best) {
  best = start;
  // Each step must be strictly higher, so the climb cannot circle among equal heights; the guard
  // bounds its length as well.
  for (int guard = 0; guard < 100000; ++guard) {
    VYK::ZLD2::CZLDIterator it(model);
    it.SetPolygon(RegularPolygon(best.x, best.y, 10.0, 8), false);
    VYK::ZLD2::SZLDSounding q, higher;
    bool found = false;
    for (bool more = it.First(q); more; more = it.Next(q))
      if (!(q.flags & 0x0001) && q.height > best.height && (!found || q.height > higher.height)) {
        higher = q;
        found = true;
      }
    if (!found) break;
    best = higher;
  }
  return best.sectionId != start.sectionId || best.index != start.index;
}

FilterSoundings::FilterSoundings() {
  m_name = "Generate soundings";
  m_modeFlags = kModeFlags;
  AddDouble(4, "Depth limit for additional detailed soundings", 50.0);
  AddDouble(5, "Minimum distance between detailed soundings", 20.0);
  AddDouble(6, "Minimum slope for shallow soundings", 0.1);
}

void FilterSoundings::GetClassId(GUID& id) const { id = FilterClasses()[kFilterSoundings].id; }

bool FilterSoundings::SetParameter(int id, const void* data, int size, bool) {
  if (id >= 1 && id <= 3) return true;
  double value;
  if (id < 4 || id > 6 || !ReadDouble(data, size, value)) return false;
  (id == 4 ? m_depthLimit : id == 5 ? m_minDistance : m_minSlope) = value;
  return true;
}

bool FilterSoundings::Next(FilterPoint&) {
  if (m_ran) return false;
  // Set before the run, so neither a failure nor an exception leads to a second attempt.
  m_ran = true;
  SmartReader* area = AreaReaderUnder(m_reader);
  try {
    m_failed = !area || !Run(*area);
  } catch (const std::exception& e) {
    LogMessage(2, "Generate soundings: %s", e.what());
    m_failed = true;
  }
  return false;
}

bool FilterSoundings::Run(SmartReader& reader) {
  using namespace VYK::ZLD2;
  CZLD& model = reader.GetModel();
  if (!model.IsOpen()) return false;
  Ui::CUiProgress uiProgress;
  IProgress* progress = m_progress ? m_progress : &uiProgress;
  IFilterDocument* document = reader.GetDocument();
  CVYKGrid* zoom = document ? document->GetZoomGrid() : nullptr;
  CVYKGrid* counts = document ? document->GetCountGrid() : nullptr;
  // Tested before any flag is touched, so a document without both grids leaves the marks as they
  // were.
  if (!zoom || !counts) return false;
  bool ok = true;

  // 2. The area: the model's extent snapped to the zoom grid's level-2 cells, grown by 1.5
  // cells, then moved by half a cell.
  const double c = zoom->GetCellSize(2);
  double ox, oy;
  zoom->GetOrigin(ox, oy);
  double left, bottom, right, top;
  model.GetExtents(left, bottom, right, top);
  if (!model.IsEmpty()) {
    // With c = 10, origin 0 and an extent from 12 to 47, snapping gives 10 to 50, growing -5 to 65
    // and the shift 0 to 70. The area thus gains one whole cell at the left and bottom and two at
    // the right and top.
    left = std::floor((left - ox) / c) * c + ox;
    right = std::ceil((right - ox) / c) * c + ox;
    top = std::ceil((top - oy) / c) * c + oy;
    bottom = std::floor((bottom - oy) / c) * c + oy;
    left -= 1.5 * c, bottom -= 1.5 * c, right += 1.5 * c, top += 1.5 * c;
    left += c / 2, right += c / 2, top += c / 2, bottom += c / 2;
  }
  CRealPolygon area;
  area.SetRect(left, bottom, right, top);

  // 3. Clear the previous marks (golden soundings keep theirs).
  for (const SZLDSounding& s : SpotsToWork(model, area))
    model.ChangeFlags(s.sectionId, s.index, false, kSpot | kSpotClassBits);

  sSpotSettings settings;
  // Heights are negative below the datum, so a depth limit of 50 becomes -50 and a sounding at -30
  // lies inside it by being greater.
  settings.zLimit = -m_depthLimit;
  settings.minSlope = m_minSlope;
  settings.maxPoints = CMelvoOptions::GetInstance().ViewMaxPointCount / 2;

  // 5. Phase 1 over all soundings.
  {
    const spacing_map spacing = SpacingTable(0.2);
    CZLDSoundingDecimationHelper phase1(model, spacing, settings);
    phase1.SetProgress(progress);
    if (!phase1.Run(*counts, 1)) return false;  // stopped: the run ends, reported as failed
  }
  // 6. A count grid of the phase-1 marks, in a private temporary folder.
  int64_t marks = 0;
  {
    // Declared before the grid so that it is destroyed after it: the folder must outlive the grid
    // file inside.
    CPrivateFolder folder;
    CVYKGrid temp;
    const bool made = !folder.path.empty() && temp.Create(folder.path + "/tempgrid.zlc", c, 0) &&
                      temp.SetOrigin(ox, oy, false) && temp.AddLayer("COUNTDATA", {0, 1, 2});
    if (made) {
      CVYKGridLevelWriter writer(temp, 0);
      CZLDIterator it(model);
      it.SetPolygon(area, false);
      SZLDSounding s;
      // Golden soundings that carry the spot bit are counted here too, although the later stages
      // leave them alone.
      for (bool more = it.First(s); more; more = it.Next(s))
        if (s.flags & kSpot) {
          writer.Add(s.x, s.y, {1.0, 0, 0});
          ++marks;
        }
      // The counts have to be complete in the grid before phase 2 reads it.
      ok &= writer.Finish() && temp.FlushPartitions();
      // 7. Phase 2 over the marks.
      const spacing_map spacing = SpacingTable(1.0);
      CZLDSoundingDecimationHelper phase2(model, spacing, settings);
      phase2.SetProgress(progress);
      const bool ran = phase2.Run(temp, 2);
      temp.Close();
      if (!ran) return false;
    } else {
      LogMessage(2, "Generate soundings: the temporary count grid cannot be made; phase 2 skipped");
      // The run goes on with the unthinned phase-1 marks, but reports failure at the end.
      ok = false;
    }
  }

  // 8. Qualification.
  const spacing_map spacing = SpacingTable(1.0);
  // Read only now, so that the list holds just the marks that outlasted phase 2.
  const std::vector<SZLDSounding> spots = SpotsToWork(model, area);
  // At least 1, so the progress fraction never divides by zero.
  const double total = std::max<double>(1.0, static_cast<double>(spots.size()));
  progress->Update(ProgressInfo{0.0, "Qualifying soundings ...", {}});
  int64_t done = 0;
  for (const SZLDSounding& p : spots) {
    if (++done % 1000 == 0 && !progress->Update(ProgressInfo{static_cast<double>(done) / total, "Qualifying soundings ...", {}}))
      return false;
    uint16_t flags = p.flags;
    if (!model.GetFlags(p.sectionId, p.index, flags)) continue;
    const uint16_t g = QualifySpotSounding(model, p.x, p.y, p.height, flags, spacing, settings.zLimit);
    if (g != flags) model.SetFlags(p.sectionId, p.index, g);
  }

  // 9. Clean-up: each shallow mark moves to the shoalest sounding reachable by 10 m steps.
  done = 0;
  for (const SZLDSounding& start : SpotsToWork(model, area)) {
    if (++done % 1000 == 0 && !progress->Update(ProgressInfo{static_cast<double>(done) / total, "Cleaning up ...", {}}))
      return false;
    uint16_t flags;
    // The flags are read afresh because an earlier move may have put a shallow mark on this
    // sounding since the list was made.
    if (!model.GetFlags(start.sectionId, start.index, flags) || !IsShallowMark(flags)) continue;
    SZLDSounding current = start;
    current.flags = flags;
    SZLDSounding best;
    if (!FindShoalest(model, current, best)) continue;
    uint16_t bestFlags = best.flags;
    model.GetFlags(best.sectionId, best.index, bestFlags);
    // The mark leaves the start and is then set on the top. Several marks climbing to the same top
    // therefore merge into one.
    model.SetFlags(start.sectionId, start.index, static_cast<uint16_t>(flags & ~kShallowMark));
    model.SetFlags(best.sectionId, best.index,
                   static_cast<uint16_t>((bestFlags & ~(kSpotDeep | kSpotSaddle)) | kShallowMark));
  }

  // 10. The spot-sounding cache, and the model saved.
  CSpotSoundingCache& cache = CSpotSoundingCache::Instance();
  // A copy, because Remove changes the cache during the loop.
  const auto old = cache.Records();
  for (const auto& r : old) cache.Remove(r.x, r.y);
  {
    CZLDIterator it(model);
    it.SetPolygon(area, false);
    SZLDSounding s;
    for (bool more = it.First(s); more; more = it.Next(s))
      if (s.flags & kSpot) cache.Add(s.x, s.y, static_cast<float>(s.height), s.flags);
  }
  if (!cache.IsSuspended() && !cache.CacheFile().empty()) ok &= cache.Save();
  // Runs even when an earlier step has cleared ok, so the new marks are saved although the filter
  // reports failure.
  ok &= model.EndImport();
  LogMessage(1, "Generate soundings: %lld phase-1 marks", static_cast<long long>(marks));
  return ok;
}

}  // namespace Vyk::Melvo::Filters
