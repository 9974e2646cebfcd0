// The engine's project store against bytes laid out by hand from README.md's table: a project
// written by the engine, a hand-made project read by it, and damaged files (cut at every offset,
// every byte flipped, counts beyond the file) refused with the file's name, nothing written.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "ByteLists.h"
#include "TempFolder.h"
#include "Toolpak.h"

namespace Vyk::Toolpak {
namespace {

using Vyk::Test::B;
using Vyk::Test::Bytes;
using Vyk::Test::Cat;
using Vyk::Test::Of;

Bytes U32(uint32_t v) { return B({int(v & 255), int((v >> 8) & 255), int((v >> 16) & 255), int(v >> 24)}); }
Bytes I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
// Shifts the bits out lowest byte first, so the expected bytes do not depend on the byte order of
// the machine.
Bytes F64(double d) {
  uint64_t u = 0;
  std::memcpy(&u, &d, 8);
  Bytes out;
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
  return out;
}
Bytes Text(const std::string& s) { return Cat({U32(static_cast<uint32_t>(s.size())), Of(s)}); }
// Gives altered content a matching check sum, so a case gets past that test and reaches the check
// it is about.
Bytes WithCrc(Bytes b) {
  const uLong crc = crc32(0L, b.data(), static_cast<uInt>(b.size()));
  return Cat({b, U32(static_cast<uint32_t>(crc))});
}
// The stream closes as the function returns, so the engine can read the complete file right after;
// an older file of that name is replaced.
void Write(const std::string& path, const Bytes& b) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// The header of a project: app version 5.700, units 1.0 'M', display zero, link 160 degrees and
// 1000, current layer `current`, no isolated layer.
Bytes Header(int32_t current) {
  // Two units are set and ten stay zero, 96 bytes in all. With the magic, four integers of 4 bytes
  // ahead of or behind the arrays plus the version, 60 bytes of display and 32 of link, the header
  // comes to 216.
  Bytes units = Cat({F64(1.0), F64('M')});
  for (int i = 2; i < 12; ++i) units = Cat({units, F64(0.0)});
  Bytes display;
  for (int i = 0; i < 15; ++i) display = Cat({display, I32(0)});
  // The magic is spelled out byte by byte instead of using kStoreMagic, so a change to that
  // constant makes these tests fail.
  return Cat({B({0x56, 0x59, 0x4B, 0x54, 0x50, 0x52, 0x4A, 0x1A}), U32(1), I32(5), I32(700), units, display,
              F64(160.0 * M_PI / 180.0), F64(1000.0), F64(0.0), F64(0.0), I32(current), I32(-1)});
}

// After the name come both colours, the line style, visible (1), locked and dtm, in the order of
// the layer block.
Bytes Layer(const std::string& name, int32_t colour) {
  return Cat({Text(name), I32(colour), I32(colour), I32(0), I32(1), I32(0), I32(0)});
}

// Layers "0" and "LINES" (colour 9); record 1 point 1 at (10, 20, -3) named "1" on layer 1,
// record 2 point 2 at (30, 40, 5) named "2", record 3 a set of points 1 and -2 named "Route"
// (status 128: the last made), with its colour 9.
Bytes HandMadeProject() {
  Bytes points;
  // One point record: type, layer, colour, four values, status, name, attribute count, then the
  // number and coordinates. With a one-digit name it takes 66 bytes.
  auto point = [](int32_t number, double x, double y, double z) {
    return Cat({B({1}), I32(1), I32(9), I32(0), I32(0), I32(0), I32(0), U32(0), Text(std::to_string(number)), U32(0),
                I32(number), F64(x), F64(y), F64(z)});
  };
  const Bytes set = Cat({B({5}), I32(1), I32(9), I32(0), I32(0), I32(0), I32(0), U32(128), Text("Route"), U32(0),
                         U32(2), I32(1), I32(-2)});
  // 476 bytes in all: 216 of header, 66 for the layers with their count, 190 for the records with
  // theirs, and 4 of check sum.
  return WithCrc(Cat({Header(1), U32(2), Layer("0", 14), Layer("LINES", 9), U32(3), point(1, 10, 20, -3),
                      point(2, 30, 40, 5), set}));
}

class ToolpakStoreTest : public ::testing::Test {
 protected:
  // A fatal failure here makes the framework skip the test body, so no test runs with a null
  // context.
  void SetUp() override { ASSERT_EQ(TM_ContextCreate(&c), TM_OK); }
  void TearDown() override { TM_ContextDestroy(c); }
  Vyk::Test::CTempFolder folder{"toolpakstore"};
  TM_CONTEXT c = nullptr;
};

TEST_F(ToolpakStoreTest, WritesTheBytesOfTheFormatTable) {
  const std::string path = folder.File("made.pro");
  int lock = 0;
  ASSERT_EQ(TM_NewProject(c, path, &lock), TM_OK);
  // No call here sets the current layer, yet the expected header names layer 1. The comparison of
  // bytes thus also requires the engine to have made the new layer current by itself.
  int layer = -1;
  ASSERT_EQ(TM_NewLayer(c, 9, 9, 0, 1, 0, 0, "LINES", &layer), TM_OK);
  // Gives layer 0 the colours the expected bytes hold, both 14.
  ASSERT_EQ(TM_SetLayerInfo(c, 0, sTMLayerInfo{14, 14, 0, 1, 0, 0}), TM_OK);
  const double x[] = {10, 30}, y[] = {20, 40}, z[] = {-3, 5};
  int numbers[2] = {};
  ASSERT_EQ(TM_PutPtArray(c, x, y, z, {"1", "2"}, 2, layer, 0, numbers), TM_OK);
  const int members[] = {1, -2};
  int set = 0;
  ASSERT_EQ(TM_NewSetRec(c, layer, 0, 2, members, &set), TM_OK);
  ASSERT_EQ(TM_PutRecName(c, set, "Route"), TM_OK);
  ASSERT_EQ(TM_SetAppVersion(c, 5, 700), TM_OK);
  ASSERT_EQ(TM_WriteProject(c, 1, path, &lock), TM_OK) << TM_GetLastError(c);
  EXPECT_EQ(lock, TM_LOCK_NONE);
  // Compares the whole file, check sum included, so a single differing field fails the test.
  EXPECT_EQ(Vyk::Test::ReadBytes(path), HandMadeProject());
  EXPECT_FALSE(std::filesystem::exists(folder.File("made.plk")));
}

TEST_F(ToolpakStoreTest, ReadsAHandMadeProject) {
  const std::string path = folder.File("hand.pro");
  Write(path, HandMadeProject());
  int lock = 0;
  ASSERT_EQ(TM_ReadProject(c, path, &lock), TM_OK) << TM_GetLastError(c);
  int layers = 0, objects = 0, current = -1;
  TM_NumLayers(c, &layers);
  TM_GetObjectCount(c, &objects);
  TM_GetCurrentLayer(c, &current);
  EXPECT_EQ(layers, 2);
  EXPECT_EQ(objects, 3);
  EXPECT_EQ(current, 1);
  std::string name;
  TM_GetLayerName(c, 1, name);
  EXPECT_EQ(name, "LINES");
  double px = 0, py = 0, pz = 0;
  // The 2 is a point number, whereas the 3 in the calls below is a record number. Here both count
  // from one, and point 2 happens to sit in record 2.
  ASSERT_EQ(TM_GetPtXyz(c, 2, &px, &py, &pz), TM_OK);
  EXPECT_EQ(px, 30.0);
  EXPECT_EQ(pz, 5.0);
  sTMRecInfo info;
  ASSERT_EQ(TM_GetRecInfo(c, 3, info), TM_OK);
  EXPECT_EQ(info.type, TM_SET);
  EXPECT_EQ(info.itemCount, 2);
  EXPECT_EQ(info.status, 128u);
  int member = 0;
  // Members count from one, so position 2 is the second, whose minus sign must survive the
  // reading.
  TM_GetSetPoint(c, 3, 2, &member);
  EXPECT_EQ(member, -2);
  TM_GetRecName(c, 3, name);
  EXPECT_EQ(name, "Route");
  double units[12];
  TM_GetUnitSettings(c, units);
  EXPECT_EQ(units[0], 1.0);
  EXPECT_EQ(units[1], 'M');
}

// Every damaged form: a clear error naming the file, the project as it was, the file and its
// folder untouched (no lock file left, nothing written).
void ExpectRefused(TM_CONTEXT c, const std::string& path, const Bytes& bytes, const std::string& why) {
  // Adds the name of the damage to each failure inside, since hundreds of cases share these lines.
  SCOPED_TRACE(why);
  Write(path, bytes);
  int lock = 0;
  const int result = TM_ReadProject(c, path, &lock);
  EXPECT_NE(result, TM_OK);
  EXPECT_NE(TM_GetLastError(c).find(path), std::string::npos) << TM_GetLastError(c);
  EXPECT_EQ(Vyk::Test::ReadBytes(path), bytes);
}

TEST_F(ToolpakStoreTest, RefusesEveryTruncationAndEveryFlippedByte) {
  const std::string path = folder.File("cut.pro");
  const Bytes good = HandMadeProject();
  // Runs from the empty file to one byte short of the whole. Cuts below 8 bytes fail at the magic,
  // below 220 at the header's length, and the longer ones at the check sum, because their last
  // four bytes are then not the stored sum.
  for (std::size_t n = 0; n < good.size(); ++n)
    ExpectRefused(c, path, Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)), "cut at " + std::to_string(n));
  for (std::size_t i = 0; i < good.size(); ++i) {
    // The lowest bit, the highest bit and all eight. Past magic and version a flip is caught by
    // the check sum, as CRC-32 detects every error confined to one byte; this includes flips in
    // the stored sum itself.
    for (uint8_t mask : {0x01, 0x80, 0xFF}) {
      Bytes bad = good;
      bad[i] ^= mask;
      ExpectRefused(c, path, bad, "byte " + std::to_string(i) + " ^ " + std::to_string(mask));
    }
  }
  // The one entry is cut.pro itself, so none of the refused reads has left a lock file beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

// Structural faults behind a valid check sum: the counts and links themselves are checked.
TEST_F(ToolpakStoreTest, RefusesStructuralFaultsWithAValidCheckSum) {
  const std::string path = folder.File("bad.pro");
  // Valid up to where the record count belongs; the cases append their own count and records.
  const Bytes head = Cat({Header(0), U32(1), Layer("0", 14)});
  const Bytes header = Header(0);
  struct Case {
    std::string why;
    // The complete file, check sum included where the case needs one.
    Bytes bytes;
    std::string expected;
  };
  // Each case breaks one rule and is otherwise well formed, so the message shows which check
  // answered. The record count of 1000, for example, is followed by no bytes at all and exceeds
  // the zero that are left, while the layer count of 0xFFFFFFFF is already above the fixed limit
  // of a million.
  const Case cases[] = {
      {"a real project", Of("Terramodel project file"), "not a project of this program"},
      {"version 2", WithCrc(Cat({Bytes(header.begin(), header.begin() + 8), U32(2),
                                 Bytes(header.begin() + 12, header.end()), U32(1), Layer("0", 14), U32(0)})),
       "version 2"},
      {"no layers", WithCrc(Cat({Header(0), U32(0), U32(0)})), "no layers"},
      {"a layer count of 4 billion", WithCrc(Cat({Header(0), U32(0xFFFFFFFF)})), "exceeds"},
      {"a record count beyond the file", WithCrc(Cat({head, U32(1000)})), "exceeds"},
      {"a current layer that does not exist", WithCrc(Cat({Header(3), U32(1), Layer("0", 14), U32(0)})), "current layer"},
      {"a record on layer 7", WithCrc(Cat({head, U32(1), B({3}), I32(7), I32(0), I32(0), I32(0), I32(0), I32(0), U32(0),
                                            Text(""), U32(0), U32(0)})),
       "layer 7"},
      {"a set member count beyond the file",
       WithCrc(Cat({head, U32(1), B({5}), I32(0), I32(0), I32(0), I32(0), I32(0), I32(0), U32(0), Text(""), U32(0),
                    U32(0x40000000)})),
       "exceeds"},
      {"a record type 9", WithCrc(Cat({head, U32(1), B({9})})), "unknown type 9"},
      {"a point number used twice",
       WithCrc(Cat({head, U32(2), B({1}), I32(0), I32(0), I32(0), I32(0), I32(0), I32(0), U32(0), Text(""), U32(0), I32(4),
                    F64(0), F64(0), F64(0), B({1}), I32(0), I32(0), I32(0), I32(0), I32(0), I32(0), U32(0), Text(""),
                    U32(0), I32(4), F64(0), F64(0), F64(0)})),
       "repeats the point number 4"},
      {"a layer name of 17 bytes", WithCrc(Cat({Header(0), U32(1), Layer("ABCDEFGHIJKLMNOPQ", 1), U32(0)})), "exceeds"},
      {"bytes after the last record", WithCrc(Cat({head, U32(0), B({0})})), "follow the last record"},
  };
  for (const Case& k : cases) {
    ExpectRefused(c, path, k.bytes, k.why);
    // Being refused is not enough: the expected fragment proves that the intended check spoke, not
    // an earlier one.
    EXPECT_NE(TM_GetLastError(c).find(k.expected), std::string::npos) << k.why << ": " << TM_GetLastError(c);
  }
}

}  // namespace
}  // namespace Vyk::Toolpak
