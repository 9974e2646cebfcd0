// The decimation filter in a cleaning pass: parameters, the run over the area reader's model
// with the document's count grid, the report beside the survey, and an honest Finish.

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <random>

#include "FilterDecimation.h"
#include "FilterFactory.h"
#include "LittleEndian.h"
#include "MelvoOptions.h"
#include "MelvoPointBuffer.h"
#include "MelvoData.h"
#include "ScopedRegistryFolder.h"
#include "SmartReader.h"
#include "TempFolder.h"
#include "TinDecimation.h"
#include "VYKGrid.h"
#include "VYKGridLevelWriter.h"
#include "ZLD.h"
#include "ZLDIterator.h"

using namespace Vyk;
using namespace Vyk::Melvo::Filters;

namespace {

struct FilterDecimationFixture : ::testing::Test {
  Vyk::Test::CTempFolder folder;
  Vyk::Registry::CScopedRegistryFolder registry;
  std::unique_ptr<CMelvoPointBuffer> buffer = std::make_unique<CMelvoPointBuffer>(16);
  CBasicFilterDocument document;
  CVYKGrid counts;

  VYK::ZLD2::CZLD& Model() { return buffer->Data().Model(); }

  void SetUp() override {
    auto options = std::make_unique<CMelvoOptions>();
    options->ViewMaxPointCount = 8000;  // rectangles of about 2000 soundings
    CMelvoOptions::ReplaceInstance(std::move(options));
    ASSERT_TRUE(Model().Create(folder.File("survey.zld")));
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> u(0.0, 100.0);
    for (int i = 0; i < 10000; ++i) {
      const double x = u(rng), y = u(rng);
      ASSERT_TRUE(Model().AddSounding(x, y, -10.0 - 0.1 * x + std::sin(y) * 0.3, i % 1000 == 0 ? 0x0200 : 0));
    }
    ASSERT_TRUE(Model().EndImport());
    document.surveyPath = Model().GetPath();
  }
  void TearDown() override { CMelvoOptions::ReplaceInstance(nullptr); }

  void MakeCountGrid() {
    ASSERT_TRUE(counts.Create(folder.File("survey.zlc"), 1.0, 0));
    ASSERT_TRUE(counts.AddLayer("COUNTDATA", {0, 1}));
    CVYKGridLevelWriter w(counts, 0);
    VYK::ZLD2::CZLDIterator it(Model());
    VYK::ZLD2::SZLDSounding s;
    for (bool more = it.First(s); more; more = it.Next(s)) ASSERT_TRUE(w.Add(s.x, s.y, {0.0, 0, 0}));
    ASSERT_TRUE(w.Finish());
    document.countGrid = &counts;
  }

  // One pass of the filter over the entire survey; Finish's answer.
  bool RunPass(CMelvoFilterBase& filter) {
    SmartReader reader(buffer.get());
    reader.SetDocument(&document);
    reader.SetAreaKind(kAreaEntireSurvey);
    reader.SetMode(filter.GetModeFlags());
    EXPECT_TRUE(reader.Prepare());
    filter.Attach(&reader);
    FilterPoint p;
    EXPECT_FALSE(filter.Next(p));
    EXPECT_FALSE(filter.Next(p));
    const bool finished = filter.Finish();
    reader.Commit();
    return finished;
  }

