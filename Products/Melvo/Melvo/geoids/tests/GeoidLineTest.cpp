// Line models over an in-memory terrain project whose surface is a plane: the sets and lines
// each data kind makes, projects read back as bank and centre lines, the line sets and the
// outline worked out by hand, the surface's settings, levels, and the model's load, export and
// open through the catalogue.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GeoidLine.h"
#include "GeoidModel.h"
#include "GeoidTestSupport.h"
#include "UserInterface.h"

using namespace Vyk::Geoid;
using Vyk::Geoid::Test::Entry;

namespace {

constexpr double kPi = 3.14159265358979323846;

// A terrain project in memory. Layer 0 exists from the start; records are numbered from 1.
// Its terrain model is the plane z = 2 + 0.01 x + 0.02 y over the bounding box of the linked
// layer's points.
class CFakeProject : public ILineProject {
 public:
  // One record of the project. Its record number is its position in `sets` plus 1, so no number is
  // stored in it and erasing or reordering sets would renumber the others.
  struct sSet {
    int layer = 0;
    int colour = 0;
    std::string name;
    std::string comment;
    std::vector<sLineProjectPoint> points;
    bool closed = false;
  };

  // The tests compute their expected levels from this same function, so its coefficients can
  // change without touching them. At (50, 10) it gives 2 + 0.5 + 0.2 = 2.7.
  static double Plane(double x, double y) { return 2 + 0.01 * x + 0.02 * y; }

