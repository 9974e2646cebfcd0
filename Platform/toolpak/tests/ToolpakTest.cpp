// The engine's calls: lock files of live and dead processes, the attribute definition file,
// DXF import and the drawings it refuses, selection by type mask, terrain models against CGAL.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>

#include "TempFolder.h"
#include "Toolpak.h"
#include "ToolpakDtm.h"

namespace Vyk::Toolpak {
namespace {

// The temporary stream is destroyed at the end of the statement, so the file is closed and
// complete on return.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string Host() {
  char host[256] = {};
  // Offers one byte less than the array has, because gethostname need not write a terminating zero
  // when it cuts a long name; the last byte stays zero.
  gethostname(host, sizeof host - 1);
  return host;
}

// The id of a process that has ended.
pid_t DeadProcess() {
  // The child leaves through _exit, which skips the exit handlers and buffered output it inherited
  // from the test. Waiting for it matters: until it is reaped, an ended child still occupies its
  // process id.
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

class ToolpakTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(TM_ContextCreate(&c), TM_OK); }
  void TearDown() override { TM_ContextDestroy(c); }
  Vyk::Test::CTempFolder folder{"toolpak"};
  TM_CONTEXT c = nullptr;
};

// One row of the lock table: who holds the lock and how, which call meets it, and what must come
// of it.
struct LockCase {
  const char* name;
  bool live;
  // The second line of the lock file, which tells a reader's lock from a writer's.
  const char* kind;
  // True calls TM_WriteProject against the lock, false TM_ReadProject.
  bool write;
  // The lock status expected back. In the rows below it is 5 for a live reader in the way, 6 for a
  // live writer, and 1 where the call goes ahead.
  int status;
  bool ok;
  bool lockRemains;
};

class ToolpakLockTest : public ToolpakTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(ToolpakLockTest, AnswersTheLockOfAnotherProcess) {
  const LockCase& k = GetParam();
  // The project's folder has a dot, the project name another: the lock replaces the file's.
  std::filesystem::create_directory(folder.File("v1.0"));
  const std::string path = folder.File("v1.0/site.survey.pro");
  const std::string lock = folder.File("v1.0/site.survey.plk");
  // Puts a real project on disk before the lock appears, so a read that is let through has
  // something to load.
  ASSERT_EQ(TM_NewProject(c, path, nullptr), TM_OK);
  int status = 0;
  ASSERT_EQ(TM_WriteProject(c, 1, path, &status), TM_OK);
  // The parent process is certain to exist and is not the test itself, so it can stand for another
  // live user of the project.
  const long pid = k.live ? static_cast<long>(getppid()) : static_cast<long>(DeadProcess());
  // The first line holds the host and process id, the second the kind. With this machine's own
  // name, the engine can find out whether the process still runs.
  WriteText(lock, Host() + " " + std::to_string(pid) + "\n" + k.kind + "\n");
  status = 0;
  const int result = k.write ? TM_WriteProject(c, 1, path, &status) : TM_ReadProject(c, path, &status);
  EXPECT_EQ(result == TM_OK, k.ok) << TM_GetLastError(c);
  EXPECT_EQ(status, k.status);
  // A live process keeps its lock even when the read beside it succeeds; the lock of a dead one
  // must be gone afterwards.
  EXPECT_EQ(std::filesystem::exists(lock), k.lockRemains);
  if (!k.ok) {
    EXPECT_NE(TM_GetLastError(c).find(path), std::string::npos);
  }
}

