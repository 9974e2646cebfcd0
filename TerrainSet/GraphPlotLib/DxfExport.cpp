// CDXFChartData::Export: the stored DXF entities as chart elements of a ChartPlots.
#include <cmath>
#include <cstring>

#include "ChartPlots.h"
#include "DxfChartData.h"

namespace {

// Turns the entities held by a CDXFChartData into segments, arcs, circles, points and texts added
// to a ChartPlots. Export sets the UCS shift, walks the entity list and passes entities outside
// blocks to CChartExporter::Entity; an INSERT instead replays its block's range of entities with
// an origin and a scale. Entity drops what a hidden layer or the filter excludes and hands the
// rest to a handler that reads group values and builds the chart element. One exporter serves the
// whole run and keeps polyline state between calls, so POLYLINE, its VERTEX entities and SEQEND
// must arrive in that order.
struct sOrigin {
  double x = 0, y = 0, z = 0;
};

// Keeps references to the data and the chart and owns neither, so both must outlive it. The filter
// is fetched once, at construction.
class CChartExporter {
 public:
  CChartExporter(CDXFChartData& data, ChartPlots& chart) : m_data(data), m_chart(chart) {
    m_data.GetEntityFilter(m_filter);
  }

  void Entity(const CEntityData& e, const sOrigin& origin, const sOrigin& scale) {
    const auto& layers = m_data.Layers();
    // A layer index outside the table counts as visible. A POLYLINE on a hidden layer returns here
    // too, before it can open a run.
    if (e.layer >= 0 && static_cast<std::size_t>(e.layer) < layers.size() && !layers[e.layer].visible) return;
    switch (e.kind) {
      case DXFE_ARC: if (!m_filter.skipArcs) Arc(e, origin, scale); break;
      case DXFE_CIRCLE: if (!m_filter.skipCircles) Circle(e, origin, scale); break;
      case DXFE_LINE: if (!m_filter.skipLines) Line(e, origin, scale); break;
      case DXFE_LWPOLYLINE: if (!m_filter.skipLines) LwPolyline(e); break;
      case DXFE_POINT: if (!m_filter.skipPoints) Point(e, origin, scale); break;
      case DXFE_TEXT: if (!m_filter.skipTexts) Text(e, origin, scale); break;
      case DXFE_POLYLINE:
        // The header draws nothing. It opens a run and clears m_havePrevious, so the first vertex
        // is not joined to the end of an earlier polyline.
        m_inPolyline = true;
        m_havePrevious = false;
        m_closed = e.closed;
        m_polylineWidth = e.width;
        break;
      case DXFE_VERTEX:
        if (m_filter.skipPolylines || !m_inPolyline) break;
        // The first vertex is just remembered; from the second on, a vertex makes one segment with
        // its predecessor. Four vertices give three segments, and a closed run gets a fourth at
        // SEQEND.
        if (!m_havePrevious) {
          m_first = e;
          m_previous = e;
          m_havePrevious = true;
        } else {
          Vertex(m_previous, e, origin, scale);
          m_previous = e;
        }
        break;
      case DXFE_SEQEND:
        // The closing segment runs from the first vertex to the last one, so the flag tests in
        // Vertex look at the first vertex and the colour comes from the last.
        if (m_closed && m_inPolyline && m_havePrevious) Vertex(m_first, m_previous, origin, scale);
        // The width must return to 0 as well, because Line also passes m_polylineWidth to its
        // segment.
        m_inPolyline = m_havePrevious = m_closed = false;
        m_polylineWidth = 0;
        break;
      default: break;  // INSERT inside a block and every kind not converted
    }
  }

