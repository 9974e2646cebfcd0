// Profil2000 cross sections into a Terramodel project: the file's columns and numbers, single
// points, profile and fairway lines with their texts and chainage, skipped records, the settings,
// and the level model's outline and lines worked out by hand.
#include "Profil2000.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ScopedRegistryFolder.h"
#include "ScopedEnvironment.h"
#include "TMProjectFile.h"
#include "TempFolder.h"
#include "UserInterface.h"
#include "VYKRegistry.h"

namespace {

namespace fs = std::filesystem;

// Feeds semicolon-separated records one line at a time to a CProfil2000 reader and checks what it
// leaves in a fresh project. The header comes first, because later records are read by its column
// names; the last column then decides whether a record is a single point (1), starts a line (2),
// continues it (3) or ends it (4). Reader and test share the project, so results are fetched from
// it through the record numbers in WrittenLines. Given a true second argument, the reader also
// collects cross sections, and Finish turns them into the outline and lengthwise lines.
const char* kHeader = "Datum;Name;StromKm;Rechtsw;Hochw;Tiefe;Abschnitt;RNW;Station;Code;Typ";

class Profil2000Test : public ::testing::Test {
 protected:
  // The definition file and VYK_DATA_DIR have to be in place before the project is constructed,
  // since the project looks for its attribute definitions while opening.
  void SetUp() override {
    fs::create_directory(data.File(""));
    fs::copy_file(MELVO_TOOLPAK_ADF, data.File("LineDatabaseManager.adf"));
    environment.Set("VYK_DATA_DIR", data.Path().c_str());
    project = std::make_unique<CTMProjectFile>(folder.File("river.pro").c_str(), true, false, true);
    ASSERT_EQ(project->LastResult(), 0) << project->LastError();
  }

  // The points of a set, (x, y, z) each.
  std::vector<std::array<double, 3>> SetPoints(int set) {
    std::vector<std::array<double, 3>> out;
    const int count = project->GetSetPointCount(set);
    // Members of a set are numbered from 1, so the loop includes count itself.
    for (int i = 1; i <= count; ++i) {
      TMPointValue v;
      // EXPECT rather than ASSERT: a fatal assertion returns without a value and does not compile
      // in a function that returns one.
      EXPECT_TRUE(project->GetSetPoint(set, v, i));
      out.push_back({v.x, v.y, v.z});
    }
    return out;
  }
  TMRecordInfo Info(int record) {
    TMRecordInfo info;
    EXPECT_TRUE(project->GetRecordInfo(record, info));
    return info;
  }

