/*
 * Keeps one survey-style project per context in memory and offers calls to open, edit, save and
 * query it. Record numbers are 1-based positions in the project's record list, while point numbers
 * are a separate numbering that pointRecords maps to records. Reading and writing a project pass
 * through a lock file beside it, and a read replaces the open project once decoding has succeeded.
 * Attribute calls need a definition file loaded first. Height queries need a terrain model linked
 * for the layer, and adding records or changing points drops the linked models, so the link must
 * be made again afterwards.
 */
#include "Toolpak.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "DxfDrawing.h"
#include "ReplaceFile.h"
#include "ToolpakDtm.h"
#include "ToolpakStore.h"

namespace Vyk::Toolpak {

// The state behind a TM_CONTEXT. The definitions belong to the context, not the project, so they
// stay loaded when a project is closed or replaced; models and justMade refer to the current
// project and are emptied with it.
struct sTMContext {
  // The project member exists even when nothing is open, so this flag, tested by TM_NEED_PROJECT,
  // is what tells the two states apart.
  bool hasProject = false;
  sProject project;
  // A definition's position here is the number callers pass in. Records file their buffers under
  // the definition's name instead, so a file with another order still finds them.
  std::vector<sTMAttribDef> defs;
  // The key doubles as the handle TM_DtmLink gives out. A pointer obtained from TM_DtmModel dies
  // when its entry is erased or replaced.
  std::map<int, std::unique_ptr<sDtmModel>> models;  // layer -> linked model
  std::vector<int> justMade;  // the records of the last creating call (status bit 128)
  std::string error;
};

namespace {

namespace fs = std::filesystem;

// Shared by all contexts of the process, since registration takes no context.
sTMGraphicCallbacks g_callbacks;

// Returns the code it was given, so a caller can store the text and leave in one statement. The
// context must not be null.
int Fail(TM_CONTEXT c, int result, std::string text) {
  c->error = std::move(text);
  return result;
}

// Clears the text so that the error of an earlier call does not outlive a later success.
int Ok(TM_CONTEXT c) {
  c->error.clear();
  return TM_OK;
}

// A macro because it must return from the calling function. The null test comes first, as Fail
// writes into the context; the do-while makes the whole a single statement after an if.
#define TM_NEED_PROJECT(c)                                                    \
  do {                                                                        \
    if (!(c)) return TM_ERR_ARGUMENT;                                         \
    if (!(c)->hasProject) return Fail((c), TM_ERR_NO_PROJECT, "no project is open"); \
  } while (0)

// The limit n counts bytes, not characters. The byte at n is the first one dropped; while it is a
// continuation byte the cut moves back to the lead byte. With "aé" (61 C3 A9) and n = 2, byte 2 is
// A9, so n becomes 1 and "a" remains.
std::string Cut(const std::string& s, std::size_t n) {
  // Also guarantees that the byte at n exists for the loop below.
  if (s.size() <= n) return s;
  // Never cut a UTF-8 sequence in two.
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return s.substr(0, n);
}

// Looks a record up by its 1-based number; a slot of type 0 counts as no record. The pointer goes
// into the records vector, so it must not be kept across AddRecord, whose push_back may move the
// storage.
sRecord* Rec(TM_CONTEXT c, int record) {
  // The test for numbers below 1 must precede the cast, which would turn a negative number into a
  // huge one.
  if (record < 1 || static_cast<std::size_t>(record) > c->project.records.size()) return nullptr;
  sRecord& r = c->project.records[static_cast<std::size_t>(record) - 1];
  return r.type == 0 ? nullptr : &r;
}

// For calls that use members meaningful to one record type, such as vertices or members.
sRecord* RecOf(TM_CONTEXT c, int record, int type) {
  sRecord* r = Rec(c, record);
  return r && r->type == type ? r : nullptr;
}

// Layers are numbered from 0, unlike records.
bool LayerOk(TM_CONTEXT c, int layer) {
  return layer >= 0 && static_cast<std::size_t>(layer) < c->project.layers.size();
}

int BadRecord(TM_CONTEXT c, int record) { return Fail(c, TM_ERR_ARGUMENT, "no record " + std::to_string(record)); }

// For changes that can affect terrain models. Calls that merely change a name, a colour or an
// existing text set the dirty flag themselves and so keep the models.
void Touch(TM_CONTEXT c) {
  c->project.dirty = 1;
  // A change of points or lines unlinks the terrain models built from them.
  c->models.clear();
}

// Appends a record marked as just made; a new creating call first unmarks the records of the
// one before.
int AddRecord(TM_CONTEXT c, sRecord r, bool newCall = true) {
  // TM_PutPtArray passes false from its second point on, so that the whole batch keeps its mark.
  if (newCall) {
    for (int n : c->justMade)
      if (n >= 1 && static_cast<std::size_t>(n) <= c->project.records.size())
        c->project.records[static_cast<std::size_t>(n) - 1].status &= ~128u;
    c->justMade.clear();
  }
  // Bit 128 is set here and listed in justMade below; the two must go together, or the next
  // creating call would not find the record to unmark it.
  r.status |= 128u;
  c->project.records.push_back(std::move(r));
  // The size after the append is the new 1-based number: the first record of an empty project gets
  // 1.
  const int number = static_cast<int>(c->project.records.size());
  c->justMade.push_back(number);
  Touch(c);
  return number;
}

// --- lock files ---------------------------------------------------------------------------------

std::string LockPath(const std::string& projectPath) {
  // "job.abc" gives "job.plk", and a name without an extension gains one. Project files in one
  // folder that differ in nothing but their extension share a lock.
  fs::path p(projectPath);
  p.replace_extension(".plk");  // the file name's extension, never a folder's dot
  return p.string();
}

// Lock files are written and judged with this same text, so a change here makes this machine's
// existing locks look like another machine's.
std::string HostName() {
  char host[256] = {};
  // One byte less than the buffer is offered, because a truncated name need not be terminated; the
  // last byte then stays zero.
  if (gethostname(host, sizeof host - 1) != 0) return "localhost";
  return host;
}

using sLock = sTMLockFile;

// Reads a lock file made of a line "host pid" and a line with the kind of lock. The result says
// whether it exists, whether it must be respected (live) and whether this process wrote it (ours).
// Where the holder cannot be checked, the lock counts as live.
sLock ReadLock(const std::string& path) {
  sLock lock;
  std::ifstream in(path);
  if (!in) {
    // Opening fails for a missing file as well, so existence is asked separately; a missing file
    // comes back neither existing nor live.
    std::error_code ec;
    lock.exists = fs::exists(path, ec);
    lock.live = lock.exists;  // unreadable: assume someone holds it
    return lock;
  }
  lock.exists = true;
  std::string first;
  std::getline(in, first);
  // Read before the process is judged, so that the early returns below still deliver the kind of
  // lock.
  std::getline(in, lock.kind);
  // LockStatusOf compares the whole text, so a trailing carriage return would spoil the match.
  if (!lock.kind.empty() && lock.kind.back() == '\r') lock.kind.pop_back();
  // The last space counts, so a host name may itself contain spaces: "my box 412" gives the host
  // "my box" and process 412.
  const auto space = first.rfind(' ');
  long pid = 0;
  bool parsed = false;
  if (space != std::string::npos) {
    const char* b = first.data() + space + 1;
    const char* e = first.data() + first.size();
    if (e > b && e[-1] == '\r') --e;
    // Zero and negative numbers are refused because kill would take them as process groups rather
    // than one process.
    parsed = std::from_chars(b, e, pid).ec == std::errc() && pid > 0;
  }
  if (!parsed) {
    lock.live = true;  // not ours to judge
    return lock;
  }
  const std::string host = first.substr(0, space);
  if (host != HostName()) {
    lock.live = true;  // another machine's process: cannot be checked
    return lock;
  }
  // A lock of our own is left not live, which lets TakeLock remove it and make a new one.
  if (pid == static_cast<long>(getpid())) {
    lock.ours = true;
    return lock;
  }
  // Signal 0 delivers nothing and merely checks the process. EPERM means that it exists but
  // belongs to another user, so it counts as live; other errors leave the lock stale.
  lock.live = kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
  return lock;
}

// The two texts must stay equal to those TakeLock hands to WriteLock. An empty or unknown kind is
// reported as another user's lock.
int LockStatusOf(const sLock& lock) {
  if (lock.kind == "Locked for Write") return TM_LOCK_WRITING;
  if (lock.kind == "Locked for Read") return TM_LOCK_READING;
  return TM_LOCK_OTHER_USER;
}

bool WriteLock(const std::string& path, const char* kind) {
  // O_EXCL makes the creation fail if the file already exists, so of two processes trying at once
  // one wins.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const std::string text = HostName() + " " + std::to_string(getpid()) + "\n" + kind + "\n";
  // A short write counts as failure and the file is removed below; a lock without a readable
  // process number would otherwise count as live in ReadLock.
  const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  if (!ok) ::unlink(path.c_str());
  return ok;
}

// Takes the project's lock for reading or writing. Reading beside a live reader goes ahead
// without a lock of its own (the reader's lock stays); *owned says whether to remove it after.
int TakeLock(TM_CONTEXT c, const std::string& project, bool write, int* status, bool* owned) {
  *owned = false;
  // The outputs status and owned are written without a null test, so callers must supply both.
  const std::string path = LockPath(project);
  sLock lock = ReadLock(path);
  if (lock.exists && lock.live) {
    const int s = LockStatusOf(lock);
    // Readers tolerate each other, but a live reader blocks a writer, and a writer or a lock of
    // unknown kind blocks everyone.
    if (!write && s == TM_LOCK_READING) {
      *status = TM_LOCK_NONE;
      return TM_OK;
    }
    *status = s;
    return Fail(c, TM_ERR_LOCKED, project + ": the project is locked by another process (" + path + ")");
  }
  if (lock.exists) ::unlink(path.c_str());  // ours or its process is gone
  if (!WriteLock(path, write ? "Locked for Write" : "Locked for Read")) {
    // Saved at once, because the file checks and string building below may change errno.
    const int error = errno;
    // A project on a read-only medium or share is read without a lock of its own: nobody can
    // write it there either.
    if (!write && (error == EROFS || error == EACCES || error == EPERM)) {
      *status = TM_LOCK_NONE;
      return TM_OK;
    }
    std::error_code ec;
    // The file is there although the lock was free or removed above: another process made it in
    // the meantime, or the old one could not be removed. Either way it is reported as locked, not
    // as a file error.
    if (fs::exists(path, ec)) {
      *status = TM_LOCK_OTHER_USER;
      return Fail(c, TM_ERR_LOCKED, project + ": the project is locked by another process (" + path + ")");
    }
    *status = TM_LOCK_CANNOT_OPEN;
    return Fail(c, TM_ERR_FILE, project + ": the lock file " + path + " cannot be made: " + std::strerror(error));
  }
  *owned = true;
  *status = TM_LOCK_NONE;
  return TM_OK;
}

// --- attribute definition files -----------------------------------------------------------------

bool ParseDefinitions(const std::string& path, std::vector<sTMAttribDef>& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be opened";
    return false;
  }
  // Filled aside and moved to the output at the very end, so a bad file leaves the caller's list
  // as it was. An accepted file could read "VYK-ADF 1", "DEF tree 16", "FIELD height F64 0",
  // "FIELD kind I32 8".
  std::vector<sTMAttribDef> defs;
  std::string line;
  int number = 0;
  // Returns false so that each check can set the message, with the current line number, and leave
  // in one statement.
  auto bad = [&](const std::string& what) {
    error = path + ": line " + std::to_string(number) + ": " + what;
    return false;
  };
  // The number must use up the whole word, so "12x" is refused although its first digits parse.
  auto integer = [](const std::string& s, int32_t& v) {
    return std::from_chars(s.data(), s.data() + s.size(), v).ec == std::errc() &&
           std::from_chars(s.data(), s.data() + s.size(), v).ptr == s.data() + s.size();
  };
  while (std::getline(in, line)) {
    ++number;
    if (number > 100000) return bad("too many lines");
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    // Tested before blank lines and # lines are skipped, so the header has to be the very first
    // line of the file.
    if (number == 1) {
      if (w.size() != 2 || w[0] != "VYK-ADF" || w[1] != "1") return bad("not an attribute definition file of this program");
      continue;
    }
    if (w.empty() || w[0][0] == '#') continue;
    if (w[0] == "DEF") {
      sTMAttribDef def;
      // The word count is tested first so that w[2] exists, and integer fills def.size before the
      // range tests read it.
      if (w.size() != 3 || !integer(w[2], def.size) || def.size <= 0 ||
          def.size > static_cast<int32_t>(kMaxAttribSize) || w[1].size() > kAttribNameLength)
        return bad("expected DEF <name> <size 1-65536>");
      def.name = w[1];
      // Records file attribute buffers by definition name, so two definitions of one name would
      // share a buffer.
      for (const auto& d : defs)
        if (d.name == def.name) return bad("the definition " + def.name + " appears twice");
      defs.push_back(std::move(def));
    } else if (w[0] == "FIELD") {
      if (defs.empty()) return bad("a field before any definition");
      sTMAttribField f;
      if (w.size() < 4 || !integer(w[3], f.offset)) return bad("expected FIELD <name> F64|I32|TEXT <offset> [size]");
      f.name = w[1];
      // F64 and I32 have fixed sizes and take no size word; TEXT must bring its own, above 0.
      if (w[2] == "F64" && w.size() == 4) {
        f.type = TMFieldType::Float64, f.size = 8;
      } else if (w[2] == "I32" && w.size() == 4) {
        f.type = TMFieldType::Int32, f.size = 4;
      } else if (w[2] == "TEXT" && w.size() == 5 && integer(w[4], f.size) && f.size > 0) {
        f.type = TMFieldType::Text;
      } else {
        return bad("expected FIELD <name> F64|I32|TEXT <offset> [size]");
      }
      sTMAttribDef& def = defs.back();
      // Written as a subtraction so that offset plus size cannot overflow, with the size tested
      // first to keep the difference from going negative. In a 16-byte definition an F64 at offset
      // 8 fits, while offset 9 is refused.
      if (f.offset < 0 || f.size > def.size || f.offset > def.size - f.size)
        return bad("the field " + f.name + " lies outside its definition's " + std::to_string(def.size) + " bytes");
      def.fields.push_back(std::move(f));
    } else {
      return bad("unknown entry " + w[0]);
    }
  }
  // The loop never ran, so the header test had no line to refuse. A file holding just the header
  // is accepted and gives an empty list.
  if (number == 0) {
    error = path + ": empty file";
    return false;
  }
  out = std::move(defs);
  return true;
}

// The match is exact. The pointer goes into the definition's own list and ends with it, for
// instance when another definition file is loaded.
const sTMAttribField* FindField(const sTMAttribDef& def, const std::string& name) {
  for (const auto& f : def.fields)
    if (f.name == name) return &f;
  return nullptr;
}

// --- DXF import ---------------------------------------------------------------------------------

int FindOrAddLayer(TM_CONTEXT c, const std::string& wanted, int colour) {
  // Cut before comparing, because stored names are cut too; an overlong name would otherwise miss
  // its layer and add another one at each import. An existing layer keeps its colour.
  const std::string name = Cut(wanted.empty() ? std::string("0") : wanted, kLayerNameLength);
  auto& layers = c->project.layers;
  for (std::size_t i = 0; i < layers.size(); ++i)
    if (layers[i].name == name) return static_cast<int>(i);
  sLayer layer;
  layer.name = name;
  layer.info.colour = layer.info.colour2 = colour;
  layers.push_back(layer);
  return static_cast<int>(layers.size()) - 1;
}

int ImportDxf(TM_CONTEXT c, const std::string& path, int view) {
  CadIo::sDxfDrawing drawing;
  std::string error;
  // The drawing is read completely before the project is touched, so an unreadable file changes
  // nothing.
  if (!CadIo::ReadDxfDrawing(path, drawing, error)) return Fail(c, TM_ERR_FILE, error);
  // Keyed by the drawing's uncut layer names, which spares a search through the layers for each
  // entity.
  std::map<std::string, int> layerOf;
  // DXF gives a layer that is switched off a negative colour, hence the absolute value; the
  // remainder folds it into 0 to 15, so -7 becomes 7 and 18 becomes 2.
  for (const auto& l : drawing.layers) layerOf[l.name] = FindOrAddLayer(c, l.name, std::abs(l.colour) % 16);
  for (const auto& e : drawing.entities[0]) {
    if (!e.supported) continue;
    const std::string layerName = e.layer.empty() ? std::string("0") : e.layer;
    auto it = layerOf.find(layerName);
    // An entity may name a layer that the drawing's layer table lacks; it is made on first use
    // with colour 7.
    if (it == layerOf.end()) it = layerOf.emplace(layerName, FindOrAddLayer(c, layerName, 7)).first;
    sRecord r;
    r.layer = it->second;
    // Values outside 0 to 255, such as DXF's 256 for "by layer", take the layer's colour. Others
    // are folded like layer colours: 20 becomes 4.
    r.colour = e.colour >= 0 && e.colour < 256 ? e.colour % 16 : c->project.layers[static_cast<std::size_t>(r.layer)].info.colour;
    r.values[0] = view;
    if (e.type == "LINE" && e.points.size() >= 2) {
      r.type = TM_PLINE;
      for (int i = 0; i < 2; ++i) r.vertices.push_back({e.points[i].x, e.points[i].y, e.points[i].z});
    } else if ((e.type == "LWPOLYLINE" || e.type == "POLYLINE") && e.points.size() >= 2 && !(e.flags & 64)) {
      // Entities with flag 64, a polyface mesh in DXF, do not get here, since their points do not
      // form one line; they end in the final branch and are skipped.
      r.type = TM_PLINE;
      // A lightweight polyline has flat vertices and one elevation for all, whereas the older kind
      // carries a height at each vertex.
      for (const auto& p : e.points) r.vertices.push_back({p.x, p.y, e.type == "LWPOLYLINE" ? e.elevation : p.z});
      // Flag 1 means closed in DXF; values[2] is where TM_CloseRec sets and TM_PlineGetHeader
      // reads the same state.
      if (e.flags & 1) r.values[2] = 1;
    } else if (e.type == "POINT" && !e.points.empty()) {
      r.type = TM_POINT;
      // One above the highest number in use; the map is ordered, so its last key is the highest.
      r.point = c->project.pointRecords.empty() ? 1 : c->project.pointRecords.rbegin()->first + 1;
      r.xyz = {e.points[0].x, e.points[0].y, e.points[0].z};
    } else if ((e.type == "TEXT" || e.type == "MTEXT") && !e.points.empty()) {
      r.type = TM_TEXT;
      r.text.x = e.points[0].x, r.text.y = e.points[0].y, r.text.z = e.points[0].z;
      r.text.height = e.height, r.text.angle = e.rotation;
      r.text.text = Cut(e.text, kMaxTextLength);
    } else {
      // Entities of other types or with too few points are passed over without an error, so an
      // import can succeed without adding a record.
      continue;
    }
    const int number = AddRecord(c, std::move(r));
    // The local record has been moved from, so the type and point number are read back from the
    // stored one.
    const sRecord& added = c->project.records.back();
    if (added.type == TM_POINT) c->project.pointRecords[added.point] = number;
  }
  return Ok(c);
}

// --- terrain models -----------------------------------------------------------------------------

double LargestAngle(const DtmTriangulation::Face_handle& f) {
  // Measured in plan, in radians from 0 to pi. For corners (0,0), (1,0), (0,1) the angle at the
  // first is atan2(1, 0), about 1.571, and the other two are half of that.
  double largest = 0.0;
  for (int i = 0; i < 3; ++i) {
    const auto& a = f->vertex(i)->point();
    const auto& b = f->vertex((i + 1) % 3)->point();
    const auto& d = f->vertex((i + 2) % 3)->point();
    const double ux = b.x() - a.x(), uy = b.y() - a.y(), vx = d.x() - a.x(), vy = d.y() - a.y();
    // Cross and dot product together give the angle without dividing by side lengths, so a zero
    // side causes no division by zero. A negative dot product yields an obtuse angle, and the
    // absolute value makes the turning direction irrelevant.
    const double angle = std::atan2(std::fabs(ux * vy - uy * vx), ux * vx + uy * vy);
    largest = std::max(largest, angle);
  }
  return largest;
}

// Side lengths in plan; heights do not count. The face must be finite, which TM_DtmLink tests
// first.
double LongestSide(const DtmTriangulation::Face_handle& f) {
  double longest = 0.0;
  for (int i = 0; i < 3; ++i) {
    const auto& a = f->vertex(i)->point();
    const auto& b = f->vertex((i + 1) % 3)->point();
    longest = std::max(longest, std::hypot(b.x() - a.x(), b.y() - a.y()));
  }
  return longest;
}

}  // namespace