  bool IsOpen() override { return true; }
  // Gives the index of the layer with exactly this name, case included, or appends it. As "0" is
  // there from the start, the first new name gets 1 and the next 2.
  int GetOrCreateLayer(const std::string& name) override {
    for (std::size_t i = 0; i < layers.size(); ++i)
      if (layers[i] == name) return static_cast<int>(i);
    layers.push_back(name);
    return static_cast<int>(layers.size()) - 1;
  }
  // Keeps just the colour and line style, which the tests compare as a pair; the four flags are
  // dropped.
  bool SetLayerInfo(int index, int colour, int lineStyle, bool, bool, bool, bool) override {
    layerStyles[index] = {colour, lineStyle};
    return true;
  }
  int NumLayers() override { return static_cast<int>(layers.size()); }
  bool GetLayerInfo(int index, std::string& name, int& objectCount) override {
    if (index < 0 || index >= NumLayers()) return false;
    name = layers[static_cast<std::size_t>(index)];
    objectCount = 0;
    // Counted afresh from the sets at each call, so the number can't go stale when a test pushes
    // sets directly.
    for (const sSet& s : sets) objectCount += s.layer == index ? 1 : 0;
    return true;
  }
  int CountOnLayer(const std::string& name, int kind) override {
    // The call is noted as "name:kind" so that a test can check which layers were selected and in
    // what order. The 0 returned is no real count.
    counted.push_back(name + ":" + std::to_string(kind));
    return 0;
  }
  int GetObjectCount() override { return static_cast<int>(sets.size()); }
  bool GetRecordInfo(int record, sLineProjectRecord& info) override {
    if (record < 1 || record > GetObjectCount()) return false;
    const sSet& s = sets[static_cast<std::size_t>(record) - 1];
    // Every record here is a set, so a reader that filters on this flag skips none of them.
    info.isSet = true;
    info.layer = s.layer;
    info.name = s.name;
    info.comment = s.comment;
    return true;
  }
  // Turns the n points of a set into n - 1 segments between neighbours; a set of one point or none
  // gives an empty list. Unlike GetRecordInfo it doesn't check the record number, so callers must
  // pass one from 1 to GetObjectCount().
  std::vector<sLineProjectSegment> GetSegments(int record) override {
    std::vector<sLineProjectSegment> out;
    const sSet& s = sets[static_cast<std::size_t>(record) - 1];
    for (std::size_t i = 1; i < s.points.size(); ++i) {
      const sLineProjectPoint& a = s.points[i - 1];
      const sLineProjectPoint& b = s.points[i];
      sLineProjectSegment g;
      g.start[0] = a.east, g.start[1] = a.north, g.start[2] = a.height;
      g.end[0] = b.east, g.end[1] = b.north, g.end[2] = b.height;
      // Each segment carries the kp of both ends but the attributes of its start point alone, so
      // the attributes of a set's last point can't be read back this way.
      g.startKp = a.kp, g.endKp = b.kp, g.attr1 = a.attr1, g.attr2 = a.attr2;
      out.push_back(g);
    }
    return out;
  }
  int NewSurveyLine(const std::vector<sLineProjectPoint>& points, const std::string& name, int layer,
                    int colour) override {
    sSet s;
    s.layer = layer;
    s.colour = colour;
    s.name = name;
    // Kp and both attributes are stored as 0, whatever the caller passed. They get their values
    // only through PutSetPoint, so a test that finds a kp in a set also proves that the second
    // step was made.
    for (const sLineProjectPoint& p : points) s.points.push_back({p.east, p.north, p.height, 0, 0, 0});
    sets.push_back(s);
    // The size after the push is the 1-based number of the new record, which the other set methods
    // take.
    return static_cast<int>(sets.size());
  }
  bool PutSetPoint(int set, const sLineProjectPoint& point, int index) override {
    auto& points = sets[static_cast<std::size_t>(set) - 1].points;
    // Point indices count from 1 like record numbers; 0 or an index past the end is refused and
    // leaves the set as it was.
    if (index < 1 || index > static_cast<int>(points.size())) return false;
    // Replaces the whole point, position included, so the caller has to pass the coordinates again
    // along with the kp and attributes.
    points[static_cast<std::size_t>(index) - 1] = point;
    return true;
  }
  bool AppendSetPoint(int set, const sLineProjectPoint& point, int) override {
    // As in NewSurveyLine, kp and attributes are dropped here and need a PutSetPoint afterwards,
    // with the new point count as the index.
    sets[static_cast<std::size_t>(set) - 1].points.push_back({point.east, point.north, point.height, 0, 0, 0});
    return true;
  }
  int GetSetPointCount(int set) override { return static_cast<int>(sets[static_cast<std::size_t>(set) - 1].points.size()); }
  // The single `=` is meant: it marks the set closed and returns the assigned true.
  bool CloseSurveyLine(int set) override { return sets[static_cast<std::size_t>(set) - 1].closed = true; }
  bool HasDtm(int layer, int& handle) override {
    // Only the flag set by a test counts as an existing model. One made through LinkDtm isn't
    // reported here, and `handle` stays untouched on false.
    if (!existingModel) return false;
    handle = layer;
    return true;
  }
  bool SetLinkSettings(double angle, double length, bool flag) override {
    // Kept as received so that a test can check the units the caller hands over.
    linkAngle = angle, linkLength = length, linkFlag = flag;
    return true;
  }
  bool SetLayerDtmLink(int layer, bool on) override {
    linkedLayer = on ? layer : -1;
    return true;
  }
  bool LinkDtm(int layer, int& handle) override {
    // The count lets a test tell a model that was taken over from one that was linked again.
    ++links;
    // The layer number serves as the model's handle, which is why GetDtmElevation can compare its
    // `model` argument with the layer of each set.
    handle = layer;
    modelLayer = layer;
    return true;
  }
  bool GetDtmElevation(double x, double y, int model, double& z) override {
    // Without a linked or existing model there is no elevation. Before any link `modelLayer` is
    // -1; a query with -1 passes this line, but no set lies on that layer, so the box below stays
    // empty and the answer is still false.
    if (model != modelLayer && !existingModel) return false;
    // Starts as an inside-out box, so the first point sets all four bounds, and a layer without
    // points rejects every finite position.
    double x0 = HUGE_VAL, x1 = -HUGE_VAL, y0 = HUGE_VAL, y1 = -HUGE_VAL;
    for (const sSet& s : sets)
      for (const sLineProjectPoint& p : s.points)
        if (s.layer == model) x0 = std::min(x0, p.east), x1 = std::max(x1, p.east), y0 = std::min(y0, p.north),
                              y1 = std::max(y1, p.north);
    // The edges count as inside. The box is worked out from the sets as they are at the call, so
    // points added after linking, such as an outline on the same layer, widen it.
    if (x < x0 || x > x1 || y < y0 || y > y1) return false;
    z = Plane(x, y);
    return true;
  }
  bool Save(const std::string& path) override {
    saved.push_back(path);
    // The hook runs before the result is returned and whatever `saveSucceeds` says, so a save that
    // reports failure still reaches it.
    if (onSave) onSave(*this, path);
    return saveSucceeds;
  }
  void ReadProfileLine(const std::string& line) override { profileLines.push_back(line); }
  int ProfileHeaderLines() override { return 1; }

