// Attribute values and maps, the sorted tables by name and by code, and the notifier.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Attributes.h"
#include "IndexableMap.h"
#include "Notifier.h"
#include "SafeMapArray.h"

using namespace Vyk;

namespace {

// The index is the position of the held type in the variant, and a default-constructed value holds
// the integer 0, not an unknown value. Other tests here check the bare numbers 2 and 4, so
// reordering the alternatives breaks them too.
TEST(AttributeValue, AlternativesInTheirFixedOrder) {
  EXPECT_EQ(AttributeValue().index(), 0u);
  EXPECT_EQ(std::get<int32_t>(AttributeValue()), 0);
  EXPECT_EQ(AttributeValue(1.5f).index(), 1u);
  EXPECT_EQ(AttributeValue(std::string("t")).index(), 2u);
  EXPECT_EQ(AttributeValue(AttributeList{1}).index(), 3u);
  EXPECT_EQ(AttributeValue(UnknownValue{}).index(), 4u);
  EXPECT_EQ(AttributeValue(DeletedValue{}).index(), 5u);
}

TEST(AttributeValue, AssigningTextOrListReplacesInPlaceOrChangesTheAlternative) {
  AttributeValue v = AttributeList{1, 2};
  v = std::string("abc");
  EXPECT_EQ(v.index(), 2u);
  // Taken only after the value has become text, because the address is compared across the next
  // assignment. It is the address of the string object, not of its characters.
  const std::string* before = &std::get<std::string>(v);
  v = std::string("de");
  EXPECT_EQ(&std::get<std::string>(v), before);  // same alternative object, new characters
  EXPECT_EQ(std::get<std::string>(v), "de");
  // Changing the alternative destroys the string, so the pointer taken above must not be used from
  // here on.
  v = AttributeList{3};
  EXPECT_EQ(std::get<AttributeList>(v), AttributeList{3});
}

// The text must be spelled the way the value is written out; an equal number is not enough, so
// "03" and "+3" both fail against 3. Floats need up to nine significant digits without trailing
// zeros: 0.1f is about 0.10000000149, so "0.100000001" matches and "0.1" does not. An empty list
// equals empty text, but an unknown or deleted value does not.
TEST(AttributeValue, ValueEqualsText) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct sCase {
    const char* text;
    AttributeValue value;
    bool equal;
  };
  const std::vector<sCase> cases = {
      {"3", int32_t{3}, true},
      {"03", int32_t{3}, false},
      {"+3", int32_t{3}, false},
      {"-12", int32_t{-12}, true},
      {"2.5", 2.5f, true},
      {"0.5", 0.5f, true},
      {"1", 1.0f, true},
      {"9.53674316e-07", 9.5367431640625e-07f, true},  // 2^-20
      {"1e-05", 0.00001f, false},                   // the float is 9.99999975e-06
      {"0.1", 0.1f, false},
      {"0.100000001", 0.1f, true},
      {"nan", nan, true},
      {"-nan", -nan, true},
      {"infinity", inf, true},
      {"-infinity", -inf, true},
      {"inf", inf, false},
      {"abc", std::string("abc"), true},
      {"ABC", std::string("abc"), false},
      {"abc ", std::string("abc"), false},
      {"1,2", AttributeList{1, 2}, true},
      {"1, 2", AttributeList{1, 2}, false},
      {"-32768,32767", AttributeList{-32768, 32767}, true},
      {"", AttributeList{}, true},
      {"", UnknownValue{}, false},
      {"", DeletedValue{}, false},
      {"0", UnknownValue{}, false},
  };
  for (const sCase& c : cases) {
    // Three rows share the empty text, so the trace adds the alternative's index (3, 4 or 5) to
    // tell them apart.
    SCOPED_TRACE(std::string("'") + c.text + "' against alternative " + std::to_string(c.value.index()));
    EXPECT_EQ(ValueEqualsText(c.text, c.value), c.equal);
  }
}

TEST(Attributes, HasAndGet) {
  CAttributes<int> map;
  EXPECT_FALSE(map.Has(133));
  try {
    // If this returned normally, FAIL would record a failure and leave the test, so the checks in
    // the handler cannot be skipped unnoticed.
    map.Get(133);
    FAIL() << "no exception";
  } catch (const CAttributes<int>::bad_attribute& e) {
    EXPECT_STREQ(e.what(), "unknown attribute");
    EXPECT_EQ(e.code(), 133);
  }
  EXPECT_TRUE(map.empty());  // a miss inserts nothing
  // The larger code goes in first, so finding 116 at the beginning later shows sorting rather than
  // insertion order.
  map[64001] = std::string("cell");
  map[116] = UnknownValue{};
  // Has answers whether the code is present, not whether its value is known: an entry holding
  // UnknownValue counts.
  EXPECT_TRUE(map.Has(116));
  EXPECT_EQ(map.Get(116).index(), 4u);
  EXPECT_FALSE(map.Has(117));
  EXPECT_EQ(map.begin()->first, 116);  // code order
  // The copy must be independent: replacing its entry 116 makes the maps unequal and leaves the
  // unknown value in the source map.
  CAttributes<int> copy = map;
  copy[116] = int32_t{5};
  EXPECT_NE(copy, map);
  EXPECT_EQ(map.Get(116).index(), 4u);
}

