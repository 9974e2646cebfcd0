// The Terramodel project reader on projects made through the bridge: layers with their colour
// and visibility, free points as waypoints with range rings, lines with repeated vertices
// dropped, arcs cut by the shared step rule, short radii drawn straight with a note, the
// grid-to-geographic transform, and the projects it refuses.
#include "ProReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "ChartDatumTransform.h"
#include "ScopedEnvironment.h"
#include "TMProjectFile.h"
#include "TempFolder.h"
#include "UserInterface.h"

namespace Vyk::CadLib {
namespace {

namespace fs = std::filesystem;

// std::get throws when the attribute holds another type, so each use also checks the type the
// reader stored.
template <class T>
T Attr(const Cad::CPrimitive& p, int code) {
  return std::get<T>(p.attributes.Get(code));
}

// x + 1000, 2 y: a transform that shows where it was applied.
class CShift : public Vyk::Geo::CTransform {
 public:
  void Invert() override {}
  // (100, 200) becomes (1100, 400). The axes change differently, so a swapped, missed or repeated
  // conversion shows in the result.
  CVertex3D operator()(const CVertex3D& v) const override { return {v.x + 1000.0, 2.0 * v.y, v.z}; }
  CShift* Clone() const override { return new CShift(*this); }
};

// Builds plan.pro anew for each test: a buoy, a polyline and an arc line on PLAN, and a line with
// too short a radius on HIDDEN. GoogleTest makes a fresh fixture per test, so a lock or a removed
// definitions file does not reach the next one.
class ProReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The attribute definitions sit in a folder of the test's own, which the environment variable
    // names; this lets one test take them away.
    fs::copy_file(MELVO_TOOLPAK_ADF, data.File("LineDatabaseManager.adf"));
    environment.Set("VYK_DATA_DIR", data.Path().c_str());
    // The project object ends with SetUp, so the tests read what Save put on disk and not an open
    // project.
    CTMProjectFile project(path.c_str(), true, false, false);
    ASSERT_EQ(project.LastResult(), 0);
    const int plan = project.GetOrCreateLayer("PLAN");
    project.SetLayerInfo(plan, 4, 0, true, false, false, true);
    const int hidden = project.GetOrCreateLayer("HIDDEN");
    project.SetLayerInfo(hidden, 2, 0, false, false, false, false);

    TMRecordInfo info;
    info.layer = plan;
    info.colour = 9;
    info.name = "Buoy";
    info.comment = "Red can";
    TMPointValue buoy;
    buoy.x = 100, buoy.y = 200;
    // The reader turns this radius into an item labelled "50.0" at (100, 150), one radius below
    // the buoy.
    buoy.attributes.radius1 = 50.0;
    buoy.attributes.attr1 = 1.0;
    // The tests look the buoy up as record 1, so it has to be the first record made.
    ASSERT_EQ(project.NewPoint(info, buoy), 1);

    // Four collinear points, the second repeated: three segments.
    const double px[] = {0, 10, 10, 30}, py[] = {0, 0, 0, 0}, pz[] = {0, 0, 0, 0};
    Vyk::Toolpak::TM_NewPlineRec(project.Context(), plan, 0, 4, px, py, pz, &pline);

    // A survey line with an arc of radius 50 from (0, 0) to (60, 0), then straight on, and one
    // whose radius of 10 cannot span its 60-unit chord.
    const double ax[] = {0, 60, 100}, ay[] = {0, 0, 0}, az[] = {0, 0, 0};
    // The three points give two segments; the radius set on point 1 below bends the one from point
    // 1 to point 2.
    arc = project.NewSurveyLine(ax, ay, az, 3, "Arc", plan, -1);
    TMPointValue first;
    // Reading the point, changing its radius and putting it back keeps its other values.
    project.GetSetPoint(arc, first, 1);
    first.attributes.radius1 = 50.0;
    project.PutSetPoint(arc, first, 1);
    // A count of 2 takes only the first two entries of the arrays, so this line is the 60-unit
    // chord alone.
    shortArc = project.NewSurveyLine(ax, ay, az, 2, "Short", hidden, -1);
    project.GetSetPoint(shortArc, first, 1);
    first.attributes.radius1 = 10.0;
    project.PutSetPoint(shortArc, first, 1);
    ASSERT_TRUE(project.Save(nullptr, 1, false));
  }

  // Finds a converted record by its project record number. The reference lives as long as `file`;
  // a missing layer or record throws, which fails the test at once.
  const Cad::CPrimitive& Primitive(const CCadFile& file, int layer, int record) {
    for (const auto& p : file.layers.at(layer)->children)
      if (p->identifier == record) return *p;
    throw std::runtime_error("no record " + std::to_string(record));
  }

