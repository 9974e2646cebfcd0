// The palette preview, the volume report and number fields, opened under X and driven.

#include "GuideStepWindows.h"

#include <wx/frame.h>
#include <wx/html/htmlwin.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include <fstream>

#include "GuiActions.h"
#include "TempFolder.h"
#include "UserInterface.h"

using Vyk::Test::CGuiScript;

TEST(PalettePreview, PaintsItsPaletteWhenInvalidated) {
  wxFrame frame(nullptr, wxID_ANY, "preview");
  // Made with new because the frame, as parent, deletes its child windows.
  auto* preview = new CPalettePreviewWnd;
  ASSERT_TRUE(preview->Create(&frame, wxID_ANY, wxPoint(0, 0), wxSize(40, 104)));
  CDBDepthPalette palette;
  palette.InsertDepthColor(0, 0x0000FF);
  palette.InsertDepthColor(100, 0xFF0000);
  preview->m_pPalette = &palette;
  ASSERT_TRUE(Vyk::Test::ShowFrame(frame, 10, 10, 40, 104));
  // A frame stretches its only child over its client area, so the size is set again to get exactly
  // the rows that the checks below count on.
  preview->SetSize(0, 0, 40, 104);
  preview->Refresh();
  // Refresh only asks for a paint. The image has the full height once the paint has really run,
  // and only then are its pixels worth reading.
  ASSERT_TRUE(Vyk::Test::WaitFor([&] { return preview->LastImage().Height() == 104; }));
  const Vyk::Canvas::CImage& image = preview->LastImage();
  // Margin 2, frame 1: the first bar row is row 2 + 1; its depth is 0.5 of 100 rows.
  EXPECT_EQ(image.GetStraight(20, 0) & 0xFFFFFF, 0xFFFFFFu);
  // Row 2 is the top line of the bar's black frame, just inside the margin; column 20 lies in the
  // middle of the bar.
  EXPECT_EQ(image.GetStraight(20, 2) & 0xFFFFFF, 0u);
  // The bar covers rows 2 to 101, one row per unit of depth, and a row shows the depth at its
  // middle: row 3 gives 3 - 2 + 0.5 = 1.5 and row 100 gives 100 - 2 + 0.5 = 98.5.
  const Vyk::Canvas::COLORREF top = palette.GetDepthColor(1.5), bottom = palette.GetDepthColor(98.5);
  const Vyk::Canvas::ARGB t = image.GetStraight(20, 3), b = image.GetStraight(20, 100);
  // The pixel's channels are packed again with RGB so that both sides are a COLORREF; comparing
  // the ARGB value directly would mix two layouts.
  EXPECT_EQ(Vyk::Canvas::RGB(Vyk::Canvas::RedOf(t), Vyk::Canvas::GreenOf(t), Vyk::Canvas::BlueOf(t)), top);
  EXPECT_EQ(Vyk::Canvas::RGB(Vyk::Canvas::RedOf(b), Vyk::Canvas::GreenOf(b), Vyk::Canvas::BlueOf(b)), bottom);
}

TEST(VolumeDlg, TokensReplacedAndClosedWithOk) {
  Vyk::Test::CTempFolder folder("volumedlg");
  const std::string page = folder.File("report.html");
  // The stream is a temporary that closes at the end of this statement, so the page is complete on
  // disk before DoModal reads it.
  std::ofstream(page) << "<html><body><h1><a name=\"Title\">-</a></h1><p>Volume: <a name=\"Volume\">0</a> m3, "
                         "again <a name=\"Volume\">0</a></p></body></html>";
  CVolumeDlg dialog(nullptr);
  dialog.m_strPageAddress = page;
  dialog.m_strTitle = "Volume report";
  dialog.m_tokens = {{"Title", "Dredging <north>"}, {"Volume", "1234.50"}};
  dialog.SetWizResource();
  wxString shown;
  CGuiScript script;
  // DoModal blocks until the dialog closes, so the steps are queued first and run from inside its
  // event loop. A step does its action and, where a second function is given, waits until that is
  // true. The text has to be read before the OK step, because Html() is null once the dialog is
  // gone.
  script.Step("opened", [] {}, [&] { return dialog.Window() && dialog.Window()->IsShown(); })
      .Step("read", [&] { shown = dialog.Html()->ToText(); })
      .Step("OK", [&] {
        wxWindow* ok = dialog.Window()->FindWindow(wxID_OK);
        wxUIActionSimulator sim;
        // Aims at the middle of the button in screen coordinates, so the dialog is closed by a
        // real click and not by a call.
        sim.MouseMove(ok->GetScreenPosition() + wxPoint(ok->GetSize().x / 2, ok->GetSize().y / 2));
        sim.MouseClick();
      }, [&] { return dialog.Window() == nullptr; });
  script.Start();
  const int result = dialog.DoModal();
  dialog.SetOrgResource();
  EXPECT_FALSE(script.TimedOut()) << script.StuckAt();
  EXPECT_EQ(result, wxID_OK);
  // The window shows the brackets as typed, while the filled page below holds them escaped.
  // Unescaped, "<north>" would be taken for a tag and vanish from the text.
  EXPECT_NE(shown.find("Dredging <north>"), wxString::npos) << shown;
  EXPECT_NE(shown.find("Volume: 1234.50 m3, again 1234.50"), wxString::npos) << shown;
  EXPECT_NE(dialog.PageText().find("Dredging &lt;north&gt;"), std::string::npos);
}

