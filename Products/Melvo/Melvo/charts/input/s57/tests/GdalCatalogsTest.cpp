/*
 * Loads the S-57 catalogue from the CSV files that GDAL ships and checks the resulting feature,
 * attribute and agency tables. Attributes come from s57attributes.csv, their enumerations from
 * s57expectedinput.csv and the object classes from s57objectclasses.csv; these three are required,
 * while a missing s57agencies.csv only gives a warning. Some tests read the public files, others
 * small handmade or cut ones in a temporary folder. The last two cover ReadStandardCatalogs, which
 * uses dictionary files when they are present and the GDAL folder otherwise.
 */
#include <gtest/gtest.h>

#include <string>

#include "Catalog.h"
#include "CatalogListener.h"
#include "FileException.h"
#include "ScopedEnvironment.h"
#include "TempFolder.h"
#include "TestData.h"

namespace Vyk::S57 {
namespace {

using Vyk::Test::CTempFolder;
using Vyk::Test::TestDataFile;
using Vyk::Test::WriteText;

class GdalCatalogs : public S57::Test::CatalogTest {
 protected:
  const std::string folder = TestDataFile("s57catalog");
};

TEST_F(GdalCatalogs, PublicCatalogueFillsTheTables) {
  catalog->ReadGdalCatalogs(folder);

  const FeatureDesc& depare = catalog->features.At(42);
  EXPECT_EQ(depare.acronym, "DEPARE");
  EXPECT_EQ(depare.name, "Depth area");
  EXPECT_TRUE(depare.geo);
  EXPECT_TRUE(depare.optional.count(87));
  EXPECT_TRUE(depare.line && depare.area && !depare.point);
  EXPECT_EQ(catalog->attributes.At(87).acronym, "DRVAL1");
  EXPECT_EQ(catalog->attributes.At(87).valueType, ValueTypeFloat);

  const FeatureDesc& covr = catalog->features.At(302);
  EXPECT_EQ(covr.acronym, "M_COVR");
  EXPECT_FALSE(covr.geo);
  EXPECT_TRUE(covr.area);
  EXPECT_FALSE(covr.line);
  EXPECT_FALSE(covr.point);
  EXPECT_TRUE(covr.optional.count(18));                                  // CATCOV, list A
  EXPECT_TRUE(covr.optional.count(catalog->AttributeCodeOf("SORDAT")));  // list C

  const AttributeDesc& catcov = catalog->attributes.At(18);
  EXPECT_EQ(catcov.acronym, "CATCOV");
  EXPECT_EQ(catcov.valueType, ValueTypeEnumerated);
  // Ids in the file start at 1, as an id of 0 is refused, while the vector starts at 0: the text
  // of id 1 is found at index 0.
  EXPECT_EQ(catcov.enumerations, (std::vector<std::string>{"coverage available", "no coverage available"}));
  // Quoted texts keep their commas.
  EXPECT_EQ(catalog->attributes.At(2).enumerations.at(0), "stake, pole, perch, post");
  EXPECT_EQ(catalog->features.At(18).name, "Buoy, safe water");

  // The types of the table, and "N/A".
  for (const auto& [acronym, type] : std::initializer_list<std::pair<const char*, int32_t>>{
           {"BCNSHP", 1}, {"CATLIT", 2}, {"VALSOU", 3}, {"SCAMIN", 4}, {"AGENCY", 5}, {"OBJNAM", 6}}) {
    SCOPED_TRACE(acronym);
    EXPECT_EQ(catalog->attributes.At(catalog->AttributeCodeOf(acronym)).valueType, type);
  }
  EXPECT_EQ(catalog->attributes.At(20498).valueType, ValueTypeNone);
  // AttributeCodeOf answers 0 for an unknown acronym, so an entry stored under 0 could not be told
  // from a failed lookup.
  EXPECT_FALSE(catalog->attributes.Has(0));
  EXPECT_FALSE(catalog->features.Has(0));

  // Agencies: the name keeps its commas.
  EXPECT_EQ(catalog->agencies.At(530).name, "Ministry of Communications, United Arab Emirates");
  EXPECT_EQ(catalog->agencies.At(530).token, "AE");
  // 65534 is above 32767, so this producer would be lost under its number if agency codes were
  // read as signed 16-bit values.
  EXPECT_EQ(catalog->agencies.At(65534).name, "unknown producer");
}

// Primitives as letters, separated by semicolons or blanks.
TEST_F(GdalCatalogs, PrimitiveLettersAndWords) {
  CTempFolder temp("charts-gdal");
  WriteText(temp.File("s57attributes.csv"),
            "\"Code\",\"Attribute\",\"Acronym\",\"Attributetype\",\"Class\"\n"
            "87,Depth range value 1,DRVAL1,F,F\r\n");
  WriteText(temp.File("s57expectedinput.csv"), "\"Code\",\"ID\",\"Meaning\"\n");
  // The rows mix the spellings the reader must accept: letters split by a semicolon, letters
  // padded with blanks, and whole words with a semicolon at the end. "N/A" contains an A but must
  // not set area, so a plain search for the letter would fail on row 5.
  WriteText(
      temp.File("s57objectclasses.csv"),
      "\"Code\",\"ObjectClass\",\"Acronym\",\"Attribute_A\",\"Attribute_B\",\"Attribute_C\",\"Class\",\"Primitives\"\n"
      "1,One,ONE,DRVAL1;,,,G,\"P;A\"\n"
      "2,Two,TWO,,,,G,\"P   A   \"\n"
      "3,Three,THR,,,,G,\"L\"\n"
      "4,Four,FOU,,,,G,Line;Area;Point;\n"
      "5,Five,FIV,,,,G,\"N/A\"\n");
  catalog->ReadGdalCatalogs(temp.Path().string());
  struct Expect {
    uint32_t code;
    bool point, line, area;
  };
  for (const Expect& e : {Expect{1, true, false, true}, Expect{2, true, false, true}, Expect{3, false, true, false},
                          Expect{4, true, true, true}, Expect{5, false, false, false}}) {
    SCOPED_TRACE(e.code);
    const FeatureDesc& feature = catalog->features.At(e.code);
    EXPECT_EQ(feature.point, e.point);
    EXPECT_EQ(feature.line, e.line);
    EXPECT_EQ(feature.area, e.area);
  }
  // The acronym DRVAL1 becomes 87 only if the attribute file has been read before the object
  // classes.
  EXPECT_EQ(catalog->features.At(1).optional, (std::set<uint32_t>{87}));
  // No agency file: a warning, nothing raised.
  EXPECT_EQ(heard.texts.back(), "2 READ_ERROR_AGENCY_FILE " + temp.File("s57agencies.csv"));
}

TEST_F(GdalCatalogs, DamagedFilesNameTheFile) {
  const std::string header = "\"Code\",\"Attribute\",\"Acronym\",\"Attributetype\",\"Class\"\n";
  struct Case {
    const char* name;
    const char* file;
    std::string text;
  };
  // Each case damages one file. The first line is skipped whatever it says, so "h" will do as a
  // header and the error comes from the row below it. The agency row fails because it has only two
  // fields.
  const Case cases[] = {
      {"attribute code", "s57attributes.csv", header + "8x,Name,ACR,E,F\n"},
      {"enumeration id", "s57expectedinput.csv", "Code,ID,Meaning\n87,40000,far too many\n"},
      {"enumeration id zero", "s57expectedinput.csv", "Code,ID,Meaning\n87,0,nothing\n"},
      {"object code", "s57objectclasses.csv", "h\n-3,x,y\n"},
      {"agency fields", "s57agencies.csv", "#h\n1,AE\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTempFolder temp("charts-gdal");
    WriteText(temp.File("s57attributes.csv"), header + "87,Depth range value 1,DRVAL1,F,F\n");
    WriteText(temp.File("s57expectedinput.csv"), "Code,ID,Meaning\n");
    // No agency file is written here, since its absence raises nothing; only the last case adds
    // one.
    WriteText(temp.File("s57objectclasses.csv"), "h\n");
    // Has to come after the good files, because it replaces one of them with the damaged text.
    WriteText(temp.File(c.file), c.text);
    try {
      catalog->ReadGdalCatalogs(temp.Path().string());
      ADD_FAILURE() << "no error";
    } catch (const File::FormatError& error) {
      EXPECT_EQ(error.fileName(), temp.File(c.file));
    }
  }
  CTempFolder empty("charts-gdal");
  // With nothing in the folder a required file cannot be opened, which is a different error from a
  // damaged one.
  EXPECT_THROW(catalog->ReadGdalCatalogs(empty.Path().string()), File::OpenReadError);
}

TEST_F(GdalCatalogs, CutFilesFailCleanly) {
  // Each file of the catalogue cut at points spread over it: a read succeeds or raises a file
  // error naming the file.
  for (const char* name : {"s57attributes.csv", "s57expectedinput.csv", "s57objectclasses.csv", "s57agencies.csv"}) {
    const std::string text = Vyk::Test::ReadText(TestDataFile(std::string("s57catalog/") + name));
    // With an empty text the loop below would not run at all and the test would pass without
    // reading anything.
    ASSERT_FALSE(text.empty()) << name;
    for (std::size_t length = 0; length < text.size(); length += 997) {
      CTempFolder temp("charts-gdal");
      for (const char* other : {"s57attributes.csv", "s57expectedinput.csv", "s57objectclasses.csv", "s57agencies.csv"})
        WriteText(temp.File(other), Vyk::Test::ReadText(TestDataFile(std::string("s57catalog/") + other)));
      // The added quote leaves a quoted field open at the end of the file when the cut falls
      // outside quotes, and closes the field early when it falls inside them.
      WriteText(temp.File(name), text.substr(0, length) + "\"");
      CCatalog::ResetInstance();
      catalog = CCatalog::Instance();
      try {
        catalog->ReadGdalCatalogs(temp.Path().string());
      } catch (const File::Exception& error) {
        // The other three files are whole, so an error may name only the cut one. No error is fine
        // too, as some cuts leave a readable file.
        EXPECT_EQ(error.fileName(), temp.File(name)) << length;
      }
    }
  }
}

TEST_F(GdalCatalogs, SetUpFallsBackToGdalDataWithoutDictionaryFiles) {
  Vyk::Test::CScopedEnvironment environment;
  environment.Set("GDAL_DATA", folder);
  EXPECT_EQ(CCatalog::GdalDataFolder(), folder);
  CTempFolder noDictionaries("charts-gdal");
  // The folder holds no dictionary files, so the DEPARE entry can only have come from the folder
  // in GDAL_DATA.
  catalog->ReadStandardCatalogs(noDictionaries.Path().string());
  EXPECT_EQ(catalog->features.At(42).acronym, "DEPARE");

  // With the variable removed, the fixed default path is used.
  environment.Set("GDAL_DATA", nullptr);
  EXPECT_EQ(CCatalog::GdalDataFolder(), "/usr/share/gdal");
}

TEST_F(GdalCatalogs, SetUpPrefersTheDictionaryFilesWhateverTheirCase) {
  CTempFolder dictionaries("charts-gdal");
  WriteText(dictionaries.File("ATRCATV4.DIC"),
            "DRVAL1,87,x,h\n\"name\"\n\"\\\"\n\"a\"\n\"b\"\n\"c\"\n\"d\"\n\"e\"\n\"F\"\n\"f\"\n\"g\"\n\"h\"\n");
  // An empty object catalog still counts as present: it gives no features and no error, and it
  // does not trigger the fallback.
  WriteText(dictionaries.File("objcatv4.dic"), "");
  catalog->ReadStandardCatalogs(dictionaries.Path().string());
  // Exactly one attribute shows that the upper-case file name was found and that nothing from the
  // GDAL files was mixed in.
  EXPECT_EQ(catalog->attributes.size(), 1u);
  EXPECT_EQ(catalog->attributes.At(87).valueType, ValueTypeFloat);
  EXPECT_TRUE(catalog->features.empty());
  EXPECT_EQ(heard.texts.back(), "2 READ_ERROR_AGENCY_FILE " + dictionaries.File("agencode.dic"));
}

}  // namespace
}  // namespace Vyk::S57
