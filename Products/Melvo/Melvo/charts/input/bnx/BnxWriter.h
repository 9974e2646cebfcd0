#pragma once
// Writes a cell as a chart container of version 3. The container is assembled in memory and
// replaces the target through a temporary file: a failure leaves an existing target as it was.

#include <cstdint>
#include <string>
#include <vector>

#include "BnxEnumerations.h"

namespace Vyk {

class CBnxWriter : public CBnxEnumerations {
 public:
  // cell is not owned and must outlive the writer. Reads COMF (64110) from its header.
  explicit CBnxWriter(const S57::CCell& cell);

  // Throws File::OpenWriteError, File::ModelError (attribute unknown to the catalogue, a list
  // longer than its count field), std::runtime_error for an area naming a missing edge, and the
  // attribute map's or the variant's exceptions for missing or mistyped header values.
  void Write(const std::string& fileName);

  // The container's bytes, as Write would store them.
  std::vector<uint8_t> Assemble();

  // The assembled flag the writer stores for a line and for an area.
  static bool LineIsChained(const S57::CLine& line);
  static bool AreaIsAssembled(const S57::CArea& area);

 private:
  template <class T>
  void Put(T value);
  template <class T>
  void PutAt(std::size_t offset, T value);
  void PutString(const std::string& text);
  void PutCount8(std::size_t n, const char* what);
  void PutCount16(std::size_t n, const char* what);
  void PutBlockField(const BlockField& field, bool optionalTail);
  void PutPoint(double x, double y);
  void PutElements(const std::vector<const S57::CFeatureEdge*>& elements);
  // The table's count, then its records in runs of consecutive identifiers: each run opens with
  // its first identifier and its length (patched as the run grows), then `body` writes each
  // record of it.
  template <class Table, class Body>
  void PutRuns(const Table& table, Body&& body);
  void PutNodes(const S57::NodeTable& table, bool soundings);
  void PutEdges();
  void PutFeature(const S57::CFeature& feature);
  void PutAttributes(const CAttributes<int>& attributes);
  void PutAttribute(int code, const AttributeValue& value);
  void PutExtended(int code, const AttributeValue& value);

  const S57::CCell& m_cell;
  uint32_t m_comf;
  std::string m_fileName;
  std::vector<uint8_t> m_out;
};

}  // namespace Vyk
