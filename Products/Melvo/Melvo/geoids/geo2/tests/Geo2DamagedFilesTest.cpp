/*
 * Feeds the grid readers files that were cut short or had one byte overwritten, and accepts only a
 * result or an error that names the file. Each test gets a good image, built in memory or read
 * from proj-data, and passes it to Sweep, which writes the damaged copies one after another to the
 * same path. Use then opens that path, runs the queries and returns the error text for Sweep to
 * check.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Geo2GridFiles.h"
#include "Geo2Operations.h"

namespace Vyk::geo2::test {
namespace {

// Truncated and damaged grids of every format: every use ends in a result or in a file error
// that names the file, never a crash, a read past the data or an absurd allocation (the
// sanitizer build runs this too).
class Geo2DamagedFilesTest : public Geo2Test {
 protected:
  // Everything a user of the grid does with it. Returns the error text, or empty.
  std::string Use(const std::string& key, const std::string& path, uint16_t flags) {
    try {
      grid_2d_loader pair;
      pair.create(key, path);
      pair.initialize(flags, {1, 1, 1}, 0.0);
      // A damaged header can claim a huge number of sub-grids, so the loop is capped at four.
      const unsigned count = std::min(pair.subgrid_count(), 4u);
      for (unsigned s = 0; s < count; ++s) {
        pair.select_subgrid(static_cast<int>(s));
        std::vector<vertex> v;
        pair.read_data(v);
        const auto xs = pair.x_limits();
        const auto ys = pair.y_limits();
        // On an extent of 0 to 10 these give -5, 0, 3, 10 and 17: both edges, an inner point and a
        // point beyond each side.
        for (const double fx : {-0.5, 0.0, 0.3, 1.0, 1.7}) {
          pair.read_data_around(xs[0] + fx * (xs[1] - xs[0]), ys[0] + fx * (ys[1] - ys[0]), v);
        }
        pair.read_block(0, 0, v);
        // In 32 bits 2^30 times a width of 4 wraps to 0, so a bound test on the wrapped product
        // would let this index through.
        pair.read_block(1u << 30, 1u << 30, v);
      }
      if (key == "ntv2") {
        grid_position_operation op(flags, 0, -1, key, {1, 1, 1}, 0.0, path);
        for (const double fx : {0.1, 0.5, 0.9, 2.0}) {
          operation_position p({}, -1, kAnyUnit);
          const auto xs = op.loader().x_limits();
          const auto ys = op.loader().y_limits();
          p.x = xs[0] + fx * (xs[1] - xs[0]);
          p.y = ys[0] + fx * (ys[1] - ys[0]);
          op.forward(p);
          op.inverse(p);
        }
      } else {
        grid_height_operation op(flags, 1, 0, key, {1, 1, 1}, 0.0, path);
        operation_position p({}, -1, kAnyUnit);
        op.forward(p);
      }
    } catch (const file_read_error& e) {
      return e.what();
    } catch (const std::runtime_error& e) {
      // std::bad_alloc and std::length_error are not runtime errors, so an absurd allocation
      // leaves Use and fails the test.
      return e.what();
    }
    return {};
  }

  // Cut lengths grow by one up to headerBytes, then by step: with 400 and 997 they run 0 to 400,
  // then 1397, 2394 and so on, short of the full length. Bytes are overwritten only below
  // headerBytes.
  void Sweep(const std::string& key, const Bytes& good, const std::string& name, std::size_t step = 1,
             std::size_t headerBytes = 400) {
    const std::string path = File(name);
    const std::vector<uint8_t>& bytes = good.bytes();
    const auto check = [&](const std::string& what, const std::string& error) {
      if (error.empty()) return;
      const bool named = error == "cannot read from " + path ||
                         error.rfind("cannot open " + path, 0) == 0;
      EXPECT_TRUE(named) << what << ": " << error;
    };
    for (std::size_t length = 0; length < bytes.size(); length += length < headerBytes ? 1 : step) {
      Vyk::Test::WriteBytes(path, std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length)));
      for (const uint16_t flags : {uint16_t{0}, kDegrees}) {
        check("cut at " + std::to_string(length), Use(key, path, flags));
      }
    }
    for (std::size_t at = 0; at < std::min(bytes.size(), headerBytes); ++at) {
      // In the high byte of a signed count 0x7F gives a large value and 0x80 or 0xFF a negative
      // one; a 16-bit 6 becomes 32518 with 0x7F.
      for (const uint8_t value : {uint8_t{0x00}, uint8_t{0x7F}, uint8_t{0xFF}, uint8_t{0x80}}) {
        std::vector<uint8_t> damaged = bytes;
        damaged[at] = value;
        Vyk::Test::WriteBytes(path, damaged);
        check("byte " + std::to_string(at) + " set", Use(key, path, kDegrees));
      }
    }
  }
};

const auto kValue = [](int i, int j) { return static_cast<float>(j + 0.01 * i); };

TEST_F(Geo2DamagedFilesTest, Surfer) { Sweep("dsbb", SurferGrid(6, 5, 5.0, 7.5, 50.0, 52.0, -1.0, 6.0, kValue), "grid.grd"); }

TEST_F(Geo2DamagedFilesTest, ModelGrids) {
  const float seconds[6] = {180000, 183600, 900, 18000, 23400, 1800};
  Sweep("lldlld", ModelGrid(seconds, 4, 5, kValue), "grid.lld");
  const float metres[6] = {1000, 1300, 100, 2000, 2200, 50};
  Sweep("eednnd", ModelGrid(metres, 4, 5, kValue), "grid.enh");
}

TEST_F(Geo2DamagedFilesTest, Ngs) { Sweep("ngs", NgsGrid(50.0, 5.0, 0.25, 0.5, 5, 4, kValue), "geoid.bin"); }

TEST_F(Geo2DamagedFilesTest, Nrcan) {
  Sweep("nrcan", NrcanGrid(180000, 183600, 18000, 25200, 900, 1800, 1000.0, [](int i, int j) { return 1000 * j + i; }),
        "geoid.byn");
}

// The header takes 96 bytes and is padded to one row of nc + 1 words, here 104 bytes; below 23
// columns the padding length would go negative.
TEST_F(Geo2DamagedFilesTest, Nadcon) { Sweep("nadcon", NadconGrid(25, 3, 1, -100.0f, 0.25f, 30.0f, 0.25f, kValue), "grid.las"); }

TEST_F(Geo2DamagedFilesTest, Ntv2WithSubFiles) {
  NtSub parent;
  parent.name = "PARENT";
  parent.sLat = 176400;
  parent.nLat = 187200;
  parent.eLong = 352800;
  parent.wLong = 363600;
  parent.latInc = parent.longInc = 3600;
  parent.shift = [](int i, int j) { return std::make_pair(0.1f * j, 0.2f * i); };
  NtSub child = parent;
  child.name = "CHILD";
  child.parent = "PARENT";
  child.sLat = 180000;
  child.nLat = 181800;
  child.eLong = 357300;
  child.wLong = 359100;
  child.latInc = child.longInc = 900;
  // The image has 944 bytes and the child's header starts at 608, beyond the default limit of 400;
  // with 1000 every byte gets overwritten in turn.
  Sweep("ntv2", Ntv2File({parent, child}), "grid.gsb", 1, 1000);
}

TEST_F(Geo2DamagedFilesTest, ProjDataNtv2) {
  if (!HaveProjGrid("BETA2007.gsb")) GTEST_SKIP() << "proj-data's BETA2007.gsb is not installed";
  Bytes b;
  for (const uint8_t byte : Vyk::Test::ReadBytes(ProjGrid("BETA2007.gsb"))) b.put(byte);
  Sweep("ntv2", b, "BETA2007.gsb", 997, 400);
}

}  // namespace
}  // namespace Vyk::geo2::test
