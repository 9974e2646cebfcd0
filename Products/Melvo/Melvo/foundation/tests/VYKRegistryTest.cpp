/*
 * Exercises the settings kept below Software\VYK: building key paths, typed reads and writes
 * through CVYKRegistry, deleting keys, and the stored window, display and dock bar records. The
 * fixture points the registry at a temporary folder. Tests write through a provider and inspect
 * the raw bytes through Registry::CKey, or plant raw bytes and read them through a provider, so
 * encoding and decoding are checked apart and not merely against each other. The path builder and
 * the dock state record are tested without any registry.
 */
#include "DockState.h"
#include "ScopedRegistryFolder.h"
#include "VYKRegistry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

using namespace Vyk;
namespace fs = std::filesystem;
using Registry::CKey;
using Registry::Status;

namespace {

// Points the registry at a fresh temporary folder for one test.
class VYKRegistryTest : public ::testing::Test {
 protected:
  // The raw value as the registry holds it.
  static Registry::sValue Raw(const std::string& path, const std::string& name, RegistryRoot root = HKEY_CURRENT_USER) {
    CKey key;
    Registry::sValue value;
    // EXPECT is used because GoogleTest's ASSERT macros need a function returning void. After a
    // failure the value is returned as it stands, and the caller's comparisons run on it.
    EXPECT_EQ(CKey::Open(root, path, Registry::kRead, key), Status::Success) << path;
    EXPECT_EQ(key.QueryValue(name, value), Status::Success) << name;
    return value;
  }
  // Stores bytes directly, creating the key if needed, so a test can plant values that the typed
  // writers would not produce. The types are the Windows registry numbers: 1 is text, 3 is binary
  // and 4 is a 32-bit number. A failing ASSERT leaves only this helper; the calling test goes on.
  static void PutRaw(const std::string& path, const std::string& name, uint32_t type, std::vector<uint8_t> bytes,
                     RegistryRoot root = HKEY_CURRENT_USER) {
    CKey key;
    ASSERT_EQ(CKey::Create(root, path, Registry::kAllAccess, key), Status::Success);
    ASSERT_EQ(key.SetValue(name, type, bytes.data(), bytes.size()), Status::Success);
  }

  Registry::CScopedRegistryFolder m_scoped;
  // Refers into m_scoped, so it has to be declared after it.
  const fs::path& m_folder = m_scoped.Folder();
};

// Taking int lets the tables mix numbers and character literals without casts; each value is cut
// to its low eight bits.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}

// The path for product 8 and area 4, which is what a provider built as CVYKRegistry(8, 4) opens.
const std::string kMelvoProcessing = "Software\\VYK\\Melvo\\2.0\\Processing";

}  // namespace

// A path is the base, then product, version, area, section and sub-key, with absent parts left
// out. Product 8 and area 4 give "\Melvo", "\2.0" and "\Processing". With area 0 the section
// follows the version directly, and numbers outside the known range, such as 10 or -1, add
// nothing.
TEST(SettingsKeyPath, ProductsAreasAndSections) {
  struct Case {
    const char* section;
    const char* subKey;
    int product, area;
    const char* path;
  } cases[] = {
      {"", "", 8, 4, "Software\\VYK\\Melvo\\2.0\\Processing"},
      {"", "", 0, 0, "Software\\VYK"},
      {"", "", 10, 9, "Software\\VYK"},
      {"", "", -1, -1, "Software\\VYK"},
      {"", "", 1, 1, "Software\\VYK\\Ulmet\\7.0\\Core"},
      {"", "", 2, 2, "Software\\VYK\\Ulmet\\8.0\\Displays"},
      {"", "", 3, 3, "Software\\VYK\\Dastel\\2.0\\Drivers"},
      {"", "", 4, 5, "Software\\VYK\\Vennick\\1.1\\Utilities"},
      {"", "", 5, 6, "Software\\VYK\\Larvent\\1.0\\Calibration"},
      {"", "", 6, 7, "Software\\VYK\\Pestro\\1.0\\Import"},
      {"", "", 7, 8, "Software\\VYK\\Utilities\\1.0\\Export"},
      {"", "", 9, 0, "Software\\VYK\\Tabrin\\2.0"},
      {"Filters", "", 8, 4, "Software\\VYK\\Melvo\\2.0\\Processing\\Filters"},
      {"Melvo", "Options\\Grid", 8, 0, "Software\\VYK\\Melvo\\2.0\\Melvo\\Options\\Grid"},
      {"", "Orphan", 8, 1, "Software\\VYK\\Melvo\\2.0\\Core"},  // a sub-key only after a section
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(BuildKeyPath(c.section, c.subKey, c.product, c.area), c.path);
  }
  // Each part carries its own leading backslash and an unknown part is empty, so joining them
  // never leaves a doubled or trailing separator.
  EXPECT_EQ(GetProductKeyName(8), "\\Melvo");
  EXPECT_EQ(GetProductVersionKey(4), "\\1.1");
  EXPECT_EQ(GetProductVersionKey(0), "");
  EXPECT_EQ(GetAreaKeyName(4), "\\Processing");
  EXPECT_EQ(GetAreaKeyName(0), "");
}

