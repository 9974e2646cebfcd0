// The MFC archive format byte for byte: strings at every length tier, the wide form, counts,
// an object graph with class and object references, big indices, and bounded reading.

#include <gtest/gtest.h>

#include "ByteLists.h"
#include "MfcArchive.h"

using namespace Vyk::Mfc;
using namespace Vyk::Test;

namespace {

// Cycles through the alphabet so that a dropped or shifted byte changes the text, which a run of
// one letter would hide: index 25 is 'z' and index 26 is 'a' again. With n = 0 the loop does not
// run and the string is empty.
std::string Letters(std::size_t n) {
  std::string s(n, 'a');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i % 26);
  return s;
}

// Two small classes: a point (schema 1) and a path with a name and a list of points
// (schema 2), serialised the way MFC classes do it.
class CPoint : public CObject {
 public:
  // Static, so a registry can take the class description before there is an object. The
  // function-local static gives one sClassInfo, shared by Registry() and GetClassInfo().
  static const sClassInfo& Class() {
    static const sClassInfo info{"CPoint", 1, false, [] { return std::make_shared<CPoint>(); }};
    return info;
  }
  const sClassInfo& GetClassInfo() const override { return Class(); }
  // Writes the body only, eight bytes; the tag and class header in front of it come from
  // WriteObject. The fields carry no names, so this order must match Deserialize.
  void Serialize(CArchiveWriter& ar) const override {
    ar.WriteInt32(x);
    ar.WriteInt32(y);
  }
  // The schema goes unused because a class that is not versionable is refused when the stored
  // number differs from its own, so only schema 1 bodies get here.
  void Deserialize(CArchiveReader& ar, uint32_t schema) override {
    x = ar.ReadInt32();
    y = ar.ReadInt32();
  }
  int32_t x = 0, y = 0;
};

class CPath : public CObject {
 public:
  static const sClassInfo& Class() {
    static const sClassInfo info{"CPath", 2, false, [] { return std::make_shared<CPath>(); }};
    return info;
  }
  const sClassInfo& GetClassInfo() const override { return Class(); }
  // Points go through WriteObject, so a point listed twice is stored once and then referenced by
  // index, and a null entry becomes the tag 00 00.
  void Serialize(CArchiveWriter& ar) const override {
    ar.WriteString(name);
    ar.WriteCount(static_cast<uint32_t>(points.size()));
    for (const auto& p : points) ar.WriteObject(p.get());
  }
  void Deserialize(CArchiveReader& ar, uint32_t schema) override {
    name = ar.ReadString();
    // The argument lets ReadCount refuse a count that the remaining bytes cannot hold: a count of
    // 4 needs at least 8 bytes. A damaged count is thus caught before the loop starts.
    const uint32_t n = ar.ReadCount(2);  // every entry takes at least a 16-bit tag
    points.clear();
    // A null tag or a reference to an earlier point is accepted here; an object of another class
    // makes ReadObjectAs throw badClass, so the list cannot hold a foreign object.
    for (uint32_t i = 0; i < n; ++i) points.push_back(ar.ReadObjectAs<CPoint>());
  }
  std::string name;
  // Shared ownership, since one point may fill several slots of the list and must stay the same
  // object in all of them after reading.
  std::vector<std::shared_ptr<CPoint>> points;
};

// A versionable class that records the schema it was read with.
class CSettings : public CObject {
 public:
  static const sClassInfo& Class() {
    static const sClassInfo info{"CSettings", 3, true, [] { return std::make_shared<CSettings>(); }};
    return info;
  }
  const sClassInfo& GetClassInfo() const override { return Class(); }
  // With no body, an object of this class costs only its tag. BigIndicesUseTheEscape builds on
  // that: after the first object, each further one is two bytes.
  void Serialize(CArchiveWriter& ar) const override {}
  void Deserialize(CArchiveReader& ar, uint32_t schema) override { readSchema = schema; }
  uint32_t readSchema = 0;
};

