/*
 * Checks the conversion between a map of command-line arguments and its text form, in both
 * directions. KeyIndex and KeyName tie each argument name to its enum value, BuildCommandLine
 * writes the map as text, and ParseCommandLine reads such text back into a map. A successful call
 * replaces whatever the output held; a refused one throws std::invalid_argument and leaves the
 * output as it was. The last test chains building and parsing to show that values survive the
 * trip.
 */
#include "CommandLine.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using Vyk::CmdLineArguments;

// Compared character for character. The same text is expected from the key lookup, the builder and
// the parser, so a change of wording affects all three.
const char* const kNotAKey = "Supplied argument is not part of eCmdLineParamKey";
const char* const kHasQuote = "One of the arguments names and/or values contains a quote (\")";

// Names must match exactly: another case, a trailing blank or leading dashes are refused. The enum
// values equal the positions 0 to 3 in the table.
TEST(CommandLineKeys, NamesAndIndicesFollowTheTable) {
  struct Case {
    const char* name;
    int key;  // -1: refused
  };
  const Case cases[] = {
      {"mode", 0}, {"database", 1}, {"project-settings", 2}, {"export-format", 3},
      {"Mode", -1}, {"", -1}, {"mode ", -1}, {"--mode", -1}, {"exportformat", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.key < 0) {
      try {
        Vyk::KeyIndex(c.name);
        FAIL() << "accepted";
      } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), kNotAKey);
      }
    } else {
      EXPECT_EQ(Vyk::KeyIndex(c.name), c.key);
      EXPECT_EQ(Vyk::KeyName(static_cast<Vyk::eCmdLineParamKey>(c.key)), c.name);
    }
  }
}

// Arguments come out sorted by name, not by enum value: "database" (1) precedes "mode" (0). A
// blank follows each argument, including the last, and an empty value still gets its pair of
// quotes.
TEST(CommandLineBuild, WritesArgumentsInNameOrder) {
  struct Case {
    const char* what;
    CmdLineArguments arguments;
    std::string expected;
  };
  const Case cases[] = {
      {"mode and database", {{Vyk::eCmdLineMode, "batch"}, {Vyk::eCmdLineDatabase, "C:\\x.db"}},
       "--database=\"C:\\x.db\" --mode=\"batch\" "},
      {"all four keys",
       {{Vyk::eCmdLineMode, "m"}, {Vyk::eCmdLineDatabase, "d"}, {Vyk::eCmdLineProjectSettings, "p"},
        {Vyk::eCmdLineExportFormat, "e"}},
       "--database=\"d\" --export-format=\"e\" --mode=\"m\" --project-settings=\"p\" "},
      {"empty value", {{Vyk::eCmdLineProjectSettings, ""}}, "--project-settings=\"\" "},
      {"nothing", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Old content must be replaced, not appended to; with no arguments the result is empty.
    std::string out = "old text";
    Vyk::BuildCommandLine(out, c.arguments);
    EXPECT_EQ(out, c.expected);
  }
}

// A value is written between quotes with its characters unchanged, so a quote inside it would end
// it early when read back. Two rows pair a valid argument with a bad one to show that nothing is
// written before all have passed.
TEST(CommandLineBuild, RefusesQuotesAndUnknownKeysBeforeWriting) {
  struct Case {
    const char* what;
    CmdLineArguments arguments;
    const char* message;
  };
  const Case cases[] = {
      {"quote in value", {{Vyk::eCmdLineDatabase, "C:\\a\"b.db"}}, kHasQuote},
      {"quote in a later value", {{Vyk::eCmdLineMode, "batch"}, {Vyk::eCmdLineExportFormat, "\""}}, kHasQuote},
      {"key outside the table", {{Vyk::eCmdLineMode, "batch"}, {static_cast<Vyk::eCmdLineParamKey>(4), "x"}},
       kNotAKey},
      {"negative key", {{static_cast<Vyk::eCmdLineParamKey>(-1), "x"}}, kNotAKey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string out = "untouched";
    try {
      Vyk::BuildCommandLine(out, c.arguments);
      FAIL() << "accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    // Checked after the handler, so it covers the state that the exception left behind.
    EXPECT_EQ(out, "untouched");
  }
}

TEST(CommandLineParse, ReadsQuotedAndUnquotedValues) {
  struct Case {
    const char* what;
    std::string text;
    CmdLineArguments expected;
  };
  const Case cases[] = {
      {"built text", "--database=\"C:\\x.db\" --mode=\"batch\" ",
       {{Vyk::eCmdLineMode, "batch"}, {Vyk::eCmdLineDatabase, "C:\\x.db"}}},
      // An unquoted value runs up to the next "--", so it keeps the blank before it.
      {"unquoted value then quoted path with a blank", "--mode=batch --database=\"C:\\x y.db\"",
       {{Vyk::eCmdLineMode, "batch "}, {Vyk::eCmdLineDatabase, "C:\\x y.db"}}},
      {"unquoted value at the end", "--export-format=xyz", {{Vyk::eCmdLineExportFormat, "xyz"}}},
      {"repeated name: the last one counts", "--mode=\"a\" --mode=\"b\" ", {{Vyk::eCmdLineMode, "b"}}},
      {"quoted value with dashes and equals", "--project-settings=\"a--b=c\" ",
       {{Vyk::eCmdLineProjectSettings, "a--b=c"}}},
      {"unterminated quote runs to the end", "--database=\"/data/x", {{Vyk::eCmdLineDatabase, "/data/x"}}},
      {"leading text without dashes is skipped", "Melvo.exe --mode=\"b\"", {{Vyk::eCmdLineMode, "b"}}},
      {"no arguments", "survey.zld", {}},
      {"empty", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The stale entry must disappear in every row, even where the text holds no arguments and the
    // expected map is empty.
    CmdLineArguments out = {{Vyk::eCmdLineExportFormat, "stale"}};
    Vyk::ParseCommandLine(out, c.text);
    EXPECT_EQ(out, c.expected);
  }
}

// The second text has a valid mode before the unknown name, yet the old value "kept" must remain:
// arguments read before the error do not reach the output.
TEST(CommandLineParse, RefusesUnknownNamesAndLeavesTheOutputAlone) {
  for (const std::string text : {"--Mode=\"batch\" ", "--mode=\"a\" --colour=\"red\" ", "--bogus"}) {
    SCOPED_TRACE(text);
    CmdLineArguments out = {{Vyk::eCmdLineMode, "kept"}};
    try {
      Vyk::ParseCommandLine(out, text);
      FAIL() << "accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), kNotAKey);
    }
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(out, (CmdLineArguments{{Vyk::eCmdLineMode, "kept"}}));
  }
}

// The values hold what could confuse the parser: blanks, a double dash, an equals sign and nothing
// at all. Quoting has to carry them through unchanged.
TEST(CommandLineParse, ReadsBackWhatWasBuilt) {
  const CmdLineArguments arguments = {{Vyk::eCmdLineMode, "batch export"},
                                      {Vyk::eCmdLineDatabase, "/home/u/My Surveys/x--y.db"},
                                      {Vyk::eCmdLineProjectSettings, "a=b; rm -rf /"},
                                      {Vyk::eCmdLineExportFormat, ""}};
  std::string text;
  Vyk::BuildCommandLine(text, arguments);
  CmdLineArguments back;
  Vyk::ParseCommandLine(back, text);
  EXPECT_EQ(back, arguments);
}

}  // namespace
