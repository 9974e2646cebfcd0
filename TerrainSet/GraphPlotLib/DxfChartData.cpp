/*
 * Turns the lines of an ASCII DXF file into in-memory lists and answers look-ups on them. ReadData
 * cuts the bytes into lines, CollectLine joins two lines into a code and value group, and
 * ProcessDXFGroup hands the group to the header, table, block or entity handler according to the
 * section it is in. Entities of blocks and of the ENTITIES section share one list, and their
 * geometry groups share one flat array addressed by first and count, so both only grow at the end
 * during a read. Layers and styles are built on leaving TABLES, which lets entities read
 * afterwards store a layer index.
 */
#include "DxfChartData.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

constexpr std::size_t kMaxLine = 65535;  // longer lines keep their first bytes
constexpr std::size_t kMaxChunk = 64u << 20;

// The position of a name is its DxfEntityKind value, so this list and that enum must keep the same
// order: "ARC" stands at 4, as DXFE_ARC does.
const char* const kKindNames[] = {
    "",         "3DFACE",   "3DSOLID",    "ACAD_PROXY_ENTITY", "ARC",     "ATTDEF",   "ATTRIB",   "BODY",
    "CIRCLE",   "DIMENSION", "ELLIPSE",   "HATCH",             "IMAGE",   "INSERT",   "LEADER",   "LINE",
    "LWPOLYLINE", "MLINE",  "MTEXT",      "OLEFRAME",          "OLE2FRAME", "POINT",  "POLYLINE", "RAY",
    "REGION",   "SEQEND",   "SHAPE",      "SOLID",             "SPLINE",  "TEXT",     "TOLERANCE", "TRACE",
    "VERTEX",   "VIEWPORT", "XLINE",
};
constexpr int kKindCount = static_cast<int>(sizeof kKindNames / sizeof kKindNames[0]);

// The map is built once, on the first call, and leaves out index 0 so that the empty name is not a
// key. An unknown name gives DXFE_NONE; such an entity is still stored with its groups.
int KindOf(const std::string& name) {
  static const std::unordered_map<std::string, int> kinds = [] {
    std::unordered_map<std::string, int> m;
    for (int i = 1; i < kKindCount; ++i) m.emplace(kKindNames[i], i);
    return m;
  }();
  auto it = kinds.find(name);
  return it == kinds.end() ? DXFE_NONE : it->second;
}

// GetText may give a null pointer, from which a std::string must not be built; the result is then
// an empty string.
std::string TextOf(const CGType& v) {
  const char* t = v.GetText();
  return t ? std::string(t) : std::string();
}

// Layer names are words: their kind and index identify them.
uint64_t WordKey(const CGType& v) { return static_cast<uint64_t>(v.GetKind()) << 32 | v.WordIndex(); }

bool IsPolyline(int kind) { return kind == DXFE_POLYLINE || kind == DXFE_LWPOLYLINE; }

}  // namespace

const char* DxfEntityKindName(int32_t kind) { return kind > 0 && kind < kKindCount ? kKindNames[kind] : ""; }

CDXFChartData::CDXFChartData() {
  DXFVocabulary::AddRef();
}

CDXFChartData::~CDXFChartData() {
  // The lists and m_entryStart give up their values while this object still holds its vocabulary
  // reference; Release comes last.
  CleanUp();
  m_entryStart = CDXFGroup();
  DXFVocabulary::Release();
}

const Vyk::Mfc::sClassInfo& CDXFChartData::GetClassInfo() const {
  static const Vyk::Mfc::sClassInfo info{"CDXFChartData", 0, false, nullptr};
  return info;
}

// Empties the drawing's lists only. Counters, filter and parser state are put back by
// InitReadData.
void CDXFChartData::CleanUp() {
  m_header.clear();
  m_headerMap.clear();
  m_tables.clear();
  m_blocks.clear();
  m_entities.clear();
  m_groups.clear();
  m_layers.clear();
  m_layerByName.clear();
  m_styles.clear();
}