  // The sets on a layer, in record order.
  std::vector<sSet> SetsOn(int layer) const {
    std::vector<sSet> out;
    for (const sSet& s : sets)
      if (s.layer == layer) out.push_back(s);
    return out;
  }

  // The position in this list is the layer number that sets, styles and model handles refer to.
  std::vector<std::string> layers{"0"};
  std::map<int, std::pair<int, int>> layerStyles;
  std::vector<sSet> sets;
  std::vector<std::string> counted, saved, profileLines;
  bool existingModel = false, saveSucceeds = true, linkFlag = false;
  double linkAngle = 0, linkLength = 0;
  // -1 stands for no layer, as 0 is a real one.
  int linkedLayer = -1, modelLayer = -1, links = 0;
  // Called by Save with the project's state at that moment and the target path. When empty, Save
  // only notes the path.
  std::function<void(const CFakeProject&, const std::string&)> onSave;
};

// Installs a factory handing out in-memory projects: new ones for created projects, the
// prepared one of a path for reads (none: a project that is not there).
class CFakeFactory {
 public:
  CFakeFactory() {
    // The lambda holds `this`, so the factory object must stay alive, and at its address, for as
    // long as it is installed.
    SetLineProjectFactory([this](const std::string& path, bool create) -> std::unique_ptr<ILineProject> {
      // Counts every request, including reads that find no project.
      ++made;
      if (create) {
        auto project = std::make_unique<CFakeProject>();
        // A saved project can be read again: a file on disk, its records here.
        project->onSave = [this](const CFakeProject& saved, const std::string& at) {
          Vyk::Test::WriteText(at, "project");
          // A copy of the state at the time of saving: later changes to the live project don't
          // reach it, and saving to the same path again replaces it.
          prepared[at] = saved;
          // The copy would otherwise carry the hook along, and every project handed out from it
          // would write back into `prepared` when saved.
          prepared[at].onSave = nullptr;
        };
        return project;
      }
      const auto it = prepared.find(path);
      if (it == prepared.end()) return nullptr;
      // Each read gets its own copy, so what one line model does to its project doesn't show in
      // the next one opened from the same path.
      return std::make_unique<CFakeProject>(it->second);
    });
  }
  // The factory setting is global and its lambda points to this object, so it has to be removed
  // here; a later test would otherwise call into a destroyed object.
  ~CFakeFactory() { SetLineProjectFactory(nullptr); }
  // Keyed by the exact path string, so a test must prepare and open a project with the same
  // spelling.
  std::map<std::string, CFakeProject> prepared;
  int made = 0;
};

// Gives access to what the line model did to its project. The model must already hold one, so call
// this after a successful load; a project of another type makes the cast throw std::bad_cast.
CFakeProject& ProjectOf(CGeoidLine& line) { return dynamic_cast<CFakeProject&>(*line.project); }

sLinePoint P(double east, double north, double height, double chainage, int code) {
  return {east, north, height, chainage, code};
}

// A set of the given points of (east, north) on a layer; kp in kilometres.
CFakeProject::sSet Set(int layer, const std::string& name, std::vector<std::array<double, 3>> points) {
  CFakeProject::sSet s;
  s.layer = layer;
  s.name = name;
  // The third value goes into both the kp and the second attribute, while the first attribute is
  // fixed at 5, the value the read-back test expects from GetSection.
  for (const auto& p : points) s.points.push_back({p[0], p[1], CFakeProject::Plane(p[0], p[1]), p[2], 5, p[2]});
  return s;
}

TEST(GeoidLine, DataKindsMakeTheirSetsAndLines) {
  CFakeFactory factory;
  {
    SCOPED_TRACE("Simrad: a point with the file's first code starts a cross-section");
    CGeoidLine line("a.geoid");
    CGeoidLine::sLoadReport report;
    // Code 2 comes first and returns at the fourth point, so the six points split into two sets of
    // three.
    ASSERT_TRUE(line.LoadPoints(KindLineSimrad,
                                {P(0, 0, 1, 0.1, 2), P(5, 0, 1, 0.1, 3), P(10, 0, 1, 0.1, 4), P(0, 10, 2, 0.2, 2),
                                 P(5, 10, 2, 0.2, 3), P(10, 10, 2, 0.2, 4)},
                                report));
    EXPECT_EQ(report.points, 6);
    EXPECT_EQ(report.sets, 2);
    CFakeProject& project = ProjectOf(line);
    const auto sets = project.SetsOn(line.pointLayer);
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].name, "KP 0.100");
    EXPECT_EQ(sets[1].name, "KP 0.200");
    for (const auto& s : sets) {
      EXPECT_EQ(s.colour, kLineColourSections);
      ASSERT_EQ(s.points.size(), 3u);
    }
    // A set's point: kp and the second value the chainage, the first value the code.
    EXPECT_DOUBLE_EQ(sets[1].points[2].east, 10);
    EXPECT_DOUBLE_EQ(sets[1].points[2].kp, 0.2);
    EXPECT_DOUBLE_EQ(sets[1].points[2].attr1, 4);
    EXPECT_DOUBLE_EQ(sets[1].points[2].attr2, 0.2);
    // Points at the same place in each cross-section are joined along the river: three per section
    // give three lines, and two sections give each line a single piece.
    ASSERT_EQ(line.lineCount, 3);
    for (int l = 0; l < 3; ++l) {
      ASSERT_EQ(line.Line(l)->GetSectionCount(), 1) << l;
      double s[3], e[3];
      line.Line(l)->GetSection(0, s, e, nullptr, nullptr, nullptr, nullptr);
      // The lines start at east 0, 5 and 10, which shows that their order follows the order across
      // the section.
      EXPECT_DOUBLE_EQ(s[0], 5.0 * l);
      EXPECT_DOUBLE_EQ(e[1], 10);
    }
    EXPECT_EQ(line.Line(1)->name, "Center Line ");
    EXPECT_EQ(line.Line(0)->name, "Left / Right");
    EXPECT_TRUE(line.FinishLines());
    // The work project's layers and their styles.
    EXPECT_EQ(project.layers[static_cast<std::size_t>(line.surveyLayer)], "SURVEYLINES");
    EXPECT_EQ(project.layerStyles[line.surveyLayer], std::make_pair(11, 3));
    EXPECT_EQ(project.layerStyles[line.pointLayer], std::make_pair(9, 1));
  }
  {
    SCOPED_TRACE("ASCII: one set of every point, every point on the centre line");
    CGeoidLine single("one.txt");
    CGeoidLine::sLoadReport report;
    ASSERT_TRUE(single.LoadPoints(KindLineText, {P(0, 0, 1, 0, 7)}, report));
    EXPECT_EQ(report.sets, 0);  // one text line makes no set
    EXPECT_TRUE(ProjectOf(single).sets.empty());

    CGeoidLine line("three.txt");
    // Only the first point has a chainage, so the set name "KP 1.500" checked below can come from
    // nowhere else.
    ASSERT_TRUE(line.LoadPoints(KindLineText, {P(0, 0, 1, 1.5, 7), P(3, 4, 1, 0, 7), P(3, 10, 1, 0, 7)}, report));
    const auto sets = ProjectOf(line).SetsOn(line.pointLayer);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].name, "KP 1.500");
    EXPECT_EQ(sets[0].points.size(), 3u);
    EXPECT_EQ(line.lineCount, 1);
    EXPECT_EQ(line.Line(0)->name, "Center Line ");
    // Three points in a row make two pieces, from the first to the second and from the second to
    // the third.
    EXPECT_EQ(line.Line(0)->GetSectionCount(), 2);
    EXPECT_TRUE(line.FinishLines());
  }
  {
    SCOPED_TRACE("SZ: each record set is a cross-section of two points, bank lines 0 and 2");
    CGeoidLine line("x.sz");
    CGeoidLine::sLoadReport report;
    ASSERT_TRUE(line.LoadPoints(KindLineSZ,
                                {P(0, 0, 1, 0.5, 2), P(20, 0, 1, 0.5, 4), P(0, 50, 1, 0.6, 2), P(20, 50, 1, 0.6, 4)},
                                report));
    EXPECT_EQ(report.points, 4);
    EXPECT_EQ(report.sets, 2);
    EXPECT_EQ(line.Line(0)->GetSectionCount(), 1);
    // The centre line exists but stays empty, as the data holds only the two banks.
    EXPECT_EQ(line.Line(1)->GetSectionCount(), 0);
    EXPECT_EQ(line.Line(2)->GetSectionCount(), 1);
  }
}

