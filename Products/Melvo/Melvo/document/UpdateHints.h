#pragma once
// The document's update broadcast as its senders see it: a hint number that every view of the
// document receives (the sender usually names no view, so it receives its own hint too). The
// document implements it over its views; tests record it.

#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "RealPolygon.h"

namespace Vyk {

enum UpdateHint : int {
  kHintPointLoadRequested = 14,
  kHintPointLoadFinished = 15,
  kHintTriangulationRequested = 16,
  kHintTriangulationFinished = 17,
  kHintOverviewSelection = 18,
  kHintZoomSelection = 19,
  kHintZoomSelectionLoaded = 20,
  kHintZoomViewSize = 22,
  kHintOverviewSize = 23,
  kHintZoomPanned = 24,
  kHintCollectExportAreas = 39,
  kHintNewLineSet = 41,
};

// What a hint carries beyond its number.
class CHintObject {
 public:
  virtual ~CHintObject() = default;
};

// Hint 41: a line of the lines dialog taken as the scroll line (kind 0), the selection polygon
// (kind 1) or the profile line (kind 2).
class CHintNewLineSet : public CHintObject {
 public:
  enum Kind : int { kScrollLine = 0, kSelectionPolygon = 1, kProfileLine = 2 };
  CHintNewLineSet() = default;
  CHintNewLineSet(int kind, CRealPolygon polygon) : kind(kind), polygon(std::move(polygon)) {}
  int kind = kScrollLine;
  CRealPolygon polygon;
};

// Hints 18, 19, 20 and 24: a selection as two opposite corners, each as northing and easting;
// a centre travels as both corners.
class CHintSelectionCoordinates : public CHintObject {
 public:
  CHintSelectionCoordinates() = default;
  CHintSelectionCoordinates(double northing1, double easting1, double northing2, double easting2)
      : northing1(northing1), easting1(easting1), northing2(northing2), easting2(easting2) {}
  static CHintSelectionCoordinates Centre(double northing, double easting) {
    return CHintSelectionCoordinates(northing, easting, northing, easting);
  }
  bool operator==(const CHintSelectionCoordinates& other) const {
    return northing1 == other.northing1 && easting1 == other.easting1 && northing2 == other.northing2 &&
           easting2 == other.easting2;
  }
  double northing1 = 0.0, easting1 = 0.0;
  double northing2 = 0.0, easting2 = 0.0;
};

// Hints 22 and 23: the new client size of a view.
class CHintPoint : public CHintObject {
 public:
  CHintPoint() = default;
  CHintPoint(int32_t width, int32_t height) : width(width), height(height) {}
  bool operator==(const CHintPoint& other) const { return width == other.width && height == other.height; }
  int32_t width = 0;
  int32_t height = 0;
};

// Hint 39: the views fill in the areas an export may be limited to; each polygon counts only
// when its flag is set.
class CHintExportAreas : public CHintObject {
 public:
  bool hasSelectionPolygon = false;
  bool hasPointBufferArea = false;
  bool hasSliceBoxFootprint = false;
  CRealPolygon selectionPolygon;
  CRealPolygon pointBufferArea;
  CRealPolygon sliceBoxFootprint;
};

class IUpdateHints {
 public:
  virtual ~IUpdateHints() = default;
  virtual void SendHint(int hint) = 0;
  // A hint with its object; a sink that reads no objects takes the number alone.
  virtual void SendHintObject(int hint, const CHintObject& object) {
    (void)object;
    SendHint(hint);
  }
  // The whole broadcast: a hint, its object (null when it carries none) and the view that sends
  // it, which then does not receive it (null: every view receives it). The sender is an identity
  // only, compared with the views' own; a sink that knows no views takes the hint and its object.
  virtual void SendHint(int hint, const CHintObject* object, const void* sender) {
    (void)sender;
    if (object)
      SendHintObject(hint, *object);
    else
      SendHint(hint);
  }
};

class CRecordingUpdateHints : public IUpdateHints {
 public:
  // One hint as it was sent; the object is a copy when it is of a kind the recorder knows.
  struct sRecordedHint {
    int hint = 0;
    std::shared_ptr<const CHintObject> object;
    const void* sender = nullptr;
  };

  using IUpdateHints::SendHint;
  void SendHint(int hint) override { SendHint(hint, nullptr, nullptr); }
  void SendHintObject(int hint, const CHintObject& object) override { SendHint(hint, &object, nullptr); }
  void SendHint(int hint, const CHintObject* object, const void* sender) override {
    std::lock_guard<std::mutex> guard(m_lock);
    m_hints.push_back(hint);
    if (auto* lineSet = dynamic_cast<const CHintNewLineSet*>(object)) m_lineSets.push_back(*lineSet);
    m_recorded.push_back({hint, CopyOf<CHintNewLineSet, CHintSelectionCoordinates, CHintPoint, CHintExportAreas>(object),
                          sender});
  }
  std::vector<sRecordedHint> Recorded() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_recorded;
  }
  std::vector<int> Hints() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_hints;
  }
  void Clear() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_hints.clear();
    m_lineSets.clear();
    m_recorded.clear();
  }
  // The line sets of the hints 41 received, in order.
  std::vector<CHintNewLineSet> LineSets() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_lineSets;
  }

 private:
  template <class... Kinds>
  static std::shared_ptr<const CHintObject> CopyOf(const CHintObject* object) {
    std::shared_ptr<const CHintObject> copy;
    ((copy = copy ? copy : CopyAs<Kinds>(object)), ...);
    return copy;
  }
  template <class Kind>
  static std::shared_ptr<const CHintObject> CopyAs(const CHintObject* object) {
    if (auto* typed = dynamic_cast<const Kind*>(object)) return std::make_shared<Kind>(*typed);
    return nullptr;
  }

  mutable std::mutex m_lock;
  std::vector<int> m_hints;
  std::vector<CHintNewLineSet> m_lineSets;
  std::vector<sRecordedHint> m_recorded;
};

}  // namespace Vyk