// The entity filter goes back to its defaults here and the layer list is emptied, so
// SetEntityFilter and SetLayerInfo take effect only when called after ReadData.
void CDXFChartData::InitReadData() {
  CleanUp();
  m_statistics = {};
  m_filter = {};
  ucsShift = {};
  m_tableState = 0;
  m_blockState = 0;
  m_entryStart = CDXFGroup();  // matches no read group
  m_codeLine.clear();
  m_pairCounter = 0;
  m_lineNumber = 0;
  m_codeLineNumber = 0;
  m_currentVariable.clear();
  m_readError.clear();
  m_state = Between;
}

// The first error wins: once a text is set or the state is Stopped, a later call changes no
// message. The line named is that of the group's code, not of its value.
void CDXFChartData::Stop(const std::string& what) {
  if (m_state != Stopped && m_readError.empty())
    m_readError = m_path + ": line " + std::to_string(m_codeLineNumber) + ": " + what;
  m_state = Stopped;
}

int CDXFChartData::ReadData(const char* path, DxfProgressCallback progress, void* user) {
  // This blocks the calling thread; a delay of 0 or less skips it.
  if (m_startDelayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(m_startDelayMs));
  InitReadData();
  m_path = path ? path : "";
  std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
  if (!file) {
    // Set directly instead of through Stop, because there is no line number to report yet.
    m_readError = m_path + ": the file cannot be opened";
    return 0;
  }
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(file, std::fclose);
  // The size serves only the buffer length and the progress figure. If it cannot be found it stays
  // 0 and the file is still read, in chunks of 1024 bytes.
  uint64_t size = 0;
  if (std::fseek(file, 0, SEEK_END) == 0) {
    const long end = std::ftell(file);
    if (end > 0) size = static_cast<uint64_t>(end);
    std::fseek(file, 0, SEEK_SET);
  }
  // One percent of the file, held between 1024 bytes and kMaxChunk. A file of 5,000,000 bytes is
  // read in about 100 chunks of 50,000; one of 20,000 would give 200, is raised to 1024 and takes
  // 20 reads.
  const std::size_t chunk =
      static_cast<std::size_t>(std::min<uint64_t>(std::max<uint64_t>(size / 100, 1024), kMaxChunk));
  std::vector<char> buffer(chunk);
  // The line and the CR flag live outside the read loop, so a line or a CR LF pair split between
  // two chunks is still taken as one.
  std::string line;
  bool afterCr = false;
  bool stop = false;
  uint64_t done = 0;
  while (!stop) {
    const std::size_t n = std::fread(buffer.data(), 1, chunk, file);
    if (n == 0) break;
    done += n;
    for (std::size_t i = 0; i < n; ++i) {
      // Without the unsigned cast, bytes above 127 would be negative where char is signed, and the
      // control byte test below would drop them.
      const auto c = static_cast<unsigned char>(buffer[i]);
      if (c == '\r' || c == '\n') {
        // A line ends at CR LF, LF or CR.
        if (!(c == '\n' && afterCr)) {
          CollectLine(line);
          line.clear();
        }
        // An LF clears the flag, so only the one LF directly after a CR is swallowed: CR LF LF
        // ends two lines, the second one empty.
        afterCr = c == '\r';
        continue;
      }
      afterCr = false;
      if (c < 14) continue;  // other control bytes are dropped
      // Bytes past the limit are dropped but the line runs on to its real end, so the pairing of
      // code and value lines stays in step.
      if (line.size() < kMaxLine) line.push_back(static_cast<char>(c));
    }
    if (progress) {
      // The step is at least 1, which keeps the division defined for files under 100 bytes or of
      // unknown size. The cap at 1000 keeps the figure within int when the size is unknown.
      const uint64_t step = size / 100 ? size / 100 : 1;
      if (progress("Read Data", static_cast<int>(std::min<uint64_t>(done / step, 1000)), &m_statistics, user))
        stop = true;
    }
  }
  // A last line without a line end counts when it ends the drawing ("EOF" after its code
  // line); anything else there is a line cut short, and its group is not taken half-read.
  if (!stop && m_pairCounter == 1 && line.find_first_not_of(' ') != std::string::npos &&
      line.substr(line.find_first_not_of(' ')) == "EOF")
    CollectLine(line);
  // The lists are otherwise built by the group that leaves TABLES. When the input ends or the
  // caller stops the read inside that section, no such group comes, so they are built here.
  if (m_state == InTables) BuildLayersAndStyles();
  // A read stopped by the callback gets no error text from here; it returns 0 unless the EOF group
  // had already been taken.
  if (m_state != AfterEof && m_state != Stopped && !stop) {
    // Makes the message name the last line read rather than the code line of the last group.
    m_codeLineNumber = m_lineNumber;
    Stop(m_pairCounter ? "the file ends inside a group" : "the file ends before its EOF group");
  }
  // Growth is over once the read ends, so the spare capacity of the large lists can be handed
  // back.
  m_tables.shrink_to_fit();
  m_blocks.shrink_to_fit();
  m_entities.shrink_to_fit();
  m_groups.shrink_to_fit();
  return m_state == AfterEof ? 1 : 0;
}

