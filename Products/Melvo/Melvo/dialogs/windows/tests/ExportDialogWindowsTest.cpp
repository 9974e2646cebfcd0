// The import and export dialogs opened under a display and driven: their area lists, the values
// OK refuses (with the message each shows) and the settings record OK hands over, compared with
// the headless model's record for the same input.

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <fstream>
#include <functional>

#include "ExportDialogWindows.h"
#include "GuiActions.h"
#include "OwnedDialogTest.h"
#include "MelvoStrings.h"
#include "TempFolder.h"
#include "UserInterface.h"

using namespace Vyk;
using namespace Vyk::Melvo::Imports;
using Vyk::Test::CGuiScript;

namespace {

class ExportDialogWindows : public Vyk::Test::COwnedDialogTest {
 protected:
  template <class D>
  void ClickOk(CGuiScript& script, std::function<bool()> until = {}) {
    script.Step("move to OK", [this] {
      wxWindow* ok = Shown<D>() ? Shown<D>()->FindWindow(wxID_OK) : nullptr;
      if (ok) simulator.MouseMove(ok->ClientToScreen(wxPoint(ok->GetSize().x / 2, ok->GetSize().y / 2)));
    });
    script.Step("press OK", [this] { simulator.MouseDown(wxMOUSE_BTN_LEFT); });
    script.Step("release OK", [this] { simulator.MouseUp(wxMOUSE_BTN_LEFT); }, std::move(until));
  }
  template <class D>
  static void Type(int id, const char* text) {
    Control<wxTextCtrl, D>(id)->ChangeValue(text);
  }
  template <class D>
  static void Choose(int id, int index) {
    Control<wxChoice, D>(id)->SetSelection(index);
  }
  template <class D>
  static std::vector<std::string> ChoiceTexts(int id) {
    std::vector<std::string> texts;
    for (const wxString& s : Control<wxChoice, D>(id)->GetStrings()) texts.push_back(s.ToStdString());
    return texts;
  }
  Ui::CRecordingUserInterface recorder;
  Ui::CScopedUserInterface scope{recorder};
};

TEST_F(ExportDialogWindows, ProfileAndCubeDialogs) {
  using P = CExportProfileAsciiDialog;
  {
    CGuiScript script;
    WaitShown<P>(script);
    script.Step("scale 0.005", [] {
      EXPECT_EQ(Shown<P>()->GetId(), 30033);
      EXPECT_EQ((Control<wxTextCtrl, P>(P::kScaleId)->GetValue()), "1.000");
      EXPECT_TRUE((Control<wxRadioButton, P>(P::kAllPointsId)->GetValue()));
      Type<P>(P::kScaleId, "0.005");
    });
    ClickOk<P>(script);
    script.Step("latitude and longitude", [] { Type<P>(P::kScaleId, "2"), Choose<P>(P::kLayoutId, 1); },
                [] { return Shown<P>() != nullptr; });
    ClickOk<P>(script, [this] { return recorder.Messages().size() == 1; });
    script.Step("one point every 5 m, little endian", [] {
      Choose<P>(P::kLayoutId, 0);
      Choose<P>(P::kEncodingId, 2);
      Control<wxRadioButton, P>(P::kEveryId)->SetValue(true);
      Type<P>(P::kDistanceId, "5");
    });
    ClickOk<P>(script);
    script.Start();
    P dialog(frame, false);
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_FALSE(script.TimedOut()) << script.StuckAt();
    CExportProfileAsciiModel expected;
    expected.scaleText = "2";
    expected.encoding = 2;
    expected.everyPoint = false;
    expected.distanceText = "5";
    ASSERT_EQ(expected.Accept().result, EAcceptResult::kAccepted);
    EXPECT_EQ(dialog.Settings().verticalScale, expected.settings.verticalScale);
    EXPECT_EQ(dialog.Settings().step, expected.settings.step);
    EXPECT_EQ(dialog.Settings().encoding, expected.settings.encoding);
    EXPECT_EQ(dialog.Settings().layout, 0);
  }

  // Cube as text: no 3-D view polygon, median 8 refused with string 16, then 9 taken.
  using C = CExportCubeAsciiDialog;
  AreaPolygons areas;
  areas[2] = CRealPolygon();
  recorder.Clear();
  {
    CGuiScript script;
    WaitShown<C>(script);
    script.Step("median 8", [] {
      EXPECT_EQ(Shown<C>()->GetId(), 30029);
      EXPECT_EQ(ChoiceTexts<C>(C::kAreaId), (std::vector<std::string>{"Entire Survey", "All In Slice view"}));
      EXPECT_EQ((Control<wxTextCtrl, C>(C::kCellSizeId)->GetValue()), "2.5000");
      Type<C>(C::kMedianId, "8");
    });
    ClickOk<C>(script, [this] { return recorder.Messages().size() == 1; });
    script.Step("median 9, slice view, tab", [] {
      Type<C>(C::kMedianId, "9");
      Choose<C>(C::kAreaId, 1);
      Choose<C>(C::kSeparatorId, 1);
    });
    ClickOk<C>(script);
    script.Start();
    C dialog(frame, areas, 2.5);
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_FALSE(script.TimedOut()) << script.StuckAt();
    ASSERT_EQ(recorder.Messages().size(), 1u);
    EXPECT_EQ(recorder.Messages()[0].text, GetMelvoString(kStringMedianLengthRange));
    EXPECT_EQ(recorder.Messages()[0].kind, Ui::MessageKind::Error);
    CExportCubeModel expected(true, 2.5);
    expected.medianLengthText = "9";
    expected.area = kAreaSliceView;
    expected.separator = 1;
    ASSERT_EQ(expected.Accept().result, EAcceptResult::kAccepted);
    EXPECT_EQ(dialog.Settings().area, expected.settings.area);
    EXPECT_EQ(dialog.Settings().cellSize, expected.settings.cellSize);
    EXPECT_EQ(dialog.Settings().cube.queueLength, 9);
    EXPECT_EQ(dialog.Settings().separator, 1);
    EXPECT_EQ(dialog.Settings().alternativeHypotheses, 5);
  }

  // Cube grid over the entire survey asks 189; No keeps it open, Yes closes it.
  recorder.Clear();
  {
    using G = CExportCubeDialog;
    CGuiScript script;
    WaitShown<G>(script);
    script.Step("answer No", [this] { recorder.ScriptAnswer(Ui::Answer::No); });
    ClickOk<G>(script, [this] { return recorder.Messages().size() == 1; });
    script.Step("answer Yes", [this] { recorder.ScriptAnswer(Ui::Answer::Yes); },
                [] { return Shown<G>() != nullptr; });
    ClickOk<G>(script);
    script.Start();
    G dialog(frame, areas, 2.5);
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_FALSE(script.TimedOut()) << script.StuckAt();
    ASSERT_EQ(recorder.Messages().size(), 2u);
    EXPECT_EQ(recorder.Messages()[0].text, GetMelvoString(kStringLongOperation));
  }
}

TEST_F(ExportDialogWindows, GridTrianglesImportGridAndPreview) {
  using G = CExportGridDialog;
  {
    CGuiScript script;
    WaitShown<G>(script);
    script.Step("new grid, cell 0.005", [] {
      EXPECT_EQ(Shown<G>()->GetId(), 30027);
      EXPECT_FALSE((Control<wxTextCtrl, G>(G::kLayerNameId)->IsEnabled()));
      Type<G>(G::kCellSizeId, "0.005");
    });
    ClickOk<G>(script, [this] { return recorder.Messages().size() == 1; });
    script.Step("merge, new layer DEPTH", [] {
      Control<wxRadioButton, G>(G::kMergeId)->SetValue(true);
      Type<G>(G::kLayerNameId, "DEPTH");
    });
    ClickOk<G>(script, [this] { return recorder.Messages().size() == 2; });
    script.Step("new layer Depth 2", [] { Type<G>(G::kLayerNameId, "Depth 2"); });
    ClickOk<G>(script);
    script.Start();
    G dialog(frame, AreaPolygons{}, true, {{"depth", 1}, {"Backscatter", 4}}, 0.5);
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_FALSE(script.TimedOut()) << script.StuckAt();
    ASSERT_EQ(recorder.Messages().size(), 2u);
    EXPECT_EQ(recorder.Messages()[0].text, GetMelvoString(kStringCellSizeInvalid));
    EXPECT_EQ(recorder.Messages()[1].text, GetMelvoString(kStringLayerNameExists));
    CExportGridModel expected;
    expected.targetIsGrid = true;
    expected.newGrid = false;
    expected.layers = {{"depth", 1}, {"Backscatter", 4}};
    expected.layerName = "Depth 2";
    expected.cellSizeText = "0.005";
    ASSERT_EQ(expected.Accept().result, EAcceptResult::kAccepted);
    EXPECT_EQ(dialog.Settings().newGrid, expected.settings.newGrid);
    EXPECT_EQ(dialog.Settings().newLayer, expected.settings.newLayer);
    EXPECT_EQ(dialog.Settings().layerName, expected.settings.layerName);
  }
  {
    using T = CExportMoxGridDialog;
    CGuiScript script;
    WaitShown<T>(script);
    script.Step("manual 0.05", [] {
      EXPECT_FALSE((Control<wxTextCtrl, T>(T::kMaximumId)->IsEnabled()));
      Control<wxCheckBox, T>(T::kAutomaticId)->SetValue(false);
      Type<T>(T::kMaximumId, "0.05");
    });
    ClickOk<T>(script);
    script.Step("0.5", [] { Type<T>(T::kMaximumId, "0.5"); }, [] { return Shown<T>() != nullptr; });
    ClickOk<T>(script);
    script.Start();
    T dialog(frame, AreaPolygons{});
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_FALSE(script.TimedOut()) << script.StuckAt();
    EXPECT_FALSE(dialog.Model().automatic);
    EXPECT_EQ(dialog.Model().maximum, 0.5);
  }
  {
    using I = CImportGridDialog;
    CGuiScript script;
    WaitShown<I>(script);
    script.Step("second layer, deepest", [] {
      EXPECT_EQ(ChoiceTexts<I>(I::kUsedAreaId), (std::vector<std::string>{"All"}));
      Choose<I>(I::kLayerId, 1);
      Choose<I>(I::kValueId, 2);
    });
    ClickOk<I>(script);
    script.Start();
    I dialog(frame, {"depth", "Backscatter"});
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_FALSE(script.TimedOut()) << script.StuckAt();
    EXPECT_EQ(dialog.Settings().layer, 1);
    EXPECT_EQ(dialog.Settings().value, GridImportSettings::kDeepest);
  }
  Vyk::Test::CTempFolder folder;
  const std::string path = folder.File("points.txt");
  std::ofstream(path, std::ios::binary) << "1\t2\t3\r\n4,5,6\n";
  auto* preview = new CDiaASCIIPreview(frame, path);
  preview->Show();
  EXPECT_EQ(preview->GetId(), 311);
  EXPECT_EQ(preview->Text()->GetValue(), "1    1 2 3\n2    4,5,6\n");
  std::ofstream(path, std::ios::binary | std::ios::app) << "7\n";
  preview->Reload();
  EXPECT_EQ(preview->Text()->GetValue(), "1    1 2 3\n2    4,5,6\n3    7\n");
  preview->Destroy();
}

}  // namespace
