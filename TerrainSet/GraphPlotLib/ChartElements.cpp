// The chart elements: device transform, drawing and archive bodies.
#include "ChartElements.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "UserInterface.h"

using Vyk::Canvas::CDrawContext;
using Vyk::Canvas::POINT;
using Vyk::Mfc::CArchiveException;
using Vyk::Mfc::CArchiveReader;
using Vyk::Mfc::CArchiveWriter;

namespace {

// The flag and the night black are separate atomics. Each read or write is whole by itself, but a
// reader running between two setter calls can see the new value of one with the old value of the
// other.
std::atomic<bool> g_night{false};
std::atomic<COLORREF> g_nightBlack{0x787878};

constexpr double kPi = 3.1415926535898;
// The single-precision value of 0.1, times 1000: one symbol unit in device units.
constexpr double kSymbolUnit = 100.000001490116119384765625;

void WriteGridpt(CArchiveWriter& ar, const Gridpt& p) { p.Serialize(ar); }
// Grid points are read with a fixed schema of 1, whatever version the element around them has.
void ReadGridpt(CArchiveReader& ar, Gridpt& p) { p.Deserialize(ar, 1); }

// One ground coordinate relative to the origin, in whole device units.
int32_t GroundToDevice(double value, double origin, long scale) {
  // The origin is subtracted in double before anything is truncated. At a scale of 50000, a
  // coordinate 250 past the origin gives 250 * 100000 / 50000 = 500. A scale of 0 yields infinity,
  // which is clamped, or NaN at the origin itself, which becomes 0.
  return ChartDeviceUnits((value - origin) * 100000.0 / static_cast<double>(scale));
}

// Every Update sends its points through here, so equal ground positions land on equal device
// points. Coordinates are truncated before the rotation and again after it; changing that order in
// one caller would shift its element by a unit against the others. The offset is added in double,
// so a large sum is clamped instead of overflowing 32 bits.
POINT Transform(double x, double y, const Gridpt& origin, long scale, double cosA, double sinA, long ox, long oy) {
  DPoint d(GroundToDevice(x, origin.x, scale), GroundToDevice(y, origin.y, scale));
  d.Rotate(cosA, sinA);
  return {ChartDeviceUnits(static_cast<double>(ox) + static_cast<double>(ChartDeviceUnits(d.x))),
          ChartDeviceUnits(static_cast<double>(oy) + static_cast<double>(ChartDeviceUnits(d.y)))};
}

// Lengths use the same factor as coordinates but no origin, rotation or offset, so a radius or
// text height keeps its proportion to the transformed points.
int32_t DeviceLength(double length, long scale) { return ChartDeviceUnits(length * 100000.0 / static_cast<double>(scale)); }

// The escapement is in tenths of a degree, which is why callers multiply their angles by 10. The
// height is negated because a negative lfHeight asks for the character height rather than the cell
// height.
Vyk::Canvas::CFont ChartFont(int height, int escapement) {
  Vyk::Canvas::LOGFONTA lf;
  lf.lfHeight = -height;
  lf.lfEscapement = escapement;
  lf.lfWeight = 400;
  lf.lfCharSet = 1;
  return Vyk::Canvas::FontFromLogFont(lf);
}

// A vertex count from an archive: refused before anything is allocated when it is negative or
// the bytes left cannot hold that many vertices.
int32_t ReadVertexCount(CArchiveReader& ar) {
  // Taken before the read, so that the error points at the count itself and not at the bytes after
  // it.
  const std::size_t at = ar.Position();
  const int32_t count = ar.ReadInt32();
  // A vertex is two doubles, 16 bytes. The product is formed in 64 bits because a large count
  // times 16 would wrap in 32 and could slip under the limit.
  if (count < 0 || static_cast<uint64_t>(count) * 16u > ar.Remaining())
    ar.Fail(CArchiveException::endOfFile, at, "vertex count " + std::to_string(count) + " exceeds the bytes left");
  return count;
}

}  // namespace

bool ChartNightFlag() { return g_night.load(); }
void SetChartNightFlag(bool night) { g_night.store(night); }
COLORREF ChartNightBlackColor() { return g_nightBlack.load(); }
void SetChartNightBlackColor(COLORREF colour) { g_nightBlack.store(colour); }

