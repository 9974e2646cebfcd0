// Cleaning profiles: the ".ryx" bytes laid out by hand, loading and saving, the built-ins, the
// texts, the profile list's file operations, and damaged files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "BuiltInProfiles.h"
#include "ByteLists.h"
#include "CleaningProfile.h"
#include "CleaningProfileList.h"
#include "FilterFactory.h"
#include "TempFolder.h"

using namespace Vyk::Melvo::Filters;
using Vyk::Test::B;
using Vyk::Test::Bytes;
using Vyk::Test::Cat;
using Vyk::Test::CTempFolder;
using Vyk::Test::Of;

namespace {

// The file starts with these 16 characters, with no terminating zero after them.
const Bytes kSignature = Of("VYKMELVOFLTR2.00");
// Class ids stand in the file as 16 raw bytes. They are typed out here and not taken from
// FilterClasses(), so a changed id in the program makes these tests fail.
const Bytes kClipAboveId = B({0x10, 0x61, 0x70, 0x0E, 0xA7, 0x20, 0x28, 0x4D, 0x9A, 0xA3, 0xD9, 0xFF, 0xE8, 0x2F, 0x76, 0x88});
const Bytes kOnlineFlagsId = B({0x0F, 0x19, 0x11, 0xC3, 0x46, 0x9D, 0x9B, 0x4A, 0x92, 0x38, 0xFB, 0x49, 0x0A, 0xA3, 0xC8, 0xF7});
// Numbers are stored with the lowest byte first: U32(0xFFFF) gives FF FF 00 00. The last shift
// needs no mask, as only eight bits are left after it.
Bytes U32(uint32_t v) { return B({int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF), int(v >> 24)}); }
// -2.5 as a little-endian double: 0xC004000000000000.
const Bytes kMinus2_5 = B({0, 0, 0, 0, 0, 0, 0x04, 0xC0});

// A clip-above profile: one entry, level -2.5, description "Clip".
Bytes ClipAboveFile() {
  // The order is signature, number of entries, then for each entry its class id and number of
  // parameters. A parameter is type, id, size in bytes and value. The description closes the file
  // with one length byte, here 4, and its text.
  return Cat({kSignature, U32(1), kClipAboveId, U32(1), U32(3), U32(0xFFFF), U32(8), kMinus2_5, B({4}), Of("Clip")});
}

}  // namespace

// ToBytes and Save must give the same bytes. Save needs an existing file at the path, which is why
// an empty one is written between the two calls.
TEST(CleaningProfileFile, WritesTheBytesLaidOutByHand) {
  CleaningProfile profile;
  profile.entries.push_back({FilterClasses()[kFilterClipAbove].id, {ParameterValue::Double(0xFFFF, -2.5)}});
  profile.description = "Clip";
  EXPECT_EQ(profile.ToBytes(), ClipAboveFile());
  CTempFolder dir;
  profile.path = dir.File("clip.ryx");
  EXPECT_FALSE(profile.Save());  // Save never creates the file
  Vyk::Test::WriteBytes(profile.path, {});
  ASSERT_TRUE(profile.Save());
  EXPECT_EQ(Vyk::Test::ReadBytes(profile.path), ClipAboveFile());
}

TEST(CleaningProfileFile, ReadsAHandMadeFile) {
  CTempFolder dir;
  // Reading ends with the description, so bytes after it neither fail the load nor end up in the
  // profile.
  Vyk::Test::WriteBytes(dir.File("clip.ryx"), Cat({ClipAboveFile(), Of("trailing bytes are ignored")}));
  CleaningProfile profile;
  ASSERT_TRUE(profile.Load(dir.File("clip.ryx")));
  ASSERT_EQ(profile.entries.size(), 1u);
  EXPECT_EQ(profile.entries[0].classId, FilterClasses()[kFilterClipAbove].id);
  ASSERT_EQ(profile.entries[0].parameters.size(), 1u);
  EXPECT_EQ(profile.entries[0].parameters[0], ParameterValue::Double(0xFFFF, -2.5));
  EXPECT_EQ(profile.description, "Clip");
  // Describe starts with the description, then writes one line with "-" for an entry and one with
  // "--" for each of its parameters, levels with two decimals.
  EXPECT_EQ(profile.Describe(), "Clip\n-Clip above\n--Level: -2.50");
}

