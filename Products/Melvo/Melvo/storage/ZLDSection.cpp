#include "ZLDSection.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ZLDFile.h"

namespace VYK::ZLD2 {

namespace {
// Changed soundings closer than this many slots are written in one run: the slots between them
// hold exactly what the file holds, so rewriting them changes nothing and saves system calls.
constexpr int kMaxGap = 128;
}  // namespace

CZLDSection::CZLDSection(IZLDSectionAdmin& admin, const SSectionDescriptor& descriptor, CZLDSection* parent)
    : m_admin(admin),
      m_descriptor(descriptor),
      m_side(std::ldexp(kRootSide, -static_cast<int>(descriptor.level))),
      m_rootX(std::floor(descriptor.x0 / kRootSide) * kRootSide),
      m_rootY(std::floor(descriptor.y0 / kRootSide) * kRootSide),
      m_parent(parent),
      m_sectionSize(admin.GetSectionSize()) {
  m_half = m_side / 2.0;
}

CZLDSection::~CZLDSection() { Release(); }

void CZLDSection::SetChild(int quadrant, CZLDSection* child) {
  if (m_children[quadrant] && !child) --m_childCount;
  if (!m_children[quadrant] && child) ++m_childCount;
  m_children[quadrant] = child;
}

int CZLDSection::Quadrant(double x, double y) const {
  const bool left = x - m_descriptor.x0 < m_half;
  const bool lower = y - m_descriptor.y0 < m_half;
  if (left) return lower ? 3 : 0;
  return lower ? 2 : 1;
}

void CZLDSection::Use() {
  if (!m_data) Load();
  m_admin.TouchSection(this);
}

void CZLDSection::Load() {
  CZLDFile& file = m_admin.GetFile();
  const int32_t payload = Sounding::BlockPayload(m_sectionSize);
  const int64_t header = m_descriptor.block - kBlockHeaderSize;
  auto fail = [&](const std::string& fault) {
    file.Corrupt("section " + std::to_string(m_descriptor.id) + ": " + fault);
  };
  if (header < kFileHeaderSize || !file.InFile(header, kBlockHeaderSize + static_cast<int64_t>(payload)))
    fail("sounding block lies outside the file");
  // Only the used slots are read: the block header, the count and the soundings before it. The
  // count last seen in the file is the guess, so a section read before takes one read; a
  // section read for the first time (or grown since) reads its header and count first. Slots
  // beyond the count are never looked at: appending fills every byte of a slot.
  const int guess = m_fileCount >= 0 && m_fileCount <= m_sectionSize ? m_fileCount : 0;
  const std::size_t head = kBlockHeaderSize + 4 + static_cast<std::size_t>(guess) * Sounding::kSize;
  uint8_t* buffer = m_admin.AllocateSoundingBuffer();
  if (!file.ReadAt(header, buffer, head)) {
    m_admin.FreeSoundingBuffer(buffer);
    fail("cannot read its sounding block");
  }
  SBlockHeader bh;
  bh.Read(buffer);
  const int32_t count = Vyk::LE::Get<int32_t>(buffer + kBlockHeaderSize);
  std::string fault;
  if (bh.type != kTypeSoundings) fault = "sounding block has type " + std::to_string(bh.type);
  else if (bh.payloadSize != payload) fault = "sounding block has payload size " + std::to_string(bh.payloadSize);
  else if (count < 0 || count > m_sectionSize)
    fault = "holds " + std::to_string(count) + " soundings, its capacity is " + std::to_string(m_sectionSize);
  else if (count > guess &&
           !file.ReadAt(static_cast<int64_t>(header + head), buffer + head,
                        static_cast<std::size_t>(count - guess) * Sounding::kSize))
    fault = "cannot read its sounding block";
  if (!fault.empty()) {
    m_admin.FreeSoundingBuffer(buffer);
    fail(fault);
  }
  m_buffer = buffer;
  m_data = buffer + kBlockHeaderSize;
  m_count = count;
  m_fileCount = count;
  m_changed = false;
  m_appended = false;
}

bool CZLDSection::Add(const SSoundingInput& s) {
  if (!m_data) {
    // Loaded through the cache (Use), so that a section loaded on the way to a child counts
    // against the cache limit like any other. A released section known to be full, or with
    // children, is not loaded: the sounding goes to a child. (An unknown count is -1.)
    if (m_childCount == 0 && m_fileCount < m_sectionSize) Use();
  }
  if (m_data && m_count < m_sectionSize) {
    m_admin.TouchSection(this);
    uint8_t* r = Record(m_count);
    using Vyk::LE::Put;
    Put<uint32_t>(r + Sounding::kX, Sounding::Fraction(s.x, m_rootX));
    Put<uint32_t>(r + Sounding::kY, Sounding::Fraction(s.y, m_rootY));
    Put<float>(r + Sounding::kHeight, static_cast<float>(s.height));
    Put<int16_t>(r + Sounding::kCorrection, 0);
    Put<uint32_t>(r + Sounding::kQuality, s.quality);
    Put<int32_t>(r + Sounding::kPing, s.ping);
    Put<int16_t>(r + Sounding::kBeam, s.beam);
    Put<int32_t>(r + Sounding::kAttribute, s.attribute);
    Put<uint16_t>(r + Sounding::kFlags, s.flags);
    ++m_count;
    m_appended = true;
    return true;
  }
  if (m_descriptor.level == 255) return false;
  const int q = Quadrant(s.x, s.y);
  CZLDSection* child = m_children[q];
  if (!child) {
    SSectionDescriptor d;
    d.id = -1;
    d.parent = m_descriptor.id;
    d.level = static_cast<uint8_t>(m_descriptor.level + 1);
    // The child's corner follows from its quadrant, so the child always agrees with Quadrant.
    d.x0 = (q == 2 || q == 1) ? m_descriptor.x0 + m_half : m_descriptor.x0;
    d.y0 = (q == 0 || q == 1) ? m_descriptor.y0 + m_half : m_descriptor.y0;
    d.block = 0;
    child = new CZLDSection(m_admin, d, this);
    SetChild(q, child);
    if (!m_admin.AddSection(child)) {
      SetChild(q, nullptr);
      delete child;
      return false;
    }
    child->StartEmpty();
  }
  return child->Add(s);
}

void CZLDSection::StartEmpty() {
  if (m_data) return;
  m_buffer = m_admin.AllocateSoundingBuffer();
  m_data = m_buffer + kBlockHeaderSize;
  Vyk::LE::Put<int32_t>(m_data, 0);
  m_count = 0;
  m_fileCount = 0;
  m_changed = false;
  m_appended = false;
  m_admin.TouchSection(this);
}

bool CZLDSection::WriteBack() {
  if (!m_data) return true;
  CZLDFile& file = m_admin.GetFile();
  if (!file.IsWritable()) return true;  // a read-only model never writes
  bool ok = true;
  if (m_changed) {
    const int inFile = std::min(m_fileCount, m_count);
    std::vector<int> marked;
    int i = 0;
    while (i < inFile) {
      if (!(Sounding::RawFlags(Record(i)) & Sounding::kChangedBit)) {
        ++i;
        continue;
      }
      // A run from i to the last marked slot that follows within kMaxGap of the previous one.
      marked.clear();
      int last = i;
      for (int j = i; j < inFile && j - last <= kMaxGap; ++j) {
        uint8_t* r = Record(j);
        uint16_t f = Sounding::RawFlags(r);
        if (f & Sounding::kChangedBit) {
          Vyk::LE::Put<uint16_t>(r + Sounding::kFlags, static_cast<uint16_t>(f & ~Sounding::kChangedBit));
          marked.push_back(j);
          last = j;
        }
      }
      const int64_t at = m_descriptor.block + 4 + static_cast<int64_t>(i) * Sounding::kSize;
      if (!file.WriteAt(at, Record(i), static_cast<std::size_t>(last - i + 1) * Sounding::kSize)) {
        for (int j : marked) {
          uint8_t* r = Record(j);
          Vyk::LE::Put<uint16_t>(r + Sounding::kFlags, static_cast<uint16_t>(Sounding::RawFlags(r) | Sounding::kChangedBit));
        }
        ok = false;
      }
      i = last + 1;
    }
    if (ok) m_changed = false;
  }
  if (m_appended && ok) {
    const int from = std::max(m_fileCount, 0);
    uint8_t count[4];
    Vyk::LE::Put<int32_t>(count, m_count);
    const int64_t at = m_descriptor.block + 4 + static_cast<int64_t>(from) * Sounding::kSize;
    if (file.WriteAt(at, Record(from), static_cast<std::size_t>(m_count - from) * Sounding::kSize) &&
        file.WriteAt(m_descriptor.block, count, sizeof count)) {
      m_fileCount = m_count;
      m_appended = false;
    } else {
      ok = false;
    }
  }
  return ok;
}

void CZLDSection::Release() {
  if (m_buffer) m_admin.FreeSoundingBuffer(m_buffer);
  m_buffer = nullptr;
  m_data = nullptr;
  ++m_version;  // a pass holding a pointer into the buffer must not read it again
  m_changed = false;
  m_appended = false;
}

}  // namespace VYK::ZLD2
