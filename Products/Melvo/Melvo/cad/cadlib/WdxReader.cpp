/*
 * Decodes a binary exchange drawing from memory, front to back, into layers of lines and text
 * points. Read takes the line style table and the layer table first, because the records after
 * them refer to both by position. Each record is consumed in full even when it yields nothing,
 * since the next one starts where it ends. Positions pass through ToDegrees, and circles and arcs
 * become polylines through ArcPoints. The format version is state: a version record changes how
 * the records after it are laid out.
 */
#include "WdxReader.h"

#include "ArcStep.h"

#include <cmath>
#include <filesystem>

#include <sys/stat.h>

#include "GreatCircle.h"
#include "LittleEndian.h"
#include "PlaneGeometry.h"
#include "RecordLayout.h"
#include "ReplaceFile.h"
#include "VYKTime.h"

namespace Vyk::CadLib {

using namespace Vyk::Cad;

namespace {

constexpr double kRadiansToDegrees = 57.29577951308232;
constexpr std::size_t kHeaderSize = 32;

// The values are the type codes on disk. They are contiguous, which lets Read test for a known
// type with one range check.
enum WdxRecord : int32_t { WdxPolyline = 2, WdxCircle = 3, WdxArc = 4, WdxText = 5, WdxVersion = 6 };

struct SPosition {  // radians on disk
  double longitude = 0.0;
  double latitude = 0.0;
};
constexpr auto kPositionLayout = Vyk::Record::Layout<SPosition>(
    16, Vyk::Record::Field(&SPosition::longitude, 0), Vyk::Record::Field(&SPosition::latitude, 8));
static_assert(kPositionLayout.Covers());

struct SHeaderFields {
  int32_t layer = 0, colour = 0, lineStyle = 0;
};
constexpr auto kRecordHeaderLayout = Vyk::Record::Layout<SHeaderFields>(
    12, Vyk::Record::Field(&SHeaderFields::layer, 0), Vyk::Record::Field(&SHeaderFields::colour, 4),
    Vyk::Record::Field(&SHeaderFields::lineStyle, 8));
static_assert(kRecordHeaderLayout.Covers());

// A position in degrees; false when its longitude lies outside [-180, 180] (not a position).
bool ToDegrees(const SPosition& p, Point& out) {
  // The test is phrased so that a longitude that is not a number fails too. For example 3.2
  // radians is about 183.3 degrees and is refused. The latitude is checked for being finite, not
  // for its range, and out stays untouched on failure.
  const double x = p.longitude * kRadiansToDegrees;
  if (!(x >= -180.0 && x <= 180.0) || !std::isfinite(p.latitude)) return false;
  out = {x, p.latitude * kRadiansToDegrees};
  return true;
}

// Points hold longitude in x and latitude in y, while the great circle functions take latitude
// first, hence the swapped order.
double DistanceMinutes(const Point& a, const Point& b) {
  double distance = 0, course = 0;
  Vyk::GreatCircleInverse(a.y, a.x, b.y, b.x, distance, course);
  return distance;
}

// The points of a circle or arc (angles in degrees) around centre at radius r arc minutes.
std::vector<Point> ArcPoints(const Point& centre, double r, double start, double end) {
  // Brings the sweep into (0, 360]. From 300 to 30 the remainder is -270, which becomes 90. A full
  // circle from 0 to 360 leaves 0, which the last test turns back into 360.
  double sweep = std::fmod(end - start, 360.0);
  if (sweep < 0) sweep += 360.0;
  // Adding 360 to a tiny negative remainder can round to exactly 360; it is folded to 0 here and
  // then counts as a full circle.
  if (sweep >= 360.0) sweep -= 360.0;
  if (sweep < 0.0001) sweep = 360.0;
  const double step = ArcStepDegrees(sweep, r);
  const auto n = static_cast<int>(sweep / step);
  // The longitude is mirrored about the centre's meridian, so angles run counterclockwise from
  // north. With the centre at 10, a destination at 10.5 becomes 9.5.
  auto at = [&](double angle) {
    double lat = 0, lon = 0, back = 0;
    Vyk::GreatCircleDestination(centre.y, centre.x, NormalizeAngle360(angle), r, lat, lon, back);
    return Point{2.0 * centre.x - lon, lat};
  };
  std::vector<Point> points;
  points.reserve(static_cast<std::size_t>(n) + 2);
  double angle = end;
  // Runs backwards from end to start. A sweep of 95 with a step of 10 gives ten points, the last 5
  // degrees short of start, so start is appended after the loop.
  for (int i = 0; i <= n; ++i) {
    angle = end - i * step;
    points.push_back(at(angle));
  }
  if (angle != start) points.push_back(at(start));
  return points;
}

}  // namespace

// Reduces a style to 0 for solid, 1 for one or two dash entries and 2 for more. A style number
// outside the table counts as solid.
int32_t CWdxReader::LineStyleClass(int32_t style) const {
  if (style < 0 || static_cast<std::size_t>(style) >= m_lineStyles.size()) return 0;
  const int32_t dashes = m_lineStyles[static_cast<std::size_t>(style)].dashes;
  if (dashes == 0) return 0;
  return dashes == 1 || dashes == 2 ? 1 : 2;
}

bool CWdxReader::Read(const std::string& path, CCadFile& target) {
  m_error.clear();
  m_lineStyles.clear();
  m_formatVersion = 0;
  m_header = {};
  std::string bytes;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec) || Vyk::ReadWholeFile(path, bytes, m_error) != FileIoResult::Ok) {
    // A path that is no regular file never reaches ReadWholeFile, so no message exists yet and one
    // is supplied here.
    if (m_error.empty()) m_error = path + ": cannot open the exchange file";
    return false;
  }
  double sourceTime = 0.0;
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0)
    sourceTime = CVYKTime(static_cast<double>(status.st_mtim.tv_sec) + status.st_mtim.tv_nsec * 1e-9).GetSeconds();
  // Progress is counted in bytes and capped, because the listeners take an int.
  SetRange(static_cast<int>(std::min<std::size_t>(bytes.size(), INT32_MAX)));

  CCadFile work;  // the target changes only when the whole file was read
  m_file = &work;
  CCad_IStream in(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  try {
    in.Take(kHeaderSize, "the header");
    in.Int32("the line style table");
    // The 8 is the smallest size of an entry: four bytes of name length and four of dash count.
    m_lineStyles.resize(in.Count(8, "line style count"));
    for (auto& style : m_lineStyles) {
      style.name = in.Text("a line style name");
      const std::size_t dashes = in.Count(4, "dash count");
      style.dashes = static_cast<int32_t>(dashes);
      in.Take(dashes * 4, "a line style");
    }
    in.Int32("the layer table");
    const std::size_t layerCount = in.Count(8, "layer count");
    for (std::size_t i = 0; i < layerCount; ++i) {
      // Records refer to a layer by its place in this table, so the loop index is the key.
      auto& layer = work.Layer(static_cast<int32_t>(i));
      layer.attributes[CadAttrName] = in.Text("a layer name");
      const int32_t colour = in.Int32("a layer");
      layer.attributes[CadAttrColor] = colour;
      layer.attributes[CadAttrSourceColor] = colour;
    }

    auto position = [&](const char* what) {
      SPosition p;
      in.ReadRecord(kPositionLayout, p, what);
      return p;
    };
    while (!in.AtEnd()) {
      SetPosition(static_cast<int>(std::min<std::size_t>(in.Position(), INT32_MAX)));
      const int32_t type = in.Int32("a record type");
      // An unknown type ends the drawing without an error, and what was read so far is kept.
      if (type < WdxPolyline || type > WdxVersion) break;
      if (type == WdxVersion) {
        m_formatVersion = in.Int32("a version record");
        continue;
      }
      SHeaderFields h;
      in.ReadRecord(kRecordHeaderLayout, h, "a record header");
      m_header = {h.layer, h.colour, h.lineStyle};
      // The box is skipped, not used: two positions of 16 bytes, 32 in all.
      if (m_formatVersion > 1) in.Take(2 * kPositionLayout.Size(), "a bounding box");
      const auto layerIt = work.layers.find(h.layer);
      // Null when the record names a layer that the table does not have. Its bytes are still read
      // below, and nothing is added.
      CPrimitiveCollection* layer = layerIt == work.layers.end() ? nullptr : layerIt->second.get();
      auto lineAttributes = [&](CPrimitive& p) {
        // The counter is not reset by Read, so identifiers run on when one reader reads several
        // files.
        p.identifier = ++m_objectCounter;
        p.attributes[CadAttrColor] = h.colour;
        p.attributes[CadAttrSourceColor] = h.colour;
      };
      switch (type) {
        case WdxPolyline: {
          const std::size_t n = in.Count(kPositionLayout.Size(), "point count");
          std::vector<Point> points;
          if (layer) points.reserve(n);
          for (std::size_t i = 0; i < n; ++i) {
            // position() must stay first in the condition: it consumes the 16 bytes even when
            // there is no layer to add to.
            Point p;
            // A position off the globe is no vertex: it is left out.
            if (ToDegrees(position("a polyline"), p) && layer) points.push_back(p);
          }
          if (!layer) break;
          auto line = std::make_unique<CLine>(std::move(points));
          lineAttributes(*line);
          line->attributes[CadAttrLineStyle] = LineStyleClass(h.lineStyle);
          layer->Add(std::move(line));
          break;
        }
        case WdxCircle:
        case WdxArc: {
          const SPosition c = position("a circle"), rim = position("a circle");
          double start = 0.0, end = 360.0;
          if (type == WdxArc) {
            // A stored angle of 270 degrees becomes 0, due north of the centre; a stored 0 becomes
            // -270, which ArcPoints treats as 90 and, mirrored, places to the west.
            start = Vyk::LE::Get<double>(in.Take(8, "an arc")) * kRadiansToDegrees - 270.0;
            end = Vyk::LE::Get<double>(in.Take(8, "an arc")) * kRadiansToDegrees - 270.0;
          }
          Point centre, edge;
          // Angles that are no numbers make no arc.
          if (!layer || !ToDegrees(c, centre) || !ToDegrees(rim, edge) || !std::isfinite(start) ||
              !std::isfinite(end))
            break;
          auto line = std::make_unique<CLine>(ArcPoints(centre, DistanceMinutes(centre, edge), start, end));
          lineAttributes(*line);
          line->attributes[CadAttrLineStyle] = LineStyleClass(h.lineStyle);
          layer->Add(std::move(line));
          break;
        }
        case WdxText: {
          uint8_t extra = 0;
          if (m_formatVersion > 2) extra = *in.Take(1, "a text");
          std::string text = in.Text("a text");
          const SPosition at = position("a text"), height = position("a text");
          const double angle = Vyk::LE::Get<double>(in.Take(8, "a text"));
          const int32_t param = in.Int32("a text");
          int32_t align1 = 0, align2 = 0;
          // The two alignment values are on disk only when the extra byte is above 0, and that
          // byte exists from version 3 on.
          if (extra > 0) {
            align1 = in.Int32("a text");
            align2 = in.Int32("a text");
          }
          Point p, h2;
          if (!layer || !ToDegrees(at, p) || !ToDegrees(height, h2)) break;
          auto point = std::make_unique<CPoint>(p.x, p.y);
          point->identifier = ++m_objectCounter;
          point->attributes[CadAttrText] = std::move(text);
          // The second position serves only to measure the height: half its distance from the
          // anchor, so 3 arc minutes give 1.5.
          point->attributes[CadAttrTextHeight] = static_cast<float>(DistanceMinutes(p, h2) / 2.0);
          // The direction of rotation is reversed: 30 is stored as 330.
          point->attributes[CadAttrAngle] = static_cast<float>(NormalizeAngle360(-angle));
          point->attributes[CadAttrTextParam3] = param;
          point->attributes[CadAttrTextGround] = int32_t{1};
          point->attributes[CadAttrColor] = h.colour;
          point->attributes[CadAttrSourceColor] = h.colour;
          if (extra > 0) {
            point->attributes[CadAttrTextAlign1] = align1;
            point->attributes[CadAttrTextAlign2] = align2;
          }
          layer->Add(std::move(point));
          break;
        }
        default:
          break;
      }
    }
  } catch (const CCadFormatError& e) {
    m_error = path + ": damaged exchange file: " + e.what();
    m_file = nullptr;
    return false;
  }
  m_file = nullptr;
  target.name = path;
  target.sourceTime = sourceTime;
  // Layers are replaced key by key, so a layer of the target whose key the drawing does not use
  // stays in place.
  for (auto& [key, layer] : work.layers) target.layers[key] = std::move(layer);
  target.sourceKind = 1;
  target.sourceCount = 0;
  return true;
}

}  // namespace Vyk::CadLib
