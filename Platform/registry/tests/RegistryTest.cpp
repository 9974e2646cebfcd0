/*
 * Exercises the registry through its key handles and free functions, against real SQLite files in
 * a temporary folder. The fixture redirects both roots before a test body runs, so the tests built
 * on it start with no keys and can look at the files themselves. One group checks names, values,
 * enumeration, deletion and rights by calls alone. A second writes database files with sqlite3
 * directly and checks what the registry reads, refuses or recovers. The last group lets processes
 * and threads write at once and counts what arrived. The location test stands outside the fixture,
 * because it sets the environment itself.
 */
#include "Registry.h"
#include "ScopedRegistryFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

using namespace Vyk::Registry;

namespace {

// GoogleTest builds a new fixture object for each test, so keys made in one test are not there in
// the next.
class RegistryTest : public ::testing::Test {
 protected:
  // Must exist before the first registry call of a test, since the setting it makes decides which
  // files are opened.
  CScopedRegistryFolder m_folder;

  // Uses EXPECT because the ASSERT macros work only in functions returning void. After a failure
  // the key is still handed back, and the test goes on with it.
  CKey CreateKey(std::string_view path, Root root = Root::CurrentUser) {
    CKey key;
    EXPECT_EQ(CKey::Create(root, path, kAllAccess, key), Status::Success) << LastErrorText();
    return key;
  }
};

// Takes int so that character literals and numbers such as 0xFF can stand in one list without a
// narrowing error; the cast keeps the low eight bits.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}

}  // namespace

TEST_F(RegistryTest, CreateMakesEveryLevelAndOpenFindsItWhateverTheCase) {
  bool created = false;
  CKey key;
  ASSERT_EQ(CKey::Create(Root::CurrentUser, "Software\\VYK\\Melvo\\2.0", kAllAccess, key, &created), Status::Success);
  EXPECT_TRUE(created);
  // The path differs from the first in case alone. The flag still holds true from the first call,
  // so this also shows that Create writes false for a key it merely opened.
  ASSERT_EQ(CKey::Create(Root::CurrentUser, "SOFTWARE\\vyk\\melvo\\2.0", kAllAccess, key, &created), Status::Success);
  EXPECT_FALSE(created);

  // "2.1" and "Melv" are near misses: a prefix of a name is no match. A doubled, leading or
  // trailing backslash is refused as an invalid name, neither tidied up nor reported as not found.
  struct Case {
    const char* path;
    Status expected;
  } cases[] = {
      {"Software", Status::Success},
      {"software\\VYK", Status::Success},
      {"Software\\Vyk\\MELVO\\2.0", Status::Success},
      {"Software\\VYK\\Melvo\\2.1", Status::NotFound},
      {"Software\\VYK\\Melv", Status::NotFound},
      {"Software\\\\VYK", Status::InvalidName},
      {"\\Software", Status::InvalidName},
      {"Software\\", Status::InvalidName},
      {"", Status::Success},  // the root itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    CKey opened;
    EXPECT_EQ(CKey::Open(Root::CurrentUser, c.path, kRead, opened), c.expected);
    EXPECT_EQ(opened.IsOpen(), c.expected == Status::Success);
  }
  // The names keep the spelling of their first creation.
  CKey vyk;
  // The second Create spelled the last levels "melvo\2.0", yet the enumeration must give "Melvo".
  ASSERT_EQ(CKey::Open(Root::CurrentUser, "software\\vyk", kRead, vyk), Status::Success);
  std::vector<std::string> names;
  ASSERT_EQ(vyk.EnumSubKeys(names), Status::Success);
  EXPECT_EQ(names, std::vector<std::string>{"Melvo"});
}

TEST_F(RegistryTest, KeyNameLengthsAndUnicodeCase) {
  // The limit counts one level, not the path: "A\" plus the longest name is two characters over it
  // and still passes, while one more "k" in the level is refused.
  const std::string longest(kMaxKeyNameLength, 'k');
  CKey key;
  EXPECT_EQ(CKey::Create(Root::CurrentUser, "A\\" + longest, kAllAccess, key), Status::Success);
  EXPECT_EQ(CKey::Create(Root::CurrentUser, "A\\" + longest + "k", kAllAccess, key), Status::InvalidName);
  // The key was open from the successful Create before; the refused one must leave it closed, not
  // still pointing at the earlier key.
  EXPECT_FALSE(key.IsOpen());

  // Folding reaches beyond ASCII, but "ß" stays a single letter and does not become "ss".
  EXPECT_EQ(FoldName("ÄrgerÖL"), "ärgeröl");
  EXPECT_EQ(FoldName("Straße"), "straße");
  // The explicit length 2 ends the text in a lone lead byte. The "A" before it is still folded and
  // the broken byte passes through unchanged.
  EXPECT_EQ(FoldName(std::string("A\xC3", 2)), std::string("a\xC3", 2));  // broken UTF-8 kept
  CreateKey("Projekte\\Übersicht");
  EXPECT_TRUE(KeyExists(Root::CurrentUser, "projekte\\übersicht"));
}

