#pragma once
// Helpers shared by the catalogue readers (not installed for other code).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Vyk::S57::CatalogText {

// The whole file; std::nullopt when it cannot be opened. A file beyond 64 MiB (no catalogue is
// near that) raises Vyk::File::FormatError.
std::optional<std::string> ReadWholeFile(const std::string& path);

// A plain decimal number (digits only) that fits 32 bits; std::nullopt otherwise.
std::optional<uint32_t> ParseDecimal(std::string_view text);
// The same with an optional minus sign.
std::optional<int64_t> ParseSignedDecimal(std::string_view text);

}  // namespace Vyk::S57::CatalogText
