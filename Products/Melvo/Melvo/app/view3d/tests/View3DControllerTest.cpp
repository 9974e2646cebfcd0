// The 3-D view without its window: the first update and its failures, the render flags, the
// command table's states, hints, applying the options, the idle pick and the polygon tool.

#include "View3DController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "CleaningProfile.h"
#include "CleaningTestSupport.h"
#include "FilterFactory.h"
#include "FrameHints.h"
#include "MainWindowMessages.h"
#include "ProgressDialog.h"
#include "MelvoPointBuffer.h"
#include "ScrollLine.h"
#include "SliceHints.h"
#include "SpotSoundingCache.h"
#include "SurveyReferences.h"
#include "TempFolder.h"
#include "UserInterface.h"
#include "ZLDIterator.h"

using namespace Vyk;

namespace {

// Takes the place of the window and the program around the controller. The calls are recorded in
// public fields, and other fields are set by a test beforehand to decide what the controller gets
// back.
class CFakeSite : public I3DViewSite {
 public:
  bool InitEngine() override {
    events.push_back("init");
    return engineWorks;
  }
  // The name is recorded even when the creation is made to fail, so the list shows what was
  // attempted.
  bool CreateGroup(const std::string& name) override {
    groups.push_back(name);
    return name != failingGroup;
  }
  // Replaces the group's former list, so a test sees the meshes as they were last set and not a
  // history of them.
  void SetMeshes(const std::string& group, std::vector<sMeshArrays> list) override { meshes[group] = std::move(list); }
  void PlaceGroup(const std::string& group, const sGroupPlacement& p) override { placements[group] = p; }
  void SetBillboards(std::vector<sBillboard> b) override { billboards = std::move(b); }
  void SetGradientTexture(const std::vector<uint8_t>& rgba) override { gradientBytes = rgba.size(); }
  void SetSurfaceLook(bool gradient, bool sun) override { look = {gradient, sun}; }
  void SetLighting(const sLighting& l, const std::array<float, 3>&) override { lighting = l; }
  // A pick hits at exactly the pixel entered in the table, without any tolerance. On a miss the
  // output arguments are left as they were.
  bool PickAt(int x, int y, sVec3& hit, std::string& mesh) override {
    const auto found = picks.find({x, y});
    if (found == picks.end()) return false;
    hit = found->second.first;
    mesh = found->second.second;
    return true;
  }
  // Looks straight down at a scale of one: the view's x and z become the pixel and the height is
  // dropped. A test can therefore work out which pixel a corner of the box falls on.
  bool Project(const sVec3& p, double& x, double& y) override {
    x = p.x;
    y = p.z;
    return true;
  }
  void Redraw() override { ++redraws; }
  void StartTimer(int id, int ms) override { timers.push_back({id, ms}); }
  void PostMainMessage(uint32_t message, int64_t w, int64_t l) override { posted.push_back({message, w, l}); }
  // The ticket is the number of parked polygons plus 100, so the first is 101. That keeps it apart
  // from an index or a count that might be posted by mistake.
  int64_t ParkLine(CRealPolygon polygon) override {
    parked.push_back(std::move(polygon));
    return static_cast<int64_t>(parked.size()) + 100;
  }
  std::vector<CRealPolygon> parked;
  void SendToMainDescendants(uint32_t message, int64_t, int64_t) override { toDescendants.push_back(message); }
  void SetStatusText(const std::string& text) override { status = text; }
  void ShowTip(const std::string& text, int, int) override { tip = text; }
  void ExitProgram(int code) override { exitCode = code; }
  void CloseMainFrame() override { closed = true; }
  CScrollLine* ScrollLine() override { return hasLine ? &line : nullptr; }
  std::vector<sAnnotation> Annotations() override { return annotations; }
  CRealPolygon PolygonSelection() override { return polygonSelection; }
  bool ZoomGridOpen() override { return true; }
  double ZoomGridCellSize() override { return 1.0; }
  void RequestTriangulation() override { ++triangulations; }
  // Gives back the ping as its own file number, so the three pings that Load uses stand for three
  // files.
  int32_t LineFileOfPing(int32_t ping) override { return ping; }
  double TpuValue(const sMelvoPoint&, int) override { return 0.0; }
  void SendHint(int hint, const CHintObject*) override { hints.push_back(hint); }
  // Knows a single profile name; any other gives nothing, as for a profile that no longer exists.
  std::optional<Melvo::Filters::CleaningProfileEntry> FindProfile(const std::string& name) override {
    if (name != "Known") return std::nullopt;
    Melvo::Filters::CleaningProfileEntry e;
    e.name = name;
    return e;
  }
  // Calling an empty std::function throws, so tests that set no completion are let through here.
  void CompleteCleaningContext(sView3DCleaningContext& context) override {
    if (completeContext) completeContext(context);
  }
  std::function<void(sView3DCleaningContext&)> completeContext;

  std::vector<uint32_t> Posted() const {
    std::vector<uint32_t> out;
    for (const auto& p : posted) out.push_back(p.message);
    return out;
  }

