/*
 * Holds the exported symbols as mangled strings, so that a caller can look up an address without
 * the library's header. UnitPeer.cpp binds each function name in turn and stops at the first one
 * missing. UnitExportsTest.cpp turns both arrays into sets and compares them with the library's
 * dynamic symbol table, so an export that is added, removed or given other parameters needs a
 * matching change here and in that test's table and counts.
 */
#pragma once
// The exported symbols of Unit.so, as callers bind them by name.

namespace Vyk::Unit::Test {

// A name holds the length of the identifier, the identifier and its parameter codes:
// _Z7SetUnitPKcd is SetUnit, 7 letters, taking const char* and double. Overloads therefore differ
// only at the end, as d for a value and Pd for a pointer. The return type is not encoded, so a
// changed return type leaves the string as it is.
inline constexpr const char* kFunctionSymbols[] = {
    "_Z15UseLocalUnitDLLv", "_Z16UseGlobalUnitDLLv", "_Z14ControlUnitDLLv",
    "_Z15SetConvToMetersd", "_Z16SetConvToDegreesd", "_Z7SetUniti", "_Z7SetUnitPKcd",
    "_Z11SetUnitNamePKc", "_Z10SetAngUniti", "_Z10SetAngUnitPKcd", "_Z14SetAngUnitNamePKc",
    "_Z15GetConvToMetersv", "_Z15GetConvToMetersi", "_Z16GetConvToDegreesv", "_Z16GetConvToDegreesi",
    "_Z11GetUnitNamev", "_Z11GetUnitNamei", "_Z12GetUnitShorti", "_Z11GetUnitAbbrv", "_Z11GetUnitAbbri",
    "_Z14GetAngUnitNamev", "_Z14GetAngUnitNamei", "_Z15GetAngUnitShorti", "_Z14GetAngUnitAbbrv",
    "_Z14GetAngUnitAbbri", "_Z15GetUnitConstantv", "_Z15GetUnitConstantd", "_Z18GetAngUnitConstantv",
    "_Z18GetAngUnitConstantd", "_Z14GetDegreesAbbrv", "_Z14GetMinutesAbbrv", "_Z14GetSecondsAbbrv",
    "_Z20GetMaxUnitResolutionv", "_Z23GetMaxAngUnitResolutionv", "_Z10GetUPLabelb", "_Z6MPToUPdb",
    "_Z13MetersToUnitsd", "_Z13MetersToUnitsPd", "_Z13UnitsToMetersd", "_Z13UnitsToMetersPd",
    "_Z11FeetToUnitsd", "_Z11FeetToUnitsPd", "_Z11UnitsToFeetd", "_Z11UnitsToFeetPd",
    "_Z13FeetUSToUnitsd", "_Z13FeetUSToUnitsPd", "_Z13UnitsToFeetUSd", "_Z13UnitsToFeetUSPd",
    "_Z9NMToUnitsd", "_Z9NMToUnitsPd", "_Z9UnitsToNMd", "_Z9UnitsToNMPd",
    "_Z12KnotsToUnitsd", "_Z12UnitsToKnotsd", "_Z10KphToUnitsd", "_Z10UnitsToKphd",
    "_Z10MphToUnitsd", "_Z10UnitsToMphd",
    "_Z17AngUnitsToDegreesdi", "_Z17AngUnitsToDegreesPdi", "_Z17DegreesToAngUnitsdi",
    "_Z17DegreesToAngUnitsPdi", "_Z17AngUnitsToRadiansdi", "_Z17AngUnitsToRadiansPdi",
    "_Z17RadiansToAngUnitsdi", "_Z17RadiansToAngUnitsPdi", "_Z16DegreesToRadiansd",
    "_Z16DegreesToRadiansPd", "_Z16RadiansToDegreesd", "_Z16RadiansToDegreesPd",
    "_Z12DegreesToRPMd", "_Z12RPMToDegreesd",
};

// The exception class: its type information, virtual table and members.
inline constexpr const char* kExceptionSymbols[] = {
    "_ZTI17CUnitDllException",     "_ZTS17CUnitDllException",     "_ZTV17CUnitDllException",
    "_ZN17CUnitDllExceptionD0Ev",  "_ZN17CUnitDllExceptionD1Ev",  "_ZN17CUnitDllExceptionD2Ev",
    "_ZNK17CUnitDllException4whatEv",
};

}  // namespace Vyk::Unit::Test