TEST(GeoidLine, WithoutABridgeNothingLoads) {
  // Cleared explicitly because the setting is global and this test depends on there being no
  // factory.
  SetLineProjectFactory(nullptr);
  CGeoidLine line("a.txt");
  CGeoidLine::sLoadReport report;
  EXPECT_FALSE(line.LoadPoints(KindLineText, {P(0, 0, 0, 0, 0), P(1, 1, 0, 0, 0)}, report));
  // -999.0 is the level returned when none can be worked out, here because no project was ever
  // made.
  EXPECT_EQ(line.GetLevel(0, 0, 0), -999.0);
}

TEST(GeoidLine, ProjectsReadBackAsBankAndCentreLines) {
  CFakeFactory factory;
  const auto prepare = [&](const std::string& path, int lineSets) {
    CFakeProject p;
    // Moves the two layers to 2 and 3, away from the 1 and 2 they get in a new project, so the
    // reader must find them by name to pass.
    p.GetOrCreateLayer("other");
    const int lines = p.GetOrCreateLayer("SurveyLines");  // names compare without case
    const int points = p.GetOrCreateLayer("GEOIDPOINTS");
    // Holds four positions, so `lineSets` may be at most 4.
    const double x[] = {0, 20, 40, 60};
    for (int i = 0; i < lineSets; ++i)
      p.sets.push_back(Set(lines, "line " + std::to_string(i), {{x[i], 0, 0.1}, {x[i], 100, 0.2}}));
    p.sets.push_back(Set(points, "KP", {{0, 0, 0}, {20, 0, 0}}));
    factory.prepared[path] = p;
  };
  Vyk::Test::CTempFolder folder("geoid-line");
  // Puts a real file at the path; its text doesn't matter, as the records come from `prepared`.
  const auto touch = [&](const std::string& name) {
    const std::string path = (folder.Path() / name).string();
    Vyk::Test::WriteText(path, "project");
    return path;
  };
  {
    SCOPED_TRACE("two lines");
    const std::string path = touch("two.pro");
    prepare(path, 2);
    CGeoidLine line(path);
    ASSERT_EQ(line.OpenForRead(0), 1);
    EXPECT_EQ(line.surveyLayer, 2);
    EXPECT_EQ(line.pointLayer, 3);
    ASSERT_EQ(line.lineCount, 3);
    EXPECT_EQ(line.Line(0)->name, "line 0");
    EXPECT_EQ(line.Line(2)->name, "line 1");  // the second line read is the other bank
    EXPECT_EQ(line.Line(1)->name, "Center Line ");
    ASSERT_EQ(line.Line(1)->GetSectionCount(), 1);
    double s[3], e[3], cs = 0, ce = 0, v1 = 0;
    line.Line(1)->GetSection(0, s, e, &cs, &ce, &v1, nullptr);
    // Halfway between the banks at east 0 and 20: the centre line isn't in the project and is
    // worked out from the two lines read.
    EXPECT_DOUBLE_EQ(s[0], 10);
    EXPECT_DOUBLE_EQ(e[0], 10);
    EXPECT_DOUBLE_EQ(e[1], 100);
    // Chainage from kilometres into metres.
    EXPECT_DOUBLE_EQ(cs, 100);
    EXPECT_DOUBLE_EQ(ce, 200);
    // The first attribute that `Set` gives each point.
    EXPECT_DOUBLE_EQ(v1, 5);
    EXPECT_TRUE(line.IsOpen());
  }
  {
    SCOPED_TRACE("four lines: the first three in record order");
    const std::string path = touch("four.pro");
    prepare(path, 4);
    CGeoidLine line(path);
    ASSERT_EQ(line.OpenForRead(0), 1);
    ASSERT_EQ(line.lineCount, 3);
    EXPECT_EQ(line.Line(0)->name, "line 0");
    // With three lines or more the middle one is a line that was read, not one worked out between
    // the banks, and the fourth is left out.
    EXPECT_EQ(line.Line(1)->name, "line 1");
    EXPECT_EQ(line.Line(2)->name, "line 2");
  }
  {
    SCOPED_TRACE("missing file, no project, no layers");
    CGeoidLine line("x");
    EXPECT_FALSE(line.ReadProject((folder.Path() / "missing.pro").string()));
    EXPECT_FALSE(line.ReadProject(""));
    const std::string unknown = touch("unknown.pro");  // the bridge cannot open it
    EXPECT_FALSE(line.ReadProject(unknown));
    const std::string empty = touch("empty.pro");
    // A new fake has only layer "0", so neither of the layers looked for is there.
    factory.prepared[empty] = CFakeProject();
    EXPECT_FALSE(line.ReadProject(empty));
    EXPECT_FALSE(line.IsOpen());
  }
}

