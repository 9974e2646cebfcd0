#pragma once
// The temporary folder of a benchmark program. Every benchmark links BenchTempFolder.cpp: before
// main, it makes the folder "melvo-bench-<program>-XXXXXX" in the system's temporary folder and
// points TMPDIR at it, so every file that the benchmark or the code it measures puts in the
// temporary folder (std::filesystem::temp_directory_path, mkdtemp, Vyk::Test::CTempFolder)
// lands inside. The folder goes with everything in it when the program ends: at a normal exit
// the program removes it; when it is interrupted (Ctrl-C), killed or crashes, a small watchdog
// process started with it removes it as soon as the program is gone.

#include <filesystem>

namespace Bench {

// The folder (empty before it is made).
const std::filesystem::path& TempFolder();

}  // namespace Bench
