// Writes a small synthetic survey (a terrain model) for trying the program:
//   make_sample_survey <output.zld> [soundings]
// Survey lines run east and west over a sloping seabed with a dredged channel; each ping has a
// fan of beams with total propagated errors, a transducer position, and a few spikes flagged as
// rejected. The model is written to a temporary file beside the target and renamed over it.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ZLD.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <output.zld> [soundings]\n", argv[0]);
    return 2;
  }
  const std::string target = argv[1];
  const long long wanted = argc > 2 ? std::atoll(argv[2]) : 200000;
  if (wanted <= 0) {
    std::fprintf(stderr, "make_sample_survey: the number of soundings must be positive\n");
    return 2;
  }
  const std::string temporary = target + ".tmp";

  VYK::ZLD2::CZLD model;
  if (!model.Create(temporary)) {
    std::fprintf(stderr, "make_sample_survey: %s\n", model.GetLastError().c_str());
    return 1;
  }
  const int beams = 101;
  const double swath = 80.0, lineSpacing = 60.0, pingSpacing = 2.0, lineLength = 2000.0;
  const double x0 = 155000.0, y0 = 463000.0;  // a plausible grid position
  const int pingsPerLine = static_cast<int>(lineLength / pingSpacing);
  unsigned seed = 12345;
  auto noise = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<double>(seed >> 8) / 16777216.0 - 0.5;
  };

  long long added = 0;
  for (int line = 0; added < wanted; ++line) {
    char name[64];
    std::snprintf(name, sizeof name, "Line %03d", line + 1);
    const int file = model.AddLineFile(name, std::string(name) + ".kvd", "Sample harbour", "surveyor", "Sample vessel");
    const int system = model.AddSystem(file, 1, 0x10, 0.0, "Multibeam");
    const int transducer = model.AddTransducer(system, 1, beams, 0.0, 0.0, 0.0);
    const double y = y0 + line * lineSpacing;
    for (int p = 0; p < pingsPerLine && added < wanted; ++p) {
      const double along = (line % 2 ? pingsPerLine - 1 - p : p) * pingSpacing;
      const double x = x0 + along;
      const int ping = model.AddPing(system, transducer, p, 0, 3600.0 * line + p * 0.2, 0.0, 0, beams - 1);
      model.AddTransducerPosition(x, y, 0.0f);
      for (int b = 0; b < beams && added < wanted; ++b) {
        const double across = (b - (beams - 1) / 2.0) / (beams - 1) * swath;
        const double by = y + across;
        const double channel = std::exp(-std::pow((by - (y0 + 600.0)) / 40.0, 2.0)) * 3.0;
        double depth = -8.0 - along * 0.002 - channel + noise() * 0.1;
        int flags = 0;
        if ((added % 997) == 0) {
          depth -= 5.0 + noise() * 2.0;  // a spike, rejected
          flags = 1;
        }
        const uint32_t tpe = (static_cast<uint32_t>(20 + std::abs(b - beams / 2) / 5) << 16) |
                             static_cast<uint32_t>(10 + std::abs(b - beams / 2) / 4);
        if (!model.AddSounding(x + noise() * 0.3, by, depth, &tpe, ping, b, 0, flags)) {
          std::fprintf(stderr, "make_sample_survey: cannot add a sounding: %s\n", model.GetLastError().c_str());
          return 1;
        }
        ++added;
      }
    }
    model.FlushBlocks();
  }
  model.AddString(1, "Sample survey written by make_sample_survey");
  const bool saved = model.Close();  // a failed save is reported by Close with its reason
  std::error_code ec;
  if (!saved || (std::filesystem::rename(temporary, target, ec), ec)) {
    std::filesystem::remove(temporary, ec);
    std::fprintf(stderr, "make_sample_survey: cannot write %s%s%s\n", target.c_str(), ec ? ": " : "",
                 ec ? ec.message().c_str() : "");
    return 1;
  }
  std::printf("%s: %lld soundings\n", target.c_str(), added);
  return 0;
}