// A text of bytes that are not UTF-8 (a name read from an older file) neither blanks the page
// nor goes missing: it is shown as Windows-1252.
TEST(VolumeDlg, TextThatIsNotUtf8IsShown) {
  Vyk::Test::CTempFolder folder("volumedlg-bytes");
  const std::string page = folder.File("report.html");
  std::ofstream(page) << "<html><body><p>Datum: <a name=\"Datum\">-</a></p><p>Volume: <a name=\"Volume\">0</a>"
                         "</p></body></html>";
  CVolumeDlg dialog(nullptr);
  dialog.m_strPageAddress = page;
  dialog.m_strTitle = "Volume report";
  // E9 alone is not valid UTF-8; it has to reach the window as C3 A9. The volume is checked as
  // well, because one bad byte could otherwise blank the whole page.
  dialog.m_tokens = {{"Datum", "R\xE9seau"}, {"Volume", "12.50"}};
  wxString shown;
  CGuiScript script;
  script.Step("opened", [] {}, [&] { return dialog.Window() && dialog.Window()->IsShown(); })
      .Step("read", [&] { shown = dialog.Html()->ToText(); })
      .Step("close", [&] { dialog.Window()->EndModal(wxID_OK); }, [&] { return dialog.Window() == nullptr; });
  script.Start();
  EXPECT_EQ(dialog.DoModal(), wxID_OK);
  EXPECT_FALSE(script.TimedOut()) << script.StuckAt();
  EXPECT_NE(shown.find(wxString::FromUTF8("Datum: R\xC3\xA9seau")), wxString::npos) << shown;
  EXPECT_NE(shown.find("Volume: 12.50"), wxString::npos) << shown;
}

TEST(VolumeDlg, MissingPageIsNotShown) {
  // Messages go to the recorder, since a real message box would wait for someone to close it. The
  // scope is declared after the recorder and so ends before it.
  Vyk::Ui::CRecordingUserInterface sink;
  Vyk::Ui::CScopedUserInterface scope(sink);
  CVolumeDlg dialog(nullptr);
  dialog.m_strPageAddress = "/no/such/report.html";
  // The result comes back before any dialog is built, so no script is needed to close one.
  EXPECT_EQ(dialog.DoModal(), -1);
  ASSERT_EQ(sink.Messages().size(), 1u);
  EXPECT_NE(sink.Messages()[0].text.find("/no/such/report.html"), std::string::npos);
}