  // Declaration order matters here: `path` is built from `folder`, and `scoped` refers to `ui`, so
  // `folder` and `ui` must come first and are destroyed later.
  Vyk::Test::CTempFolder folder{"proreader"};
  Vyk::Test::CTempFolder data{"prodata"};
  Vyk::Test::CScopedEnvironment environment;
  Vyk::Ui::CRecordingUserInterface ui;
  Vyk::Ui::CScopedUserInterface scoped{ui};
  std::string path = folder.File("plan.pro");
  int pline = 0, arc = 0, shortArc = 0;
};

TEST_F(ProReaderTest, ConvertsLayersPointsAndLines) {
  CCadFile file;
  CProReader reader;
  ASSERT_TRUE(reader.Read(path, file)) << reader.Error();
  EXPECT_EQ(file.sourceKind, 2);
  EXPECT_EQ(file.name, path);
  EXPECT_GT(file.sourceTime, 0.0);
  // SetUp creates two layers, yet three are expected; PLAN has key 1 and HIDDEN key 2.
  ASSERT_EQ(file.layers.size(), 3u);
  const auto& plan = *file.layers.at(1);
  EXPECT_EQ(Attr<std::string>(plan, CadAttrName), "PLAN");
  EXPECT_EQ(Attr<int32_t>(plan, CadAttrColorIndex), 4);
  EXPECT_EQ(Attr<int32_t>(plan, CadAttrSourceColor), 4);
  EXPECT_EQ(Attr<int32_t>(plan, CadAttrVisible), 1);
  EXPECT_EQ(Attr<int32_t>(*file.layers.at(2), CadAttrVisible), 0);
  // The buoy, the polyline and the arc line; the line's points give no waypoints.
  ASSERT_EQ(plan.children.size(), 3u);

  const auto* buoy = dynamic_cast<const CWaypoint*>(&Primitive(file, 1, 1));
  ASSERT_NE(buoy, nullptr);
  EXPECT_EQ(buoy->x, 100.0);
  ASSERT_EQ(buoy->items.size(), 1u);
  EXPECT_NEAR(buoy->items[0].position.x, 100.0, 1e-9);
  EXPECT_NEAR(buoy->items[0].position.y, 150.0, 1e-9);
  EXPECT_EQ(buoy->items[0].label, "50.0");
  EXPECT_EQ(Attr<std::string>(*buoy, CadAttrName), "Buoy");
  EXPECT_EQ(Attr<std::string>(*buoy, CadAttrText), "Buoy");
  EXPECT_EQ(Attr<std::string>(*buoy, CadAttrComment), "Red can");
  EXPECT_EQ(Attr<int32_t>(*buoy, CadAttrColorIndex), 9);
  EXPECT_EQ(Attr<float>(*buoy, CadAttrLineWidth), 2.0f);

  const auto* line = dynamic_cast<const Cad::CLine*>(&Primitive(file, 1, pline));
  ASSERT_NE(line, nullptr);
  ASSERT_EQ(line->points.size(), 3u);  // (0,0) (10,0) (30,0): the repeated point once
  EXPECT_EQ(line->points[2].x, 30.0);
  // One entry for each original segment, holding the index of its last vertex: 0 to 10 ends at
  // vertex 1, the zero-length segment also at 1, and 10 to 30 at vertex 2. The dropped point
  // therefore removes a vertex but no segment.
  EXPECT_EQ(Attr<AttributeList>(*line, CadAttrSegmentEnds), (AttributeList{1, 1, 2}));
  EXPECT_EQ(Attr<float>(*line, CadAttrAngle), 0.0f);  // bearing 90 - 90
  EXPECT_EQ(Attr<int32_t>(*line, CadAttrTextOption), 1);
  EXPECT_FALSE(line->attributes.Has(CadAttrSegmentCount));

  const auto* curve = dynamic_cast<const Cad::CLine*>(&Primitive(file, 1, arc));
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(Attr<int32_t>(*curve, CadAttrSegmentCount), 2);
  const auto& v = curve->points;
  ASSERT_GT(v.size(), 24u);
  EXPECT_EQ(v.front().x, 0.0);
  const AttributeList ends = Attr<AttributeList>(*curve, CadAttrSegmentEnds);
  ASSERT_EQ(ends.size(), 2u);
  // The first entry leads to the vertex where the arc ends and the straight part begins, however
  // many vertices the arc was cut into.
  EXPECT_EQ(v[static_cast<std::size_t>(ends[0])].x, 60.0);
  EXPECT_EQ(v.back().x, 100.0);
  // The centre lies right of the chord, at (30, -40): the arc bulges north through (30, 10).
  double highest = 0;
  // Half the chord is 30, so the centre lies sqrt(50² - 30²) = 40 below it and the crest at 50 -
  // 40 = 10. The loop leaves out both ends of the arc.
  for (int i = 1; i < ends[0]; ++i) {
    EXPECT_NEAR(std::hypot(v[i].x - 30.0, v[i].y + 40.0), 50.0, 1e-9);
    highest = std::max(highest, v[i].y);
  }
  // The crest need not be a vertex, hence the wide tolerance.
  EXPECT_NEAR(highest, 10.0, 0.1);

  const auto* straight = dynamic_cast<const Cad::CLine*>(&Primitive(file, 2, shortArc));
  ASSERT_NE(straight, nullptr);
  EXPECT_EQ(straight->points.size(), 2u);
  // A 60-unit chord needs a radius of at least 30. The line with radius 10 keeps its two end
  // points and gives the only note.
  ASSERT_EQ(reader.Notes().size(), 1u);
  EXPECT_NE(reader.Notes()[0].find("shorter than half the chord"), std::string::npos);
}