// A node that holds one child object: nesting depth is the file's choice.
class CNode : public CObject {
 public:
  static const sClassInfo& Class() {
    static const sClassInfo info{"CNode", 1, false, [] { return std::make_shared<CNode>(); }};
    return info;
  }
  const sClassInfo& GetClassInfo() const override { return Class(); }
  // Recurses one level per child; a null child writes 00 00 and ends the chain.
  void Serialize(CArchiveWriter& ar) const override { ar.WriteObject(child.get()); }
  // Reads without a type, so the child may be of any registered class. Each level runs inside its
  // parent's Deserialize, and this recursion is what the reader's depth limit has to bound.
  void Deserialize(CArchiveReader& ar, uint32_t) override { child = ar.ReadObject(); }
  std::shared_ptr<CObject> child;
};

// The reader finds the class for a stored name here, so a test that reads objects needs each class
// of its archive registered. CFoo is left out on purpose of the tests' data and serves as the
// unknown class.
CClassRegistry Registry() {
  CClassRegistry r;
  r.Register(CPoint::Class());
  r.Register(CPath::Class());
  r.Register(CSettings::Class());
  r.Register(CNode::Class());
  return r;
}

// The graph: path "P" holding a, b, a again and a null; the path itself written twice.
const Bytes kGraph = Cat({
    B({0xFF, 0xFF, 0x02, 0x00, 0x05, 0x00}), Of("CPath"),   // new class, index 1
                                                             // path: object index 2
    B({0x01}), Of("P"),                                      // name
    B({0x04, 0x00}),                                         // count 4
    B({0xFF, 0xFF, 0x01, 0x00, 0x06, 0x00}), Of("CPoint"),  // new class, index 3
    B({0x01, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}),              // a (index 4): 1, -1
    B({0x03, 0x80}),                                         // class 3, b (index 5)
    B({0x02, 0, 0, 0, 0x03, 0, 0, 0}),                       // b: 2, 3
    B({0x04, 0x00}),                                         // a again
    B({0x00, 0x00}),                                         // null
    B({0x02, 0x00}),                                         // the path again
});

// Catches archive exceptions only; any other type escapes and fails the test by itself. When
// nothing is thrown, ADD_FAILURE records it and the function can still return a value, which the
// fatal FAIL() would not allow in a non-void function.
CArchiveException::Cause CauseOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const CArchiveException& e) {
    return e.GetCause();
  }
  ADD_FAILURE() << "no archive exception";
  return CArchiveException::generic;
}

}  // namespace