// Readers share: a live reader stops a write but not a read, while a live writer stops both. A
// dead owner's lock stops neither. The lambda names the tests after the first field, which must
// therefore consist of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Locks, ToolpakLockTest,
    ::testing::Values(LockCase{"LiveReaderBlocksWriting", true, "Locked for Read", true, 5, false, true},
                      LockCase{"LiveWriterBlocksWriting", true, "Locked for Write", true, 6, false, true},
                      LockCase{"LiveWriterBlocksReading", true, "Locked for Write", false, 6, false, true},
                      LockCase{"LiveReaderLetsReadAndKeepsItsLock", true, "Locked for Read", false, 1, true, true},
                      LockCase{"DeadWriterIsCleared", false, "Locked for Write", true, 1, true, false},
                      LockCase{"DeadReaderIsCleared", false, "Locked for Read", false, 1, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ToolpakTest, LoadsTheShippedDefinitionsAndRefusesBadOnes) {
  ASSERT_EQ(TM_LoadAttribDefFile(c, MELVO_TOOLPAK_ADF), TM_OK) << TM_GetLastError(c);
  int count = 0;
  TM_GetNumAttribDefs(c, &count);
  ASSERT_EQ(count, 6);
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    std::string name;
    TM_AttribIndexName(c, i, name);
    names.push_back(name);
  }
  // The order counts as well as the names, because definitions are fetched by index: index 1 below
  // is PointTML.
  EXPECT_EQ(names, (std::vector<std::string>{"Point", "PointTML", "Line", "LineTML", "Comments", "HyperLink"}));
  sTMAttribDef def;
  TM_GetAttribDef(c, 1, def);
  ASSERT_EQ(def.fields.size(), 6u);
  EXPECT_EQ(def.fields[3].name, "setrec");
  EXPECT_EQ(def.fields[3].offset, 24);
  EXPECT_EQ(def.fields[3].type, TMFieldType::Int32);

  struct Bad {
    const char* text;
    const char* expected;
  };
  // Each text has one fault, and the message must name its line or nature. In the third, an F64 at
  // offset 4 would end at byte 12 of an 8-byte definition; in the fourth, a field comes before any
  // DEF.
  for (const Bad& b : {Bad{"", "empty"}, Bad{"VYK-ADF 2\n", "line 1"}, Bad{"VYK-ADF 1\nDEF P 8\nFIELD x F64 4\n", "line 3"},
                       Bad{"VYK-ADF 1\nFIELD x F64 0\n", "line 2"}, Bad{"VYK-ADF 1\nDEF P 99999999\n", "line 2"},
                       Bad{"VYK-ADF 1\nDEF P 8\nDEF P 8\n", "twice"}}) {
    const std::string path = folder.File("bad.adf");
    WriteText(path, b.text);
    EXPECT_NE(TM_LoadAttribDefFile(c, path), TM_OK) << b.text;
    EXPECT_NE(TM_GetLastError(c).find(path), std::string::npos);
    EXPECT_NE(TM_GetLastError(c).find(b.expected), std::string::npos) << TM_GetLastError(c);
  }
  TM_GetNumAttribDefs(c, &count);
  EXPECT_EQ(count, 6);  // the loaded definitions stay
}

