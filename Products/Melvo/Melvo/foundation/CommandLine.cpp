/*
 * Converts between a map of keyed arguments and one text line. Both directions go through the same
 * name table, KeyName when writing and KeyIndex when reading. Each builds its result in a local
 * and moves it to the output last, so a refused key or name leaves the caller's data untouched.
 */
#include "CommandLine.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace Vyk {

namespace {

// The position in this table is the key's enum number, so the order must match eCmdLineParamKey.
const std::array<std::string, kCmdLineParamKeyCount> kKeyNames = {
    "mode", "database", "project-settings", "export-format"};

const char* const kNotAKey = "Supplied argument is not part of eCmdLineParamKey";
const char* const kHasQuote = "One of the arguments names and/or values contains a quote (\")";

}  // namespace

const std::string& KeyName(eCmdLineParamKey key) {
  const int index = static_cast<int>(key);
  if (index < 0 || index >= kCmdLineParamKeyCount) throw std::invalid_argument(kNotAKey);
  return kKeyNames[static_cast<std::size_t>(index)];
}

eCmdLineParamKey KeyIndex(const std::string& name) {
  for (std::size_t i = 0; i < kKeyNames.size(); ++i) {
    if (kKeyNames[i] == name) return static_cast<eCmdLineParamKey>(i);
  }
  throw std::invalid_argument(kNotAKey);
}

void BuildCommandLine(std::string& out, const CmdLineArguments& arguments) {
  // Check everything first, so a refused set writes nothing.
  std::vector<std::pair<const std::string*, const std::string*>> ordered;
  ordered.reserve(arguments.size());
  for (const auto& [key, value] : arguments) {
    const std::string& name = KeyName(key);
    if (name.find('"') != std::string::npos || value.find('"') != std::string::npos)
      throw std::invalid_argument(kHasQuote);
    // The pointers stay valid because the names live in the static table and the arguments are not
    // changed here.
    ordered.emplace_back(&name, &value);
  }
  // The map iterates by enum number, which would put "mode" before "database"; sorting gives the
  // order by name.
  std::sort(ordered.begin(), ordered.end(),
            [](const auto& a, const auto& b) { return *a.first < *b.first; });

  std::string text;
  for (const auto& [name, value] : ordered) {
    // The pattern "%s%s=\"%s\" " with "--", the name and the value.
    text += "--";
    text += *name;
    text += "=\"";
    text += *value;
    text += "\" ";
  }
  out = std::move(text);
}

void ParseCommandLine(CmdLineArguments& out, const std::string& text) {
  std::map<std::string, std::string> byName;
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Text before the next two hyphens, such as the blank after a quoted value, is skipped.
    const std::size_t dashes = text.find("--", pos);
    if (dashes == std::string::npos) break;
    const std::size_t nameStart = dashes + 2;
    const std::size_t equals = text.find('=', nameStart);
    if (equals == std::string::npos) {
      // A name without a value: kept with an empty value, so an unknown name is still refused.
      byName[text.substr(nameStart)] = std::string();
      break;
    }
    // The name runs up to the equals sign untrimmed, so "--mode --database=x" yields the name
    // "mode --database", which KeyIndex refuses.
    std::string name = text.substr(nameStart, equals - nameStart);
    std::size_t valueStart = equals + 1;
    std::size_t valueEnd;
    std::size_t next;
    if (valueStart < text.size() && text[valueStart] == '"') {
      ++valueStart;
      valueEnd = text.find('"', valueStart);
      if (valueEnd == std::string::npos) valueEnd = text.size();  // unterminated: to the end
      next = std::min(valueEnd + 1, text.size());
    } else {
      // Blanks are kept: in "--mode=batch --database=x" the first value is "batch " with its
      // trailing blank.
      valueEnd = text.find("--", valueStart);
      if (valueEnd == std::string::npos) valueEnd = text.size();
      next = valueEnd;
    }
    byName[std::move(name)] = text.substr(valueStart, valueEnd - valueStart);
    pos = next;
  }

  CmdLineArguments parsed;
  // KeyIndex may throw here, while out still holds its earlier content.
  for (auto& [name, value] : byName) parsed[KeyIndex(name)] = std::move(value);
  out = std::move(parsed);
}

}  // namespace Vyk