// Takes lines in turn as code and value, with m_pairCounter at 1 while a code waits for its value.
// Leading spaces are cut from both, so "  8" followed by "WALLS" becomes group 8 with the value
// "WALLS". An empty line counts as a line of the pair too.
void CDXFChartData::CollectLine(std::string_view line) {
  ++m_lineNumber;
  std::size_t skip = 0;
  while (skip < line.size() && line[skip] == ' ') ++skip;
  line.remove_prefix(skip);
  if (m_pairCounter == 0) {
    m_codeLine.assign(line);
    m_codeLineNumber = m_lineNumber;
    m_pairCounter = 1;
    return;
  }
  m_pairCounter = 0;
  // After a stop the remaining lines are still counted and paired, but their groups are ignored.
  if (m_state == Stopped) return;
  m_group.Assign(m_codeLine, line);
  ProcessDXFGroup(m_group);
}

// A state machine over the sections: section names and ENDSEC move m_state, other groups go to the
// handler of the current section. Returns false once the parser has stopped.
bool CDXFChartData::ProcessDXFGroup(const CDXFGroup& group) {
  if (m_state == Stopped) return false;
  // Tested before the validity of the group, so any full pair after EOF stops the parser, even two
  // blank lines. A single trailing line forms no group and does no harm.
  if (m_state == AfterEof) {
    Stop("a group follows the EOF group");
    return false;
  }
  if (group.IsInvalid()) {
    switch (group.Fault()) {
      case DxfGroupFault::CodeInNoRange:
      case DxfGroupFault::BadHandle:
        return true;  // handles are never used; a code of a newer format carries nothing read here
      case DxfGroupFault::CodeNotNumber:
        Stop("the group code '" + group.GetCodeText() + "' is not a number");
        return false;
      default:
        Stop("the value '" + group.GetValueText() + "' of group code " + std::to_string(group.GetCode()) +
             " is not a number");
        return false;
    }
  }
  const int token = group.Token();
  // Kept so that leaving TABLES, by ENDSEC or by EOF, can be noticed after the switch.
  const int before = m_state;
  switch (m_state) {
    case Between:
      if (token == DXF_SECTION) m_state = AfterSection;
      else if (token == DXF_EOF) m_state = AfterEof;
      break;
    case AfterSection:
      switch (token) {
        case DXF_HEADER: m_state = InHeader; ++m_statistics.headerSections; break;
        case DXF_CLASSES: m_state = InClasses; ++m_statistics.classesSections; break;
        case DXF_TABLES: m_state = InTables; ++m_statistics.tablesSections; break;
        case DXF_BLOCKS: m_state = InBlocks; ++m_statistics.blocksSections; break;
        case DXF_ENTITIES: m_state = InEntities; ++m_statistics.entitiesSections; break;
        case DXF_OBJECTS: m_state = InObjects; ++m_statistics.objectsSections; break;
        case DXF_ENDSEC: m_state = Between; break;
        case DXF_EOF: m_state = AfterEof; break;
        default:
          if (group.GetCode() == 2) {
            m_state = InUnknownSection;  // a section this reader does not know: skipped to its ENDSEC
          } else {
            Stop("a SECTION without a section name");
            return false;
          }
      }
      break;
    case InHeader:
      if (token == DXF_EOF) m_state = AfterEof;
      else if (token == DXF_ENDSEC) m_state = Between;
      else ProcessHeaderData(group);
      break;
    case InClasses:
      // CLASSES is the one section where EOF is an error; in the others it ends the drawing even
      // without an ENDSEC.
      if (token == DXF_EOF) {
        Stop("the file ends inside the CLASSES section");
        return false;
      }
      if (token == DXF_ENDSEC) m_state = Between;
      break;
    case InTables:
      if (token == DXF_EOF) m_state = AfterEof;
      else if (token == DXF_ENDSEC) m_state = Between;
      else ProcessTableData(group);
      break;
    case InBlocks:
      if (token == DXF_EOF) m_state = AfterEof;
      else if (token == DXF_ENDSEC) m_state = Between;
      else ProcessBlockData(group);
      break;
    case InEntities:
      if (token == DXF_EOF) m_state = AfterEof;
      else if (token == DXF_ENDSEC) m_state = Between;
      else ProcessEntitieData(group, -1);
      break;
    case InObjects:
    case InUnknownSection:
      if (token == DXF_EOF) m_state = AfterEof;
      else if (token == DXF_ENDSEC) m_state = Between;
      break;
    default: break;
  }
  // Must happen before the next section's groups arrive, because entities look up their layer as
  // they are read. Those read before the layer table get layer -1.
  if (before == InTables && m_state != InTables) BuildLayersAndStyles();
  return m_state != Stopped;
}

