#pragma once
// The 3-D view's cleaning commands without windows: when "&Execute cleaning profile" and
// "&Repair area..." are enabled, the area each kind cleans, the run of the chosen profile over
// the cleaning command, the area repair, and the surface spline monitor that plots the points a
// run writes back.
//
// Area kinds: 0 the slice box, 1 the area of the 3-D view, 2 the entire survey, 3 inside the
// polygon selection, 4 outside it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "CleaningCommand.h"
#include "CleaningDialogModels.h"
#include "CleaningProfileList.h"
#include "FrameMessages.h"
#include "RealPolygon.h"
#include "ReaderBase.h"
#include "SceneBuilders.h"

class IProgress;

namespace Vyk {

class CMelvoPointBuffer;
class IMainWindowMessages;
class IProgressDialogWindow;
class IUpdateHints;

enum CleaningAreaKind : int {
  kCleanSliceBox = 0,
  kClean3DViewArea = 1,
  kCleanEntireSurvey = 2,
  kCleanInsidePolygon = 3,
  kCleanOutsidePolygon = 4,
};

// Message to the main frame: the area kind changed (wParam 0, lParam the kind).
inline constexpr uint32_t kMsgAreaKindChanged = kMsgSelectArea;
inline constexpr const char* kTextLongOperation =
    "This operation can take a long time to execute. \nAre you sure you want to do this?";
inline constexpr const char* kTextAreaNotSupported = "The area selected is not supported by this cleaning method.";

// What decides whether the two area commands are enabled.
struct sCleaningAvailability {
  int areaKind = kCleanSliceBox;
  bool profileSelected = false;
  bool loading = false;
  bool bufferBusy = false;
  bool bufferHasPoints = false;
  bool bufferHasTriangles = false;
  bool zoomGridOpen = false;
  std::size_t polygonSelectionPoints = 0;
};
bool IsExecuteCleaningEnabled(const sCleaningAvailability& state);
bool IsRepairAreaEnabled(const sCleaningAvailability& state);

// Whether the slice box footprint is cut by the loaded area under SliceClipMode: 0 when the
// document has no scroll line, 1 always, 2 never, any other value always.
bool ClipsFootprint(int sliceClipMode, bool hasScrollLine);

// The survey-coordinate inputs of the area of each kind.
struct sCleaningAreas {
  CRealPolygon footprint;         // the slice box's corners 0, 1, 5, 4
  CRealPolygon bufferArea;        // the point buffer's area polygon
  CRealPolygon polygonSelection;  // the document's polygon selection
  CRealRectPosUp modelExtent;     // the model's extent (the repair's entire survey)
  int sliceClipMode = 0;
  bool hasScrollLine = false;
};
// The polygon the kind cleans (kinds 2 and 4: the model's extent; the cleaning command widens
// the latter itself). Empty when the kind has no usable area (fewer than three corners, or a
// clipped footprint that misses the loaded area).
CRealPolygon CleaningAreaOf(int areaKind, const sCleaningAreas& areas);

// Where the surface spline monitor puts its meshes: the view's "surfacespline" group.
class ISplineMeshSink {
 public:
  virtual ~ISplineMeshSink() = default;
  virtual void Clear() = 0;
  // Starts a point mesh (sprites of the view's point size and scaling).
  virtual void BeginMesh(const std::string& name) = 0;
  // A vertex of the current mesh (view coordinates) in 0x00BBGGRR.
  virtual void AddPoint(float x, float y, float z, uint32_t colour) = 0;
  virtual void Place(const sGroupPlacement& placement) = 0;
};

// Plots the points a cleaning run writes back: meshes "ss-1", "ss-2", ... of 1000 points, the
// colour advancing through 14 colours at the last point of each splitter cell.
class CSurfaceSplineMonitor : public Melvo::Filters::CFilterHook {
 public:
  static constexpr int kPointsPerMesh = 1000;
  static const std::array<uint32_t, 14> kColours;

  // Empties the sink's group. meshesPresent is set once a mesh exists.
  CSurfaceSplineMonitor(ISplineMeshSink& sink, bool& meshesPresent, double centreX, double centreY,
                        double verticalExaggeration, double midHeight);
  // Places the group: moved down by VE x mid height, stretched by VE.
  ~CSurfaceSplineMonitor() override;
  void PointWritten(const Melvo::Filters::FilterPoint& point) override;

  int MeshCount() const { return m_meshCount; }

 private:
  ISplineMeshSink& m_sink;
  bool& m_meshesPresent;
  double m_centreX, m_centreY, m_ve, m_mid;
  int m_colourIndex = 0, m_pointCount = 0, m_meshCount = 0;
};

// What a run needs from the program.
struct sView3DCleaningContext {
  const Melvo::Filters::CleaningProfileList* profiles = nullptr;
  Melvo::Filters::IFilterDocument* document = nullptr;
  CMelvoPointBuffer* buffer = nullptr;  // null: the process-wide point buffer
  IMainWindowMessages* mainWindow = nullptr;
  IUpdateHints* hints = nullptr;
  IProgressDialogWindow* progressWindow = nullptr;
  sCleaningAreas areas;
  // Makes the monitor's sink when "Review surface spline points" is on; null: no monitor.
  ISplineMeshSink* splineSink = nullptr;
  bool* splineMeshesPresent = nullptr;
  double centreX = 0.0, centreY = 0.0, verticalExaggeration = 1.0, midHeight = 0.0;
  int closeDelayMs = 1000;
};

// The view's cleaning selections and the two commands.
class CView3DCleaning {
 public:
  int AreaKind() const { return m_areaKind; }
  void SetAreaKind(int kind) { m_areaKind = kind; }
  const std::optional<Melvo::Filters::CleaningProfileEntry>& Profile() const { return m_profile; }
  void SetProfile(std::optional<Melvo::Filters::CleaningProfileEntry> entry) { m_profile = std::move(entry); }
  bool AskBeforeLongOperations() const { return m_ask; }
  void SetAskBeforeLongOperations(bool ask) { m_ask = ask; }
  bool ReviewSplinePoints() const { return m_review; }
  void SetReviewSplinePoints(bool review) { m_review = review; }

  // "&Execute cleaning profile". Nothing without a selected profile. When the user agrees to
  // clean the entire survey the kind stays 2 and message 2669 tells the main frame so.
  // Nothing (no result) when the command did not start.
  std::optional<Melvo::Filters::CleaningResult> ExecuteCleaningProfile(sView3DCleaningContext& context);

  // "&Repair area..." after the repair dialog's OK: the settings, the model and the progress.
  // False when nothing ran or the repair failed (a message says why).
  bool RepairArea(const CRepairSettings& settings, VYK::ZLD2::CZLD& model, IProgress* progress,
                  sView3DCleaningContext& context);

  // The repair's weighting from the dialog's choice (0 near, 1 average, 2 far): 0 -> 1, 1 -> 0,
  // 2 -> 2.
  static int RepairWeighting(int choice);

 private:
  // The long-operation question while asking is on; false: the user said No.
  bool ConfirmLongOperation();

  int m_areaKind = kCleanSliceBox;
  std::optional<Melvo::Filters::CleaningProfileEntry> m_profile;
  bool m_ask = true;
  bool m_review = false;
};

}  // namespace Vyk