std::string TM_LockPath(const std::string& projectPath) { return LockPath(projectPath); }
// Reads and judges the lock without taking or removing it.
sTMLockFile TM_ReadLockFile(const std::string& lockPath) { return ReadLock(lockPath); }

// --- callbacks ----------------------------------------------------------------------------------

int P3RegisterCallbacksGraphic(TMPenCallback pen, TMPointCallback moveTo, TMPointCallback lineTo,
                               TMPointCallback pointMark, void*) {
  // A new registration replaces all four callbacks together; the last argument is ignored.
  g_callbacks = {pen, moveTo, lineTo, pointMark};
  return TM_OK;
}

sTMGraphicCallbacks P3GetCallbacksGraphic() { return g_callbacks; }

// --- context and project ------------------------------------------------------------------------

int TM_ContextCreate(TM_CONTEXT* context) {
  // The caller owns the context and gives it back through TM_ContextDestroy. If memory runs out,
  // the pointer is set to null and an error code comes back.
  if (!context) return TM_ERR_ARGUMENT;
  *context = new (std::nothrow) sTMContext();
  return *context ? TM_OK : TM_ERR_ARGUMENT;
}

int TM_ContextDestroy(TM_CONTEXT context) {
  // Null is accepted, as delete ignores it. Unsaved changes go with the context; the dirty flag is
  // not consulted.
  delete context;
  return TM_OK;
}

