// KVD file benchmarks on a survey of 10^5 pings x 256 beams (files in the temporary folder,
// deleted at the end):
// - writing: metadata, then per ping its validated, TPU and raw packets through KVDFile, over
//   either GenBin2 back-end (argument 0: standard file stream, 1: file handle with the seekable
//   buffer); the file of the last run (back-end 0) is the one loaded;
// - loading it back with every load flag (0xFFFF), the load run in a child process so that its
//   peak resident size ("load_peak_rss_MB", in MB of 10^6 bytes like "MB", the file's size;
//   "peak_per_file" their quotient) is its own;
// - beside each, a plain sequential write (read) of the same number of bytes in 1 MiB blocks;
//   "ratio" = KVD MB/s / plain MB/s (1 would be as fast as moving the bytes).
// MELVO_BENCH_KVD_PINGS overrides the number of pings.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "KVD.h"
#include "KVDLoad.h"
#include "KVDSample.h"

using namespace Vyk::KVD2;

namespace {

constexpr int kBeams = 256;

uint32_t PingCount() {
  const char* v = std::getenv("MELVO_BENCH_KVD_PINGS");
  return v ? static_cast<uint32_t>(std::atol(v)) : 100000u;
}

std::string TempPath(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string("melvo-kvdbench-") + std::to_string(getpid()) + "-" + name))
      .string();
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Writes `bytes` bytes sequentially in 1 MiB blocks, synced to the page cache like the KVD file.
double PlainWrite(const std::string& path, uint64_t bytes) {
  std::vector<char> block(1 << 20, 'x');
  const auto start = std::chrono::steady_clock::now();
  FILE* f = std::fopen(path.c_str(), "wb");
  for (uint64_t left = bytes; left > 0;) {
    const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(left, block.size()));
    std::fwrite(block.data(), 1, n, f);
    left -= n;
  }
  std::fclose(f);
  return Seconds(start);
}

double PlainRead(const std::string& path) {
  std::vector<char> block(1 << 20);
  const auto start = std::chrono::steady_clock::now();
  const int fd = ::open(path.c_str(), O_RDONLY);
  uint64_t sum = 0;
  for (ssize_t n; (n = ::read(fd, block.data(), block.size())) > 0;) sum += static_cast<uint64_t>(block[0] + n);
  ::close(fd);
  benchmark::DoNotOptimize(sum);
  return Seconds(start);
}

// Writes the survey as the store does: metadata, then per ping its validated, TPU and raw
// packets. The pings are copies of one ping with their own IDs and times, so that making the
// data costs next to nothing beside writing it.
bool WriteSurvey(const std::string& path, uint32_t pings, int ioKind = 0) {
  KVDFile file(ioKind);
  if (!file.Open(path, KVDFile::kCreate)) return false;
  bool ok = file.WriteMetaData(Test::SampleMetaData());
  const CPing base = Test::SamplePing(0, kBeams, true);
  CPing ping;
  for (uint32_t k = 0; k < pings && ok; ++k) {
    ping = base;
    ping.SetPingID(1000 + k);
    ping.SetTimeSeconds(60000.0 + k * 0.1);
    ping.Tpu().SetPingID(ping.GetPingID());
    ping.Tpu().SetTimeSeconds(ping.GetTimeSeconds());
    ping.RawFootprints().SetPingID(ping.GetPingID());
    ping.RawFootprints().SetTimeSeconds(ping.GetTimeSeconds());
    ok = file.AppendPingRecord(Test::kSystemID, Test::kTransducerID, ping, KVDFile::kPingValidated) &&
         file.AppendPingRecord(Test::kSystemID, Test::kTransducerID, ping, KVDFile::kPingTpu) &&
         file.AppendPingRecord(Test::kSystemID, Test::kTransducerID, ping, KVDFile::kPingRaw);
  }
  file.Close();
  return ok;
}

// state.range(0): the GenBin2 back-end (0 standard file stream, 1 file handle with the seekable
// buffer).
void BM_KVDWrite(benchmark::State& state) {
  const std::string path = TempPath("write.kvd");
  const std::string plain = TempPath("write.bin");
  const uint32_t pings = PingCount();
  double kvdSeconds = 0, plainSeconds = 0;
  uint64_t bytes = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!WriteSurvey(path, pings, static_cast<int>(state.range(0)))) state.SkipWithError("write failed");
    kvdSeconds = Seconds(start);
    bytes = std::filesystem::file_size(path);
    plainSeconds = PlainWrite(plain, bytes);
    state.SetIterationTime(kvdSeconds);
  }
  const double mb = static_cast<double>(bytes) / 1e6;
  state.counters["MB"] = mb;
  state.counters["MB_per_s"] = mb / kvdSeconds;
  state.counters["plain_MB_per_s"] = mb / plainSeconds;
  state.counters["ratio"] = plainSeconds / kvdSeconds;
  state.counters["pings_per_s"] = pings / kvdSeconds;
  std::filesystem::remove(plain);
}

void BM_KVDLoad(benchmark::State& state) {
  const std::string path = TempPath("write.kvd");
  const uint32_t pings = PingCount();
  if (!std::filesystem::exists(path) && !WriteSurvey(path, pings)) {
    state.SkipWithError("write failed");
    return;
  }
  const uint64_t bytes = std::filesystem::file_size(path);
  double loadSeconds = 0, plainSeconds = 0, peakMB = 0;
  bool ok = true;
  for (auto _ : state) {
    plainSeconds = PlainRead(path);  // also brings the file into the page cache for both
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
      CKVD model;
      IProgress silent;
      const bool loaded = Load(model, path, kLoadEverything, silent);
      std::_Exit(loaded && model.GetPingCount() == pings ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    loadSeconds = Seconds(start);
    ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    peakMB = static_cast<double>(usage.ru_maxrss) * 1024.0 / 1e6;  // KiB to MB, as the file size
    state.SetIterationTime(loadSeconds);
  }
  if (!ok) state.SkipWithError("load failed");
  const double mb = static_cast<double>(bytes) / 1e6;
  state.counters["MB"] = mb;
  state.counters["MB_per_s"] = mb / loadSeconds;
  state.counters["plain_MB_per_s"] = mb / plainSeconds;
  state.counters["ratio"] = plainSeconds / loadSeconds;
  state.counters["pings_per_s"] = pings / loadSeconds;
  state.counters["load_peak_rss_MB"] = peakMB;
  state.counters["peak_per_file"] = peakMB / mb;
  std::filesystem::remove(path);
}

}  // namespace

BENCHMARK(BM_KVDWrite)->Arg(1)->Arg(0)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_KVDLoad)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
