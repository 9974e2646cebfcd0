// The logic of the small document dialogs: the new-survey choice, the cell-size range, the file
// properties of a model, and the surrounding-polygon values.

#include <gtest/gtest.h>

#include <clocale>

#include "DocumentDialogModels.h"
#include "TempFolder.h"
#include "ZLD.h"

using namespace Vyk;

namespace {

// The name matters only for the custom choice. Otherwise its field is disabled and even an empty
// name is accepted, since the user could not correct it there.
TEST(NewSurveyModel, CustomWithoutANameStaysOpen) {
  struct sCase {
    const char* name;
    bool custom;
    const char* quality;
    bool nameEnabled;
    bool accepted;
  };
  for (const sCase& c : {sCase{"tpe keeps default name", false, "Quality", false, true},
                         sCase{"tpe with empty name", false, "", false, true},
                         sCase{"custom named", true, "Backscatter", true, true},
                         sCase{"custom empty", true, "", true, false}}) {
    SCOPED_TRACE(c.name);
    CNewSurveyModel model;
    model.customQuality = c.custom;
    model.qualityName = c.quality;
    EXPECT_EQ(model.IsNameEnabled(), c.nameEnabled);
    EXPECT_EQ(model.CanAccept(), c.accepted);
  }
  EXPECT_EQ(CNewSurveyModel().qualityName, "Quality");
}

// Both ends of the range are allowed. Blanks around the number are accepted and so is an exponent,
// but the whole text must be a number, so "12x" is refused and not read as 12. "nan" parses in
// many number readers and must be refused as well.
TEST(RebuildModel, CellSizeOutsideTheRangeIsRefusedWithTheMessage) {
  struct sCase {
    const char* text;
    bool taken;
    double value;
  };
  for (const sCase& c : {sCase{"10", true, 10.0}, sCase{"0", false, 0}, sCase{"100001", false, 0},
                         sCase{"0.000001", true, 0.000001}, sCase{"100000", true, 100000.0}, sCase{"-5", false, 0},
                         sCase{"0.5", true, 0.5}, sCase{" 2.5 ", true, 2.5}, sCase{"", false, 0},
                         sCase{"abc", false, 0}, sCase{"12x", false, 0}, sCase{"nan", false, 0},
                         sCase{"1e3", true, 1000.0}}) {
    SCOPED_TRACE(c.text);
    CRebuildModel model;
    // A value that none of the cases enters, so a refused text can be seen to leave the old cell
    // size in place.
    model.cellSize = 7.0;
    // No message means accepted; the text of the message is the sole sign of a refusal.
    const std::optional<std::string> message = model.Accept(c.text);
    EXPECT_EQ(!message.has_value(), c.taken);
    if (c.taken) {
      EXPECT_DOUBLE_EQ(model.cellSize, c.value);
    } else {
      EXPECT_EQ(*message, "Please enter a number between 0.000001 and 100000.");
      EXPECT_EQ(model.cellSize, 7.0);
    }
  }
  EXPECT_EQ(CRebuildModel::FormatCellSize(10.0), "10");
  EXPECT_EQ(CRebuildModel::FormatCellSize(0.25), "0.25");
}

TEST(NumberText, NeverFollowsTheProcessLocale) {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // Copied at once, because the string returned by setlocale may be overwritten by the next call.
  const std::string saved = previous ? previous : "C";
  // The first name that works switches the process to a decimal comma. When both fail the locale
  // is unchanged, so skipping here leaves nothing to restore.
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "nl_NL.UTF-8")) {
    GTEST_SKIP() << "no locale with a decimal comma installed";
  }
  EXPECT_EQ(FormatNumberText("%.2f", 1.5), "1.50");
  EXPECT_EQ(ParseNumberText("1.5"), 1.5);
  // The comma must be refused even though the active locale uses it. Stopping at the comma and
  // returning 1 would be a silent misreading.
  EXPECT_FALSE(ParseNumberText("1,5").has_value());
  // The locale belongs to the whole process, so later tests would inherit the comma. The checks
  // above use EXPECT, which carries on after a failure, so this line is still reached.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

// Collects the direct children only; deeper levels are checked by calling it again on a child.
std::vector<std::string> Texts(const sPropertyNode& node) {
  std::vector<std::string> texts;
  for (const sPropertyNode& child : node.children) texts.push_back(child.text);
  return texts;
}

