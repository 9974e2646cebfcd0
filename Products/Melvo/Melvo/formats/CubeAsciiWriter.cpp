/*
 * Turns the nodes the CUBE driver hands over into separated text lines and spreads their
 * hypotheses over numbered side files. WriteNode keeps the node's position, and WriteHypotheses
 * repeats it in its own lines, so a node must be written before its hypotheses. Lines go to
 * temporary files until Commit renames them. The first error is kept, and it makes Commit discard
 * the files instead.
 */
#include "CubeAsciiWriter.h"

#include <cstdio>

namespace Vyk::Melvo::Imports {

CCubeAsciiWriter::CCubeAsciiWriter(int encoding, int separator)
    : m_encoding(encoding), m_separator(Vyk::Format::SeparatorCharacter(separator)) {}

void CCubeAsciiWriter::SetFile(const std::string& path) {
  m_path = path;
  const std::size_t slash = path.find_last_of("\\/");
  const std::size_t dot = path.find_last_of('.');
  // A dot counts only after the last slash: "out.d/cube" has no extension, while "out/cube.txt"
  // splits into "out/cube" and "txt".
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    m_stem = path.substr(0, dot);
    m_extension = path.substr(dot + 1);
  } else {
    m_stem = path;
    m_extension.clear();
  }
}

std::string CCubeAsciiWriter::HypothesisPath(int number) const {
  char suffix[32];
  // Number 2 beside "cube.txt" becomes "cube-hyp002.txt"; without an extension no dot is appended.
  std::snprintf(suffix, sizeof suffix, "-hyp%03d", number);
  return m_stem + suffix + (m_extension.empty() ? "" : "." + m_extension);
}

bool CCubeAsciiWriter::Fail(const std::string& error) {
  if (m_error.empty()) m_error = error;
  return false;
}

bool CCubeAsciiWriter::Begin(const CRealRectPosUp&, bool) {
  m_hypotheses.clear();
  return true;
}

bool CCubeAsciiWriter::WriteNode(double x, double y, double depth, double ratio, double uncertainty, int count) {
  m_x = x, m_y = y;
  if (!m_estimate) {
    m_estimate = std::make_unique<Vyk::Format::CEncodedTextFile>();
    if (!m_estimate->Open(m_path, m_encoding)) return Fail(m_estimate->Error());
  }
  char line[256];
  const char s = m_separator;
  std::snprintf(line, sizeof line, "%.2lf%c%.2lf%c%.4f%c%.4f%c%.4f%c%d\r\n", x, s, y, s, depth, s, ratio, s,
                uncertainty, s, count);
  if (!m_estimate->WriteLine(line)) return Fail(m_estimate->Error());
  ++m_nodes;
  return true;
}

bool CCubeAsciiWriter::WriteHypothesisLine(int file, double depth, double uncertainty, int count) {
  char line[256];
  const char s = m_separator;
  std::snprintf(line, sizeof line, "%.2lf%c%.2lf%c%.2lf%c%.4lf%c%d\r\n", m_x, s, m_y, s, depth, s, uncertainty, s,
                count);
  return m_hypotheses[file]->WriteLine(line) || Fail(m_hypotheses[file]->Error());
}

bool CCubeAsciiWriter::WriteHypotheses(int n, int chosenIndex, const double* depths, const double* uncertainties,
                                       const int* counts) {
  if (n <= 0) return true;
  // Files are opened only when a node first needs them, so a node with 3 hypotheses after nodes
  // with 1 opens files 1 and 2 here. A file is appended only once open, which keeps its index
  // equal to its number.
  while (static_cast<int>(m_hypotheses.size()) < n) {
    auto file = std::make_unique<Vyk::Format::CEncodedTextFile>();
    if (!file->Open(HypothesisPath(static_cast<int>(m_hypotheses.size())), m_encoding)) return Fail(file->Error());
    m_hypotheses.push_back(std::move(file));
  }
  // The chosen hypothesis to file 0, then at most n - 1 others in their order.
  if (!WriteHypothesisLine(0, depths[chosenIndex], uncertainties[chosenIndex], counts[chosenIndex])) return false;
  // With n = 3 and chosenIndex = 1, hypothesis 0 goes to file 1 and hypothesis 2 to file 2.
  int file = 1;
  for (int i = 0; i < n && file < n; ++i) {
    if (i == chosenIndex) continue;
    if (!WriteHypothesisLine(file++, depths[i], uncertainties[i], counts[i])) return false;
  }
  return true;
}

bool CCubeAsciiWriter::Commit() {
  bool ok = m_error.empty();
  m_files.clear();
  // The first failure clears ok, so the files after it are discarded rather than renamed.
  auto commit = [&](Vyk::Format::CEncodedTextFile& f) {
    if (!ok) return f.Discard();
    if (f.Commit()) m_files.push_back(f.Path());
    else ok = Fail(f.Error());
  };
  if (m_estimate) commit(*m_estimate);
  for (auto& f : m_hypotheses) commit(*f);
  return ok;
}

void CCubeAsciiWriter::Discard() {
  if (m_estimate) m_estimate->Discard();
  for (auto& f : m_hypotheses) f->Discard();
}

}  // namespace Vyk::Melvo::Imports