// Code 9 names a variable and the groups after it are its values, each indexed by name and code.
// "$EXTMIN" followed by codes 10 and 20 gives the keys "$EXTMIN_10" and "$EXTMIN_20".
void CDXFChartData::ProcessHeaderData(const CDXFGroup& group) {
  if (group.GetCode() == 9) {
    m_currentVariable = TextOf(group.Value());
    ++m_statistics.headerVariables;
    return;
  }
  m_header.emplace_back(group.GetCode(), group.Value());
  // A repeated key points to the newest group, while m_header keeps them all.
  m_headerMap[m_currentVariable + "_" + std::to_string(group.GetCode())] = static_cast<int32_t>(m_header.size() - 1);
}

// m_tableState is 0 outside a table, 1 among the table's own groups before its first entry, and 2
// inside the entries.
void CDXFChartData::ProcessTableData(const CDXFGroup& group) {
  static const CDXFGroup table(0, "TABLE"), endtab(0, "ENDTAB");
  switch (m_tableState) {
    case 0:
      if (group == table) {
        ++m_statistics.tables;
        m_tables.emplace_back();
        m_tables.back().type = group.Value();
        // Forgets the entry marker of the table before, so its name cannot start an entry in this
        // one.
        m_entryStart = CDXFGroup();
        m_tableState = 1;
      }
      break;
    case 1: {
      sDxfTable& t = m_tables.back();
      if (group == endtab) {
        m_tableState = 0;  // a table without entries
        break;
      }
      if (group == m_entryStart) {
        ++m_statistics.tableEntries;
        t.entries.emplace_back();
        m_tableState = 2;
        break;
      }
      switch (group.GetCode()) {
        case 2:
          t.name = group.Value();
          // Each entry of a table opens with a 0 group holding the table's name: in the table
          // "LAYER" that is 0 with "LAYER". The marker is known only once this group has been
          // read.
          m_entryStart = CDXFGroup(0, group.GetValueText().c_str());
          break;
        case 5: t.handle = group.Value(); break;
        case 70: t.maxEntries = group.Value(); break;
        case 100: t.subclass = group.Value(); break;
        default: break;
      }
      break;
    }
    case 2: {
      sDxfTable& t = m_tables.back();
      if (group == endtab) {
        m_tableState = 0;
      } else if (group == m_entryStart) {
        ++m_statistics.tableEntries;
        t.entries.emplace_back();
      } else {
        // Any group that is neither ENDTAB nor the entry marker belongs to the newest entry; state
        // 2 is entered only after an entry was added, so back() is valid.
        t.entries.back().emplace_back(group.GetCode(), group.Value());
      }
      break;
    }
    default: break;
  }
}

