/*
 * Brings chart files into a cell store and writes them as .bnx containers under a target folder. A
 * scan groups the files by upper-cased stem, and each group then passes through three stages:
 * ready containers, base cell, numbered updates. The stages share the sorted file list, the store
 * entry found by cell name and the converter's report, which becomes the result of the run.
 * Auxiliary files come last, because the folder they are copied to is taken from the store entry
 * that the conversion leaves behind.
 */
#include "CellImport.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <variant>

#include "ApplyUpdateVisitor.h"
#include "BnxReader.h"
#include "BnxWriter.h"
#include "FileException.h"
#include "Notifier.h"
#include "S57HeaderReader.h"
#include "S57Reader.h"
#include "S57UpdateReader.h"
#include "Update.h"

namespace Vyk {

namespace fs = std::filesystem;
using S57::CCell;

namespace {

constexpr int kCoverageAttribute = 18;  // CATCOV

// The cast to unsigned char matters: std::toupper is undefined for negative values, which a plain
// char can hold for non-ASCII text.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string UpperExtension(const std::string& path) { return Upper(fs::path(path).extension().string()); }

std::string UpperStem(const std::string& path) { return Upper(fs::path(path).stem().string()); }

// These two tests serve as loop conditions over the sorted group, so they and CompareChartFiles
// must agree on which files come first.
bool IsContainer(const CellFileEntry& entry) { return UpperExtension(entry.sourcePath) == ".BNX"; }
bool IsBaseCell(const CellFileEntry& entry) { return UpperExtension(entry.sourcePath) == ".000"; }

// A header value that must be an integer (a cell without it cannot be converted).
int32_t RequiredInt(const CCell& cell, int code, const char* name) {
  // The throw is caught inside ApplyUpdates, where it ends the run of updates with result 0
  // instead of reaching the caller.
  if (cell.Header().Has(code))
    if (const auto* v = std::get_if<int32_t>(&cell.Header().Get(code))) return *v;
  throw std::runtime_error(std::string("the cell's ") + name + " is not an integer");
}

// A value of another type counts as missing, so the caller picks a fallback that cannot be
// mistaken for a real number where that matters.
int32_t HeaderInt(const CAttributes<int>& header, int code, int32_t fallback) {
  if (!header.Has(code)) return fallback;
  const auto* v = std::get_if<int32_t>(&header.Get(code));
  return v ? *v : fallback;
}

int32_t OptionalInt(const CCell& cell, int code) { return HeaderInt(cell.Header(), code, 0); }

// The first entry whose cell name (DSNM) starts as the group name does, over its first eight
// characters (the whole name when shorter); entries without a name as text are passed over.
CCell* FindEntry(S57::ICellStore& store, const std::string& name) {
  // Comparing a prefix lets a DSNM that carries an extension match: group "AB123456" finds
  // "AB123456.000". A shorter group name such as "AB12" compares four characters and so also finds
  // "AB123456"; the first match in store order wins.
  const std::string group = Upper(name);
  const std::size_t n = std::min<std::size_t>(8, group.size());
  for (std::size_t i = 0; i < store.EntryCount(); ++i) {
    CCell& cell = store.EntryCell(i);
    if (!cell.Header().Has(S57::HeaderDSNM)) continue;
    const auto* dsnm = std::get_if<std::string>(&cell.Header().Get(S57::HeaderDSNM));
    if (!dsnm) continue;
    const std::string upper = Upper(*dsnm);
    if (upper.size() >= n && upper.compare(0, n, group, 0, n) == 0) return &cell;
  }
  return nullptr;
}

// Text of the update notes: errors (kind above 8), then warnings (below 8).
std::string NotesText(const std::vector<S57::UpdateNote>& notes) {
  // Items are "kind,recordId" joined by semicolons, and an empty group leaves no title. Notes
  // (9,120), (3,7), (11,4) give "Errors (9,120;11,4); Warnings (3,7); ". A note of kind 8 is in
  // neither group.
  std::string text;
  const auto group = [&](const char* title, bool (*take)(int)) {
    std::string items;
    for (const S57::UpdateNote& n : notes) {
      if (!take(n.kind)) continue;
      if (!items.empty()) items += ";";
      items += std::to_string(n.kind) + "," + std::to_string(n.recordId);
    }
    if (!items.empty()) text += std::string(title) + " (" + items + "); ";
  };
  group("Errors", [](int kind) { return kind > 8; });
  group("Warnings", [](int kind) { return kind < 8; });
  return text;
}

bool SameFile(const std::string& a, const std::string& b) {
  // A path that does not exist makes equivalent fail, which counts as different files, so a target
  // that is not there yet goes on to be copied.
  std::error_code ec;
  return fs::equivalent(a, b, ec) && !ec;
}

// Copies source over target through a temporary file beside the target; false (target as it
// was) on failure.
bool ReplaceByCopy(const std::string& source, const std::string& target, std::string& reason) {
  std::error_code ec;
  const fs::path parent = fs::path(target).parent_path();
  if (!parent.empty()) fs::create_directories(parent, ec);
  // The temporary sits in the target's own folder because a rename cannot cross file systems.
  // Until the rename succeeds the target is untouched, so a copy that breaks off half way costs
  // nothing but the temporary.
  const std::string temporary = target + ".importing";
  fs::remove(temporary, ec);
  if (!fs::copy_file(source, temporary, fs::copy_options::overwrite_existing, ec) || ec) {
    // The message is taken before the clean-up, since remove overwrites ec.
    reason = ec.message();
    fs::remove(temporary, ec);
    return false;
  }
  fs::rename(temporary, target, ec);
  if (ec) {
    reason = ec.message();
    fs::remove(temporary, ec);
    return false;
  }
  return true;
}

}  // namespace

// --- scanning -----------------------------------------------------------------------------------

bool CDirectoryScanner::IsChartFile(const std::string& path) {
  std::error_code ec;
  if (!fs::exists(path, ec) || fs::is_directory(path, ec)) return false;
  const std::string extension = fs::path(path).extension().string();
  // The extension includes its dot, so at least two characters must follow it. ".000", ".012" and
  // ".bnx" pass, while ".1" and ".TXT" do not.
  if (extension.size() < 3) return false;
  const std::string bare = Upper(extension.substr(1));
  if (bare == "BNX") return true;
  return std::all_of(bare.begin(), bare.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void CDirectoryScanner::Scan(const std::string& path) {
  std::error_code ec;
  // The root is fixed before the recursion starts, because the relative paths of all entries are
  // cut from it and later decide where containers go under the target.
  m_root = fs::is_directory(path, ec) ? path : fs::path(path).parent_path().string();
  ScanPath(path);
}

// With root "/in/" the path "/in/a/X.000" gives "a/X.000". The separator test after the prefix
// keeps "/inbox/X.000" from passing as a child of "/in"; such a path falls back to its bare file
// name.
std::string CDirectoryScanner::RelativePath(const std::string& path) const {
  if (m_root.empty()) return path;
  std::string root = m_root;
  while (!root.empty() && (root.back() == '/' || root.back() == '\\')) root.pop_back();
  if (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
      (path[root.size()] == '/' || path[root.size()] == '\\'))
    return path.substr(root.size() + 1);
  return fs::path(path).filename().string();
}

void CDirectoryScanner::ScanPath(const std::string& path) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  if (ec || !fs::exists(status)) return;
  if (m_root.empty()) m_root = fs::is_directory(status) ? path : fs::path(path).parent_path().string();
  if (fs::is_directory(status)) {
    std::vector<fs::path> files, folders;
    fs::directory_iterator it(path, fs::directory_options::skip_permission_denied, ec);
    if (ec) return;  // an unreadable folder holds nothing for us
    for (const fs::directory_entry& entry : it) {
      std::error_code kindError;
      const fs::file_status s = entry.symlink_status(kindError);
      if (kindError || fs::is_symlink(s)) continue;  // links are not followed
      (fs::is_directory(s) ? folders : files).push_back(entry.path());
    }
    // Name order, as the chart folders are listed where they are made.
    std::stable_sort(files.begin(), files.end());
    std::stable_sort(folders.begin(), folders.end());
    // m_names holds the cell names of the folder being scanned, and must be complete before the
    // first file is visited, because a non-chart file is filed under these names at once.
    m_names.clear();
    for (const fs::path& f : files) {
      if (!IsChartFile(f.string())) continue;
      const std::string name = UpperStem(f.string());
      if (std::find(m_names.begin(), m_names.end(), name) == m_names.end()) m_names.push_back(name);
    }
    // Files go before folders because scanning a subfolder rebuilds m_names; the other way round,
    // this folder's auxiliary files would be filed under a subfolder's cells.
    for (const fs::path& f : files) ScanPath(f.string());
    for (const fs::path& f : folders) ScanPath(f.string());
    return;
  }
  const CellFileEntry entry{path, RelativePath(path)};
  if (IsChartFile(path)) {
    chartFiles[UpperStem(path)].push_back(entry);
  } else {
    // Nothing ties an auxiliary file to one cell, so it is listed under each cell name of its
    // folder: with A.000, B.000 and NOTE.TXT, the text file belongs to both A and B. A folder
    // without chart files records none.
    for (const std::string& name : m_names) otherFiles[name].push_back(entry);
  }
}

// Gives the order the conversion stages depend on: C.BNX, C.000, C.001, C.002. Files with equal
// extensions compare as equal, and the stable sort then keeps them in scan order.
bool CompareChartFiles(const CellFileEntry& a, const CellFileEntry& b) {
  const bool ca = IsContainer(a), cb = IsContainer(b);
  if (ca != cb) return ca;
  return UpperExtension(a.sourcePath) < UpperExtension(b.sourcePath);
}

void ReportConversionProblem(const std::string& text, const std::string& fileName) {
  CNotifier::Instance().Post(CNotification(NotificationError, text, fileName));
}

// --- conversion ---------------------------------------------------------------------------------

CConvertCell::CConvertCell(S57::ICellStore& store, const std::string& target) : m_store(store) {
  NotifyInfo("CONVERT_CELLS", target);
  std::error_code ec;
  // Reduces the target to a folder. "/charts/out/" becomes "/charts/out" when it exists; a path
  // that is not an existing directory loses its last part, so "/charts/x.bnx" gives "/charts", and
  // a bare name gives the current directory.
  std::string folder = target;
  if (fs::is_directory(folder, ec)) {
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  } else {
    const auto slash = folder.find_last_of("/\\");
    folder = slash == std::string::npos ? fs::current_path(ec).string() : folder.substr(0, slash);
  }
  m_target = folder;
}

void CConvertCell::Message(const std::string& path, const std::string& text, int32_t kind) {
  const fs::path p(path);
  report.push_back({p.parent_path().string(), p.filename().string(), text, kind});
}

CCell* CConvertCell::FindCatalogueEntry(const std::string& name) { return FindEntry(m_store, name); }

// Consumes the containers at the head of the sorted list and returns the index of the first file
// that is not one. The best edition and update start from the catalogued entry and rise with each
// container taken. From 3/5, a file at 3/6 is taken, a second 3/6 is rejected and 4/0 is taken.
// Without an entry the start is 0/0, so a container must be above that.
std::size_t CConvertCell::TakeContainers(const std::string& name, const std::vector<CellFileEntry>& files) {
  CCell* catalogued = FindCatalogueEntry(name);
  int32_t bestEdition = catalogued ? OptionalInt(*catalogued, S57::HeaderEDTN) : 0;
  int32_t bestUpdate = catalogued ? OptionalInt(*catalogued, S57::HeaderUPDN) : 0;
  std::size_t i = 0;
  for (; i < files.size() && IsContainer(files[i]); ++i) {
    const CellFileEntry& file = files[i];
    const std::string target = (fs::path(m_target) / file.relativePath).string();
    if (catalogued && (catalogued->sourcePath == target || SameFile(catalogued->sourcePath, file.sourcePath))) {
      Message(file.sourcePath, "Source and target file are the same", ConversionMessage::Rejected);
      continue;
    }
    CCell header;
    try {
      CBnxReader reader(header);
      reader.ReadHeader(file.sourcePath);
    } catch (const std::exception&) {
      continue;  // not a container we can read: passed over
    }
    const int32_t edition = OptionalInt(header, S57::HeaderEDTN);
    const int32_t update = OptionalInt(header, S57::HeaderUPDN);
    if (!(edition > bestEdition || (edition == bestEdition && update > bestUpdate))) {
      Message(file.sourcePath, "Lower or equal edition or update", ConversionMessage::Rejected);
      continue;
    }
    // The new container stands before the old one goes.
    if (!SameFile(file.sourcePath, target)) {
      std::string reason;
      if (!ReplaceByCopy(file.sourcePath, target, reason)) {
        Message(target, "Cannot write bnx file", ConversionMessage::Error);
        continue;
      }
    }
    if (catalogued) {
      // The path is copied out before Remove takes the entry away. The old file is deleted only if
      // it is not the target under another spelling, otherwise the container just put in place
      // would be lost.
      const std::string old = catalogued->sourcePath;
      m_store.Remove(*catalogued);
      std::error_code ec;
      if (old != target && !SameFile(old, target)) fs::remove(old, ec);
    }
    catalogued = m_store.Prepare(target);
    bestEdition = edition;
    bestUpdate = update;
    Message(file.sourcePath, target, ConversionMessage::Accepted);
  }
  return i;
}

// Turns a writer's exception into a report message and a false result. sourcePath changes only
// after a successful write, so after a failure the cell still names the file it came from.
bool CConvertCell::WriteContainer(CCell& cell, const std::string& path) {
  try {
    std::error_code ec;
    const fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    CBnxWriter writer(cell);
    writer.Write(path);
  } catch (const std::exception& e) {
    const std::string reason = e.what();
    Message(path, reason.empty() ? "Cannot write bnx file" : "Cannot write bnx file: " + reason,
            ConversionMessage::Error);
    return false;
  }
  cell.sourcePath = path;
  return true;
}

// Applies files[first] onwards to the cell in list order. Files that cannot be read or do not fit
// the sequence are reported and skipped. Callers act on the result: 1 means the list was run
// through, 0 that an exception stopped it, 2 that an update closed the edition; for 0 and 2,
// stopped is the index of that file.
CConvertCell::sUpdates CConvertCell::ApplyUpdates(CCell& cell, const std::vector<CellFileEntry>& files,
                                                  std::size_t first) {
  sUpdates outcome;
  if (first >= files.size()) return outcome;
  S57::CApplyUpdateVisitor visitor(cell);
  // The last applied update's message and notes: the finishing notes join them.
  std::size_t lastMessage = report.size();
  std::vector<S57::UpdateNote> lastNotes;
  // Clearing the notes first leaves just those that Finish adds. The message text is rebuilt from
  // the joined list instead of appended to, so errors still stand before warnings.
  const auto finish = [&] {
    visitor.notes.clear();
    visitor.Finish();
    if (lastMessage < report.size() && !visitor.notes.empty()) {
      lastNotes.insert(lastNotes.end(), visitor.notes.begin(), visitor.notes.end());
      report[lastMessage].text = NotesText(lastNotes);
    }
  };
  for (std::size_t i = first; i < files.size(); ++i) {
    const std::string& path = files[i].sourcePath;
    try {
      // Edition and update are read afresh for each file because an applied update raises the
      // cell's UPDN below.
      const int32_t edition = RequiredInt(cell, S57::HeaderEDTN, "edition");
      const int32_t update = OptionalInt(cell, S57::HeaderUPDN);
      const auto comf = static_cast<uint32_t>(RequiredInt(cell, S57::HeaderCOMF, "COMF"));
      S57::CUpdate items;
      // A file that cannot be read has not touched the cell, so it is skipped and the loop goes
      // on. An exception after this point reaches the outer handler, since the cell may by then be
      // partly changed.
      try {
        CS57UpdateReader reader(items);
        reader.SetCoordinateFactor(comf);
        reader.Read(path);
      } catch (const std::exception&) {
        std::error_code ec;
        Message(path, fs::exists(path, ec) ? "Failed to read file" : "File does not exist", ConversionMessage::Rejected);
        continue;
      }
      // The fallback is -1 and not 0, because edition 0 means a closed edition: a missing header
      // value must not cancel a cell.
      const int32_t updateEdition = HeaderInt(items.header, S57::HeaderEDTN, -1);
      const int32_t updateNumber = HeaderInt(items.header, S57::HeaderUPDN, -1);
      // Tested before the sequence check, which edition 0 would fail for a cell of edition 1 or
      // above.
      if (updateEdition == 0) {
        Message(path, "Closed Edition", ConversionMessage::Accepted);
        finish();
        outcome.result = 2;
        outcome.stopped = i;
        return outcome;
      }
      // Updates must follow without a gap. A cell at edition 2, update 3 takes 2/4 and then
      // expects 2/5; a 2/6 arriving next is rejected and leaves the cell at 4.
      if (updateEdition != edition || updateNumber != update + 1) {
        Message(path,
                "Inappropriate update from Base (E: " + std::to_string(edition) + ", U: " + std::to_string(update) +
                    ") to Update (E: " + std::to_string(updateEdition) + ", U: " + std::to_string(updateNumber) + ")",
                ConversionMessage::Rejected);
        continue;
      }
      visitor.notes.clear();
      static_cast<const S57::CUpdate&>(items).Accept(visitor);
      // The number is raised only after Accept has returned, so an update that throws is not
      // counted as applied.
      cell.Header()[S57::HeaderUPDN] = AttributeValue(static_cast<int32_t>(update + 1));
      lastNotes = visitor.notes;
      lastMessage = report.size();
      Message(path, NotesText(lastNotes), ConversionMessage::Accepted);
    } catch (const std::exception&) {
      Message(path, "Update Read failed", ConversionMessage::Error);
      outcome.result = 0;
      outcome.stopped = i;
      return outcome;
    }
  }
  finish();
  return outcome;
}

// Runs the whole group again without one file, which rebuilds the cell from its source instead of
// trying to undo a partly applied update. The index refers to the sorted list, which the caller
// must pass. Each retry has one file fewer, so the recursion ends. Messages of the earlier pass
// stay in the report.
void CConvertCell::Retry(const std::string& name, std::vector<CellFileEntry> files, std::size_t without) {
  files.erase(files.begin() + static_cast<std::ptrdiff_t>(without));
  ++m_depth;
  ConvertCellGroup(name, files);
  --m_depth;
}

void CConvertCell::ConvertCellGroup(const std::string& name, const std::vector<CellFileEntry>& input) {
  if (input.empty()) return;
  // The group is sorted in a copy that must outlive the stages, since base points into it. From
  // here on, next is the index of the first file not yet dealt with.
  std::vector<CellFileEntry> files = input;
  std::stable_sort(files.begin(), files.end(), CompareChartFiles);

  std::size_t next = TakeContainers(name, files);
  if (next >= files.size()) return;

  // The base cell.
  CCell* catalogued = FindCatalogueEntry(name);
  // The entry is looked up again after the container stage, which may have replaced it, so base
  // cells are measured against the newest container.
  const int32_t catalogueEdition = catalogued ? OptionalInt(*catalogued, S57::HeaderEDTN) : 0;
  const int32_t catalogueUpdate = catalogued ? OptionalInt(*catalogued, S57::HeaderUPDN) : 0;
  int32_t bestEdition = 0;
  const CellFileEntry* base = nullptr;
  for (; next < files.size() && IsBaseCell(files[next]); ++next) {
    const CellFileEntry& file = files[next];
    CCell header;
    try {
      CS57HeaderReader reader(header);
      reader.Read(file.sourcePath);
    } catch (const std::exception&) {
      Message(file.sourcePath, "S57 Header read failed", ConversionMessage::Rejected);
      continue;
    }
    const int32_t edition = OptionalInt(header, S57::HeaderEDTN);
    // With edition 3 catalogued, a base cell of edition 3 is rejected, 4 is accepted and a later 5
    // takes over from it. Among base cells of the same edition the last one wins. Without a
    // catalogued entry the limit is 0, so the edition must be at least 1.
    if (edition < catalogueEdition || edition < bestEdition) {
      Message(file.sourcePath, "Lower edition", ConversionMessage::Rejected);
    } else if (edition == catalogueEdition) {
      Message(file.sourcePath, "Equal edition, lower or equal update", ConversionMessage::Rejected);
    } else {
      base = &file;
      bestEdition = edition;
      Message(file.sourcePath, "", ConversionMessage::Accepted);
    }
  }
  const std::size_t updatesFrom = next;

  if (base) {
    // Both catalogued and this reference are used after entries are added and removed below, so
    // the store must keep the addresses of its other cells stable.
    CCell& cell = m_store.AppendEmptyCell();
    try {
      CS57Reader reader(cell);
      reader.Read(base->sourcePath);
    } catch (const std::exception& e) {
      std::string text;
      if (dynamic_cast<const File::OpenReadError*>(&e)) text = "Failed to open S57 file for reading";
      else if (dynamic_cast<const File::FormatError*>(&e)) text = std::string("Error in S57 file (") + e.what() + ")";
      else text = "Failed to read S57 file";
      // The failed cell is still the last one appended, so RemoveLast drops exactly that. A
      // catalogued entry stays as it was.
      m_store.RemoveLast();
      Message(base->sourcePath, text, ConversionMessage::Error);
      ReportConversionProblem(text, fs::path(base->sourcePath).filename().string());
      return;
    }
    cell.sourcePath = base->sourcePath;
    const sUpdates updates = ApplyUpdates(cell, files, updatesFrom);
    if (updates.result == 0) {
      // The cell may hold half of an update, so it is dropped before the retry reads the base cell
      // again.
      m_store.Remove(cell);
      Retry(name, files, updates.stopped);
      return;
    }
    if (updates.result == 2) {
      Message(files[updates.stopped].sourcePath, "Closed edition", ConversionMessage::Rejected);
      m_store.Remove(cell);
      // Files after the closing update have nothing left to apply to and are rejected at the end
      // of the group.
      next = updates.stopped + 1;
    } else {
      next = files.size();
      // The extent must be computed first, because the fallback ring below is made from it.
      cell.ComputeExtent();
      S57::BuildCellCoverage(cell, kCoverageAttribute, 1, cell.coverage);
      // A cell without coverage rings gets its bounding rectangle instead, given as four corners
      // from north-west clockwise, with the first point not repeated.
      if (cell.coverage.rings.empty()) {
        Cad::Ring ring;
        ring.points = {{cell.west, cell.north}, {cell.east, cell.north}, {cell.east, cell.south}, {cell.west, cell.south}};
        cell.coverage.rings.push_back(ring);
      }
      cell.coveragePrepared = true;
      const int32_t edition = OptionalInt(cell, S57::HeaderEDTN);
      const int32_t update = OptionalInt(cell, S57::HeaderUPDN);
      const bool newer = edition > catalogueEdition || (edition == catalogueEdition && update > catalogueUpdate);
      bool written = false;
      if (newer && write) {
        std::string path;
        if (catalogued) {
          // A catalogued cell is written over its own container, wherever that lies. A new one
          // keeps its place in the source tree: "sub/AB123456.000" becomes "sub/AB123456.bnx"
          // under the target folder.
          path = catalogued->sourcePath;
        } else {
          fs::path target = fs::path(m_target) / base->relativePath;
          target.replace_extension(".bnx");
          path = target.string();
        }
        written = WriteContainer(cell, path);
        if (written && !catalogued && !sync) {
          m_store.RepairGeometry(cell);
          cell.CrossReferenceEdges();
        }
      }
      if (written) {
        // The new entry replaces the catalogued one (both name the same container).
        if (catalogued) m_store.Remove(*catalogued);
        catalogued = &cell;
        if (sync) m_store.Unload(cell);
      } else {
        // Nothing written (not newer, a check run, a failed write): no entry for the cell.
        m_store.Remove(cell);
      }
    }
  } else if (catalogued && updatesFrom < files.size()) {
    // Updates to a catalogued container.
    const std::string container = catalogued->sourcePath;
    // A container that fails to load is handled like a failure at the first update: the entry is
    // registered anew and the group is run again without that file.
    const sUpdates updates = m_store.Load(*catalogued) ? ApplyUpdates(*catalogued, files, updatesFrom)
                                                       : sUpdates{0, updatesFrom};
    // Discards the cell in memory and registers its container again. The path has to be the copy
    // taken above, because the entry's own string goes with the entry.
    const auto reregister = [&] {
      m_store.Remove(*catalogued);
      catalogued = m_store.Prepare(container);
    };
    if (updates.result == 1) {
      next = files.size();
      // Comparing the update number is enough, since an applied update never changes the edition
      // here. From 3/5, applying 3/6 and 3/7 gives 7 > 5 and a write; if no update fitted, 5 > 5
      // fails and the file is left alone.
      if (write && OptionalInt(*catalogued, S57::HeaderUPDN) > catalogueUpdate) {
        if (WriteContainer(*catalogued, container)) {
          if (sync) m_store.Unload(*catalogued);
          else {
            m_store.RepairGeometry(*catalogued);
            catalogued->CrossReferenceEdges();
          }
        } else {
          reregister();  // the container on disk is as it was
        }
      } else {
        reregister();  // the cell in memory holds updates its container does not
      }
    } else if (updates.result == 0) {
      reregister();
      Retry(name, files, updates.stopped);
      return;
    } else {
      Message(files[updates.stopped].sourcePath, "Closed edition", ConversionMessage::Rejected);
      // The cell is cancelled: its container and its entry go.
      m_store.Remove(*catalogued);
      std::error_code ec;
      // The container is deleted from disk only in a run that writes.
      if (write) fs::remove(container, ec);
      catalogued = nullptr;
      next = updates.stopped + 1;
    }
  }

  // End of the group.
  if (write && sync)
    if (CCell* entry = FindCatalogueEntry(name)) m_store.Unload(*entry);
  // Reached by updates with neither a base cell nor a catalogued container, and by files that sort
  // after a closing update.
  for (std::size_t i = next; i < files.size(); ++i)
    Message(files[i].sourcePath, "No base cell for update", ConversionMessage::Rejected);
}

// --- auxiliary files and the driver -------------------------------------------------------------

void CopyAuxiliaryFiles(S57::ICellStore& store, const std::string& name, const std::vector<CellFileEntry>& files,
                        std::vector<ConversionMessage>& report) {
  // Copies the files flat into the folder of the cell's container, replacing files of the same
  // name. A cell with no entry in the store has no such folder, so nothing is copied for it.
  if (files.empty()) return;
  CCell* catalogued = FindEntry(store, name);
  if (!catalogued) return;
  const fs::path folder = fs::path(catalogued->sourcePath).parent_path();
  for (const CellFileEntry& file : files) {
    const std::string target = (folder / fs::path(file.sourcePath).filename()).string();
    std::error_code ec;
    // A file that already lies beside the container is its own target and is passed over.
    if (fs::exists(target, ec) && SameFile(target, file.sourcePath)) continue;
    std::string reason;
    if (!ReplaceByCopy(file.sourcePath, target, reason)) {
      const fs::path p(file.sourcePath);
      report.push_back({p.parent_path().string(), p.filename().string(), "Cannot copy file", ConversionMessage::Error});
    }
  }
}

std::vector<ConversionMessage> ImportCells(S57::ICellStore& store, const std::string& path, const std::string& target,
                                           bool check, bool sync) {
  CConvertCell converter(store, target);
  converter.write = !check;
  // Unloading cells as they are finished applies only to runs that write, so check overrides sync.
  converter.sync = !check && sync;
  CDirectoryScanner scanner;
  scanner.Scan(path);
  for (const auto& [name, files] : scanner.chartFiles) {
    try {
      converter.ConvertCellGroup(name, files);
    } catch (const std::exception& e) {
      // A cell whose header cannot be used: reported, and the run goes on.
      const fs::path p(files.front().sourcePath);
      // The list has a first element because the scanner creates a group only by adding a file to
      // it.
      converter.report.push_back({p.parent_path().string(), p.filename().string(), e.what(), ConversionMessage::Error});
    }
  }
  // A check run leaves the chart folder as it was: no auxiliary files either.
  if (!check)
    for (const auto& [name, files] : scanner.otherFiles) CopyAuxiliaryFiles(store, name, files, converter.report);
  return converter.report;
}

// ImportCells compares new files with entries in the store, not with the disk, so existing
// containers must be registered before an import for their editions to count. The result counts
// the entries Prepare returned; an error during the walk ends it and keeps the count so far.
std::size_t RegisterContainers(S57::ICellStore& store, const std::string& folder) {
  std::size_t count = 0;
  std::error_code ec;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  if (ec) return 0;
  for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::error_code kindError;
    // symlink_status describes the link itself, so a linked container is not a regular file here
    // and is passed over, as in the scanner.
    const fs::file_status s = it->symlink_status(kindError);
    if (kindError || !fs::is_regular_file(s)) continue;
    if (UpperExtension(it->path().string()) != ".BNX") continue;
    if (store.Prepare(it->path().string())) ++count;
  }
  return count;
}

}  // namespace Vyk
