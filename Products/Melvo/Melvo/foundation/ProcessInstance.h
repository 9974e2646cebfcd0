#pragma once
// The one instance per process of an object the whole program shares (the options, the point
// buffer, ...): created on first use through Get, destroyed or replaced by the program at
// shut-down and by tests. Get is safe from any thread; a reference it returned stays valid
// until Destroy or Replace.

#include <memory>
#include <mutex>
#include <utility>

namespace Vyk {

template <class T>
class CProcessInstance {
 public:
  // The instance; on the first call (or after Destroy) make() creates it, under the lock.
  template <class Make>
  T& Get(Make&& make) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_instance) m_instance = make();
    return *m_instance;
  }
  void Destroy() { Replace(nullptr); }
  void Replace(std::unique_ptr<T> instance) {
    std::unique_ptr<T> old;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      old = std::exchange(m_instance, std::move(instance));
    }
  }

 private:
  std::mutex m_lock;
  std::unique_ptr<T> m_instance;
};

}  // namespace Vyk
