#pragma once
// The point readers of the cleaning pipeline: a pull chain in which a reader hands out one
// FilterPoint at a time and takes it back for write-back. SmartReader reads the soundings of
// the open terrain model inside a cleaning area (SmartReader.h); ChainReader presents a filter
// as a reader to the next filter of a chain (ChainReader.h).

#include <cstdint>
#include <memory>

#include "FilterPoint.h"
#include "RealPolygon.h"

namespace Vyk::Melvo::Filters {

// Mode bits of a pass (the union of the mode words of its filters) that the readers act on.
enum : uint32_t {
  kModeGridSplitter = 0x10000,    // points handed out cell by cell
  kModeNewPass = 0x20000,         // the filter starts a new pass
  kModeNoPoints = 0x40000,        // the reader hands out no points: the filter reads the model itself
  kModeEndsPass = 0x80000,        // the pass ends after this filter
  kModeEntireSurvey = 0x100000,   // the filter works only on the entire survey
};

// Option keys of SetOption.
enum : int {
  kOptionCellSize = 0,        // raise the grid splitter's cell size request to the value
  kOptionSkipRejected = 1,    // the grid splitter skips rejected points when the value is 0
};

class CReaderBase {
 public:
  virtual ~CReaderBase() = default;
  virtual bool Prepare() = 0;
  virtual bool Commit() = 0;
  virtual bool Next(FilterPoint& point) = 0;
  virtual bool Write(const FilterPoint& point) = 0;
  virtual uint32_t GetReadFlags() { return m_readFlags; }
  virtual uint32_t GetWriteFlags() { return m_writeFlags; }
  virtual bool HasReadFlags(uint32_t mask) { return (m_readFlags & mask) == mask; }
  virtual bool HasWriteFlags(uint32_t mask) { return (m_writeFlags & mask) == mask; }
  virtual bool SetMode(uint32_t mode) {
    m_mode = mode;
    return true;
  }
  virtual bool SetArea(const CRealPolygon& area) {
    m_area = area;
    return true;
  }
  virtual CRealPolygon GetArea() { return m_area; }
  virtual void SetOption(int key, int value) {}
  virtual bool Reserved() { return false; }  // keeps the slot order; false in every reader
  virtual int GetProgress() { return 0; }
  virtual bool GetPing(uint32_t pingIndex, PingInfo& out) { return false; }
  virtual bool GetTransducerPosition(uint32_t pingIndex, TransducerPosition& out) { return false; }

  uint32_t GetMode() const { return m_mode; }

 protected:
  uint32_t m_readFlags = 0;
  uint32_t m_writeFlags = 0;
  uint32_t m_mode = 0;
  CRealPolygon m_area;
};

// A hook the area reader calls for every point it writes back (the 3-D view's monitor of
// surface-spline points derives it).
class CFilterHook {
 public:
  virtual ~CFilterHook() = default;
  virtual void PointWritten(const FilterPoint& point) = 0;
};

// Kind 0: a SmartReader over the process-wide point buffer; kind 1: a ChainReader; any other
// kind: null. The caller owns the reader.
std::unique_ptr<CReaderBase> CreateReader(int kind);

}  // namespace Vyk::Melvo::Filters
