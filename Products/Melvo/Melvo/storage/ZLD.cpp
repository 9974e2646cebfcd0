/*
 * Keeps one terrain model open on a block file: header records, a quadtree of sounding sections
 * and several plain record lists, all working through the same m_file. Opening reads the header
 * first, because its section size fixes the buffer and block sizes, then rebuilds the tree, checks
 * the header against it and loads the lists. A new sounding goes to the root section of its grid
 * cell, which is created on demand; later reads and edits address it by section id and index
 * through Locate. Edits set m_unsaved, and EndImport writes them out. Close runs EndImport for a
 * writable model and then drops everything held in memory, whether or not the save succeeded.
 */
#include "ZLD.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <unordered_set>

#include "FileException.h"
#include "UserInterface.h"
#include "RealRect.h"
#include "ZLDSection.h"
#include "ZLDText.h"

namespace VYK::ZLD2 {

CZLD::CZLD()
    : m_header(m_file),
      m_directory(m_file),
      m_pings(m_file),
      m_transducers(m_file),
      m_systems(m_file),
      m_lineFiles(m_file),
      m_validationNodes(m_file),
      m_strings(m_file),
      m_transducerPositions(m_file) {}

// Destroying a writable model saves it, and a failed save shows a message here. The result of
// Close is lost at this point, so a caller that needs it must call Close itself first.
CZLD::~CZLD() { Close(); }

// ---------------------------------------------------------------------------------------------
// Life cycle

void CZLD::Reset() {
  m_directory.ClearCache();
  m_index.Clear();  // deletes every section (buffers go back to the directory's pool)
  // Comes after the sections are deleted, because they still hand their buffers to the directory's
  // pool while they go.
  m_directory.Reset();
  m_header.Reset();
  m_pings.Clear();
  m_transducers.Clear();
  m_systems.Clear();
  m_lineFiles.Clear();
  m_validationNodes.Clear();
  m_strings.Clear();
  m_transducerPositions.Clear();
  // Would otherwise point at a deleted section, and AddSounding would use it for the next model if
  // its first sounding fell in the same cell.
  m_lastRoot = nullptr;
  m_unsaved = false;
  // Whatever has not been saved is dropped here. Close therefore saves before it calls Reset, and
  // the failure paths use Reset alone to leave the file as it is.
  m_file.CloseWithoutWriting();
}

// Needs the section size in the header, so it runs after the header is set or read and before any
// section exists. The size must be above 0, since it divides below.
void CZLD::PrepareForSections() {
  const int size = m_header.Model().sectionSize;
  // The cache budget is counted in soundings and turned into a number of sections, so doubling the
  // section size halves how many sections stay in memory.
  m_directory.SetLimit(kCacheSoundings / size);
  m_directory.SetBufferSize(kBlockHeaderSize + static_cast<std::size_t>(Sounding::BlockPayload(size)));
}

// Saves and closes the model that was open before, even when the new one is then refused. Failures
// come back as false with a text in GetLastError; an exception from writing the header is turned
// into false as well, whereas OpenWith passes exceptions on.
bool CZLD::Create(const std::string& path, double headerValue, int sectionSize) {
  Close();
  m_error.clear();
  // Checked before the file is created, so a refused size does not touch the path.
  if (sectionSize <= 0 || sectionSize > CZLDHeader::kMaxSectionSize) {
    m_error = path + ": section size " + std::to_string(sectionSize) + " is outside 1 to " +
              std::to_string(CZLDHeader::kMaxSectionSize) + " (a sounding's index within its section has 16 bits)";
    return false;
  }
  if (!m_file.Create(path)) return false;
  m_header.Reset();
  m_header.Model().headerValue = headerValue;
  m_header.Model().sectionSize = sectionSize;
  PrepareForSections();
  bool ok = false;
  try {
    ok = m_header.WriteHeaderRecords();
  } catch (const Vyk::File::Exception&) {
    ok = false;
  }
  if (!ok) FailAndReset();
  m_unsaved = ok;  // not in the file until the first save (which may also replace an old file)
  return ok;
}

// A text in m_error hides the file's own, which is why Create, OpenWith and EndImport clear
// m_error first: an old message would otherwise mask the new failure.
const std::string& CZLD::GetLastError() const { return m_error.empty() ? m_file.GetLastError() : m_error; }

// Copies the file's error text before Reset closes the file. A more specific text already in
// m_error is kept.
void CZLD::FailAndReset() {
  if (m_error.empty()) m_error = m_file.GetLastError();
  Reset();
}

// Create has already written the header records without a name, so they are written a second time
// once the name is filled in. A name longer than kMaxName is cut, not refused.
bool CZLD::CreateWithQName(const std::string& path, const std::u16string& name) {
  if (!Create(path, 5000.0, kDefaultSectionSize)) return false;
  const std::u16string cut = Text::Cut(name, SModelInfo::kMaxName);
  SModelInfo& info = m_header.Info();
  info.nameLength = static_cast<uint8_t>(cut.size());
  // Clears the whole field first, so nothing but zeros follows a name shorter than the field.
  info.name.fill(0);
  std::copy(cut.begin(), cut.end(), info.name.begin());
  m_unsaved = true;
  if (m_header.WriteHeaderRecords()) return true;
  FailAndReset();
  return false;
}

bool CZLD::CreateWithQName(const std::string& path, const std::string& name) {
  return CreateWithQName(path, Text::ToWide(name));
}

// Fails in two ways: false when the file cannot be opened or has no model header, an exception
// when its contents prove damaged. Either way the object ends up closed with the reason in
// GetLastError. The openFile callback is the only difference between Open and OpenAndProbe.
bool CZLD::OpenWith(const std::function<bool()>& openFile) {
  Close();
  m_error.clear();
  try {
    if (!openFile()) {
      FailAndReset();
      return false;
    }
    if (!m_header.ReadHeaderRecords()) {
      m_error = m_file.GetPath() + ": not a terrain model: the file has no model header";
      Reset();  // closes without writing: a file without model header is not ours to change
      return false;
    }
    // The order matters from here: the section size just read sets the buffers, BuildSections uses
    // it for the block size, and the header's counts can be compared only once the sections are
    // known.
    PrepareForSections();
    BuildSections();
    CheckHeaderAgainstSections();
    m_pings.Load();
    m_transducers.Load();
    m_systems.Load();
    m_lineFiles.Load();
    m_validationNodes.Load();
    m_strings.Load();
    m_transducerPositions.Load();
  } catch (...) {
    // Catches everything so that no half-built tree survives, then passes the exception on,
    // leaving the caller to tell damage from other errors.
    FailAndReset();
    throw;
  }
  return true;
}

bool CZLD::Open(const std::string& path, bool readOnly) {
  return OpenWith([&] { return m_file.Open(path, readOnly); });
}

bool CZLD::OpenAndProbe(const std::string& path, bool readOnly, bool& isModel, int32_t& magic) {
  return OpenWith([&] { return m_file.OpenAndProbe(path, readOnly, isModel, magic); });
}

// Flush stands before "&& ok" on purpose: the other way round, the first failure would
// short-circuit the rest, and the remaining lists would stay unwritten.
bool CZLD::FlushBlocks() {
  bool ok = m_lineFiles.Flush();
  ok = m_systems.Flush() && ok;
  ok = m_transducers.Flush() && ok;
  ok = m_pings.Flush() && ok;
  ok = m_validationNodes.Flush() && ok;
  ok = m_strings.Flush() && ok;
  ok = m_transducerPositions.Flush() && ok;
  return ok;
}

// Writes the record lists, then the directory and the sections, then the model header and the file
// header. A failed step does not stop the later ones, but Commit runs only when all of them
// succeeded. The model stays open afterwards, so this can be called in the middle of an import.
bool CZLD::EndImport() {
  m_error.clear();
  if (!m_file.IsWritable()) {
    // A closed model also returns false, but without a text of its own; only an open one gets a
    // reason.
    if (m_file.IsOpen()) m_error = GetPath() + ": " + (m_file.IsDamaged() ? "damaged, not saved" : "opened read-only");
    return false;
  }
  // Removes older messages, so that the text found after a failure belongs to this save and the
  // check for an empty text further down works.
  m_file.ClearError();
  bool ok = FlushBlocks();
  ok = m_directory.WriteBuffer() && ok;
  ok = m_directory.WriteBackAll() && ok;
  try {
    ok = m_header.WriteHeaderRecords() && ok;
  } catch (const Vyk::File::Exception&) {
    ok = false;
  }
  ok = m_file.WriteFileHeader() && ok;
  // A model created over an existing file replaces it at its first complete save.
  ok = ok && m_file.Commit();
  // A step can fail without leaving a text; this makes sure that the caller has something to show.
  if (!ok && m_file.GetLastError().empty()) m_file.SetError("the model could not be saved");
  // After a failed save the flag stays as it was, so the changes still count as unsaved.
  if (ok) m_unsaved = false;
  return ok;
}

// A model that is closed or not writable has nothing to save and gives true. After a failed save
// the model is closed all the same and its changes are gone from memory; the message is the user's
// only notice when the caller ignores the result.
bool CZLD::Close() {
  bool ok = true;
  if (m_file.IsWritable()) {
    ok = EndImport();
    if (!ok) {
      // Copied, and the pending state below asked for, before Reset closes the file.
      m_error = GetLastError();
      const bool replacing = m_file.IsPendingReplace();
      Vyk::Ui::Message("The survey could not be saved.\n" + m_error +
                           (replacing ? "\nThe file that was there before is kept unchanged." : ""),
                       "Melvo", Vyk::Ui::MessageKind::Error);
    }
  }
  Reset();
  return ok;
}

// The model header's counts and extents against the sections read from the directory, so that
// a damaged header neither misreports the survey nor steers a pass away from soundings.
void CZLD::CheckHeaderAgainstSections() {
  const SModelHeader& h = m_header.Model();
  const int64_t sections = static_cast<int64_t>(m_index.ById().size());
  if (h.sectionCount != sections)
    m_file.Corrupt("the model header counts " + std::to_string(h.sectionCount) + " sections, the directory " +
                   std::to_string(sections));
  if (m_file.GetBlockCount(kTypeSoundings) != sections)
    m_file.Corrupt("the file holds " + std::to_string(m_file.GetBlockCount(kTypeSoundings)) +
                   " sounding blocks for " + std::to_string(sections) + " sections");
  // The upper bound is full sections: 3 sections of 1000 hold at most 3000 soundings, so a header
  // counting 3001 is refused. Fewer is normal, since sections may be partly filled.
  if (h.soundingCount > sections * h.sectionSize)
    m_file.Corrupt("the model header counts " + std::to_string(h.soundingCount) + " soundings, " +
                   std::to_string(sections) + " sections hold " + std::to_string(sections * h.sectionSize) +
                   " at most");
  for (double v : {h.minX, h.maxX, h.minY, h.maxY, h.minZ, h.maxZ, h.sumZ})
    if (!std::isfinite(v)) m_file.Corrupt("the model header's extents or height sum are not finite numbers");
  // Tested only when there are soundings, because an empty model has no extents to put in order.
  if (h.soundingCount > 0 && !(h.minX <= h.maxX && h.minY <= h.maxY && h.minZ <= h.maxZ))
    m_file.Corrupt("the model header's extents are not ordered (smallest above largest)");
}

namespace {

// The quadrant of a parent that a child read from the directory takes: -1 when its corner lies
// outside the parent's square, -2 when that quadrant already has a child.
//
// A child's corner is its parent's corner, moved by the half side to the right and/or upward.
// Deep in the tree (a long run of soundings at one place) the half side falls below the
// resolution of the corner's double, and the corners of several quadrants are the same number:
// the child then takes the first free quadrant with its corner, its position's own first.
int ChildQuadrant(const CZLDSection& parent, double x0, double y0) {
  // Quadrants as the tests below number them: 0 upper left, 1 upper right, 2 lower right, 3 lower
  // left. For a parent at (0, 0) with half side 32, a child with corner (32, 0) matches quadrant
  // 2.
  const double x1 = parent.X0() + parent.HalfSide(), y1 = parent.Y0() + parent.HalfSide();
  const int own = parent.Quadrant(x0, y0);
  // At x = 500000 neighbouring doubles lie about 5.8e-11 apart, so adding a half side of 1e-11
  // changes nothing and left and right corners compare equal. Several children then carry the same
  // corner, and each takes the next free quadrant in this order. Trying own twice does no harm.
  for (int q : {own, 3, 0, 2, 1}) {
    const double cx = (q == 1 || q == 2) ? x1 : parent.X0();
    const double cy = (q == 0 || q == 1) ? y1 : parent.Y0();
    // Exact comparison is intended: the corner is expected to come from this same addition and so
    // to be the identical double.
    if (cx == x0 && cy == y0 && !parent.Child(q)) return q;
  }
  // Not one of the four corners (a writer that computes them another way): by its position.
  if (!(x0 >= parent.X0() && x0 <= parent.X0() + parent.Side() && y0 >= parent.Y0() &&
        y0 <= parent.Y0() + parent.Side()))
    return -1;
  return parent.Child(own) ? -2 : own;
}

}  // namespace

// Walks the directory and rebuilds the quadtree; no soundings are read. Every descriptor is
// checked: its sounding block inside the file and used once, a root in the range of the index
// and not taken twice, a child one level below an existing parent and inside its square in a
// free quadrant.
void CZLD::BuildSections() {
  const int size = m_header.Model().sectionSize;
  const int64_t blockBytes = kBlockHeaderSize + Sounding::BlockPayload(size);
  std::unordered_set<int64_t> blocks;
  // The checks rely on Corrupt not returning: the parent, for instance, is used right after the
  // test for null. A section may name as parent only one that was read before it, which also rules
  // out loops in the tree.
  m_directory.ReadAll([&](const SSectionDescriptor& d) {
    // The section named in a message, made only for one (this runs for every section at open).
    auto what = [&d] { return "section " + std::to_string(d.id) + ": "; };
    // The descriptor points at the block's payload, so the block itself starts one block header
    // earlier. That start must lie behind the file header, and the whole block must fit in the
    // file.
    if (d.block - kBlockHeaderSize < kFileHeaderSize || !m_file.InFile(d.block - kBlockHeaderSize, blockBytes))
      m_file.Corrupt(what() + "sounding block at " + std::to_string(d.block) + " lies outside the file");
    if (!blocks.insert(d.block).second) m_file.Corrupt(what() + "shares its sounding block with another section");
    if (!std::isfinite(d.x0) || !std::isfinite(d.y0)) m_file.Corrupt(what() + "corner is not a number");
    CZLDSection* parent = nullptr;
    int quadrant = -1;
    int64_t column = 0, row = 0;
    if (d.parent == -1) {
      if (d.level != 0) m_file.Corrupt(what() + "root section with level " + std::to_string(d.level));
      // Also yields the column and row used for the duplicate test below and for InsertRoot at the
      // end.
      if (!CZLDSectionIndex::CellOf(d.x0, d.y0, column, row))
        m_file.Corrupt(what() + "root square outside the range of the section index");
      if (m_index.Find(column, row)) m_file.Corrupt(what() + "a second root section for its square");
    } else {
      parent = m_index.FindById(d.parent);
      if (!parent) m_file.Corrupt(what() + "parent section " + std::to_string(d.parent) + " is unknown");
      if (d.level != parent->Level() + 1) m_file.Corrupt(what() + "level does not follow its parent's");
      quadrant = ChildQuadrant(*parent, d.x0, d.y0);
      if (quadrant == -1) m_file.Corrupt(what() + "corner lies outside its parent's square");
      if (quadrant == -2) m_file.Corrupt(what() + "a second child in one quadrant");
    }
    // Owned by nobody until AddById accepts it; from then on the index deletes it. A refused
    // section has to be deleted by hand before Corrupt leaves the function.
    auto* section = new CZLDSection(*this, d, parent);
    if (!m_index.AddById(section)) {
      delete section;
      m_file.Corrupt(what() + "id used twice");
    }
    // Linked into the tree only once its id is accepted, so the tree never points at the section
    // deleted above.
    if (parent) parent->SetChild(quadrant, section);
    else m_index.InsertRoot(column, row, section);
  });
}

// The header changes only after both registrations succeed. Its section count must match the
// index, since CheckHeaderAgainstSections refuses the file at the next open otherwise; the level
// is the deepest one reached so far.
bool CZLD::AddSection(CZLDSection* section) {
  if (!m_directory.Register(section->Descriptor(), GetSectionSize())) return false;
  if (!m_index.AddById(section)) return false;
  SModelHeader& h = m_header.Model();
  h.level = std::max<uint8_t>(h.level, static_cast<uint8_t>(section->Level()));
  ++h.sectionCount;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Header queries

void CZLD::GetExtents(CRealRectPosUp& rect) const {
  const SModelHeader& h = m_header.Model();
  // y grows upward, so the top edge is maxY and the bottom edge minY.
  rect.Set(h.minX, h.maxY, h.maxX, h.minY);
}

void CZLD::GetExtents(double& minX, double& minY, double& maxX, double& maxY) const {
  const SModelHeader& h = m_header.Model();
  minX = h.minX;
  minY = h.minY;
  maxX = h.maxX;
  maxY = h.maxY;
}

void CZLD::GetHeightRange(double& smallest, double& largest) const {
  smallest = largest = 0.0;
  if (!IsOpen() || IsEmpty()) return;
  smallest = m_header.Model().minZ;
  largest = m_header.Model().maxZ;
}

// Uses the running sum in the header, so no section is read. SetHeight leaves that sum alone, so
// height corrections do not show in the mean.
double CZLD::GetMeanHeight() const {
  const SModelHeader& h = m_header.Model();
  return h.soundingCount > 0 ? h.sumZ / static_cast<double>(h.soundingCount) : 0.0;
}

int CZLD::GetHeaderValue() const {
  const double v = std::round(m_header.Model().headerValue);
  // Written as a negated range so that a NaN, which fails both comparisons, gives 0 as well. The
  // test is done on the double because converting an out-of-range value to int is undefined.
  if (!(v > std::numeric_limits<int>::min() && v < std::numeric_limits<int>::max())) return 0;
  return static_cast<int>(v);
}

std::u16string CZLD::GetQValueName() const {
  // The length comes from the file and may exceed the array, so it is capped before the characters
  // are read.
  const SModelInfo& info = m_header.Info();
  return std::u16string(info.name.data(), std::min<std::size_t>(info.nameLength, SModelInfo::kMaxName));
}

// Gives 1 or 0 when the state is known, and 2 when the model info entry is absent or of a version
// older than the one that records it.
int CZLD::GetSpotSoundingState() const {
  const SBlockTypeEntry* e = m_file.GetEntry(kTypeModelInfo);
  if (!e || e->version < kVersionModelInfo) return 2;
  return m_header.Info().spotSoundings == 1 ? 1 : 0;
}

void CZLD::SetSpotSoundingState(bool holdsSpotSoundings) {
  SBlockTypeEntry* e = m_file.GetEntry(kTypeModelInfo);
  if (!e) return;
  // Raising the version is what makes the stored state count; without it GetSpotSoundingState
  // would go on answering 2.
  e->version = kVersionModelInfo;
  m_header.Info().spotSoundings = holdsSpotSoundings ? 1 : 0;
  m_unsaved = true;
}

// ---------------------------------------------------------------------------------------------
// Soundings

bool CZLD::AddSounding(double x, double y, double height, const void* quality, int32_t ping, int32_t beam,
                       int32_t attribute, int32_t flags) {
  if (!m_file.IsWritable() || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(height)) return false;
  // The range is checked before anything is registered, so a refused sounding leaves no trace.
  int64_t c = 0, r = 0;
  if (!CZLDSectionIndex::CellOf(x, y, c, r)) return false;

  CZLDSection* root;
  // Soundings tend to arrive close together, so the last root is tried before the index is
  // searched.
  if (m_lastRoot && c == m_lastColumn && r == m_lastRow) {
    root = m_lastRoot;
  } else {
    root = m_index.Find(c, r);
    if (!root) {
      SSectionDescriptor d;
      d.parent = -1;
      d.level = 0;
      // The root's corner is its cell number times the side, so cell -1 starts at -kRootSide and
      // ends at 0.
      d.x0 = static_cast<double>(c) * kRootSide;
      d.y0 = static_cast<double>(r) * kRootSide;
      if (!m_directory.Register(d, GetSectionSize())) return false;
      root = new CZLDSection(*this, d, nullptr);
      m_index.InsertRoot(c, r, root);  // cannot fail: in range and free
      m_index.AddById(root);
      ++m_header.Model().sectionCount;
      root->StartEmpty();
    }
    m_lastRoot = root;
    m_lastColumn = c;
    m_lastRow = r;
  }

  SSoundingInput s;
  s.x = x;
  s.y = y;
  s.height = height;
  // The caller's pointer must reach as many bytes as the quality field has; copying them puts no
  // demand on alignment. With null the field keeps its initial value.
  if (quality) std::memcpy(&s.quality, quality, sizeof s.quality);
  s.ping = ping;
  // Beam and flags are stored in 16 bits, so callers must keep beam within -32768 to 32767 and
  // flags within 0 to 65535; a beam of 40000 would read back as -25536.
  s.beam = static_cast<int16_t>(beam);
  s.attribute = attribute;
  s.flags = static_cast<uint16_t>(flags);
  if (!root->Add(s)) return false;

  // Totals and extents grow only after the section has accepted the sounding, so a refused one is
  // not counted.
  SModelHeader& h = m_header.Model();
  h.minX = std::min(h.minX, x);
  h.maxX = std::max(h.maxX, x);
  h.minY = std::min(h.minY, y);
  h.maxY = std::max(h.maxY, y);
  h.minZ = std::min(h.minZ, height);
  h.maxZ = std::max(h.maxZ, height);
  h.sumZ += height;
  ++h.soundingCount;
  m_unsaved = true;
  return true;
}

// The common gate for reads and edits by id: null for an unknown section, a negative index or one
// past the last sounding. Use comes before Count and before callers take a Record. The directory
// keeps a limited number of section buffers, so finish with a record before using another section.
CZLDSection* CZLD::Locate(int32_t sectionId, int index) {
  CZLDSection* s = m_index.FindById(sectionId);
  if (!s || index < 0) return nullptr;
  s->Use();
  return index < s->Count() ? s : nullptr;
}

bool CZLD::GetSounding(int32_t sectionId, int index, SZLDSounding& out) {
  CZLDSection* s = Locate(sectionId, index);
  if (!s) return false;
  // Positions are decoded against the corner of the root, not of the section itself. The ids set
  // below are not part of that decoding.
  DecodeSounding(s->Record(index), s->RootX(), s->RootY(), IsTpeEnabled(), out);
  out.sectionId = sectionId;
  out.index = static_cast<uint16_t>(index);
  return true;
}

bool CZLD::GetSounding(int32_t sectionId, int index, double& x, double& y, double& storedHeight, double& height,
                       double& tpeH, double& tpeV, int32_t& ping, int32_t& beam, int32_t& attribute,
                       uint16_t& flags) {
  SZLDSounding s;
  if (!GetSounding(sectionId, index, s)) return false;
  x = s.x;
  y = s.y;
  storedHeight = s.storedHeight;
  height = s.height;
  tpeH = s.tpeH;
  tpeV = s.tpeV;
  ping = s.ping;
  beam = s.beam;
  attribute = s.attribute;
  flags = s.flags;
  return true;
}

bool CZLD::GetSoundingRaw(int32_t sectionId, int index, double& x, double& y, double& storedHeight, double& height,
                          uint32_t& quality, int32_t& ping, int32_t& beam, int32_t& attribute, uint16_t& flags) {
  SZLDSounding s;
  if (!GetSounding(sectionId, index, s)) return false;
  x = s.x;
  y = s.y;
  storedHeight = s.storedHeight;
  height = s.height;
  // Reported as 0 when TPE is enabled, matching kind 2 of GetSoundingValue.
  quality = IsTpeEnabled() ? 0u : s.quality;
  ping = s.ping;
  beam = s.beam;
  attribute = s.attribute;
  flags = s.flags;
  return true;
}

// Kinds: 0 horizontal TPE, 1 vertical TPE, 2 the quality as a float. Other kinds and unknown
// soundings give 0.0, which cannot be told from a real zero.
double CZLD::GetSoundingValue(int32_t sectionId, int index, int kind) {
  SZLDSounding s;
  if (!GetSounding(sectionId, index, s)) return 0.0;
  switch (kind) {
    case 0: return s.tpeH;
    case 1: return s.tpeV;
    case 2: {
      if (IsTpeEnabled()) return 0.0;
      float q;
      // Reinterprets the stored bits instead of converting the number: 0x3F800000 becomes 1.0.
      std::memcpy(&q, &s.quality, sizeof q);
      return q;
    }
    default: return 0.0;
  }
}

bool CZLD::GetFlags(int32_t sectionId, int index, uint16_t& flags) {
  CZLDSection* s = Locate(sectionId, index);
  if (!s) return false;
  flags = Sounding::Flags(s->Record(index));
  return true;
}

// Returns true only when the record was altered. The changed bit is always set, so a caller cannot
// clear it through here.
bool CZLD::StoreFlags(CZLDSection* s, int index, uint16_t flags) {
  uint8_t* r = s->Record(index);
  const uint16_t present = Sounding::RawFlags(r);
  const auto wanted = static_cast<uint16_t>(flags | Sounding::kChangedBit);
  // The changed bit is forced on both sides and so does not count as a difference: asking for 5 on
  // a record that holds 5 writes nothing, whether or not it was marked before.
  if (wanted == static_cast<uint16_t>(present | Sounding::kChangedBit)) return false;
  Vyk::LE::Put<uint16_t>(r + Sounding::kFlags, wanted);
  s->MarkChanged();
  m_unsaved = true;
  return true;
}

// False means either that there is no such sounding or that the flags were already as asked.
bool CZLD::SetFlags(int32_t sectionId, int index, uint16_t flags) {
  CZLDSection* s = Locate(sectionId, index);
  return s && StoreFlags(s, index, flags);
}

bool CZLD::ChangeFlags(int32_t sectionId, int index, bool set, uint16_t mask) {
  CZLDSection* s = Locate(sectionId, index);
  if (!s) return false;
  const uint16_t present = Sounding::Flags(s->Record(index));
  // Bits outside the mask stay: with 6 present, clearing mask 2 leaves 4, and setting mask 1 gives
  // 7.
  const auto flags = static_cast<uint16_t>(set ? (present | mask) : (present & ~mask));
  return StoreFlags(s, index, flags);
}

namespace {

// The 16-bit correction that gives a sounding the wanted height, or nothing when the change
// would not fit 16 bits (it would wrap, so it is refused).
std::optional<int16_t> CorrectionFor(const uint8_t* record, bool relative, double value) {
  if (!std::isfinite(value)) return std::nullopt;
  const double stored = Sounding::Height(record);
  const double wanted = relative ? stored + value : value;
  // Corrections count hundredths. Rounding comes first because 0.29 * 100 is 28.999999999999996 in
  // doubles, and cutting that off would lose a step. A relative value of 0 gives correction 0,
  // which replaces any earlier correction instead of adding to it.
  double correction = std::round((wanted - stored) * 100.0);  // halves away from zero
  // Integer division toward zero by the record's scale.
  const int scale = Sounding::CorrectionScale(Sounding::Attribute(record));
  // With scale 10, a wanted change of -0.16 is -16 hundredths and is kept as -1, a change of
  // -0.10.
  if (scale != 1) correction = std::trunc(correction / scale);
  // At scale 1 the reach is -327.68 to 327.67: a change of 400.00 needs 40000 and is refused,
  // while scale 10 stores it as 4000. The negated form also refuses an infinite product from a
  // huge value.
  if (!(correction >= std::numeric_limits<int16_t>::min() && correction <= std::numeric_limits<int16_t>::max()))
    return std::nullopt;
  return static_cast<int16_t>(correction);
}

void StoreCorrection(uint8_t* record, int16_t correction) {
  // Writes only into the record; the caller must still mark the section and the model as changed.
  Vyk::LE::Put<int16_t>(record + Sounding::kCorrection, correction);
  Vyk::LE::Put<uint16_t>(record + Sounding::kFlags,
                         static_cast<uint16_t>(Sounding::RawFlags(record) | Sounding::kChangedBit));
}

}  // namespace

// Unlike the flag calls, this gives true and marks the section even when the correction equals the
// old one.
bool CZLD::SetHeight(int32_t sectionId, int index, bool relative, double value) {
  CZLDSection* s = Locate(sectionId, index);
  if (!s) return false;
  uint8_t* r = s->Record(index);
  const auto correction = CorrectionFor(r, relative, value);
  if (!correction) return false;  // the sounding keeps its height
  StoreCorrection(r, *correction);
  s->MarkChanged();
  m_unsaved = true;
  return true;
}

// All or nothing: a refused height leaves the flags as they were too.
bool CZLD::SetFlagsAndHeight(int32_t sectionId, int index, uint16_t flags, double height) {
  CZLDSection* s = Locate(sectionId, index);
  if (!s) return false;
  // Worked out before anything is written, which is what lets a refusal leave the record
  // untouched.
  const auto correction = CorrectionFor(s->Record(index), false, height);
  if (!correction) return false;
  // The result is ignored on purpose: false only says that the flags were already right, and the
  // height still has to be stored.
  StoreFlags(s, index, flags);
  StoreCorrection(s->Record(index), *correction);
  s->MarkChanged();
  m_unsaved = true;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Record lists

int CZLD::AddLineFile(const std::string& name, const std::string& originalName, const std::string& project,
                      const std::string& user, const std::string& vessel) {
  SLineFile f;
  // Texts are cut to their fields when the record is written.
  f.name = Text::ToWide(name);
  f.originalName = Text::ToWide(originalName);
  f.project = Text::ToWide(project);
  f.user = Text::ToWide(user);
  f.vessel = Text::ToWide(vessel);
  return NoteChange(m_lineFiles.AppendItem(f));
}

// As in the other getters for the record lists, the outputs are left untouched when the index is
// refused.
bool CZLD::GetLineFile(int index, std::string& name, std::string& originalName, std::string& project,
                       std::string& user, std::string& vessel) {
  SLineFile f;
  if (!m_lineFiles.GetItem(index, f)) return false;
  name = Text::ToNarrow(f.name);
  originalName = Text::ToNarrow(f.originalName);
  project = Text::ToNarrow(f.project);
  user = Text::ToNarrow(f.user);
  vessel = Text::ToNarrow(f.vessel);
  return true;
}

// The line file number is stored as given and not compared with the list, so the caller answers
// for it.
int CZLD::AddSystem(int32_t lineFile, int32_t id, int32_t type, double pipeDiameter, const std::string& name) {
  SSystem s;
  s.lineFile = lineFile;
  s.id = id;
  s.type = type;
  s.pipeDiameter = pipeDiameter;
  s.name = Text::ToWide(name);
  return NoteChange(m_systems.AppendItem(s));
}

bool CZLD::GetSystem(int index, int32_t& lineFile, int32_t& id, int32_t& type, double& pipeDiameter,
                     std::string& name) {
  SSystem s;
  if (!m_systems.GetItem(index, s)) return false;
  lineFile = s.lineFile;
  id = s.id;
  type = s.type;
  pipeDiameter = s.pipeDiameter;
  name = Text::ToNarrow(s.name);
  return true;
}

int CZLD::AddTransducer(int32_t system, int32_t id, int32_t beamCount, double roll, double pitch, double heading) {
  STransducer t;
  t.system = system;
  t.id = id;
  t.beamCount = beamCount;
  t.roll = roll;
  t.pitch = pitch;
  t.heading = heading;
  return NoteChange(m_transducers.AppendItem(t));
}

bool CZLD::GetTransducer(int index, int32_t& system, int32_t& id, int32_t& beamCount, double& roll, double& pitch,
                         double& heading) {
  STransducer t;
  if (!m_transducers.GetItem(index, t)) return false;
  system = t.system;
  id = t.id;
  beamCount = t.beamCount;
  roll = t.roll;
  pitch = t.pitch;
  heading = t.heading;
  return true;
}

// Several values narrow to 16 bits, and the two footprints differ in sign: first holds 0 to 65535,
// last -32768 to 32767. Passing -1 for both reads back as 65535 and -1.
int CZLD::AddPing(int32_t system, int32_t transducer, int32_t value1, int32_t value2, double time, double tide,
                  int32_t firstFootprint, int32_t lastFootprint) {
  SPing p;
  p.system = static_cast<int16_t>(system);
  p.transducer = static_cast<int16_t>(transducer);
  p.value1 = value1;
  p.value2 = value2;
  p.time = time;
  p.tide = tide;
  p.firstFootprint = static_cast<uint16_t>(firstFootprint);
  p.lastFootprint = static_cast<int16_t>(lastFootprint);
  return NoteChange(m_pings.AppendItem(p));
}

bool CZLD::GetPing(int index, int32_t& system, int32_t& transducer, int32_t& value1, int32_t& value2, double& time,
                   double& tide, int32_t& firstFootprint, int32_t& lastFootprint) {
  SPing p;
  if (!m_pings.GetItem(index, p)) return false;
  system = p.system;
  transducer = p.transducer;
  value1 = p.value1;
  value2 = p.value2;
  time = p.time;
  tide = p.tide;
  firstFootprint = p.firstFootprint;
  lastFootprint = p.lastFootprint;
  return true;
}

int CZLD::AddValidationNode(double a, double b, double c, double d, int32_t state) {
  SValidationNode n;
  n.a = a;
  n.b = b;
  n.c = c;
  n.d = d;
  n.state = state;
  return NoteChange(m_validationNodes.AppendItem(n));
}

bool CZLD::GetValidationNode(int index, double& a, double& b, double& c, double& d, int32_t& state) {
  SValidationNode n;
  if (!m_validationNodes.GetItem(index, n)) return false;
  a = n.a;
  b = n.b;
  c = n.c;
  d = n.d;
  state = n.state;
  return true;
}

// Replaces the whole record. To change only the state, read the node with GetValidationNode first
// and pass its other values back.
bool CZLD::SetValidationNode(int index, double a, double b, double c, double d, int32_t state) {
  SValidationNode n;
  n.a = a;
  n.b = b;
  n.c = c;
  n.d = d;
  n.state = state;
  return NoteChange(m_validationNodes.SetItem(index, n));
}

int CZLD::AddString(int32_t tag, const std::string& text) {
  SString s;
  s.tag = tag;
  s.text = Text::ToWide(text);
  return NoteChange(m_strings.AppendItem(s));
}

bool CZLD::GetString(int index, int32_t& tag, std::string& text) {
  SString s;
  if (!m_strings.GetItem(index, s)) return false;
  tag = s.tag;
  text = Text::ToNarrow(s.text);
  return true;
}

// Tag and text are replaced together, so a caller changing only one must pass the present value of
// the other.
bool CZLD::SetString(int index, int32_t tag, const std::string& text) {
  SString s;
  s.tag = tag;
  s.text = Text::ToWide(text);
  return NoteChange(m_strings.SetItem(index, s));
}

// The height is a float with about seven significant digits, while x and y keep double precision.
int CZLD::AddTransducerPosition(double x, double y, float height) {
  STransducerPosition p;
  p.x = x;
  p.y = y;
  p.height = height;
  return NoteChange(m_transducerPositions.AppendItem(p));
}

bool CZLD::GetTransducerPosition(int index, double& x, double& y, float& height) {
  STransducerPosition p;
  if (!m_transducerPositions.GetItem(index, p)) return false;
  x = p.x;
  y = p.y;
  height = p.height;
  return true;
}

}  // namespace VYK::ZLD2
