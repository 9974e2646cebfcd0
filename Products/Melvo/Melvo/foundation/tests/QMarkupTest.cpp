// The XML document class: loading (UTF-16 with its mark, UTF-8, Windows-1252), saving,
// navigation, the companion settings file and the hex conversion.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "CompanionSettings.h"
#include "HexConversion.h"
#include "QMarkup.h"
#include "TempFolder.h"
#include "UserInterface.h"

using Vyk::Test::CTempFolder;
using Vyk::Test::ReadBytes;
using Vyk::Test::WriteBytes;
using Vyk::Test::WriteText;

namespace {

// Widens each character to a low byte and a zero high byte. That is right up to 0xFF, since those
// values equal the Unicode code points: "\xE9" becomes E9 00, which is é.
std::vector<uint8_t> Utf16Le(const std::string& ascii, bool withMark) {
  std::vector<uint8_t> out;
  if (withMark) out = {0xFF, 0xFE};
  for (const char c : ascii) {
    out.push_back(static_cast<uint8_t>(c));
    out.push_back(0);
  }
  return out;
}

std::string AsText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(QMarkup, Utf16FileWithMarkLoadsIntoTheRoot) {
  CTempFolder folder("foundation-qmarkup");
  const std::string path = folder.File("a.xml");
  // Laid out by hand: FF FE, then "<a><b>t</b></a>" as UTF-16 little-endian, é as E9 00.
  WriteBytes(path, {0xFF, 0xFE, '<', 0, 'a', 0, '>', 0, '<', 0, 'b', 0, '>', 0, 0xE9, 0x00, '<', 0, '/', 0,
                    'b', 0, '>', 0, '<', 0, '/', 0, 'a', 0, '>', 0});
  // The constructor loads the file and leaves the position inside the root element, so the first
  // search already runs among the root's children.
  CQMarkup xml(path);
  EXPECT_EQ(xml.FilePath(), path);
  EXPECT_EQ(xml.NumberFormat(), "%.2lf");
  EXPECT_FALSE(xml.FindElem("a"));  // inside a: a is not among its children
  EXPECT_TRUE(xml.FindElem("b"));
  // Data comes back as UTF-8 whatever the file used: U+00E9 is 11101001 in binary, which splits
  // into 110 00011 and 10 101001, the bytes C3 A9.
  EXPECT_EQ(xml.GetData(), "\xC3\xA9");
}

TEST(QMarkup, Utf16WithoutMarkFails) {
  CTempFolder folder("foundation-qmarkup");
  const std::string path = folder.File("a.xml");
  // Every second byte is zero here, so taken as eight-bit text the file would end right after its
  // first '<'.
  WriteBytes(path, Utf16Le("<a><b>some text long enough</b></a>", false));
  CQMarkup xml;
  EXPECT_FALSE(xml.Load(path));
  EXPECT_TRUE(xml.IsEmpty());
  // The same bytes with the mark load.
  WriteBytes(path, Utf16Le("<a><b>some text long enough</b></a>", true));
  EXPECT_TRUE(xml.Load(path));
}

TEST(QMarkup, EightBitTextIsUtf8OrElseWindows1252) {
  CTempFolder folder("foundation-qmarkup");
  const std::string path = folder.File("a.xml");
  struct sCase {
    std::string file;
    std::string data;
  };
  // In the third row E9 opens a three-byte UTF-8 sequence, but after 80 comes '<' and not another
  // continuation byte. The text is therefore not UTF-8 and is read as Windows-1252, where E9 is é
  // and 80 is the euro sign, E2 82 AC in UTF-8.
  const std::vector<sCase> cases = {
      {"<a><b>\xC3\xA9</b></a>", "\xC3\xA9"},                                    // UTF-8
      {"\xEF\xBB\xBF<a><b>\xC3\xA9</b></a>", "\xC3\xA9"},                        // UTF-8 with its mark
      {"<?xml version=\"1.0\" encoding=\"windows-1252\"?><a><b>\xE9\x80</b></a>", "\xC3\xA9\xE2\x82\xAC"},
      {"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a><b>x</b></a>", "x"},       // declaration overridden
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.file);
    WriteText(path, c.file);
    CQMarkup xml(path);
    ASSERT_TRUE(xml.FindElem("b"));
    EXPECT_EQ(xml.GetData(), c.data);
  }
}