// Halves the three colour bytes separately so that no bit of one runs into its neighbour: 0xFF8040
// becomes 0x7F4020. Bits above the lowest 24 are dropped at night but pass through by day.
COLORREF ChartNightColour(COLORREF colour) {
  if (!ChartNightFlag()) return colour;
  // Tested on the whole value before halving, so only a stored 0 is replaced. A nearly black
  // colour such as 0x000001 halves to 0 and stays 0.
  if (colour == 0) return ChartNightBlackColor();
  const uint32_t r = (colour & 0xFF) / 2, g = ((colour >> 8) & 0xFF) / 2, b = ((colour >> 16) & 0xFF) / 2;
  return r | (g << 8) | (b << 16);
}

int32_t ChartDeviceUnits(double value) {
  // NaN has to be caught first: it fails both range comparisons and would reach the cast, whose
  // result is undefined for it.
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return 2147483647;
  // The lower limit is one above the smallest int32_t, so the result can always be negated without
  // overflow.
  if (value <= -2147483647.0) return -2147483647;
  return static_cast<int32_t>(value);
}

// Each shape is traced in one stroke without lifting the pen, so some lines run back over
// themselves: type 3, a plus, goes down, returns to the middle, then goes left and right. The
// table is built on the first call and lives until the program ends, so the returned reference
// stays valid. A type outside 0..14 gets an empty list.
const std::vector<std::array<double, 2>>& ChartSymbolShape(int type) {
  static const std::vector<std::array<double, 2>> shapes[15] = {
      {{0, 1}, {1, 1}, {1, -1}, {-1, -1}, {-1, 1}, {0, 1}},
      {{0, 1}, {0.5, 1}, {1, 0.5}, {1, -0.5}, {0.5, -1}, {-0.5, -1}, {-1, -0.5}, {-1, 0.5}, {-0.5, 1}, {0, 1}},
      {{0, 1}, {1, -0.5}, {-1, -0.5}, {0, 1}},
      {{0, 1}, {0, -1}, {0, 0}, {-1, 0}, {1, 0}},
      {{1, 1}, {-1, -1}, {0, 0}, {1, -1}, {-1, 1}},
      {{0, 1}, {1, 0}, {0, -1}, {-1, 0}, {0, 1}},
      {{0, 1}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}},
      {{1, -1}, {-1, 1}, {1, 1}, {-1, -1}},
      {{0.5, 0}, {-0.5, 0}, {0, 0}, {1, 1}, {-1, 1}, {1, 1}, {-1, -1}, {1, -1}, {-1, -1}},
      {{1, 1}, {0, 0}, {-1, 1}, {0, 0}, {0, -1}},
      {{1, 1}, {0.5, 0.5}, {-0.5, 0.5}, {-1, 1}, {-0.5, 0.5}, {-0.5, -0.5}, {-1, -1}, {-0.5, -0.5}, {0.5, -0.5},
       {1, -1}, {0.5, -0.5}, {0.5, 0.5}},
      {{0, 1}, {0, -1}, {0, 0}, {1, 0}, {-1, 0}, {0, 0}, {1, 1}, {-1, -1}, {0, 0}, {-1, 1}, {1, -1}},
      {{1, 1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}},
      {{0, 1}, {0, -1}},
      {{0, 1}, {-1, -0.5}, {1, -0.5}, {0, 1}, {0, 0}, {0, 0.5}, {1, 0.5}, {0, -1}, {-1, 0.5}, {0, 0.5}},
  };
  static const std::vector<std::array<double, 2>> none;
  return type >= 0 && type < 15 ? shapes[type] : none;
}

// The line starts at the symbol's own position and runs to the first vertex from there. Symbol 2
// with size 0.5 at (1000, 1000) gives (1000, 1000), then (1000, 1050), (1050, 975), (950, 975) and
// (1000, 1050).
std::vector<POINT> ChartSymbolPolyline(int symbol, int x, int y, double size) {
  // The smallest int has no positive counterpart, so negating it would overflow. It is mapped to
  // 15, which draws nothing.
  int type = symbol < 0 ? (symbol == std::numeric_limits<int>::min() ? 15 : -symbol) : symbol;
  if (type == 16) type = 0;
  std::vector<POINT> points;
  if (type >= 15) return points;
  const auto& shape = ChartSymbolShape(type);
  points.reserve(shape.size() + 1);
  points.push_back({x, y});
  // The unit lies slightly above 100, which matters because the products are truncated: a size of
  // 0.29 gives 29, where exactly 100 would give 28.999... and so 28.
  const double k = kSymbolUnit * size;
  for (const auto& [u, v] : shape)
    points.push_back({ChartDeviceUnits(static_cast<double>(x) + static_cast<double>(ChartDeviceUnits(u * k))),
                      ChartDeviceUnits(static_cast<double>(y) + static_cast<double>(ChartDeviceUnits(v * k)))});
  return points;
}

// ---------------------------------------------------------------------------------------------
// CChartBase