const std::string& TM_GetLastError(TM_CONTEXT context) {
  // Static because a reference is returned, which must outlive the call. For a real context the
  // reference is to its live error text, which later calls change.
  static const std::string none = "no engine context";
  return context ? context->error : none;
}

// Changes just the context: no project file is made and no lock is taken, hence the fixed lock
// status.
int TM_NewProject(TM_CONTEXT c, const std::string& path, int* lockStatus) {
  if (!c) return TM_ERR_ARGUMENT;
  c->models.clear();
  c->project.path = path;
  ResetProject(c->project);
  c->justMade.clear();
  c->hasProject = true;
  if (lockStatus) *lockStatus = TM_LOCK_NONE;
  return Ok(c);
}

// Takes the lock, loads the bytes, gives up the lock and then decodes. The result is built aside,
// so a failure at any of these stages leaves the previously open project in place.
int TM_ReadProject(TM_CONTEXT c, const std::string& path, int* lockStatus) {
  if (!c) return TM_ERR_ARGUMENT;
  int status = TM_LOCK_NONE;
  // Every return after this point goes through here, so the caller gets the lock status on failure
  // too.
  auto report = [&](int result) {
    if (lockStatus) *lockStatus = status;
    return result;
  };
  std::error_code ec;
  // Checked before locking, so that a mistyped path does not leave a lock file beside nothing.
  if (!fs::is_regular_file(path, ec)) return report(Fail(c, TM_ERR_FILE, path + ": the project file does not exist"));
  bool owned = false;
  if (const int r = TakeLock(c, path, false, &status, &owned); r != TM_OK) return report(r);
  std::vector<uint8_t> bytes;
  int result = TM_OK;
  {
    // The inner block closes the stream before the lock is given up.
    std::ifstream in(path, std::ios::binary);
    const auto size = fs::file_size(path, ec);
    if (!in || ec) {
      result = Fail(c, TM_ERR_FILE, path + ": cannot be read: " + std::strerror(errno));
    } else if (size > (1ull << 31)) {
      // Tested before the buffer is sized, so an enormous file is refused without allocating for
      // it. Exactly 2^31 bytes still pass.
      result = Fail(c, TM_ERR_FORMAT, path + ": too large for a project (" + std::to_string(size) + " bytes)");
    } else {
      bytes.resize(static_cast<std::size_t>(size));
      if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        result = Fail(c, TM_ERR_FILE, path + ": cannot be read");
    }
  }
  // Comes before the error return, so a failed read gives up the lock as well. When reading beside
  // another reader, owned is false and that reader's lock stays.
  if (owned) ::unlink(LockPath(path).c_str());
  if (result != TM_OK) return report(result);
  sProject project;
  project.path = path;
  std::string error;
  if (!DecodeProject(path, bytes, project, error)) return report(Fail(c, TM_ERR_FORMAT, error));
  c->models.clear();
  c->project = std::move(project);
  c->project.dirty = 0;
  c->justMade.clear();
  // The marks are stored with the records, so the list is rebuilt from them; otherwise the next
  // creating call would not unmark these records.
  for (std::size_t i = 0; i < c->project.records.size(); ++i)
    if (c->project.records[i].status & 128u) c->justMade.push_back(static_cast<int>(i) + 1);
  c->hasProject = true;
  return report(Ok(c));
}

// Locks the path being written, which may differ from the path the project came from. The unnamed
// number is ignored.
int TM_WriteProject(TM_CONTEXT c, int, const std::string& path, int* lockStatus) {
  TM_NEED_PROJECT(c);
  int status = TM_LOCK_NONE;
  bool owned = false;
  int result = TakeLock(c, path, true, &status, &owned);
  if (result == TM_OK) {
    std::string error;
    const std::vector<uint8_t> bytes = EncodeProject(c->project);
    const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (ReplaceFileContent(path, view, error) != FileIoResult::Ok) {
      result = Fail(c, TM_ERR_FILE, error.empty() ? path + ": cannot be written" : error);
    } else {
      // The path and the dirty flag change after a successful write; a failed save leaves the
      // project dirty and under its old path.
      c->project.path = path;
      c->project.dirty = 0;
      result = Ok(c);
    }
  }
  // Success and failure both pass here, so a lock taken above is removed either way.
  if (owned) ::unlink(LockPath(path).c_str());
  if (lockStatus) *lockStatus = status;
  return result;
}

