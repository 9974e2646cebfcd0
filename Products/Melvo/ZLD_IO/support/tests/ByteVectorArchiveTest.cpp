// The byte-vector archive: primitive bytes, failure rules, the record entry points and the
// order of the interface's operations.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "Archive.h"
#include "ByteLists.h"

using namespace Vyk::Test;

namespace {

// Exercises the byte-vector archive from single primitives up to whole records. Writers are
// compared with hand-written byte lists and readers are fed such lists, so an error made alike in
// both directions cannot hide. The failure tests look at what a throw leaves behind: the
// exception, the target and the read position. The record tests pass small ISerializable types
// through EncodeToBytes and DecodeFromBytes, and the last test checks the order of the virtual
// functions. The text below is what the exception of a read past the end must say.
const char* const kOutside = "Vyk archive exception: Tried to serialize outside block - code: \"7\"";

// A record as the KVD records are written: version (int32) first, tag "KVD FIX".
struct CFixRecord : Vyk::ISerializable {
  int32_t id = 0;
  double x = 0.0;
  std::string name;
  // Save writes this number unchecked, while Load accepts only 1. Setting it to 2 therefore
  // produces bytes that Load refuses.
  int saveVersion = 1;

  void Save(Vyk::IArchive& ar, int32_t form) const override {
    // An unknown form is refused before the first byte is written.
    if (form != 0) ar.Error(7, "KVD FIX");
    ar.WriteInt32(saveVersion);
    ar.WriteInt32(id);
    ar.WriteDouble(x);
    Vyk::WriteArchiveString(ar, name);
  }
  void Load(Vyk::IArchive& ar) override {
    // The version goes into a local and is checked before a member is assigned, so a refused
    // record leaves the object as it was.
    int32_t version = 0;
    ar.ReadInt32(version);
    if (version != 1) ar.Error(7, "KVD FIX");
    // The bytes carry no field names, so the reads must follow the order and widths used in Save.
    ar.ReadInt32(id).ReadDouble(x);
    Vyk::ReadArchiveString(ar, name);
  }
};

}  // namespace

