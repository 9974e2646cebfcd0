// What the terrain set's libraries export, and where they find each other: every exported
// symbol belongs to an interface the callers use, every function of it is exported, and each
// library looks for its neighbours beside itself ($ORIGIN).

#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "DynamicSymbols.h"
#include "TestNames.h"

namespace {

// Directory holding the built libraries. Without the environment variable it is the current
// directory, so the test then has to be started from where the `.so` files lie.
std::string BinDir() {
  const char* dir = std::getenv("MELVO_TEST_BIN_DIR");
  return dir ? dir : ".";
}

// `__cxa_demangle` returns a malloc'd buffer, hence the deleter `std::free`. A name that is not a
// mangled C++ name gives a non-zero status and comes back unchanged, so a stray C symbol is still
// reported under its own name.
std::string Demangled(const std::string& name) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> text(abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status),
                                                   &std::free);
  return status == 0 && text ? std::string(text.get()) : name;
}

// Lets `readelf -d` print the dynamic section and keeps the text between the brackets of its
// runpath line. The result is empty when the pipe cannot be opened or no such line appears.
std::string RunPath(const std::string& path) {
  FILE* pipe = popen(("readelf -d '" + path + "' 2>/dev/null").c_str(), "r");
  if (!pipe) return {};
  std::string found;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe)) {
    const std::string s(line);
    const std::size_t at = s.find("runpath: [");
    // "runpath: [" is 10 characters long, which is the offset to the value. For "runpath:
    // [$ORIGIN]" found at 0, the closing bracket is at 17, so 17 - 0 - 10 = 7 characters are
    // taken: "$ORIGIN".
    if (at != std::string::npos) found = s.substr(at + 10, s.find(']', at) - at - 10);
  }
  pclose(pipe);
  return found;
}

struct LibraryCase {
  const char* name;
  // Free functions are listed with their opening parenthesis, so a longer name that merely begins
  // alike does not pass as owned.
  std::vector<std::string> owners;    // prefixes of every exported (demangled) name
  // Compared as whole strings, so the spelling has to be the demangler's: `unsigned long` for a
  // size, a blank in `double (*) [2]`, a trailing ` const`. A changed parameter type makes the
  // entry fail.
  std::vector<std::string> required;  // demangled names that must be exported
};

