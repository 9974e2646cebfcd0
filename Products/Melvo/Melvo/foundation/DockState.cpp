// The stored form of a frame's bar layout.

#include "DockState.h"

#include "LittleEndian.h"

namespace Vyk {

// The order and widths of the writes must match the reads in DecodeDockState; changing either
// calls for a new version number. The limits on counts are not tested here, so the caller has to
// stay within them for the record to be readable again.
std::vector<uint8_t> EncodeDockState(const sDockState& state) {
  LE::CWriter out;
  out.Write<uint32_t>(kDockStateVersion).Write<uint32_t>(static_cast<uint32_t>(state.bars.size()));
  for (const sDockBar& bar : state.bars) {
    // A bar takes 23 bytes plus 4 for each entry, so one with two entries takes 31.
    out.Write<uint32_t>(bar.id)
        .Write<uint8_t>(bar.visible ? 1 : 0)
        .Write<uint8_t>(bar.horizontal ? 1 : 0)
        .Write<uint8_t>(bar.floating ? 1 : 0)
        .Write<int32_t>(bar.mruWidth)
        .Write<int32_t>(bar.x)
        .Write<int32_t>(bar.y)
        .Write<uint32_t>(static_cast<uint32_t>(bar.entries.size()));
    for (uint32_t entry : bar.entries) out.Write<uint32_t>(entry);
  }
  out.Write<uint32_t>(static_cast<uint32_t>(state.layout.size()));
  out.WriteBytes(state.layout.data(), state.layout.size());
  return out.Release();
}

// Fills a local state and moves it out only at the end, so state is unchanged on false.
bool DecodeDockState(const std::vector<uint8_t>& bytes, sDockState& state, std::string& error) {
  try {
    LE::CReader in(bytes);
    const uint32_t version = in.Read<uint32_t>();
    if (version != kDockStateVersion) {
      error = "bar layout of version " + std::to_string(version) + ", expected " + std::to_string(kDockStateVersion);
      return false;
    }
    const uint32_t count = in.Read<uint32_t>();
    // Tested before resize, so a damaged count cannot ask for a huge allocation; the entry count
    // below is treated likewise.
    if (count > kMaxDockBars) {
      error = "bar layout lists " + std::to_string(count) + " bars";
      return false;
    }
    sDockState decoded;
    decoded.bars.resize(count);
    for (sDockBar& bar : decoded.bars) {
      bar.id = in.Read<uint32_t>();
      bar.visible = in.Read<uint8_t>() != 0;
      bar.horizontal = in.Read<uint8_t>() != 0;
      bar.floating = in.Read<uint8_t>() != 0;
      bar.mruWidth = in.Read<int32_t>();
      bar.x = in.Read<int32_t>();
      bar.y = in.Read<int32_t>();
      const uint32_t entries = in.Read<uint32_t>();
      if (entries > kMaxDockBarEntries) {
        error = "bar " + std::to_string(bar.id) + " lists " + std::to_string(entries) + " entries";
        return false;
      }
      bar.entries.resize(entries);
      for (uint32_t& entry : bar.entries) entry = in.Read<uint32_t>();
    }
    const uint32_t layoutSize = in.Read<uint32_t>();
    // The size is compared with what is left before Take, so a layout that is cut off gets this
    // message and not the one for a short record.
    if (layoutSize > kMaxDockLayoutBytes || layoutSize > in.Remaining()) {
      error = "bar layout text of " + std::to_string(layoutSize) + " bytes does not fit the record";
      return false;
    }
    decoded.layout.assign(reinterpret_cast<const char*>(in.Take(layoutSize)), layoutSize);
    // A valid record is used up exactly; left-over bytes mean that the counts and the data
    // disagree.
    if (!in.AtEnd()) {
      error = "bar layout record has " + std::to_string(in.Remaining()) + " bytes too many";
      return false;
    }
    state = std::move(decoded);
    return true;
  } catch (const LE::OutOfRange& e) {
    error = std::string("bar layout record is short: ") + e.what();
    return false;
  }
}

}  // namespace Vyk