// Rebuilds both lists from m_tables, using only the first table of each name.
void CDXFChartData::BuildLayersAndStyles() {
  m_layers.clear();
  m_layerByName.clear();
  m_styles.clear();
  const CGType layerName = DXFVocabulary::WordOf("LAYER");
  const CGType styleName = DXFVocabulary::WordOf("STYLE");
  for (const sDxfTable& t : m_tables) {
    if (t.name != layerName) continue;
    for (const auto& entry : t.entries) {
      sDxfLayer layer;
      for (const DxfPair& g : entry) {
        switch (g.first) {
          case 2: layer.name = g.second; layer.nameText = TextOf(g.second); break;
          case 6: layer.lineType = TextOf(g.second); break;
          case 62: {
            const int32_t c = g.second.AsInt(0);
            // A negative colour means the layer is switched off: -7 gives an invisible layer of
            // colour 7. INT32_MIN has no positive counterpart and becomes INT32_MAX. The flags of
            // code 70 do not change visibility.
            layer.visible = c >= 0;
            layer.colour = c < 0 ? (c == INT32_MIN ? INT32_MAX : -c) : c;
            break;
          }
          case 70: layer.flags = g.second.AsInt(0); break;
          default: break;
        }
      }
      // Runs before the push_back, while size() is still the index this layer will get. Of two
      // layers with the same name, the first keeps the key. Names that are not words are left out,
      // since the key identifies words only.
      if (layer.name.GetKind() == CGType::StaticWord || layer.name.GetKind() == CGType::DynamicWord)
        m_layerByName.try_emplace(WordKey(layer.name), static_cast<int32_t>(m_layers.size()));
      m_layers.push_back(std::move(layer));
    }
    break;
  }
  for (const sDxfTable& t : m_tables) {
    if (t.name != styleName) continue;
    for (const auto& entry : t.entries) {
      _DXF_STYLE_DATA style;
      for (const DxfPair& g : entry) {
        switch (g.first) {
          case 2: style.name = g.second; style.nameText = TextOf(g.second); break;
          case 3: style.fontFile = TextOf(g.second); break;
          case 4: style.bigFontFile = TextOf(g.second); break;
          case 40: style.fixedHeight = g.second.AsDouble(0); break;
          case 41: style.widthFactor = g.second.AsDouble(1.0); break;
          case 50: style.obliqueAngle = g.second.AsDouble(0); break;
          case 70: style.flags = g.second.AsInt(0); break;
          case 71: style.generationFlags = g.second.AsInt(0); break;
          default: break;
        }
      }
      m_styles.push_back(std::move(style));
    }
    break;
  }
}

