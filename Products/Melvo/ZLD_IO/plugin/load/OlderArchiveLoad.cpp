/*
 * Turns load flags into either a full or a by-section archive read, and a failed read into error
 * text.
 */
#include "OlderArchiveLoad.h"

#include "KVDArchiveFile.h"
#include "KVDLoad.h"

namespace Vyk::KVD2 {

bool LoadOlderArchive(CKVD& model, const std::string& path, uint32_t flags, std::string& error) {
  KVDArchiveFile archive;
  // The ping flag outranks the section flags: 0x0028 takes LoadAll, 0x0008 takes Load with only
  // its first switch true.
  const bool ok = (flags & kLoadPings) ? archive.LoadAll(model, path)
                                       : archive.Load(model, path, (flags & kLoadFixes) != 0,
                                                      (flags & kLoadCoverage) != 0, (flags & kLoadNodeData) != 0);
  // On success, error keeps whatever the caller passed in.
  if (!ok) error = "not a readable KVD file (" + archive.Error() + ")";
  return ok;
}

}  // namespace Vyk::KVD2