TEST(CleaningProfileFile, CountZeroAndEmptyDescriptionLoadAsEmpty) {
  CleaningProfile profile;
  // With no entries the description's length byte follows the count directly, and a length of 0 is
  // a valid empty text. The second argument is a name for the source of the bytes, which error
  // texts can quote.
  ASSERT_TRUE(profile.LoadFromBytes(Cat({kSignature, U32(0), B({0})}), "empty"));
  EXPECT_TRUE(profile.entries.empty());
  EXPECT_TRUE(profile.description.empty());
}

// Entries whose class id is not known are left out, and the load still succeeds. A caller can
// therefore get fewer entries than the file counts.
TEST(CleaningProfileFile, UnknownClassIsDroppedWithSuccess) {
  Bytes unknown = kClipAboveId;
  unknown[0] ^= 0xFF;
  // The count says two entries. The unknown one carries a parameter of four bytes, which the
  // reader must step over by its stored size to find the second entry at the right place.
  const Bytes file = Cat({kSignature, U32(2), unknown, U32(1), U32(1), U32(7), U32(4), U32(99), kOnlineFlagsId, U32(1),
                          U32(4), U32(0xFFFF), U32(4), U32(5), B({0})});
  CleaningProfile profile;
  ASSERT_TRUE(profile.LoadFromBytes(file, "mixed"));
  ASSERT_EQ(profile.entries.size(), 1u);
  EXPECT_EQ(profile.entries[0].classId, FilterClasses()[kFilterOnlineFlags].id);
  // The description is empty here, so the comparison starts at the first line break and does not
  // depend on what heads the text.
  EXPECT_EQ(profile.Describe().substr(profile.Describe().find('\n')), "\n-Clip on flags\n--Flag: Excluded");
}

TEST(CleaningProfileFile, ReadsAWideDescription) {
  // 0xFF 0xFFFE, then the length 3 and UTF-16 units "Néo".
  const Bytes file = Cat({kSignature, U32(0), B({0xFF, 0xFE, 0xFF, 3, 'N', 0, 0xE9, 0, 'o', 0})});
  CleaningProfile profile;
  ASSERT_TRUE(profile.LoadFromBytes(file, "wide"));
  // In memory the description is UTF-8 whatever form the file has: the unit 00E9 becomes the two
  // bytes C3 A9.
  EXPECT_EQ(profile.description, "N\xC3\xA9o");
}

// The description keeps the form it was read in. Each case: the description's bytes in a
// hand-made file (no entries), the text it loads as, an optional new text set before Save, and
// the description bytes Save must write.
struct sDescriptionFormCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores and must
  // differ from case to case.
  const char* name;
  // The description as it lies in the file, including its length byte or wide prefix.
  Bytes stored;
  // The text in UTF-8, as the profile holds it after loading.
  const char* loaded;
  const char* edited;  // null: saved as loaded
  Bytes written;
};

class CleaningProfileDescriptionForm : public testing::TestWithParam<sDescriptionFormCase> {};

// The same profile object is loaded, perhaps edited, and saved, because the form to write depends
// on what was read before. A second profile then reads the result back, which shows that the
// written form also loads.
TEST_P(CleaningProfileDescriptionForm, LoadThenSaveWritesTheExpectedBytes) {
  const sDescriptionFormCase& c = GetParam();
  CTempFolder dir;
  const std::string file = dir.File("p.ryx");
  Vyk::Test::WriteBytes(file, Cat({kSignature, U32(0), c.stored}));
  CleaningProfile profile;
  ASSERT_TRUE(profile.Load(file));
  EXPECT_EQ(profile.description, c.loaded);
  // Only the text is replaced; the form found by Load stays with the profile and decides how Save
  // tries to write the new text.
  if (c.edited) profile.description = c.edited;
  ASSERT_TRUE(profile.Save());
  // The whole file is compared, so a wrong length byte or a leftover byte shows up too.
  EXPECT_EQ(Vyk::Test::ReadBytes(file), Cat({kSignature, U32(0), c.written}));
  CleaningProfile again;
  ASSERT_TRUE(again.Load(file));
  EXPECT_EQ(again.description, c.edited ? c.edited : c.loaded);
}

