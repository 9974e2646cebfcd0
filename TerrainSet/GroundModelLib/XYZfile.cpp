#include "XYZfile.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>

#include "ProgressDlg.h"

namespace {

// A line longer than this is not a point line of any survey: it is skipped whole.
constexpr size_t kLongestLine = 1 << 20;

// Reads the file line by line (whole lines of any length up to kLongestLine); calls f with each
// line (without its line end) until f returns false. False when the file cannot be opened.
bool ForEachLine(const char* file, const std::function<bool(const std::string&)>& f) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(file ? std::fopen(file, "rb") : nullptr, &std::fclose);
  if (!in) return false;
  std::string line;
  bool tooLong = false;
  char chunk[4096];
  for (;;) {
    const bool got = std::fgets(chunk, sizeof chunk, in.get()) != nullptr;
    if (got) {
      const size_t n = std::strlen(chunk);
      const bool ended = n && chunk[n - 1] == '\n';
      if (!tooLong) {
        line.append(chunk, n - (ended ? 1 : 0));
        if (line.size() > kLongestLine) {
          tooLong = true;
          line.clear();
        }
      }
      if (!ended && !std::feof(in.get())) continue;
    } else if (line.empty() && !tooLong) {
      break;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const bool go = f(tooLong ? std::string() : line);
    line.clear();
    tooLong = false;
    if (!go || !got) break;
  }
  return true;
}

// The leading number of a token, as C's atof reads it; false when the token has none.
bool Number(const char* begin, const char* end, double& value) {
  if (begin < end && *begin == '+') ++begin;
  const auto r = std::from_chars(begin, end, value);
  return r.ec == std::errc() && r.ptr != begin && std::isfinite(value);
}

}  // namespace

CXYZfile::CXYZfile(const char* file) {
  const size_t n = file ? std::strlen(file) : 0;
  m_file = new char[n + 1];
  if (file) std::memcpy(m_file, file, n);
  m_file[n] = 0;
}

CXYZfile::~CXYZfile() { delete[] m_file; }

bool CXYZfile::ScanLine(const char* line, double& x, double& y, double& z) {
  if (!line) return false;
  double* outputs[3] = {&x, &y, &z};
  const char* p = line;
  static const char kSeparators[] = " ,\t\n";
  for (double* out : outputs) {
    p += std::strspn(p, kSeparators);
    if (!*p) return false;
    const char* end = p + std::strcspn(p, kSeparators);
    if (std::isalpha(static_cast<unsigned char>(*p))) return false;
    // A token without a number (a comment mark, a stray sign) makes the line no point.
    if (!Number(p, end, *out)) return false;
    p = end;
  }
  return true;
}

bool CXYZfile::Prescan() {
  struct stat st {};
  const double length = ::stat(m_file, &st) == 0 && st.st_size > 0 ? double(st.st_size) : 1.0;
  CProgressDlg progress(4);
  progress.Create();
  bool cancelled = false, first = true;
  double lines = 0;
  int steps = 0;
  const bool opened = ForEachLine(m_file, [&](const std::string& line) {
    if (progress.CheckCancelButton()) cancelled = true;
    ++lines;
    if (int(lines * 29 * 100 / length) > steps) {
      ++steps;
      progress.StepIt();
    }
    double x = 0, y = 0, z = 0;
    if (ScanLine(line.c_str(), x, y, z)) {
      const double d = -z;
      if (first) {
        minX = maxX = x;
        minY = maxY = y;
        minDepth = maxDepth = d;
        first = false;
      } else {
        minX = std::fmin(minX, x);
        maxX = std::fmax(maxX, x);
        minY = std::fmin(minY, y);
        maxY = std::fmax(maxY, y);
        minDepth = std::fmin(minDepth, d);
        maxDepth = std::fmax(maxDepth, d);
      }
    }
    return !cancelled;
  });
  return opened && !cancelled;
}

bool CXYZfile::FillCDTM(CDTM* grid, CGPM::UPDATEMODE mode) const {
  if (!grid) return false;
  struct stat st {};
  const double length = ::stat(m_file, &st) == 0 && st.st_size > 0 ? double(st.st_size) : 1.0;
  CProgressDlg progress(3);
  progress.Create();
  double lines = 0;
  int steps = 0;
  return ForEachLine(m_file, [&](const std::string& line) {
    if (progress.CheckCancelButton()) return false;
    ++lines;
    if (int(lines * 29 * 100 / length) > steps) {
      ++steps;
      progress.StepIt();
    }
    double x = 0, y = 0, z = 0;
    if (ScanLine(line.c_str(), x, y, z)) {
      const double depth = -z * scaleZ + offsetZ;
      grid->Add(Gridpt(x * scaleX + offsetX, y * scaleY + offsetY, -depth), nullptr, mode);
    }
    return true;
  });
}
