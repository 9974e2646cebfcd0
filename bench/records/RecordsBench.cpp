// KVD ping record benchmarks: a ping of 512 footprints with raw footprints, TPU values and
// origins, stored into and loaded from byte vectors as the file code does (one vector per
// packet, reused). Rates are footprints/s; "ratio" = time of a plain copy of the same bytes /
// time of the operation (1 would be as fast as copying the bytes).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "ByteVectorArchive.h"
#include "Ping.h"

using namespace Vyk::KVD2;

namespace {

constexpr int kFootprints = 512;

CPing MakePing() {
  CPing p;
  p.SetTimeSeconds(5184000000.0);
  p.SetPosition(CPing::kRaw | CPing::kValidated, 450000.0, 5800000.0, -2.0);
  p.SetStatus(0x40000);
  unsigned seed = 11;
  for (int i = 0; i < kFootprints; ++i) {
    seed = seed * 1664525u + 1013904223u;
    Footprint f;
    f.beamID = static_cast<int16_t>(i);
    f.status = 0x40000;
    f.quality = static_cast<uint8_t>(seed >> 28);
    p.MutableFootprints().push_back(f);
    p.SetIntensity(p.GetFootprintCount() - 1, static_cast<float>((seed >> 8) % 1000) * 0.1f);
    p.RawFootprints().List().push_back(RawFootprint());
    p.Origins().push_back({static_cast<int16_t>(i % 7), 0, -50, 0, static_cast<uint16_t>(seed >> 16)});
    const double across = (i - kFootprints / 2) * 0.3;
    p.SetFootprintOffset(i, across, 0.1 * (seed & 7), -20.0 - (seed >> 29), false);
    p.SetSourceFootprintPosition(i, 450000.0 + across, 5800000.0, -22.0, false);
    p.Tpu().MutableHorizontal().push_back(0.05f + (seed & 15) * 0.01f);
    p.Tpu().MutableVertical().push_back(0.1f + (seed & 31) * 0.01f);
  }
  p.RebuildBeamIndex();
  return p;
}

struct sPackets {
  std::vector<uint8_t> ping, raw, tpu;
  std::size_t Bytes() const { return ping.size() + raw.size() + tpu.size(); }
};

void Encode(const CPing& p, sPackets& out) {
  Vyk::EncodeToBytes(out.ping, p, 1024);
  Vyk::EncodeToBytes(out.raw, p.RawFootprints(), 1024);
  Vyk::EncodeToBytes(out.tpu, p.Tpu(), 1024);
}

void Decode(const sPackets& in, CPing& p) {
  p.SetIndexSuppression(false);
  Vyk::DecodeFromBytes(p, in.ping);
  Vyk::DecodeFromBytes(p.RawFootprints(), in.raw);
  Vyk::DecodeFromBytes(p.Tpu(), in.tpu);
}

// Seconds per plain copy of `bytes` bytes between two reused buffers.
double CopySeconds(std::size_t bytes) {
  std::vector<uint8_t> a(bytes, 1), b(bytes);
  const int rounds = 20000;
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) {
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / rounds;
}

void Report(benchmark::State& state, std::size_t bytes, double seconds) {
  state.SetItemsProcessed(state.iterations() * kFootprints);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["bytes/ping"] = static_cast<double>(bytes);
  state.counters["ratio"] = CopySeconds(bytes) / (seconds / static_cast<double>(state.iterations()));
}

double Since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_StorePing(benchmark::State& state) {
  const CPing p = MakePing();
  sPackets packets;
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    Encode(p, packets);
    benchmark::DoNotOptimize(packets.ping.data());
  }
  Report(state, packets.Bytes(), Since(t0));
}
BENCHMARK(BM_StorePing);

void BM_LoadPing(benchmark::State& state) {
  sPackets packets;
  Encode(MakePing(), packets);
  CPing p;
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    Decode(packets, p);
    benchmark::DoNotOptimize(p.GetFootprintCount());
  }
  Report(state, packets.Bytes(), Since(t0));
}
BENCHMARK(BM_LoadPing);

}  // namespace

BENCHMARK_MAIN();
