#pragma once
// Text conversion for the wide (UTF-16) text fields of the terrain model. Narrow text in memory
// is UTF-8; narrow text that is not valid UTF-8 was written by the Windows family and is read
// as Windows-1252.

#include <cstddef>
#include <cstdint>
#include <string>

namespace VYK::ZLD2::Text {

std::u16string ToWide(const std::string& utf8);
std::string ToNarrow(const std::u16string& wide);

// Cuts a wide text to at most maxUnits code units without splitting a surrogate pair.
std::u16string Cut(std::u16string text, std::size_t maxUnits);

// Reads a terminated wide text from a field of `units` UTF-16 code units (stops at the first
// zero or the end of the field).
std::u16string ReadField(const uint8_t* p, std::size_t units);
// Writes a wide text, cut to units - 1, terminated and zero-filled, into a field of `units`.
void WriteField(uint8_t* p, std::size_t units, const std::u16string& text);

}  // namespace VYK::ZLD2::Text
