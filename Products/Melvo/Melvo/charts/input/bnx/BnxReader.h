#pragma once
// Reads a chart container (versions 0 to 3) into a cell. Every read stays inside the file's
// bytes: a count, run, point list, string or ring that runs past the end throws
// File::UnexpectedEOF (strings: File::FormatError), naming the file.

#include <cstdint>
#include <string>
#include <vector>

#include "BnxEnumerations.h"

namespace Vyk {

class CBnxReader : public CBnxEnumerations {
 public:
  // cell is filled by Read or ReadHeader; not owned.
  explicit CBnxReader(S57::CCell& cell);

  // The whole container. On an exception the cell holds what was read before it.
  void Read(const std::string& fileName);
  // Only the file header, the header block and the description block.
  void ReadHeader(const std::string& fileName);

  int Version() const { return m_version; }

 private:
  class CSource;
  void CheckHeader(const uint8_t* bytes) ;
  void ReadHeaderBlock(CSource& in);
  void ReadDescriptionBlock(CSource& in);
  void ReadBlockField(CSource& in, const BlockField& field);
  void ReadNodes(CSource& in, S57::NodeTable& table, int32_t kind, bool soundings);
  void ReadEdges(CSource& in);
  void ReadFeatures(CSource& in);
  void ReadRelations(CSource& in);
  void ReadAttribute(CSource& in, CAttributes<int>& attributes);
  void ReadAttributeList(CSource& in, CAttributes<int>& attributes);
  void ReadCatalogValue(CSource& in, uint16_t code, CAttributes<int>& attributes);
  S57::EdgeRecord& EdgeOrEmpty(uint32_t id);

  S57::CCell& m_cell;
  std::string m_fileName;
  int m_version = 0;
  uint32_t m_comf = 1;
};

}  // namespace Vyk
