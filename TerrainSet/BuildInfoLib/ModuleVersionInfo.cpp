/*
 * Reads the version record held in a program or library file and turns it into packed
 * Windows-style numbers, named strings, about box texts and the rows of a sortable list.
 * GetFileVersionInfoA comes first: VersionText formats the numbers it packs, and GetValue looks up
 * strings in the record it keeps. MakeAboutTexts and CVersionListModel::Fill build on these. For
 * the list, CollectFiles gathers names, Fill reads one record per name, and ColumnClick changes
 * the column order that Sort follows. DllGetVersion stands apart: it loads a library and calls its
 * export.
 */
#include "ModuleVersionInfo.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "DynamicLibrary.h"

namespace {

// Reads exactly four hex digits of either case: "04B0" gives 1200. Any other character, the
// terminating zero included, ends the loop at once and makes the whole result 0, so a short text
// is not read past its end.
unsigned short Hex4(const char* text) {
  unsigned value = 0;
  for (int i = 0; i < 4; ++i) {
    const char c = text[i];
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) return 0;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return static_cast<unsigned short>(value);
}

std::string ProgramPath() {
  std::error_code ec;
  const auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.string();
}

}  // namespace

// The record has a single owner and is not shared, so on a copy VersionText still works while
// GetValue returns empty strings.
CModuleVersion::CModuleVersion(const CModuleVersion& other)
    : VS_FIXEDFILEINFO(other), m_language(other.m_language), m_codePage(other.m_codePage) {}

CModuleVersion& CModuleVersion::operator=(const CModuleVersion& other) {
  if (this != &other) {
    static_cast<VS_FIXEDFILEINFO&>(*this) = other;
    m_language = other.m_language;
    m_codePage = other.m_codePage;
    // The old record is dropped, otherwise GetValue would answer for the former module beside the
    // new numbers.
    m_data.reset();
  }
  return *this;
}

CModuleVersion::~CModuleVersion() = default;

int CModuleVersion::GetFileVersionInfoA(const char* module, const void* instance) {
  m_codePage = 1252;
  static_cast<VS_FIXEDFILEINFO&>(*this) = VS_FIXEDFILEINFO{};
  std::string path;
  // An address wins over a name when both are given; dladdr finds the loaded module that contains
  // it.
  if (instance) {
    Dl_info info{};
    if (!dladdr(instance, &info) || !info.dli_fname) return 0;
    path = info.dli_fname;
    if (path.empty()) path = ProgramPath();  // the main program answers with an empty name
  } else if (module) {
    path.assign(module, strnlen(module, 259));
  } else {
    path = ProgramPath();
  }
  if (path.empty()) return 0;
  // The record is read into a local object and moved into m_data only after the read succeeded.
  auto data = std::make_unique<Vyk::DynLib::sModuleVersion>();
  if (!Vyk::DynLib::ReadModuleVersion(path, *data)) return 0;
  const uint16_t* f = data->fileVersion;
  const uint16_t* p = data->productVersion;
  dwSignature = kSignature;
  dwStrucVersion = 0x00010000;
  dwFileVersionMS = (uint32_t{f[0]} << 16) | f[1];
  dwFileVersionLS = (uint32_t{f[2]} << 16) | f[3];
  dwProductVersionMS = (uint32_t{p[0]} << 16) | p[1];
  dwProductVersionLS = (uint32_t{p[2]} << 16) | p[3];
  dwFileFlagsMask = 0x3F;
  // The two bits say that the record has a private build or special build text, judged by its
  // first character.
  dwFileFlags = (data->privateBuild[0] ? 0x08u : 0u) | (data->specialBuild[0] ? 0x20u : 0u);
  const std::string name = std::filesystem::path(path).filename().string();
  dwFileType = name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0 ? 2 : 1;  // library, program
  // Eight hex digits hold the language and then the code page: "040904B0" gives 0x0409 and 0x04B0.
  // With a shorter text the code page stays at the 1252 set above.
  if (std::strlen(data->translation) >= 8) {
    m_language = Hex4(data->translation);
    m_codePage = Hex4(data->translation + 4);
  }
  m_data = std::move(data);
  if (dwFileVersionMS == 0 && dwFileVersionLS == 0) {
    dwFileVersionMS = dwProductVersionMS;
    dwFileVersionLS = dwProductVersionLS;
  }
  return dwSignature == kSignature;
}