// The cases cover the three forms, each saved unchanged, and edits that start from Windows-1252
// and from plain ASCII. The same Omega goes wide when the file was Windows-1252, but becomes UTF-8
// when it was ASCII.
INSTANTIATE_TEST_SUITE_P(
    Cases, CleaningProfileDescriptionForm,
    testing::Values(
        // Windows-1252 "Caf\xE9" (E9 alone is not UTF-8) reads as "Café" and is written back as E9.
        sDescriptionFormCase{"Windows1252Unchanged", B({4, 'C', 'a', 'f', 0xE9}), "Caf\xC3\xA9", nullptr,
                             B({4, 'C', 'a', 'f', 0xE9})},
        // 0x80 is the euro sign; 0x81 is unassigned and still comes back as the same byte.
        sDescriptionFormCase{"Windows1252EuroAndUnassigned", B({3, 0x80, 0x81, 0xE9}), "\xE2\x82\xAC\xC2\x81\xC3\xA9",
                             nullptr, B({3, 0x80, 0x81, 0xE9})},
        // An edit that still fits the code page stays Windows-1252: "é €" is E9 20 80.
        sDescriptionFormCase{"Windows1252EditThatFits", B({1, 0xE9}), "\xC3\xA9", "\xC3\xA9 \xE2\x82\xAC",
                             B({3, 0xE9, 0x20, 0x80})},
        // Omega (U+03A9) has no Windows-1252 byte: the wide form, FF FE FF, 2 units "é", "Ω".
        sDescriptionFormCase{"Windows1252EditOutsideGoesWide", B({1, 0xE9}), "\xC3\xA9", "\xC3\xA9\xCE\xA9",
                             B({0xFF, 0xFE, 0xFF, 2, 0xE9, 0x00, 0xA9, 0x03})},
        // Wide text stays wide.
        sDescriptionFormCase{"WideUnchanged", B({0xFF, 0xFE, 0xFF, 2, 'N', 0, 0xE9, 0}), "N\xC3\xA9", nullptr,
                             B({0xFF, 0xFE, 0xFF, 2, 'N', 0, 0xE9, 0})},
        // UTF-8 text (this program's own files) stays UTF-8.
        sDescriptionFormCase{"Utf8Unchanged", B({3, 'N', 0xC3, 0xA9}), "N\xC3\xA9", nullptr,
                             B({3, 'N', 0xC3, 0xA9})},
        sDescriptionFormCase{"AsciiEditedIsUtf8", B({1, 'N'}), "N", "\xCE\xA9", B({2, 0xCE, 0xA9})}),
    [](const testing::TestParamInfo<sDescriptionFormCase>& info) { return std::string(info.param.name); });

TEST(CleaningProfileFile, WrongSignatureFails) {
  // The differences are in the version, in the middle and in the first letter, so a check of just
  // a part of the signature would let one of them pass.
  for (const char* signature : {"VYKMELVOFLTR1.00", "VYKMELVOXLTR2.00", "XYKMELVOFLTR2.00"}) {
    SCOPED_TRACE(signature);
    CleaningProfile profile;
    EXPECT_FALSE(profile.LoadFromBytes(Cat({Of(signature), U32(0), B({0})}), "sig"));
  }
  CleaningProfile profile;
  // A path that cannot be opened is an ordinary failure: Load answers false.
  EXPECT_FALSE(profile.Load("/nonexistent/folder/none.ryx"));
}

