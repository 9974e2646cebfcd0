#pragma once
// The document's update broadcast as its senders see it: a hint number that every view of the
// document receives (the sender usually names no view, so it receives its own hint too). The
// document implements it over its views; tests record it.

#include <mutex>
#include <vector>

namespace Vyk {

enum UpdateHint : int {
  kHintPointLoadRequested = 14,
  kHintPointLoadFinished = 15,
  kHintTriangulationRequested = 16,
  kHintTriangulationFinished = 17,
};

class IUpdateHints {
 public:
  virtual ~IUpdateHints() = default;
  virtual void SendHint(int hint) = 0;
};

class CRecordingUpdateHints : public IUpdateHints {
 public:
  void SendHint(int hint) override {
    std::lock_guard<std::mutex> guard(m_lock);
    m_hints.push_back(hint);
  }
  std::vector<int> Hints() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_hints;
  }

 private:
  mutable std::mutex m_lock;
  std::vector<int> m_hints;
};

}  // namespace Vyk
