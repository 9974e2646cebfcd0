#pragma once
// The option pages of the view properties dialog, without the toolkit: each page is a table of
// rows (label, option key, kind, rule) over the dialog's working copy of the options. A row names
// its option by key only; the member is found through CMelvoOptions::VisitKeys, so every key is
// spelled once. After an edit the page reads every settings row back (numbers in the C locale,
// clamped by the row's rule, drop-downs by level) and refills its texts from the working copy.
//
// Also here: the sounding grid's render and colour pages, the GeoTIFF, CAD and TPU pages, the
// view properties dialog's groups and its Apply, and the box, light and slice information dialogs.

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "MelvoOptions.h"
#include "ZLDIterator.h"


namespace Vyk::OptionPages {

// --- numbers in text ---------------------------------------------------------------------------
// Reads a number the way a typed cell is read: leading blanks, then the longest number at the
// start (C locale). Text without one, "nan", "inf" and overflowing numbers give nothing.
std::optional<double> ParseNumber(std::string_view text);
// The same for an integer cell: a number beyond int32 gives nothing; a fraction is cut.
std::optional<int32_t> ParseInteger(std::string_view text);
// printf-like formatting of one double, independent of the process locale ("%.4f", "%0.2lf",
// "%.2lf", "%0.1lf", "%.3lf", "%d").
std::string FormatNumber(const char* format, double value);

// --- option rows -------------------------------------------------------------------------------
enum class RowKind { Colour, Check, Number, Integer, Levels };

struct sLevel {
  const char* text;
  double value;
};

struct sOptionRow {
  const char* label;
  const char* key;
  RowKind kind;
  const char* format = nullptr;  // Number and Integer
  std::optional<double> minimum = {}, maximum = {};  // Number: the clamps
  std::vector<sLevel> levels = {};  // Levels: in rising value order
};

// The option's value as a double (bools 0 or 1); false when the key is unknown.
bool GetOption(const CMelvoOptions& options, std::string_view key, double& value);
// Stores the value in the option's type; false when the key is unknown or not numeric.
bool SetOption(CMelvoOptions& options, std::string_view key, double value);

// The names of the keys whose values differ, then "SoundingGrid1", "SoundingGrid2",
// "GeoTiffSettings", "ProCadData", "WdxCadData" for the records and sets that differ.
std::vector<std::string> ChangedOptions(const CMelvoOptions& a, const CMelvoOptions& b);

// Which level a value shows: the highest whose value the value reaches (the first when none).
int LevelIndex(const std::vector<sLevel>& levels, double value);

// One option page: a settings grid and a colour grid over the working copy.
class COptionPageModel {
 public:
  COptionPageModel(CMelvoOptions& working, std::vector<sOptionRow> settings, std::vector<sOptionRow> colours);

  const std::vector<sOptionRow>& Settings() const { return m_settings; }
  const std::vector<sOptionRow>& Colours() const { return m_colours; }

  // The text a settings row shows: a number in its format, "1"/"0" for a check box, the level's
  // text for a drop-down.
  std::string Text(std::size_t row) const;
  bool Checked(std::size_t row) const;
  // The drop-down texts of a Levels row.
  std::vector<std::string> Choices(std::size_t row) const;

  // Reads every settings row from the cell texts (check boxes "1"/"0", drop-downs by text) into
  // the working copy, applying each row's rule. Text that is no number reads as 0, then the
  // rule. Returns whether any option changed.
  bool ReadBack(const std::vector<std::string>& cells);
  // The current texts of every settings row (what ReadBack reads back unchanged).
  std::vector<std::string> Texts() const;

  int32_t Colour(std::size_t row) const;
  void SetColour(std::size_t row, int32_t colour);

  CMelvoOptions& Working() { return m_working; }

 private:
  double Value(const sOptionRow& row) const;
  CMelvoOptions& m_working;
  std::vector<sOptionRow> m_settings, m_colours;
};

// The four tables.
COptionPageModel Page3DPointsModel(CMelvoOptions& working);
COptionPageModel Page3DOthersModel(CMelvoOptions& working);
COptionPageModel PageGridOthersModel(CMelvoOptions& working);
COptionPageModel PageSliceOthersModel(CMelvoOptions& working);

// --- sounding grid: rendering ------------------------------------------------------------------
// Edits the zoom grid's settings record (SoundingGrid1) and keeps the options' keys of the same
// settings equal to it: ZoomGridRenderOptions = render type + 1, ZoomGridTransparency = opacity,
// ZoomGridShowCellBorders, GridManagerSunAzimuth/Elevation/ShadingExaggeration/Contrast,
// GridManagerImproveCoverage and GridManagerBorrowLevels.
class CSgRenderModel {
 public:
  enum Row { RenderType, Azimuth, Elevation, ShadeExaggeration, ShadeContrast, Opacity, ImproveCoverage, CellBorders, kRowCount };
  static const char* Label(Row row);

