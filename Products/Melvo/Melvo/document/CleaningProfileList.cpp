/*
 * Keeps the list of selectable profiles in step with the files of one folder. The constructor
 * makes the folder and Build fills the list; after that each operation changes the disk and the
 * list together. Create, Copy and Rename touch the list only once the file operation has
 * succeeded, while Delete drops the entry first. New files go through CreateNewFile, which refuses
 * to overwrite.
 */
#include "CleaningProfileList.h"

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

#include "BuiltInProfiles.h"
#include "DataFolders.h"
#include "MelvoStrings.h"
#include "PathHelpers.h"
#include "ReplaceFile.h"

namespace Vyk::Melvo::Filters {

namespace fs = std::filesystem;

namespace {

std::string WithSeparator(std::string folder) {
  // PathOf simply joins folder and name, so the separator has to be there.
  if (folder.empty() || !IsPathSeparator(folder.back())) folder += '/';
  return folder;
}

// Creates the file only when it does not exist.
bool CreateNewFile(const std::string& path, const void* data, std::size_t size) {
  // O_EXCL makes the existence test and the creation one step, so a file that appears in between
  // is not overwritten.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = true;
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    // write may take fewer bytes than asked, hence the loop over the rest.
    const ssize_t n = ::write(fd, p, size);
    if (n <= 0) {
      ok = false;
      break;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  // close comes first in the condition so that it runs even after a failed write.
  ok = ::close(fd) == 0 && ok;
  if (!ok) ::unlink(path.c_str());
  return ok;
}

}  // namespace

CleaningProfileList::CleaningProfileList() : CleaningProfileList(DefaultFolder()) {}

CleaningProfileList::CleaningProfileList(const std::string& folder) : m_folder(WithSeparator(folder)) {
  std::error_code ignored;
  fs::create_directories(m_folder, ignored);
  Build();
}

std::string CleaningProfileList::DefaultFolder() { return UserDataDirectory() + "/Melvo/Filter schemas/"; }

bool CleaningProfileList::IsValidName(const std::string& name) {
  // The explicit length 3 is needed to include the NUL, at which a plain literal would end.
  return !name.empty() && name.find_first_of(std::string("/\\\0", 3)) == std::string::npos &&
         name.find("..") == std::string::npos;
}

void CleaningProfileList::Build() {
  m_entries.clear();
  const std::string description = GetMelvoString(kStringProfileStoredOnDisk);
  for (const sBuiltInProfile& b : BuiltInProfiles())
    m_entries.push_back({b.name, description, false, false, true, b.resourceId});
  std::vector<std::string> files;
  FindFiles(files, m_folder, "*.ryx", false, false);
  // Cuts the four characters of the extension; a file named just ".ryx" has no name left and is
  // skipped.
  for (const std::string& file : files)
    if (file.size() > 4) AddFileEntry(file.substr(0, file.size() - 4));
}

CleaningProfileEntry& CleaningProfileList::AddFileEntry(const std::string& name) {
  // Added in front, so files stay ahead of the built-ins. A std::list keeps references to other
  // entries valid.
  m_entries.push_front({name, GetMelvoString(kStringProfileStoredOnDisk), true, false, false, 0});
  return m_entries.front();
}

CleaningProfileEntry* CleaningProfileList::Find(const std::string& name) {
  for (CleaningProfileEntry& e : m_entries)
    if (e.name == name) return &e;
  return nullptr;
}

std::string CleaningProfileList::PathOf(const std::string& name) const { return m_folder + name + ".ryx"; }

bool CleaningProfileList::Create(const std::string& name) {
  if (!IsValidName(name) || !CreateNewFile(PathOf(name), "", 0)) return false;
  AddFileEntry(name);
  return true;
}

bool CleaningProfileList::Copy(const CleaningProfileEntry& entry, const std::string& newName) {
  if (!IsValidName(newName)) return false;
  std::vector<uint8_t> bytes;
  if (entry.isBuiltIn) {
    const std::vector<uint8_t>* b = BuiltInProfileBytes(entry.resourceId);
    if (!b) return false;
    bytes = *b;
  } else {
    std::string content, error;
    if (ReadWholeFile(PathOf(entry.name), content, error) != FileIoResult::Ok) return false;
    bytes.assign(content.begin(), content.end());
  }
  if (!CreateNewFile(PathOf(newName), bytes.data(), bytes.size())) return false;
  AddFileEntry(newName);
  return true;
}

bool CleaningProfileList::Rename(CleaningProfileEntry& entry, const std::string& newName) {
  if (!entry.isFile || !IsValidName(entry.name) || !IsValidName(newName)) return false;
  const std::string target = PathOf(newName);
  std::error_code ec;
  // rename would silently replace an existing target. Renaming an entry to its own name is refused
  // here too.
  if (fs::exists(target, ec)) return false;
  fs::rename(PathOf(entry.name), target, ec);
  if (ec) return false;
  entry.name = newName;
  return true;
}

bool CleaningProfileList::Delete(const CleaningProfileEntry& entry) {
  // The path is taken before the entry goes.
  const std::string path = entry.isFile && IsValidName(entry.name) ? PathOf(entry.name) : std::string();
  bool found = false;
  for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
    // Compares addresses, not names, because a file and a built-in may share a name; a copy of an
    // entry is therefore not found. After the erase `entry` is dangling.
    if (&*it == &entry) {
      m_entries.erase(it);
      found = true;
      break;
    }
  }
  if (found && !path.empty()) {
    std::error_code ignored;
    fs::remove(path, ignored);
  }
  return found;
}

}  // namespace Vyk::Melvo::Filters