// The tree has three roots in a fixed order, and they are there even when they have nothing below
// them. An empty model shows "(not set)" for its extents and depths, so that zeros are not
// mistaken for measured values.
TEST(FileProperties, EmptyModelShowsExtentsNotSet) {
  Vyk::Test::CTempFolder folder("fileprops");
  const std::string path = folder.File("empty.zld");
  CZLD model;
  ASSERT_TRUE(model.Create(path));
  const auto roots = BuildFilePropertiesTree(model, path, {});
  // Stops the test before the roots are indexed; the same is done for the lines below the first
  // root.
  ASSERT_EQ(roots.size(), 3u);
  EXPECT_EQ(roots[0].text, "ZLD File information");
  EXPECT_EQ(roots[1].text, "Imported KVDs");
  EXPECT_EQ(roots[2].text, "External references");
  const auto info = Texts(roots[0]);
  ASSERT_EQ(info.size(), 6u);
  EXPECT_EQ(info[0], "File: " + path);
  EXPECT_EQ(info[1], FormatNumberText("File size: %.2f MB", model.GetFileLength() / 1024.0 / 1024.0));
  // Compared with the model's own count, so the test does not assume how many sections a new file
  // has.
  EXPECT_EQ(info[2], "Number of sections in file: " + std::to_string(model.GetSectionCount()));
  EXPECT_EQ(info[3], "Number of data points in file: 0");
  EXPECT_EQ(info[4], "Transducer positions present: No");
  EXPECT_EQ(info[5], "Extents");
  EXPECT_EQ(Texts(roots[0].children[5]),
            (std::vector<std::string>{"Extents: (not set)", "Deepest point: (not set) m",
                                      "Shallowest point: (not set) m", "Mean depth: (not set) m"}));
  EXPECT_TRUE(roots[1].children.empty());
  EXPECT_TRUE(roots[2].children.empty());
  EXPECT_EQ(FilePropertiesHeading(path), "File: " + path);
}

// Builds a small model whose parts refer to each other by index, then checks each level of the
// tree. The ASSERTs on the returned indices matter, since the later calls use those numbers to
// attach systems, transducers and pings.
TEST(FileProperties, ModelWithSoundingsLineFilesAndReferences) {
  Vyk::Test::CTempFolder folder("fileprops");
  const std::string path = folder.File("survey.zld");
  CZLD model;
  ASSERT_TRUE(model.Create(path));
  // Depths are negative, so the deepest point is the smallest value: -10, with -4 the shallowest
  // and their mean -7. In the text the numbers are padded to eight places, which explains the
  // uneven blanks.
  ASSERT_TRUE(model.AddSounding(100.0, 200.0, -10.0, 0));
  ASSERT_TRUE(model.AddSounding(110.0, 230.0, -4.0, 0));
  ASSERT_EQ(model.AddLineFile("L1.kvd", "orig.kvd", "Harbour", "Anna", "Zeehond"), 0);
  ASSERT_EQ(model.AddLineFile("L2.kvd", "o2", "p2", "u2", "v2"), 1);
  // Added in crossed order: system 0 belongs to line file 1, and system 1 to line file 0. The tree
  // must sort them by file and still show the model-wide index, so the first file lists "System
  // 1".
  ASSERT_EQ(model.AddSystem(1, 7, 0x12, 0.5, "EM3002"), 0);
  ASSERT_EQ(model.AddSystem(0, 3, 2, 0.25, "Single"), 1);
  ASSERT_EQ(model.AddTransducer(1, 42, 1, 0.1, -0.2, 0.3), 0);
  // Three pings for system 1, followed by one for system 0. The transducer's "Pings: 3" proves
  // that the count is taken per system.
  for (int i = 0; i < 3; ++i) ASSERT_GE(model.AddPing(1, 0, 0, 0, i, 0, 0, 0), 0);
  ASSERT_GE(model.AddPing(0, 0, 0, 0, 9, 0, 0, 0), 0);  // another system's ping
  ASSERT_GE(model.AddTransducerPosition(1, 2, 3.0f), 0);

  const auto roots = BuildFilePropertiesTree(model, path, {"/data/chart.bnx", "/data/lines.pro"});
  const auto info = Texts(roots[0]);
  EXPECT_EQ(info[3], "Number of data points in file: 2");
  EXPECT_EQ(info[4], "Transducer positions present: Yes");
  double minX, minY, maxX, maxY;
  model.GetExtents(minX, minY, maxX, maxY);
  EXPECT_EQ(Texts(roots[0].children[5]),
            (std::vector<std::string>{FormatNumberText("Extents: (%f, %f) - (%f, %f)", minX, minY, maxX, maxY),
                                      "Deepest point:  -10.000 m", "Shallowest point:   -4.000 m",
                                      "Mean depth:   -7.000 m"}));

  ASSERT_EQ(roots[1].children.size(), 2u);
  const sPropertyNode& first = roots[1].children[0];
  EXPECT_EQ(first.text, "File: L1.kvd");
  // Four lines about the file plus one for its single system; each further system would add a
  // child.
  ASSERT_EQ(first.children.size(), 5u);
  EXPECT_EQ(Texts(first), (std::vector<std::string>{"Original file name: orig.kvd", "Project name: Harbour",
                                                     "User name: Anna", "Vessel name: Zeehond", "System 1: Single"}));
  EXPECT_EQ(Texts(first.children[4]), (std::vector<std::string>{"System ID: 3", "System name: Single",
                                                                 "System type: 0x00000002",
                                                                 "Pipe diameter: 0.250000", "Transducer: 0"}));
  EXPECT_EQ(Texts(first.children[4].children[4]),
            (std::vector<std::string>{"Transducer ID: 42", "Calibration: Roll 0.100000, Pitch -0.200000, Heading 0.300000",
                                      "Pings: 3"}));
  const sPropertyNode& second = roots[1].children[1];
  ASSERT_EQ(second.children.size(), 5u);
  EXPECT_EQ(second.children[4].text, "System 0: EM3002");
  EXPECT_EQ(Texts(second.children[4])[2], "System type: 0x00000012");
  // The transducer would be the fifth child, so a system without one ends after its four values.
  EXPECT_EQ(second.children[4].children.size(), 4u);  // no transducer

  EXPECT_EQ(Texts(roots[2]),
            (std::vector<std::string>{"File reference: /data/chart.bnx", "File reference: /data/lines.pro"}));
}

