/*
 * Takes the features parsed from ogrinfo's text one by one and looks up their counterparts in the
 * cell by record id: nodes and edges in the cell's tables, features in a map built from its
 * children. Geometry, pointers and attributes are compared by small helpers that bring our values
 * into GDAL's printed form or allow a tolerance. Records found only in the cell show up through
 * the totals at the end. CCatalog must be loaded first, because attribute names are turned into
 * codes through it.
 */
#pragma once
// For tests: a cell read by our readers compared with GDAL's reading of the same file, feature
// by feature and primitive by primitive. Returns the differences as texts (empty: equal).

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Catalog.h"
#include "Cell.h"
#include "GdalS57Oracle.h"

namespace Vyk::S57::Test {

// Builds the 16 hex digits in which GDAL prints a feature's long name: 4 for the agency, 8 for
// FIDN, 4 for FIDS. Agency 550, FIDN 1, FIDS 1 gives "0226000000010001". The masks keep the outer
// parts at four digits.
inline std::string HexLnam(uint32_t agency, uint32_t fidn, uint32_t fids) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04X%08X%04X", agency & 0xFFFF, fidn, fids & 0xFFFF);
  return buffer;
}

// With a coordinate factor of 10000000 one stored unit is 1e-7, so the tolerance absorbs rounding
// in the printed decimals but still tells neighbouring units apart.
inline bool SameCoordinate(double ours, double theirs) { return std::fabs(ours - theirs) <= 1e-9; }

inline std::string JoinNumbers(const std::vector<long long>& v) {
  std::string s;
  for (std::size_t i = 0; i < v.size(); ++i) s += (i ? "," : "") + std::to_string(v[i]);
  return s;
}

// Our value as GDAL prints it, or "" when the kinds cannot be compared as texts.
inline bool SameAttributeValue(const AttributeValue& ours, const std::string& theirs) {
  switch (ours.index()) {
    case AttributeInt:
      // OgrListItems unwraps a list of one, so "(1:3)" equals our 3 as well as a plain "3" does.
      return OgrListItems(theirs) == std::to_string(std::get<int32_t>(ours));
    case AttributeFloat: {
      const double t = std::strtod(theirs.c_str(), nullptr);
      const double o = std::get<float>(ours);
      // The tolerance is absolute up to 1 and relative above it: 1e-6 for 0.5, but 2e-4 for 200.
      // Ours is a float widened to double, so an exact comparison would fail for values such as
      // 0.1.
      return std::fabs(o - t) <= 1e-6 * std::max(1.0, std::fabs(t));
    }
    case AttributeText: {
      // ogrinfo prints a text with line breaks over several lines: compare its first line.
      const std::string& text = std::get<std::string>(ours);
      const std::size_t line = text.find_first_of("\r\n");
      // Cutting theirs at the same length also drops a carriage return left at the end of the
      // printed line.
      return line == std::string::npos ? text == theirs : text.substr(0, line) == theirs.substr(0, line);
    }
    case AttributeListOfInts: {
      std::vector<long long> items;
      for (int16_t v : std::get<AttributeList>(ours)) items.push_back(v);
      // Compares item texts in order: 1 and 4 become "1,4", which equals "(2:1,4)" once unwrapped.
      // The same items in another order differ.
      return JoinNumbers(items) == OgrListItems(theirs);
    }
    default:
      return false;
  }
}

// The FSPT pointers of a feature as GDAL lists them: (RCNM, RCID, ORNT, USAG, MASK).
inline std::vector<std::vector<long long>> OurLinkages(const CFeature& feature) {
  std::vector<std::vector<long long>> out;
  auto add = [&](const CFeatureEdge& e) {
    // 130 is the record name of an edge. A pointer without an edge is listed with id 0, so it
    // shows as a difference and is not dropped. Any mask value other than "masked" becomes 0.
    out.push_back({130, e.edge ? e.edge->recordId : 0, e.orientation, e.usage, e.mask ? 1 : 0});
  };
  if (auto* line = dynamic_cast<const CLine*>(&feature)) {
    for (const auto& e : line->edges) add(e);
  } else if (auto* area = dynamic_cast<const CArea*>(&feature)) {
    // Rings are flattened in their stored order, so an area only matches when that order equals
    // the order of GDAL's pointers. Features that are neither line nor area give an empty list.
    for (const auto& ring : area->rings)
      for (const auto& e : ring) add(e);
  }
  return out;
}