const Vyk::Mfc::sClassInfo& CChartBase::ClassInfo() {
  // The base has no factory, unlike the element classes, and RegisterChartElementClasses leaves it
  // out.
  static const Vyk::Mfc::sClassInfo info{"CChartBase", 1, true, nullptr};
  return info;
}

// Writes the current version, not the loaded one, because derived classes write their fields in
// the current layout. An element read from an older archive is therefore saved in the newer form.
void CChartBase::Serialize(CArchiveWriter& ar) const {
  ar.WriteInt16(m_currentVersion);
  ar.WriteInt32(m_lineStyle);
  ar.WriteUInt32(m_colour);
}

// The version read here decides which fields the derived Deserialize expects next, so derived
// classes must call this before reading anything of their own. The schema argument is not used.
void CChartBase::Deserialize(CArchiveReader& ar, uint32_t) {
  m_loadedVersion = ar.ReadInt16();
  m_lineStyle = ar.ReadInt32();
  m_colour = ar.ReadUInt32();
}

// ---------------------------------------------------------------------------------------------
// Segments and Polygons

Segments::Segments() : CChartBase(2) {}

// A negative count is taken as 0. Otherwise xs and ys must each hold count values, which are
// copied, so the caller keeps its arrays.
Segments::Segments(int count, const double* xs, const double* ys, COLORREF colour, int style, double width)
    : CChartBase(2) {
  m_count = count > 0 ? count : 0;
  m_x.assign(xs, xs + m_count);
  m_y.assign(ys, ys + m_count);
  m_colour = colour;
  m_lineStyle = style;
  m_width = width;
  ComputeCenter();
}

// Makes a polyline of two vertices. The factor is applied before the shift, so the shift is given
// in chart units: x1 = 3 with factor 1000 and shift 50 becomes 3050.
Segments::Segments(const DXFLINE* line, double factor, double shiftX, double shiftY, double width) : CChartBase(2) {
  m_count = 2;
  m_x = {factor * line->x1 + shiftX, factor * line->x2 + shiftX};
  m_y = {factor * line->y1 + shiftY, factor * line->y2 + shiftY};
  m_colour = DxfColourRef(line->colour);
  m_width = width;
  ComputeCenter();
}

// The centre is the plain mean of the vertices, not weighted by length, so the repeated end vertex
// of a closed line counts twice. With no vertices it is the origin, which avoids dividing by 0.
void Segments::ComputeCenter() {
  if (m_count <= 0) {
    m_center = Gridpt(0, 0, 0);
    return;
  }
  double sx = 0, sy = 0;
  for (int i = 0; i < m_count; ++i) {
    sx += m_x[i];
    sy += m_y[i];
  }
  m_center = Gridpt(sx / m_count, sy / m_count, 0);
}

// The device points are a cache of the vertices for one view, so this has to run again whenever
// origin, scale, rotation or offset changes. The vector is only reallocated or reset when the
// vertex count differs.
void Segments::Update(const Gridpt& origin, long scale, double cosA, double sinA, long offsetX, long offsetY) {
  if (m_device.size() != static_cast<std::size_t>(m_count)) m_device.assign(m_count, POINT{});
  for (int i = 0; i < m_count; ++i) m_device[i] = Transform(m_x[i], m_y[i], origin, scale, cosA, sinA, offsetX, offsetY);
}

// Nothing is drawn before the first Update or after a Deserialize, as the device points are then
// empty. No pen is selected here, so colour, style and width are left to the caller.
void Segments::Draw(CDrawContext* dc) const {
  if (!m_device.empty()) dc->Polyline(m_device);
}

const Vyk::Mfc::sClassInfo& Segments::ClassInfo() {
  static const Vyk::Mfc::sClassInfo info{"Segments", 2, true, [] { return std::make_shared<Segments>(); }};
  return info;
}

void Segments::Serialize(CArchiveWriter& ar) const {
  CChartBase::Serialize(ar);
  WriteGridpt(ar, m_center);
  ar.WriteInt32(m_count);
  for (int i = 0; i < m_count; ++i) {
    ar.WriteDouble(m_x[i]);
    ar.WriteDouble(m_y[i]);
  }
  ar.WriteDouble(m_width);
}

