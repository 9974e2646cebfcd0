/*
 * Decides whether a ping counts as selected, by the line file it was recorded in. A ping leads to
 * its line file through its transducer and that transducer's system; the two lookup tables for
 * this are read from the model at the first query that needs them and kept until Reset. Selection
 * and tables share one mutex, so the methods that take it call only helpers that don't.
 */
#include "LineSelection.h"

#include <string>

#include "ZLD.h"

void CLineSelection::Reset() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_allAnswer = true;
  m_allLines = true;
  m_lines.clear();
  m_mapsBuilt = false;
  m_pingTransducer.clear();
  m_transducerLine.clear();
}

// Ends the all-lines state even when enabled is false; from then on a line without an entry counts
// as disabled.
void CLineSelection::SetLineEnabled(int32_t lineFile, bool enabled) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_lines[lineFile] = enabled;
  m_allLines = false;
}

void CLineSelection::SetLines(std::map<int32_t, bool> lines) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_lines = std::move(lines);
  m_allLines = false;
}

std::map<int32_t, bool> CLineSelection::Lines() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_lines;
}

// Runs with m_lock already held by the caller. Example: ping 5 on transducer 2, transducer 2 on
// system 0, system 0 from line file 7 gives m_pingTransducer[5] = 2 and m_transducerLine[2] = 7.
void CLineSelection::BuildMaps(VYK::ZLD2::CZLD& model) {
  std::vector<int32_t> systemLine(static_cast<std::size_t>(model.GetSystemCount()), -1);
  for (int i = 0; i < model.GetSystemCount(); ++i) {
    int32_t lineFile, id, type;
    double diameter;
    std::string name;
    // A record that can't be read keeps its -1, which LineFileOfPing later returns as "no line
    // file".
    if (model.GetSystem(i, lineFile, id, type, diameter, name)) systemLine[static_cast<std::size_t>(i)] = lineFile;
  }
  m_transducerLine.assign(static_cast<std::size_t>(model.GetTransducerCount()), -1);
  for (int i = 0; i < model.GetTransducerCount(); ++i) {
    int32_t system, id, beams;
    double roll, pitch, heading;
    if (model.GetTransducer(i, system, id, beams, roll, pitch, heading) && system >= 0 &&
        static_cast<std::size_t>(system) < systemLine.size())
      m_transducerLine[static_cast<std::size_t>(i)] = systemLine[static_cast<std::size_t>(system)];
  }
  m_pingTransducer.assign(static_cast<std::size_t>(model.GetPingCount()), -1);
  for (int i = 0; i < model.GetPingCount(); ++i) {
    int32_t system, transducer, v1, v2, first, last;
    double time, tide;
    if (model.GetPing(i, system, transducer, v1, v2, time, tide, first, last))
      m_pingTransducer[static_cast<std::size_t>(i)] = transducer;
  }
  m_mapsBuilt = true;
}

int32_t CLineSelection::LineFileOfPing(VYK::ZLD2::CZLD& model, int32_t ping) {
  std::lock_guard<std::mutex> guard(m_lock);
  return LineFileOfPingLocked(model, ping);
}

int32_t CLineSelection::LineFileOfPingLocked(VYK::ZLD2::CZLD& model, int32_t ping) {
  // Records are only appended: a ping past the maps that the model holds came with an import
  // after the maps were read (its transducer, system and line file with it).
  if (!m_mapsBuilt || (ping >= 0 && static_cast<std::size_t>(ping) >= m_pingTransducer.size() &&
                       ping < model.GetPingCount()))
    BuildMaps(model);
  // Still out of range after the rebuild check: the model holds no such ping.
  if (ping < 0 || static_cast<std::size_t>(ping) >= m_pingTransducer.size()) return -1;
  const int32_t transducer = m_pingTransducer[static_cast<std::size_t>(ping)];
  if (transducer < 0 || static_cast<std::size_t>(transducer) >= m_transducerLine.size()) return -1;
  return m_transducerLine[static_cast<std::size_t>(transducer)];
}

bool CLineSelection::IsPingEnabled(VYK::ZLD2::CZLD& model, int32_t ping) {
  if (m_allLines) return m_allAnswer;
  std::lock_guard<std::mutex> guard(m_lock);
  // The selection may have gone back to every line meanwhile.
  if (m_allLines) return m_allAnswer;
  // A ping without a line file is looked up as -1, so it is disabled unless the map has an enabled
  // entry for -1.
  const auto it = m_lines.find(LineFileOfPingLocked(model, ping));
  return it != m_lines.end() && it->second;
}
