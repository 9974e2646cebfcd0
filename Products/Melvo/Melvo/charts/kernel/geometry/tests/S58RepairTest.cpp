// The repair and the depth-area merge on the IHO S-58 test cells, with their updates applied,
// against GDAL's S-57 driver: every area that GDAL assembles has the same rings as point sets
// after our repair, exterior rings run clockwise and holes anticlockwise, and areas that cannot
// be assembled are mended or reported.

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <gtest/gtest.h>

#include <fcntl.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "ApplyUpdateVisitor.h"
#include "AreaRings.h"
#include "Catalog.h"
#include "FeatureGeometry.h"
#include "FeatureRepair.h"
#include "GdalS57Oracle.h"
#include "RingGeometry.h"
#include "S57Reader.h"
#include "S57UpdateReader.h"
#include "TestData.h"
#include "TopologyBuilder.h"

namespace Vyk {
namespace {

namespace fs = std::filesystem;
using Ring = std::vector<Cad::Point>;

// The flag stays true when the base cell is refused, so callers have to test the cell pointer as
// well.
struct LoadedCell {
  std::unique_ptr<S57::CCell> cell;
  bool allUpdatesApplied = true;
};

// The base cell and its updates in order, as far as they read and apply; no cell when the base
// cell itself is refused (the set holds faulty cells on purpose).
LoadedCell Load(const fs::path& base) {
  LoadedCell loaded{std::make_unique<S57::CCell>()};
  try {
    CS57Reader reader(*loaded.cell);
    reader.Read(base.string());
  } catch (const std::exception&) {
    return {};
  }
  // One visitor serves the whole sequence of updates and is finished once, after the last of them.
  S57::CApplyUpdateVisitor visitor(*loaded.cell);
  // The extensions run from .001 to .009, and the first gap ends the sequence, since S-57 updates
  // build on one another.
  for (int u = 1; u <= 9; ++u) {
    fs::path path = base;
    path.replace_extension(".00" + std::to_string(u));
    if (!fs::exists(path)) break;
    try {
      S57::CUpdate update;
      CS57UpdateReader updateReader(update);
      const auto& header = loaded.cell->Header();
      // The factor is taken from the base cell's header. The type is checked first because
      // std::get throws on any other alternative.
      if (header.Has(64110) && std::holds_alternative<int32_t>(header.Get(64110)))
        updateReader.SetCoordinateFactor(static_cast<uint32_t>(std::get<int32_t>(header.Get(64110))));
      updateReader.Read(path.string());
      static_cast<const S57::CUpdate&>(update).Accept(visitor);
    } catch (const std::exception&) {
      // Later updates are not tried after a failure. The cell is still returned, so its rings can
      // be checked, but the flag keeps it out of the comparison with GDAL.
      loaded.allUpdatesApplied = false;
      break;
    }
  }
  // These steps also run after a failed update, so that the edges are cross-referenced from the
  // state the cell ended in.
  visitor.Finish();
  loaded.cell->CrossReferenceEdges();
  return loaded;
}

std::vector<fs::path> BaseCells() {
  std::vector<fs::path> cells;
  for (const auto& entry : fs::recursive_directory_iterator(Vyk::Test::TestDataFile("s57/S-58")))
    if (entry.path().extension() == ".000") cells.push_back(entry.path());
  // Directory iteration has no defined order; sorting makes runs and their traces repeatable.
  std::sort(cells.begin(), cells.end());
  return cells;
}

// The rings of a WKT polygon or multipolygon, each as its points.
std::vector<Ring> WktRings(const std::string& wkt) {
  // An opening bracket followed by another only nests, so the scan moves on by one; otherwise the
  // text up to the next closing bracket is one ring. "POLYGON ((a),(b))" gives a, then b. The
  // rings of a multipolygon come out in one flat list, without saying which polygon they belong
  // to.
  std::vector<Ring> rings;
  std::size_t pos = 0;
  while ((pos = wkt.find('(', pos)) != std::string::npos) {
    if (wkt[pos + 1] == '(') {
      ++pos;
      continue;
    }
    const std::size_t end = wkt.find(')', pos);
    const auto numbers = S57::Test::WktNumbers("X (" + wkt.substr(pos + 1, end - pos - 1) + ")");
    Ring ring;
    // Numbers are taken in pairs, so the coordinates must be two-dimensional; a third value would
    // shift every following pair.
    for (std::size_t i = 0; i + 1 < numbers.size(); i += 2) ring.push_back({numbers[i], numbers[i + 1]});
    rings.push_back(std::move(ring));
    pos = end;
  }
  return rings;
}

// Whether GDAL, applying the updates, says one of them failed (its warnings on standard error).
bool GdalUpdateFailed(const fs::path& base) {
  int fds[2];
  // When GDAL's verdict cannot be had, the answer is true, which makes the callers skip the
  // comparison for this cell.
  if (::pipe(fds) != 0) return true;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only standard error goes into the pipe. The feature listing on standard output is dropped, so
  // that its text cannot be mistaken for a warning.
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> env;
  // An inherited setting is left out, so that the options added below are the only ones the child
  // sees.
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("OGR_S57_OPTIONS=", 0) != 0) env.push_back(*e);
  env.push_back("OGR_S57_OPTIONS=UPDATES=APPLY,SPLIT_MULTIPOINT=ON,ADD_SOUNDG_DEPTH=ON");
  // The pointers refer to the strings in env, so they are collected only once env is complete; a
  // later push_back could move the strings.
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string path = base.string();
  std::vector<std::string> args{"ogrinfo", "-ro", "-al", "-q", path};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int started = posix_spawnp(&pid, "ogrinfo", &actions, nullptr, argv.data(), envp.data());
  // The parent has to close its own write end before reading, or the read loop would never meet
  // the end of the file.
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  std::string err;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) err.append(buffer, static_cast<std::size_t>(n));
  ::close(fds[0]);
  // Checked only after the pipe is drained and closed, so a failed start leaks no descriptor; with
  // no child the loop ends at once.
  if (started != 0) return true;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return err.find("update") != std::string::npos && err.find("failed") != std::string::npos;
}

