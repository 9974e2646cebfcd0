// The dictionary files are the kernel's own data, which no public package ships: every file
// here is laid out by hand from the record layouts.

#include <gtest/gtest.h>

#include <string>

#include "Catalog.h"
#include "CatalogListener.h"
#include "FileException.h"
#include "TempFolder.h"

namespace Vyk::S57 {
namespace {

using Vyk::Test::CTempFolder;
using Vyk::Test::WriteText;

// One attribute record: first line, name, enumeration lines, the "\" line, the text lines and
// the value type line.
std::string AttributeRecord(const std::string& acronym, int code, const std::string& type,
                            const std::vector<std::string>& enumerations = {}) {
  // The header text is quoted because it holds a comma: "Head, QUASOU" has to come back as one
  // headerText instead of being split into two fields.
  std::string record = acronym + "," + std::to_string(code) + ",x,\"Head, " + acronym + "\"\n";
  record += "\"" + acronym + " name\"\n";
  for (const auto& text : enumerations) record += "\"" + text + "\"\n";
  // Writes the three characters "\" on a line of their own, which end the enumerations. The line
  // is there for an empty list too, since nothing else separates enumeration lines from the text
  // lines after them.
  record += "\"\\\"\n";
  // The order is fixed and the "skip" lines hold their places. Dropping one would shift t3, the
  // value type and t4 onto the wrong lines.
  record += "\"t1\"\n\"t2\"\n\"skip\"\n\"skip\"\n\"t3\"\n";
  record += "\"" + type + "\"\n";
  record += "\"t4\"\n\"skip\"\n\"skip\"\n";
  return record;
}

// Builds a record of exactly fourteen lines. Texts such as "line7" and "line12" carry their own
// position, counted from the first line as 1, so a reader that is off by one line shows it in
// text7, text8 or text12. The second and third attribute lists stay empty.
std::string ObjectRecord(const std::string& acronym, int code, const std::string& letter, const std::string& listA,
                         const std::string& primitives) {
  std::string record = acronym + "," + std::to_string(code) + "," + letter + ",Header\n";
  record += "\"" + acronym + " name\"\n";
  record += "\"" + listA + "\"\n\"\"\n\"\"\n";
  record += "\"" + primitives + "\"\n";
  record += "\"line7\"\n\"line8\"\n\"s\"\n\"s\"\n\"s\"\n\"line12\"\n\"s\"\n\"line14\"\n";
  return record;
}

class DictionaryReaders : public S57::Test::CatalogTest {
 protected:
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = folder.File(name);
    WriteText(path, text);
    return path;
  }
  std::string Attributes() {
    // An empty line and one holding only a carriage return stand between the first two records.
    // All five records are expected, so blank lines between records must neither end the read nor
    // count as a damaged record.
    return AttributeRecord("DRVAL1", 87, "F") + "\n\r\n" + AttributeRecord("DRVAL2", 88, "F") +
           AttributeRecord("QUASOU", 125, "L", {"depth known", "depth unknown"}) + AttributeRecord("SOUACC", 151, "F") +
           AttributeRecord("CATCOV", 18, "E", {"coverage available"});
  }
  CTempFolder folder{"charts-dic"};
};

TEST_F(DictionaryReaders, AttributeCatalogRecords) {
  const std::string path = Write("atrcatv4.dic", Attributes());
  catalog->ReadAttributeCatalog(path);
  ASSERT_EQ(catalog->attributes.size(), 5u);
  const AttributeDesc& quasou = catalog->attributes.At(125);
  EXPECT_EQ(quasou.acronym, "QUASOU");
  EXPECT_EQ(quasou.headerText, "Head, QUASOU");
  EXPECT_EQ(quasou.name, "QUASOU name");
  EXPECT_EQ(quasou.valueType, ValueTypeList);
  EXPECT_EQ(quasou.enumerations, (std::vector<std::string>{"depth known", "depth unknown"}));
  EXPECT_EQ(quasou.text1, "t1");
  EXPECT_EQ(quasou.text3, "t3");
  EXPECT_EQ(quasou.text4, "t4");
  EXPECT_TRUE(catalog->attributes.At(87).enumerations.empty());
  EXPECT_EQ(catalog->AttributeCodeOf("SOUACC"), 151u);
  // Acronyms are compared with case, and an unknown one gives code 0 instead of an error.
  EXPECT_EQ(catalog->AttributeCodeOf("souacc"), 0u);
  EXPECT_EQ(heard.texts, (std::vector<std::string>{"1 READ_FILE_ATTRIBUTE_CATALOG " + path}));
}

TEST_F(DictionaryReaders, ValueTypeLineComparedWhole) {
  const std::pair<const char*, int32_t> cases[] = {{"E", 1}, {"L", 2},  {"F", 3}, {"I", 4}, {"A", 5},
                                                   {"S", 6}, {"EX", 6}, {"", 6},  {"e", 6}};
  std::string text;
  int code = 1;
  for (const auto& [letter, type] : cases) {
    // Each case gets its own acronym and code, 1 to 9, so that no record replaces another and the
    // second loop can find them again by counting.
    text += AttributeRecord("ATTR" + std::to_string(code), code, letter);
    ++code;
  }
  catalog->ReadAttributeCatalog(Write("atrcatv4.dic", text));
  code = 1;
  for (const auto& [letter, type] : cases) {
    SCOPED_TRACE(std::string("type line \"") + letter + "\"");
    EXPECT_EQ(catalog->attributes.At(code++).valueType, type);
  }
}

TEST_F(DictionaryReaders, ObjectCatalogResolvesAttributeListsAndPrimitives) {
  // Attributes have to be read first, because the object catalog turns acronyms into codes through
  // the attribute table.
  catalog->ReadAttributeCatalog(Write("atrcatv4.dic", Attributes()));
  // The prefix selects the set: "*" mandatory, "^" conditional, "&" or none optional. So *DRVAL1
  // puts 87 in mandatory, while &DRVAL2 and SOUACC put 88 and 151 in optional. NOSUCH is in no
  // table and is dropped without an error, with or without a prefix.
  const std::string objects =
      ObjectRecord("DEPARE", 42, "G", "*DRVAL1;&DRVAL2;^QUASOU;SOUACC;NOSUCH;*NOSUCH;", "Point;Area") + "\n\n" +
      ObjectRecord("M_COVR", 302, "M", "CATCOV;", "Area;Line ;point");
  const std::string path = Write("objcatv4.dic", objects);
  catalog->ReadObjectCatalog(path);

  const FeatureDesc& depare = catalog->features.At(42);
  EXPECT_EQ(depare.acronym, "DEPARE");
  EXPECT_EQ(depare.name, "DEPARE name");
  EXPECT_EQ(depare.headerText, "Header");
  EXPECT_TRUE(depare.geo);
  EXPECT_EQ(depare.mandatory, (std::set<uint32_t>{87}));
  EXPECT_EQ(depare.optional, (std::set<uint32_t>{88, 151}));
  EXPECT_EQ(depare.conditional, (std::set<uint32_t>{125}));
  EXPECT_TRUE(depare.point);
  EXPECT_FALSE(depare.line);
  EXPECT_TRUE(depare.area);
  EXPECT_EQ(depare.text7, "line7");
  EXPECT_EQ(depare.text8, "line8");
  EXPECT_EQ(depare.text12, "line12");

  const FeatureDesc& covr = catalog->features.At(302);
  EXPECT_FALSE(covr.geo);
  EXPECT_EQ(covr.optional, (std::set<uint32_t>{18}));
  EXPECT_TRUE(covr.area);
  EXPECT_FALSE(covr.line);  // "Line " is not "Line"
  EXPECT_FALSE(covr.point);
  EXPECT_EQ(catalog->FindFeatureByAcronym("M_COVR")->first, 302u);
  EXPECT_EQ(catalog->FindObjectClass("depare"), catalog->features.end());
}

// A first line with a single field stops the read without an error, so the valid DRVAL2 record
// behind "END" is not stored.
TEST_F(DictionaryReaders, AOneFieldFirstLineEndsTheRead) {
  const std::string text = AttributeRecord("DRVAL1", 87, "F") + "END\n" + AttributeRecord("DRVAL2", 88, "F");
  catalog->ReadAttributeCatalog(Write("atrcatv4.dic", text));
  EXPECT_EQ(catalog->attributes.size(), 1u);
  EXPECT_TRUE(catalog->attributes.Has(87));
}

TEST_F(DictionaryReaders, DamagedRecordsNameTheFileAndKeepWhatWasRead) {
  const std::string good = AttributeRecord("DRVAL1", 87, "F");
  struct Case {
    const char* name;
    std::string tail;
    const char* message;
  };
  // The first cut, at 40 characters, falls right after the closing quote of the name line; the one
  // at 60 falls inside the first "skip" line. Without a "\" line the enumerations run on to the
  // end of the file. 4294967296 is 2^32, one more than an unsigned 32-bit code can hold. The last
  // message says record 2 because the good record before it counts as the first.
  const Case cases[] = {
      {"truncated record", AttributeRecord("DRVAL2", 88, "F").substr(0, 40), "unexpected end of file"},
      {"truncated while skipping", AttributeRecord("DRVAL2", 88, "F").substr(0, 60), "unexpected end of file"},
      {"no closing backslash line", "DRVAL2,88,x,h\n\"name\"\n\"a\"\n", "unexpected end of file"},
      {"code not decimal", "DRVAL2,8x8,x,h\n", "error in file format: bad cast"},
      {"negative code", "DRVAL2,-88,x,h\n", "error in file format: bad cast"},
      {"code beyond 32 bits", "DRVAL2,4294967296,x,h\n", "error in file format: bad cast"},
      {"one-character text line", "DRVAL2,88,x,h\nX\n", "error in file format: record 2 (DRVAL2), line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without a fresh catalog, entry 87 from the previous case would still be there and the check
    // for it below would prove nothing. The pointer has to be fetched again after the reset.
    CCatalog::ResetInstance();
    catalog = CCatalog::Instance();
    const std::string path = Write("atrcatv4.dic", good + c.tail);
    try {
      catalog->ReadAttributeCatalog(path);
      ADD_FAILURE() << "no error";
    } catch (const File::Exception& error) {
      EXPECT_EQ(error.fileName(), path);
      // rfind from position 0 tests for a prefix, so a message may go on with details after the
      // expected words.
      EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u) << error.what();
    }
    EXPECT_TRUE(catalog->attributes.Has(87));
    // A record enters the table only once it is complete; a damaged one leaves no partial entry.
    EXPECT_FALSE(catalog->attributes.Has(88));
  }
}

TEST_F(DictionaryReaders, EveryTruncationFailsCleanly) {
  // Cut both files at every byte: each read either succeeds or raises a file error naming the
  // file, and every entry in the tables is a whole record.
  const std::string attributes = Attributes();
  const std::string objects =
      ObjectRecord("DEPARE", 42, "G", "*DRVAL1;", "Area") + ObjectRecord("M_COVR", 302, "M", "", "Area");
  for (const auto& [name, text] : {std::pair{"atrcatv4.dic", attributes}, std::pair{"objcatv4.dic", objects}}) {
    for (std::size_t length = 0; length < text.size(); ++length) {
      CCatalog::ResetInstance();
      catalog = CCatalog::Instance();
      const std::string path = Write(name, text.substr(0, length));
      try {
        // name is a const char*, so comparing it directly with the literal would compare
        // addresses; the std::string compares the text.
        if (std::string(name) == "atrcatv4.dic")
          catalog->ReadAttributeCatalog(path);
        else
          catalog->ReadObjectCatalog(path);
      } catch (const File::Exception& error) {
        EXPECT_EQ(error.fileName(), path) << length;
      }
      // text4 stands on the third line from the end of an attribute record and text12 on the
      // twelfth of fourteen lines of an object record, so an entry stored too early would have
      // them empty.
      for (const auto& [code, attribute] : catalog->attributes) EXPECT_FALSE(attribute.text4.empty()) << length;
      for (const auto& [code, feature] : catalog->features) EXPECT_FALSE(feature.text12.empty()) << length;
    }
  }
}

TEST_F(DictionaryReaders, MissingFiles) {
  const std::string missing = folder.File("none.dic");
  EXPECT_THROW(catalog->ReadObjectCatalog(missing), File::OpenReadError);
  EXPECT_THROW(catalog->ReadAttributeCatalog(missing), File::OpenReadError);
  // Put in beforehand to show that a failed agency read leaves the table as it was instead of
  // clearing it.
  catalog->agencies.GetOrInsert(1).name = "kept";
  EXPECT_NO_THROW(catalog->ReadAgencyFile(missing));
  EXPECT_EQ(catalog->agencies.size(), 1u);
  EXPECT_EQ(catalog->agencies.At(1).name, "kept");
  // Each read reports itself before the file turns out to be missing. The failure carries a 3
  // where the read throws and a 2 for the agency file, which may be absent.
  EXPECT_EQ(heard.texts, (std::vector<std::string>{
                             "1 FILE_READ_OBJECT_CATALOG " + missing, "3 READ_ERROR_OBJECT_CATALOG " + missing,
                             "1 READ_FILE_ATTRIBUTE_CATALOG " + missing, "3 READ_ERROR_ATTRIBUTE_CATALOG " + missing,
                             "1 FILE_READ_AGENCY " + missing, "2 READ_ERROR_AGENCY_FILE " + missing}));
}

TEST_F(DictionaryReaders, AgencyFile) {
  // The code is the second field and the token the last: the empty field before NL must not become
  // the token, nor may the carriage return stick to it. Agency 7 behind the one-field line does
  // not reach the table, which ends with two entries.
  const std::string path = Write("agencode.dic",
                                 "\"Servicio de Hidrografia Naval\",\"1\",\"AR\"\n"
                                 "Rijkswaterstaat,540,,NL\r\n"
                                 "\n"
                                 "\"Only one token\"\n"
                                 "Never read,7,XX\n");
  catalog->ReadAgencyFile(path);
  ASSERT_EQ(catalog->agencies.size(), 2u);
  EXPECT_EQ(catalog->agencies.At(1).name, "Servicio de Hidrografia Naval");
  EXPECT_EQ(catalog->agencies.At(1).token, "AR");
  EXPECT_EQ(catalog->agencies.At(540).token, "NL");

  try {
    catalog->ReadAgencyFile(Write("bad.dic", "Name,5x,AA\n"));
    ADD_FAILURE() << "no error";
  } catch (const File::FormatError& error) {
    EXPECT_EQ(error.fileName(), folder.File("bad.dic"));
  }
}

}  // namespace
}  // namespace Vyk::S57
