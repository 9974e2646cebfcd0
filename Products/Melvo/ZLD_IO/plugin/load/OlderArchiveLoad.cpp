#include "OlderArchiveLoad.h"

namespace Vyk::KVD2 {

bool LoadOlderArchive(CKVD&, const std::string&, uint32_t, std::string& error) {
  error = "not a readable KVD file of the current generation, and older KVD archives cannot be read yet";
  return false;
}

}  // namespace Vyk::KVD2