namespace bg = boost::geometry;
using BgPoint = bg::model::d2::point_xy<double>;
using BgPolygon = bg::model::polygon<BgPoint>;
using BgMulti = bg::model::multi_polygon<BgPolygon>;

// Outer ring first; bg::correct gives each ring the orientation Boost.Geometry expects.
BgPolygon ToBoost(const std::vector<Ring>& rings) {
  BgPolygon polygon;
  for (std::size_t r = 0; r < rings.size(); ++r) {
    // Both branches yield an existing ring, so the reference binds to the polygon's own storage.
    // It is used only until the next hole is appended, which may move the earlier ones.
    auto& ring = r == 0 ? polygon.outer() : (polygon.inners().emplace_back(), polygon.inners().back());
    for (const auto& p : rings[r]) ring.push_back(BgPoint(p.x, p.y));
  }
  // The call also closes rings whose last point does not repeat the first.
  bg::correct(polygon);
  return polygon;
}

// Compares positions only, within 1e-9 on each axis, and in both directions so that neither ring
// may have extra points. Start, direction and repeats do not count: A, B, C, A equals C, B, A.
// Direction is therefore checked separately through the signed area.
bool SamePointSet(const Ring& a, const Ring& b) {
  auto covered = [](const Ring& from, const Ring& in) {
    for (const auto& p : from) {
      bool found = false;
      for (const auto& q : in)
        if (std::fabs(p.x - q.x) <= 1e-9 && std::fabs(p.y - q.y) <= 1e-9) {
          found = true;
          break;
        }
      if (!found) return false;
    }
    return true;
  };
  return covered(a, b) && covered(b, a);
}

class S58Repair : public testing::Test {
 protected:
  // The catalogue is a process-wide instance, so it is reset before and after each test to keep
  // contents from passing between tests.
  void SetUp() override {
    S57::CCatalog::ResetInstance();
    S57::CCatalog::Instance()->ReadGdalCatalogs(Vyk::Test::TestDataFile("s57catalog"));
  }
  void TearDown() override { S57::CCatalog::ResetInstance(); }
};