// Succeeds when nothing is open, and drops unsaved changes without asking.
int TM_CloseProject(TM_CONTEXT c) {
  if (!c) return TM_ERR_ARGUMENT;
  c->hasProject = false;
  c->models.clear();
  c->justMade.clear();
  c->project = sProject();
  return Ok(c);
}

int TM_DwgIn(TM_CONTEXT c, int dxfFlag, int view, const std::string& path) {
  TM_NEED_PROJECT(c);
  // A flag of 1 means DXF, the one drawing format this call reads.
  if (dxfFlag != 1) return Fail(c, TM_ERR_UNSUPPORTED, path + ": DWG drawings are not supported");
  return ImportDxf(c, path, view);
}

int TM_DgnIn(TM_CONTEXT c, int, int, int, int, int, const std::string& path, const std::string&, int* extra) {
  if (!c) return TM_ERR_ARGUMENT;
  // Set although the call is bound to fail, so the caller does not read an unset value.
  if (extra) *extra = 0;
  return Fail(c, TM_ERR_UNSUPPORTED, path + ": DGN design files are not supported");
}

int TM_SetAppVersion(TM_CONTEXT c, int major, int minor) {
  TM_NEED_PROJECT(c);
  c->project.header.appMajor = major;
  c->project.header.appMinor = minor;
  return Ok(c);
}

int TM_GetAppVersion(TM_CONTEXT c, int* major, int* minor) {
  TM_NEED_PROJECT(c);
  if (major) *major = c->project.header.appMajor;
  if (minor) *minor = c->project.header.appMinor;
  return Ok(c);
}

int TM_SetDirtyFlag(TM_CONTEXT c, int dirty) {
  TM_NEED_PROJECT(c);
  // Stored as given, so a caller may also clear the mark; the next edit that counts as a change
  // sets it to 1 again.
  c->project.dirty = dirty;
  return Ok(c);
}

int TM_GetDirtyFlag(TM_CONTEXT c, int* dirty) {
  TM_NEED_PROJECT(c);
  if (dirty) *dirty = c->project.dirty;
  return Ok(c);
}

int TM_GetDisplaySettings(TM_CONTEXT c, int32_t values[15]) {
  TM_NEED_PROJECT(c);
  // The 15 in the parameter is not enforced by the language; the caller must provide room for the
  // whole array. The same holds for the unit and link settings.
  std::copy(c->project.header.display.begin(), c->project.header.display.end(), values);
  return Ok(c);
}

int TM_SetDisplaySettings(TM_CONTEXT c, const int32_t values[15]) {
  TM_NEED_PROJECT(c);
  std::copy(values, values + 15, c->project.header.display.begin());
  c->project.dirty = 1;
  return Ok(c);
}

int TM_GetUnitSettings(TM_CONTEXT c, double values[12]) {
  TM_NEED_PROJECT(c);
  std::copy(c->project.header.units.begin(), c->project.header.units.end(), values);
  return Ok(c);
}

int TM_SetUnitSettings(TM_CONTEXT c, const double values[12]) {
  TM_NEED_PROJECT(c);
  // Written as "not above 0" so that NaN is refused too, with infinity caught by the second test.
  // The other eleven values are stored unchecked.
  if (!(values[0] > 0.0) || !std::isfinite(values[0])) return Fail(c, TM_ERR_ARGUMENT, "the unit factor must be above 0");
  std::copy(values, values + 12, c->project.header.units.begin());
  c->project.dirty = 1;
  return Ok(c);
}

int TM_GetLinkSettings(TM_CONTEXT c, double values[4]) {
  TM_NEED_PROJECT(c);
  std::copy(c->project.header.link.begin(), c->project.header.link.end(), values);
  return Ok(c);
}

int TM_SetLinkSettings(TM_CONTEXT c, const double values[4]) {
  TM_NEED_PROJECT(c);
  // Value 0 is the largest angle in radians and value 1 the longest side that TM_DtmLink accepts
  // for a triangle. Models already linked keep the limits they were built with.
  std::copy(values, values + 4, c->project.header.link.begin());
  c->project.dirty = 1;
  return Ok(c);
}

// --- attribute definitions ----------------------------------------------------------------------

int TM_LoadAttribDefFile(TM_CONTEXT c, const std::string& path) {
  if (!c) return TM_ERR_ARGUMENT;
  std::string error;
  std::vector<sTMAttribDef> defs;
  if (!ParseDefinitions(path, defs, error)) return Fail(c, TM_ERR_FORMAT, error);
  // From here on, index numbers refer to the new list. Buffers already in records stay there under
  // their definition's name.
  c->defs = std::move(defs);
  return Ok(c);
}

int TM_GetNumAttribDefs(TM_CONTEXT c, int* count) {
  if (!c || !count) return TM_ERR_ARGUMENT;
  *count = static_cast<int>(c->defs.size());
  return Ok(c);
}

int TM_AttribIndexName(TM_CONTEXT c, int index, std::string& name) {
  if (!c) return TM_ERR_ARGUMENT;
  // Indices run from 0, and no project need be open, since the definitions belong to the context.
  if (index < 0 || static_cast<std::size_t>(index) >= c->defs.size())
    return Fail(c, TM_ERR_ARGUMENT, "no attribute definition " + std::to_string(index));
  name = c->defs[static_cast<std::size_t>(index)].name;
  return Ok(c);
}

int TM_GetAttribDef(TM_CONTEXT c, int index, sTMAttribDef& def) {
  if (!c) return TM_ERR_ARGUMENT;
  if (index < 0 || static_cast<std::size_t>(index) >= c->defs.size())
    return Fail(c, TM_ERR_ARGUMENT, "no attribute definition " + std::to_string(index));
  def = c->defs[static_cast<std::size_t>(index)];
  return Ok(c);
}

namespace {

// The record's buffer of the definition, or null; with create a zeroed buffer is made.
std::vector<uint8_t>* AttribBuffer(TM_CONTEXT c, int record, int def, bool create, const sTMAttribDef** defOut, int& result) {
  // When null is returned, result holds the code to hand back and the error text is already set.
  // Otherwise the pointer goes into the record's own attribute map.
  result = TM_OK;
  sRecord* r = Rec(c, record);
  if (!r) {
    result = BadRecord(c, record);
    return nullptr;
  }
  if (def < 0 || static_cast<std::size_t>(def) >= c->defs.size()) {
    result = Fail(c, TM_ERR_ARGUMENT, "no attribute definition " + std::to_string(def));
    return nullptr;
  }
  const sTMAttribDef& d = c->defs[static_cast<std::size_t>(def)];
  *defOut = &d;
  auto it = r->attributes.find(d.name);
  if (it == r->attributes.end()) {
    if (!create) {
      result = Fail(c, TM_ERR_NOT_FOUND, "record " + std::to_string(record) + " has no " + d.name + " attributes");
      return nullptr;
    }
    it = r->attributes.emplace(d.name, std::vector<uint8_t>(static_cast<std::size_t>(d.size), 0)).first;
  }
  // A buffer may have been stored when the definition had another size. Fitting it here, on reads
  // as well, is what keeps the callers' copies in bounds, as they check against d.size: 12 stored
  // bytes under a 16-byte definition gain four zeros.
  it->second.resize(static_cast<std::size_t>(d.size), 0);
  return &it->second;
}

}  // namespace

int TM_GetAttrib(TM_CONTEXT c, int record, int def, void* buffer, int size) {
  TM_NEED_PROJECT(c);
  int result = TM_OK;
  const sTMAttribDef* d = nullptr;
  std::vector<uint8_t>* b = AttribBuffer(c, record, def, false, &d, result);
  if (!b) return result;
  // A smaller size is allowed and copies the leading bytes.
  if (size < 0 || size > d->size) return Fail(c, TM_ERR_ARGUMENT, "attribute size out of range");
  std::memcpy(buffer, b->data(), static_cast<std::size_t>(size));
  return Ok(c);
}

int TM_PutAttrib(TM_CONTEXT c, int record, int def, const void* buffer, int size) {
  TM_NEED_PROJECT(c);
  int result = TM_OK;
  const sTMAttribDef* d = nullptr;
  // Checked before AttribBuffer, which would otherwise leave a new zeroed buffer on the record
  // even though the call is refused.
  if (def >= 0 && static_cast<std::size_t>(def) < c->defs.size() && (size < 0 || size > c->defs[static_cast<std::size_t>(def)].size))
    return Fail(c, TM_ERR_ARGUMENT, "attribute size out of range");
  std::vector<uint8_t>* b = AttribBuffer(c, record, def, true, &d, result);
  if (!b) return result;
  if (size < 0 || size > d->size) return Fail(c, TM_ERR_ARGUMENT, "attribute size out of range");
  // A shorter write replaces the leading bytes and keeps the rest, unlike TM_PutAttribField, which
  // clears its field first.
  std::memcpy(b->data(), buffer, static_cast<std::size_t>(size));
  c->project.dirty = 1;
  return Ok(c);
}

