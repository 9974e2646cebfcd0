#pragma once
// The notification broadcaster of the chart code. Chart code shows no message boxes and writes
// no logs itself: it posts what happens (a cell loaded, a file that could not be read, a
// geometry repaired, a symbol missing) to the one process-wide CNotifier, which hands each
// notification to every registered listener, and goes on. The program registers no listener
// of its own; a log or a status window can be attached without touching the chart code.

#include <memory>
#include <string>
#include <vector>

// The kinds of notification.
enum NotificationKind : int {
  NotificationInfo = 0,     // progress of long steps
  NotificationReading = 1,  // start of reading a data file
  NotificationWarning = 2,
  NotificationError = 3,
};

class CNotification {
 public:
  // A notification that the key says all of (an event of the kernel, no texts to complete it).
  CNotification(int kind, std::string key);
  CNotification(int kind, std::string key, std::string argument);
  CNotification(int kind, std::string key, std::string first, std::string second);

  int kind;
  std::string key;                     // upper-case identifier of the event, "CELL_LOAD" ...
  std::vector<std::string> arguments;  // the texts that complete the message, in order
};

class INotificationListener {
 public:
  virtual ~INotificationListener() = default;
  virtual void OnNotification(const CNotification& notification) = 0;
};

// No lock: notifications are posted and listeners added on the user-interface thread.
class CNotifier {
 public:
  // The process-wide broadcaster, made on first use.
  static CNotifier& Instance();
  // For tests: drops the broadcaster and its listeners; the next Instance makes a new one.
  static void ResetInstance();

  // Hands a copy of the notification to every listener in registration order, on the caller's
  // thread; returns after the last one.
  void Post(const CNotification& notification);
  // Appends the listener (not owned; duplicates allowed: it then hears each notification twice).
  void AddListener(INotificationListener* listener);
  // Removes every entry of the listener.
  void RemoveListener(INotificationListener* listener);

 private:
  std::vector<INotificationListener*> m_listeners;
};

// Build and post in one call.
void NotifyInfo(const std::string& key, const std::string& argument);
void NotifyKernelInfo(const std::string& key, const std::string& argument);
// An event of the kernel (kind NotificationReading) with no argument texts.
void NotifyKernelEvent(const std::string& key);
void NotifyWarning(const std::string& key, const std::string& argument);
void NotifyWarning(const std::string& key, const std::string& first, const std::string& second);
void NotifyError(const std::string& key, const std::string& argument);
void NotifyError(const std::string& key, const std::string& first, const std::string& second);