// Reads the fields in the order in which Serialize writes them. The centre comes from the archive
// and is not computed again from the vertices.
void Segments::Deserialize(CArchiveReader& ar, uint32_t schema) {
  const std::size_t at = ar.Position();
  CChartBase::Deserialize(ar, schema);
  ReadGridpt(ar, m_center);
  const int32_t count = ReadVertexCount(ar);
  // The vertices go into local vectors first and are moved in together with the count, so m_count
  // and the two vectors never disagree if a read stops halfway.
  std::vector<double> xs(count), ys(count);
  for (int i = 0; i < count; ++i) {
    xs[i] = ar.ReadDouble();
    ys[i] = ar.ReadDouble();
  }
  m_count = count;
  m_x = std::move(xs);
  m_y = std::move(ys);
  // The old device points belong to the previous vertices. Clearing them keeps Draw silent until
  // Update has run for the new ones.
  m_device.clear();
  // Version 1 ends after the vertices, so the width then keeps the value it had, 0 in a new
  // object.
  if (m_loadedVersion == 2) {
    m_width = ar.ReadDouble();
  } else if (m_loadedVersion > 2) {
    // What follows was written by a newer layout: its position is unknown, so nothing after
    // this element can be trusted.
    Vyk::Ui::Message("Segments::Version too large", "Melvo", Vyk::Ui::MessageKind::Warning, Vyk::Ui::Buttons::Ok);
    ar.Fail(CArchiveException::badSchema, at,
            "segment of version " + std::to_string(m_loadedVersion) + ", newer than this program reads");
  }
}

Polygons::Polygons() = default;

Polygons::Polygons(int count, const double* xs, const double* ys, COLORREF colour, COLORREF fill, double width)
    : Segments(count, xs, ys, colour, 0, width) {
  m_fillColour = fill;
}

// The line's colour serves as both outline and fill, and the fill pattern stays 0.
Polygons::Polygons(const DXFLINE* line, double factor, double shiftX, double shiftY, double width)
    : Segments(line, factor, shiftX, shiftY, width) {
  m_fillColour = DxfColourRef(line->colour);
}

// Works on the device points that Segments::Update prepared, so the same order of calls applies.
// Neither pen nor brush is selected here; a caller wanting the fill colour has to set it up first.
void Polygons::Draw(CDrawContext* dc) const {
  if (!m_device.empty()) dc->Polygon(m_device);
}

const Vyk::Mfc::sClassInfo& Polygons::ClassInfo() {
  static const Vyk::Mfc::sClassInfo info{"Polygons", 2, true, [] { return std::make_shared<Polygons>(); }};
  return info;
}

void Polygons::Serialize(CArchiveWriter& ar) const {
  Segments::Serialize(ar);
  ar.WriteUInt32(m_fillColour);
  ar.WriteInt32(m_fillPattern);
}

// The base part must consume everything up to and including the width, or the fill fields would be
// read from the wrong bytes.
void Polygons::Deserialize(CArchiveReader& ar, uint32_t schema) {
  Segments::Deserialize(ar, schema);
  m_fillColour = ar.ReadUInt32();
  m_fillPattern = ar.ReadInt32();
}

// ---------------------------------------------------------------------------------------------
// Points

Points::Points() : CChartBase(2) {}

// Leaves m_colour, the label colour, at 0 and the label empty. The size is a factor on the symbol
// shape and does not depend on the chart scale.
Points::Points(int symbol, double x, double y, COLORREF colour, double angle, double size) : CChartBase(2) {
  m_symbol = symbol;
  m_position = Gridpt(x, y, 0);
  m_colours[0] = m_colours[1] = m_colours[2] = colour;
  m_labelHeight = 0;
  // Adding 0.5 before truncation rounds a positive angle to the nearest degree: 30.6 becomes 31.1
  // and then 31.
  m_labelAngle = ChartDeviceUnits(angle + 0.5);
  m_size = size;
}

// The symbol colour goes to m_colours through the other constructor, while the label colour goes
// to the base class colour, which Draw uses for the text.
Points::Points(int symbol, double x, double y, COLORREF colour, std::string label, COLORREF labelColour, double angle,
               double size)
    : Points(symbol, x, y, colour, angle, size) {
  m_label = std::move(label);
  m_colour = labelColour;
}

Points::Points(const DXFPOINT* point, double factor, double shiftX, double shiftY) : CChartBase(2) {
  m_symbol = point->pointMode;
  m_position = Gridpt(factor * point->x + shiftX, factor * point->y + shiftY, 0);
  m_colours[0] = m_colours[1] = m_colours[2] = DxfColourRef(point->colour);
  m_labelHeight = ChartDeviceUnits(point->pointSize);
}

void Points::GetColours(COLORREF (&colours)[3]) const {
  for (int i = 0; i < 3; ++i) colours[i] = m_colours[i];
}

void Points::SetColours(const COLORREF* colours) {
  for (int i = 0; i < 3; ++i) m_colours[i] = colours[i];
}