  struct sPosted {
    uint32_t message;
    int64_t w, l;
  };
  bool engineWorks = true;
  std::string failingGroup;
  std::vector<std::string> events, groups;
  std::map<std::string, std::vector<sMeshArrays>> meshes;
  std::map<std::string, sGroupPlacement> placements;
  std::vector<sBillboard> billboards;
  std::size_t gradientBytes = 0;
  std::pair<bool, bool> look{false, false};
  sLighting lighting;
  std::map<std::pair<int, int>, std::pair<sVec3, std::string>> picks;
  int redraws = 0, triangulations = 0;
  std::vector<std::pair<int, int>> timers;
  std::vector<sPosted> posted;
  std::vector<uint32_t> toDescendants;
  std::string status, tip;
  // Stays at -1 until ExitProgram is called, so a check for -1 means that the program was not
  // ended.
  int exitCode = -1;
  bool closed = false;
  bool hasLine = true;
  CScrollLine line;
  std::vector<sAnnotation> annotations;
  CRealPolygon polygonSelection;
  std::vector<int> hints;
};

// Records what the view broadcasts with its sender.
class CHintRecorder : public IUpdateHints {
 public:
  using IUpdateHints::SendHint;
  // The short form goes through the long one, which keeps hints and senders the same length and
  // index for index in step.
  void SendHint(int hint) override { SendHint(hint, nullptr, nullptr); }
  void SendHint(int hint, const CHintObject* object, const void* sender) override {
    hints.push_back(hint);
    senders.push_back(sender);
    // The cast gives null for a missing object as well as for another type, so highlights is
    // filled by highlight hints alone. They are copied, because the sender may drop its object
    // after the call.
    if (auto* h = dynamic_cast<const CHintHighlightPoint*>(object)) highlights.push_back(*h);
  }
  std::vector<int> hints;
  std::vector<const void*> senders;
  std::vector<CHintHighlightPoint> highlights;
};

class View3DControllerTest : public ::testing::Test {
 protected:
  View3DControllerTest() {
    options.TDRenderOptions = kRenderPoints | kRenderSun | kRenderColorize;
    // An exaggeration other than 1 lets the tests tell a stretched height from a plain one.
    options.VerticalExaggeration = 2.0;
  }
  // count points on a row 100 m long inside the area 1000..1100 x 2000..2100, heights -10..-30.
  void Load(int count) {
    CRealPolygon area;
    area.SetRect(1000, 2000, 1100, 2100);
    buffer.SetArea(area);
    // View coordinates are measured from this centre: a survey x of 1060 becomes 10 and a y of
    // 2040 becomes -10. The tests below work out their expected values that way.
    buffer.SetAreaCentre(1050, 2050, -20);
    for (int i = 0; i < count; ++i) {
      sMelvoPoint p{};
      // The division by count keeps the last point short of the right edge: with 10 points x runs
      // from 1000 to 1090.
      p.x = 1000 + 100.0 * i / std::max(count, 1);
      // Steps of 7 modulo 100 scatter the points over the height of the area: i = 14 gives 98 and
      // i = 15 gives 5.
      p.y = 2000 + 100.0 * ((i * 7) % 100) / 100.0;
      p.z = -10 - 20.0 * i / std::max(count, 1);
      // Pings 0, 1 and 2 in turn, which gives colouring by file three files to tell apart.
      p.ping = i % 3;
      buffer.AddPoint(p);
      buffer.AddToCell(p.x, p.y, p.z);
    }
    // Has to follow the last AddToCell, since it closes the cells that the loop has filled.
    buffer.FinishCells();
  }