 private:
  // The groups of an entity: its named section, or else its first one.
  bool Section(const CEntityData& e, const char* subclass, int& first, int& count) const {
    // Both outputs are zeroed before the lookup, and the resulting count, not the call's return
    // value, decides whether a section was found.
    first = 0;
    count = 0;
    m_data.GetEntityVarDataLoc(e, subclass, first, count);
    return count > 0;
  }
  double Val(int first, int count, int code, double fallback = 0) const {
    return m_data.GetValFromVarDataArray(first, count, code).AsDouble(fallback);
  }
  // Colour 256 means by layer and is looked up in the layer table, giving 0 when the index is out
  // of range. The test for 8 comes last, so an 8 taken from the layer also becomes 0.
  int Colour(const CEntityData& e) const {
    int colour = e.colour;
    if (colour == 0) {
      colour = 0;  // by block: every block gives 0
    } else if (colour == 256) {
      const auto& layers = m_data.Layers();
      colour = e.layer >= 0 && static_cast<std::size_t>(e.layer) < layers.size() ? layers[e.layer].colour : 0;
    }
    return colour == 8 ? 0 : colour;
  }
  // Scales first and then moves, so the origin itself is not scaled: x = 2 with factor 3 and
  // origin 10 gives 16. The scale shares the sOrigin type but holds factors, hence 1, 1, 1 for no
  // change.
  static void Apply(double& x, double& y, double& z, const sOrigin& o, const sOrigin& s) {
    x = x * s.x + o.x;
    y = y * s.y + o.y;
    z = z * s.z + o.z;
  }
  double ShiftX() const { return m_data.ucsShift.x; }
  double ShiftY() const { return m_data.ucsShift.y; }

  // Draws one segment between two vertices, which may each keep their coordinates under a
  // different subclass name. If either has no groups, nothing is drawn.
  void Vertex(const CEntityData& from, const CEntityData& to, const sOrigin& o, const sOrigin& s) {
    if (to.paperSpace == 1) return;
    auto groups = [&](const CEntityData& v, int& first, int& count) {
      // The names are tried in this order and the first with a non-empty section wins.
      for (const char* name : {"AcDbVertex", "AcDb3dPolylineVertex", "AcDb2dVertex"})
        if (Section(v, name, first, count)) return true;
      return false;
    };
    int f0 = 0, c0 = 0, f1 = 0, c1 = 0;
    if (!groups(from, f0, c0) || !groups(to, f1, c1)) return;
    const CGType flags = m_data.GetValFromVarDataArray(f0, c0, 70);
    // A value above 63 has bit 64 or a higher one set, as mesh vertices do: 32 passes, while 64
    // and 192 are dropped. A missing flag counts as 0 and passes.
    if (flags.AsInt(0) > 63) return;
    // Groups 71 to 74 hold the vertex indices of a polyface mesh face, so a record with one of
    // them is not a point on a path.
    for (int code : {71, 72, 73, 74})
      if (!m_data.GetValFromVarDataArray(f0, c0, code).IsEmpty()) return;
    DXFLINE line;
    line.x1 = Val(f0, c0, 10), line.y1 = Val(f0, c0, 20), line.z1 = Val(f0, c0, 30);
    line.x2 = Val(f1, c1, 10), line.y2 = Val(f1, c1, 20), line.z2 = Val(f1, c1, 30);
    line.colour = Colour(to);
    Apply(line.x1, line.y1, line.z1, o, s);
    Apply(line.x2, line.y2, line.z2, o, s);
    // Tested after Apply, so height gained from the block's origin counts too. It precedes
    // AddToInfo, so a rejected line reaches neither the chart's info nor its elements.
    if (m_filter.onlyFlat && (line.z1 != 0 || line.z2 != 0)) return;
    m_chart.AddToInfo(line.x1 + ShiftX(), line.y1 + ShiftY());
    m_chart.AddToInfo(line.x2 + ShiftX(), line.y2 + ShiftY());
    // The line's coordinates are still unshifted, so the shift goes along as arguments; AddToInfo
    // above received shifted ones. The new element is handed to the chart and not kept here.
    m_chart.AddSegment(new Segments(&line, 1.0, ShiftX(), ShiftY(), m_polylineWidth * 1000));
  }

  void Line(const CEntityData& e, const sOrigin& o, const sOrigin& s) {
    int f = 0, c = 0;
    if (e.paperSpace == 1 || !Section(e, "AcDbLine", f, c)) return;
    DXFLINE line;
    line.x1 = Val(f, c, 10), line.y1 = Val(f, c, 20), line.z1 = Val(f, c, 30);
    line.x2 = Val(f, c, 11), line.y2 = Val(f, c, 21), line.z2 = Val(f, c, 31);
    line.colour = Colour(e);
    Apply(line.x1, line.y1, line.z1, o, s);
    Apply(line.x2, line.y2, line.z2, o, s);
    if (m_filter.onlyFlat && (line.z1 != 0 || line.z2 != 0)) return;
    m_chart.AddToInfo(line.x1 + ShiftX(), line.y1 + ShiftY());
    m_chart.AddToInfo(line.x2 + ShiftX(), line.y2 + ShiftY());
    m_chart.AddSegment(new Segments(&line, 1.0, ShiftX(), ShiftY(), m_polylineWidth * 1000));
  }