TEST_F(RegistryTest, ValuesKeepTypeNumberAndBytes) {
  CKey key = CreateKey("Software\\VYK\\Test");
  ASSERT_EQ(key.SetString("Name", "abc"), Status::Success);
  ASSERT_EQ(key.SetDWord("Count", 0x12345678u), Status::Success);
  ASSERT_EQ(key.SetBinary("Blob", Bytes({0, 1, 0xFF})), Status::Success);
  // A value without bytes is still a value: the query below must give Success with empty data,
  // unlike "Missing".
  ASSERT_EQ(key.SetBinary("Empty", {}), Status::Success);
  ASSERT_EQ(key.SetString("", "default value"), Status::Success);

  // The types are written as plain numbers because they are what the database stores. A string
  // includes its closing zero, so "abc" takes four bytes, and 0x12345678 is stored lowest byte
  // first as 78 56 34 12.
  struct Case {
    const char* name;
    uint32_t type;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"Name", 1, Bytes({'a', 'b', 'c', 0})},
      {"name", 1, Bytes({'a', 'b', 'c', 0})},
      {"Count", 4, Bytes({0x78, 0x56, 0x34, 0x12})},
      {"Blob", 3, Bytes({0, 1, 0xFF})},
      {"Empty", 3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sValue value;
    ASSERT_EQ(key.QueryValue(c.name, value), Status::Success);
    EXPECT_EQ(value.type, c.type);
    EXPECT_EQ(value.data, c.bytes);
  }
  sValue missing;
  EXPECT_EQ(key.QueryValue("Missing", missing), Status::NotFound);

  // Overwriting changes type and bytes but keeps the value's place and spelling.
  ASSERT_EQ(key.SetDWord("NAME", 7), Status::Success);
  std::vector<std::string> names;
  ASSERT_EQ(key.EnumValues(names), Status::Success);
  // Values come in the order they were first set, not sorted; the empty name set last stands at
  // the end.
  EXPECT_EQ(names, (std::vector<std::string>{"Name", "Count", "Blob", "Empty", ""}));
  sValue value;
  ASSERT_EQ(key.QueryValue("name", value), Status::Success);
  EXPECT_EQ(value.type, REG_DWORD);

  // Deletion ignores case as well, so the second call, in the original spelling, finds nothing
  // left.
  ASSERT_EQ(key.DeleteValue("COUNT"), Status::Success);
  EXPECT_EQ(key.DeleteValue("Count"), Status::NotFound);
  EXPECT_EQ(key.QueryValue("Count", value), Status::NotFound);
}

TEST_F(RegistryTest, BufferReadsReportTheSizeNeeded) {
  CKey key = CreateKey("Buffers");
  ASSERT_EQ(key.SetBinary("Eight", Bytes({1, 2, 3, 4, 5, 6, 7, 8})), Status::Success);
  uint8_t buffer[16] = {};
  struct Case {
    uint32_t capacity;
    Status expected;
    uint32_t sizeAfter;
  } cases[] = {{0, Status::MoreData, 8}, {7, Status::MoreData, 8}, {8, Status::Success, 8}, {16, Status::Success, 8}};
  // The size goes in as the capacity and comes back as the length of the value, on failure too.
  // With capacity 7 the call gives MoreData and 8; with 16 it succeeds and lowers the size to 8.
  // The type is reported in both cases.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.capacity);
    uint32_t size = c.capacity, type = 0;
    EXPECT_EQ(key.QueryValue("Eight", &type, buffer, &size), c.expected);
    EXPECT_EQ(size, c.sizeAfter);
    EXPECT_EQ(type, REG_BINARY);
  }
  EXPECT_EQ(buffer[7], 8);
  uint32_t size = 0;
  // Without a buffer the call is a question for the size, so it succeeds although the size passed
  // in is 0.
  EXPECT_EQ(key.QueryValue("Eight", nullptr, nullptr, &size), Status::Success);
  EXPECT_EQ(size, 8u);
}

