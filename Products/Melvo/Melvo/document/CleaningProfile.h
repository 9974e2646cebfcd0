#pragma once
// CleaningProfile: an ordered list of filter entries (a class id with parameter values) and a
// description, loaded from and saved to a profile file "*.ryx", described as text, and run as
// chains of filters over an area reader (ExecuteProfile, in CleaningProfileRun.cpp).
//
// Profile file (the MFC archive format, integers little-endian 32-bit):
//   offset 0   16 bytes  signature "VYKMELVOFLTR2.00"
//   offset 16  uint32    N, the number of filter entries
//              N entries: 16 bytes class id (GUID, little-endian layout), uint32 P, then P
//                         parameter records: int32 type, int32 id, int32 size, size value bytes
//                         (int32 for types 1 and 4, float for 2, double for 3, characters for 15)
//              description: an archive string, 8-bit or wide (the Unicode tag 0xFF 0xFFFE
//                           before the length, then UTF-16 units)
//   Bytes after the description are ignored.
// The description keeps the form it was read in: 8-bit text that is not UTF-8 was written by the
// family's Windows programs in Windows-1252 and is written back so while every character fits
// (else in the wide form, which every reader of the format takes); wide text is written wide;
// anything else (UTF-8, ASCII, a new profile) as UTF-8 bytes.
// Every count and size is checked against the bytes left, and each value's size against its
// type (4, 8, or a text terminated within its size); a short or damaged file fails to load
// with an error naming the file. Entries of unknown classes are dropped.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "MelvoFilterBase.h"

namespace Vyk {
class IMainWindowMessages;
class IProgressDialogWindow;
}  // namespace Vyk

namespace Vyk::Melvo::Filters {

struct ParameterValue {
  int32_t id = 0;
  int32_t type = 0;
  std::vector<uint8_t> value;  // the value bytes as stored
  bool operator==(const ParameterValue&) const = default;

  static ParameterValue Integer(int32_t id, int32_t type, int32_t value);
  static ParameterValue Double(int32_t id, double value);
};

// The form in which a profile's description is stored in its file.
enum class ProfileTextForm {
  Utf8,         // 8-bit UTF-8 (ASCII included): this program's own files and new profiles
  Windows1252,  // 8-bit Windows-1252: written by the family's Windows programs
  Wide,         // the archive's wide (UTF-16) form
};

struct FilterEntry {
  GUID classId;
  std::vector<ParameterValue> parameters;
  bool operator==(const FilterEntry&) const = default;
};

// One item of the profile tree: the filter name with one child per parameter.
struct sProfileTreeItem {
  std::string text;
  std::vector<std::string> children;
  std::size_t entry = 0;  // index in the profile's entries
};

class CleaningProfile {
 public:
  static constexpr const char kSignature[17] = "VYKMELVOFLTR2.00";
  // Factory kinds of the prototypes, in the order the method list shows them.
  static constexpr int kPrototypeOrder[13] = {4, 6, 0, 1, 2, 3, 7, 5, 8, 9, 10, 11, 12};

  CleaningProfile();
  ~CleaningProfile();
  CleaningProfile(const CleaningProfile&) = delete;
  CleaningProfile& operator=(const CleaningProfile&) = delete;

  void Clear();
  // False for a missing or unreadable file, a wrong signature or a short or damaged file
  // (GetLastError names the file and the fault).
  bool Load(const std::string& path);
  // A built-in profile by its resource id, read from the bytes compiled into the program.
  bool LoadBuiltIn(int resourceId);
  // Parses profile bytes; `source` names them in errors. The path is left as it is.
  bool LoadFromBytes(const std::vector<uint8_t>& bytes, const std::string& source);
  // Rewrites the file at the path (through a temporary file renamed over it). False when the
  // file does not exist (Create makes new profile files) or cannot be written.
  bool Save();
  // The file's bytes for the profile as it stands.
  std::vector<uint8_t> ToBytes() const;

  const CMelvoFilterBase* FindPrototype(const GUID& id) const;
  const std::vector<std::unique_ptr<CMelvoFilterBase>>& Prototypes() const { return m_prototypes; }
  bool RequiresEntireSurvey() const;

  void AddEntry(const FilterEntry& entry) { entries.push_back(entry); }
  void RemoveEntry(std::size_t index);
  void MoveEntryUp(std::size_t index);
  void MoveEntryDown(std::size_t index);

  // The description (or the file title of the path), then per known entry "\n-" and its name
  // and per parameter "\n--", its text, ": " and its value.
  std::string Describe() const;
  // The items of the profile tree, doubles with four decimals.
  std::vector<sProfileTreeItem> FillTree() const;
  // The prototypes' names in prototype order, with the prototypes (the method list).
  std::vector<std::pair<std::string, const CMelvoFilterBase*>> FillMethodCombo() const;

  // Divides the entries into passes (indices into entries).
  std::vector<std::vector<std::size_t>> DividePasses() const;
  // Runs the profile over the area reader (see CleaningProfileRun.cpp). The main window sink
  // and the progress window are optional.
  bool ExecuteProfile(CReaderBase& areaReader, bool showProgress, IMainWindowMessages* mainWindow = nullptr,
                      IProgressDialogWindow* progressWindow = nullptr);
  // The wait before the progress display closes after a run (1000 ms).
  void SetCloseDelay(int milliseconds) { m_closeDelayMs = milliseconds; }

  const std::string& GetLastError() const { return m_lastError; }

  std::string path;
  std::string description;  // UTF-8 in memory, whatever its form in the file
  ProfileTextForm descriptionForm = ProfileTextForm::Utf8;  // as read by the last load
  std::vector<FilterEntry> entries;

 private:
  std::string FormatValue(const ParameterValue& value, const CMelvoFilterBase& prototype, bool fourDecimals) const;

  std::vector<std::unique_ptr<CMelvoFilterBase>> m_prototypes;
  std::string m_lastError;
  int m_closeDelayMs = 1000;
};

}  // namespace Vyk::Melvo::Filters