int TM_GetAttribField(TM_CONTEXT c, int record, int def, const std::string& field, void* buffer, int size) {
  TM_NEED_PROJECT(c);
  int result = TM_OK;
  const sTMAttribDef* d = nullptr;
  std::vector<uint8_t>* b = AttribBuffer(c, record, def, false, &d, result);
  if (!b) return result;
  const sTMAttribField* f = FindField(*d, field);
  if (!f) return Fail(c, TM_ERR_NOT_FOUND, d->name + " has no field " + field);
  if (size < 0 || size > f->size) return Fail(c, TM_ERR_ARGUMENT, "attribute size out of range");
  // Offset plus size stays inside the buffer because ParseDefinitions refuses fields that reach
  // beyond their definition and AttribBuffer has just fitted the buffer to it.
  std::memcpy(buffer, b->data() + f->offset, static_cast<std::size_t>(size));
  return Ok(c);
}

int TM_PutAttribField(TM_CONTEXT c, int record, int def, const std::string& field, const void* buffer, int size) {
  TM_NEED_PROJECT(c);
  // Definition, field and size are settled before the buffer is created, so a refused call adds no
  // attributes to the record.
  if (def < 0 || static_cast<std::size_t>(def) >= c->defs.size())
    return Fail(c, TM_ERR_ARGUMENT, "no attribute definition " + std::to_string(def));
  const sTMAttribField* f = FindField(c->defs[static_cast<std::size_t>(def)], field);
  if (!f) return Fail(c, TM_ERR_NOT_FOUND, c->defs[static_cast<std::size_t>(def)].name + " has no field " + field);
  if (size < 0 || size > f->size) return Fail(c, TM_ERR_ARGUMENT, "attribute size out of range");
  int result = TM_OK;
  const sTMAttribDef* d = nullptr;
  std::vector<uint8_t>* b = AttribBuffer(c, record, def, true, &d, result);
  if (!b) return result;
  // Clearing the whole field first keeps the tail of a longer old value from showing through:
  // "oak" written over "birch" in an 8-byte field leaves "oak" and five zeros.
  std::memset(b->data() + f->offset, 0, static_cast<std::size_t>(f->size));
  std::memcpy(b->data() + f->offset, buffer, static_cast<std::size_t>(size));
  c->project.dirty = 1;
  return Ok(c);
}

// --- layers -------------------------------------------------------------------------------------

int TM_NumLayers(TM_CONTEXT c, int* count) {
  TM_NEED_PROJECT(c);
  *count = static_cast<int>(c->project.layers.size());
  return Ok(c);
}

int TM_GetLayerName(TM_CONTEXT c, int index, std::string& name) {
  TM_NEED_PROJECT(c);
  if (!LayerOk(c, index)) return Fail(c, TM_ERR_ARGUMENT, "no layer " + std::to_string(index));
  name = c->project.layers[static_cast<std::size_t>(index)].name;
  return Ok(c);
}

int TM_SetLayerName(TM_CONTEXT c, int index, const std::string& name) {
  TM_NEED_PROJECT(c);
  if (!LayerOk(c, index)) return Fail(c, TM_ERR_ARGUMENT, "no layer " + std::to_string(index));
  c->project.layers[static_cast<std::size_t>(index)].name = Cut(name, kLayerNameLength);
  c->project.dirty = 1;
  return Ok(c);
}

int TM_NewLayer(TM_CONTEXT c, int colour, int colour2, int lineStyle, int visible, int locked, int dtm,
                const std::string& name, int* index) {
  TM_NEED_PROJECT(c);
  if (c->project.layers.size() >= 100000) return Fail(c, TM_ERR_ARGUMENT, "too many layers");
  sLayer layer;
  layer.name = Cut(name, kLayerNameLength);
  // Filled by position, so the order must follow the members of sTMLayerInfo.
  layer.info = {colour, colour2, lineStyle, visible, locked, dtm};
  c->project.layers.push_back(layer);
  const int i = static_cast<int>(c->project.layers.size()) - 1;
  // A new layer becomes the current one at once.
  c->project.header.currentLayer = i;
  c->project.dirty = 1;
  if (index) *index = i;
  return Ok(c);
}

int TM_GetLayerInfo(TM_CONTEXT c, int index, sTMLayerInfo& info) {
  TM_NEED_PROJECT(c);
  if (!LayerOk(c, index)) return Fail(c, TM_ERR_ARGUMENT, "no layer " + std::to_string(index));
  info = c->project.layers[static_cast<std::size_t>(index)].info;
  return Ok(c);
}

int TM_SetLayerInfo(TM_CONTEXT c, int index, const sTMLayerInfo& info) {
  TM_NEED_PROJECT(c);
  if (!LayerOk(c, index)) return Fail(c, TM_ERR_ARGUMENT, "no layer " + std::to_string(index));
  sTMLayerInfo& old = c->project.layers[static_cast<std::size_t>(index)].info;
  // Changing the dtm value unlinks this layer's model alone; a new colour or visibility leaves it
  // linked.
  if (old.dtm != info.dtm) c->models.erase(index);
  old = info;
  c->project.dirty = 1;
  return Ok(c);
}

int TM_SetLayerIsolate(TM_CONTEXT c, int on, int index) {
  TM_NEED_PROJECT(c);
  if (on && !LayerOk(c, index)) return Fail(c, TM_ERR_ARGUMENT, "no layer " + std::to_string(index));
  // -1 stands for no isolated layer; when switching off, the index passed in is neither checked
  // nor used.
  c->project.header.isolatedLayer = on ? index : -1;
  return Ok(c);
}

int TM_GetLayerIsolate(TM_CONTEXT c, int* index) {
  TM_NEED_PROJECT(c);
  *index = c->project.header.isolatedLayer;
  return Ok(c);
}

int TM_SetCurrentLayer(TM_CONTEXT c, int index) {
  TM_NEED_PROJECT(c);
  if (!LayerOk(c, index)) return Fail(c, TM_ERR_ARGUMENT, "no layer " + std::to_string(index));
  c->project.header.currentLayer = index;
  return Ok(c);
}

int TM_GetCurrentLayer(TM_CONTEXT c, int* index) {
  TM_NEED_PROJECT(c);
  *index = c->project.header.currentLayer;
  return Ok(c);
}

int TM_GetLayerIndex(TM_CONTEXT c, const std::string& name, int* index) {
  TM_NEED_PROJECT(c);
  // The first layer with exactly this name wins; if there is none, the index is set to -1 as well
  // as an error returned.
  for (std::size_t i = 0; i < c->project.layers.size(); ++i)
    if (c->project.layers[i].name == name) {
      *index = static_cast<int>(i);
      return Ok(c);
    }
  *index = -1;
  return Fail(c, TM_ERR_NOT_FOUND, "no layer named " + name);
}

// --- records ------------------------------------------------------------------------------------

int TM_GetObjectCount(TM_CONTEXT c, int* count) {
  TM_NEED_PROJECT(c);
  *count = static_cast<int>(c->project.records.size());
  return Ok(c);
}

int TM_GetRecInfo(TM_CONTEXT c, int record, sTMRecInfo& info) {
  TM_NEED_PROJECT(c);
  const sRecord* r = Rec(c, record);
  if (!r) return BadRecord(c, record);
  info.type = r->type;
  info.layer = r->layer;
  info.colour = r->colour;
  std::copy(r->values.begin(), r->values.end(), info.values);
  info.status = r->status;
  // The item count depends on the type: points of a set, vertices of a polyline, bytes (not
  // characters) of a text, and 1 for the rest.
  switch (r->type) {
    case TM_SET: info.itemCount = static_cast<int32_t>(r->members.size()); break;
    case TM_PLINE: info.itemCount = static_cast<int32_t>(r->vertices.size()); break;
    case TM_TEXT: info.itemCount = static_cast<int32_t>(r->text.text.size()); break;
    default: info.itemCount = 1; break;
  }
  return Ok(c);
}

int TM_SetRecInfo(TM_CONTEXT c, int record, int code, int value) {
  TM_NEED_PROJECT(c);
  sRecord* r = Rec(c, record);
  if (!r) return BadRecord(c, record);
  // The code picks the value to change: 1 the colour, 128 the just-made mark, 1024 the layer.
  switch (code) {
    case 1: r->colour = value; break;
    case 1024:
      if (!LayerOk(c, value)) return Fail(c, TM_ERR_ARGUMENT, "no layer " + std::to_string(value));
      r->layer = value;
      // A model is built from the points and sets of one layer, so moving a record to another
      // layer can make models outdated.
      Touch(c);
      break;
    case 128:
      if (value) r->status |= 128u;
      else r->status &= ~128u;
      break;
    default: return Fail(c, TM_ERR_ARGUMENT, "unknown record value " + std::to_string(code));
  }
  c->project.dirty = 1;
  return Ok(c);
}