// Lengths up to 254 take one byte. From 255 on, FF is followed by 16 bits, and from 0xFFFE on, FF
// FF FF is followed by 32 bits. The cases sit on both sides of each step. Length 0xFFFE cannot use
// the 16-bit form, because FF FE FF would read as the start of a wide string.
TEST(MfcArchiveStrings, NarrowLengthPrefixAtEveryTier) {
  struct Case {
    std::size_t length;
    Bytes prefix;
  } cases[] = {
      {0, B({0x00})},
      {254, B({0xFE})},
      {255, B({0xFF, 0xFF, 0x00})},
      {0xFFFD, B({0xFF, 0xFD, 0xFF})},
      {0xFFFE, B({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},  // 0xFFFE is the Unicode tag
      {0x10000, B({0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    const std::string text = Letters(c.length);
    CArchiveWriter w;
    w.WriteString(text);
    EXPECT_EQ(w.Bytes(), Cat({c.prefix, Of(text)}));
    CArchiveReader r(w.Bytes());
    EXPECT_EQ(r.ReadString(), text);
    // Nothing may be left over: a prefix read at the wrong width could still yield plausible text
    // but would leave the position off.
    EXPECT_EQ(r.Remaining(), 0u);
  }
}

// After the tag FF FE FF the length counts UTF-16 units, neither bytes nor characters: U+1F600 is
// one character but has length 2, stored as D83D DE00 with the low byte first. Even an empty wide
// string keeps its tag and takes four bytes.
TEST(MfcArchiveStrings, WideFormWrittenAndReadAsUtf8) {
  struct Case {
    std::u16string text;
    Bytes bytes;
    std::string utf8;
  } cases[] = {
      {u"", B({0xFF, 0xFE, 0xFF, 0x00}), ""},
      {u"A\u00E9", B({0xFF, 0xFE, 0xFF, 0x02, 0x41, 0x00, 0xE9, 0x00}), "A\xC3\xA9"},
      // a surrogate pair: U+1F600
      {u"\U0001F600", B({0xFF, 0xFE, 0xFF, 0x02, 0x3D, 0xD8, 0x00, 0xDE}), "\xF0\x9F\x98\x80"},
      {u"\u20AC", B({0xFF, 0xFE, 0xFF, 0x01, 0xAC, 0x20}), "\xE2\x82\xAC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    CArchiveWriter w;
    w.WriteWideString(c.text);
    EXPECT_EQ(w.Bytes(), c.bytes);
    // Both writing calls must give identical bytes, so the conversion from UTF-8 is checked
    // against the same expected list as the UTF-16 input.
    CArchiveWriter fromUtf8;
    fromUtf8.WriteWideStringUtf8(c.utf8);
    EXPECT_EQ(fromUtf8.Bytes(), c.bytes);
    CArchiveReader r(c.bytes);
    EXPECT_EQ(r.ReadString(), c.utf8);
    EXPECT_EQ(r.Remaining(), 0u);
  }
}

TEST(MfcArchiveStrings, WideLengthTiers) {
  // 255 units: tag, then FF + 16 bits
  {
    CArchiveWriter w;
    w.WriteWideString(std::u16string(255, u'x'));
    const Bytes& b = w.Bytes();
    // Three bytes of tag, one FF and a 16-bit length make 6; 255 units of two bytes make 510. The
    // assertion is fatal because the next line slices the first six bytes.
    ASSERT_EQ(b.size(), 6u + 510u);
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 6), B({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00}));
    CArchiveReader r(b);
    EXPECT_EQ(r.ReadString(), std::string(255, 'x'));
  }
  // 0xFFFE units written by hand in the 16-bit form after the tag, as MFC's reader allows
  {
    Bytes b = B({0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF});
    // Each unit is 0x0079, the letter y, low byte first.
    for (int i = 0; i < 0xFFFE; ++i) b.insert(b.end(), {0x79, 0x00});
    CArchiveReader r(b);
    EXPECT_EQ(r.ReadString(), std::string(0xFFFE, 'y'));
    // The writer does not mirror the hand-made form: for 0xFFFE units it moves on to the 32-bit
    // length, so the header grows to 3 + 1 + 2 + 4 = 10 bytes. Reader and writer are therefore
    // checked separately here.
    CArchiveWriter w;
    w.WriteWideString(std::u16string(0xFFFE, u'y'));
    EXPECT_EQ(Bytes(w.Bytes().begin(), w.Bytes().begin() + 10),
              B({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}));
  }
}

TEST(MfcArchiveStrings, NarrowTextThatIsNotUtf8IsWindows1252) {
  // E9 would open a three-byte UTF-8 sequence, but 80 is followed by 21, which cannot continue it.
  // The text as a whole is then taken as Windows-1252, where E9 is é, 80 is € and 9D has no
  // character, hence U+FFFD.
  const Bytes bytes = B({0x05, 0x63, 0xE9, 0x80, 0x21, 0x9D});
  CArchiveReader r(bytes);
  EXPECT_EQ(r.ReadString(), "c\xC3\xA9\xE2\x82\xAC!\xEF\xBF\xBD");  // c é € ! U+FFFD
  // ReadStringBytes skips the conversion and returns the stored bytes, including the 9D that has
  // no character.
  CArchiveReader raw(bytes);
  EXPECT_EQ(raw.ReadStringBytes(), std::string("c\xE9\x80!\x9D"));
  // valid UTF-8 stays as it is
  const Bytes utf8 = B({0x02, 0xC3, 0xA9});
  CArchiveReader u(utf8);
  EXPECT_EQ(u.ReadString(), "\xC3\xA9");
  // a lone surrogate in wide text becomes U+FFFD
  const Bytes lone = B({0xFF, 0xFE, 0xFF, 0x01, 0x00, 0xD8});
  CArchiveReader l(lone);
  EXPECT_EQ(l.ReadString(), "\xEF\xBF\xBD");
}

// The word FF FF announces a 32-bit count, so 0xFFFF itself has to be escaped and takes six bytes.
// 0xFFFE still fits the plain form, unlike a string length, because counts have no wide tag to
// collide with.
TEST(MfcArchiveCounts, SixteenBitsOrEscapeWithThirtyTwo) {
  struct Case {
    uint32_t count;
    Bytes bytes;
  } cases[] = {
      {0, B({0x00, 0x00})},
      {0xFFFE, B({0xFE, 0xFF})},
      {0xFFFF, B({0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00})},
      {0x12345678, B({0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    CArchiveWriter w;
    w.WriteCount(c.count);
    EXPECT_EQ(w.Bytes(), c.bytes);
    CArchiveReader r(c.bytes);
    EXPECT_EQ(r.ReadCount(), c.count);
  }
}

// The fields follow each other without padding: 1 + 2 + 4 + 8 + 4 + 8 + 1 = 28 bytes. 1.0f is
// 0x3F800000 and -2.5 is 0xC004000000000000, both exact in binary, so comparing them with equality
// is sound.
TEST(MfcArchivePrimitives, LittleEndianFields) {
  CArchiveWriter w;
  w.WriteUInt8(0xAB);
  w.WriteInt16(-2);
  w.WriteUInt32(0x01020304);
  w.WriteInt64(-1);
  w.WriteFloat(1.0f);
  w.WriteDouble(-2.5);
  w.WriteBool(true);
  const Bytes expected = Cat({B({0xAB}), B({0xFE, 0xFF}), B({4, 3, 2, 1}), Bytes(8, 0xFF), B({0, 0, 0x80, 0x3F}),
                              B({0, 0, 0, 0, 0, 0, 0x04, 0xC0}), B({1})});
  EXPECT_EQ(w.Bytes(), expected);
  CArchiveReader r(expected);
  EXPECT_EQ(r.ReadUInt8(), 0xAB);
  EXPECT_EQ(r.ReadInt16(), -2);
  EXPECT_EQ(r.ReadUInt32(), 0x01020304u);
  EXPECT_EQ(r.ReadInt64(), -1);
  EXPECT_EQ(r.ReadFloat(), 1.0f);
  EXPECT_EQ(r.ReadDouble(), -2.5);
  EXPECT_TRUE(r.ReadBool());
  EXPECT_EQ(r.Remaining(), 0u);
}

TEST(MfcArchiveObjects, GraphWrittenByteForByte) {
  auto a = std::make_shared<CPoint>();
  a->x = 1;
  a->y = -1;
  auto b = std::make_shared<CPoint>();
  b->x = 2;
  b->y = 3;
  CPath path;
  path.name = "P";
  // Listing a twice and adding a null covers all three outcomes for a slot: a new object, a
  // reference (04 00) and the null tag.
  path.points = {a, b, a, nullptr};
  CArchiveWriter w;
  // The path gets index 2 before its points are numbered, so the second call writes just 02 00.
  // The writer is handed raw pointers, and it is the same pointer that makes the second call a
  // reference.
  w.WriteObject(&path);
  w.WriteObject(&path);
  EXPECT_EQ(w.Bytes(), kGraph);
}

TEST(MfcArchiveObjects, HandMadeGraphReadsWithSharedReferences) {
  const CClassRegistry registry = Registry();
  // The last argument names the source; it is put in front of the text of any exception this
  // reader throws.
  CArchiveReader r(kGraph, registry, "graph.bin");
  auto path = r.ReadObjectAs<CPath>();
  ASSERT_TRUE(path);
  EXPECT_EQ(path->name, "P");
  ASSERT_EQ(path->points.size(), 4u);
  ASSERT_TRUE(path->points[0]);
  ASSERT_TRUE(path->points[1]);
  EXPECT_EQ(path->points[0]->x, 1);
  EXPECT_EQ(path->points[0]->y, -1);
  EXPECT_EQ(path->points[1]->x, 2);
  EXPECT_EQ(path->points[1]->y, 3);
  EXPECT_EQ(path->points[2], path->points[0]) << "a repeated reference is the same object";
  EXPECT_EQ(path->points[3], nullptr);
  // The closing tag 02 00 must give back the very object read first, compared by pointer, not a
  // second path with equal contents.
  EXPECT_EQ(r.ReadObject(), path);
  EXPECT_EQ(r.Remaining(), 0u);
}

TEST(MfcArchiveObjects, BigIndicesUseTheEscape) {
  // One class (index 1) and 0x7FFE objects (indices 2 .. 0x7FFF), then references to the
  // objects at 0x7FFE (plain) and 0x7FFF (escaped), then a new class (index 0x8000) whose
  // second object refers to its class through the escape.
  std::vector<std::unique_ptr<CSettings>> objects;
  CArchiveWriter w;
  for (int i = 0; i < 0x7FFE; ++i) {
    objects.push_back(std::make_unique<CSettings>());
    w.WriteObject(objects.back().get());
  }
  // Remembers where the bulk of the objects ends, so only the interesting tail is compared byte
  // for byte.
  const std::size_t mark = w.Bytes().size();
  // Index 1 is the class, so objects[i] has index i + 2 and the slot is the index minus 2.
  w.WriteObject(objects[0x7FFE - 2].get());  // index 0x7FFE
  w.WriteObject(objects[0x7FFF - 2].get());  // index 0x7FFF
  CNode first, second;
  w.WriteObject(&first);   // class 0x8000, object 0x8001, null child
  w.WriteObject(&second);  // class reference 0x8000, object 0x8002
  const Bytes tail(w.Bytes().begin() + static_cast<std::ptrdiff_t>(mark), w.Bytes().end());
  // A plain reference must stay below 0x7FFF, since FF 7F is the escape and a 32-bit index follows
  // it. A class reference sets the top bit: plain, index 1 is 0x8001; escaped, index 0x8000 is
  // 0x80008000, stored as 00 80 00 80.
  const Bytes expectedTail = Cat({
      B({0xFE, 0x7F}),
      B({0xFF, 0x7F, 0xFF, 0x7F, 0x00, 0x00}),
      B({0xFF, 0xFF, 0x01, 0x00, 0x05, 0x00}), Of("CNode"), B({0x00, 0x00}),
      B({0xFF, 0x7F, 0x00, 0x80, 0x00, 0x80}), B({0x00, 0x00}),
  });
  EXPECT_EQ(tail, expectedTail);

  // the same bytes built by hand read back with the right identities
  Bytes hand = Cat({B({0xFF, 0xFF, 0x03, 0x00, 0x09, 0x00}), Of("CSettings")});
  // Starts at 1 because the class header above already brings the first object with it. 01 80 is a
  // new object of the class at index 1.
  for (int i = 1; i < 0x7FFE; ++i) hand.insert(hand.end(), {0x01, 0x80});
  hand = Cat({hand, expectedTail});
  const CClassRegistry registry = Registry();
  CArchiveReader r(hand, registry);
  std::vector<std::shared_ptr<CObject>> read;
  for (int i = 0; i < 0x7FFE; ++i) read.push_back(r.ReadObject());
  EXPECT_EQ(r.ReadObject(), read[0x7FFE - 2]);
  EXPECT_EQ(r.ReadObject(), read[0x7FFF - 2]);
  auto n1 = r.ReadObjectAs<CNode>();
  auto n2 = r.ReadObjectAs<CNode>();
  ASSERT_TRUE(n1 && n2);
  // Both nodes come from one class entry, yet a class reference must create a new object each
  // time.
  EXPECT_NE(n1, n2);
  EXPECT_EQ(r.Remaining(), 0u);
}

TEST(MfcArchiveObjects, SchemaRules) {
  const CClassRegistry registry = Registry();
  // a versionable class receives the stored schema
  const Bytes versioned = Cat({B({0xFF, 0xFF, 0x07, 0x00, 0x09, 0x00}), Of("CSettings")});
  CArchiveReader r(versioned, registry);
  auto s = r.ReadObjectAs<CSettings>();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->readSchema, 7u);
  // any other class refuses a schema other than its own
  const Bytes wrong = Cat({B({0xFF, 0xFF, 0x05, 0x00, 0x06, 0x00}), Of("CPoint"), Bytes(8, 0)});
  EXPECT_EQ(CauseOf([&] { CArchiveReader(wrong, registry).ReadObject(); }), CArchiveException::badSchema);
}

TEST(MfcArchiveReading, CorruptInputFailsWithItsCause) {
  const CClassRegistry registry = Registry();
  // A complete path with an empty name (00) and no points (00 00). It fills index 1 with the class
  // and index 2 with the object, which the cases with two reads then misuse.
  const Bytes pathClass = Cat({B({0xFF, 0xFF, 0x02, 0x00, 0x05, 0x00}), Of("CPath"), B({0x00, 0x00, 0x00})});
  // The case of a path that lists itself expects badClass, not badIndex: an object must already be
  // in the index table while its own body is being read.
  struct Case {
    const char* what;
    Bytes bytes;
    int reads;  // objects read, the last one fails
    CArchiveException::Cause cause;
  } cases[] = {
      {"object reference beyond the entries", B({0x01, 0x00}), 1, CArchiveException::badIndex},
      {"class reference to index 0", B({0x00, 0x80}), 1, CArchiveException::badIndex},
      {"class reference beyond", B({0x05, 0x80}), 1, CArchiveException::badIndex},
      {"escaped object reference beyond", B({0xFF, 0x7F, 0x00, 0x00, 0x01, 0x00}), 1, CArchiveException::badIndex},
      {"unknown class", Cat({B({0xFF, 0xFF, 0x01, 0x00, 0x04, 0x00}), Of("CFoo")}), 1, CArchiveException::badClass},
      {"class name of 64 bytes", Cat({B({0xFF, 0xFF, 0x01, 0x00, 0x40, 0x00}), Bytes(64, 'A')}), 1,
       CArchiveException::badClass},
      {"empty class name", B({0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00}), 1, CArchiveException::badClass},
      // after a path (class 1, object 2): a class reference to the object, an object
      // reference to the class
      {"class reference names an object", Cat({pathClass, B({0x02, 0x80})}), 2, CArchiveException::badIndex},
      {"object reference names a class", Cat({pathClass, B({0x01, 0x00})}), 2, CArchiveException::badIndex},
      // a path whose point list refers back to the path itself
      {"reference to an object of another class",
       Cat({B({0xFF, 0xFF, 0x02, 0x00, 0x05, 0x00}), Of("CPath"), B({0x00, 0x01, 0x00, 0x02, 0x00})}), 1,
       CArchiveException::badClass},
      {"object of another class in a typed slot",
       Cat({B({0xFF, 0xFF, 0x02, 0x00, 0x05, 0x00}), Of("CPath"), B({0x00, 0x01, 0x00, 0x01, 0x80, 0x00, 0x00, 0x00})}), 1,
       CArchiveException::badClass},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CArchiveReader r(c.bytes, registry, "profile.ryx");
    // Reads the objects that must succeed, reads - 1 of them; an exception here is not caught and
    // fails the test.
    for (int i = 0; i + 1 < c.reads; ++i) r.ReadObject();
    try {
      r.ReadObject();
      ADD_FAILURE() << "no exception";
    } catch (const CArchiveException& e) {
      EXPECT_EQ(e.GetCause(), c.cause) << e.what();
      // rfind with position 0 can match only at the start, so this checks that the message begins
      // with the source name.
      EXPECT_EQ(std::string(e.what()).rfind("profile.ryx: ", 0), 0u) << e.what();
    }
  }
}

TEST(MfcArchiveReading, EveryTruncationOfTheGraphFailsCleanly) {
  const CClassRegistry registry = Registry();
  // The last two bytes are the second reference to the path, and a single ReadObject does not need
  // them. The graph has 51 bytes, so n runs from 0, an empty archive, to 48, one byte short of the
  // first object.
  for (std::size_t n = 0; n < kGraph.size() - 2; ++n) {
    SCOPED_TRACE(n);
    const Bytes cut(kGraph.begin(), kGraph.begin() + static_cast<std::ptrdiff_t>(n));
    CArchiveReader r(cut, registry, "cut.bin");
    EXPECT_EQ(CauseOf([&] { r.ReadObject(); }), CArchiveException::endOfFile);
    EXPECT_LE(r.Position(), cut.size());
  }
}

TEST(MfcArchiveReading, AbsurdLengthsAndCountsAreRefusedBeforeAllocation) {
  // Each case announces more than it holds. The wide string, for example, claims 2 units, so 4
  // bytes, with 3 left; the count 0x10000000 at two bytes per entry faces only two bytes.
  struct Case {
    const char* what;
    Bytes bytes;
    std::function<void(CArchiveReader&)> read;
  } cases[] = {
      {"narrow 4 GiB", B({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x41}), [](CArchiveReader& r) { r.ReadString(); }},
      {"64-bit length", B({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}),
       [](CArchiveReader& r) { r.ReadString(); }},
      {"wide odd bytes", B({0xFF, 0xFE, 0xFF, 0x02, 0x41, 0x00, 0x42}), [](CArchiveReader& r) { r.ReadString(); }},
      {"string bytes missing", B({0x05, 0x41}), [](CArchiveReader& r) { r.ReadString(); }},
      {"count beyond bytes", B({0xFF, 0xFF, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00}),
       [](CArchiveReader& r) { r.ReadCount(2); }},
      {"count cut", B({0xFF, 0xFF, 0x01}), [](CArchiveReader& r) { r.ReadCount(); }},
      {"double cut", B({1, 2, 3}), [](CArchiveReader& r) { r.ReadDouble(); }},
      {"bytes cut", B({1, 2, 3}), [](CArchiveReader& r) {
         char buf[4];
         r.ReadBytes(buf, 4);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CArchiveReader r(c.bytes, "settings.arc");
    EXPECT_EQ(CauseOf([&] { c.read(r); }), CArchiveException::endOfFile);
  }
  // The text names the source, the problem and the offset.
  const Bytes shortString = B({0x00, 0x05, 0x41});
  CArchiveReader r(shortString, "settings.arc");
  // Moves to offset 1 first, so the expected offset shows that the error reports where the string
  // begins, not where its bytes run out.
  r.ReadUInt8();
  try {
    r.ReadString();
    FAIL();
  } catch (const CArchiveException& e) {
    EXPECT_STREQ(e.what(), "settings.arc: string of 5 bytes runs past the end of the archive (at byte offset 1)");
    EXPECT_EQ(e.GetOffset(), 1u);
  }
}

TEST(MfcArchiveReading, DeepNestingIsRefused) {
  const CClassRegistry registry = Registry();
  Bytes deep = Cat({B({0xFF, 0xFF, 0x01, 0x00, 0x05, 0x00}), Of("CNode")});
  // Each 01 80 is one more node inside the previous one, giving kMaxDepth + 11 levels. The closing
  // null tag makes the archive complete, so depth is the only thing left to refuse.
  for (int i = 0; i < CArchiveReader::kMaxDepth + 10; ++i) deep.insert(deep.end(), {0x01, 0x80});
  deep.insert(deep.end(), {0x00, 0x00});
  CArchiveReader r(deep, registry);
  EXPECT_EQ(CauseOf([&] { r.ReadObject(); }), CArchiveException::tooDeep);

  // within the limit the chain reads
  Bytes chain = Cat({B({0xFF, 0xFF, 0x01, 0x00, 0x05, 0x00}), Of("CNode")});
  // The class header brings the first node and the 99 references add one each, hence the expected
  // depth of 100. Lowering kMaxDepth too far would break this half of the test.
  for (int i = 0; i < 99; ++i) chain.insert(chain.end(), {0x01, 0x80});
  chain.insert(chain.end(), {0x00, 0x00});
  CArchiveReader ok(chain, registry);
  auto node = std::dynamic_pointer_cast<CNode>(ok.ReadObject());
  int depth = 0;
  while (node) {
    ++depth;
    node = std::dynamic_pointer_cast<CNode>(node->child);
  }
  EXPECT_EQ(depth, 100);
}

TEST(MfcArchiveRegistry, RefusesInvalidClasses) {
  CClassRegistry r;
  r.Register(CPoint::Class());
  // A name can be registered once; the second attempt throws and the first entry stays findable,
  // as the check further down shows.
  EXPECT_THROW(r.Register(CPoint::Class()), std::invalid_argument);
  // 64 characters is the first length refused, in line with the reader, which rejects a stored
  // class name of 64 bytes.
  EXPECT_THROW(r.Register(sClassInfo{std::string(64, 'X'), 1, false, [] { return std::make_shared<CPoint>(); }}),
               std::invalid_argument);
  EXPECT_THROW(r.Register(sClassInfo{"CBad", 0xFFFF, false, [] { return std::make_shared<CPoint>(); }}),
               std::invalid_argument);
  EXPECT_THROW(r.Register(sClassInfo{"CNoFactory", 1, false, nullptr}), std::invalid_argument);
  EXPECT_NE(r.Find("CPoint"), nullptr);
  // Find answers an unregistered name with null instead of throwing.
  EXPECT_EQ(r.Find("CPath"), nullptr);
}

TEST(MfcArchiveReading, RandomMutationsOfTheGraphNeverCrash) {
  // Flips bytes of a valid archive: every outcome is a graph or an archive exception.
  const CClassRegistry registry = Registry();
  // A fixed seed makes the run repeatable: a failing round fails again with the same bytes.
  uint32_t seed = 12345;
  // A linear congruential generator that relies on unsigned wrap-around at 32 bits. The shift
  // drops the low bits, which repeat after short periods and would make the % results below poorly
  // spread.
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  int failures = 0;
  for (int round = 0; round < 3000; ++round) {
    Bytes bytes = kGraph;
    const int flips = 1 + static_cast<int>(next() % 4);
    for (int k = 0; k < flips; ++k) bytes[next() % bytes.size()] = static_cast<uint8_t>(next());
    CArchiveReader r(bytes, registry, "fuzz");
    try {
      while (r.Remaining() > 0) r.ReadObject();
    } catch (const CArchiveException&) {
      ++failures;
    }
    EXPECT_LE(r.Position(), bytes.size());
  }
  // Guards against an empty test: if no mutation were ever refused, the rounds above would prove
  // nothing.
  EXPECT_GT(failures, 0);
}