  int64_t Rejected() {
    int64_t n = 0;
    VYK::ZLD2::CZLDIterator it(Model());
    VYK::ZLD2::SZLDSounding s;
    for (bool more = it.First(s); more; more = it.Next(s)) {
      n += s.flags & 1;
      EXPECT_FALSE((s.flags & 0x0200) && (s.flags & 1));
    }
    return n;
  }
};

TEST_F(FilterDecimationFixture, DescriptorsAndParameters) {
  auto filter = CreateFilter(kFilterDecimation);
  ASSERT_TRUE(filter);
  EXPECT_EQ(filter->GetName(), "Tin Decimation");
  EXPECT_EQ(filter->GetModeFlags(), 0x1E0FFFu);
  ASSERT_EQ(filter->GetParameters().size(), 3u);
  EXPECT_EQ(filter->GetParameterText(3), "Maximum link distance (m)");
  const double v = 0.25;
  EXPECT_TRUE(filter->SetParameter(1, &v, 8, false));
  EXPECT_TRUE(filter->SetParameter(2, &v, 8, false));
  EXPECT_FALSE(filter->SetParameter(3, &v, 4, false));
  EXPECT_FALSE(filter->SetParameter(4, &v, 8, false));
  EXPECT_FALSE(filter->SetParameter(1, nullptr, 8, false));
  auto* decimation = dynamic_cast<FilterDecimation*>(filter.get());
  ASSERT_TRUE(decimation);
  EXPECT_EQ(decimation->GetSettings().verticalTolerance, 0.25);
  EXPECT_EQ(decimation->GetSettings().relativeTolerance, 0.25);
  EXPECT_EQ(decimation->GetSettings().maximumLinkDistance, 50.0);
}

TEST_F(FilterDecimationFixture, PassRejectsWritesTheReportAndASecondPassRejectsNothingMore) {
  MakeCountGrid();
  FilterDecimation filter;
  const double tolerance = 0.2;
  filter.SetParameter(1, &tolerance, 8, false);
  ASSERT_TRUE(RunPass(filter));
  const int64_t first = Rejected();
  EXPECT_GT(first, 3000);
  std::string trr = Model().GetPath();
  trr.replace(trr.size() - 3, 3, "trr");
  const auto text = Vyk::Test::ReadBytes(trr);
  EXPECT_EQ(std::string(text.begin(), text.begin() + 20), "Total Points: 10000\n");
  FilterDecimation again;
  again.SetParameter(1, &tolerance, 8, false);
  ASSERT_TRUE(RunPass(again));
  EXPECT_EQ(Rejected(), first);
}

// The document's count grid keeps each cell's count as its sum, at level 0 alone: the splitter
// counts it by its sums, and its rectangles hold every sounding of the model once without any
// widening (no temporary count grid is made).
TEST_F(FilterDecimationFixture, ACountGridKeepingCountsAsSumsPlacesTheRectanglesItself) {
  ASSERT_TRUE(counts.Create(folder.File("survey.zlc"), 1.0, 0));
  ASSERT_TRUE(counts.AddLayer("COUNTDATA", {0, 2}));
  ASSERT_TRUE(counts.SetOrigin(0.0, 0.0, false));
  {
    // Each cell's record: the valid flag and the count as a double sum (9 bytes).
    std::map<std::array<int32_t, 4>, double> cells;
    VYK::ZLD2::CZLDIterator it(Model());
    VYK::ZLD2::SZLDSounding s;
    for (bool more = it.First(s); more; more = it.Next(s)) {
      int32_t column = 0, row = 0;
      int cx = 0, cy = 0;
      ASSERT_TRUE(counts.GetPartitionIndex(0, s.x, s.y, column, row));
      counts.GetCellIndex(0, s.x, s.y, column, row, cx, cy);
      cells[{column, row, cx, cy}] += 1.0;
    }
    std::vector<uint8_t> record(9, 0);
    record[0] = 1;
    for (const auto& [at, sum] : cells) {
      Vyk::LE::Put<double>(record.data() + 1, sum);
      ASSERT_TRUE(counts.WriteRecord(0, 0, at[0], at[1], at[2], at[3], record.data()));
    }
  }
  std::vector<CRealRectPosUp> fromGrid, forPass;
  int64_t counted = 0;
  ASSERT_TRUE(CZLDDecimationHelper::Rectangles(counts, 2000, fromGrid, &counted));
  EXPECT_EQ(counted, 10000);
  ASSERT_TRUE(CZLDDecimationHelper::PassRectangles(Model(), &counts, 2000, false, forPass));
  ASSERT_EQ(forPass.size(), fromGrid.size());
  EXPECT_GE(forPass.size(), 4u);
  for (std::size_t i = 0; i < forPass.size(); ++i) EXPECT_TRUE(forPass[i] == fromGrid[i]) << i;
  VYK::ZLD2::CZLDIterator it(Model());
  VYK::ZLD2::SZLDSounding s;
  for (bool more = it.First(s); more; more = it.Next(s)) {
    int holders = 0;
    for (const CRealRectPosUp& r : forPass) holders += r.x1 <= s.x && s.x < r.x2 && r.y2 <= s.y && s.y < r.y1;
    ASSERT_EQ(holders, 1) << s.x << ", " << s.y;
  }
}

TEST_F(FilterDecimationFixture, CountGridWithoutCountFieldOrNoneFallsBackToTheModel) {
  // A count grid that counts nothing (its sums layer is empty: the grid is behind the model)
  // cannot place the rectangles, so they come from a temporary count grid of the model.
  ASSERT_TRUE(counts.Create(folder.File("survey.zlc"), 1.0, 0));
  ASSERT_TRUE(counts.AddLayer("COUNTDATA", {0, 2}));
  document.countGrid = &counts;
  FilterDecimation filter;
  ASSERT_TRUE(RunPass(filter));
  const int64_t first = Rejected();
  EXPECT_GT(first, 1000);
  FilterDecimation again;  // the same rectangles: nothing more
  ASSERT_TRUE(RunPass(again));
  EXPECT_EQ(Rejected(), first);
  document.countGrid = nullptr;
  FilterDecimation without;
  EXPECT_TRUE(RunPass(without));
}

struct StopNow : IProgress {
  bool Update(ProgressInfo) override { return false; }
};

TEST_F(FilterDecimationFixture, StopReportsFailure) {
  MakeCountGrid();
  FilterDecimation filter;
  StopNow stop;
  filter.SetProgress(&stop);
  EXPECT_FALSE(RunPass(filter));
  EXPECT_EQ(Rejected(), 0);
}

}  // namespace
