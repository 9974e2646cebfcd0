#pragma once
// Polygons to and from Terramodel projects ("*.pro"), as the PRO export and import dialogs and
// the lines dialog exchange them: the export writes every ring through the project writer
// (CTMProjectFile::ExportPolylines) on one layer in one of the engine's sixteen colours; the
// import lists the line and route elements the PRO reader finds in a project and hands back the
// chosen one as a polygon. Neither touches survey data.

#include <string>
#include <vector>

#include "RealPolygon.h"

namespace Vyk::CadLib {
class CCadFile;
}

namespace Vyk::Melvo::Imports {

// The file dialogs' filter of both directions.
inline constexpr const char* kProFilter = "PRO files (*.pro)|*.pro|All Files (*.*)|*.*||";

// --- export ------------------------------------------------------------------------------------
class CExportPolyToProModel {
 public:
  // `rings`: the polygon's rings in survey coordinates (z is the height written).
  CExportPolyToProModel(std::vector<CRealPolygon> rings, std::string defaultName);

  // The sixteen colour names, in the engine's colour index order.
  static std::vector<std::string> ColourNames();

  // Writes every non-empty ring into the project at `path` (made when missing), named and on a
  // layer named `name`, in `colour`: a ring of one point as a point element, a longer one as a
  // polyline element. False, with `message` naming the file and what is wrong, when no file is
  // given, the name is empty, or the project cannot be opened or written; the dialog then stays.
  bool Write(std::string& message) const;

  const std::vector<CRealPolygon>& Rings() const { return m_rings; }

  std::string name;
  std::string path;
  int colour = 0;  // 0..15

 private:
  std::vector<CRealPolygon> m_rings;
};

// Writes several named polylines into one project on the layer `layer`, as the lines dialog
// saves a selection of lines: same rules and message as CExportPolyToProModel::Write.
bool WriteProPolylines(const std::string& path, const std::string& layer, int colour,
                       const std::vector<std::pair<std::string, CRealPolygon>>& lines, std::string& message);

// --- import ------------------------------------------------------------------------------------
struct sProElement {
  std::string name;   // the element's name ("Unnamed" when it has none)
  std::string type;   // "Line" (a polyline) or "Route" (a survey line)
  std::string layer;  // the name of its layer
  CRealPolygon points;
};

// The line and route elements of a project read by the PRO reader, by layer and in record
// order; points and other primitives are left out.
std::vector<sProElement> ProLineElements(const CadLib::CCadFile& file);

class CImportProToPolyModel {
 public:
  // Reads the project. False, with `message` naming the file and the reason, when it cannot be
  // read; the element list is then empty.
  bool Load(const std::string& path, std::string& message);
  const std::vector<sProElement>& Elements() const { return m_elements; }

  // Takes the element at `index` as the result; false (nothing taken) for no valid index.
  bool Choose(int index);
  const std::string& ChosenName() const { return m_name; }
  const CRealPolygon& ChosenPolygon() const { return m_polygon; }

 private:
  std::vector<sProElement> m_elements;
  std::string m_name;
  CRealPolygon m_polygon;
};

}  // namespace Vyk::Melvo::Imports
