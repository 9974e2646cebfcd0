/*
 * Keeps the list in step with the document in both directions. Refresh copies the document's
 * scroll line, selection or profile into the fixed entries; the UseAs methods copy an entry's
 * polygon back into the document's own object and then announce it. A line finished elsewhere
 * arrives in two steps: Park stores it and hands out a ticket, and AddParked turns that ticket
 * into a user line. The lock covers the parked lines and the ticket counter, not the entries
 * themselves.
 */
#include "LinesList.h"

#include "MainWindowMessages.h"
#include "ScrollLine.h"
#include "UpdateHints.h"

namespace Vyk::Melvo {

namespace {
const char* const kFixedNames[CLinesList::kFixedEntries] = {"Active scroll line", "Active polygon selection",
                                                            "Active profile line"};
}

CLinesList::CLinesList(CScrollLine& scrollLine, CRealPolygon& selection, CRealPolygon& profile,
                       IUpdateHints& hints, IMainWindowMessages& messages)
    : m_scrollLine(scrollLine), m_selection(selection), m_profile(profile), m_hints(hints), m_messages(messages) {
  // The fixed slots have to exist before RefreshAll, because Refresh assigns to them by index.
  m_lines.resize(kFixedEntries);
  RefreshAll();
}

std::string CLinesList::SegmentsText(int index) const {
  return std::to_string(Line(index).polygon.GetCount());
}

void CLinesList::Refresh(int message) {
  switch (message) {
    case kMsgScrollLineChanged: {
      sLine& entry = m_lines[kScrollLineEntry];
      entry.name = kFixedNames[kScrollLineEntry];
      entry.polygon.RemoveAll();
      // Vertices are taken over in plan; the third coordinate is filled with 0.
      for (int i = 0; i < m_scrollLine.GetVertexCount(); ++i)
        entry.polygon.AddPoint(m_scrollLine.Vertex(i).X(), m_scrollLine.Vertex(i).Y(), 0.0);
      break;
    }
    case kMsgSelectionChanged:
      m_lines[kPolygonEntry] = {kFixedNames[kPolygonEntry], m_selection};
      break;
    case kMsgProfileChanged:
      m_lines[kProfileEntry] = {kFixedNames[kProfileEntry], m_profile};
      break;
    default:
      break;
  }
}

void CLinesList::RefreshAll() {
  Refresh(kMsgScrollLineChanged);
  Refresh(kMsgSelectionChanged);
  Refresh(kMsgProfileChanged);
}

int CLinesList::Add(std::string name, CRealPolygon polygon) {
  m_lines.push_back({std::move(name), std::move(polygon)});
  return GetCount() - 1;
}

bool CLinesList::Copy(int index) {
  if (!CanCopy(index)) return false;
  // Taken by value: Add may reallocate m_lines, which would leave a reference to the entry
  // dangling.
  sLine copy = Line(index);
  Add("Copy of " + copy.name, std::move(copy.polygon));
  return true;
}

bool CLinesList::Delete(int index) {
  if (!CanDelete(index)) return false;
  if (IsUserLine(index)) {
    m_lines.erase(m_lines.begin() + index);
    return true;
  }
  // Emptied before it is applied, because the UseAs method reads the entry back from m_lines. The
  // document's polygon thus becomes empty too, with the usual message and hint. CanDelete has
  // already refused index 0, so what remains here is entry 1 or 2.
  m_lines[static_cast<std::size_t>(index)].polygon.RemoveAll();
  return index == kPolygonEntry ? UseAsPolygon(index) : UseAsProfile(index);
}

bool CLinesList::Rename(int index, const std::string& name) {
  if (!CanRename(index) || name.empty()) return false;
  m_lines[static_cast<std::size_t>(index)].name = name;
  return true;
}

// Posts no message of its own, unlike UseAsPolygon and UseAsProfile: the scroll line reports its
// changes itself.
bool CLinesList::UseAsScrollLine(int index) {
  if (!CanUseAsScrollLine(index)) return false;
  const CRealPolygon polygon = Line(index).polygon;
  m_scrollLine.Clear();
  m_scrollLine.active = true;
  for (const auto& p : polygon.GetPoints()) m_scrollLine.AppendGridPoint(p.x, p.y);
  m_hints.SendHintObject(kHintNewLineSet, CHintNewLineSet(CHintNewLineSet::kScrollLine, polygon));
  return true;
}

bool CLinesList::UseAsPolygon(int index) {
  if (!CanUseAsPolygon(index)) return false;
  const CRealPolygon polygon = Line(index).polygon;
  m_selection = polygon;
  m_messages.Post(kMsgSelectionChanged, 0, 0);
  m_hints.SendHintObject(kHintNewLineSet, CHintNewLineSet(CHintNewLineSet::kSelectionPolygon, polygon));
  return true;
}

bool CLinesList::UseAsProfile(int index) {
  if (!CanUseAsProfile(index)) return false;
  const CRealPolygon polygon = Line(index).polygon;
  m_profile = polygon;
  m_messages.Post(kMsgProfileChanged, 0, 0);
  m_hints.SendHintObject(kHintNewLineSet, CHintNewLineSet(CHintNewLineSet::kProfileLine, polygon));
  return true;
}

int64_t CLinesList::Park(CRealPolygon polygon) {
  const std::lock_guard<std::mutex> hold(m_parkedLock);
  // Tickets count up from 1 and are not reused, so a late message cannot pick up another line.
  const int64_t ticket = m_nextTicket++;
  m_parked.emplace(ticket, std::move(polygon));
  return ticket;
}

int CLinesList::AddParked(int message, int64_t ticket) {
  // Checked before the ticket is looked up, so a wrong message leaves the line parked.
  if (message != kMsgNew3dLine && message != kMsgNew2dLine) return -1;
  CRealPolygon polygon;
  {
    // The line is moved out and its ticket erased under one hold of the lock, so a ticket yields
    // its line once. Add runs after the lock is released.
    const std::lock_guard<std::mutex> hold(m_parkedLock);
    const auto it = m_parked.find(ticket);
    if (it == m_parked.end()) return -1;
    polygon = std::move(it->second);
    m_parked.erase(it);
  }
  return Add(message == kMsgNew3dLine ? "New 3d line" : "New 2d line", std::move(polygon));
}

}  // namespace Vyk::Melvo
