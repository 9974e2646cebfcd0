#pragma once
// CleaningProfileList: the profiles the user can choose: the stored profile files of the
// user's profile folder ($XDG_DATA_HOME/VYK/Melvo/Filter schemas/, "*.ryx" matched without
// regard to case), in front, then the ten built-ins. Create, Copy, Rename and Delete work on
// the files; a name holding '/', '\', "..", or NUL is not a valid file name and is refused.

#include <list>
#include <string>

namespace Vyk::Melvo::Filters {

struct CleaningProfileEntry {
  std::string name;
  std::string description;
  bool isFile = false;
  bool descriptionLoaded = false;
  bool isBuiltIn = false;
  int resourceId = 0;  // built-ins only
};

class CleaningProfileList {
 public:
  // The list over the user's profile folder (created when missing).
  CleaningProfileList();
  // The list over another folder (tests).
  explicit CleaningProfileList(const std::string& folder);

  // The user's profile folder, with a trailing separator.
  static std::string DefaultFolder();
  static bool IsValidName(const std::string& name);

  const std::string& Folder() const { return m_folder; }
  std::list<CleaningProfileEntry>& Entries() { return m_entries; }
  const std::list<CleaningProfileEntry>& Entries() const { return m_entries; }
  CleaningProfileEntry* Find(const std::string& name);

  // Folder + name + ".ryx".
  std::string PathOf(const std::string& name) const;
  // A new empty profile file; false when the name is invalid or the file exists.
  bool Create(const std::string& name);
  // Copies the entry's file (a built-in: its bytes) to a new profile file.
  bool Copy(const CleaningProfileEntry& entry, const std::string& newName);
  bool Rename(CleaningProfileEntry& entry, const std::string& newName);
  // Removes the entry from the list (true when it was there) and deletes its file.
  bool Delete(const CleaningProfileEntry& entry);

 private:
  void Build();
  CleaningProfileEntry& AddFileEntry(const std::string& name);

  std::string m_folder;
  std::list<CleaningProfileEntry> m_entries;
};

}  // namespace Vyk::Melvo::Filters
