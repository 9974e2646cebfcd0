#pragma once
// The zoom grid view's work on the survey, without its window: the selection's point count and
// level, quick enable and disable in a polygon, removing and editing spot soundings with their
// undo and redo histories, preparing the survey for validation, and the annotation export.
// What needs the window, the managers or a dialog is asked of IZoomGridData; flag writes and
// model reads hold a reader of the point buffer's data lock.

#include <cstdint>
#include <functional>
#include <string>

#include "Formatter.h"
#include "Image.h"
#include <utility>
#include <vector>

#include "MelvoDoc.h"
#include "MelvoOptions.h"
#include "RealPolygon.h"
#include "RealRect.h"
#include "SurveyReferences.h"
#include "UpdateHints.h"

class CSpotSoundingCache;

namespace VYK::ZLD2 {
class CZLD;
}

namespace Vyk {
class CVYKGrid;
class CPointBufferLock;
class MelvoData;
}  // namespace Vyk

namespace Vyk::Views {

inline constexpr const char* kTextSelectionTooLarge =
    "The area selected is too large to be displayed in 3D. Please select a smaller area.";
inline constexpr const char* kTextHigherLevelFormat =
    "The grid selection at this (%d: most detailed) level contains too many points. A higher level (%d) "
    "however, will fit your selection.\nDo you want to show the selection at this higher level?";
inline constexpr const char* kTextAlreadyPrepared =
    "This survey has already been prepared for validation. If you prepare it again you will loose all previous "
    "validation data.\nDo you want to remove previous validation data and prepare again?";
inline constexpr const char* kTextNotPrepared =
    "This survey has not yet been prepared for validation.\nDo you want to prepare it now?";

// A fixed-point text of the value, with the point whatever the process locale.
std::string FixedText(double value, int decimals);

// --- annotations on the grid ------------------------------------------------------------------
// The symbols of the annotation dialog, in symbol-code order.
const std::vector<std::string>& AnnotationSymbols();
// The annotation icons are 8 x 8 pixels, centred on the annotation's position.
inline constexpr int kAnnotationIconSize = 8;
// The grid annotation ('A') whose icon holds the client point, the last in the list (drawn on
// top) first; -1 when none. toClient converts world positions to client pixels.
int AnnotationAt(const std::vector<sAnnotation>& annotations, int cx, int cy,
                 const std::function<void(double x, double y, int& cx, int& cy)>& toClient);
// Paints the icon of a symbol (codes outside the list take the first) centred on (cx, cy);
// the icon's key colour 0xFF00FF leaves the picture as it was, pixels outside it are skipped.
void PaintAnnotationIcon(Canvas::CImage& image, int cx, int cy, int symbol);

// The zoom view's range measurement shows distances in whole metres: "%.0f m" (a point whatever
// the locale; the bearing as the tool's own formatter gives it).
class CMetresFormatter : public DisplayManagers::IFormatter {
 public:
  static constexpr double kMetresPerNauticalMile = 1852.0;
  void FormatDistance(std::string& out, double nauticalMiles) const override;
};

// --- selection ---------------------------------------------------------------------------------------------
// What a selection loads: nothing (refused or declined), or `count` points of `level`.
struct sSelectionPlan {
  enum Outcome { kRefused, kDeclined, kLoad } outcome = kRefused;
  int level = 0;
  int64_t count = 0;
  bool operator==(const sSelectionPlan&) const = default;
};
// The texts 2144 (OK) and 192 (Yes/No) as the selection asks them.
class ISelectionPrompts {
 public:
  virtual ~ISelectionPrompts() = default;
  virtual void ShowTooLarge(const std::string& text) = 0;
  virtual bool AskHigherLevel(const std::string& text) = 0;
};
// source 0: count is the estimated number of soundings; sources 1 to 4: the level-0 cells inside
// (source 4 loads two values a cell). Each coarser level takes a quarter (rounded), up to level 4.
sSelectionPlan PlanSelectionLoad(int source, int64_t count, int32_t viewMaxPointCount, ISelectionPrompts& prompts);

// --- quick edit ----------------------------------------------------------------------------------------------
// "Enable points in polygon (Zoom view)\n" or "Disable ...", then the screen vertices "(x, y)"
// joined by ",".
std::string QuickEditLogText(bool enable, const std::vector<std::pair<int, int>>& screen);
// Sets (disable) or clears (enable) 0x0001 on the soundings inside the polygon, with a reader
// of the lock held. True when a sounding changed.
bool ChangeRejectFlagInPolygon(MelvoData& data, CPointBufferLock& lock, const CRealPolygon& polygon, bool enable);

// --- spot soundings ------------------------------------------------------------------------------------------
// A spot sounding as it was before a change.
struct sSpotHistoryEntry {
  double x = 0, y = 0, height = 0;
  int32_t sectionId = -1;
  int index = 0;
  uint16_t flags = 0;
};

class CSpotSoundingEditor {
 public:
  static constexpr int kPickPixels = 16;
  static constexpr double kSearchHalfSide = 0.1, kSameTolerance = 0.0001;
  // Spot, class and class bits: removing a spot sounding clears every bit of its class, so that
  // marking it again shows no class it was never given.
  static constexpr uint16_t kRemoveMask = 0x2E00;

