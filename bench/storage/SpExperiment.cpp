// temporary experiment (storageperf), deleted before the end
#include <fcntl.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>
#include "ZLD.h"
#include "ZLDIterator.h"
#include "ZLDSection.h"
using namespace VYK::ZLD2;
// Compares ways of reading a terrain model, to show where the time of an iterator pass goes. main
// takes the model's path and has Fill create it if the file does not exist. A second argument
// selects eight iterator passes under a raised cache limit; otherwise three rounds time raw block
// reads, bare decoding, iterator passes and sequential reads of the file.
static double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }
static void Fill(const char* path) {
  CZLD model; model.Create(path);
  const int beams = 250, pingsPerLine = 2000; unsigned seed = 7; int64_t added = 0, count = 10000000;
  for (int line = 0; added < count; ++line) {
    const double y = 50.0 + line * 100.0;
    for (int p = 0; p < pingsPerLine && added < count; ++p) {
      const double x = 5.0 + (line % 2 ? pingsPerLine - 1 - p : p) * 10.0;
      for (int b = 0; b < beams && added < count; ++b) {
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits of the seed divided by 2^24 give a value in [0, 1).
        const double jitter = static_cast<double>(seed >> 8) / 16777216.0;
        const uint32_t tpe = (30u << 16) | 15u;
        model.AddSounding(x + jitter, y - 50.0 + b * 0.4, -10.0 - jitter, &tpe, p, b, 0, 0); ++added;
      }
    }
  }
  model.Close();
}
int main(int argc, char** argv) {
  const char* path = argv[1];
  if (access(path, F_OK) != 0) Fill(path);
  CZLD model;
  if (!model.Open(path, true)) return 1;
  if (argc > 2) {
    model.SetCacheLimit(100000);
    SZLDSounding s; double sum = 0;
    for (int rep = 0; rep < 8; ++rep) {
      double t0 = Now(); CZLDIterator it(model); int64_t c = 0;
      for (bool m = it.First(s); m; m = it.Next(s)) { sum += s.height; ++c; }
      printf("cached pass %.1f ms %lld\n", (Now() - t0) * 1e3, (long long)c);
    }
    printf("%g\n", sum);
    return 0;
  }
  std::vector<int64_t> offs;
  for (auto& s : model.GetIndex().ById()) if (s) offs.push_back(s->BlockOffset());
  // File order keeps the reads below moving forward.
  std::sort(offs.begin(), offs.end());
  int fd = ::open(path, O_RDONLY);
  const size_t n = 28 + 4 + 5000 * 30;
  std::vector<std::unique_ptr<uint8_t[]>> ring(600);
  // Writing to the buffers here faults their pages in before anything is timed.
  for (auto& b : ring) { b.reset(new uint8_t[n]); memset(b.get(), 0, n); }
  for (int rep = 0; rep < 3; ++rep) {
    double t0 = Now();
    for (auto o : offs) pread(fd, ring[0].get(), n, o - 28);
    double t1 = Now();
    size_t k = 0;
    // Same reads, but spread over 600 buffers of 150032 bytes, about 90 MB, instead of one that
    // stays in the processor cache.
    for (auto o : offs) pread(fd, ring[k++ % 600].get(), n, o - 28);
    double t2 = Now();
    // decode from one hot buffer
    double sum = 0; SZLDSounding s;
    for (size_t i = 0; i < offs.size(); ++i) {
      // The read began 28 bytes before the block offset and 4 more precede the records, hence 32.
      const uint8_t* d = ring[0].get() + 32;
      for (int j = 0; j < 5000; ++j) { DecodeSounding(d + j * 30, 0, 0, true, s); sum += s.height + s.x; }
    }
    double t3 = Now();
    CZLDIterator it(model); int64_t c = 0;
    for (bool m = it.First(s); m; m = it.Next(s)) { sum += s.height; ++c; }
    double t4 = Now();
    double t8 = Now();
    { model.SetCacheLimit(100000); CZLDIterator it2(model); int64_t c2 = 0; for (bool m = it2.First(s); m; m = it2.Next(s)) { sum += s.height; ++c2; }
      double t9 = Now();
      // The pass above filled the section cache, so only this one is timed.
      for (bool m = it2.First(s); m; m = it2.Next(s)) { sum += s.height; ++c2; }
      double t10 = Now(); model.SetCacheLimit(600);
      printf("all-cached pass %.1f ms\n", (t10-t9)*1e3); (void)t8; }
    double t5 = Now();
    { std::vector<char> big(1 << 20); int f2 = ::open(path, O_RDONLY); for (ssize_t r; (r = ::read(f2, big.data(), big.size())) > 0;) {} ::close(f2); }
    double t6 = Now();
    { std::vector<char> big(n); int f2 = ::open(path, O_RDONLY); for (ssize_t r; (r = ::read(f2, big.data(), big.size())) > 0;) {} ::close(f2); }
    double t7 = Now();
    printf("read1M %.1f ms read150k %.1f ms\n", (t6-t5)*1e3, (t7-t6)*1e3);
    printf("sections %zu  pread-one %.1f ms  pread-ring %.1f ms  decode %.1f ms  pass %.1f ms (%lld) %g\n", offs.size(),
           (t1 - t0) * 1e3, (t2 - t1) * 1e3, (t3 - t2) * 1e3, (t4 - t3) * 1e3, (long long)c, sum);
  }
}