TEST_F(ProReaderTest, TheTransformConvertsEveryVertexAndItem) {
  CCadFile file;
  CProReader reader;
  CShift shift;
  ASSERT_TRUE(reader.Read(path, file, &shift));
  const auto* buoy = dynamic_cast<const CWaypoint*>(&Primitive(file, 1, 1));
  EXPECT_EQ(buoy->x, 1100.0);
  EXPECT_EQ(buoy->y, 400.0);
  // The ring position is worked out on the grid and then converted: (200 - 50) * 2 = 300. Taking
  // the radius off after the transform would give 400 - 50 = 350.
  EXPECT_NEAR(buoy->items[0].position.y, 300.0, 1e-9);
  const auto* line = dynamic_cast<const Cad::CLine*>(&Primitive(file, 1, pline));
  EXPECT_EQ(line->points[2].x, 1030.0);
}

TEST_F(ProReaderTest, MissingAndForeignProjectsAreRefusedByName) {
  CProReader reader;
  CCadFile file;
  EXPECT_FALSE(reader.Read(folder.File("none.pro"), file));
  EXPECT_NE(reader.Error().find(folder.File("none.pro")), std::string::npos);
  // The file exists and can be opened, so this refusal rests on its content, unlike the missing
  // file above.
  std::ofstream(folder.File("real.pro"), std::ios::binary) << "Terramodel";
  EXPECT_FALSE(reader.Read(folder.File("real.pro"), file));
  EXPECT_NE(reader.Error().find(folder.File("real.pro") + ": not a project of this program"), std::string::npos)
      << reader.Error();
  // Neither refusal may leave layers behind in the caller's file.
  EXPECT_TRUE(file.IsEmpty());
  // The reader shows nothing itself: each refusal reaches the user once, through its caller.
  EXPECT_TRUE(ui.Messages().empty()) << ui.Messages().front().text;
}

TEST_F(ProReaderTest, ALockedProjectIsRefusedOnceThroughTheError) {
  // A writer's lock from another machine keeps readers out.
  {
    // The inner block closes the stream, so the lock is complete on disk before the reader looks
    // for it.
    std::ofstream lock(folder.File("plan.plk"), std::ios::binary);
    lock << "surveyboat 4242\nLocked for Write\n";
  }
  CProReader reader;
  CCadFile file;
  EXPECT_FALSE(reader.Read(path, file));
  EXPECT_NE(reader.Error().find(path), std::string::npos) << reader.Error();
  EXPECT_TRUE(ui.Messages().empty()) << ui.Messages().front().text;
}

TEST_F(ProReaderTest, WithoutAttributeDefinitionsTheProjectIsReadWithANoteAndNoMessage) {
  // The project was saved while the definitions were present; only the reading goes without them.
  fs::remove(data.File("LineDatabaseManager.adf"));
  CProReader reader;
  CCadFile file;
  ASSERT_TRUE(reader.Read(path, file)) << reader.Error();
  EXPECT_EQ(Attr<std::string>(Primitive(file, 1, 1), CadAttrName), "Buoy");
  // The name survives without the definitions, while the comment is absent altogether, not stored
  // as empty text.
  EXPECT_EQ(Primitive(file, 1, 1).attributes.count(CadAttrComment), 0u);
  bool noted = false;
  // Other notes may stand in the list, so the loop looks for one that names the missing file.
  for (const std::string& note : reader.Notes())
    noted = noted || note.find(data.File("LineDatabaseManager.adf")) != std::string::npos;
  EXPECT_TRUE(noted);
  EXPECT_TRUE(ui.Messages().empty()) << ui.Messages().front().text;
}

}  // namespace
}  // namespace Vyk::CadLib
