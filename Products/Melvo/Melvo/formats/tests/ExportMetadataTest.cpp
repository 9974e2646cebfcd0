// The export metadata form: configuration lines, remembered values and the OK checks.

#include <gtest/gtest.h>

#include "ExportMetadata.h"
#include "ScopedRegistryFolder.h"
#include "VYKRegistry.h"
#include "TempFolder.h"

using namespace Metadata;

namespace {

// The folder is static, so each call rewrites the same file, while a configuration returned
// earlier keeps the lines it loaded before that. The result of Load is dropped here.
MetadataConfiguration Configure(const std::string& text) {
  static Vyk::Test::CTempFolder folder;
  const std::string path = folder.File(MetadataConfiguration::kFileName);
  Vyk::Test::WriteText(path, text);
  MetadataConfiguration configuration;
  configuration.Load(path);
  return configuration;
}

}  // namespace

TEST(ExportMetadata, ConfigurationLines) {
  // Only lines with five parts count: "four" has four and "six" has six, so Vessel, Order, Depth
  // and Odd remain, and index 3 below is Odd with its type 9.
  MetadataConfiguration c = Configure(
      "# comment\r\nVessel,0,Vessel,1,1\r\nfour,0,x,1\r\nsix,0,x,1,1,1\r\nOrder,1,,1,0\r\nDepth,2,,0,0\r\nOdd,9,,0,0\r\n");
  ASSERT_EQ(c.Fields().size(), 4u);
  EXPECT_EQ(c.Fields()[0].description, "Vessel");
  EXPECT_TRUE(c.Fields()[0].obligatory);
  EXPECT_TRUE(c.Fields()[0].readOnly);
  EXPECT_EQ(c.Fields()[1].type, kInteger);
  EXPECT_EQ(c.Fields()[3].type, kText);  // an unknown type is text
  EXPECT_FALSE(Configure("# only comments\r\n").Load("/nonexistent/AsciiExportMetaData.cfg"));
  EXPECT_TRUE(Configure("# only comments\r\n").Fields().empty());
}

TEST(ExportMetadata, FormRowsAndChecks) {
  Vyk::Registry::CScopedRegistryFolder registry;
  // Stored under the name the form is given, and before it is built, so that its rows can start
  // from these values.
  StoreRememberedPairs("Melvo", {{"Vessel", "Other"}, {"Depth", "12.34567"}, {"Shared", "s"}});
  MetadataConfiguration c =
      Configure("Vessel,0,Vessel,1,1\nOrder,1,,1,0\nDepth,2,,0,0\nShared,0,,0,0\nShared,0,,0,0\n");
  CMetadataForm form(c, "Melvo");
  ASSERT_EQ(form.Rows().size(), 5u);
  EXPECT_EQ(form.Rows()[0].value, "Vessel");  // the default wins over the remembered value
  // A remembered decimal is rounded to three places, here 12.34567 to 12.346.
  EXPECT_EQ(form.Rows()[2].value, "12.346");
  EXPECT_EQ(form.Rows()[3].value, "s");
  EXPECT_EQ(form.Rows()[4].value, "s");
  EXPECT_FALSE(form.SetValue(0, "changed"));  // read-only

  std::string message;
  // Starts at a row the form does not have, so the 1 checked below must come from Accept.
  std::size_t row = 99;
  // An obligatory integer left empty gives the obligatory message, not the integer one.
  EXPECT_FALSE(form.Accept(message, row));
  EXPECT_EQ(message, "The obligatory field \"Order\" is not filled in");
  EXPECT_EQ(row, 1u);
  form.SetValue(1, "12a");
  EXPECT_FALSE(form.Accept(message, row));
  EXPECT_EQ(message, "The field \"Order\" should be an integer value");
  form.SetValue(1, "-12");
  form.SetValue(2, "1.2.3");
  EXPECT_FALSE(form.Accept(message, row));
  EXPECT_EQ(message, "The field \"Depth\" should be a decimal value");
  EXPECT_EQ(row, 2u);
  form.SetValue(2, "-.5");
  ASSERT_TRUE(form.Accept(message, row));
  const Pairs stored = LoadRememberedPairs("Melvo");
  // All five rows are stored in row order, the read-only one and both named "Shared" included, in
  // place of the three pairs from the start.
  ASSERT_EQ(stored.size(), 5u);
  EXPECT_EQ(stored[1], (std::pair<std::string, std::string>{"Order", "-12"}));
  EXPECT_EQ(MetadataLines({{"Vessel", "Vessel"}}),
            (std::vector<std::string>{"#[MetadataBegin]", "#[Vessel]Vessel", "#[MetadataEnd]"}));
}

TEST(ExportMetadata, StoringReplacesThePairsWholeAndKeepsTheLongLayout) {
  Vyk::Registry::CScopedRegistryFolder registry;
  ASSERT_TRUE(StoreRememberedPairs("Melvo", {{"a", "1"}, {"b", "2"}, {"c", "3"}}));
  ASSERT_TRUE(StoreRememberedPairs("Melvo", {{"d", "4"}}));
  EXPECT_EQ(LoadRememberedPairs("Melvo"), (Pairs{{"d", "4"}}));
  Vyk::CVYKRegistry key("Melvo", "ASCII Export metadata", 8, 0);
  // Starts at -1 so that a read that leaves it alone cannot pass for the expected 1.
  int32_t count = -1;
  EXPECT_TRUE(key.ReadLong("Value count", count));  // readable as the provider's long
  EXPECT_EQ(count, 1);
  std::string stale;
  // With one pair left, the entry numbered 2 from the first store must itself be gone, not just
  // lie beyond the count.
  EXPECT_FALSE(key.ReadString("2 Value", stale));
  ASSERT_TRUE(StoreRememberedPairs("Melvo", {}));
  EXPECT_TRUE(LoadRememberedPairs("Melvo").empty());
}
