#pragma once
// The model header (block type 100) and the model information (block type 111) of a terrain
// model, with the file they are kept in.

#include <string>

#include "ZLDRecords.h"

namespace VYK::ZLD2 {

class CZLDFile;

class CZLDHeader {
 public:
  explicit CZLDHeader(CZLDFile& file) : m_file(file) {}

  // Writes both records into the first block of their types, appending the blocks when
  // missing. False when the file is closed or read-only or a write fails.
  bool WriteHeaderRecords();
  // Reads the model header (false when there is no block of type 100 or it cannot be read) and,
  // when there is one, the model information. Throws Vyk::File::FormatError when a block is
  // damaged or the section size is unusable.
  bool ReadHeaderRecords();
  void Reset();

  SModelHeader& Model() { return m_model; }
  const SModelHeader& Model() const { return m_model; }
  SModelInfo& Info() { return m_info; }
  const SModelInfo& Info() const { return m_info; }

  // Largest section size: a sounding is addressed by its section id and a 16-bit index within
  // the section, so a section holds 65536 soundings at most. A larger size is refused by
  // Create and is a damaged model header in a file.
  static constexpr int kMaxSectionSize = 65536;

 private:
  CZLDFile& m_file;
  SModelHeader m_model;
  SModelInfo m_info;
};

}  // namespace VYK::ZLD2