  // An arc is spread over two sections: centre and radius come from AcDbCircle, the angles from
  // AcDbArc.
  void Arc(const CEntityData& e, const sOrigin& o, const sOrigin& s) {
    int f = 0, c = 0, fa = 0, ca = 0;
    if (e.paperSpace == 1 || !Section(e, "AcDbCircle", f, c)) return;
    Section(e, "AcDbArc", fa, ca);
    DXFARC arc;
    arc.cx = Val(f, c, 10), arc.cy = Val(f, c, 20), arc.cz = Val(f, c, 30);
    // The radius follows the x factor alone, while the centre follows each axis: with scale 2, 3,
    // 1 a radius of 4 becomes 8.
    arc.radius = Val(f, c, 40) * s.x;
    arc.startAngle = Val(fa, ca, 50);
    arc.endAngle = Val(fa, ca, 51);
    arc.colour = Colour(e);
    Apply(arc.cx, arc.cy, arc.cz, o, s);
    if (m_filter.onlyFlat && arc.cz != 0) return;
    m_chart.AddToInfo(arc.cx + ShiftX(), arc.cy + ShiftY());
    m_chart.AddArc(new Arcs(&arc, 1.0, ShiftX(), ShiftY()));
  }

  void Circle(const CEntityData& e, const sOrigin& o, const sOrigin& s) {
    int f = 0, c = 0;
    if (e.paperSpace == 1 || !Section(e, "AcDbCircle", f, c)) return;
    DXFCIRCLE circle;
    circle.cx = Val(f, c, 10), circle.cy = Val(f, c, 20), circle.cz = Val(f, c, 30);
    circle.radius = Val(f, c, 40) * s.x;
    circle.colour = Colour(e);
    Apply(circle.cx, circle.cy, circle.cz, o, s);
    if (m_filter.onlyFlat && circle.cz != 0) return;
    m_chart.AddToInfo(circle.cx + ShiftX(), circle.cy + ShiftY());
    m_chart.AddCircle(new Circles(&circle, 1.0, ShiftX(), ShiftY()));
  }

  void Point(const CEntityData& e, const sOrigin& o, const sOrigin& s) {
    int f = 0, c = 0;
    if (e.paperSpace == 1 || !Section(e, "AcDbPoint", f, c)) return;
    DXFPOINT point;
    point.x = Val(f, c, 10), point.y = Val(f, c, 20), point.z = Val(f, c, 30);
    point.pointMode = 1;
    point.pointSize = m_data.GetSysVar("$PDSIZE", 40).AsDouble(0);
    point.colour = Colour(e);
    Apply(point.x, point.y, point.z, o, s);
    if (m_filter.onlyFlat && point.z != 0) return;
    m_chart.AddToInfo(point.x + ShiftX(), point.y + ShiftY());
    m_chart.AddPoint(new Points(&point, 1.0, ShiftX(), ShiftY()));
  }