int TM_GetRecName(TM_CONTEXT c, int record, std::string& name) {
  TM_NEED_PROJECT(c);
  const sRecord* r = Rec(c, record);
  if (!r) return BadRecord(c, record);
  name = r->name;
  return Ok(c);
}

int TM_PutRecName(TM_CONTEXT c, int record, const std::string& name) {
  TM_NEED_PROJECT(c);
  sRecord* r = Rec(c, record);
  if (!r) return BadRecord(c, record);
  r->name = Cut(name, kRecordNameLength);
  c->project.dirty = 1;
  return Ok(c);
}

// Overwrites the slot with a default record instead of erasing it, so the numbers of later records
// do not shift. Sets keep the numbers of deleted points, which TM_DtmLink passes over.
int TM_DeleteRecs(TM_CONTEXT c, const int* records, int count) {
  TM_NEED_PROJECT(c);
  for (int i = 0; i < count; ++i) {
    sRecord* r = Rec(c, records[i]);
    // A number that names no record is skipped, and the rest of the list is still handled.
    if (!r) continue;
    // Must precede the overwriting, which loses the point number; without it the number would stay
    // taken.
    if (r->type == TM_POINT) c->project.pointRecords.erase(r->point);
    *r = sRecord();
  }
  Touch(c);
  return Ok(c);
}

int TM_SelectByLayer(TM_CONTEXT c, const std::string& layer, int mask, int, int, int) {
  TM_NEED_PROJECT(c);
  int index = -1;
  for (std::size_t i = 0; i < c->project.layers.size(); ++i)
    if (c->project.layers[i].name == layer) index = static_cast<int>(i);
  // Replaces the whole earlier selection. Bit t of the mask admits records of type t, so 1 <<
  // TM_POINT selects points; the limit of 31 keeps the shift within a positive int. The loop runs
  // before the error return, so an unknown layer name replaces the selection too.
  for (auto& r : c->project.records)
    r.selected = r.type != 0 && r.layer == index && r.type < 31 && (mask & (1 << r.type)) != 0;
  if (index < 0) return Fail(c, TM_ERR_NOT_FOUND, "no layer named " + layer);
  return Ok(c);
}

int TM_SelectFlagCount(TM_CONTEXT c, int* count) {
  TM_NEED_PROJECT(c);
  *count = static_cast<int>(std::count_if(c->project.records.begin(), c->project.records.end(),
                                          [](const sRecord& r) { return r.selected; }));
  return Ok(c);
}

int TM_CloseRec(TM_CONTEXT c, int record) {
  TM_NEED_PROJECT(c);
  sRecord* r = Rec(c, record);
  if (!r || (r->type != TM_SET && r->type != TM_PLINE)) return BadRecord(c, record);
  // Linked models are kept, since TM_DtmLink does not look at the closed state of a set.
  r->values[2] = 1;
  c->project.dirty = 1;
  return Ok(c);
}

// --- points -------------------------------------------------------------------------------------

int TM_PtRec2PtNum(TM_CONTEXT c, int record, int* point) {
  TM_NEED_PROJECT(c);
  const sRecord* r = RecOf(c, record, TM_POINT);
  if (!r) return Fail(c, TM_ERR_ARGUMENT, "record " + std::to_string(record) + " is no point");
  *point = r->point;
  return Ok(c);
}

int TM_PtNum2PtRec(TM_CONTEXT c, int point, int* record) {
  TM_NEED_PROJECT(c);
  // Goes from a point number to its record; TM_PtRec2PtNum is the way back. On failure the record
  // is set to -1.
  const auto it = c->project.pointRecords.find(point);
  if (it == c->project.pointRecords.end()) {
    *record = -1;
    return Fail(c, TM_ERR_NOT_FOUND, "no point " + std::to_string(point));
  }
  *record = it->second;
  return Ok(c);
}

int TM_GetPtXyz(TM_CONTEXT c, int point, double* x, double* y, double* z) {
  int record = 0;
  // This call also checks the context and the project, so neither is touched here before it
  // succeeds.
  if (const int r = TM_PtNum2PtRec(c, point, &record); r != TM_OK) return r;
  // The number is used without a further check, relying on pointRecords naming existing records;
  // code that adds or deletes points must keep the map in step.
  const sXyz& p = c->project.records[static_cast<std::size_t>(record) - 1].xyz;
  *x = p.x, *y = p.y, *z = p.z;
  return Ok(c);
}

int TM_PutPtXyz(TM_CONTEXT c, int point, double x, double y, double z) {
  int record = 0;
  if (const int r = TM_PtNum2PtRec(c, point, &record); r != TM_OK) return r;
  c->project.records[static_cast<std::size_t>(record) - 1].xyz = {x, y, z};
  Touch(c);
  return Ok(c);
}

int TM_FirstAvailablePt(TM_CONTEXT c, int* point) {
  TM_NEED_PROJECT(c);
  const auto& map = c->project.pointRecords;
  // Tested before adding 1, which would overflow at the largest number.
  if (!map.empty() && map.rbegin()->first == INT32_MAX) return Fail(c, TM_ERR_ARGUMENT, "no free point number");
  *point = map.empty() ? 1 : map.rbegin()->first + 1;
  return Ok(c);
}

int TM_NewPtRec(TM_CONTEXT c, double x, double y, double z, int layer, int view, int, int* record) {
  TM_NEED_PROJECT(c);
  if (!LayerOk(c, layer)) return Fail(c, TM_ERR_ARGUMENT, "no layer " + std::to_string(layer));
  int number = 0;
  if (const int r = TM_FirstAvailablePt(c, &number); r != TM_OK) return r;
  sRecord rec;
  rec.type = TM_POINT;
  rec.layer = layer;
  rec.colour = c->project.layers[static_cast<std::size_t>(layer)].info.colour;
  rec.values[0] = view;
  rec.point = number;
  rec.xyz = {x, y, z};
  const int n = AddRecord(c, std::move(rec));
  // AddRecord knows nothing of point numbers, so whoever adds a point must enter it here, or
  // lookups by number will miss it.
  c->project.pointRecords[number] = n;
  if (record) *record = n;
  return Ok(c);
}

int TM_PutPtArray(TM_CONTEXT c, const double* x, const double* y, const double* z,
                  const std::vector<std::string>& labels, int count, int layer, int view, int* points) {
  TM_NEED_PROJECT(c);
  if (count <= 0 || static_cast<std::size_t>(count) > labels.size() || !LayerOk(c, layer))
    return Fail(c, TM_ERR_ARGUMENT, "bad point array");
  // Two passes: all labels are checked before the first record is added, so one bad label leaves
  // the project unchanged.
  std::vector<int32_t> numbers(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    int32_t n = 0;
    const std::string& s = labels[static_cast<std::size_t>(i)];
    const auto res = std::from_chars(s.data(), s.data() + s.size(), n);
    // The whole label must be a number above 0: "12" passes, while "12a", "0" and "-3" are
    // refused.
    if (res.ec != std::errc() || res.ptr != s.data() + s.size() || n <= 0)
      return Fail(c, TM_ERR_ARGUMENT, "the point label " + s + " is no point number");
    // A number may be taken by the project or by an earlier label of this same array; the search
    // covers the entries before i.
    if (c->project.pointRecords.count(n) ||
        std::find(numbers.begin(), numbers.begin() + i, n) != numbers.begin() + i)
      return Fail(c, TM_ERR_ARGUMENT, "the point number " + s + " is taken");
    numbers[static_cast<std::size_t>(i)] = n;
  }
  for (int i = 0; i < count; ++i) {
    sRecord rec;
    rec.type = TM_POINT;
    rec.layer = layer;
    rec.colour = c->project.layers[static_cast<std::size_t>(layer)].info.colour;
    rec.values[0] = view;
    rec.point = numbers[static_cast<std::size_t>(i)];
    // The label is kept as the record's name too, so "007" gives point 7 without losing its zeros.
    rec.name = labels[static_cast<std::size_t>(i)];
    rec.xyz = {x[i], y[i], z[i]};
    // Every point of the array counts as just made.
    const int n = AddRecord(c, std::move(rec), i == 0);
    c->project.pointRecords[numbers[static_cast<std::size_t>(i)]] = n;
    // Hands back point numbers, not record numbers.
    if (points) points[i] = numbers[static_cast<std::size_t>(i)];
  }
  return Ok(c);
}

// --- sets, polylines, texts ---------------------------------------------------------------------

int TM_NewSetRec(TM_CONTEXT c, int layer, int view, int count, const int* points, int* record) {
  TM_NEED_PROJECT(c);
  if (!LayerOk(c, layer) || count < 1) return Fail(c, TM_ERR_ARGUMENT, "bad set");
  sRecord rec;
  rec.type = TM_SET;
  rec.layer = layer;
  rec.colour = c->project.layers[static_cast<std::size_t>(layer)].info.colour;
  rec.values[0] = view;
  for (int i = 0; i < count; ++i) {
    // A member may be negative, which marks a radius point; the point must exist under the
    // absolute number, and the sign is stored with it.
    if (!c->project.pointRecords.count(std::abs(points[i]))) return Fail(c, TM_ERR_NOT_FOUND, "no point " + std::to_string(points[i]));
    rec.members.push_back(points[i]);
  }
  const int n = AddRecord(c, std::move(rec));
  if (record) *record = n;
  return Ok(c);
}

