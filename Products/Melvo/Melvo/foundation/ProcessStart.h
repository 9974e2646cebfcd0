#pragma once
// Starting another program of the family, and asking which program started this one.
//
// Programs are started directly with posix_spawn and an argument vector, never through a
// shell, so no character of a path or argument is interpreted. Linux has no elevation of a
// running account: the elevated start starts the program normally and the privilege test
// answers true.

#include <sys/types.h>

#include <string>

namespace Vyk {

// Starts `program` (a path; it is not looked up on PATH) with one argument, the whole
// `argument` text as one entry of the argument vector, or none when `argument` is null or
// empty. `creationFlags` is accepted for the callers' sake and has no meaning here.
// Returns the process id, or -1 when the program could not be started. The caller owns the
// child: it must collect it with WaitForProcess (or leave that to a SIGCHLD policy of its own).
pid_t StartProcess(const char* program, const char* argument, unsigned int creationFlags = 0);

// Starts `program` with `parameters` as its one argument (see StartProcess). Returns true when
// the process was started; its id is stored in `process` when given, and otherwise the child
// is left to run on its own (it is collected by a detached waiter so it leaves no zombie).
bool StartProcessElevated(const std::string& program, const std::string& parameters, pid_t* process = nullptr);

// Whether the process holds the privileges the family's programs need. Always true on Linux.
bool HoldsPrivileges();

// Waits for a child started above. Returns true and stores its exit status (the exit code, or
// 128 + the signal number when it was killed) when it ended; false when `process` is not our child.
bool WaitForProcess(pid_t process, int* exitCode = nullptr);

// The file name (without folder) of the program that started this process, read through /proc;
// empty when it cannot be determined.
std::string GetParentProcessName();
bool IsParentProcessKnown();

}  // namespace Vyk
