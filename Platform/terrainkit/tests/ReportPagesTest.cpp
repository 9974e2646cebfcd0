// Pages carried inside libraries ("res://" addresses) and the filling of a report page's anchors.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "GuideStepLib.h"

namespace {

// One row of the table below. The fields are filled in this order, so a new field in the middle
// would shift every row. markup holds the names of tokens whose text goes into the page unescaped;
// the rows leave it empty unless that is what they test.
struct sFillCase {
  const char* name;
  std::string page;
  std::vector<std::pair<std::string, std::string>> tokens;
  std::set<std::string> markup;
  std::string expected;
};

// GoogleTest prints a parameter through this operator when a case fails. Without it the struct
// would be dumped as raw bytes. It has to stay in the struct's own namespace to be found.
std::ostream& operator<<(std::ostream& out, const sFillCase& c) { return out << c.name; }

class FillAnchors : public testing::TestWithParam<sFillCase> {};

// The whole page is compared, not just the anchor's text, so a row also fails if the fill disturbs
// tags, attributes or text around the anchor.
TEST_P(FillAnchors, ReplacesTheTextOfNamedAnchorsOnly) {
  const sFillCase& c = GetParam();
  EXPECT_EQ(FillReportAnchors(c.page, c.tokens, c.markup), c.expected);
}

// Each row reads name, page, tokens, markup names, expected page. In the rows on encodings the
// byte E9 has to come out as C3 A9, 80 as E2 82 AC and B3 as C2 B3, while pairs that are already
// UTF-8 stay as they are. A hex escape in a literal runs on through every following hex digit, so
// a new row must not put a letter from a to f or a digit straight after one.
const sFillCase kFillCases[] = {
    {"DefaultReplaced", "<p><a name=\"MoxNOCX\">0</a> cells</p>", {{"MoxNOCX", "1001"}}, {},
     "<p><a name=\"MoxNOCX\">1001</a> cells</p>"},
    // One token's name starts another's: each anchor is found by its whole name.
    {"PrefixOfAnotherToken", "<a name=\"MoxNOCX\">0</a>|<a name=\"MoxNOCXCY\">0</a>",
     {{"MoxNOCX", "4"}, {"MoxNOCXCY", "8"}}, {}, "<a name=\"MoxNOCX\">4</a>|<a name=\"MoxNOCXCY\">8</a>"},
    {"NameOutsideAnAnchorUntouched", "MoxFREF: <b>MoxFREF</b> <a name=\"MoxFREF\">-</a>", {{"MoxFREF", "a.mtr"}}, {},
     "MoxFREF: <b>MoxFREF</b> <a name=\"MoxFREF\">a.mtr</a>"},
    {"TextEscaped", "<a name=\"MoxFSEC\">-</a>", {{"MoxFSEC", "survey <&> \"north\".mtr"}}, {},
     "<a name=\"MoxFSEC\">survey &lt;&amp;&gt; &quot;north&quot;.mtr</a>"},
    {"MarkupAsItStands", "<a name=\"MoxPOLY\"> </a>", {{"MoxPOLY", "<TABLE><TR><TD>1</TD></TR></TABLE>"}}, {"MoxPOLY"},
     "<a name=\"MoxPOLY\"><TABLE><TR><TD>1</TD></TR></TABLE></a>"},
    {"TokenNotGivenKeepsDefault", "<a name=\"MoxVABOVE\">0</a><a name=\"MoxVBELOW\">0</a>", {{"MoxVBELOW", "2.50"}}, {},
     "<a name=\"MoxVABOVE\">0</a><a name=\"MoxVBELOW\">2.50</a>"},
    {"SeveralAnchorsOfOneName", "<a name=\"V\">0</a> and <a name=\"V\">0</a>", {{"V", "7"}}, {},
     "<a name=\"V\">7</a> and <a name=\"V\">7</a>"},
    {"UpperCaseSingleQuotesAndOtherAttributes", "<A class=x NAME='T' id=\"q\"><i>d</i></A>", {{"T", "v"}}, {},
     "<A class=x NAME='T' id=\"q\">v</A>"},
    {"UnquotedName", "<a name=T>d</a>", {{"T", "v"}}, {}, "<a name=T>v</a>"},
    {"NameWithBlanksAndBrackets", "<a name=\"Mox_HDR_SPHEROID_FLATTENING (1/F = ([A-B]/A)\">-</a>",
     {{"Mox_HDR_SPHEROID_FLATTENING (1/F = ([A-B]/A)", "298.26"}}, {},
     "<a name=\"Mox_HDR_SPHEROID_FLATTENING (1/F = ([A-B]/A)\">298.26</a>"},
    {"LinksAndOtherTagsUntouched", "<abbr>x</abbr><a href=\"#T\">T</a><a name=\"T\">d</a>", {{"T", "v"}}, {},
     "<abbr>x</abbr><a href=\"#T\">T</a><a name=\"T\">v</a>"},
    {"UnclosedAnchorLeftAlone", "<a name=\"T\">d", {{"T", "v"}}, {}, "<a name=\"T\">d"},
    {"NamesCompareExactly", "<a name=\"moxnocx\">0</a>", {{"MoxNOCX", "4"}}, {}, "<a name=\"moxnocx\">0</a>"},
    // The anchor ends at its own closing tag, not at one of a tag whose name begins with "a".
    {"ClosedAfterTagsBeginningWithA", "<a name=\"T\"><abbr>d</abbr><address>e</address></a> after",
     {{"T", "v"}}, {}, "<a name=\"T\">v</a> after"},
    // An anchor left open does not reach into the next one: both the text between and the next
    // anchor stay.
    {"OpenAnchorBeforeAnother", "<a name=\"T\">d<p>kept</p><a name=\"U\">0</a>", {{"T", "v"}, {"U", "w"}}, {},
     "<a name=\"T\">d<p>kept</p><a name=\"U\">w</a>"},
    // Bytes that are not UTF-8 (a datum name of an older grid file) are Windows-1252: the page
    // stays UTF-8 throughout.
    {"TextNotUtf8", "<a name=\"D\">-</a> m\xC2\xB3", {{"D", "R\xE9seau \x80"}}, {},
     "<a name=\"D\">R\xC3\xA9seau \xE2\x82\xAC</a> m\xC2\xB3"},
    {"PageNotUtf8", "<p>m\xB3 <a name=\"V\">0</a></p>", {{"V", "\xC3\xA9"}}, {},
     "<p>m\xC2\xB3 <a name=\"V\">\xC3\xA9</a></p>"},
    // A self-closed anchor holds no default: it gets the text, and what follows it stays.
    {"SelfClosedAnchor", "<a name=\"T\"/><p>kept</p><a name=\"U\">0</a>", {{"T", "v"}, {"U", "w"}}, {},
     "<a name=\"T\">v</a><p>kept</p><a name=\"U\">w</a>"},
};

// The row's name becomes the last part of the test's name, as in
// Pages/FillAnchors.ReplacesTheTextOfNamedAnchorsOnly/DefaultReplaced. GoogleTest therefore needs
// the names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Pages, FillAnchors, testing::ValuesIn(kFillCases),
                         [](const testing::TestParamInfo<sFillCase>& info) { return std::string(info.param.name); });