  void Text(const CEntityData& e, const sOrigin& o, const sOrigin& s) {
    int f = 0, c = 0;
    if (e.paperSpace == 1 || !Section(e, "AcDbText", f, c)) return;
    DXFTEXT t;
    t.verticalJustify = t.horizontalJustify = -1;
    t.widthFactor = 1.0;
    const CGType text = m_data.GetValFromVarDataArray(f, c, 1);
    // GetText gives null for an empty or numeric value; the text then keeps its initial state.
    if (const char* p = text.GetText()) t.text = p;
    const CGType style = m_data.GetValFromVarDataArray(f, c, 7);
    const _DXF_STYLE_DATA* record = nullptr;
    if (!style.IsEmpty()) {
      if (const char* p = style.GetText()) t.styleName = p;
      record = m_data.FindStyle(style);
    }
    // Reached when the text names no style or one that is not found. The name becomes STANDARD
    // even if the table has no such record, and then no style defaults are applied below.
    if (!record) {
      t.styleName = "STANDARD";
      for (const _DXF_STYLE_DATA& st : m_data.Styles())
        if (st.nameText == "STANDARD") {
          record = &st;
          break;
        }
    }
    t.x = Val(f, c, 10), t.y = Val(f, c, 20), t.z = Val(f, c, 30);
    t.alignX = Val(f, c, 11), t.alignY = Val(f, c, 21), t.alignZ = Val(f, c, 31);
    t.height = Val(f, c, 40);
    t.widthFactor = Val(f, c, 41, 1.0);
    t.rotation = Val(f, c, 50);
    t.obliqueAngle = Val(f, c, 51);
    t.generationFlags = m_data.GetValFromVarDataArray(f, c, 71).AsInt(0);
    // Here -1 stands for an absent group, which keeps it apart from a stored 0.
    t.horizontalJustify = m_data.GetValFromVarDataArray(f, c, 72).AsInt(-1);
    t.verticalJustify = m_data.GetValFromVarDataArray(f, c, 73).AsInt(-1);
    if (record) {
      t.fontFile = record->fontFile;
      t.bigFontFile = record->bigFontFile;
      t.styleFlags = record->flags;
      // The text's own value wins and the style fills in where it equals the default. With a style
      // width factor of 0.8, a text at 0.5 stays 0.5, and one with no group 41, or with 1.0, gets
      // 0.8.
      if (t.generationFlags == 0) t.generationFlags = record->generationFlags;
      if (t.widthFactor == 1.0) t.widthFactor = record->widthFactor;
      if (t.obliqueAngle == 0) t.obliqueAngle = record->obliqueAngle;
    }
    t.colour = Colour(e);
    t.height *= s.x;
    t.rotation = -t.rotation;
    Apply(t.x, t.y, t.z, o, s);
    Apply(t.alignX, t.alignY, t.alignZ, o, s);
    if (m_filter.onlyFlat && (t.z != 0 || t.alignZ != 0)) return;
    m_chart.AddToInfo(t.x + ShiftX(), t.y + ShiftY());
    m_chart.AddText(new Texts(&t, 1.0, ShiftX(), ShiftY()));
  }

  // Reads vertices straight from the group list, since codes 10 and 20 repeat per vertex and a
  // lookup by code cannot walk through them. The coordinates are shifted here, so the element's
  // constructor gets no shift.
  void LwPolyline(const CEntityData& e) {
    int f = 0, c = 0;
    if (e.paperSpace == 1 || !Section(e, "AcDbPolyline", f, c)) return;
    constexpr int kMax = ChartPlots::kMaxRun;
    std::vector<double> xs, ys;
    double width = 0;
    bool startWidth = false;
    const auto& groups = m_data.Groups();
    const double scale = m_data.ucsShift.scale;
    std::vector<std::vector<double>> parts;
    // Widened before adding so the sum cannot overflow an int, and cut to the list's size.
    const std::size_t end = std::min(groups.size(), static_cast<std::size_t>(f) + static_cast<std::size_t>(c));
    std::size_t firstCount = 0;
    double firstX = 0, firstY = 0;
    for (std::size_t i = static_cast<std::size_t>(f); i < end; ++i) {
      const int code = groups[i].first;
      const double v = groups[i].second.AsDouble(0);
      if (code == 10) {
        // With a kMaxRun of 5, the fifth vertex first sends off four, then starts the next element
        // with vertex four followed by vertex five. An element thus holds at most four here and
        // five once closed.
        if (static_cast<int>(xs.size()) == kMax - 1) {
          // Room is kept for the closing vertex: this element ends here and the next one
          // starts from its last vertex.
          if (firstCount == 0) {
            // Saved at the first split only, while xs still begins with the polyline's real first
            // vertex.
            firstX = xs.front();
            firstY = ys.front();
          }
          firstCount += xs.size();
          const COLORREF colour = DxfColourRef(Colour(e));
          m_chart.AddSegment(new Segments(static_cast<int>(xs.size()), xs.data(), ys.data(), colour, 0, width * 1000));
          // Copied out first because assign must not be given a reference into the vector it
          // replaces.
          const double lx = xs.back(), ly = ys.back();
          xs.assign(1, lx);
          ys.assign(1, ly);
          parts.emplace_back();
        }
        xs.push_back(v * scale + ShiftX());
        // A placeholder until the matching code 20 arrives; it keeps xs and ys the same length.
        ys.push_back(0);
      } else if (code == 20 && !xs.empty()) {
        ys.back() = v * scale + ShiftY();
        m_chart.AddToInfo(xs.back(), ys.back());
      } else if (code == 40) {
        width = v;
        startWidth = true;
      } else if (code == 41) {
        // Start and end widths merge into their mean: 2 and 4 give 3. An element has one width,
        // the value current when it is created.
        width = startWidth ? (width + v) / 2 : v;
      } else if (code == 43) {
        width = v;
      }
    }
    if (parts.empty()) {
      if (xs.size() < 3) return;
      if (e.closed) {
        xs.push_back(xs.front());
        ys.push_back(ys.front());
      }
    } else if (e.closed) {
      // After a split, xs.front() is merely the last vertex of the previous element, so the saved
      // start is used.
      xs.push_back(firstX);
      ys.push_back(firstY);
    }
    const COLORREF colour = DxfColourRef(Colour(e));
    m_chart.AddSegment(new Segments(static_cast<int>(xs.size()), xs.data(), ys.data(), colour, 0, width * 1000));
  }