  CMelvoPointBuffer buffer{1000};
  CMelvoOptions options;
  CFakeSite site;
  CHintRecorder hints;
  // The controller works on the site, buffer, options and hints above it, so they are declared
  // first and outlive it.
  C3DViewController view{site, buffer, options, &hints};
  Ui::CRecordingUserInterface ui;
  Ui::CScopedUserInterface scope{ui};
};

TEST_F(View3DControllerTest, FirstUpdateSetsUpOnceThenOnlyRedraws) {
  ASSERT_TRUE(view.InitialUpdate());
  // The order matters as well as the set: the comparison is of whole lists, so a message sent too
  // early or twice fails here.
  EXPECT_EQ(site.Posted(), (std::vector<uint32_t>{2662, 2663, 2671, 2670}));
  EXPECT_EQ(site.toDescendants, (std::vector<uint32_t>{2671})) << "the frame's windows hear of the view too";
  EXPECT_EQ(site.groups, (std::vector<std::string>{"points", "surface", "slice", "surfacespline", "testmeshes",
                                                   "annotations"}));
  EXPECT_EQ(site.timers, (std::vector<std::pair<int, int>>{{15677, 500}}));
  // A texture of 512 by 512 pixels with four bytes each, 1048576 bytes in all.
  EXPECT_EQ(site.gradientBytes, 512u * 512u * 4u);
  EXPECT_EQ(site.look, std::make_pair(true, true));
  // Taken after the first update, so that the second one is shown to add exactly one redraw.
  const int redraws = site.redraws;
  EXPECT_TRUE(view.InitialUpdate());
  EXPECT_EQ(site.events.size(), 1u) << "the engine starts once";
  EXPECT_EQ(site.redraws, redraws + 1);
  EXPECT_EQ(site.exitCode, -1);
}

// A failure of the engine and of a scene group are told apart by their text. The test meshes are
// the one group in the table that the view can start without.
TEST_F(View3DControllerTest, EngineOrSceneFailureEndsTheProgramWithAFailureCode) {
  struct {
    const char* name;
    bool engine;
    const char* failingGroup;
    const char* message;  // null: the view starts
  } cases[] = {{"engine", false, "", kTextEngineFailed},
               {"points group", true, "points", kTextSceneFailed},
               {"spline group", true, "surfacespline", kTextSceneFailed},
               {"test meshes may fail", true, "testmeshes", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row gets its own site and controller, because a controller that has started once would
    // not start its engine again.
    CFakeSite s;
    s.engineWorks = c.engine;
    s.failingGroup = c.failingGroup;
    ui.Clear();
    C3DViewController v{s, buffer, options, &hints};
    EXPECT_EQ(v.InitialUpdate(), c.message == nullptr);
    if (c.message) {
      // Neither 0, which would report success, nor -1, which in the fake means that the program
      // was not ended at all.
      EXPECT_NE(s.exitCode, 0);
      EXPECT_NE(s.exitCode, -1);
      ASSERT_EQ(ui.Messages().size(), 1u);
      EXPECT_EQ(ui.Messages()[0].text, c.message);
      // After a failure no timer may be running, or its ticks would reach a view that has no
      // scene.
      EXPECT_TRUE(s.timers.empty());
    } else {
      EXPECT_EQ(s.exitCode, -1);
      EXPECT_TRUE(ui.Messages().empty());
    }
  }
}

// The five bits are tried one at a time and then together: 1 + 2 + 4 + 8 + 16 = 31.
TEST_F(View3DControllerTest, RenderOptionBits) {
  struct {
    int32_t bits;
    bool colorize, sun, points, wire, solid;
  } cases[] = {{1, true, false, false, false, false},  {2, false, true, false, false, false},
               {4, false, false, true, false, false},  {8, false, false, false, true, false},
               {16, false, false, false, false, true}, {31, true, true, true, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    options.TDRenderOptions = c.bits;
    // A new controller for each row reads the bits of that row. It then holds them itself, which
    // is why they can be written back after the options are cleared.
    C3DViewController v{site, buffer, options, &hints};
    EXPECT_EQ(v.Colorize(), c.colorize);
    EXPECT_EQ(v.Sun(), c.sun);
    EXPECT_EQ(v.ShowPoints(), c.points);
    EXPECT_EQ(v.ShowWireframe(), c.wire);
    EXPECT_EQ(v.ShowSolid(), c.solid);
    // Hint 36 writes the flags back.
    options.TDRenderOptions = 0;
    v.OnUpdate(36, nullptr);
    EXPECT_EQ(options.TDRenderOptions, c.bits);
  }
}

// Hint 15 ends a load. With an empty buffer it must build nothing: no mesh, no box, no request for
// triangles and no status text.
TEST_F(View3DControllerTest, NoPointsNoPointMeshNoBox) {
  ASSERT_TRUE(view.InitialUpdate());
  view.OnUpdate(15, nullptr);
  EXPECT_TRUE(site.meshes["points"].empty());
  EXPECT_FALSE(view.PointMeshesBuilt());
  EXPECT_FALSE(view.Navigator().Box().IsPlaced());
  EXPECT_EQ(site.triangulations, 0);
  EXPECT_TRUE(site.status.empty());
}

TEST_F(View3DControllerTest, LoadedPointsMakeMeshesOfTwoThousand) {
  ASSERT_TRUE(view.InitialUpdate());
  // One point more than a mesh holds: the first mesh takes 2000 and the second the one left over.
  Load(2001);
  // Hints 14 and 15 bracket a load: after 14 the points count as loading, after 15 the view builds
  // its meshes.
  view.OnUpdate(14, nullptr);
  view.OnUpdate(15, nullptr);
  ASSERT_EQ(site.meshes["points"].size(), 2u);
  EXPECT_EQ(site.meshes["points"][1].VertexCount(), 1u);
  EXPECT_EQ(site.status, "Points: 2001, Triangles: 0");
  EXPECT_EQ(site.triangulations, 1);
  EXPECT_FLOAT_EQ(site.placements["points"].scale[1], 2.0f);
  // The shift cancels the stretched middle height: a point at MidHeight comes to 2 * mid - 2 * mid
  // = 0 in the view.
  EXPECT_FLOAT_EQ(site.placements["points"].position[1], static_cast<float>(-2.0 * view.MidHeight()));
  // The scroll line was empty: it now runs along the buffer's axis.
  EXPECT_EQ(site.line.GetVertexCount(), 2);
}

TEST_F(View3DControllerTest, LockingTheBoxToTheLineFromMinusFivePutsItMidLine) {
  ASSERT_TRUE(view.InitialUpdate());
  Load(100);
  site.line.AppendGridPoint(1010, 2050);
  site.line.AppendGridPoint(1090, 2050);
  // A position before the start of the line, which locking does not keep. The line is 80 m long
  // from 1010 to 1090, so the box is put at 40, its middle.
  view.Navigator().SetPosition(-5);
  ASSERT_TRUE(view.RunCommand(kCmd3DLockBoxToLine));
  EXPECT_TRUE(view.Navigator().LockBoxToLine());
  EXPECT_DOUBLE_EQ(view.Navigator().Position(), 40.0);
  EXPECT_NEAR(view.Navigator().Box().Centre().x, 0.0, 1e-9);  // 1050 - the area centre
  EXPECT_NEAR(view.Navigator().Box().Centre().z, 0.0, 1e-9);
  // Locked, the box cannot be rotated or moved, and rotate mode gives way to resizing.
  view.RunCommand(kCmd3DBoxResizeVertically);
  EXPECT_FALSE(view.CommandState(kCmd3DBoxRotate).enabled);
  EXPECT_FALSE(view.CommandState(kCmd3DBoxMove).checked);
  // Without a scroll line there is nothing to lock to, and the command is greyed even though the
  // box is locked already.
  site.hasLine = false;
  EXPECT_FALSE(view.CommandState(kCmd3DLockBoxToLine).enabled);
}

TEST_F(View3DControllerTest, ZoomGridRectanglePlacesTheBoxOnce) {
  ASSERT_TRUE(view.InitialUpdate());
  Load(100);
  // The first and third values match the loaded area's y range of 2000 to 2100, the second and
  // fourth its x range of 1000 to 1100.
  const CHintSelectionCoordinates rectangle(2000, 1000, 2100, 1100);
  view.OnUpdate(19, &rectangle);
  ASSERT_TRUE(view.Navigator().Box().IsPlaced());
  EXPECT_EQ(site.line.GetVertexCount(), 2) << "the line runs along the buffer's axis";
  // The camera is turned to the new box, so a rectangle chosen in the grid comes into sight
  // without another step.
  EXPECT_EQ(view.Navigator().Camera().target, view.Navigator().Box().Centre());
  EXPECT_EQ(std::count(site.hints.begin(), site.hints.end(), 27), 1);
  // The same rectangle again: only the box is announced (the navigator's hint 25 carries it).
  const std::size_t before = hints.hints.size();
  site.hints.clear();
  view.OnUpdate(19, &rectangle);
  EXPECT_EQ(site.hints, (std::vector<int>{25}));
  // Nothing new in the other recorder either. The site's list and this one are separate ways for
  // hints to leave the view, so both are checked.
  EXPECT_EQ(hints.hints.size(), before);
}

// While a box corner is dragged every frame drawn announces the box as hint 26 (the side view
// follows the drag); a camera drag, or the frame after the button is up, announces nothing.
TEST_F(View3DControllerTest, FramesDrawnDuringACornerDragAnnounceTheBox) {
  ASSERT_TRUE(view.InitialUpdate());
  Load(100);
  const CHintSelectionCoordinates rectangle(2000, 1000, 2100, 1100);
  view.OnUpdate(19, &rectangle);
  ASSERT_TRUE(view.Navigator().Box().IsPlaced());
  // Counts over the whole list, so the value grows through the test until site.hints is cleared.
  auto count26 = [&] { return std::count(site.hints.begin(), site.hints.end(), kHintSliceBoxDragged); };
  // The fake projects (x, z) to the pixel: press on corner 0.
  const sVec3 corner = view.Navigator().Box().Corners()[0];
  // Rounded to the nearest pixel, because the press is given in whole pixels while the corner need
  // not lie on one.
  const int cx = static_cast<int>(std::lround(corner.x)), cy = static_cast<int>(std::lround(corner.z));
  // Chosen before the press, so that pressing on a corner takes hold of it and resizes the box.
  view.RunCommand(kCmd3DBoxResizeHorizontally);
  site.hints.clear();
  view.FrameDrawn();
  EXPECT_EQ(count26(), 0) << "no drag";
  view.OnLeftDown(cx, cy);
  view.FrameDrawn();
  view.OnMouseMove(cx + 3, cy, true);
  view.FrameDrawn();
  // One frame was drawn after the press and one after the move, so pressing alone is enough to
  // count as a drag.
  EXPECT_EQ(count26(), 2) << "one per frame of the drag";
  view.OnLeftUp(cx + 3, cy);
  // The end of the drag is announced with the lasting hint, by which listeners know that the box
  // has its final place.
  EXPECT_EQ(site.hints.back(), kHintSliceBoxChanged) << "the drag's end";
  // The count has to stay at 2 here: a drag that was not ended by the button would add one more.
  view.FrameDrawn();
  EXPECT_EQ(count26(), 2);
  // A press away from every corner drags the camera: no hint 26.
  view.OnLeftDown(cx + 500, cy + 500);
  view.FrameDrawn();
  view.OnLeftUp(cx + 500, cy + 500);
  EXPECT_EQ(count26(), 2);
}

TEST_F(View3DControllerTest, ScrollLineAndAnnotationMarkersInViewCoordinates) {
  ASSERT_TRUE(view.InitialUpdate());
  Load(100);
  EXPECT_TRUE(view.ScrollLineInView().empty());
  site.line.AppendGridPoint(1010, 2020);
  site.line.AppendGridPoint(1090, 2080);
  // Survey x and y less the centre 1050, 2050 become the view's x and z: 1010 gives -40 and 2020
  // gives -30. The line is drawn at height 0.
  EXPECT_EQ(view.ScrollLineInView(), (std::vector<sVec3>{{-40, 0, -30}, {40, 0, 30}}));
  sAnnotation inside, outside, validation;
  inside.x = 1060;
  inside.y = 2040;
  outside.x = 900;
  outside.y = 2040;
  validation.kind = 'V';
  // Of the three, just the first is to leave a marker: the second lies at x = 900, left of the
  // area, and the third is of kind 'V'.
  site.annotations = {inside, outside, validation};
  options.TDViewShowAnnotationMarkers = false;
  EXPECT_TRUE(view.AnnotationMarkerFeet().empty());
  options.TDViewShowAnnotationMarkers = true;
  const auto feet = view.AnnotationMarkerFeet();
  ASSERT_EQ(feet.size(), 1u);
  // The foot lies at 1060 - 1050 = 10 and 2040 - 2050 = -10, with the survey's y as the third
  // coordinate.
  EXPECT_FLOAT_EQ(feet[0][0], 10.0f);
  EXPECT_FLOAT_EQ(feet[0][2], -10.0f);
}

TEST_F(View3DControllerTest, SpotLabelsFromTheMarkedSoundingsInsideTheArea) {
  // The cache is shared by the whole process, so spots left by an earlier test have to go before
  // this one counts its labels.
  CSpotSoundingCache::ResetInstance();
  ASSERT_TRUE(view.InitialUpdate());
  Load(10);
  sMelvoPoint spot{};
  spot.x = 1020;
  spot.y = 2030;
  spot.z = -12.5;
  spot.flags = 0x200 | 0x1000;
  // The two spots are added after Load and without a hint, so the view has to be told to rebuild
  // before it can know of them.
  buffer.AddPoint(spot);
  spot.x = 900;  // outside the area
  buffer.AddPoint(spot);
  view.RebuildPoints(false);
  const auto labels = view.SpotLabels();
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_FLOAT_EQ(labels[0].position[0], -30.0f);
  EXPECT_FLOAT_EQ(labels[0].position[2], -20.0f);
  // The label goes through the same stretch and shift as the points, 2 * (-12.5 - mid), so it
  // stays beside its sounding.
  EXPECT_FLOAT_EQ(labels[0].position[1], static_cast<float>(2.0 * -12.5 - 2.0 * view.MidHeight()));
  EXPECT_EQ(labels[0].text, FormatSpotLabel(-12.5, 0x1200));
  EXPECT_EQ(labels[0].flags, 0x1200);
}

TEST_F(View3DControllerTest, BoxAndLightDialogsApply) {
  ASSERT_TRUE(view.InitialUpdate());
  Load(100);
  OptionPages::sBox box;
  box.centreX = 5;
  box.centreY = -7;
  box.centreZ = 1.5;  // above the mid height, unexaggerated
  box.heading = 30;
  box.width = 4;
  box.height = 6;
  box.length = 12;
  site.hints.clear();
  // With false the values of the dialog are applied, with true they are ignored and the box is
  // placed anew.
  view.ApplyBoxDialog(false, box);
  // A reference to the navigator's own box, so the checks after the reset below see the new state
  // through it.
  const CSliceBoxGeometry& g = view.Navigator().Box();
  // The dialog's x and y become the view's x and z, and its height goes in between, stretched: 1.5
  // * 2 = 3.
  EXPECT_EQ(g.Centre(), (sVec3{5, 3, -7}));  // the height exaggerated by 2
  EXPECT_DOUBLE_EQ(g.Heading(), 30);
  EXPECT_EQ(g.Scale(), (sVec3{4, 6, 12}));
  EXPECT_EQ(site.hints, (std::vector<int>{25}));
  // The way back undoes the stretch and the swap of axes, so opening the dialog and confirming it
  // unchanged leaves the box where it is.
  const OptionPages::sBox back = view.BoxForDialog();
  EXPECT_DOUBLE_EQ(back.centreZ, 1.5);
  EXPECT_DOUBLE_EQ(back.centreY, -7);
  // Reset: placed afresh over the loaded area.
  view.ApplyBoxDialog(true, box);
  EXPECT_TRUE(g.IsPlaced());
  EXPECT_NE(g.Scale(), (sVec3{4, 6, 12}));

  // Unlike the box, the light's three values are stored in the order given, with no swap of axes
  // and no stretch.
  view.ApplyLightDirection(0.5, -1, 0.25);
  EXPECT_FLOAT_EQ(options.TDViewLightVectorX, 0.5f);
  EXPECT_FLOAT_EQ(options.TDViewLightVectorY, -1.0f);
  EXPECT_FLOAT_EQ(options.TDViewLightVectorZ, 0.25f);
  EXPECT_FLOAT_EQ(view.LightDirection()[2], 0.25f);
}

TEST_F(View3DControllerTest, ColourCommandsStoreTheirOptions) {
  struct {
    int command;
    int32_t CMelvoOptions::*option;
  } cases[] = {{kCmd3DBackColour, &CMelvoOptions::TDViewBackColor},
               {kCmd3DBoxColour, &CMelvoOptions::TDViewSelectionBoxColor},
               {kCmd3DPivotColour, &CMelvoOptions::TDViewPivotColor},
               {kCmd3DScrollLineColour, &CMelvoOptions::TDViewScrollLineColor}};
  uint32_t colour = 0x123456;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // A new colour for each row, so an option that kept an earlier value, or a command that wrote
    // to the wrong one, shows up.
    ++colour;
    // The top byte is set on purpose and must not be stored: 0xFF123457 is kept as 0x123457.
    ASSERT_TRUE(view.SetColourOption(c.command, colour | 0xFF000000u));
    EXPECT_EQ(options.*c.option, static_cast<int32_t>(colour));
    uint32_t read = 0;
    ASSERT_TRUE(view.ColourOption(c.command, read));
    EXPECT_EQ(read, colour);
  }
  uint32_t unused = 0;
  // A command that stands for no colour is refused by the setter and the getter alike.
  EXPECT_FALSE(view.SetColourOption(kCmd3DRotate, 1));
  EXPECT_FALSE(view.ColourOption(kCmd3DShowPoints, unused));
}

TEST_F(View3DControllerTest, ChangedViewMaxPointCountAsksToRestart) {
  ASSERT_TRUE(view.InitialUpdate());
  options.ViewMaxPointCount = 1000000;
  // Hint 36 goes out before the options are edited and makes the view remember the present count.
  // Hint 37 follows the edit and compares.
  view.OnUpdate(36, nullptr);
  options.ViewMaxPointCount = 2000000;
  ui.ScriptAnswer(Ui::Answer::No);
  view.OnUpdate(37, nullptr);
  // No takes the edit back, so the options again agree with the buffer that is in use.
  EXPECT_EQ(options.ViewMaxPointCount, 1000000);
  EXPECT_FALSE(site.closed);
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].text, kTextRestartQuestion);