  Vyk::Test::CTempFolder folder{"profil2000"};
  Vyk::Test::CTempFolder data{"profil2000-data"};
  Vyk::Test::CScopedEnvironment environment;
  Vyk::Registry::CScopedRegistryFolder registry;
  Vyk::Ui::CRecordingUserInterface ui;
  Vyk::Ui::CScopedUserInterface scoped{ui};
  // Declared last and therefore destroyed first, while the folders, the environment and the
  // recording interface it may still need exist.
  std::unique_ptr<CTMProjectFile> project;
};

using PointList = std::vector<std::array<double, 3>>;

TEST_F(Profil2000Test, SettingsDefaultToTheFamilysLayersAndAreWrittenBack) {
  {
    CProfil2000 reader(*project, false);
    EXPECT_TRUE(reader.IsUsable());
    EXPECT_GE(project->FindLayer("EINZELPUNKTE"), 0);
    EXPECT_GE(project->FindLayer("PROFILLINIEN"), 0);
    EXPECT_GE(project->FindLayer("FAHRRINNEN"), 0);
  }
  Vyk::CVYKRegistry stored("Settings", "Profil2000", Vyk::kProductMelvo, Vyk::kAreaNone);
  std::string text;
  int32_t value = 0;
  ASSERT_TRUE(stored.ReadString("LayerPoints", text));
  EXPECT_EQ(text, "EINZELPUNKTE");
  ASSERT_TRUE(stored.ReadString("LayerLines", text));
  EXPECT_EQ(text, "PROFILLINIEN");
  ASSERT_TRUE(stored.ReadString("LayerRoutes", text));
  EXPECT_EQ(text, "FAHRRINNEN");
  const std::vector<std::pair<const char*, int32_t>> numbers = {
      {"LinkAcross", 10}, {"LinkAlong", 10}, {"LinkDist", 1000}, {"LinkAngle", 160}};
  for (const auto& [name, expected] : numbers) {
    ASSERT_TRUE(stored.ReadLong(name, value)) << name;
    EXPECT_EQ(value, expected) << name;
  }
  // A changed setting is used.
  ASSERT_TRUE(stored.WriteString("LayerPoints", "PEILPUNKTE"));
  // The setting is changed before this second reader is built, and the layer it names exists as
  // soon as the constructor has returned.
  CProfil2000 again(*project, false);
  EXPECT_EQ(again.PointsLayer(), "PEILPUNKTE");
  EXPECT_GE(project->FindLayer("PEILPUNKTE"), 0);
}

TEST_F(Profil2000Test, RecordsBecomePointsProfileAndFairwayLines) {
  CProfil2000 reader(*project, false);
  reader.ReadLine("a;Rechtsw;Hochw;d");  // four fields: ignored, even a header
  EXPECT_EQ(reader.HeaderLines(), 0);
  // The line end is passed in with the header here and left off elsewhere; both forms have to be
  // accepted.
  reader.ReadLine(std::string(kHeader) + "\r\n");
  EXPECT_EQ(reader.HeaderLines(), 1);
  // Single points: decimal commas; an easting of 0 makes none.
  reader.ReadLine("2024-05-01;Pegel;12,5;3500100,25;5800200,5;-1,5;A;0;0;0;1");
  reader.ReadLine("2024-05-01;Null;12,5;0;5800200;-2;A;0;0;0;1");
  EXPECT_EQ(reader.SinglePoints(), 1);
  const int pointsLayer = project->FindLayer("EINZELPUNKTE");
  EXPECT_EQ(project->CountOnLayer("EINZELPUNKTE", 0), 1);
  ASSERT_GE(pointsLayer, 0);

  // A profile line of two points, with its texts.
  reader.ReadLine("2024-05-01;P 12.5;12,5;100;200;-3,25;Abschnitt 7;1,5;10;4;2");
  reader.ReadLine("2024-05-01;P 12.5;12,5;150;200;-4;Abschnitt 7;1,75;20;5;4");
  ASSERT_EQ(reader.WrittenLines().size(), 1u);
  const int profile = reader.WrittenLines()[0];
  EXPECT_EQ(SetPoints(profile), (PointList{{100, 200, -3.25}, {150, 200, -4}}));
  const TMRecordInfo info = Info(profile);
  EXPECT_EQ(info.name, "P 12.5");
  EXPECT_EQ(info.layer, project->FindLayer("PROFILLINIEN"));
  EXPECT_EQ(info.comment,
            "Name:      P 12.5\r\nAbschnitt: Abschnitt 7\r\nRWN: 1.500 - 1.750\r\nTiefe:  -3.25\r\n"
            "Station: 10.00\r\nCode: 4 - 5\r\n");

  // A fairway line of three points: chainage from station to station.
  reader.ReadLine("d;F1;0;0;0;-5;S;0;1000;0;2");
  reader.ReadLine("d;F1;0;300;400;-5;S;0;1500;0;3");
  reader.ReadLine("d;F1;0;300;1400;-5;S;0;1600;0;4");
  ASSERT_EQ(reader.WrittenLines().size(), 2u);
  const int fairway = reader.WrittenLines()[1];
  EXPECT_EQ(Info(fairway).layer, project->FindLayer("FAHRRINNEN"));
  std::vector<double> kp;
  for (int i = 1; i <= 3; ++i) {
    TMPointValue v;
    ASSERT_TRUE(project->GetSetPoint(fairway, v, i));
    kp.push_back(v.attributes.kp);
  }
  EXPECT_NEAR(kp[0], 1000.0, 1e-9);
  // The legs are 500 and 1000 long, so spreading 1000 to 1600 by length would put the middle point
  // at 1000 + 600 * 500 / 1500 = 1200. Expecting 1500 shows that each point keeps its own station.
  EXPECT_NEAR(kp[1], 1500.0, 1e-9);
  EXPECT_NEAR(kp[2], 1600.0, 1e-9);

  // A further point after the line's end, and a record shorter than the header: both skipped
  // with a note; the next start works again.
  reader.ReadLine("d;F1;0;900;900;-5;S;0;1700;0;3");
  reader.ReadLine("d;F1;0;900;900;-5;S;0;1700;0;4");
  // Seven fields are too many to be passed over silently like the four-field line, but they end at
  // Abschnitt, so RNW is the first column found missing.
  reader.ReadLine("d;X;0;1;2;3;S");
  EXPECT_EQ(reader.WrittenLines().size(), 2u);
  // One note for each of the two stray records and one for the short one.
  ASSERT_EQ(reader.Notes().size(), 3u);
  // The number counts every line handed to the reader, including the ignored first one and the
  // header: nine came before this record.
  EXPECT_NE(reader.Notes()[0].find("line 10: a record of type 3 without a profile start"), std::string::npos)
      << reader.Notes()[0];
  EXPECT_NE(reader.Notes()[2].find("line 12: the record has no column \"RNW\""), std::string::npos)
      << reader.Notes()[2];
  reader.ReadLine("d;F2;0;10;10;-1;S;0;0;0;2");
  reader.ReadLine("d;F2;0;20;10;-1;S;0;0;0;4");
  EXPECT_EQ(reader.WrittenLines().size(), 3u);
}

TEST_F(Profil2000Test, TwoProfilesMakeTheLevelModelsOutlineAndLines) {
  const int before = project->GetObjectCount();
  {
    CProfil2000 reader(*project, true);
    // The name without folder and extension heads the names of the model's lines; the full path
    // becomes the outline's hyperlink.
    reader.SetModelFileName("/models/Rhein km 12.prf");
    reader.ReadLine(kHeader);
    reader.ReadLine("d;A;0;0;0;-1;S;0;0;0;2");
    reader.ReadLine("d;A;0;100;0;-2;S;0;0;0;4");
    reader.ReadLine("d;B;0;0;100;-3;S;0;0;0;2");
    reader.ReadLine("d;B;0;100;100;-4;S;0;0;0;4");
    ASSERT_EQ(reader.Sections().size(), 2u);
    const auto& s = reader.Sections();
    // Each profile is lengthened by 10 at both ends, the LinkAcross default, so 0 to 100 becomes
    // -10 to 110.
    EXPECT_DOUBLE_EQ(s[0].leftX, -10);
    EXPECT_NEAR(s[0].leftY, 0, 1e-12);
    EXPECT_DOUBLE_EQ(s[0].rightX, 110);
    EXPECT_DOUBLE_EQ(s[1].leftX, -10);
    EXPECT_NEAR(s[1].leftY, 100, 1e-12);
    // The profile lines go to GEOIDPOINTS.
    EXPECT_EQ(Info(reader.WrittenLines()[0]).layer, project->FindLayer("GEOIDPOINTS"));
    reader.Finish();
    // Two profiles, then the outline, then the left, centre and right lines; the indexes below
    // rely on this order.
    ASSERT_EQ(reader.WrittenLines().size(), 6u);
    auto near = [](const PointList& got, const PointList& want) {
      // Stops the lambda before a shorter list is indexed past its end. It leaves only the lambda,
      // so the test itself goes on.
      ASSERT_EQ(got.size(), want.size());
      for (std::size_t i = 0; i < got.size(); ++i)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[i][k], want[i][k], 1e-9) << i << "," << k;
    };
    const int area = reader.WrittenLines()[2];
    // The ring runs up the left ends, back down the right ends and repeats its first point. It
    // reaches 10 beyond the first and last profile, to y = -10 and 110, and the added points take
    // the height of the nearest profile end instead of continuing the slope.
    near(SetPoints(area), PointList{{-10, -10, -1}, {-10, 0, -1}, {-10, 100, -3}, {-10, 110, -3}, {110, 110, -4},
                              {110, 100, -4}, {110, 0, -2}, {110, -10, -2}, {-10, -10, -1}});
    const TMRecordInfo areaInfo = Info(area);
    EXPECT_EQ(areaInfo.name, "Rhein km 12 - area");
    EXPECT_EQ(areaInfo.layer, project->FindLayer("GEOIDPOINTS"));
    EXPECT_EQ(areaInfo.colour, 11);
    EXPECT_EQ(areaInfo.hyperlink, "/models/Rhein km 12.prf");
    EXPECT_EQ(areaInfo.comment, "Name: Rhein km 12 - area\r\nGeoid Model Area");
    EXPECT_TRUE(project->HasDtm(project->FindLayer("GEOIDPOINTS")));
    EXPECT_TRUE(reader.Notes().empty()) << reader.Notes().front();
    near(SetPoints(reader.WrittenLines()[3]), PointList{{0, 0, -1}, {0, 100, -3}});
    // The centre line joins the profiles' midpoints: (0, 0, -1) and (100, 0, -2) give (50, 0,
    // -1.5).
    near(SetPoints(reader.WrittenLines()[4]), PointList{{50, 0, -1.5}, {50, 100, -3.5}});
    near(SetPoints(reader.WrittenLines()[5]), PointList{{100, 0, -2}, {100, 100, -4}});
    const TMRecordInfo centre = Info(reader.WrittenLines()[4]);
    EXPECT_EQ(centre.name, "Rhein km 12 - center");
    EXPECT_EQ(centre.layer, project->FindLayer("SURVEYLINES"));
    EXPECT_EQ(centre.colour, 9);
    EXPECT_EQ(centre.comment, "Name: Rhein km 12 - center\r\nGeoid Model Center Line");
  }
  // One profile: no model line; GEOIDPOINTS is emptied for the new model.
  CProfil2000 one(*project, true);
  EXPECT_EQ(project->CountOnLayer("GEOIDPOINTS", 7), 0);
  one.ReadLine(kHeader);
  one.ReadLine("d;A;0;0;0;-1;S;0;0;0;2");
  one.ReadLine("d;A;0;100;0;-2;S;0;0;0;4");
  one.Finish();
  EXPECT_EQ(one.WrittenLines().size(), 1u);
  EXPECT_GT(project->GetObjectCount(), before);
}

