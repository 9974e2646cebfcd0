/*
 * Builds small libraries by hand and checks how linking treats the symbol calls inside symbols,
 * patterns and line styles. Linking first adds an empty symbol for each missing callee, then
 * points each call at its table entry and widens the caller to cover what it calls. Callees are
 * measured before their callers, and a call that closes a cycle is reported and adds no size. The
 * expected sizes follow from pen position plus callee size.
 */
#include <gtest/gtest.h>


#include <string>
#include <utility>

#include "PresentationLibrary.h"
#include "PresentationTestSupport.h"

namespace Vyk {
namespace {

CVectorlet Sized(float width, float height) {
  CVectorlet definition;
  definition.width = width;
  definition.height = height;
  return definition;
}

// Leaves the symbol pointer for linking to fill in. The single point is the pen position at which
// the callee is placed, so it shifts the callee's extent.
CVectorElement Call(const std::string& name, float x, float y) {
  CVectorElement call;
  call.kind = ElementSymbolCall;
  call.symbolName = name;
  call.points = {{x, y}};
  return call;
}

// GoogleTest builds a new fixture for each test, so library and recorder start empty every time.
class SymbolLinking : public ::testing::Test {
 protected:
  CPresentationLibrary library;
  Vyk::Test::CNotificationRecorder recorder;
};

// The new size is the larger of the caller's own and pen plus callee. For a 3 x 2 pattern calling
// a 2 x 4 symbol at (2.5, 1), that is max(3, 4.5) by max(2, 5). At (0.5, -3) the call reaches only
// 2.5 and 1, so nothing changes.
TEST_F(SymbolLinking, CallsWidenOnlyWhereTheyReachFurther) {
  struct Case {
    const char* name;
    std::pair<float, float> pen;
    float width;
    float height;
  };
  const Case cases[] = {{"beyond both sides", {2.5f, 1.0f}, 4.5f, 5.0f},
                        {"inside", {0.5f, -3.0f}, 3.0f, 2.0f},
                        {"beyond the height only", {0.5f, 0.0f}, 3.0f, 4.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Linking changes sizes in place, so each case needs its own library.
    CPresentationLibrary fresh;
    fresh.symbols.GetOrInsert("CALLEE01") = Sized(2.0f, 4.0f);
    CVectorlet pattern = Sized(3.0f, 2.0f);
    pattern.elements.push_back(Call("CALLEE01", c.pen.first, c.pen.second));
    fresh.patterns.GetOrInsert("PATTERN1") = pattern;
    fresh.LinkReferences();
    EXPECT_FLOAT_EQ(fresh.patterns.Get("PATTERN1").width, c.width);
    EXPECT_FLOAT_EQ(fresh.patterns.Get("PATTERN1").height, c.height);
    EXPECT_FLOAT_EQ(fresh.symbols.Get("CALLEE01").width, 2.0f);
  }
}

TEST_F(SymbolLinking, CalleesAreMeasuredFirstAndASecondRunChangesNothing) {
  // A line style calls B at (1, 1); B (1 x 1) calls C (2 x 3) at (2, 0), so B becomes 4 x 3 and
  // the line style (1 x 1) becomes 5 x 4.
  library.symbols.GetOrInsert("C") = Sized(2.0f, 3.0f);
  CVectorlet b = Sized(1.0f, 1.0f);
  b.elements.push_back(Call("C", 2.0f, 0.0f));
  library.symbols.GetOrInsert("B") = b;
  CVectorlet style = Sized(1.0f, 1.0f);
  style.elements.push_back(Call("B", 1.0f, 1.0f));
  library.lineStyles.GetOrInsert("LS") = style;
  CVectorlet plain = Sized(6.0f, 7.0f);
  library.patterns.GetOrInsert("PLAIN") = plain;

  // Taking the larger value makes the second run harmless: B is again max(4, 2 + 2) and the line
  // style max(5, 1 + 4).
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    library.LinkReferences();
    EXPECT_EQ(library.symbols.size(), 2);
    EXPECT_FLOAT_EQ(library.symbols.Get("B").width, 4.0f);
    EXPECT_FLOAT_EQ(library.symbols.Get("B").height, 3.0f);
    EXPECT_FLOAT_EQ(library.lineStyles.Get("LS").width, 5.0f);
    EXPECT_FLOAT_EQ(library.lineStyles.Get("LS").height, 4.0f);
    EXPECT_FLOAT_EQ(library.patterns.Get("PLAIN").width, 6.0f);
    EXPECT_FLOAT_EQ(library.patterns.Get("PLAIN").height, 7.0f);
    // The link is the address of the table's own entry and not of a copy.
    EXPECT_EQ(library.lineStyles.Get("LS").elements[0].symbol, &library.symbols.Get("B"));
  }
}

TEST_F(SymbolLinking, MissingCalleesAreAddedBeforeAnyLinkIsTaken) {
  // Symbols calling names that sort before them: adding those would move the callers (and
  // entries already linked) if names were added while linking.
  library.symbols.GetOrInsert("ZZ") = Sized(1.0f, 1.0f);
  CVectorlet caller = Sized(1.0f, 1.0f);
  caller.elements.push_back(Call("ZZ", 1.0f, 0.0f));
  caller.elements.push_back(Call("AA", 0.0f, 0.0f));
  library.symbols.GetOrInsert("YY") = caller;
  CVectorlet pattern;
  pattern.elements.push_back(Call("ZZ", 0.0f, 0.0f));
  pattern.elements.push_back(Call("BB", 0.0f, 0.0f));
  library.patterns.GetOrInsert("P") = pattern;

  library.LinkReferences();
  // YY and ZZ were inserted here; AA and BB are added by linking.
  ASSERT_EQ(library.symbols.size(), 4);
  const CVectorlet& yy = library.symbols.Get("YY");
  EXPECT_EQ(yy.elements[0].symbol, &library.symbols.Get("ZZ"));
  EXPECT_EQ(yy.elements[1].symbol, &library.symbols.Get("AA"));
  // ZZ at pen 1 with width 1 reaches 2. The added AA has size zero and contributes nothing.
  EXPECT_FLOAT_EQ(yy.width, 2.0f);
  const CVectorlet& p = library.patterns.Get("P");
  EXPECT_EQ(p.elements[0].symbol, &library.symbols.Get("ZZ"));
  EXPECT_EQ(p.elements[1].symbol, &library.symbols.Get("BB"));
  EXPECT_FLOAT_EQ(library.symbols.Get("BB").width, 0.0f);
  EXPECT_TRUE(library.symbols.Get("BB").elements.empty());
}

// LinkTable can be used without LinkReferences: it also inserts missing callees into the symbol
// table before it takes their addresses.
TEST_F(SymbolLinking, LinkTableAloneAddsWhatItCalls) {
  CVectorlet pattern = Sized(1.0f, 1.0f);
  pattern.elements.push_back(Call("NEW", 0.0f, 0.0f));
  library.patterns.GetOrInsert("P") = pattern;
  library.LinkTable(library.patterns);
  ASSERT_EQ(library.symbols.size(), 1);
  EXPECT_EQ(library.patterns.Get("P").elements[0].symbol, &library.symbols.Get("NEW"));
}

TEST_F(SymbolLinking, ACycleAddsNothingAndIsNamed) {
  struct Case {
    const char* name;
    bool throughAnother;
  };
  for (const Case c : {Case{"itself", false}, Case{"through another", true}}) {
    SCOPED_TRACE(c.name);
    CPresentationLibrary fresh;
    // Both cases share the recorder, so warnings from the first would otherwise count in the
    // second.
    recorder.received.clear();
    CVectorlet a = Sized(1.0f, 1.0f);
    a.elements.push_back(Call(c.throughAnother ? "B" : "A", 5.0f, 5.0f));
    fresh.symbols.GetOrInsert("A") = a;
    if (c.throughAnother) {
      CVectorlet b = Sized(1.0f, 1.0f);
      b.elements.push_back(Call("A", 5.0f, 5.0f));
      fresh.symbols.GetOrInsert("B") = b;
    }
    fresh.LinkReferences();
    // The call that closes the cycle adds nothing: A alone keeps 1 x 1; A and B each take the
    // other's measure once (A 6, then B 6 + 5).
    EXPECT_FLOAT_EQ(fresh.symbols.Get("A").width, c.throughAnother ? 6.0f : 1.0f);
    if (c.throughAnother) {
      EXPECT_FLOAT_EQ(fresh.symbols.Get("B").width, 11.0f);
    }
    // A cycle may be reported from more than one of its members, so at least one warning is asked
    // for and not exactly one.
    ASSERT_GE(recorder.Count("TABRIN_SYMBOL_CALL_CYCLE"), 1);
    for (const CNotification& n : recorder.received) {
      if (n.key != "TABRIN_SYMBOL_CALL_CYCLE") continue;
      EXPECT_EQ(n.kind, NotificationWarning);
      ASSERT_EQ(n.arguments.size(), 1u);
      EXPECT_TRUE(n.arguments[0] == "A" || (c.throughAnother && n.arguments[0] == "B")) << n.arguments[0];
    }
  }
}

}  // namespace
}  // namespace Vyk
