// The plant chart (".DAT"), coastline (".coast") and DTA (".DTA") readers of ChartPlots.
// Lines are read with a length limit (a longer line is read as several), and each is parsed by
// locale-free scanners that act as the C library's scanf conversions.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string_view>

#include "ChartPlots.h"
#include "ChartTextScan.h"
#include "UserInterface.h"

namespace {

// The chunks fgets gives with a buffer of limit + 1 bytes: at most `limit` characters, a chunk
// ending after its line feed. Carriage returns before a line feed are dropped, as text mode does.
class CLineReader {
 public:
  // Reads the whole file at once. A file that cannot be opened leaves the text empty, so the first
  // Next returns false.
  CLineReader(const char* file, std::size_t limit) : m_limit(limit) {
    std::ifstream in(file, std::ios::binary);
    m_text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::string cleaned;
    cleaned.reserve(m_text.size());
    // Only a carriage return directly before a line feed is dropped; a lone one stays in the text.
    for (std::size_t i = 0; i < m_text.size(); ++i)
      if (!(m_text[i] == '\r' && i + 1 < m_text.size() && m_text[i + 1] == '\n')) cleaned.push_back(m_text[i]);
    m_text.swap(cleaned);
  }
  // The view points into m_text and is valid only while the reader lives. With limit 99, a line of
  // 150 characters and its line feed comes as chunks of 99 and 52; a line of exactly 99 leaves its
  // line feed as a chunk of its own.
  bool Next(std::string_view& line) {
    if (m_pos >= m_text.size()) return false;
    std::size_t end = m_pos;
    while (end < m_text.size() && end - m_pos < m_limit) {
      if (m_text[end++] == '\n') break;
    }
    line = std::string_view(m_text).substr(m_pos, end - m_pos);
    m_pos = end;
    return true;
  }