  view.OnUpdate(36, nullptr);
  options.ViewMaxPointCount = 3000000;
  ui.ScriptAnswer(Ui::Answer::Yes);
  view.OnUpdate(37, nullptr);
  // Yes keeps the new count and closes the main frame, which is how the restart begins.
  EXPECT_EQ(options.ViewMaxPointCount, 3000000);
  EXPECT_TRUE(site.closed);
}

TEST_F(View3DControllerTest, ColourCommandsRememberTheMode) {
  ASSERT_TRUE(view.InitialUpdate());
  Load(10);
  options.TDViewPointColorMode = 2;
  // The command switches between mode 0 and the last coloured mode: from 2 it goes to 0, and the
  // next call brings back 2.
  view.RunCommand(kCmd3DPointColouring);
  EXPECT_EQ(options.TDViewPointColorMode, 0);
  EXPECT_FALSE(view.CommandState(kCmd3DPointColouring).checked);
  EXPECT_TRUE(view.CommandState(kCmd3DColourSolid).checked);
  view.RunCommand(kCmd3DPointColouring);
  EXPECT_EQ(options.TDViewPointColorMode, 2);
  EXPECT_TRUE(view.CommandState(kCmd3DColourFile).checked);
  view.RunCommand(kCmd3DColourTpu);
  EXPECT_EQ(options.TDViewPointColorMode, 4);
  // Colouring by file assigned the palette in the order of the pings' files.
  EXPECT_EQ(view.Palette().Order(), (std::vector<int32_t>{0, 1, 2}));
  // The drop-down's menu lists the five modes; choosing one sets it, a bad one is ignored.
  const auto menu = C3DViewController::PointColourMenu();
  ASSERT_EQ(menu.size(), 5u);
  // The second value of a pair is the text and the first the mode to set. An item's index is not
  // its mode: mode 4 stands at index 3.
  EXPECT_EQ(menu[3], (std::pair<int, std::string>{4, "Colorized by &TPU"}));
  // A model with a quality value: its name in place of "TPU"; only mode 4's item changes.
  EXPECT_EQ(view.TpuLabel(), "") << "no model open";
  const auto named = C3DViewController::PointColourMenu("Sigma");
  ASSERT_EQ(named.size(), menu.size());
  for (std::size_t i = 0; i < menu.size(); ++i)
    EXPECT_EQ(named[i].second, menu[i].first == 4 ? "Colorized by &Sigma" : menu[i].second) << menu[i].second;
  Vyk::Test::CTempFolder folder;
  auto& model = buffer.Data().Model();
  ASSERT_TRUE(model.CreateWithQName(folder.File("q.zld"), std::string("Sigma")));
  EXPECT_EQ(view.TpuLabel(), "Sigma");
  // Closed by hand, because the temporary folder goes at the end of this test while the buffer
  // that owns the model lives on in the fixture.
  ASSERT_TRUE(model.Close());
  // Load leaves the points' flags at zero, so this mode finds no point to draw.
  view.SetPointColourMode(3);
  EXPECT_EQ(options.TDViewPointColorMode, 3);
  EXPECT_EQ(view.PointMeshCount(), 0u) << "no point is disabled";
  view.SetPointColourMode(9);
  EXPECT_EQ(options.TDViewPointColorMode, 3);
}