TEST_F(RegistryTest, EnumerationOrderAndEnd) {
  CKey key = CreateKey("Enum");
  for (const char* name : {"beta", "Alpha", "gamma", "ALPHA2"}) CreateKey(std::string("Enum\\") + name);
  std::vector<std::string> names;
  ASSERT_EQ(key.EnumSubKeys(names), Status::Success);
  // Sub-keys are sorted by folded name, not by creation. Plain byte order would put "ALPHA2"
  // before "Alpha", because "L" sorts before "l"; folded, "alpha" is a prefix of "alpha2" and
  // comes first.
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "ALPHA2", "beta", "gamma"}));
  std::string name;
  // Indexes start at 0, so 3 is the last of four keys and 4 is the end.
  EXPECT_EQ(key.EnumKey(3, name), Status::Success);
  EXPECT_EQ(name, "gamma");
  EXPECT_EQ(key.EnumKey(4, name), Status::NoMoreItems);
  // The key has sub-keys but no values yet; the two are counted separately.
  EXPECT_EQ(key.EnumValue(0, name), Status::NoMoreItems);
  ASSERT_EQ(key.SetDWord("z", 1), Status::Success);
  ASSERT_EQ(key.SetDWord("a", 2), Status::Success);
  sValue value;
  // Values, unlike sub-keys, keep the order of setting: "z" was set first, so index 1 is "a".
  ASSERT_EQ(key.EnumValue(1, name, &value), Status::Success);
  EXPECT_EQ(name, "a");
  EXPECT_EQ(value.data, Bytes({2, 0, 0, 0}));
}

TEST_F(RegistryTest, DeleteTreeRemovesEveryLevelAndStaleHandlesFail) {
  CKey top = CreateKey("Tree\\One");
  CKey deep = CreateKey("Tree\\One\\Two\\Three");
  ASSERT_EQ(deep.SetDWord("v", 1), Status::Success);
  CreateKey("Tree\\Sibling");

  // A key with sub-keys is not deleted on its own.
  CKey tree;
  ASSERT_EQ(CKey::Open(Root::CurrentUser, "Tree", kAllAccess, tree), Status::Success);
  // The handle has full access, so the refusal comes from "Two" below the key, not from missing
  // rights.
  EXPECT_EQ(tree.DeleteSubKey("One"), Status::AccessDenied);

  ASSERT_EQ(DeleteTree(Root::CurrentUser, "tree\\one"), Status::Success);
  for (const char* path : {"Tree\\One", "Tree\\One\\Two", "Tree\\One\\Two\\Three"}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(KeyExists(Root::CurrentUser, path));
  }
  EXPECT_TRUE(KeyExists(Root::CurrentUser, "Tree\\Sibling"));
  EXPECT_EQ(DeleteTree(Root::CurrentUser, "Tree\\One"), Status::NotFound);
  // For the free function an empty path would mean the root itself, which is refused. The member
  // function further down accepts an empty path and clears its own key.
  EXPECT_EQ(DeleteTree(Root::CurrentUser, ""), Status::InvalidName);

  // The old handle stays dead even when a key of the same name comes back.
  CreateKey("Tree\\One\\Two\\Three");
  sValue value;
  EXPECT_EQ(deep.QueryValue("v", value), Status::KeyDeleted);
  EXPECT_EQ(deep.SetDWord("v", 2), Status::KeyDeleted);
  std::string name;
  // This handle belongs to "Tree\One", which came back as a mere intermediate level of the new
  // path; that does not revive it either.
  EXPECT_EQ(top.EnumKey(0, name), Status::KeyDeleted);

  // An empty path clears the key's contents but keeps the key.
  ASSERT_EQ(tree.SetDWord("x", 1), Status::Success);
  ASSERT_EQ(tree.DeleteTree(""), Status::Success);
  EXPECT_TRUE(KeyExists(Root::CurrentUser, "Tree"));
  std::vector<std::string> names;
  ASSERT_EQ(tree.EnumSubKeys(names), Status::Success);
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(tree.QueryValue("x", value), Status::NotFound);

  // A value and a sub-key may share a name under one parent. DeleteSubKey must go for the key.
  ASSERT_EQ(tree.SetDWord("leaf", 1), Status::Success);
  CreateKey("Tree\\Leaf");
  EXPECT_EQ(tree.DeleteSubKey("leaf"), Status::Success);
  EXPECT_FALSE(KeyExists(Root::CurrentUser, "Tree\\Leaf"));
}

