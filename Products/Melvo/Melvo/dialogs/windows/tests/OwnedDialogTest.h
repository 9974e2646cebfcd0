#pragma once
// For the dialog window tests: a shown owner frame for the dialogs under test, a mouse and
// keyboard simulator, and script steps that click a control (found by a function, or by its id
// in a shown dialog) and wait for a dialog.

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include <functional>
#include <string>
#include <utility>

#include "GuiActions.h"

namespace Vyk::Test {

class COwnedDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "owner");
    ASSERT_TRUE(ShowFrame(*frame, 20, 20, 500, 400));
  }
  void TearDown() override {
    frame->Destroy();
    Settle(50);
  }

  // A mouse click in the middle of the window find() gives when the step runs.
  void Click(CGuiScript& script, const std::string& name, std::function<wxWindow*()> find,
             std::function<bool()> until = {}) {
    script.Step("move to " + name, [this, find] {
      wxWindow* window = find();
      if (window) simulator.MouseMove(window->ClientToScreen(wxPoint(window->GetSize().x / 2, window->GetSize().y / 2)));
    });
    script.Step("press " + name, [this] { simulator.MouseDown(wxMOUSE_BTN_LEFT); });
    script.Step("release " + name, [this] { simulator.MouseUp(wxMOUSE_BTN_LEFT); }, std::move(until));
  }
  // A mouse click in the middle of the control with the id in the shown dialog D.
  template <class D>
  void ClickControl(CGuiScript& script, int id, std::function<bool()> until = {}) {
    Click(
        script, "control " + std::to_string(id),
        [id]() -> wxWindow* {
          D* dialog = Shown<D>();
          return dialog ? dialog->FindWindow(id) : nullptr;
        },
        std::move(until));
  }
  template <class T>
  static void WaitShown(CGuiScript& script) {
    script.Step("wait for the dialog", [] {}, [] {
      T* dialog = FindShownTopLevel<T>();
      return dialog && dialog->IsShownOnScreen();
    });
    script.Step("settle", [] {});
  }
  template <class T>
  static T* Shown() {
    return FindShownTopLevel<T>();
  }
  template <class T, class D>
  static T* Control(int id) {
    D* dialog = Shown<D>();
    return dialog ? dynamic_cast<T*>(dialog->FindWindow(id)) : nullptr;
  }

  wxFrame* frame = nullptr;
  wxUIActionSimulator simulator;
};

}  // namespace Vyk::Test
