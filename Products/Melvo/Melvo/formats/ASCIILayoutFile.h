#pragma once
// The user's ASCII layouts, all in one XML file ("ASCIIConfig.xml" in the user's settings
// folder, VYK/Melvo), read and written with Boost.PropertyTree:
//
//   settings.ASCII_Format.General.Version              20070726
//   settings.ASCII_Format.General.Number_of_Layouts    n
//   settings.ASCII_Format.Layout_<i>                   Description, Read_Only ("Yes"/"No"),
//       Separation, Termination, Header, Start_Row, End_Row, Number_Of_Categories,
//       Category_<k> {Index, Description, Value_Type}, Number_Of_Fields,
//       Field_<k> {ID, Format_Type, Format_String, Start, End, Length, Category, Scale_Factor}
//
// Written with an "utf-8" declaration and four blanks of indentation per level. A layout's
// alignment and a field's value type are not stored.

#include <string>
#include <vector>

#include "ASCIILayout.h"

namespace Vyk::Format::ASCII {

class CLayoutFile {
 public:
  static constexpr int kVersion = 20070726;

  virtual ~CLayoutFile() = default;

  // Appends the layouts of the file. A missing file adds nothing and is no error. Returns false
  // when the file could not be read completely (malformed XML, another version, a missing
  // element), with the reason in error; the layouts read before the fault stay appended.
  bool Load(const std::string& fileName, std::vector<CLayout>& layouts, std::string* error = nullptr);
  // Writes the whole file anew, through a temporary file. Throws std::runtime_error naming the
  // file when it cannot be written. A file that the last Load could not read completely is
  // kept as "<file>.bak" first, so the layouts it still holds are not lost.
  void Save(const std::string& fileName, const std::vector<CLayout>& layouts);

  // The user's layout file: $XDG_CONFIG_HOME/VYK/Melvo/ASCIIConfig.xml.
  static std::string DefaultPath();
  // The user's layout list: when the file does not exist the four built-in layouts are saved
  // into it first; then the file is read and "Heigth" is corrected to "Height" in the
  // descriptions of read-only layouts. A file that cannot be read completely is reported
  // through error (the layouts read before the fault are returned).
  std::vector<CLayout> LayoutList(const std::string& fileName, std::string* error = nullptr);

 private:
  std::string m_unreadFile;  // a file Load could not read completely
};

}  // namespace Vyk::Format::ASCII
