// The project bridge over the terrain engine: opening (template, DXF, refused drawings and
// foreign files), locks and saving, attribute definitions, layers, survey lines, chainage, the
// record check, terrain models and the drawing callbacks' pixels.
#include "TMProjectFile.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "DrawContext.h"
#include "Image.h"
#include "ScopedEnvironment.h"
#include "TempFolder.h"
#include "ToolpakDtm.h"
#include "UserInterface.h"

namespace {

using namespace Vyk::Toolpak;
namespace fs = std::filesystem;

// Drives CTMProjectFile against real files in a temporary folder: a test writes or saves a file,
// opens it through the bridge and compares records, bytes on disk and recorded messages. Many
// tests open the file a second time, so that what they check has passed through saving and
// loading. The fixture supplies the attribute definitions and the message recorder, both of which
// must be in place before a project is opened. Where a test needs a state the class does not
// produce itself, it calls the TM_ functions on the project's own context.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string Host() {
  // Zero-filled and passed one byte short, so the name stays terminated even if gethostname cuts
  // it off.
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  return host;
}

pid_t DeadProcess() {
  const pid_t pid = fork();
  // _exit ends the child without running the exit handlers and buffered output it inherited from
  // the test program.
  if (pid == 0) _exit(0);
  // Waiting reaps the child; until then its number would still belong to a zombie and could look
  // like a live process.
  waitpid(pid, nullptr, 0);
  return pid;
}

class TMProjectFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(data.File(""));
    // The tests get a copy, so they can delete or overwrite the definitions without touching the
    // original.
    fs::copy_file(MELVO_TOOLPAK_ADF, data.File("LineDatabaseManager.adf"));
    environment.Set("VYK_DATA_DIR", data.Path().c_str());
  }
  std::string P(const std::string& name) const { return folder.File(name); }
  int Messages(const std::string& part) const {
    int n = 0;
    // The comparison adds 1 for a message that contains the part and 0 otherwise, so a message
    // with several matches counts once.
    for (const auto& m : ui.Messages()) n += m.text.find(part) != std::string::npos;
    return n;
  }

  Vyk::Test::CTempFolder folder{"tmproject"};
  Vyk::Test::CTempFolder data{"tmdata"};
  Vyk::Test::CScopedEnvironment environment;
  Vyk::Ui::CRecordingUserInterface ui;
  Vyk::Ui::CScopedUserInterface scoped{ui};
};

TEST_F(TMProjectFileTest, ShortOrNullPathsOpenTheTemplateName) {
  // The cast gives both list entries the type const char*; a bare nullptr beside a string literal
  // would leave the loop without a common type.
  for (const char* path : {static_cast<const char*>(nullptr), "a.b"}) {
    CTMProjectFile project(path, false, false, true);
    EXPECT_EQ(project.ProjectPath(), "Template.pro");
    EXPECT_EQ(project.LastResult(), 0);
  }
  // The name is relative, so this looks in the working directory: opening must not have written
  // anything there.
  EXPECT_FALSE(fs::exists("Template.pro"));
}

TEST_F(TMProjectFileTest, ANewProjectIsACopyOfTheTemplateBesideIt) {
  {
    // The last argument is false, so the template is made without SURVEYLINES; that is what lets
    // the final check tell a copied project from one built with the default layers.
    CTMProjectFile templ(P("Template.pro").c_str(), true, false, false);
    ASSERT_EQ(templ.LastResult(), 0);
    templ.GetOrCreateLayer("PLANNING");
    ASSERT_TRUE(templ.Save(nullptr, 1, true));
  }
  CTMProjectFile project(P("new.pro").c_str(), true, true, true);
  ASSERT_EQ(project.LastResult(), 0) << project.LastError();
  EXPECT_FALSE(project.IsNew());
  // Equal bytes show that the file is copied as it stands and not written anew on opening.
  EXPECT_EQ(Vyk::Test::ReadBytes(P("new.pro")), Vyk::Test::ReadBytes(P("Template.pro")));
  EXPECT_GE(project.FindLayer("planning"), 0);
  // The last argument asked for the survey layer, but a project made from a template keeps the
  // template's layers as they are.
  EXPECT_LT(project.FindLayer("SURVEYLINES"), 0);
}