// IndexOf and Get throw for an absent name, while FindNode reports it by returning end(). The
// exception text carries the name in quotes.
TEST(IndexableMap, MissingNameThrowsWithTheName) {
  CIndexableMap<int> table;
  try {
    table.IndexOf("CHBLK");
    FAIL() << "no exception";
  } catch (const CIndexableMap<int>::bad_index& e) {
    EXPECT_STREQ(e.what(), "CIndexableMap: bad index 'CHBLK'");
  }
  EXPECT_THROW(table.Get("CHBLK"), CIndexableMap<int>::bad_index);
  EXPECT_EQ(table.FindNode("CHBLK"), table.end());
}

// Names sort by byte value, so "CHBLK" (C is 0x43) comes before "chblk" (c is 0x63). An index is a
// position in that order: after "A" goes in, the two move from 0 and 1 to 1 and 2. An index kept
// across an insert can therefore point to another entry; look it up again by name.
TEST(IndexableMap, SortedByteOrderAndIndexesMoveOnInsert) {
  CIndexableMap<int> table;
  table.GetOrInsert("chblk") = 1;
  table.GetOrInsert("CHBLK") = 2;  // differs in case only: a second entry, sorted first
  ASSERT_EQ(table.size(), 2);
  EXPECT_EQ(table.NameAt(0), "CHBLK");
  EXPECT_EQ(table.IndexOf("chblk"), 1);

  // Starts as true so that the false expected below proves the call wrote the flag even though
  // nothing was inserted.
  bool inserted = true;
  EXPECT_EQ(table.GetOrInsert("CHBLK", &inserted), 2);
  EXPECT_FALSE(inserted);
  EXPECT_EQ(table.size(), 2);

  table.GetOrInsert("A", &inserted) = 3;
  EXPECT_TRUE(inserted);
  EXPECT_EQ(table.size(), 3);
  EXPECT_EQ(table.IndexOf("CHBLK"), 1);  // moved up by one
  EXPECT_EQ(table[table.IndexOf("chblk")], 1);
  std::vector<std::string> names;
  for (const auto& [name, value] : table) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"A", "CHBLK", "chblk"}));
}

// At throws for an absent code and inserts nothing; GetOrInsert adds an entry or gives access to
// the existing one. Assigning to code 42 a second time therefore leaves the size at 2.
TEST(SafeMapArray, MissingCodeThrowsWithTheCode) {
  CSafeMapArray<unsigned, std::string> catalogue;
  catalogue.GetOrInsert(75) = "LIGHTS";
  catalogue.GetOrInsert(42) = "DEPARE";
  try {
    catalogue.At(0);
    FAIL() << "no exception";
  } catch (const CSafeMapArray<unsigned, std::string>::bad_index& e) {
    EXPECT_STREQ(e.what(), "CSafeMapArray: bad index '0'");
    EXPECT_EQ(e.code(), 0u);
  }
  EXPECT_EQ(catalogue.At(75), "LIGHTS");
  // LowerBound gives the first entry whose code is not less than the argument: with 42 and 75
  // stored, 43 leads to 75.
  EXPECT_EQ(catalogue.LowerBound(43)->first, 75u);
  EXPECT_EQ(catalogue.begin()->second, "DEPARE");
  catalogue.GetOrInsert(42) = "DEPARE2";
  EXPECT_EQ(catalogue.size(), 2u);
}

// Keeps a copy of each notification in order of arrival, so a test can examine them after the
// posting call has returned.
class CRecorder : public INotificationListener {
 public:
  void OnNotification(const CNotification& n) override { heard.push_back(n); }
  std::vector<CNotification> heard;
};

// The notifier is one shared instance, and the tests register pointers to recorders that live on
// their own stack, some without removing them. Resetting before and after each test keeps one
// test's registrations from reaching the next.
class NotifierTest : public ::testing::Test {
 protected:
  void SetUp() override { CNotifier::ResetInstance(); }
  void TearDown() override { CNotifier::ResetInstance(); }
};

TEST_F(NotifierTest, PostWithoutListenersDoesNothing) { EXPECT_NO_THROW(NotifyInfo("CELL_LOAD", "x")); }

