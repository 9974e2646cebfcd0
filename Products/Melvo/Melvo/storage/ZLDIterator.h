#pragma once
// Sounding iterators: walk a terrain model, whole or inside a polygon or rectangle, optionally
// thinned by a filter hook. The sections to visit are read in the order of their blocks in the
// file, so a pass reads the file front to back; progress is the fraction of the soundings the
// pass will visit, and can be reported through an IProgress.
//
// An iterator belongs to its caller, holds no lock and must not outlive its model. First
// rebuilds the list of sections, so one iterator serves several passes. A damaged sounding
// block met during a pass raises Vyk::File::FormatError.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "IProgress.h"
#include "RealPolygon.h"
#include "RealRect.h"
#include "ZLDSection.h"
#include "ZLDSounding.h"

namespace VYK::ZLD2 {

class CZLD;

// The filter hook. Accept may change the values the caller receives; it returns 0 to return the
// sounding, 1 to pass over it, any other value to end the pass.
class CZLDIteratorFilter {
 public:
  virtual ~CZLDIteratorFilter() = default;
  virtual int Reserved() { return 0; }  // kept for the hook's layout; never called
  virtual int Accept(double* x, double* y, double* storedHeight, double* height, double* tpeH, double* tpeV,
                     int32_t* ping, int32_t* beam, int32_t* attribute, uint16_t* flags, int32_t sectionId,
                     int index) {
    return 0;
  }
};

class CZLDBaseIterator {
 public:
  explicit CZLDBaseIterator(CZLD& model);
  virtual ~CZLDBaseIterator();
  CZLDBaseIterator(const CZLDBaseIterator&) = delete;
  CZLDBaseIterator& operator=(const CZLDBaseIterator&) = delete;

  // Restricts the pass to the polygon (even-odd containment). With sectionsOnly set, every
  // sounding of a visited section is returned without testing it against the polygon.
  void SetPolygon(const CRealPolygon& polygon, bool sectionsOnly);
  // The polygon of the four corners, unless the rectangle is null.
  void SetRectangle(const CRealRectPosUp& rect, bool sectionsOnly);
  void SetFilter(CZLDIteratorFilter* filter) {
    DropRange();
    m_filter = filter;
    UpdateFastPath();
  }
  // Sections whose own soundings the pass leaves out whole, unread (their subtrees are still
  // walked): those for which `exclude` answers true when the list is built. Empty: none.
  void SetSectionExclusion(std::function<bool(const CZLDSection&)> exclude) { m_exclude = std::move(exclude); }
  // Reports the progress of each pass, at most once per percent; an Update that returns false
  // ends the pass. Null switches reporting off. The reporter is not owned.
  void SetProgress(IProgress* progress, std::string status = {}, std::string title = {});

  bool First(SZLDSounding& out);
  // The common step (inside a loaded section, no polygon test, no filter, no progress report
  // due) is decoded here, inline in the caller's loop, from a range of records of the current
  // section set once for many steps (records are decoded when their step comes, so changes the
  // caller makes meanwhile are seen). The range is dropped (the pass goes on from where the
  // caller is) when the section is released; everything else goes through NextSlow.
  bool Next(SZLDSounding& out) {
    if (m_rangeNext != m_rangeEnd && m_section->Version() == m_rangeVersion) {
      DecodeSoundingPacked(m_rangeNext, m_root, m_tpe, out);
      out.sectionId = m_sectionId;
      out.index = static_cast<uint16_t>(m_rangeIndex++);
      m_rangeNext += Sounding::kSize;
      return true;
    }
    return NextSlow(out);
  }
  // Short forms: x, y, the current height and the integer fields.
  bool First(double& x, double& y, double& height, int32_t& ping, int32_t& beam, int32_t& attribute,
             uint16_t& flags, int32_t& sectionId, int& index);
  bool Next(double& x, double& y, double& height, int32_t& ping, int32_t& beam, int32_t& attribute,
            uint16_t& flags, int32_t& sectionId, int& index);

  // Number of soundings the pass visits (the model's count without an area, or when the area is
  // within 10 of the model's extents on every side).
  int64_t GetTotal();
  double GetProgress();
  int64_t GetReturnedCount() const { return m_returned - (m_rangeEnd - m_rangeNext) / Sounding::kSize; }

  // The sections of the current pass, in file order (after First).
  const std::vector<CZLDSection*>& GetSections() const { return m_sections; }

 protected:
  bool NextSlow(SZLDSounding& out);
  // Sets the range to the next soundings of the current section (at least one).
  void StartRange();
  // Forgets the soundings of the range not yet handed out: the pass continues at the first of them.
  void DropRange() {
    const auto left = (m_rangeEnd - m_rangeNext) / Sounding::kSize;
    m_index -= static_cast<int>(left);
    m_returned -= left;
    m_rangeNext = m_rangeEnd = nullptr;
  }
  void EnterSection(CZLDSection* section);
  void UpdateFastPath();
  void BuildSectionList();
  void AddSubtree(CZLDSection* section);
  bool Step(SZLDSounding& out);
  int64_t CountSubtree(CZLDSection* section);
  bool SquareOverlaps(const CZLDSection* section) const;
  bool SquareInside(const CZLDSection* section) const;
  // The root's cell lies in the cell range of the pass.
  bool InCellRange(const CZLDSection* root) const;
  void ComputeCellRange();

  std::vector<CZLDSection*> m_sections;
  std::vector<uint8_t> m_inside;  // per listed section: its square lies inside the polygon
  std::size_t m_position = 0;
  CZLD& m_model;
  CZLDIteratorFilter* m_filter = nullptr;
  std::function<bool(const CZLDSection&)> m_exclude;
  bool m_tpe;
  CZLDSection* m_section = nullptr;
  bool m_hasArea = false;
  CRealPolygon m_polygon;
  bool m_sectionsOnly = false;
  int64_t m_firstColumn = 0, m_lastColumn = -1, m_firstRow = 0, m_lastRow = -1;
  int m_index = 0;
  int m_count = -1;  // soundings of the current section, -1 = not yet taken
  // The current section, taken once when the pass enters it.
  double m_rootX = 0.0, m_rootY = 0.0;
  double m_root[2] = {0.0, 0.0};  // the same, as DecodeSoundingPacked takes them
  int32_t m_sectionId = -1;
  bool m_sectionInside = false;  // its soundings need no polygon test
  // Next may take its inline step: inside the current section, no polygon test, no filter.
  bool m_fast = false;
  // Next takes the inline step while fewer soundings than this were returned (the count before
  // which the next progress report is due).
  int64_t m_fastLimit = INT64_MAX;
  // Soundings handed out or waiting in the range; m_index counts the range's soundings too.
  int64_t m_returned = 0;
  int64_t m_total = -1;
  // The range: records of the current section from m_rangeNext (index m_rangeIndex) to m_rangeEnd
  // not yet handed out; valid while the section's version is m_rangeVersion.
  const uint8_t* m_rangeNext = nullptr;
  const uint8_t* m_rangeEnd = nullptr;
  int m_rangeIndex = 0;
  uint32_t m_rangeVersion = 0;
  bool m_ended = true;

  IProgress* m_progress = nullptr;
  std::string m_status, m_title;
  int64_t m_passTotal = 0;
  int64_t m_nextReport = 0;
  int m_reportedPercent = -1;
};

class CZLDIterator : public CZLDBaseIterator {
 public:
  using CZLDBaseIterator::CZLDBaseIterator;
};

class CZLDIteratorQ : public CZLDBaseIterator {
 public:
  using CZLDBaseIterator::CZLDBaseIterator;
};

}  // namespace VYK::ZLD2
