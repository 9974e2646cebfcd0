/*
 * Models the parts of a chart drawing as objects that hold ground geometry next to a cached device
 * form of it. An element is filled by a constructor or by Deserialize; Update then recomputes the
 * cache for one origin, scale, rotation and offset, and Draw reads only that cache, so Update must
 * run again after each change of view. CChartBase supplies colour, line style and the version
 * numbers that let newer code read older archives, but no common Update or Draw, so callers work
 * with the concrete types. The night setting is shared by all elements and applied when a colour
 * is asked for, leaving stored colours unchanged.
 */
#pragma once
// The drawable elements of a chart overlay: `Segments` (polylines), `Polygons` (filled
// polylines), `Points` (point symbols with an optional label), `Texts`, `Circles` and `Arcs`.
// Each keeps its geometry in chart grid coordinates, turns it into device units (0.01 mm on
// paper) on `Update`, draws itself with `Draw` and is an archive class of its own (versionable;
// schema 2 for segments, polygons, points and texts, 1 for circles and arcs).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "DrawContext.h"
#include "DxfRecords.h"
#include "GeoPoints.h"
#include "MfcArchive.h"

using COLORREF = Vyk::Canvas::COLORREF;

// The night display of the chart: when set, colours are dimmed (each byte halved) and black
// becomes the night black colour.
GRAPHPLOT_API bool ChartNightFlag();
// The setting holds for the whole process. It is read on each colour query, so a change takes
// effect at the next drawing without a new Update.
GRAPHPLOT_API void SetChartNightFlag(bool night);
GRAPHPLOT_API COLORREF ChartNightBlackColor();
// Replaces only colours stored as exactly 0, and only while the night flag is set. It starts as
// 0x787878.
GRAPHPLOT_API void SetChartNightBlackColor(COLORREF colour);
// A colour as the display shows it now.
GRAPHPLOT_API COLORREF ChartNightColour(COLORREF colour);

// A ground length or offset in device units, truncated toward zero and held within 32 bits
// (beyond ±2147483647 it is clamped; a value that is not a number counts as 0).
GRAPHPLOT_API int32_t ChartDeviceUnits(double value);

// The vertex offsets of point symbol 0..14 (in symbol units; the start point is not listed).
GRAPHPLOT_API const std::vector<std::array<double, 2>>& ChartSymbolShape(int type);
// The device polyline of a point symbol drawn at (x, y) with the given size: the start point,
// then every vertex of the shape. Empty for a type of 15 or more (16 counts as 0, a negative
// symbol by its magnitude).
GRAPHPLOT_API std::vector<Vyk::Canvas::POINT> ChartSymbolPolyline(int symbol, int x, int y, double size);

// Common part of the elements. It is written first in each element's archive data, so adding a
// field here would change the layout of all of them.
class GRAPHPLOT_API CChartBase : public Vyk::Mfc::CObject {
 public:
  // Gives the colour to draw with, which depends on the night flag. Code that copies or edits an
  // element should use StoredColour, or the dimmed value would be stored and dimmed again.
  COLORREF GetColour() const { return ChartNightColour(m_colour); }
  void SetColour(COLORREF colour) { m_colour = colour; }
  COLORREF StoredColour() const { return m_colour; }
  int GetLineStyle() const { return m_lineStyle; }
  int16_t LoadedVersion() const { return m_loadedVersion; }
  int16_t CurrentVersion() const { return m_currentVersion; }

  static const Vyk::Mfc::sClassInfo& ClassInfo();
  const Vyk::Mfc::sClassInfo& GetClassInfo() const override { return ClassInfo(); }
  void Serialize(Vyk::Mfc::CArchiveWriter& ar) const override;
  void Deserialize(Vyk::Mfc::CArchiveReader& ar, uint32_t schema) override;

 protected:
  // Both versions start equal; only reading an archive can set them apart.
  explicit CChartBase(int16_t version) : m_loadedVersion(version), m_currentVersion(version) {}
  // The layout version found in the archive. Points and Texts raise it to 2 after filling in what
  // an older layout lacks, while Segments leaves it as read.
  int16_t m_loadedVersion;
  // The version that Serialize writes. Raise it together with any change to the fields written,
  // and keep a branch for the old layout in Deserialize.
  int16_t m_currentVersion;
  int32_t m_lineStyle = 0;
  COLORREF m_colour = 0;
};

// The count and both coordinate vectors must always agree, since the loops run to m_count and
// index the vectors unchecked.
class GRAPHPLOT_API Segments : public CChartBase {
 public:
  Segments();
  Segments(int count, const double* xs, const double* ys, COLORREF colour, int style, double width);
  Segments(const DXFLINE* line, double factor, double shiftX, double shiftY, double width);

  double GetWidth() const { return m_width; }
  int Count() const { return m_count; }
  const std::vector<double>& Xs() const { return m_x; }
  const std::vector<double>& Ys() const { return m_y; }
  const Gridpt& Center() const { return m_center; }
  const std::vector<Vyk::Canvas::POINT>& DevicePoints() const { return m_device; }
  // The constructors that take geometry call this themselves. It does not touch the device points.
  void ComputeCenter();
  void Update(const Gridpt& origin, long scale, double cosA, double sinA, long offsetX, long offsetY);
  void Draw(Vyk::Canvas::CDrawContext* dc) const;

