// Unit.so as callers that load it by name see it: every export is found under its name,
// is the function the header declares, and can be called through the bound address; nothing
// else is exported.

#include "Unit.h"

#include "ModuleVersion.h"
#include "UnitExportNames.h"
#include "UnitFixture.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Vyk::Unit::Test;

namespace {

// Without the variable the current directory is used. The result contains a slash either way, so
// dlopen opens exactly this path and does not search the system's library folders.
std::string LibraryPath() {
  const char* dir = std::getenv("MELVO_TEST_BIN_DIR");
  return std::string(dir ? dir : ".") + "/Unit.so";
}

// One row of the table: the name to look up, the address it must resolve to, and a call that
// reports its own mismatches through gtest instead of returning a result.
struct Export {
  const char* symbol;
  void* linked;                        // the function as the header binds it
  std::function<void(void*)> call;     // calls the bound address, checks against the linked call
};

// Lets the macros take a plain signature such as double(int) and still form a pointer type, since
// double(int)* is not valid syntax.
template <class Sig>
using Ptr = Sig*;

// The signature is given explicitly at each use, which selects one overload:
// Address<double(int)>(&GetConvToMeters) cannot pick the version without parameters.
template <class Sig>
void* Address(Sig* f) {
  return reinterpret_cast<void*>(f);
}

// One entry per signature kind: call through the bound address and compare with the header's function.
#define VOID_CALL(sym, fn, sig, ...) \
  {sym, Address<sig>(&fn), [](void* p) { reinterpret_cast<Ptr<sig>>(p)(__VA_ARGS__); }}
// Exact equality is right even for doubles, because both calls run the same code on the same
// current factors. The static_cast picks the overload that sig names.
#define SAME_RESULT(sym, fn, sig, ...)                                            \
  {sym, Address<sig>(&fn), [](void* p) {                                          \
     EXPECT_EQ(reinterpret_cast<Ptr<sig>>(p)(__VA_ARGS__), static_cast<Ptr<sig>>(&fn)(__VA_ARGS__)); \
   }}
// Compares characters, not pointers. The null check ends only this lambda, so the remaining rows
// still run.
#define SAME_TEXT(sym, fn, sig, ...)                                              \
  {sym, Address<sig>(&fn), [](void* p) {                                          \
     const char* a = reinterpret_cast<Ptr<sig>>(p)(__VA_ARGS__);                      \
     std::string b = static_cast<Ptr<sig>>(&fn)(__VA_ARGS__);                         \
     ASSERT_NE(a, nullptr);                                                       \
     EXPECT_EQ(std::string(a), b);                                                \
   }}
// Changes 2.5 through the pointer overload and expects what the value overload returns for 2.5.
// Hence two signatures: sig is the overload under test, valueSig the one it is compared with.
// __VA_OPT__ drops the comma when there is no further argument, as for MetersToUnits, and keeps it
// for the angle functions, which also take a type.
#define IN_PLACE(sym, fn, valueSig, sig, ...)                                     \
  {sym, Address<sig>(&fn), [](void* p) {                                          \
     double x = 2.5;                                                              \
     reinterpret_cast<Ptr<sig>>(p)(&x __VA_OPT__(,) __VA_ARGS__);                     \
     EXPECT_EQ(x, static_cast<Ptr<valueSig>>(&fn)(2.5 __VA_OPT__(,) __VA_ARGS__));    \
   }}

using VoidFn = void();
using DD = double(double);
using DDI = double(double, int);
using VPD = void(double*);
using VPDI = void(double*, int);

const std::vector<Export>& Exports() {
  static const std::vector<Export> table = {
      VOID_CALL("_Z16UseGlobalUnitDLLv", UseGlobalUnitDLL, VoidFn),
      VOID_CALL("_Z14ControlUnitDLLv", ControlUnitDLL, VoidFn),
      VOID_CALL("_Z15UseLocalUnitDLLv", UseLocalUnitDLL, VoidFn),
      VOID_CALL("_Z15SetConvToMetersd", SetConvToMeters, void(double), 0.9144),
      VOID_CALL("_Z16SetConvToDegreesd", SetConvToDegrees, void(double), 0.9),
      VOID_CALL("_Z7SetUniti", SetUnit, void(int), 6),
      VOID_CALL("_Z7SetUnitPKcd", SetUnit, void(const char*, double), "Yards", 0.9144),
      VOID_CALL("_Z11SetUnitNamePKc", SetUnitName, void(const char*), "Yards"),
      VOID_CALL("_Z10SetAngUniti", SetAngUnit, void(int), 2),
      VOID_CALL("_Z10SetAngUnitPKcd", SetAngUnit, void(const char*, double), "Grads", 0.9),
      VOID_CALL("_Z14SetAngUnitNamePKc", SetAngUnitName, void(const char*), "Grads"),
      SAME_RESULT("_Z15GetConvToMetersv", GetConvToMeters, double()),
      SAME_RESULT("_Z15GetConvToMetersi", GetConvToMeters, double(int), 4),
      SAME_RESULT("_Z16GetConvToDegreesv", GetConvToDegrees, double()),
      SAME_RESULT("_Z16GetConvToDegreesi", GetConvToDegrees, double(int), 4),
      SAME_TEXT("_Z11GetUnitNamev", GetUnitName, const char*()),
      SAME_TEXT("_Z11GetUnitNamei", GetUnitName, const char*(int), 12),
      SAME_TEXT("_Z12GetUnitShorti", GetUnitShort, const char*(int), 12),
      SAME_TEXT("_Z11GetUnitAbbrv", GetUnitAbbr, const char*()),
      SAME_TEXT("_Z11GetUnitAbbri", GetUnitAbbr, const char*(int), 12),
      SAME_TEXT("_Z14GetAngUnitNamev", GetAngUnitName, const char*()),
      SAME_TEXT("_Z14GetAngUnitNamei", GetAngUnitName, const char*(int), 3),
      SAME_TEXT("_Z15GetAngUnitShorti", GetAngUnitShort, const char*(int), 3),
      SAME_TEXT("_Z14GetAngUnitAbbrv", GetAngUnitAbbr, const char*()),
      SAME_TEXT("_Z14GetAngUnitAbbri", GetAngUnitAbbr, const char*(int), 3),
      SAME_RESULT("_Z15GetUnitConstantv", GetUnitConstant, int()),
      SAME_RESULT("_Z15GetUnitConstantd", GetUnitConstant, int(double), 1852.0),
      SAME_RESULT("_Z18GetAngUnitConstantv", GetAngUnitConstant, int()),
      SAME_RESULT("_Z18GetAngUnitConstantd", GetAngUnitConstant, int(double), 360.0),
      SAME_TEXT("_Z14GetDegreesAbbrv", GetDegreesAbbr, const char*()),
      SAME_TEXT("_Z14GetMinutesAbbrv", GetMinutesAbbr, const char*()),
      SAME_TEXT("_Z14GetSecondsAbbrv", GetSecondsAbbr, const char*()),
      SAME_RESULT("_Z20GetMaxUnitResolutionv", GetMaxUnitResolution, int()),
      SAME_RESULT("_Z23GetMaxAngUnitResolutionv", GetMaxAngUnitResolution, int()),
      SAME_TEXT("_Z10GetUPLabelb", GetUPLabel, const char*(bool), true),
      SAME_RESULT("_Z6MPToUPdb", MPToUP, double(double, bool), 1500.0, true),
      SAME_RESULT("_Z13MetersToUnitsd", MetersToUnits, DD, 2.5),
      IN_PLACE("_Z13MetersToUnitsPd", MetersToUnits, DD, VPD),
      SAME_RESULT("_Z13UnitsToMetersd", UnitsToMeters, DD, 2.5),
      IN_PLACE("_Z13UnitsToMetersPd", UnitsToMeters, DD, VPD),
      SAME_RESULT("_Z11FeetToUnitsd", FeetToUnits, DD, 2.5),
      IN_PLACE("_Z11FeetToUnitsPd", FeetToUnits, DD, VPD),
      SAME_RESULT("_Z11UnitsToFeetd", UnitsToFeet, DD, 2.5),
      IN_PLACE("_Z11UnitsToFeetPd", UnitsToFeet, DD, VPD),
      SAME_RESULT("_Z13FeetUSToUnitsd", FeetUSToUnits, DD, 2.5),
      IN_PLACE("_Z13FeetUSToUnitsPd", FeetUSToUnits, DD, VPD),
      SAME_RESULT("_Z13UnitsToFeetUSd", UnitsToFeetUS, DD, 2.5),
      IN_PLACE("_Z13UnitsToFeetUSPd", UnitsToFeetUS, DD, VPD),
      SAME_RESULT("_Z9NMToUnitsd", NMToUnits, DD, 2.5),
      IN_PLACE("_Z9NMToUnitsPd", NMToUnits, DD, VPD),
      SAME_RESULT("_Z9UnitsToNMd", UnitsToNM, DD, 2.5),
      IN_PLACE("_Z9UnitsToNMPd", UnitsToNM, DD, VPD),
      SAME_RESULT("_Z12KnotsToUnitsd", KnotsToUnits, DD, 2.5),
      SAME_RESULT("_Z12UnitsToKnotsd", UnitsToKnots, DD, 2.5),
      SAME_RESULT("_Z10KphToUnitsd", KphToUnits, DD, 2.5),
      SAME_RESULT("_Z10UnitsToKphd", UnitsToKph, DD, 2.5),
      SAME_RESULT("_Z10MphToUnitsd", MphToUnits, DD, 2.5),
      SAME_RESULT("_Z10UnitsToMphd", UnitsToMph, DD, 2.5),
      SAME_RESULT("_Z17AngUnitsToDegreesdi", AngUnitsToDegrees, DDI, 2.5, 2),
      IN_PLACE("_Z17AngUnitsToDegreesPdi", AngUnitsToDegrees, DDI, VPDI, 2),
      SAME_RESULT("_Z17DegreesToAngUnitsdi", DegreesToAngUnits, DDI, 2.5, 2),
      IN_PLACE("_Z17DegreesToAngUnitsPdi", DegreesToAngUnits, DDI, VPDI, 2),
      SAME_RESULT("_Z17AngUnitsToRadiansdi", AngUnitsToRadians, DDI, 2.5, 2),
      IN_PLACE("_Z17AngUnitsToRadiansPdi", AngUnitsToRadians, DDI, VPDI, 2),
      SAME_RESULT("_Z17RadiansToAngUnitsdi", RadiansToAngUnits, DDI, 2.5, 2),
      IN_PLACE("_Z17RadiansToAngUnitsPdi", RadiansToAngUnits, DDI, VPDI, 2),
      SAME_RESULT("_Z16DegreesToRadiansd", DegreesToRadians, DD, 2.5),
      IN_PLACE("_Z16DegreesToRadiansPd", DegreesToRadians, DD, VPD),
      SAME_RESULT("_Z16RadiansToDegreesd", RadiansToDegrees, DD, 2.5),
      IN_PLACE("_Z16RadiansToDegreesPd", RadiansToDegrees, DD, VPD),
      SAME_RESULT("_Z12DegreesToRPMd", DegreesToRPM, DD, 2.5),
      SAME_RESULT("_Z12RPMToDegreesd", RPMToDegrees, DD, 2.5),
  };
  return table;
}

// Deleter for unique_ptr, which does not call it for a null handle, so a failed dlopen never
// reaches dlclose. Closing gives up only the reference that this handle took.
struct DlClose {
  void operator()(void* h) const { dlclose(h); }
};

}  // namespace

