#include "Geo2Shifts.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "GeodeticSettings.h"
#include "Logging.h"
#include "PathHelpers.h"
#include "StringHelpers.h"
#include "XmlDom.h"
#include "XmlReader.h"

namespace Vyk::geo2 {

namespace {

bool ParseInt(const std::string& text, int32_t& out) {
  std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return false;
  const char* begin = text.c_str() + first;
  if (*begin == '+') ++begin;
  const char* end = text.c_str() + text.size();
  while (end > begin && std::isspace(static_cast<unsigned char>(end[-1]))) --end;
  const auto [stop, ec] = std::from_chars(begin, end, out);
  return ec == std::errc() && stop == end;
}

bool ParseDouble(const std::string& text, double& out) {
  std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return false;
  const char* begin = text.c_str() + first;
  if (*begin == '+') ++begin;
  const char* end = text.c_str() + text.size();
  while (end > begin && std::isspace(static_cast<unsigned char>(end[-1]))) --end;
  const auto [stop, ec] = std::from_chars(begin, end, out);
  return ec == std::errc() && stop == end;
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(std::filesystem::path(path), ec);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Shifts

void shift::assign(const shift& other) {
  named_item::assign(other);
  value = other.value;
  kind = other.kind;
  unit_flags = other.unit_flags;
}

operation* shift_grid::create_operation() {
  if (kind == kPositionKind) {
    return keep(std::make_unique<grid_position_operation>(unit_flags, method, fallback, format, scale, null_value,
                                                          position_file_1, position_file_2));
  }
  if (kind == kHeightKind) {
    return keep(std::make_unique<grid_height_operation>(unit_flags, method, fallback, format, scale, null_value,
                                                        height_file));
  }
  m_operation.reset();
  return nullptr;
}

int32_t shift_grid::operation_type() const { return kind == kPositionKind ? 9 : kind == kHeightKind ? 10 : 0; }

void shift_grid::assign(const shift_grid& other) {
  shift::assign(other);
  position_file_1 = other.position_file_1;
  position_file_2 = other.position_file_2;
  height_file = other.height_file;
  format = other.format;
  method = other.method;
  fallback = other.fallback;
  scale = other.scale;
  null_value = other.null_value;
}

void shift_grid::set_method(int m) {
  method = m;
  fallback = m == 1 ? 0 : -1;
}

operation* shift_tin::create_operation() {
  if (kind != kHeightKind) {
    m_operation.reset();
    return nullptr;
  }
  return keep(std::make_unique<tin_height_operation>(unit_flags, format, scale, null_value, file));
}

void shift_tin::assign(const shift_tin& other) {
  shift::assign(other);
  file = other.file;
  format = other.format;
  scale = other.scale;
  null_value = other.null_value;
}

// ---------------------------------------------------------------------------------------------
// Geoids

geoid::geoid(const geoid& other)
    : operation_builder(other),
      geodetic_item(other),
      code(other.code),
      file_datum(other.file_datum),
      directory(other.directory),
      file(other.file),
      format(other.format),
      value_kind(other.value_kind),
      method_name(other.method_name),
      mask(other.mask) {
  // The copy makes its own shift when asked.
}

operation* geoid::create_operation() {
  if (!m_shift) recreate_shift();
  return m_shift ? m_shift->create_operation() : nullptr;
}

int32_t geoid::operation_type() const { return m_shift ? m_shift->operation_type() : 0; }

void geoid::assign(const geoid& other) {
  geodetic_item::assign(other);
  code = other.code;
  file_datum = other.file_datum;
  directory = other.directory;
  file = other.file;
  format = other.format;
  value_kind = other.value_kind;
  method_name = other.method_name;
  mask = other.mask;
  m_shift.reset();
}

void geoid::set_default_unit() {
  switch (value_kind) {
    case 0: unit.assign(radian_unit()); break;
    case 1: unit.assign(degree_unit()); break;
    case 2: unit.assign(arcsecond_unit()); break;
    case 3: unit.assign(meter_unit()); break;
    default: break;
  }
}

void geoid::set_value_kind(int32_t kind, bool updateUnit) {
  value_kind = kind;
  if (!updateUnit) return;
  switch (kind) {
    case 0: unit.assign(radian_unit()); break;
    case 1: unit.assign(degree_unit()); break;
    case 2: unit.assign(arcsecond_unit()); break;
    case 3: unit.assign(meter_unit()); break;
    case 4: unit.assign(survey_unit()); break;
    default: return;
  }
  identify_unit();
}

void geoid::set_unit(const unit_of_measure& u) {
  unit.assign(u);
  identify_unit();
  const std::string& n = unit.name;
  if (n == "radian") value_kind = 0;
  else if (n == "degree") value_kind = 1;
  else if (n == "arcsecond") value_kind = 2;
  else if (n == "meter") value_kind = 3;
  else if (n == "survey unit") value_kind = 4;
}

void geoid::set_parameter(int id, const std::string& text) {
  switch (id) {
    case geoid_code: {
      int32_t value = 0;
      if (ParseInt(text, value)) code = value;
      break;
    }
    case geoid_name: name = text; break;
    case geoid_file_datum: file_datum = text; break;
    case geoid_directory: directory = text; break;
    case geoid_file: file = text; break;
    case geoid_format:
      format = ToLowerAscii(text);
      set_value_kind(format.empty() ? -1 : format == "eednnd" ? 3 : 1, true);
      break;
    case geoid_value_unit: {
      const std::string u = ToLowerAscii(text);
      int32_t kind = value_kind;
      if (u == "degrees" || u == "degree") kind = 1;
      else if (u == "seconds" || u == "arcsecond") kind = 2;
      else if (u == "radians" || u == "radian") kind = 0;
      else if (u == "metres" || u == "meter" || u == "meters") kind = 3;
      else if (u == "units" || u == "survey unit") kind = 4;
      else break;
      set_value_kind(kind, true);
      break;
    }
    case geoid_method: method_name = ToLowerAscii(text); break;
    case geoid_mask: {
      double value = 0.0;
      mask = ParseDouble(text, value) && value != 0.0 ? grid_mask_value() : 0.0;
      break;
    }
    default: break;  // StDev and unknown ids
  }
}

bool geoid::get_int_parameter(int id, int32_t& out) const {
  if (id != geoid_code) return false;
  out = code;
  return true;
}

bool geoid::get_double_parameter(int id, double& out) const {
  if (id != geoid_mask) return false;
  out = mask;
  return true;
}

bool geoid::get_parameter(int id, std::string& out) const {
  switch (id) {
    case geoid_code: out = std::to_string(code); return true;
    case geoid_name: out = name; return true;
    case geoid_file_datum: out = file_datum; return true;
    case geoid_directory: out = directory; return true;
    case geoid_file: out = file; return true;
    case geoid_format: out = format; return true;
    case geoid_value_unit: {
      static const char* const names[] = {"radians", "degrees", "seconds", "metres", "units"};
      out = value_kind >= 0 && value_kind <= 4 ? names[value_kind] : "";
      return true;
    }
    case geoid_method: out = method_name; return true;
    case geoid_mask: {
      char buffer[64];
      const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, mask, std::chars_format::general, 15);
      out.assign(buffer, ec == std::errc() ? end : buffer);
      return true;
    }
    default: return false;
  }
}

void geoid::get_parameters(std::vector<std::pair<int, std::string>>& out) const {
  for (const int id : {0, 1, 4, 10, 5, 6, 7, 8, 11}) {
    std::string text;
    get_parameter(id, text);
    out.emplace_back(id, text);
  }
}

uint16_t geoid::flags_for_kind() const {
  switch (value_kind) {
    case 0: return kRadians;
    case 1:
    case 2: return kDegrees;
    case 3:
    case 4: return kMetres;
    default: return 0;
  }
}

void geoid::configure_shift() {}

void geoid::recreate_shift() {
  m_shift = create_shift();
  configure_shift();
}

void geoid_grid::configure_shift() {
  auto* s = dynamic_cast<shift_grid*>(m_shift.get());
  if (!s) return;
  s->unit_flags = flags_for_kind();
  s->kind = kHeightKind;
  s->height_file = directory + file;
  s->format = format;
  s->null_value = mask != 0.0 ? grid_mask_value() : 0.0;
}

void geoid_grid_bilinear::configure_shift() {
  geoid_grid::configure_shift();
  if (auto* s = dynamic_cast<shift_grid*>(m_shift.get())) s->set_method(0);
}

void geoid_grid_spline::configure_shift() {
  geoid_grid::configure_shift();
  if (auto* s = dynamic_cast<shift_grid*>(m_shift.get())) s->set_method(1);
}

void geoid_tin::configure_shift() {
  auto* s = dynamic_cast<shift_tin*>(m_shift.get());
  if (!s) return;
  s->unit_flags = flags_for_kind();
  s->kind = kHeightKind;
  s->format = format;
  s->file = directory + file;
}

// ---------------------------------------------------------------------------------------------
// The catalogue

struct catalogue_holder {
  std::mutex mutex;
  std::unique_ptr<geoid_catalogue> catalogue;
};

namespace {

catalogue_holder& Holder() {
  static catalogue_holder holder;
  return holder;
}

int ParameterId(const std::string& element) {
  static const std::pair<const char*, int> ids[] = {
      {"GeoidName", geoid_name}, {"FileDatum", geoid_file_datum}, {"GeoidFile", geoid_file},
      {"FileOption", geoid_format}, {"FileUnit", geoid_value_unit}, {"CalcOption", geoid_method},
      {"Mask", geoid_mask}, {"StDev", geoid_deviation}};
  for (const auto& [name, id] : ids) {
    if (element == name) return id;
  }
  return -1;
}

void SetParameter(std::vector<std::pair<int, std::string>>& list, int id, const std::string& text) {
  for (auto& entry : list) {
    if (entry.first == id) {
      entry.second = text;
      return;
    }
  }
  list.emplace_back(id, text);
}

}  // namespace

geoid_catalogue::geoid_catalogue() {
  const std::string name = settings::get_string("geoid_models_file", "GEOIDMODELS.xml");
  const std::string found = settings::find_file(name, "geoid");
  m_file = Exists(found) ? found : name;
  m_prototypes.emplace_back("bilinear", std::make_unique<geoid_grid_bilinear>());
  m_prototypes.emplace_back("spline", std::make_unique<geoid_grid_spline>());
  m_prototypes.emplace_back("pro", std::make_unique<geoid_tin>());
  m_prototypes.emplace_back("twb", std::make_unique<geoid_tin>());
}

geoid_catalogue& geoid_catalogue::instance() {
  catalogue_holder& h = Holder();
  std::lock_guard<std::mutex> lock(h.mutex);
  if (!h.catalogue) h.catalogue.reset(new geoid_catalogue());
  return *h.catalogue;
}

void destroy_geoid_catalogue() {
  catalogue_holder& h = Holder();
  std::lock_guard<std::mutex> lock(h.mutex);
  h.catalogue.reset();
}

std::unique_ptr<geoid> geoid_catalogue::create_geoid(const authority& auth, int32_t code, const std::string& file) const {
  if (auth.name.size() < 3 || !EqualsIgnoringCase(auth.name.substr(0, 3), "VYK")) return nullptr;
  return create_geoid_by_code(code, file);
}

std::unique_ptr<geoid> geoid_catalogue::create_geoid_by_code(int32_t code, const std::string& file) const {
  const char* element = code >= 2 && code <= 998 ? "GeoidModel" : code >= 1001 && code <= 1998 ? "LevelModel" : nullptr;
  if (!element) return nullptr;
  xml::dom doc;
  try {
    std::ifstream in(m_file, std::ios::binary);
    if (!in) return nullptr;
    xml::reader reader(in);
    doc.load(reader);
  } catch (const std::exception& e) {
    LogMessage(0, "Geoid catalogue %s not read: %s", m_file.c_str(), e.what());
    return nullptr;
  }
  const std::string id = std::to_string(code);
  std::vector<std::pair<int, std::string>> parameters;
  std::string method;
  bool found = false;
  for (const auto child : doc.at(doc.root()).children) {
    const auto* entry = doc.as_element(child);
    if (!entry || entry->name != element) continue;
    const auto attribute = entry->attributes.find("id");
    if (attribute == entry->attributes.end() || attribute->second != id) continue;
    found = true;
    SetParameter(parameters, geoid_code, id);
    for (const auto item : doc.at(child).children) {
      const auto* field = doc.as_element(item);
      if (!field || field->name.empty()) continue;
      const std::string text = doc.get_text(item);
      if (text.empty()) continue;
      if (field->name == "CalcOption") method = text;
      const int parameter = ParameterId(field->name);
      if (parameter >= 0) SetParameter(parameters, parameter, text);
    }
    break;
  }
  if (!found) return nullptr;
  if (!file.empty()) {
    const std::string name = GetFileName(file);
    SetParameter(parameters, geoid_file, name);
    const std::string where = settings::find_file(name, "geoid");
    SetParameter(parameters, geoid_directory, Exists(where) ? GetFolder(where, false) : std::string());
  } else {
    bool hasDirectory = false;
    for (const auto& entry : parameters) hasDirectory = hasDirectory || entry.first == geoid_directory;
    if (!hasDirectory) parameters.emplace_back(geoid_directory, std::string());
  }
  const std::string key = ToLowerAscii(method);
  const geoid* prototype = nullptr;
  for (const auto& [name, made] : m_prototypes) {
    if (name == key) prototype = made.get();
  }
  if (!prototype) return nullptr;
  std::unique_ptr<geoid> result = prototype->clone();
  for (const auto& [parameter, text] : parameters) result->set_parameter(parameter, text);
  result->recreate_shift();
  result->auth = authority("VYK", code);
  return result;
}

// ---------------------------------------------------------------------------------------------
// Administration

void geo2_admin::initialize() {
  settings::load();
  load_grid_settings();
}

void geo2_admin::release() {
  destroy_geoid_catalogue();
  destroy_loader_registry();
}

void db::geo2_db_admin::initialize() {
  InitializeGeodeticSettings(DefaultGeodeticFolders());
  settings::load();
  load_grid_settings();
}

namespace {

std::mutex& StartLock() {
  static std::mutex mutex;
  return mutex;
}
int32_t g_startCount = 0;

}  // namespace

void geo2_start() {
  std::lock_guard<std::mutex> lock(StartLock());
  if (g_startCount == 0) {
    db::geo2_db_admin admin;
    admin.initialize();
  }
  ++g_startCount;
}

void geo2_stop() {
  std::lock_guard<std::mutex> lock(StartLock());
  if (g_startCount != 0) {
    db::geo2_db_admin admin;
    admin.release();
  }
  g_startCount = 0;
}

int32_t geo2_start_count() {
  std::lock_guard<std::mutex> lock(StartLock());
  return g_startCount;
}

}  // namespace Vyk::geo2