// rejected: (feature record id, attribute code) of values our conversion refused (notes of kind
// 6): GDAL keeps what atoi or atof make of them ("30,10" as 30), we remove them.
inline std::vector<std::string> CompareWithGdal(const CCell& cell, const std::vector<OgrFeature>& gdal,
                                                const std::set<std::pair<uint32_t, int>>& rejected = {}) {
  std::vector<std::string> diffs;
  const CCatalog* catalog = CCatalog::Instance();
  auto diff = [&](const std::string& what) {
    // At most 40 differences are kept, so a badly misread cell does not flood the test log.
    if (diffs.size() < 40) diffs.push_back(what);
  };
  std::map<uint32_t, const CFeature*> features;
  // The map borrows the cell's features and must not outlive it. Of several features with the same
  // record id the last one stays.
  for (const auto& child : cell.children) features[child->recordId] = child.get();
  // Fields of the record structure, which must not be looked up as attribute acronyms below.
  static const std::set<std::string> kStandard = {"RCID", "PRIM", "GRUP", "OBJL", "RVER", "AGEN", "FIDN", "FIDS", "LNAM",
                                                  "NAME_RCNM", "NAME_RCID", "ORNT", "USAG", "MASK", "LNAM_REFS",
                                                  "FFPT_RIND", "RCNM", "RUIN"};
  std::size_t gdalFeatures = 0;
  std::size_t gdalIsolated = 0, gdalConnected = 0, gdalEdges = 0;
  for (const OgrFeature& g : gdal) {
    const std::string id = g.layer + " " + (g.fields.count("RCID") ? g.fields.at("RCID") : "?");
    const uint32_t rcid = static_cast<uint32_t>(std::stoul(g.fields.count("RCID") ? g.fields.at("RCID") : "0"));
    const std::vector<double> numbers = WktNumbers(g.geometry);
    if (g.layer == "DSID") continue;
    if (g.layer == "IsolatedNode" || g.layer == "ConnectedNode") {
      const bool isolated = g.layer == "IsolatedNode";
      // Counted before the lookup, so the totals below state how many nodes GDAL has, including
      // those we lack.
      ++(isolated ? gdalIsolated : gdalConnected);
      const NodeTable& table = isolated ? cell.isolatedNodes : cell.connectedNodes;
      const auto found = table.find(rcid);
      if (found == table.end()) {
        diff(id + ": missing");
        continue;
      }
      const NodeRecord& node = found->second;
      if (g.geometry.rfind("POINT Z", 0) == 0 && node.soundings.size() == 1 && numbers.size() == 3) {
        const Sounding& s = node.soundings[0];
        // Our depth is a float, so GDAL's double is narrowed to float before the exact comparison.
        if (!SameCoordinate(s.x, numbers[0]) || !SameCoordinate(s.y, numbers[1]) || s.depth != static_cast<float>(numbers[2]))
          diff(id + ": sounding differs");
      } else if (g.geometry.rfind("MULTIPOINT", 0) == 0) {
        // Three numbers per sounding: 2 soundings give 6. The check has to come before the loop,
        // which indexes numbers by 3 * k.
        if (numbers.size() != node.soundings.size() * 3) {
          diff(id + ": " + std::to_string(numbers.size() / 3) + " soundings, ours " + std::to_string(node.soundings.size()));
          continue;
        }
        for (std::size_t k = 0; k < node.soundings.size(); ++k) {
          const Sounding& s = node.soundings[k];
          if (!SameCoordinate(s.x, numbers[3 * k]) || !SameCoordinate(s.y, numbers[3 * k + 1]) ||
              s.depth != static_cast<float>(numbers[3 * k + 2]))
            diff(id + ": sounding " + std::to_string(k) + " differs");
        }
      } else if (numbers.size() >= 2) {
        // Reached by plain points, and also by a "POINT Z" whose node does not have exactly one
        // sounding; then only the position is compared.
        if (!SameCoordinate(node.x, numbers[0]) || !SameCoordinate(node.y, numbers[1]))
          diff(id + ": position differs: " + g.geometry + " ours " + std::to_string(node.x) + " " + std::to_string(node.y));
      }
      continue;
    }
    if (g.layer == "Edge") {
      ++gdalEdges;
      const auto found = cell.edges.find(rcid);
      if (found == cell.edges.end()) {
        diff(id + ": missing");
        continue;
      }
      const EdgeRecord& edge = found->second;
      // GDAL's edge geometry is the interior points; the nodes come as pointers with TOPI.
      std::vector<double> ours;
      for (const auto& p : edge.points) ours.insert(ours.end(), {p.x, p.y});
      // An edge has up to two node pointers, numbered 0 and 1. TOPI "2" selects our end node and
      // any other value our start node, so the order of the pointers in the record does not
      // matter.
      for (int k = 0; k < 2; ++k) {
        const std::string n = std::to_string(k);
        if (!g.fields.count("NAME_RCID_" + n)) continue;
        const NodeRecord* node = g.fields.at("TOPI_" + n) == "2" ? edge.endNode : edge.startNode;
        if (!node || std::to_string(node->recordId) != g.fields.at("NAME_RCID_" + n)) diff(id + ": node " + n + " differs");
      }
      // The size is compared first, which keeps the index k within both vectors.
      bool same = ours.size() == numbers.size();
      for (std::size_t k = 0; same && k < ours.size(); ++k) same = SameCoordinate(ours[k], numbers[k]);
      if (!same) diff(id + ": geometry differs");
      continue;
    }
    if (g.layer == "Face") continue;
    ++gdalFeatures;
    const auto found = features.find(rcid);
    if (found == features.end()) {
      diff(id + ": missing");
      continue;
    }
    const CFeature& f = *found->second;
    // A field that was not printed and one printed as null look the same to the checks below.
    auto field = [&](const char* name) { return g.fields.count(name) ? g.fields.at(name) : std::string("(null)"); };
    if (field("OBJL") != std::to_string(f.objectClass)) diff(id + ": OBJL " + std::to_string(f.objectClass));
    // FIDN is accepted in unsigned or signed 32-bit form, so 4294967295 also matches "-1". The
    // check is skipped when GDAL prints no AGEN.
    if (field("AGEN") != "(null)" && (field("AGEN") != std::to_string(f.agency) || (field("FIDN") != std::to_string(f.fidn) && field("FIDN") != std::to_string(static_cast<int32_t>(f.fidn))) ||
                                      field("FIDS") != std::to_string(f.fids)))
      diff(id + ": FOID differs");
    // Spatial pointers (points: their node; lines and areas: their edges).
    if (g.fields.count("NAME_RCID")) {
      // The five lists run in parallel: index k in each of them belongs to the same FSPT pointer.
      const auto rcids = SplitComma(OgrListItems(field("NAME_RCID")));
      const auto rcnms = SplitComma(OgrListItems(field("NAME_RCNM")));
      const auto ornt = SplitComma(OgrListItems(field("ORNT")));
      const auto usag = SplitComma(OgrListItems(field("USAG")));
      const auto mask = SplitComma(OgrListItems(field("MASK")));
      // A point must have exactly one pointer, to an isolated node (record name 110) or a
      // connected node (120).
      if (auto* point = dynamic_cast<const CPoint*>(&f)) {
        if (!point->node || rcids.size() != 1 || rcids[0] != std::to_string(point->node->recordId) ||
            rcnms[0] != std::to_string(point->node->kind == NodeIsolated ? 110 : 120))
          diff(id + ": point node differs");
      } else {
        const auto ours = OurLinkages(f);
        bool same = ours.size() == rcids.size();
        for (std::size_t k = 0; same && k < ours.size(); ++k)
          same = rcnms[k] == std::to_string(ours[k][0]) && rcids[k] == std::to_string(ours[k][1]) &&
                 ornt[k] == std::to_string(ours[k][2]) && usag[k] == std::to_string(ours[k][3]) &&
                 (mask[k] == "1") == (ours[k][4] == 1);
        if (!same && !(rcids.size() == 0 && ours.empty())) diff(id + ": FSPT linkages differ");
      }
    }
    // Feature-to-feature pointers.
    {
      // "(null)" becomes an empty text, which SplitComma turns into no items, so a feature without
      // references matches one without links.
      const auto refs = SplitComma(OgrListItems(field("LNAM_REFS") == "(null)" ? "" : field("LNAM_REFS")));
      const auto rind = SplitComma(OgrListItems(field("FFPT_RIND") == "(null)" ? "" : field("FFPT_RIND")));
      bool same = refs.size() == f.links.size();
      // The order of the links counts. The relation is compared only as far as GDAL lists one for
      // that position.
      for (std::size_t k = 0; same && k < refs.size(); ++k)
        same = refs[k] == HexLnam(f.links[k].agency, f.links[k].fidn, f.links[k].fids) &&
               (k >= rind.size() || rind[k] == std::to_string(f.links[k].relation));
      if (!same) diff(id + ": FFPT links differ");
    }
    // Attributes.
    std::set<int> gdalCodes;
    for (const auto& [name, value] : g.fields) {
      // "(0:)" is an empty list and counts as no value.
      if (kStandard.count(name) || value == "(null)" || value == "(0:)") continue;
      const int code = static_cast<int>(catalog->AttributeCodeOf(name));
      if (code == 0) continue;
      // Noted before the lookup in our feature, since the second loop uses this set to find the
      // codes that only we have.
      gdalCodes.insert(code);
      if (!f.attributes.Has(code)) {
        if (rejected.count({f.recordId, code})) continue;
        diff(id + ": attribute " + name + " missing (" + value + ")");
        continue;
      }
      if (!SameAttributeValue(f.attributes.Get(code), value)) diff(id + ": attribute " + name + " differs (" + value + ")");
    }
    // GDAL leaves out attributes that the catalogue does not give the feature's class.
    const bool classKnown = catalog->features.Has(f.objectClass);
    for (const auto& [code, value] : f.attributes) {
      if (gdalCodes.count(code)) continue;
      if (code >= 300 && code < 400) continue;  // GDAL leaves out national attributes of some classes
      if (classKnown) {
        const FeatureDesc& desc = catalog->features.At(f.objectClass);
        const auto c = static_cast<uint32_t>(code);
        // Skipped only when the class is known and none of its three sets has the code. For an
        // unknown class every attribute that only we have is reported, apart from the national
        // range above.
        if (!desc.mandatory.count(c) && !desc.optional.count(c) && !desc.conditional.count(c)) continue;
      }
      diff(id + ": attribute " + std::to_string(code) + " only ours");
    }
  }
  std::size_t ourFeatures = cell.children.size();
  // Totals reveal records that GDAL does not list, which the loop over its features cannot see.
  if (ourFeatures != gdalFeatures)
    diff("features: ours " + std::to_string(ourFeatures) + ", GDAL " + std::to_string(gdalFeatures));
  if (cell.isolatedNodes.size() != gdalIsolated)
    diff("isolated nodes: ours " + std::to_string(cell.isolatedNodes.size()) + ", GDAL " + std::to_string(gdalIsolated));
  if (cell.connectedNodes.size() != gdalConnected)
    diff("connected nodes: ours " + std::to_string(cell.connectedNodes.size()) + ", GDAL " + std::to_string(gdalConnected));
  if (cell.edges.size() != gdalEdges)
    diff("edges: ours " + std::to_string(cell.edges.size()) + ", GDAL " + std::to_string(gdalEdges));
  return diffs;
}

// Feature counts per object class, ours and GDAL's ("OBJL:count" texts, sorted).
inline std::map<std::string, int> CountsByClass(const CCell& cell) {
  std::map<std::string, int> counts;
  const CCatalog* catalog = CCatalog::Instance();
  for (const auto& child : cell.children) {
    const auto& table = catalog->features;
    // Uses the acronym as key where the catalogue knows the class, so the keys can match GDAL's
    // layer names; an unknown class is counted under its number.
    ++counts[table.Has(child->objectClass) ? table.At(child->objectClass).acronym : std::to_string(child->objectClass)];
  }
  return counts;
}

// The counterpart keyed by layer name. The data set record and the spatial primitives are left out
// because they are not features.
inline std::map<std::string, int> CountsByClass(const std::vector<OgrFeature>& gdal) {
  std::map<std::string, int> counts;
  for (const OgrFeature& g : gdal)
    if (g.layer != "DSID" && g.layer != "IsolatedNode" && g.layer != "ConnectedNode" && g.layer != "Edge" &&
        g.layer != "Face")
      ++counts[g.layer];
  return counts;
}

}  // namespace Vyk::S57::Test
