/*
 * Keeps two in-memory records in step with the first block of their types in the block file. Both
 * directions locate the block through FirstBlock, which vets it before its offset is used. Writing
 * appends a block where none exists; reading clears both records first and then refills them.
 * Damage is raised as an exception through the file's Corrupt, while plain absence or a failed
 * write comes back as false.
 */
#include "ZLDHeader.h"

#include <string>

#include "ZLDFile.h"

namespace VYK::ZLD2 {

namespace {

// Payload offset of the first block of a type, checked; 0 when there is none.
int64_t FirstBlock(const CZLDFile& file, int32_t type, int32_t size) {
  const SBlockTypeEntry* e = file.GetEntry(type);
  if (!e || e->blockCount == 0) return 0;
  // The first block only: the chain behind it is not needed here.
  uint8_t bytes[kBlockHeaderSize];
  if (!file.InFile(e->first, kBlockHeaderSize) || !file.ReadAt(e->first, bytes, sizeof bytes))
    file.Corrupt("block type " + std::to_string(type) + ": cannot read the first block");
  SBlockHeader bh;
  bh.Read(bytes);
  // A larger payload is accepted and only its first size bytes are used; a shorter one would let
  // the record run into whatever follows the block.
  if (bh.type != type || bh.payloadSize < size || !file.InFile(e->first + kBlockHeaderSize, size))
    file.Corrupt("block type " + std::to_string(type) + ": damaged first block");
  return e->first + kBlockHeaderSize;
}

}  // namespace

void CZLDHeader::Reset() {
  m_model = SModelHeader{};
  m_info = SModelInfo{};
}

bool CZLDHeader::WriteHeaderRecords() {
  if (!m_file.IsWritable()) return false;
  // 0 can only mean that no block exists, since a found payload lies behind a block header. A
  // damaged block throws instead, so it is never papered over by an append.
  int64_t at = FirstBlock(m_file, kTypeModelHeader, SModelHeader::kSize);
  if (at == 0) at = m_file.AppendBlock(kTypeModelHeader, kVersionModelHeader, SModelHeader::kSize);
  if (at == 0) return false;
  uint8_t model[SModelHeader::kSize];
  m_model.Write(model);
  if (!m_file.WriteAt(at, model, sizeof model)) return false;

  // The model header is already in the file here, so false from this point on means only the first
  // record was written.
  at = FirstBlock(m_file, kTypeModelInfo, SModelInfo::kSize);
  if (at == 0) at = m_file.AppendBlock(kTypeModelInfo, kVersionModelInfo, SModelInfo::kSize);
  if (at == 0) return false;
  uint8_t info[SModelInfo::kSize];
  m_info.Write(info);
  return m_file.WriteAt(at, info, sizeof info);
}

bool CZLDHeader::ReadHeaderRecords() {
  Reset();
  const int64_t at = FirstBlock(m_file, kTypeModelHeader, SModelHeader::kSize);
  if (at == 0) return false;
  uint8_t model[SModelHeader::kSize];
  if (!m_file.ReadAt(at, model, sizeof model)) return false;
  // Decoded into a local, so a header refused below never reaches m_model.
  SModelHeader header;
  header.Read(model);
  // 1 and 65536 pass; 0 and 65537 are refused.
  if (header.sectionSize <= 0 || header.sectionSize > kMaxSectionSize)
    m_file.Corrupt("section size " + std::to_string(header.sectionSize) + " is outside 1 to " +
                   std::to_string(kMaxSectionSize));
  if (header.soundingCount < 0 || header.sectionCount < 0) m_file.Corrupt("negative sounding or section count");
  m_model = header;

  // A missing information block is no failure: m_info keeps the defaults from Reset.
  const int64_t infoAt = FirstBlock(m_file, kTypeModelInfo, SModelInfo::kSize);
  if (infoAt != 0) {
    uint8_t info[SModelInfo::kSize];
    if (!m_file.ReadAt(infoAt, info, sizeof info)) m_file.Corrupt("cannot read the model information");
    m_info.Read(info);
    if (m_info.nameLength > SModelInfo::kMaxName)
      m_file.Corrupt("Q-value name length " + std::to_string(m_info.nameLength) + " is above 19");
  }
  return true;
}

}  // namespace VYK::ZLD2

