#pragma once
// Writes a new survey database that holds the header definitions of a header list and nothing
// else: the block count 1 and one header block (33) of current-form records, each of type 0, in
// the list's order (layouts in VYKFile.h and HdrRecordFields.h):
//
//   int32 1                          block count
//   int32 33, int32 payload size     block head
//   per record: int32 length, uint8 0, int32 id, the data, int32 value
//
// The file is written to a temporary file beside the target and linked into place only when
// complete; a database that already exists is never touched (the write then fails).

#include <cstdint>
#include <string>
#include <vector>

namespace Vyk {

class CHdrList;

class CSurveyDatabaseWriter {
 public:
  // Writes the database. False when a file of that name exists, the list is too large for a
  // block, or the file cannot be written; Error() then says why, naming the file, and no file
  // of that name is left behind that was not there before.
  bool Write(const std::string& path, const CHdrList& list);
  const std::string& Error() const { return m_error; }

  // The bytes of such a database; false when the records do not fit in one block.
  static bool DatabaseBytes(const CHdrList& list, std::vector<uint8_t>& bytes);

 private:
  std::string m_error;
};

}  // namespace Vyk
