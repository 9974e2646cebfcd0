#pragma once
// The document's update broadcast as its senders see it: a hint number that every view of the
// document receives (the sender usually names no view, so it receives its own hint too). The
// document implements it over its views; tests record it.

#include <mutex>
#include <utility>
#include <vector>

#include "RealPolygon.h"

namespace Vyk {

enum UpdateHint : int {
  kHintPointLoadRequested = 14,
  kHintPointLoadFinished = 15,
  kHintTriangulationRequested = 16,
  kHintTriangulationFinished = 17,
  kHintNewLineSet = 41,
};

// What a hint carries beyond its number.
class CHintObject {
 public:
  virtual ~CHintObject() = default;
};

// Hint 41: a line of the lines dialog taken as the scroll line (kind 0), the selection polygon
// (kind 1) or the profile line (kind 2).
class CHintNewLineSet : public CHintObject {
 public:
  enum Kind : int { kScrollLine = 0, kSelectionPolygon = 1, kProfileLine = 2 };
  CHintNewLineSet() = default;
  CHintNewLineSet(int kind, CRealPolygon polygon) : kind(kind), polygon(std::move(polygon)) {}
  int kind = kScrollLine;
  CRealPolygon polygon;
};

class IUpdateHints {
 public:
  virtual ~IUpdateHints() = default;
  virtual void SendHint(int hint) = 0;
  // A hint with its object; a sink that reads no objects takes the number alone.
  virtual void SendHintObject(int hint, const CHintObject& object) {
    (void)object;
    SendHint(hint);
  }
};

class CRecordingUpdateHints : public IUpdateHints {
 public:
  void SendHint(int hint) override {
    std::lock_guard<std::mutex> guard(m_lock);
    m_hints.push_back(hint);
  }
  void SendHintObject(int hint, const CHintObject& object) override {
    std::lock_guard<std::mutex> guard(m_lock);
    m_hints.push_back(hint);
    if (auto* lineSet = dynamic_cast<const CHintNewLineSet*>(&object)) m_lineSets.push_back(*lineSet);
  }
  std::vector<int> Hints() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_hints;
  }
  void Clear() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_hints.clear();
    m_lineSets.clear();
  }
  // The line sets of the hints 41 received, in order.
  std::vector<CHintNewLineSet> LineSets() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_lineSets;
  }

 private:
  mutable std::mutex m_lock;
  std::vector<int> m_hints;
  std::vector<CHintNewLineSet> m_lineSets;
};

}  // namespace Vyk