TEST_F(RegistryTest, ReplaceContentsSwapsEverythingBelowTheKeyOrNothing) {
  CKey key = CreateKey("Swap");
  ASSERT_EQ(key.SetString("0 Value", "old"), Status::Success);
  ASSERT_EQ(key.SetString("5 Value", "stale"), Status::Success);
  CreateKey("Swap\\Child");
  // Builds string data as SetString stores it, with the closing zero, so that it can be compared
  // with a queried value.
  auto text = [](const std::string& t) {
    sValue v{REG_SZ, std::vector<uint8_t>(t.begin(), t.end())};
    v.data.push_back(0);
    return v;
  };
  // Gives the value names in enumeration order, so a comparison checks both presence and order.
  auto values = [&](CKey& k) {
    std::vector<std::string> names;
    EXPECT_EQ(k.EnumValues(names), Status::Success);
    return names;
  };

  // A value name no key can hold refuses the whole change before anything is touched.
  const std::vector<std::pair<std::string, sValue>> bad{{"0 Value", text("new")},
                                                        {std::string(kMaxValueNameLength + 1, 'n'), text("x")}};
  // The valid pair comes first on purpose: an implementation that wrote pair by pair would already
  // have changed the key when it met the name that is one character too long.
  EXPECT_NE(key.ReplaceContents(bad), Status::Success);
  EXPECT_EQ(values(key), (std::vector<std::string>{"0 Value", "5 Value"}));
  EXPECT_TRUE(KeyExists(Root::CurrentUser, "Swap\\Child"));

  // A handle that may not delete changes nothing.
  CKey writer;
  // The handle may set and query but not delete, and replacing the contents removes old values and
  // sub-keys.
  ASSERT_EQ(CKey::Open(Root::CurrentUser, "Swap", kSetValue | kQueryValue, writer), Status::Success);
  EXPECT_EQ(writer.ReplaceContents({{"1 Value", text("x")}}), Status::AccessDenied);
  EXPECT_EQ(values(key), (std::vector<std::string>{"0 Value", "5 Value"}));

  ASSERT_EQ(key.ReplaceContents({{"Value count", sValue{REG_DWORD, {1, 0, 0, 0}}}, {"0 Value", text("new")}}),
            Status::Success);
  // The new values take the order of the list. "0 Value" existed before but does not keep its old
  // first place, and "5 Value" is gone.
  EXPECT_EQ(values(key), (std::vector<std::string>{"Value count", "0 Value"}));
  EXPECT_FALSE(KeyExists(Root::CurrentUser, "Swap\\Child"));
  sValue value;
  ASSERT_EQ(key.QueryValue("0 Value", value), Status::Success);
  EXPECT_EQ(value.data, text("new").data);
}

TEST_F(RegistryTest, AccessRightsAreEnforced) {
  CreateKey("Rights");
  CKey reader;
  // The handle carries the query right alone, so setting a value, creating a sub-key and listing
  // sub-keys must each be refused.
  ASSERT_EQ(CKey::Open(Root::CurrentUser, "Rights", kQueryValue, reader), Status::Success);
  EXPECT_EQ(reader.SetDWord("v", 1), Status::AccessDenied);
  CKey sub;
  EXPECT_EQ(reader.CreateSubKey("Sub", kAllAccess, sub), Status::AccessDenied);
  std::vector<std::string> names;
  EXPECT_EQ(reader.EnumSubKeys(names), Status::AccessDenied);
  // A key never opened gives InvalidHandle, which lets callers tell it from an open key without
  // the right.
  CKey closed;
  EXPECT_EQ(closed.SetDWord("v", 1), Status::InvalidHandle);
}

