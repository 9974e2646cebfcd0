#pragma once
// Vyk::KVD2::KVDArchiveFile: the older KVD generation, a stream of tagged sections written and
// read through the archive interface over a binary file stream.
//
//   tag 0   end
//   tag 1   header: int32 version 1..7, then the body of that version
//             v1     3 compact strings (project, vehicle, user); geodetic; survey line;
//                    history; int32 system count; systems
//             v2-6   as v1, then int32 configuration flag, double distance min, max
//             v7     configuration record in place of the strings; geodetic; survey line;
//                    history; int32 count; systems; double distance min, max
//   tag 2   point data of one system: int32 count, records
//   tag 4   fixes: int32 count, records
//   tag 8   transducer data of one system: int32 count, records
//   tag 16  transducers of one system: int32 count, records
//   tag 32  node definitions: int32 section version (6 or 7), int32 count, records
//   tag 64  coverage: one container record
//
// Reading masks set stop points: 1 after the header; 0x45 after coverage; 0x65 after the nodes;
// 5 after the fixes; 0x45, 0x65 and 5 also before the first transducer section; 0xFFFF at the
// end tag. A file that ends after a complete section reads as ended. The writer always writes
// header version 7 and node section version 7.
//
// Errors: unknown tag code 5 "KVD"; header version outside 1..7 code 7 "KVD Header"; node
// section version other than 6, 7 code 7 "KVD Node"; a point or transducer-data section whose
// first record names no system code 5 "KVD". Every count is checked against the bytes left.

#include <cstdint>
#include <string>

namespace Vyk {
class IArchive;
}

namespace Vyk::KVD2 {

class CKVD;

class KVDArchiveFile {
 public:
  enum Section : int32_t {
    kEnd = 0,
    kHeader = 1,
    kPointData = 2,
    kFixes = 4,
    kTransducerData = 8,
    kTransducers = 16,
    kNodes = 32,
    kCoverage = 64,
  };
  static constexpr int kMaskHeader = 1;
  static constexpr int kMaskFixesCoverage = 0x45;
  static constexpr int kMaskNodes = 0x65;
  static constexpr int kMaskFixes = 5;
  static constexpr int kMaskAll = 0xFFFF;

  // Each returns true when the whole operation ran; false (with Error) when the file cannot be
  // opened or an exception left it. Load clears the model first.
  bool Load(CKVD& model, const std::string& path, bool fixes, bool coverage, bool nodes);
  bool LoadAll(CKVD& model, const std::string& path);
  // Writes to a temporary file beside the target and renames it over the target on success.
  bool Save(CKVD& model, const std::string& path);
  const std::string& Error() const { return m_error; }

  static int GetSectionMask(const CKVD& model);
  // Reads sections up to the mask's stop point; the caller catches archive errors.
  void ReadSections(IArchive& archive, int mask);
  void WriteSections(IArchive& archive, int mask);

 private:
  bool LoadWithMask(CKVD& model, const std::string& path, int mask);
  void ReadHeader(IArchive& archive);
  void ReadFixes(IArchive& archive);
  void ReadNodes(IArchive& archive);
  void ReadTransducers(IArchive& archive);
  void ReadPointData(IArchive& archive);
  void ReadTransducerData(IArchive& archive);
  void WriteHeader(IArchive& archive);
  void WriteFixes(IArchive& archive);
  void WriteNodes(IArchive& archive);
  void WriteTransducers(IArchive& archive);
  void WritePointData(IArchive& archive);
  void WriteTransducerData(IArchive& archive);

  CKVD* m_model = nullptr;
  std::string m_error;
};

}  // namespace Vyk::KVD2