// Uses the fixture because the rows change the current units; its TearDown puts both copies back
// for the next test.
TEST_F(UnitTest, EveryExportIsFoundByNameAndCallable) {
  // RTLD_NOW resolves all undefined functions here, so an unresolved one fails the load and not a
  // later call. RTLD_LOCAL keeps the names out of the global scope, so they have to be found
  // through this handle.
  std::unique_ptr<void, DlClose> handle(dlopen(LibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL));
  ASSERT_TRUE(handle) << dlerror();

  // The set drops repeated names, so 72 means 72 different symbols. Together with the row count
  // and the lookup of each row's symbol below, this ties the call table to the list; a new export
  // changes both numbers.
  std::set<std::string> listed(std::begin(kFunctionSymbols), std::end(kFunctionSymbols));
  ASSERT_EQ(listed.size(), 72u);
  ASSERT_EQ(Exports().size(), 72u);
  for (const Export& e : Exports()) {
    SCOPED_TRACE(e.symbol);
    EXPECT_EQ(listed.count(e.symbol), 1u);
    void* bound = dlsym(handle.get(), e.symbol);
    // Has to stop the test, since the next steps would call through a null pointer.
    ASSERT_NE(bound, nullptr);
    // Equal addresses show that the lookup by name and the normal link reach the same loaded copy.
    // The comparisons in call depend on that: two copies would each have private factors of their
    // own.
    EXPECT_EQ(bound, e.linked);
    e.call(bound);
  }
  // The setters above ran in private mode (the last mode switch before them).
  auto getConv = reinterpret_cast<double (*)()>(dlsym(handle.get(), "_Z15GetConvToMetersv"));
  // Traced through the rows: 0.9144 from SetConvToMeters, 1.8288 from SetUnit(6), then 0.9144
  // again from SetUnit("Yards", 0.9144). No later row sets a length factor.
  EXPECT_EQ(getConv(), 0.9144);
  for (const char* symbol : kExceptionSymbols) {
    SCOPED_TRACE(symbol);
    // These are only looked up, not called: the type information and virtual table are data, and
    // the members need an object.
    EXPECT_NE(dlsym(handle.get(), symbol), nullptr);
  }
}