  static const Vyk::Mfc::sClassInfo& ClassInfo();
  const Vyk::Mfc::sClassInfo& GetClassInfo() const override { return ClassInfo(); }
  void Serialize(Vyk::Mfc::CArchiveWriter& ar) const override;
  void Deserialize(Vyk::Mfc::CArchiveReader& ar, uint32_t schema) override;

 protected:
  int32_t m_count = 0;
  Gridpt m_center;
  // Empty until Update runs and again after Deserialize; afterwards it holds one point for each
  // vertex.
  std::vector<Vyk::Canvas::POINT> m_device;
  std::vector<double> m_x, m_y;
  double m_width = 0;
};

// Adds a fill to the vertices, cache and Update of Segments. Draw hides the base version instead
// of overriding it, so a call through a Segments pointer draws an open polyline.
class GRAPHPLOT_API Polygons : public Segments {
 public:
  Polygons();
  Polygons(int count, const double* xs, const double* ys, COLORREF colour, COLORREF fill, double width);
  Polygons(const DXFLINE* line, double factor, double shiftX, double shiftY, double width);

  COLORREF FillColour() const { return ChartNightColour(m_fillColour); }
  void SetFillColour(COLORREF colour) { m_fillColour = colour; }
  COLORREF StoredFillColour() const { return m_fillColour; }
  int FillPattern() const { return m_fillPattern; }
  void Draw(Vyk::Canvas::CDrawContext* dc) const;

  static const Vyk::Mfc::sClassInfo& ClassInfo();
  const Vyk::Mfc::sClassInfo& GetClassInfo() const override { return ClassInfo(); }
  void Serialize(Vyk::Mfc::CArchiveWriter& ar) const override;
  void Deserialize(Vyk::Mfc::CArchiveReader& ar, uint32_t schema) override;

 private:
  // White unless a constructor or the archive sets it; FillColour then reports 0x7F7F7F at night.
  COLORREF m_fillColour = 0xFFFFFF;
  int32_t m_fillPattern = 0;
};

class GRAPHPLOT_API Points : public CChartBase {
 public:
  Points();
  Points(int symbol, double x, double y, COLORREF colour, double angle, double size);
  Points(int symbol, double x, double y, COLORREF colour, std::string label, COLORREF labelColour, double angle,
         double size);
  Points(const DXFPOINT* point, double factor, double shiftX, double shiftY);

  // Returns the stored colours without night dimming, so they can be passed back to SetColours
  // unchanged.
  void GetColours(COLORREF (&colours)[3]) const;
  // The pointer must lead to three values; all three are copied.
  void SetColours(const COLORREF* colours);
  int SymbolNumber() const { return m_symbol; }
  double SymbolSize() const { return m_size; }
  const Gridpt& Position() const { return m_position; }
  int DeviceX() const { return m_deviceX; }
  int DeviceY() const { return m_deviceY; }
  const std::string& Label() const { return m_label; }
  int LabelHeight() const { return m_labelHeight; }
  int LabelAngle() const { return m_labelAngle; }
  void Update(const Gridpt& origin, long scale, double cosA, double sinA, long offsetX, long offsetY);
  // A drawLabel of 0 leaves out the text but still draws the symbol.
  void Draw(Vyk::Canvas::CDrawContext* dc, int drawLabel) const;
  void Symbol(Vyk::Canvas::CDrawContext* dc) const;

  static const Vyk::Mfc::sClassInfo& ClassInfo();
  const Vyk::Mfc::sClassInfo& GetClassInfo() const override { return ClassInfo(); }
  void Serialize(Vyk::Mfc::CArchiveWriter& ar) const override;
  void Deserialize(Vyk::Mfc::CArchiveReader& ar, uint32_t schema) override;

 private:
  // The sign carries meaning: the magnitude picks the shape, and a negative number also draws a
  // line to the point from the context's current position. 0 draws nothing.
  int32_t m_symbol = 0;
  double m_size = 1.0;
  Gridpt m_position;
  int32_t m_deviceX = 0, m_deviceY = 0;
  // Draw uses only the first for the symbol's pen; the other two are kept and archived with it.
  // The label takes the base class colour.
  COLORREF m_colours[3] = {0, 0, 0};
  int32_t m_labelHeight = 20;
  // In whole degrees. Any value but 0 makes Draw build a font of its own.
  int32_t m_labelAngle = 0;
  std::string m_label;
};

// Keeps height and angle twice: as ground values, and as the device values that Update derives
// from them for the current scale and rotation.
class GRAPHPLOT_API Texts : public CChartBase {
 public:
  Texts();
  Texts(std::string text, double x, double y, COLORREF colour, double angle);
  Texts(const DXFTEXT* text, double factor, double shiftX, double shiftY);
  Texts(const DXFMTEXT* text, double factor, double shiftX, double shiftY);