TEST(ByteVectorArchive, EachWriterAppendsItsLittleEndianBytes) {
  // The cases pass a count of 3, which leaves out the terminating zero of the literal.
  const char xyz[] = "xyz";
  struct Case {
    const char* what;
    // Takes the interface and not the concrete archive, so the calls go through the virtual
    // functions.
    std::function<void(Vyk::IArchive&)> write;
    Bytes bytes;
  } cases[] = {
      {"WriteString", [](Vyk::IArchive& a) { a.WriteString("ab"); }, B({0x02, 0, 0, 0, 0x61, 0x62})},
      {"WriteString empty", [](Vyk::IArchive& a) { a.WriteString(""); }, B({0, 0, 0, 0})},
      {"WriteString zero byte", [](Vyk::IArchive& a) { a.WriteString(std::string("a\0b", 3)); },
       B({0x03, 0, 0, 0, 0x61, 0x00, 0x62})},
      {"WriteBool true", [](Vyk::IArchive& a) { a.WriteBool(true); }, B({0x01})},
      {"WriteBool false", [](Vyk::IArchive& a) { a.WriteBool(false); }, B({0x00})},
      {"WriteDouble", [](Vyk::IArchive& a) { a.WriteDouble(-2.5); }, B({0, 0, 0, 0, 0, 0, 0x04, 0xC0})},
      {"WriteFloat", [](Vyk::IArchive& a) { a.WriteFloat(1.0f); }, B({0, 0, 0x80, 0x3F})},
      {"WriteInt64", [](Vyk::IArchive& a) { a.WriteInt64(-2); }, B({0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
      {"WriteUInt64", [](Vyk::IArchive& a) { a.WriteUInt64(0x0102030405060708ull); },
       B({8, 7, 6, 5, 4, 3, 2, 1})},
      {"WriteInt32", [](Vyk::IArchive& a) { a.WriteInt32(-1); }, B({0xFF, 0xFF, 0xFF, 0xFF})},
      {"WriteUInt32", [](Vyk::IArchive& a) { a.WriteUInt32(0x12345678u); }, B({0x78, 0x56, 0x34, 0x12})},
      {"WriteInt16", [](Vyk::IArchive& a) { a.WriteInt16(-2); }, B({0xFE, 0xFF})},
      {"WriteUInt16", [](Vyk::IArchive& a) { a.WriteUInt16(0xABCD); }, B({0xCD, 0xAB})},
      {"WriteInt8", [](Vyk::IArchive& a) { a.WriteInt8(-1); }, B({0xFF})},
      {"WriteUInt8", [](Vyk::IArchive& a) { a.WriteUInt8(0x7F); }, B({0x7F})},
      {"WriteBytes", [&](Vyk::IArchive& a) { a.WriteBytes(xyz, 3); }, B({0x78, 0x79, 0x7A})},
      {"WriteBytes count 0", [&](Vyk::IArchive& a) { a.WriteBytes(xyz, 0); }, B({})},
      {"WriteBytes null", [](Vyk::IArchive& a) { a.WriteBytes(nullptr, 5); }, B({})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes out = B({0xEE});  // writers append after what is there
    Vyk::ByteVectorArchive archive(out);
    c.write(archive);
    // For the zero count and the null pointer the expected bytes are empty, so only the leading EE
    // may remain.
    EXPECT_EQ(out, Cat({B({0xEE}), c.bytes}));
  }
}

TEST(ByteVectorArchive, ReadersTakeHandMadeBytes) {
  // One buffer holds a value for each reader in turn. Doubles are stored as their bit pattern:
  // -2.5 is 0xC004000000000000, which gives six zero bytes, then 04 and C0.
  const Bytes bytes = Cat({
      B({0x03, 0, 0, 0, 0x61, 0x00, 0x62}),    // string "a\0b"
      B({0x01}),                               // bool
      B({0, 0, 0, 0, 0, 0, 0x04, 0xC0}),       // double -2.5
      B({0, 0, 0x80, 0xBF}),                   // float -1
      B({0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),  // int64 -2
      B({8, 7, 6, 5, 4, 3, 2, 1}),             // uint64
      B({0xFE, 0xFF, 0xFF, 0xFF}),             // int32 -2
      B({0x78, 0x56, 0x34, 0x12}),             // uint32
      B({0x00, 0x80}),                         // int16 -32768
      B({0xCD, 0xAB}),                         // uint16
      B({0x80}),                               // int8 -128
      B({0xFF}),                               // uint8
      B({0x41, 0x42}),                         // 2 bytes
  });
  // The vector is const, which gives an archive for reading only.
  Vyk::ByteVectorArchive ar(bytes);
  std::string s;
  bool b = false;
  double d = 0;
  float f = 0;
  int64_t i64 = 0;
  uint64_t u64 = 0;
  int32_t i32 = 0;
  uint32_t u32 = 0;
  int16_t i16 = 0;
  uint16_t u16 = 0;
  int8_t i8 = 0;
  uint8_t u8 = 0;
  char raw[2] = {};
  // The order must match the buffer above. A reader that takes too many or too few bytes shifts
  // all values after it, so one wrong width shows up in several checks.
  ar.ReadString(s).ReadBool(b).ReadDouble(d).ReadFloat(f).ReadInt64(i64).ReadUInt64(u64);
  ar.ReadInt32(i32).ReadUInt32(u32).ReadInt16(i16).ReadUInt16(u16).ReadInt8(i8).ReadUInt8(u8);
  ar.ReadBytes(raw, 2);
  EXPECT_EQ(s, std::string("a\0b", 3)) << "ReadString keeps zero bytes";
  EXPECT_TRUE(b);
  EXPECT_EQ(d, -2.5);
  EXPECT_EQ(f, -1.0f);
  EXPECT_EQ(i64, -2);
  EXPECT_EQ(u64, 0x0102030405060708ull);
  EXPECT_EQ(i32, -2);
  EXPECT_EQ(u32, 0x12345678u);
  EXPECT_EQ(i16, -32768);
  EXPECT_EQ(u16, 0xABCD);
  EXPECT_EQ(i8, -128);
  EXPECT_EQ(u8, 0xFF);
  EXPECT_EQ(raw[0], 'A');
  EXPECT_EQ(raw[1], 'B');
  // The thirteen values add up to 52 bytes, and all of them must be consumed.
  EXPECT_EQ(ar.Remaining(), 0u);
}

TEST(ByteVectorArchive, WritersAppendAtTheEndWhateverTheReadPosition) {
  Bytes bytes = B({0x01, 0x02});
  Vyk::ByteVectorArchive ar(bytes);
  uint8_t first = 0;
  ar.ReadUInt8(first);
  // The read position is 1 at this point. The two bytes go to the end and do not overwrite 02,
  // which the next read still finds.
  ar.WriteUInt16(0x0403);
  EXPECT_EQ(bytes, B({0x01, 0x02, 0x03, 0x04}));
  uint8_t second = 0;
  ar.ReadUInt8(second);
  EXPECT_EQ(second, 0x02);
  EXPECT_EQ(ar.GetPosition(), 2u);
}

TEST(ByteVectorArchive, ReadStringOfLengthZeroConsumesFourBytes) {
  const Bytes bytes = B({0, 0, 0, 0, 0x55});
  Vyk::ByteVectorArchive ar(bytes);
  std::string s = "old";
  ar.ReadString(s);
  EXPECT_EQ(s, "");
  // Only the four length bytes are taken; 0x55 belongs to whatever follows.
  EXPECT_EQ(ar.GetPosition(), 4u);
}

TEST(ByteVectorArchive, ShortReadThrowsCodeSevenAndKeepsValueAndPosition) {
  // Each reader over one byte fewer than it needs, after a one-byte lead so that the
  // position is not trivially 0.
  struct Case {
    const char* what;
    // Bytes left after the lead, one fewer than the read needs.
    std::size_t available;
    std::function<void(Vyk::IArchive&)> read;
    // Tells whether the variable still has its start value. It captures by reference, so it sees
    // the state after the failed read.
    std::function<bool()> untouched;
  };
  // The start values differ from what the 0x11 filler would leave, so even a partly copied value
  // is noticed.
  double d = 7.5;
  float f = 7.5f;
  int64_t i64 = 77;
  uint64_t u64 = 77;
  int32_t i32 = 77;
  uint32_t u32 = 77;
  int16_t i16 = 77;
  uint16_t u16 = 77;
  bool b = true;
  // Four letters without a terminating zero, hence the comparison with memcmp over exactly 4
  // bytes.
  char raw[4] = {'k', 'e', 'e', 'p'};
  const Case cases[] = {
      {"ReadBool", 0, [&](Vyk::IArchive& a) { a.ReadBool(b); }, [&] { return b; }},
      {"ReadDouble", 7, [&](Vyk::IArchive& a) { a.ReadDouble(d); }, [&] { return d == 7.5; }},
      {"ReadFloat", 3, [&](Vyk::IArchive& a) { a.ReadFloat(f); }, [&] { return f == 7.5f; }},
      {"ReadInt64", 7, [&](Vyk::IArchive& a) { a.ReadInt64(i64); }, [&] { return i64 == 77; }},
      {"ReadUInt64", 7, [&](Vyk::IArchive& a) { a.ReadUInt64(u64); }, [&] { return u64 == 77; }},
      {"ReadInt32", 3, [&](Vyk::IArchive& a) { a.ReadInt32(i32); }, [&] { return i32 == 77; }},
      {"ReadUInt32", 3, [&](Vyk::IArchive& a) { a.ReadUInt32(u32); }, [&] { return u32 == 77; }},
      {"ReadInt16", 1, [&](Vyk::IArchive& a) { a.ReadInt16(i16); }, [&] { return i16 == 77; }},
      {"ReadUInt16", 1, [&](Vyk::IArchive& a) { a.ReadUInt16(u16); }, [&] { return u16 == 77; }},
      {"ReadBytes", 3, [&](Vyk::IArchive& a) { a.ReadBytes(raw, 4); },
       [&] { return std::memcmp(raw, "keep", 4) == 0; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // For ReadInt32 this gives 99 11 11 11: the lead is read first, and then three of the four
    // needed bytes are there.
    const Bytes bytes = Cat({B({0x99}), Repeat(0x11, c.available)});
    Vyk::ByteVectorArchive ar(bytes);
    uint8_t lead = 0;
    ar.ReadUInt8(lead);
    try {
      c.read(ar);
      FAIL() << "no exception";
    } catch (const Vyk::IArchiveException& e) {
      EXPECT_EQ(e.code(), 7);
      EXPECT_STREQ(e.what(), kOutside);
    }
    EXPECT_TRUE(c.untouched());
    // Only the lead counts as consumed; the bytes that were too few stay available.
    EXPECT_EQ(ar.GetPosition(), 1u);
  }
}

TEST(ByteVectorArchive, ThreeBytesFailReadInt32WithTheFixedText) {
  const Bytes bytes = B({1, 2, 3});
  Vyk::ByteVectorArchive ar(bytes);
  int32_t v = 5;
  try {
    ar.ReadInt32(v);
    FAIL() << "no exception";
  } catch (const std::exception& e) {  // caught as the standard exception it derives from
    EXPECT_STREQ(e.what(), kOutside);
    // Must be an ASSERT: it leaves the test when the type is wrong, whereas the reference cast on
    // the next line would throw std::bad_cast.
    ASSERT_NE(dynamic_cast<const Vyk::IArchiveException*>(&e), nullptr);
    EXPECT_EQ(dynamic_cast<const Vyk::IArchiveException&>(e).code(), 7);
  }
  EXPECT_EQ(v, 5);
}

// ReadString works in two steps, so unlike the primitive readers it can fail half way. A cut
// length consumes nothing and leaves position 0; a complete length stays consumed, which leaves 4
// even though the text is missing.
TEST(ByteVectorArchive, ReadStringWithMissingBytesStopsAfterTheLength) {
  struct Case {
    const char* what;
    Bytes bytes;
    std::size_t positionAfter;
  } cases[] = {
      {"length cut", B({0x05, 0x00}), 0},
      {"bytes missing", B({0x05, 0, 0, 0, 0x61, 0x62}), 4},
      {"absurd length", B({0xFF, 0xFF, 0xFF, 0xFF, 0x61}), 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Vyk::ByteVectorArchive ar(c.bytes);
    std::string s = "old";
    EXPECT_THROW(ar.ReadString(s), Vyk::IArchiveException);
    EXPECT_EQ(s, "") << "the target is emptied before the length is read";
    EXPECT_EQ(ar.GetPosition(), c.positionAfter);
  }
}

TEST(ByteVectorArchive, ReadOnlyArchiveRefusesWrites) {
  const Bytes bytes = B({1});
  Vyk::ByteVectorArchive ar(bytes);
  EXPECT_THROW(ar.WriteUInt8(2), Vyk::IArchiveException);
  EXPECT_THROW(ar.WriteBytes("x", 1), Vyk::IArchiveException);
  // The refused writes must not have touched the vector.
  EXPECT_EQ(bytes, B({1}));
}

TEST(ArchiveException, TextNamesTagAndQuotedCode) {
  const Vyk::IArchiveException e(7, "KVD SYSTEM");
  EXPECT_EQ(e.code(), 7);
  EXPECT_STREQ(e.what(), "Vyk archive exception: KVD SYSTEM - code: \"7\"");
  EXPECT_EQ(e.text(), e.what());
  const Vyk::IArchiveException negative(-12, "");
  // An empty tag leaves both of its surrounding blanks, hence the two in a row before the dash.
  EXPECT_STREQ(negative.what(), "Vyk archive exception:  - code: \"-12\"");
  const std::string longTag(5000, 't');
  // The fixed parts are 23 characters before the tag and 10 after it, then one digit and the
  // closing quote: 35. The long tag shows that the text is not cut to a fixed size.
  EXPECT_EQ(Vyk::IArchiveException(5, longTag).text().size(), 5000 + 35u);
}

TEST(ArchiveRecords, UnsupportedVersionFailsWithCodeSevenAndTheRecordTag) {
  CFixRecord written;
  // Saving succeeds with this version; the refusal comes only on decoding.
  written.saveVersion = 2;
  written.id = 9;
  Bytes bytes;
  Vyk::EncodeToBytes(bytes, written, 1024);

  CFixRecord target;
  target.id = 3;
  target.name = "kept";
  try {
    Vyk::DecodeFromBytes(target, bytes);
    FAIL() << "no exception";
  } catch (const Vyk::IArchiveException& e) {
    EXPECT_EQ(e.code(), 7);
    EXPECT_STREQ(e.what(), "Vyk archive exception: KVD FIX - code: \"7\"");
  }
  // Load stopped at the version, so the stored id 9 never reached the target.
  EXPECT_EQ(target.id, 3);
  EXPECT_EQ(target.name, "kept");

  // an unknown form on saving reports the same way
  Bytes out;
  Vyk::ByteVectorArchive ar(out);
  EXPECT_THROW(written.Save(ar, 3), Vyk::IArchiveException);
}

TEST(ArchiveRecords, EncodeReplacesEarlierBytesAndReservesOnce) {
  CFixRecord r;
  r.id = 0x01020304;
  r.x = 1.0;
  r.name = "N";
  // Larger than the 1024 bytes asked for below, so there is no need for new storage, and filled
  // with AB so that leftovers would show.
  Bytes bytes(3000, 0xAB);
  // Taken before encoding, to be compared with the address afterwards.
  const uint8_t* storage = bytes.data();
  EXPECT_TRUE(Vyk::EncodeToBytes(bytes, r, 1024));
  // 18 bytes in all: version, id with its low byte first, 1.0 as 0x3FF0000000000000, and the name
  // with its one-byte prefix.
  EXPECT_EQ(bytes, Cat({B({1, 0, 0, 0}), B({4, 3, 2, 1}), B({0, 0, 0, 0, 0, 0, 0xF0, 0x3F}), B({0x01, 0x4E})}));
  EXPECT_EQ(bytes.data(), storage) << "emptying keeps the storage";

  Bytes fresh;
  Vyk::EncodeToBytes(fresh, r, 1024);
  // At least, not exactly: a vector may reserve more than it was asked for.
  EXPECT_GE(fresh.capacity(), 1024u);

  CFixRecord back;
  EXPECT_TRUE(Vyk::DecodeFromBytes(back, Cat({bytes, B({0xDE, 0xAD})})));  // tail ignored
  EXPECT_EQ(back.id, r.id);
  EXPECT_EQ(back.x, 1.0);
  EXPECT_EQ(back.name, "N");
}

TEST(ArchiveRecords, SaveExceptionLeavesWhatWasWritten) {
  // A record that fails after its first byte, to show what a broken save leaves in the vector.
  struct CHalf : Vyk::ISerializable {
    void Save(Vyk::IArchive& ar, int32_t) const override {
      ar.WriteUInt8(0x42);
      ar.Error(7, "HALF");
    }
    void Load(Vyk::IArchive&) override {}
  } half;
  Bytes bytes = B({1, 2, 3});
  EXPECT_THROW(Vyk::EncodeToBytes(bytes, half, 16), Vyk::IArchiveException);
  // The old 1 2 3 are gone because the vector is emptied before Save runs, and the byte written
  // before the error is not taken back. After an exception the vector thus holds neither the old
  // content nor a whole record.
  EXPECT_EQ(bytes, B({0x42}));
}

TEST(ArchiveRecords, DecodeOfEmptyVectorLeavesObjectUntouched) {
  struct CSpy : Vyk::ISerializable {
    // Counts the calls, since a Load without effect could not be noticed otherwise.
    int loads = 0;
    void Save(Vyk::IArchive&, int32_t) const override {}
    void Load(Vyk::IArchive&) override { ++loads; }
  } spy;
  // No bytes counts as success without a call to Load. A Load that begins by reading a version
  // would throw here.
  EXPECT_TRUE(Vyk::DecodeFromBytes(spy, Bytes{}));
  EXPECT_EQ(spy.loads, 0);
}

TEST(ArchiveRecords, BytesOrNull) {
  Bytes empty;
  // The null result has to be made on purpose, because data() of an empty vector need not be null.
  EXPECT_EQ(Vyk::BytesOrNull(empty), nullptr);
  Bytes one = B({5});
  EXPECT_EQ(Vyk::BytesOrNull(one), one.data());
  // The same question through a const reference, as callers with read-only data ask it.
  const Bytes& constOne = one;
  EXPECT_EQ(Vyk::BytesOrNull(constOne), one.data());
}

// The operations of the interface keep their order: writers, readers, Error. Read from the
// Itanium C++ ABI's pointer-to-virtual-member form (1 + byte offset into the vtable).
namespace {
// Turns a pointer to a virtual member into its index in the vtable. With 8-byte pointers the third
// function lies at offset 16 and is represented as 17; (17 - 1) / 8 gives 2.
template <class F>
std::ptrdiff_t VtableSlot(F f) {
  struct Rep {
    std::uintptr_t ptr;
    std::ptrdiff_t adj;
  } rep;
  // Stops the build where member pointers have another size and the layout assumed here cannot
  // hold.
  static_assert(sizeof(F) == sizeof(Rep));
  // Copies the representation, because the language offers no cast from a member pointer to an
  // integer.
  std::memcpy(&rep, &f, sizeof rep);
  return static_cast<std::ptrdiff_t>((rep.ptr - 1) / sizeof(void*));
}
}  // namespace

TEST(ArchiveInterface, OperationsKeepTheirSlotOrder) {
  using A = Vyk::IArchive;
  // Listed in the order the interface must declare them. A new operation put between two of these
  // moves the later ones and fails the test from that point on.
  const std::ptrdiff_t slots[] = {
      VtableSlot(&A::WriteString), VtableSlot(&A::WriteBool),   VtableSlot(&A::WriteDouble),
      VtableSlot(&A::WriteFloat),  VtableSlot(&A::WriteInt64),  VtableSlot(&A::WriteUInt64),
      VtableSlot(&A::WriteInt32),  VtableSlot(&A::WriteUInt32), VtableSlot(&A::WriteInt16),
      VtableSlot(&A::WriteUInt16), VtableSlot(&A::WriteInt8),   VtableSlot(&A::WriteUInt8),
      VtableSlot(&A::WriteBytes),  VtableSlot(&A::ReadString),  VtableSlot(&A::ReadBool),
      VtableSlot(&A::ReadDouble),  VtableSlot(&A::ReadFloat),   VtableSlot(&A::ReadInt64),
      VtableSlot(&A::ReadUInt64),  VtableSlot(&A::ReadInt32),   VtableSlot(&A::ReadUInt32),
      VtableSlot(&A::ReadInt16),   VtableSlot(&A::ReadUInt16),  VtableSlot(&A::ReadInt8),
      VtableSlot(&A::ReadUInt8),   VtableSlot(&A::ReadBytes),   VtableSlot(&A::Error),
  };
  for (std::size_t i = 0; i < std::size(slots); ++i) {
    SCOPED_TRACE(i);
    // Compared relative to the first operation, so entries ahead of it in the vtable do not
    // matter.
    EXPECT_EQ(slots[i], slots[0] + static_cast<std::ptrdiff_t>(i));
  }
  using S = Vyk::ISerializable;
  // Load must come directly after Save.
  EXPECT_EQ(VtableSlot(&S::Load), VtableSlot(&S::Save) + 1);
}
