// The spot-sounding cache and spot file, class letters and labels.

#include <gtest/gtest.h>

#include <filesystem>

#include "LittleEndian.h"
#include "SpotSoundingCache.h"
#include "TempFolder.h"
#include "UserInterface.h"
#include "ZLD.h"

namespace {

struct Fixture {
  Vyk::Test::CTempFolder folder;
  VYK::ZLD2::CZLD model;
  Vyk::Ui::CRecordingUserInterface ui;
  Vyk::Ui::CScopedUserInterface scoped{ui};
  Fixture() {
    CSpotSoundingCache::ResetInstance();
    EXPECT_TRUE(model.Create(folder.File("s.zld")));
    CSpotSoundingCache::Instance().SetModel(&model);
  }
  ~Fixture() { CSpotSoundingCache::ResetInstance(); }
  std::string Cache() const { return folder.File("s.sndcache"); }
};

// A record laid out by hand: x at 0, y at 8, float height at 16, flags at 24.
std::vector<uint8_t> Record(double x, double y, float h, uint16_t flags) {
  std::vector<uint8_t> b(32, 0xAB);
  Vyk::LE::Put<double>(b.data(), x);
  Vyk::LE::Put<double>(b.data() + 8, y);
  Vyk::LE::Put<float>(b.data() + 16, h);
  Vyk::LE::Put<uint16_t>(b.data() + 24, flags);
  return b;
}

}  // namespace

TEST(SpotSoundingCache, HandMadeCacheFileAndInPlaceUpdate) {
  Fixture f;
  auto bytes = Record(100.0, 200.0, -12.5f, 0x0200);
  const auto second = Record(101.0, 201.0, -13.0f, 0x1A00);
  bytes.insert(bytes.end(), second.begin(), second.end());
  bytes.insert(bytes.end(), 6, 0);  // 70 bytes: two records, 6 trailing bytes ignored
  Vyk::Test::WriteBytes(f.Cache(), bytes);
  auto& cache = CSpotSoundingCache::Instance();
  cache.SetCacheFile(f.Cache());
  ASSERT_EQ(cache.Records().size(), 2u);
  EXPECT_EQ(cache.Records()[1].flags, 0x1A00);
  EXPECT_EQ(cache.Records()[0].height, -12.5f);
  EXPECT_TRUE(f.ui.Messages().empty());

  // 0.0009 apart is the same spot; the one record is rewritten in place (other bytes kept).
  ASSERT_TRUE(cache.SetFlags(100.0009, 200.0, 0x2600));
  auto onDisk = Vyk::Test::ReadBytes(f.Cache());
  ASSERT_EQ(onDisk.size(), 70u);
  EXPECT_EQ(Vyk::LE::Get<uint16_t>(onDisk.data() + 24), 0x2600);
  EXPECT_EQ(onDisk[20], 0xAB);
  EXPECT_EQ(onDisk[31], 0xAB);
  EXPECT_FALSE(cache.SetFlags(100.001, 200.0, 0));  // 0.001 apart: another position

  // Removing both deletes the file and tells the model it has none.
  ASSERT_TRUE(cache.Remove(100.0, 200.0));
  EXPECT_EQ(Vyk::Test::ReadBytes(f.Cache()).size(), 32u);
  ASSERT_TRUE(cache.Remove(101.0, 201.0));
  EXPECT_FALSE(std::filesystem::exists(f.Cache()));
  EXPECT_EQ(f.model.GetSpotSoundingState(), 0);
}

TEST(SpotSoundingCache, RebuildFromTheModel) {
  {
    // State 0 and no cache file: no question, no records, no file.
    Fixture f;
    f.model.SetSpotSoundingState(false);
    CSpotSoundingCache::Instance().SetCacheFile(f.Cache());
    EXPECT_TRUE(f.ui.Messages().empty());
    EXPECT_TRUE(CSpotSoundingCache::Instance().Records().empty());
    EXPECT_FALSE(std::filesystem::exists(f.Cache()));
  }
  {
    // State 1: the walk collects every sounding with 0x0200.
    Fixture f;
    ASSERT_TRUE(f.model.AddSounding(10, 10, -5.0, 0x0200));
    ASSERT_TRUE(f.model.AddSounding(11, 10, -6.0, 0));
    ASSERT_TRUE(f.model.AddSounding(12, 10, -7.0, 0x1201));
    f.model.SetSpotSoundingState(true);
    CSpotSoundingCache::Instance().SetCacheFile(f.Cache());
    EXPECT_TRUE(f.ui.Messages().empty());
    EXPECT_EQ(CSpotSoundingCache::Instance().Records().size(), 2u);
    EXPECT_EQ(Vyk::Test::ReadBytes(f.Cache()).size(), 64u);
    ASSERT_FALSE(f.ui.ProgressReports().empty());
    EXPECT_EQ(f.ui.ProgressReports()[0].title, "Creating spotsoundings cache");
  }
}