// A value is checked only when it is used: the tolerance when optimising, the link distance when
// it is not automatic. The smallest allowed value is 0.2 itself. A refusal changes nothing, so
// with a link of 0.1 the valid tolerance of 1 is not taken either and stays 5.
TEST(HullModel, UsedValuesBelowTheSmallestKeepTheDialogOpen) {
  struct sCase {
    const char* name;
    bool optimise;
    const char* tolerance;
    bool automatic;
    const char* link;
    bool accepted;
    double toleranceOut, linkOut;
  };
  for (const sCase& c : {sCase{"both used", true, "1.5", false, "12.25", true, 1.5, 12.25},
                         sCase{"tolerance too small", true, "0.19", false, "3", false, 5.0, 8.0},
                         sCase{"link too small", true, "1", false, "0.1", false, 5.0, 8.0},
                         sCase{"smallest taken", true, "0.2", false, "0.2", true, 0.2, 0.2},
                         sCase{"unused values ignored", false, "junk", true, "0", true, 5.0, 8.0},
                         sCase{"not a number", true, "abc", true, "", false, 5.0, 8.0}}) {
    SCOPED_TRACE(c.name);
    // Starts with values that no case enters, so it shows which ones were replaced. In the case
    // with unused values the two flags are stored, while "junk" and "0" leave 5 and 8 alone.
    CHullModel model(sHullChoice{true, 5.0, true, 8.0});
    EXPECT_EQ(model.Accept(c.optimise, c.tolerance, c.automatic, c.link), c.accepted);
    EXPECT_DOUBLE_EQ(model.choice.tolerance, c.toleranceOut);
    EXPECT_DOUBLE_EQ(model.choice.maxLinkDistance, c.linkOut);
    if (c.accepted) {
      EXPECT_EQ(model.choice.optimise, c.optimise);
      EXPECT_EQ(model.choice.automaticLinkDistance, c.automatic);
    }
  }
  EXPECT_EQ(CHullModel::FormatTolerance(5.0), "5.00");
  EXPECT_EQ(CHullModel::FormatLinkDistance(12.5), "12.5000");
  CHullModel model;
  // The two fields react in opposite ways to their check boxes: ticking enables the tolerance but
  // disables the link distance, which is then found automatically.
  EXPECT_TRUE(model.IsToleranceEnabled(true));
  EXPECT_FALSE(model.IsToleranceEnabled(false));
  EXPECT_TRUE(model.IsLinkDistanceEnabled(false));
  EXPECT_FALSE(model.IsLinkDistanceEnabled(true));
}

}  // namespace