// A long file is overwritten by a shorter one, and nothing of the long one may remain behind the
// new end.
TEST(CleaningProfileFile, SavingFewerEntriesThenLoadingGivesExactlyTheSavedProfile) {
  CTempFolder dir;
  CleaningProfile profile;
  profile.path = dir.File("p.ryx");
  Vyk::Test::WriteBytes(profile.path, {});
  for (int i = 0; i < 4; ++i)
    profile.AddEntry({FilterClasses()[kFilterClipBelow].id, {ParameterValue::Double(0xFFFF, -i - 0.25)}});
  profile.description = "a long description that the shorter save must not leave behind";
  ASSERT_TRUE(profile.Save());
  // Removing moves the later entries up. The levels are -0.25, -1.25, -2.25 and -3.25; the first
  // call takes -1.25, the second takes -2.25, which has moved to index 1, and the first and last
  // remain.
  profile.RemoveEntry(1);
  profile.RemoveEntry(1);
  profile.description = "short";
  ASSERT_TRUE(profile.Save());
  CleaningProfile again;
  ASSERT_TRUE(again.Load(profile.path));
  EXPECT_EQ(again.entries, profile.entries);
  EXPECT_EQ(again.description, "short");
  // Loading alone would not notice an old tail, since bytes behind the description are ignored.
  // Comparing the file with ToBytes does.
  EXPECT_EQ(Vyk::Test::ReadBytes(profile.path), profile.ToBytes());
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(CleaningProfileFile, TruncatedAndCorruptedFilesNeverCrash) {
  CleaningProfile reference;
  ASSERT_TRUE(reference.LoadBuiltIn(253));
  // A copy of the built-in's bytes, so the cuts and changes below never touch the original.
  const std::vector<uint8_t> good = *BuiltInProfileBytes(253);
  // Every cut short of the description's end fails; nothing escapes.
  const std::size_t descriptionStart = good.size() - reference.description.size() - 1;
  // The cut is the number of bytes kept, from an empty file up to one byte less than the whole,
  // and each of these must fail.
  for (std::size_t cut = 0; cut < good.size(); ++cut) {
    CleaningProfile profile;
    EXPECT_FALSE(profile.LoadFromBytes(Bytes(good.begin(), good.begin() + cut), "cut")) << cut;
    // From descriptionStart on, the entries are whole and just the description is short. The error
    // text is required to name the source only for cuts before that point.
    if (cut < descriptionStart) {
      EXPECT_NE(profile.GetLastError().find("cut"), std::string::npos) << cut;
    }
  }
  // Every byte flipped to each of a few values: a load answers, never throws.
  for (std::size_t at = 0; at < good.size(); ++at) {
    // A new value can equal the old byte or give another valid file, so whether the load succeeds
    // is not checked, only that nothing is thrown.
    for (uint8_t value : {0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF}) {
      Bytes bad = good;
      bad[at] = value;
      CleaningProfile profile;
      // A changed file that still loads can hold odd types or values, so the two functions that
      // turn parameters into text are run on it as well.
      EXPECT_NO_THROW({
        if (profile.LoadFromBytes(bad, "flip")) {
          (void)profile.Describe();
          (void)profile.FillTree();
        }
      });
    }
  }
}

// Each parameter states its own size, and the reader refuses a size that does not match the type,
// so later code can read the value without checking its length again.
TEST(CleaningProfileFile, SizesMustFitTheirTypes) {
  struct sCase {
    int type;
    Bytes value;
    bool loads;
  };
  // Types 1, 2 and 4 are accepted with four bytes and type 3 with eight. Type 15 is text that must
  // end in a zero byte: "ab" with the zero loads, "ab" without it fails. The explicit length 3
  // keeps that zero in the std::string.
  const sCase cases[] = {
      {1, B({1, 0, 0, 0}), true},      {1, B({1, 0}), false},     {3, kMinus2_5, true},
      {3, B({0, 0, 0, 0}), false},     {4, B({5, 0, 0, 0}), true}, {4, kMinus2_5, false},
      {15, Of(std::string("ab\0", 3)), true}, {15, Of("ab"), false}, {2, B({0, 0, 0x80, 0x3F}), true},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.type);
    // All rows use the same class id, whatever their type. Loading compares size with type and
    // does not ask whether the class takes such a parameter.
    const Bytes file = Cat({kSignature, U32(1), kOnlineFlagsId, U32(1), U32(c.type), U32(0xFFFF),
                            U32(static_cast<uint32_t>(c.value.size())), c.value, B({0})});
    CleaningProfile profile;
    EXPECT_EQ(profile.LoadFromBytes(file, "sizes"), c.loads);
  }
  // Counts larger than the bytes left are refused before anything is allocated.
  CleaningProfile profile;
  // The three files overstate the number of entries, the number of parameters and the size of a
  // value in turn, each with a single byte left after the large number.
  EXPECT_FALSE(profile.LoadFromBytes(Cat({kSignature, U32(0xFFFFFFFF), B({0})}), "count"));
  EXPECT_FALSE(profile.LoadFromBytes(Cat({kSignature, U32(1), kClipAboveId, U32(0x10000000), B({0})}), "count"));
  EXPECT_FALSE(profile.LoadFromBytes(
      Cat({kSignature, U32(1), kClipAboveId, U32(1), U32(3), U32(0xFFFF), U32(0x7FFFFFFF), B({0})}), "size"));
}