TEST(QMarkup, HundredByteFileLoadsAndShortOrBrokenOnesFail) {
  CTempFolder folder("foundation-qmarkup");
  const std::string path = folder.File("a.xml");
  std::string doc = "<a>";
  // The two tags take 3 + 4 = 7 bytes, so the filler brings the file to exactly 100.
  doc += std::string(100 - 7, 'x');
  doc += "</a>";
  ASSERT_EQ(doc.size(), 100u);
  WriteText(path, doc);
  CQMarkup xml;
  EXPECT_TRUE(xml.Load(path));

  // Text that stops at a zero byte well before the file's end.
  std::vector<uint8_t> early = {'<', 'a', '/', '>', 0};
  // Pads with blanks after the zero at offset 4. The part before the zero, <a/>, is well-formed by
  // itself, so the refusal comes from where the text stops and not from its markup.
  early.resize(100, ' ');
  WriteBytes(path, early);
  EXPECT_FALSE(xml.Load(path));
  EXPECT_FALSE(xml.IsEmpty());  // the previous document stays

  WriteText(path, "<a><b></a>");
  EXPECT_FALSE(xml.Load(path));
  EXPECT_FALSE(xml.Load(folder.File("missing.xml")));
  EXPECT_FALSE(CQMarkup().Load());  // no path at all
}

TEST(QMarkup, SaveAfterLoadWritesUtf8WithoutMark) {
  CTempFolder folder("foundation-qmarkup");
  const std::string in = folder.File("in.xml");
  const std::string out = folder.File("out.xml");
  WriteBytes(in, Utf16Le("<a><b k=\"v\">\xE9</b></a>", true));  // E9 as one UTF-16 unit
  CQMarkup xml(in);
  ASSERT_TRUE(xml.FindElem("b"));
  ASSERT_TRUE(xml.Save(out));
  // Saving under another name also makes that name the document's path.
  EXPECT_EQ(xml.FilePath(), out);
  const std::string saved = AsText(ReadBytes(out));
  EXPECT_EQ(saved,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<a>\n"
            "  <b k=\"v\">\xC3\xA9</b>\n"
            "</a>\n");
  // Reading the saved file back shows that it loads without a byte order mark and keeps its
  // attribute.
  CQMarkup again(out);
  ASSERT_TRUE(again.FindElem("b"));
  EXPECT_EQ(again.GetAttribute("k"), "v");
  // A missing attribute reads as an empty string, so the result alone cannot tell it from an
  // attribute that is present but empty.
  EXPECT_EQ(again.GetAttribute("none"), "");
}

TEST(QMarkup, BuiltDocumentSavesAndAFolderThatCannotHoldItFailsQuietly) {
  CTempFolder folder("foundation-qmarkup");
  Vyk::Ui::CRecordingUserInterface ui;
  // While this object lives, messages meant for the user land in the recorder, which lets the test
  // check that a failed save shows none.
  Vyk::Ui::CScopedUserInterface scoped(ui);
  CQMarkup xml;
  EXPECT_TRUE(xml.AddElem("COLORLEGEND"));
  EXPECT_FALSE(xml.AddElem("SECOND"));  // one root only
  // Before this call AddElem works at the top level, where a second element is refused; after it,
  // new elements become children of COLORLEGEND.
  EXPECT_TRUE(xml.IntoElem());
  EXPECT_TRUE(xml.AddElem("SEGMENT", "1"));
  EXPECT_TRUE(xml.AddElem("TEXT"));
  EXPECT_TRUE(xml.Save(folder.File("legend.xml")));
  EXPECT_EQ(AsText(ReadBytes(folder.File("legend.xml"))),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<COLORLEGEND>\n  <SEGMENT>1</SEGMENT>\n  <TEXT/>\n</COLORLEGEND>\n");
  // The target folder does not exist, so the save reports failure through its result alone.
  EXPECT_FALSE(xml.Save(folder.File("no-such-folder/legend.xml")));
  EXPECT_TRUE(ui.Messages().empty());
  // No temporary file is left beside the saved one.
  int files = 0;
  // Counted after both saves, so a leftover from the failed one in this folder would show up as
  // well.
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder.Path())) ++files;
  EXPECT_EQ(files, 1);
}

TEST(QMarkup, ReadErrorIsShownThroughTheUserInterface) {
  Vyk::Ui::CRecordingUserInterface ui;
  Vyk::Ui::CScopedUserInterface scoped(ui);
  CQMarkup xml;
  // A folder cannot be opened as a file: false, no message.
  CTempFolder folder("foundation-qmarkup");
  EXPECT_FALSE(xml.Load(folder.Path().string()));
  EXPECT_TRUE(ui.Messages().empty());
  // This file opens, but reading its first page fails (EIO).
  EXPECT_FALSE(xml.Load(std::string("/proc/self/mem")));
  const auto shown = ui.Messages();
  // Stops the test here if nothing was recorded, since the next lines index the first message.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, Vyk::Ui::MessageKind::Error);
  EXPECT_NE(shown[0].text.find("/proc/self/mem"), std::string::npos);
}

