#pragma once
// Terramodel projects ("*.pro") into the layers of a CCadFile, read through the project bridge
// (CTMProjectFile), never written: free points as waypoints with range rings, polylines and
// survey lines as lines with their arcs cut into pieces, record names, comments and colours as
// attributes. Coordinates stay project coordinates unless a grid-to-geographic transform is
// given, which then converts every vertex and item.

#include <string>
#include <vector>

#include "CadFile.h"

namespace Vyk::Geo {
class CTransform;
}
class CTMProjectFile;
struct TMRecordInfo;

namespace Vyk::CadLib {

class CProReader : public CFileProgress, public IReader {
 public:
  CProReader() = default;

  // One layer collection per layer of the project (key and identifier its index), each with
  // the points, polylines and survey lines on it. Sets the file's name, source time and source
  // kind 2. False, with the file unchanged and Error() naming the file and the reason, when the
  // project is missing or cannot be opened; the reader shows no message itself.
  bool Read(const std::string& path, CCadFile& file) override { return Read(path, file, nullptr); }
  bool Read(const std::string& path, CCadFile& file, const Vyk::Geo::CTransform* toGeographic);
  const std::string& Error() const { return m_error; }
  // Content that was read otherwise than it stands (an arc whose radius is too short for its
  // chord, drawn straight; comments and hyperlinks left out when the attribute definitions
  // cannot be loaded), one line each.
  const std::vector<std::string>& Notes() const { return m_notes; }

  float lineWidth = 2.0f;

 private:
  void Attributes(CTMProjectFile& project, const TMRecordInfo& info, Cad::CPrimitive& primitive) const;
  std::unique_ptr<Cad::CPrimitive> Line(CTMProjectFile& project, const TMRecordInfo& info);

  CCadFile* m_file = nullptr;  // not owned; during Read
  const Vyk::Geo::CTransform* m_transform = nullptr;
  std::string m_error;
  std::vector<std::string> m_notes;
};

}  // namespace Vyk::CadLib
