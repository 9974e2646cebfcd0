#pragma once
// The older-generation branch of the KVD load.

#include <cstdint>
#include <string>

namespace Vyk::KVD2 {

class CKVD;

// Reads an older stream archive into the model with the section mask the load flags choose
// (0xFFFF with 0x0020). False with a reason when the file is not such an archive or is damaged.
bool LoadOlderArchive(CKVD& model, const std::string& path, uint32_t flags, std::string& error);

}  // namespace Vyk::KVD2