TEST(QMarkup, NavigationFindsSiblingsInOrderAndKeepsThePositionOnAMiss) {
  CMarkup xml;
  ASSERT_TRUE(xml.SetDoc("<r><x n=\"1\"/><y/><x n=\"2\"><z>in</z></x></r>"));
  // After SetDoc the position stands before the root, so the root itself has to be found first. A
  // CQMarkup loaded from a file starts inside the root instead.
  EXPECT_TRUE(xml.FindElem("r"));
  EXPECT_FALSE(xml.FindElem());  // one element at the top level
  EXPECT_TRUE(xml.IntoElem());
  EXPECT_TRUE(xml.FindElem("x"));
  EXPECT_EQ(xml.GetAttribute("n"), "1");
  // The search goes on from the element after the current one, passing over y to reach the second
  // x.
  EXPECT_TRUE(xml.FindElem("x"));
  EXPECT_EQ(xml.GetAttribute("n"), "2");
  EXPECT_FALSE(xml.FindElem("y"));  // y stands before: not found, position kept
  EXPECT_EQ(xml.GetAttribute("n"), "2");
  EXPECT_TRUE(xml.IntoElem());
  EXPECT_TRUE(xml.FindElem());
  EXPECT_EQ(xml.GetTagName(), "z");
  EXPECT_EQ(xml.GetData(), "in");
  // Leaving puts the position on the parent element itself, here the second x, not before or after
  // it.
  EXPECT_TRUE(xml.OutOfElem());
  EXPECT_EQ(xml.GetTagName(), "x");
  EXPECT_TRUE(xml.OutOfElem());
  EXPECT_EQ(xml.GetTagName(), "r");
  EXPECT_FALSE(xml.OutOfElem());
  EXPECT_FALSE(xml.SetDoc("<r>"));
  EXPECT_EQ(xml.GetTagName(), "r");  // a rejected text changes nothing
}

TEST(CompanionSettings, DatabaseNameFromTheRootsChildren) {
  CTempFolder folder("foundation-companion");
  const std::string path = folder.File("survey.xml");
  struct sCase {
    const char* file;
    bool ok;
    const char* name;
  };
  // An element missing at either level still counts as a successful read with an empty name; text
  // that is not well-formed makes the read fail. In the fourth row MelvoSettings is the root, and
  // the search covers the root's children, so no name is found.
  const std::vector<sCase> cases = {
      {"<Root><Other/><MelvoSettings><DatabaseName>d.db</DatabaseName></MelvoSettings></Root>", true, "d.db"},
      {"<Root><MelvoSettings><DatabaseName/></MelvoSettings></Root>", true, ""},
      {"<Root><MelvoSettings/></Root>", true, ""},
      {"<MelvoSettings><DatabaseName>d.db</DatabaseName></MelvoSettings>", true, ""},  // root itself
      {"<Root><MelvoSettings><DatabaseName>d.db</DatabaseName>", false, "kept"},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.file);
    WriteText(path, c.file);
    Vyk::CCompanionSettings settings;
    // The failed read comes first on the same object, so the next line also shows that a failure
    // does not spoil a later read.
    EXPECT_TRUE(settings.Read(folder.File("missing.xml")) == false);
    EXPECT_EQ(settings.Read(path), c.ok);
    if (c.ok) {
      EXPECT_EQ(settings.DatabaseName(), c.name);
    }
  }
}

TEST(HexConversion, Table) {
  struct sCase {
    const char* text;
    uint32_t value;
  };
  for (const sCase& c : {sCase{"ff", 255}, sCase{"FFFFFFFF", 4294967295u}, sCase{"", 0}, sCase{"0", 0},
                         sCase{"1a2B", 0x1A2B}, sCase{"00000001", 1}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Vyk::hex_to_unsigned(c.text), c.value);
  }
  // The limit is on the number of digits, not on the value: "000000001" is just 1, yet nine digits
  // are an overflow, while "00000001" above is accepted.
  for (const char* text : {"000000001", "123456789"}) {
    SCOPED_TRACE(text);
    // Caught by hand and not with EXPECT_THROW so that the message can be compared too. FAIL
    // leaves the whole test, so the remaining texts are not tried.
    try {
      Vyk::hex_to_unsigned(text);
      FAIL() << "no exception";
    } catch (const Vyk::hex_overflow& e) {
      EXPECT_STREQ(e.what(), "value overflow in hex conversion");
    }
  }
  // No prefix, sign or leading blank is skipped; each counts as an illegal character.
  for (const char* text : {"0x1", "g", " 1", "-1"}) {
    SCOPED_TRACE(text);
    try {
      Vyk::hex_to_unsigned(text);
      FAIL() << "no exception";
    } catch (const Vyk::hex_error& e) {
      EXPECT_STREQ(e.what(), "illegal character in hex conversion");
    }
  }
  EXPECT_EQ(Vyk::HexDigitValue('7'), 7u);
  EXPECT_EQ(Vyk::HexDigitValue('c'), 12u);
  EXPECT_EQ(Vyk::HexDigitValue('C'), 12u);
}

}  // namespace
