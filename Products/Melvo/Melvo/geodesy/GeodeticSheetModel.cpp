/*
 * Loads a survey database's header, builds the datum configuration from it and decides which pages
 * the settings sheet can show. Edit puts the caller's values into a local data block, and the
 * model works on that block by reference while the runner shows the sheet. Each new path goes
 * through SetDatabasePath, which loads before it rebuilds the pages, since the pages depend on the
 * configuration just built. The sheet's own path and level stay apart from the data until Accept
 * copies them over.
 */
#include "GeodeticSheetModel.h"

#include <algorithm>
#include <exception>

#include "FileException.h"
#include "UserInterface.h"
#include "VYKFile.h"

namespace {
// Returns a reference to the one static pointer, so the setter can assign through the same
// function that the getter reads.
IGeodeticSheetRunner*& Runner() {
  static IGeodeticSheetRunner* runner = nullptr;
  return runner;
}
}  // namespace

void SetGeodeticSheetRunner(IGeodeticSheetRunner* runner) { Runner() = runner; }
IGeodeticSheetRunner* GetGeodeticSheetRunner() { return Runner(); }

// --- the arguments ----------------------------------------------------------------------------------

int CGeodeticSettingsArgs::Edit() {
  if (IGeodeticSheetRunner* runner = GetGeodeticSheetRunner()) return Edit(*runner);
  return 0;
}

// The data lives just for this call, so a runner must not keep the model or anything obtained from
// it after returning.
int CGeodeticSettingsArgs::Edit(IGeodeticSheetRunner& runner) {
  sGeodeticSheetData data;
  data.databasePath = databasePath;
  data.referenceLevel = referenceLevel;
  CGeodeticSheetModel model(data);
  model.RunSheet(runner);
  // Only OK changed the data. The sheet gives no list of strings.
  databasePath = data.databasePath;
  referenceLevel = data.referenceLevel;
  geodeticList.clear();
  return 0;
}

// --- the model --------------------------------------------------------------------------------------

CGeodeticSheetModel::CGeodeticSheetModel(sGeodeticSheetData& data) : m_data(data) { m_pages = {kDatabasePage}; }

bool CGeodeticSheetModel::RunSheet(IGeodeticSheetRunner& runner) {
  // The result is not needed: after a failed load the sheet still opens with its database page,
  // where the user can choose another file.
  SetDatabasePath(m_data.databasePath);
  m_referenceLevel = m_data.referenceLevel;
  return runner.RunSheet(*this);
}

bool CGeodeticSheetModel::SetDatabasePath(const std::string& path) {
  m_path = path;
  const bool loaded = LoadDatabase();
  RebuildPages();
  return loaded;
}

void CGeodeticSheetModel::Warn(const std::string& text) const {
  Vyk::Ui::Message(text, "Melvo", Vyk::Ui::MessageKind::Warning);
}

bool CGeodeticSheetModel::LoadDatabase() {
  // The configuration of the previous database goes first, whatever this one gives.
  Vyk::CHdrList& header = m_data.header;
  // Rebuilding from the emptied header clears the old configuration, so the early returns below
  // leave nothing of the previous database on show.
  header.RemoveAll();
  m_data.trafo.Rebuild(header, nullptr, 0, 1, 0);
  if (m_path.empty()) return false;

  Vyk::CVYKFile file;
  if (!file.Open(m_path)) {
    Warn(m_path + ": " + Vyk::File::OpenReadError(m_path).what());
    Warn(kDatabaseNotFound);
    // Emptied after the message that names it. The path in m_data stays as it was until Accept.
    m_path.clear();
    return false;
  }
  // A header that cannot be read is reported naming the file; the sheet then has no
  // configuration to show.
  std::string error;
  try {
    if (!header.Load(file, false)) error = header.LoadError().empty() ? m_path + ": no header" : header.LoadError();
  } catch (const Vyk::File::Exception& e) {
    error = (e.fileName().empty() ? m_path : e.fileName()) + ": " + e.what();
  } catch (const std::exception& e) {
    error = m_path + ": " + e.what();
  }
  // The handlers above just note the text, so the file is closed before any warning appears.
  file.Close();
  if (!error.empty()) {
    // Drops whatever was read before the failure, so no half-filled header stays in the data.
    header.RemoveAll();
    Warn(error);
    return false;
  }
  header.UpdateEpochs(false);
  // Units are applied before the rebuild, because the configuration is built from the header as it
  // stands at that moment.
  try {
    header.ApplyUnits();
  } catch (const std::exception& e) {
    // The units library refuses a unit another program of the family fixed; the configuration
    // is still built in the header's own unit.
    Warn(m_path + ": " + e.what());
  }

  m_data.trafo.Rebuild(header, nullptr, 0, 1, 0);
  // Both checks run, so one database can give two warnings. A false result from here on does not
  // unload anything: the configuration stays, and its pages are shown if it was built.
  bool complete = true;
  if (!m_data.trafo.IsBuilt()) {
    Warn(std::string(kNoDatumTrafo) + "\n" + m_path);
    complete = false;
  }
  int32_t wgs84 = 0;
  if (!header.FindWgs84Datum(wgs84)) {
    Warn(std::string(kNoWgs84Datum) + "\n" + m_path);
    complete = false;
  }
  return complete;
}