// Works in two steps: a few internal names that must not resolve, which needs no tools, then the
// complete symbol table as nm prints it.
TEST(UnitExports, NothingElseIsExported) {
  std::unique_ptr<void, DlClose> handle(dlopen(LibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL));
  ASSERT_TRUE(handle) << dlerror();
  // Internal code stays hidden: the settings, the tables and the shared-memory layer.
  for (const char* internal : {"_ZN3Vyk4Unit11InitialCopyEv", "_ZN3Vyk4Unit10LengthTypeEi",
                               "_ZN3Vyk4Unit10SharedModeEv", "_ZN3Vyk3Ipc12SanitiseNameB5cxx11ESt17basic_string_viewIcSt11char_traitsIcEE",
                               "_ZN3Vyk3Ipc13CSharedMemory4LockEv", "_ZN3Vyk3Ipc13CSharedMemoryD1Ev"}) {
    SCOPED_TRACE(internal);
    // Null is the expected answer. An unknown spelling gives null too, so these strings have to
    // follow the internal signatures when those change.
    EXPECT_EQ(dlsym(handle.get(), internal), nullptr);
  }

  // The whole dynamic symbol table, when the binary tools are at hand.
  std::string command = "nm -D --defined-only '" + LibraryPath() + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  // popen starts a shell, so this holds even where nm is not installed; that case shows only in
  // the exit status below.
  ASSERT_NE(pipe, nullptr);
  std::set<std::string> exported;
  char line[512];
  while (std::fgets(line, sizeof line, pipe)) {
    char kind = 0;
    char name[400];
    // A line reads address, kind, name, for example "0000000000001139 T _Z7SetUniti". The address
    // is skipped and not counted, so 2 means that kind and name were both read. The width 399
    // leaves room for the terminator in name.
    if (std::sscanf(line, "%*s %c %399s", &kind, name) == 2) exported.insert(name);
  }
  int status = pclose(pipe);
  // The shell returns 127 when it finds no nm. The test is then skipped, not failed, since nothing
  // can be said about the table.
  if (status != 0 || exported.empty()) GTEST_SKIP() << "nm is not available";
  std::set<std::string> expected(std::begin(kFunctionSymbols), std::end(kFunctionSymbols));
  expected.insert(std::begin(kExceptionSymbols), std::end(kExceptionSymbols));
  expected.insert("VykModuleVersion");  // the module's version record
  // Set equality works in both directions: an extra export fails as well as a missing one.
  EXPECT_EQ(exported, expected);
}

// Reads the record through the file's path and needs no handle. ASSERT_TRUE guards the fields,
// which are looked at only after a successful read.
TEST(UnitExports, CarriesItsVersionRecord) {
  Vyk::DynLib::sModuleVersion version;
  ASSERT_TRUE(Vyk::DynLib::ReadModuleVersion(LibraryPath(), version));
  EXPECT_STREQ(version.fileDescription, "Units library");
  // Only the first number is pinned, so the others can change without touching this test.
  EXPECT_EQ(version.fileVersion[0], 2);
}
