/*
 * Carries out the zoom grid view's work on the survey: it plans selection loads, edits sounding
 * flags, keeps the validation nodes, and exports, finds and paints annotations. A spot sounding is
 * picked through the cache, confirmed in the model, then removed or edited; each change writes the
 * model first and only then the cache and the histories, so a failed write leaves those two as
 * they were. Undo and redo move entries between two stacks that hold the flags to write back.
 * Validation cuts the count grid into rectangles, stores them as model nodes and reads them back
 * up to the first free one.
 */
#include "ZoomGridWork.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "MelvoData.h"
#include "PointBufferLock.h"
#include "ReplaceFile.h"
#include "SpotSoundingCache.h"
#include "VYKGrid.h"
#include "VYKGridIterator.h"
#include "VYKGridLocalSplitter.h"
#include "ZLD.h"
#include "ZLDIterator.h"

namespace Vyk::Views {

std::string FixedText(double value, int decimals) {
  // The largest double has 309 digits before the point, so with sign, point and 5 decimals it
  // takes 316 characters. A result that does not fit gives an empty string.
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (result.ec != std::errc()) return {};
  return std::string(buffer, result.ptr);
}

// --- selection ---------------------------------------------------------------------------------------------

sSelectionPlan PlanSelectionLoad(int source, int64_t count, int32_t viewMaxPointCount,
                                 ISelectionPrompts& prompts) {
  // The plan starts as refused, so the too-large exits return it unchanged.
  sSelectionPlan plan;
  if (source == 0) {
    // The limit is widened to 64 bits before the addition, which could overflow in 32. With a
    // maximum of 1000000, a count of 1250000 still loads and 1250001 is refused.
    if (count > static_cast<int64_t>(viewMaxPointCount) + 250000) {
      prompts.ShowTooLarge(kTextSelectionTooLarge);
      return plan;
    }
    plan.outcome = sSelectionPlan::kLoad;
    plan.count = count;
    return plan;
  }
  int64_t number = source == 4 ? 2 * count : count;
  int level = 0;
  // With a maximum of 1000000, source 4 and 3000000 cells, number starts at 6000000, becomes
  // 1500000 at level 1 and 375000 at level 2, which is offered. Level 4 is reached after a
  // division by about 256; what is still too large there is refused.
  while (number > viewMaxPointCount && level < 4) {
    ++level;
    number = static_cast<int64_t>(std::llround(static_cast<double>(number) / 4.0));
  }
  if (number > viewMaxPointCount) {
    prompts.ShowTooLarge(kTextSelectionTooLarge);
    return plan;
  }
  if (level > 0) {
    char text[512];
    std::snprintf(text, sizeof text, kTextHigherLevelFormat, 0, level);
    if (!prompts.AskHigherLevel(text)) {
      // Declined is kept apart from refused: here the user has answered a question, there only a
      // message was shown.
      plan.outcome = sSelectionPlan::kDeclined;
      return plan;
    }
  }
  plan.outcome = sSelectionPlan::kLoad;
  plan.level = level;
  plan.count = number;
  return plan;
}

// --- quick edit ----------------------------------------------------------------------------------------------

std::string QuickEditLogText(bool enable, const std::vector<std::pair<int, int>>& screen) {
  std::string text = enable ? "Enable points in polygon (Zoom view)\n" : "Disable points in polygon (Zoom view)\n";
  for (size_t i = 0; i < screen.size(); ++i) {
    // The comma goes before every vertex but the first, as in "(10, 20),(30, 40)"; without
    // vertices the heading stands alone.
    if (i > 0) text += ",";
    text += "(" + std::to_string(screen[i].first) + ", " + std::to_string(screen[i].second) + ")";
  }
  return text;
}

bool ChangeRejectFlagInPolygon(MelvoData& data, CPointBufferLock& lock, const CRealPolygon& polygon, bool enable) {
  // Fewer than three vertices would walk the whole survey.
  if (polygon.GetCount() < 3) return false;
  CPointBufferReadLock reader(lock);
  // The last argument is the new value of the bit, hence the negation: enabling clears it.
  return data.ChangeFlagsInArea(polygon, 0x0001, !enable);
}

// --- spot soundings ------------------------------------------------------------------------------------------

CSpotSoundingEditor::CSpotSoundingEditor(VYK::ZLD2::CZLD& model, CSpotSoundingCache& cache, CPointBufferLock& lock)
    : m_model(model), m_cache(cache), m_lock(lock) {}

// Works in two stages: the cache finds the candidate quickly, then the model supplies the section,
// index and current flags that a later write needs.
bool CSpotSoundingEditor::Pick(double x, double y, int cx, int cy, const WorldToClient& toClient,
                               sSpotHistoryEntry& out) {
  const auto& records = m_cache.Records();
  const sSpotCacheRecord* nearest = nullptr;
  double best = std::numeric_limits<double>::infinity();
  for (const auto& record : records) {
    const double dx = record.x - x, dy = record.y - y;
    // Squared distances order the records as true distances would, so no root is taken. On a tie
    // the earlier record stays.
    const double d = dx * dx + dy * dy;
    if (d < best) best = d, nearest = &record;
  }
  if (!nearest) return false;
  int px = 0, py = 0;
  toClient(nearest->x, nearest->y, px, py);
  // The reach is tested in pixels, so it stays the same on screen at any zoom: 16 pixels off still
  // picks, 17 does not. Only the nearest record is tried.
  if (std::abs(px - cx) > kPickPixels || std::abs(py - cy) > kPickPixels) return false;
  CPointBufferReadLock reader(m_lock);
  VYK::ZLD2::CZLDIterator it(m_model);
  // The corners are given as left, top, right, bottom with north up, so the larger y comes first.
  it.SetRectangle(CRealRectPosUp(nearest->x - kSearchHalfSide, nearest->y + kSearchHalfSide,
                                 nearest->x + kSearchHalfSide, nearest->y - kSearchHalfSide),
                  false);
  VYK::ZLD2::SZLDSounding s;
  for (bool ok = it.First(s); ok; ok = it.Next(s)) {
    if ((s.flags & CSpotSoundingCache::kSpot) == 0) continue;
    // The search square is 0.2 wide and can hold neighbouring spots; only one that matches the
    // cached position on both axes is taken.
    if (std::fabs(s.x - nearest->x) > kSameTolerance || std::fabs(s.y - nearest->y) > kSameTolerance) continue;
    out = sSpotHistoryEntry{s.x, s.y, s.height, s.sectionId, s.index, s.flags};
    return true;
  }
  return false;
}

bool CSpotSoundingEditor::WriteFlags(int32_t sectionId, int index, uint16_t flags) {
  CPointBufferReadLock reader(m_lock);
  uint16_t current = 0;
  if (!m_model.GetFlags(sectionId, index, current)) return false;
  // Flags that already have the wanted value are not written again, but the flush below still runs
  // and decides the result.
  if (current != flags && !m_model.SetFlags(sectionId, index, flags)) return false;
  return m_model.FlushBlocks();
}

bool CSpotSoundingEditor::Remove(const sSpotHistoryEntry& spot, std::string& logText) {
  if (spot.flags & CSpotSoundingCache::kGolden) return false;
  // Only the mask's bits are cleared and the others survive: 0x2E01 becomes 0x0001. The complement
  // is an int, hence the cast.
  if (!WriteFlags(spot.sectionId, spot.index, static_cast<uint16_t>(spot.flags & ~kRemoveMask))) return false;
  m_cache.Remove(spot.x, spot.y);
  // The entry still carries the flags from before the removal, which is what undo writes back. A
  // new change also makes the redo entries stale, so they are dropped.
  m_undo.push_back(spot);
  m_redo.clear();
  logText = "Removed spotsounding at (" + FixedText(spot.x, 5) + ", " + FixedText(spot.y, 5) + ", " +
            FixedText(spot.height, 5) + ")";
  return true;
}

bool CSpotSoundingEditor::ApplyEdit(const sSpotHistoryEntry& spot, uint16_t newFlags) {
  if (!WriteFlags(spot.sectionId, spot.index, newFlags)) return false;
  m_cache.SetFlags(spot.x, spot.y, newFlags);
  m_redo.clear();
  // The old flags go into the history, not newFlags.
  m_undo.push_back(spot);
  return true;
}

// Serves both undo and redo: the top entry of one stack is written to the model, and the flags it
// replaces go onto the other stack.
bool CSpotSoundingEditor::Swap(std::vector<sSpotHistoryEntry>& from, std::vector<sSpotHistoryEntry>& to) {
  if (from.empty()) return false;
  sSpotHistoryEntry entry = from.back();
  uint16_t current = 0;
  {
    // This reader ends with the block, before WriteFlags takes its own.
    CPointBufferReadLock reader(m_lock);
    if (!m_model.GetFlags(entry.sectionId, entry.index, current)) return false;
  }
  if (!WriteFlags(entry.sectionId, entry.index, entry.flags)) return false;
  // The entry is popped only after the write has succeeded, so a failed undo or redo can be tried
  // again.
  from.pop_back();
  sSpotHistoryEntry other = entry;
  other.flags = current;
  to.push_back(other);
  const bool spotNow = entry.flags & CSpotSoundingCache::kSpot;
  const bool spotBefore = current & CSpotSoundingCache::kSpot;
  // The cache follows the change of the spot bit. Undoing a removal finds the bit in the entry but
  // not in the model, so the record is added again; redoing it takes the record out. If both have
  // the bit, only the flags change.
  if (!spotNow)
    m_cache.Remove(entry.x, entry.y);
  else if (!spotBefore)
    m_cache.Add(entry.x, entry.y, entry.height, entry.flags);
  else
    m_cache.SetFlags(entry.x, entry.y, entry.flags);
  return true;
}

// --- validation ----------------------------------------------------------------------------------------------

std::vector<sValidationEntry> SplitForValidation(CVYKGrid& countGrid, int64_t targetSize) {
  std::vector<sValidationEntry> entries;
  if (!countGrid.IsOpen() || !countGrid.IsLayer(0)) return entries;
  CVYKGridIterator it(countGrid);
  it.Start(0, false, true);
  CVYKGridLocalSplitter splitter(countGrid, 0);
  // Halving a target of 1 would give 0, so the splitter gets at least 1; 5001 gives 2500.
  if (!splitter.Split(it.GetExtent(), std::max<int64_t>(1, targetSize / 2))) return entries;
  for (const auto& part : splitter.GetParts()) entries.push_back({part.x1, part.y1, part.x2, part.y2, 0});
  return entries;
}

bool StoreValidationNodes(VYK::ZLD2::CZLD& model, const std::vector<sValidationEntry>& entries) {
  // A failed append must leave the loop, since the node count would not grow and the loop would
  // not end.
  while (model.GetValidationNodeCount() < static_cast<int>(entries.size()))
    if (model.AddValidationNode(0, 0, 0, 0, -1) < 0) return false;
  for (size_t i = 0; i < entries.size(); ++i) {
    const auto& e = entries[i];
    if (!model.SetValidationNode(static_cast<int>(i), e.x1, e.y1, e.x2, e.y2, e.state)) return false;
  }
  // Nodes left from a longer earlier list are marked free. With 5 nodes and 3 entries, nodes 3 and
  // 4 get state -1, where loading stops.
  for (int i = static_cast<int>(entries.size()); i < model.GetValidationNodeCount(); ++i)
    if (!model.SetValidationNode(i, 0, 0, 0, 0, -1)) return false;
  return true;
}

std::vector<sValidationEntry> LoadValidationNodes(VYK::ZLD2::CZLD& model) {
  std::vector<sValidationEntry> entries;
  for (int i = 0; i < model.GetValidationNodeCount(); ++i) {
    sValidationEntry e;
    // Stopping at the first free node relies on StoreValidationNodes filling nodes from 0 without
    // gaps.
    if (!model.GetValidationNode(i, e.x1, e.y1, e.x2, e.y2, e.state) || e.state == -1) break;
    entries.push_back(e);
  }
  return entries;
}

bool PrepareSurveyForValidation(VYK::ZLD2::CZLD& model, CVYKGrid& countGrid, CSurveyReferences& references,
                                std::vector<sValidationEntry>& list, CMelvoOptions& options,
                                IValidationPrompts& prompts) {
  // Set before the question because the dialog takes it as its maximum; it stays set if the user
  // stops.
  options.SplitMaxPointCount = options.ViewMaxPointCount;
  int64_t size = 0;
  if (!prompts.AskTargetSize(options.SplitMaxPointCount, size) || size < 1) return false;
  if (model.GetValidationNodeCount() > 0 && !prompts.AskYesNo(kTextAlreadyPrepared)) return false;
  std::vector<sValidationEntry> entries = SplitForValidation(countGrid, size);
  // Checked before the list is replaced, so a cut that yields nothing leaves the old list and
  // nodes in place.
  if (entries.empty()) return false;
  list = std::move(entries);
  if (!StoreValidationNodes(model, list)) return false;
  // The annotations go only once the new nodes are stored, so a failed store does not remove them.
  references.RemoveValidationAnnotations();
  references.Store(model);
  return true;
}

// --- annotations -----------------------------------------------------------------------------------------------

std::string AnnotationExportText(const std::vector<sAnnotation>& annotations) {
  // Each annotation ends its own line, such as "1.50 2.25 7 text"; an empty list gives an empty
  // text.
  std::string text;
  for (const auto& a : annotations)
    text += FixedText(a.x, 2) + " " + FixedText(a.y, 2) + " " + std::to_string(a.number) + " " + a.text + "\n";
  return text;
}

bool ExportAnnotations(const std::string& path, const std::vector<sAnnotation>& annotations, std::string& error) {
  std::string detail;
  if (ReplaceFileContent(path, AnnotationExportText(annotations), detail) == FileIoResult::Ok) return true;
  error = "Cannot write the annotations to \"" + path + "\"" + (detail.empty() ? "" : ": " + detail);
  return false;
}

void CMetresFormatter::FormatDistance(std::string& out, double nauticalMiles) const {
  // Rounded to whole metres: 0.5 gives "926 m" and 0.001 gives "2 m".
  out = FixedText(nauticalMiles * kMetresPerNauticalMile, 0) + " m";
}

// --- annotations ----------------------------------------------------------------------------------

const std::vector<std::string>& AnnotationSymbols() {
  // The position in this list is the symbol code and must match the order of the rows in kIcons.
  static const std::vector<std::string> symbols = {"Flag", "Note", "Warning", "Question"};
  return symbols;
}

int AnnotationAt(const std::vector<sAnnotation>& annotations, int cx, int cy,
                 const std::function<void(double x, double y, int& cx, int& cy)>& toClient) {
  const int half = kAnnotationIconSize / 2;
  for (int i = static_cast<int>(annotations.size()) - 1; i >= 0; --i) {
    const sAnnotation& a = annotations[static_cast<size_t>(i)];
    if (a.kind != 'A') continue;
    int x = 0, y = 0;
    toClient(a.x, a.y, x, y);
    // The upper bounds are exclusive so that the area equals the painted one: an icon centred at
    // 100 covers pixels 96 to 103.
    if (cx >= x - half && cx < x + half && cy >= y - half && cy < y + half) return i;
  }
  return -1;
}

namespace {
// The icons, one row a string: 'k' black, 'w' white, 'r' red, 'y' yellow, 'b' blue, 'g' green and
// '.' the key colour (0xFF00FF: not painted).
constexpr const char* kIcons[][kAnnotationIconSize] = {
    {"kk......", "krrrr...", "krrrrrr.", "krrrr...", "kk......", "k.......", "k.......", "k......."},  // flag
    {"kkkkkkk.", "kwwwwwkk", "kwkkkwwk", "kwwwwwwk", "kwkkkkwk", "kwwwwwwk", "kwkkkkwk", "kkkkkkkk"},  // note
    {"...kk...", "..kyyk..", "..kkky..", ".kykkyk.", ".kykkyk.", "kyyyyyyk", "kyykkyyk", "kkkkkkkk"},  // warning
    {"..bbbb..", ".bwwwwb.", ".bwbbwb.", "...bwwb.", "..bwwb..", "..bwb...", "........", "..bwb..."},  // question
};

// Colours are opaque, with alpha in the top byte, then red, green and blue.
uint32_t IconColour(char c) {
  switch (c) {
    case 'k': return 0xFF000000u;
    case 'w': return 0xFFFFFFFFu;
    case 'r': return 0xFFFF0000u;
    case 'y': return 0xFFFFFF00u;
    case 'b': return 0xFF0000FFu;
    case 'g': return 0xFF00FF00u;
    default: return 0;
  }
}
}  // namespace

void PaintAnnotationIcon(Canvas::CImage& image, int cx, int cy, int symbol) {
  const int count = static_cast<int>(std::size(kIcons));
  const auto& icon = kIcons[symbol >= 0 && symbol < count ? symbol : 0];
  const int left = cx - kAnnotationIconSize / 2, top = cy - kAnnotationIconSize / 2;
  for (int row = 0; row < kAnnotationIconSize; ++row)
    for (int column = 0; column < kAnnotationIconSize; ++column) {
      const char c = icon[row][column];
      if (c == '.') continue;
      const int x = left + column, y = top + row;
      // Each pixel is clipped by itself, so an icon across the edge still shows its visible part.
      if (x < 0 || y < 0 || x >= image.Width() || y >= image.Height()) continue;
      image.SetPixel(x, y, IconColour(c));
    }
}

}  // namespace Vyk::Views
