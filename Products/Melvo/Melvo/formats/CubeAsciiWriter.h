#pragma once
// Writes the CUBE surface as text: the estimate file, one line per node
//   "%.2lf<sep>%.2lf<sep>%.4f<sep>%.4f<sep>%.4f<sep>%d\r\n"  x, y, depth, ratio, uncertainty, count
// and, with hypotheses, files "<path without extension>-hyp%03d.<extension>", one line per node
// and hypothesis
//   "%.2lf<sep>%.2lf<sep>%.2lf<sep>%.4lf<sep>%d\r\n"         x, y, depth, uncertainty, count
// file 0 taking each node's chosen hypothesis and files 1 and up the others in order.
// Files are created at the first line they get, as temporary files that Commit renames over
// their targets (Discard removes them), so a failed or stopped export changes no file.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "EncodedTextFile.h"
#include "VykCubePointWriter.h"

namespace Vyk::Melvo::Imports {

class CCubeAsciiWriter : public Vyk::CVykCubePointWriter {
 public:
  CCubeAsciiWriter(int encoding, int separator);

  // The estimate file's path; the hypothesis files are named after it.
  void SetFile(const std::string& path);
  std::string HypothesisPath(int number) const;

  bool Begin(const CRealRectPosUp& area, bool withHypotheses) override;
  bool End() override { return true; }
  bool WriteNode(double x, double y, double depth, double ratio, double uncertainty, int count) override;
  bool WriteHypotheses(int n, int chosenIndex, const double* depths, const double* uncertainties,
                       const int* counts) override;

  // Renames every file written over its target; false (Error) when one failed.
  bool Commit();
  void Discard();
  const std::string& Error() const { return m_error; }
  // The nodes written so far.
  int64_t NodeCount() const { return m_nodes; }
  // The files written (after Commit).
  const std::vector<std::string>& Files() const { return m_files; }

 private:
  bool Fail(const std::string& error);
  bool WriteHypothesisLine(int file, double depth, double uncertainty, int count);

  int m_encoding;
  char m_separator;
  std::string m_path, m_stem, m_extension;
  std::unique_ptr<Vyk::Format::CEncodedTextFile> m_estimate;
  std::vector<std::unique_ptr<Vyk::Format::CEncodedTextFile>> m_hypotheses;
  double m_x = 0.0, m_y = 0.0;
  int64_t m_nodes = 0;
  std::vector<std::string> m_files;
  std::string m_error;
};

}  // namespace Vyk::Melvo::Imports