  // Brings values outside the drop-downs to their fallbacks (exaggeration 1.0, contrast and
  // opacity 100, coverage disabled) and then syncs the keys; Normalised() tells whether it had to.
  // Every Set syncs the keys.
  explicit CSgRenderModel(CMelvoOptions& working);
  bool Normalised() const { return m_normalised; }

  std::string Text(Row row) const;
  std::vector<std::string> Choices(Row row) const;
  // Stores a cell's text (a drop-down text, a number, "1"/"0"). Returns whether anything changed.
  bool Set(Row row, const std::string& text);

 private:
  void Sync();
  CMelvoOptions& m_working;
  bool m_normalised = false;
};

// --- sounding grid: colours ---------------------------------------------------------------------
// The property the grid is coloured by (values 0-4, 7, 8 of the level ranges), its range and swap
// flag, the colour map file and the over- and underflow colours (kept equal in the record and in
// GridManagerOverflowColor / GridManagerUnderflowColor).
class CSgColoursModel {
 public:
  static constexpr int kPropertyCount = 7;
  static const char* PropertyName(int index);
  static int PropertyValue(int index);  // 0, 1, 2, 3, 4, 7, 8

  explicit CSgColoursModel(CMelvoOptions& working);
  // The shown property's index in the list (an unknown ZoomGridProperty shows the first).
  int PropertyIndex() const;
  void SelectProperty(int index);
  bool IsDateTime() const { return PropertyValue(PropertyIndex()) == 7; }

  sLevelRange& Range();
  // "Minimum"/"Maximum" texts: "%0.2lf", or local date and time ("%Y/%m/%d %H:%M:%S") for the
  // date property (the values are seconds since 1970).
  std::string MinimumText() const;
  std::string MaximumText() const;
  // Reads a typed minimum or maximum (a number, or a date and time for the date property);
  // unreadable text reads as 0.
  void SetMinimum(const std::string& text);
  void SetMaximum(const std::string& text);
  void SetSwap(bool swap) { Range().swap = swap; }
  void SetColorMap(const std::string& file) { m_working.ColorMapFileName = file; }
  void SetOverflowColour(int32_t colour);
  void SetUnderflowColour(int32_t colour);
  // "Auto": the selected property's minimum and maximum over the zoom grid's layer, through the
  // given source of values; an empty source keeps the range. True when it was set.
  bool Auto(const std::function<bool(double& minimum, double& maximum)>& layerRange);

 private:
  CMelvoOptions& m_working;
};

// Date and time texts of the date property, in local time ("%Y/%m/%d %H:%M:%S").
std::string LocalTimeText(double seconds);
std::optional<double> ParseLocalTime(const std::string& text);

// --- GeoTIFF page --------------------------------------------------------------------------------
class CGeoTiffPageModel {
 public:
  static constexpr uint32_t kWhite = 0xFFFFFF;
  // Brings a transparency not in the drop-down to 255 (marking the settings changed).
  explicit CGeoTiffPageModel(DisplayManagers::CGeoTiffSettings& settings);
  static std::vector<std::string> TransparencyChoices();  // "0%" .. "100%"
  std::string TransparencyText() const;
  void SetTransparencyText(const std::string& text);
  void Add(const std::vector<std::string>& paths);
  bool Remove(std::size_t index);
  bool MoveUp(std::size_t index);
  bool MoveDown(std::size_t index);
  void Tick(std::size_t index, bool shown);

 private:
  DisplayManagers::CGeoTiffSettings& m_settings;
};

// --- CAD pages (PRO and exchange files) -------------------------------------------------------------
class CCadPageModel {
 public:
  enum class Kind { Pro, Exchange };
  CCadPageModel(DisplayManagers::CCadData& data, Kind kind) : m_data(data), m_kind(kind) {}
  // Reads each file and adds it shown; a file that cannot be read is left out and its message
  // (naming it) returned. Returns the messages, empty when every file was added.
  std::vector<std::string> Add(const std::vector<std::string>& paths);
  void Remove(const std::vector<std::string>& names);
  // Reads every listed file again; messages as Add.
  std::vector<std::string> Refresh();
  void SetShown(const std::string& name, bool shown) { m_data.SetShown(name, shown); }