// The registry is reached through static functions and outlives a test, so each test here uses
// library names of its own and takes its pages out again.
TEST(ModuleResources, FoundByAddressWhateverTheCaseAndLibraryEnding) {
  CModuleResources::Register("ReportLibOne", "VOLUMEREPORT.HTML", std::string_view("<html>v</html>"));
  // The length is given because a view made from the bare literal would end at the zero byte and
  // register only "o".
  CModuleResources::Register("ReportLibOne.so", "Other.html", std::string_view("o\0o", 3));
  std::string bytes, why;
  // The three addresses differ from the registered name in ending, in case, and in a trailing
  // "#MoxPOLY"; the part after "#" must not count as part of the page's name.
  for (const char* address : {"res://ReportLibOne.dll/VolumeReport.html", "RES://reportlibone/volumereport.html",
                              "res://ReportLibOne.so/VolumeReport.html#MoxPOLY"}) {
    SCOPED_TRACE(address);
    EXPECT_TRUE(CModuleResources::Find(address, bytes, why)) << why;
    EXPECT_EQ(bytes, "<html>v</html>");
  }
  ASSERT_TRUE(CModuleResources::Find("res://ReportLibOne.dll/Other.html", bytes, why));
  EXPECT_EQ(bytes, std::string("o\0o", 3)) << "bytes, not a C string";
  // Registered as "ReportLibOne.so" and "Other.html", removed as ".dll" and "other.html": removal
  // has to match names as loosely as lookup does, or the Find below would still succeed.
  CModuleResources::Unregister("ReportLibOne.dll", "other.html");
  EXPECT_FALSE(CModuleResources::Find("res://ReportLibOne.dll/Other.html", bytes, why));
  CModuleResources::Unregister("ReportLibOne", "VolumeReport.html");
}

TEST(ModuleResources, WhatIsMissingIsNamed) {
  // This library exists so that a wrong page name in it can be told from an unknown library; the
  // two give different messages.
  CModuleResources::Register("ReportLibTwo", "MatrixReport.html", std::string_view("m"));
  // says is the part of the message that sets one kind of failure apart. An address with an empty
  // page, or with no page part, counts as malformed and not as a missing page.
  const struct {
    const char* address;
    const char* says;
  } cases[] = {
      {"res://NoSuchLib.dll/MatrixReport.html", "no library named \"NoSuchLib.dll\""},
      {"res://ReportLibTwo.dll/Nope.html", "ReportLibTwo.dll carries no page \"Nope.html\""},
      {"res://ReportLibTwo.dll/", "not an address of the form res://<library>/<page>"},
      {"res://ReportLibTwo.dll", "not an address of the form"},
      {"/tmp/MatrixReport.html", "not an address of the form"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    // The old content shows that a failed Find empties the output, so a caller cannot go on with
    // the bytes of an earlier page.
    std::string bytes = "old", why;
    EXPECT_FALSE(CModuleResources::Find(c.address, bytes, why));
    EXPECT_TRUE(bytes.empty());
    EXPECT_NE(why.find(c.address), std::string::npos) << why;
    EXPECT_NE(why.find(c.says), std::string::npos) << why;
  }
  EXPECT_TRUE(CModuleResources::IsResourceAddress("Res://x/y"));
  EXPECT_FALSE(CModuleResources::IsResourceAddress("/res://x/y"));
  CModuleResources::Unregister("ReportLibTwo", "MatrixReport.html");
}

}  // namespace