TEST_F(S58Repair, AreasMatchGdalAndRunClockwise) {
  if (!S57::Test::OgrInfoAvailable()) GTEST_SKIP() << "ogrinfo is not installed";
  const std::set<std::string> unassembled{"AA400001", "AA500001", "AA500007", "AA500016"};
  std::size_t compared = 0, reported = 0;
  for (const auto& base : BaseCells()) {
    const std::string name = base.stem().string();
    SCOPED_TRACE(name);
    LoadedCell loaded = Load(base);
    if (!loaded.cell) continue;
    // Created after loading, so the notices it holds come from the repair alone.
    Vyk::Test::NotificationRecorder notes;
    FixCellGeometry(*loaded.cell);
    std::set<uint32_t> incorrect, mended;
    for (const auto& text : notes.posted) {
      // The offsets 39 and 35 are the lengths of the two prefixes including the blank; the record
      // identifier follows. A renamed key needs its number changed too.
      if (text.rfind("TABRIN_AREA_FEATURE_INCORRECT_GEOMETRY ", 0) == 0) incorrect.insert(std::stoul(text.substr(39)));
      if (text.rfind("TABRIN_AREA_FEATURE_FIXED_GEOMETRY ", 0) == 0) mended.insert(std::stoul(text.substr(35)));
    }

    std::map<uint32_t, const S57::CArea*> areas;
    for (const auto& child : loaded.cell->children)
      if (const auto* area = dynamic_cast<const S57::CArea*>(child.get())) areas[area->recordId] = area;

    // Every area left with rings: exterior clockwise, holes anticlockwise, no node used thrice.
    for (const auto& [id, area] : areas) {
      if (area->rings.empty()) {
        EXPECT_TRUE(incorrect.count(id)) << "area " << id << " emptied without a report";
        continue;
      }
      for (std::size_t r = 0; r < area->rings.size(); ++r) {
        Ring points;
        ASSERT_TRUE(S57::BuildAreaRingPoints(*area, points, r));
        // The area is positive for an anticlockwise ring. A ring of zero area passes for either
        // role.
        const double signedArea = Cad::RingArea(points);
        if (r == 0)
          EXPECT_LE(signedArea, 0.0) << "area " << id;
        else
          EXPECT_GE(signedArea, 0.0) << "area " << id << " ring " << r;
        EXPECT_FALSE(HasNodeOfDegreeAboveTwo(area->rings[r])) << "area " << id;
      }
    }

    // Past this point both sides must hold the same state of the cell. The ring checks above have
    // already run, and ogrinfo is started only if our own updates went through.
    if (!loaded.allUpdatesApplied || GdalUpdateFailed(base)) continue;
    const auto features = S57::Test::ParseOgrInfo(S57::Test::RunOgrInfo(base.string(), true));
    for (const auto& feature : features) {
      const auto prim = feature.fields.find("PRIM");
      const auto rcid = feature.fields.find("RCID");
      // In S-57 a PRIM of 3 marks an area, and RCID is the record identifier that pairs the
      // feature with ours.
      if (prim == feature.fields.end() || prim->second != "3" || rcid == feature.fields.end()) continue;
      const auto found = areas.find(static_cast<uint32_t>(std::stoul(rcid->second)));
      if (found == areas.end() || feature.geometry.empty()) continue;
      const S57::CArea& area = *found->second;
      const auto gdalRings = WktRings(feature.geometry);
      bool same = gdalRings.size() == area.rings.size();
      for (std::size_t r = 0; same && r < area.rings.size(); ++r) {
        Ring points;
        S57::BuildAreaRingPoints(area, points, r);
        // Each of our rings may match any of GDAL's, since holes can come in another order; equal
        // ring counts are required beforehand.
        same = std::any_of(gdalRings.begin(), gdalRings.end(), [&](const Ring& g) { return SamePointSet(points, g); });
      }
      ++compared;
      if (!same) {
        // Only the areas GDAL itself cannot assemble may differ, and only mended or reported.
        ++reported;
        EXPECT_TRUE(unassembled.count(name)) << "area " << area.recordId << " differs from GDAL's";
        EXPECT_TRUE(mended.count(area.recordId) || incorrect.count(area.recordId))
            << "area " << area.recordId << " differs from GDAL's without being mended or reported";
      }
    }
  }
  // The lower bound keeps the test from passing when hardly anything was compared; the upper one
  // limits the tolerated differences over the whole set.
  EXPECT_GT(compared, 100u);
  EXPECT_LE(reported, 5u);
  RecordProperty("compared", static_cast<int>(compared));
  RecordProperty("differing", static_cast<int>(reported));
}

