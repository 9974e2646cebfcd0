// The ISO 8211 reader against the S-58 text dumps (every field and subfield as the dump gives
// it) and on hand-made files: format controls, delimiters, ZIP packing and damaged records.

#include "ISO8211Reader.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FileException.h"
#include "Iso8211Notation.h"
#include "Notifier.h"
#include "TempFolder.h"
#include "TestData.h"
#include "TestNames.h"

namespace {

using Vyk::CISO8211Reader;
using Vyk::Test::CNotationDumper;
using Vyk::Test::CNotationWriter;
using Vyk::Test::CTempFolder;

// One cell paired with the text dump that describes it. DumpCases joins both paths to the folder
// where the dump was found, so the test body can open them as they are.
struct DumpCase {
  std::string name;  // test name
  std::string cell;  // path under testdata
  std::string dump;
};

// Finds the cases by walking the tree for dumps, not cells, so a cell without a dump beside it
// gives no case. The stem becomes the test name, and GoogleTest requires parameter names to be
// unique, so two folders must not hold dumps of the same name.
std::vector<DumpCase> DumpCases() {
  std::vector<DumpCase> cases;
  const std::filesystem::path root = Vyk::Test::TestDataFile("s57/S-58");
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string name = entry.path().filename().string();
    // The length check must come first: it keeps the unsigned subtractions here and in the two
    // lines below from wrapping. Fourteen characters leave a stem of at least seven once ".txt.gz"
    // is cut off.
    if (name.size() < 14 || name.substr(name.size() - 7) != ".txt.gz") continue;
    // "AA400008_001.txt.gz" describes "AA400008.001".
    const std::string stem = name.substr(0, name.size() - 7);
    // Splits the stem from its end: "AA400008_001" has 12 characters, so the first 8 give
    // "AA400008", the last 3 give "001", and the separator between them is replaced by a dot.
    const std::string cell = stem.substr(0, stem.size() - 4) + "." + stem.substr(stem.size() - 3);
    cases.push_back({stem, (entry.path().parent_path() / cell).string(), entry.path().string()});
  }
  // Directory iteration has no defined order; sorting by name keeps the order of the cases the
  // same from one machine to the next.
  std::sort(cases.begin(), cases.end(), [](const DumpCase& a, const DumpCase& b) { return a.name < b.name; });
  return cases;
}

// Line ends as LF: some dumps were written in text mode, every LF as CR LF (a CR LF inside a
// value became CR CR LF).
std::string Unix(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  // Only a CR directly before an LF is dropped. In CR CR LF the first CR is followed by another CR
  // and stays, so the value gets back its CR LF; a lone CR is kept too.
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  return out;
}

// GoogleTest finds this overload through the argument's namespace and prints the case by name
// instead of dumping the bytes of the struct.
void PrintTo(const DumpCase& c, std::ostream* os) { *os << c.name; }

class ISO8211DumpTest : public ::testing::TestWithParam<DumpCase> {};

