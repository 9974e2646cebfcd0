/*
 * Reads the XML catalogue of geoid and level models and serves it as entry lists, number walks,
 * dialog items and problem reports. CGeoidList and CGeoidMap load their entries once, in the
 * constructor, through WalkCatalogue and ReadEntries; an existing object does not pick up later
 * edits of the catalogue. First builds the walk from those entries and Next steps through it, so
 * First has to come before Next. The checks use neither class: they look each number up afresh as
 * a CGeoidInfo, gather the problem lines in CheckOneModel and show them in one message box.
 */
#include "GeoidCatalogue.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "FormatString.h"
#include "Markup.h"
#include "ReplaceFile.h"
#include "TextConversion.h"
#include "UserInterface.h"

namespace Vyk::Geoid {

namespace {

struct sString {
  int id;
  const char* text;
};

// The placeholders must match the arguments CheckOneModel passes: 42901 and 42902 take the model's
// file name, 42903 and 42904 the catalogue name, 42905 and 42906 the model name and then the
// catalogue name.
constexpr sString kStrings[] = {
    {42900,
     "Please verify that Database Setup is using the correct vertical datums and that the required geoid model "
     "files are found.\n\nFailure to do so may result in incorrect survey positioning."},
    {42901, "%s was not found in the Ulmet program folder."},
    {42902, "%s was not found in the Ulmet program folder."},
    {42903, "Geoid Model could not be found in the %s in the Ulmet program folder."},
    {42904, "Level Model could not be found in the %s in the Ulmet program folder."},
    {42905, "Geoid Model %s could not be found in the %s in the Ulmet program folder."},
    {42906, "Level Model %s could not be found in the %s in the Ulmet program folder."},
    {42907, "Survey Datum will be used for Chart Datum or Mean Water Level Model."},
    {42908, "Geoid Model will be used for Chart Datum or Mean Water Level Model."},
};

// Reads the catalogue and hands each element (kind name, id, status) to visit.
template <class Visit>
void WalkCatalogue(Visit visit) {
  std::string bytes, error;
  // An unreadable or malformed catalogue produces no visits and no error, so callers simply end up
  // with empty lists.
  if (ReadWholeFile(GeoidCataloguePath(), bytes, error) != FileIoResult::Ok) return;
  // Bytes that are not valid UTF-8 are taken as code page 1252 and converted before parsing.
  if (!Vyk::Text::IsValidUtf8(bytes)) bytes = Vyk::Text::Cp1252ToUtf8(bytes, Vyk::Text::Cp1252Unassigned::Control);
  CMarkup markup;
  if (!markup.SetDoc(bytes) || !markup.FindElem("GEOIDMODELS")) return;
  markup.IntoElem();
  // One pass per element name puts geoid models before level models even when the document mixes
  // them. FindElem searches forward from the current position, hence the reset before each pass.
  for (const char* element : {"GeoidModel", "LevelModel"}) {
    markup.ResetPos();
    markup.FindElem("GEOIDMODELS");
    markup.IntoElem();
    while (markup.FindElem(element)) {
      const std::string idText = markup.GetAttribute("id");
      char* end = nullptr;
      // A missing or non-numeric id attribute parses as 0, so such an element is visited as number
      // 0.
      const long number = std::strtol(idText.c_str(), &end, 10);
      visit(element[0] == 'G', static_cast<int>(number), StatusFromKey(markup.GetAttribute("status")));
    }
  }
}

// The entries of the catalogue, looked up by number, in document order.
void ReadEntries(bool usableOnly, std::vector<CGeoidInfo>& geoids, std::vector<CGeoidInfo>& levels) {
  WalkCatalogue([&](bool geoid, int number, int status) {
    // The status tested here is the element's own; it saves the lookup for entries that would be
    // discarded anyway.
    if (usableOnly && status >= StatusDisabled) return;
    CGeoidInfo info(number);
    if (info.id != number) {
      // Disabled geoid models are not found by number: keep what the element says.
      if (usableOnly) return;
      // Clears whatever the failed lookup left behind, so that the entry carries only the
      // element's number and status.
      info.Reset();
      info.id = number;
      info.status = status;
    }
    (geoid ? geoids : levels).push_back(std::move(info));
  });
  // Fixed entries stay even when IsUsable fails; the others need to pass it.
  if (usableOnly) {
    const auto drop = [](CGeoidInfo& info) { return info.status != StatusFixed && !info.IsUsable(); };
    geoids.erase(std::remove_if(geoids.begin(), geoids.end(), drop), geoids.end());
    levels.erase(std::remove_if(levels.begin(), levels.end(), drop), levels.end());
  }
}

// Skipping goes by position, not by number, and the two thresholds add up. With ListBoth, skip
// 1001, geoids 0, 1, 5 and levels 1000, 1003, the geoid part starts at index 2 and the level part
// at index 1, which leaves 5 and 1003.
template <class Range>
std::vector<int> WalkNumbers(int kind, int skip, const Range& geoidNumbers, const Range& levelNumbers) {
  std::vector<int> walk;
  if (kind == ListGeoids || kind == ListBoth) {
    std::size_t first = skip > 1 ? 2 : skip > 0 ? 1 : 0;
    for (std::size_t i = first; i < geoidNumbers.size(); ++i) walk.push_back(geoidNumbers[i]);
  }
  if (kind == ListLevels || kind == ListBoth) {
    std::size_t first = skip > 1000 ? 1 : 0;
    for (std::size_t i = first; i < levelNumbers.size(); ++i) walk.push_back(levelNumbers[i]);
  }
  return walk;
}

// Returns whether this call added an item, which the control's count cannot tell when it already
// held some.
bool FillEntries(IGeoidItemList& control, const std::vector<CGeoidInfo>& entries, bool longText) {
  bool added = false;
  for (const auto& e : entries) {
    control.AddItem(longText ? e.DatumName : e.ShortName, e.id);
    added = true;
  }
  return added;
}

// The placeholder depends on added, but the result depends on the control's total count, including
// items that were there before.
bool FillWithFallback(IGeoidItemList& control, bool added, const char* longFallback, bool longText) {
  if (!added) control.AddItem(longText ? longFallback : "Not Available", -1);
  return control.GetCount() > 0;
}

// The problems of one model, appended to text; false when the model is not fine.
bool CheckOneModel(int number, const std::string& fileName, bool geoid, std::string& text) {
  // A lookup that fails leaves info.id different from the requested number; that is the test for a
  // number the catalogue does not offer.
  CGeoidInfo info(number);
  bool fine = true;
  if (info.id != number) {
    const std::string name = GetFileTitleFromPath(fileName, false);
    if (name.empty())
      text += FormatString(CatalogueString(geoid ? 42903 : 42904), kCatalogueName);
    else
      text += FormatString(CatalogueString(geoid ? 42905 : 42906), name.c_str(), kCatalogueName);
    text += "\n";
    fine = false;
  }
  // Tested independently of the lookup above, so one model can contribute two lines to the text.
  if (!info.IsUsable()) {
    text += FormatString(CatalogueString(geoid ? 42901 : 42902), info.GeoidFile.c_str());
    text += "\n";
    fine = false;
  }
  return fine;
}

// Adds the closing lines to the collected problems: geoidFine chooses between the geoid model and
// the survey datum as the stated fallback, then the advice to verify the setup follows.
void ShowReport(std::string text, bool geoidFine) {
  text += CatalogueString(geoidFine ? 42908 : 42907);
  text += "\n\n";
  text += CatalogueString(42900);
  Vyk::Ui::Message(text, kCatalogueName, Vyk::Ui::MessageKind::Warning, Vyk::Ui::Buttons::Ok);
}

}  // namespace

const char* CatalogueString(int id) {
  for (const auto& s : kStrings)
    if (s.id == id) return s.text;
  // An unknown id gives an empty string, not null, so the result can be appended or formatted
  // directly.
  return "";
}

// Both kinds are loaded whatever kind says; kind and skip take effect only when First builds the
// walk.
CGeoidList::CGeoidList(int kind, int skip, int selected, bool usableOnly)
    : m_kind(kind), m_skip(skip), m_selected(selected) {
  ReadEntries(usableOnly, m_geoids, m_levels);
}

// Rebuilds the walk from the entries and restarts it, so it can be called again at any time to
// start over.
int CGeoidList::First() {
  std::vector<int> geoids, levels;
  for (const auto& e : m_geoids) geoids.push_back(e.id);
  for (const auto& e : m_levels) levels.push_back(e.id);
  m_walk = WalkNumbers(m_kind, m_skip, geoids, levels);
  m_walkAt = 0;
  return Next();
}

int CGeoidList::Next() { return m_walkAt < m_walk.size() ? m_walk[m_walkAt++] : -1; }

bool CGeoidList::IsUsable(int number) {
  if (number < 0 || number >= 1999) return false;
  // The number alone picks the container: 998 is searched among the geoids, 999 and above among
  // the levels.
  auto& entries = number < 999 ? m_geoids : m_levels;
  for (auto& e : entries)
    if (e.id == number) return e.IsUsable();
  return false;
}

// The selection filters geoid entries only; level entries are all kept. When a number occurs
// twice, emplace keeps the first entry.
CGeoidMap::CGeoidMap(int kind, int skip, int selected, bool usableOnly) : m_kind(kind), m_skip(skip) {
  std::vector<CGeoidInfo> geoids, levels;
  ReadEntries(usableOnly, geoids, levels);
  for (auto& e : geoids)
    if (selected < 0 || e.status == StatusFixed || e.id == selected) m_geoids.emplace(e.id, std::move(e));
  for (auto& e : levels) m_levels.emplace(e.id, std::move(e));
}

// The map yields numbers in ascending order, not document order, so skip leaves out the lowest
// numbers here.
int CGeoidMap::First() {
  std::vector<int> geoids, levels;
  for (const auto& [number, e] : m_geoids) geoids.push_back(number);
  for (const auto& [number, e] : m_levels) levels.push_back(number);
  m_walk = WalkNumbers(m_kind, m_skip, geoids, levels);
  m_walkAt = 0;
  return Next();
}

int CGeoidMap::Next() { return m_walkAt < m_walk.size() ? m_walk[m_walkAt++] : -1; }

bool CGeoidMap::IsUsable(int number) {
  if (number < 0 || number >= 1999) return false;
  auto& entries = number < 999 ? m_geoids : m_levels;
  const auto it = entries.find(number);
  return it != entries.end() && it->second.IsUsable();
}

bool FillGeoidModelList(IGeoidItemList& control, const CGeoidList& list, bool longText) {
  return FillWithFallback(control, FillEntries(control, list.Geoids(), longText), "No geoid height model available",
                          longText);
}

bool FillLevelModelList(IGeoidItemList& control, const CGeoidList& list, bool longText) {
  return FillWithFallback(control, FillEntries(control, list.Levels(), longText), "No height level model available",
                          longText);
}

bool FillHeightModelList(IGeoidItemList& control, const CGeoidList& list, bool longText) {
  bool added = FillEntries(control, list.Geoids(), longText);
  // FillEntries stands to the left of || on purpose: the other way round, short-circuiting would
  // leave out the level models once a geoid had been added.
  added = FillEntries(control, list.Levels(), longText) || added;
  return FillWithFallback(control, added, "No height datum model available", longText);
}

bool FillModelFileList(IGeoidItemList& control, const std::vector<std::string>& extensions, bool longText) {
  std::vector<std::string> names;
  std::error_code ec;
  // The error_code overloads keep a missing or unreadable folder from throwing; the loop ends and
  // the placeholder item is added.
  for (std::filesystem::directory_iterator it(GeoidFolder(), ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string name = it->path().filename().string();
    const auto dot = name.find_last_of('.');
    // Names without a dot are passed over even when the wanted extension is "*".
    if (dot == std::string::npos) continue;
    const std::string ext = name.substr(dot + 1);
    for (const auto& wanted : extensions) {
      // The four-iterator form of std::equal also compares lengths, so "gr" does not match "grd";
      // case is ignored.
      if (wanted == "*" || std::equal(ext.begin(), ext.end(), wanted.begin(), wanted.end(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
          })) {
        names.push_back(name);
        // Stops at the first match, so a file that fits several extensions is listed once.
        break;
      }
    }
  }
  // Sorting comes before the items are added because the item data is the index in the sorted
  // list. The order is by bytes, which puts "B.x" before "a.x".
  std::sort(names.begin(), names.end());
  for (std::size_t i = 0; i < names.size(); ++i) control.AddItem(names[i], static_cast<int>(i));
  if (names.empty()) control.AddItem(longText ? "No height model files available" : "No Files Found", -1);
  return control.GetCount() > 0;
}

bool AddNoGeoidModelItem(IGeoidItemList& control, bool longText) {
  const CGeoidInfo none;
  control.AddItem(longText ? none.DatumName : none.ShortName, 0);
  return control.GetCount() > 0;
}

bool AddNoLevelModelItem(IGeoidItemList& control, bool longText) {
  const CGeoidInfo none;
  control.AddItem(longText ? none.DatumName : none.ShortName, 1000);
  return control.GetCount() > 0;
}

bool ReportGeoidModelProblems(int geoidNumber, int levelNumber, const std::string& geoidFile,
                              const std::string& levelFile, bool report) {
  std::string text;
  bool geoidFine = true, levelFine = true;
  // Geoid numbers 0 and 1 and level numbers up to 1000 are not looked up and count as fine.
  if (geoidNumber >= 2) geoidFine = CheckOneModel(geoidNumber, geoidFile, true, text);
  if (levelNumber > 1000) levelFine = CheckOneModel(levelNumber, levelFile, false, text);
  if (!text.empty() && report) ShowReport(std::move(text), geoidFine);
  return geoidFine && levelFine;
}

bool VerifyGeoidModels(int geoidNumber, int levelNumber, const std::string& geoidFile, const std::string& levelFile,
                       bool report) {
  const bool configured = geoidNumber > 1 || levelNumber > 1000;
  if (configured && report) ReportGeoidModelProblems(geoidNumber, levelNumber, geoidFile, levelFile, report);
  // Says only that a model is configured; problems found on the way do not change the result.
  return configured;
}

// Splits the combined value into its two numbers. It brings no file names, so both are passed
// empty.
bool VerifyGeoidModels(int modelValue, bool report) {
  return VerifyGeoidModels(GeoidNumberOf(modelValue), LevelNumberOf(modelValue), {}, {}, report);
}

namespace {

bool CheckModel(int number, const std::string& fileName, bool report, bool geoid) {
  CGeoidInfo info(number);
  const bool usable = info.id == number && info.IsUsable();
  if (report) {
    std::string text;
    const bool fine = CheckOneModel(number, fileName, geoid, text);
    // A level check has not judged the geoid, so it passes true and the report ends with the geoid
    // line.
    if (!text.empty()) ShowReport(std::move(text), geoid ? fine : true);
  }
  // The result comes from the lookup alone and is the same with or without a report.
  return usable;
}

}  // namespace

bool CheckGeoidModel(int number, const std::string& fileName, bool report) {
  return CheckModel(number, fileName, report, true);
}

bool CheckLevelModel(int number, const std::string& fileName, bool report) {
  return CheckModel(number, fileName, report, false);
}

}  // namespace Vyk::Geoid
