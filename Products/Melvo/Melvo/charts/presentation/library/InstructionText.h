#pragma once
// A presentation's drawing instructions as one line of text in the S-52 instruction notation,
// for tests, diagnostics and comparisons: instructions joined by ";", names resolved through
// the registry's presentation library, colours written as their tokens, numbers as %g (C
// locale).
//   SY(name[,whole degrees])           symbol; the rotation only when not 0
//   LS(SOLD|DASH|DOTT,width,TOKEN)     LC(name)    LI() invisible; segments joined by "+"
//   AC(TOKEN[,alpha])                  fill; the alpha only when not 255
//   AP(name)                           pattern
//   TX('text',justification,x,y,size,TOKEN,group)
//   SN(depth,TOKEN,0|1)                sounding, visible or not
//   SC(TOKEN|0,TOKEN,start,end,radius,limitLength,limitRange,0|1)   sector, dashed or not
// A name or colour that cannot be resolved is written as "?" followed by its number.

#include <string>

#include "Presentation.h"

namespace Vyk {

std::string InstructionText(const CInstruction& instruction);
std::string InstructionText(const CPresentation& presentation);

}  // namespace Vyk