// Every subfield of every data record comes through the hooks as the dump prints it, and every
// field description as the dump's DDR gives it.
TEST_P(ISO8211DumpTest, HooksGiveEverySubfieldAsTheDump) {
  // Walks two cursors in step: i over the lines the dumper collected from the hooks, pos over the
  // dump's data text. Each round matches one field, then moves both past it. A second pass
  // compares the dump's leading description lines with the definitions parsed from the DDR.
  const DumpCase& c = GetParam();
  const std::string dump = Vyk::Test::ReadGzipText(c.dump);
  ASSERT_FALSE(dump.empty()) << c.dump;
  CNotationDumper reader;
  reader.Read(c.cell);
  const std::string expected = Vyk::Test::DumpDataText(Unix(dump));
  // Field by field. The dumps cut some long coordinate fields short (after a whole number of
  // coordinate groups); there the dump must be a prefix of what the hooks gave, group by group.
  std::size_t pos = 0;
  int cut = 0;
  std::size_t i = 0;
  while (i < reader.lines.size()) {
    // A field without a description is shown by the dump as its bare tag; it never reaches
    // the hooks.
    while (pos + 6 <= expected.size() && expected.compare(pos + 4, 2, ":\t") == 0 &&
           (pos + 6 == expected.size() || expected[pos + 6] == '\n') &&
           !reader.FieldDefinitions().count(expected.substr(pos, 4)))
      pos += 7;
    // A line that starts with a tab belongs to the field line above it, so i to j (exclusive) is
    // one field with all its subfields.
    std::size_t j = i + 1;
    while (j < reader.lines.size() && reader.lines[j][0] == '\t') ++j;
    std::string block;
    std::size_t shown = 0;  // lines of the block the dump holds
    // Grows the block line by line and remembers the longest prefix the dump also has. The match
    // must end at a newline or at the end of the text, otherwise a value 12 would pass against 123
    // in the dump. After the first mismatch no longer block can match, so the loop ends.
    for (std::size_t k = i; k < j; ++k) {
      block += (k > i ? "\n" : "") + reader.lines[k];
      if (expected.compare(pos, block.size(), block) == 0 &&
          (pos + block.size() == expected.size() || expected[pos + block.size()] == '\n'))
        shown = k - i + 1;
      else
        break;
    }
    const std::string tag = reader.lines[i].substr(0, 4);
    // shown is 0 when even the line with the tag differs. A partial match is accepted for SG2D and
    // SG3D alone, the coordinate fields; for other tags a missing line is a failure.
    if (shown == 0 || (shown < j - i && tag != "SG2D" && tag != "SG3D")) {
      FAIL() << "field " << i << " differs\nours: " << reader.lines[i].substr(0, 200)
             << "\ndump: " << expected.substr(pos, 200);
    }
    // Built again from the matched lines, because block may already hold the line that failed to
    // match and its length would move pos too far.
    std::string taken;
    for (std::size_t k = i; k < i + shown; ++k) taken += (k > i ? "\n" : "") + reader.lines[k];
    pos += taken.size();
    if (pos < expected.size()) {
      ASSERT_EQ(expected[pos], '\n');
      ++pos;
      // A tab here means the dump continues the field beyond what the hooks delivered. If the
      // newline was the last character, pos equals the size and indexing a const string there
      // yields a null character, so the check still passes.
      ASSERT_NE(expected[pos], '\t') << "the dump has more of field " << i;
    }
    // Counts the shortened fields for the test report only. Moving i to j then skips the
    // coordinates that the dump leaves out, which therefore stay uncompared.
    if (shown < j - i) ++cut;
    i = j;
  }
  EXPECT_GE(pos, expected.size()) << "the dump has more fields";
  RecordProperty("coordinate_fields_cut_by_the_dump", cut);
  // The descriptions are the lines before the first empty one. In "DSSI:\t1600;&   Data Set
  // Structure Information Field!DSTR!AALL!NALL!(3b11)" the text after the last '!' is the format
  // controls, "(3b11)".
  for (const std::string& line : Vyk::Test::SplitLines(dump)) {
    if (line.empty()) break;
    const std::string tag = line.substr(0, 4);
    if (tag == "0000") continue;
    SCOPED_TRACE(tag);
    const auto& defs = reader.FieldDefinitions();
    // This has to be fatal: at() on the next line would throw for a tag the reader has not
    // defined.
    ASSERT_TRUE(defs.count(tag));
    const Vyk::FieldDefinition& def = defs.at(tag);
    EXPECT_EQ(def.formatControls, line.substr(line.rfind('!') + 1));
    if (tag != "0001") {
      const std::string body = line.substr(6);
      // Takes what lies between the first and the last '!', in the DSSI example "DSTR!AALL!NALL".
      // The body needs two of them: with a single '!' the count would wrap round and substr would
      // run to the end.
      EXPECT_EQ(def.arrayDescriptor, body.substr(body.find('!') + 1, body.rfind('!') - body.find('!') - 1));
    }
    // The tag, colon and tab fill positions 0 to 5, so the field controls start at 6: "1600" gives
    // structure 1 and type 6.
    EXPECT_EQ(def.dataStructure, line[6] - '0');
    EXPECT_EQ(def.dataType, line[7] - '0');
  }
}