TEST_F(View3DControllerTest, CleaningCommandStatesAndAreaKinds) {
  ASSERT_TRUE(view.InitialUpdate());
  Load(10);
  // The value 4 is the kind for outside the polygon. The profile names are chosen for the fake
  // site, which finds "Known" and does not find "Gone".
  const CHintFrameAreaSelectionChanged outside(4);
  const CHintFrameFilterSchemeSelectionChanged known("Known", 0), gone("Gone", 3);
  view.OnUpdate(kHintAreaSelectionChanged, &outside);
  view.OnUpdate(kHintFilterSchemeSelectionChanged, &known);
  ASSERT_TRUE(view.Cleaning().Profile().has_value());
  EXPECT_TRUE(view.CommandState(kCmd3DCleanOutsidePolygon).checked);
  // A profile is chosen and points are loaded, so the missing selection is all that holds the
  // command back; supplying it below enables the run.
  EXPECT_FALSE(view.CommandState(kCmd3DExecuteProfile).enabled);  // no polygon selection
  EXPECT_FALSE(view.CommandState(kCmd3DRepairArea).enabled);
  site.polygonSelection.SetRect(1000, 2000, 1010, 2010);
  EXPECT_TRUE(view.CommandState(kCmd3DExecuteProfile).enabled);
  EXPECT_FALSE(view.CommandState(kCmd3DRepairArea).enabled) << "never outside the polygon";
  view.RunCommand(kCmd3DCleanSliceBox);
  EXPECT_EQ(view.Cleaning().AreaKind(), 0);
  // Choosing an area in the view tells the main window, with the kind as the last parameter, so
  // that its own area choice can follow.
  EXPECT_EQ(site.posted.back().message, 2669u);
  EXPECT_EQ(site.posted.back().l, 0);
  EXPECT_TRUE(view.CommandState(kCmd3DRepairArea).enabled);
  // A profile that cannot be found clears the former choice. Keeping it would run a profile other
  // than the one shown as selected.
  view.OnUpdate(kHintFilterSchemeSelectionChanged, &gone);
  EXPECT_FALSE(view.Cleaning().Profile().has_value());
  EXPECT_FALSE(view.CommandState(kCmd3DExecuteProfile).enabled);
}

