#pragma once
// The lines the surveyor keeps: three fixed entries that mirror the document's active scroll
// line, selection polygon and profile line, followed by the user's named lines. Any entry can
// be copied; user lines can be renamed and deleted, and each can be made the scroll line, the
// selection polygon or the profile line, which reaches the views as hint 41 and the main window
// as its messages 2686 and 2687.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "RealPolygon.h"

class CScrollLine;

namespace Vyk {
class IUpdateHints;
class IMainWindowMessages;
}  // namespace Vyk

namespace Vyk::Melvo {

class CLinesList {
 public:
  static constexpr int kFixedEntries = 3;
  enum Entry : int { kScrollLineEntry = 0, kPolygonEntry = 1, kProfileEntry = 2 };
  // Main-window messages: the scroll line (sent by the line itself), the selection polygon and
  // the profile line changed.
  static constexpr int kMsgScrollLineChanged = 2685;
  static constexpr int kMsgSelectionChanged = 2686;
  static constexpr int kMsgProfileChanged = 2687;
  // A line finished in the 3-D view (2688) or a 2-D view (2689): its long parameter is the
  // ticket of a parked line, added under "New 3d line" or "New 2d line".
  static constexpr int kMsgNew3dLine = 2688;
  static constexpr int kMsgNew2dLine = 2689;

  struct sLine {
    std::string name;
    CRealPolygon polygon;
  };

  // The document's scroll line, selection polygon and profile polygon and its two sinks (none
  // owned; all must outlive the list). Using a line as the polygon or profile line stores it
  // in the document's polygon.
  CLinesList(CScrollLine& scrollLine, CRealPolygon& selection, CRealPolygon& profile,
             IUpdateHints& hints, IMainWindowMessages& messages);

  int GetCount() const { return static_cast<int>(m_lines.size()); }
  const sLine& Line(int index) const { return m_lines[static_cast<std::size_t>(index)]; }
  // The "Segments" column: the number of points of the entry's polygon.
  std::string SegmentsText(int index) const;
  bool IsUserLine(int index) const { return index >= kFixedEntries && index < GetCount(); }

  // Copies the three fixed entries from the document (the messages 2685 to 2687 name one).
  void Refresh(int message);
  void RefreshAll();

  bool CanCopy(int index) const { return index >= 0 && index < GetCount(); }
  bool CanDelete(int index) const { return index >= 1 && index < GetCount(); }
  bool CanRename(int index) const { return IsUserLine(index); }
  bool CanUseAsScrollLine(int index) const { return IsUserLine(index); }
  bool CanUseAsPolygon(int index) const { return index == kPolygonEntry || IsUserLine(index); }
  bool CanUseAsProfile(int index) const { return index == kProfileEntry || IsUserLine(index); }

  // Appends a user line (Load, Copy); returns its index.
  int Add(std::string name, CRealPolygon polygon);
  bool Copy(int index);
  // Removes a user line; the polygon and profile entries are emptied and applied instead.
  bool Delete(int index);
  // An empty name is refused.
  bool Rename(int index, const std::string& name);
  // 1139: the scroll line becomes the entry's vertices, active; hint 41 kind 0.
  bool UseAsScrollLine(int index);
  // 1140: the entry's polygon becomes the document's selection polygon; message 2686 and hint 41
  // kind 1 with it.
  bool UseAsPolygon(int index);
  // 1141: the same for the profile polygon, with message 2687 and hint 41 kind 2.
  bool UseAsProfile(int index);

  // A finished line waits here until the main window takes its message: the ticket goes with
  // the message, so the message never carries the line itself. Any thread may park.
  int64_t Park(CRealPolygon polygon);
  // The parked line of a 2688 or 2689 message appended as a user line ("New 3d line" or "New 2d
  // line"); its index, or -1 for another message or a ticket unknown or already taken.
  int AddParked(int message, int64_t ticket);

 private:
  CScrollLine& m_scrollLine;
  CRealPolygon& m_selection;
  CRealPolygon& m_profile;
  IUpdateHints& m_hints;
  IMainWindowMessages& m_messages;
  std::vector<sLine> m_lines;
  std::mutex m_parkedLock;
  std::map<int64_t, CRealPolygon> m_parked;
  int64_t m_nextTicket = 1;
};

}  // namespace Vyk::Melvo
