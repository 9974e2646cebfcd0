// temporary exhaustive check (storageperf), deleted before the end
#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>
#include "ZLDSounding.h"
using namespace VYK::ZLD2;
// Checks the fast decoders bit for bit against plain division, over all 2^32 coordinate values on
// 16 threads and all 65536 hundredths values on one. Each thread counts privately and adds its
// total once.
int main() {
  std::atomic<uint64_t> bad{0};
  std::vector<std::thread> th;
  const int T = 16;
  for (int t = 0; t < T; ++t)
    th.emplace_back([&, t] {
      uint64_t b = 0;
      // Multiplying before dividing makes neighbouring ranges meet exactly: each holds 2^28 values
      // and the last ends at 2^32.
      const uint64_t lo = (1ull << 32) * t / T, hi = (1ull << 32) * (t + 1) / T;
      for (uint64_t v = lo; v < hi; ++v) {
        const double want = static_cast<double>(v) / 4294967295.0;
        const double got = SoundingDecode::CoordinateQuotient(static_cast<uint32_t>(v));
        if (std::bit_cast<uint64_t>(want) != std::bit_cast<uint64_t>(got)) { if (b < 3) printf("v=%llu\n", (unsigned long long)v); ++b; }
      }
      bad += b;
    });
  for (auto& x : th) x.join();
  uint64_t hb = 0;
  for (int v = -32768; v < 32768; ++v)
    if (std::bit_cast<uint64_t>(SoundingDecode::Hundredths(static_cast<int16_t>(v))) != std::bit_cast<uint64_t>(static_cast<int16_t>(v) / 100.0)) ++hb;
  printf("coordinate mismatches %llu, hundredths mismatches %llu\n", (unsigned long long)bad.load(), (unsigned long long)hb);
}