int TM_GetSetPoint(TM_CONTEXT c, int set, int index, int* point) {
  TM_NEED_PROJECT(c);
  const sRecord* r = RecOf(c, set, TM_SET);
  if (!r) return Fail(c, TM_ERR_ARGUMENT, "record " + std::to_string(set) + " is no set");
  if (index < 1 || static_cast<std::size_t>(index) > r->members.size())
    return Fail(c, TM_ERR_ARGUMENT, "set " + std::to_string(set) + " has no point " + std::to_string(index));
  *point = r->members[static_cast<std::size_t>(index) - 1];
  return Ok(c);
}

int TM_SetAddPt(TM_CONTEXT c, int, int set, int position, int point) {
  TM_NEED_PROJECT(c);
  sRecord* r = RecOf(c, set, TM_SET);
  if (!r) return Fail(c, TM_ERR_ARGUMENT, "record " + std::to_string(set) + " is no set");
  // 0 cannot name a point here, and INT32_MIN is excluded because its absolute value does not fit
  // in an int.
  if (point == 0 || point == INT32_MIN || !c->project.pointRecords.count(std::abs(point)))
    return Fail(c, TM_ERR_NOT_FOUND, "no point " + std::to_string(point));
  // The position counts from 1 and is limited to the list: in a set of three points, 2 inserts
  // before the second, 0 goes to the front and 9 to the end.
  const std::size_t at = position < 1 ? 0 : std::min(static_cast<std::size_t>(position) - 1, r->members.size());
  r->members.insert(r->members.begin() + static_cast<std::ptrdiff_t>(at), point);
  Touch(c);
  return Ok(c);
}

int TM_SetRemovePt(TM_CONTEXT c, int set, int index) {
  TM_NEED_PROJECT(c);
  sRecord* r = RecOf(c, set, TM_SET);
  if (!r) return Fail(c, TM_ERR_ARGUMENT, "record " + std::to_string(set) + " is no set");
  if (index < 1 || static_cast<std::size_t>(index) > r->members.size())
    return Fail(c, TM_ERR_ARGUMENT, "set " + std::to_string(set) + " has no point " + std::to_string(index));
  // Removing the last remaining point is allowed and leaves an empty set.
  r->members.erase(r->members.begin() + (index - 1));
  Touch(c);
  return Ok(c);
}

int TM_NewPlineRec(TM_CONTEXT c, int layer, int view, int count, const double* x, const double* y,
                   const double* z, int* record) {
  TM_NEED_PROJECT(c);
  if (!LayerOk(c, layer) || count < 1) return Fail(c, TM_ERR_ARGUMENT, "bad polyline");
  sRecord rec;
  rec.type = TM_PLINE;
  rec.layer = layer;
  rec.colour = c->project.layers[static_cast<std::size_t>(layer)].info.colour;
  rec.values[0] = view;
  // A polyline holds its own coordinates, not point numbers, so moving a point later does not move
  // it.
  for (int i = 0; i < count; ++i) rec.vertices.push_back({x[i], y[i], z[i]});
  const int n = AddRecord(c, std::move(rec));
  if (record) *record = n;
  return Ok(c);
}

int TM_PlineGetHeader(TM_CONTEXT c, int record, int* count, int* closed) {
  TM_NEED_PROJECT(c);
  const sRecord* r = RecOf(c, record, TM_PLINE);
  if (!r) return Fail(c, TM_ERR_ARGUMENT, "record " + std::to_string(record) + " is no polyline");
  if (count) *count = static_cast<int>(r->vertices.size());
  if (closed) *closed = r->values[2];
  return Ok(c);
}

int TM_PlineGetCp(TM_CONTEXT c, int record, int index, double* x, double* y, double* z) {
  TM_NEED_PROJECT(c);
  const sRecord* r = RecOf(c, record, TM_PLINE);
  if (!r) return Fail(c, TM_ERR_ARGUMENT, "record " + std::to_string(record) + " is no polyline");
  if (index < 1 || static_cast<std::size_t>(index) > r->vertices.size())
    return Fail(c, TM_ERR_ARGUMENT, "polyline " + std::to_string(record) + " has no point " + std::to_string(index));
  const sXyz& v = r->vertices[static_cast<std::size_t>(index) - 1];
  *x = v.x, *y = v.y, *z = v.z;
  return Ok(c);
}

int TM_NewTextRec(TM_CONTEXT c, int layer, int view, const sTMText& text, int* record) {
  TM_NEED_PROJECT(c);
  if (!LayerOk(c, layer)) return Fail(c, TM_ERR_ARGUMENT, "no layer " + std::to_string(layer));
  sRecord rec;
  rec.type = TM_TEXT;
  rec.layer = layer;
  rec.colour = c->project.layers[static_cast<std::size_t>(layer)].info.colour;
  rec.values[0] = view;
  rec.text = text;
  // Copied whole first and then shortened, so the limit holds for this record while the caller's
  // text stays as it is.
  rec.text.text = Cut(text.text, kMaxTextLength);
  const int n = AddRecord(c, std::move(rec));
  if (record) *record = n;
  return Ok(c);
}

int TM_GetTextRec(TM_CONTEXT c, int record, sTMText& text) {
  TM_NEED_PROJECT(c);
  const sRecord* r = RecOf(c, record, TM_TEXT);
  if (!r) return Fail(c, TM_ERR_ARGUMENT, "record " + std::to_string(record) + " is no text");
  text = r->text;
  return Ok(c);
}

int TM_ModifyTextRec(TM_CONTEXT c, int record, const sTMText& text) {
  TM_NEED_PROJECT(c);
  sRecord* r = RecOf(c, record, TM_TEXT);
  if (!r) return Fail(c, TM_ERR_ARGUMENT, "record " + std::to_string(record) + " is no text");
  // Replaces position, height and angle along with the wording. Linked models stay, as texts play
  // no part in them.
  r->text = text;
  r->text.text = Cut(text.text, kMaxTextLength);
  c->project.dirty = 1;
  return Ok(c);
}

int TM_Inverse(double x1, double y1, double x2, double y2, double* distance, double* bearing) {
  const double dx = x2 - x1, dy = y2 - y1;
  if (distance) *distance = std::hypot(dx, dy);
  if (bearing) {
    // With dx as the first argument the angle runs clockwise from the positive y axis, in degrees.
    // From (0,0) to (1,0) it is 90; to (-1,0) atan2 gives -90, which becomes 270 below. Two equal
    // points give 0.
    double b = std::atan2(dx, dy) * 180.0 / M_PI;
    if (b < 0) b += 360.0;
    *bearing = b;
  }
  return TM_OK;
}

// --- terrain models -----------------------------------------------------------------------------

int TM_CheckDtm(TM_CONTEXT c, int layer, int* linked) {
  TM_NEED_PROJECT(c);
  if (!LayerOk(c, layer)) return Fail(c, TM_ERR_ARGUMENT, "no layer " + std::to_string(layer));
  *linked = c->models.count(layer) ? 1 : 0;
  return Ok(c);
}

