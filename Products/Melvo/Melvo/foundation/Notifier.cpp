/*
 * Builds notifications and hands them to registered listeners through one lazily created
 * broadcaster. Each free function picks a kind, builds a temporary notification and posts it, so
 * callers need no reference to the broadcaster. Delivery is synchronous and works on copies of
 * both the notification and the listener list. The list holds raw pointers that are not owned, so
 * a listener must be removed before it is destroyed.
 */
#include "Notifier.h"

#include <algorithm>
#include <utility>

CNotification::CNotification(int kind, std::string key) : kind(kind), key(std::move(key)) {}

CNotification::CNotification(int kind, std::string key, std::string argument)
    : kind(kind), key(std::move(key)), arguments{std::move(argument)} {}

CNotification::CNotification(int kind, std::string key, std::string first, std::string second)
    : kind(kind), key(std::move(key)), arguments{std::move(first), std::move(second)} {}

namespace {

// A function-local static is built on the first call, so posting works even during static
// initialisation of other files. It holds a pointer rather than the object so that ResetInstance
// can destroy the broadcaster.
std::unique_ptr<CNotifier>& Slot() {
  static std::unique_ptr<CNotifier> notifier;
  return notifier;
}

}  // namespace

CNotifier& CNotifier::Instance() {
  auto& slot = Slot();
  if (!slot) slot = std::make_unique<CNotifier>();
  return *slot;
}

// References obtained earlier from Instance() dangle after this call.
void CNotifier::ResetInstance() { Slot().reset(); }

void CNotifier::Post(const CNotification& notification) {
  const CNotification copy = notification;
  // Walk a copy of the list, so a listener that (against the rules) adds or removes listeners
  // cannot break the walk.
  const std::vector<INotificationListener*> listeners = m_listeners;
  // A listener added during the walk hears only later posts; one removed during it is still called
  // here, so it must stay alive until Post returns.
  for (INotificationListener* listener : listeners) listener->OnNotification(copy);
}

void CNotifier::AddListener(INotificationListener* listener) { m_listeners.push_back(listener); }

// An unregistered pointer leaves the list unchanged.
void CNotifier::RemoveListener(INotificationListener* listener) { std::erase(m_listeners, listener); }

void NotifyInfo(const std::string& key, const std::string& argument) {
  CNotifier::Instance().Post(CNotification(NotificationInfo, key, argument));
}
void NotifyInfo(const std::string& key) { CNotifier::Instance().Post(CNotification(NotificationInfo, key)); }
void NotifyStep(const std::string& key, const std::string& argument) {
  CNotifier::Instance().Post(CNotification(NotificationReading, key, argument));
}
void NotifyKernelInfo(const std::string& key, const std::string& argument) { NotifyStep(key, argument); }
void NotifyKernelEvent(const std::string& key) {
  CNotifier::Instance().Post(CNotification(NotificationReading, key));
}
void NotifyWarning(const std::string& key, const std::string& argument) {
  CNotifier::Instance().Post(CNotification(NotificationWarning, key, argument));
}
void NotifyWarning(const std::string& key) { CNotifier::Instance().Post(CNotification(NotificationWarning, key)); }
void NotifyWarning2(const std::string& key, const std::string& first, const std::string& second) {
  CNotifier::Instance().Post(CNotification(NotificationWarning, key, first, second));
}
void NotifyWarning(const std::string& key, const std::string& first, const std::string& second) {
  NotifyWarning2(key, first, second);
}
void NotifyError(const std::string& key, const std::string& argument) {
  CNotifier::Instance().Post(CNotification(NotificationError, key, argument));
}
void NotifyError2(const std::string& key, const std::string& first, const std::string& second) {
  CNotifier::Instance().Post(CNotification(NotificationError, key, first, second));
}
void NotifyError(const std::string& key, const std::string& first, const std::string& second) {
  NotifyError2(key, first, second);
}

std::string NotificationText(const std::filesystem::path& path) {
  // In C++20 u8string() yields char8_t, which does not convert to std::string, so the bytes are
  // copied over unchanged.
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}