const std::vector<int>& CGeodeticSheetModel::RebuildPages() {
  m_pages = {kDatabasePage};
  const CDatumTrafo& trafo = m_data.trafo;
  if (!trafo.IsBuilt()) return m_pages;
  m_pages.push_back(kSurveyDatumPage);
  // Equal indexes mean that one datum fills both roles, so there is no second datum and no shift
  // to show. The pages are then 303, 308, 306, 305; with two datums they are 303, 308, 307, 304,
  // 306, 305.
  if (trafo.PrimaryIndex() != trafo.SecondaryIndex()) {
    m_pages.push_back(kSecondDatumPage);
    m_pages.push_back(kDatumShiftPage);
  }
  m_pages.push_back(kProjectionPage);
  m_pages.push_back(kReferenceLevelPage);
  return m_pages;
}

bool CGeodeticSheetModel::HasPage(int page) const {
  return std::find(m_pages.begin(), m_pages.end(), page) != m_pages.end();
}

bool CGeodeticSheetModel::Browse(IGeodeticFileRequest& request) {
  std::string chosen;
  // An empty choice counts as a cancel, and the loaded database stays. After a real choice the
  // result is true even if loading fails; the user learns of that from the warnings.
  if (!request.ChooseDatabase(m_path, chosen) || chosen.empty()) return false;
  SetDatabasePath(chosen);
  return true;
}

// Stores the text without loading it, so the configuration and pages still belong to the database
// loaded last.
void CGeodeticSheetModel::Accept(const std::string& databaseText, double referenceLevel) {
  m_path = databaseText;
  m_referenceLevel = referenceLevel;
  m_data.databasePath = m_path;
  m_data.referenceLevel = m_referenceLevel;
}

std::vector<CGeodeticSheetModel::sRow> CGeodeticSheetModel::PageRows(int page) const {
  const CDatumTrafo& trafo = m_data.trafo;
  int count = 0;
  // This switch also filters: pages without parameter rows return here, so the default case of the
  // switch in the loop can stand for the projection page alone.
  switch (page) {
    case kSurveyDatumPage: case kSecondDatumPage: count = trafo.GetDatumRowCount(); break;
    case kDatumShiftPage: count = trafo.GetShiftRowCount(); break;
    case kProjectionPage: count = trafo.GetProjectionRowCount(); break;
    default: return {};
  }
  std::vector<sRow> rows;
  rows.reserve(static_cast<std::size_t>(count));
  // Rows are numbered from 1, so the loop includes count itself; a count of 0 gives an empty list.
  for (int r = 1; r <= count; ++r) {
    sRow row;
    switch (page) {
      case kSurveyDatumPage: trafo.GetDatumRow(0, r, row.first, row.second); break;
      case kSecondDatumPage: trafo.GetDatumRow(1, r, row.first, row.second); break;
      case kDatumShiftPage: trafo.GetShiftRow(1, r, row.first, row.second); break;
      default: trafo.GetProjectionRow(0, r, row.first, row.second); break;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string CGeodeticSheetModel::PageTitle(int page) {
  switch (page) {
    case kDatabasePage: return "Database";
    case kDatumShiftPage: return "Datum Shift";
    case kReferenceLevelPage: return "Reference level";
    case kProjectionPage: return "Projection";
    case kSecondDatumPage: return "Second Datum";
    case kSurveyDatumPage: return "Survey Datum";
    default: return {};
  }
}
