// CMoxsDtm: the grid interface over one CDTM. Every operation catches every exception.
#include <cmath>
#include <exception>
#include <new>

#include "DTM.h"
#include "MatrixException.h"
#include "MoxsObjects.h"

namespace Moxs {

bool DepthCodingFor(double zMin, double zMax, sDepthCoding& coding) {
  if (!std::isfinite(zMin) || !std::isfinite(zMax) || zMin > zMax) return false;
  const double range = zMax - zMin;
  if (!std::isfinite(range)) return false;
  // Code 0 marks an empty cell, so the highest height takes code 1: the coding starts one
  // interval above it (depth -zMax - interval) and 65,534 intervals must reach the lowest.
  double interval = 0.01;
  if (range / interval > 65534.0) interval = range / 65534.0;
  // Rounding must not leave the lowest height a code above 65,535.
  while (std::trunc((range + interval) / interval + 0.5) > 65535.0) interval = std::nextafter(interval, HUGE_VAL);
  coding.minDepth = -zMax - interval;
  coding.maxDepth = 0.0 - zMin;  // a height of 0 is depth +0, not -0
  coding.interval = interval;
  return std::isfinite(coding.minDepth);
}

}  // namespace Moxs

namespace {
// Runs f, turning every exception into `failed`.
template <class F>
int Guarded(int failed, F&& f) noexcept {
  try {
    return f();
  } catch (CMatrixException* e) {
    e->Delete();
  } catch (...) {
  }
  return failed;
}
}  // namespace

CMoxsDtm::CMoxsDtm() = default;

CMoxsDtm::~CMoxsDtm() {
  // Without Release (a caller that deletes): the grid is written as Release would.
  WriteModel();
  try {
    m_model.reset();
  } catch (...) {
  }
}

bool CMoxsDtm::WriteModel() noexcept {
  if (!m_model) return true;
  try {
    if (!m_model->IsUpdated()) return true;
    const bool ok = m_model->FlushViewOfFile() != 0;
    // A failed write is reported by the result; the model must not try again (and show it) when
    // it is deleted.
    if (!ok) m_model->SetNewUpdateTime(false);
    return ok;
  } catch (CMatrixException* e) {
    e->Delete();
  } catch (...) {
  }
  try {
    m_model->SetNewUpdateTime(false);
  } catch (...) {
  }
  return false;
}

void CMoxsDtm::TakeSizes() {
  unsigned long columns = 0, rows = 0;
  m_model->GetSizes(m_origin, columns, rows, m_cellSizeX, m_cellSizeY, m_rotation);
  m_columns = uint32_t(columns);
  m_rows = uint32_t(rows);
}

void CMoxsDtm::Adopt(std::unique_ptr<CDTM> model, const char* file) {
  // What the object held is finished first, as Release would finish it.
  WriteModel();
  m_model = std::move(model);
  m_file = file;
  m_cell = 0;
  TakeSizes();
}

int CMoxsDtm::Create(const char* file, double originE, double originN, double rotation, double cellSizeX,
                     double cellSizeY, int columns, int rows, double zMin, double zMax) {
  return Guarded(0, [&] {
    if (!file || !*file || columns <= 0 || rows <= 0) return 0;
    // A compressed grid file holds an image below 4 GiB (96 header bytes, 2 per cell): a larger
    // grid could never be written, so it is not made.
    if (96.0 + 2.0 * double(columns) * double(rows) >= 4294967296.0) return 0;
    Moxs::sDepthCoding coding;
    if (!Moxs::DepthCodingFor(zMin, zMax, coding)) return 0;
    // Held in memory and written compressed at Release; an old file stays until then.
    auto model = std::make_unique<CDTM>(file, Gridpt(originE, originN, 0), static_cast<unsigned long>(columns),
                                        static_cast<unsigned long>(rows), cellSizeX, cellSizeY, rotation, 1);
    model->SetMinMaxDepth(coding.minDepth, coding.maxDepth, coding.interval, 0);
    Adopt(std::move(model), file);
    return 1;
  });
}

int CMoxsDtm::AddPoint(double e, double n, double z) {
  return Guarded(0, [&] {
    if (!m_model) return 0;
    // A point outside the grid is refused before the model is touched; the model itself would
    // put it in no cell either (and say so through ok).
    double x = 0, y = 0;
    m_model->EN2xy(e, n, x, y);
    if (!(x >= 0.0 && x < double(m_columns) && y >= 0.0 && y < double(m_rows))) return 0;
    bool ok = true;
    m_model->Add(Gridpt(e, n, z), &ok, CGPM::UPD_OVERWRITE);
    return ok ? 1 : 0;
  });
}

int CMoxsDtm::Open(const char* file) {
  return Guarded(0, [&] {
    if (!file || !*file) return 0;
    auto model = std::make_unique<CDTM>(file);
    Adopt(std::move(model), file);
    return 1;
  });
}

int CMoxsDtm::ResetIterator() {
  m_cell = 0;
  return 1;
}

int CMoxsDtm::GetNextPoint(double* e, double* n, double* z) {
  return Guarded(0, [&] {
    if (!m_model || m_columns == 0) return 0;
    const uint64_t cells = uint64_t(m_columns) * m_rows;
    while (m_cell < cells) {
      const uint64_t at = m_cell;
      const double column = double(at % m_columns), row = double(at / m_columns);
      ++m_cell;
      Gridpt p;
      if (m_model->xy2ENH(column, row, p)) {
        if (e) *e = p.x;
        if (n) *n = p.y;
        if (z) *z = p.z;
        return 1;
      }
    }
    return 0;
  });
}

int CMoxsDtm::Release() {
  const bool written = WriteModel();
  delete this;
  return written ? 0 : -1;
}
