#include "KVDLoad.h"
#include "KvdImport.h"

namespace VYK::ZLD2 {

namespace {

// The plug-in's loader: the whole file, every stream, in either generation. The load sees a
// progress object of its own that shows nothing.
class CKvdFileLoader : public IKvdFileLoader {
 public:
  bool Load(const std::string& path, Vyk::KVD2::CKVD& model, std::string& reason) override {
    static IProgress silent;
    Vyk::KVD2::sLoadReport report;
    if (Vyk::KVD2::Load(model, path, Vyk::KVD2::kLoadEverything, silent, &report)) return true;
    reason = report.error.empty() ? "the file cannot be read" : report.error;
    return false;
  }
};

}  // namespace

IKvdFileLoader& DefaultKvdFileLoader() {
  static CKvdFileLoader loader;
  return loader;
}

}  // namespace VYK::ZLD2