std::string CModuleVersion::GetValue(const char* key) const {
  if (!m_data || !key) return {};
  return Vyk::DynLib::ModuleVersionText(*m_data, key);
}

std::string CModuleVersion::VersionText() const {
  char text[64];
  // The cast to a signed 16-bit value makes parts above 32767 negative: 40000 prints as -25536.
  std::snprintf(text, sizeof text, "%d.%d.%d.%d", static_cast<int16_t>(dwFileVersionMS >> 16),
                static_cast<int16_t>(dwFileVersionMS & 0xFFFF), static_cast<int16_t>(dwFileVersionLS >> 16),
                static_cast<int16_t>(dwFileVersionLS & 0xFFFF));
  return text;
}

int CModuleVersion::DllGetVersion(const char* module, DLLVERSIONINFO& info) {
  if (!module) return 0;
  // Libraries asked once stay loaded, as the Windows call leaves them.
  static std::mutex guard;
  static std::vector<std::unique_ptr<Vyk::DynLib::CLibrary>> kept;
  auto library = std::make_unique<Vyk::DynLib::CLibrary>();
  if (!library->Load(module)) return 0;
  using Export = int32_t (*)(DLLVERSIONINFO*);
  const auto call = library->Function<Export>("DllGetVersion");
  if (!call) return 0;
  // The caller's structure stays untouched until the export has been found. The size is filled in
  // before the call because a DllGetVersion function uses it to tell which structure it was given.
  info = DLLVERSIONINFO{};
  info.cbSize = sizeof(DLLVERSIONINFO);
  const int32_t result = call(&info);
  // The lock guards only the shared list, not the loading or the call. The library is kept even
  // when its function reports failure.
  std::lock_guard<std::mutex> lock(guard);
  kept.push_back(std::move(library));
  // The result follows the HRESULT convention, where negative values are failures.
  return result >= 0;
}

// ---- about texts --------------------------------------------------------------------------

sAboutTexts MakeAboutTexts(const CModuleVersion& version, bool read, const std::string& custom) {
  sAboutTexts t;
  t.version = "Version :  " + (read ? version.VersionText() : std::string());
  // Empty values add neither prefix nor line break, so the text has no blank lines. The order of
  // the calls below is the order of the lines, with the custom text last.
  const auto add = [&t](const std::string& prefix, const std::string& value) {
    if (!value.empty()) t.version += prefix + value;
  };
  add("\n", version.GetValue("FileDescription"));
  add("\n", version.GetValue("Comments"));
  add("\n", version.GetValue("Library Product"));
  add("\n", version.GetValue("Library Company"));
  add("\nPB: ", version.GetValue("PrivateBuild"));
  add("\nSB: ", version.GetValue("SpecialBuild"));
  add("\n", custom);
  t.group = version.GetValue("OriginalFilename");
  t.copyright = version.GetValue("LegalCopyright");
  return t;
}

// ---- version list -------------------------------------------------------------------------

namespace {

bool EndsWithSo(const std::string& name) {
  // At least one character must precede the extension, so a file named just ".so" does not count
  // as a library.
  if (name.size() < 4) return false;
  std::string end = name.substr(name.size() - 3);
  for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return end == ".so";
}

bool IsElfProgram(const std::filesystem::path& path) {
  struct stat st {};
  // Symbolic links are followed. The owner's execute bit is required, so ELF files without it,
  // such as object files, are passed over before being opened.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !(st.st_mode & S_IXUSR)) return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  unsigned char head[4] = {};
  const bool elf = ::read(fd, head, 4) == 4 && head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F';
  ::close(fd);
  return elf;
}

}  // namespace

