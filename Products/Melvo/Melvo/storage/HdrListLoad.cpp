// Reading the header block of a survey database into the list.

#include <vector>

#include "FileException.h"
#include "FormatString.h"
#include "HdrList.h"
#include "HdrRecordFields.h"
#include "LittleEndian.h"
#include "Logging.h"
#include "UserInterface.h"
#include "VYKFile.h"

namespace Vyk {

namespace {

void Warn(const std::string& text) { Ui::Message(text, "Melvo", Ui::MessageKind::Warning, Ui::Buttons::Ok); }

}  // namespace

// Empties the list on the way out, so a failed load leaves no partial records behind. It returns
// false so that Load can return the call itself.
bool CHdrList::Fail(const std::string& detail) {
  m_loadError = detail;
  LogMessage(1, "CHdrList::Load() : %s", detail.c_str());
  RemoveAll();
  return false;
}

// Looks for the current header block first and takes the older form only when that one is absent.
// A header that is absent, unsupported or damaged gives false with m_loadError set; exceptions
// reach the caller after the list is emptied.
bool CHdrList::Load(CVYKFile& file, bool showMessages) {
  RemoveAll();
  m_loadError.clear();
  const std::string title = file.GetFileTitle();
  try {
    // This search has to come before those for the header, because ReadHeaderBlock reads from
    // wherever the last search left the file. The answer is needed only by the upgrade step.
    const bool hasObservationEvents = FindDatabaseBlock(file, DatabaseBlock::ObservationEvents);
    ReadResult read;
    if (FindDatabaseBlock(file, DatabaseBlock::HeaderDefinitions)) {
      read = ReadHeaderBlock(file, false);
    } else if (FindDatabaseBlock(file, DatabaseBlock::HeaderDefinitionsOld)) {
      read = ReadHeaderBlock(file, true);
      // Only the older form gives this result, and Fail has already emptied the list and logged
      // the detail by then.
      if (read == ReadResult::Unsupported) {
        if (showMessages) Warn(FormatString("Unsupported header record in file: %s", title.c_str()));
        return false;
      }
    } else {
      if (showMessages) Warn(FormatString("No header found in file: %s", title.c_str()));
      return Fail(FormatString("No header found in file: %s", title.c_str()));
    }
    if (read != ReadResult::Ok) return false;
    BringToCurrentForms(hasObservationEvents);
  } catch (...) {
    // Records appended before the exception would otherwise stay in the list as a half-read
    // header.
    RemoveAll();
    throw;
  }
  return true;
}

// Reads the block at the file's position (its head) record by record. Every record must fit in
// what remains of the payload; nothing beyond the block is read.
CHdrList::ReadResult CHdrList::ReadHeaderBlock(CVYKFile& file, bool olderForm) {
  const std::string title = file.GetFileTitle();
  uint8_t headBytes[kDatabaseBlockHeadSize];
  file.ReadExactly(headBytes, sizeof headBytes);
  sDatabaseBlockHead blockHead;
  kDatabaseBlockHeadLayout.Read(headBytes, blockHead);
  const int32_t size = blockHead.size;
  if (size < 0) {
    Fail(FormatString("Header block has a negative size (%d) in file: %s", size, title.c_str()));
    return ReadResult::Damaged;
  }
  const int64_t start = file.GetPosition();
  // Checked before the buffer is allocated, so a corrupt size cannot ask for more memory than the
  // file could fill.
  if (size > file.GetLength() - start) throw File::UnexpectedEOF(file.GetFilePath());
  std::vector<uint8_t> payload(static_cast<std::size_t>(size));
  file.ReadExactly(payload.data(), payload.size());

  LE::CReader r(payload);
  // Takes the offset from the reader at the time of the call, so the reader must stand at the
  // record's start when this is called.
  auto damaged = [&](const std::string& what) {
    Fail(FormatString("Header record at offset %lld %s in file: %s",
                      static_cast<long long>(start + static_cast<int64_t>(r.Position())), what.c_str(),
                      title.c_str()));
    return ReadResult::Damaged;
  };
  // A record starts only where at least 4 bytes of the payload remain; fewer are ignored.
  while (r.Remaining() >= 4) {
    const std::size_t recordStart = r.Position();
    int32_t id = 0, length = 0;
    uint8_t type = 0;
    if (olderForm) {
      id = r.Read<int32_t>();
      length = HdrRecordLength(id);
      // The older form stores no length, so after an unknown id the start of the next record
      // cannot be found and reading stops.
      if (length == 0) {
        r.Seek(recordStart);
        Fail(FormatString("Unsupported header record %d at offset %lld in file: %s", id,
                          static_cast<long long>(start + static_cast<int64_t>(recordStart)), title.c_str()));
        return ReadResult::Unsupported;
      }
      if (static_cast<std::size_t>(length) + kHdrOlderTailSize > r.Remaining()) {
        r.Seek(recordStart);
        return damaged(FormatString("(id %d, %d bytes) runs past the end of the header block", id, length));
      }
    } else {
      if (r.Remaining() < static_cast<std::size_t>(kHdrCurrentHeadSize)) return damaged("is cut short by the end of the header block");
      sHdrRecordHead head;
      kHdrRecordHeadLayout.Read(r.Take(static_cast<std::size_t>(kHdrCurrentHeadSize)), head);
      length = head.length;
      type = head.type;
      id = head.id;
      r.Seek(recordStart);
      const int32_t known = HdrRecordLength(id);
      if (length < 0) return damaged(FormatString("(id %d) has a negative length %d", id, length));
      // An id missing from the length table gives 0 and is accepted with its stored length. Id 65,
      // by contrast, must have exactly 104 bytes.
      if (known != 0 && known != length)
        return damaged(FormatString("(id %d) has length %d where %d is required", id, length, known));
      // The subtraction cannot wrap, as the check above found room for the whole head and the
      // reader is back at its start.
      if (static_cast<std::size_t>(length) + kHdrCurrentTailSize > r.Remaining() - kHdrCurrentHeadSize)
        return damaged(FormatString("(id %d, %d bytes) runs past the end of the header block", id, length));
      r.Skip(kHdrCurrentHeadSize);
    }
    const uint8_t* data = r.Take(static_cast<std::size_t>(length));
    // Taken before the values are read, so it is the file offset just past the data. With start
    // 1000, a first older record of id 74 has a 4-byte id and 3 data bytes, giving 1007.
    const int64_t after = start + static_cast<int64_t>(r.Position());
    sHdrEntry& e = Append(id, length, data, r.Read<int32_t>());
    if (olderForm) e.value2 = r.Read<int32_t>();
    e.position = static_cast<int32_t>(static_cast<uint32_t>(after & 0xFFFFFFFF));
    e.type = type;
  }
  RefreshListValues();
  return ReadResult::Ok;
}

}  // namespace Vyk
