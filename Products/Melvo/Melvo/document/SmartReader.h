#pragma once
// SmartReader: the area reader of a cleaning run. It reads the soundings of the open terrain
// model (in the process-wide point buffer) that lie inside the cleaning area and belong to an
// enabled survey line, hands them out one by one (or cell by cell through the grid splitter),
// and writes every point it takes back into the model: the flags, and the height when the
// point says it changed.
//
// Life of one run: SetDocument, SetAreaKind, SetArea (AddHole for kind 4), an optional hook;
// then per pass SetMode, Prepare, Next/Write until Next fails, Commit. Prepare takes a reader
// of the point buffer's data lock and Commit (or the destructor) gives it back, so the views'
// loads wait while a pass runs.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "FilterDocument.h"
#include "PolygonContainment.h"
#include "ReaderBase.h"
#include "RealRect.h"
#include "ZLDPointSplitter.h"
#include "ZLDSounding.h"

namespace VYK::ZLD2 {
class CZLD;
class CZLDIterator;
}  // namespace VYK::ZLD2

namespace Vyk {
class CMelvoPointBuffer;
class CVYKGrid;
}  // namespace Vyk

namespace Vyk::Melvo::Filters {

// The sounding's values into the point: from the iterator's sounding or the splitter's point,
// which name their fields alike.
template <class Sounding>
void CopySounding(const Sounding& s, FilterPoint& p) {
  p.x = s.x;
  p.y = s.y;
  p.importedZ = s.storedHeight;
  p.z = s.height;
  p.horizontalUncertainty = s.tpeH;
  p.verticalUncertainty = s.tpeV;
  p.pingIndex = s.ping;
  p.beam = s.beam;
  p.onlineFlags = static_cast<uint32_t>(s.attribute);
  p.flags = s.flags;
  p.sectionId = s.sectionId;
  p.index = s.index;
}

// The cleaning area kinds of the cleaning command.
enum AreaKind : int {
  kAreaSliceBox = 0,
  kAreaView = 1,
  kAreaEntireSurvey = 2,
  kAreaInsidePolygon = 3,
  kAreaOutsidePolygon = 4,
};

// Decides whether a sounding takes part: its line is enabled and, unless the area kind is 2,
// it lies inside the area polygon and inside none of the holes. Decisions that hold for every
// sounding (all lines enabled, no area test) are taken once in Setup.
class SmartReaderPointAcceptor : public VYK::ZLD2::ZLDPointAcceptor {
 public:
  // The document may be null (every line enabled). The model must outlive the acceptor.
  void Setup(VYK::ZLD2::CZLD* model, IFilterDocument* document, int areaKind, const CRealPolygon& area,
             const std::vector<CRealPolygon>& holes);
  bool Accept(const VYK::ZLD2::ZLDPoint& point) override { return Accept(point.ping, point.x, point.y); }
  bool Accept(int32_t ping, double x, double y) { return AcceptLine(ping) && AcceptPosition(x, y); }
  bool AcceptLine(int32_t ping) {
    return m_lines == kLinesAll || (m_lines == kLinesAsk && m_document->IsPingEnabled(*m_model, ping));
  }
  bool AcceptPosition(double x, double y) const {
    if (!m_testArea) return true;
    if (!m_area.Contains(x, y)) return false;
    for (const CPolygonContainment& hole : m_holes)
      if (hole.Contains(x, y)) return false;
    return true;
  }
  // What the area test answers for every point of a square (a model section): all pass, none
  // passes, or each must be tested.
  enum Verdict : uint8_t { kTestEach, kAllPass, kNonePass };
  Verdict SquareVerdict(double x0, double y0, double side) const;

 private:
  enum Lines { kLinesAll, kLinesNone, kLinesAsk };
  Lines m_lines = kLinesAll;
  bool m_testArea = false;
  VYK::ZLD2::CZLD* m_model = nullptr;
  IFilterDocument* m_document = nullptr;
  CPolygonContainment m_area;
  std::vector<CPolygonContainment> m_holes;
};

// Hands out the soundings of an area cell by cell: the area's rectangle is cut into parts of
// about 16 cells' worth of soundings by the zoom grid's counts (layer 0); each part that meets
// the area polygon is gathered by the model's point splitter (accepted soundings only; the
// outer parts reach the area's border) and cut, along the part's own rectangle, into cells of
// cellSize to 2 x cellSize - 1 points. Without a zoom grid the whole rectangle is one part.
class GridSplitter {
 public:
  GridSplitter(VYK::ZLD2::CZLD& model, CVYKGrid* grid, VYK::ZLD2::ZLDPointAcceptor& acceptor);
  ~GridSplitter();
  // The area polygon (closed rectangle for the entire survey); its bounding rectangle is cut.
  void SetArea(const CRealPolygon& area);
  // Lists the parts; false when there are none.
  bool Start(int cellSize, bool skipRejected);
  // The next point; `last` is set for the last point of its cell. False at the end.
  bool Next(VYK::ZLD2::ZLDPoint& point, bool& last);
  // Parts done / parts x 100, clamped to 0..100.
  int GetProgress() const;
  std::size_t GetPartCount() const { return m_parts.size(); }

 private:
  bool LoadNextPart();

  VYK::ZLD2::CZLD& m_model;
  CVYKGrid* m_grid;
  VYK::ZLD2::ZLDPointAcceptor& m_acceptor;
  CRealPolygon m_area;
  CRealRectPosUp m_rect;
  struct sPart {
    CRealRectPosUp own, gather;
  };
  std::vector<sPart> m_parts;
  std::size_t m_nextPart = 0;
  int m_cellSize = 1;
  bool m_skipRejected = true;
  std::unique_ptr<VYK::ZLD2::ZLDPointSplitter> m_splitter;
  std::size_t m_leaf = 0, m_inLeaf = 0;
};

class SmartReader : public CReaderBase {
 public:
  // The read-flag and write-flag words of the reader and of every point it hands out.
  static constexpr uint32_t kReadFlagsHandedOut = 0xFFFFFFFF;
  static constexpr uint32_t kWriteFlagsHandedOut = 0x200;