int TM_DtmLink(TM_CONTEXT c, int layer, int* handle) {
  TM_NEED_PROJECT(c);
  if (!LayerOk(c, layer)) return Fail(c, TM_ERR_ARGUMENT, "no layer " + std::to_string(layer));
  // Built aside and stored at the end, so a failed build leaves an earlier model of the layer in
  // place.
  auto model = std::make_unique<sDtmModel>();
  DtmTriangulation& t = model->triangulation;
  // Finds the vertex of a point number again when the break lines are laid.
  std::map<int32_t, DtmTriangulation::Vertex_handle> vertices;
  std::vector<std::pair<DtmTriangulation::Point, sDtmVertex>> points;
  for (const sRecord& r : c->project.records) {
    // Points without a height stay out of the model.
    if (r.type != TM_POINT || r.layer != layer || r.xyz.z == TM_NO_ELEVATION) continue;
    // Infinite or NaN coordinates have no place in a triangulation, so these points are left out
    // without failing the link.
    if (!std::isfinite(r.xyz.x) || !std::isfinite(r.xyz.y) || !std::isfinite(r.xyz.z)) continue;
    points.push_back({DtmTriangulation::Point(r.xyz.x, r.xyz.y), sDtmVertex{r.point, r.xyz.z}});
  }
  try {
    for (const auto& [p, info] : points) {
      // Inserting at an occupied place returns the vertex already there. Two points with the same
      // x and y thus share a vertex, which keeps the number and height of the later one, while
      // both numbers lead to it.
      auto v = t.insert(p);
      v->info() = info;
      vertices[info.point] = v;
    }
    // The layer's lines are break lines.
    for (const sRecord& r : c->project.records) {
      if (r.type != TM_SET || r.layer != layer) continue;
      // Starts empty for each set, so that separate lines are not joined.
      DtmTriangulation::Vertex_handle previous;
      for (int32_t m : r.members) {
        if (m < 0) continue;  // a radius point is no vertex of the line
        const auto it = vertices.find(m);
        // A member without a vertex, for instance one on another layer or without a height, is
        // bridged: with 4, 5, 6 and no vertex for 5, the line runs from 4 to 6.
        if (it == vertices.end()) continue;
        // Neighbouring members at the same place share a vertex, and a line from a vertex to
        // itself must not be inserted.
        if (previous != DtmTriangulation::Vertex_handle() && previous != it->second) t.insert_constraint(previous, it->second);
        previous = it->second;
      }
    }
  } catch (const std::exception& e) {
    return Fail(c, TM_ERR_ARGUMENT, std::string("the terrain model cannot be built: ") + e.what());
  }
  // Limits from the link settings; a value of 0 or below switches its test off.
  const double angle = c->project.header.link[0];
  const double distance = c->project.header.link[1];
  // The infinite faces are visited too, so that every face gets its mark. They are ruled out
  // first, because their infinite vertex has no coordinates to measure.
  for (auto f = t.all_faces_begin(); f != t.all_faces_end(); ++f) {
    bool in = !t.is_infinite(f);
    if (in && distance > 0.0 && LongestSide(f) > distance) in = false;
    if (in && angle > 0.0 && LargestAngle(f) > angle) in = false;
    f->info() = in;
  }
  // Comes after all insertions, so that the grid covers every vertex of the finished
  // triangulation.
  model->BuildGrid();
  c->models[layer] = std::move(model);
  c->project.layers[static_cast<std::size_t>(layer)].info.dtm = 1;
  if (handle) *handle = layer;
  return Ok(c);
}

// Lays a square grid over the vertices and stores one vertex per cell, so that Hint can give a
// point search a start close to its goal.
void sDtmModel::BuildGrid() {
  grid.clear();
  columns = rows = 0;
  const auto n = triangulation.number_of_vertices();
  if (n == 0) return;
  double maxX = -HUGE_VAL, maxY = -HUGE_VAL;
  minX = minY = HUGE_VAL;
  for (auto v = triangulation.finite_vertices_begin(); v != triangulation.finite_vertices_end(); ++v) {
    minX = std::min(minX, v->point().x()), maxX = std::max(maxX, v->point().x());
    minY = std::min(minY, v->point().y()), maxY = std::max(maxY, v->point().y());
  }
  const double side = std::max(maxX - minX, maxY - minY);
  // About one cell per vertex: 1000 vertices have a root of 31.6 and get 32 by 32 cells. The limit
  // of 4096 per side below bounds the memory.
  const int cells = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
  columns = rows = std::clamp(cells, 1, 4096);
  // The slight stretch keeps the largest coordinate inside the last cell, where the exact quotient
  // would give the index after it. If all vertices lie at one place the side is 0, and a cell size
  // of 1 avoids dividing by zero.
  cell = side > 0.0 ? side / columns * (1.0 + 1e-9) : 1.0;
  grid.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), DtmTriangulation::Vertex_handle());
  std::vector<std::size_t> queue;
  for (auto v = triangulation.finite_vertices_begin(); v != triangulation.finite_vertices_end(); ++v) {
    const int cx = std::clamp(static_cast<int>((v->point().x() - minX) / cell), 0, columns - 1);
    const int cy = std::clamp(static_cast<int>((v->point().y() - minY) / cell), 0, rows - 1);
    auto& slot = grid[static_cast<std::size_t>(cy) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(cx)];
    // Must be asked before the slot is filled, so that each cell enters the queue once. Of several
    // vertices in a cell the last one stays.
    if (slot == DtmTriangulation::Vertex_handle()) queue.push_back(static_cast<std::size_t>(cy) * columns + cx);
    slot = v;
  }
  // Empty cells take the vertex of the nearest filled cell (breadth first).
  for (std::size_t head = 0; head < queue.size(); ++head) {
    const std::size_t at = queue[head];
    const int cx = static_cast<int>(at % static_cast<std::size_t>(columns)), cy = static_cast<int>(at / static_cast<std::size_t>(columns));
    const int around[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& d : around) {
      const int nx = cx + d[0], ny = cy + d[1];
      if (nx < 0 || ny < 0 || nx >= columns || ny >= rows) continue;
      const std::size_t next = static_cast<std::size_t>(ny) * columns + nx;
      if (grid[next] != DtmTriangulation::Vertex_handle()) continue;
      grid[next] = grid[at];
      queue.push_back(next);
    }
  }
}

DtmTriangulation::Face_handle sDtmModel::Hint(double x, double y) const {
  if (grid.empty()) return DtmTriangulation::Face_handle();
  const double fx = (x - minX) / cell, fy = (y - minY) / cell;
  // Compared as doubles before the cast, since converting a double too large for int is undefined.
  // With 32 columns, 31.4 and 500 both give 31, and -3 gives 0. NaN would pass both tests, so the
  // caller must rule it out first.
  const int cx = fx <= 0.0 ? 0 : fx >= columns - 1 ? columns - 1 : static_cast<int>(fx);
  const int cy = fy <= 0.0 ? 0 : fy >= rows - 1 ? rows - 1 : static_cast<int>(fy);
  // Returns a face touching the stored vertex: a place to start the search, not the face that
  // contains the point.
  return grid[static_cast<std::size_t>(cy) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(cx)]->face();
}

sDtmModel* TM_DtmModel(TM_CONTEXT c, int handle) {
  // The context keeps ownership, so the pointer must not be held across calls that change points
  // or records. An unknown handle gives null.
  if (!c) return nullptr;
  const auto it = c->models.find(handle);
  return it == c->models.end() ? nullptr : it->second.get();
}

// Extends the plane through the three corners to (x, y), using its normal. With corners (0,0,10),
// (10,0,20) and (0,10,10) the normal is (-100, 0, 100), so at (5,0) the height is 10 + 500 / 100 =
// 15.
double DtmPlaneHeight(const DtmTriangulation::Face_handle& face, double x, double y) {
  const auto& a = face->vertex(0)->point();
  const auto& b = face->vertex(1)->point();
  const auto& d = face->vertex(2)->point();
  const double za = face->vertex(0)->info().z, zb = face->vertex(1)->info().z, zd = face->vertex(2)->info().z;
  const double ux = b.x() - a.x(), uy = b.y() - a.y(), uz = zb - za;
  const double vx = d.x() - a.x(), vy = d.y() - a.y(), vz = zd - za;
  const double nz = ux * vy - uy * vx;
  // The corners lie on one line in plan, so no plane gives a height; the mean avoids dividing by
  // zero.
  if (nz == 0.0) return (za + zb + zd) / 3.0;
  const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz;
  return za - (nx * (x - a.x()) + ny * (y - a.y())) / nz;
}

int TM_GetDtmElevation(TM_CONTEXT c, int handle, double x, double y, double* z, int points[3]) {
  if (!c) return TM_ERR_ARGUMENT;
  *z = TM_NO_ELEVATION;
  sDtmModel* model = TM_DtmModel(c, handle);
  // Closing or replacing a project empties the models, so an old handle ends here even without a
  // test for an open project.
  if (!model) return Fail(c, TM_ERR_NOT_FOUND, "no terrain model " + std::to_string(handle));
  DtmTriangulation& t = model->triangulation;
  // With fewer than three points, or all of them on one line, there are no triangles to search.
  // Non-finite coordinates are stopped before they reach Hint.
  if (t.dimension() < 2 || !std::isfinite(x) || !std::isfinite(y)) return Fail(c, TM_ERR_NOT_FOUND, "outside the terrain model");
  DtmTriangulation::Locate_type type;
  int li = 0;
  // The hint changes how far the search walks, not what it finds.
  const auto face = t.locate(DtmTriangulation::Point(x, y), type, li, model->Hint(x, y));
  // A face that TM_DtmLink ruled out by angle or side length counts as outside too, so a gap
  // within the model gives the same answer as a place beyond its edge.
  if (type == DtmTriangulation::OUTSIDE_CONVEX_HULL || type == DtmTriangulation::OUTSIDE_AFFINE_HULL || t.is_infinite(face) ||
      !face->info())
    return Fail(c, TM_ERR_NOT_FOUND, "outside the terrain model");
  *z = DtmPlaneHeight(face, x, y);
  // Point numbers of the triangle's corners, not record numbers; they are written on success
  // alone.
  for (int i = 0; i < 3; ++i) points[i] = face->vertex(i)->info().point;
  c->error.clear();
  return TM_OK;
}

}  // namespace Vyk::Toolpak
