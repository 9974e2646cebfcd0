/*
 * Runs the decimation over a model with one reading thread and at most one worker at a time. Run
 * takes the rectangles made by PassRectangles or Rectangles and reads one while the worker thins
 * the one before it. Rejections travel from DecimateRectangle through the locked queue to
 * WriteQueued, which changes the model's flags on the reading thread. WriteReport uses the
 * accepted count of the latest Run, so it belongs after it.
 */
#include "TinDecimation.h"

#include <stdlib.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "Logging.h"
#include "PathHelpers.h"
#include "VYKGrid.h"
#include "VYKGridCodec.h"
#include "VYKGridLevelWriter.h"
#include "VYKGridIterator.h"
#include "VYKGridLocalSplitter.h"
#include "ZLD.h"
#include "ZLDIterator.h"

namespace Vyk {

void CFlagChangeQueue::Append(std::vector<sFlagChange>& changes) {
  std::lock_guard<std::mutex> lock(m_lock);
  // An empty queue takes over the caller's buffer without copying, which keeps the lock short.
  if (m_changes.empty())
    m_changes.swap(changes);
  else
    m_changes.insert(m_changes.end(), changes.begin(), changes.end());
  // Leaves the caller's vector empty on both paths, so the same changes cannot be appended twice.
  changes.clear();
}

std::vector<sFlagChange> CFlagChangeQueue::Take() {
  std::vector<sFlagChange> out;
  std::lock_guard<std::mutex> lock(m_lock);
  // Only buffers are exchanged under the lock; the caller works through the changes after it is
  // released.
  out.swap(m_changes);
  return out;
}

namespace {

template <class TSkip>
std::vector<sFlagChange> Decimate(const TSkip& skip, std::vector<sTinVertex> vertices, const CRealRectPosUp& rect,
                                  double maxLinkSquared, int64_t& accepted) {
  CDecimationTin<TSkip> tin(skip, maxLinkSquared);
  tin.Run(std::move(vertices), rect.x1, rect.y2, rect.x2, rect.y1);
  std::vector<sFlagChange> rejected;
  accepted = 0;
  const auto& v = tin.Vertices();
  // Stops at SoundingCount() rather than at the end of the vertex list, so only soundings are
  // judged and reported.
  for (std::size_t i = 0; i < tin.SoundingCount(); ++i) {
    // Soundings inserted, or kept because they could not be inserted, stay.
    if (tin.State(static_cast<int>(i)) != CGreedyTin::kPending) {
      ++accepted;
      continue;
    }
    // A sounding still pending after Run was never needed for the surface, so it is rejected.
    rejected.push_back({static_cast<uint32_t>(v[i].sectionId), v[i].index, static_cast<uint16_t>(v[i].flags | 0x0001)});
  }
  return rejected;
}

}  // namespace

std::vector<sFlagChange> DecimateRectangle(std::vector<sTinVertex> vertices, const CRealRectPosUp& rectangle,
                                           const sDecimationSettings& settings, int64_t& accepted) {
  // Squared once here because the triangle edges are compared by squared length: 50 m becomes
  // 2500.
  const double maxLinkSquared = settings.maximumLinkDistance * settings.maximumLinkDistance;
  if (settings.relativeTolerance == 0.0)
    return Decimate(CAbsoluteDifferenceSoundingSkip{settings.verticalTolerance}, std::move(vertices), rectangle,
                    maxLinkSquared, accepted);
  // The setting is in percent, the test takes a fraction: 2 becomes 0.02, so with an absolute
  // tolerance of 0.5 a sounding at height 30 may be off by 0.5 + 0.6 = 1.1.
  return Decimate(CAbsoluteAndRelativeDifferenceSoundingSkip{settings.verticalTolerance, settings.relativeTolerance / 100.0},
                  std::move(vertices), rectangle, maxLinkSquared, accepted);
}

CZLDDecimationHelper::CZLDDecimationHelper(VYK::ZLD2::CZLD& model, const sDecimationSettings& settings)
    : m_model(model), m_settings(settings) {}

bool CZLDDecimationHelper::Rectangles(CVYKGrid& countGrid, int64_t targetCount, std::vector<CRealRectPosUp>& out,
                                      int64_t* counted) {
  out.clear();
  if (counted) *counted = 0;
  if (!countGrid.IsOpen() || !countGrid.IsLayer(0)) return false;
  CVYKGridIterator it(countGrid);
  it.Start(0, false, true);
  CVYKGridLocalSplitter splitter(countGrid, 0);
  if (!splitter.Split(it.GetExtent(), targetCount)) return false;
  // The splitter's outer cuts stand half a cell outside its outermost counted cells, so every
  // sounding the grid counts lies in a part.
  out = splitter.GetParts();
  if (counted) *counted = splitter.GetTotal();
  LogMessage(1, "Calculating optimized sections for %d rectangles", static_cast<int>(out.size()));
  return !out.empty();
}

bool CZLDDecimationHelper::PassRectangles(VYK::ZLD2::CZLD& model, CVYKGrid* countGrid, int64_t targetCount,
                                          bool spotsOnly, std::vector<CRealRectPosUp>& out) {
  out.clear();
  // The splitter counts a layer by its count field, or by its sums where the grid keeps each
  // cell's count as its sum (the document's count grid). A grid that counts nothing (behind
  // the model) cannot place the rectangles.
  int64_t counted = 0;
  if (countGrid && countGrid->IsLayer(0) &&
      (countGrid->GetLayerCodec(0).HasField(CVYKGridCodec::kCount) ||
       countGrid->GetLayerCodec(0).HasField(CVYKGridCodec::kSum)) &&
      Rectangles(*countGrid, targetCount, out, &counted) && counted > 0)
    return true;
  // The attempt above may have left rectangles here although nothing was counted.
  out.clear();
  if (model.IsEmpty()) return false;
  // mkdtemp replaces the X characters in place, so afterwards pattern is the path of the new
  // folder.
  std::string pattern = (std::filesystem::temp_directory_path() / "melvo-counts-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return false;
  bool ok = false;
  {
    CVYKGrid temp;
    double cell = 4.0;
    // Takes the count grid's cell size where there is one, so the substitute counts at the same
    // resolution; 4.0 serves otherwise.
    if (countGrid && countGrid->IsOpen() && countGrid->GetBaseCellSize() > 0.0) cell = countGrid->GetBaseCellSize();
    if (temp.Create(pattern + "/counts.zlc", cell, 0) && temp.AddLayer("COUNTDATA", {0, 1})) {
      CVYKGridLevelWriter writer(temp, 0);
      VYK::ZLD2::CZLDIterator it(model);
      VYK::ZLD2::SZLDSounding s;
      bool written = true;
      for (bool more = it.First(s); more && written; more = it.Next(s))
        if (!spotsOnly || (s.flags & 0x0200)) written = writer.Add(s.x, s.y, {0.0, 0, 0});
      // The order matters: the writer has to finish the layer before Rectangles reads it back.
      ok = written && writer.Finish() && Rectangles(temp, targetCount, out);
    }
    temp.Close();
  }
  std::error_code ignored;
  // Reached on failure too, and after the grid is closed. An error in removing the folder does not
  // change the result.
  std::filesystem::remove_all(pattern, ignored);
  return ok;
}

// Called from the reading thread only, because it changes the model. Finding the queue empty is
// normal while the worker is still busy.
void CZLDDecimationHelper::WriteQueued() {
  for (const sFlagChange& c : m_queue.Take()) {
    ++m_rejected;
    // Only the rejection bit is set, so flags changed since the rectangle was read stay.
    if (c.flags & 0x0001) m_model.ChangeFlags(static_cast<int32_t>(c.sectionId), c.index, true, 0x0001);
  }
}

bool CZLDDecimationHelper::Run(const std::vector<CRealRectPosUp>& rectangles) {
  using namespace VYK::ZLD2;
  m_accepted = m_read = m_rejected = 0;
  const auto report = [&](double fraction, const char* text) {
    // Without a progress object the answer is always to go on.
    return !m_progress || m_progress->Update(ProgressInfo{fraction, text, "Tin Decimation"});
  };
  bool stopped = !report(0.0, "Preparing tin decimation") || !report(0.05, "Decimating tin");
  LogMessage(1, "ZLDDecimator %d rectangles", static_cast<int>(rectangles.size()));
  // Dividing by one more than the count keeps the loop below the end of the range: 8 rectangles
  // give steps of 0.1, from 0.05 up to 0.85.
  const double step = 0.9 / (static_cast<double>(rectangles.size()) + 1.0);

  std::thread worker;
  // Written by the worker through a reference and read only after join, so it needs no lock. It
  // has to outlive the worker.
  int64_t workerAccepted = 0;
  for (std::size_t i = 0; i < rectangles.size() && !stopped; ++i) {
    LogMessage(1, "Loop %d", static_cast<int>(i));
    std::vector<sTinVertex> vertices;
    CZLDIterator it(m_model);
    it.SetRectangle(rectangles[i], false);
    SZLDSounding s;
    // Soundings already rejected are left out, so they neither shape the surface nor count as
    // read.
    for (bool more = it.First(s); more; more = it.Next(s))
      if (!(s.flags & 0x0001)) vertices.push_back({s.x, s.y, s.height, s.flags, s.sectionId, s.index});
    LogMessage(1, "ZLDDecimator Read %d Vertices", static_cast<int>(vertices.size()));
    m_read += static_cast<int64_t>(vertices.size());
    // Picks up the previous rectangle's rejections if its worker is already done; the call after
    // the join gets them for certain.
    WriteQueued();
    if (worker.joinable()) {
      // Waiting here keeps it to one worker and bounds the memory to about two rectangles of
      // soundings.
      worker.join();
      m_accepted += workerAccepted;
    }
    WriteQueued();
    // The soundings are moved in and the rectangle is copied, so the worker does not depend on the
    // loop's variables. The lambda is mutable so that v can be moved on.
    worker = std::thread([this, v = std::move(vertices), rect = rectangles[i], &workerAccepted]() mutable {
      // Taken before v is moved away, for the log line below.
      const std::size_t count = v.size();
      std::vector<sFlagChange> rejected = DecimateRectangle(std::move(v), rect, m_settings, workerAccepted);
      LogMessage(1, "Accepted %d of %d (%f)", static_cast<int>(workerAccepted), static_cast<int>(count),
                 count ? static_cast<double>(workerAccepted) / static_cast<double>(count) : 0.0);
      m_queue.Append(rejected);
    });
    // A stop ends the loop only after this rectangle's worker has started, so its result is still
    // collected below.
    stopped = !report(0.05 + step * static_cast<double>(i + 1), "Decimating tin");
  }
  if (worker.joinable()) {
    worker.join();
    m_accepted += workerAccepted;
  }
  // Rejections of the rectangles that were finished are complete and written even after a
  // stop; a rectangle is never judged in part.
  WriteQueued();
  // Flushed after a stop as well, so the rejections written so far reach the model's file.
  const bool flushed = m_model.FlushBlocks();
  LogMessage(1, "Accepted %d of %d %.3f", static_cast<int>(m_accepted), static_cast<int>(m_model.GetSoundingCount()),
             m_model.GetSoundingCount() ? static_cast<double>(m_accepted) / static_cast<double>(m_model.GetSoundingCount())
                                        : 0.0);
  return !stopped && flushed;
}

std::string CZLDDecimationHelper::ReportText(int64_t total, int64_t accepted, const sDecimationSettings& settings) {
  auto number = [](double v) {
    char buffer[64];
    // Gives the shortest text that reads back to the same value, whatever the locale: 0.5 as
    // "0.5", 50 as "50".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, result.ptr);
  };
  std::string text;
  text += "Total Points: " + std::to_string(total) + "\n";
  text += "Accepted Points: " + std::to_string(accepted) + "\n";
  text += "Vertical Tolerance: " + number(settings.verticalTolerance) + "\n";
  text += "Relative Tolerance: " + number(settings.relativeTolerance) + "\n";
  text += "Maximum Link Distance: " + number(settings.maximumLinkDistance) + "\n";
  return text;
}

bool CZLDDecimationHelper::WriteReport(std::string& error) const {
  std::string path = m_model.GetPath();
  SetExtension(path, "trr", false);
  // Lies beside the report so that the rename stays within one file system; the process id keeps
  // two running programs from sharing it.
  const std::string temp = path + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << ReportText(m_model.GetSoundingCount(), m_accepted, m_settings);
    // Flushed before the test, since a full disk may show only when the buffer is written.
    out.flush();
    if (!out) {
      error = "Cannot write the decimation report " + path;
      std::error_code ec;
      std::filesystem::remove(temp, ec);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    // The message is built first because the remove below reuses ec.
    error = "Cannot write the decimation report " + path + ": " + ec.message();
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace Vyk