TEST(GeoidLine, LineSetsAndOutlineByHand) {
  CFakeFactory factory;
  CGeoidLine line("banks.sz");
  CGeoidLine::sLoadReport report;
  // Left bank x = 0, right bank x = 20, from north 0 to 100.
  ASSERT_TRUE(line.LoadPoints(KindLineSZ,
                              {P(0, 0, 1, 0.1, 2), P(20, 0, 1, 0.1, 4), P(0, 100, 2, 0.2, 2), P(20, 100, 2, 0.2, 4)},
                              report));
  // No centre line in SZ data: the lines are finished without one.
  EXPECT_FALSE(line.FinishLines());
  CFakeProject& project = ProjectOf(line);
  // Loading has already made the cross-section sets, so the new ones are found relative to this
  // count.
  const std::size_t before = project.sets.size();
  EXPECT_EQ(line.WriteLineSets("model"), 2);  // lines 0 and 2 hold sections, the centre none
  ASSERT_EQ(project.sets.size(), before + 2);
  const auto& left = project.sets[before];
  EXPECT_EQ(left.name, "model - Left / Right");
  EXPECT_EQ(left.layer, line.surveyLayer);
  EXPECT_EQ(left.colour, kLineColourBank);
  ASSERT_EQ(left.points.size(), 2u);
  EXPECT_DOUBLE_EQ(left.points[1].north, 100);
  // The kp of the last point comes from the end of the last section, 0.2, not from its start at
  // 0.1.
  EXPECT_DOUBLE_EQ(left.points[1].kp, 0.2);
  EXPECT_DOUBLE_EQ(left.points[1].attr1, 2);  // the further value as code

  struct Case {
    const char* name;
    // With side 10 the banks at east 0 and 20 move out to 0 - 10 = -10 and 20 + 10 = 30. With end
    // 1 the turns lie at north 100 - 1 = 99 and 0 + 1 = 1.
    double side, end;
    std::vector<std::array<double, 2>> expected;
  };
  const Case cases[] = {
      // Line 0 forward moved away from line 2 (west), the turn at the north end, line 2 backward
      // moved east, the turn at the south end without its third point.
      {"side 10, end 1", 10, 1,
       {{-10, 0}, {-10, 100}, {-10, 99}, {30, 99}, {30, 100}, {30, 0}, {30, 1}, {-10, 1}}},
      {"distances 0 taken as 0.01", 0, 0,
       {{-0.01, 0}, {-0.01, 100}, {-0.01, 99.99}, {20.01, 99.99}, {20.01, 100}, {20.01, 0}, {20.01, 0.01},
        {-0.01, 0.01}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases write into the same project, so each outline is checked as the last set, after
    // making sure that exactly one was added.
    const std::size_t n = project.sets.size();
    line.WriteOutline(c.side, c.end, "model");
    ASSERT_EQ(project.sets.size(), n + 1);
    const auto& outline = project.sets.back();
    EXPECT_EQ(outline.name, "model - GEOID POINTS");
    EXPECT_EQ(outline.layer, line.pointLayer);
    EXPECT_EQ(outline.colour, kLineColourOutline);
    EXPECT_TRUE(outline.closed);
    ASSERT_EQ(outline.points.size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_NEAR(outline.points[i].east, c.expected[i][0], 1e-9) << i;
      EXPECT_NEAR(outline.points[i].north, c.expected[i][1], 1e-9) << i;
    }
  }
}

TEST(GeoidLine, SurfaceSettingsAndLevels) {
  CFakeFactory factory;
  CGeoidLine line("l.txt");
  CGeoidLine::sLoadReport report;
  ASSERT_TRUE(line.LoadPoints(KindLineText, {P(0, 0, 1, 0, 0), P(100, 0, 1, 0, 0), P(100, 100, 1, 0, 0)}, report));
  CFakeProject& project = ProjectOf(line);
  EXPECT_EQ(line.GetLevel(50, 10, 0), -999.0);  // no terrain model yet
  ASSERT_TRUE(line.BuildSurface(1, 160, 1010, false));
  // The angle is given in degrees but handed to the project in radians: 160 becomes about 2.7925.
  EXPECT_NEAR(project.linkAngle, 160 * kPi / 180, 1e-12);
  EXPECT_DOUBLE_EQ(project.linkLength, 1010);
  EXPECT_TRUE(project.linkFlag);
  EXPECT_EQ(project.linkedLayer, line.pointLayer);
  // The two are equal because the fake uses the layer number as the model handle.
  EXPECT_EQ(line.surface, line.pointLayer);

  line.factor = 2;
  line.offset = 1;
  // The level is the surface height times the factor, plus the offset, minus the third argument:
  // 2.7 * 2 + 1 - 0.5 = 5.9.
  EXPECT_NEAR(line.GetLevel(50, 10, 0.5), CFakeProject::Plane(50, 10) * 2 + 1 - 0.5, 1e-12);
  // The points span 0 to 100 in both directions, so east 150 has no elevation; factor and offset
  // aren't applied to the -999.0.
  EXPECT_EQ(line.GetLevel(150, 10, 0.5), -999.0);  // outside
  line.factor = 0;  // a factor of 0 leaves z as it is
  EXPECT_NEAR(line.GetLevel(50, 10, 0), CFakeProject::Plane(50, 10) + 1, 1e-12);

  // An existing model is taken unless forced.
  project.existingModel = true;
  // Taken after the first build, which had to link, so the two checks below show whether each
  // further call linked again.
  const int links = project.links;
  ASSERT_TRUE(line.BuildSurface(1, 160, 1010, false));
  EXPECT_EQ(project.links, links);
  ASSERT_TRUE(line.BuildSurface(1, 160, 1010, true));
  EXPECT_EQ(project.links, links + 1);

  line.Close();
  // Closing also drops the surface handle, so the level query that follows gives -999.0 again.
  EXPECT_EQ(line.surface, -1);
  EXPECT_EQ(line.GetLevel(50, 10, 0), -999.0);
}

TEST(GeoidLine, ModelLoadsExportsAndOpensThroughTheCatalogue) {
  // Declared first so that it is destroyed last, after the models and their projects, whose save
  // hook points to it.
  CFakeFactory factory;
  Vyk::Geoid::Test::CDataFolder data;
  Vyk::Ui::CRecordingUserInterface ui;
  Vyk::Ui::CScopedUserInterface scoped(ui);
  // A Simrad file: chainage in the third column, the code in the fourth, east, north and height
  // in the seventh to ninth.
  Vyk::Test::WriteText(data.Geoid("river.geoid"),
                       "1 1 0.100 2 0 0 0 0 1.0\n1 1 0.100 3 0 0 10 0 1.0\n1 1 0.100 4 0 0 20 0 1.0\n"
                       "1 1 0.200 2 0 0 0 100 2.0\n1 1 0.200 3 0 0 10 100 2.0\n1 1 0.200 4 0 0 20 100 2.0\n");
  // The entry names both files of model 45 with the kind of each: the data file is read as Simrad,
  // the model file as a project. Both kinds are checked further down.
  data.Catalogue(Entry("GeoidModel", 45, "enabled",
                       "<CalcOption>line</CalcOption><GeoidFile>river.pro</GeoidFile><FileOption>pro</FileOption>"
                       "<GeoidData>river.geoid</GeoidData><DataOption>simrad</DataOption>"));
  CGeoidModel model;
  model.SetMessages(true);
  ASSERT_EQ(model.LoadData(45, CalcLine, data.Geoid("river.geoid"), 1.0, 0.0, nullptr), 1)
      << (ui.Messages().empty() ? "" : ui.Messages().back().text);
  ASSERT_FALSE(ui.Messages().empty());
  // Six rows; code 2 opens a set at rows one and four, which gives two sets, and three points in
  // each give three lines.
  EXPECT_EQ(ui.Messages().back().text,
            "Number of points :      6 \n\nNumber of sets   :      2 \nNumber of lines  :      3 \n\n");
  ASSERT_NE(model.LineData(), nullptr);
  EXPECT_EQ(model.LineData()->kind, KindLineSimrad);

  // The model file: both layers selected, a set per line, the outline, the surface, saved; then
  // the line data goes.
  const std::string target = data.Geoid("river.pro");
  ASSERT_EQ(model.ExportModelFile(target, 0, nullptr), 1);
  EXPECT_EQ(model.LineData(), nullptr);
  // Checked before the lookup below, since operator[] would quietly add an empty project for a
  // missing path.
  ASSERT_EQ(factory.prepared.count(target), 1u);
  const CFakeProject& saved = factory.prepared[target];
  // The full list is compared, so each layer must be counted exactly once, survey lines before
  // points.
  EXPECT_EQ(saved.counted, (std::vector<std::string>{"SURVEYLINES:3", "GEOIDPOINTS:3"}));
  std::vector<std::string> names;
  for (const auto& set : saved.sets) names.push_back(set.name);
  // The order is the order of the steps: two cross-sections from the load, then a set for each
  // line, and the outline last.
  EXPECT_EQ(names, (std::vector<std::string>{"KP 0.100", "KP 0.200", "river - Left / Right", "river - Center Line ",
                                             "river - Right / Left", "river - GEOID POINTS"}));
  EXPECT_EQ(saved.modelLayer, 2);  // "GEOIDPOINTS", after layer 0 and "SURVEYLINES"

  // Opened again: the lines come back from the survey-line layer and the level is the surface's.
  CGeoidModel opened;
  // The project handed out is a copy of the saved one and still has its model layer, so elevations
  // on layer 2 can be read.
  ASSERT_EQ(opened.LoadModelFile(45, CalcLine, target, 2.0, 0.5, -1), 1);
  ASSERT_NE(opened.LineData(), nullptr);
  EXPECT_EQ(opened.LineData()->lineCount, 3);
  EXPECT_EQ(opened.LineData()->kind, KindLineProject);  // the catalogue's file kind
  // The plane gives 2 + 0.1 + 1 = 3.1 at (10, 50), and 3.1 * 2 + 0.5 - 1 = 5.7, the same formula
  // as in the line model.
  EXPECT_NEAR(opened.GetHeight(10, 50, 1.0), CFakeProject::Plane(10, 50) * 2.0 + 0.5 - 1.0, 1e-9);
  EXPECT_EQ(opened.GetHeight(500, 50, 1.0), -999.0);
}

TEST(GeoidLine, ModelWithoutABridgeFailsNamingTheFile) {
  SetLineProjectFactory(nullptr);
  Vyk::Geoid::Test::CDataFolder data;
  Vyk::Ui::CRecordingUserInterface ui;
  Vyk::Ui::CScopedUserInterface scoped(ui);
  // The data file is really there with two rows, so the load fails for want of a project and not
  // of data.
  Vyk::Test::WriteText(data.Geoid("l.txt"), "0 0 1 0 0\n10 0 1 0 0\n");
  data.Catalogue(Entry("GeoidModel", 46, "enabled",
                       "<CalcOption>line</CalcOption><GeoidData>l.txt</GeoidData><DataOption>line</DataOption>"));
  CGeoidModel model;
  model.SetMessages(true);
  EXPECT_EQ(model.LoadData(46, CalcLine, data.Geoid("l.txt"), 1.0, 0.0, nullptr), 0);
  // Exactly one message: the failure must not be reported a second time further up.
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_NE(ui.Messages()[0].text.find("Unable to open file: "), std::string::npos);
  EXPECT_NE(ui.Messages()[0].text.find("l.txt"), std::string::npos);
  EXPECT_EQ(model.LineData(), nullptr);
}

}  // namespace