// The list follows neither the names nor the ids, so each position is compared with the expected
// row.
TEST(CleaningProfileBuiltIns, ListOrderAndContent) {
  const std::vector<std::pair<std::string, int>> expected = {
      {"All Raw", 254},
      {"Extremely High Detail Survey (0-10m)", 255},
      {"SMA Exclusive Order (0 - 20m)", 256},
      {"IHO S44 First Order (20 - 50m)", 257},
      {"IHO S44 Second Order (50 - 100m)", 258},
      {"IHO S44 Special Order (0 - 20m)", 259},
      {"NL NORM A Survey (0 - 10m)", 297},
      {"NL NORM B Survey (0 - 20m)", 298},
      {"On-line Flags for EM3000 Series", 260},
      {"On-line Flags for Reson 8000 Series", 253},
  };
  ASSERT_EQ(BuiltInProfiles().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(BuiltInProfiles()[i].name, expected[i].first);
    EXPECT_EQ(BuiltInProfiles()[i].resourceId, expected[i].second);
    CleaningProfile profile;
    // Built-ins are read by id, and each one listed must load.
    EXPECT_TRUE(profile.LoadBuiltIn(expected[i].second)) << expected[i].first;
  }
  CleaningProfile em;
  ASSERT_TRUE(em.LoadBuiltIn(260));
  ASSERT_EQ(em.entries.size(), 3u);
  // The values of the three flag entries, in the order in which the text below names them: 0 is
  // depth blocking, 2 sector blocking, 5 excluded.
  const int32_t options[] = {0, 2, 5};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(em.entries[i].classId, FilterClasses()[kFilterOnlineFlags].id);
    EXPECT_EQ(em.entries[i].parameters, std::vector<ParameterValue>{ParameterValue::Integer(0xFFFF, 4, options[i])});
  }
  EXPECT_EQ(em.Describe(),
            "Cleaning for On-line Flags Simrad EM3xxx Sounders\n-Clip on flags\n--Flag: Depth blocking\n-Clip on "
            "flags\n--Flag: Sector blocking\n-Clip on flags\n--Flag: Excluded");
  // The spline built-ins: one entry, type then ROV depth 0.0, which works on the entire survey?
  CleaningProfile spline;
  ASSERT_TRUE(spline.LoadBuiltIn(257));
  EXPECT_EQ(spline.Describe(),
            "Cleaning for IHO S44 First Order Surveys for fairway areas with water depths of 20 to 50 meters\n-Spline "
            "surface despiker\n--Type: IHO S44 First Order (20 - 50m)\n--ROV depth: 0.00");
  EXPECT_FALSE(spline.RequiresEntireSurvey());
  // "All Raw" by hand: raw value's id, two choice records, the description.
  const Bytes rawId = B({0x32, 0xB2, 0x12, 0x61, 0xCB, 0x4D, 0xB9, 0x41, 0xB1, 0xEE, 0x45, 0x74, 0xD0, 0x0E, 0xC1, 0x40});
  EXPECT_EQ(*BuiltInProfileBytes(254), Cat({kSignature, U32(1), rawId, U32(2), U32(4), U32(0xFFFD), U32(4), U32(1), U32(4),
                                            U32(0xFFFE), U32(4), U32(0x11), B({23}), Of("Return to raw soundings")}));
  // An id that is not built in gives a null pointer, so the result has to be checked before it is
  // dereferenced.
  EXPECT_EQ(BuiltInProfileBytes(999), nullptr);
}