// A page a library carries, its anchors filled (a file name with "<&>" shows as typed, a
// caller's markup as markup), and a link to a second page of the library followed.
TEST(VolumeDlg, PageOfALibraryByItsAddress) {
  // Registered without an ending and asked for as ".dll" below, the way a report's caller may
  // write it.
  CModuleResources::Register("ReportTestLib", "Report.html",
                             "<html><head><title>Test report</title></head><body><p>File: <a name=\"File\">-</a></p>"
                             "<p><a name=\"Table\"> </a></p><p><a href=\"Second.html\">more</a></p></body></html>");
  CModuleResources::Register("ReportTestLib", "Second.html", "<html><body><p>The second page</p></body></html>");
  CVolumeDlg dialog(nullptr);
  dialog.m_strPageAddress = "res://ReportTestLib.dll/Report.html";
  dialog.m_strTitle = "Volumetric Report";
  dialog.m_tokens = {{"File", "C:/survey <&> north.mtr"}, {"Table", "<table><tr><td>cell one</td></tr></table>"}};
  // Only Table is listed as markup. File is escaped, so its "<&>" shows as typed, while the
  // table's tags take effect.
  dialog.m_markupTokens = {"Table"};
  wxString first, second, caption;
  CGuiScript script;
  script.Step("opened", [] {}, [&] { return dialog.Window() && dialog.Window()->IsShown(); })
      .Step("read", [&] {
        first = dialog.Html()->ToText();
        caption = dialog.Window()->GetTitle();
        // The bare name works only because DoModal set the report's own address as the base: it
        // becomes a "res:" address of the same library and is opened by the installed handler. The
        // first page's text is taken before this call replaces it.
        dialog.Html()->LoadPage("Second.html");
      })
      .Step("second page", [&] { second = dialog.Html()->ToText(); })
      .Step("close", [&] { dialog.Window()->EndModal(wxID_OK); }, [&] { return dialog.Window() == nullptr; });
  script.Start();
  EXPECT_EQ(dialog.DoModal(), wxID_OK);
  EXPECT_FALSE(script.TimedOut()) << script.StuckAt();
  EXPECT_EQ(caption, "Volumetric Report");
  EXPECT_NE(first.find("File: C:/survey <&> north.mtr"), wxString::npos) << first;
  EXPECT_NE(first.find("cell one"), wxString::npos) << first;
  // If the table had been escaped like other tokens, its tags would be readable in the window's
  // text.
  EXPECT_EQ(first.find("<td>"), wxString::npos) << "the table is markup, not text: " << first;
  EXPECT_NE(dialog.PageText().find("survey &lt;&amp;&gt; north.mtr"), std::string::npos);
  EXPECT_NE(second.find("The second page"), wxString::npos) << second;
  CModuleResources::Unregister("ReportTestLib", "Report.html");
  CModuleResources::Unregister("ReportTestLib", "Second.html");
}

TEST(VolumeDlg, UnknownLibraryPageSaysWhatIsMissing) {
  Vyk::Ui::CRecordingUserInterface sink;
  Vyk::Ui::CScopedUserInterface scope(sink);
  // With this page registered, the first address fails only for its page and the second only for
  // its library.
  CModuleResources::Register("ReportTestLib", "Report.html", "<html></html>");
  for (const char* address : {"res://ReportTestLib.dll/Missing.html", "res://NoSuchLib.dll/Report.html"}) {
    SCOPED_TRACE(address);
    // Emptied on each pass, so the count of one message below belongs to this address alone.
    sink.Clear();
    CVolumeDlg dialog(nullptr);
    dialog.m_strPageAddress = address;
    dialog.m_strTitle = "Matrix Report";
    EXPECT_EQ(dialog.DoModal(), -1);
    ASSERT_EQ(sink.Messages().size(), 1u);
    EXPECT_NE(sink.Messages()[0].text.find(address), std::string::npos) << sink.Messages()[0].text;
    EXPECT_NE(sink.Messages()[0].text.find("cannot be found"), std::string::npos) << sink.Messages()[0].text;
    EXPECT_EQ(dialog.Window(), nullptr);
  }
  CModuleResources::Unregister("ReportTestLib", "Report.html");
}

TEST(NumberField, FixedDecimalsBothWays) {
  Vyk::Ui::CRecordingUserInterface sink;
  Vyk::Ui::CScopedUserInterface scope(sink);
  wxFrame frame(nullptr, wxID_ANY, "field");
  auto* field = new wxTextCtrl(&frame, wxID_ANY);
  ASSERT_TRUE(Vyk::Test::ShowFrame(frame, 10, 10, 200, 40));
  double value = 2.5;
  // With save false the number goes into the field, padded to three decimals: 2.5 becomes "2.500".
  ASSERT_TRUE(DDX_TextFloatFormatPrecision(field, false, value, 3));
  EXPECT_EQ(field->GetValue(), "2.500");
  field->SetFocus();
  // The typed characters replace the selection; without it they would be added to "2.500".
  field->SelectAll();
  CGuiScript script;
  for (char c : std::string("7.25")) script.Key(c);
  script.Start();
  // The keys arrive through the event loop, so the field is read only after the script has
  // finished.
  ASSERT_TRUE(Vyk::Test::WaitFor([&] { return script.Finished(); }));
  EXPECT_EQ(field->GetValue(), "7.25");
  ASSERT_TRUE(DDX_TextFloatFormatPrecision(field, true, value, 3));
  EXPECT_EQ(value, 7.25);
  // The decimal comma is not accepted whatever the user's locale. The refusal must leave value at
  // 7.25 and give exactly one message, which also shows that the good save before it gave none.
  field->ChangeValue("7,25");
  EXPECT_FALSE(DDX_TextFloatFormatPrecision(field, true, value, 3));
  EXPECT_EQ(value, 7.25);
  ASSERT_EQ(sink.Messages().size(), 1u);
}
