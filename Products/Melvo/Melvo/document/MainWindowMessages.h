#pragma once
// What workers, views and dialogs tell the main window: private window messages (a number and
// two parameters) and message boxes that the main window shows on its own thread. Posting
// never blocks, so a worker thread can report while the user-interface thread waits for it.
// The main frame implements the sink; tests record it.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace Vyk {

// Private messages of the main window, with their parameters.
enum MainWindowMessage : uint32_t {
  kMsgJobStarted = 2662,        // status bar: progress begins
  kMsgJobEnded = 2663,          // status bar: progress ends
  kMsgStatusText = 2664,        // lParam: string number of the status text
  kMsgProgress = 2665,          // lParam: percent 0..100
  kMsgPointsLoaded = 2666,      // lParam: number of points loaded
  kMsgTriangulationEnded = 2667,
};

struct sWindowMessage {
  uint32_t message = 0;
  int64_t wParam = 0;
  int64_t lParam = 0;
  bool operator==(const sWindowMessage&) const = default;
};

class IMainWindowMessages {
 public:
  virtual ~IMainWindowMessages() = default;
  // Queues a private message for the main window.
  virtual void Post(uint32_t message, int64_t wParam, int64_t lParam) = 0;
  // Queues a message box that the main window shows on the user-interface thread.
  virtual void PostMessageBox(const std::string& text) = 0;
};

// Records everything posted, from any thread.
class CRecordingMainWindowMessages : public IMainWindowMessages {
 public:
  void Post(uint32_t message, int64_t wParam, int64_t lParam) override;
  void PostMessageBox(const std::string& text) override;
  std::vector<sWindowMessage> Messages() const;
  // The messages without the progress reports (2665).
  std::vector<sWindowMessage> MessagesWithoutProgress() const;
  std::vector<std::string> MessageBoxes() const;
  void Clear();

 private:
  mutable std::mutex m_lock;
  std::vector<sWindowMessage> m_messages;
  std::vector<std::string> m_boxes;
};

}  // namespace Vyk
