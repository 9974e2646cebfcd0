#pragma once
// Survey lines: the planned track of a survey as a point, a straight line or a chain of straight
// and circular sections, answering for any position its chainage and offset along the line (or,
// for a point line, its distance and bearing to the point).
//
// Bearings are degrees clockwise from grid north, 0..360; a bearing b moves a point by
// (sin b, cos b) per unit of distance. A positive offset lies to the right of the direction of
// travel (bearing + 90). A positive radius puts an arc's centre to the right of its chord.
//
// Both records serialise through Vyk::IArchive (sections version 3, lines version 4); the
// import plug-in stores them in its processed-data files.

#include <cstdint>
#include <string>
#include <vector>

#include "Archive.h"

namespace Vyk::Lines {

// What a position is, seen from a section.
struct sSectionPosition {
  double along = 0.0;          // distance along the section from its start
  double offset = 0.0;         // signed perpendicular offset (right positive)
  double remaining = 0.0;      // distance along to the end
  double toStart = 0.0;        // plane distance to the start point
  double toEnd = 0.0;          // plane distance to the end point
  double bearingToStart = 0.0; // from the position to the start point
  double bearingToEnd = 0.0;   // from the position to the end point
  double chainage = 0.0;
  double height = 0.0;         // the section's height at the foot of the position
};

}  // namespace Vyk::Lines

class CSection : public Vyk::ISerializable {
 public:
  static constexpr int32_t kVersion = 3;
  static constexpr int32_t kBeyondStart = 1;  // may be projected before its start
  static constexpr int32_t kBeyondEnd = 2;    // may be projected beyond its end

  CSection();
  CSection(double sx, double sy, double sz, double ex, double ey, double ez, double radius, double startChainage,
           double endChainage, double extra1, double extra2, bool beyondStart, bool beyondEnd);
  ~CSection() override = default;
  CSection(const CSection&) = default;
  CSection& operator=(const CSection&) = default;

  // An arc whose radius is shorter than half its chord has no centre: such a section is not
  // valid, and the lines refuse it.
  bool IsValid() const { return m_valid; }

  void SetStart(double x, double y, double z);
  void SetEnd(double x, double y, double z);
  void SetRadius(double radius);
  void SetChainage(double start, double end);
  void SetFlags(int32_t flags) { m_flags = flags; }
  void Reverse();

  double StartX() const { return m_start[0]; }
  double StartY() const { return m_start[1]; }
  double StartZ() const { return m_start[2]; }
  double EndX() const { return m_end[0]; }
  double EndY() const { return m_end[1]; }
  double EndZ() const { return m_end[2]; }
  double Radius() const { return m_radius; }
  double StartChainage() const { return m_startChainage; }
  double EndChainage() const { return m_endChainage; }
  double Extra1() const { return m_extra[0]; }
  double Extra2() const { return m_extra[1]; }
  int32_t Flags() const { return m_flags; }
  int32_t Version() const { return m_version; }

  bool IsArc() const { return m_radius != 0.0 && m_chord > 0.0; }
  double ChordBearing() const { return m_chordBearing; }
  double StartTangent() const { return m_startTangent; }
  double EndTangent() const { return m_endTangent; }
  double ChordLength() const { return m_chord; }
  double Length() const { return m_length; }        // plane length along the section
  double Length3D() const { return m_length3D; }
  double CentreX() const { return m_centre[0]; }
  double CentreY() const { return m_centre[1]; }
  double Scale() const { return m_scale; }          // chainage per unit of length

  // The position at a chainage (converted by the scale; along the arc for an arc), moved by
  // the offset to the right of the direction there (to the left when the chainage decreases).
  void PointAt(double chainage, double offset, double& x, double& y) const;
  void PointAtThousandths(double chainage, double offset, double& x, double& y) const {
    PointAt(chainage * 0.001, offset, x, y);
  }
  // The tangent bearing at a distance along the section.
  double BearingAt(double along) const;
  // Everything about a position; the last query is cached.
  const Vyk::Lines::sSectionPosition& Locate(double x, double y, double z = 0.0, double reference = 0.0) const;
  // 0 within 0.01 of the section; else 1..4 for the compass quarter (north, east, south, west)
  // in which the position lies as seen across the section.
  int SideCode(double x, double y) const;
  // The same section moved sideways by distance (right positive); arcs keep their centre.
  CSection Parallel(double distance) const;

  bool operator==(const CSection& other) const;
  bool operator!=(const CSection& other) const { return !(*this == other); }

  void Save(Vyk::IArchive& archive, int32_t form) const override;
  void Load(Vyk::IArchive& archive) override;

 private:
  void Recompute();

  int32_t m_version = kVersion;
  double m_start[3] = {0, 0, 0};
  double m_end[3] = {0, 0, 0};
  double m_radius = 0.0;
  double m_startChainage = 0.0, m_endChainage = 0.0;
  double m_extra[2] = {0, 0};
  int32_t m_flags = 0;

  // Derived values.
  bool m_valid = true;
  double m_chord = 0.0, m_chordBearing = 0.0, m_dz = 0.0, m_chord3D = 0.0;
  double m_startTangent = 0.0, m_endTangent = 0.0;
  double m_length = 0.0, m_length3D = 0.0;
  double m_angle = 0.0;  // swept angle of an arc, radians
  double m_centre[2] = {0, 0};
  double m_scale = 1.0;
  double m_arcToChord = 1.0;
  double m_scaleFactors[3] = {1.0, 1.0, 1.0};

  // The position cache.
  mutable bool m_cached = false;
  mutable double m_cacheIn[4] = {0, 0, 0, 0};
  mutable Vyk::Lines::sSectionPosition m_cache;
};

