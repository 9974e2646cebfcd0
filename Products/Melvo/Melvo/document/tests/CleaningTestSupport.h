#pragma once
// Helpers for the cleaning tests: a point buffer of their own holding a small terrain model
// whose soundings are laid out on a grid with known pings, beams, attributes and flags.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "FilterDocument.h"
#include "MelvoPointBuffer.h"
#include "TempFolder.h"
#include "ZLD.h"
#include "ZLDIterator.h"

namespace CleaningTest {

struct sSounding {
  double height = 0.0;
  int32_t ping = 0, beam = 0, attribute = 0, flags = 0;
};

class CModelFixture : public testing::Test {
 protected:
  VYK::ZLD2::CZLD& Model() { return buffer->Data().Model(); }

  // columns x rows soundings 1 m apart from (0.5, 0.5); by default ping = running number,
  // beam = column, attribute = row, height -(column + row) / 10, flags 0.
  void MakeModel(int columns, int rows, const std::function<void(int c, int r, sSounding&)>& shape = {}) {
    ASSERT_TRUE(Model().Create(dir.File("survey.zld")));
    int n = 0;
    for (int c = 0; c < columns; ++c) {
      for (int r = 0; r < rows; ++r, ++n) {
        sSounding s{-(c + r) / 10.0, n, c, r, 0};
        if (shape) shape(c, r, s);
        ASSERT_TRUE(Model().AddSounding(c + 0.5, r + 0.5, s.height, nullptr, s.ping, s.beam, s.attribute, s.flags));
      }
    }
    ASSERT_TRUE(Model().FlushBlocks());
    document.surveyPath = Model().GetPath();
  }

  uint16_t FlagsAt(int c, int r) {
    // Soundings are found by position: the model keeps its own order.
    VYK::ZLD2::CZLDIterator it(Model());
    VYK::ZLD2::SZLDSounding s;
    for (bool more = it.First(s); more; more = it.Next(s))
      if (std::fabs(s.x - (c + 0.5)) < 1e-4 && std::fabs(s.y - (r + 0.5)) < 1e-4) return s.flags;
    ADD_FAILURE() << "no sounding at " << c << ", " << r;
    return 0xFFFF;
  }

  Vyk::Test::CTempFolder dir;
  std::unique_ptr<Vyk::CMelvoPointBuffer> buffer = std::make_unique<Vyk::CMelvoPointBuffer>(16);
  Vyk::Melvo::Filters::CBasicFilterDocument document;
};

inline CRealPolygon Rectangle(double x1, double y1, double x2, double y2) {
  CRealPolygon p;
  p.SetRect(x1, y1, x2, y2);
  return p;
}

}  // namespace CleaningTest
