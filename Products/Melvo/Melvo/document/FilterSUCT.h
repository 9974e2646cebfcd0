#pragma once
// FilterSUCT ("Tarvo++", kind 10): rejects soundings far from a CUBE surface of the cleaning
// area. The CUBE grid driver (VykCube.h) builds the surface part by part into CSUCTPointWriter,
// which keeps per node a band around the chosen hypothesis's depth and, at the end of each part,
// rejects the soundings of the part outside their node's band. The filter reads the model
// itself in its first Next, which hands out no point.
//
// Soundings take part, both in building the surface and in being judged, only when the area
// reader's acceptor takes them: inside the area, outside its holes (area kind 4), on an enabled
// line.

#include <memory>
#include <vector>

#include "MelvoFilterBase.h"
#include "RealPolygon.h"
#include "VykCubePointWriter.h"
#include "ZLDIterator.h"

namespace VYK::ZLD2 {
class CZLD;
}

namespace Vyk::Melvo::Filters {

class SmartReader;
class SmartReaderPointAcceptor;

// The sounding filter of the CUBE driver: soundings the acceptor refuses are skipped; a
// sounding whose two uncertainties are both zero cannot be weighed, and the first one asks the
// user (string 232) whether to stop: No skips it and every later one silently, Yes stops the
// whole run (Stopped), so no part is judged against a surface built from part of its soundings.
class CCubeExportPointFilter : public VYK::ZLD2::CZLDIteratorFilter {
 public:
  // Without an acceptor every sounding takes part.
  explicit CCubeExportPointFilter(SmartReaderPointAcceptor* acceptor = nullptr) : m_acceptor(acceptor) {}
  int Accept(double* x, double* y, double* storedHeight, double* height, double* tpeH, double* tpeV, int32_t* ping,
             int32_t* beam, int32_t* attribute, uint16_t* flags, int32_t sectionId, int index) override;
  bool Continue() const { return m_continue; }
  bool Stopped() const { return m_stopped; }

 private:
  SmartReaderPointAcceptor* m_acceptor;
  bool m_continue = false;
  bool m_stopped = false;
};

class CSUCTPointWriter : public CVykCubePointWriter {
 public:
  struct sNode {
    float depth = 0.0f, ratio = 0.0f, uncertainty = 0.0f;
    double upper = 0.0, lower = 0.0;
    bool valid = false;
  };

  // acceptor: which soundings are judged (null: all); stop: the run's sounding filter, whose
  // stop leaves the interrupted part unjudged (null: none).
  CSUCTPointWriter(VYK::ZLD2::CZLD& model, double cell, double above, double below,
                   SmartReaderPointAcceptor* acceptor = nullptr, const CCubeExportPointFilter* stop = nullptr);

  bool Begin(const CRealRectPosUp& area, bool withHypotheses) override;
  bool End() override { return true; }
  bool SetOrigin(double x, double y) override;
  bool SetGridSize(int columns, int rows) override;
  bool EndPart(const CRealRectPosUp& rectangle) override;
  bool WriteNode(double x, double y, double depth, double ratio, double uncertainty, int count) override;
  bool WriteHypotheses(int, int, const double*, const double*, const int*) override { return true; }

  int64_t GetRejected() const { return m_rejected; }
  // Nodes of the current part (columns x rows, row-major); empty before the first node.
  const std::vector<sNode>& Nodes() const { return m_nodes; }

 private:
  VYK::ZLD2::CZLD& m_model;
  SmartReaderPointAcceptor* m_acceptor;
  const CCubeExportPointFilter* m_stop;
  double m_cell, m_above, m_below;
  int m_columns = 0, m_rows = 0;
  double m_originX = 0.0, m_originY = 0.0;  // x of the first column - cell/2, y of the first row + cell/2
  bool m_fresh = true;
  std::vector<sNode> m_nodes;
  int64_t m_rejected = 0;
};

class FilterSUCT : public CMelvoFilterBase {
 public:
  static constexpr uint32_t kModeFlags = 0xE0FFF;  // own pass, the area reader hands out no points

  FilterSUCT();
  void GetClassId(GUID& id) const override;
  // Ids 1, 3, 4 with 8 bytes (no range test); id 2 with 4 bytes and 0x1001 to 0x1003.
  bool SetParameter(int id, const void* data, int size, bool interactive) override;
  bool Next(FilterPoint& point) override;
  bool Apply(FilterPoint&) override { return false; }
  bool Finish() override { return !m_failed; }
  void SetProgress(IProgress* progress) { m_progress = progress; }

  double GetCellSize() const { return m_cell; }
  int GetMethod() const { return m_method; }  // 0 priority, 1 likelihood, 2 posterior
  double GetAbove() const { return m_above; }
  double GetBelow() const { return m_below; }
  int64_t GetRejected() const { return m_rejectedCount; }

 private:
  bool Run(SmartReader& area);

  double m_cell = 2.0;
  int m_method = 0;
  double m_above = 4.0, m_below = 2.0;
  IProgress* m_progress = nullptr;
  bool m_ran = false;
  bool m_failed = false;
  int64_t m_rejectedCount = 0;
};

}  // namespace Vyk::Melvo::Filters