// The cases are collected while tests are registered, before the first one runs, so a missing S-58
// folder throws at that point and not inside a test.
INSTANTIATE_TEST_SUITE_P(S58, ISO8211DumpTest, ::testing::ValuesIn(DumpCases()),
                         [](const ::testing::TestParamInfo<DumpCase>& info) { return info.param.name; });

// A reader that records the subfields as (label, type, text or number).
class CRecorder : public CISO8211Reader {
 public:
  bool OnField(const std::string& tag) override {
    // The tag is recorded before the decision, so the refused field is in the list as well: with a
    // limit of 1 the second call returns false and fields holds two tags. A negative limit never
    // stops the read.
    fields.push_back(tag);
    return fieldsBeforeStop < 0 || static_cast<int>(fields.size()) <= fieldsBeforeStop;
  }
  bool OnStringSubfield(const std::string& value, int typeId, const Vyk::SubfieldDefinition& d) override {
    // The suffix tells which hook was called: a type id for text, "s" for signed and "u" for
    // unsigned. A value sent to the wrong hook thus fails the comparison even if its digits are
    // right.
    values.push_back(d.label + "=" + value + "/" + std::to_string(typeId));
    return true;
  }
  bool OnSignedSubfield(int32_t value, const Vyk::SubfieldDefinition& d) override {
    values.push_back(d.label + "=" + std::to_string(value) + "/s");
    return true;
  }
  bool OnUnsignedSubfield(uint32_t value, const Vyk::SubfieldDefinition& d) override {
    values.push_back(d.label + "=" + std::to_string(value) + "/u");
    return true;
  }
  std::vector<std::string> fields;
  std::vector<std::string> values;
  int fieldsBeforeStop = -1;
};

std::string WriteFile(const CTempFolder& folder, const std::string& name, const std::string& bytes) {
  const std::string path = folder.File(name);
  Vyk::Test::WriteText(path, bytes);
  return path;
}

// Returns "no error" when the read succeeds, so a damaged file that is read quietly fails the
// caller's comparison. Exceptions of other types are not caught and fail the test.
std::string FormatMessage(const std::string& path) {
  try {
    CRecorder reader;
    reader.Read(path);
  } catch (const Vyk::File::Exception& e) {
    EXPECT_EQ(e.fileName(), path);
    return e.what();
  }
  return "no error";
}

// The record string is turned into raw bytes by the test, so it must carry its own terminators,
// written \x1f and \x1e. Where it is empty the file consists of the DDR alone, and an expected
// error must then come from parsing the description.
struct FormatCase {
  std::string name;
  std::string formats;     // format controls of field TEST (labels A!B!C!D)
  std::string record;      // the TEST field in dump notation, empty for none
  std::string expected;    // the subfields seen, joined by ' ', or the error message
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class ISO8211FormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ISO8211FormatTest, FormatControls) {
  const FormatCase& c = GetParam();
  CTempFolder folder("iso8211");
  // The DDR is laid out by hand (the writer would refuse the bad controls itself).
  const std::string ddr = std::string("1600;&   Test field\x1f") + "A!B!C!D" + '\x1f' + c.formats + '\x1e';
  std::string bytes;
  {
    CNotationWriter writer({});
    bytes = writer.Bytes();
  }
  // Rebuild the DDR with the TEST field by hand: leader, directory of 0001 and TEST.
  const std::string f0001 = std::string("0000;&   ISO 8211 Record Identifier\x1f\x1f(b12)\x1e");
  auto digits = [](std::size_t v, int w) {
    // Pads with zeros on the left: 45 in width 5 gives "00045". The number must fit the width,
    // otherwise the unsigned subtraction wraps and the string constructor throws.
    std::string s = std::to_string(v);
    return std::string(static_cast<std::size_t>(w) - s.size(), '0') + s;
  };
  // Leader of 24 bytes, two directory entries of 10 (tag 4, length 3, position 3) and the 0x1E
  // that ends the directory: 45.
  const std::size_t base = 24 + 2 * 10 + 1;
  // The pieces must fill the leader exactly: 5 digits of record length, 7 characters, 5 digits of
  // base address at position 12, 3 characters and the entry map at 20. The map "3304" sets the
  // widths used in the entries, so a field must stay below 1000 bytes. TEST starts where 0001
  // ends.
  std::string ddrRecord = digits(base + f0001.size() + ddr.size(), 5) + "3LE1 09" + digits(base, 5) + " ! 3304" +
                          "0001" + digits(f0001.size(), 3) + "000" + "TEST" + digits(ddr.size(), 3) +
                          digits(f0001.size(), 3) + '\x1e' + f0001 + ddr;
  std::string file = ddrRecord;
  if (!c.record.empty()) {
    // The data record: the TEST field's bytes are given in escaped form: \xNN.
    std::string field;
    for (std::size_t i = 0; i < c.record.size(); ++i) {
      if (c.record[i] == '\\' && i + 3 < c.record.size() + 1 && c.record[i + 1] == 'x') {
        // Two hex digits become one byte; adding 3 here and 1 in the loop header passes the four
        // characters of the escape. In "\x07x\x1f" the middle x has no backslash before it and is
        // copied as text.
        field += static_cast<char>(std::stoi(c.record.substr(i + 2, 2), nullptr, 16));
        i += 3;
      } else {
        field += c.record[i];
      }
    }
    // One directory entry this time, so the field area starts at 35. The first case has a field of
    // 12 bytes, which makes its record length 00047.
    const std::size_t dbase = 24 + 10 + 1;
    file += digits(dbase + field.size(), 5) + " D     " + digits(dbase, 5) + "   3304" + "TEST" +
            digits(field.size(), 3) + "000" + '\x1e' + field;
  }
  const std::string path = WriteFile(folder, "test.000", file);
  std::string seen;
  try {
    CRecorder reader;
    reader.Read(path);
    for (const std::string& v : reader.values) seen += (seen.empty() ? "" : " ") + v;
  } catch (const Vyk::File::Exception& e) {
    EXPECT_EQ(e.fileName(), path);
    // The recorder is gone once the exception leaves the try block, so an error case compares the
    // message alone, without subfields seen before the fault.
    seen = e.what();
  }
  EXPECT_EQ(seen, c.expected);
}

