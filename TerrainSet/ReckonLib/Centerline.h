#pragma once
// A centre line (alignment) of straight elements and circular arcs with chainage: vertices in
// line order, each with its chainage (kp), position, the centre of the arc to the next vertex
// (equal to its position when that element is straight) and the heading of the line there.
// Angles are radians, headings clockwise from north: bearing(dE, dN) = atan2(dE, dN).

#include <cstdint>
#include <vector>

#include "DrawContext.h"
#include "PlaneGeometry.h"
#include "ReckonApi.h"

class COnScreenWorld;
class CPenDefinitionList;

// A position in a centre line's vertex list; null is no position. Positions stay valid until
// the line is cleared.
struct __POSITION;
using POSITION = __POSITION*;

class RECKON_API CCenterPoint {
 public:
  double kp = 0;
  double easting = 0, northing = 0;
  double centreEasting = 0, centreNorthing = 0;
  double heading = 0;

  CCenterPoint() = default;
  CCenterPoint(double e, double n, double ce, double cn) : easting(e), northing(n), centreEasting(ce), centreNorthing(cn) {}
  CCenterPoint(const CCenterPoint&) = default;
  CCenterPoint& operator=(const CCenterPoint&) = default;
  virtual ~CCenterPoint();

  // True when the element from this vertex to the next is straight.
  bool IsStraight() const { return centreEasting == easting && centreNorthing == northing; }
};

class RECKON_API COldCenterline {
 public:
  COldCenterline();
  virtual ~COldCenterline();
  COldCenterline(const COldCenterline&) = delete;
  COldCenterline& operator=(const COldCenterline&) = delete;

  void Clear();
  // Appends a vertex; the new vertex, or null when it lies off the previous arc by more than
  // the precision.
  CCenterPoint* add(double easting, double northing, double centreEasting, double centreNorthing);

  int mirror() const { return m_mirror; }
  int mirror(int value);
  double precision() const { return m_precision; }
  double precision(double value);
  double StartKP() const { return m_startKP; }
  double StartKP(double value);

  // Chainage and offset of a position (0 and 0 without a candidate or with fewer than two
  // vertices).
  void ENtoDalDol(double easting, double northing, double& dal, double& dol) const;
  // A new vertex at that chainage and offset, owned by the caller; null with fewer than two
  // vertices.
  CCenterPoint* DalDoltoEN(double dal, double dol) const;
  // Heading of the line at the chainage of the position; 0 when there is none.
  double Heading(double easting, double northing) const;
  // Distance to the nearest vertex and the pair of vertices around it; -1 for fewer than two.
  double NearestPoints(double northing, double easting, POSITION& first, POSITION& second) const;
  // Non-zero on a hit (the nearest vertex closer than tolerance; *first the pair's first
  // vertex), else 0 and *first null. `point` holds the northing in x and the easting in y.
  int PointHit(POSITION* first, Point point, float tolerance) const;
  // Lowest and highest (northing, easting) over the vertices; 0 for an empty line.
  int GetMinMax(Point* lowest, Point* highest) const;
  // Draws the line with pen 0 of the list; false, nothing drawn, for fewer than two vertices.
  bool DrawTop(Vyk::Canvas::CDrawContext* dc, const COnScreenWorld& world, const CPenDefinitionList& pens) const;

  // The vertex list.
  int GetCount() const { return static_cast<int>(m_points.size()); }
  POSITION GetHeadPosition() const;
  POSITION GetTailPosition() const;
  // The vertex at pos, and pos moved to the next one (null after the last).
  CCenterPoint* GetNext(POSITION& pos) const;
  CCenterPoint* GetAt(POSITION pos) const;
  CCenterPoint* GetAt(int index) const;

 protected:
  void AddCenterPoint(CCenterPoint* point);
  bool Check(CCenterPoint* point);
  CCenterPoint* neh(double dal) const;
  CCenterPoint* neh(double dal, double dol) const;
  // The steps of ENtoDalDol; each takes the northing before the easting.
  bool Kpo(double northing, double easting, double& kp, double& off) const;
  void Kpo1(double northing, double easting, double& kp, double& off, bool& found) const;
  void Kpo2(double northing, double easting, double& kp, double& off, bool& found) const;
  void Kpop(double northing, double easting, const CCenterPoint& v, double& kp, double& off) const;
  bool Kpopp(double northing, double easting, const CCenterPoint& p, const CCenterPoint& r, double& kp, double& off) const;
  static void Kpomin(double kp, double off, double& keptKp, double& keptOff, bool& found);

  int m_mirror = 0;
  double m_precision = 0;
  double m_startKP = 0;

 private:
  std::vector<CCenterPoint*> m_points;
};
