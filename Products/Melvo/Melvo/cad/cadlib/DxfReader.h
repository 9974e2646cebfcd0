#pragma once
// DXF drawings into the layers of a CCadFile (the CAD overlay lays them in geographic degrees:
// x and y of the drawing as they are). DWG is not supported: such a file is refused by name.

#include <set>
#include <string>
#include <vector>

#include "CadFile.h"

namespace Vyk::CadIo {
struct sDxfEntity;
}

namespace Vyk::CadLib {

class CDxfReader : public CFileProgress, public IReader {
 public:
  CDxfReader() = default;

  // Converts the drawing at path: one layer collection per layer of the drawing's table, in
  // order (key and identifier its number; layers that entities name but the table lacks follow),
  // then every supported entity of model space and of paper space appended to its layer. Sets
  // the file's name to path and its source kind to 3 (DXF). True when the drawing has a layer;
  // false, with the file unchanged and Error() naming the file and what is wrong, otherwise.
  bool Read(const std::string& path, CCadFile& file) override;
  const std::string& Error() const { return m_error; }
  // The lines reported about entities not converted, each kind once per reader (also written to
  // the standard output).
  const std::vector<std::string>& Notes() const { return m_notes; }

 private:
  void Convert(const CadIo::sDxfEntity& e, Cad::CPrimitiveCollection& layer);
  void Report(const std::string& type);

  std::set<std::string> m_reported;
  std::vector<std::string> m_notes;
  std::string m_error;
};

}  // namespace Vyk::CadLib
