#pragma once
// Helpers for the despike tests and benchmark: a synthetic survey (a sloping seabed with noise
// and planted spikes), its count grid, and the reference flags: what the despike library gives
// on the same cells when called on them one after another on one thread.

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "DocumentTestSupport.h"
#include "GlissanFilter.h"
#include "GlissanWorkItem.h"
#include "SplineDespikeDriver.h"
#include "VYKGrid.h"
#include "VYKGridLevelWriter.h"
#include "ZLD.h"
#include "ZLDIterator.h"
#include "ZLDPointSplitter.h"

namespace DespikeTest {

using DocumentTest::Rectangle;

using SoundingKey = std::pair<int32_t, uint16_t>;  // section id, index in the section
using SoundingSet = std::set<SoundingKey>;

struct sSurvey {
  int columns = 150, rows = 140;
  double spacing = 1.0;
  double originX = 1000.0, originY = 2000.0;
  int spikeEvery = 37;  // every n-th sounding is a spike (0: none)
  int flagEvery = 0;    // every n-th sounding carries cleaning bit 0 from the start (0: none)
};

// A small deterministic generator, the same on every platform.
inline double Noise(uint32_t n) {
  n = n * 1664525u + 1013904223u;
  n ^= n >> 13;
  n *= 2654435761u;
  return static_cast<double>(n % 10000u) / 10000.0 - 0.5;  // -0.5 .. 0.5
}

// Soundings on a jittered grid of a seabed sloping from 20 m; 2 cm noise; spikes of 1 to 3 m up
// or down. The sounding's ping field holds its running number; `spikes` gets the spikes' numbers.
inline bool BuildSurvey(VYK::ZLD2::CZLD& model, const std::string& path, const sSurvey& s,
                        std::vector<int32_t>* spikes = nullptr) {
  if (model.IsOpen()) model.Close();
  if (!model.Create(path)) return false;
  int32_t n = 0;
  for (int c = 0; c < s.columns; ++c)
    for (int r = 0; r < s.rows; ++r, ++n) {
      const double x = s.originX + (c + 0.5 + 0.3 * Noise(3u * n)) * s.spacing;
      const double y = s.originY + (r + 0.5 + 0.3 * Noise(3u * n + 1u)) * s.spacing;
      double z = 20.0 + 0.02 * (x - s.originX) + 0.01 * (y - s.originY) + 0.04 * Noise(3u * n + 2u);
      if (s.spikeEvery != 0 && n % s.spikeEvery == s.spikeEvery / 2) {
        z += (n % 2 ? 1.0 : -1.0) * (1.0 + 2.0 * (Noise(7u * n) + 0.5));
        if (spikes) spikes->push_back(n);
      }
      const int32_t flags = s.flagEvery != 0 && n % s.flagEvery == 0 ? 1 : 0;
      if (!model.AddSounding(x, y, z, nullptr, n, 0, 0, flags)) return false;
    }
  return model.FlushBlocks();
}

// A single-beam ship survey: parallel tracks `gap` metres apart at `angle` degrees, a sounding
// every `step` metres along each (0.5 m of position noise, a slight weave across the track), over
// a seabed of mean height `depth` with swells of `amplitude` metres and `wavelength` / 2 pi
// metres; 5 cm noise; spikes of 5 m up or down every 997th sounding. The ping field holds the
// running number; `spikes` gets the spikes' numbers.
struct sSingleBeamSurvey {
  int tracks = 8;
  double gap = 2000.0, step = 20.0, length = 20000.0, angle = 30.0;
  double depth = 80.0, amplitude = 10.0, wavelength = 1500.0;
};

inline bool BuildSingleBeamSurvey(VYK::ZLD2::CZLD& model, const std::string& path, const sSingleBeamSurvey& s,
                                  std::vector<int32_t>* spikes = nullptr) {
  if (model.IsOpen()) model.Close();
  if (!model.Create(path)) return false;
  const double a = s.angle * 3.14159265358979323846 / 180.0;
  int32_t n = 0;
  for (int t = 0; t < s.tracks; ++t)
    for (double along = 0.0; along < s.length; along += s.step, ++n) {
      const double u = along + 0.5 * Noise(3u * n);
      const double v = t * s.gap + 3.0 * std::sin(along / 700.0) + 0.8 * Noise(3u * n + 1u);
      const double x = 500000.0 + u * std::cos(a) - v * std::sin(a);
      const double y = 6000000.0 + u * std::sin(a) + v * std::cos(a);
      double z = s.depth + s.amplitude * std::sin((x - 500000.0) / s.wavelength) +
                 0.5 * s.amplitude * std::cos((y - 6000000.0) / (1.4 * s.wavelength)) + 0.05 * Noise(3u * n + 2u);
      if (n % 997 == 500) {
        z += n % 2 ? 5.0 : -5.0;
        if (spikes) spikes->push_back(n);
      }
      if (!model.AddSounding(x, y, z, nullptr, n, 0, 0, 0)) return false;
    }
  return model.FlushBlocks();
}

// The zoom grid the despike run splits by: the model's soundings counted in layer 0.
inline bool BuildCountGrid(Vyk::CVYKGrid& grid, const std::string& path, VYK::ZLD2::CZLD& model,
                           double cellSize = 1.0) {
  if (!grid.Create(path, cellSize, 0) || !grid.AddLayer("COUNTDATA", {0, 1})) return false;
  Vyk::CVYKGridLevelWriter writer(grid, 0);
  VYK::ZLD2::CZLDIterator it(model);
  VYK::ZLD2::SZLDSounding s;
  for (bool more = it.First(s); more; more = it.Next(s))
    if (!writer.Add(s.x, s.y, {s.height, 0, 0.0})) return false;
  return writer.Finish();
}

// Soundings whose cleaning bit 0 is set.
inline SoundingSet Flagged(VYK::ZLD2::CZLD& model) {
  SoundingSet out;
  VYK::ZLD2::CZLDIterator it(model);
  VYK::ZLD2::SZLDSounding s;
  for (bool more = it.First(s); more; more = it.Next(s))
    if (s.flags & 1) out.insert({s.sectionId, s.index});
  return out;
}

// Ping field (running number) of every flagged sounding.
inline std::set<int32_t> FlaggedNumbers(VYK::ZLD2::CZLD& model) {
  std::set<int32_t> out;
  VYK::ZLD2::CZLDIterator it(model);
  VYK::ZLD2::SZLDSounding s;
  for (bool more = it.First(s); more; more = it.Next(s))
    if (s.flags & 1) out.insert(s.ping);
  return out;
}

// The share of the planted spikes (by running number) that carry cleaning bit 0.
inline double FoundShare(VYK::ZLD2::CZLD& model, const std::vector<int32_t>& spikes) {
  const std::set<int32_t> flagged = FlaggedNumbers(model);
  std::size_t found = 0;
  for (int32_t n : spikes) found += flagged.count(n);
  return spikes.empty() ? 0.0 : static_cast<double>(found) / static_cast<double>(spikes.size());
}

// The library on the cells the driver builds, one cell after another on one handle, as the
// despike step describes: records for soundings without bit 0, despike height z + ROV depth -
// vertical reference, rejections where the flags equal the mask and the sounding lies inside
// the area. `onCell` (optional) sees every cell's record count before the call; `maxParts`
// limits the partitions; `librarySeconds` adds up the time of the library calls alone. Returns
// the rejected soundings and the number of library calls.
inline SoundingSet ReferenceRejections(VYK::ZLD2::CZLD& model, const Vyk::SplineDespikeDriver& driver,
                                       VYK::ZLD2::ZLDPointAcceptor* acceptor, int64_t* calls = nullptr,
                                       const std::function<void(std::size_t)>& onCell = {},
                                       std::size_t maxParts = SIZE_MAX, double* librarySeconds = nullptr) {
  const Vyk::sGlissanSettings& set = driver.GetSettings();
  SoundingSet out;
  std::vector<CRealRectPosUp> parts, gather;
  int skipped = 0;
  if (!driver.ListPartitions(parts, gather, skipped)) return out;
  if (parts.size() > maxParts) parts.resize(maxParts);
  VESTOBRIN_HANDLE h = VESTOBRIN_ASD_Initialise();
  VESTOBRIN_ASD_SetParameters(h, set.mask, set.fpsd, set.spsd, set.appr);
  std::vector<VESTOBRIN_POINT_ASD> records;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    VYK::ZLD2::ZLDPointSplitter cells(model, acceptor);
    cells.Run(gather[k], parts[k], set.batchSize, false);
    for (std::size_t c = 0; c < cells.GetLeafCount(); ++c) {
      const auto& cell = cells.GetLeaf(c);
      records.clear();
      for (std::size_t i = 0; i < cell.size(); ++i)
        if (!(cell[i].flags & 1))
          records.push_back(Vyk::MakeDespikeRecord(static_cast<uint32_t>(i), cell[i].x, cell[i].y,
                                                   cell[i].height + set.rovDepth - set.verticalReference,
                                                   cell[i].tpeH, cell[i].tpeV));
      if (onCell) onCell(records.size());
      if (records.size() < Vyk::CGlissanWorkItem::kMinimumFitCount) continue;
      if (calls) ++*calls;
      const auto t0 = std::chrono::steady_clock::now();
      const int ok = VESTOBRIN_ASD_ExecuteFilter(h, static_cast<uint32_t>(records.size()), records.data());
      if (librarySeconds) *librarySeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      if (!ok) continue;
      for (const auto& r : records) {
        const auto& p = cell[r.id];
        if (r.flags == set.mask && (!set.HasArea() || set.area.Contains(p.x, p.y)))
          out.insert({p.sectionId, p.index});
      }
    }
  }
  VESTOBRIN_ASD_DeInitialise(h);
  return out;
}

}  // namespace DespikeTest
