/*
 * Starts the window toolkit around the test run, with toolkit assertions turned into test
 * failures.
 */
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>

namespace {

class CGuiTestApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg) {
  ADD_FAILURE_AT(file.utf8_str().data(), line)
      << "toolkit assertion in " << func.utf8_str().data() << ": " << cond.utf8_str().data() << " "
      << msg.utf8_str().data();
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing tests needs no window, so it is answered before the toolkit looks for a display.
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  wxApp::SetInstance(new CGuiTestApp);
  if (!wxEntryStart(argc, argv)) {
    std::fprintf(stderr, "the window toolkit did not start: is there a display (DISPLAY, xvfb-run)?\n");
    return 1;
  }
  wxSetAssertHandler(FailOnAssert);
  // Stays 1 when CallOnInit fails, so a run without tests is reported as a failure.
  int result = 1;
  if (wxTheApp->CallOnInit()) result = RUN_ALL_TESTS();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return result;
}