 private:
  std::string m_text;
  std::size_t m_pos = 0;
  std::size_t m_limit;
};

// The points collected for the next element; only the first n entries count. Both arrays have
// their full size of kMaxRun from the start, so readers write by index and must keep n below
// kMaxRun when they store.
struct sRun {
  std::vector<double> x, y;
  int n = 0;
  sRun() : x(ChartPlots::kMaxRun), y(ChartPlots::kMaxRun) {}
};

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

// Red goes in the lowest byte, as COLORREF wants: Rgb(255, 128, 0) is 0x0080FF.
constexpr COLORREF Rgb(int r, int g, int b) { return static_cast<COLORREF>(r | (g << 8) | (b << 16)); }

constexpr COLORREF kPlantColours[16] = {Rgb(0, 0, 0),     Rgb(255, 0, 0),   Rgb(255, 255, 0), Rgb(255, 0, 255),
                                        Rgb(0, 255, 0),   Rgb(0, 255, 255), Rgb(0, 0, 255),   Rgb(128, 128, 128),
                                        Rgb(128, 0, 0),   Rgb(128, 128, 0), Rgb(128, 0, 128), Rgb(0, 128, 0),
                                        Rgb(0, 128, 128), Rgb(0, 0, 128),   Rgb(0, 0, 0),     Rgb(255, 255, 255)};

constexpr COLORREF kDtaColours[16] = {Rgb(0, 0, 0),       Rgb(0, 255, 0),     Rgb(128, 255, 128), Rgb(255, 255, 128),
                                      Rgb(255, 255, 0),   Rgb(128, 64, 0),    Rgb(255, 0, 0),     Rgb(255, 128, 128),
                                      Rgb(255, 0, 255),   Rgb(255, 128, 255), Rgb(128, 255, 255), Rgb(0, 255, 255),
                                      Rgb(128, 128, 255), Rgb(0, 0, 255),     Rgb(0, 0, 128),     Rgb(255, 255, 255)};

// Types 0 to 4 have width 0 and types 5 to 8 width -1.5, so type 6 gives style 2 with width -1.5.
// A type outside 0 to 8 falls back to style 0 and width 0.
void DtaLineType(int type, int& style, double& width) {
  static constexpr int kStyles[9] = {0, 2, 3, 1, 0, 0, 2, 3, 1};
  if (type < 0 || type > 8) {
    style = 0;
    width = 0;
    return;
  }
  style = kStyles[type];
  width = type >= 5 ? -1.5 : 0.0;
}

bool Finite(const Gridpt& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

void ChartPlots::ReadPlantChartData(const char* file) {
  CLineReader lines(file, 99);
  // DT and PRJ lines change these copies only. They describe the positions in the file, while
  // m_datum and m_projection stay the target of the conversion.
  DatumSurface fileDatum = m_datum;
  ProjectionX fileProjection = m_projection;
  int mode = 2, symbol = 1, labelLimit = 72, colourIndex = 0, lineType = 0, penStyle = 0;
  COLORREF penColour = 0;
  std::string label;
  bool headerSeen = false;
  sRun run;
  // Does not reset run.n; each caller decides whether the next run starts empty or from the last
  // point.
  auto flush = [&] { AddSegment(new Segments(run.n, run.x.data(), run.y.data(), penColour, penStyle, 0)); };

  std::string_view line;
  while (lines.Next(line)) {
    // Until a line with a colon has been met, these openings mark a coastline file. That reader
    // opens the file again and starts from its first line, so this one must return at once.
    if (!headerSeen && (StartsWithNoCase(line, "#") || StartsWithNoCase(line, "nan nan") ||
                        StartsWithNoCase(line, "na na"))) {
      ReadCoastlineChartData(file);
      return;
    }
    if (!line.empty() && line[0] == '*') continue;
    if (!line.empty() && line[0] == ':') {
      headerSeen = true;
      const std::string_view key = line.substr(1);
      if (key.starts_with("DT") || key.starts_with("PRJ")) {
        const bool datum = key.starts_with("DT");
        ChartScan scan(key.substr(datum ? 2 : 3));
        std::string word;
        if (!scan.Word(49, word)) word.clear();
        if (!m_database.empty() && !word.empty()) {
          const bool ok = datum ? fileDatum.Read(m_database, word) : fileProjection.Read(m_database, word);
          if (!ok) {
            const std::string text =
                std::string(datum ? "Error Reading Datum information\n Datum: " : "Error Reading Projection information\n Datum: ") +
                word;
            Vyk::Ui::Message(text, "Melvo", Vyk::Ui::MessageKind::Warning, Vyk::Ui::Buttons::Ok);
          }
        }
      } else if (key.starts_with("N")) {
        // Colour and line type codes only set pending values; this line puts them in force. After
        // PNP 3 the index is 2, yellow, but the pen changes at the next N.
        penStyle = lineType;
        if (colourIndex >= 0 && colourIndex <= 15) penColour = kPlantColours[colourIndex];
      } else if (key.starts_with("P") && key.size() >= 3) {
        const std::string_view code = key.substr(1, 2);
        const std::string_view rest = key.substr(3);
        int n = 0;
        const bool hasNumber = ChartScan(rest).Int(n);
        if (code == "DF") {
          // Resets pen, pending values and mode, but leaves the symbol, the label and its length
          // limit as they are.
          colourIndex = 0;
          penColour = 0;
          penStyle = 0;
          lineType = 0;
          mode = 2;
        } else if (code == "NP" && hasNumber) {
          // Pens count from 1 and wrap after 16: 1 and 17 both give index 0. The subtraction is
          // done in 64 bits so the smallest int cannot overflow. Pen 0 gives -1, which the N line
          // ignores, keeping the old colour.
          colourIndex = static_cast<int>((static_cast<int64_t>(n) - 1) % 16);
        } else if (code == "LN" && hasNumber) {
          lineType = n % 6;
        } else if (code == "MO") {
          if (rest.starts_with("1")) mode = 1;
          else if (rest.starts_with("2")) mode = 2;
        } else if (code == "PN" && hasNumber) {
          symbol = n;
        } else if (code == "TK") {
          // The last character is cut because a line normally still carries its line feed here.
          // The label stays in use for all later points until another TK line.
          label = std::string(rest.empty() ? rest : rest.substr(0, rest.size() - 1));
          if (label.size() > static_cast<std::size_t>(labelLimit)) label.resize(labelLimit);
        } else if (code == "NC" && hasNumber) {
          // Values above 80 become 80 and values below 1 become 72. A new limit affects labels
          // read after it, not the current one.
          labelLimit = n > 80 ? 80 : (n < 1 ? 72 : n);
        }
      }
      continue;
    }
    // A data line: geographic degrees, minutes and seconds, or a grid position.
    int code = 0;
    Geogpt position;
    {
      ChartScan scan(line);
      int latD = 0, latM = 0, lonD = 0, lonM = 0;
      float latS = 0, lonS = 0;
      // The seven fields are tried first. In a grid line such as "2 600000.5 5800000.5" the whole
      // number stops at the point, the next one fails on ".5", and the line is scanned afresh as a
      // grid position.
      if (scan.Int(code) && scan.Int(latD) && scan.Int(latM) && scan.Float(latS) && scan.Int(lonD) && scan.Int(lonM) &&
          scan.Float(lonS)) {
        position.SetLatitude(latD, latM, latS);
        position.SetLongitude(lonD, lonM, lonS);
      } else {
        ChartScan grid(line);
        double e = 0, nn = 0;
        if (!(grid.Int(code) && grid.Double(e) && grid.Double(nn))) continue;
        // A position the inverse projection rejects has no place on the chart.
        if (!position.FromGrid(e, nn, fileDatum, fileProjection, 0)) continue;
      }
    }
    if (fileDatum.DatumName() != m_datum.DatumName()) position.ChangeDatum(fileDatum, m_datum);
    Gridpt grid;
    grid.FromGeographic(position, m_datum, m_projection);
    if (!Finite(grid)) continue;
    const double x = grid.x / m_geogScaling, y = grid.y / m_geogScaling;
    // Tested again after the division, since a factor below 1 enlarges the value and can push it
    // out of range.
    if (!std::isfinite(x) || !std::isfinite(y)) continue;
    if (mode == 2) {
      // A full run is written out and its last point becomes the first of the next, so the line
      // shows no gap. With code 3 a new line starts anyway and nothing is carried over; n is then
      // 0, so the test below does not write the run twice.
      if (run.n >= kMaxRun) {
        flush();
        if (code == 3) {
          run.n = 0;
        } else {
          run.x[0] = run.x[run.n - 1];
          run.y[0] = run.y[run.n - 1];
          run.n = 1;
        }
      }
      if (code == 3) {
        // A run of one point has no line to draw and is dropped.
        if (run.n > 1) flush();
        run.n = 0;
      }
      run.x[run.n] = x;
      run.y[run.n] = y;
      ++run.n;
      AddToInfo(x, y);
    } else if (mode == 1) {
      AddToInfo(x, y);
      // Code 2 passes the symbol number negated, any other code as it stands.
      AddPoint(new Points(code == 2 ? -symbol : symbol, x, y, penColour, label, penColour, 0, 1.0));
    }
  }
  if (run.n > 1) flush();
}

void ChartPlots::ReadCoastlineChartData(const char* file) {
  CLineReader lines(file, 99);
  // File positions are taken to be on the default-constructed datum; the chart's own datum and
  // projection are the target.
  const DatumSurface wgs84;
  sRun run;
  auto flush = [&] { AddSegment(new Segments(run.n, run.x.data(), run.y.data(), 0, 0, 0)); };
  std::string_view line;
  while (lines.Next(line)) {
    ChartScan scan(line);
    double lon = 0, lat = 0;
    if (scan.Double(lon) && scan.Double(lat)) {
      // The file gives longitude first, while Geogpt takes latitude first, so the two change
      // places here.
      Geogpt point(lat, lon);
      Gridpt grid;
      GeographicToGrid(wgs84, m_datum, m_projection, point, grid);
      const double x = grid.x / m_geogScaling, y = grid.y / m_geogScaling;
      // A point the projection cannot place is left out; the run goes on.
      if (!std::isfinite(x) || !std::isfinite(y)) continue;
      if (run.n >= kMaxRun) {
        flush();
        run.x[0] = run.x[run.n - 1];
        run.y[0] = run.y[run.n - 1];
        run.n = 1;
      }
      run.x[run.n] = x;
      run.y[run.n] = y;
      ++run.n;
      AddToInfo(x, y);
    } else {
      // A line that does not start with two numbers, such as a blank one or one with "#", ends the
      // run.
      if (run.n >= 1) flush();
      run.n = 0;
    }
  }
  if (run.n > 1) flush();
}

void ChartPlots::ReadDTAChartData(const char* file) {
  CLineReader lines(file, 126);
  sRun run;
  // Starting with previous = 1, pen up, makes the first point begin a new run. The attribute lives
  // outside the loop, so a line that ends after y goes on with the one before.
  int previous = 1, attribute = 1, colourIndex = 0;
  COLORREF previousColour = kDtaColours[0], colour = previousColour;
  int style = 0;
  double width = 0;
  auto penUp = [](int a) { return a == 1 || a > 80; };
  std::string_view line;
  while (lines.Next(line)) {
    ChartScan scan(line);
    int unused = 0, lineType = 0;
    double x = 0, y = 0, z = 0;
    std::string text;
    if (!(scan.Int(unused) && scan.Double(x) && scan.Double(y))) continue;
    if (scan.Double(z) && scan.Int(attribute)) {
      if (!scan.Int(lineType)) lineType = 0;
      else if (!scan.Rest(127, text)) text.clear();
    }
    // A point the chart cannot place is left out.
    if (!std::isfinite(x) || !std::isfinite(y)) continue;
    const int n = run.n;
    if (n < kMaxRun) {
      // The point is stored behind the run but not yet counted: n grows only if the point does not
      // break the run, so a segment written at a break leaves it out.
      run.x[n] = x;
      run.y[n] = y;
    }
    AddToInfo(x, y);
    // The colour index comes from the attribute: 26 and 86 both give 6, red, and 86 also lifts the
    // pen. Attributes up to 20 keep the last index, and an index above 15 becomes 0, black.
    if (attribute > 80) colourIndex = attribute - 80;
    else if (attribute > 20) colourIndex = attribute - 20;
    if (colourIndex > 15) colourIndex = 0;
    colour = kDtaColours[colourIndex];
    DtaLineType(lineType, style, width);
    // A run breaks at its start after a pen-up, at attribute 0, which closes a polygon, at a
    // colour change unless the previous attribute was 2, at a pen-up, and at the marker attributes
    // 3 to 7.
    const bool breaks = (penUp(previous) && n == 0) || (n > 0 && attribute == 0) ||
                        (n > 0 && colour != previousColour && previous != 2) || penUp(attribute) ||
                        (attribute >= 3 && attribute <= 7);
    if (!breaks) {
      if (!text.empty()) AddText(new Texts(text, x, y, colour, 0));
      if (n < kMaxRun) run.n = n + 1;
    } else {
      const bool isolated = penUp(previous) && penUp(attribute) && n == 0;
      const int kept = std::min(n, kMaxRun);
      // Drawn in previousColour, because colour already belongs to the point that ended the run.
      if (n > 1 && attribute != 0) AddSegment(new Segments(kept, run.x.data(), run.y.data(), previousColour, style, width));
      // Attribute 0 makes the current point the last vertex: three collected points give a polygon
      // of four.
      if (n > 1 && attribute == 0) {
        std::vector<double> px(run.x.begin(), run.x.begin() + kept), py(run.y.begin(), run.y.begin() + kept);
        px.push_back(x);
        py.push_back(y);
        AddPolygon(new Polygons(kept + 1, px.data(), py.data(), colour, colour, width));
      }
      if (isolated) {
        AddPoint(new Points(5, x, y, colour, text, colour, 0, 1.0));
        // Cleared because the point already carries the text; otherwise the branch below would add
        // it again as a separate element.
        text.clear();
      }
      if (attribute >= 3 && attribute <= 7) {
        if (attribute == 7) {
          AddPoint(new Points(2, x, y, 0, 0, 1.0));
        } else {
          // Attribute 4 marks in red, 5 in yellow, 3 and 6 in green. The marker is not joined to a
          // line.
          colour = attribute == 4 ? Rgb(255, 0, 0) : attribute == 5 ? Rgb(255, 255, 0) : Rgb(0, 255, 0);
          AddPoint(new Points(1, x, y, colour, text, colour, 0, 1.0));
        }
        run.n = 0;
      } else {
        if (!text.empty()) AddText(new Texts(text, x, y, colour, 0));
        if (attribute == 0) {
          run.n = 0;
        } else if (n > 1 && colour != previousColour && (attribute == 1 || (attribute >= 21 && attribute <= 35))) {
          // At a colour change the new run starts with the last old point, so the line goes on
          // unbroken: after A, B, C the point D gives a run C, D in the new colour. Entry 0 must
          // be filled first, because with two points kept - 1 is 1, the entry overwritten next.
          run.x[0] = run.x[kept - 1];
          run.y[0] = run.y[kept - 1];
          run.x[1] = x;
          run.y[1] = y;
          run.n = 2;
        } else if (!isolated) {
          run.x[0] = x;
          run.y[0] = y;
          run.n = 1;
        } else {
          run.n = 0;
        }
      }
    }
    previousColour = colour;
    previous = attribute;
  }
  // No break follows the last line of the file, so the run still open is written here.
  if (run.n >= 1) AddSegment(new Segments(run.n, run.x.data(), run.y.data(), colour, style, width));
}
