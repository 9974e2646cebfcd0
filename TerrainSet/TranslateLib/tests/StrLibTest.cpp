// Language tables: reading ".lng" files, clamped ids, saving entries and the generated headers.

#include "StrLib.h"
#include "TextFileWrapper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ByteLists.h"
#include "TempFolder.h"
#include "UserInterface.h"

using Vyk::Test::Bytes;

namespace {

// Gives each test its own folder and a sink that records messages, so that tests can check them.
// The scope is built from the sink, so the sink must be declared before it; destruction in reverse
// order then ends the scope first.
struct LanguageFiles : ::testing::Test {
  Vyk::Test::CTempFolder folder{"translatelib"};
  Vyk::Ui::CRecordingUserInterface sink;
  Vyk::Ui::CScopedUserInterface scope{sink};

  // Takes a name inside the folder and returns the full path that CStrLib needs. The bytes are
  // copied by iterator, so embedded NULs reach the file.
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = folder.File(name);
    Vyk::Test::WriteBytes(path, Bytes(bytes.begin(), bytes.end()));
    return path;
  }
  // Returns the raw bytes, so comparisons with the result also check the CR LF line ends.
  std::string Read(const std::string& name) {
    const Bytes b = Vyk::Test::ReadBytes(folder.File(name));
    return std::string(b.begin(), b.end());
  }
};

// A main file of three languages, CR LF lines.
const std::string kMain =
    "; comment line\r\n"
    "[ENGLISH.LNG]\r\n"
    "Open = \"Open\"\r\n"
    "Save\t= \"Save\"\r\n"
    "Quit,\"Quit\"\r\n"
    "[Deutsch.lng]\r\n"
    "Open = \"\\xd6ffnen\"\r\n"
    "Save = \"Speichern\"\r\n"
    "[Nederlands.lng]\r\n"
    "Open = \"Openen\"\r\n";

}  // namespace

TEST_F(LanguageFiles, KeysFromTheEnglishSectionAndLanguages) {
  const std::string main = Write("main.lng", kMain);
  CStrLib table(nullptr, main.c_str(), "Nederlands", 100, nullptr);
  ASSERT_EQ(table.GetCount(), 3);
  EXPECT_STREQ(table.GetEntry(100), "Open");
  // Id 102 is base 100 plus position 2. The Quit line separates key and value with a comma, and
  // the Save line has a tab before its "=".
  EXPECT_STREQ(table.GetEntry(102), "Quit");
  // English, then the file's in order; "[ENGLISH.LNG]" names no language (".lng]" is matched
  // as it stands) though it opens the English section.
  ASSERT_EQ(table.GetnLanguages(), 3);
  EXPECT_STREQ(table.GetLanguages()[0], "English");
  EXPECT_STREQ(table.GetLanguages()[1], "Deutsch");
  EXPECT_STREQ(table.GetLanguages()[2], "Nederlands");
  // Keys the language lacks keep their English text.
  EXPECT_STREQ(table[100], "Openen");
  EXPECT_STREQ(table[101], "Save");
  // The argument is an index into the language list, counted from 0 and without the table's base:
  // 1 is Deutsch.
  table.SetLanguageByID(1);
  EXPECT_STREQ(table[101], "Speichern");
  EXPECT_STREQ(table[100], "\\xd6ffnen");  // \x is no escape: kept as it stands
  EXPECT_STREQ(table.FindEntry("Save"), "Speichern");
  const char* unknown = "Nothing";
  // Compares addresses, not characters: an unknown key must give back the caller's own pointer.
  EXPECT_EQ(table.FindEntry(unknown), unknown);
  EXPECT_TRUE(sink.Messages().empty());
}