// Only the position depends on the view. Symbol size and label height are not scaled here, so a
// symbol covers the same number of device units at each scale.
void Points::Update(const Gridpt& origin, long scale, double cosA, double sinA, long offsetX, long offsetY) {
  const POINT p = Transform(m_position.x, m_position.y, origin, scale, cosA, sinA, offsetX, offsetY);
  m_deviceX = p.x;
  m_deviceY = p.y;
}

void Points::Symbol(CDrawContext* dc) const {
  const std::vector<POINT> line = ChartSymbolPolyline(m_symbol, m_deviceX, m_deviceY, m_size);
  if (!line.empty()) dc->Polyline(line);
}

// Symbol 0 suppresses the label as well, even though shape 0 exists; symbol 16 or -16 is the way
// to draw that shape. The point appears at (0, 0) if Update has not run since construction.
void Points::Draw(CDrawContext* dc, int drawLabel) const {
  if (m_symbol == 0) return;
  Vyk::Canvas::CPen previous;
  // The stored colour is tested, not the night one. A black symbol is drawn with whatever pen the
  // context already has, and then no pen needs restoring.
  const bool ownPen = m_colours[0] != 0;
  if (ownPen) previous = dc->SelectPen(Vyk::Canvas::CPen(Vyk::Canvas::PS_SOLID, 1, ChartNightColour(m_colours[0])));
  // A negative symbol is also joined to the context's current position by a line, so the order in
  // which such points are drawn decides what gets connected.
  if (m_symbol < 0) dc->LineTo(m_deviceX, m_deviceY);
  Symbol(dc);
  if (ownPen) dc->SelectPen(previous);
  if (drawLabel == 0 || m_label.empty()) return;
  dc->SetTextColor(GetColour());
  // An unrotated label uses the font already selected in the context, and m_labelHeight has no
  // effect on it.
  if (m_labelAngle == 0) {
    dc->TextOut(m_deviceX, m_deviceY, m_label);
    return;
  }
  // The old font is kept and put back, so that later text does not inherit this label's rotation.
  const Vyk::Canvas::CFont old = dc->SelectFont(ChartFont(m_labelHeight, ChartDeviceUnits(m_labelAngle * 10.0)));
  dc->TextOut(m_deviceX, m_deviceY, m_label);
  dc->SelectFont(old);
}

const Vyk::Mfc::sClassInfo& Points::ClassInfo() {
  static const Vyk::Mfc::sClassInfo info{"Points", 2, true, [] { return std::make_shared<Points>(); }};
  return info;
}

void Points::Serialize(CArchiveWriter& ar) const {
  CChartBase::Serialize(ar);
  WriteGridpt(ar, m_position);
  ar.WriteInt32(m_symbol);
  for (COLORREF c : m_colours) ar.WriteUInt32(c);
  ar.WriteInt32(m_labelHeight);
  ar.WriteInt32(m_labelAngle);
  ar.WriteString(m_label);
  ar.WriteDouble(m_size);
}

void Points::Deserialize(CArchiveReader& ar, uint32_t schema) {
  CChartBase::Deserialize(ar, schema);
  ReadGridpt(ar, m_position);
  m_symbol = ar.ReadInt32();
  for (COLORREF& c : m_colours) c = ar.ReadUInt32();
  m_labelHeight = ar.ReadInt32();
  m_labelAngle = ar.ReadInt32();
  m_label = ar.ReadStringBytes();
  // The size is the last field and was added with version 2. Older data gets a factor of 1.0, and
  // the loaded version is raised to match the completed object.
  if (m_loadedVersion <= 1) {
    m_size = 1.0;
    m_loadedVersion = 2;
  } else {
    m_size = ar.ReadDouble();
  }
}

// ---------------------------------------------------------------------------------------------
// Texts

Texts::Texts() : CChartBase(2) {}

// A height of 0 marks text without a ground size. Update then computes a device height of 0 and
// leaves the angle set here alone.
Texts::Texts(std::string text, double x, double y, COLORREF colour, double angle) : CChartBase(2) {
  m_text = std::move(text);
  m_position = Gridpt(x, y, 0);
  m_colour = colour;
  m_height = 0;
  m_deviceHeight = 0;
  m_deviceAngle = ChartDeviceUnits(angle + 0.5);
}

