/*
 * Keeps the list of processing steps and converts it to and from its stored forms. CHistory writes
 * its own version and count, picks the form for its items and lets each CHistoryItem store itself;
 * loading runs the same path and takes the layout from the version read. Lookups go by action
 * code, and several items may share one code.
 */
#include "History.h"

#include "RecordFields.h"

namespace Vyk::KVD2 {

namespace {
constexpr uint32_t kFixedWidth = 128;
// The smallest stored item: version, action and two times.
constexpr std::size_t kSmallestItem = 4 + 4 + 16 + 16;
}  // namespace

CHistoryItem::CHistoryItem(int32_t action, const CVYKTime& start, const CVYKTime& end)
    : m_action(action), m_start(start), m_end(end) {}

CHistoryItem::CHistoryItem(int32_t action, const CVYKTime& start, const CVYKTime& end, const std::string& user,
                           const std::string& comment)
    : m_action(action), m_start(start), m_end(end), m_user(user), m_comment(comment) {}

std::string CHistoryItem::ActionText(int32_t action) {
  static const char* const kTexts[] = {"",
                                       "Recording",
                                       "Import",
                                       "Organized",
                                       "Tide Processor",
                                       "Validate",
                                       "Tide Manager",
                                       "Export",
                                       "Sound Velocity Processor",
                                       "SidescanViewer",
                                       "Track Import",
                                       "KVD Recording Format"};
  // An action outside 0 to 11 gives the same empty text as action 0, so the table and this bound
  // must grow together.
  return action >= 0 && action <= 11 ? kTexts[action] : "";
}

void CHistoryItem::Save(IArchive& archive, int32_t form) const {
  if (form == 0 || form == 3) {
    archive.WriteInt32(3);
    archive.WriteInt32(m_action);
    WriteArchiveFixedString(archive, m_user, kFixedWidth);
    WriteArchiveFixedString(archive, m_comment, kFixedWidth);
  } else if (form == 2) {
    archive.WriteInt32(2);
    archive.WriteInt32(m_action);
    WriteArchiveString(archive, m_user);
    WriteArchiveString(archive, m_comment);
  } else {
    archive.Error(7, "HISTORY ITEM");
  }
  m_start.Save(archive, 0);
  m_end.Save(archive, 0);
}

void CHistoryItem::Load(IArchive& archive) {
  archive.ReadInt32(m_version);
  if (m_version < 1 || m_version > 3) archive.Error(7, "KVD HISTORY ITEM");
  archive.ReadInt32(m_action);
  // ReadArchiveString serves both layouts, because the fixed-width text of version 3 also starts
  // with its length.
  if (m_version >= 2) {
    ReadArchiveString(archive, m_user);
    ReadArchiveString(archive, m_comment);
  }
  m_start.Load(archive);
  m_end.Load(archive);
}

bool CHistoryItem::operator==(const CHistoryItem& o) const {
  return m_action == o.m_action && m_start == o.m_start && m_end == o.m_end && m_user == o.m_user &&
         m_comment == o.m_comment;
}

void CHistory::Save(IArchive& archive, int32_t form) const {
  // Form numbers differ between the two levels: history form 2 writes its items in item form 3,
  // while history form 1 writes them in item form 2.
  int32_t itemForm = 0;
  if (form == 0 || form == 2) {
    archive.WriteInt32(2);
    itemForm = 3;
  } else if (form == 1) {
    archive.WriteInt32(1);
    itemForm = 2;
  } else {
    archive.Error(7, "HISTORY");
  }
  archive.WriteInt32(static_cast<int32_t>(m_items.size()));
  for (const CHistoryItem& item : m_items) item.Save(archive, itemForm);
}

void CHistory::Load(IArchive& archive) {
  m_items.clear();
  archive.ReadInt32(m_version);
  if (m_version != 1 && m_version != 2) archive.Error(7, "KVD HISTORY");
  int32_t count = 0;
  archive.ReadInt32(count);
  // The 40-byte minimum is an item of version 1, which has no strings, so the check also holds for
  // the longer versions.
  const std::size_t n = CheckCount(archive, count, kSmallestItem, 7, "KVD HISTORY");
  m_items.reserve(n);
  CHistoryItem item;
  for (std::size_t i = 0; i < n; ++i) {
    item.Clear();
    item.Load(archive);
    m_items.push_back(item);
  }
}

void CHistory::AddOrReplace(const CHistoryItem& item) {
  // Searching from the back replaces the newest match in its place; older items with the same
  // action stay untouched.
  for (auto it = m_items.rbegin(); it != m_items.rend(); ++it)
    if (it->GetAction() == item.GetAction()) {
      *it = item;
      return;
    }
  m_items.push_back(item);
}

int32_t CHistory::CountByAction(int32_t action) const {
  int32_t n = 0;
  for (const CHistoryItem& item : m_items)
    if (item.GetAction() == action) ++n;
  return n;
}

const CHistoryItem* CHistory::FindByAction(int32_t action, int32_t n) const {
  const CHistoryItem* last = nullptr;
  int32_t seen = 0;
  for (const CHistoryItem& item : m_items) {
    if (item.GetAction() != action) continue;
    last = &item;
    // With matches at positions 0, 2 and 5, n = 2 returns the item at 2, while n = 9, 0 or -1 runs
    // to the end and returns the one at 5.
    if (++seen == n && n > 0) return last;
  }
  return last;
}

CHistoryItem* CHistory::FindByAction(int32_t action, int32_t n) {
  // The cast is sound because this object is not const. The pointer leads into m_items, so a later
  // Append may invalidate it.
  return const_cast<CHistoryItem*>(static_cast<const CHistory*>(this)->FindByAction(action, n));
}

CVYKTime CHistory::GetActionTime(int32_t action, int32_t which, int32_t n) const {
  const CHistoryItem* item = FindByAction(action, n);
  if (!item) return CVYKTime();
  if (which == 1) return item->GetStartTime();
  if (which == 2) return item->GetEndTime();
  return CVYKTime();
}

}  // namespace Vyk::KVD2
