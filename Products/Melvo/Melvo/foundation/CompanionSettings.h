#pragma once
// The companion settings file of a survey: an XML file beside it, of the same base name, whose
// root element may hold
//   <MelvoSettings><DatabaseName>name</DatabaseName></MelvoSettings>
// The start-up reads the database name from it. The program writes no such file.

#include <string>

namespace Vyk {

class CCompanionSettings {
 public:
  // False when the file cannot be loaded. A missing element leaves the name empty and the
  // read still succeeds.
  bool Read(const std::string& path);
  const std::string& DatabaseName() const { return m_databaseName; }

 private:
  std::string m_databaseName;
};

}  // namespace Vyk
