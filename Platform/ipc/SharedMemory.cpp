#include "SharedMemory.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace Vyk::Ipc {

namespace {

constexpr uint32_t kReadyMark = 0x3159'4B56;  // set last by the creator
constexpr uint32_t kLayoutVersion = 1;
constexpr int kPidSlots = 128;
constexpr std::size_t kNameMax = 255;
constexpr auto kInitTimeout = std::chrono::seconds(5);
constexpr int kOpenAttempts = 200;

std::string ErrnoText(int err) { return std::strerror(err); }

}  // namespace

// The start of every segment. The contents follow at kContentsOffset.
struct sSegmentHeader {
  std::atomic<uint32_t> ready;
  uint32_t version;
  uint64_t size;
  pthread_mutex_t mutex;
  uint32_t removed;   // set by the last process to detach, before it removes the name
  uint32_t overflow;  // attachments beyond the process table (never pruned)
  int32_t pids[kPidSlots];
};

namespace {

constexpr std::size_t kContentsOffset = (sizeof(sSegmentHeader) + 63) / 64 * 64;
static_assert(std::atomic<uint32_t>::is_always_lock_free);

}  // namespace

// The segments open in this process, so that a child made by fork() adds its own attachment
// to each segment it inherits. There is one registry per copy of this code (the program and
// each shared library that links it); it is destroyed with that copy's static objects, at exit
// or when the library is unloaded, so an unloaded library leaves nothing behind. Every segment
// registers after the registry is made, so a segment that is itself a static object is
// destroyed before it; a segment closed later still finds no registry and has nothing to remove.
class CForkRegistry {
 public:
  // Null once the registry has been destroyed.
  static CForkRegistry* Get() {
    static CForkRegistry registry;
    return s_destroyed ? nullptr : &registry;
  }
  void Add(CSharedMemory* s) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_segments.push_back(s);
  }
  void Remove(CSharedMemory* s) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_segments.erase(std::remove(m_segments.begin(), m_segments.end(), s), m_segments.end());
  }

 private:
  // The fork handlers go with the code that registers them: the C library drops them when the
  // library is unloaded.
  CForkRegistry() { pthread_atfork(&BeforeFork, &AfterForkInParent, &AfterForkInChild); }
  ~CForkRegistry() { s_destroyed = true; }

  static void BeforeFork() {
    if (CForkRegistry* r = Get()) r->m_lock.lock();
  }
  static void AfterForkInParent() {
    if (CForkRegistry* r = Get()) r->m_lock.unlock();
  }
  static void AfterForkInChild() {
    CForkRegistry* r = Get();
    if (!r) return;
    for (CSharedMemory* s : r->m_segments) {
      try {
        s->Lock();
        s->AttachSelf();
        s->Unlock();
      } catch (...) {
        // The child keeps the mapping without an entry of its own.
      }
    }
    r->m_lock.unlock();
  }

  static inline bool s_destroyed = false;
  std::mutex m_lock;
  std::vector<CSharedMemory*> m_segments;
};

std::string SanitiseName(std::string_view name) {
  std::string out = "/";
  std::size_t start = (!name.empty() && name.front() == '/') ? 1 : 0;
  for (std::size_t i = start; i < name.size(); ++i) {
    char c = name[i];
    out += (c == '/' || c == '\0') ? '_' : c;
  }
  if (out == "/" || out == "/." || out == "/..")
    throw Error("Shared memory name \"" + std::string(name) + "\" is not usable");
  if (out.size() - 1 > kNameMax)
    throw Error("Shared memory name \"" + std::string(name) + "\" is longer than 255 bytes");
  return out;
}

namespace {

void InitRobustMutex(pthread_mutex_t* mutex) {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
  pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
  int rc = pthread_mutex_init(mutex, &attr);
  pthread_mutexattr_destroy(&attr);
  if (rc != 0) throw Error("Cannot initialise a shared mutex: " + ErrnoText(rc));
}

bool ProcessAlive(pid_t pid) { return kill(pid, 0) == 0 || errno != ESRCH; }

std::size_t PruneAndCount(sSegmentHeader* h) {
  std::size_t live = h->overflow;
  for (int32_t& pid : h->pids) {
    if (pid == 0) continue;
    if (ProcessAlive(pid))
      ++live;
    else
      pid = 0;
  }
  return live;
}

}  // namespace

