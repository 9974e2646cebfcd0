#pragma once
// Writes points to a text file through a layout: one line per point, the fields in layout
// order, each value in the text form of its field's format type. Every line ends with CR LF, as
// every text export of the program does.
//
// The file is written under a temporary name beside the target and renamed over it by a
// successful Finish, so a failed export never leaves a half-written file or destroys an old one.

#include <fstream>
#include <memory>
#include <string>

#include "ASCIILayout.h"
#include "ReplaceFile.h"

namespace Vyk::Format::ASCII {

// The header writer: text before the first point and a patch after the last. The base class
// writes nothing.
class IEncodeHeader {
 public:
  virtual ~IEncodeHeader() = default;
  virtual void Begin(std::ostream& out, const CLayout& layout) {}
  virtual void Finish(std::ostream& out, const CLayout& layout) {}
};

// Cyclone files begin with the number of points: twenty blanks are reserved in the first line,
// and Finish writes the count over them.
class CCycloneHeader : public IEncodeHeader {
 public:
  void Begin(std::ostream& out, const CLayout& layout) override;
  void Finish(std::ostream& out, const CLayout& layout) override;
  void SetCount(unsigned int count) { m_count = count; }

 private:
  unsigned int m_count = 0;
};

class CEncoder {
 public:
  // Opens the file (through its temporary); when open, calls header.Begin. The layout and the
  // header writer must outlive the encoder.
  CEncoder(const std::string& fileName, const CLayout& layout, IEncodeHeader& header);
  virtual ~CEncoder();
  CEncoder(const CEncoder&) = delete;
  CEncoder& operator=(const CEncoder&) = delete;

  bool IsOpen() const { return m_open; }
  const std::string& FileName() const { return m_fileName; }
  // The first failure (cannot create, cannot write), naming the file; empty while all is well.
  const std::string& Error() const { return m_error; }

  void Write(const CPoint& point);
  // Writes one line of text as it is, followed by the line end (metadata lines).
  void WriteLine(const std::string& text);
  // Calls header.Finish, closes the file and renames it over the target. False (with Error)
  // when anything failed; the target is then left as it was.
  bool Finish();

  // Closes the file for now, keeping what was written, so that many encoders can stay alive
  // with few open files; Resume opens it again to append.
  bool Suspend();
  bool Resume();
  bool IsSuspended() const { return m_open && !m_stream.is_open(); }

  // The text of one field value (no padding, no separator), as Write writes it; empty when the
  // value writes nothing.
  static std::string ValueText(const CField& field, const CPoint::Value& value, bool delimited);
  // Angle text of a latitude (valueType 6) or longitude (7) in degrees, by format type.
  static std::string AngleText(int valueType, int formatType, double degrees);

 private:
  bool Fail(const char* what);
  void AppendField(std::string& line, const CField& field, const CPoint::Value& value) const;

  const CLayout& m_layout;
  IEncodeHeader& m_header;
  std::string m_fileName;
  std::unique_ptr<Vyk::File::CReplaceFile> m_target;
  std::fstream m_stream;
  std::unique_ptr<char[]> m_streamBuffer;
  bool m_open = false;
  bool m_finished = false;
  std::string m_error;
  std::string m_line;
};

}  // namespace Vyk::Format::ASCII