// A provider given a section works in a further "Settings" key below it, while one given only
// product and area works in the key itself. BuildKeyPath does not add that last level.
TEST_F(VYKRegistryTest, ProvidersOpenTheirKeysAndSettingsSubKeys) {
  struct Case {
    // The constructors take different arguments, and the provider has to be built inside the loop,
    // so each case holds a function that makes one.
    std::function<std::unique_ptr<CVYKRegistry>()> make;
    std::string path;
  } cases[] = {
      {[] { return std::make_unique<CVYKRegistry>(8, 4); }, kMelvoProcessing},
      {[] { return std::make_unique<CVYKRegistry>("Filters", 8, 4); }, kMelvoProcessing + "\\Filters\\Settings"},
      {[] { return std::make_unique<CVYKRegistry>("Melvo", "Dialog\\Extra", 8, 0); },
       "Software\\VYK\\Melvo\\2.0\\Melvo\\Dialog\\Extra\\Settings"},
      {[] { return std::make_unique<CVYKRegistry>(0, 0); }, "Software\\VYK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto provider = c.make();
    EXPECT_TRUE(provider->IsOpen());
    EXPECT_EQ(provider->GetKeyPath(), c.path);
    // Nothing else has written to this path, so the key exists because constructing the provider
    // created it.
    EXPECT_TRUE(Registry::KeyExists(HKEY_CURRENT_USER, c.path));
  }
  // The root defaults to the current user elsewhere in these tests. Here the same path must appear
  // under the machine root only, which shows that the two roots are kept apart.
  CVYKRegistry machine(9, 0, HKEY_LOCAL_MACHINE);
  EXPECT_TRUE(Registry::KeyExists(HKEY_LOCAL_MACHINE, "Software\\VYK\\Tabrin\\2.0"));
  EXPECT_FALSE(Registry::KeyExists(HKEY_CURRENT_USER, "Software\\VYK\\Tabrin\\2.0"));
}

// What each typed write stores: the value kind and its bytes, worked out by hand.
TEST_F(VYKRegistryTest, TypedWritesStoreTheirKindsAndBytes) {
  CVYKRegistry reg(8, 4);
  struct Case {
    const char* name;
    std::function<bool()> write;
    uint32_t type;
    // Numbers are stored lowest byte first: the short -2 is 0xFFFE and becomes FE FF, and the
    // double -2.5 is 0xC004 followed by zeros, so its last two bytes are 04 C0. Long and ULong are
    // stored as binary although DWord and Int, of the same width, use the number type. Text
    // includes its closing zero, so a null text is stored as a single zero byte.
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"Byte", [&] { return reg.WriteByte("Byte", 0xAB); }, 3, Bytes({0xAB})},
      {"Short", [&] { return reg.WriteShort("Short", -2); }, 3, Bytes({0xFE, 0xFF})},
      {"Long", [&] { return reg.WriteLong("Long", 0x01020304); }, 3, Bytes({4, 3, 2, 1})},
      {"ULong", [&] { return reg.WriteULong("ULong", 0xFFFFFFFEu); }, 3, Bytes({0xFE, 0xFF, 0xFF, 0xFF})},
      {"Float", [&] { return reg.WriteFloat("Float", 1.0f); }, 3, Bytes({0, 0, 0x80, 0x3F})},
      {"Double", [&] { return reg.WriteDouble("Double", -2.5); }, 3, Bytes({0, 0, 0, 0, 0, 0, 0x04, 0xC0})},
      {"DWord", [&] { return reg.WriteDWord("DWord", 0xDEADBEEFu); }, 4, Bytes({0xEF, 0xBE, 0xAD, 0xDE})},
      {"Int", [&] { return reg.WriteInt("Int", -1); }, 4, Bytes({0xFF, 0xFF, 0xFF, 0xFF})},
      {"Char", [&] { return reg.WriteChar("Char", 'x'); }, 3, Bytes({'x'})},
      {"UChar", [&] { return reg.WriteUChar("UChar", 200); }, 3, Bytes({200})},
      {"Text", [&] { return reg.WriteString("Text", std::string("abc")); }, 1, Bytes({'a', 'b', 'c', 0})},
      {"CText", [&] { return reg.WriteString("CText", "Ä"); }, 1, Bytes({0xC3, 0x84, 0})},
      {"Empty", [&] { return reg.WriteString("Empty", nullptr); }, 1, Bytes({0})},
      {"Blob", [&] { return reg.WriteBinary("Blob", "\x01\x00\x02", 3); }, 3, Bytes({1, 0, 2})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.write());
    const Registry::sValue raw = Raw(kMelvoProcessing, c.name);
    EXPECT_EQ(raw.type, c.type);
    EXPECT_EQ(raw.data, c.bytes);
  }

  // And each reads back through its own kind.
  uint8_t b = 0; int16_t s = 0; int32_t l = 0, i = 0; uint32_t ul = 0, dw = 0; float f = 0; double d = 0;
  char ch = 0; unsigned char uc = 0; std::string text;
  EXPECT_TRUE(reg.ReadByte("Byte", b)); EXPECT_EQ(b, 0xAB);
  EXPECT_TRUE(reg.ReadShort("Short", s)); EXPECT_EQ(s, -2);
  EXPECT_TRUE(reg.ReadLong("Long", l)); EXPECT_EQ(l, 0x01020304);
  EXPECT_TRUE(reg.ReadULong("ULong", ul)); EXPECT_EQ(ul, 0xFFFFFFFEu);
  EXPECT_TRUE(reg.ReadFloat("Float", f)); EXPECT_EQ(f, 1.0f);
  EXPECT_TRUE(reg.ReadDouble("Double", d)); EXPECT_EQ(d, -2.5);
  EXPECT_TRUE(reg.ReadDWord("DWord", dw)); EXPECT_EQ(dw, 0xDEADBEEFu);
  EXPECT_TRUE(reg.ReadInt("Int", i)); EXPECT_EQ(i, -1);
  EXPECT_TRUE(reg.ReadChar("Char", ch)); EXPECT_EQ(ch, 'x');
  EXPECT_TRUE(reg.ReadUChar("UChar", uc)); EXPECT_EQ(uc, 200);
  EXPECT_TRUE(reg.ReadString("CText", text)); EXPECT_EQ(text, "Ä");
  // The variable still holds the text of the read before, so this also shows that reading an empty
  // text clears it.
  EXPECT_TRUE(reg.ReadString("Empty", text)); EXPECT_EQ(text, "");
}