  // Files-grid texts: size ("%0.2lf Mb") and date ("%Y/%m/%d %H:%M", local), empty when the
  // file is gone.
  static std::string SizeText(const std::string& path);
  static std::string DateText(const std::string& path);

  // Layers-grid cells of the exchange page: colour -1 ("<Use own color>") or a VGA index, pen
  // width -1 ("<Default>"), 1, 2 or 3.
  static std::vector<std::string> PenWidthChoices();
  static int PenWidthValue(const std::string& text);

  // The PRO page's items grid: the items of one kind of a file ("Points": points and waypoints;
  // "Lines": polylines; "Routes": survey lines, which the PRO reader marks with their segment
  // count), by layer in the file's order. Name and label are the item's name and label texts,
  // layer the name of its layer; shown is its visible code (absent or 1: shown).
  enum class ItemKind { Points, Lines, Routes };
  static std::vector<std::string> ItemTabs() { return {"Points", "Lines", "Routes"}; }
  struct sItem {
    std::string name, label, layer;
    bool shown = true;
  };
  std::vector<sItem> Items(const std::string& file, ItemKind kind) const;
  // Switches the item at `row` of Items(file, kind) on or off; false when there is no such item.
  bool SetItemShown(const std::string& file, ItemKind kind, int row, bool shown);

  // The exchange page's layers grid: each layer of a file in key order with its name, shown
  // switch (visible code), colour choice and pen width. The colour is -1 ("<Use own color>")
  // while the layer draws in its own colour, else the VGA index 0-15 whose colour it draws in;
  // the pen width -1 ("<Default>") without a width of its own, else 1, 2 or 3.
  struct sLayer {
    std::string name;
    bool shown = true;
    int colour = -1;
    int penWidth = -1;
  };
  std::vector<sLayer> Layers(const std::string& file) const;
  // Each false (nothing changed) when there is no such layer or the value is out of range.
  bool SetLayerShown(const std::string& file, int row, bool shown);
  bool SetLayerColour(const std::string& file, int row, int colour);  // -1 or 0..15
  bool SetLayerPenWidth(const std::string& file, int row, int width);  // -1, 1, 2, 3

 private:
  bool ReadFile(const std::string& path, Vyk::CadLib::CCadFile& file, std::string& error) const;
  DisplayManagers::CCadData& m_data;
  Kind m_kind;
};

// --- TPU colours ----------------------------------------------------------------------------------
// A source of sounding values for the Auto range: a pass over the whole survey, started by the
// first Next. The value taken is fixed by the kind of getter; Next is inline so that the pass
// costs little beyond the iterator's own step.
class ZLDValueGetter {
 public:
  enum class Value { HorizontalTpe, VerticalTpe, Quality };
  ZLDValueGetter(VYK::ZLD2::CZLD& model, Value value);
  virtual ~ZLDValueGetter();
  // The next sounding's value; false when the survey is exhausted.
  bool Next(double& value) {
    if (!(m_started ? m_iterator->Next(m_sounding) : Start())) return false;
    switch (m_value) {
      case Value::HorizontalTpe: value = m_sounding.tpeH; break;
      case Value::VerticalTpe: value = m_sounding.tpeV; break;
      case Value::Quality: value = QualityOf(m_sounding.quality); break;
    }
    return true;
  }
  float Progress();

 private:
  bool Start();
  static double QualityOf(uint32_t bits) {
    float q;
    std::memcpy(&q, &bits, sizeof q);
    return q;
  }
  std::unique_ptr<VYK::ZLD2::CZLDBaseIterator> m_iterator;
  VYK::ZLD2::SZLDSounding m_sounding;
  Value m_value;
  bool m_started = false;
};
class ZLDHTPEValueGetter : public ZLDValueGetter {
 public:
  explicit ZLDHTPEValueGetter(VYK::ZLD2::CZLD& model) : ZLDValueGetter(model, Value::HorizontalTpe) {}
};
class ZLDVTPEValueGetter : public ZLDValueGetter {
 public:
  explicit ZLDVTPEValueGetter(VYK::ZLD2::CZLD& model) : ZLDValueGetter(model, Value::VerticalTpe) {}
};
// The named quality value (a float widened to double) of a Q model.
class ZLDQValueGetter : public ZLDValueGetter {
 public:
  explicit ZLDQValueGetter(VYK::ZLD2::CZLD& model) : ZLDValueGetter(model, Value::Quality) {}
};

class CTpuColoursModel {
 public:
  static std::vector<std::string> PropertyChoices() { return {"THU", "TVU"}; }
  // A TPETypeProperty other than 0 and 1 shows "THU" and is set to 0.
  explicit CTpuColoursModel(CMelvoOptions& working);
  int Property() const { return m_working.TPETypeProperty; }
  void SetProperty(int property);
  sLevelRange& Range() { return m_working.TpuRanges[Property()]; }
  // The getter for the model and property: the Q getter when the model holds the Q value.
  static std::unique_ptr<ZLDValueGetter> MakeGetter(VYK::ZLD2::CZLD& model, int property);
  // Walks the getter: the lowest and highest value become the range. Returns false (range
  // kept) when there was no value. The progress callback gets the fraction and the text.
  bool Auto(ZLDValueGetter& getter, const std::function<void(double, const std::string&)>& progress = {});