TEST_F(RegistryTest, NamesAreDataNeverSql) {
  // Pasted into a statement as text, this name would close the string literal and run a second
  // statement. It serves as key name, value name and data.
  const std::string evil = "x'); DROP TABLE keys; --";
  CKey key = CreateKey("Evil\\" + evil);
  ASSERT_EQ(key.SetString(evil, evil), Status::Success);
  sValue value;
  ASSERT_EQ(key.QueryValue(evil, value), Status::Success);
  // Drops the stored closing zero before comparing.
  EXPECT_EQ(std::string(value.data.begin(), value.data.end() - 1), evil);
  EXPECT_TRUE(KeyExists(Root::CurrentUser, "Evil"));
}

TEST_F(RegistryTest, RootsLiveInTheirOwnFiles) {
  CKey user = CreateKey("Software\\Both", Root::CurrentUser);
  ASSERT_EQ(user.SetDWord("who", 1), Status::Success);
  // The same path under the other root must not be found. This lookup is also what the next check
  // relies on: asking must not create the machine file, whereas the Create below does.
  EXPECT_FALSE(KeyExists(Root::LocalMachine, "Software\\Both"));
  EXPECT_FALSE(std::filesystem::exists(m_folder.Folder() / "registry-machine.db"))
      << "reading a missing root must not create its file";
  CreateKey("Software\\Both", Root::LocalMachine);
  EXPECT_TRUE(std::filesystem::exists(m_folder.Folder() / "registry-user.db"));
  EXPECT_TRUE(std::filesystem::exists(m_folder.Folder() / "registry-machine.db"));
  EXPECT_EQ(DatabasePath(Root::CurrentUser), m_folder.Folder() / "registry-user.db");
}

// Runs without the fixture, whose VYK_REGISTRY_DIR would win over the folders tested first. That
// variable is cleared at the start and set again near the end to show that it takes precedence for
// both roots.
TEST(RegistryLocation, DefaultsFollowTheSettingsAndDataFolders) {
  ::unsetenv("VYK_REGISTRY_DIR");
  ::setenv("XDG_CONFIG_HOME", "/tmp/cfg-home", 1);
  ::setenv("VYK_DATA_DIR", "/tmp/vyk-data", 1);
  EXPECT_EQ(DatabasePath(Root::CurrentUser), "/tmp/cfg-home/VYK/registry-user.db");
  EXPECT_EQ(DatabasePath(Root::LocalMachine), "/tmp/vyk-data/registry-machine.db");
  ::unsetenv("VYK_DATA_DIR");
  const auto exe = std::filesystem::read_symlink("/proc/self/exe");
  // Without VYK_DATA_DIR the machine file is found from the program's own place: a program
  // /a/bin/x gives /a/share/VYK/registry-machine.db.
  EXPECT_EQ(DatabasePath(Root::LocalMachine), exe.parent_path().parent_path() / "share/VYK/registry-machine.db");
  ::unsetenv("XDG_CONFIG_HOME");
  ::setenv("VYK_REGISTRY_DIR", "/tmp/override", 1);
  // The override folder is used as it stands, without a "VYK" level below it.
  EXPECT_EQ(DatabasePath(Root::CurrentUser), "/tmp/override/registry-user.db");
  EXPECT_EQ(DatabasePath(Root::LocalMachine), "/tmp/override/registry-machine.db");
  ::unsetenv("VYK_REGISTRY_DIR");
}

