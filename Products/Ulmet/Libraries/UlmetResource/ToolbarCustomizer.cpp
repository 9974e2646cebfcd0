/*
 * Holds the editing state behind the toolbar dialog and the entry point that runs it. The model
 * builds its available entries from parallel vectors, copies the current ones from them by id, and
 * edits that copy through two selection indices, where -1 means none. Editing calls return false
 * when they change nothing, so the dialog knows whether to redraw. Only Accept turns the edited
 * list into a result, and DoModal takes that result over only after OK.
 */
#include "ToolbarCustomizer.h"

#include <utility>

#include "CustomizeToolbarDialog.h"
#include "UlmetStrings.h"

namespace Vyk::UI::Customizable {

CCustomizeToolbarModel::CCustomizeToolbarModel(const std::vector<int>& current, const std::vector<int>& defaults,
                                               const std::vector<int>& available, const std::vector<std::string>& names,
                                               const std::vector<int>& images,
                                               const std::vector<CCommandSetBase::CommandType>& types, int separatorImage)
    : m_defaults(defaults) {
  for (std::size_t i = 0; i < available.size(); ++i) {
    sEntry e;
    e.id = available[i];
    // The other vectors may be shorter than the ids; missing values become an empty name, a plain
    // command and image -1.
    e.name = i < names.size() ? names[i] : std::string();
    e.type = i < types.size() ? types[i] : CCommandSetBase::Command;
    e.image = i < images.size() ? images[i] : -1;
    m_available.push_back(std::move(e));
  }
  // The separator must be in the list before Fill runs, since Fill finds id -1 only there.
  m_available.push_back({-1, Ulmet::StringOf(Ulmet::kStringSeparator), CCommandSetBase::Separator, separatorImage});
  Fill(current);
}

// Keeps the order and repeats of the ids but drops those not available: with 10 and 20 available,
// {20, 99, -1, 20} gives 20, a separator, 20.
void CCustomizeToolbarModel::Fill(const std::vector<int>& ids) {
  for (int id : ids) {
    for (const sEntry& e : m_available) {
      if (e.id == id) {
        m_current.push_back(e);
        break;
      }
    }
  }
}

std::vector<int> CCustomizeToolbarModel::CurrentIds() const {
  std::vector<int> ids;
  for (const sEntry& e : m_current) ids.push_back(e.id);
  return ids;
}

// Inserts before the selected current entry, or appends when none is selected. With A, B and B
// selected at 1, adding C gives A, C, B and the selection becomes 2, still B. The entry also stays
// available, so it can be added again.
bool CCustomizeToolbarModel::Add() {
  if (!Valid(m_selAvailable, m_available)) return false;
  const sEntry& e = m_available[static_cast<std::size_t>(m_selAvailable)];
  if (Valid(m_selCurrent, m_current)) {
    m_current.insert(m_current.begin() + m_selCurrent, e);
    ++m_selCurrent;  // the selection stays on its entry
  } else {
    m_current.push_back(e);
  }
  return true;
}

bool CCustomizeToolbarModel::Remove() {
  if (!Valid(m_selCurrent, m_current)) return false;
  m_current.erase(m_current.begin() + m_selCurrent);
  // The old index would now mean the next entry, so a second Remove needs a new selection.
  m_selCurrent = -1;
  return true;
}

bool CCustomizeToolbarModel::MoveUp() {
  if (!Valid(m_selCurrent, m_current) || m_selCurrent == 0) return false;
  std::swap(m_current[static_cast<std::size_t>(m_selCurrent)], m_current[static_cast<std::size_t>(m_selCurrent - 1)]);
  --m_selCurrent;
  return true;
}

bool CCustomizeToolbarModel::MoveDown() {
  // The last entry cannot move: with 3 entries and index 2, 2 + 1 >= 3 returns false.
  if (!Valid(m_selCurrent, m_current) || m_selCurrent + 1 >= static_cast<int>(m_current.size())) return false;
  std::swap(m_current[static_cast<std::size_t>(m_selCurrent)], m_current[static_cast<std::size_t>(m_selCurrent + 1)]);
  ++m_selCurrent;
  return true;
}

void CCustomizeToolbarModel::Reset() {
  m_current.clear();
  // An index into the old list means nothing in the refilled one.
  m_selCurrent = -1;
  Fill(m_defaults);
}

bool CCustomizeToolbarModel::Accept() {
  if (m_current.empty()) return false;
  m_result = CurrentIds();
  return true;
}

CToolbarCustomizer::CToolbarCustomizer(const std::vector<int>& current, const std::vector<int>& defaults,
                                       const std::vector<int>& available, const std::vector<std::string>& names,
                                       const std::vector<int>& images, const std::vector<CCommandSetBase::CommandType>& types,
                                       const Resource::CImageList* imageList)
    : m_current(current),
      m_defaults(defaults),
      m_available(available),
      m_names(names),
      m_images(images),
      m_types(types),
      m_imageList(imageList) {}

int CToolbarCustomizer::DoModal(wxWindow* parent) {
  // The last image stands for the separator: 12 images give index 11, and a null or empty list
  // gives -1.
  const int separatorImage = m_imageList && m_imageList->GetImageCount() > 0 ? m_imageList->GetImageCount() - 1 : -1;
  // Declared before the dialog, so it is destroyed after the dialog that refers to it.
  CCustomizeToolbarModel model(m_current, m_defaults, m_available, m_names, m_images, m_types, separatorImage);
  CCustomizeToolbarDialog dialog(parent, model, m_imageList);
  const int result = dialog.ShowModal();
  if (result == wxID_OK) m_result = model.Result();
  return result;
}

}  // namespace Vyk::UI::Customizable
