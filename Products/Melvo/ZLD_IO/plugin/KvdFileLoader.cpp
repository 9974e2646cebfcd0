#include <filesystem>

#include "KvdImport.h"

namespace VYK::ZLD2 {

namespace {

// The plug-in's loader. The load of KVD files is not part of this build yet, so
// every file is refused with a reason that says so; the import reports it and goes on.
class CKvdFileLoader : public IKvdFileLoader {
 public:
  bool Load(const std::string& path, Vyk::KVD2::CKVD&, std::string& reason) override {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
      reason = "the file cannot be opened";
      return false;
    }
    reason = "this build has no reader for KVD files";
    return false;
  }
};

}  // namespace

IKvdFileLoader& DefaultKvdFileLoader() {
  static CKvdFileLoader loader;
  return loader;
}

}  // namespace VYK::ZLD2
