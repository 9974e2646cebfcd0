/*
 * Connects a text control to a CMaskedText, which holds the value and its formatted text. Setters
 * change the masked text and then display it through ShowText. Keys take another path: the caret
 * is packed into a state, the masked text edits itself and that state, and ShowState displays
 * both.
 */
#include "MaskedEdt.h"

namespace Vyk {

CMaskedEdt::CMaskedEdt(wxWindow* parent, wxWindowID id, int kind, const wxPoint& pos, const wxSize& size, long style)
    : wxTextCtrl(parent, id, wxEmptyString, pos, size, style), m_masked(kind) {
  Bind(wxEVT_KEY_DOWN, &CMaskedEdt::OnKeyDown, this);
  Bind(wxEVT_CHAR, &CMaskedEdt::OnChar, this);
}

void CMaskedEdt::SetMask(const std::string& mask, bool highPrecision) {
  m_masked.SetMask(mask, highPrecision);
  ShowText();
}

void CMaskedEdt::SetText(const std::string& text) {
  m_masked.SetText(text);
  ShowText();
}

void CMaskedEdt::SetInt(int value) {
  m_masked.SetInt(value);
  ShowText();
}

void CMaskedEdt::SetFloat(float value) {
  m_masked.SetFloat(value);
  ShowText();
}

void CMaskedEdt::SetDouble(double value) {
  m_masked.SetDouble(value);
  ShowText();
}

void CMaskedEdt::SetAngle(int degrees, int minutes, float seconds, char hemisphere) {
  m_masked.SetAngle(degrees, minutes, seconds, hemisphere);
  ShowText();
}

void CMaskedEdt::SetDate(int day, int month, int year) {
  m_masked.SetDate(day, month, year);
  ShowText();
}

void CMaskedEdt::SetTime(int hours, int minutes) {
  m_masked.SetTime(hours, minutes);
  ShowText();
}

// ChangeValue sends no text event, so values set by the program are not reported as user edits.
void CMaskedEdt::ShowText() { ChangeValue(wxString::FromUTF8(m_masked.GetText())); }

sMaskedCaret CMaskedEdt::CaretState() const {
  long from = 0, to = 0;
  GetSelection(&from, &to);
  sMaskedCaret state;
  state.caret = static_cast<int>(GetInsertionPoint());
  state.selStart = static_cast<int>(from);
  state.selEnd = static_cast<int>(to);
  return state;
}

void CMaskedEdt::ShowState(const sMaskedCaret& state) {
  const wxString text = wxString::FromUTF8(m_masked.GetText());
  // The text event goes out only when the text changed (a caret move is not a change).
  if (text != GetValue()) SetValue(text);
  // Comes after SetValue, which moves the insertion point itself.
  SetInsertionPoint(state.caret);
}

void CMaskedEdt::OnKeyDown(wxKeyEvent& event) {
  // Any modifier, Shift included, leaves the key to the standard control, so Shift+Left still
  // extends a selection.
  if (m_masked.GetKind() == CMaskedText::KindNone || event.HasAnyModifiers()) {
    event.Skip();
    return;
  }
  sMaskedCaret state = CaretState();
  bool handled = true;
  switch (event.GetKeyCode()) {
    case WXK_BACK:
      m_masked.Backspace(state);
      break;
    case WXK_DELETE:
    case WXK_NUMPAD_DELETE:
      m_masked.Delete(state);
      break;
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
      m_masked.Left(state);
      break;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
      m_masked.Right(state);
      break;
    default:
      handled = false;
      break;
  }
  if (handled) {
    ShowState(state);
  } else {
    // Skipping is what lets an ordinary key go on to become a character event and reach OnChar.
    // Handled keys stop here, so the control does not apply them a second time.
    event.Skip();
  }
}

void CMaskedEdt::OnChar(wxKeyEvent& event) {
  const wxChar ch = event.GetUnicodeKey();
  // Only codes 32 to 126 pass, so the cast to char below loses nothing. Shift is not tested,
  // because capitals and shifted signs are ordinary input.
  if (m_masked.GetKind() == CMaskedText::KindNone || ch == WXK_NONE || ch < 32 || ch >= 127 ||
      event.ControlDown() || event.AltDown()) {
    // Not a character of the masks (Tab, Enter, shortcuts): the edit handles it as usual.
    event.Skip();
    return;
  }
  sMaskedCaret state = CaretState();
  // A refused character leaves text and caret as they were.
  if (m_masked.TypeChar(static_cast<char>(ch), state)) ShowState(state);
}

}  // namespace Vyk