Texts::Texts(const DXFTEXT* t, double f, double shiftX, double shiftY) : CChartBase(2) {
  m_position = Gridpt(f * t->x + shiftX, f * t->y + shiftY, 0);
  m_alignPoint = Gridpt(f * t->alignX + shiftX, f * t->alignY + shiftY, 0);
  m_text = t->text;
  m_colour = DxfColourRef(t->colour);
  m_height = t->height;
  m_deviceHeight = ChartDeviceUnits(t->height);
  m_angle = t->rotation;
  m_deviceAngle = ChartDeviceUnits(t->rotation);
  // Justified text is placed by its alignment point instead of its insertion point; Draw makes
  // that choice from this flag.
  m_useAlignPoint = t->verticalJustify > 0 || t->horizontalJustify > 0;
  m_fontFile = t->fontFile;
  m_bigFontFile = t->bigFontFile;
  m_styleName = t->styleName;
  // Every vertical justification ends at the base line.
  m_alignment = 24;
  // The values are SetTextAlign bits: 24 is the base line, 6 centre and 2 right, so centred text
  // ends up with 30 and right-aligned text with 26. Case 4 is centred in both directions, and as
  // there is no such vertical bit, Draw shifts the text itself.
  switch (t->horizontalJustify) {
    case 1: m_alignment |= 6; break;
    case 2: m_alignment |= 2; break;
    case 4:
      if (t->verticalJustify <= 0) {
        m_alignment |= 6;
        m_centreVertically = true;
      }
      break;
    default: break;
  }
}

Texts::Texts(const DXFMTEXT* t, double f, double shiftX, double shiftY) : CChartBase(2) {
  m_position = Gridpt(f * t->x + shiftX, f * t->y + shiftY, 0);
  m_text = t->text;
  m_colour = DxfColourRef(t->colour);
  m_height = t->height;
  m_deviceHeight = ChartDeviceUnits(t->height);
  m_deviceAngle = ChartDeviceUnits(t->rotation);
  // Takes the truncated angle, so a rotation of 12.7 is kept as 12 and Update works from 12.
  m_angle = m_deviceAngle;
  // The attachment point (1..9: top, middle, bottom rows of left, centre, right) gives the two
  // justifications.
  const int attach = t->attachmentPoint;
  // Attachment 5 gives horizontal (5 - 1) % 3 = 1 and vertical 3 - 4 / 3 = 2, so the alignment is
  // 0 | 6 = 6. Attachment 9 gives 2 and 1, so 8 | 2 = 10. Values outside 1..9 fall back to left on
  // the base line, 24.
  const int horizontal = attach >= 1 && attach <= 9 ? (attach - 1) % 3 : 0;
  const int vertical = attach >= 1 && attach <= 9 ? 3 - (attach - 1) / 3 : 0;
  switch (vertical) {
    case 0: m_alignment = 24; break;
    case 1: m_alignment = 8; break;
    case 2:
    case 3: m_alignment = 0; break;
    default: m_alignment = 8; break;
  }
  if (horizontal == 1 || horizontal == 4) m_alignment |= 6;
  else if (horizontal == 2) m_alignment |= 2;
}

// Both points are transformed even if only one is used, so Draw can pick either. The height must
// be computed before the angle, which depends on it.
void Texts::Update(const Gridpt& origin, long scale, double rotation, double cosA, double sinA, long offsetX,
                   long offsetY) {
  const POINT p = Transform(m_position.x, m_position.y, origin, scale, cosA, sinA, offsetX, offsetY);
  m_deviceX = p.x;
  m_deviceY = p.y;
  m_deviceHeight = DeviceLength(m_height, scale);
  // The chart rotation is subtracted from the stored ground angle, so repeated updates do not add
  // up: 90 degrees on a chart turned by 30 gives 60 each time. Text without a device height keeps
  // the angle it has.
  if (m_deviceHeight != 0) m_deviceAngle = ChartDeviceUnits(m_angle - rotation);
  const POINT a = Transform(m_alignPoint.x, m_alignPoint.y, origin, scale, cosA, sinA, offsetX, offsetY);
  m_deviceAlignX = a.x;
  m_deviceAlignY = a.y;
}

void Texts::Draw(CDrawContext* dc) const {
  int x = m_useAlignPoint ? m_deviceAlignX : m_deviceX;
  int y = m_useAlignPoint ? m_deviceAlignY : m_deviceY;
  dc->SetTextAlign(static_cast<unsigned>(m_alignment));
  dc->SetTextColor(GetColour());
  // Text with a real height that truncates to 0 is too small to show: 2.5 at a scale of 500000
  // gives 0.5 and so 0. A stored height of 0 passes this test and is drawn. Alignment and colour
  // have already been changed in the context by now.
  if (m_deviceHeight == 0 && m_height != 0) return;
  const Vyk::Canvas::CFont font = ChartFont(m_deviceHeight, ChartDeviceUnits(m_deviceAngle * 10.0));
  // Shifts the text by half its height, at right angles to its direction. With a device height of
  // 40, h is 20: at 0 degrees only y drops by 20, at 90 degrees only x does.
  if (m_centreVertically) {
    const int h = std::abs(m_deviceHeight) / 2;
    const double a = m_deviceAngle * 6.283185308 / 360.0;
    y -= ChartDeviceUnits(std::cos(a) * h);
    x -= ChartDeviceUnits(std::sin(a) * h);
  }
  const Vyk::Canvas::CFont old = dc->SelectFont(font);
  dc->TextOut(x, y, m_text);
  dc->SelectFont(old);
}