// A repeat count applies to the type after it: "(2b24,b11,A)" gives A and B four bytes each, C one
// byte, and D the text up to 0x1F. A field may end between two subfields, as two bytes against
// four b11 show, but not inside one: b14 with two bytes left is an error. With "(b12,3b11)" the
// sixth byte, 05, is left over and dropped.
const FormatCase kFormatCases[] = {
    {"RepeatCountBeforeB24", "(2b24,b11,A)", "\\x01\\x00\\x00\\x00\\xff\\xff\\xff\\xff\\x07x\\x1f\\x1e",
     "A=1/s B=-1/s C=7/u D=x/3"},
    {"FixedWidthsOfAAndI", "(A(2),I(10),b12,b21)", "ab0000000042\\x05\\x00\\xfe\\x1e", "A=ab/3 B=0000000042/5 C=5/u D=-2/s"},
    {"TwoBareTextsAreUnitTerminated", "(2A,R,B(16))", "one\\x1ftwo\\x1f1.5\\x1fzz\\x1e", "A=one/3 B=two/3 C=1.5/6 D=zz/8"},
    {"FieldEndsInsideTheGroup", "(b11,b11,b11,b11)", "\\x01\\x02\\x1e", "A=1/u B=2/u"},
    {"TwoDigitRepeatCountIsRejected", "(12A)", "", "error in file format: unknown character '2' encountered in subfield type"},
    {"BadSign", "(b31)", "", "error in file format: invalid sign in subfield type"},
    {"BadPrimitiveLength", "(b13)", "", "error in file format: invalid type primitive length 3"},
    {"UnknownLetter", "(2X)", "", "error in file format: unknown character 'X' encountered in subfield type"},
    {"LabelWithoutType", "(b11)", "\\x01\\x02\\x1e", "error in file format: unknown subfield type encountered"},
    {"FixedWidthPastTheField", "(A(8),b11,b11,b11)", "abc\\x1e", "error in file format: subfield TEST:A runs past the end of its field"},
    {"BinaryPastTheField", "(b14,b11,b11,b11)", "\\x01\\x02\\x1e", "error in file format: subfield TEST:A runs past the end of its field"},
    {"StrayBytesAfterTheLastRepetition", "(b12,3b11)", "\\x01\\x00\\x02\\x03\\x04\\x05\\x1e", "A=1/u B=2/u C=3/u D=4/u"},
    {"MasksEndRightAfterAType", "b11", "", "error in file format: subfield masks and types do not match"},
};