  CDXFChartData& m_data;
  ChartPlots& m_chart;
  _FILTER_ENTITY m_filter;
  bool m_inPolyline = false, m_havePrevious = false, m_closed = false;
  double m_polylineWidth = 0;
  CEntityData m_previous, m_first;
};

}  // namespace

bool CDXFChartData::Export(ChartPlots& chart, DxfProgressCallback progress, void* user) {
  // The origin is negated so that adding the shift subtracts it: with an origin of 500, x = 520 is
  // charted at 20. This must be set before the first Entity call, since the handlers read ucsShift
  // from the data.
  ucsShift.x = -GetSysVar("$UCSORG", 10).AsDouble(0);
  ucsShift.y = -GetSysVar("$UCSORG", 20).AsDouble(0);
  ucsShift.z = -GetSysVar("$UCSORG", 30).AsDouble(0);
  ucsShift.scale = 1.0;
  CChartExporter exporter(*this, chart);
  const auto& entities = Entities();
  // Kept at 1 or more, so a list of under 100 entities does not cause a division by zero in step.
  const int64_t divisor = static_cast<int64_t>(entities.size()) / 100 == 0 ? 1 : static_cast<int64_t>(entities.size()) / 100;
  int64_t steps = 0;
  auto step = [&] {
    ++steps;
    if (progress) progress("Export Data", static_cast<int>(steps / divisor), nullptr, user);
  };
  const sOrigin unit{1, 1, 1};
  for (const CEntityData& e : entities) {
    // Entities that belong to a block are passed over here and drawn through an INSERT, once for
    // each insertion.
    if (e.block != -1) continue;
    if (e.kind != DXFE_INSERT) {
      exporter.Entity(e, sOrigin{}, unit);
      step();
      continue;
    }
    int f = 0, c = 0;
    if (!GetEntityVarDataLoc(e, "AcDbBlockReference", f, c)) continue;
    const sOrigin at{GetValFromVarDataArray(f, c, 10).AsDouble(0), GetValFromVarDataArray(f, c, 20).AsDouble(0),
                     GetValFromVarDataArray(f, c, 30).AsDouble(0)};
    // Missing scale groups count as 1, so a plain insertion keeps its size.
    const sOrigin scale{GetValFromVarDataArray(f, c, 41).AsDouble(1.0), GetValFromVarDataArray(f, c, 42).AsDouble(1.0),
                        GetValFromVarDataArray(f, c, 43).AsDouble(1.0)};
    const int blockIndex = FindBlockIndex(GetValFromVarDataArray(f, c, 2));
    if (blockIndex < 0) continue;
    const sDxfBlock& block = Blocks()[static_cast<std::size_t>(blockIndex)];
    if (block.paperSpace != 0) {
      step();
      continue;
    }
    const sOrigin origin{block.x.AsDouble(0) + at.x, block.y.AsDouble(0) + at.y, block.z.AsDouble(0) + at.z};
    const int64_t first = block.firstEntity, count = block.entityCount;
    // The extra conditions guard the index: a negative first entity ends the loop at once, and a
    // range running past the list is cut at its end.
    for (int64_t i = first; i < first + count && i >= 0 && static_cast<std::size_t>(i) < entities.size(); ++i) {
      exporter.Entity(entities[static_cast<std::size_t>(i)], origin, scale);
      step();
    }
  }
  return true;
}
