// The binary chart reader: record layouts, figures and the element each record makes.
#include "GrfChartFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "RecordLayout.h"
#include "UserInterface.h"

namespace {

// Shared by all readers in the process and not reset by Read. Convert sets it from vertices with
// penFlag 0, and Flush reads it to choose the element.
std::atomic<bool> g_figureIsPolygon{true};

using Vyk::Record::ArrayField;
using Vyk::Record::Field;
using Vyk::Record::Layout;

constexpr auto kHeaderLayout = Layout<sGrfHeader>(32, Field(&sGrfHeader::records, 0), Field(&sGrfHeader::kept, 6),
                                                  ArrayField(&sGrfHeader::values, 8));
// Vertices (types 1 and 5).
constexpr auto kVertexLayout = Layout<sGrfRecord>(32, Field(&sGrfRecord::type, 0), Field(&sGrfRecord::colour, 1),
                                                  Field(&sGrfRecord::penFlag, 4), Field(&sGrfRecord::x, 16),
                                                  Field(&sGrfRecord::y, 24));
constexpr auto kArcLayout = Layout<sGrfRecord>(32, Field(&sGrfRecord::type, 0), Field(&sGrfRecord::colour, 1),
                                               Field(&sGrfRecord::radius, 4), Field(&sGrfRecord::bearing1, 8),
                                               Field(&sGrfRecord::bearing2, 12), Field(&sGrfRecord::x, 16),
                                               Field(&sGrfRecord::y, 24));
constexpr auto kTextHeadLayout = Layout<sGrfRecord>(32, Field(&sGrfRecord::type, 0), Field(&sGrfRecord::colour, 1),
                                                    Field(&sGrfRecord::textLength, 4), Field(&sGrfRecord::symbol, 6),
                                                    Field(&sGrfRecord::angle, 12), Field(&sGrfRecord::x, 16),
                                                    Field(&sGrfRecord::y, 24));
constexpr auto kTextBodyLayout = Layout<sGrfRecord>(32, Field(&sGrfRecord::type, 0), ArrayField(&sGrfRecord::text, 1));
constexpr auto kRectangleLayout = Layout<sGrfRecord>(32, Field(&sGrfRecord::type, 0), Field(&sGrfRecord::colour, 1),
                                                     Field(&sGrfRecord::width, 4), Field(&sGrfRecord::length, 8),
                                                     Field(&sGrfRecord::bearing, 12), Field(&sGrfRecord::x, 16),
                                                     Field(&sGrfRecord::y, 24));
constexpr auto kTypeLayout = Layout<sGrfRecord>(32, Field(&sGrfRecord::type, 0));
static_assert(kHeaderLayout.Fits() && kVertexLayout.Fits() && kArcLayout.Fits() && kTextHeadLayout.Fits() &&
              kTextBodyLayout.Fits() && kRectangleLayout.Fits());

}  // namespace

bool GrfFigureIsPolygon() { return g_figureIsPolygon.load(); }
void SetGrfFigureIsPolygon(bool polygon) { g_figureIsPolygon.store(polygon); }

// COLORREF keeps red in the low byte, so entry 1 (0x0000FF) is red and entry 3 (0xFF0000) is blue.
const COLORREF CGrfChartFile::kColours[8] = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000,
                                             0xFFFF00, 0x00FFFF, 0xFF00FF, 0x000000};

void sGrfHeader::Read(const uint8_t* bytes) { kHeaderLayout.Read(bytes, *this); }
void sGrfHeader::Write(uint8_t* bytes) const { kHeaderLayout.Write(bytes, *this); }

void sGrfRecord::Read(const uint8_t* bytes) {
  *this = sGrfRecord{};
  // The type byte is read first because it decides how the other bytes are laid out. Members
  // outside the chosen layout keep the defaults set above, and an unknown type keeps nothing but
  // its number.
  kTypeLayout.Read(bytes, *this);
  switch (type) {
    case 1:
    case 5: kVertexLayout.Read(bytes, *this); break;
    case 2: kArcLayout.Read(bytes, *this); break;
    case 3: kTextHeadLayout.Read(bytes, *this); break;
    case 4: kTextBodyLayout.Read(bytes, *this); break;
    case 6: kRectangleLayout.Read(bytes, *this); break;
    default: break;
  }
}