INSTANTIATE_TEST_SUITE_P(Hand, ISO8211FormatTest, ::testing::ValuesIn(kFormatCases),
                         [](const ::testing::TestParamInfo<FormatCase>& info) { return info.param.name; });

// The '*' before ATTL makes the pair ATTL, ATVL repeat until the field ends. The three characters
// after "2600;&" are positions 6 to 8 of the field controls, from which escapeKind is set.
const std::vector<std::string> kDdr = {
    "DSSI:\t1600;&   Data Set Structure Information Field!DSTR!AALL!NALL!(3b11)",
    "ATTF:\t2600;&-A Feature Record Attribute Field!*ATTL!ATVL!(b12,A)",
    "NATF:\t2600;&%/CFeature Record National Attribute Field!*ATTL!ATVL!(b12,A)",
};

// AALL 2 makes every later ATTF use two-byte terminators; NALL 1 leaves NATF single-byte. The
// description with the escape "%/C" parses with the usual delimiters.
TEST(ISO8211Reader, LexicalLevelTwoMakesLaterAttfFieldsUcs2) {
  CTempFolder folder("iso8211");
  CNotationWriter writer(kDdr);
  // This record must come before the DSSI one: it shows that ATTF is still read with one-byte
  // terminators until the lexical level has been seen.
  writer.AddRecord({"ATTF:\t<1>ab!"});
  writer.AddRecord({"DSSI:\t<2><2><1>"});
  // In ATTF the terminators are 1F 00 and 1E 00, while ATTL stays a plain two-byte number. The
  // literals are split because a hex escape takes every hex digit after it, so "\x00a" would be
  // one byte. The lengths 16 and 6 are given because the data contains zeros.
  writer.AddRawRecord({{"ATTF", std::string("\x02\x00" "a\x00" "b\x00" "\x1f\x00" "\x03\x00" "c\x00" "\x1f\x00" "\x1e\x00", 16)},
                       {"NATF", std::string("\x04\x00" "xy\x1f" "\x1e", 6)}});
  const std::string path = WriteFile(folder, "ucs2.000", writer.Bytes());
  CRecorder reader;
  reader.Read(path);
  EXPECT_EQ(reader.FieldDefinitions().at("NATF").escapeKind, 2);
  EXPECT_EQ(reader.FieldDefinitions().at("ATTF").escapeKind, 1);
  // Two-byte text arrives as stored, without its terminator: "ATVL=" is 5 bytes, a 0 b 0 is 4 and
  // "/3" is 2, hence the explicit length of 11.
  const std::vector<std::string> expected = {"ATTL=1/u", "ATVL=ab/3", "DSTR=2/u", "AALL=2/u", "NALL=1/u", "ATTL=2/u",
                                             std::string("ATVL=a\0b\0/3", 11), "ATTL=3/u", std::string("ATVL=c\0/3", 9),
                                             "ATTL=4/u", "ATVL=xy/3"};
  EXPECT_EQ(reader.values, expected);
}

// A reader whose OnField says stop reads no further, and reads only the start of a large file.
TEST(ISO8211Reader, StopAtTheFirstFieldReadsLittle) {
  CTempFolder folder("iso8211");
  CNotationWriter writer(kDdr);
  for (int i = 0; i < 5000; ++i) writer.AddRecord({"ATTF:\t<1>some value!"});
  const std::string path = WriteFile(folder, "big.000", writer.Bytes());
  CRecorder reader;
  reader.fieldsBeforeStop = 1;
  reader.Read(path);
  EXPECT_EQ(reader.fields.size(), 2u);
  // Both values come from the one accepted ATTF, its ATTL and ATVL; nothing is decoded from the
  // field that was refused.
  EXPECT_EQ(reader.values.size(), 2u);
  EXPECT_LE(reader.BytesRead(), 8192u);
  // Guards the check above: the limit of 8192 bytes read proves something only if the file is much
  // larger.
  EXPECT_GT(writer.Bytes().size(), 100000u);
}