// m_blockState is 0 outside a block, 1 among the block's own groups, 2 among its entities and 3
// after ENDBLK.
void CDXFChartData::ProcessBlockData(const CDXFGroup& group) {
  static const CDXFGroup block(0, "BLOCK"), endblk(0, "ENDBLK"), blockEnd(100, "AcDbBlockEnd");
  switch (m_blockState) {
    case 0:
      if (group == block) {
        ++m_statistics.blocks;
        m_blocks.emplace_back();
        m_blockState = 1;
      }
      break;
    case 1: {
      sDxfBlock& b = m_blocks.back();
      if (group == endblk) {
        m_blockState = 3;
        break;
      }
      if (group.GetCode() == 0) {
        // The entity must be added before firstEntity is taken: with 12 entities stored, the call
        // makes 13 and firstEntity becomes 12. A block that reaches ENDBLK without entities keeps
        // a count of 0.
        ProcessEntitieData(group, static_cast<int>(m_blocks.size() - 1));
        b.firstEntity = static_cast<int32_t>(m_entities.size() - 1);
        b.entityCount = 1;
        m_blockState = 2;
        break;
      }
      const CGType& v = group.Value();
      switch (group.GetCode()) {
        case 1: b.xrefPath = v; break;
        case 2:
        case 3:
          (group.GetCode() == 2 ? b.name : b.name2) = v;
          // Only these exact spellings mark paper space. Code 67 sets the same field, so whichever
          // group comes later stands.
          if (group.GetValueText() == "*PAPER_SPACE" || group.GetValueText() == "$PAPER_SPACE") b.paperSpace = 1;
          break;
        case 5: b.handle = v; break;
        case 8: b.layer = v; break;
        case 10: b.x = v; break;
        case 20: b.y = v; break;
        case 30: b.z = v; break;
        case 70: b.flags = v; break;
        case 67: b.paperSpace = v.AsInt(0); break;
        default: break;
      }
      break;
    }
    case 2:
      if (group == endblk) {
        m_blockState = 3;
        break;
      }
      // Each 0 group adds exactly one entity below, VERTEX and SEQEND included, so firstEntity and
      // entityCount describe an unbroken range of m_entities.
      if (group.GetCode() == 0) ++m_blocks.back().entityCount;
      ProcessEntitieData(group, static_cast<int>(m_blocks.size() - 1));
      break;
    case 3:
      if (group.GetCode() == 5) m_blocks.back().endHandle = group.Value();
      else if (group == blockEnd) m_blockState = 0;
      break;
    default: break;
  }
}

// A 0 group starts a new entity and returns true; other groups go to the newest entity and return
// false. The block argument is an index into m_blocks, or -1 for the ENTITIES section.
bool CDXFChartData::ProcessEntitieData(const CDXFGroup& group, int block) {
  static const CDXFGroup entityMarker(100, "AcDbEntity");
  const int code = group.GetCode();
  if (code == 0) {
    ++m_statistics.entities;
    CEntityData e;
    e.block = block;
    e.kind = KindOf(group.GetValueText());
    m_entities.push_back(std::move(e));
    return true;
  }
  if (m_entities.empty()) return false;  // a group before the first entity has nowhere to go
  CEntityData& e = m_entities.back();
  switch (code) {
    // Groups of these codes are not stored, so GetEntityVal cannot find them.
    case 5:
    case 102:
    case 330:
    case 360:
    case 6:
    case 48:
    case 60: return false;
    case 8: {
      const auto it = m_layerByName.find(WordKey(group.Value()));
      e.layer = it == m_layerByName.end() ? -1 : it->second;
      return false;
    }
    case 62: e.colour = group.Value().AsInt(e.colour); return false;
    case 67: e.paperSpace = group.Value().AsInt(e.paperSpace); return false;
    case 100:
      // This marker opens no section; groups after it go to whichever section is already open, or
      // to an unnamed one.
      if (group == entityMarker) return false;
      // The section starts at the current end of m_groups with a count of 0, which grows as groups
      // are added.
      e.sections.push_back({group.Value(), static_cast<int32_t>(m_groups.size()), 0});
      return false;
    default: break;
  }
  if (IsPolyline(e.kind)) {
    if (code == 70 && group.Value().AsInt(0) == 1) e.closed = true;
    if (code == 40) {
      e.width = group.Value().AsDouble(0);
      e.startWidthSeen = true;
    } else if (code == 41) {
      const double w = group.Value().AsDouble(0);
      // The mean of start and end width: code 40 with 2, then code 41 with 4, gives 3. An end
      // width with no start width before it is used as it is.
      e.width = e.startWidthSeen ? (e.width + w) / 2 : w;
    } else if (code == 43) {
      e.width = group.Value().AsDouble(0);
    }
  }
  // Geometry that comes before any subclass group goes to a section without a name, so entities
  // without such groups keep their data too.
  if (e.sections.empty()) e.sections.push_back({CGType(), static_cast<int32_t>(m_groups.size()), 0});
  m_groups.emplace_back(code, group.Value());
  // Groups are appended for the newest section only, so first and count cover an unbroken run: a
  // first of 100 and three groups mean the indices 100 to 102.
  ++e.sections.back().count;
  return false;
}