TEST_F(RegistryTest, BadDatabaseFilesGiveAClearError) {
  const auto file = m_folder.Folder() / "registry-user.db";
  // Each maker writes a file that fails at a later point than the one before: no SQLite file at
  // all, a SQLite file without the registry's mark, and a marked one with a layout number not
  // known. The message is a fragment expected in the error text.
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* message;
  } cases[] = {
      {"garbage", [&] { std::ofstream(file) << std::string(4096, 'x'); }, "not a database"},
      {"foreign database",
       [&] {
         sqlite3* db = nullptr;
         sqlite3_open(file.c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE t(x)", nullptr, nullptr, nullptr);
         sqlite3_close(db);
       },
       "not a registry database"},
      {"newer layout",
       [&] {
         sqlite3* db = nullptr;
         sqlite3_open(file.c_str(), &db);
         sqlite3_exec(db, "PRAGMA application_id = 1448692562; PRAGMA user_version = 99", nullptr, nullptr, nullptr);
         sqlite3_close(db);
       },
       "unknown layout version 99"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the previous case left, so that each maker starts from no file.
    std::filesystem::remove(file);
    c.make();
    CKey key;
    EXPECT_EQ(CKey::Create(Root::CurrentUser, "Software", kAllAccess, key), Status::Failure);
    EXPECT_NE(LastErrorText().find(file.string()), std::string::npos) << LastErrorText();
    EXPECT_NE(LastErrorText().find(c.message), std::string::npos) << LastErrorText();
    // KeyExists has no way to report an error, so an unusable database must read as "no such key".
    EXPECT_FALSE(KeyExists(Root::CurrentUser, "Software"));
  }
}

// A database whose pages are damaged is refused before anything writes to it: no key is
// created, nothing is read, and the file keeps every byte (no journal switch either), so that
// what it still holds can be rescued. The same file undamaged opens.
TEST_F(RegistryTest, DamagedDatabaseIsRefusedAndLeftAsItWas) {
  const auto file = m_folder.Folder() / "registry-user.db";
  // The database is built under another name and renamed into place, so the registry meets a
  // complete file.
  const auto scratch = m_folder.Folder() / "scratch.db";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(scratch.c_str(), &db), SQLITE_OK);
  std::string sql =
      "BEGIN;"
      "CREATE TABLE keys(id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER NOT NULL, name TEXT NOT NULL,"
      " folded TEXT NOT NULL, UNIQUE(parent, folded));"
      "CREATE TABLE vals(id INTEGER PRIMARY KEY AUTOINCREMENT, key INTEGER NOT NULL, name TEXT NOT NULL,"
      " folded TEXT NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL, UNIQUE(key, folded));"
      "INSERT INTO keys VALUES(1, 0, 'Software', 'software'), (2, 1, 'VYK', 'vyk');";
  // 300 values of 60 bytes make the file large enough to have pages well behind the header.
  for (int i = 0; i < 300; ++i)
    sql += "INSERT INTO vals(key, name, folded, type, data) VALUES(2, 'V" + std::to_string(i) + "', 'v" +
           std::to_string(i) + "', 3, zeroblob(60));";
  sql += "COMMIT; PRAGMA application_id = 1448692562; PRAGMA user_version = 1;";
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  std::vector<uint8_t> bytes;
  {
    std::ifstream in(scratch, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Guards the arithmetic below, which counts in pages of 4096 bytes from the end and must not
  // reach the first page.
  ASSERT_GT(bytes.size(), 6u * 4096);
  auto put = [&](const std::vector<uint8_t>& b) {  // a new file, as another run finds it
    {
      std::ofstream out(scratch, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    std::filesystem::rename(scratch, file);
  };
  auto damaged = bytes;
  // Overwrites the last page but one; in a file of ten pages that is page 9. The header with the
  // application id and layout version stays intact, so only a check of the pages themselves can
  // notice the damage.
  std::fill(damaged.end() - 2 * 4096, damaged.end() - 4096, uint8_t{0xA5});
  put(damaged);

  CKey key;
  EXPECT_EQ(CKey::Create(Root::CurrentUser, "Software\\VYK\\New", kAllAccess, key), Status::Failure);
  EXPECT_NE(LastErrorText().find(file.string()), std::string::npos) << LastErrorText();
  EXPECT_NE(LastErrorText().find("damaged"), std::string::npos) << LastErrorText();
  EXPECT_EQ(CKey::Open(Root::CurrentUser, "Software\\VYK", kRead, key), Status::Failure);
  EXPECT_EQ(CheckDatabase(Root::CurrentUser), Status::Failure);
  EXPECT_NE(LastErrorText().find("damaged"), std::string::npos) << LastErrorText();
  std::vector<uint8_t> after;
  {
    std::ifstream in(file, std::ios::binary);
    after.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Compared inside EXPECT_TRUE so that a failure does not print the bytes of both files.
  EXPECT_TRUE(after == damaged);
  for (const char* beside : {"-wal", "-journal"})
    EXPECT_FALSE(std::filesystem::exists(file.string() + beside)) << beside;

  put(bytes);
  // The refusals before must not stick: with a sound file in place the same process has to open
  // it.
  EXPECT_EQ(CheckDatabase(Root::CurrentUser), Status::Success) << LastErrorText();
  ASSERT_EQ(CKey::Open(Root::CurrentUser, "Software\\VYK", kRead, key), Status::Success) << LastErrorText();
  sValue value;
  // The last of the 300 values, so the read reaches the end of the table.
  EXPECT_EQ(key.QueryValue("V299", value), Status::Success);
  EXPECT_EQ(value.data.size(), 60u);
}

// A writer that died in the middle of a transaction leaves a journal beside a file whose pages
// it had begun to change: that is no damage. The next open rolls the transaction back and the
// database reads as it was before.
TEST_F(RegistryTest, TransactionLeftByADeadWriterIsRolledBackNotTakenForDamage) {
  const auto file = m_folder.Folder() / "registry-user.db";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TABLE keys(id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER NOT NULL,"
                         " name TEXT NOT NULL, folded TEXT NOT NULL, UNIQUE(parent, folded));"
                         "CREATE TABLE vals(id INTEGER PRIMARY KEY AUTOINCREMENT, key INTEGER NOT NULL,"
                         " name TEXT NOT NULL, folded TEXT NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL,"
                         " UNIQUE(key, folded));"
                         "INSERT INTO keys VALUES(1, 0, 'Software', 'software');"
                         "PRAGMA application_id = 1448692562; PRAGMA user_version = 1;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  // Closed before the fork, because a SQLite connection must not be carried into a child process.
  sqlite3_close(db);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child has to leave through _exit. Returning would run the rest of the test and then the
  // fixture's destructor, which removes the folder the parent still needs; and closing the
  // connection would roll the transaction back.
  if (child == 0) {
    // A small page cache spills changed pages into the file before the commit that never comes.
    sqlite3* writer = nullptr;
    sqlite3_open(file.c_str(), &writer);
    sqlite3_exec(writer, "PRAGMA cache_size = 1; BEGIN;", nullptr, nullptr, nullptr);
    for (int i = 0; i < 400; ++i) {
      const std::string sql = "INSERT INTO keys(parent, name, folded) VALUES(1, 'K" + std::to_string(i) + "', 'k" +
                              std::to_string(i) + "');";
      sqlite3_exec(writer, sql.c_str(), nullptr, nullptr, nullptr);
    }
    ::_exit(0);
  }
  int status = 0;
  // Waiting makes sure the writer is dead and its file locks are released before the registry
  // looks at the file.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Without a journal left behind the test would prove nothing, so this is required and not merely
  // expected.
  ASSERT_TRUE(std::filesystem::exists(file.string() + "-journal"));

  EXPECT_EQ(CheckDatabase(Root::CurrentUser), Status::Success) << LastErrorText();
  CKey key;
  ASSERT_EQ(CKey::Open(Root::CurrentUser, "Software", kRead, key), Status::Success) << LastErrorText();
  std::vector<std::string> names;
  EXPECT_EQ(key.EnumSubKeys(names), Status::Success);
  // None of the 400 uncommitted keys may show up.
  EXPECT_TRUE(names.empty());
}

// The stored layout, built by hand: keys(id, parent, name, folded), vals(key, name, folded,
// type, data), marked by application id "VYKR" and layout version 1.
TEST_F(RegistryTest, ReadsAHandMadeDatabase) {
  const auto file = m_folder.Folder() / "registry-machine.db";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  // The application id is 0x56594B52, the ASCII codes of "VYKR". The blob 2F6F707400 is "/opt"
  // with its closing zero, and 0A000000 is 10 stored lowest byte first.
  const char* sql =
      "CREATE TABLE keys(id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER NOT NULL, name TEXT NOT NULL,"
      " folded TEXT NOT NULL, UNIQUE(parent, folded));"
      "CREATE TABLE vals(id INTEGER PRIMARY KEY AUTOINCREMENT, key INTEGER NOT NULL, name TEXT NOT NULL,"
      " folded TEXT NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL, UNIQUE(key, folded));"
      "INSERT INTO keys VALUES(1, 0, 'Software', 'software'), (2, 1, 'VYK', 'vyk');"
      "INSERT INTO vals(key, name, folded, type, data) VALUES"
      " (2, 'Location', 'location', 1, x'2F6F707400'), (2, 'Flags', 'flags', 4, x'0A000000');"
      "PRAGMA application_id = 1448692562; PRAGMA user_version = 1;";
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);

  CKey key;
  // The stored spelling is "Software" and "VYK"; the lookup has to go through the folded column to
  // match this path.
  ASSERT_EQ(CKey::Open(Root::LocalMachine, "SOFTWARE\\vyk", kRead, key), Status::Success) << LastErrorText();
  sValue value;
  ASSERT_EQ(key.QueryValue("location", value), Status::Success);
  EXPECT_EQ(value.type, REG_SZ);
  EXPECT_EQ(value.data, Bytes({'/', 'o', 'p', 't', 0}));
  ASSERT_EQ(key.QueryValue("FLAGS", value), Status::Success);
  EXPECT_EQ(value.type, REG_DWORD);
  EXPECT_EQ(value.data, Bytes({10, 0, 0, 0}));
}

// Two real processes write into the same key at once; every value and key of both arrives.
TEST_F(RegistryTest, TwoProcessesWritingTheSameKeyLoseNothing) {
  constexpr int kWrites = 150;
  CKey opened = CreateKey("Software\\Shared");  // a handle the children inherit
  pid_t children[2];
  for (int p = 0; p < 2; ++p) {
    children[p] = ::fork();
    ASSERT_GE(children[p], 0);
    if (children[p] == 0) {
      // Test macros that fail in a child do not reach the parent, so the child counts its failures
      // and reports them through its exit status.
      int failures = 0;
      for (int i = 0; i < kWrites; ++i) {
        const std::string name = "p" + std::to_string(p) + "-" + std::to_string(i);
        CKey key;
        // Both children ask for the same two new levels, so one often finds them just made by the
        // other; that must count as success.
        if (CKey::Create(Root::CurrentUser, "Software\\Shared\\Common\\Deep", kAllAccess, key) != Status::Success) ++failures;
        if (key.SetDWord(name, static_cast<uint32_t>(i)) != Status::Success) ++failures;
        // Goes through the handle opened before the fork, while the call above uses one opened in
        // the child.
        if (opened.SetString(name, name) != Status::Success) ++failures;
        CKey sub;
        if (opened.CreateSubKey(name, kAllAccess, sub) != Status::Success) ++failures;
      }
      ::_exit(failures == 0 ? 0 : 1);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Checks for a normal exit first, because the exit status means nothing when a signal ended
    // the child.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  CKey deep;
  ASSERT_EQ(CKey::Open(Root::CurrentUser, "Software\\Shared\\Common\\Deep", kRead, deep), Status::Success);
  std::vector<std::string> deepValues, sharedValues, sharedKeys;
  ASSERT_EQ(deep.EnumValues(deepValues), Status::Success);
  ASSERT_EQ(opened.EnumValues(sharedValues), Status::Success);
  ASSERT_EQ(opened.EnumSubKeys(sharedKeys), Status::Success);
  // The names carry the number of the process, so no write replaces another: 2 times 150 makes 300
  // values in each key, and 301 sub-keys with "Common".
  EXPECT_EQ(deepValues.size(), 2u * kWrites);
  EXPECT_EQ(sharedValues.size(), 2u * kWrites);
  EXPECT_EQ(sharedKeys.size(), 2u * kWrites + 1);  // and "Common"
  sValue value;
  // The last write of the second child; 149 fits in the lowest byte.
  ASSERT_EQ(deep.QueryValue("p1-149", value), Status::Success);
  EXPECT_EQ(value.data, Bytes({149, 0, 0, 0}));
}

// Threads of one process share the connection; their transactions must not interleave.
TEST_F(RegistryTest, ThreadsWritingAtOnceLoseNothing) {
  constexpr int kThreads = 4, kWrites = 100;
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < kWrites; ++i) {
        CKey key;
        // The remainder makes all threads meet in the same seven keys, while the value name holds
        // thread and index and so stays unique.
        if (CKey::Create(Root::CurrentUser, "Threads\\T" + std::to_string(i % 7), kAllAccess, key) != Status::Success ||
            key.SetDWord("t" + std::to_string(t) + "-" + std::to_string(i), 1) != Status::Success)
          ++failures;
      }
    });
  for (auto& thread : threads) thread.join();
  // Read after the joins, when no thread can still add to it.
  EXPECT_EQ(failures, 0);
  std::size_t total = 0;
  for (int k = 0; k < 7; ++k) {
    CKey key;
    ASSERT_EQ(CKey::Open(Root::CurrentUser, "Threads\\T" + std::to_string(k), kRead, key), Status::Success);
    std::vector<std::string> names;
    ASSERT_EQ(key.EnumValues(names), Status::Success);
    total += names.size();
  }
  // 4 threads times 100 writes give 400. T0 and T1 receive 60 values each and the other five keys
  // 56 each.
  EXPECT_EQ(total, static_cast<std::size_t>(kThreads * kWrites));
}