class CNotificationLog : public INotificationListener {
 public:
  void OnNotification(const CNotification& n) override { log.push_back(n.key + ":" + n.arguments.at(0)); }
  std::vector<std::string> log;
};

TEST(ISO8211Reader, PostsItsNotificationAndNamesAMissingFile) {
  CNotificationLog log;
  // The notifier is given the address of a local object, so the listener has to be removed before
  // this function returns.
  CNotifier::Instance().AddListener(&log);
  CTempFolder folder("iso8211");
  const std::string missing = folder.File("missing.000");
  EXPECT_EQ(FormatMessage(missing), "cannot open file for reading");
  CNotifier::Instance().RemoveListener(&log);
  // Exactly one notification is expected although the file cannot be opened, so Read must post it
  // before the open fails.
  EXPECT_EQ(log.log, std::vector<std::string>{"FILE_READ_ISO8211:" + missing});
}

std::string RawDeflate(const std::string& data) {
  z_stream s{};
  // Negative window bits make zlib write a bare deflate stream without its own header and
  // checksum, which is the form stored in a ZIP entry. The zeroed z_stream selects zlib's default
  // allocators.
  deflateInit2(&s, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // With deflateBound bytes of room a single deflate call with Z_FINISH can complete the stream;
  // total_out then gives the length to keep.
  std::string out(deflateBound(&s, data.size()), '\0');
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  s.avail_in = static_cast<uInt>(data.size());
  s.next_out = reinterpret_cast<Bytef*>(out.data());
  s.avail_out = static_cast<uInt>(out.size());
  deflate(&s, Z_FINISH);
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

// A ZIP local header (30 bytes), the entry's name and the packed data.
std::string ZipEntry(const std::string& packed, uint32_t statedSize) {
  // Signature, then a group of 6 bytes whose last two are method 8, deflate. The 12 zero bytes
  // cover time, date, checksum and packed size, so a reader gets no help from those; the size
  // appended next is the unpacked one.
  std::string h = std::string("PK\x03\x04", 4) + std::string("\x14\x00\x00\x00\x08\x00", 6) + std::string(12, '\0');
  // Lowest byte first, as ZIP stores its numbers: 300 becomes 2C 01 00 00.
  for (int k = 0; k < 4; ++k) h += static_cast<char>((statedSize >> (8 * k)) & 0xFF);
  h += std::string("\x08\x00\x00\x00", 4) + "CELL.000";
  return h + packed;
}

TEST(ISO8211Reader, ZipCells) {
  CTempFolder folder("iso8211");
  CNotationWriter writer(kDdr);
  writer.AddRecord({"ATTF:\t<7>zipped!"});
  const std::string plain = writer.Bytes();
  const std::string packed = RawDeflate(plain);
  // The packed data is the same in each case and only the stated size changes. An empty expected
  // string marks the case whose message contains the real size, known only at run time, so the
  // check below assembles it.
  struct Case {
    const char* name;
    uint32_t stated;
    const char* expected;
  } cases[] = {
      {"stated size", static_cast<uint32_t>(plain.size()), "ATTL=7/u ATVL=zipped/3"},
      {"size 0 reads as a plain cell", 0, "ATTL=7/u ATVL=zipped/3"},
      {"stated size too small", static_cast<uint32_t>(plain.size() - 1),
       "error in file format: record length is not a number"},
      {"stated size too large",
       static_cast<uint32_t>(plain.size() + 5),
       ""},
      {"absurd stated size", 0xFFFFFFF0u, "error in file format: ZIP entry states 4294967280 bytes unpacked, more than the 256 MiB accepted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = WriteFile(folder, "cell.zip", ZipEntry(packed, c.stated));
    std::string seen;
    try {
      CRecorder reader;
      reader.Read(path);
      for (const std::string& v : reader.values) seen += (seen.empty() ? "" : " ") + v;
    } catch (const Vyk::File::Exception& e) {
      EXPECT_EQ(e.fileName(), path);
      seen = e.what();
    }
    if (*c.expected) {
      EXPECT_EQ(seen, c.expected);
    } else {
      EXPECT_EQ(seen, "error in file format: ZIP entry unpacks to " + std::to_string(plain.size()) +
                          " bytes, not the stated " + std::to_string(c.stated));
    }
  }
}

// Damaged leaders and directories: each gives a Vyk::File exception naming the file.
TEST(ISO8211Reader, DamagedRecordsAreRefusedByName) {
  CTempFolder folder("iso8211");
  CNotationWriter writer(kDdr);
  writer.AddRecord({"ATTF:\t<1>value!"});
  const std::string good = writer.Bytes();
  // The seven characters sit at offset 5 of a data record's leader, so stepping back 5 gives the
  // record's start. The DDR has other characters there and is not found.
  const std::size_t dr = good.find(" D     ") - 5;  // start of the data record
  // Offsets counted from 0 damage the DDR, those from dr the data record. The directory starts at
  // dr + 24 with the entry of 0001: 4 characters of tag, 2 of length, then the position.
  struct Case {
    const char* name;
    std::size_t at;
    std::string bytes;
    const char* expected;
  } cases[] = {
      {"record length not a number", 0, "0x", "error in file format: record length is not a number"},
      {"base address not a number", 12, "x", "error in file format: base address is not a number"},
      {"size of length not a number", 20, "x", "error in file format: size length is not a number"},
      {"size of position not a number", 21, "x", "error in file format: size pos is not a number"},
      {"size of tag not a number", 23, "x", "error in file format: size tag is not a number"},
      {"record longer than the file", dr, "99999", "unexpected end of file"},
      {"record shorter than its leader", dr, "00010", "error in file format: record length 10 is shorter than the leader"},
      {"base address outside the record", dr + 12, "99999", "error in file format: base address 99999 lies outside its record"},
      {"negative field position", dr + 24 + 4 + 2, "-1", "error in file format: field 0001 lies outside its record"},
      {"field position past the record", dr + 24 + 4 + 2, "99", "error in file format: field 0001 lies outside its record"},
      {"field length not a number", dr + 24 + 4, "x", "error in file format: field length is not a number"},
      {"entry map of zero", dr + 23, "0", "error in file format: entry map with a size of 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = good;
    // Overwrites as many bytes as it inserts, so the offsets of everything else stay valid and
    // each case has just one fault.
    bytes.replace(c.at, c.bytes.size(), c.bytes);
    EXPECT_EQ(FormatMessage(WriteFile(folder, "bad.000", bytes)), c.expected);
  }
  // Truncated inside the leader of the second record.
  EXPECT_EQ(FormatMessage(WriteFile(folder, "short.000", good.substr(0, dr + 10))), "unexpected end of file");
}

// A file larger than any cell is refused before anything is allocated for it.
TEST(ISO8211Reader, AbsurdFileSizeIsRefused) {
  CTempFolder folder("iso8211");
  const std::string path = folder.File("huge.000");
  Vyk::Test::WriteText(path, "00000");
  // One byte more than MaxFileSize, which is itself still accepted.
  std::filesystem::resize_file(path, (std::uintmax_t(1) << 30) + 1);  // sparse
  EXPECT_EQ(FormatMessage(path), "error in file format: file of 1073741825 bytes is larger than the 1024 MiB accepted");
}

// A record of length 0 ends after its last field, and the next record follows.
TEST(ISO8211Reader, RecordOfLengthZeroEndsAfterItsLastField) {
  CTempFolder folder("iso8211");
  CNotationWriter writer(kDdr);
  writer.AddRecord({"ATTF:\t<1>first!"});
  writer.AddRecord({"ATTF:\t<2>second!"});
  std::string bytes = writer.Bytes();
  // The first match is the first data record, so only that one loses its length. Zero is the
  // exception among short lengths: 10 is refused as shorter than the leader, whereas 0 makes the
  // reader find the next record from the end of the last field.
  const std::size_t dr = bytes.find(" D     ") - 5;
  bytes.replace(dr, 5, "00000");
  CRecorder reader;
  reader.Read(WriteFile(folder, "zero.000", bytes));
  EXPECT_EQ(reader.values, (std::vector<std::string>{"ATTL=1/u", "ATVL=first/3", "ATTL=2/u", "ATVL=second/3"}));
}

}  // namespace
