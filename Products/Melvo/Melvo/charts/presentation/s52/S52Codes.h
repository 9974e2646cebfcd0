/*
 * Compile-time constants that name the numbers compared with a feature's objectClass or handed to
 * the attribute readers as a code. Classes and attributes are numbered separately, so one number
 * can occur in both groups: 42 is DEPARE as a class and CATOBS as an attribute, 75 is LIGHTS and
 * COLOUR. The groups differ in type, uint32_t against int, but these convert implicitly, so a
 * mix-up still compiles.
 */
#pragma once
// The S-57 object class and attribute codes the S-52 procedures read.

#include <cstdint>

namespace Vyk::S52 {

// Object classes.
inline constexpr uint32_t COALNE = 30;
inline constexpr uint32_t DEPARE = 42;
inline constexpr uint32_t DEPCNT = 43;
inline constexpr uint32_t DRGARE = 46;
inline constexpr uint32_t LIGHTS = 75;
inline constexpr uint32_t OBSTRN = 86;
inline constexpr uint32_t UWTROC = 153;
inline constexpr uint32_t InlandRock = 17033;

// Attributes.
inline constexpr int CATLIT = 37;
inline constexpr int CATOBS = 42;
inline constexpr int COLOUR = 75;
inline constexpr int CONRAD = 82;
inline constexpr int DRVAL1 = 87;
inline constexpr int DRVAL2 = 88;
inline constexpr int EXPSOU = 93;
inline constexpr int HEIGHT = 95;
inline constexpr int LITCHR = 107;
inline constexpr int LITVIS = 108;
inline constexpr int ORIENT = 117;
inline constexpr int QUASOU = 125;
inline constexpr int RESTRN = 131;
inline constexpr int SECTR1 = 136;
inline constexpr int SECTR2 = 137;
inline constexpr int SIGGRP = 141;
inline constexpr int SIGPER = 142;
inline constexpr int TECSOU = 156;
inline constexpr int VALDCO = 174;
inline constexpr int VALNMR = 178;
inline constexpr int VALSOU = 179;
inline constexpr int WATLEV = 187;
inline constexpr int SYMINS = 192;
inline constexpr int QUAPOS = 402;
inline constexpr int InlandWaterLevel = 17104;

}  // namespace Vyk::S52