// The names are compared by position: the method list follows kPrototypeOrder, whose elements
// index FilterClasses(), and not the order of FilterClasses() itself.
TEST(CleaningProfileTexts, PrototypeOrderDescribeAndTree) {
  CleaningProfile profile;
  const std::vector<std::string> names = {"Raw value", "Disable points", "Clip on flags", "Clip above", "Clip below",
                                          "Spline surface despiker", "Vertical shift", "Remove beams",
                                          "Vertical object", "Refraction", "Tarvo++", "Tin Decimation",
                                          "Generate soundings"};
  const auto methods = profile.FillMethodCombo();
  ASSERT_EQ(methods.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(methods[i].first, names[i]);
    EXPECT_EQ(methods[i].second->GetClassId(), FilterClasses()[CleaningProfile::kPrototypeOrder[i]].id);
  }
  // No description is set, so Describe takes the file name without folder and extension as its
  // first line.
  profile.path = "/some/folder/My profile.ryx";
  profile.AddEntry({FilterClasses()[kFilterRemoveBeams].id,
                    {ParameterValue::Integer(0xFFFE, kParamInteger, 12), ParameterValue::Integer(0xFFFF, kParamInteger, 40)}});
  ParameterValue f{0xFFFF, kParamFloat, B({0, 0, 0x20, 0x40})};  // 2.5f
  // Two parameters with the same id but different types, float and double. Both are kept and each
  // gets its own line.
  profile.AddEntry({FilterClasses()[kFilterClipAbove].id, {f, ParameterValue::Double(0xFFFF, 1.23456)}});
  profile.AddEntry({FilterClasses()[kFilterZShift].id, {ParameterValue::Integer(0xFFFE, kParamChoice, 0x12)}});
  EXPECT_EQ(profile.Describe(),
            "My profile\n-Remove beams\n--First beam to disable: 12\n--Last beam to disable: 40\n-Clip above\n--Level: "
            "2.50\n--Level: 1.23\n-Vertical shift\n--Base value: Original imported value");
  const auto tree = profile.FillTree();
  ASSERT_EQ(tree.size(), 3u);
  EXPECT_EQ(tree[1].text, "Clip above");
  // The tree shows a double with four decimals where Describe uses two: 1.23456 is "1.2346" here
  // and "1.23" above. The float has two decimals in both.
  EXPECT_EQ(tree[1].children, (std::vector<std::string>{"Level: 2.50", "Level: 1.2346"}));
  // The index of the entry within the profile, which links a tree row to the entry it shows.
  EXPECT_EQ(tree[1].entry, 1u);
  // The entry changes places with the one before it, so the clip at index 1 comes first and the
  // beam filter second.
  profile.MoveEntryUp(1);
  EXPECT_EQ(profile.entries[0].classId, FilterClasses()[kFilterClipAbove].id);
  profile.MoveEntryDown(2);  // the last stays last
  EXPECT_EQ(profile.entries[2].classId, FilterClasses()[kFilterZShift].id);
}

// Neighbouring entries share a pass until one comes that needs a pass to itself. The result lists
// entry indexes, one inner list for each pass.
TEST(CleaningProfileTexts, PassesAndEntireSurvey) {
  CleaningProfile profile;
  auto add = [&](FilterKind kind) { profile.AddEntry({FilterClasses()[kind].id, {}}); };
  add(kFilterClipAbove);
  add(kFilterSurfaceSpline);
  add(kFilterClipBelow);
  // The spline stands alone, which also parts the two clips around it: three passes for three
  // entries.
  EXPECT_EQ(profile.DividePasses(), (std::vector<std::vector<std::size_t>>{{0}, {1}, {2}}));
  EXPECT_FALSE(profile.RequiresEntireSurvey());
  add(kFilterZShift);
  add(kFilterDecimation);
  // The clip and the shift, entries 2 and 3, run together, and the decimation gets its own pass
  // after them.
  EXPECT_EQ(profile.DividePasses(), (std::vector<std::vector<std::size_t>>{{0}, {1}, {2, 3}, {4}}));
  // The clips and the spline alone did not need the entire survey; one filter that does is enough
  // for the whole profile.
  EXPECT_TRUE(profile.RequiresEntireSurvey());
}

