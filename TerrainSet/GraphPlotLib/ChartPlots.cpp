// ChartPlots: lists, bounds, placement, the archive body and the choice of reader.
#include "ChartPlots.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "GraphPlotLib.h"
#include "UserInterface.h"

using Vyk::Mfc::CArchiveException;
using Vyk::Mfc::CArchiveReader;
using Vyk::Mfc::CArchiveWriter;

namespace {

// The cast to unsigned char is needed because std::tolower accepts only EOF or values that fit an
// unsigned char, and a plain char above 127 may be negative.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The extension with its leading point ("" when the name has none).
std::string Extension(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  // A point before the last slash belongs to a directory, so "/maps.v2/plan" gives "" and not
  // ".v2/plan".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return path.substr(dot);
}

}  // namespace

ChartPlots::ChartPlots() { InitInfoStruct(); }

// InitInfoStruct sets the scaling back to 1.0, so the factor has to be set after it, and before
// the read because the plant and coastline readers divide by it. The result of the read is dropped
// here; the overloads with an ok pointer report it.
ChartPlots::ChartPlots(double scaling, const char* file, DxfProgressCallback callback, void* user) {
  InitInfoStruct();
  SetExtraConvertGeogScaling(scaling);
  ReadChartData(file, callback, user);
}

ChartPlots::ChartPlots(double scaling, const ProjectionX& projection, const char* file, DxfProgressCallback callback,
                       void* user) {
  InitInfoStruct();
  SetExtraConvertGeogScaling(scaling);
  // Set before the read, because the plant and coastline readers turn positions into grid
  // coordinates with it as they go.
  m_projection = projection;
  ReadChartData(file, callback, user);
}

ChartPlots::ChartPlots(double scaling, const ProjectionX& projection, const char* file, bool* ok,
                       DxfProgressCallback callback, void* user) {
  InitInfoStruct();
  SetExtraConvertGeogScaling(scaling);
  m_projection = projection;
  const bool result = ReadChartData(file, callback, user);
  if (ok) *ok = result;
}

ChartPlots::ChartPlots(double scaling, const ProjectionX& projection, const DatumSurface& datum, std::string database,
                       const char* file, bool* ok, DxfProgressCallback callback, void* user) {
  InitInfoStruct();
  SetExtraConvertGeogScaling(scaling);
  m_projection = projection;
  // The plant reader starts from this datum and looks up the names on its DT and PRJ lines in the
  // database; with an empty database name those lines change nothing.
  m_datum = datum;
  m_database = std::move(database);
  const bool result = ReadChartData(file, callback, user);
  if (ok) *ok = result;
}

ChartPlots::~ChartPlots() { CleanUp(); }

void ChartPlots::CleanUp() {
  m_segments.clear();
  m_polygons.clear();
  m_points.clear();
  m_texts.clear();
  m_arcs.clear();
  m_circles.clear();
  InitInfoStruct();
}

// As in the five methods below, a new shared_ptr adopts the raw pointer. It must therefore come
// from new and be handed over once: a second call with the same pointer would make a second owner
// and delete the element twice.
void ChartPlots::AddSegment(Segments* element) { m_segments.emplace_back(element); }
void ChartPlots::AddPolygon(Polygons* element) { m_polygons.emplace_back(element); }
void ChartPlots::AddPoint(Points* element) { m_points.emplace_back(element); }
void ChartPlots::AddCircle(Circles* element) { m_circles.emplace_back(element); }
void ChartPlots::AddArc(Arcs* element) { m_arcs.emplace_back(element); }
void ChartPlots::AddText(Texts* element) { m_texts.emplace_back(element); }

// The bounds start inside out, minimum above maximum, so that the first point replaces both. While
// they stay that way, no point has been added.
void ChartPlots::InitInfoStruct() {
  m_info.minX = 100000000;
  m_info.maxX = -100000000;
  m_info.minY = 100000000;
  m_info.maxY = -100000000;
  m_info.dMinX = 1.0e10;
  m_info.dMaxX = -1.0e10;
  m_info.dMinY = 1.0e10;
  m_info.dMaxY = -1.0e10;
  m_geogScaling = 1.0;
}