CSharedMemory::CSharedMemory(std::string_view name, std::size_t size, const Initialiser& init)
    : m_name(SanitiseName(name)), m_size(size), m_mapSize(kContentsOffset + size) {
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    int fd = shm_open(m_name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd >= 0) {
      // Ours to make: nobody can use it before the ready mark is set.
      bool ok = ftruncate(fd, static_cast<off_t>(m_mapSize)) == 0;
      int err = errno;
      void* map = ok ? mmap(nullptr, m_mapSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
      if (ok && map == MAP_FAILED) err = errno;
      close(fd);
      if (map == MAP_FAILED) {
        shm_unlink(m_name.c_str());
        throw Error("Cannot create shared memory \"" + m_name + "\": " + ErrnoText(err));
      }
      m_header = static_cast<sSegmentHeader*>(map);
      m_data = static_cast<char*>(map) + kContentsOffset;
      try {
        InitRobustMutex(&m_header->mutex);
        m_header->version = kLayoutVersion;
        m_header->size = size;
        if (init) init(m_data);
      } catch (...) {
        munmap(map, m_mapSize);
        shm_unlink(m_name.c_str());
        throw;
      }
      m_header->pids[0] = getpid();
      m_created = true;
      m_header->ready.store(kReadyMark, std::memory_order_release);
      if (CForkRegistry* registry = CForkRegistry::Get()) registry->Add(this);
      return;
    }
    if (errno != EEXIST)
      throw Error("Cannot create shared memory \"" + m_name + "\": " + ErrnoText(errno));

    fd = shm_open(m_name.c_str(), O_RDWR, 0);
    if (fd < 0) {
      if (errno == ENOENT) continue;  // removed meanwhile by its last user: create it anew
      throw Error("Cannot open shared memory \"" + m_name + "\": " + ErrnoText(errno));
    }
    // Wait for the creator to give the object its size and set the ready mark.
    auto deadline = std::chrono::steady_clock::now() + kInitTimeout;
    struct stat st {};
    while (fstat(fd, &st) == 0 && st.st_size == 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (st.st_size < static_cast<off_t>(sizeof(sSegmentHeader))) {
      close(fd);
      throw Error("Shared memory \"" + m_name + "\" was never initialised by its creator");
    }
    std::size_t existing = static_cast<std::size_t>(st.st_size);
    void* map = mmap(nullptr, existing, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    int err = errno;
    close(fd);
    if (map == MAP_FAILED)
      throw Error("Cannot map shared memory \"" + m_name + "\": " + ErrnoText(err));
    auto* header = static_cast<sSegmentHeader*>(map);
    while (header->ready.load(std::memory_order_acquire) != kReadyMark &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (header->ready.load(std::memory_order_acquire) != kReadyMark) {
      munmap(map, existing);
      throw Error("Shared memory \"" + m_name + "\" was never initialised by its creator");
    }
    if (header->version != kLayoutVersion || header->size != size || existing != m_mapSize) {
      std::string found = std::to_string(header->size);
      munmap(map, existing);
      throw Error("Shared memory \"" + m_name + "\" exists with " + found + " bytes of contents, not " +
                  std::to_string(size));
    }
    m_header = header;
    m_data = static_cast<char*>(map) + kContentsOffset;
    try {
      Lock();
    } catch (const Error&) {
      munmap(map, m_mapSize);
      m_header = nullptr;
      throw;
    }
    if (m_header->removed) {
      // Its last user is removing it; the name will be free for a new one.
      Unlock();
      munmap(map, m_mapSize);
      m_header = nullptr;
      m_data = nullptr;
      std::this_thread::yield();
      continue;
    }
    AttachSelf();
    Unlock();
    if (CForkRegistry* registry = CForkRegistry::Get()) registry->Add(this);
    return;
  }
  throw Error("Cannot open shared memory \"" + m_name + "\": it keeps being removed and re-created");
}

CSharedMemory::~CSharedMemory() {
  if (!m_header) return;
  if (CForkRegistry* registry = CForkRegistry::Get()) registry->Remove(this);
  try {
    Lock();
    DetachSelf();
    if (PruneAndCount(m_header) == 0) {
      m_header->removed = 1;
      shm_unlink(m_name.c_str());
    }
    Unlock();
  } catch (const Error&) {
    // An unrecoverable mutex: leave the segment as it is.
  }
  munmap(m_header, m_mapSize);
}

std::size_t CSharedMemory::AttachCount() {
  std::lock_guard<CSharedMemory> guard(*this);
  return PruneAndCount(m_header);
}

void CSharedMemory::AttachSelf() {
  PruneAndCount(m_header);
  for (int32_t& pid : m_header->pids) {
    if (pid == 0) {
      pid = getpid();
      return;
    }
  }
  ++m_header->overflow;
}

void CSharedMemory::DetachSelf() {
  pid_t self = getpid();
  for (int32_t& pid : m_header->pids) {
    if (pid == self) {
      pid = 0;
      return;
    }
  }
  if (m_header->overflow > 0) --m_header->overflow;
}

pthread_mutex_t* CSharedMemory::NativeMutex() const { return &m_header->mutex; }

void CSharedMemory::Lock() {
  int rc = pthread_mutex_lock(&m_header->mutex);
  if (rc == EOWNERDEAD) {
    MarkConsistent();
    return;
  }
  if (rc != 0) throw Error("Cannot lock shared memory \"" + m_name + "\": " + ErrnoText(rc));
  m_recovered = false;
}

bool CSharedMemory::TryLock() {
  int rc = pthread_mutex_trylock(&m_header->mutex);
  if (rc == EBUSY) return false;
  if (rc == EOWNERDEAD) {
    MarkConsistent();
    return true;
  }
  if (rc != 0) throw Error("Cannot lock shared memory \"" + m_name + "\": " + ErrnoText(rc));
  m_recovered = false;
  return true;
}

void CSharedMemory::MarkConsistent() {
  pthread_mutex_consistent(&m_header->mutex);
  m_recovered = true;
}

void CSharedMemory::Unlock() { pthread_mutex_unlock(&m_header->mutex); }

}  // namespace Vyk::Ipc
