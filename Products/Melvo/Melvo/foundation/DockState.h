#pragma once
// The docking layout of a frame's control bars as the settings keep it, and what a frame
// offers to have it saved and restored (SaveBarState / LoadBarState of the settings provider).

#include <cstdint>
#include <string>
#include <vector>

namespace Vyk {

struct sDockBar {
  uint32_t id = 0;           // the control bar's id (a dock bar lists the bars docked in it)
  bool visible = true;
  bool horizontal = true;
  bool floating = false;
  int32_t mruWidth = 0;      // last docked width
  int32_t x = 0, y = 0;      // position (floating) or place in its row
  std::vector<uint32_t> entries;  // ids of the bars docked in this one, in order; 0 ends a row
};

struct sDockState {
  std::vector<sDockBar> bars;
  std::string layout;        // the toolkit's own description of the arrangement, opaque here
};

class IDockFrame {
 public:
  virtual ~IDockFrame() = default;
  virtual sDockState GetDockState() const = 0;
  virtual bool HasControlBar(uint32_t id) const = 0;
  virtual void SetDockState(const sDockState& state) = 0;
};

// The stored record (the binary value "DockState"), little-endian:
//   uint32 version (1), uint32 bar count, then per bar: uint32 id, uint8 visible, uint8
//   horizontal, uint8 floating, int32 mruWidth, int32 x, int32 y, uint32 entry count,
//   uint32 entries...; then uint32 layout length and the layout's UTF-8 bytes.
inline constexpr uint32_t kDockStateVersion = 1;
inline constexpr uint32_t kMaxDockBars = 1024;
inline constexpr uint32_t kMaxDockBarEntries = 256;  // a state listing more is refused
inline constexpr uint32_t kMaxDockLayoutBytes = 1 << 20;

std::vector<uint8_t> EncodeDockState(const sDockState& state);
// False with `error` set for a record that is short, of another version, or holds absurd counts.
bool DecodeDockState(const std::vector<uint8_t>& bytes, sDockState& state, std::string& error);

}  // namespace Vyk
