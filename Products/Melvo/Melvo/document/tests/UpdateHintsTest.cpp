// The update broadcast's full form: a sink that knows only numbers and objects still gets every
// hint, and the recorder keeps each object with the sender that sent it.

#include "UpdateHints.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Vyk;

namespace {

// A sink of the older kind: numbers, and objects by reference.
class CNumbersAndObjects : public IUpdateHints {
 public:
  void SendHint(int hint) override { numbers.push_back(hint); }
  void SendHintObject(int hint, const CHintObject& object) override {
    withObject.push_back(hint);
    // Keeps the address, not a copy, so the entry is usable only while the caller's object lives.
    objects.push_back(&object);
  }
  std::vector<int> numbers, withObject;
  std::vector<const CHintObject*> objects;
};

TEST(UpdateHints, TheFullFormReachesSinksThatKnowNoSenders) {
  CNumbersAndObjects sink;
  // The override of SendHint(int) hides the inherited three-argument overload, so the calls go
  // through the interface.
  IUpdateHints& hints = sink;
  const CHintPoint size(600, 300);
  const int view = 0;
  hints.SendHint(kHintZoomViewSize, &size, &view);
  // With no object the hint must arrive as a bare number: 40 lands in numbers, and objects still
  // holds one entry.
  hints.SendHint(kHintNewLineSet - 1, nullptr, &view);
  EXPECT_EQ(sink.withObject, std::vector<int>{22});
  ASSERT_EQ(sink.objects.size(), 1u);
  EXPECT_EQ(sink.objects[0], &size);
  EXPECT_EQ(sink.numbers, std::vector<int>{40});
}

TEST(UpdateHints, RecorderKeepsCopiesOfTheObjectsAndTheSender) {
  CRecordingUpdateHints recorder;
  IUpdateHints& hints = recorder;
  const int zoomView = 0;
  {
    // This object and areas die at the closing brace, and the CHintPoint temporary even sooner, so
    // the later checks must read the recorder's own copies.
    const auto centre = CHintSelectionCoordinates::Centre(6500000.5, 420000.25);
    hints.SendHint(kHintZoomPanned, &centre, &zoomView);
    CHintExportAreas areas;
    areas.hasPointBufferArea = true;
    areas.pointBufferArea = CRealPolygon(3);
    hints.SendHint(kHintCollectExportAreas, &areas, nullptr);
    hints.SendHintObject(kHintOverviewSize, CHintPoint(300, 200));
    hints.SendHint(kHintPointLoadRequested);
  }
  EXPECT_EQ(recorder.Hints(), (std::vector<int>{24, 39, 23, 14}));
  const auto recorded = recorder.Recorded();
  ASSERT_EQ(recorded.size(), 4u);
  EXPECT_EQ(recorded[0].sender, &zoomView);
  // The cast yields null if copying had cut the object down to its base class, so it also checks
  // that the concrete type survived.
  auto* selection = dynamic_cast<const CHintSelectionCoordinates*>(recorded[0].object.get());
  ASSERT_NE(selection, nullptr);
  // A centre is one point given as both corners, hence the repeated pair.
  EXPECT_EQ(*selection, CHintSelectionCoordinates(6500000.5, 420000.25, 6500000.5, 420000.25));
  auto* areas = dynamic_cast<const CHintExportAreas*>(recorded[1].object.get());
  ASSERT_NE(areas, nullptr);
  EXPECT_FALSE(areas->hasSelectionPolygon);
  EXPECT_TRUE(areas->hasPointBufferArea);
  EXPECT_EQ(areas->pointBufferArea.GetCount(), 3u);
  EXPECT_EQ(recorded[1].sender, nullptr);
  auto* size = dynamic_cast<const CHintPoint*>(recorded[2].object.get());
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(*size, CHintPoint(300, 200));
  // A bare number still gets an entry, with a null object, so Recorded() keeps the same positions
  // as Hints().
  EXPECT_EQ(recorded[3].object, nullptr);
  recorder.Clear();
  EXPECT_TRUE(recorder.Recorded().empty());
}

}  // namespace