TEST_F(Profil2000Test, TextThatIsNotUtf8IsWindows1252) {
  CProfil2000 reader(*project, false);
  reader.ReadLine(kHeader);
  // The literal is split because a hex escape takes in every hex digit that follows, and the c of
  // "cke" is one. Byte 0xfc is u umlaut in Windows-1252 and 0xc3 0xbc in UTF-8.
  reader.ReadLine("d;Br\xfc" "cke;0;10;20;-1;S;0;0;0;1");
  ASSERT_EQ(project->CountOnLayer("EINZELPUNKTE", 0), 1);
  // The point record is the newest record.
  EXPECT_EQ(Info(project->GetObjectCount()).name, "Br\xc3\xbc" "cke");
}

TEST_F(Profil2000Test, DamagedLinesNeverCrash) {
  CProfil2000 reader(*project, true);
  reader.SetModelFileName("damaged.prf");
  const std::vector<std::string> good = {kHeader, "d;A;0;0;0;-1;S;0;0;0;2", "d;A;0;100;0;-2;S;0;0;0;4",
                                         "d;B;0;5;7;-3;S;0;9;1;1", "d;C;0;1;1;-1;S;0;0;0;3"};
  // A fixed seed repeats the same damage on every run, so a failure can be reproduced.
  unsigned seed = 7;
  for (int round = 0; round < 3000; ++round) {
    std::string line = good[static_cast<std::size_t>(round) % good.size()];
    for (int k = 0; k < 3; ++k) {
      seed = seed * 1103515245u + 12345u;
      // The shift discards the low bits, which repeat after few steps in this kind of generator.
      // The + 1 allows insertion after the last character as well.
      const std::size_t at = (seed >> 8) % (line.size() + 1);
      static const char kBytes[] = ";,.-+e9\xff\x00Typ ";
      seed = seed * 1103515245u + 12345u;
      // sizeof less the closing zero is used as the length because the table holds a zero byte in
      // the middle, where strlen would stop.
      line.insert(at, 1, kBytes[(seed >> 8) % (sizeof kBytes - 1)]);
    }
    reader.ReadLine(line);
  }
  reader.Finish();
  SUCCEED() << reader.Notes().size() << " notes";
}

}  // namespace