TEST_F(ToolpakTest, ImportsDxfAndRefusesDwgAndDgn) {
  const std::string dxf = folder.File("plan.dxf");
  // DXF is pairs of lines, a group code and its value: 0 starts an item, 8 names its layer, 10, 20
  // and 30 give the first point, 11, 21 and 31 the line's end, 62 a colour, 40 the text height and
  // 1 the text.
  WriteText(dxf,
            "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nQuay wall north side\n70\n0\n62\n4\n6\nCONTINUOUS\n"
            "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
            "0\nLINE\n8\nQuay wall north side\n10\n1\n20\n2\n30\n0\n11\n3\n21\n4\n31\n0\n"
            "0\nPOINT\n8\nQuay wall north side\n10\n5\n20\n6\n30\n7\n"
            "0\nTEXT\n8\nQuay wall north side\n10\n1\n20\n1\n30\n0\n40\n2.5\n1\nBerth 4\n"
            "0\nENDSEC\n0\nEOF\n");
  ASSERT_EQ(TM_NewProject(c, folder.File("plan.pro"), nullptr), TM_OK);
  ASSERT_EQ(TM_DwgIn(c, 1, 0, dxf), TM_OK) << TM_GetLastError(c);
  int layers = 0, objects = 0;
  TM_NumLayers(c, &layers);
  TM_GetObjectCount(c, &objects);
  // Layer "0", which a new project has from the start, and the imported one.
  ASSERT_EQ(layers, 2);
  std::string name;
  TM_GetLayerName(c, 1, name);
  EXPECT_EQ(name, "Quay wall north ");  // 16 characters
  sTMLayerInfo layer;
  TM_GetLayerInfo(c, 1, layer);
  EXPECT_EQ(layer.colour, 4);
  ASSERT_EQ(objects, 3);
  sTMRecInfo info;
  TM_GetRecInfo(c, 1, info);
  EXPECT_EQ(info.type, TM_PLINE);
  // The entities name their layer in full, while the project keeps 16 characters. They must still
  // land on layer 1 and not on a second or default one.
  EXPECT_EQ(info.layer, 1);
  double x = 0, y = 0, z = 0;
  // Vertices count from one, so 2 is the end of the line, (3, 4).
  TM_PlineGetCp(c, 1, 2, &x, &y, &z);
  EXPECT_EQ(x, 3.0);
  EXPECT_EQ(y, 4.0);
  int point = 0;
  // The 2 is the number of the record; coordinates are asked for by point number, hence the
  // conversion first.
  ASSERT_EQ(TM_PtRec2PtNum(c, 2, &point), TM_OK);
  TM_GetPtXyz(c, point, &x, &y, &z);
  EXPECT_EQ(z, 7.0);
  sTMText text;
  ASSERT_EQ(TM_GetTextRec(c, 3, text), TM_OK);
  EXPECT_EQ(text.text, "Berth 4");

  const std::string dwg = folder.File("plan.dwg");
  WriteText(dwg, "AC1018");
  EXPECT_EQ(TM_DwgIn(c, 0, 0, dwg), TM_ERR_UNSUPPORTED);
  EXPECT_NE(TM_GetLastError(c).find(dwg + ": DWG drawings are not supported"), std::string::npos);
  int extra = 0;
  // No plan.dgn was written, so the answer must come from the format being unsupported and not
  // from a missing file.
  EXPECT_EQ(TM_DgnIn(c, 0, 1, 0, 1, 0, folder.File("plan.dgn"), "seed.dgn", &extra), TM_ERR_UNSUPPORTED);
  EXPECT_NE(TM_GetLastError(c).find("plan.dgn: DGN design files are not supported"), std::string::npos);
}

TEST_F(ToolpakTest, SelectsByLayerAndTypeMask) {
  ASSERT_EQ(TM_NewProject(c, folder.File("s.pro"), nullptr), TM_OK);
  int layer = 0, rec = 0;
  TM_NewLayer(c, 1, 1, 0, 1, 0, 0, "L", &layer);
  TM_NewPtRec(c, 0, 0, 0, layer, 0, 0, &rec);
  TM_NewPtRec(c, 1, 0, 0, layer, 0, 0, &rec);
  TM_NewPtRec(c, 9, 9, 0, 0, 0, 0, &rec);  // another layer
  // These are the numbers of the first two points. The set is a record of its own and counts once
  // in a selection, beside its members.
  const int members[] = {1, 2};
  TM_NewSetRec(c, layer, 0, 2, members, &rec);
  const double x[] = {0, 1}, y[] = {0, 1}, z[] = {0, 0};
  TM_NewPlineRec(c, layer, 0, 2, x, y, z, &rec);
  TM_NewTextRec(c, layer, 0, sTMText{}, &rec);
  struct Mask {
    int mask, count;
  };
  // A record of type t answers to bit 1 << t: points are type 1, so 2 finds both, and sets are
  // type 5, so 32 finds one. 1983 includes the bits 2, 8, 16 and 32, which gives 2 + 1 + 1 + 1 =
  // 5. The point on layer 0 must stay out each time.
  for (const Mask& m : {Mask{2, 2}, Mask{32, 1}, Mask{8, 1}, Mask{16, 1}, Mask{1983, 5}, Mask{0, 0}}) {
    int count = -1;
    // Each call has to replace the selection before it: the last mask, 0, follows one that
    // selected five records and must leave none.
    TM_SelectByLayer(c, "L", m.mask, 0, 3, 0);
    TM_SelectFlagCount(c, &count);
    EXPECT_EQ(count, m.count) << m.mask;
  }
}