  // Over the process-wide point buffer unless one is given (not owned; it must outlive the reader).
  explicit SmartReader(CMelvoPointBuffer* buffer = nullptr);
  ~SmartReader() override;
  SmartReader(const SmartReader&) = delete;
  SmartReader& operator=(const SmartReader&) = delete;

  // Takes the document's line selection and vertical reference value; not owned. True.
  bool SetDocument(IFilterDocument* document);
  bool SetAreaKind(int kind) {
    m_areaKind = kind;
    return true;
  }
  void AddHole(const CRealPolygon& hole) { m_holes.push_back(hole); }
  // The reader owns the hook and destroys it with itself.
  void SetHook(std::unique_ptr<CFilterHook> hook) { m_hook = std::move(hook); }

  bool Prepare() override;
  bool Commit() override;
  // The common step hands out the next sounding read ahead, copied once into the point; the
  // rest goes through NextSlow.
  bool Next(FilterPoint& point) override {
    if (m_batchNext < m_batchCount) {
      HandOut(m_batch[m_batchNext++], point);
      return true;
    }
    return NextSlow(point);
  }
  bool Write(const FilterPoint& point) override;
  bool SetMode(uint32_t mode) override;
  void SetOption(int key, int value) override;
  int GetProgress() override;
  bool GetPing(uint32_t pingIndex, PingInfo& out) override;
  bool GetTransducerPosition(uint32_t pingIndex, TransducerPosition& out) override;

  // For the filters that read the model themselves.
  IFilterDocument* GetDocument() const { return m_document; }
  VYK::ZLD2::CZLD& GetModel();
  CMelvoPointBuffer& GetPointBuffer() { return *m_buffer; }
  SmartReaderPointAcceptor& GetAcceptor() { return m_acceptor; }
  int GetAreaKind() const { return m_areaKind; }
  const std::vector<CRealPolygon>& GetHoles() const { return m_holes; }
  double GetVerticalReference() const { return m_verticalReference; }
  // Points handed out in the current pass.
  int64_t GetHandedOutCount() const { return m_handedOut; }
  // A damaged block met while reading: the pass ended early and Commit answers false.
  bool HasReadFailure() const { return m_readFailed; }

 private:
  bool NextSlow(FilterPoint& point);
  bool NextFromIterator(FilterPoint& point);
  // The sounding into the point, stamped as handed out (status 0).
  void HandOut(const VYK::ZLD2::SZLDSounding& s, FilterPoint& p) {
    ++m_handedOut;
    CopySounding(s, p);
    p.readFlags = kReadFlagsHandedOut;
    p.writeFlags = kWriteFlagsHandedOut;
    p.status = 0;
    p.bufferIndex = 0;
    p.verticalReference = m_verticalReference;
    m_last = AsRead(s.sectionId, s.index, s.flags);
  }
  // A sounding's address and flags in one word, stored and compared in one piece (Write reads
  // it back at once after it was stored).
  static uint64_t AsRead(int32_t sectionId, uint16_t index, uint16_t flags) {
    return static_cast<uint64_t>(static_cast<uint32_t>(sectionId)) | static_cast<uint64_t>(index) << 32 |
           static_cast<uint64_t>(flags) << 48;
  }
  static uint64_t AsRead(const FilterPoint& point) { return AsRead(point.sectionId, point.index, point.flags); }
  bool NextFromSplitter(FilterPoint& point);
  bool FillBatch();
  void ReleaseLock();
  // The area verdict of a section's square, decided once per pass.
  uint8_t SectionVerdict(int32_t sectionId);
  void UpdateIteratorProgress();
  void Stamp(FilterPoint& point, uint32_t status);

  CMelvoPointBuffer* m_buffer;
  IFilterDocument* m_document = nullptr;
  std::vector<CRealPolygon> m_holes;
  int m_areaKind = kAreaSliceBox;
  bool m_stop = false;
  bool m_useSplitter = false;
  bool m_skipRejected = true;
  int m_cellSize = 0;
  int64_t m_handedOut = 0;
  int64_t m_visited = 0;
  int64_t m_passTotal = 0;
  int m_progress = 0;
  double m_verticalReference = 0.0;
  bool m_locked = false;
  bool m_started = false;
  bool m_exhausted = false;
  bool m_readFailed = false;
  SmartReaderPointAcceptor m_acceptor;
  std::unique_ptr<VYK::ZLD2::CZLDIterator> m_iterator;
  // Accepted soundings read ahead (iterator mode), decoded in place.
  static constexpr std::size_t kBatchSize = 256;
  std::vector<VYK::ZLD2::SZLDSounding> m_batch;
  std::size_t m_batchNext = 0, m_batchCount = 0;
  std::unique_ptr<GridSplitter> m_splitter;
  std::unique_ptr<CFilterHook> m_hook;
  // The last point handed out, as read: a write of that point with the same flags and no new
  // height changes nothing in the model and is skipped.
  uint64_t m_last = 0xFFFFFFFF;
  // The area verdict of each section met in the pass, by section id (0 = not yet decided).
  std::vector<uint8_t> m_sectionVerdicts;
  int32_t m_currentSection = -1;
  uint8_t m_currentVerdict = 0;
  std::map<uint32_t, PingInfo> m_pings;
  std::map<uint32_t, TransducerPosition> m_positions;
};

}  // namespace Vyk::Melvo::Filters