void ChartPlots::AddToInfo(double x, double y) {
  // Maximum and minimum are tested apart, without an else, because the first point has to set
  // both: x = 5 makes dMaxX and dMinX 5, and the centre 5.
  if (x > m_info.dMaxX) m_info.dMaxX = x;
  if (!(x >= m_info.dMinX)) m_info.dMinX = x;
  if (y > m_info.dMaxY) m_info.dMaxY = y;
  if (!(y >= m_info.dMinY)) m_info.dMinY = y;
  m_info.dCentreX = (m_info.dMaxX + m_info.dMinX) / 2;
  m_info.dCentreY = (m_info.dMaxY + m_info.dMinY) / 2;
}

void ChartPlots::AddToInfo(int x, int y) {
  if (x > m_info.maxX) m_info.maxX = x;
  if (!(x >= m_info.minX)) m_info.minX = x;
  if (y > m_info.maxY) m_info.maxY = y;
  if (!(y >= m_info.minY)) m_info.minY = y;
  // The sum is formed in 64 bits since two large coordinates can exceed an int; the half always
  // fits again.
  m_info.centreX = static_cast<int>((static_cast<int64_t>(m_info.maxX) + m_info.minX) / 2);
  m_info.centreY = static_cast<int>((static_cast<int64_t>(m_info.maxY) + m_info.minY) / 2);
}

// The readers divide by this factor, so one within 0.001 of zero is replaced by 1.0, which leaves
// coordinates unscaled. A negative factor such as -2 is kept.
void ChartPlots::SetExtraConvertGeogScaling(double factor) { m_geogScaling = std::fabs(factor) <= 0.001 ? 1.0 : factor; }

double ChartPlots::SetNewScale(Vyk::Canvas::SIZE, const Gridpt& origin, long scale, double rotation, long offsetX,
                               long offsetY) {
  // Takes off or adds one full turn, so 270 becomes -90. That suffices for input from -540 to 540;
  // the wrapped value is what the caller gets back.
  if (rotation > 180) rotation -= 360;
  if (rotation < -180) rotation += 360;
  const double angle = rotation * 3.1415926535898 / 180;
  const double c = std::cos(angle), s = std::sin(angle);
  if (scale == 0) scale = 1;  // a zero scale would divide by zero in every element
  for (auto& e : m_polygons) e->Update(origin, scale, c, s, offsetX, offsetY);
  for (auto& e : m_segments) e->Update(origin, scale, c, s, offsetX, offsetY);
  for (auto& e : m_points) e->Update(origin, scale, c, s, offsetX, offsetY);
  // Texts and arcs get the angle in degrees besides its cosine and sine, unlike the other kinds.
  for (auto& e : m_texts) e->Update(origin, scale, rotation, c, s, offsetX, offsetY);
  for (auto& e : m_circles) e->Update(origin, scale, c, s, offsetX, offsetY);
  for (auto& e : m_arcs) e->Update(origin, scale, rotation, c, s, offsetX, offsetY);
  return rotation;
}

bool ChartPlots::ReadChartData(const char* file, DxfProgressCallback callback, void* user) {
  if (!file) return false;
  return ReadFile(file, callback, user);
}

bool ChartPlots::ReadFile(const char* file, DxfProgressCallback callback, void* user) {
  const std::string path(file);
  {
    // This open is only a test. The DTA, plant and coastline readers return nothing, so a missing
    // file has to be turned away here for the caller to get false. The fstat is needed as well,
    // because a directory can also be opened read-only.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    if (!regular) return false;
  }
  const std::string ext = Lower(Extension(path));
  if (ext == ".dxf") return ReadDXFChartData(path.c_str(), callback, user) != 0;
  if (ext == ".dta") {
    ReadDTAChartData(file);
    return true;
  }
  if (ext == ".dch") return ReadDCHChartData(file);
  if (ext == ".dat") {
    ReadPlantChartData(file);
    return true;
  }
  if (ext == ".coast") {
    ReadCoastlineChartData(file);
    return true;
  }
  if (ext == ".grf") return ReadPDSChartData(file) != 0;
  return false;
}