void sGrfRecord::Write(uint8_t* bytes) const {
  // The layouts leave gaps, such as bytes 2 and 3; clearing first gives those bytes a defined
  // value in the output.
  std::fill(bytes, bytes + kSize, uint8_t{0});
  switch (type) {
    case 1:
    case 5: kVertexLayout.Write(bytes, *this); break;
    case 2: kArcLayout.Write(bytes, *this); break;
    case 3: kTextHeadLayout.Write(bytes, *this); break;
    case 4: kTextBodyLayout.Write(bytes, *this); break;
    case 6: kRectangleLayout.Write(bytes, *this); break;
    default: kTypeLayout.Write(bytes, *this); break;
  }
}

bool CGrfChartFile::Read(const char* path, ChartPlots& plots) {
  m_path = path;
  m_error.clear();
  struct stat st {};
  if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode)) {
    m_error = m_path + ": the chart file does not exist";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    m_error = m_path + ": the chart file cannot be opened";
    return false;
  }
  if (!Prepare()) return false;
  uint8_t bytes[32];
  if (!in.read(reinterpret_cast<char*>(bytes), 32)) {
    m_error = m_path + ": offset 0: the header record is shorter than 32 bytes";
    return false;
  }
  m_header.Read(bytes);
  // The count includes the header itself, so 1 is a valid file without data records.
  if (m_header.records < 1) {
    m_error = m_path + ": offset 0: the header gives " + std::to_string(m_header.records) + " records";
    return false;
  }
  // The list grows with the records actually read: a header cannot make it allocate more.
  const uint64_t dataRecords = static_cast<uint64_t>(m_header.records) - 1;
  m_records.clear();
  m_records.reserve(static_cast<std::size_t>(std::min<uint64_t>(dataRecords, static_cast<uint64_t>(st.st_size) / 32)));
  // Sized for the largest figure up front, since Convert writes by index and does not grow the
  // arrays.
  m_x.assign(kMaxFigure, 0);
  m_y.assign(kMaxFigure, 0);
  m_count = 0;
  for (uint64_t i = 0; i < dataRecords; ++i) {
    if (!in.read(reinterpret_cast<char*>(bytes), 32)) {
      m_error = m_path + ": offset " + std::to_string(32 + i * 32) + ": data record " + std::to_string(i + 1) +
                " of " + std::to_string(dataRecords) + " is cut short";
      m_records.clear();
      m_x.clear();
      m_y.clear();
      return false;
    }
    sGrfRecord record;
    record.Read(bytes);
    const sGrfRecord* previous = m_records.empty() ? nullptr : &m_records.back();
    sGrfRecord prevCopy;
    if (previous) prevCopy = *previous;
    Convert(record, previous ? &prevCopy : nullptr, plots);
    // Stored only after Convert, so that back() at the top of the next pass is the record before
    // the current one.
    m_records.push_back(record);
  }
  if (!m_records.empty()) {
    // A figure is normally drawn when a later record ends it, so one still open at the end of the
    // file needs an artificial record. Type 7 matches no case in Convert and falls through to the
    // final Flush.
    sGrfRecord end;
    end.type = 7;
    const sGrfRecord last = m_records.back();
    Convert(end, &last, plots);
  }
  m_x.clear();
  m_y.clear();
  return true;
}

// Draws the m_count points gathered so far in the colour of the previous record, which is the
// figure's last vertex, since any other record leaves m_count at 0. The given record's position is
// then put in slot 0, but m_count stays 0; a caller that wants that point in the next figure must
// raise the count.
void CGrfChartFile::Flush(const sGrfRecord& record, const sGrfRecord* previous, ChartPlots& plots) {
  const COLORREF colour = Colour(previous ? previous->colour : 0);
  if (!GrfFigureIsPolygon())
    plots.AddSegment(new Segments(m_count, m_x.data(), m_y.data(), colour, 0, 0));
  else
    plots.AddPolygon(new Polygons(m_count, m_x.data(), m_y.data(), colour, colour, 0));
  m_count = 0;
  m_x[0] = record.x;
  m_y[0] = record.y;
}

