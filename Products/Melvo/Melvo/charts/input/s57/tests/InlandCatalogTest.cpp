/*
 * Checks how ReadInlandCatalog fills the attribute and feature tables of the S-57 catalogue from
 * XML, through a file path or a stream. The tests seed or empty the shared CCatalog instance, read
 * a test data file or a small body wrapped by Write, and then look entries up by their numeric
 * code. Error tests expect a File exception that carries the name of the input. As the catalogue
 * is a singleton, a test that needs an empty one calls ResetInstance and then has to fetch the
 * instance into catalog again.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "Catalog.h"
#include "CatalogListener.h"
#include "FileException.h"
#include "InlandCatalog.h"
#include "TempFolder.h"
#include "TestData.h"

namespace Vyk::S57 {
namespace {

using Vyk::Test::CTempFolder;
using Vyk::Test::TestDataFile;
using Vyk::Test::WriteText;

class InlandCatalog : public S57::Test::CatalogTest {
 protected:
  // Wraps the body in the XML declaration and the root element, so a case gives only its inner
  // elements. The path is the same on every call.
  std::string Write(const std::string& body) {
    const std::string path = temp.File("IENC_FC_23.xml");
    WriteText(path, "<?xml version=\"1.0\"?>\n<FeatureCatalogue>" + body + "</FeatureCatalogue>\n");
    return path;
  }
  CTempFolder temp{"charts-inland"};
};

// Only the first letter decides, and case counts: A and C both give 5, S and T both give 6, while
// a lower-case "enumeration", an unknown letter and an empty text give 0.
TEST_F(InlandCatalog, ValueTypeByFirstLetter) {
  inland_xml_visitor visitor(*catalog, "x.xml");
  const std::pair<const char*, int32_t> cases[] = {
      {"Enumeration", 1}, {"List", 2}, {"Float", 3}, {"Integer", 4}, {"Alphanumeric", 5}, {"Coded", 5},
      {"String", 6},      {"Text", 6}, {"X", 0},     {"", 0},        {"enumeration", 0}};
  for (const auto& [text, type] : cases) EXPECT_EQ(visitor.ValueTypeOf(text), type) << text;
}

TEST_F(InlandCatalog, HandMadeCatalogue) {
  // What the object catalogue had for the feature's code is replaced, sets included.
  FeatureDesc& old = catalog->features.GetOrInsert(17001);
  old.acronym = "OLDACR";
  old.line = true;
  old.optional = {1, 2, 3};
  // Attributes are updated in place: texts the file does not give stay.
  AttributeDesc& existing = catalog->attributes.GetOrInsert(17052);
  existing.name = "kept name";
  existing.enumerations = {"kept"};

  catalog->ReadInlandCatalog(TestDataFile("s57catalog/IENC_FC_23.xml"));

  const AttributeDesc& catgag = catalog->attributes.At(17050);
  EXPECT_EQ(catgag.acronym, "catgag");
  EXPECT_EQ(catgag.valueType, ValueTypeEnumerated);
  EXPECT_EQ(catgag.name, "Category of gauge");
  EXPECT_EQ(catgag.definition, "Classification of gauges.");
  EXPECT_EQ(catgag.remark, "Inland only.");
  // Value 5 on a list of one: five entries; the first name of value 1 wins; value 0 is ignored.
  EXPECT_EQ(catgag.enumerations, (std::vector<std::string>{"staff gauge", "", "", "", "recording gauge"}));

  const AttributeDesc& catchp = catalog->attributes.At(17051);
  EXPECT_EQ(catchp.valueType, ValueTypeFreeText);
  // Value 2 grows an empty list to two; an enumeration without dictionary texts adds nothing.
  EXPECT_EQ(catchp.enumerations, (std::vector<std::string>{"", "without text list"}));

  EXPECT_EQ(catalog->attributes.At(17052).valueType, ValueTypeCoded);
  EXPECT_EQ(catalog->attributes.At(17052).name, "kept name");
  EXPECT_EQ(catalog->attributes.At(17052).enumerations, (std::vector<std::string>{"kept"}));
  EXPECT_EQ(catalog->attributes.At(17053).valueType, ValueTypeNone);

  const FeatureDesc& axis = catalog->features.At(17001);
  EXPECT_EQ(axis.acronym, "wtwaxs");
  EXPECT_EQ(axis.name, "Waterway axis");
  EXPECT_EQ(axis.definition, "The axis of a waterway.");
  EXPECT_EQ(axis.remark, "");
  EXPECT_TRUE(axis.point);
  EXPECT_TRUE(axis.area);
  // The flag was seeded as true above, so false here shows that the geometry flags are reset and
  // not merged with the old ones.
  EXPECT_FALSE(axis.line);
  EXPECT_EQ(axis.mandatory, (std::set<uint32_t>{17050}));
  EXPECT_EQ(axis.optional, (std::set<uint32_t>{17051, 0}));  // an unknown acronym binds code 0
  EXPECT_EQ(axis.conditional, (std::set<uint32_t>{17052}));
}

// An enumeration outside an attribute and a binding outside a feature have no owner. The binding
// comes before feature 5, whose empty mandatory set shows that it is not held back for the next
// feature.
TEST_F(InlandCatalog, ElementsOutOfPlaceAreIgnored) {
  catalog->ReadInlandCatalog(Write(
      "<Enumeration value=\"1\"><DataDictionaryReference><Name>orphan</Name></DataDictionaryReference></Enumeration>"
      "<AttributeBinding acronym=\"X\" usage=\"M\"/>"
      "<Feature code=\"5\" acronym=\"F\" primitive=\"L\"/>"));
  EXPECT_TRUE(catalog->attributes.empty());
  EXPECT_TRUE(catalog->features.At(5).line);
  EXPECT_TRUE(catalog->features.At(5).mandatory.empty());
}

// Every case puts a good attribute 10 before the bad element, so one read shows both the error and
// what was stored before it.
TEST_F(InlandCatalog, BadValuesNameTheFileAndKeepWhatCameBefore) {
  const std::string before = "<Attribute code=\"10\" acronym=\"FIRST\" valueType=\"E\"/>";
  struct Case {
    const char* name;
    std::string element;
  };
  const Case cases[] = {
      {"enumeration beyond the list limit",
       "<Attribute code=\"11\" acronym=\"A\" valueType=\"E\"><Enumeration value=\"32768\"/></Attribute>"},
      {"negative enumeration",
       "<Attribute code=\"11\" acronym=\"A\" valueType=\"E\"><Enumeration value=\"-1\"/></Attribute>"},
      {"huge enumeration",
       "<Attribute code=\"11\" acronym=\"A\" valueType=\"E\"><Enumeration value=\"99999999999\"/></Attribute>"},
      {"code not decimal", "<Attribute code=\"1x\" acronym=\"A\" valueType=\"E\"/>"},
      {"negative code", "<Feature code=\"-4\" acronym=\"A\" primitive=\"P\"/>"},
      {"missing acronym", "<Attribute code=\"11\" valueType=\"E\"/>"},
      {"missing usage",
       "<Feature code=\"4\" acronym=\"A\" primitive=\"P\"><AttributeBinding acronym=\"A\"/></Feature>"},
      {"not well-formed", "<Attribute code=\"11\">"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh catalogue per case, otherwise attribute 10 from an earlier case would satisfy the
    // check below.
    CCatalog::ResetInstance();
    catalog = CCatalog::Instance();
    const std::string path = Write(before + c.element);
    try {
      catalog->ReadInlandCatalog(path);
      ADD_FAILURE() << "no error";
    } catch (const File::FormatError& error) {
      EXPECT_EQ(error.fileName(), path);
    }
    // For text that is not well-formed the test leaves open whether attribute 10 was stored.
    if (std::string(c.name) != "not well-formed") {
      EXPECT_TRUE(catalog->attributes.Has(10));
    }
  }
  // The limit itself is accepted.
  CCatalog::ResetInstance();
  // The old pointer must not be used after the reset. The value 32767 is the largest int16_t, one
  // below the first case above, and the list grows to that many entries with the name in the last.
  catalog = CCatalog::Instance();
  catalog->ReadInlandCatalog(
      Write("<Attribute code=\"11\" acronym=\"A\" valueType=\"E\"><Enumeration value=\"32767\">"
            "<DataDictionaryReference><Name>last</Name></DataDictionaryReference></Enumeration></Attribute>"));
  EXPECT_EQ(catalog->attributes.At(11).enumerations.size(), 32767u);
  EXPECT_EQ(catalog->attributes.At(11).enumerations.back(), "last");

  EXPECT_THROW(catalog->ReadInlandCatalog(temp.File("missing.xml")), File::OpenReadError);
}

// Cuts the text at every length from 0 to one short of the whole. A cut may also read without
// error, but an exception must be a File exception with the given name; another type would leave
// the loop and fail the test.
TEST_F(InlandCatalog, EveryTruncationFailsCleanly) {
  const std::string text = Vyk::Test::ReadText(TestDataFile("s57catalog/IENC_FC_23.xml"));
  ASSERT_FALSE(text.empty());
  for (std::size_t length = 0; length < text.size(); ++length) {
    CCatalog::ResetInstance();
    catalog = CCatalog::Instance();
    std::istringstream input(text.substr(0, length));
    try {
      catalog->ReadInlandCatalog(input, "cut.xml");
    } catch (const File::Exception& error) {
      EXPECT_EQ(error.fileName(), "cut.xml") << length;
    }
  }
  // The whole text through the stream reads as the file does.
  std::istringstream whole(text);
  catalog->ReadInlandCatalog(whole, "whole.xml");
  EXPECT_EQ(catalog->features.At(17001).acronym, "wtwaxs");
}

}  // namespace
}  // namespace Vyk::S57
