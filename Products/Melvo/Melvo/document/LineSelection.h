#pragma once
// The line selection that the point readers consult: which line files of the survey take part.
// Either one answer for all lines (the all-lines flag), or a set of enabled line files. A
// sounding is mapped to its line file through its ping (ping -> transducer) and its transducer
// (transducer -> system -> line file), both maps read once from the model's records and cached
// until the selection is reset; records appended to the model later (an import) are read when a
// ping beyond the maps is asked for.
//
// The main frame changes the selection when the user ticks files while the cleaning readers may
// ask it from their workers: the listed lines and the maps are kept under one lock, the flags
// are atomic.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace VYK::ZLD2 {
class CZLD;
}

class CLineSelection {
 public:
  // Back to every line: the all-lines flag set with the answer true, no line files listed, the
  // maps forgotten.
  void Reset();

  void SetAllLines(bool answer) {
    m_allAnswer = answer;
    m_allLines = true;
  }
  bool IsAllLines() const { return m_allLines; }
  bool AllLinesAnswer() const { return m_allAnswer; }
  // Lists a line file with its state and clears the all-lines flag.
  void SetLineEnabled(int32_t lineFile, bool enabled);
  // Lists exactly these line files with their states (files listed before and not here are
  // dropped) and clears the all-lines flag. The maps are kept.
  void SetLines(std::map<int32_t, bool> lines);
  std::map<int32_t, bool> Lines() const;

  // The line file of a ping through the cached maps (built from the model on first use); -1 when
  // the ping or its transducer is unknown.
  int32_t LineFileOfPing(VYK::ZLD2::CZLD& model, int32_t ping);
  // Whether soundings of the ping are read: the all-lines answer, or the line listed and enabled.
  bool IsPingEnabled(VYK::ZLD2::CZLD& model, int32_t ping);
  // Whether the maps have been read (tests).
  bool HasMaps() const { return m_mapsBuilt; }

 private:
  // Both under m_lock.
  void BuildMaps(VYK::ZLD2::CZLD& model);
  int32_t LineFileOfPingLocked(VYK::ZLD2::CZLD& model, int32_t ping);

  std::atomic<bool> m_allLines = true;
  std::atomic<bool> m_allAnswer = true;
  mutable std::mutex m_lock;  // the listed lines and the maps
  std::map<int32_t, bool> m_lines;
  bool m_mapsBuilt = false;
  std::vector<int32_t> m_pingTransducer;  // by ping index
  std::vector<int32_t> m_transducerLine;  // by transducer index
};
