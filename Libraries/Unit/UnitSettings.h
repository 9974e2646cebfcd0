#pragma once
// The two copies of the unit settings and the mode that selects between them.
//
// The shared copy lives in a named shared-memory segment that every process loading the
// library maps at load time (name from VYK_UNIT_SHM_NAME, default "/VYK_Unit_Shared"); the
// last process to unload the library removes it, so the set flags start cleared again. It is
// read and written only under the segment's process-shared mutex. The private copy is the
// process's own, under a process-local mutex.

#include <cstdint>
#include <memory>
#include <mutex>

namespace Vyk::Unit {

constexpr std::size_t kNameSize = 36;  // 35 characters and the terminator

struct sUnitCopy {
  double lengthFactor;
  char lengthName[kNameSize];
  uint8_t lengthSet;  // shared copy only: a process fixed the length factor
  uint8_t angleSet;   // shared copy only: a process fixed the angle factor
  double angleFactor;
  char angleName[kNameSize];
};

// The initial values of either copy.
sUnitCopy InitialCopy();

bool SharedMode();
void SetSharedMode(bool shared);

// The copy of the current mode, locked for the lifetime of the object.
class CSettingsAccess {
 public:
  CSettingsAccess();
  ~CSettingsAccess();
  CSettingsAccess(const CSettingsAccess&) = delete;
  CSettingsAccess& operator=(const CSettingsAccess&) = delete;

  sUnitCopy* operator->() const { return m_copy; }
  sUnitCopy& operator*() const { return *m_copy; }
  bool Shared() const { return m_shared; }

 private:
  sUnitCopy* m_copy;
  bool m_shared;
  void (*m_unlock)();
};

// The segment name this process uses, or an empty text when the shared copy could not be
// mapped and a process-local stand-in serves as the shared copy.
const char* SharedSegmentName();

}  // namespace Vyk::Unit