TEST_F(View3DControllerTest, IdlePickHighlightsOrShowsAnnotationTips) {
  ASSERT_TRUE(view.InitialUpdate());
  Load(10);
  sAnnotation a;
  a.text = "wreck";
  // An empty annotation comes first, so that "bb 1" has to lead to index 1, the one with the text.
  site.annotations = {sAnnotation{}, a};
  site.picks[{10, 20}] = {sVec3{1.5, 4.0, -2.25}, "3"};
  site.picks[{30, 40}] = {sVec3{0, 0, 0}, "bb 1"};

  view.OnMouseMove(10, 20, false);
  // The first tick after a move just notes that the mouse is now at rest, and the pick waits for
  // the next one. A mouse that keeps moving therefore causes no picks.
  view.OnTimer();  // the mouse just moved: nothing yet
  EXPECT_TRUE(hints.highlights.empty());
  view.OnTimer();  // first tick at rest: the pick
  ASSERT_EQ(hints.highlights.size(), 1u);
  // The highlight names this view as its sender, which lets a receiver tell where it came from.
  EXPECT_EQ(hints.senders.back(), &view);
  const double mid = view.MidHeight();
  // The way back to survey coordinates: 1050 + 1.5 for x and 2050 - 2.25 for y. The height adds
  // the shift of 2 * mid again before it is divided by the exaggeration.
  EXPECT_DOUBLE_EQ(hints.highlights[0].x, 1051.5);
  EXPECT_DOUBLE_EQ(hints.highlights[0].y, 2047.75);
  EXPECT_DOUBLE_EQ(hints.highlights[0].z, (4.0 + 2.0 * mid) / 2.0);
  EXPECT_EQ(hints.highlights[0].flag, 1);
  view.OnTimer();  // still at rest: no second pick
  EXPECT_EQ(hints.highlights.size(), 1u);

  view.OnMouseMove(30, 40, false);
  view.OnTimer();
  view.OnTimer();
  EXPECT_EQ(site.tip, "wreck");
  // Resting on an annotation shows its tip and sends no highlight, so the count is still 1.
  EXPECT_EQ(hints.highlights.size(), 1u);

  view.OnMouseMove(500, 500, false);
  view.OnTimer();
  view.OnTimer();
  ASSERT_EQ(hints.highlights.size(), 2u);
  // A pick that hits nothing sends a highlight with flag 0, so the point marked before does not
  // stay marked.
  EXPECT_EQ(hints.highlights[1].flag, 0);
}

TEST_F(View3DControllerTest, PolygonToolCollectsPicksAndPostsTheSurveyPolygon) {
  ASSERT_TRUE(view.InitialUpdate());
  Load(10);
  // The two picks differ in x and z, so a swapped axis or a reversed order would show in the
  // finished polygon.
  site.picks[{1, 1}] = {sVec3{10, -3, 20}, "1"};
  site.picks[{2, 2}] = {sVec3{-10, -3, 5}, "1"};
  ASSERT_TRUE(view.CommandState(kCmd3DPolygonTool).enabled);
  view.RunCommand(kCmd3DPolygonTool);
  EXPECT_TRUE(view.CommandState(kCmd3DPolygonTool).checked);
  // The third argument makes the click add a corner. With false, as in the camera test below, the
  // same button moves the camera's target.
  view.OnRightClick(1, 1, true);
  view.OnRightClick(2, 2, true);
  view.OnRightClick(9, 9, true);  // a miss adds nothing
  EXPECT_EQ(view.Polygon().size(), 2u);
  // Key code 13 is Enter: it finishes the polygon and switches the tool off.
  view.OnKeyUp(13);
  EXPECT_FALSE(view.PolygonToolActive());
  ASSERT_EQ(site.posted.back().message, kMsgPolygonFinished);
  // The message carries the ticket of the parked polygon, never the polygon itself.
  ASSERT_EQ(site.parked.size(), 1u);
  // The fake's first ticket is 1 + 100, so the value shows that the number returned by ParkLine is
  // what was posted.
  EXPECT_EQ(site.posted.back().l, 101);
  const CRealPolygon* polygon = &site.parked.back();
  ASSERT_EQ(polygon->GetCount(), 2u);
  // The pick at (10, -3, 20) becomes 1050 + 10 and 2050 + 20. The polygon is a flat survey
  // outline, so the height is dropped.
  EXPECT_DOUBLE_EQ((*polygon)[0].x, 1060);
  EXPECT_DOUBLE_EQ((*polygon)[0].y, 2070);

  // Esc cancels without posting.
  const std::size_t posted = site.posted.size();
  view.RunCommand(kCmd3DPolygonTool);
  view.OnRightClick(1, 1, true);
  view.OnKeyUp(27);
  EXPECT_FALSE(view.PolygonToolActive());
  EXPECT_EQ(site.posted.size(), posted);
}

TEST_F(View3DControllerTest, RightClickMovesTheCameraTargetAndMissChangesNothing) {
  ASSERT_TRUE(view.InitialUpdate());
  Load(10);
  site.picks[{100, 100}] = {sVec3{3, 4, 5}, "1"};
  // No hit is entered near this pixel, so the target stays where a new camera has it.
  view.OnRightClick(50, 50, false);
  EXPECT_EQ(view.Navigator().Camera().target, sVec3{});
  // A searching pick: from (98, 98) the ring at 2 pixels finds (100, 100) down and right.
  view.OnRightClick(98, 98, false);
  EXPECT_EQ(view.Navigator().Camera().target, (sVec3{3, 4, 5}));
}