int CVersionListModel::CollectFiles(const std::string& folder, std::vector<std::string>& files) {
  std::vector<std::string> programs, libraries;
  std::error_code ec;
  // The error-code forms keep the loop from throwing: a folder that cannot be opened simply yields
  // no names.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // A separate error code, so that one entry whose type cannot be read is skipped without ending
    // the whole loop.
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;  // folders named like files are not listed
    if (EndsWithSo(name)) libraries.push_back(name.substr(0, name.size() - 3) + ".so");
    else if (IsElfProgram(it->path())) programs.push_back(name);
  }
  // Names are compared by byte, so capitals come before small letters here; Sort later ignores
  // case.
  std::sort(programs.begin(), programs.end());
  std::sort(libraries.begin(), libraries.end());
  // Names are appended and what the caller already had stays in front. The result counts only the
  // names added by this call.
  files.insert(files.end(), programs.begin(), programs.end());
  files.insert(files.end(), libraries.begin(), libraries.end());
  return static_cast<int>(programs.size() + libraries.size());
}

void CVersionListModel::Fill(const std::string& folder, const std::vector<std::string>& files) {
  m_rows.clear();
  int n = 0;
  for (const std::string& name : files) {
    sVersionRow row;
    row.name = name;
    row.image = EndsWithSo(name) ? 1 : 0;
    // Numbered before sorting, so the value still leads back to the entry in files after the rows
    // have moved.
    row.data = n++;
    // The file itself: the name as listed, else as found ignoring the extension's case.
    std::filesystem::path path = std::filesystem::path(folder) / name;
    std::error_code ec;
    // CollectFiles lists "Foo.SO" as "Foo.so", a name that may not exist on a case-sensitive file
    // system. The folder is then searched for an entry that gives the listed name once its
    // extension is rewritten.
    if (!std::filesystem::exists(path, ec) && row.image == 1) {
      for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string found = it->path().filename().string();
        if (EndsWithSo(found) && found.substr(0, found.size() - 3) + ".so" == name) path = it->path();
      }
    }
    CModuleVersion version;
    // A file that cannot be read still gets its row, with the name filled in and the other cells
    // empty.
    const bool read = version.GetFileVersionInfoA(path.c_str(), nullptr) != 0;
    row.cells[0] = name;
    row.cells[1] = version.GetValue("ProductGroup");
    row.cells[2] = read ? version.VersionText() : std::string();
    row.cells[3] = version.GetValue("Library Product");
    row.cells[4] = version.GetValue("Library Company");
    m_rows.push_back(std::move(row));
  }
  Sort();
}

void CVersionListModel::ColumnClick(int column) {
  if (column < 0 || column >= static_cast<int>(m_order.size())) return;
  if (m_order.front() == column) {
    m_ascending = !m_ascending;
  } else {
    // Clicking column 2 in the order 0, 1, 2, 3, 4 gives 2, 0, 1, 3, 4. The order stays a
    // permutation of the five columns, which the find relies on.
    m_order.erase(std::find(m_order.begin(), m_order.end(), column));
    m_order.insert(m_order.begin(), column);
    m_ascending = true;
  }
  Sort();
}

void CVersionListModel::Sort() {
  auto lower = [](const std::string& s) {
    std::string l = s;
    for (char& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return l;
  };
  std::stable_sort(m_rows.begin(), m_rows.end(), [&](const sVersionRow& a, const sVersionRow& b) {
    // Columns are compared in display order, and a later one counts only when all earlier ones are
    // equal.
    for (int column : m_order) {
      const std::string x = lower(a.cells[column]), y = lower(b.cells[column]);
      const int c = std::memcmp(x.data(), y.data(), std::min(x.size(), y.size()));
      const int order = c != 0 ? c : (x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0);
      if (order != 0) return m_ascending ? order < 0 : order > 0;
    }
    // Rows equal in every column must give false in both directions, as the sort requires; being
    // stable, it then keeps their former order.
    return false;
  });
}
