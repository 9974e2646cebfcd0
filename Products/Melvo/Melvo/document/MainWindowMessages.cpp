/*
 * Keeps posted messages and message-box texts in two vectors, in posting order, with every access
 * under one mutex.
 */
#include "MainWindowMessages.h"

namespace Vyk {

void CRecordingMainWindowMessages::Post(uint32_t message, int64_t wParam, int64_t lParam) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_messages.push_back({message, wParam, lParam});
}

void CRecordingMainWindowMessages::PostMessageBox(const std::string& text) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_boxes.push_back(text);
}

// Returns a copy made under the lock, so the caller can walk it while other threads go on posting.
std::vector<sWindowMessage> CRecordingMainWindowMessages::Messages() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_messages;
}

std::vector<sWindowMessage> CRecordingMainWindowMessages::MessagesWithoutProgress() const {
  std::lock_guard<std::mutex> guard(m_lock);
  std::vector<sWindowMessage> out;
  for (const auto& m : m_messages) {
    if (m.message != kMsgProgress) out.push_back(m);
  }
  return out;
}

std::vector<std::string> CRecordingMainWindowMessages::MessageBoxes() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_boxes;
}

// Both lists are emptied under one hold of the lock; a post from another thread falls before or
// after, not between.
void CRecordingMainWindowMessages::Clear() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_messages.clear();
  m_boxes.clear();
}

}  // namespace Vyk