// Adding does not filter duplicates, so one post reaches the same listener once per registration.
// Removing works by pointer and drops every registration: the count stays at 2 after the second
// post.
TEST_F(NotifierTest, ListenerAddedTwiceHearsTwiceAndOneRemoveRemovesBoth) {
  CRecorder a;
  CNotifier::Instance().AddListener(&a);
  CNotifier::Instance().AddListener(&a);
  NotifyWarning("CELL_LOAD_FORMAT_ERROR", "cell.000", "bad leader");
  ASSERT_EQ(a.heard.size(), 2u);
  EXPECT_EQ(a.heard[0].kind, NotificationWarning);
  EXPECT_EQ(a.heard[0].key, "CELL_LOAD_FORMAT_ERROR");
  EXPECT_EQ(a.heard[0].arguments, (std::vector<std::string>{"cell.000", "bad leader"}));
  CNotifier::Instance().RemoveListener(&a);
  NotifyInfo("CELL_LOAD", "x");
  EXPECT_EQ(a.heard.size(), 2u);
}

TEST_F(NotifierTest, HelpersPostTheirKinds) {
  CRecorder recorder;
  CNotifier::Instance().AddListener(&recorder);
  NotifyInfo("CELL_PREPARE", "a");
  NotifyKernelInfo("FILE_READ_IHODAI", "b");
  NotifyWarning("CELL_NO_COVERAGE", "c");
  NotifyError("TABRIN_DAI_ERROR", "d");
  NotifyError("TABRIN_DAI_ERROR", "e", "f");
  // A fatal check, because the loop and the lines after it index into the recorded notifications.
  ASSERT_EQ(recorder.heard.size(), 5u);
  const std::vector<int> kinds = {0, 1, 2, 3, 3};
  const std::vector<std::string> keys = {"CELL_PREPARE", "FILE_READ_IHODAI", "CELL_NO_COVERAGE", "TABRIN_DAI_ERROR",
                                         "TABRIN_DAI_ERROR"};
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(recorder.heard[i].kind, kinds[i]);
    EXPECT_EQ(recorder.heard[i].key, keys[i]);
  }
  EXPECT_EQ(recorder.heard[3].arguments, (std::vector<std::string>{"d"}));
  EXPECT_EQ(recorder.heard[4].arguments, (std::vector<std::string>{"e", "f"}));
}

// Every posting form, in one table: kind, key and argument texts in order.
TEST_F(NotifierTest, EveryPostingFormKeepsKindKeyAndArgumentOrder) {
  CRecorder recorder;
  CNotifier::Instance().AddListener(&recorder);
  using namespace NotificationKeys;
  struct Case {
    const char* name;
    // Each row stores its posting call as a function, so helpers with different signatures can run
    // through the same loop.
    std::function<void()> post;
    int kind;
    std::string key;
    std::vector<std::string> arguments;
  };
  const std::vector<Case> cases = {
      {"info, key only", [] { NotifyInfo(FILE_READ_S57_HEADER); }, 0, "FILE_READ_S57_HEADER", {}},
      {"kernel event", [] { NotifyKernelEvent(REGISTER_S52_SYMBOLIZATION); }, 1, "REGISTER_S52_SYMBOLIZATION", {}},
      {"step", [] { NotifyStep(FILE_READ_IHO, "rules.csv"); }, 1, "FILE_READ_IHO", {"rules.csv"}},
      {"warning, key only", [] { NotifyWarning(TABRIN_GROUPEDGE_INFLOOP); }, 2, "TABRIN_GROUPEDGE_INFLOOP", {}},
      {"warning with two", [] { NotifyWarning2(TABRIN_CANNOT_READ_BNX, "/m/a.bnx", "bad"); }, 2,
       "TABRIN_CANNOT_READ_BNX", {"/m/a.bnx", "bad"}},
      {"error with two", [] { NotifyError2(TABRIN_DAI_ERROR, "PSLB03_4.DAI", "line 3"); }, 3, "TABRIN_DAI_ERROR",
       {"PSLB03_4.DAI", "line 3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One recorder stays registered for the whole table; without clearing, the count of 1 would
    // fail from the second row on.
    recorder.heard.clear();
    c.post();
    ASSERT_EQ(recorder.heard.size(), 1u);
    EXPECT_EQ(recorder.heard[0].kind, c.kind);
    EXPECT_EQ(recorder.heard[0].key, c.key);
    EXPECT_EQ(recorder.heard[0].arguments, c.arguments);
  }
}

TEST(NotificationText, NumbersAreDecimalWhateverTheLocaleAndPathsAreUtf8) {
  EXPECT_EQ(NotificationText(-1234567), "-1234567");
  // Above 2147483647, the largest signed 32-bit value, so a conversion through int32_t would show
  // up as a wrong number.
  EXPECT_EQ(NotificationText(uint32_t{4000000000u}), "4000000000");
  // The smallest 64-bit value is written as a subtraction because 9223372036854775808 does not fit
  // a signed 64-bit literal.
  EXPECT_EQ(NotificationText(int64_t{-9223372036854775807LL - 1}), "-9223372036854775808");
  // U+00F8 becomes the two bytes C3 B8 in UTF-8. The hex escape ends before the g only because g
  // is not a hex digit; a following letter from a to f would be read as part of it.
  EXPECT_EQ(NotificationText(std::filesystem::path(u8"/charts/K\u00f8ge/x.bnx")), "/charts/K\xc3\xb8ge/x.bnx");
}

}  // namespace