const Vyk::Mfc::sClassInfo& Texts::ClassInfo() {
  static const Vyk::Mfc::sClassInfo info{"Texts", 2, true, [] { return std::make_shared<Texts>(); }};
  return info;
}

// The device position, height and angle are stored too, so loaded text can be drawn as it last
// stood before any Update. The order must match Deserialize.
void Texts::Serialize(CArchiveWriter& ar) const {
  CChartBase::Serialize(ar);
  WriteGridpt(ar, m_position);
  WriteGridpt(ar, m_alignPoint);
  ar.WriteInt32(m_deviceX);
  ar.WriteInt32(m_deviceY);
  ar.WriteInt32(m_deviceAlignX);
  ar.WriteInt32(m_deviceAlignY);
  ar.WriteString(m_text);
  ar.WriteDouble(m_height);
  ar.WriteInt32(m_deviceHeight);
  ar.WriteDouble(m_angle);
  ar.WriteInt32(m_deviceAngle);
  ar.WriteInt32(m_alignment);
  ar.WriteString(m_fontFile);
  ar.WriteString(m_bigFontFile);
  ar.WriteString(m_styleName);
  ar.WriteInt32(m_useAlignPoint ? 1 : 0);
  ar.WriteInt32(m_centreVertically ? 1 : 0);
}

void Texts::Deserialize(CArchiveReader& ar, uint32_t schema) {
  CChartBase::Deserialize(ar, schema);
  ReadGridpt(ar, m_position);
  ReadGridpt(ar, m_alignPoint);
  m_deviceX = ar.ReadInt32();
  m_deviceY = ar.ReadInt32();
  m_deviceAlignX = ar.ReadInt32();
  m_deviceAlignY = ar.ReadInt32();
  m_text = ar.ReadStringBytes();
  m_height = ar.ReadDouble();
  m_deviceHeight = ar.ReadInt32();
  // Version 1 stored the angle only as whole degrees, so the exact angle is taken from it. Version
  // 2 writes the double first and the integer after it.
  if (m_loadedVersion <= 1) {
    m_deviceAngle = ar.ReadInt32();
    m_angle = m_deviceAngle;
    m_loadedVersion = 2;
  } else {
    m_angle = ar.ReadDouble();
    m_deviceAngle = ar.ReadInt32();
  }
  m_alignment = ar.ReadInt32();
  m_fontFile = ar.ReadStringBytes();
  m_bigFontFile = ar.ReadStringBytes();
  m_styleName = ar.ReadStringBytes();
  m_useAlignPoint = ar.ReadInt32() != 0;
  m_centreVertically = ar.ReadInt32() != 0;
}

// ---------------------------------------------------------------------------------------------
// Circles and Arcs

Circles::Circles() : CChartBase(1) {}

Circles::Circles(double x, double y, double radius, COLORREF colour) : CChartBase(1) {
  m_centre = Gridpt(x, y, 0);
  m_radius = radius;
  m_colour = colour;
}

Circles::Circles(const DXFCIRCLE* c, double f, double shiftX, double shiftY) : CChartBase(1) {
  m_centre = Gridpt(f * c->cx + shiftX, f * c->cy + shiftY, 0);
  m_radius = f * c->radius;
  m_colour = DxfColourRef(c->colour);
}

// Builds the square around the circle from the truncated centre and radius: centre (1000, 2000)
// and radius 300 give 700, 1700, 1300, 2300. Edges are computed in double so that they clamp
// instead of overflowing.
void Circles::Update(const Gridpt& origin, long scale, double cosA, double sinA, long offsetX, long offsetY) {
  const POINT c = Transform(m_centre.x, m_centre.y, origin, scale, cosA, sinA, offsetX, offsetY);
  const int32_t r = DeviceLength(m_radius, scale);
  m_rect = {ChartDeviceUnits(double(c.x) - r), ChartDeviceUnits(double(c.y) - r), ChartDeviceUnits(double(c.x) + r),
            ChartDeviceUnits(double(c.y) + r)};
}

