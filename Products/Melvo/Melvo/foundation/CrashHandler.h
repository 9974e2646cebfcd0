#pragma once
// The crash handler: when the program fails (a fault signal or an uncaught C++ exception) it
// writes a crash log and a small dump into the user's crash folder, tells the user where they
// are through the UI-callback interface, and ends the process with a non-zero exit code.
//
// Files, named with the local time of the crash as "%04d%02d%02d-%02d%02d%02d":
//   <folder>/CrashLog<stamp>.txt   the text report (signal, registers, stack, call stack, modules)
//   <folder>/MiniDump<stamp>.dmp   our own small binary dump (layout in CrashHandlerWriter.cpp)
// <folder> is $VYK_CRASH_DIR when set (tests use it), otherwise
// <user data folder>/CrashDumps/<program file name>, the user data folder being
// UserDataDirectory() of DataFolders.h ($XDG_DATA_HOME/VYK, default ~/.local/share/VYK).
//
// How it stays usable in a failing process: everything the handler needs (folder, program
// path, user and system names, the dialog text, buffers, an alternate signal stack, a writer
// thread) is prepared at install time. The handler runs on the alternate stack, so a stack
// overflow is handled too; it records the failure into static storage and wakes the writer
// thread through a pipe, which writes the files with open/write and hand-made number formatting,
// shows the message and answers through a second pipe. Memory of the failing thread is read
// through a pipe (a bad address gives an error instead of a second fault).

#include <string>

namespace Vyk {

// Installs the handler for SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT and std::terminate, with
// an alternate signal stack for the calling thread. `productName` and `applicationName` fill
// the message (the program passes "Melvo" for both). Installing again only updates the names.
void InstallCrashHandler(const std::string& productName, const std::string& applicationName);

// Gives the calling thread an alternate signal stack, so a stack overflow on it is handled.
// Threads started after the install call it once at their start; the stack is freed when the
// thread ends. Without it a stack overflow on that thread ends the process without files.
void PrepareThreadForCrashHandler();

// The crash folder (see above); with `create` it is made when missing. Called at install time,
// never while the process is failing.
std::string GetCrashDumpFolder(bool create);

// The description of a failure: the texts of the family for the matching Windows exception
// codes ("an Access Violation", "an Integer Divide by Zero", ...) by signal and signal code.
// `stackOverflow` selects "a Stack Overflow" for a SIGSEGV. A signal without a text of its own
// (an abort among them) is "an Unknown exception type"; the log describes an uncaught C++
// exception with the family's text for one, "a Microsoft C++ Exception".
const char* GetExceptionDescription(int signal, int code, bool stackOverflow = false);

// The exit code of a process ended by the handler: 128 + the signal number (134 for an
// uncaught C++ exception, which ends as SIGABRT).
int CrashExitCode(int signal);

}  // namespace Vyk
