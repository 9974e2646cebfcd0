#include "KvdStore.h"

#include "FootprintTpe.h"
#include "KVD.h"
#include "Ping.h"
#include "System.h"
#include "Transducer.h"

namespace Vyk::KVD2 {

void ComputeTPE(CKVD& model) {
  CFootprintTpe tpe;
  for (std::size_t s = 0; s < model.GetSystemCount(); ++s) {
    CSystem* system = model.GetSystem(static_cast<int>(s));
    if (!system) continue;
    tpe.SetSystem(*system);
    for (std::size_t t = 0; t < system->GetTransducerCount(); ++t) {
      CTransducer* transducer = system->GetTransducer(t);
      if (!transducer) continue;
      for (CPing& ping : transducer->Pings()) {
        tpe.SetPing(ping);
        auto& horizontal = ping.Tpu().Horizontal();
        auto& vertical = ping.Tpu().Vertical();
        for (std::size_t f = 0; f < ping.GetFootprintCount(); ++f) {
          double h95 = 0, v95 = 0;
          tpe.Compute(ping, f, h95, v95);
          if (f >= horizontal.size()) {
            horizontal.resize(f + 1);
            vertical.resize(f + 1);
          }
          if (f >= vertical.size()) vertical.resize(f + 1);
          horizontal[f] = static_cast<float>(h95);
          vertical[f] = static_cast<float>(v95);
        }
      }
    }
  }
}

}  // namespace Vyk::KVD2