// Equal start and end points make Arc draw the whole ellipse, so the value 1 has no meaning as a
// position.
void Circles::Draw(CDrawContext* dc) const { dc->Arc(m_rect.left, m_rect.top, m_rect.right, m_rect.bottom, 1, 1, 1, 1); }

const Vyk::Mfc::sClassInfo& Circles::ClassInfo() {
  static const Vyk::Mfc::sClassInfo info{"Circles", 1, true, [] { return std::make_shared<Circles>(); }};
  return info;
}

void Circles::Serialize(CArchiveWriter& ar) const {
  CChartBase::Serialize(ar);
  WriteGridpt(ar, m_centre);
  ar.WriteDouble(m_radius);
}

// The device rectangle is not in the archive, so Update has to run before a loaded circle is
// drawn.
void Circles::Deserialize(CArchiveReader& ar, uint32_t schema) {
  CChartBase::Deserialize(ar, schema);
  ReadGridpt(ar, m_centre);
  m_radius = ar.ReadDouble();
}

Arcs::Arcs() { m_currentVersion = m_loadedVersion = 1; }

Arcs::Arcs(double x, double y, double radius, double startAngle, double endAngle, COLORREF colour)
    : Circles(x, y, radius, colour), m_start(startAngle), m_end(endAngle) {}

Arcs::Arcs(const DXFARC* a, double f, double shiftX, double shiftY) {
  m_centre = Gridpt(f * a->cx + shiftX, f * a->cy + shiftY, 0);
  m_radius = f * a->radius;
  m_colour = DxfColourRef(a->colour);
  m_start = a->startAngle;
  m_end = a->endAngle;
}

// The base Update must come first, because the centre is taken back from the rectangle it fills.
// The end points use the untruncated radius: radius 5 at scale 1000 gives r = 500, and a start
// angle of 90 without rotation lies at (cx, cy + 500).
void Arcs::Update(const Gridpt& origin, long scale, double rotation, double cosA, double sinA, long offsetX,
                  long offsetY) {
  Circles::Update(origin, scale, cosA, sinA, offsetX, offsetY);
  // One operand is widened to double before the sum, since two large int coordinates could
  // overflow.
  const double cx = (static_cast<double>(m_rect.left) + m_rect.right) / 2.0;
  const double cy = (static_cast<double>(m_rect.top) + m_rect.bottom) / 2.0;
  const double r = m_radius * 100000.0 / static_cast<double>(scale);
  // The rotation is added to arc angles, whereas Texts::Update subtracts it from text angles. The
  // two signs must not be unified.
  const double t0 = (rotation + m_start) * kPi / 180.0, t1 = (rotation + m_end) * kPi / 180.0;
  m_deviceStart = {ChartDeviceUnits(cx + ChartDeviceUnits(r * std::cos(t0))),
                   ChartDeviceUnits(cy + ChartDeviceUnits(r * std::sin(t0)))};
  m_deviceEnd = {ChartDeviceUnits(cx + ChartDeviceUnits(r * std::cos(t1))),
                 ChartDeviceUnits(cy + ChartDeviceUnits(r * std::sin(t1)))};
}

void Arcs::Draw(CDrawContext* dc) const {
  dc->Arc(m_rect.left, m_rect.top, m_rect.right, m_rect.bottom, m_deviceStart.x, m_deviceStart.y, m_deviceEnd.x,
          m_deviceEnd.y);
}

const Vyk::Mfc::sClassInfo& Arcs::ClassInfo() {
  static const Vyk::Mfc::sClassInfo info{"Arcs", 1, true, [] { return std::make_shared<Arcs>(); }};
  return info;
}

void Arcs::Serialize(CArchiveWriter& ar) const {
  Circles::Serialize(ar);
  ar.WriteDouble(m_start);
  ar.WriteDouble(m_end);
}

void Arcs::Deserialize(CArchiveReader& ar, uint32_t schema) {
  Circles::Deserialize(ar, schema);
  m_start = ar.ReadDouble();
  m_end = ar.ReadDouble();
}

// Names already in the registry are skipped, so a second call on the same registry registers
// nothing twice. The class infos are function statics that last until the program ends.
void RegisterChartElementClasses(Vyk::Mfc::CClassRegistry& registry) {
  for (const Vyk::Mfc::sClassInfo* info : {&Segments::ClassInfo(), &Polygons::ClassInfo(), &Points::ClassInfo(),
                                           &Texts::ClassInfo(), &Circles::ClassInfo(), &Arcs::ClassInfo()})
    if (!registry.Find(info->name)) registry.Register(*info);
}
