/*
 * Carries polygon rings into a project file as named point lists, and line elements out of one as
 * polygons. On the way out, both public writers drop empty rings, bring the colour into range and
 * meet in one file-local function that checks the arguments and words the failure. On the way in,
 * the reader's layers are flattened into a plain element list, from which the import model copies
 * one element by index. The import model's Load therefore has to come before Choose.
 */
#include "ProPolygonExchange.h"

#include <array>
#include <utility>
#include <variant>

#include "CadFile.h"
#include "Primitives.h"
#include "ProReader.h"
#include "TMProjectFile.h"

namespace Vyk::Melvo::Imports {
namespace {

// Keeps the height p.z of each point, unlike the import below, which takes only x and y.
TMNamedPoints NamedPoints(const std::string& name, const CRealPolygon& ring) {
  TMNamedPoints list;
  list.name = name;
  for (const auto& p : ring.GetPoints()) list.points.push_back({p.x, p.y, p.z});
  return list;
}

// Both checks come before the project writer is called, so a missing path or layer leaves the disk
// alone. The message is set only on failure.
bool Write(const std::string& path, const std::string& layer, int colour, const std::vector<TMNamedPoints>& lists,
           std::string& message) {
  if (path.empty()) {
    message = "No PRO file was chosen to write the polygon to.";
    return false;
  }
  if (layer.empty()) {
    message = path + ": the name of the layer to write is empty.";
    return false;
  }
  std::string reason;
  if (CTMProjectFile::ExportPolylines(path, layer, colour, lists, reason)) return true;
  // The writer's reason names the file; a bare reason gets the file in front.
  message = reason.find(path) == std::string::npos ? path + ": " + reason : reason;
  return false;
}

// An attribute that is missing and one that holds something other than text both give an empty
// string; std::get_if returns null for the wrong type where std::get would throw.
std::string TextAttribute(const Cad::CPrimitive& primitive, int code) {
  const auto it = primitive.attributes.find(code);
  if (it == primitive.attributes.end()) return {};
  const std::string* text = std::get_if<std::string>(&it->second);
  return text ? *text : std::string();
}

}  // namespace

CExportPolyToProModel::CExportPolyToProModel(std::vector<CRealPolygon> rings, std::string defaultName)
    : name(std::move(defaultName)), m_rings(std::move(rings)) {}

std::vector<std::string> CExportPolyToProModel::ColourNames() {
  std::vector<std::string> names;
  for (int i = 0; i < 16; ++i) names.emplace_back(CTMProjectFile::PaletteName(i));
  return names;
}

bool CExportPolyToProModel::Write(std::string& message) const {
  std::vector<TMNamedPoints> lists;
  for (const CRealPolygon& ring : m_rings)
    if (!ring.IsEmpty()) lists.push_back(NamedPoints(name, ring));
  // The qualified name is needed: inside the class a bare Write finds the member and hides the
  // function of the namespace. A colour outside 0..15 becomes 0, so 16 and -1 both write colour 0.
  return Imports::Write(path, name, colour < 0 || colour > 15 ? 0 : colour, lists, message);
}

bool WriteProPolylines(const std::string& path, const std::string& layer, int colour,
                       const std::vector<std::pair<std::string, CRealPolygon>>& lines, std::string& message) {
  std::vector<TMNamedPoints> lists;
  for (const auto& [name, ring] : lines)
    if (!ring.IsEmpty()) lists.push_back(NamedPoints(name, ring));
  return Write(path, layer, colour < 0 || colour > 15 ? 0 : colour, lists, message);
}

std::vector<sProElement> ProLineElements(const CadLib::CCadFile& file) {
  std::vector<sProElement> elements;
  for (const auto& [key, layer] : file.layers) {
    if (!layer) continue;
    const std::string layerName = TextAttribute(*layer, CadLib::CadAttrName);
    for (const auto& child : layer->children) {
      // The cast yields null for a primitive of another kind and for an empty child pointer, so
      // one test skips both.
      const auto* line = dynamic_cast<const Cad::CLine*>(child.get());
      if (!line) continue;
      sProElement element;
      element.name = TextAttribute(*line, CadLib::CadAttrName);
      // The placeholder is not made unique: two nameless lines both appear as "Unnamed", and only
      // their index tells them apart.
      if (element.name.empty()) element.name = "Unnamed";
      // The reader marks a survey line (a set of points) with its segment count.
      element.type = line->attributes.Has(CadLib::CadAttrSegmentCount) ? "Route" : "Line";
      element.layer = layerName;
      for (const auto& p : line->points) element.points.AddPoint(p.x, p.y);
      elements.push_back(std::move(element));
    }
  }
  return elements;
}

bool CImportProToPolyModel::Load(const std::string& path, std::string& message) {
  // Cleared before reading, so a failed load cannot leave the previous project's elements on
  // offer. An element chosen earlier is a copy and stays as it was.
  m_elements.clear();
  CadLib::CProReader reader;
  CadLib::CCadFile file;
  if (!reader.Read(path, file)) {
    message = reader.Error().empty() ? path + ": the project cannot be read" : reader.Error();
    return false;
  }
  m_elements = ProLineElements(file);
  return true;
}

bool CImportProToPolyModel::Choose(int index) {
  // The sign is tested first, because a negative index cast to size_t would turn into a huge
  // number.
  if (index < 0 || static_cast<std::size_t>(index) >= m_elements.size()) return false;
  m_name = m_elements[static_cast<std::size_t>(index)].name;
  m_polygon = m_elements[static_cast<std::size_t>(index)].points;
  return true;
}

}  // namespace Vyk::Melvo::Imports