// Values as another program of the family leaves them, set here byte by byte.
TEST_F(VYKRegistryTest, ReadsValuesWrittenByOtherPrograms) {
  const std::string path = kMelvoProcessing;
  // 0x2A in the lowest byte is 42. The next value is four binary bytes, which GetInt accepts just
  // like the number type.
  PutRaw(path, "Count", 4, Bytes({0x2A, 0, 0, 0}));
  PutRaw(path, "CountAsBinary", 3, Bytes({0x2B, 0, 0, 0}));
  // These are the bytes of the double 1.0, 0x3FF0000000000000, lowest byte first.
  PutRaw(path, "Scale", 3, Bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
  // Text without a closing zero is read up to its last byte, while text with a zero inside ends
  // there, so the next value gives "ab" and not "abcd".
  PutRaw(path, "Unterminated", 1, Bytes({'a', 'b', 'c'}));
  PutRaw(path, "Embedded", 1, Bytes({'a', 'b', 0, 'c', 'd', 0}));
  CVYKRegistry reg(8, 4);
  int32_t n = 0;
  EXPECT_TRUE(reg.GetInt("count", n, -1));  // names are case-insensitive
  EXPECT_EQ(n, 42);
  EXPECT_TRUE(reg.GetInt("CountAsBinary", n, -1));
  EXPECT_EQ(n, 43);
  double scale = 0;
  EXPECT_TRUE(reg.GetDouble("Scale", scale, 0));
  EXPECT_EQ(scale, 1.0);
  std::string text;
  EXPECT_TRUE(reg.GetString("Unterminated", text, "x"));
  EXPECT_EQ(text, "abc");
  EXPECT_TRUE(reg.GetString("Embedded", text, "x"));
  EXPECT_EQ(text, "ab");
}

TEST_F(VYKRegistryTest, FailedReadsGiveTheDefaultAndWriteNothing) {
  CVYKRegistry reg(8, 4);
  // Two sizes that do not fit: eight bytes are too many for a short or an int, and two are too few
  // for an int or a double. A read fails unless the size matches; it neither truncates nor pads.
  PutRaw(kMelvoProcessing, "Eight", 3, Bytes({1, 2, 3, 4, 5, 6, 7, 8}));
  PutRaw(kMelvoProcessing, "Two", 3, Bytes({1, 2}));
  PutRaw(kMelvoProcessing, "Number", 4, Bytes({1, 0, 0, 0}));
  struct Case {
    const char* what;
    std::function<bool()> get;
    std::function<bool()> holdsDefault;
  };
  // The lambdas below capture these variables by reference, so both functions of a case look at
  // the same one. Each default differs from what the variable held before, which proves that the
  // failed read assigned it.
  int32_t i = 5; int16_t s = 5; uint8_t b = 5; double d = 5; std::string text = "old"; uint32_t dw = 5;
  float f = 5; char c = 'q'; unsigned char uc = 5; int32_t l = 5; uint32_t ul = 5;
  const Case cases[] = {
      {"missing int", [&] { return reg.GetInt("Missing", i, 77); }, [&] { return i == 77; }},
      {"missing string", [&] { return reg.GetString("Missing", text, "default text"); }, [&] { return text == "default text"; }},
      {"missing string, null default", [&] { return reg.GetString("Missing", text, nullptr); }, [&] { return text.empty(); }},
      {"missing byte", [&] { return reg.GetByte("Missing", b, 9); }, [&] { return b == 9; }},
      {"missing double", [&] { return reg.GetDouble("Missing", d, 0.5); }, [&] { return d == 0.5; }},
      {"missing float", [&] { return reg.GetFloat("Missing", f, 1.5f); }, [&] { return f == 1.5f; }},
      {"missing char", [&] { return reg.GetChar("Missing", c, 'z'); }, [&] { return c == 'z'; }},
      {"missing uchar", [&] { return reg.GetUChar("Missing", uc, 250); }, [&] { return uc == 250; }},
      {"missing long", [&] { return reg.GetLong("Missing", l, -7); }, [&] { return l == -7; }},
      {"missing ulong", [&] { return reg.GetULong("Missing", ul, 7); }, [&] { return ul == 7; }},
      {"missing dword", [&] { return reg.GetDWord("Missing", dw, 8); }, [&] { return dw == 8; }},
      {"too large for a short", [&] { return reg.GetShort("Eight", s, 3); }, [&] { return s == 3; }},
      {"too large for an int", [&] { return reg.GetInt("Eight", i, 4); }, [&] { return i == 4; }},
      {"too small for an int", [&] { return reg.GetInt("Two", i, 6); }, [&] { return i == 6; }},
      {"too small for a double", [&] { return reg.GetDouble("Two", d, 2.0); }, [&] { return d == 2.0; }},
      {"a number is no text", [&] { return reg.GetString("Number", text, "t"); }, [&] { return text == "t"; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_FALSE(k.get());
    EXPECT_TRUE(k.holdsDefault());
  }
  CKey key;
  ASSERT_EQ(CKey::Open(HKEY_CURRENT_USER, kMelvoProcessing, Registry::kRead, key), Status::Success);
  std::vector<std::string> names;
  ASSERT_EQ(key.EnumValues(names), Status::Success);
  // The names come back in the order they were written, and "Missing" is not among them, so asking
  // for a default does not store it.
  EXPECT_EQ(names, (std::vector<std::string>{"Eight", "Two", "Number"}));

  // Binary reads report the size a larger value needs.
  uint8_t buffer[4];
  // The size goes in as the room in the buffer and comes out as the size of the stored value, here
  // from 4 to 8.
  uint32_t size = sizeof buffer;
  EXPECT_FALSE(reg.ReadBinary("Eight", buffer, size));
  EXPECT_EQ(size, 8u);
  // The failed read left 8 here, more than the buffer holds, so the capacity has to be set again
  // before the next call.
  size = sizeof buffer;
  EXPECT_TRUE(reg.ReadBinary("Two", buffer, size));
  EXPECT_EQ(size, 2u);
}

TEST_F(VYKRegistryTest, LongTextsUpToTheLimitReadBack) {
  CVYKRegistry reg(8, 4);
  struct Case {
    std::size_t length;
    // The limit counts the closing zero: a text of kMaxSettingsStringBytes - 1 characters just
    // fits, and one more no longer reads. Writing has no such limit here, so the longest text is
    // stored but comes back as the default.
    bool reads;
  } cases[] = {{259, true}, {260, true}, {kMaxSettingsStringBytes - 1, true}, {kMaxSettingsStringBytes, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const std::string text(c.length, 'p');
    ASSERT_TRUE(reg.WriteString("Path", text));
    std::string read;
    EXPECT_EQ(reg.GetString("Path", read, "default"), c.reads);
    EXPECT_EQ(read, c.reads ? text : "default");
  }
}

TEST_F(VYKRegistryTest, ByteArraysKeepTheirSizeBeside) {
  CVYKRegistry reg(8, 4);
  const std::vector<uint8_t> ten = Bytes({0, 1, 2, 3, 4, 5, 6, 7, 8, 0xFF});
  // An array takes two values: the bytes under the given name, and their count under that name
  // with "-size of bytearray" added. Code that deletes or copies one has to handle the other as
  // well.
  ASSERT_TRUE(reg.WriteByteArray("Layout", ten));
  Registry::sValue bytes = Raw(kMelvoProcessing, "Layout");
  EXPECT_EQ(bytes.type, Registry::REG_BINARY);
  EXPECT_EQ(bytes.data, ten);
  Registry::sValue size = Raw(kMelvoProcessing, "Layout-size of bytearray");
  EXPECT_EQ(size.type, Registry::REG_DWORD);
  EXPECT_EQ(size.data, Bytes({10, 0, 0, 0}));
  std::vector<uint8_t> read;
  ASSERT_TRUE(reg.ReadByteArray("Layout", read));
  EXPECT_EQ(read, ten);

  ASSERT_TRUE(reg.WriteByteArray("None", {}));
  // Filled beforehand so that the empty result is seen to come from the read. An empty array
  // counts as a successful read, unlike a damaged one.
  read = Bytes({1});
  EXPECT_TRUE(reg.ReadByteArray("None", read));
  EXPECT_TRUE(read.empty());

  // Damaged pairs: the array comes back empty and the read fails.
  struct Case {
    const char* what;
    std::vector<uint8_t> sizeBytes;  // empty: no size value
    std::vector<uint8_t> data;
  } cases[] = {
      {"no size value", {}, Bytes({1, 2, 3})},
      {"size larger than the bytes", Bytes({12, 0, 0, 0}), Bytes({1, 2, 3})},
      {"size smaller than the bytes", Bytes({2, 0, 0, 0}), Bytes({1, 2, 3})},
      {"negative size", Bytes({0xFF, 0xFF, 0xFF, 0xFF}), Bytes({1, 2, 3})},
      {"absurd size", Bytes({0, 0, 0, 0x7F}), Bytes({1, 2, 3})},
      {"size but no bytes", Bytes({3, 0, 0, 0}), {}},
  };
  // The stored size has to equal the number of bytes exactly, so both 12 and 2 are refused for
  // three bytes. Four bytes of FF are -1, and 0x7F000000 is over two billion, which must be
  // refused as well.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both values are removed first because the writes below are skipped for empty fields;
    // otherwise the size or bytes of the previous case would remain and complete the pair.
    reg.DeleteValue("Damaged");
    reg.DeleteValue("Damaged-size of bytearray");
    if (!c.data.empty()) PutRaw(kMelvoProcessing, "Damaged", 3, c.data);
    if (!c.sizeBytes.empty()) PutRaw(kMelvoProcessing, "Damaged-size of bytearray", 4, c.sizeBytes);
    read = Bytes({9, 9});
    EXPECT_FALSE(reg.ReadByteArray("Damaged", read));
    EXPECT_TRUE(read.empty());
  }
}

TEST_F(VYKRegistryTest, DeletingAKeyTreeRemovesEveryLevel) {
  // Constructing the providers creates the keys, each with its own Settings level, so the tree
  // reaches down to Tree\Middle\Deep\Settings. The providers stay alive while their keys are
  // deleted.
  CVYKRegistry top("Tree", 8, 4);
  CVYKRegistry middle("Tree", "Middle", 8, 4);
  CVYKRegistry deepest("Tree", "Middle\\Deep", 8, 4);
  ASSERT_TRUE(deepest.WriteInt("v", 1));
  CVYKRegistry sibling("Other", 8, 4);
  const std::string tree = kMelvoProcessing + "\\Tree";
  ASSERT_TRUE(Registry::KeyExists(HKEY_CURRENT_USER, tree + "\\Middle\\Deep\\Settings"));

  // A path that does not exist and an empty path are both refused, and neither attempt may touch
  // the existing tree.
  EXPECT_FALSE(top.DeleteKeyTree(kMelvoProcessing + "\\NoSuchKey"));
  EXPECT_FALSE(top.DeleteKeyTree(""));
  // This KeyExists takes a section, product and area, whereas Registry::KeyExists takes a root and
  // the full path.
  EXPECT_TRUE(KeyExists("Tree", 8, 4));

  EXPECT_TRUE(top.DeleteKeyTree(tree));
  // Lists the parent, the levels in between and the leaves, so a key left behind at any of these
  // depths is noticed.
  for (const std::string& path : {tree, tree + "\\Settings", tree + "\\Middle", tree + "\\Middle\\Deep",
                                  tree + "\\Middle\\Deep\\Settings"}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(Registry::KeyExists(HKEY_CURRENT_USER, path));
  }
  EXPECT_FALSE(KeyExists("Tree", 8, 4));
  EXPECT_TRUE(KeyExists("Other", 8, 4));
  int32_t v = 0;
  // The provider outlives its key: the read fails and hands back the default.
  EXPECT_FALSE(deepest.GetInt("v", v, -1));
  EXPECT_EQ(v, -1);

  // A provider whose key was deleted under it writes the key back rather than losing the value.
  ASSERT_TRUE(deepest.WriteInt("Version", 1));
  // A new provider reads the value, so it is found by its path and not through whatever the first
  // provider still holds.
  CVYKRegistry reopened("Tree", "Middle\\Deep", 8, 4);
  EXPECT_TRUE(reopened.GetInt("Version", v, 0));
  EXPECT_EQ(v, 1);

  EXPECT_TRUE(DeleteSettingsKey("Other", 8, 4));
  EXPECT_FALSE(KeyExists("Other", 8, 4));
  // The second attempt finds nothing to delete and says so.
  EXPECT_FALSE(DeleteSettingsKey("Other", 8, 4));
}

TEST_F(VYKRegistryTest, WindowPlacementAndDisplayRecords) {
  CVYKRegistry reg("Melvo", 8, 0);
  // The record is eleven 32-bit numbers, 44 bytes in all, which is also the value of its length
  // field.
  sWindowPlacement placement;
  placement.length = 0;  // always written as 44
  placement.flags = 2;
  placement.showCmd = 3;
  placement.minX = -1; placement.minY = -2; placement.maxX = 5; placement.maxY = 6;
  placement.left = 10; placement.top = 20; placement.right = 810; placement.bottom = 620;
  ASSERT_TRUE(reg.WriteWindowPlacement(placement));
  const Registry::sValue raw = Raw(reg.GetKeyPath(), "Window");
  EXPECT_EQ(raw.type, Registry::REG_BINARY);
  // The fields follow in order, lowest byte first: -1 is four bytes of FF, 810 is 0x032A and gives
  // 2A 03, and 620 is 0x026C and gives 6C 02.
  EXPECT_EQ(raw.data, Bytes({44, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF,
                             5, 0, 0, 0, 6, 0, 0, 0, 10, 0, 0, 0, 20, 0, 0, 0, 0x2A, 3, 0, 0, 0x6C, 2, 0, 0}));
  sWindowPlacement read;
  ASSERT_TRUE(reg.ReadWindowPlacement(read));
  EXPECT_EQ(read.length, 44);
  EXPECT_EQ(read.minY, -2);
  EXPECT_EQ(read.bottom, 620);

  // Forty bytes are one field short of the record, so the read is refused as a whole and no field
  // is overwritten.
  PutRaw(reg.GetKeyPath(), "Window", 3, std::vector<uint8_t>(40, 0));
  EXPECT_FALSE(reg.ReadWindowPlacement(read));
  EXPECT_EQ(read.bottom, 620);  // untouched

  sDisplayRegistrySettings display;
  // Numbering the bytes 0 to 63 shows which ones the writer changes: the first four become the
  // length 44, and from byte 4 on they are stored as given.
  for (std::size_t k = 0; k < display.bytes.size(); ++k) display.bytes[k] = static_cast<uint8_t>(k);
  ASSERT_TRUE(reg.WriteDisplaySettings(display));
  const Registry::sValue stored = Raw(reg.GetKeyPath(), "Display Registry Settings");
  ASSERT_EQ(stored.data.size(), 64u);
  EXPECT_EQ(std::vector<uint8_t>(stored.data.begin(), stored.data.begin() + 5), Bytes({44, 0, 0, 0, 4}));
  sDisplayRegistrySettings back;
  ASSERT_TRUE(reg.ReadDisplaySettings(back));
  EXPECT_EQ(back.bytes[63], 63);
  EXPECT_EQ(back.bytes[0], 44);
}

TEST_F(VYKRegistryTest, AProviderWithoutAKeyFailsEverything) {
  // The registry folder lies below a plain file, so no database can be made or opened.
  const fs::path blocker = m_folder / "blocker";
  std::ofstream(blocker) << "x";
  ::setenv("VYK_REGISTRY_DIR", (blocker / "registry").c_str(), 1);
  // Has to be built after the environment variable is changed, so that it looks for its registry
  // below the plain file.
  CVYKRegistry reg(8, 4);
  EXPECT_FALSE(reg.IsOpen());
  // The path is still reported, so having a path does not mean the key is open; IsOpen tells that.
  EXPECT_EQ(reg.GetKeyPath(), kMelvoProcessing);
  EXPECT_FALSE(reg.WriteInt("v", 1));
  EXPECT_FALSE(reg.WriteString("s", "t"));
  EXPECT_FALSE(reg.WriteByteArray("a", Bytes({1})));
  int32_t v = 3;
  // The two families differ on failure: Read leaves the variable at 3, while Get replaces it with
  // the default 9.
  EXPECT_FALSE(reg.ReadInt("v", v));
  EXPECT_EQ(v, 3);
  EXPECT_FALSE(reg.GetInt("v", v, 9));
  EXPECT_EQ(v, 9);
  std::string text = "kept";
  EXPECT_FALSE(reg.ReadString("s", text));
  EXPECT_EQ(text, "kept");
  // Outputs stay as they were: the byte array is not emptied, the binary size not changed.
  std::vector<uint8_t> array = Bytes({7, 8});
  EXPECT_FALSE(reg.ReadByteArray("a", array));
  EXPECT_EQ(array, Bytes({7, 8}));
  uint8_t buffer[2] = {5, 6};
  uint32_t size = sizeof buffer;
  EXPECT_FALSE(reg.ReadBinary("a", buffer, size));
  EXPECT_EQ(size, 2u);
  EXPECT_EQ(buffer[0], 5);
  sWindowPlacement placement;
  placement.left = 123;
  EXPECT_FALSE(reg.ReadWindowPlacement(placement));
  EXPECT_EQ(placement.left, 123);
  EXPECT_FALSE(reg.GetString("s", text, "fallback"));
  EXPECT_EQ(text, "fallback");
  EXPECT_FALSE(reg.DeleteValue("v"));
  EXPECT_FALSE(reg.DeleteKeyTree(kMelvoProcessing));
}

namespace {

// A frame without windows. SaveBarState takes the layout from state, the check asks HasControlBar
// about ids, and a restored layout ends up in applied.
class CFakeFrame : public IDockFrame {
 public:
  std::vector<uint32_t> ids;
  sDockState state;
  sDockState applied;
  // Counts the calls, so a test can tell that a refused layout never reached the frame.
  int appliedCount = 0;
  sDockState GetDockState() const override { return state; }
  bool HasControlBar(uint32_t id) const override { return std::find(ids.begin(), ids.end(), id) != ids.end(); }
  void SetDockState(const sDockState& s) override {
    applied = s;
    ++appliedCount;
  }
};

sDockState SampleState() {
  sDockState state;
  sDockBar toolbar;
  toolbar.id = 0xE800;
  toolbar.mruWidth = 300;
  toolbar.x = 4;
  sDockBar dock;
  dock.id = 0xE81B;
  // Lists the other bar between zeros. Loading succeeds although no frame has a bar with id 0, so
  // a zero entry is not treated as a missing bar.
  dock.entries = {0, 0xE800, 0};
  state.bars = {toolbar, dock};
  state.layout = "layout2|name=Main";
  return state;
}

}  // namespace

// The record is a version, a bar count, the bars, then the layout text. Numbers take four bytes,
// lowest first, and flags take one byte each. Every list or text is preceded by its length, and
// the text has no closing zero.
TEST(DockStateRecord, EncodesFieldByField) {
  sDockState state;
  sDockBar bar;
  bar.id = 0xE800;
  bar.visible = true;
  // Unlike its two neighbours, so mixing up horizontal with either of them would change the bytes.
  bar.horizontal = false;
  bar.floating = true;
  bar.mruWidth = -1;
  bar.x = 2;
  // 256 sets only the second byte, so a wrong byte order would show both here and in the decoded
  // value below.
  bar.y = 0x0100;
  bar.entries = {0, 0xE801};
  state.bars = {bar};
  state.layout = "ab";
  const std::vector<uint8_t> expected = Bytes({
      1, 0, 0, 0,                                  // version
      1, 0, 0, 0,                                  // one bar
      0x00, 0xE8, 0, 0,                            // id
      1, 0, 1,                                     // visible, horizontal, floating
      0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 0, 1, 0, 0,  // mruWidth, x, y
      2, 0, 0, 0, 0, 0, 0, 0, 0x01, 0xE8, 0, 0,    // two entries
      2, 0, 0, 0, 'a', 'b'});                      // layout text
  EXPECT_EQ(EncodeDockState(state), expected);

  sDockState decoded;
  std::string error;
  ASSERT_TRUE(DecodeDockState(expected, decoded, error)) << error;
  ASSERT_EQ(decoded.bars.size(), 1u);
  EXPECT_EQ(decoded.bars[0].id, 0xE800u);
  EXPECT_FALSE(decoded.bars[0].horizontal);
  EXPECT_TRUE(decoded.bars[0].floating);
  EXPECT_EQ(decoded.bars[0].y, 256);
  EXPECT_EQ(decoded.bars[0].entries, (std::vector<uint32_t>{0, 0xE801}));
  EXPECT_EQ(decoded.layout, "ab");

  // The full record is 45 bytes. Dropping the last leaves one letter where the length promises
  // two. Cutting at 20 ends inside x, since the header takes 8 bytes, the id 4, the flags 3 and
  // the width 4, which puts x at 19 to 22. A count of 0x7FFFFFFF must be refused too, and bytes
  // after the text are an error, not ignored.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* message;
  } cases[] = {
      {"truncated", std::vector<uint8_t>(expected.begin(), expected.end() - 1), "layout text"},
      {"cut in a bar", std::vector<uint8_t>(expected.begin(), expected.begin() + 20), "short"},
      {"other version", Bytes({2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), "version 2"},
      {"absurd bar count", Bytes({1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F}), "bars"},
      {"trailing bytes", [&] { auto b = expected; b.push_back(0); return b; }(), "too many"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(DecodeDockState(c.bytes, decoded, error));
    // Only a fragment of the message is compared, enough to show that the record was refused for
    // the intended reason.
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST_F(VYKRegistryTest, BarStateIsSavedCheckedAndRestored) {
  CVYKRegistry reg("Melvo", 8, 0);
  CFakeFrame frame;
  frame.ids = {0xE800, 0xE81B};
  frame.state = SampleState();
  // An empty name stands for the sub-key "BarState" below the provider's key; other names are
  // taken as paths below that key, so several layouts can be kept side by side.
  ASSERT_TRUE(reg.SaveBarState(frame, ""));
  EXPECT_TRUE(Registry::KeyExists(HKEY_CURRENT_USER, reg.GetKeyPath() + "\\BarState"));
  ASSERT_TRUE(reg.SaveBarState(frame, "BarState\\Main-Summary"));

  EXPECT_TRUE(reg.LoadBarState(frame, ""));
  EXPECT_EQ(frame.applied.bars.size(), 2u);
  EXPECT_EQ(frame.applied.bars[1].entries, (std::vector<uint32_t>{0, 0xE800, 0}));
  EXPECT_EQ(frame.applied.layout, "layout2|name=Main");
  EXPECT_TRUE(reg.LoadBarState(frame, "BarState\\Main-Summary"));
  EXPECT_EQ(frame.appliedCount, 2);

  // A layout naming a bar the frame lacks, or nothing saved, is not applied.
  CFakeFrame smaller;
  smaller.ids = {0xE81B};
  // The saved layout names 0xE800, which this frame lacks. CheckBarState gives the same answer as
  // LoadBarState but applies nothing.
  EXPECT_FALSE(reg.CheckBarState(smaller, ""));
  EXPECT_FALSE(reg.LoadBarState(smaller, ""));
  EXPECT_FALSE(reg.LoadBarState(frame, "Nothing"));
  EXPECT_EQ(smaller.appliedCount, 0);

  // A bar listing more than 256 entries is refused; 256 are accepted.
  for (uint32_t entries : {256u, 257u}) {
    SCOPED_TRACE(entries);
    sDockState big = SampleState();
    // Each entry names a bar the frame has, so only the number of entries can cause the refusal.
    big.bars[1].entries.assign(entries, 0xE800);
    // Written past SaveBarState, which also shows where a layout lives: in the binary value
    // "DockState" of the named sub-key.
    PutRaw(reg.GetKeyPath() + "\\Big", "DockState", 3, EncodeDockState(big));
    EXPECT_EQ(reg.CheckBarState(frame, "Big"), entries <= 256);
  }
}

TEST_F(VYKRegistryTest, ChartKernelFoldersComeFromProductNine) {
  const std::string path = "Software\\VYK\\Tabrin\\2.0";
  std::string folder = "unchanged";
  // With neither root holding a value, both calls fail and leave the text as it was.
  EXPECT_FALSE(GetTabrinDataFolder(folder));
  EXPECT_FALSE(GetTabrinPathFolder(folder));
  EXPECT_EQ(folder, "unchanged");

  // Set for the machine only at first, so the folder found has to come from the machine root.
  PutRaw(path, "VYK_TABRIN2_DATA", 1, Bytes({'/', 'm', 0}), HKEY_LOCAL_MACHINE);
  PutRaw(path, "VYK_TABRIN2_PATH", 1, Bytes({'/', 'k', 0}), HKEY_LOCAL_MACHINE);
  EXPECT_TRUE(GetTabrinDataFolder(folder));
  EXPECT_EQ(folder, "/m");

  // The same names under the current user now win over the machine's. The choice depends on
  // whether the value exists, not on its content: the empty user path is returned in place of
  // "/k".
  PutRaw(path, "VYK_TABRIN2_DATA", 1, Bytes({'/', 'u', 0}));
  PutRaw(path, "VYK_TABRIN2_PATH", 1, Bytes({0}));  // found, though empty
  EXPECT_TRUE(GetTabrinDataFolder(folder));
  EXPECT_EQ(folder, "/u");
  EXPECT_TRUE(GetTabrinPathFolder(folder));
  EXPECT_EQ(folder, "");
}

TEST_F(VYKRegistryTest, TwoProvidersOnOneKeySeeEachOthersWrites) {
  CVYKRegistry first("Shared", 8, 4);
  // The section differs only in case, so both providers work on the same key; the reads below vary
  // the case of value names as well.
  CVYKRegistry second("shared", 8, 4);
  ASSERT_TRUE(first.WriteInt("A", 1));
  ASSERT_TRUE(second.WriteInt("B", 2));
  int32_t a = 0, b = 0;
  // Both providers were opened before either write, so neither may keep answering from what it saw
  // on opening.
  EXPECT_TRUE(second.GetInt("a", a, 0));
  EXPECT_TRUE(first.GetInt("b", b, 0));
  EXPECT_EQ(a + b, 3);
  EXPECT_TRUE(first.DeleteValue("B"));
  // The value was written by the second provider and deleted by the first, and the second must no
  // longer find it.
  EXPECT_FALSE(second.GetInt("B", b, -1));
}
