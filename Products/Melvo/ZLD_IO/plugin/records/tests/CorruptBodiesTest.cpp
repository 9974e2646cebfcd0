// Corrupted record bodies: every load either succeeds or raises the archive error; nothing
// crashes, hangs or throws anything else (a failed allocation included).

#include <gtest/gtest.h>

#include "FootPrintInfo.h"
#include "KVDNodeData.h"
#include "RecordBytes.h"
#include "Transducer.h"

using namespace Vyk::KVD2;
using RecordTest::Bytes;

namespace {

CTransducer SampleTransducer() {
  CTransducer t;
  t.SetOffsets(1, 2, 3);
  for (int k = 0; k < 3; ++k) {
    CPing p;
    p.SetTimeSeconds(100.0 + k);
    p.SetPosition(CPing::kRaw | CPing::kValidated, 1000.0 + k, 2000.0, -3.0);
    p.Origins().push_back({1, 2, 3, 4, 5});
    p.SourceInfo().Add({1, 2, 3, 4, 5}, 6);
    for (int16_t b = 0; b < 8; ++b) {
      Footprint f;
      f.beamID = b;
      f.quality = static_cast<uint8_t>(b);
      f.intensity = b * 1.5f;
      p.MutableFootprints().push_back(f);
      p.RawFootprints().List().push_back(RawFootprint());
      p.SetFootprintOffset(b, b * 0.5, 1.0, -20.0, false);
    }
    t.Pings().push_back(p);
  }
  t.RebuildIndexes();
  return t;
}

template <class R>
void LoadMutations(const Bytes& body, uint32_t seed) {
  for (int round = 0; round < 1500; ++round) {
    Bytes b = body;
    const int flips = 1 + static_cast<int>(seed % 4);
    for (int i = 0; i < flips; ++i) {
      seed = seed * 1664525u + 1013904223u;
      const std::size_t at = (seed >> 8) % b.size();
      seed = seed * 1664525u + 1013904223u;
      b[at] = static_cast<uint8_t>(seed >> 24);
    }
    R record;
    try {
      RecordTest::LoadBytes(record, b);
    } catch (const Vyk::IArchiveException&) {
    }
  }
}

}  // namespace

TEST(CorruptBodies, NeverCrashOrEscapeTheArchiveError) {
  const CTransducer t = SampleTransducer();
  LoadMutations<CTransducer>(RecordTest::SaveBytes(t, 5), 1);
  LoadMutations<CTransducer>(RecordTest::SaveBytes(t, 6), 2);
  LoadMutations<CPing>(RecordTest::SaveBytes(t.Pings()[0], 7), 3);
  LoadMutations<CPing>(RecordTest::SaveBytes(t.Pings()[0], 5), 4);
  LoadMutations<CRawFootPrintCollection>(RecordTest::SaveBytes(t.Pings()[0].RawFootprints()), 5);
  CKVDNodeData node;
  LoadMutations<CKVDNodeData>(RecordTest::SaveBytes(node, 0), 6);
  LoadMutations<FootPrintInfo::Container>(RecordTest::SaveBytes(t.Pings()[0].SourceInfo()), 7);
}
