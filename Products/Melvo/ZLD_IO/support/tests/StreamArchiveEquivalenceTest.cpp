// A record saved through the byte archive and through an archive over a binary stream gives
// the same bytes. The stream archive here is a small test double over std::iostream that
// follows the same primitive forms; it stands for the file-stream archive of the older KVD
// generation.

#include <gtest/gtest.h>

#include <sstream>

#include "Archive.h"
#include "ByteLists.h"

using namespace Vyk::Test;

namespace {

// Saves one record through two IArchive implementations and compares the bytes with each other and
// with a hand-made list. The stream archive sends its fixed-width values through Put and Get,
// which shift unsigned integers byte by byte and so do not depend on the machine's byte order;
// ReadBytes is where a short stream becomes an error. The bytes carry no field names, so a
// record's Load must follow the order of its Save. The hand-made list is the common reference:
// both writers must produce it, both readers must load it, and a shortened copy must fail in both.
class CStreamArchive : public Vyk::IArchive {
 public:
  // Keeps only a reference, so the stream must outlive the archive.
  explicit CStreamArchive(std::iostream& stream) : m_stream(stream) {}

  IArchive& WriteString(const std::string& v) override {
    // The length is a plain 32-bit count here, not the compact prefix, and it lets text with zero
    // bytes pass whole.
    WriteUInt32(static_cast<uint32_t>(v.size()));
    WriteBytes(v.data(), static_cast<uint32_t>(v.size()));
    return *this;
  }
  // The type is named because the conditional is an int; left to deduction, Put would write four
  // bytes instead of one.
  IArchive& WriteBool(bool v) override { return Put<uint8_t>(v ? 1 : 0); }
  // Takes over the bit pattern. A numeric conversion would lose the fraction and the sign.
  IArchive& WriteDouble(double v) override { return Put(std::bit_cast<uint64_t>(v)); }
  IArchive& WriteFloat(float v) override { return Put(std::bit_cast<uint32_t>(v)); }
  // Conversion to unsigned keeps the two's complement bits, so -2 is written as FE followed by
  // seven FF bytes.
  IArchive& WriteInt64(int64_t v) override { return Put(static_cast<uint64_t>(v)); }
  IArchive& WriteUInt64(uint64_t v) override { return Put(v); }
  IArchive& WriteInt32(int32_t v) override { return Put(static_cast<uint32_t>(v)); }
  IArchive& WriteUInt32(uint32_t v) override { return Put(v); }
  IArchive& WriteInt16(int16_t v) override { return Put(static_cast<uint16_t>(v)); }
  IArchive& WriteUInt16(uint16_t v) override { return Put(v); }
  IArchive& WriteInt8(int8_t v) override { return Put(static_cast<uint8_t>(v)); }
  IArchive& WriteUInt8(uint8_t v) override { return Put(v); }
  void WriteBytes(const void* data, uint32_t count) override {
    // Null data or a zero count writes nothing, just as the byte archive's tests demand of it.
    if (data && count) m_stream.write(static_cast<const char*>(data), count);
  }