// Depth areas that share an edge merge pairwise into the union of GDAL's two polygons.
TEST_F(S58Repair, DepthAreasSharingAnEdgeMergeIntoTheUnionOfGdalsPolygons) {
  if (!S57::Test::OgrInfoAvailable()) GTEST_SKIP() << "ogrinfo is not installed";
  std::size_t merged = 0;
  for (const auto& base : BaseCells()) {
    SCOPED_TRACE(base.stem().string());
    LoadedCell loaded = Load(base);
    if (!loaded.cell || !loaded.allUpdatesApplied || GdalUpdateFailed(base)) continue;
    Vyk::Test::NotificationRecorder quiet;
    FixCellGeometry(*loaded.cell);
    std::map<uint32_t, BgPolygon> gdal;
    for (const auto& feature : S57::Test::ParseOgrInfo(S57::Test::RunOgrInfo(base.string(), true))) {
      const auto prim = feature.fields.find("PRIM");
      const auto rcid = feature.fields.find("RCID");
      if (prim == feature.fields.end() || prim->second != "3" || rcid == feature.fields.end()) continue;
      // Multipolygons are left out: WktRings flattens them, and ToBoost would then take the second
      // polygon's exterior for a hole of the first.
      if (feature.geometry.rfind("POLYGON ((", 0) != 0) continue;
      gdal[static_cast<uint32_t>(std::stoul(rcid->second))] = ToBoost(WktRings(feature.geometry));
    }
    // Maps each edge to the areas whose exterior ring uses it, in the order of the cell's
    // children. It is built after the repair, which may remove edges and change rings.
    std::map<const S57::EdgeRecord*, std::vector<const S57::CArea*>> users;
    for (const auto& child : loaded.cell->children)
      if (const auto* area = dynamic_cast<const S57::CArea*>(child.get()); area && area->objectClass == 42 && !area->rings.empty())
        for (const auto& reference : area->rings.front()) users[reference.edge].push_back(area);
    std::set<std::pair<const S57::CArea*, const S57::CArea*>> tried;
    for (const auto& [edge, sharing] : users) {
      // An area that uses an edge twice is no pair. Two areas sharing several edges appear in the
      // same order under each, so one entry in tried is enough to merge them only once.
      if (sharing.size() != 2 || sharing[0] == sharing[1] || !tried.insert({sharing[0], sharing[1]}).second) continue;
      if (!gdal.count(sharing[0]->recordId) || !gdal.count(sharing[1]->recordId)) continue;
      // The polygons GDAL cannot assemble (it warns and hands on what it has) are no reference.
      if (!bg::is_valid(gdal.at(sharing[0]->recordId)) || !bg::is_valid(gdal.at(sharing[1]->recordId))) continue;
      std::vector<std::unique_ptr<S57::CArea>> output;
      // A refused merge is passed over, as MergeAreaGroup also declines groups whose depth values
      // are unusable.
      if (!MergeAreaGroup({sharing[0], sharing[1]}, output)) continue;
      ASSERT_EQ(output.size(), 1u);
      BgMulti expected;
      bg::union_(gdal.at(sharing[0]->recordId), gdal.at(sharing[1]->recordId), expected);
      std::vector<Ring> rings;
      for (std::size_t r = 0; r < output[0]->rings.size(); ++r) {
        Ring points;
        ASSERT_TRUE(S57::BuildAreaRingPoints(*output[0], points, r));
        rings.push_back(points);
      }
      const BgPolygon ours = ToBoost(rings);
      BgMulti difference;
      // Equal areas alone would not show that the shapes coincide; the symmetric difference is
      // what lies in only one of them, and it must vanish too.
      bg::sym_difference(ours, expected, difference);
      EXPECT_NEAR(bg::area(ours), bg::area(expected), 1e-9);
      EXPECT_LT(bg::area(difference), 1e-9);
      ++merged;
    }
  }
  // Since so many pairs may be skipped, at least one real merge is demanded.
  EXPECT_GT(merged, 0u);
  RecordProperty("merged", static_cast<int>(merged));
}

}  // namespace
}  // namespace Vyk