void CDXFChartData::GetLayerInfo(std::vector<tagLAYER_DATA>& layers) const {
  layers.clear();
  for (const sDxfLayer& l : m_layers) layers.push_back({l.nameText, l.visible});
}

// Layers are matched by position, not by name, so pass the list from GetLayerInfo in its order. A
// list of another length is ignored without notice.
void CDXFChartData::SetLayerInfo(const std::vector<tagLAYER_DATA>& layers) {
  if (layers.size() != m_layers.size()) return;
  for (std::size_t i = 0; i < layers.size(); ++i) m_layers[i].visible = layers[i].visible;
}

// The key is formed as in ProcessHeaderData, so the name must be spelled as in the file, with its
// "$". An unknown variable gives a default CGType.
CGType CDXFChartData::GetSysVar(const char* name, int code) const {
  auto it = m_headerMap.find(std::string(name ? name : "") + "_" + std::to_string(code));
  if (it == m_headerMap.end()) return CGType();
  return m_header[static_cast<std::size_t>(it->second)].second;
}

// True only when a section of that name exists. Otherwise the result is false but the range is
// that of the entity's first section, which callers may use as a fallback. With no sections at
// all, only count is set and first keeps its old value.
bool CDXFChartData::GetEntityVarDataLoc(const CEntityData& entity, const char* subclass, int& first, int& count) const {
  if (entity.sections.empty()) {
    count = 0;
    return false;
  }
  // The word a subclass group (code 100) of that text would hold; no group is built for it.
  const CGType wanted = DXFVocabulary::WordOf(subclass ? subclass : "");
  for (const sDxfSection& s : entity.sections)
    if (s.name == wanted) {
      first = s.first;
      count = s.count;
      return true;
    }
  first = entity.sections.front().first;
  count = entity.sections.front().count;
  return false;
}

CGType CDXFChartData::GetEntityVal(const CEntityData& entity, const char* subclass, int code) const {
  int first = 0, count = 0;
  // The fallback range is refused here, so a value comes only from the section asked for.
  if (!GetEntityVarDataLoc(entity, subclass, first, count)) return CGType();
  return GetValFromVarDataArray(first, count, code);
}

// A linear search that returns the first group of that code; for codes that repeat, such as vertex
// coordinates, the later ones have to be read through Groups().
CGType CDXFChartData::GetValFromVarDataArray(const int& first, const int& count, int code) const {
  if (first < 0 || count <= 0) return CGType();
  // The end is clamped to the array, and both parts are widened before the sum so that it cannot
  // overflow int.
  const std::size_t end = std::min(m_groups.size(), static_cast<std::size_t>(first) + static_cast<std::size_t>(count));
  for (std::size_t i = static_cast<std::size_t>(first); i < end; ++i)
    if (m_groups[i].first == code) return m_groups[i].second;
  return CGType();
}

// Scans in file order; of several blocks with the same name the first is found, and -1 means none.
int CDXFChartData::FindBlockIndex(const CGType& name) const {
  for (std::size_t i = 0; i < m_blocks.size(); ++i)
    if (m_blocks[i].name == name) return static_cast<int>(i);
  return -1;
}

// The pointer goes into m_styles and is invalid after the next ReadData, which clears that list.
const _DXF_STYLE_DATA* CDXFChartData::FindStyle(const CGType& name) const {
  for (const _DXF_STYLE_DATA& s : m_styles)
    if (s.name == name) return &s;
  return nullptr;
}
