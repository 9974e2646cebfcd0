#pragma once
// A fixture for the header-list tests: writes hand-made databases, loads them with a recording
// user interface, and keeps the units library in this process's private mode.

#include <gtest/gtest.h>

#include "HdrList.h"
#include "HdrTestDatabase.h"
#include "Unit.h"
#include "UserInterface.h"
#include "VYKFile.h"

namespace HdrTest {

class HdrListTest : public ::testing::Test {
 protected:
  HdrListTest() : m_scopedUi(m_ui) {
    // Loading sets the process's units: never the units shared with other processes.
    UseLocalUnitDLL();
    SetUnit(2);
    SetAngUnit(4);
  }

  // Writes the database and loads it.
  bool Load(const CDatabase& db, bool showMessages = true) { return LoadBytes(db.Bytes(), showMessages); }
  bool LoadBytes(const std::vector<uint8_t>& bytes, bool showMessages = true) {
    m_path = m_folder.File("survey.db");
    Vyk::Test::WriteBytes(m_path, bytes);
    Vyk::CVYKFile file;
    EXPECT_TRUE(file.Open(m_path));
    return m_list.Load(file, showMessages);
  }
  // A database with a block 7 (record values kept) and the header records in block 33.
  static CDatabase Current(const CHeaderBlock& block) {
    return CDatabase().Block(7, std::vector<uint8_t>{}).Block(33, block);
  }

  std::vector<int32_t> Ids() const {
    std::vector<int32_t> ids;
    for (int i = 0; i < m_list.GetCount(); ++i) ids.push_back(m_list.GetEntry(i).id);
    return ids;
  }

  Vyk::Test::CTempFolder m_folder{"hdrlisttest"};
  Vyk::Ui::CRecordingUserInterface m_ui;
  Vyk::Ui::CScopedUserInterface m_scopedUi;
  Vyk::CHdrList m_list;
  std::string m_path;
};

// Record data builders of the records the tests use most.
inline CRecord Datum(int32_t number, const std::string& name, double axis, double unitFactor, double inverseFlattening) {
  return CRecord(72).Put<int32_t>(0, number).Text(23, name).Put<double>(48, unitFactor).Put<double>(56, axis).Put<double>(64, inverseFlattening);
}
inline CRecord Pair(std::size_t length, int32_t a, int32_t b) {
  return CRecord(length).Put<int32_t>(0, a).Put<int32_t>(4, b);
}

}  // namespace HdrTest
