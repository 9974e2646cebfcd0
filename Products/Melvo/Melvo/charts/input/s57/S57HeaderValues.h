#pragma once
// Storing one DSID, DSSI or DSPM subfield in a header attribute map under its cell header code.

#include <string>

#include "Attributes.h"
#include "S57Subfield.h"

namespace Vyk::S57 {

// False when the list has no code for the field and label. Integer codes given as text (EDTN
// and UPDN are texts in the file) are converted; a text that is not a whole decimal number
// raises FormatError naming fileName.
bool StoreHeaderValue(CAttributes<int>& header, const char* field, const S57Subfield& subfield,
                      const std::string& fileName);

// A whole decimal integer (optional sign); FormatError "<what> is not a number: '<text>'".
int32_t HeaderIntegerText(const std::string& text, const std::string& what, const std::string& fileName);

}  // namespace Vyk::S57