  const std::string& Text() const { return m_text; }
  const Gridpt& Position() const { return m_position; }
  const Gridpt& AlignmentPoint() const { return m_alignPoint; }
  int DeviceX() const { return m_deviceX; }
  int DeviceY() const { return m_deviceY; }
  int DeviceAlignX() const { return m_deviceAlignX; }
  int DeviceAlignY() const { return m_deviceAlignY; }
  double Height() const { return m_height; }
  int DeviceHeight() const { return m_deviceHeight; }
  double Angle() const { return m_angle; }
  int DeviceAngle() const { return m_deviceAngle; }
  int Alignment() const { return m_alignment; }
  bool UseAlignmentPoint() const { return m_useAlignPoint; }
  bool CentreVertically() const { return m_centreVertically; }
  const std::string& FontFile() const { return m_fontFile; }
  const std::string& BigFontFile() const { return m_bigFontFile; }
  const std::string& StyleName() const { return m_styleName; }
  void Update(const Gridpt& origin, long scale, double rotation, double cosA, double sinA, long offsetX,
              long offsetY);
  void Draw(Vyk::Canvas::CDrawContext* dc) const;

  static const Vyk::Mfc::sClassInfo& ClassInfo();
  const Vyk::Mfc::sClassInfo& GetClassInfo() const override { return ClassInfo(); }
  void Serialize(Vyk::Mfc::CArchiveWriter& ar) const override;
  void Deserialize(Vyk::Mfc::CArchiveReader& ar, uint32_t schema) override;

 private:
  Gridpt m_position, m_alignPoint;
  // Archived along with the ground positions, unlike the device values of the other elements.
  int32_t m_deviceX = 0, m_deviceY = 0, m_deviceAlignX = 0, m_deviceAlignY = 0;
  std::string m_text;
  // In ground units. 0 means that the text has no ground size and is drawn at any scale.
  double m_height = 20.0;
  int32_t m_deviceHeight = 20;
  double m_angle = 0;
  // In whole degrees, after the chart rotation has been taken off; Draw multiplies it by 10 for
  // the font.
  int32_t m_deviceAngle = 0;
  int32_t m_alignment = 8;
  bool m_useAlignPoint = false;
  // Set only for text centred on its alignment point in both directions. Draw then moves the text
  // by half its height.
  bool m_centreVertically = false;
  std::string m_fontFile, m_bigFontFile, m_styleName;
};

class GRAPHPLOT_API Circles : public CChartBase {
 public:
  Circles();
  Circles(double x, double y, double radius, COLORREF colour);
  Circles(const DXFCIRCLE* circle, double factor, double shiftX, double shiftY);

  const Gridpt& Centre() const { return m_centre; }
  double Radius() const { return m_radius; }
  const Vyk::Canvas::RECT& DeviceRect() const { return m_rect; }
  void Update(const Gridpt& origin, long scale, double cosA, double sinA, long offsetX, long offsetY);
  void Draw(Vyk::Canvas::CDrawContext* dc) const;

  static const Vyk::Mfc::sClassInfo& ClassInfo();
  const Vyk::Mfc::sClassInfo& GetClassInfo() const override { return ClassInfo(); }
  void Serialize(Vyk::Mfc::CArchiveWriter& ar) const override;
  void Deserialize(Vyk::Mfc::CArchiveReader& ar, uint32_t schema) override;

 protected:
  Gridpt m_centre;
  double m_radius = 0;
  // The bounding square in device units. It is not archived, and Arcs recovers the device centre
  // from it.
  Vyk::Canvas::RECT m_rect;
};

// Adds two angles to the circle. Update needs the rotation as well as its cosine and sine, so it
// has a different signature and hides the one in Circles; calling the base version would leave the
// device end points stale.
class GRAPHPLOT_API Arcs : public Circles {
 public:
  Arcs();
  Arcs(double x, double y, double radius, double startAngle, double endAngle, COLORREF colour);
  Arcs(const DXFARC* arc, double factor, double shiftX, double shiftY);

  double StartAngle() const { return m_start; }
  double EndAngle() const { return m_end; }
  Vyk::Canvas::POINT DeviceStart() const { return m_deviceStart; }
  Vyk::Canvas::POINT DeviceEnd() const { return m_deviceEnd; }
  void Update(const Gridpt& origin, long scale, double rotation, double cosA, double sinA, long offsetX,
              long offsetY);
  void Draw(Vyk::Canvas::CDrawContext* dc) const;

  static const Vyk::Mfc::sClassInfo& ClassInfo();
  const Vyk::Mfc::sClassInfo& GetClassInfo() const override { return ClassInfo(); }
  void Serialize(Vyk::Mfc::CArchiveWriter& ar) const override;
  void Deserialize(Vyk::Mfc::CArchiveReader& ar, uint32_t schema) override;

 private:
  // In degrees on the ground, before the chart rotation is added.
  double m_start = 0, m_end = 0;
  // Where the arc begins and ends on the device, valid for the view last given to Update.
  Vyk::Canvas::POINT m_deviceStart, m_deviceEnd;
};

// Registers the six element classes in a class registry.
GRAPHPLOT_API void RegisterChartElementClasses(Vyk::Mfc::CClassRegistry& registry);
