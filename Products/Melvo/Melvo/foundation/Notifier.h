#pragma once
// The notification broadcaster of the chart code. Chart code shows no message boxes and writes
// no logs itself: it posts what happens (a cell loaded, a file that could not be read, a
// geometry repaired, a symbol missing) to the one process-wide CNotifier, which hands each
// notification to every registered listener, and goes on. The program registers no listener
// of its own; a log or a status window can be attached without touching the chart code.

#include <charconv>
#include <filesystem>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

// The kinds of notification.
enum NotificationKind : int {
  NotificationInfo = 0,     // progress of long steps
  NotificationReading = 1,  // start of reading a data file
  NotificationWarning = 2,
  NotificationError = 3,
};

class CNotification {
 public:
  // A notification that the key says all of (an event of the kernel, no texts to complete it).
  CNotification(int kind, std::string key);
  CNotification(int kind, std::string key, std::string argument);
  CNotification(int kind, std::string key, std::string first, std::string second);

  int kind;
  std::string key;                     // upper-case identifier of the event, "CELL_LOAD" ...
  std::vector<std::string> arguments;  // the texts that complete the message, in order
};

class INotificationListener {
 public:
  virtual ~INotificationListener() = default;
  virtual void OnNotification(const CNotification& notification) = 0;
};

// No lock: notifications are posted and listeners added on the user-interface thread.
class CNotifier {
 public:
  // The process-wide broadcaster, made on first use.
  static CNotifier& Instance();
  // For tests: drops the broadcaster and its listeners; the next Instance makes a new one.
  static void ResetInstance();

  // Hands a copy of the notification to every listener in registration order, on the caller's
  // thread; returns after the last one.
  void Post(const CNotification& notification);
  // Appends the listener (not owned; duplicates allowed: it then hears each notification twice).
  void AddListener(INotificationListener* listener);
  // Removes every entry of the listener.
  void RemoveListener(INotificationListener* listener);

 private:
  std::vector<INotificationListener*> m_listeners;
};

// Build and post in one call. Each posts exactly one notification of its kind and returns;
// posting never fails the caller's operation.
void NotifyInfo(const std::string& key);  // kind 0, the key alone
void NotifyInfo(const std::string& key, const std::string& argument);
// An event of the kernel (kind NotificationReading) with no argument texts.
void NotifyKernelEvent(const std::string& key);
// A step starts (kind NotificationReading): a file is read, an item inserted.
void NotifyStep(const std::string& key, const std::string& argument);
// The earlier name of NotifyStep.
void NotifyKernelInfo(const std::string& key, const std::string& argument);
void NotifyWarning(const std::string& key);  // kind 2, the key alone
void NotifyWarning(const std::string& key, const std::string& argument);
void NotifyWarning2(const std::string& key, const std::string& first, const std::string& second);
void NotifyWarning(const std::string& key, const std::string& first, const std::string& second);
void NotifyError(const std::string& key, const std::string& argument);
void NotifyError2(const std::string& key, const std::string& first, const std::string& second);
void NotifyError(const std::string& key, const std::string& first, const std::string& second);

// Argument texts. Numbers go as decimal text whatever the process locale; paths as UTF-8.
template <class Integer, std::enable_if_t<std::is_integral_v<Integer> && !std::is_same_v<Integer, bool>, int> = 0>
std::string NotificationText(Integer value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}
std::string NotificationText(const std::filesystem::path& path);