// The data goes to the DXF store and not straight to the element lists; RefreshChartPlots exports
// the store into this container.
int ChartPlots::ReadDXFChartData(const char* file, DxfProgressCallback callback, void* user) {
  return m_dxf.ReadData(file, callback, user);
}

const Vyk::Mfc::sClassInfo& ChartPlots::ClassInfo() {
  static const Vyk::Mfc::sClassInfo info{"ChartPlots", 102, false, [] { return std::make_shared<ChartPlots>(); }};
  return info;
}

const Vyk::Mfc::CClassRegistry& ChartPlots::Registry() {
  // Built once, on first use, and kept on the heap for the life of the process, so no static
  // destructor can remove it while a reader still refers to it.
  static const Vyk::Mfc::CClassRegistry* registry = [] {
    auto* r = new Vyk::Mfc::CClassRegistry;
    RegisterChartElementClasses(*r);
    return r;
  }();
  return *registry;
}

// Deserialize reads these fields back by position, so both must change together, and a changed
// layout needs a new kVersion. The integer bounds, scaling, projection, datum and database are not
// stored.
void ChartPlots::Serialize(CArchiveWriter& ar) const {
  ar.WriteInt16(kVersion);
  ar.WriteDouble(m_info.dMinX);
  ar.WriteDouble(m_info.dMaxX);
  ar.WriteDouble(m_info.dMinY);
  ar.WriteDouble(m_info.dMaxY);
  ar.WriteDouble(m_info.dCentreX);
  ar.WriteDouble(m_info.dCentreY);
  // The order of the counts is also the order of the element blocks below: segments, polygons,
  // points, texts, arcs, circles.
  for (std::size_t n : {m_segments.size(), m_polygons.size(), m_points.size(), m_texts.size(), m_arcs.size(),
                        m_circles.size()})
    ar.WriteInt32(static_cast<int32_t>(n));
  for (const auto& e : m_segments) ar.WriteObject(e.get());
  for (const auto& e : m_polygons) ar.WriteObject(e.get());
  for (const auto& e : m_points) ar.WriteObject(e.get());
  for (const auto& e : m_texts) ar.WriteObject(e.get());
  for (const auto& e : m_arcs) ar.WriteObject(e.get());
  for (const auto& e : m_circles) ar.WriteObject(e.get());
}

namespace {

// Reads `count` objects of class T into `list`. A null object, or one the archive has handed
// out before (a back-reference would put one element in the lists twice), is damage.
template <class T>
void ReadElements(CArchiveReader& ar, int32_t count, std::vector<std::shared_ptr<T>>& list,
                  std::unordered_set<const void*>& seen) {
  // Nothing is reserved from count, so a damaged count cannot force a huge allocation; the loop
  // stops when the bytes run out. Elements pushed before a failure stay in the list.
  for (int32_t i = 0; i < count; ++i) {
    // Taken before the object is read, so that an error names the offset where the object starts.
    const std::size_t at = ar.Position();
    // Every object takes at least its two tag bytes.
    if (ar.Remaining() < 2) ar.Fail(CArchiveException::endOfFile, at, "the archive ends before its last element");
    std::shared_ptr<T> element = ar.ReadObjectAs<T>();
    if (!element) ar.Fail(CArchiveException::badIndex, at, "a null element in the chart archive");
    if (!seen.insert(element.get()).second)
      ar.Fail(CArchiveException::badIndex, at, "an element stored twice in the chart archive");
    list.push_back(std::move(element));
  }
}

}  // namespace