  using WorldToClient = std::function<void(double x, double y, int& cx, int& cy)>;
  CSpotSoundingEditor(VYK::ZLD2::CZLD& model, CSpotSoundingCache& cache, CPointBufferLock& lock);

  // The model's spot sounding of the cache record nearest the click (world (x, y), client
  // (cx, cy)) within 16 pixels in both directions; false when there is none.
  bool Pick(double x, double y, int cx, int cy, const WorldToClient& toClient, sSpotHistoryEntry& out);
  // Removes a spot sounding that is not golden: the bits cleared in the model, the cache record
  // removed, the histories kept; logText gets "Removed spotsounding at (x, y, height)".
  bool Remove(const sSpotHistoryEntry& spot, std::string& logText);
  // Writes the edited flags (the dialog's answer) into the model and the cache record.
  bool ApplyEdit(const sSpotHistoryEntry& spot, uint16_t newFlags);
  bool Undo() { return Swap(m_undo, m_redo); }
  bool Redo() { return Swap(m_redo, m_undo); }
  size_t UndoCount() const { return m_undo.size(); }
  size_t RedoCount() const { return m_redo.size(); }
  void Clear() {
    m_undo.clear();
    m_redo.clear();
  }

 private:
  bool WriteFlags(int32_t sectionId, int index, uint16_t flags);
  bool Swap(std::vector<sSpotHistoryEntry>& from, std::vector<sSpotHistoryEntry>& to);

  VYK::ZLD2::CZLD& m_model;
  CSpotSoundingCache& m_cache;
  CPointBufferLock& m_lock;
  std::vector<sSpotHistoryEntry> m_undo, m_redo;
};

// --- validation ----------------------------------------------------------------------------------------------
// The validation rectangles of the count grid (layer 0) cut by the local splitter with half of
// `targetSize` as its target count, in the splitter's order, each with state 0. Empty when the
// grid is not open or counts nothing.
std::vector<sValidationEntry> SplitForValidation(CVYKGrid& countGrid, int64_t targetSize);
// The list into the model's validation nodes: nodes appended as free (0, 0, 0, 0, -1) while
// fewer than the entries, entry i into node i, nodes past the list freed. False on a write error.
bool StoreValidationNodes(VYK::ZLD2::CZLD& model, const std::vector<sValidationEntry>& entries);
// The list from the model's nodes in index order, up to the first free node.
std::vector<sValidationEntry> LoadValidationNodes(VYK::ZLD2::CZLD& model);

// The prepare dialog (target size of a box, at most `maximum` soundings) and string 191.
class IValidationPrompts {
 public:
  virtual ~IValidationPrompts() = default;
  virtual bool AskTargetSize(int32_t maximum, int64_t& size) = 0;
  virtual bool AskYesNo(const std::string& text) = 0;
};
// The prepare command: the options' SplitMaxPointCount := ViewMaxPointCount; the target size
// asked; on a prepared survey string 191 (No stops); the list refilled from the count grid and
// stored into the model's nodes; the validation annotations removed and the references stored.
// False when the user stopped or nothing could be cut.
bool PrepareSurveyForValidation(VYK::ZLD2::CZLD& model, CVYKGrid& countGrid, CSurveyReferences& references,
                                std::vector<sValidationEntry>& list, CMelvoOptions& options,
                                IValidationPrompts& prompts);

// --- annotations -----------------------------------------------------------------------------------------------
// "%.2lf %.2lf %d %s" a line (position, number, text).
std::string AnnotationExportText(const std::vector<sAnnotation>& annotations);
// Writes the text through a temporary file renamed over the target; error names the file.
bool ExportAnnotations(const std::string& path, const std::vector<sAnnotation>& annotations, std::string& error);

}  // namespace Vyk::Views
