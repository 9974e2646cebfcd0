#pragma once
// CMaskedText: the logic of the masked edit control. One value (integer, decimal, latitude or
// longitude, date, time) is shown as a fixed-width text made by a printf format, and the user
// overwrites it place by place; a mask says what each place accepts. The window (CMaskedEdt in
// dialogs/windows) only hands keys to this class and shows its text and caret.
//
// Kinds: 0 none (setting a mask does nothing), 2 integer, 3 float, 4 double, 5 and 6 degrees,
// minutes and seconds, 7 degrees and decimal minutes, 8 decimal degrees, 9 date (day, month,
// year), 10 time (hours, minutes). Kinds 5 to 8 are latitudes or longitudes: the mask given to
// SetMask only decides which (ending in N or S: a latitude), then the mask and format are the
// kind's own.
//
// Numbers are formatted and read in the "C" locale, whatever the process locale is.

#include <string>

namespace Vyk {

struct sMaskedAngle {
  int degrees = 0;
  int minutes = 0;
  float seconds = 0.0f;
  char hemisphere = 0;  // 'N', 'S', 'E', 'W' as shown; 0 for an empty text
};

struct sMaskedDate {
  int day = 0, month = 0, year = 0;
};

struct sMaskedTime {
  int hours = 0, minutes = 0;
};

// The caret and selection of the edit, in places (characters) of the text.
struct sMaskedCaret {
  int caret = 0;
  int selStart = 0;  // selection [selStart, selEnd); empty when equal
  int selEnd = 0;
};

class CMaskedText {
 public:
  enum EKind {
    KindNone = 0,
    KindInt = 2,
    KindFloat = 3,
    KindDouble = 4,
    KindDms = 5,
    KindDms2 = 6,
    KindDegMin = 7,
    KindDegrees = 8,
    KindDate = 9,
    KindTime = 10,
  };

  CMaskedText() = default;
  explicit CMaskedText(int kind) : m_kind(kind) {}

  int GetKind() const { return m_kind; }
  void SetKind(int kind) { m_kind = kind; }
  bool IsLatitude() const { return m_latitude; }
  const std::string& GetText() const { return m_text; }
  const std::string& GetMask() const { return m_mask; }
  const std::string& GetFormat() const { return m_format; }

  // Sets the mask and format by the kind (see the header comment); kinds 5 to 8 then show 0
  // with the hemisphere letter N or E.
  void SetMask(const std::string& mask, bool highPrecision = false);
  // Parses the text by the kind and shows it again formatted. Kind 0 keeps the text as given.
  void SetText(const std::string& text);

  // Value setters: each formats into the shown text and sets the kind. A setter whose format is
  // empty (no mask set for the kind yet) leaves the text empty.
  void SetInt(int value);
  void SetFloat(float value);
  void SetDouble(double value);
  // Kinds 5 to 8; a hemisphere letter 0 or ' ' becomes N (latitude) or E (longitude).
  void SetAngle(int degrees, int minutes, float seconds, char hemisphere);
  void SetDate(int day, int month, int year);
  void SetTime(int hours, int minutes);

  // Value getters, read from the shown text; all zero for an empty text.
  sMaskedAngle GetAngle() const;
  sMaskedDate GetDate() const;
  sMaskedTime GetTime() const;
  // The leading number of the text (kinds 2 to 4); 0 when there is none.
  double GetNumber() const;

  // Typing. Each answers true when it handled the key (the text or caret may have changed),
  // false when the key is refused or not one of the mask's; the caret state comes back moved
  // and without a selection. Characters are single bytes: the masks hold ASCII only.
  bool TypeChar(char ch, sMaskedCaret& state);
  bool Backspace(sMaskedCaret& state);
  bool Delete(sMaskedCaret& state);
  bool Left(sMaskedCaret& state);
  bool Right(sMaskedCaret& state);

  // Whether the place is a separator that the caret skips (never for kinds 3 and 4), and whether
  // a character is accepted at a place.
  bool IsSeparator(int place) const;
  bool Accepts(int place, char ch) const;

  // The printf format of kinds 2 to 4 derived from a mask.
  static std::string DerivedFormat(const std::string& mask, int kind);

 private:
  bool IsAngleKind() const { return m_kind >= KindDms && m_kind <= KindDegrees; }
  int MaskLength() const { return static_cast<int>(m_mask.size()); }
  int SkipSeparators(int place) const;
  void Reformat() { SetText(std::string(m_text)); }
  void ClearSelection(sMaskedCaret& state);

  int m_kind = KindNone;
  bool m_latitude = true;
  std::string m_text;
  std::string m_mask;
  std::string m_format;
};

}  // namespace Vyk