void ChartPlots::Deserialize(CArchiveReader& ar, uint32_t) {
  const int16_t version = ar.ReadInt16();
  m_info.dMinX = ar.ReadDouble();
  m_info.dMaxX = ar.ReadDouble();
  m_info.dMinY = ar.ReadDouble();
  m_info.dMaxY = ar.ReadDouble();
  m_info.dCentreX = ar.ReadDouble();
  m_info.dCentreY = ar.ReadDouble();
  int32_t counts[6] = {};
  // Version 100 stored its counts in 16 bits, the later two in 32. Reading the wrong width would
  // shift the start of the first element.
  if (version == 100) {
    for (int32_t& n : counts) n = ar.ReadInt16();
  } else if (version == 101 || version == 102) {
    for (int32_t& n : counts) n = ar.ReadInt32();
  } else {
    char text[160];
    std::snprintf(text, sizeof text, "Unsupported fileversion(%d).\nWe can only read files from version '100' to '%d'.",
                  static_cast<int>(version), static_cast<int>(kVersion));
    Vyk::Ui::Message(text, "Melvo", Vyk::Ui::MessageKind::Warning, Vyk::Ui::Buttons::Ok);
    return;
  }
  for (int32_t n : counts)
    if (n < 0) ar.Fail(CArchiveException::generic, ar.Position(), "negative element count " + std::to_string(n));
  // One set serves all six lists, so a repeat is found across lists too. It starts with the
  // elements the chart already holds because loading appends to the lists.
  std::unordered_set<const void*> seen;
  for (const auto& e : m_segments) seen.insert(e.get());
  for (const auto& e : m_polygons) seen.insert(e.get());
  for (const auto& e : m_points) seen.insert(e.get());
  for (const auto& e : m_texts) seen.insert(e.get());
  for (const auto& e : m_arcs) seen.insert(e.get());
  for (const auto& e : m_circles) seen.insert(e.get());
  ReadElements(ar, counts[0], m_segments, seen);
  ReadElements(ar, counts[1], m_polygons, seen);
  ReadElements(ar, counts[2], m_points, seen);
  ReadElements(ar, counts[3], m_texts, seen);
  ReadElements(ar, counts[4], m_arcs, seen);
  ReadElements(ar, counts[5], m_circles, seen);
}

bool ChartPlots::ReadDCHChartData(const char* file) {
  // Shared lock: no writer may change the file while it is read (share deny write).
  const int fd = ::open(file, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock lock {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  // F_SETLK does not wait: if another process holds a write lock the call fails at once and the
  // user is told. The lock goes when the descriptor is closed.
  if (::fcntl(fd, F_SETLK, &lock) != 0) {
    ::close(fd);
    Vyk::Ui::Message(std::string(file) + ": the chart archive is being written by another program", "Melvo",
                     Vyk::Ui::MessageKind::Error, Vyk::Ui::Buttons::Ok);
    return false;
  }
  std::vector<uint8_t> bytes;
  struct stat st {};
  bool readOk = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (readOk) {
    bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    // One read may deliver less than asked for, so the loop goes on until the buffer is full. An
    // interrupted call is repeated; end of file or another error ends it, and the buffer is then
    // cut to the bytes that arrived.
    while (done < bytes.size()) {
      const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
  }
  ::close(fd);
  if (!readOk) return false;
  try {
    // Parsing starts after the file is closed and works on the copy in memory. The file name goes
    // along for the reader's messages.
    CArchiveReader ar(bytes, Registry(), file);
    Deserialize(ar, ClassInfo().schema);
  } catch (const CArchiveException& e) {
    Vyk::Ui::Message(std::string("The chart archive is damaged:\n") + e.what(), "Melvo", Vyk::Ui::MessageKind::Error,
                     Vyk::Ui::Buttons::Ok);
    return false;
  }
  return true;
}

void ChartPlots::RefreshChartPlots(DxfProgressCallback, void*) { m_dxf.Export(*this, nullptr, nullptr); }
