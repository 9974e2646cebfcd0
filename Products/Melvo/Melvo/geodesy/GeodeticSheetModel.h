#pragma once
// The geodetic settings sheet without its windows: the surveyor chooses the survey database
// whose header holds the project's datums and projection, looks at what it says (survey datum,
// second datum, datum shift, projection; read-only) and edits the reference level.
//
// The sheet is run through CGeodeticSettingsArgs::Edit: it copies the arguments into the sheet
// data, the model loads the database and decides the pages, a runner shows them (the windows in
// geodesy/windows, or a test's script), and only OK copies the edited path and level back into
// the data and from there into the arguments. Cancel returns the arguments as they came in, also
// after "..." chose and loaded another database.
//
// Messages (a database that cannot be opened or read, a configuration without a survey datum or
// without the WGS 84 datum) go to Vyk::Ui as warnings.

#include <string>
#include <utility>
#include <vector>

#include "ChartDatumTransform.h"
#include "DatumTrafo.h"
#include "HdrList.h"

// One Edit call's data: the configuration, the header it was built from, and the path and level
// that OK leaves there.
struct sGeodeticSheetData {
  CDatumTrafo trafo;
  Vyk::CHdrList header;
  std::string databasePath;
  double referenceLevel = 0.0;
};

// The database page's "...": asks for an existing database file, starting at the current path.
// True with the chosen path; false when the user cancelled.
class IGeodeticFileRequest {
 public:
  virtual ~IGeodeticFileRequest() = default;
  virtual bool ChooseDatabase(const std::string& currentPath, std::string& chosenPath) = 0;
};

class CGeodeticSheetModel;

// Shows the sheet modally over a model whose pages are set; true when it closed with OK (the
// runner has called Accept then).
class IGeodeticSheetRunner {
 public:
  virtual ~IGeodeticSheetRunner() = default;
  virtual bool RunSheet(CGeodeticSheetModel& model) = 0;
};

// The process-wide runner that CGeodeticSettingsArgs::Edit() uses (not owned; the application
// sets it when its main window exists, null removes it). Without one, Edit changes nothing.
void SetGeodeticSheetRunner(IGeodeticSheetRunner* runner);
IGeodeticSheetRunner* GetGeodeticSheetRunner();

class CGeodeticSheetModel {
 public:
  // The pages, by their dialog numbers, in the order the sheet shows them.
  enum Page : int {
    kDatabasePage = 303,
    kDatumShiftPage = 304,
    kReferenceLevelPage = 305,
    kProjectionPage = 306,
    kSecondDatumPage = 307,
    kSurveyDatumPage = 308,
  };

  // The texts of the sheet and its pages.
  static constexpr const char* kCaption = "Geodetic Settings";  // 350
  static constexpr const char* kPropertyHeader = "Property";    // 354
  static constexpr const char* kValueHeader = "Value";          // 355
  static constexpr const char* kDatabaseNotFound = "Database not found";
  static constexpr const char* kNoDatumTrafo = "IDS_MSG_ERR_DATUMTRAFO";
  static constexpr const char* kNoWgs84Datum = "IDS_MSG_ERR_WGS84DATUM";
  static constexpr const char* kDatabaseExplanation =
      "Select the survey database that holds the geodetic settings of the project: its datums, the "
      "datum shift between them and the projection.";
  static constexpr const char* kWgs84Note = "Note: The selected database must contain the WGS84 datum.";
  // The colours of the parameter grids (0xRRGGBB): the header row and the rows.
  static constexpr unsigned kHeaderColour = 0xC0C0C0;  // RGB(192, 192, 192)
  static constexpr unsigned kRowColour = 0xFFFFD0;     // RGB(255, 255, 208)

  // A parameter row: label and value.
  using sRow = std::pair<std::string, std::string>;

  // The model works on the data for its lifetime; the sheet's path and level start empty and 0
  // (RunSheet sets them from the data).
  explicit CGeodeticSheetModel(sGeodeticSheetData& data);

  // Makes the sheet as Edit runs it: the data's path through SetDatabasePath, the data's level,
  // then the runner. On OK the sheet's path and level are in the data.
  bool RunSheet(IGeodeticSheetRunner& runner);

  // Takes the path as the sheet's, loads it and rebuilds the pages. True when the database gave
  // a configuration with a survey datum and the WGS 84 datum.
  bool SetDatabasePath(const std::string& path);
  // Builds the configuration from the sheet's path (see the source for the messages). False for
  // an empty path, a file that cannot be opened (the path is then emptied) or read, and a
  // configuration without a survey datum or the WGS 84 datum.
  bool LoadDatabase();
  // The pages for the configuration: the database page; with a survey datum its page, the second
  // datum and datum shift pages when two datums are in use, the projection and reference level
  // pages.
  const std::vector<int>& RebuildPages();
  const std::vector<int>& Pages() const { return m_pages; }
  bool HasPage(int page) const;

  // "...": asks for a database starting at the sheet's path; a choice goes through
  // SetDatabasePath. True when a file was chosen.
  bool Browse(IGeodeticFileRequest& request);

  // OK: the database page's edit text becomes the sheet's path, and the path and the level go
  // into the data. Cancel leaves the data as it is.
  void Accept(const std::string& databaseText, double referenceLevel);

  const std::string& DatabasePath() const { return m_path; }
  double ReferenceLevel() const { return m_referenceLevel; }
  void SetReferenceLevel(double level) { m_referenceLevel = level; }
  const CDatumTrafo& Trafo() const { return m_data.trafo; }
  const sGeodeticSheetData& Data() const { return m_data; }

  // The rows of a parameter page (survey datum, second datum, datum shift, projection), 1 to
  // the group's count; none for another page.
  std::vector<sRow> PageRows(int page) const;
  // The page's tab text ("Database", "Survey Datum", ...).
  static std::string PageTitle(int page);

 private:
  void Warn(const std::string& text) const;

  sGeodeticSheetData& m_data;
  std::string m_path;
  double m_referenceLevel = 0.0;
  std::vector<int> m_pages;
};
