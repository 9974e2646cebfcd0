#pragma once
// River cross sections in the Profil2000 exchange format (';'-separated text with German column
// names) written into a Terramodel project through the project bridge: single points, profile
// lines and fairway lines on three layers (settings under the program's key,
// "Settings\Profil2000"), and, for a level model, the model's lines built from the profile lines:
// an area outline on "GEOIDPOINTS" and a left, centre and right line on "SURVEYLINES", written
// when the reader is destroyed.
//
// Columns are found by name in a header line (one holding "Rechtsw;Hochw"); every other line of
// more than four fields is a record of type 1 (single point), 2 (profile start), 3 (further
// point) or 4 (last point). Numbers may use a decimal comma; text that is not UTF-8 is read as
// Windows-1252.

#include <map>
#include <string>
#include <vector>

class CTMProjectFile;

namespace Vyk {
class ISettingsProvider;
}

class CProfil2000 {
 public:
  // One profile line's two ends moved outwards by the link setting across.
  struct CSection {
    double leftX = 0, leftY = 0, leftZ = 0;
    double rightX = 0, rightY = 0, rightZ = 0;
    double dx = 0, dy = 0;
  };

  // Reads the settings (writing the defaults of missing values) and makes the layers; in
  // level-model mode "GEOIDPOINTS" is emptied. `settings` defaults to the program's registry key
  // "Settings\Profil2000".
  CProfil2000(CTMProjectFile& bridge, bool levelModel, Vyk::ISettingsProvider* settings = nullptr);
  virtual ~CProfil2000();
  CProfil2000(const CProfil2000&) = delete;
  CProfil2000& operator=(const CProfil2000&) = delete;

  // Usable when its three layers exist.
  bool IsUsable() const;
  void SetModelFileName(const std::string& name) { m_modelFileName = name; }
  void ReadLine(const std::string& line);
  // Writes the level model's lines now (the destructor does when nobody has); at least two
  // sections are needed.
  void Finish();

  // Records skipped, each with why ("line 12: ...").
  const std::vector<std::string>& Notes() const { return m_notes; }
  const std::vector<CSection>& Sections() const { return m_sections; }
  int SinglePoints() const { return m_singlePoints; }
  int HeaderLines() const { return m_headerLines; }
  const std::string& PointsLayer() const { return m_layerPoints; }
  const std::string& LinesLayer() const { return m_layerLines; }
  const std::string& RoutesLayer() const { return m_layerRoutes; }
  // The set records written, in order (profile and fairway lines, then the model's lines).
  const std::vector<int>& WrittenLines() const { return m_written; }

 private:
  struct sRecord {
    std::string date, name, section;
    double kilometre = 0, easting = 0, northing = 0, depth = 0, height = 0, lowWater = 0, station = 0;
    int bank = 0, code = 0, type = 0;
  };
  void Handle(const sRecord& r);
  void WriteLine();
  int WriteModelLine(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& z,
                     const std::string& suffix, int layer, int colour, const std::string& comment);

  CTMProjectFile& m_bridge;
  bool m_levelModel = false;
  bool m_finished = false;
  std::map<int, std::size_t> m_columns;
  int m_headerLines = 0;
  int m_singlePoints = 0;
  int m_lineNumber = 0;
  std::string m_modelFileName;
  std::vector<sRecord> m_line;  // the current profile or fairway line
  bool m_skipUntilStart = false;
  int m_pointsLayer = -1, m_linesLayer = -1, m_routesLayer = -1, m_geoidLayer = -1, m_surveyLayer = -1;
  std::string m_layerPoints = "EINZELPUNKTE", m_layerLines = "PROFILLINIEN", m_layerRoutes = "FAHRRINNEN";
  int m_linkAcross = 10, m_linkAlong = 10, m_linkAngle = 160, m_linkDistance = 1000;
  std::vector<CSection> m_sections;
  std::vector<std::string> m_notes;
  std::vector<int> m_written;
};