TEST(StrLibTable, IdsAreClampedAndEntriesUnique) {
  const char* strings[] = {"One", "Two", "Three", nullptr};
  CStrLib table(strings, nullptr, nullptr, 100, nullptr);
  // With base 100 and three entries the ids run from 100 to 102, so 99 and -5 clamp to "One" and
  // 103 to "Three". These cases must run before "Four" is added below, which makes 103 a real id.
  const struct {
    int id;
    const char* text;
  } cases[] = {{99, "One"}, {100, "One"}, {102, "Three"}, {103, "Three"}, {-5, "One"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_STREQ(table[c.id], c.text);
    EXPECT_STREQ(table.GetEntry(c.id), c.text);
  }
  EXPECT_EQ(table.AddEntry("Two"), 101);
  EXPECT_EQ(table.AddEntry("Four"), 103);
  EXPECT_EQ(table.AddEntry(nullptr), -1);
  EXPECT_EQ(table.FindEntryID("two"), -1);  // exact comparison
  // Both checks compare pointers: the list is a view of the table's own texts starting at the
  // given id, so element 1 is the entry with id 102.
  EXPECT_EQ(*table.GetStringList(101), table[101]);
  EXPECT_EQ(table.GetStringList(101)[1], table[102]);
  // The 300 characters are cut to kTextSize; the entry's one extra byte holds the terminator.
  table.SetTranslationByID(std::string(300, 'x').c_str(), 100);
  EXPECT_EQ(std::string(table[100]).size(), 200u);
  // Without strings and without a main file there are no entries to clamp to. The two accessors
  // then answer with different fixed texts rather than null, but GetStringList does give null.
  CStrLib empty(nullptr, nullptr, nullptr, 0, nullptr);
  EXPECT_STREQ(empty.GetEntry(0), "NO ENTRIES FOUND");
  EXPECT_STREQ(empty[0], "STRINGTABLE NOT CREATED");
  EXPECT_EQ(empty.GetStringList(0), nullptr);
}

// Backslashes are doubled in these literals: "a\\\\tb" is a, two backslashes, t, b. One pass turns
// the pair into a single backslash and moves on, so the t stays a letter; replacing one kind of
// escape after another could make a tab of it.
TEST(StrLibEscapes, OnePassFromLeftToRight) {
  const struct {
    const char* name;
    std::string in, out;
  } cases[] = {
      {"line feed between words", "two\\nlines", "two\nlines"},
      {"unknown escape stops decoding", "a\\qb\\nc", "a\\qb\\nc"},
      {"trailing backslash kept", "end\\", "end\\"},
      {"escaped backslash then t stays a t", "a\\\\tb", "a\\tb"},
      {"two escaped backslashes are two", "\\\\\\\\", "\\\\"},
      {"every escape", "\\a\\b\\f\\n\\r\\t\\v\\'\\\"\\\\", "\a\b\f\n\r\t\v'\"\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = c.in;
    // Decoding works in place, hence the copy of the case's input.
    CStrLib::DeleteBackSlash(text);
    EXPECT_EQ(text, c.out);
  }
}

TEST_F(LanguageFiles, ValuesKeysAndSections) {
  const std::string main = Write("values.lng",
                                 "[English.lng]\r\n"
                                 "A = \"A\"\r\n"
                                 "B = \"B\"\r\n"
                                 "C = \"C\"\r\n"
                                 "D = \"D\"\r\n"
                                 "E = \"E\"\r\n"
                                 "[Test.lng]\r\n"
                                 "A = before \"inner \"quoted\" text\" after\r\n"
                                 "B = \"single\r\n"
                                 "C = no quotes\r\n"
                                 "D extra words = \"first word is the key\"\r\n"
                                 "no separator here\r\n"
                                 "[Other.lng]\r\n"
                                 "E = \"not mine\"\r\n");
  CStrLib table(nullptr, main.c_str(), "Test", 0, nullptr);
  // The text runs from the first to the last quote, so inner quotes survive and the words outside
  // are dropped.
  EXPECT_STREQ(table[0], "inner \"quoted\" text");
  // The lone quote is both first and last, which leaves an empty translation. C has no quote at
  // all and so keeps its English text.
  EXPECT_STREQ(table[1], "");
  EXPECT_STREQ(table[2], "C");
  // The key ends at the first blank, so "D extra words" sets D.
  EXPECT_STREQ(table[3], "first word is the key");
  // The line "[Other.lng]" ends the Test section, so the E below it must not be picked up.
  EXPECT_STREQ(table[4], "E");
}

TEST_F(LanguageFiles, LineEndsAndOverlongValues) {
  // No CR anywhere: split at LF. Text after the last line end is ignored.
  const std::string lf = Write("lf.lng", "[English.lng]\nK = \"k\"\n[X.lng]\nK = \"" + std::string(150, 'e') +
                                             std::string(60, '\xC3') + "\"\nL = \"tail\"");
  CStrLib a(nullptr, lf.c_str(), "X", 0, nullptr);
  EXPECT_EQ(a.GetCount(), 1);
  // 150 + 60 bytes cut at 200 and never inside a two-byte character.
  const std::string cut = a[0];
  // The value has 210 bytes, so the limit falls among the 0xC3 bytes, which in UTF-8 start a
  // two-byte character. The exact length is left open because the cut may come before such a byte.
  EXPECT_LE(cut.size(), 200u);
  EXPECT_EQ(cut.substr(0, 150), std::string(150, 'e'));
  // Lone CRs end lines too.
  const std::string cr = Write("cr.lng", "[English.lng]\rK = \"k\"\rM = \"m\"\r");
  CStrLib b(nullptr, cr.c_str(), nullptr, 0, nullptr);
  // If only CR LF ended a line, this file would be one long line and neither key would be found.
  EXPECT_EQ(b.GetCount(), 2);
}

TEST_F(LanguageFiles, UserFileWinsAndSavedTextsReadBack) {
  const std::string main = Write("main.lng", kMain);
  const std::string user = Write("user.lng", "[Deutsch.lng]\r\nSave = \"Sichern\"\r\n");
  CStrLib table(nullptr, main.c_str(), "Deutsch", 0, user.c_str());
  // Both files translate Save in Deutsch; the main file's "Speichern" must lose.
  EXPECT_STREQ(table[1], "Sichern");
  // Position 2 (Quit) in Deutsch (index 1), with every character that needs an escape.
  const std::string tricky = "say \"bye\"\\now\r\nnext";
  ASSERT_TRUE(table.SaveBbuString(1, tricky.c_str(), 2));
  ASSERT_TRUE(table.SaveBbuString(1, "Speichern!", 1));  // replaces the line
  EXPECT_EQ(Read("user.lng"),
            "[Deutsch.lng]\r\n"
            "Save = \"Speichern!\"\r\n"
            "Quit = \"say \\\"bye\\\"\\\\now\\r\\nnext\"\r\n");
  // A second table built from the same files shows that the text survives the trip through the
  // disk, not just in the first table's memory.
  CStrLib again(nullptr, main.c_str(), "Deutsch", 0, user.c_str());
  EXPECT_EQ(std::string(again[2]), tricky);
  EXPECT_STREQ(again[1], "Speichern!");
  // A new section is appended; positions and languages outside the lists write nothing.
  ASSERT_TRUE(table.SaveBbuString(2, "Openen!", 0));
  EXPECT_NE(Read("user.lng").find("[Nederlands.lng]\r\nOpen = \"Openen!\"\r\n"), std::string::npos);
  const std::string before = Read("user.lng");
  // Index 9 is beyond the three languages, and position 3 below is beyond positions 0 to 2. True
  // here means that no write failed, not that something was written.
  EXPECT_TRUE(table.SaveBbuString(9, "x", 0));
  EXPECT_TRUE(table.SaveBbuString(0, "x", 3));
  EXPECT_EQ(Read("user.lng"), before);
}

TEST_F(LanguageFiles, HeaderFilesByHand) {
  const char* strings[] = {"IDS_OPEN", "IDS_SAVE", "IDS_100%", nullptr};
  // Base 7 must not show in the output: the generated numbers are table positions from 0. The
  // percent sign in the last key must come out unchanged.
  CStrLib table(strings, nullptr, nullptr, 7, nullptr);
  // Extra slashes at the end of the folder must still lead to files in that folder.
  const std::string slashes = folder.Path().string() + "//";
  ASSERT_TRUE(table.MakeHeader(slashes.c_str(), "Menu"));
  ASSERT_TRUE(table.MakeArray(slashes.c_str(), "Menu"));
  EXPECT_EQ(Read("Menu_ids.h"),
            "// File automatically created using :\r\n"
            "// CStrLib::MakeHeader NON-UNICODE - RELEASE\r\n"
            "// DO NOT MODIFY DIRECTLY\r\n"
            "\r\n"
            "const TCHAR* g_MenuStringTable[];\r\n"
            "\r\n"
            "#define IDS_OPEN 0\r\n"
            "#define IDS_SAVE 1\r\n"
            "#define IDS_100% 2\r\n");
  // The closing NULL matches the null-terminated list that the constructor takes.
  EXPECT_EQ(Read("Menu_ids_c.h"),
            "// File automatically created using :\r\n"
            "// CStrLib::MakeArray NON-UNICODE - RELEASE\r\n"
            "// DO NOT MODIFY DIRECTLY\r\n"
            "\r\n"
            "// Use this variable for constructing a CStrLib object\r\n"
            "const TCHAR* g_MenuStringTable[] =\r\n"
            "{\r\n"
            "\t_T(\"IDS_OPEN\"),\r\n"
            "\t_T(\"IDS_SAVE\"),\r\n"
            "\t_T(\"IDS_100%\"),\r\n"
            "\tNULL\r\n"
            "};\r\n");
  // A folder that does not exist: both say so, naming the file.
  const std::string missing = folder.File("none");
  EXPECT_FALSE(table.MakeHeader(missing.c_str(), "Menu"));
  EXPECT_FALSE(table.MakeArray(missing.c_str(), "Menu"));
  // Exactly two messages, in call order, also proves that the successful calls above reported
  // nothing.
  ASSERT_EQ(sink.Messages().size(), 2u);
  EXPECT_EQ(sink.Messages()[0].text, "Problem creating : " + missing + "/Menu_ids.h");
  EXPECT_EQ(sink.Messages()[1].text, "Problem creating : " + missing + "/Menu_ids_c.h");
}

// Files the reader refuses, each named in its message; none crashes or changes the table.
TEST_F(LanguageFiles, RefusedFilesAreNamed) {
  // The cases with NUL bytes give their length explicitly, since a std::string built from a plain
  // literal would stop at the first NUL.
  const struct {
    const char* name;
    std::string bytes;
    const char* start;
  } cases[] = {
      {"ten bytes", "[English.l", "Error reading file "},
      {"UTF-16 with its mark", std::string("\xFF\xFE[\0E\0n\0g\0l\0i\0s\0h\0", 18), "Error reading file "},
      {"a NUL byte", std::string("[English.lng]\r\nA = \"\0\"\r\n", 24), "Error reading file "},
  };
  const char* strings[] = {"A", nullptr};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sink.Clear();
    const std::string path = Write("bad.lng", c.bytes);
    // Built from strings without any file, so the single message expected below can only come from
    // ReadSection.
    CStrLib table(strings, nullptr, nullptr, 0, nullptr);
    table.ReadSection(path.c_str(), "English", 0);
    EXPECT_STREQ(table[0], "A");
    ASSERT_EQ(sink.Messages().size(), 1u);
    EXPECT_EQ(sink.Messages()[0].caption, "ERROR");
    // Searching backwards from position 0 can match only at the start, so this is a test for a
    // prefix.
    EXPECT_EQ(sink.Messages()[0].text.rfind(c.start, 0), 0u) << sink.Messages()[0].text;
    EXPECT_NE(sink.Messages()[0].text.find(path), std::string::npos);
  }
  sink.Clear();
  const std::string missing = folder.File("missing.lng");
  CStrLib none(nullptr, missing.c_str(), nullptr, 0, nullptr);
  // The constructor uses the main file for both keys and languages, so the number of messages is
  // left open and only the first is checked.
  ASSERT_FALSE(sink.Messages().empty());
  EXPECT_EQ(sink.Messages()[0].text, "File not found:\r\n" + missing);
}

// Every prefix and many byte flips of a valid file: the reader never crashes, and a refusal
// names the file.
TEST_F(LanguageFiles, CorruptFileSweep) {
  const std::string path = folder.File("sweep.lng");
  // Lengths 0 to 10 fall below the reader's minimum of 11 bytes; the last round writes the
  // complete file.
  for (std::size_t length = 0; length <= kMain.size(); ++length) {
    Vyk::Test::WriteBytes(path, Bytes(kMain.begin(), kMain.begin() + static_cast<std::ptrdiff_t>(length)));
    sink.Clear();
    CStrLib table(nullptr, path.c_str(), "Deutsch", 0, nullptr);
    // No message is required here, since many shortened files are still readable; any that appears
    // must name the file.
    for (const auto& m : sink.Messages()) EXPECT_NE(m.text.find(path), std::string::npos);
  }
  // Each byte in turn is replaced by a NUL, which makes the reader refuse the file, by a character
  // that matters to the parser, or by 0xFF. Each round starts from a fresh copy, so at most one
  // byte differs from the valid file.
  for (std::size_t at = 0; at < kMain.size(); ++at)
    for (char value : {'\0', '"', '\\', '[', '\r', '=', '\xFF'}) {
      std::string bytes = kMain;
      bytes[at] = value;
      Vyk::Test::WriteBytes(path, Bytes(bytes.begin(), bytes.end()));
      CStrLib table(nullptr, path.c_str(), "Deutsch", 0, nullptr);
      // Building a std::string reads up to the terminator, so this also exercises the termination
      // of each text. A table without entries skips the loop.
      for (int id = 0; id < table.GetCount(); ++id) EXPECT_LE(std::string(table[id]).size(), 200u);
    }
}

// The INI writer matches the section and the key ignoring letter case and keeps other lines.
TEST_F(LanguageFiles, SavedEntryReplacesAKeyOfAnyLetterCase) {
  const std::string main = Write("main.lng", kMain);
  const std::string user = Write("user.lng",
                                 "[deutsch.LNG]\r\n"
                                 "; kept\r\n"
                                 "SAVE = \"alt\"\r\n"
                                 "\r\n"
                                 "[Other]\r\n"
                                 "x=1\r\n");
  CStrLib table(nullptr, main.c_str(), "Deutsch", 0, user.c_str());
  // Replaces the "SAVE" line where it stands, and the new line takes the table's spelling of the
  // key, "Save".
  ASSERT_TRUE(table.SaveBbuString(1, "neu", 1));
  // Quit has no line yet; it goes after the section's last entry, before the blank line that
  // precedes "[Other]".
  ASSERT_TRUE(table.SaveBbuString(1, "Ende", 2));
  EXPECT_EQ(Read("user.lng"),
            "[deutsch.LNG]\r\n"
            "; kept\r\n"
            "Save = \"neu\"\r\n"
            "Quit = \"Ende\"\r\n"
            "\r\n"
            "[Other]\r\n"
            "x=1\r\n");
}

TEST_F(LanguageFiles, WrapperSkipsAMarkWhenAsked) {
  const std::string path = Write("text.lng", "##[English.lng]\r\n");
  // Bit 3 skips two bytes whatever they are, so "##" serves as the mark. A variable is needed
  // because the parameter is a non-const reference.
  int flags = 8;
  unsigned char* buffer = nullptr;
  unsigned char* text = nullptr;
  int size = 0;
  ASSERT_EQ(CTextFileWrapper::CheckAndReadFileFromDisk(path.c_str(), flags, buffer, text, size), 1);
  EXPECT_EQ(text, buffer + 2);
  // The file has 17 bytes, two of which are skipped.
  EXPECT_EQ(size, 15);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text)), "[English.lng]\r\n");  // ten zero bytes follow
  // The static overload hands over ownership. The pointer to free is buffer, since text points two
  // bytes into the block.
  delete[] buffer;
}
