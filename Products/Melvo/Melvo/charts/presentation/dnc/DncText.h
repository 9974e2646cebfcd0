#pragma once
// Text helpers shared by the DNC readers: line reading and whole-text number conversion, all
// independent of the process locale.

#include <charconv>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "FileException.h"

namespace Vyk::DncText {

// The lines of an 8-bit text file: each ends at a line feed, which is dropped with a carriage
// return directly before it. The empty text after a last line feed is no line.
// Vyk::File::OpenReadError when the file cannot be opened.
inline std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw File::OpenReadError(path);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  if (in.bad()) throw File::OpenReadError(path);
  return lines;
}

// Splits at every occurrence of any of the separators; empty pieces are kept unless dropEmpty.
inline std::vector<std::string> Split(std::string_view text, std::string_view separators, bool dropEmpty) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find_first_of(separators, start);
    const std::string_view piece = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!dropEmpty || !piece.empty()) pieces.emplace_back(piece);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return pieces;
}

// The whole text as an integer of type T: an optional sign and decimal digits, nothing else,
// within T's range. False otherwise (value untouched).
template <class T>
bool WholeInteger(std::string_view text, T& value) {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return false;
  }
  if (text.empty()) return false;
  T result{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
  if (error != std::errc() || end != text.data() + text.size()) return false;
  value = result;
  return true;
}

// The whole text as a decimal floating-point number (optional sign, digits, point, exponent).
template <class T>
bool WholeFloat(std::string_view text, T& value) {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return false;
  }
  if (text.empty()) return false;
  T result{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result, std::chars_format::general);
  if (error != std::errc() || end != text.data() + text.size()) return false;
  value = result;
  return true;
}

}  // namespace Vyk::DncText
