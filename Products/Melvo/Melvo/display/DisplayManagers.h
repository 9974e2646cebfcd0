#pragma once
// The display managers of the 2-D views as the document creates and feeds them. Drawing comes
// with the views; what is here is the state the document hands over (layer numbers, transforms,
// the zoom grid, overlay sets, GeoTIFF settings, the colour-scale legend) and the order in which
// the manager control draws the managers.

#include <cstdint>
#include <string>
#include <vector>

namespace Vyk::DisplayManagers {

// The drawing context of a view (comes with the views).
class IDrawContext {
 public:
  virtual ~IDrawContext() = default;
};

class CBaseManager {
 public:
  virtual ~CBaseManager() = default;
  virtual void Draw(IDrawContext* context, int layer) {}
  // Stores the layer number and returns true; the base stores nothing and returns false.
  virtual bool SetLayerNumber(int32_t layer) { return false; }
  int32_t GetLayerNumber() const { return m_layer; }
  // A short name of the manager's kind (tests and logs).
  virtual const char* KindName() const { return "base"; }

 protected:
  int32_t m_layer = 0;
};

// A manager that takes the layer number it is given.
class CLayeredManager : public CBaseManager {
 public:
  explicit CLayeredManager(int32_t layer = 0) { m_layer = layer; }
  bool SetLayerNumber(int32_t layer) override {
    m_layer = layer;
    return true;
  }
};

// The managers drawn in the 2-D views, in the order they were added. Not owning.
class CManagerControl {
 public:
  void Add(CBaseManager* manager);
  void Remove(CBaseManager* manager);
  void Clear() { m_managers.clear(); }
  const std::vector<CBaseManager*>& Managers() const { return m_managers; }
  void SetOptionMasks(int first, int second) {
    m_masks[0] = first;
    m_masks[1] = second;
  }

 private:
  std::vector<CBaseManager*> m_managers;
  int m_masks[2] = {0, 0};
};

}  // namespace Vyk::DisplayManagers
