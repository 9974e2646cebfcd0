#pragma once
// CMelvoOptions: the process-wide set of user options (folders, splitter sizes, view colours and
// limits, point-count limits, rendering choices of the grid, 3-D and slice views, spline despike
// parameters per survey order, repair and uncertainty settings).
//
// Stored per user in the registry tree of product 8 (no area), one key per section:
// "Software\VYK\Melvo\2.0\Melvo\<section>\Settings", one value per option named as the option.
// Every option is listed once, in VisitKeys below, with its section, type, default and
// whether it is read, written or both; Load, Save, the defaults and the tests walk that list.
//
// Value kinds: int as REG_DWORD (WriteInt), float and double as binary, text as REG_SZ. The
// settings provider has no boolean kind: a bool is stored with WriteInt as 0 or 1 and any
// non-zero value reads as true, which is what other programs writing the key expect of a flag.
// Colours are 0x00BBGGRR.
//
// Options that size memory or divide later (ViewMaxPointCount, SplitMaxPointCount, the spline
// area percentages, CreationCellSize) are checked on Load: a stored value outside its sane
// range takes the default, and the replacement is logged.
//
// One instance per process, reached through GetInstance; created and loaded on first use.
// Worker threads may read values after creation without locking; changes happen on the
// user-interface thread (options dialogs edit a copy and assign it back).

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "Overlays.h"
#include "SoundingGridSettings.h"

namespace Vyk {

class IDockFrame;

// A sounding grid display's settings and name; not stored with the options.
class CJolvSoundingGrid {
 public:
  sJolvSoundingGridSettings settings;
  std::string name;
};

// One level range of the grid colouring (or of the TPU colouring in the 3-D view).
struct sLevelRange {
  double minimum = 0.0;
  double maximum = 10.0;
  bool swap = true;

  bool operator==(const sLevelRange&) const = default;
};

// Where the colour map file name goes when the program runs inside the family's console: the
// project settings keep it then. Until the project settings exist, nothing is set and the name
// is not stored.
class IColorMapFileNameStore {
 public:
  virtual ~IColorMapFileNameStore() = default;
  virtual void SetColorMapFileName(const std::string& fileName) = 0;
};

// The survey orders of the spline despike parameters.
inline constexpr int kSplineOrderCount = 7;
struct sSplineParameters {
  int32_t areaPercent = 0;
  int32_t fpsd = 0, spsd = 0, appr = 0;
};

class CMelvoOptions {
 public:
  static constexpr int kLevelRangeCount = 9;
  static constexpr int kTpuRangeCount = 3;
  // The name of the program's own section of the settings tree.
  static constexpr const char* kProgramName = "Melvo";

  // Every option at its default; nothing is read.
  CMelvoOptions();
  CMelvoOptions(const CMelvoOptions&) = default;
  CMelvoOptions& operator=(const CMelvoOptions&) = default;

  // --- the process-wide instance --------------------------------------------------------------
  // Creates and loads the instance on the first call. Safe from any thread.
  static CMelvoOptions& GetInstance();
  // Deletes the instance without saving (shut-down; tests). The next GetInstance creates and
  // loads a new one. References taken before become invalid.
  static void DestroyInstance();
  // Installs `options` as the instance (tests); null acts as DestroyInstance.
  static void ReplaceInstance(std::unique_ptr<CMelvoOptions> options);

  // Reads every option; a missing or unreadable value takes its default. The zoom grid's
  // settings record (SoundingGrid1) is not stored: it then takes the grid keys' values.
  void Load();
  // Sets the fields of SoundingGrid1 that have a stored key from those keys, so that a fresh
  // install and a restart draw what the keys (and the menus checked by them) say:
  // colouring mode = ZoomGridRenderOptions - 1 (kept when the key is not 1..3), opacity,
  // cell outlines, sun, exaggeration, contrast and the coverage flag and depth.
  void GridRecordFromKeys();
  // Writes every option except the spline and repair settings, which other programs own.
  // ColorMapFileName is written only when standalone; otherwise it goes to the colour map
  // store when one is set. A failed write is ignored.
  void Save() const;
  // Where ColorMapFileName goes when not standalone (not owned; null: nowhere).
  static void SetColorMapFileNameStore(IColorMapFileNameStore* store);

  // Frame layouts: the bar state of a frame under "BarState" of the program's key.
  bool SaveBarState(const IDockFrame& frame) const;
  bool LoadBarState(IDockFrame& frame) const;
  // Whether "Software\VYK\Melvo\2.0\Melvo\<name>" exists in the current user's tree.
  static bool KeyExists(const std::string& name);

  // The spline despike parameters of survey order 0..6 (table order of the profile presets).
  sSplineParameters GetSplineParameters(int order) const;

  // --- members not stored ---------------------------------------------------------------------
  bool Standalone = false;
  std::string GeodeticDatabasePath;

  // --- "Global" -------------------------------------------------------------------------------
  int32_t ToolbarButtonSize;
  int32_t XSplit, YSplitA, YSplitB;
  std::string KVDPath, GridPath, AsciiPath, ExportPath, GraphicsPath, LineDataPath, WDXDataPath;

