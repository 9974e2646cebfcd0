#pragma once
// The line selection that the point readers consult: which line files of the survey take part.
// Either one answer for all lines (the all-lines flag), or a set of enabled line files. A
// sounding is mapped to its line file through its ping (ping -> transducer) and its transducer
// (transducer -> system -> line file), both maps read once from the model's records and cached
// until the selection is reset.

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
    m_allLines = true;
    m_allAnswer = answer;
  }
  bool IsAllLines() const { return m_allLines; }
  bool AllLinesAnswer() const { return m_allAnswer; }
  // Lists a line file with its state and clears the all-lines flag.
  void SetLineEnabled(int32_t lineFile, bool enabled);
  const std::map<int32_t, bool>& Lines() const { return m_lines; }

  // The line file of a ping through the cached maps (built from the model on first use); -1 when
  // the ping or its transducer is unknown.
  int32_t LineFileOfPing(VYK::ZLD2::CZLD& model, int32_t ping);
  // Whether soundings of the ping are read: the all-lines answer, or the line listed and enabled.
  bool IsPingEnabled(VYK::ZLD2::CZLD& model, int32_t ping);
  // Whether the maps have been read (tests).
  bool HasMaps() const { return m_mapsBuilt; }

 private:
  void BuildMaps(VYK::ZLD2::CZLD& model);

  bool m_allLines = true;
  bool m_allAnswer = true;
  std::map<int32_t, bool> m_lines;
  std::mutex m_mapLock;
  bool m_mapsBuilt = false;
  std::vector<int32_t> m_pingTransducer;  // by ping index
  std::vector<int32_t> m_transducerLine;  // by transducer index
};