  IArchive& ReadString(std::string& v) override {
    // Emptied first, so a failure in the length or in the text leaves an empty string and not the
    // old one.
    v.clear();
    uint32_t n = 0;
    ReadUInt32(n);
    std::string bytes(n, '\0');
    ReadBytes(bytes.data(), n);
    v = bytes;
    return *this;
  }
  IArchive& ReadBool(bool& v) override {
    uint8_t b = 0;
    Get(b);
    // Any byte other than 0 reads as true, although the writer produces only 0 and 1.
    v = b != 0;
    return *this;
  }
  IArchive& ReadDouble(double& v) override { return GetAs<uint64_t>(v); }
  IArchive& ReadFloat(float& v) override { return GetAs<uint32_t>(v); }
  IArchive& ReadInt64(int64_t& v) override { return GetAs<uint64_t>(v); }
  IArchive& ReadUInt64(uint64_t& v) override { return Get(v); }
  IArchive& ReadInt32(int32_t& v) override { return GetAs<uint32_t>(v); }
  IArchive& ReadUInt32(uint32_t& v) override { return Get(v); }
  IArchive& ReadInt16(int16_t& v) override { return GetAs<uint16_t>(v); }
  IArchive& ReadUInt16(uint16_t& v) override { return Get(v); }
  IArchive& ReadInt8(int8_t& v) override { return GetAs<uint8_t>(v); }
  IArchive& ReadUInt8(uint8_t& v) override { return Get(v); }
  void ReadBytes(void* data, uint32_t count) override {
    // An empty string ends here, even at the end of the stream.
    if (count == 0) return;
    m_stream.read(static_cast<char*>(data), count);
    // By default a stream does not throw at its end, so the number of bytes delivered has to be
    // compared. The code and text match those of the byte archive.
    if (m_stream.gcount() != static_cast<std::streamsize>(count)) Error(7, "Tried to serialize outside block");
  }

 private:
  template <class U>
  IArchive& Put(U v) {
    char b[sizeof(U)];
    // Low byte first: 0x12345678 goes out as 78 56 34 12.
    for (std::size_t i = 0; i < sizeof(U); ++i) b[i] = static_cast<char>(v >> (8 * i));
    m_stream.write(b, sizeof(U));
    return *this;
  }
  template <class U>
  IArchive& Get(U& v) {
    unsigned char b[sizeof(U)];
    // Throws on a short stream before v is assigned, so the caller's value survives.
    ReadBytes(b, sizeof(U));
    U u = 0;
    // The inner cast widens the byte before the shift, since a shift by 56 would not fit an int.
    // The outer one brings narrow types back from int.
    for (std::size_t i = 0; i < sizeof(U); ++i) u |= static_cast<U>(static_cast<U>(b[i]) << (8 * i));
    v = u;
    return *this;
  }
  template <class U, class T>
  IArchive& GetAs(T& v) {
    U u = 0;
    Get(u);
    // bit_cast compiles only for types of equal size, so a wrong U for a target is caught by the
    // compiler.
    v = std::bit_cast<T>(u);
    return *this;
  }

  std::iostream& m_stream;
};

// A nested record with a 32-bit version, like the time value.
struct CStamp : Vyk::ISerializable {
  int32_t day = 0;
  // The defaults differ from the stamp of the record below, so an object that was not loaded is
  // recognised.
  double seconds = -1.0;
  CStamp() = default;
  CStamp(int32_t d, double s) : day(d), seconds(s) {}
  void Save(Vyk::IArchive& ar, int32_t) const override { ar.WriteInt32(1).WriteInt32(day).WriteDouble(seconds); }
  void Load(Vyk::IArchive& ar) override {
    int32_t version = 0;
    ar.ReadInt32(version);
    // Checked before day and seconds are read, so a foreign version does not change them.
    if (version != 1) ar.Error(7, "Stamp");
    ar.ReadInt32(day).ReadDouble(seconds);
  }
  // Exact comparison is right here, because a double travels as its bits and is not rounded.
  bool operator==(const CStamp& o) const { return day == o.day && seconds == o.seconds; }
};

// A record that uses every primitive, every compact encoding and a nested record.
struct CEveryPrimitive : Vyk::ISerializable {
  // The initial values are also the expected ones: tests compare a loaded record with a
  // default-constructed one. Changing a value means changing the bytes in HandMadeEveryPrimitive
  // too.
  std::string text = "long-form";
  bool flag = true;
  double d = 0.1;
  float f = -3.5f;
  int64_t i64 = -1234567890123ll;
  uint64_t u64 = 0xF00DFACEBEEF0001ull;
  int32_t i32 = -7;
  uint32_t u32 = 4000000000u;
  int16_t i16 = -300;
  uint16_t u16 = 60000;
  int8_t i8 = -5;
  uint8_t u8 = 250;
  std::string raw = "RAW!";
  // Longer than 254 characters, so that the prefix takes the 16-bit tier: 300 is 0x012C, written
  // as FF 2C 01.
  std::string compact = std::string(300, 'c');
  std::string fixed = "fixed";
  uint32_t count = 70000;
  // The smallest value for which the three-tier count uses its 32-bit form.
  uint32_t count3 = 65534;
  CStamp stamp{51544, 43200.25};