void CGrfChartFile::Convert(const sGrfRecord& r, const sGrfRecord* previous, ChartPlots& plots) {
  const COLORREF colour = Colour(r.colour);
  if (r.type == 1 || r.type == 5) {
    plots.AddToInfo(r.x, r.y);
    // A figure that fills its arrays is flushed and goes on from its last point.
    if (m_count >= kMaxFigure) {
      // The full figure is drawn and its last point becomes slot 0 of the next, so the two pieces
      // meet. Flush takes the starting position from its record, hence the altered copy; the count
      // of 1 then sends the current vertex to slot 1.
      const double lx = m_x[m_count - 1], ly = m_y[m_count - 1];
      sGrfRecord carry = r;
      carry.x = lx;
      carry.y = ly;
      Flush(carry, previous, plots);
      m_count = 1;
    }
    // Written one past the counted points, so a Flush below does not draw it. With m_count at 3
    // and penFlag 1, the vertex goes to slot 3, slots 0 to 2 are drawn, and Flush copies the
    // vertex to slot 0, leaving m_count at 1 after the increment.
    m_x[m_count] = r.x;
    m_y[m_count] = r.y;
    // A vertex with penFlag 1 leaves the kind alone, so the figure it ends is still drawn as the
    // kind last set.
    if (r.penFlag == 0) SetGrfFigureIsPolygon(r.type == 5);
    if (previous && m_count > 0 && r.penFlag == 1) {
      // The figure before this vertex ends; this vertex starts the next one.
      Flush(r, previous, plots);
    }
    ++m_count;
    return;
  }
  switch (r.type) {
    case 2: {
      const double x = r.x, y = r.y, radius = r.radius;
      // The extents take in the full circle, even when the arc covers only part of it.
      plots.AddToInfo(x - radius, y);
      plots.AddToInfo(x, y + radius);
      plots.AddToInfo(x + radius, y);
      plots.AddToInfo(x, y - radius);
      // Subtracting from 90 turns an angle clockwise from the y axis into one anticlockwise from
      // the x axis. That reverses the direction, so the bearings swap places: bearings 0 and 90
      // give a start of 0 and an end of 90.
      plots.AddArc(new Arcs(x, y, radius, 90.0 - r.bearing2, 90.0 - r.bearing1, colour));
      break;
    }
    // A text head draws nothing by itself; the body that follows reads position, length and colour
    // from it as the previous record.
    case 3: break;
    case 4: {
      sGrfRecord head = previous ? *previous : sGrfRecord{};
      // The clamp keeps the copied length inside the 30-byte text array, whatever the head says; a
      // negative length gives an empty string.
      const int length = std::clamp<int>(head.textLength, 0, 29);
      std::string text(reinterpret_cast<const char*>(r.text.data()), static_cast<std::size_t>(length));
      plots.AddToInfo(head.x, head.y);
      const COLORREF textColour = Colour(head.colour);
      if (head.symbol == 0) {
        plots.AddText(new Texts(text, head.x, head.y, textColour, head.angle));
      } else {
        const std::size_t end = text.find_last_not_of(' ');
        const std::string label = end == std::string::npos ? std::string() : text.substr(0, end + 1);
        plots.AddPoint(new Points(head.symbol, head.x, head.y, textColour, label, textColour, head.angle, 1.0));
      }
      break;
    }
    case 6: {
      const double t = r.bearing * 3.1415926535898 / 180, s = std::sin(t), c = std::cos(t);
      const double a = r.length / 2.0, b = r.width / 2.0, x = r.x, y = r.y;
      // Half the length runs along the bearing and half the width across it, with the first corner
      // repeated to close the outline. Bearing 0, length 4 and width 2 around (0, 0) give (1, 2),
      // (1, -2), (-1, -2), (-1, 2), (1, 2).
      const double xs[5] = {x + a * s + b * c, x - a * s + b * c, x - a * s - b * c, x + a * s - b * c, x + a * s + b * c};
      const double ys[5] = {y + a * c - b * s, y - a * c - b * s, y - a * c + b * s, y + a * c + b * s, y + a * c - b * s};
      for (int i = 0; i < 5; ++i) plots.AddToInfo(xs[i], ys[i]);
      plots.AddSegment(new Segments(5, xs, ys, colour, 0, 0));
      break;
    }
    default: break;
  }
  // Any record that is not a vertex ends the open figure, which is therefore added after the
  // record's own element.
  if (previous && m_count > 0) Flush(r, previous, plots);
}

// Returns 1 or 0, and reports a failure to the user in a message box before returning.
int ChartPlots::ReadPDSChartData(const char* file) {
  CGrfChartFile reader;
  const bool ok = reader.Read(file, *this);
  if (!ok && !reader.Error().empty())
    Vyk::Ui::Message(reader.Error(), "Melvo", Vyk::Ui::MessageKind::Error, Vyk::Ui::Buttons::Ok);
  return ok ? 1 : 0;
}
