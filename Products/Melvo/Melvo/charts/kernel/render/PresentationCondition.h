#pragma once
// Presentation conditions: whether one presentation is drawn in one view. They apply the
// mariner's display choices of S-52: the display category limit, the viewing groups switched
// off, the scale minimum (SCAMIN) against the view's scale and, in the dated form, the
// feature's dates and period of validity against the current date. The view builds them from its
// settings record and scale for one draw and discards them afterwards; they keep a pointer to
// the settings, which outlive them.

#include <cstdint>
#include <string>

#include "Presentation.h"
#include "PresentationSettings.h"

namespace Vyk {

class PresentationCondition {
 public:
  virtual ~PresentationCondition() = default;
  // True when the presentation is to be drawn.
  virtual bool Evaluate(const CPresentation& presentation) = 0;
};

class StandardPresentationCondition : public PresentationCondition {
 public:
  StandardPresentationCondition(const CKernelSettings* settings, uint32_t scale) : m_settings(settings), m_scale(scale) {}
  // Category not above the view class, viewing group not hidden, and the SCAMIN test.
  bool Evaluate(const CPresentation& presentation) override;

 protected:
  bool PassesCategoryAndGroup(const CPresentation& presentation) const;
  bool PassesScaleMinimum(const CPresentation& presentation) const;

  const CKernelSettings* m_settings;  // not owned
  uint32_t m_scale;                   // scale denominator of the view
};

// A calendar date as a day number: the Julian day number (1 January 2000 is 2451545).
uint32_t DayNumber(int year, unsigned month, unsigned day);

// Where the dated condition takes today's date from; tests give a fixed one.
class IDateClock {
 public:
  virtual ~IDateClock() = default;
  virtual uint32_t Today() const = 0;
};

// The process's local calendar date.
class LocalDateClock : public IDateClock {
 public:
  uint32_t Today() const override;
};

class DatePresentationCondition : public StandardPresentationCondition {
 public:
  DatePresentationCondition(const CKernelSettings* settings, uint32_t scale, uint32_t date)
      : StandardPresentationCondition(settings, scale), m_date(date) {}
  DatePresentationCondition(const CKernelSettings* settings, uint32_t scale, const IDateClock& clock)
      : StandardPresentationCondition(settings, scale), m_date(clock.Today()) {}

  // As the standard condition, and a feature must be valid on the condition's date: not before
  // DATSTA, not after DATEND, and within the period PERSTA to PEREND. A date attribute that
  // cannot be read counts as absent, so one faulty feature never stops a draw.
  bool Evaluate(const CPresentation& presentation) override;

  // The date test alone (exposed for the view's other uses and for tests).
  static bool FeatureValidOn(const S57::CFeature& feature, uint32_t date);

 private:
  uint32_t m_date;
};

// The diagnostic text of a presentation: a header line with its display values, then one line
// per instruction, indented by four blanks. Every line ends in a line feed.
std::string PresentationText(const CPresentation& presentation);

}  // namespace Vyk