class CSurveyLine : public Vyk::ISerializable {
 public:
  static constexpr int32_t kVersion = 4;
  enum Type : int32_t { kPoint = 0, kStraight = 1, kPolyline = 2 };
  // Flags.
  static constexpr int32_t kDefaultBit = 0x1;
  static constexpr int32_t kOtherSide = 0x2;       // offsets counted to the other side
  static constexpr int32_t kIncreasing = 0x4;      // chainage increases along the line
  static constexpr int32_t kOneToOne = 0x1000;     // chainage runs one to one with distance
  static constexpr int32_t kScaled = 0x2000;
  static constexpr int32_t kScaleFixed = 0x4000;   // the scaled state was set by the user
  static constexpr int32_t kDefaultFlags = kDefaultBit | kIncreasing;

  CSurveyLine() { Clear(); }
  ~CSurveyLine() override = default;
  CSurveyLine(const CSurveyLine&) = default;
  CSurveyLine& operator=(const CSurveyLine&) = default;

  void Clear();
  void SetPoint(double x, double y, double z, double extra1 = 0.0, double extra2 = 0.0, double radius = 0.0);
  // False (line unchanged) for a zero length or an arc without a centre.
  bool SetStraight(double sx, double sy, double sz, double ex, double ey, double ez, double startChainage,
                   double endChainage, double radius = 0.0, double extra1 = 0.0, double extra2 = 0.0);
  // Empties the line and appends every valid section of non-zero length; returns how many.
  int SetSections(const std::vector<CSection>& sections);
  void AppendPoint(double x, double y, double z, double chainage = 0.0, double extra1 = 0.0, double extra2 = 0.0);
  // For a line of one section.
  bool Extend(double distance);
  bool ReplaceByCentred(double length);
  bool RemoveSections(int first, int count, bool keepChainage);

  // The calls of the level models, which keep their lines as chains of straight sections.
  // One section as those callers hand it over and take it back.
  struct sSectionRecord {
    double start[3] = {0, 0, 0};  // east, north, height
    double end[3] = {0, 0, 0};
    double startChainage = 0.0, endChainage = 0.0;
    double value1 = 0.0, value2 = 0.0;
  };
  // Empties the line and sets its name, its comment (kept as the file name) and its three numbers.
  void Reset(const std::string& lineName, const std::string& comment, int32_t number1, int32_t number2,
             int32_t number3);
  // The first point starts the line, each further one adds a section from the previous end; the
  // line's first section starts at the first point's chainage, and chainage 0 continues from
  // the previous end by the section's length.
  void AddPoint(double east, double north, double height, double chainage, double value1, double value2);
  // One straight section per record, in order; records without length are passed over. Returns
  // how many were appended.
  int AppendSections(const std::vector<sSectionRecord>& records);
  // Fills every output given from the section at index; false (outputs untouched) outside.
  bool GetSection(int index, double* start, double* end, double* startChainage, double* endChainage,
                  double* value1, double* value2) const;
  int GetSectionCount() const { return static_cast<int>(m_sections.size()); }

  void AssignChainage(double start, double end);  // in proportion to the section lengths
  void AssignChainageSteps(double start);          // in steps of the section lengths
  double ChainageScale() const;

  double Length() const;
  double Length3D() const;

  // Position queries.
  int FindSection(double x, double y) const;
  // The chainage of the point's projection on the section nearest to it (the search starts at
  // the section found for the previous point; a repeated point reuses it); 0 without sections.
  double GetDistanceAlong(double x, double y) const;
  // The packet version of the stored line.
  static int32_t GetVersion() { return kVersion; }
  // type 0: distance and bearing to the point; type 1: chainage and offset; type 2: chainage
  // in kilometres and offset. The offset is positive to the right of the direction in which the
  // chainage grows (to the left with kOtherSide), so FromLine(ToLine(position)) is the position
  // on lines of either chainage direction. False when no section serves.
  bool ToLine(double x, double y, double& first, double& second) const;
  bool FromLine(double first, double second, double& x, double& y) const;
  // The labels of the two coordinates of the line type.
  void Labels(std::string& first, std::string& second, bool bearingUnit = true) const;

  // The parallel line ("Bargetrack (<offset>)") of source at offset, on the requested side.
  void MakeParallel(const CSurveyLine& source, double offset, bool otherSide);

  bool operator==(const CSurveyLine& other) const;
  bool operator!=(const CSurveyLine& other) const { return !(*this == other); }

  void Save(Vyk::IArchive& archive, int32_t form) const override;
  void Load(Vyk::IArchive& archive) override;

  std::string name;
  std::string fileName;
  int32_t type = kStraight;
  int32_t offset = 0;
  int32_t further = 0;
  int32_t flags = kDefaultFlags;
  bool searchAll = false;
  bool searchAllOnFailure = false;
  const std::vector<CSection>& Sections() const { return m_sections; }
  int32_t Version() const { return m_version; }

 private:
  void ResetCache() const {
    m_cachedSection = -1;
    m_cacheX = m_cacheY = 0.0;
  }
  void UpdateScaleState();
  int SearchRange(double x, double y, int first, int last) const;
  int SectionForChainage(double chainage) const;

  int32_t m_version = kVersion;
  std::vector<CSection> m_sections;
  mutable double m_cacheX = 0.0, m_cacheY = 0.0;
  mutable int m_cachedSection = -1;
  // The last parallel line built: source, side, offset.
  bool m_parallelValid = false;
  CSurveyLine* m_parallelSourceTag = nullptr;
  std::vector<CSection> m_parallelSource;
  bool m_parallelSide = false;
  double m_parallelOffset = 0.0;
};