// A newly exported class or function needs a prefix here, or the test fails on its symbols.
// `CLink` and `CTriangles` have no vtable or typeinfo prefixes because they declare no virtual
// functions.
const LibraryCase kLibraries[] = {
    {"ReckonLib",
     {"NormAngle(", "CalculateDistance(", "CalculateAngle(", "CalculateGridBearing(", "GetCircleDirection(",
      "PointOnCurvedSegment(", "GetMiddlePoint(", "CalculateCrossPoint(", "CheckForCross(", "CheckInside(",
      "IsPointInPoly(", "IsPolyInPartOfReg(", "IsPointInPartOfDonut(", "IsPolyInPartOfDonut(",
      "GetScreenCoordinates(", "DrawCircleSegment(", "CCenterPoint::", "COldCenterline::", "CLink::", "CTriangles::",
      "typeinfo for CCenterPoint", "typeinfo name for CCenterPoint", "vtable for CCenterPoint",
      "typeinfo for COldCenterline", "typeinfo name for COldCenterline", "vtable for COldCenterline"},
     {"NormAngle(double)", "CalculateCrossPoint(Point, Point, Point, double, Point*, Point*, int)",
      "CalculateCrossPoint(Point, double, Point, double, Point*, Point, Point*)",
      "CalculateCrossPoint(Point, Point, Point, Point, Point*)", "GetMiddlePoint(Point, Point, Point, int)",
      "CheckInside(double (*) [2], int, double, double)",
      "IsPointInPartOfDonut(Point&, Point&, double, double, double&, double&)",
      "DrawCircleSegment(Vyk::Canvas::CDrawContext*, Point, Point, Point, Point, int, double)",
      "COldCenterline::ENtoDalDol(double, double, double&, double&) const",
      "COldCenterline::DrawTop(Vyk::Canvas::CDrawContext*, COnScreenWorld const&, CPenDefinitionList const&) const",
      "CTriangles::CreateTriangles(bool)", "CLink::LinkPoint(double, double, double)"}},
    {"TriSpanLib",
     {"CBox::", "CTriangle::", "CTriangleStore::", "CTriangleQuadAllocater::", "CTriangleQuadTree::",
      "CTriangleRange::", "typeinfo for CTriangleQuad", "typeinfo name for CTriangleQuad",
      "vtable for CTriangleQuadTree"},
     {"CTriangleQuadTree::insert(int, int, int)", "CTriangleQuadTree::Serialize(Vyk::Mfc::CArchiveWriter&) const",
      "CTriangleQuadTree::Serialize(Vyk::Mfc::CArchiveReader&)", "CTriangleStore::ReserveMemory(int, int)",
      "CTriangleQuadAllocater::operator new(unsigned long)", "CTriangleRange::ReadAlternateTriangleFileL(char const*)"}},
    {"FaultLogLib",
     {"CLoggingSet::", "CLoggingBase::", "CFaultLogLib::", "SetFaultLogSink(", "FaultLogFilePath",
      "typeinfo for C", "typeinfo name for C", "vtable for C"},
     {"CFaultLogLib::FaultLogLib(_MESSAGE_TYPE, char const*, char const*, char const*, unsigned long)",
      "CFaultLogLib::CFaultLogLib(int, int, int)", "CLoggingBase::CheckForBreak(int)"}},
    {"FrameImageLib",
     {"CPenDefinition::", "CPenDefinitionList::", "COnScreenWorld::", "CScreenFont::", "CScreenFontList::",
      "CColorManager::", "CCreateBitmap::", "CDoubleBuffering::", "CTrippleBuffering::", "CSplashDraw::",
      "CVLPolyline::", "CVLPolygon::", "CVLAxis::", "ShapePen(", "CInitGDIPlus::", "CFrameImageDisplay::",
      "CMatrixBitmap", "typeinfo for C", "typeinfo name for C", "vtable for C"},
     {"COnScreenWorld::WorldToScreen(double const&, double const&, double const&) const",
      "CPenDefinitionList::GetWidth(int) const"}},
};

class LibraryExports : public ::testing::TestWithParam<LibraryCase> {};

TEST_P(LibraryExports, OnlyItsInterfaceIsExportedAndItLooksBesideItself) {
  const LibraryCase& c = GetParam();
  const std::string path = BinDir() + "/" + c.name + ".so";
  const std::set<std::string> symbols = Vyk::Test::DefinedDynamicSymbols(path);
  if (symbols.empty()) GTEST_SKIP() << "nm is not available";
  // A set, because several symbols can demangle to one text: the complete-object and base-object
  // constructors of a class both read `CLink::CLink()`. The count checked below is therefore 0 or
  // 1.
  std::set<std::string> names;
  for (const std::string& s : symbols) {
    // The version record fits no owner prefix. It is left out of the ownership check and required
    // separately after the loop.
    if (s == "VykModuleVersion") continue;
    const std::string d = Demangled(s);
    names.insert(d);
    bool owned = false;
    // `rfind` with start position 0 can match at the very beginning only, so this is a starts-with
    // test. A prefix found further inside a name, such as in a parameter list, does not count.
    for (const std::string& prefix : c.owners) owned = owned || d.rfind(prefix, 0) == 0;
    EXPECT_TRUE(owned) << d;
  }
  EXPECT_EQ(symbols.count("VykModuleVersion"), 1u);
  for (const std::string& r : c.required) EXPECT_EQ(names.count(r), 1u) << r;
  // The whole run path is compared, so a further directory beside `$ORIGIN` fails as well as a
  // missing entry.
  EXPECT_EQ(RunPath(path), "$ORIGIN");
}

INSTANTIATE_TEST_SUITE_P(Libraries, LibraryExports, ::testing::ValuesIn(kLibraries), Vyk::Test::NameOfCase());

}  // namespace
