// Every registered procedure, by name, on every feature of the IHO S-58 test cells (base cells
// with their updates applied), under the default settings and under varied ones: nothing
// escapes, and every instruction written in the instruction notation parses, its names and
// colour tokens resolved.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "ApplyUpdateVisitor.h"
#include "Catalog.h"
#include "Cell.h"
#include "IHOReader.h"
#include "InlandProcedures.h"
#include "InstructionText.h"
#include "LookupTables.h"
#include "PresentationLibrary.h"
#include "PresentationTestSupport.h"
#include "S52Procedures.h"
#include "S57Reader.h"
#include "S57UpdateReader.h"
#include "SymbolizationRegistry.h"
#include "TestData.h"

namespace Vyk {
namespace {

// The base cell with as many of its updates as apply; an update that fails to read or apply is
// left out with those after it (the S-58 set holds faulty updates on purpose).
std::unique_ptr<S57::CCell> ReadCellWithUpdates(const std::filesystem::path& base) {
  auto cell = std::make_unique<S57::CCell>();
  CS57Reader reader(*cell);
  reader.Read(base.string());
  const AttributeValue* comf = cell->Header().Has(64110) ? &cell->Header().Get(64110) : nullptr;
  S57::CApplyUpdateVisitor visitor(*cell);
  for (int u = 1;; ++u) {
    std::filesystem::path path = base;
    path.replace_extension(".00" + std::to_string(u));
    if (u > 9 || !std::filesystem::exists(path)) break;
    try {
      S57::CUpdate update;
      CS57UpdateReader updateReader(update);
      if (comf && std::holds_alternative<int32_t>(*comf))
        updateReader.SetCoordinateFactor(static_cast<uint32_t>(std::get<int32_t>(*comf)));
      updateReader.Read(path.string());
      static_cast<const S57::CUpdate&>(update).Accept(visitor);
    } catch (const std::exception&) {
      break;
    }
  }
  visitor.Finish();
  cell->CrossReferenceEdges();
  cell->ComputeEdgeExtents();
  return cell;
}

std::vector<std::filesystem::path> BaseCells() {
  std::vector<std::filesystem::path> cells;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(Vyk::Test::TestDataFile("s57/S-58")))
    if (entry.path().extension() == ".000") cells.push_back(entry.path());
  std::sort(cells.begin(), cells.end());
  return cells;
}

void ForEachFeature(const S57::CCollection& collection, const std::function<void(const S57::CFeature&)>& visit) {
  for (const auto& child : collection.children) {
    if (const auto* inner = dynamic_cast<const S57::CCollection*>(child.get()))
      ForEachFeature(*inner, visit);
    else
      visit(*child);
  }
}

// The instruction notation, one instruction at a time.
bool Parses(const std::string& text) {
  static const std::string token = "(?:" + [] {
    std::string alternatives;
    for (const auto& t : ColourTokens) alternatives += (alternatives.empty() ? "" : "|") + std::string(t);
    return alternatives;
  }() + ")";
  static const std::string name = "[A-Z0-9_]{8}";
  static const std::string number = "-?[0-9.e+-]+";
  static const std::string segment = "(?:LS\\((?:SOLD|DASH|DOTT),[0-9]+," + token + "\\)|LC\\(" + name + "\\)|LI\\(\\))";
  static const std::regex notation(
      "SY\\(" + name + "(?:,-?[0-9]+)?\\)"
      "|" + segment + "(?:\\+" + segment + ")*"
      "|AC\\(" + token + "(?:,[0-9]+)?\\)"
      "|AP\\(" + name + "\\)"
      "|TX\\('[^']*',[0-9]+,-?[0-9]+,-?[0-9]+,[0-9]+," + token + ",-?[0-9]+\\)"
      "|SN\\(" + number + "," + token + ",[01]\\)"
      "|SC\\((?:" + token + "|0)," + token + "(?:," + number + "){5},[01]\\)");
  return std::regex_match(text, notation);
}

struct SettingsCase {
  const char* name;
  std::function<void(PresentationSettings&)> change;
};

TEST(S52S58RunTest, EveryProcedureOnEveryFeatureUnderVariedSettings) {
  Vyk::Test::ResetPresentationState();
  S57::CCatalog::Instance()->ReadGdalCatalogs(Vyk::Test::TestDataFile("s57catalog"));
  SymbolizationRegistry& registry = SymbolizationRegistry::Instance();
  // The library's rules name procedures of other sets too: their recording stand-ins stay
  // registered for the reading, and are not run.
  std::set<SymbolizationProcedure> standIns;
  for (const auto& entry : registry.procedures) standIns.insert(entry.second);
  RegisterS52Symbolization();
  RegisterInlandSymbolization();
  // The Inland bridges append presentations of bare edges to the kernel's list.
  InlandEdgePresentationList edgePresentations;
  SetInlandEdgePresentationList(&edgePresentations);
  std::vector<int> setProcedures;
  for (int index = 0; index < registry.procedures.size(); ++index)
    if (!standIns.count(registry.procedures[index])) setProcedures.push_back(index);
  ASSERT_GE(setProcedures.size(), 42u);  // 37 S-52 names and 5 Inland
  CPresentationLibrary library;
  CLookupTables tables;
  {
    CIHOReader reader(library, tables);
    reader.ReadDai(MELVO_S52_LIBRARY);
  }
  library.LinkReferences();
  registry.SetPresentationLibrary(&library);

  const SettingsCase settingsCases[] = {
      {"defaults", [](PresentationSettings&) {}},
      {"safety contour 5", [](PresentationSettings& s) { s.m_dSafetyContour = 5; }},
      {"safety contour 30", [](PresentationSettings& s) { s.m_dSafetyContour = 30; }},
      {"tide 0.5", [](PresentationSettings& s) { s.m_dTide = 0.5f; }},
      {"two shades", [](PresentationSettings& s) { s.m_bShowTwoShades = true; }},
      {"shallow pattern", [](PresentationSettings& s) { s.m_bShowShallowPattern = true; }},
      {"plain boundaries", [](PresentationSettings& s) { s.m_bSymbolizedAreaBoundaries = false; }},
      {"full-length sector lines", [](PresentationSettings& s) { s.m_bFullLengthSectorLightLines = true; }},
      {"coverage outline off", [](PresentationSettings& s) { s.m_bShowCoverageOutline = false; }},
  };

  // Some base cells of the set are faulty on purpose; the reader refuses those.
  std::vector<std::unique_ptr<S57::CCell>> cells;
  for (const auto& path : BaseCells()) {
    try {
      cells.push_back(ReadCellWithUpdates(path));
    } catch (const std::exception&) {
    }
  }
  ASSERT_GE(cells.size(), 33u);

  long calls = 0;
  long instructions = 0;
  int failures = 0;
  for (const auto& settingsCase : settingsCases) {
    PresentationSettings settings;
    settingsCase.change(settings);
    registry.SetSettings(&settings);
    for (const auto& cell : cells) {
      registry.cells = {cell.get()};  // the searches of further cells run, over the cell itself
      registry.SetCurrentCell(cell.get());
      ForEachFeature(*cell, [&](const S57::CFeature& feature) {
        for (const int index : setProcedures) {
          CPresentation presentation(&feature);
          ++calls;
          try {
            registry.Call(index, feature, presentation);
          } catch (const std::exception& e) {
            if (++failures < 20)
              ADD_FAILURE() << settingsCase.name << ": " << registry.procedures.NameAt(index) << " on class "
                            << feature.objectClass << " of " << cell->sourcePath << " threw " << e.what();
            continue;
          }
          for (const CInstruction& instruction : presentation.instructions) {
            ++instructions;
            const std::string text = InstructionText(instruction);
            if (!Parses(text) && ++failures < 20)
              ADD_FAILURE() << settingsCase.name << ": " << registry.procedures.NameAt(index) << " gave " << text;
          }
          for (const CPresentation& edge : edgePresentations)
            for (const CInstruction& instruction : edge.instructions) {
              const std::string text = InstructionText(instruction);
              if ((!edge.edge || !Parses(text)) && ++failures < 20)
                ADD_FAILURE() << settingsCase.name << ": " << registry.procedures.NameAt(index) << " edge gave " << text;
            }
          edgePresentations.clear();
        }
      });
    }
  }
  SetInlandEdgePresentationList(nullptr);
  registry.SetCurrentCell(nullptr);
  registry.SetSettings(nullptr);
  registry.cells.clear();
  registry.Reset();
  EXPECT_EQ(failures, 0);
  EXPECT_GT(instructions, calls / 10);
}

}  // namespace
}  // namespace Vyk