TEST_F(TMProjectFileTest, WithoutATemplateANewProjectHasTheSurveyLayerAndMetres) {
  CTMProjectFile project(P("new.pro").c_str(), true, true, true);
  ASSERT_EQ(project.LastResult(), 0);
  EXPECT_TRUE(project.IsNew());
  // A new project exists in memory only; the file appears with the first Save.
  EXPECT_FALSE(fs::exists(P("new.pro")));
  EXPECT_EQ(project.FindLayer("SURVEYLINES"), 1);
  double units[12];
  TM_GetUnitSettings(project.Context(), units);
  EXPECT_EQ(units[0], 1.0);
  // The unit letter is stored as its character code in an array of doubles.
  EXPECT_EQ(units[1], 'M');
  CTMProjectFile plain(P("plain.pro").c_str(), true, true, false);
  EXPECT_LT(plain.FindLayer("SURVEYLINES"), 0);
  EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(TMProjectFileTest, ADxfDrawingGivesAProjectOfItsName) {
  // DXF is a sequence of line pairs, a group code and its value. This one defines the layer Berths
  // and one LINE on it from (1, 2, 0) to (3, 4, 0), which is the single object expected after
  // saving and reopening.
  WriteText(P("plan.DXF"),
            "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nBerths\n70\n0\n62\n4\n6\nCONTINUOUS\n0\nENDTAB\n0\nENDSEC\n"
            "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nBerths\n10\n1\n20\n2\n30\n0\n11\n3\n21\n4\n31\n0\n0\nENDSEC\n0\nEOF\n");
  CTMProjectFile project(P("plan.DXF").c_str(), true, true, true);
  ASSERT_EQ(project.LastResult(), 0) << project.LastError();
  EXPECT_EQ(project.ProjectPath(), P("plan.pro"));
  EXPECT_GE(project.FindLayer("Berths"), 0);
  ASSERT_TRUE(project.Save(nullptr, 1, true));
  CTMProjectFile again(P("plan.pro").c_str(), true, true, true);
  EXPECT_GE(again.FindLayer("Berths"), 0);
  EXPECT_EQ(again.GetObjectCount(), 1);
}

TEST_F(TMProjectFileTest, RefusedFilesNameTheFile) {
  WriteText(P("site.dwg"), "AC1018");
  WriteText(P("site.dgn"), "design");
  WriteText(P("real.pro"), "Terramodel project\x1a");
  for (const std::string name : {"site.dwg", "site.dgn", "real.pro"}) {
    SCOPED_TRACE(name);
    // The recorder is shared by the rounds, so it is emptied for the count of 1 to apply to this
    // file alone.
    ui.Clear();
    CTMProjectFile project(P(name).c_str(), true, true, true);
    EXPECT_NE(project.LastResult(), 0);
    EXPECT_NE(project.LastError().find(P(name)), std::string::npos) << project.LastError();
    EXPECT_EQ(Messages("Could not open project file"), 1);
  }
  CTMProjectFile foreign(P("real.pro").c_str(), true, false, true);
  EXPECT_NE(foreign.LastError().find("not a project of this program"), std::string::npos);
  // A refused file has to stay byte for byte as it was.
  EXPECT_EQ(Vyk::Test::ReadText(P("real.pro")), "Terramodel project\x1a");
}

TEST_F(TMProjectFileTest, LockTexts) {
  const char* texts[] = {"No lock status information available", "Not locked", "Lock file cannot be opened",
                         "Locked by local user", "Locked by another user",
                         "Temporarily locked for reading by another process",
                         "Temporarily locked for writing by another process", "No lock status information available"};
  // 0 and 7 give the same text: numbers outside the six known states, 1 to 6, fall back to "no
  // information".
  for (int i = 0; i <= 7; ++i) EXPECT_EQ(CTMProjectFile::LockText(i), texts[i]) << i;
}

TEST_F(TMProjectFileTest, StaleReadLocksGoOtherLocksStopSaving) {
  {
    CTMProjectFile made(P("site.pro").c_str(), true, false, true);
    ASSERT_TRUE(made.Save(nullptr, 1, false));
  }
  const auto original = Vyk::Test::ReadBytes(P("site.pro"));
  const std::string lock = P("site.plk");
  // A lock holds the host and process number on its first line and the kind on its second. This
  // one names this host and a process that has ended, so opening the project removes it.
  WriteText(lock, Host() + " " + std::to_string(DeadProcess()) + "\nLocked for Read\n");
  CTMProjectFile project(P("site.pro").c_str(), true, true, true);
  ASSERT_EQ(project.LastResult(), 0);
  EXPECT_FALSE(fs::exists(lock));
  project.GetOrCreateLayer("CHANGED");

  // A live reader's lock stays, and so does a writer's: Save fails without a word.
  for (const std::string kind : {"Locked for Read", "Locked for Write"}) {
    SCOPED_TRACE(kind);
    // The parent process is alive and is not the test itself, so the lock counts as held by
    // somebody else.
    WriteText(lock, Host() + " " + std::to_string(getppid()) + "\n" + kind + "\n");
    ui.Clear();
    EXPECT_FALSE(project.Save(nullptr, 1, true));
    EXPECT_TRUE(ui.Messages().empty());
    EXPECT_TRUE(fs::exists(lock));
    // A refused Save must leave both the lock and the project file untouched.
    EXPECT_EQ(Vyk::Test::ReadBytes(P("site.pro")), original);
  }
  // A writer's lock whose process is gone still stops the bridge.
  WriteText(lock, Host() + " " + std::to_string(DeadProcess()) + "\nLocked for Write\n");
  // Unlike a read lock, a write lock is not dropped when its process is gone; Save succeeds only
  // after the file has been removed by hand.
  EXPECT_FALSE(project.Save(nullptr, 1, true));
  fs::remove(lock);
  EXPECT_TRUE(project.Save(nullptr, 1, true));
  EXPECT_NE(Vyk::Test::ReadBytes(P("site.pro")), original);
}

TEST_F(TMProjectFileTest, SaveAddsTheExtensionAndKeepsABackupName) {
  CTMProjectFile project(P("work.pro").c_str(), true, false, true);
  ASSERT_TRUE(project.Save(P("out").c_str(), 1, false));
  EXPECT_TRUE(fs::exists(P("out.pro")));
  // An extension that is already there is kept, so the backup name does not become out.~pr.pro.
  ASSERT_TRUE(project.Save(P("out.~pr").c_str(), 1, false));
  EXPECT_TRUE(fs::exists(P("out.~pr")));
  EXPECT_FALSE(fs::exists(P("out.~pr.pro")));
  EXPECT_FALSE(fs::exists(P("out.plk")));
}

TEST_F(TMProjectFileTest, MissingDefinitionsAreReportedAndAttributesDoNothing) {
  // Has to happen before the first project is opened, because the definitions are looked for at
  // that moment.
  fs::remove(data.File("LineDatabaseManager.adf"));
  const std::string missing = "Could not find attribute definition file " + data.File("LineDatabaseManager.adf");
  {
    // A caller that asked for no messages gets none; the reason is kept for it.
    CTMProjectFile silent(P("a.pro").c_str(), true, false, true);
    ASSERT_EQ(silent.LastResult(), 0);
    EXPECT_FALSE(silent.AttributesLoaded());
    // Position 0 means the text begins with this sentence; more may follow it.
    EXPECT_EQ(silent.AttributeError().find(missing), 0u) << silent.AttributeError();
    EXPECT_TRUE(ui.Messages().empty()) << ui.Messages().front().text;
  }
  {
    CTMProjectFile shown(P("b.pro").c_str(), true, true, true);
    ASSERT_EQ(shown.LastResult(), 0);
    EXPECT_EQ(Messages(missing), 1);
    EXPECT_EQ(ui.Messages().size(), 1u);
  }
  CTMProjectFile project(P("a.pro").c_str(), true, false, true);
  ASSERT_EQ(project.LastResult(), 0);
  EXPECT_FALSE(project.AttributesLoaded());
  TMRecordInfo info;
  TMPointValue value;
  value.attributes.kp = 3.0;
  const int record = project.NewPoint(info, value);
  ASSERT_GT(record, 0);
  EXPECT_FALSE(project.PutSurveyAttributes(record, value.attributes));
  sTMSurveyAttributes read;
  EXPECT_FALSE(project.GetSurveyAttributes(record, read));
  // The point was created with a chainage of 3.0, but without definitions nothing was stored, so
  // reading fails and leaves the default 0.
  EXPECT_EQ(read.kp, 0.0);
}

TEST_F(TMProjectFileTest, UnreadableDefinitionsAreShownOnlyWhenAskedFor) {
  WriteText(data.File("LineDatabaseManager.adf"), "VYK-ADF 1\nDEF Point\n");
  for (const bool show : {false, true}) {
    SCOPED_TRACE(show ? "messages" : "no messages");
    ui.Clear();
    CTMProjectFile project(P("a.pro").c_str(), true, show, true);
    ASSERT_EQ(project.LastResult(), 0);
    EXPECT_FALSE(project.AttributesLoaded());
    EXPECT_NE(project.AttributeError().find(data.File("LineDatabaseManager.adf") + ": line 2"), std::string::npos)
        << project.AttributeError();
    EXPECT_EQ(ui.Messages().size(), show ? 1u : 0u);
    // The failed count above does not end the test, so the list is checked again before its first
    // entry is read.
    if (show && !ui.Messages().empty()) {
      EXPECT_EQ(ui.Messages()[0].text, project.AttributeError());
    }
  }
  // Definitions not asked for are neither loaded nor missed.
  CTMProjectFile plain(P("a.pro").c_str(), false, true, true);
  EXPECT_TRUE(plain.AttributeError().empty());
}

TEST_F(TMProjectFileTest, LayersAndCounts) {
  CTMProjectFile project(P("a.pro").c_str(), true, false, true);
  const int index = project.GetOrCreateLayer("ABCDEFGHIJKLMNOPQRST");
  // Layer names are cut to 16 characters, here A to P.
  EXPECT_EQ(project.GetLayerName(index), "ABCDEFGHIJKLMNOP");
  // Also cut to 16 characters and compared without regard to case, so it finds the same layer
  // although the endings differ.
  EXPECT_EQ(project.GetOrCreateLayer("abcdefghijklmnopXYZ"), index);
  // Asking for a layer also makes it the current one, which is why the records made below without
  // naming a layer land on it.
  EXPECT_EQ(project.CurrentLayer(), index);
  TMPointValue p;
  project.NewPoint(TMRecordInfo{}, p);
  const double x[] = {0, 1}, y[] = {0, 1}, z[] = {0, 0};
  project.NewSurveyLine(x, y, z, 2, "L");
  int pline = 0, text = 0;
  TM_NewPlineRec(project.Context(), index, 0, 2, x, y, z, &pline);
  TM_NewTextRec(project.Context(), index, 0, sTMText{}, &text);
  EXPECT_EQ(project.CountOnLayer("ABCDEFGHIJKLMNOP", 7), 6);  // 3 points, a set, a polyline, a text
  // One single point and the two of the survey line; the polyline keeps its own vertices and adds
  // no point records.
  EXPECT_EQ(project.CountOnLayer("ABCDEFGHIJKLMNOP", 0), 3);
  EXPECT_EQ(project.CountOnLayer("ABCDEFGHIJKLMNOP", 3), 1);
  TMLayerInfo info;
  info.index = index;
  ASSERT_TRUE(project.GetLayerInfo(info));
  EXPECT_EQ(info.objectCount, 6);
  EXPECT_TRUE(info.current);
  // The palette repeats every 16 entries: 20 is 16 + 4 and gives the red of colour 4.
  EXPECT_EQ(CTMProjectFile::PaletteColour(20), Vyk::Canvas::RGB(170, 0, 0));
  EXPECT_EQ(CTMProjectFile::PaletteColour(14), Vyk::Canvas::RGB(255, 255, 85));
}

TEST_F(TMProjectFileTest, SurveyLinesOfManyPointsFormOneSet) {
  CTMProjectFile project(P("a.pro").c_str(), true, false, true);
  std::vector<double> x, y, z;
  for (int i = 0; i < 25; ++i) x.push_back(i * 10.0), y.push_back(0.0), z.push_back(-i);
  const int set = project.NewSurveyLine(x.data(), y.data(), z.data(), 25, "Line A");
  ASSERT_GT(set, 0);
  EXPECT_EQ(project.GetSetPointCount(set), 25);
  EXPECT_EQ(project.GetRecordName(set), "Line A");
  const int first = project.GetSetPointNumber(set, 1);
  for (int i = 1; i <= 25; ++i) {
    TMPointValue p;
    ASSERT_TRUE(project.GetSetPoint(set, p, i));
    // The points get consecutive numbers in line order, and each carries its number as its name.
    EXPECT_EQ(project.GetSetPointNumber(set, i), first + i - 1);
    EXPECT_EQ(p.x, (i - 1) * 10.0);
    EXPECT_EQ(p.attributes.setrec, set);
    EXPECT_EQ(project.GetRecordName(p.record), std::to_string(first + i - 1));
  }
}

// A batch that fails leaves nothing behind: no half line, no loose points.
TEST_F(TMProjectFileTest, AFailingBatchDeletesWhatWasMade) {
  CTMProjectFile project(P("a.pro").c_str(), true, false, true);
  const double one = 0.0;
  int number = 0;
  // Uses up point numbers to just below the int limit of 2147483647. Only 2147483647 - 2147483635
  // = 12 remain, so the 15 points of the next line cannot all be numbered.
  ASSERT_EQ(TM_PutPtArray(project.Context(), &one, &one, &one, {"2147483635"}, 1, 0, 0, &number), TM_OK);
  const int before = project.CountOnLayer("SURVEYLINES", 7) + project.CountOnLayer("0", 7);
  std::vector<double> x(15, 1.0), y(15, 2.0), z(15, 3.0);
  EXPECT_EQ(project.NewSurveyLine(x.data(), y.data(), z.data(), 15, "Broken"), -1);
  EXPECT_NE(project.LastResult(), 0);
  // Both layers are counted with every record kind, so a leftover point would show as well as a
  // leftover set.
  EXPECT_EQ(project.CountOnLayer("SURVEYLINES", 7) + project.CountOnLayer("0", 7), before);
}

TEST_F(TMProjectFileTest, ClosingDropsARepeatedLastPoint) {
  CTMProjectFile project(P("a.pro").c_str(), true, false, true);
  // The last point lies about 0.011 from the first, near enough to count as the same; closing
  // drops it and three remain.
  const double x[] = {0, 100, 100, 0.005}, y[] = {0, 0, 100, 0.0}, z[] = {0, 0, 0, 0.01};
  const int set = project.NewSurveyLine(x, y, z, 4, "Ring");
  ASSERT_TRUE(project.CloseSurveyLine(set));
  EXPECT_EQ(project.GetSetPointCount(set), 3);
  TMRecordInfo info;
  project.GetRecordInfo(set, info);
  EXPECT_EQ(info.values[2], 1);
}

TEST_F(TMProjectFileTest, ChainageAndItsScale) {
  CTMProjectFile project(P("a.pro").c_str(), true, false, true);
  const double x[] = {0, 1000, 2000}, y[] = {0, 0, 0}, z[] = {0, 50, 0};
  const int set = project.NewSurveyLine(x, y, z, 3, "KP");
  // -1, -1 takes the whole line. Chainage is in kilometres and starts at 5, so points 1000 m apart
  // give 5, 6 and 7. The height of 50 in the middle adds nothing: the length is measured in plan.
  ASSERT_TRUE(project.ComputeKp(set, 5.0, -1, -1, false));
  for (int i = 1; i <= 3; ++i) {
    TMPointValue p;
    project.GetSetPoint(set, p, i);
    EXPECT_DOUBLE_EQ(p.attributes.kp, 4.0 + i);
  }
  sTMLineAttributes line;
  ASSERT_TRUE(project.GetLineAttributes(set, line));
  EXPECT_EQ(line.kpscalefactor, 1.0);
  EXPECT_EQ(line.scaled, 0);
  // The line is 2 km long and is to run from 10 to 14, so the factor is 4 / 2 = 2 and the middle
  // point gets 10 + 1 * 2 = 12.
  ASSERT_TRUE(project.ScaleKp(set, 10.0, 14.0, -1, -1, false));
  TMPointValue mid;
  project.GetSetPoint(set, mid, 2);
  EXPECT_DOUBLE_EQ(mid.attributes.kp, 12.0);
  project.GetLineAttributes(set, line);
  EXPECT_EQ(line.kpscalefactor, 2.0);
  EXPECT_EQ(line.scaled, 1);
  const std::vector<TMSegment> segments = project.GetSegments(set);
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_EQ(segments[1].startX, 1000.0);
  EXPECT_DOUBLE_EQ(segments[1].endKp, 14.0);
  TMSurveyLineHeader header;
  ASSERT_TRUE(project.GetSurveyLineHeader(set, header));
  EXPECT_EQ(header.shape, 2);
  EXPECT_EQ(header.kind, 0);
  // The header describes the first stretch: its end is the middle point at 1000, not the line's
  // end at 2000.
  EXPECT_EQ(header.endX, 1000.0);
  EXPECT_DOUBLE_EQ(header.startKp, 10.0);
  // The middle point lies 1001.25 from the first (in 3-D), the last 2000.
  EXPECT_EQ(project.RemoveSmallSections(set, 1001.5, -1, -1), 1);
  EXPECT_EQ(project.GetSetPointCount(set), 2);
}

// A radius point (a negative member: the arc's centre) gives its distance to the point before
// it on opening, positive for a centre right of the way on, and the set counts its radius points.
TEST_F(TMProjectFileTest, RadiusPointsGiveTheirRadiusOnOpening) {
  int set = 0;
  {
    CTMProjectFile project(P("a.pro").c_str(), true, false, true);
    const double x[] = {0, 60, 0, 60}, y[] = {0, 0, 100, 100}, z[] = {0, 0, 0, 0};
    set = project.NewSurveyLine(x, y, z, 4, "Arcs");
    int centres[2] = {};
    const double cx[] = {30, 30}, cy[] = {-40, 140}, cz[] = {0, 0};
    ASSERT_EQ(TM_PutPtArray(project.Context(), cx, cy, cz, {"100", "101"}, 2, 0, 0, centres), TM_OK);
    // A(0,0) centre(30,-40) B(60,0) C(0,100) centre(30,140) D(60,100)
    ASSERT_EQ(TM_SetAddPt(project.Context(), 0, set, 2, -centres[0]), TM_OK);
    // The first insertion has moved C to place 4 and D to place 5, so inserting at 5 puts the
    // second centre between them.
    ASSERT_EQ(TM_SetAddPt(project.Context(), 0, set, 5, -centres[1]), TM_OK);
    ASSERT_TRUE(project.Save(nullptr, 1, false));
  }
  // The radii are worked out while a project is opened, so it has to be saved and opened again
  // before they can be read.
  CTMProjectFile project(P("a.pro").c_str(), true, false, true);
  TMPointValue a, c, centre;
  ASSERT_TRUE(project.GetSetPoint(set, a, 1));
  ASSERT_TRUE(project.GetSetPoint(set, centre, 2));
  ASSERT_TRUE(project.GetSetPoint(set, c, 4));
  EXPECT_TRUE(centre.radiusPoint);
  // From A(0, 0) to (30, -40) is sqrt(900 + 1600) = 50. The line heads east and this centre lies
  // south of it, on the right, hence positive; the second lies north, on the left.
  EXPECT_DOUBLE_EQ(a.attributes.radius1, 50.0);
  EXPECT_DOUBLE_EQ(c.attributes.radius1, -50.0);
  sTMLineAttributes line;
  ASSERT_TRUE(project.GetLineAttributes(set, line));
  EXPECT_EQ(line.radiuspoints, 2);
  // The chainage, computed again now the radii are known, runs along the arcs.
  ASSERT_TRUE(project.ComputeKp(set, 0.0, -1, -1, false));
  const std::vector<TMSegment> segments = project.GetSegments(set);
  // Centres bend a stretch but do not end one: six members with two centres leave four corners and
  // three stretches.
  ASSERT_EQ(segments.size(), 3u);
  EXPECT_DOUBLE_EQ(segments[0].radius, 50.0);
  EXPECT_EQ(segments[0].endX, 60.0);
  // 50 * 2 asin(30 / 50) metres.
  EXPECT_NEAR(segments[0].endKp - segments[0].startKp, 0.1 * std::asin(0.6), 1e-12);
  double cx = 0, cy = 0;
  // Half the chord is 30, so the centre lies sqrt(2500 - 900) = 40 from its middle, to the right
  // for a positive radius.
  ASSERT_TRUE(CTMProjectFile::ArcCentre(0, 0, 60, 0, 50.0, cx, cy));
  EXPECT_NEAR(cx, 30.0, 1e-12);
  EXPECT_NEAR(cy, -40.0, 1e-12);
  // No circle through both ends has a radius below half the chord, 30, so the call has to refuse.
  EXPECT_FALSE(CTMProjectFile::ArcCentre(0, 0, 60, 0, 29.9, cx, cy));
}

TEST_F(TMProjectFileTest, ASetMissingAMemberIsReportedOnceAndDeleted) {
  {
    CTMProjectFile project(P("a.pro").c_str(), true, false, true);
    const double x[] = {0, 10, 20}, y[] = {0, 0, 0}, z[] = {0, 0, 0};
    const int set = project.NewSurveyLine(x, y, z, 3, "Broken");
    TMPointValue second;
    project.GetSetPoint(set, second, 2);
    // Deletes the point record directly, so the set still lists a member that no longer exists.
    TM_DeleteRecs(project.Context(), &second.record, 1);
    // Saving still succeeds: the record check reports the damaged set, removes it and then lets
    // the rest be written.
    EXPECT_TRUE(project.Save(nullptr, 1, false));
    EXPECT_EQ(Messages("Corrupted SET record (" + std::to_string(set) + ") on layer 0 detected\nCan not find POINT (Cp 2/3)\nSET will be removed"), 1);
  }
  CTMProjectFile again(P("a.pro").c_str(), true, false, true);
  // Still one message after reopening, because the set was already gone from the saved file.
  EXPECT_EQ(Messages("Corrupted SET"), 1);
  EXPECT_EQ(again.CountOnLayer("0", 7), 0);  // the set and its points are gone
}

TEST_F(TMProjectFileTest, PointsWithoutHeightKeepItAndStayOutOfTerrainModels) {
  {
    CTMProjectFile project(P("a.pro").c_str(), true, false, true);
    const int layer = project.GetOrCreateLayer("GEOIDPOINTS");
    // The fifth point lies in the middle of the square without a height; taken into the terrain
    // model, it would be a corner of its triangles.
    const double corners[][3] = {{0, 0, 1}, {100, 0, 2}, {0, 100, 3}, {100, 100, 4}, {50, 50, TM_NO_ELEVATION}};
    for (const auto& c : corners) {
      TMPointValue p;
      p.x = c[0], p.y = c[1], p.z = c[2];
      TMRecordInfo info;
      info.layer = layer;
      project.NewPoint(info, p);
    }
    ASSERT_TRUE(project.Save(nullptr, 1, false));
  }
  CTMProjectFile project(P("a.pro").c_str(), true, false, true);
  TMPointValue p;
  ASSERT_TRUE(project.GetPoint(5, p));
  EXPECT_EQ(p.z, TM_NO_ELEVATION);
  const int layer = project.FindLayer("GEOIDPOINTS");
  EXPECT_FALSE(project.HasDtm(layer));
  // The angle is passed in radians, so 160 degrees are converted here.
  ASSERT_TRUE(project.SetLinkSettings(160.0 * M_PI / 180.0, 1010.0, true));
  ASSERT_TRUE(project.SetLayerDtmLink(layer, true));
  int handle = -1;
  ASSERT_TRUE(project.LinkDtm(layer, handle));
  EXPECT_TRUE(project.HasDtm(layer));
  double z = 7.0;
  int corners[3] = {};
  // Outside the model the call fails and also sets z to 0, overwriting the 7 put there beforehand.
  EXPECT_FALSE(project.GetDtmElevation(150, 50, handle, z, corners));
  EXPECT_EQ(z, 0.0);
  ASSERT_TRUE(project.GetDtmElevation(20, 30, handle, z, corners));
  sDtmModel* model = TM_DtmModel(project.Context(), handle);
  ASSERT_NE(model, nullptr);
  // Four vertices for five points: the one without a height has been left out.
  EXPECT_EQ(model->triangulation.number_of_vertices(), 4u);
  // The corners of a square lie on one circle, so either diagonal is a valid split. The test
  // therefore asks the triangulation for the triangle instead of assuming one; the height is 1 +
  // 0.2 + 0.6 = 1.8 both ways.
  const auto face = model->triangulation.locate(DtmTriangulation::Point(20, 30));
  EXPECT_EQ(z, DtmPlaneHeight(face, 20, 30));
  // Compared as sets because the order in which the three corners are returned does not matter.
  std::set<int> expected, got(corners, corners + 3);
  for (int i = 0; i < 3; ++i) expected.insert(face->vertex(i)->info().point);
  EXPECT_EQ(got, expected);
}

TEST_F(TMProjectFileTest, DrawingCallbacksDrawOnTheTarget) {
  CTMProjectFile project(P("a.pro").c_str(), true, false, true);
  Vyk::Canvas::CImage image(20, 20);
  Vyk::Canvas::CDrawContext dc(&image);
  // A known background lets the checks tell untouched pixels from drawn ones.
  dc.FillRect({0, 0, 20, 20}, Vyk::Canvas::CBrush(Vyk::Canvas::RGB(0, 0, 0)));
  const sTMGraphicCallbacks callbacks = P3GetCallbacksGraphic();
  ASSERT_EQ(callbacks.pen, &CTMProjectFile::DrawPen);
  callbacks.pen(14);
  callbacks.moveTo(2, 2);
  callbacks.lineTo(2, 2);  // nothing while no target is set
  CTMProjectFile::SetDrawTarget(&dc);
  callbacks.pen(14);
  callbacks.moveTo(1, 1);
  callbacks.lineTo(10, 1);
  const auto yellow = Vyk::Canvas::ArgbOf(Vyk::Canvas::RGB(255, 255, 85));
  const auto black = Vyk::Canvas::ArgbOf(Vyk::Canvas::RGB(0, 0, 0));
  EXPECT_EQ(image.GetStraight(5, 1), yellow);
  // Dropping 0x10000 leaves 14 + 48 = 62, and 62 modulo 16 is 14, the same yellow as before.
  callbacks.pen(14 + 16 * 3 + 0x10000);  // the fourth copy of the palette, high bits dropped
  callbacks.pointMark(10, 10);            // a cross
  for (auto [x, y] : {std::pair{9, 10}, {10, 10}, {11, 10}, {10, 9}, {10, 11}}) EXPECT_EQ(image.GetStraight(x, y), yellow) << x << "," << y;
  // The cross reaches one pixel from its centre along each axis, so two pixels out and the
  // diagonal neighbour stay black.
  EXPECT_EQ(image.GetStraight(12, 10), black);
  EXPECT_EQ(image.GetStraight(11, 11), black);
  int32_t display[15] = {};
  // The settings are read first so that changing one entry hands back the other fourteen as they
  // were.
  TM_GetDisplaySettings(project.Context(), display);
  display[10] = 1;
  TM_SetDisplaySettings(project.Context(), display);
  callbacks.pen(4);
  callbacks.pointMark(15, 15);  // a dot
  EXPECT_EQ(image.GetStraight(15, 15), Vyk::Canvas::ArgbOf(Vyk::Canvas::RGB(170, 0, 0)));
  EXPECT_EQ(image.GetStraight(14, 15), black);
  EXPECT_EQ(image.GetStraight(15, 14), black);
  // The target is shared by the static callbacks and outlives this test, so it must be cleared
  // before dc and image are destroyed.
  CTMProjectFile::SetDrawTarget(nullptr);
}

TEST_F(TMProjectFileTest, ExportPolylinesWritesPointsAndLines) {
  std::string reason;
  ASSERT_TRUE(CTMProjectFile::ExportPolylines(P("export"), "OUTLINE", 12,
                                              {{"Buoy", {{{10, 20, 0}}}}, {"Ring", {{{0, 0, 0}}, {{5, 0, 0}}, {{5, 5, 0}}}}},
                                              reason))
      << reason;
  CTMProjectFile project(P("export.pro").c_str(), true, false, true);
  const int layer = project.FindLayer("OUTLINE");
  ASSERT_GE(layer, 0);
  // One point for Buoy and three for Ring. A single point gets no polyline, which is why the next
  // count is 1.
  EXPECT_EQ(project.CountOnLayer("OUTLINE", 0), 4);
  EXPECT_EQ(project.CountOnLayer("OUTLINE", 3), 1);
  TMRecordInfo info;
  ASSERT_TRUE(project.GetRecordInfo(1, info));
  EXPECT_EQ(info.name, "Buoy");
  EXPECT_EQ(info.colour, 12);
  // The folder does not exist, so nothing can be written, and the reason has to name the path.
  EXPECT_FALSE(CTMProjectFile::ExportPolylines(P("missing/folder/x.pro"), "L", 1, {{"A", {{{0, 0, 0}}}}}, reason));
  EXPECT_NE(reason.find(P("missing/folder/x.pro")), std::string::npos) << reason;
}

}  // namespace