  void Save(Vyk::IArchive& ar, int32_t) const override {
    ar.WriteUInt8(3);  // version, one byte
    ar.WriteString(text).WriteBool(flag).WriteDouble(d).WriteFloat(f);
    ar.WriteInt64(i64).WriteUInt64(u64).WriteInt32(i32).WriteUInt32(u32);
    ar.WriteInt16(i16).WriteUInt16(u16).WriteInt8(i8).WriteUInt8(u8);
    // Written without a length, so Load has to know the 4.
    ar.WriteBytes(raw.data(), 4);
    Vyk::WriteArchiveString(ar, compact);
    Vyk::WriteArchiveFixedString(ar, fixed, 8);
    // Width 0 adds no bytes, which is why Load has no read for it.
    Vyk::WriteArchiveFixedString(ar, fixed, 0);
    Vyk::WriteArchiveCount(ar, count);
    Vyk::WriteArchiveCount3(ar, count3);
    // The nested record is written in place with its own version number, and no length around it.
    stamp.Save(ar, 0);
  }
  void Load(Vyk::IArchive& ar) override {
    uint8_t version = 0;
    ar.ReadUInt8(version);
    if (version != 3) ar.Error(7, "EVERY");
    ar.ReadString(text).ReadBool(flag).ReadDouble(d).ReadFloat(f);
    ar.ReadInt64(i64).ReadUInt64(u64).ReadInt32(i32).ReadUInt32(u32);
    ar.ReadInt16(i16).ReadUInt16(u16).ReadInt8(i8).ReadUInt8(u8);
    // ReadBytes fills existing memory, so the string must have its four characters first.
    raw.assign(4, '\0');
    ar.ReadBytes(raw.data(), 4);
    Vyk::ReadArchiveString(ar, compact);
    // The ordinary string reader suffices for the fixed form: it consumes all 8 bytes and drops
    // the three zeros of padding.
    Vyk::ReadArchiveString(ar, fixed);
    count = Vyk::ReadArchiveCount(ar);
    count3 = Vyk::ReadArchiveCount3(ar);
    stamp.Load(ar);
  }
};

// The parts stand in the order of Save, one line or less for each field. A change to Save or to an
// encoding has to be repeated here by hand, which is what makes an unintended change visible.
Bytes HandMadeEveryPrimitive() {
  return Cat({
      B({0x03}),
      B({0x09, 0, 0, 0}), Of("long-form"),
      B({0x01}),
      B({0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F}),  // 0.1
      B({0x00, 0x00, 0x60, 0xC0}),                          // -3.5f
      B({0x35, 0xFB, 0x04, 0x8E, 0xE0, 0xFE, 0xFF, 0xFF}),  // -1234567890123 = -0x11F71FB04CB
      B({0x01, 0x00, 0xEF, 0xBE, 0xCE, 0xFA, 0x0D, 0xF0}),
      B({0xF9, 0xFF, 0xFF, 0xFF}),                          // -7
      B({0x00, 0x28, 0x6B, 0xEE}),                          // 4000000000
      B({0xD4, 0xFE}),                                      // -300
      B({0x60, 0xEA}),                                      // 60000
      B({0xFB}), B({0xFA}),
      Of("RAW!"),
      B({0xFF, 0x2C, 0x01}), Repeat('c', 300),
      B({0x08}), Of("fixed"), Repeat(0, 3),
      B({0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}),
      B({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}),
      B({1, 0, 0, 0}), B({0x58, 0xC9, 0, 0}),               // version 1, day 51544
      B({0x00, 0x00, 0x00, 0x00, 0x08, 0x18, 0xE5, 0x40}),  // 43200.25 = 0x40E5180800000000
  });
}

}  // namespace