TEST(SpotSoundingCache, SpotFileKeepsEveryField) {
  Fixture f;
  const std::string path = f.folder.File("s.zls");
  const std::string text =
      "a;b;c;1.5;2.5;-3.25;;;12:00:01;;;;;;;;;;10;7;8;extra\r\n"
      "a;b;c;4;5\r\n"                    // five fields: no sounding, kept as it is
      "a;b;c;x;5;6\n"                    // not a number: no sounding, kept as it is
      ";;;7.5;8.5;-9;;\r\n";
  Vyk::Test::WriteText(path, text);
  auto& cache = CSpotSoundingCache::Instance();
  ASSERT_TRUE(cache.LoadSpotFile(path));
  ASSERT_EQ(cache.Spots().size(), 2u);
  const sSpotRecord* spot = cache.FindSpot(1.5005, 2.5, -3.25);
  ASSERT_NE(spot, nullptr);
  EXPECT_EQ(spot->TimeText(), "12:00:01");
  EXPECT_EQ(spot->ClassificationMethod(), 7);
  EXPECT_EQ(spot->MeasurementMethod(), 8);
  EXPECT_EQ(cache.Spots()[1].ClassificationMethod(), 0);
  ASSERT_TRUE(cache.SaveSpotFile());
  // Lines without a sounding are written back in their places (line ends as CR LF).
  EXPECT_EQ(Vyk::Test::ReadText(path),
            "a;b;c;1.5;2.5;-3.25;;;12:00:01;;;;;;;;;;10;7;8;extra\r\na;b;c;4;5\r\na;b;c;x;5;6\r\n"
            ";;;7.5;8.5;-9;;\r\n");
  cache.Spots()[1].SetMeasurementMethod(3);
  ASSERT_TRUE(cache.SaveSpotFile());
  const auto bytes = Vyk::Test::ReadBytes(path);
  const std::string second = ";;;7.5;8.5;-9;;" + std::string(13, ';') + "3\r\n";
  EXPECT_EQ(std::string(bytes.end() - static_cast<long>(second.size()), bytes.end()), second);
}

TEST(SpotSoundingCache, LettersLabelsAndMethodTables) {
  const char* letters[] = {"v", "r", "x", "q", "s", "d", "u", "gv", "gr", "gx", "gq", "gs", "gd", "gu"};
  for (const char* l : letters) {
    SCOPED_TRACE(l);
    const uint16_t flags = DecodeFlagLetterCode(l);
    EXPECT_NE(flags, 0);
    EXPECT_EQ(EncodeFlagLetterCode(flags), l);
  }
  EXPECT_EQ(DecodeFlagLetterCode("V"), 0);
  EXPECT_EQ(DecodeFlagLetterCode("gg"), 0);
  EXPECT_EQ(DecodeFlagLetterCode("v"), 0x2600);
  EXPECT_EQ(DecodeFlagLetterCode("gs"), 0x1A00);
  EXPECT_EQ(FormatSpotLabel(-12.34, 0x2600), "12.3 v");
  EXPECT_EQ(FormatSpotLabel(-12.34, 0x0200), "12.3");
  EXPECT_EQ(FormatSpotLabel(0.0, 0x0200), "0.0");
  EXPECT_EQ(FormatSpotLabel(0.04, 0x0E00), "-0.1 q");

  Vyk::Test::CTempFolder folder;
  Vyk::Test::WriteText(folder.File("m.csv"), "1,Lead line\r\nx,bad\r\n2,Echo,extra\r\n3,Multibeam\r\n");
  const auto table = LoadMethodTable(folder.File("m.csv"));
  EXPECT_EQ(table, (std::map<int, std::string>{{1, "Lead line"}, {3, "Multibeam"}}));
  EXPECT_TRUE(LoadMethodTable(folder.File("none.csv")).empty());
}
