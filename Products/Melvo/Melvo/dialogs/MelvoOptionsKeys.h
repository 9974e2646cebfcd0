/*
 * Hands the stored options one by one to a visitor, which decides whether an entry means assigning
 * a default, reading or writing. Plain options are written out as single calls, while the colour
 * ranges and spline orders are generated in loops from an index or a table. Sections and keys come
 * in a fixed order, and a visitor may rely on the latest Section call applying to the keys after
 * it. The code needs the complete options class, so it is included after that class is defined.
 */
#pragma once
// The one list of the options' registry keys: section, name, member, default, how it is
// stored, and the sane range of values that size memory or divide. Included by MelvoOptions.h.

#include <cstdio>
#include <string>

namespace Vyk {

namespace OptionsKeys {

using Access = CMelvoOptions::Access;
using Limits = CMelvoOptions::sLimits;
inline constexpr Access RW = Access::ReadWrite;
// A read-only entry still supplies the default, because the defaults visitor ignores the access
// value.
inline constexpr Access RO = Access::ReadOnly;
inline constexpr Access WO = Access::WriteOnly;
// The limit check returns before comparing anything, so negative values such as the -1 of XSplit
// pass.
inline constexpr Limits kAny{0.0, -1.0};  // minimum above maximum: no check
// Point counts size the point buffer (64 bytes a point) and the triangulation.
inline constexpr Limits kPointCount{1.0, 100000000.0};
// A stored 0 is refused, so a division by the percentage cannot meet it; the order's own default,
// for instance 60 for S44FirstOrder, is used instead.
inline constexpr Limits kAreaPercent{1.0, 100.0};
// The lower end lies above zero, so a zero or negative size is replaced by the default of 10.0.
inline constexpr Limits kCellSize{1e-6, 1e6};

// The area key is held whole, while the other three key names are built around the middle part.
struct sSplineOrder {
  const char* areaKey;
  const char* name;  // the middle of the parameter keys, "Spline<name>FPSD"
  int32_t area, fpsd, spsd, appr;
};
// The row number is the survey order: row 2 fills Spline[2] and is what GetSplineParameters(2)
// returns, so reordering rows changes the meaning of every order moved. A missing row would leave
// null names, which must not reach the std::string built from them in VisitKeys.
inline constexpr sSplineOrder kSplineOrders[kSplineOrderCount] = {
    {"SplineAreaXHDSurvey", "XHD", 100, 4000, 4000, 500},
    {"SplineAreaSMAExclusiveOrder", "SMAExclusiveOrder", 80, 3000, 3000, 750},
    {"SplineAreaS44FirstOrder", "S44FirstOrder", 60, 1500, 1500, 1500},
    {"SplineAreaS44SecondOrder", "S44SecondOrder", 50, 1000, 1000, 2000},
    {"SplineAreaS44SpecialOrder", "S44SpecialOrder", 70, 2000, 2000, 1000},
    {"SplineAreaNLNORMA", "NLNORMA", 90, 3500, 3500, 600},
    {"SplineAreaNLNORMB", "NLNORMB", 80, 3000, 3000, 900},
};

// The format must hold exactly one %d: "ColorMinRange%d" with 7 gives "ColorMinRange7". Names
// longer than 63 characters are cut, which could make two keys equal.
inline std::string Indexed(const char* format, int i) {
  char text[64];
  std::snprintf(text, sizeof text, format, i);
  return text;
}

}  // namespace OptionsKeys

// Self is the const class when saving and the plain class when loading, so one body serves both. A
// new stored option needs its entry here as well as its member; without the entry it is neither
// loaded nor saved, and a plain number would stay uninitialised. The value kind follows the
// member's type, not the type of the default.
template <class Self, class Visitor>
void CMelvoOptions::VisitKeys(Self& o, Visitor&& v) {
  using namespace OptionsKeys;
  // Blue is the high byte and red the low one: purple 0xC00080 is blue C0, green 00, red 80.
  const int32_t white = 0xFFFFFF, red = 0x0000FF, blue = 0xFF0000, green = 0x008000, purple = 0xC00080;

  v.Section("Global");
  v.Key("ToolbarButtonSize", o.ToolbarButtonSize, 1, RW, kAny);
  v.Key("XSplit", o.XSplit, -1, RW, kAny);
  v.Key("YSplitA", o.YSplitA, -1, RW, kAny);
  v.Key("YSplitB", o.YSplitB, -1, RW, kAny);
  v.Key("KVDPath", o.KVDPath, "", RW, kAny);
  v.Key("GridPath", o.GridPath, "", RW, kAny);
  v.Key("AsciiPath", o.AsciiPath, "", RW, kAny);
  v.Key("ExportPath", o.ExportPath, "", RW, kAny);
  v.Key("GraphicsPath", o.GraphicsPath, "", RW, kAny);
  v.Key("LineDataPath", o.LineDataPath, "", RW, kAny);
  v.Key("WDXDataPath", o.WDXDataPath, "", RW, kAny);

  // Save opens this section by the same name to write ColorMapFileName, so the section and key
  // names must agree in both places.
  v.Section("Document");
  v.Key("CreationCellSize", o.CreationCellSize, 10.0, RW, kCellSize);
  // Written by Save itself: only when standalone.
  v.Key("ColorMapFileName", o.ColorMapFileName, "", RO, kAny);

  v.Section("Other");
  v.Key("VerticalExaggeration", o.VerticalExaggeration, 5.0, RW, kAny);
  v.Key("DisabledPointColor", o.DisabledPointColor, red, RW, kAny);
  v.Key("ShowDisabledPoints", o.ShowDisabledPoints, false, RW, kAny);
  v.Key("AutoMoveDelay", o.AutoMoveDelay, 200, RW, kAny);
  v.Key("LockBoxToLine", o.LockBoxToLine, false, RW, kAny);
  v.Key("SliceMovePercentage", o.SliceMovePercentage, 0.95f, RW, kAny);
  v.Key("SliceClipMode", o.SliceClipMode, 0, RW, kAny);
  // At 64 bytes a point the default takes 64 MB, and the upper limit of 100000000 points takes 6.4
  // GB.
  v.Key("ViewMaxPointCount", o.ViewMaxPointCount, 1000000, RW, kPointCount);
  v.Key("SplitMaxPointCount", o.SplitMaxPointCount, 1000000, RW, kPointCount);
  v.Key("AsciiImportLayout", o.AsciiImportLayout, 0, RW, kAny);
  v.Key("AsciiExportLayout", o.AsciiExportLayout, 0, RW, kAny);

  v.Section("Grid");
  v.Key("ZoomGridSelectionBoxColor", o.ZoomGridSelectionBoxColor, white, RW, kAny);
  v.Key("ZoomGridScrollLineColor", o.ZoomGridScrollLineColor, purple, RW, kAny);
  v.Key("ZoomGridBackColor", o.ZoomGridBackColor, 0, RW, kAny);
  v.Key("ZoomGridPhase1SelectionColor", o.ZoomGridPhase1SelectionColor, red, RW, kAny);
  v.Key("ZoomGridPhase2SelectionColor", o.ZoomGridPhase2SelectionColor, green, RW, kAny);
  // Read by bytes this is blue 31, green 83, red FD, an orange.
  v.Key("ZoomGridValidationBoxColor", o.ZoomGridValidationBoxColor, 0x3183FD, RW, kAny);
  v.Key("ZoomGridValidationViewedColor", o.ZoomGridValidationViewedColor, green, RW, kAny);
  v.Key("ZoomGridValidationEditedColor", o.ZoomGridValidationEditedColor, red, RW, kAny);
  // The value is copied unchanged into the grid record's opacity, so a higher number means more
  // opaque, whatever the name says.
  v.Key("ZoomGridTransparency", o.ZoomGridTransparency, 100.0f, RW, kAny);
  v.Key("ZoomGridShowCellBorders", o.ZoomGridShowCellBorders, false, RW, kAny);
  v.Key("ZoomGridProperty", o.ZoomGridProperty, 0, RW, kAny);
  v.Key("ZoomGridRenderOptions", o.ZoomGridRenderOptions, 3, RW, kAny);
  v.Key("ZoomGridShowScrollLine", o.ZoomGridShowScrollLine, false, RW, kAny);
  v.Key("ZoomGridShowAnnotationMarkers", o.ZoomGridShowAnnotationMarkers, true, RW, kAny);
  v.Key("ZoomGridPointSource", o.ZoomGridPointSource, 0, RW, kAny);
  v.Key("ZoomGridKeepScrollLine", o.ZoomGridKeepScrollLine, true, RW, kAny);
  v.Key("ZoomGridViewShowSpotsoundings", o.ZoomGridViewShowSpotsoundings, true, RW, kAny);
  v.Key("ZoomGridViewGoldenSoundingSCAMIN", o.ZoomGridViewGoldenSoundingSCAMIN, 80000, RW, kAny);
  v.Key("ZoomGridViewClassifiedSoundingSCAMIN", o.ZoomGridViewClassifiedSoundingSCAMIN, 40000, RW, kAny);
  v.Key("FeatureShowNorthArrow", o.FeatureShowNorthArrow, true, RW, kAny);
  // These choices are flags: a stored 2 reads as true and goes back as 1 on the next Save.
  v.Key("FeatureArrowPosition", o.FeatureArrowPosition, false, RW, kAny);
  v.Key("FeatureGridFormat", o.FeatureGridFormat, false, RW, kAny);
  v.Key("FeatureGridType", o.FeatureGridType, false, RW, kAny);
  v.Key("GridManagerUnderflowColor", o.GridManagerUnderflowColor, red, RW, kAny);
  v.Key("GridManagerOverflowColor", o.GridManagerOverflowColor, blue, RW, kAny);
  // This and the other GridManager values below, except the two colours, are copied into
  // SoundingGrid1 at the end of Load. Changing a member later does not reach the record until
  // GridRecordFromKeys runs again.
  v.Key("GridManagerSunAzimuth", o.GridManagerSunAzimuth, 0.0, RW, kAny);
  v.Key("GridManagerSunElevation", o.GridManagerSunElevation, 45.0, RW, kAny);
  v.Key("GridManagerShadingExaggeration", o.GridManagerShadingExaggeration, 2.0, RW, kAny);
  v.Key("GridManagerImproveCoverage", o.GridManagerImproveCoverage, false, RW, kAny);
  // With the coverage flag false by default, this 3 does not reach the grid record of fresh
  // options.
  v.Key("GridManagerBorrowLevels", o.GridManagerBorrowLevels, 3, RW, kAny);
  v.Key("GridManagerContrast", o.GridManagerContrast, 100.0, RW, kAny);
  for (int i = 0; i < kLevelRangeCount; ++i) {
    auto& r = o.LevelRanges[i];
    // Indexed returns a temporary string that lives only until the call ends, so a visitor that
    // needs the name later must copy it. Swap starts true except for ranges 1 and 2.
    v.Key(Indexed("ColorMapSwap%d", i), r.swap, i != 1 && i != 2, RW, kAny);
    v.Key(Indexed("ColorMinRange%d", i), r.minimum, i == 7 ? -86400.0 : 0.0, RW, kAny);
    // Range 7 defaults to -86400..86400, range 8 to 0..255 and the others to 0..10.
    v.Key(Indexed("ColorMaxRange%d", i), r.maximum, i == 7 ? 86400.0 : i == 8 ? 255.0 : 10.0, RW, kAny);
  }

  v.Section("3D");
  v.Key("TDViewSelectionBoxColor", o.TDViewSelectionBoxColor, white, RW, kAny);
  v.Key("TDViewBackColor", o.TDViewBackColor, 0, RW, kAny);
  v.Key("TDViewScrollLineColor", o.TDViewScrollLineColor, purple, RW, kAny);
  // Green and red are both full, which gives yellow.
  v.Key("TDViewPivotColor", o.TDViewPivotColor, 0x00FFFF, RW, kAny);
  v.Key("TDViewShowScrollLine", o.TDViewShowScrollLine, false, RW, kAny);
  v.Key("TDViewShowPivotPoint", o.TDViewShowPivotPoint, true, RW, kAny);
  v.Key("TDViewLockCamToSelectionBox", o.TDViewLockCamToSelectionBox, false, RW, kAny);
  v.Key("TDViewLockSelectionBoxToPivot", o.TDViewLockSelectionBoxToPivot, false, RW, kAny);
  v.Key("TDRenderOptions", o.TDRenderOptions, 23, RW, kAny);
  v.Key("TDViewScalePoints", o.TDViewScalePoints, true, RW, kAny);
  v.Key("TDViewPointSize", o.TDViewPointSize, 0.2f, RW, kAny);
  v.Key("TDViewMaxLinkDistance", o.TDViewMaxLinkDistance, 10.0f, RW, kAny);
  v.Key("TDViewAutoSizeScrollBox", o.TDViewAutoSizeScrollBox, true, RW, kAny);
  v.Key("TDViewAutoLinkDistance", o.TDViewAutoLinkDistance, true, RW, kAny);
  v.Key("TDShadeMode", o.TDShadeMode, 1, RW, kAny);
  v.Key("TDViewPointColor", o.TDViewPointColor, white, RW, kAny);
  v.Key("TDViewPointColorMode", o.TDViewPointColorMode, 0, RW, kAny);
  v.Key("TDViewEnablePointSplitterReview", o.TDViewEnablePointSplitterReview, false, RW, kAny);
  v.Key("TDViewShowAnnotationMarkers", o.TDViewShowAnnotationMarkers, true, RW, kAny);
  v.Key("TDViewSpecularHighlights", o.TDViewSpecularHighlights, 0, RW, kAny);
  // The default vector (0.75, -1, 0.2) is about 1.27 long, so users of it cannot assume unit
  // length.
  v.Key("TDViewLightVectorX", o.TDViewLightVectorX, 0.75f, RW, kAny);
  v.Key("TDViewLightVectorY", o.TDViewLightVectorY, -1.0f, RW, kAny);
  v.Key("TDViewLightVectorZ", o.TDViewLightVectorZ, 0.2f, RW, kAny);
  v.Key("TDViewShowSpotsoundings", o.TDViewShowSpotsoundings, true, RW, kAny);
  v.Key("TPEUnderflowColor", o.TPEUnderflowColor, red, RW, kAny);
  v.Key("TPEOverflowColor", o.TPEOverflowColor, blue, RW, kAny);
  v.Key("TPEColorMapFileName", o.TPEColorMapFileName, "", RW, kAny);
  v.Key("TPETypeProperty", o.TPETypeProperty, 0, RW, kAny);
  for (int i = 0; i < kTpuRangeCount; ++i) {
    auto& r = o.TpuRanges[i];
    // The default false replaces the true that sLevelRange itself starts with.
    v.Key(Indexed("TPUColorMapSwap%d", i), r.swap, false, RW, kAny);
    v.Key(Indexed("TPUColorMinRange%d", i), r.minimum, 0.0, RW, kAny);
    v.Key(Indexed("TPUColorMaxRange%d", i), r.maximum, 10.0, RW, kAny);
  }

  v.Section("Slice");
  v.Key("SliceViewBackColor", o.SliceViewBackColor, 0, RW, kAny);
  v.Key("SliceViewPointColor", o.SliceViewPointColor, white, RW, kAny);
  v.Key("SliceViewGridColor", o.SliceViewGridColor, 0x808080, RW, kAny);
  v.Key("SliceViewPointColorMode", o.SliceViewPointColorMode, 0, RW, kAny);
  v.Key("SliceViewShowGrid", o.SliceViewShowGrid, true, RW, kAny);
  v.Key("SliceViewShowBigDots", o.SliceViewShowBigDots, false, RW, kAny);
  v.Key("SliceViewShowBigDotsExtraBig", o.SliceViewShowBigDotsExtraBig, false, RW, kAny);
  v.Key("SliceViewShowDisabledPoints", o.SliceViewShowDisabledPoints, true, RW, kAny);

  // The spline and repair settings belong to the cleaning set-up that other programs of the
  // family edit: read, never written back.
  v.Section("Cleaning");
  for (int i = 0; i < kSplineOrderCount; ++i) {
    const sSplineOrder& s = kSplineOrders[i];
    auto& p = o.Spline[i];
    // Made a std::string so that the literals below can be joined to it with +; two plain
    // character pointers cannot be added.
    const std::string name = s.name;
    v.Key(std::string(s.areaKey), p.areaPercent, s.area, RO, kAreaPercent);
    // For i = 2 the keys are SplineS44FirstOrderFPSD, then SPSD and APPR with the same beginning,
    // each with default 1500.
    v.Key("Spline" + name + "FPSD", p.fpsd, s.fpsd, RO, kAny);
    v.Key("Spline" + name + "SPSD", p.spsd, s.spsd, RO, kAny);
    v.Key("Spline" + name + "APPR", p.appr, s.appr, RO, kAny);
  }
  v.Key("RepairAreaAlgorithm", o.RepairAreaAlgorithm, 1, RO, kAny);
  v.Key("RepairAreaAccuracy", o.RepairAreaAccuracy, 3, RO, kAny);
  // Held as text, so Load takes it over unparsed and no numeric range applies.
  v.Key("RepairAreaRadius", o.RepairAreaRadius, "1.0", RO, kAny);
  v.Key("RepairAreaWeighDensity", o.RepairAreaWeighDensity, false, RO, kAny);
  v.Key("UncertaintyCellSize", o.UncertaintyCellSize, 2.0, RO, kAny);
  v.Key("UncertaintyToleranceBelow", o.UncertaintyToleranceBelow, 2.0, RO, kAny);
  v.Key("UncertaintyToleranceAbove", o.UncertaintyToleranceAbove, 4.0, RO, kAny);
  // The loader skips these three entries and the saver skips the three above, so each value is
  // read once and written once. The defaults visitor takes both sets and the later one wins, so a
  // changed default must be changed in both.
  v.Key("UncertaintyCellSize", o.UncertaintyCellSize, 2.0, WO, kAny);
  v.Key("UncertaintyToleranceAbove", o.UncertaintyToleranceAbove, 4.0, WO, kAny);
  v.Key("UncertaintyToleranceBelow", o.UncertaintyToleranceBelow, 2.0, WO, kAny);
}

}  // namespace Vyk
