#pragma once
// Progress reporting for long operations. Readers, filters, exports, the document and the
// import plug-in report through this interface so that they do not depend on a window; the
// dialogs implement it, and the user-interface callback (UserInterface.h) adapts it for code
// that reports to whatever sink the process has. The interface crosses into the import plug-in,
// so its layout is shared by both sides: built from this one header, a record passed by value.

#include <string>

struct ProgressInfo {
  double fraction = 0.0;  // done, 0..1
  std::string status;     // status line
  std::string title;      // title text
};

// A plain IProgress shows nothing and never asks to stop, so it serves wherever a caller has
// no progress display to offer.
class IProgress {
 public:
  // Shows the progress; false asks the caller to stop.
  virtual bool Update(ProgressInfo info) { return true; }

  virtual ~IProgress() = default;
};