// A terrain model of random points answers as CGAL's own location on the same triangulation;
// points without height stay out, long sides and wide angles are dropped.
TEST_F(ToolpakTest, TerrainModelAnswersAsCgalOnTheSameTriangulation) {
  ASSERT_EQ(TM_NewProject(c, folder.File("dtm.pro"), nullptr), TM_OK);
  int layer = 0;
  TM_NewLayer(c, 1, 1, 0, 1, 0, 0, "GEOIDPOINTS", &layer);
  // The fixed seed gives the same points on each run, so a failure can be repeated.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> at(0.0, 100.0);
  for (int i = 0; i < 300; ++i) {
    const double px = at(random), py = at(random);
    // All heights lie on one plane, so interpolating in any triangle must give the plane's own
    // height, whatever the triangulation: at (10, 20) it is 1 + 4 + 3 = 8.
    TM_NewPtRec(c, px, py, 0.1 * px + 0.2 * py + 3.0, layer, 0, 0, nullptr);
  }
  int noHeight = 0;
  TM_NewPtRec(c, 50.5, 50.5, TM_NO_ELEVATION, layer, 0, 0, &noHeight);
  // An angle of pi and a side of 1e9 exclude no triangle here, so the model fills the whole hull
  // and can be compared with CGAL face by face.
  double link[4] = {M_PI, 1e9, 0, 0};
  TM_SetLinkSettings(c, link);
  int handle = -1;
  ASSERT_EQ(TM_DtmLink(c, layer, &handle), TM_OK);
  int linked = 0;
  TM_CheckDtm(c, layer, &linked);
  EXPECT_EQ(linked, 1);
  sDtmModel* model = TM_DtmModel(c, handle);
  ASSERT_NE(model, nullptr);
  // 300 and not 301: the point without height has not become a vertex.
  EXPECT_EQ(model->triangulation.number_of_vertices(), 300u);
  int inside = 0;
  for (int i = 0; i < 2000; ++i) {
    const double px = at(random), py = at(random);
    double z = 0;
    int corners[3] = {};
    const int result = TM_GetDtmElevation(c, handle, px, py, &z, corners);
    // CGAL searches by itself here, without the model's grid, which makes it an independent check
    // of the face the engine found.
    const auto face = model->triangulation.locate(DtmTriangulation::Point(px, py));
    if (model->triangulation.is_infinite(face)) {
      EXPECT_NE(result, TM_OK);
      EXPECT_EQ(z, TM_NO_ELEVATION);
      continue;
    }
    ++inside;
    ASSERT_EQ(result, TM_OK);
    // The tolerance absorbs rounding against the plane. The comparison below is exact, as the same
    // face and formula must give the same bits.
    EXPECT_NEAR(z, 0.1 * px + 0.2 * py + 3.0, 1e-9);
    EXPECT_EQ(z, DtmPlaneHeight(face, px, py));
  }
  // Guards against an empty success: if nearly all samples fell outside, the loop would have
  // checked almost nothing.
  EXPECT_GT(inside, 1500);
  double z = 0;
  int corners[3] = {};
  EXPECT_NE(TM_GetDtmElevation(c, handle, -10, -10, &z, corners), TM_OK);

  // A link distance of 5 drops every triangle of random points 100 units wide but a few.
  link[1] = 5.0;
  TM_SetLinkSettings(c, link);
  ASSERT_EQ(TM_DtmLink(c, layer, &handle), TM_OK);
  int answered = 0;
  // Adds 1 for each answer. The compiler may evaluate the two random arguments in either order,
  // which does not matter as x and y share one range. With 300 points on 10,000 square units,
  // neighbours lie about 6 apart, so few triangles have all sides within 5.
  for (int i = 0; i < 500; ++i) answered += TM_GetDtmElevation(c, handle, at(random), at(random), &z, corners) == TM_OK;
  EXPECT_LT(answered, 50);
}

}  // namespace
}  // namespace Vyk::Toolpak
