// KVD files of both generations laid out here byte by byte from the format's tables, as another
// program of the family writes them (not by our writer): each is loaded into the file model and
// imported through the loaded ZLD_IO.pgx into a terrain model.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "KVD.h"
#include "KVDLoad.h"
#include "LittleEndian.h"
#include "Ping.h"
#include "PlugInHost.h"
#include "System.h"
#include "TempFolder.h"
#include "Transducer.h"
#include "UserInterface.h"
#include "ZLD.h"
#include "ZLDIterator.h"

using namespace Vyk;

namespace {

// --- a small byte builder ----------------------------------------------------------------------

// Appends little-endian fields; `str` is the compact string (one length byte below 255).
struct Out {
  std::vector<uint8_t> b;
  Out& u8(uint8_t v) { return b.push_back(v), *this; }
  Out& i16(int16_t v) { return LE::Append<int16_t>(b, v), *this; }
  Out& u16(uint16_t v) { return LE::Append<uint16_t>(b, v), *this; }
  Out& i32(int32_t v) { return LE::Append<int32_t>(b, v), *this; }
  Out& u32(uint32_t v) { return LE::Append<uint32_t>(b, v), *this; }
  Out& f32(float v) { return LE::Append<float>(b, v), *this; }
  Out& f64(double v) { return LE::Append<double>(b, v), *this; }
  Out& zeros(std::size_t n) { return b.insert(b.end(), n, 0), *this; }
  Out& str(const std::string& s) {
    b.push_back(static_cast<uint8_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  Out& add(const Out& o) { return b.insert(b.end(), o.b.begin(), o.b.end()), *this; }
};

// --- the survey both files describe ------------------------------------------------------------

constexpr int32_t kSystemID = 4;
constexpr int32_t kTransducerID = 1;
constexpr uint32_t kValid = 0x40000;
constexpr uint32_t kRejected = 0x10000;  // the first rejection flag, valid bit clear

// Two pings at (1000, 2000 + k, -1); three footprints each, 5 m apart across the track, at
// depths 20, 21 and 22 m. The middle footprint of ping 1 is rejected.
struct sFootprint {
  int16_t beam, dx, dy, dz;  // offset from the ping position in centimetres
  uint32_t status;
  uint8_t quality;
  int16_t beamAngle;
  uint16_t horizontalTpu, verticalTpu;  // millimetres at the scale 1000
};
uint32_t FootprintStatus(int ping, int beam) { return ping == 1 && beam == 2 ? kRejected : kValid; }
sFootprint FootprintOf(int ping, int f) {
  return {static_cast<int16_t>(f + 1), static_cast<int16_t>(-500 + 500 * f), 0, static_cast<int16_t>(-1900 - 100 * f),
          FootprintStatus(ping, f + 1), static_cast<uint8_t>(10 + f), static_cast<int16_t>(-5460 + 5460 * f),
          static_cast<uint16_t>(150 + 10 * f), static_cast<uint16_t>(250 + ping)};
}
double PingTime(int k) { return 4'900'000'000.0 + 0.5 * k; }  // seconds since the MJD epoch
uint32_t PingID(int k) { return 501 + k; }

// CConfiguration, version 1.
Out Configuration() {
  Out o;
  o.u8(1)              // version
      .str("Haven Noord")  // project name
      .str("j.smit")       // user name
      .i32(0)              // configuration flag
      .i32(1);             // one vehicle:
  o.u8(1)              //   CKVDVehicle version
      .str("Zeeleeuw")     //   name
      .i32(1)              //   vehicle ID
      .i32(1)              //   reference node ID
      .i32(0);             //   no node definitions
  return o;
}

// CGeodetic, version 2 (an int32 version).
Out Geodetic() {
  Out o;
  o.i32(2)                      // version
      .str("LOCAL_CS[\"Grid\"]")  // WKT
      .str("")                    // reserved text
      .f64(0)                     // reserved number
      .f64(0)                     // reserved number
      .f64(1.0)                   // factor to metres
      .str("Meters")              // unit name
      .i32(0)                     // reserved integer
      .u16(0);                    // no numbers
  return o;
}

// The body of the "Survey Line" stream, version 4, with one straight section.
Out SurveyLine() {
  Out o;
  o.i32(4)               // version
      .str("Line 12")      // name (compact string)
      .str("L12.lin")      // file name (compact string)
      .i32(1)              // type: straight
      .i32(0)              // offset
      .i32(0)              // further value
      .i32(5)              // flags
      .i32(1);             // one section:
  o.i32(3)               //   section version
      .f64(1000).f64(1990).f64(0)   //   start x, y, z
      .f64(1000).f64(2010).f64(0)   //   end x, y, z
      .f64(0)                       //   radius (straight)
      .f64(100).f64(120)            //   start and end chainage
      .f64(0).f64(0)                //   two further values
      .i32(0);                      //   flags
  return o;
}

// CSystem, version 6.
Out System(int32_t id, int32_t type, const std::string& name) {
  Out o;
  o.i32(6)          // version
      .str(name)      // name
      .i32(id)        // system ID
      .i32(type)      // type
      .zeros(136)     // error budget: 17 doubles
      .u16(2)         // two values
      .f64(id ? 250.0 : 0.0)
      .f64(0);
  return o;
}

// The fixed part of a transducer body (version 6 in the metadata, 5 in the older archive):
// system ID, transducer ID, node ID, [carried values], offsets 1-3, roll, pitch, heading, real.
Out TransducerHead(uint8_t version, int32_t system, int32_t id, bool carried) {
  Out o;
  o.u8(version).i32(system).i32(id).u32(system ? 1 : 0);
  if (carried) o.i32(0).u32(0);  // carried values A and B (version 6 only)
  if (system) o.f64(0.25).f64(0.5).f64(1.5);
  else o.f64(0).f64(0).f64(0);
  o.f64(0).f64(0).f64(0).f32(0);
  return o;
}

// MetaData, version 1: one multibeam system with one transducer, then the trailer of one
// cleared system with one constructed transducer.
Out MetaData(int32_t fixMin, int32_t fixMax) {
  Out o;
  o.u8(1)                  // version
      .f64(12.5).f64(87.5)   // along-line distance minimum, maximum
      .i32(fixMin).i32(fixMax)
      .zeros(16)             // recording GUID
      .i32(0)                // split sequence number
      .u8(0);                // last of sequence: no
  o.add(Configuration()).add(Geodetic());
  o.i32(1).add(System(kSystemID, 2, "EM 2040"));
  o.i32(1).add(TransducerHead(6, kSystemID, kTransducerID, true)).i32(0);  // ping count always 0
  o.i32(1).add(System(0, 0, "")).i32(1).add(TransducerHead(6, 0, 0, true)).i32(0);
  return o;
}

Out Fix(int32_t number, double x) {
  Out o;
  o.u8(2).i32(number).f64(PingTime(0) + number).f64(x).f64(2000).f64(-1);
  return o;
}

// The common head of both ping forms up to the status: time, then the two positions.
// Version 7 keeps them as doubles; version 5 as three int32 in the ping's mode (centimetres).
void PingPositions(Out& o, int k, bool packed) {
  for (int which = 0; which < 2; ++which) {  // raw, then validated
    if (packed) o.i32(100000).i32(200000 + 100 * k).i32(-100);
    else o.f64(1000.0).f64(2000.0 + k).f64(-1.0);
  }
}

// TpuInput: sound velocity 1500.00 m/s, the rest 0.
Out TpuInput() {
  Out o;
  o.u32(150000).zeros(12);
  return o;
}

// Ping, version 7 (stream 2010).
Out PingV7(int k) {
  Out o;
  o.u8(7).f64(PingTime(k));
  PingPositions(o, k, false);
  o.i32(0).i32(0).i32(0)   // applied shift
      .i16(0)                // tide
      .u32(kValid)           // status (centimetre mode)
      .u32(PingID(k))        // ping ID
      .u32(static_cast<uint32_t>(k))  // ping number
      .u16(0).u16(0)         // carried words
      .f32(0).f32(0)         // carried reals
      .i32(0)                // no origins
      .u8(1).i32(0);         // footprint source information: version 1, no keys
  o.add(TpuInput());
  o.i32(3);  // footprints: beam, offset x, y, z, status, status ex
  for (int f = 0; f < 3; ++f) {
    const sFootprint p = FootprintOf(k, f);
    o.i16(p.beam).i16(p.dx).i16(p.dy).i16(p.dz).u32(p.status).u32(0);
  }
  o.u8(1);  // qualities present
  for (int f = 0; f < 3; ++f) o.u8(FootprintOf(k, f).quality);
  o.u8(0);  // no intensities
  return o;
}

// Raw ping data, version 1 (stream 2011).
Out RawPing(int k) {
  Out o;
  o.u8(1).f64(PingTime(k)).u32(PingID(k)).i32(3);
  for (int f = 0; f < 3; ++f) {
    const sFootprint p = FootprintOf(k, f);
    o.u8(2)                                // resolution code: centimetres
        .i16(p.dx).i16(p.dy).i16(p.dz)     // raw offset
        .i16(p.beamAngle).i16(0).i16(0)    // beam angle, tilt angle, roll
        .u32(133333);                      // one-way travel time, 0.1 microseconds
  }
  return o;
}

// TPU container, version 1 (stream 2012): values in thousandths of a metre.
Out Tpu(int k) {
  Out o;
  o.u8(1).u32(PingID(k)).f64(PingTime(k)).i32(3).u16(1000).u16(1000);
  for (int f = 0; f < 3; ++f) o.u16(FootprintOf(k, f).horizontalTpu);
  for (int f = 0; f < 3; ++f) o.u16(FootprintOf(k, f).verticalTpu);
  return o;
}

// Ping, version 5 (inside a version-5 transducer of the older archive), with combined
// footprint records of version 4.
Out PingV5(int k) {
  Out o;
  o.u8(5).f64(PingTime(k));
  PingPositions(o, k, true);
  o.i32(0).i32(0).i32(0)   // applied shift
      .i16(0)                // tide
      .u32(kValid)           // status (centimetre mode)
      .u32(PingID(k))        // ping ID (the ping number too)
      .u16(0).u16(0)         // carried words
      .f32(0).f32(0)         // carried reals
      .i32(0)                // no origins
      .u8(1).i32(0);         // footprint source information
  o.add(TpuInput());
  o.i32(3);
  for (int f = 0; f < 3; ++f) {
    const sFootprint p = FootprintOf(k, f);
    o.u8(4)                                // record version
        .i16(p.beam)
        .i16(p.dx).i16(p.dy).i16(p.dz)     // raw offset
        .i16(p.dx).i16(p.dy).i16(p.dz)     // validated offset
        .u32(p.status)
        .u8(p.quality)
        .i16(p.beamAngle).i16(0).i16(0)    // beam angle, tilt angle, roll
        .u32(133333);                      // one-way travel time
  }
  return o;
}

// --- the current generation: a GenBin2 record file ----------------------------------------------

// Lays out records behind the file header and the index record, chaining each stream's
// records, and writes the stream index at the end.
class CGenBin2Image {
 public:
  CGenBin2Image() {
    // File header, layout 2, 256 bytes.
    m_b.zeros(256);
    LE::Put<uint32_t>(&m_b.b[0], 1);        // 0: kind word
    LE::Put<int32_t>(&m_b.b[4], 9);         // 4: content version
    std::memcpy(&m_b.b[8], "ULMET_RESULTS", 13);  // 8: format name, 20 bytes, NUL padded
    LE::Put<uint32_t>(&m_b.b[28], 2);       // 28: header layout version
    LE::Put<uint32_t>(&m_b.b[32], 256);     // 32: position of the index record
    // Index record at 256: a 20-byte record header and a 14,344-byte body.
    m_b.zeros(20 + 14344);
    LE::Put<uint16_t>(&m_b.b[256], 0);      // +0: stream 0
    LE::Put<uint32_t>(&m_b.b[258], 14344);  // +2: body length
    LE::Put<uint16_t>(&m_b.b[262], 1);      // +6: packet type 1
    m_b.b[264] = 2;                          // +8: packet version = layout version
    LE::Put<int32_t>(&m_b.b[276], 1);       // body +0: index version 1
  }

  // Appends a record of the stream keyed (k0, k1, k2); the stream number is given in the
  // order in which keys first appear.
  void Record(uint32_t k0, uint32_t k1, uint32_t k2, uint16_t type, uint8_t version, const Out& body) {
    const uint32_t at = static_cast<uint32_t>(m_b.b.size());
    const uint32_t next = static_cast<uint32_t>(m_streams.size() + 1);
    auto [it, added] = m_streams.try_emplace({k0, k1, k2}, sStream{next, at, 0, 0});
    sStream& s = it->second;
    uint32_t previous = 0;
    if (!added) {
      LE::Put<uint32_t>(&m_b.b[s.last + 12], at);  // the previous record's next link
      previous = s.last;
    }
    s.last = at;
    ++s.count;
    m_b.u16(static_cast<uint16_t>(s.number))  // +0: stream number
        .u32(static_cast<uint32_t>(body.b.size()))  // +2: body length
        .u16(type)                            // +6: packet type
        .u8(version)                          // +8: packet version
        .zeros(3)                             // +9
        .u32(0)                               // +12: next record (patched by the next one)
        .u32(previous);                       // +16: previous record
    m_b.add(body);
  }

  std::vector<uint8_t> Bytes() {
    // Index body at 276: version, count N, then N entries of 56 bytes in key order.
    LE::Put<int32_t>(&m_b.b[280], static_cast<int32_t>(m_streams.size()));
    uint32_t e = 284;
    for (const auto& [key, s] : m_streams) {
      LE::Put<uint32_t>(&m_b.b[e + 0], s.number);   // stream number
      LE::Put<uint32_t>(&m_b.b[e + 4], key[0]);     // k0: stream ID
      LE::Put<uint32_t>(&m_b.b[e + 8], key[1]);     // k1
      LE::Put<uint32_t>(&m_b.b[e + 12], key[2]);    // k2
      LE::Put<uint32_t>(&m_b.b[e + 16], s.first);   // first record
      LE::Put<uint32_t>(&m_b.b[e + 20], s.last);    // last record
      LE::Put<uint32_t>(&m_b.b[e + 24], s.count);   // record count
      e += 56;                                       // +28: 28 reserved zero bytes
    }
    return m_b.b;
  }

 private:
  struct sStream {
    uint32_t number, first, last, count;
  };
  Out m_b;
  std::map<std::array<uint32_t, 3>, sStream> m_streams;
};

// The current generation: metadata, survey line, history, two fixes, then each ping as its
// validated packet, TPU packet and raw packet, as a recording program appends them.
std::vector<uint8_t> CurrentGenerationFile() {
  CGenBin2Image file;
  file.Record(1000, 0, 0, 11, 1, MetaData(3, 40));  // "Meta Data"
  file.Record(1020, 0, 0, 16, 4, SurveyLine());      // "Survey Line"
  Out history;  // one recording item, version 3: user and comment as 128-byte fixed strings
  history.i32(3).i32(1);                               // version, action 1 (recording)
  history.u8(128).add(Out{{'j', '.', 's', 'm', 'i', 't'}}).zeros(122);  // user
  history.u8(128).zeros(128);                          // comment
  history.i32(1).i32(56712).f64(3600.0).i32(1).i32(56712).f64(3700.0);  // start, end (CVYKTime)
  file.Record(1010, 0, 0, 15, 3, history);           // "History"
  file.Record(2000, 0, 0, 13, 2, Fix(11, 999.0));   // "Fixes"
  file.Record(2000, 0, 0, 13, 2, Fix(10, 1001.0));
  for (int k = 0; k < 2; ++k) {
    file.Record(2010, kSystemID, kTransducerID, 19, 7, PingV7(k));  // "Validated Pings"
    file.Record(2012, kSystemID, kTransducerID, 21, 1, Tpu(k));     // "TPU"
    file.Record(2011, kSystemID, kTransducerID, 20, 1, RawPing(k));  // "Raw Ping Data"
  }
  return file.Bytes();
}

// --- every stored field of many pings ------------------------------------------------------------

// Pings whose every footprint field, raw field, intensity and TPU value differs, from a fixed
// generator: the values a loaded model must give back exactly, whatever form it keeps them in.
struct sStoredPing {
  struct sBeam {
    int16_t beam, x, y, z;
    uint32_t status, statusEx;
    uint8_t quality;
    uint16_t intensity;  // stored form: (i - minimum) x scale + 0.5
    uint8_t code;
    int16_t rawX, rawY, rawZ, beamAngle, tiltAngle, roll;
    uint32_t travelTime;
    uint16_t horizontalTpu, verticalTpu;  // stored form: value x scale
  };
  bool intensities, tpu;
  float intensityMinimum, intensityScale;
  uint16_t horizontalScale, verticalScale;
  std::vector<sBeam> beams;
};

std::vector<sStoredPing> StoredPings(int count) {
  uint64_t seed = 0x9E3779B97F4A7C15ull;
  auto next = [&] {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return seed;
  };
  const uint16_t scales[] = {1, 10, 100, 1000};
  std::vector<sStoredPing> pings;
  for (int k = 0; k < count; ++k) {
    sStoredPing p;
    p.intensities = k % 3 != 0;
    p.tpu = k % 5 != 4;
    p.intensityMinimum = k % 2 ? -12.25f : 3.5f;
    p.intensityScale = k % 7 == 1 ? 0.0f : 65535.0f / (40.0f + static_cast<float>(k));
    p.horizontalScale = scales[k % 4];
    p.verticalScale = scales[(k / 4) % 4];
    const int beams = 1 + static_cast<int>(next() % 40);
    for (int b = 0; b < beams; ++b) {
      sStoredPing::sBeam v;
      v.beam = static_cast<int16_t>(3 * b + k % 3);
      v.x = static_cast<int16_t>(next());
      v.y = static_cast<int16_t>(next());
      v.z = static_cast<int16_t>(next());
      v.status = static_cast<uint32_t>(next());
      v.statusEx = static_cast<uint32_t>(next());
      v.quality = static_cast<uint8_t>(next());
      v.intensity = static_cast<uint16_t>(next());
      v.code = static_cast<uint8_t>(next() % 5);
      v.rawX = static_cast<int16_t>(next());
      v.rawY = static_cast<int16_t>(next());
      v.rawZ = static_cast<int16_t>(next());
      v.beamAngle = static_cast<int16_t>(next());
      v.tiltAngle = static_cast<int16_t>(next());
      v.roll = static_cast<int16_t>(next());
      v.travelTime = static_cast<uint32_t>(next());
      v.horizontalTpu = b == 0 ? 65535 : static_cast<uint16_t>(next());  // 65535: no value
      v.verticalTpu = static_cast<uint16_t>(next());
      p.beams.push_back(v);
    }
    pings.push_back(p);
  }
  return pings;
}

std::vector<uint8_t> StoredPingsFile(const std::vector<sStoredPing>& pings) {
  CGenBin2Image file;
  file.Record(1000, 0, 0, 11, 1, MetaData(3, 40));  // "Meta Data"
  for (std::size_t k = 0; k < pings.size(); ++k) {
    const sStoredPing& p = pings[k];
    const int n = static_cast<int>(p.beams.size());
    Out ping;  // version 7
    ping.u8(7).f64(PingTime(static_cast<int>(k)));
    PingPositions(ping, static_cast<int>(k), false);
    ping.i32(0).i32(0).i32(0).i16(0).u32(kValid).u32(PingID(static_cast<int>(k))).u32(static_cast<uint32_t>(k));
    ping.u16(0).u16(0).f32(0).f32(0).i32(0).u8(1).i32(0);  // words, reals, no origins, source information
    ping.add(TpuInput());
    ping.i32(n);
    for (const auto& v : p.beams) ping.i16(v.beam).i16(v.x).i16(v.y).i16(v.z).u32(v.status).u32(v.statusEx);
    ping.u8(1);
    for (const auto& v : p.beams) ping.u8(v.quality);
    ping.u8(p.intensities ? 1 : 0);
    if (p.intensities) {
      ping.f32(p.intensityMinimum).f32(p.intensityScale);
      for (const auto& v : p.beams) ping.u16(v.intensity);
    }
    file.Record(2010, kSystemID, kTransducerID, 19, 7, ping);  // "Validated Pings"
    if (p.tpu) {
      Out tpu;  // version 1
      tpu.u8(1).u32(PingID(static_cast<int>(k))).f64(PingTime(static_cast<int>(k))).i32(n);
      tpu.u16(p.horizontalScale).u16(p.verticalScale);
      for (const auto& v : p.beams) tpu.u16(v.horizontalTpu);
      for (const auto& v : p.beams) tpu.u16(v.verticalTpu);
      file.Record(2012, kSystemID, kTransducerID, 21, 1, tpu);  // "TPU"
    }
    Out raw;  // version 1
    raw.u8(1).f64(PingTime(static_cast<int>(k))).u32(PingID(static_cast<int>(k))).i32(n);
    for (const auto& v : p.beams)
      raw.u8(v.code).i16(v.rawX).i16(v.rawY).i16(v.rawZ).i16(v.beamAngle).i16(v.tiltAngle).i16(v.roll).u32(
          v.travelTime);
    file.Record(2011, kSystemID, kTransducerID, 20, 1, raw);  // "Raw Ping Data"
  }
  return file.Bytes();
}

uint32_t Bits(float v) { return std::bit_cast<uint32_t>(v); }

// --- the older generation: a stream of tagged sections -----------------------------------------

// Header version 7 (the configuration record) or 6 (three compact strings and a configuration
// flag), a fixes section, one transducers section with the pings inside, and the end tag.
std::vector<uint8_t> OlderGenerationFile(int32_t headerVersion) {
  Out o;
  o.i32(1).i32(headerVersion);  // header section: tag 1, version
  if (headerVersion == 7) o.add(Configuration());
  else o.str("Haven Noord").str("Zeeleeuw").str("j.smit");  // project, vehicle, user
  o.add(Geodetic()).add(SurveyLine());
  o.i32(1).i32(1);  // history, version 1 (items in version 2): one item
  o.i32(2).i32(1).str("j.smit").str("").i32(1).i32(56712).f64(3600.0).i32(1).i32(56712).f64(3700.0);
  o.i32(1).add(System(kSystemID, 2, "EM 2040"));  // one system
  if (headerVersion < 7) o.i32(0);                  // configuration flag
  o.f64(12.5).f64(87.5);                            // along-line distance range
  o.i32(4).i32(2).add(Fix(11, 999.0)).add(Fix(10, 1001.0));  // fixes section: tag 4, count
  o.i32(16).i32(1);                                  // transducers section: tag 16, count
  o.add(TransducerHead(5, kSystemID, kTransducerID, false)).i32(2);  // version 5, two pings
  o.add(PingV5(0)).add(PingV5(1));
  o.i32(0);  // end tag
  return o.b;
}

// --- checks ------------------------------------------------------------------------------------

void ExpectSurvey(const KVD2::CKVD& kvd, bool current) {
  EXPECT_EQ(kvd.SurveyLine().name, "Line 12");
  EXPECT_EQ(kvd.SurveyLine().fileName, "L12.lin");
  ASSERT_EQ(kvd.SurveyLine().Sections().size(), 1u);
  EXPECT_DOUBLE_EQ(kvd.SurveyLine().Sections()[0].EndY(), 2010.0);
  EXPECT_EQ(kvd.GetConfiguration().GetProjectName(), "Haven Noord");
  EXPECT_EQ(kvd.GetConfiguration().GetFirstVehicleName(), "Zeeleeuw");
  EXPECT_EQ(kvd.GetGeodetic().GetUnitName(), "Meters");
  EXPECT_EQ(kvd.GetAlongLineMin(), 12.5);
  EXPECT_EQ(kvd.GetAlongLineMax(), 87.5);
  ASSERT_EQ(kvd.History().Items().size(), 1u);
  EXPECT_EQ(kvd.History().Items()[0].GetUser(), "j.smit");
  ASSERT_EQ(kvd.Fixes().size(), 2u);
  EXPECT_EQ(kvd.Fixes()[1].Values().x, 1001.0);
  EXPECT_EQ(kvd.GetFirstFixNumber(), 10);  // from the fixes read, not the metadata's 3 to 40
  EXPECT_EQ(kvd.GetLastFixNumber(), 11);

  ASSERT_EQ(kvd.GetSystemCount(), 1u);
  const KVD2::CSystem& system = *kvd.GetSystem(0);
  EXPECT_EQ(system.GetName(), "EM 2040");
  EXPECT_EQ(system.GetType(), 2);
  EXPECT_EQ(system.GetValues()[0], 250.0);
  ASSERT_EQ(system.GetTransducerCount(), 1u);
  const KVD2::CTransducer& t = *system.GetTransducer(0);
  EXPECT_EQ(t.GetTransducerID(), kTransducerID);
  ASSERT_EQ(t.Pings().size(), 2u);
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(testing::Message() << "ping " << k);
    const KVD2::CPing& p = t.Pings()[static_cast<std::size_t>(k)];
    EXPECT_EQ(p.GetPingID(), PingID(k));
    EXPECT_EQ(p.GetTimeSeconds(), PingTime(k));
    EXPECT_NEAR(p.GetPosition().y, 2000.0 + k, 1e-9);
    ASSERT_EQ(p.GetFootprintCount(), 3u);
    for (int f = 0; f < 3; ++f) {
      SCOPED_TRACE(testing::Message() << "footprint " << f);
      const KVD2::sMetres at = p.GetFootprintPosition(static_cast<std::size_t>(f));
      EXPECT_NEAR(at.x, 995.0 + 5.0 * f, 1e-9);
      EXPECT_NEAR(at.y, 2000.0 + k, 1e-9);
      EXPECT_NEAR(at.z, -20.0 - f, 1e-9);
      EXPECT_EQ(p.GetFootprint(static_cast<std::size_t>(f)).quality, 10 + f);
      EXPECT_EQ(p.GetFootprint(static_cast<std::size_t>(f)).status & (kValid | kRejected),
                FootprintStatus(k, f + 1));
      EXPECT_EQ(p.RawFootprints().GetAt(static_cast<std::size_t>(f)).beamAngle, -5460 + 5460 * f);
      EXPECT_EQ(p.RawFootprints().GetAt(static_cast<std::size_t>(f)).travelTime, 133333u);
    }
    if (current) {
      ASSERT_EQ(p.Tpu().Horizontal().size(), 3u);
      EXPECT_NEAR(p.Tpu().Horizontal()[2], 0.170, 1e-6);
      EXPECT_NEAR(p.Tpu().Vertical()[0], 0.250 + 0.001 * k, 1e-6);
    }
  }
}

std::string PlugInPath() {
  const char* dir = std::getenv("MELVO_TEST_BIN_DIR");
  return (dir ? dir : DynLib::ProgramFolder()) + "/ZLD_IO.pgx";
}

// Imports the file through the loaded plug-in into a new quality model and checks what the
// model's own storage code reads back.
void ExpectImported(const std::string& kvdPath, const Test::CTempFolder& dir) {
  CPlugInLibrary plugIn;
  ASSERT_TRUE(plugIn.Load(PlugInPath())) << plugIn.ErrorText();
  Ui::CRecordingUserInterface ui;
  Ui::CScopedUserInterface scope(ui);
  ui.ScriptFiles({kvdPath});
  const std::string zld = dir.File("survey.zld");
  {
    VYK::ZLD2::CZLD model;
    ASSERT_TRUE(model.CreateWithQName(zld, "Quality"));
    bool imported = false;
    double e[4] = {};
    IProgress progress;
    ASSERT_TRUE(plugIn.ImportZLDEx(&model, &imported, &e[0], &e[1], &e[2], &e[3], &progress));
    for (const auto& m : ui.Messages()) ADD_FAILURE() << m.text;
    EXPECT_TRUE(imported);
    EXPECT_NEAR(e[0], 995.0, 1e-6);
    EXPECT_NEAR(e[2], 1005.0, 1e-6);
    model.Close();
  }
  VYK::ZLD2::CZLD back;
  ASSERT_TRUE(back.Open(zld, true));
  std::string name, path, project, user, vessel;
  ASSERT_TRUE(back.GetLineFile(0, name, path, project, user, vessel));
  EXPECT_EQ(path, kvdPath);
  EXPECT_EQ(project, "Haven Noord");
  EXPECT_EQ(user, "j.smit");
  EXPECT_EQ(vessel, "Zeeleeuw");
  int32_t lineFile, id, type;
  double value;
  std::string systemName;
  ASSERT_TRUE(back.GetSystem(0, lineFile, id, type, value, systemName));
  EXPECT_EQ(id, kSystemID);
  EXPECT_EQ(systemName, "EM 2040");
  ASSERT_EQ(back.GetPingCount(), 2);
  int32_t s, t, pingID, status, first, second;
  double time, tide;
  ASSERT_TRUE(back.GetPing(1, s, t, pingID, status, time, tide, first, second));
  EXPECT_EQ(pingID, static_cast<int32_t>(PingID(1)));
  EXPECT_EQ(time, PingTime(1));
  VYK::ZLD2::CZLDIterator it(back);
  VYK::ZLD2::SZLDSounding sounding;
  int count = 0;
  for (bool ok = it.First(sounding); ok; ok = it.Next(sounding)) {
    ++count;
    EXPECT_NEAR(sounding.height, -20.0 - (sounding.beam - 1), 1e-6);
    EXPECT_NEAR(sounding.x, 995.0 + 5.0 * (sounding.beam - 1), 1e-6);
    float q;
    std::memcpy(&q, &sounding.quality, sizeof q);
    EXPECT_EQ(q, 9.0f + sounding.beam);
  }
  EXPECT_EQ(count, 6);
}

}  // namespace

TEST(HandLaidKvd, CurrentGenerationLoadsAndImports) {
  Vyk::Test::CTempFolder dir;
  const std::string path = dir.File("line 12.kvd");
  Vyk::Test::WriteBytes(path, CurrentGenerationFile());
  int generation = 0, version = 0;
  ASSERT_TRUE(KVD2::DetectFileVersion(path, generation, version));
  EXPECT_EQ(generation, 2);
  EXPECT_EQ(version, 9);

  KVD2::CKVD kvd;
  IProgress silent;
  KVD2::sLoadReport report;
  ASSERT_TRUE(KVD2::Load(kvd, path, KVD2::kLoadEverything, silent, &report)) << report.error;
  EXPECT_EQ(report.droppedRecords, 0u);
  EXPECT_FALSE(kvd.IsOlderGeneration());
  ExpectSurvey(kvd, true);

  // Without the fixes, the metadata's fix-number range stands.
  ASSERT_TRUE(KVD2::Load(kvd, path, KVD2::kLoadEverything & ~KVD2::kLoadFixes, silent));
  EXPECT_TRUE(kvd.Fixes().empty());
  EXPECT_EQ(kvd.GetFirstFixNumber(), 3);
  EXPECT_EQ(kvd.GetLastFixNumber(), 40);
  EXPECT_EQ(kvd.SurveyLine().name, "Line 12");

  ExpectImported(path, dir);
}

// Every accessor of a loaded ping gives back the stored value: footprint fields, intensities
// (the stored value over the scale plus the minimum, in float), raw fields and TPU values (the
// stored value times 1 / scale in double, rounded once to float), to the bit.
TEST(HandLaidKvd, LoadedPingsGiveBackEveryStoredValue) {
  Vyk::Test::CTempFolder dir;
  const std::string path = dir.File("stored.kvd");
  const std::vector<sStoredPing> stored = StoredPings(300);
  Vyk::Test::WriteBytes(path, StoredPingsFile(stored));

  KVD2::CKVD kvd;
  IProgress silent;
  KVD2::sLoadReport report;
  // Without preparing the pings, so that the footprints keep their stored status words.
  ASSERT_TRUE(KVD2::Load(kvd, path, KVD2::kLoadEverything & ~KVD2::kLoadPreparePings, silent, &report)) << report.error;
  EXPECT_EQ(report.droppedRecords, 0u);
  ASSERT_EQ(kvd.GetSystemCount(), 1u);
  ASSERT_EQ(kvd.GetSystem(0)->GetTransducerCount(), 1u);
  const std::vector<KVD2::CPing>& pings = kvd.GetSystem(0)->GetTransducer(0)->Pings();
  ASSERT_EQ(pings.size(), stored.size());
  for (std::size_t k = 0; k < stored.size(); ++k) {
    SCOPED_TRACE(testing::Message() << "ping " << k);
    const sStoredPing& s = stored[k];
    const KVD2::CPing& p = pings[k];
    KVD2::CPing indexed = p;
    indexed.RebuildBeamIndex();
    const std::size_t n = s.beams.size();
    ASSERT_EQ(p.GetFootprintCount(), n);
    ASSERT_EQ(p.Footprints().size(), n);
    ASSERT_EQ(p.RawFootprints().Size(), n);
    ASSERT_EQ(p.Tpu().Horizontal().size(), s.tpu ? n : 0u);
    ASSERT_EQ(p.Tpu().Vertical().size(), s.tpu ? n : 0u);
    const float step = s.intensityScale == 0.0f ? 0.0f : 1.0f / s.intensityScale;
    std::vector<float> horizontal, vertical;
    for (std::size_t i = 0; i < n; ++i) {
      SCOPED_TRACE(testing::Message() << "footprint " << i);
      const sStoredPing::sBeam& v = s.beams[i];
      const KVD2::Footprint& f = p.GetFootprint(i);
      EXPECT_EQ(f.beamID, v.beam);
      EXPECT_EQ(f.x, v.x);
      EXPECT_EQ(f.y, v.y);
      EXPECT_EQ(f.z, v.z);
      EXPECT_EQ(f.status, v.status);
      EXPECT_EQ(p.GetStatusEx(i), v.statusEx);
      EXPECT_EQ(f.quality, v.quality);
      const float intensity = s.intensities ? static_cast<float>(v.intensity) * step + s.intensityMinimum : 0.0f;
      EXPECT_EQ(Bits(p.GetIntensity(i)), Bits(intensity));
      const uint16_t beam = static_cast<uint16_t>(v.beam);
      EXPECT_EQ(Bits(indexed.GetFootprintIntensity(beam)), Bits(intensity));
      EXPECT_EQ(indexed.GetFootprintQuality(beam), v.quality);
      EXPECT_EQ(indexed.GetFootprintStatusEx(beam), v.statusEx);
      const KVD2::RawFootprint& r = p.RawFootprints().GetAt(i);
      EXPECT_EQ(r.code, v.code);
      EXPECT_EQ(r.x, v.rawX);
      EXPECT_EQ(r.y, v.rawY);
      EXPECT_EQ(r.z, v.rawZ);
      EXPECT_EQ(r.beamAngle, v.beamAngle);
      EXPECT_EQ(r.tiltAngle, v.tiltAngle);
      EXPECT_EQ(r.roll, v.roll);
      EXPECT_EQ(r.travelTime, v.travelTime);
      if (s.tpu) {
        horizontal.push_back(static_cast<float>(v.horizontalTpu * (1.0 / s.horizontalScale)));
        vertical.push_back(static_cast<float>(v.verticalTpu * (1.0 / s.verticalScale)));
        EXPECT_EQ(Bits(p.Tpu().Horizontal()[i]), Bits(horizontal.back()));
        EXPECT_EQ(Bits(p.Tpu().Vertical()[i]), Bits(vertical.back()));
      }
    }
    EXPECT_EQ(p.Tpu().Horizontal().ToVector(), horizontal);
    EXPECT_EQ(p.Tpu().Vertical().ToVector(), vertical);
  }
}

class HandLaidOlderKvd : public ::testing::TestWithParam<int32_t> {};

TEST_P(HandLaidOlderKvd, LoadsAndImports) {
  Vyk::Test::CTempFolder dir;
  const std::string path = dir.File("line 12.kvd");
  Vyk::Test::WriteBytes(path, OlderGenerationFile(GetParam()));
  int generation = 0, version = 0;
  ASSERT_TRUE(KVD2::DetectFileVersion(path, generation, version));
  EXPECT_EQ(generation, 1);
  EXPECT_EQ(version, GetParam());

  KVD2::CKVD kvd;
  IProgress silent;
  KVD2::sLoadReport report;
  ASSERT_TRUE(KVD2::Load(kvd, path, KVD2::kLoadEverything, silent, &report)) << report.error;
  EXPECT_EQ(kvd.GetVersion(), GetParam());
  ExpectSurvey(kvd, false);

  ExpectImported(path, dir);
}

INSTANTIATE_TEST_SUITE_P(HeaderVersions, HandLaidOlderKvd, ::testing::Values(6, 7),
                         [](const auto& info) { return "HeaderVersion" + std::to_string(info.param); });
