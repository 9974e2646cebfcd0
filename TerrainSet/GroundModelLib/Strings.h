#pragma once
// The numbered texts of the terrain grid library (messages, captions, file filters), kept in a
// table in code.

#include <string>

#include "GroundModelApi.h"

// The text of id, or "Illegal string ID" when the library has none of that number.
GROUNDMODEL_API std::string GetDTMString(int id);
