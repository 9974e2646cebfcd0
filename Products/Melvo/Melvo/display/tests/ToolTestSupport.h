#pragma once
// Stand-ins for the tools' window side: a view with a plain linear transform, a window that
// records what the tools do with it, a scripted event source.

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "ToolHost.h"

namespace Vyk::DisplayManagers::testing {

// A 400 x 300 view: 600 pixels per degree both ways (0.1 arc minute, 0.1 NM at the equator, per
// pixel); pixel (0, 100) is longitude 0, latitude 0; y grows southwards.
class CLinearView : public IToolView {
 public:
  static constexpr double kPixelsPerDegree = 600.0;
  sDeviceRect rect{0, 0, 400, 300};

  sDeviceRect GetDeviceRect() const override { return rect; }
  sWorldPoint DeviceToWorld(sDevicePoint p) const override {
    return {p.x / kPixelsPerDegree, (100 - p.y) / kPixelsPerDegree};
  }
  sDevicePoint WorldToDevice(const sWorldPoint& w) const override {
    return {static_cast<int32_t>(std::lround(w.x * kPixelsPerDegree)),
            static_cast<int32_t>(std::lround(100 - w.y * kPixelsPerDegree))};
  }
};

// Records captures, restores and what was shown over the picture (the last drawing).
class CRecordingWindow : public IToolWindow {
 public:
  int captures = 0;
  int releases = 0;
  int restores = 0;
  int shows = 0;
  bool captured = false;
  CToolDrawing lastDrawing;

  void CaptureMouse() override {
    ++captures;
    captured = true;
  }
  void ReleaseMouse() override {
    ++releases;
    captured = false;
  }
  void RestorePicture() override {
    ++restores;
    lastDrawing.Clear();
  }
  void ShowOverPicture(const std::function<void(IToolPainter&)>& paint) override {
    ++shows;
    lastDrawing.Clear();
    paint(lastDrawing);
  }
};

// Hands out its events in order; then the fetch fails (the application is quitting).
class CScriptedEvents : public IToolEventSource {
 public:
  explicit CScriptedEvents(std::vector<sToolEvent> events) : m_events(std::move(events)) {}
  bool Fetch(sToolEvent& event) override {
    if (m_next >= m_events.size()) return false;
    event = m_events[m_next++];
    return true;
  }
  size_t Fetched() const { return m_next; }

 private:
  std::vector<sToolEvent> m_events;
  size_t m_next = 0;
};

}  // namespace Vyk::DisplayManagers::testing