TEST_F(View3DControllerTest, ZoomCommandsAndShadeModes) {
  ASSERT_TRUE(view.InitialUpdate());
  EXPECT_FALSE(view.CommandState(kCmd3DZoomIn).enabled);  // no points
  Load(10);
  EXPECT_TRUE(view.CommandState(kCmd3DZoomIn).enabled);
  // From 5 a full step inwards would pass the target, so the distance stops at 0.1. Zooming out
  // then adds 10, which gives 10.1.
  view.Navigator().Camera().distance = 5;
  view.RunCommand(kCmd3DZoomIn);
  EXPECT_DOUBLE_EQ(view.Navigator().Camera().distance, 0.1);
  view.RunCommand(kCmd3DZoomOut);
  EXPECT_DOUBLE_EQ(view.Navigator().Camera().distance, 10.1);
  view.RunCommand(kCmd3DZoomExtents);
  // Half the diagonal of 100 x 100 over tan(30 degrees).
  EXPECT_NEAR(view.Navigator().Camera().distance, std::hypot(100, 100) / 2 / std::tan(M_PI / 6), 1e-9);
  for (int id : {kCmd3DShadeFlat, kCmd3DShadeGouraud, kCmd3DShadePhong}) {
    view.RunCommand(id);
    EXPECT_TRUE(view.CommandState(id).checked);
    // The engine's modes are 1, 2 and 3 in the order of the command numbers, which therefore have
    // to stay consecutive and start with flat.
    EXPECT_EQ(view.EngineShadeMode(), id - kCmd3DShadeFlat + 1);
  }
  // One command changes the stored option and the live lighting together, so the effect is seen
  // without reopening the view.
  view.RunCommand(kCmd3DSpecularHigh);
  EXPECT_EQ(options.TDViewSpecularHighlights, 3);
  EXPECT_TRUE(site.lighting.specularOn);
  EXPECT_FLOAT_EQ(site.lighting.lightSpecular, 1.0f);
}

// The box's hints go out in no view's name, so that every view hears them: 25 when the box
// moved (the side view loads the slice, the zoom grid draws the box) and 31 when it cannot move
// further (the side view stops stepping). Only the highlight names the 3-D view (tested above).
TEST_F(View3DControllerTest, BoxHintsGoOutInNoViewsName) {
  ASSERT_TRUE(view.InitialUpdate());
  Load(100);
  site.line.AppendGridPoint(1010, 2050);
  site.line.AppendGridPoint(1090, 2050);
  // Setting up and loading may have sent hints already; the lists are emptied so that the
  // comparisons below cover a single step.
  hints.hints.clear();
  hints.senders.clear();
  ASSERT_TRUE(view.RunCommand(kCmd3DLockBoxToLine));
  ASSERT_EQ(hints.hints, std::vector<int>{kHintSliceBoxChanged}) << "placed on the line";
  EXPECT_EQ(hints.senders[0], nullptr);
  struct sCase {
    const char* name;
    int direction;
    std::vector<int> sent;
  };
  // The rows build on one another: the box goes to the back first, so that one more step backward
  // cannot move it, and then the same at the front. At either end the refusal comes before the
  // box's own hint.
  const sCase cases[] = {
      {"to the back", CHintPleaseMoveSelection::kToBack, {kHintSliceBoxChanged}},
      {"backward past the back", CHintPleaseMoveSelection::kBackward, {kHintSliceCannotMove, kHintSliceBoxChanged}},
      {"to the front", CHintPleaseMoveSelection::kToFront, {kHintSliceBoxChanged}},
      {"forward past the front", CHintPleaseMoveSelection::kForward, {kHintSliceCannotMove, kHintSliceBoxChanged}},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    hints.hints.clear();
    hints.senders.clear();
    const CHintPleaseMoveSelection move(c.direction);
    view.OnUpdate(kHintPleaseMoveSelection, &move);
    EXPECT_EQ(hints.hints, c.sent);
    for (const void* sender : hints.senders) EXPECT_EQ(sender, nullptr);
  }
  // While points load the step is answered at once, in no view's name either.
  site.hints.clear();
  // Hint 14 marks the start of a load. The answer then comes through the site and without the
  // box's hint, since the box has not been placed again.
  view.OnUpdate(14, nullptr);
  const CHintPleaseMoveSelection move(CHintPleaseMoveSelection::kForward);
  view.OnUpdate(kHintPleaseMoveSelection, &move);
  EXPECT_EQ(site.hints, std::vector<int>{kHintSliceCannotMove});
}

// --- cleaning inside and outside the polygon selection, end to end --------------------------------

struct sPolygonCleaningCase {
  const char* name;
  int command;  // the area command chosen
  // Used both ways: it says on which side soundings are expected to be rejected and whether the
  // repair command may be enabled.
  bool inside;  // the run cleans inside the selection, else outside it
};

// A 10 x 10 survey 1 m apart from (0.5, 0.5), heights -(column + row) / 10: the profile "Deep"
// rejects what lies below -1.05, the 36 soundings whose column + row is 11 or more. The site
// answers the polygon selection and completes the run's context as the program's does.
class View3DControllerPolygonCleaning : public CleaningTest::CModelFixture,
                                        public testing::WithParamInterface<sPolygonCleaningCase> {
 protected:
  void SetUp() override {
    MakeModel(10, 10);
    ::CSpotSoundingCache::ResetInstance();
    std::filesystem::create_directories(dir.File("profiles"));
    using namespace Melvo::Filters;
    CleaningProfile deep;
    // No height is equal to the limit, since they go in steps of 0.1: a sum of 10 gives -1.0 and
    // 11 gives -1.1.
    deep.entries.push_back({FilterClasses()[kFilterClipBelow].id, {ParameterValue::Double(0xFFFF, -1.05)}});
    Vyk::Test::WriteBytes(dir.File("profiles/Deep.ryx"), deep.ToBytes());
    profiles = std::make_unique<CleaningProfileList>(dir.File("profiles"));
    // Supplies what belongs to the program and not to the view. It leaves the areas alone, so the
    // run depends on the areas and the kind that the controller itself has gathered.
    site.completeContext = [this](sView3DCleaningContext& context) {
      context.profiles = profiles.get();
      context.document = &document;
      context.mainWindow = &frame;
      context.progressWindow = &window;
      context.closeDelayMs = 0;
    };
    // Made here and not as a plain member, because the buffer it refers to belongs to the model
    // set up at the start of SetUp.
    view = std::make_unique<C3DViewController>(site, *buffer, options, &hints);
    ASSERT_TRUE(view->InitialUpdate());
    const CleaningProfileEntry* entry = profiles->Find("Deep");
    ASSERT_NE(entry, nullptr);
    view->Cleaning().SetProfile(*entry);
  }
  // Whether each sounding was rejected, by column and row.
  std::map<std::pair<int, int>, bool> Rejected() {
    std::map<std::pair<int, int>, bool> out;
    VYK::ZLD2::CZLDIterator it(Model());
    VYK::ZLD2::SZLDSounding s;
    for (bool more = it.First(s); more; more = it.Next(s))
      out[{static_cast<int>(s.x), static_cast<int>(s.y)}] = (s.flags & 1) != 0;
    return out;
  }

  CMelvoOptions options;
  CFakeSite site;
  CHintRecorder hints;
  std::unique_ptr<Melvo::Filters::CleaningProfileList> profiles;
  CRecordingMainWindowMessages frame;
  CSilentProgressDialogWindow window;
  std::unique_ptr<C3DViewController> view;
  Ui::CRecordingUserInterface ui;
  Ui::CScopedUserInterface scope{ui};
};

