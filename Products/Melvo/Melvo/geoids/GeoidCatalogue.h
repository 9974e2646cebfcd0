#pragma once
// The whole geoid catalogue: all entries in document order (CGeoidList) or by number
// (CGeoidMap), the selection lists that dialogs show, and the checks the geodetic
// configuration runs on its configured models (with the problem report the user sees).

#include <map>
#include <string>
#include <vector>

#include "GeoidInfo.h"

namespace Vyk::Geoid {

// Which entries a list offers.
enum : int { ListGeoids = 0, ListLevels = 1, ListBoth = 2 };

// The texts of the problem report (string table ids 42900-42908).
const char* CatalogueString(int id);

class CGeoidList {
 public:
  // Reads every "GeoidModel" and then every "LevelModel" element. With usableOnly, disabled
  // and invalid entries are skipped, and entries that are not fixed are dropped when their
  // files are missing.
  CGeoidList(int kind = ListBoth, int skip = 0, int selected = -1, bool usableOnly = false);
  virtual ~CGeoidList() = default;

  // The walk over the model numbers of the kind: geoid entries (the first skipped when skip
  // is above 0, the second too above 1), then level entries (the first skipped above 1000).
  // -1 at the end.
  int First();
  int Next();
  // Finds the entry (numbers below 999 among the geoid entries, below 1999 among the level
  // entries) and tests it.
  bool IsUsable(int number);

  const std::vector<CGeoidInfo>& Geoids() const { return m_geoids; }
  const std::vector<CGeoidInfo>& Levels() const { return m_levels; }
  int Kind() const { return m_kind; }

 protected:
  int m_kind;
  int m_skip;
  int m_selected;
  std::vector<CGeoidInfo> m_geoids;
  std::vector<CGeoidInfo> m_levels;
  std::vector<int> m_walk;
  std::size_t m_walkAt = 0;
};

class CGeoidMap {
 public:
  // As CGeoidList; with a selected number of 0 or more only the fixed geoid entries and the
  // selected one are kept.
  CGeoidMap(int kind = ListBoth, int skip = 0, int selected = -1, bool usableOnly = false);
  virtual ~CGeoidMap() = default;

  int First();
  int Next();
  bool IsUsable(int number);

  const std::map<int, CGeoidInfo>& Geoids() const { return m_geoids; }
  const std::map<int, CGeoidInfo>& Levels() const { return m_levels; }

 private:
  int m_kind;
  int m_skip;
  std::map<int, CGeoidInfo> m_geoids;
  std::map<int, CGeoidInfo> m_levels;
  std::vector<int> m_walk;
  std::size_t m_walkAt = 0;
};

// The list control a selection filler fills: item text and item data. Dialogs bind it to their
// combo boxes.
class IGeoidItemList {
 public:
  virtual ~IGeoidItemList() = default;
  virtual void AddItem(const std::string& text, int data) = 0;
  virtual int GetCount() const = 0;
};

// Fill the control with the geoid models, the level models or both of the list, in document
// order: text DatumName (longText) or ShortName, data the model number. When nothing was added
// one item with data -1 says so. True when the control holds at least one item.
bool FillGeoidModelList(IGeoidItemList& control, const CGeoidList& list, bool longText);
bool FillLevelModelList(IGeoidItemList& control, const CGeoidList& list, bool longText);
bool FillHeightModelList(IGeoidItemList& control, const CGeoidList& list, bool longText);
// The model files in the Geoid folder matching "*.<ext>" for each extension, sorted by name
// (text the file name, data the index); "No height model files available" (longText) or
// "No Files Found" with data -1 when there is none.
bool FillModelFileList(IGeoidItemList& control, const std::vector<std::string>& extensions, bool longText);
// The single "none" entries: no geoid model (0) and no level model (1000).
bool AddNoGeoidModelItem(IGeoidItemList& control, bool longText);
bool AddNoLevelModelItem(IGeoidItemList& control, bool longText);

// Whether a model is configured (geoid above 1 or level above 1000); with report, the problems
// of the configured models are shown (ReportGeoidModelProblems).
bool VerifyGeoidModels(int geoidNumber, int levelNumber, const std::string& geoidFile, const std::string& levelFile,
                       bool report);
bool VerifyGeoidModels(int modelValue, bool report);
// The one-model checks: the entry's IsUsable, false when the number is not in the catalogue.
bool CheckGeoidModel(int number, const std::string& fileName, bool report);
bool CheckLevelModel(int number, const std::string& fileName, bool report);
// Looks both models up and tells the user (message box through the UI callback, caption
// "GEOIDMODELS.xml") what is missing when report is set. True when both models are fine.
bool ReportGeoidModelProblems(int geoidNumber, int levelNumber, const std::string& geoidFile,
                              const std::string& levelFile, bool report);

}  // namespace Vyk::Geoid