  // --- "Document" -----------------------------------------------------------------------------
  double CreationCellSize;
  std::string ColorMapFileName;

  // --- "Other" --------------------------------------------------------------------------------
  double VerticalExaggeration;
  int32_t DisabledPointColor;
  bool ShowDisabledPoints;
  int32_t AutoMoveDelay;
  bool LockBoxToLine;
  float SliceMovePercentage;
  int32_t SliceClipMode;
  int32_t ViewMaxPointCount;
  int32_t SplitMaxPointCount;
  int32_t AsciiImportLayout, AsciiExportLayout;

  // --- "Grid" ---------------------------------------------------------------------------------
  int32_t ZoomGridSelectionBoxColor, ZoomGridScrollLineColor, ZoomGridBackColor;
  int32_t ZoomGridPhase1SelectionColor, ZoomGridPhase2SelectionColor;
  int32_t ZoomGridValidationBoxColor, ZoomGridValidationViewedColor, ZoomGridValidationEditedColor;
  float ZoomGridTransparency;
  bool ZoomGridShowCellBorders;
  int32_t ZoomGridProperty;
  int32_t ZoomGridRenderOptions;
  bool ZoomGridShowScrollLine, ZoomGridShowAnnotationMarkers;
  int32_t ZoomGridPointSource;
  bool ZoomGridKeepScrollLine, ZoomGridViewShowSpotsoundings;
  int32_t ZoomGridViewGoldenSoundingSCAMIN, ZoomGridViewClassifiedSoundingSCAMIN;
  bool FeatureShowNorthArrow, FeatureArrowPosition, FeatureGridFormat, FeatureGridType;
  int32_t GridManagerUnderflowColor, GridManagerOverflowColor;
  double GridManagerSunAzimuth, GridManagerSunElevation, GridManagerShadingExaggeration;
  bool GridManagerImproveCoverage;
  int32_t GridManagerBorrowLevels;
  double GridManagerContrast;

  // --- "3D" -----------------------------------------------------------------------------------
  int32_t TDViewSelectionBoxColor, TDViewBackColor, TDViewScrollLineColor, TDViewPivotColor;
  bool TDViewShowScrollLine, TDViewShowPivotPoint, TDViewLockCamToSelectionBox, TDViewLockSelectionBoxToPivot;
  int32_t TDRenderOptions;
  bool TDViewScalePoints;
  float TDViewPointSize, TDViewMaxLinkDistance;
  bool TDViewAutoSizeScrollBox, TDViewAutoLinkDistance;
  int32_t TDShadeMode, TDViewPointColor, TDViewPointColorMode;
  bool TDViewEnablePointSplitterReview, TDViewShowAnnotationMarkers;
  int32_t TDViewSpecularHighlights;
  float TDViewLightVectorX, TDViewLightVectorY, TDViewLightVectorZ;
  bool TDViewShowSpotsoundings;
  int32_t TPEUnderflowColor, TPEOverflowColor;
  std::string TPEColorMapFileName;
  int32_t TPETypeProperty;

  // --- "Slice" --------------------------------------------------------------------------------
  int32_t SliceViewBackColor, SliceViewPointColor, SliceViewGridColor, SliceViewPointColorMode;
  bool SliceViewShowGrid, SliceViewShowBigDots, SliceViewShowBigDotsExtraBig, SliceViewShowDisabledPoints;

  // --- sounding grids (not stored) ------------------------------------------------------------
  CJolvSoundingGrid SoundingGrid1, SoundingGrid2;

  // --- overlay choices the layer sheets edit (not stored) -------------------------------------
  DisplayManagers::CGeoTiffSettings GeoTiffSettings;
  DisplayManagers::CCadData WdxCadData, ProCadData;

  // --- ranges ("Grid" and "3D") ---------------------------------------------------------------
  std::array<sLevelRange, kLevelRangeCount> LevelRanges;
  std::array<sLevelRange, kTpuRangeCount> TpuRanges;

  // --- "Cleaning" -----------------------------------------------------------------------------
  std::array<sSplineParameters, kSplineOrderCount> Spline;
  int32_t RepairAreaAlgorithm;
  int32_t RepairAreaAccuracy;
  std::string RepairAreaRadius;
  bool RepairAreaWeighDensity;
  double UncertaintyCellSize, UncertaintyToleranceBelow, UncertaintyToleranceAbove;

  // --- the key list ---------------------------------------------------------------------------
  // How a key takes part in Load and Save.
  enum class Access { ReadWrite, ReadOnly, WriteOnly };
  // Sane range of a value that sizes memory or divides; the default replaces anything outside.
  struct sLimits {
    double minimum;
    double maximum;
  };

  // Calls, in read order, visitor.Section(name) at the start of each section and then one
  // visitor.Key(name, member, default, access, limits) per key; member is int32_t&, bool&,
  // float&, double& or std::string&, the default of the same type (const char* for text).
  // Within "Cleaning" the three uncertainty keys come twice: read-only in read order, then
  // write-only in the order Save writes them.
  template <class Self, class Visitor>
  static void VisitKeys(Self& options, Visitor&& visitor);
};

}  // namespace Vyk

#include "MelvoOptionsKeys.h"
