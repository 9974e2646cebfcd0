#include "UnitSettings.h"

#include "SharedMemory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace Vyk::Unit {

namespace {

constexpr const char* kDefaultSegmentName = "/VYK_Unit_Shared";

void CopyName(char (&target)[kNameSize], const char* text) {
  std::strncpy(target, text, kNameSize - 1);
  target[kNameSize - 1] = '\0';
}

// The shared copy: mapped when the library is loaded, detached when it is unloaded.
class CSharedCopy {
 public:
  CSharedCopy() {
    const char* env = std::getenv("VYK_UNIT_SHM_NAME");
    const char* name = (env && *env) ? env : kDefaultSegmentName;
    try {
      m_memory = std::make_unique<Vyk::Ipc::CSharedMemory>(
          name, sizeof(sUnitCopy), [](void* p) { new (p) sUnitCopy(InitialCopy()); });
    } catch (const Vyk::Ipc::Error&) {
      // No shared memory to be had: this process holds the shared copy alone.
      m_memory.reset();
    }
  }
  ~CSharedCopy() { m_memory.reset(); }

  Vyk::Ipc::CSharedMemory* Memory() const { return m_memory.get(); }
  sUnitCopy* Fallback() { return &m_fallback; }
  std::mutex& FallbackLock() { return m_fallbackLock; }

 private:
  std::unique_ptr<Vyk::Ipc::CSharedMemory> m_memory;
  sUnitCopy m_fallback = InitialCopy();
  std::mutex m_fallbackLock;
};

CSharedCopy g_shared;
std::atomic<bool> g_sharedMode{true};
sUnitCopy g_private = InitialCopy();
std::mutex g_privateLock;

void UnlockPrivate() { g_privateLock.unlock(); }
void UnlockShared() { g_shared.Memory()->Unlock(); }
void UnlockFallback() { g_shared.FallbackLock().unlock(); }

}  // namespace

sUnitCopy InitialCopy() {
  sUnitCopy c{};
  c.lengthFactor = 1.0;
  CopyName(c.lengthName, "Meters");
  c.lengthSet = 0;
  c.angleSet = 0;
  c.angleFactor = 1.0;
  CopyName(c.angleName, "Degrees");
  return c;
}

bool SharedMode() { return g_sharedMode.load(); }
void SetSharedMode(bool shared) { g_sharedMode.store(shared); }

CSettingsAccess::CSettingsAccess() : m_shared(SharedMode()) {
  if (!m_shared) {
    g_privateLock.lock();
    m_copy = &g_private;
    m_unlock = &UnlockPrivate;
    return;
  }
  if (Vyk::Ipc::CSharedMemory* memory = g_shared.Memory()) {
    try {
      // A lock taken over from a dead process needs no repair: every field stays valid.
      memory->Lock();
      m_copy = static_cast<sUnitCopy*>(memory->Data());
      m_unlock = &UnlockShared;
      return;
    } catch (const Vyk::Ipc::Error&) {
      // An unusable mutex: work on the process-local stand-in.
    }
  }
  g_shared.FallbackLock().lock();
  m_copy = g_shared.Fallback();
  m_unlock = &UnlockFallback;
}

CSettingsAccess::~CSettingsAccess() { m_unlock(); }

const char* SharedSegmentName() { return g_shared.Memory() ? g_shared.Memory()->Name().c_str() : ""; }

}  // namespace Vyk::Unit
