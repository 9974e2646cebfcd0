#pragma once
// The processing history of a KVD file: Vyk::KVD2::CHistoryItem (one processing step with its
// action, start and end time, user and comment) and Vyk::KVD2::CHistory (the items in order).
//
// History item bodies:
//   form 0 or 3, version 3: int32 3; int32 action; user and comment as fixed-width strings of
//     width 128 (length prefix 128, then exactly 128 bytes, cut or padded with zero bytes);
//     start time, end time (CVYKTime archive form, 16 bytes each)
//   form 2, version 2: int32 2; int32 action; user and comment as compact strings; the times
//   read only: version 1: int32 1; int32 action; the times (user and comment are not carried)
//   another form raises error 7 "HISTORY ITEM"; another version read error 7 "KVD HISTORY ITEM".
// History bodies:
//   form 0 or 2: int32 2; int32 item count; each item in form 3
//   form 1:      int32 1; int32 item count; each item in form 2
//   another form raises error 7 "HISTORY"; another version read error 7 "KVD HISTORY".

#include <cstdint>
#include <string>
#include <vector>

#include "Archive.h"
#include "VYKTime.h"

namespace Vyk::KVD2 {

class CHistoryItem : public ISerializable {
 public:
  // Actions.
  static constexpr int32_t kRecording = 1;

  CHistoryItem() = default;
  CHistoryItem(int32_t action, const CVYKTime& start, const CVYKTime& end);
  CHistoryItem(int32_t action, const CVYKTime& start, const CVYKTime& end, const std::string& user,
               const std::string& comment);
  ~CHistoryItem() override = default;
  CHistoryItem(const CHistoryItem&) = default;
  CHistoryItem& operator=(const CHistoryItem&) = default;

  void Save(IArchive& archive, int32_t form) const override;
  // Leaves the fields that the version read does not carry as they were.
  void Load(IArchive& archive) override;

  void Clear() { *this = CHistoryItem(); }
  static int32_t GetVersion() { return 3; }
  int32_t GetLoadedVersion() const { return m_version; }
  int32_t GetAction() const { return m_action; }
  static std::string ActionText(int32_t action);
  std::string GetActionText() const { return ActionText(m_action); }
  CVYKTime GetStartTime() const { return m_start; }
  CVYKTime GetEndTime() const { return m_end; }
  void SetStartTime(const CVYKTime& t) { m_start = t; }
  void SetEndTime(const CVYKTime& t) { m_end = t; }
  std::string GetUser() const { return m_user; }
  std::string GetComment() const { return m_comment; }
  void SetUser(const std::string& user) { m_user = user; }
  void SetComment(const std::string& comment) { m_comment = comment; }

  // Action, times, user and comment (the version does not take part).
  bool operator==(const CHistoryItem& other) const;
  bool operator!=(const CHistoryItem& other) const { return !(*this == other); }

 private:
  int32_t m_version = 3;
  int32_t m_action = 0;
  CVYKTime m_start;
  CVYKTime m_end;
  std::string m_user;
  std::string m_comment;
};

class CHistory : public ISerializable {
 public:
  CHistory() = default;
  ~CHistory() override = default;
  CHistory(const CHistory&) = default;
  CHistory& operator=(const CHistory&) = default;

  void Save(IArchive& archive, int32_t form) const override;
  // Empties the items first. Each item is read into a cleared object, so an item of version 1
  // never takes user and comment from the item before it. The count is checked against the
  // bytes the archive holds.
  void Load(IArchive& archive) override;

  void Clear() {
    m_version = 2;
    m_items.clear();
  }
  int32_t GetVersion() const { return m_version; }
  const std::vector<CHistoryItem>& Items() const { return m_items; }
  void Append(const CHistoryItem& item) { m_items.push_back(item); }
  // The last item with the item's action becomes a copy of it; else a copy is appended.
  void AddOrReplace(const CHistoryItem& item);
  int32_t CountByAction(int32_t action) const;
  // The n-th item (from 1) with the action; the last such item when fewer exist or n is -1 or 0.
  CHistoryItem* FindByAction(int32_t action, int32_t n);
  const CHistoryItem* FindByAction(int32_t action, int32_t n) const;
  // which: 1 start, 2 end; an unset time when there is no such item or `which` is neither.
  CVYKTime GetActionTime(int32_t action, int32_t which, int32_t n) const;

  bool operator==(const CHistory& other) const { return m_items == other.m_items; }
  bool operator!=(const CHistory& other) const { return !(*this == other); }

 private:
  int32_t m_version = 2;
  std::vector<CHistoryItem> m_items;
};

}  // namespace Vyk::KVD2