 private:
  CMelvoOptions& m_working;
};

// --- view properties ----------------------------------------------------------------------------------
enum PageKind { kPageSgLayers = 12, kPageGridOthers = 15, kPageGeoTiff = 16, kPagePro = 17, kPageWdx = 18,
                kPage3DPoints = 20, kPageTpuColours = 21, kPage3DOthers = 22, kPageSliceOthers = 23 };

struct sPageGroup {
  std::string name;
  std::vector<int> pages;  // page kinds in order
};

class CViewPropertiesModel {
 public:
  static constexpr int kGrid = 2, k3D = 4, kSlice = 8, kZoomGridOpen = 0x100;
  // The working copy is made from the options now.
  CViewPropertiesModel(CMelvoOptions& options, int flags);
  const std::vector<sPageGroup>& Groups() const { return m_groups; }
  CMelvoOptions& Working() { return m_working; }
  bool Modified() const { return m_modified; }
  void SetModified() { m_modified = true; }
  // Copies into the options every value changed in the dialog since it opened (or since the last
  // Apply), leaving values others changed meanwhile; clears the modified flag.
  void Apply();

 private:
  CMelvoOptions& m_options;
  CMelvoOptions m_original, m_working;
  std::vector<sPageGroup> m_groups;
  bool m_modified = false;
};

// --- box, light, slice information --------------------------------------------------------------------
struct sBox {
  double centreX = 0, centreY = 0, centreZ = 0;  // relative to the area centre and mid height
  double heading = 0;                           // degrees 0..360
  double width = 1, height = 1, length = 1;     // height in exaggerated units
};

double NormaliseHeading(double degrees);

class CBoxPropertiesModel {
 public:
  CBoxPropertiesModel(double areaCentreX, double areaCentreY, double midHeight, double exaggeration)
      : m_areaX(areaCentreX), m_areaY(areaCentreY), m_mid(midHeight), m_ve(exaggeration) {}
  sBox box;
  enum Field { E, N, Z, Heading, W, H, D, kFieldCount };
  std::string Text(Field field) const;
  // "Apply" of the position (E, N, Z, heading) and of the size (W, H, D); texts in field order.
  void ApplyPosition(const std::string& e, const std::string& n, const std::string& z, const std::string& heading);
  void ApplySize(const std::string& w, const std::string& h, const std::string& d);
  void Flip() { box.heading = NormaliseHeading(box.heading + 180); }
  void RotateCw() { box.heading = NormaliseHeading(box.heading + 90); }
  void RotateCcw() { box.heading = NormaliseHeading(box.heading - 90); }

 private:
  double m_areaX, m_areaY, m_mid, m_ve;
};

class CLightModel {
 public:
  CLightModel(double x, double y, double z);
  double x = 0, y = 0, z = 0;
  double azimuth = 0, elevation = 0;  // radians
  std::string AzimuthText() const;    // degrees, "%.4lf"
  std::string ElevationText() const;  // degrees, positive for a light from above
  int AzimuthSlider() const;
  int ElevationSlider() const;
  void MoveAzimuth(int position);
  void MoveElevation(int position);

 private:
  void Recompute();
};

struct sSliceInfo {
  double e = 0, n = 0, z = 0, tpeH = 0, tpeV = 0;
  int beam = 0;
  uint16_t flags = 0;
  bool hasPing = false;
  std::string time;
  int first = 0, second = 0;
  std::string system, line, project, vessel;
};
// The texts of controls 1072, 1080, 1081, 1082, 1083, 1084, 1085, 1076, 1089, 1088, 1090-1093.
std::vector<std::pair<int, std::string>> SliceInfoTexts(const sSliceInfo& info);

}  // namespace Vyk::OptionPages