TEST_P(View3DControllerPolygonCleaning, RejectsOnlyOnItsSideOfTheSelection) {
  const sPolygonCleaningCase& c = GetParam();
  ASSERT_TRUE(view->RunCommand(c.command));
  // Points are loaded and a profile is chosen, so it is the empty selection that keeps both
  // commands disabled.
  EXPECT_FALSE(view->CommandState(kCmd3DExecuteProfile).enabled) << "no polygon selection yet";
  EXPECT_FALSE(view->CommandState(kCmd3DRepairArea).enabled);
  // The selection: a triangle over the upper right corner, right of the line x + y = 14.2.
  site.polygonSelection.AddPoint(4.2, 10);
  site.polygonSelection.AddPoint(10, 10);
  site.polygonSelection.AddPoint(10, 4.2);
  ASSERT_TRUE(view->CommandState(kCmd3DExecuteProfile).enabled);
  EXPECT_EQ(view->CommandState(kCmd3DRepairArea).enabled, c.inside) << "the repair works inside only";

  // One answer is enough: this profile works on any area, so the question about the entire survey
  // does not come up.
  ui.ScriptAnswer(Ui::Answer::Yes, /*dontAskAgain=*/false);
  ASSERT_TRUE(view->RunCommand(kCmd3DExecuteProfile));
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].text, kTextLongOperation);
  EXPECT_EQ(hints.hints, (std::vector<int>{2, 6}));
  const auto rejected = Rejected();
  // All soundings are still there: cleaning marks them and does not delete them. A smaller map
  // would let the loop below skip cells unnoticed.
  ASSERT_EQ(rejected.size(), 100u);
  int count = 0;
  for (const auto& [cell, isRejected] : rejected) {
    const auto [col, row] = cell;
    SCOPED_TRACE(testing::Message() << "sounding " << col << ", " << row);
    // A sounding's coordinates add up to column + row + 1. A sum of 13 gives 14.0, just short of
    // the edge at 14.2, and 14 gives 15.0, so none lies on the edge itself.
    const bool insideSelection = col + row >= 14;
    const bool deep = col + row >= 11;
    // A deep sounding is rejected when its side is the side being cleaned. Column 6, row 6 with a
    // sum of 12 is deep but outside the triangle, so it goes in the outside case alone.
    EXPECT_EQ(isRejected, deep && insideSelection == c.inside);
    count += isRejected;
  }
  // Inside: the 15 soundings with column + row of 14 or more. Outside: the other 21 deep ones.
  EXPECT_EQ(count, c.inside ? 15 : 21);
}

// "Repair area..." inside the selection: it runs over the selection (the zoom grid refilled over
// its extent, hints 2 and 6) and leaves every sounding outside it as it was; outside the
// selection the command does not run.
TEST_F(View3DControllerPolygonCleaning, RepairWorksInsideTheSelectionOnly) {
  site.polygonSelection.AddPoint(4.2, 10);
  site.polygonSelection.AddPoint(10, 10);
  site.polygonSelection.AddPoint(10, 4.2);
  // Reads the heights from the model by column and row, so that the states before and after the
  // repair can be compared cell by cell.
  auto heights = [&] {
    std::map<std::pair<int, int>, double> out;
    VYK::ZLD2::CZLDIterator it(Model());
    VYK::ZLD2::SZLDSounding s;
    for (bool more = it.First(s); more; more = it.Next(s)) out[{static_cast<int>(s.x), static_cast<int>(s.y)}] = s.height;
    return out;
  };
  const auto before = heights();
  CRepairSettings settings;
  // Three times the spacing of the soundings, so circles round soundings near the selection's edge
  // reach well beyond it. That puts the limit to the selection to the test.
  settings.radius = 3.0;

  ASSERT_TRUE(view->RunCommand(kCmd3DCleanOutsidePolygon));
  // The command is greyed for this kind, but the method can still be called directly and has to
  // refuse by itself, without sending a hint.
  EXPECT_FALSE(view->RepairArea(settings, nullptr));
  EXPECT_TRUE(hints.hints.empty());

  ASSERT_TRUE(view->RunCommand(kCmd3DCleanInsidePolygon));
  ui.ScriptAnswer(Ui::Answer::Yes, /*dontAskAgain=*/false);
  EXPECT_TRUE(view->RepairArea(settings, nullptr));
  EXPECT_EQ(hints.hints, (std::vector<int>{2, 6}));
  ASSERT_EQ(document.updatedAreas.size(), 1u);
  // The triangle's corners reach from 4.2 to 10 in x. The area refilled is this bounding extent,
  // while the repair itself keeps to the triangle.
  EXPECT_DOUBLE_EQ(document.updatedAreas[0].x1, 4.2);
  EXPECT_DOUBLE_EQ(document.updatedAreas[0].x2, 10.0);
  const auto after = heights();
  ASSERT_EQ(after.size(), before.size());
  for (const auto& [cell, height] : after) {
    if (cell.first + cell.second >= 14) continue;  // inside the selection
    // Compared exactly and not within a tolerance: a sounding outside must be left alone, not
    // written back with nearly the same height.
    EXPECT_EQ(height, before.at(cell)) << "sounding " << cell.first << ", " << cell.second;
  }
}

// The names end up in the names of the tests, so they are written without spaces.
INSTANTIATE_TEST_SUITE_P(AreaKinds, View3DControllerPolygonCleaning,
                         testing::Values(sPolygonCleaningCase{"InsideThePolygon", kCmd3DCleanInsidePolygon, true},
                                         sPolygonCleaningCase{"OutsideThePolygon", kCmd3DCleanOutsidePolygon, false}),
                         [](const testing::TestParamInfo<sPolygonCleaningCase>& info) { return info.param.name; });

}  // namespace
