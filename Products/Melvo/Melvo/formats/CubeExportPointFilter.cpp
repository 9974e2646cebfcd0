/*
 * Passes soundings on with 0 unless both uncertainties lie within 1e-06 of zero; the first such
 * sounding asks the user, and the answer is kept in two flags for the later ones.
 */
#include "CubeExportPointFilter.h"

#include "MelvoStrings.h"
#include "UserInterface.h"

namespace Vyk::Melvo::Imports {

int CCubeExportPointFilter::Accept(double*, double*, double*, double*, double* tpeH, double* tpeV, int32_t*, int32_t*,
                                   int32_t*, uint16_t*, int32_t, int) {
  constexpr double kZero = 1e-06;
  // One non-zero value is enough to pass: tpeH 0 with tpeV 0.2 returns 0.
  if (!(*tpeH > -kZero && *tpeH < kZero && *tpeV > -kZero && *tpeV < kZero)) return 0;
  if (m_continue) return 1;
  if (m_stopped) return 2;
  if (Vyk::Ui::Message(Vyk::GetMelvoString(Vyk::kStringInvalidTpu), "Melvo", Vyk::Ui::MessageKind::Question,
                       Vyk::Ui::Buttons::YesNo) == Vyk::Ui::Answer::Yes) {
    m_stopped = true;
    return 2;
  }
  m_continue = true;
  return 1;
}

}  // namespace Vyk::Melvo::Imports
