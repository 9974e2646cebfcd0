#include "DisplayManagers.h"

#include <algorithm>

#include "Canvas.h"
#include "Viewport.h"

namespace Vyk::DisplayManagers {

CManagerControl::CManagerControl() = default;

CManagerControl::~CManagerControl() {
  // Oldest first, as they were created.
  for (auto& viewport : m_viewports) viewport.reset();
}

CViewport* CManagerControl::CreateViewport(CCanvas* canvas) {
  m_viewports.push_back(std::unique_ptr<CViewport>(new CViewport(canvas, this)));
  CViewport* viewport = m_viewports.back().get();
  if (canvas && m_cachedMask >= 0) {
    canvas->SetCachedLevelLimit(m_cachedMask);
    canvas->SetOverlayLevelLimit(m_overlayMask);
  }
  for (uint32_t item : m_excluded) viewport->MarinerSettings().HideGroup(item);
  return viewport;
}

void CManagerControl::SetOptionMasks(int cachedLevels, int overlayLevels) {
  m_cachedMask = std::clamp(cachedLevels, 0, 19);
  // The overlay band starts where the cached one ends.
  m_overlayMask = std::clamp(overlayLevels, m_cachedMask, 19);
  for (auto& viewport : m_viewports)
    if (CCanvas* canvas = viewport->GetCanvas()) {
      canvas->SetCachedLevelLimit(m_cachedMask);
      canvas->SetOverlayLevelLimit(m_overlayMask);
    }
}

void CManagerControl::ExcludeDisplayItem(uint32_t item) {
  m_excluded.insert(item);
  for (auto& viewport : m_viewports) viewport->MarinerSettings().HideGroup(item);
}

void CManagerControl::AddManager(CBaseManager* manager) {
  if (!manager || std::find(m_managers.begin(), m_managers.end(), manager) != m_managers.end()) return;
  m_managers.push_back(manager);
  m_visible.insert(manager);
  for (auto& viewport : m_viewports) {
    manager->AttachViewport(*viewport);
    manager->ChangeMarinerSettings(*viewport);
    manager->ChangeViewport(*viewport);
    manager->Resize(*viewport);
  }
}

void CManagerControl::RemoveManager(CBaseManager* manager) {
  m_managers.erase(std::remove(m_managers.begin(), m_managers.end(), manager), m_managers.end());
  m_visible.erase(manager);
}

void CManagerControl::Clear() {
  m_managers.clear();
  m_visible.clear();
}

bool CManagerControl::SetVisible(CBaseManager* manager, bool visible) {
  const bool was = m_visible.count(manager) != 0;
  if (visible)
    m_visible.insert(manager);
  else
    m_visible.erase(manager);
  return was;
}

void CManagerControl::DrawAll(HDC target) {
  for (auto& viewport : m_viewports) viewport->Draw(target, false);
}

void CManagerControl::DrawLevels(CViewport& viewport, int from, int to) {
  for (int level = from; level < to; ++level)
    for (CBaseManager* manager : m_managers)
      if (m_visible.count(manager)) manager->Draw(viewport, level);
}

void CManagerControl::NotifyAttach(CViewport& viewport) {
  for (CBaseManager* manager : m_managers) manager->AttachViewport(viewport);
}

void CManagerControl::NotifyChangeViewport(CViewport& viewport) {
  for (CBaseManager* manager : m_managers) manager->ChangeViewport(viewport);
}

void CManagerControl::NotifyResize(CViewport& viewport) {
  for (CBaseManager* manager : m_managers) manager->Resize(viewport);
}

void CManagerControl::NotifyChangeMarinerSettings(CViewport& viewport) {
  for (CBaseManager* manager : m_managers) manager->ChangeMarinerSettings(viewport);
}

bool CManagerControl::GetExtents(point& min, point& max) {
  bool any = false;
  for (CBaseManager* manager : m_managers) {
    point a, b;
    if (!manager->GetExtents(a, b)) continue;
    if (!any) {
      min = a;
      max = b;
      any = true;
      continue;
    }
    min = {std::min(min.x, a.x), std::min(min.y, a.y)};
    max = {std::max(max.x, b.x), std::max(max.y, b.y)};
  }
  return any;
}

}  // namespace Vyk::DisplayManagers