// The message keys of the chart kernel and the chart presentation, with the kind they are
// posted with and their arguments, and those the chart input posts to the same notifier.
namespace NotificationKeys {
inline constexpr char CELL_PREPARE[] = "CELL_PREPARE";          // 0: cell path
inline constexpr char CELL_LOAD[] = "CELL_LOAD";                // 0: cell path
inline constexpr char CELL_UNLOAD[] = "CELL_UNLOAD";            // 0: cell path
inline constexpr char CELL_LOAD_FAILED[] = "CELL_LOAD_FAILED";  // 2: path and error text, or path
inline constexpr char CELL_NO_COVERAGE[] = "CELL_NO_COVERAGE";  // 2: cell path
inline constexpr char CELL_NOT_FOUND[] = "CELL_NOT_FOUND";      // 2: cell path
inline constexpr char TABRIN_CANNOT_READ_DB[] = "TABRIN_CANNOT_READ_DB";    // 2: cells.db path, error text
inline constexpr char TABRIN_CANNOT_READ_BNX[] = "TABRIN_CANNOT_READ_BNX";  // 2: cell path, error text
inline constexpr char INLAND_XML_CAT_FILE_OPEN[] = "INLAND_XML_CAT_FILE_OPEN";  // 3: fixed text
inline constexpr char READ_ERROR_AGENCY_FILE[] = "READ_ERROR_AGENCY_FILE";      // 2: agency file path
inline constexpr char TABRIN_DAI_ERROR[] = "TABRIN_DAI_ERROR";                  // 3: file name, error text
inline constexpr char FILE_READ_IHODAI[] = "FILE_READ_IHODAI";                  // 1: path
inline constexpr char FILE_READ_IHO[] = "FILE_READ_IHO";                        // 1: path
inline constexpr char FILE_IHODAI_UNKNOWN_FIELD[] = "FILE_IHODAI_UNKNOWN_FIELD";    // 2: field tag
inline constexpr char FILE_IHODAI_SYNTAX_ERROR[] = "FILE_IHODAI_SYNTAX_ERROR";      // 2: field data
inline constexpr char FILE_IHODAI_UNKNOWN_FILL[] = "FILE_IHODAI_UNKNOWN_FILL";      // 2: pattern name
inline constexpr char FILE_IHODAI_UNKNOWN_STYLE[] = "FILE_IHODAI_UNKNOWN_STYLE";    // 2: line style name
inline constexpr char FILE_IHODAI_UNKNOWN_SYMBOL[] = "FILE_IHODAI_UNKNOWN_SYMBOL";  // 2: symbol name
inline constexpr char TABRIN_DOUBLE_RASTERICON[] = "TABRIN_DOUBLE_RASTERICON";      // 2: symbol, file
inline constexpr char TABRIN_RASTER_CLIPPED[] = "TABRIN_RASTER_CLIPPED";            // 2: file, row count
inline constexpr char TABRIN_ICON_NOT_AVAILABLE[] = "TABRIN_ICON_NOT_AVAILABLE";    // 2: symbol name
inline constexpr char REGISTER_S52_SYMBOLIZATION[] = "REGISTER_S52_SYMBOLIZATION";        // 1: none
inline constexpr char REGISTER_INLAND_SYMBOLIZATION[] = "REGISTER_INLAND_SYMBOLIZATION";  // 1: none
inline constexpr char REGISTER_DNC_SYMBOLIZATION[] = "REGISTER_DNC_SYMBOLIZATION";        // 1: none
inline constexpr char TABRIN_POINT_FEATURE_NO_GEOMETRY[] = "TABRIN_POINT_FEATURE_NO_GEOMETRY";      // 3: feature id
inline constexpr char TABRIN_LINE_FEATURE_FIXED_GEOMETRY[] = "TABRIN_LINE_FEATURE_FIXED_GEOMETRY";  // 3: feature id
inline constexpr char TABRIN_AREA_FEATURE_FIXED_GEOMETRY[] = "TABRIN_AREA_FEATURE_FIXED_GEOMETRY";  // 3: feature id
inline constexpr char TABRIN_AREA_FEATURE_INCORRECT_GEOMETRY[] = "TABRIN_AREA_FEATURE_INCORRECT_GEOMETRY";  // 3: id
inline constexpr char TABRIN_EDGE_NO_STARTNODE[] = "TABRIN_EDGE_NO_STARTNODE";  // 3: edge id
inline constexpr char TABRIN_EDGE_NO_ENDNODE[] = "TABRIN_EDGE_NO_ENDNODE";      // 3: edge id
inline constexpr char TABRIN_EDGE_WAS_REMOVED[] = "TABRIN_EDGE_WAS_REMOVED";    // 3: edge id
inline constexpr char TABRIN_FEATURE_INSERTED[] = "TABRIN_FEATURE_INSERTED";    // 1: new feature id
inline constexpr char TABRIN_GROUPEDGE_NULLNODE[] = "TABRIN_GROUPEDGE_NULLNODE";  // 2: edge id
inline constexpr char TABRIN_GROUPEDGE_INFLOOP[] = "TABRIN_GROUPEDGE_INFLOOP";    // 2: none
// Posted by the chart input while the kernel reads cells and catalogues.
inline constexpr char FILE_READ_BNX[] = "FILE_READ_BNX";                  // 1: path
inline constexpr char FILE_READ_ISO8211[] = "FILE_READ_ISO8211";          // 0: path
inline constexpr char FILE_READ_S57_HEADER[] = "FILE_READ_S57_HEADER";    // 0: none
inline constexpr char CONVERT_CELLS[] = "CONVERT_CELLS";                  // 0: one argument
inline constexpr char FILE_READ_AGENCY[] = "FILE_READ_AGENCY";            // 1: path
inline constexpr char READ_FILE_ATTRIBUTE_CATALOG[] = "READ_FILE_ATTRIBUTE_CATALOG";    // 1: path
inline constexpr char READ_ERROR_ATTRIBUTE_CATALOG[] = "READ_ERROR_ATTRIBUTE_CATALOG";  // 3: path
inline constexpr char FILE_READ_OBJECT_CATALOG[] = "FILE_READ_OBJECT_CATALOG";          // 1: path
inline constexpr char READ_ERROR_OBJECT_CATALOG[] = "READ_ERROR_OBJECT_CATALOG";        // 3: path
}  // namespace NotificationKeys