TEST(ArchiveEquivalence, ByteAndStreamArchivesWriteTheSameBytes) {
  const CEveryPrimitive record;

  Bytes viaBytes;
  Vyk::EncodeToBytes(viaBytes, record, 1024);

  std::stringstream stream(std::ios::in | std::ios::out | std::ios::binary);
  CStreamArchive streamArchive(stream);
  // Called directly, since EncodeToBytes serves only byte vectors.
  record.Save(streamArchive, 0);
  const std::string s = stream.str();
  const Bytes viaStream(s.begin(), s.end());

  EXPECT_EQ(viaBytes, viaStream);
  // Both archives share the compact encoders, so their agreement alone would not reveal a mistake
  // in those; the hand-made list does.
  EXPECT_EQ(viaBytes, HandMadeEveryPrimitive());
}

TEST(ArchiveEquivalence, HandMadeBytesLoadThroughEitherArchive) {
  const Bytes bytes = HandMadeEveryPrimitive();
  CEveryPrimitive fromBytes;
  // These fields are moved off their defaults, so that the equality below can only come from
  // loading.
  fromBytes.text.clear();
  fromBytes.count = 0;
  fromBytes.stamp = CStamp{};
  Vyk::DecodeFromBytes(fromBytes, bytes);

  std::stringstream stream(std::string(bytes.begin(), bytes.end()),
                           std::ios::in | std::ios::out | std::ios::binary);
  CStreamArchive streamArchive(stream);
  CEveryPrimitive fromStream;
  fromStream.Load(streamArchive);

  const CEveryPrimitive expected;
  for (const CEveryPrimitive* r : {&fromBytes, &fromStream}) {
    EXPECT_EQ(r->text, expected.text);
    EXPECT_EQ(r->flag, expected.flag);
    EXPECT_EQ(r->d, expected.d);
    EXPECT_EQ(r->f, expected.f);
    EXPECT_EQ(r->i64, expected.i64);
    EXPECT_EQ(r->u64, expected.u64);
    EXPECT_EQ(r->i32, expected.i32);
    EXPECT_EQ(r->u32, expected.u32);
    EXPECT_EQ(r->i16, expected.i16);
    EXPECT_EQ(r->u16, expected.u16);
    EXPECT_EQ(r->i8, expected.i8);
    EXPECT_EQ(r->u8, expected.u8);
    EXPECT_EQ(r->raw, expected.raw);
    EXPECT_EQ(r->compact, expected.compact);
    EXPECT_EQ(r->fixed, expected.fixed);
    EXPECT_EQ(r->count, expected.count);
    EXPECT_EQ(r->count3, expected.count3);
    EXPECT_EQ(r->stamp, expected.stamp);
  }
}

TEST(ArchiveEquivalence, TruncatedStreamFailsWithCodeSeven) {
  Bytes bytes = HandMadeEveryPrimitive();
  // Cuts into the last field: five of the eight bytes of the stamp's seconds remain, so everything
  // before it still loads.
  bytes.resize(bytes.size() - 3);
  std::stringstream stream(std::string(bytes.begin(), bytes.end()),
                           std::ios::in | std::ios::out | std::ios::binary);
  CStreamArchive streamArchive(stream);
  CEveryPrimitive r;
  try {
    r.Load(streamArchive);
    FAIL() << "no exception";
  } catch (const Vyk::IArchiveException& e) {
    EXPECT_EQ(e.code(), 7);
  }
  CEveryPrimitive viaBytes;
  // The same cut must fail through the byte archive as well.
  EXPECT_THROW(Vyk::DecodeFromBytes(viaBytes, bytes), Vyk::IArchiveException);
}