TEST(CleaningProfileListTest, FilesBeforeBuiltInsAndFileOperations) {
  CTempFolder dir;
  Vyk::Test::WriteBytes(dir.File("Alpha.ryx"), {});
  Vyk::Test::WriteBytes(dir.File("Beta.RYX"), {});
  Vyk::Test::WriteBytes(dir.File("notes.txt"), {});
  CleaningProfileList list(dir.Path().string());
  // A reference to the list's own entries, so the checks below see the changes made by Create,
  // Copy, Rename and Delete without asking again.
  auto& entries = list.Entries();
  // Two profile files and ten built-ins. The extension is matched without regard to case, so
  // "Beta.RYX" counts, and "notes.txt" is left out.
  ASSERT_EQ(entries.size(), 12u);
  auto it = entries.begin();
  // Files come before the built-ins and in falling order here: Beta before Alpha, and Gamma takes
  // the front once it is created.
  EXPECT_EQ(it->name, "Beta");
  EXPECT_TRUE(it->isFile);
  EXPECT_EQ((++it)->name, "Alpha");
  EXPECT_EQ((++it)->name, "All Raw");
  EXPECT_TRUE(it->isBuiltIn);
  EXPECT_EQ(it->description.rfind("Cleaning profile stored on disk.", 0), 0u);

  EXPECT_EQ(list.PathOf("x"), dir.File("x.ryx"));
  // A name becomes a file name in the profile folder, so empty names, both kinds of slash and two
  // dots in a row are refused; they could otherwise lead to another folder.
  for (const char* bad : {"", "a/b", "a\\b", "..", "x..y"}) EXPECT_FALSE(list.Create(bad)) << bad;
  // The length is given because a plain literal would end at the zero byte and test the name "a"
  // instead.
  EXPECT_FALSE(list.Create(std::string("a\0b", 3)));
  EXPECT_FALSE(list.Create("Alpha"));  // exists
  ASSERT_TRUE(list.Create("Gamma"));
  EXPECT_EQ(entries.front().name, "Gamma");
  // A new profile starts as a file of no bytes, which gives Save the existing file it needs.
  EXPECT_TRUE(Vyk::Test::ReadBytes(dir.File("Gamma.ryx")).empty());

  // Copying a built-in writes its bytes.
  ASSERT_TRUE(list.Copy(*list.Find("On-line Flags for EM3000 Series"), "Mine"));
  EXPECT_EQ(Vyk::Test::ReadBytes(dir.File("Mine.ryx")), *BuiltInProfileBytes(260));
  // A name already taken is refused, so a copy never replaces another profile; Rename keeps the
  // same rule below.
  EXPECT_FALSE(list.Copy(*list.Find("Mine"), "Alpha"));
  ASSERT_TRUE(list.Copy(*list.Find("Mine"), "Mine2"));
  EXPECT_EQ(Vyk::Test::ReadBytes(dir.File("Mine2.ryx")), *BuiltInProfileBytes(260));

  EXPECT_FALSE(list.Rename(*list.Find("Mine2"), "Alpha"));
  ASSERT_TRUE(list.Rename(*list.Find("Mine2"), "Delta"));
  EXPECT_TRUE(std::filesystem::exists(dir.File("Delta.ryx")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("Mine2.ryx")));

  const std::size_t before = entries.size();
  ASSERT_TRUE(list.Delete(*list.Find("Delta")));
  EXPECT_EQ(entries.size(), before - 1);
  EXPECT_FALSE(std::filesystem::exists(dir.File("Delta.ryx")));
  // An entry that does not come from the list is refused and nothing is deleted.
  CleaningProfileEntry stranger;
  EXPECT_FALSE(list.Delete(stranger));
}
