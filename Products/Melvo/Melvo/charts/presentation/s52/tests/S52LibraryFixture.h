#pragma once
// A test fixture over the shipped S-52 presentation library: the registry holds the library,
// a settings record the test may change, and the cell the test builds as the current cell.
// Presentations are compared as instruction texts.

#include <gtest/gtest.h>

#include <string>

#include "IHOReader.h"
#include "InstructionText.h"
#include "LookupTables.h"
#include "PresentationLibrary.h"
#include "PresentationTestSupport.h"
#include "InlandProcedures.h"
#include "S52CellBuilder.h"
#include "S52Procedures.h"
#include "SymbolizationRegistry.h"

namespace Vyk::Test {

class S52LibraryFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ResetPresentationState();
    LoadGdalCatalogue();
    RegisterS52Symbolization();
    RegisterInlandSymbolization();
    library = new CPresentationLibrary();
    tables = new CLookupTables();
    // The Inland notice-mark symbols are not in the shipped S-52 library: empty drawings.
    for (int n = 1; n <= 6; ++n) library->symbols.GetOrInsert("NOTMRK0" + std::to_string(n));
    CIHOReader reader(*library, *tables);
    reader.ReadDai(MELVO_S52_LIBRARY);
    library->LinkReferences();
  }
  static void TearDownTestSuite() {
    SymbolizationRegistry::Instance().Reset();
    delete tables;
    delete library;
    tables = nullptr;
    library = nullptr;
  }
  void SetUp() override {
    auto& registry = SymbolizationRegistry::Instance();
    registry.SetSettings(&settings);
    registry.SetPresentationLibrary(library);
    registry.SetCurrentCell(nullptr);
    registry.cells.clear();
  }
  void TearDown() override {
    auto& registry = SymbolizationRegistry::Instance();
    registry.SetCurrentCell(nullptr);
    registry.SetSettings(nullptr);
    registry.cells.clear();
  }

  // Finishes the builder's cell and makes it current.
  const S57::CCell& Publish(CellBuilder& builder) {
    const S57::CCell& cell = builder.Finish();
    SymbolizationRegistry::Instance().SetCurrentCell(&cell);
    return cell;
  }

  using Procedure = void (*)(const S57::CFeature&, CPresentation&);
  static std::string Run(Procedure procedure, const S57::CFeature& feature, CPresentation* out = nullptr) {
    CPresentation presentation(&feature);
    procedure(feature, presentation);
    const std::string text = InstructionText(presentation);
    if (out) *out = presentation;
    return text;
  }

  static inline CPresentationLibrary* library = nullptr;
  static inline CLookupTables* tables = nullptr;
  CKernelSettings settings;
};

}  // namespace Vyk::Test
