#pragma once
// The eight point-by-point cleaning filters: each judges or changes one point at a time inside
// the pull chain. They keep the base Next (input Next, then Apply); every Apply returns true.
// A filter rejects a point by setting bit 0 of its flags and never clears it unless stated.
//
//   class               kind  name              mode    parameters (id type text)
//   FilterClipAbove      1    "Clip above"      0x8     0xFFFF double "Level" (10000.0)
//   FilterClipBelow      2    "Clip below"      0x8     0xFFFF double "Level" (-10000.0)
//   FilterOnlineFlags    0    "Clip on flags"   0x100   0xFFFF choice "Flag" 0..11 (none)
//   FilterDisablePoints  6    "Disable points"  0       0xFFFE choice "Disable" 1, 2
//   FilterRemoveBeams    5    "Remove beams"    0x80    0xFFFE / 0xFFFF int first / last beam
//   FilterRawValue       4    "Raw value"       0x200   0xFFFD / 0xFFFE / 0xFFFC choices
//   FilterZShift         7    "Vertical shift"  0x20F   0xFFFD / 0xFFFE choices, 0xFFFF double
//   FilterRefraction     9    "Refraction"      0x4F    0x1001 / 0x1002 doubles

#include <cstdint>

#include "MelvoFilterBase.h"

namespace Vyk::Melvo::Filters {

// The bit of FilterPoint::onlineFlags that each option of FilterOnlineFlags tests.
inline constexpr uint32_t kOnlineFlagBits[12] = {0x001, 0x002, 0x004, 0x800, 0x008, 0x010,
                                                 0x020, 0x040, 0x080, 0x100, 0x200, 0x400};

class FilterClipAbove : public CMelvoFilterBase {
 public:
  FilterClipAbove();
  void GetClassId(GUID& id) const override;
  bool KeepsBaseNext() const override { return true; }
  bool SetParameter(int id, const void* data, int size, bool interactive) override;
  bool Apply(FilterPoint& p) override {
    if (m_level < p.z) p.flags |= kFlagRejected;
    return true;
  }

 private:
  double m_level = 10000.0;
};

class FilterClipBelow : public CMelvoFilterBase {
 public:
  FilterClipBelow();
  void GetClassId(GUID& id) const override;
  bool KeepsBaseNext() const override { return true; }
  bool SetParameter(int id, const void* data, int size, bool interactive) override;
  bool Apply(FilterPoint& p) override {
    if (p.z < m_level) p.flags |= kFlagRejected;
    return true;
  }

 private:
  double m_level = -10000.0;
};

class FilterOnlineFlags : public CMelvoFilterBase {
 public:
  FilterOnlineFlags();
  void GetClassId(GUID& id) const override;
  bool KeepsBaseNext() const override { return true; }
  bool SetParameter(int id, const void* data, int size, bool interactive) override;
  bool Apply(FilterPoint& p) override {
    if (p.onlineFlags & m_mask) p.flags |= kFlagRejected;
    return true;
  }

 private:
  uint32_t m_mask = 0;  // no flag chosen: tests nothing
};

class FilterDisablePoints : public CMelvoFilterBase {
 public:
  FilterDisablePoints();
  void GetClassId(GUID& id) const override;
  bool KeepsBaseNext() const override { return true; }
  bool SetParameter(int id, const void* data, int size, bool interactive) override;
  bool Apply(FilterPoint& p) override {
    if (m_all || (p.flags & kFlagDisabledAtImport)) p.flags |= kFlagRejected;
    return true;
  }

 private:
  bool m_all = true;
};

class FilterRemoveBeams : public CMelvoFilterBase {
 public:
  FilterRemoveBeams();
  void GetClassId(GUID& id) const override;
  bool KeepsBaseNext() const override { return true; }
  bool SetParameter(int id, const void* data, int size, bool interactive) override;
  bool Apply(FilterPoint& p) override;
  int32_t First() const { return m_first; }
  int32_t Last() const { return m_last; }

 private:
  int32_t m_first = 127;
  int32_t m_last = 128;
};

class FilterRawValue : public CMelvoFilterBase {
 public:
  FilterRawValue();
  void GetClassId(GUID& id) const override;
  bool KeepsBaseNext() const override { return true; }
  // Asks the input to hand out rejected points too when they are to be re-enabled, and deletes
  // the survey's decimation report ("trr").
  bool Attach(CReaderBase* reader) override;
  bool SetParameter(int id, const void* data, int size, bool interactive) override;
  bool Apply(FilterPoint& p) override;

 private:
  bool m_reEnable = true;
  bool m_reset = true;
  bool m_enableImportDisabled = true;
};

class FilterZShift : public CMelvoFilterBase {
 public:
  FilterZShift();
  void GetClassId(GUID& id) const override;
  bool KeepsBaseNext() const override { return true; }
  bool SetParameter(int id, const void* data, int size, bool interactive) override;
  bool Apply(FilterPoint& p) override {
    p.status |= kStatusHeightChanged;
    const double base = m_fromImported ? p.importedZ : p.z;
    p.z = m_shallower ? base + m_shift : base - m_shift;
    return true;
  }

 private:
  bool m_shallower = true;
  bool m_fromImported = false;
  double m_shift = 0.0;
};

class FilterRefraction : public CMelvoFilterBase {
 public:
  FilterRefraction();
  void GetClassId(GUID& id) const override;
  bool KeepsBaseNext() const override { return true; }
  bool SetParameter(int id, const void* data, int size, bool interactive) override;
  bool Apply(FilterPoint& p) override;
  // The corrected height of a point at (x, y, z) under a transducer at (tx, ty, tz); false when
  // the point lies at or above the refractor (z >= tz - refractorDepth: its ray never crossed
  // it) or the geometry gives no finite answer. The point is then left as it is.
  static bool CorrectedHeight(double x, double y, double z, double tx, double ty, double tz, double refractorDepth,
                              double velocityCorrection, double& corrected);

 private:
  double m_depth = 0.0;
  double m_velocityCorrection = 0.0;
};

}  // namespace Vyk::Melvo::Filters
