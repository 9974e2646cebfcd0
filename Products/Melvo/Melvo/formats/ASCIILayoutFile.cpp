/*
 * Keeps a list of ASCII layouts as one XML property tree and builds the list back from it. Load
 * checks the version and turns each Layout_<i> node into a CLayout through ReadLayout; Save builds
 * the tree with WriteLayout and puts the finished file in place through a temporary one. The two
 * share m_unreadFile: Load marks a file it could not read completely, and Save then makes a backup
 * before replacing it, so both calls must go through the same object. LayoutList joins them,
 * filling a missing file first.
 */
#include "ASCIILayoutFile.h"

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <filesystem>
#include <fstream>
#include <locale>
#include <stdexcept>

#include "DataFolders.h"
#include "ReplaceFile.h"

namespace Vyk::Format::ASCII {

namespace pt = boost::property_tree;

namespace {

// Key("Field", 2) gives "Field_2". Reader and writer both number from 0 through this one function,
// which keeps the element names in step.
std::string Key(const char* name, std::size_t index) { return std::string(name) + "_" + std::to_string(index); }

// Every number of the file is read and written in the classic locale: the tree's own conversion
// follows the program's global C++ locale, which would write 20070726 as "20.070.726" and read
// "0.3048" as nothing under a German one.
template <class T>
using Classic = pt::stream_translator<char, std::char_traits<char>, std::allocator<char>, T>;

// For optional elements: a missing element and a text that does not convert both give the
// fallback, so neither is reported as an error.
template <class T>
T GetNumber(const pt::ptree& node, const pt::ptree::path_type& key, T fallback) {
  return node.get<T>(key, fallback, Classic<T>(std::locale::classic()));
}
// For elements the file must have: a missing element or an unusable number throws, and Load turns
// the exception into its error text.
template <class T>
T GetNumber(const pt::ptree& node, const pt::ptree::path_type& key) {
  return node.get<T>(key, Classic<T>(std::locale::classic()));
}
// put creates the missing parents of a dotted key, which Save relies on when it writes the first
// General element into an empty tree.
template <class T>
void PutNumber(pt::ptree& node, const pt::ptree::path_type& key, T value) {
  node.put(key, value, Classic<T>(std::locale::classic()));
}

// Single values fall back to the defaults given here, but the counts are binding: get_child throws
// when a counted Category_<k> or Field_<k> is missing. Load then stops, and this layout is not
// appended, not even in part.
CLayout ReadLayout(const pt::ptree& node) {
  CLayout layout;
  layout.description = node.get<std::string>("Description", "");
  // Only the exact text "Yes" makes a layout read-only; "yes" or a missing element gives false.
  layout.readOnly = node.get<std::string>("Read_Only", "No") == "Yes";
  layout.separation = GetNumber<int>(node, "Separation", 44);
  layout.termination = GetNumber<int>(node, "Termination", 13);
  layout.header = GetNumber<int>(node, "Header", 0);
  layout.startRow = GetNumber<int>(node, "Start_Row", 0);
  layout.endRow = GetNumber<int>(node, "End_Row", 0);

  CCategoryContainer categories;
  const int categoryCount = GetNumber<int>(node, "Number_Of_Categories", 0);
  for (int k = 0; k < categoryCount; ++k) {
    const pt::ptree& c = node.get_child(Key("Category", static_cast<std::size_t>(k)));
    const int index = GetNumber<int>(c, "Index", -1);
    // The node's number k only serves to find it; Index is what fields refer to, so an entry
    // without one is dropped.
    if (index < 0) continue;
    categories.SetCategory(index, {GetNumber<int>(c, "Value_Type", 0), c.get<std::string>("Description", "")});
  }
  // Must come before the field loop, which looks up each field's value type here.
  layout.categories = categories;

  const int fieldCount = GetNumber<int>(node, "Number_Of_Fields", 0);
  for (int k = 0; k < fieldCount; ++k) {
    const pt::ptree& f = node.get_child(Key("Field", static_cast<std::size_t>(k)));
    CField field;
    field.id = GetNumber<int>(f, "ID", 0);
    field.formatType = GetNumber<int>(f, "Format_Type", 0);
    field.formatString = f.get<std::string>("Format_String", "");
    field.start = GetNumber<int>(f, "Start", 0);
    field.end = GetNumber<int>(f, "End", 0);
    field.length = GetNumber<int>(f, "Length", 0);
    field.category = GetNumber<int>(f, "Category", 0);
    field.scaleFactor = GetNumber<double>(f, "Scale_Factor", 1.0);
    field.valueType = layout.categories[field.category].valueType;
    layout.fields.Add(field);
  }
  return layout;
}

void WriteLayout(pt::ptree& node, const CLayout& layout) {
  node.put("Description", layout.description);
  node.put("Read_Only", std::string(layout.readOnly ? "Yes" : "No"));
  PutNumber(node, "Separation", layout.separation);
  PutNumber(node, "Termination", layout.termination);
  PutNumber(node, "Header", layout.header);
  PutNumber(node, "Start_Row", layout.startRow);
  PutNumber(node, "End_Row", layout.endRow);
  std::size_t written = 0;
  // Collected apart because the count is known only after the kSkip entries are left out, yet it
  // is written ahead of the Category_<k> nodes.
  pt::ptree categories;
  for (const auto& [index, entry] : layout.categories) {
    if (entry.valueType == kSkip) continue;
    pt::ptree c;
    PutNumber(c, "Index", index);
    c.put("Description", entry.description);
    PutNumber(c, "Value_Type", entry.valueType);
    // Numbers only the entries that are kept, since ReadLayout expects 0 to count - 1 without
    // gaps. With categories 0, 2 and 5 where 2 is kSkip, the nodes are Category_0 (Index 0) and
    // Category_1 (Index 5).
    categories.add_child(Key("Category", written++), c);
  }
  PutNumber(node, "Number_Of_Categories", written);
  for (auto& child : categories) node.add_child(child.first, child.second);
  PutNumber(node, "Number_Of_Fields", layout.fields.size());
  std::size_t k = 0;
  for (const CField& field : layout.fields) {
    pt::ptree f;
    PutNumber(f, "ID", field.id);
    PutNumber(f, "Format_Type", field.formatType);
    f.put("Format_String", field.formatString);
    PutNumber(f, "Start", field.start);
    PutNumber(f, "End", field.end);
    PutNumber(f, "Length", field.length);
    PutNumber(f, "Category", field.category);
    PutNumber(f, "Scale_Factor", field.scaleFactor);
    node.add_child(Key("Field", k++), f);
  }
}

}  // namespace

bool CLayoutFile::Load(const std::string& fileName, std::vector<CLayout>& layouts, std::string* error) {
  std::error_code ec;
  if (!std::filesystem::exists(fileName, ec)) return true;
  // Each return of false goes through here, so Save learns of the unread file even when the caller
  // passes no error string.
  auto fail = [&](const std::string& why) {
    m_unreadFile = fileName;
    if (error) *error = "The layout file '" + fileName + "' " + why;
    return false;
  };
  try {
    pt::ptree tree;
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return fail("cannot be read.");
    in.imbue(std::locale::classic());
    pt::read_xml(in, tree);
    const pt::ptree& general = tree.get_child("settings.ASCII_Format.General");
    const int version = GetNumber<int>(general, "Version");
    if (version != kVersion)
      return fail("has version " + std::to_string(version) + ", not " + std::to_string(kVersion) + "; no layouts were read.");
    const int count = GetNumber<int>(general, "Number_of_Layouts");
    const pt::ptree& format = tree.get_child("settings.ASCII_Format");
    for (int i = 0; i < count; ++i) layouts.push_back(ReadLayout(format.get_child(Key("Layout", static_cast<std::size_t>(i)))));
  } catch (const pt::xml_parser_error& e) {
    // Both specific exception types derive from std::exception, so their handlers have to stand
    // before the general one to give the closer message.
    return fail("is not readable XML (line " + std::to_string(e.line()) + ": " + e.message() + ").");
  } catch (const pt::ptree_bad_path& e) {
    return fail("lacks the element " + e.path<pt::ptree::path_type>().dump() + "; the layouts after it were not read.");
  } catch (const std::exception& e) {
    return fail(std::string("is damaged (") + e.what() + "); the layouts after the fault were not read.");
  }
  // A complete read lifts the mark set by an earlier failure, so the next Save makes no backup.
  if (m_unreadFile == fileName) m_unreadFile.clear();
  return true;
}

void CLayoutFile::Save(const std::string& fileName, const std::vector<CLayout>& layouts) {
  pt::ptree tree;
  PutNumber(tree, "settings.ASCII_Format.General.Version", kVersion);
  PutNumber(tree, "settings.ASCII_Format.General.Number_of_Layouts", layouts.size());
  // The path exists because the two numbers above created it. This is a reference into the tree,
  // so the layouts added below land directly in it.
  pt::ptree& format = tree.get_child("settings.ASCII_Format");
  for (std::size_t i = 0; i < layouts.size(); ++i) {
    pt::ptree node;
    WriteLayout(node, layouts[i]);
    format.add_child(Key("Layout", i), node);
  }
  std::error_code ec;
  const auto folder = std::filesystem::path(fileName).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  if (m_unreadFile == fileName && std::filesystem::exists(fileName, ec)) {
    std::filesystem::copy_file(fileName, fileName + ".bak", std::filesystem::copy_options::overwrite_existing, ec);
    // Thrown before the old file is touched and with the mark still set, so a later Save tries the
    // backup again.
    if (ec) throw std::runtime_error("Cannot keep a copy of '" + fileName + "' before saving: " + ec.message());
    // Without this a second Save would overwrite the backup with the file just written, and the
    // layouts kept there would be lost.
    m_unreadFile.clear();
  }
  Vyk::File::CReplaceFile target(fileName);
  if (!target.Ok()) throw std::runtime_error(target.Error());
  {
    // The inner block closes the stream before Commit. The state is tested after the flush, so a
    // failed write throws and Commit is not reached.
    std::ofstream out(target.TempPath(), std::ios::binary | std::ios::trunc);
    out.imbue(std::locale::classic());
    pt::write_xml(out, tree, pt::xml_writer_make_settings<std::string>(' ', 4, "utf-8"));
    out.flush();
    if (!out) throw std::runtime_error("Cannot write '" + fileName + "'.");
  }
  if (!target.Commit()) throw std::runtime_error(target.Error());
}

std::string CLayoutFile::DefaultPath() {
  return (std::filesystem::path(Vyk::UserConfigDirectory()) / "Melvo" / "ASCIIConfig.xml").string();
}

// The result of Load is not needed here: the reason is in error and the layouts read so far are in
// the list. Saving the built-in layouts can throw, and that exception reaches the caller.
std::vector<CLayout> CLayoutFile::LayoutList(const std::string& fileName, std::string* error) {
  std::error_code ec;
  if (!std::filesystem::exists(fileName, ec)) Save(fileName, BuiltInLayouts());
  std::vector<CLayout> layouts;
  Load(fileName, layouts, error);
  for (CLayout& layout : layouts) {
    if (!layout.readOnly) continue;
    // Ends because each pass removes one "Heigth" and "Height" does not contain it. Only the
    // returned list is corrected; the file keeps its text.
    for (std::size_t at; (at = layout.description.find("Heigth")) != std::string::npos;)
      layout.description.replace(at, 6, "Height");
  }
  return layouts;
}

}  // namespace Vyk::Format::ASCII
