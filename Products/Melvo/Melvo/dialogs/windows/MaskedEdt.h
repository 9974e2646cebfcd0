#pragma once
// CMaskedEdt: an edit control that shows one value (integer, decimal, latitude or longitude,
// date, time) in a fixed-width formatted text and lets the user overwrite it place by place. The
// masks, formats and typing rules are CMaskedText's; this window hands it the keys and shows its
// text and caret. Without a mask (kind 0) it is a plain edit control.

#include <wx/textctrl.h>

#include "MaskedText.h"

namespace Vyk {

class CMaskedEdt : public wxTextCtrl {
 public:
  CMaskedEdt(wxWindow* parent, wxWindowID id, int kind = CMaskedText::KindNone,
             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0);

  void SetKind(int kind) { m_masked.SetKind(kind); }
  int GetKind() const { return m_masked.GetKind(); }
  void SetMask(const std::string& mask, bool highPrecision = false);
  // Parses the text by the kind and shows it again formatted.
  void SetText(const std::string& text);
  void SetInt(int value);
  void SetFloat(float value);
  void SetDouble(double value);
  void SetAngle(int degrees, int minutes, float seconds, char hemisphere);
  void SetDate(int day, int month, int year);
  void SetTime(int hours, int minutes);

  sMaskedAngle GetAngle() const { return m_masked.GetAngle(); }
  sMaskedDate GetDate() const { return m_masked.GetDate(); }
  sMaskedTime GetTime() const { return m_masked.GetTime(); }
  double GetNumber() const { return m_masked.GetNumber(); }
  const CMaskedText& Masked() const { return m_masked; }

 private:
  void OnKeyDown(wxKeyEvent& event);
  void OnChar(wxKeyEvent& event);
  sMaskedCaret CaretState() const;
  void ShowState(const sMaskedCaret& state);
  void ShowText();

  CMaskedText m_masked;
};

}  // namespace Vyk
