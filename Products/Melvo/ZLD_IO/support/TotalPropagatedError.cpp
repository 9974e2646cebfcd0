/*
 * Estimates the horizontal and vertical variance of a sounding by adding up separate error
 * contributions. Compute and ComputeFromRangeAngle first call StartComputation, which seeds H and
 * V with the ping's own squared uncertainties, then Prepare, which checks the input, and then
 * derive the geometry factors m_m, m_w, m_k and m_s. Formula adds each budget term to H and V,
 * weighted by those factors. Because it accumulates, StartComputation must run before every new
 * sounding. Results are variances, so a caller who wants a standard deviation takes the square
 * root.
 */
#include "TotalPropagatedError.h"

#include <algorithm>
#include <cmath>

namespace Vyk {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;
const char* const kTag = "CTotalPropagatedError";

// One wrap step into [-pi, pi]: a single add or subtract, as the formulas expect.
double WrapOnce(double a) {
  // For example, 200 degrees becomes -160. An angle more than 3 pi from zero is still outside the
  // range after the single step.
  if (a < -kPi) return a + 2 * kPi;
  if (a > kPi) return a - 2 * kPi;
  return a;
}

// The sine-squared series x + x^2 + x^3 + x^4 + x^5.
double Series(double x) {
  // These are the first five terms of x / (1 - x), which turns a squared sine into an approximate
  // squared tangent. For x = 0.25 the sum is 0.33301 against the exact 0.33333; at x = 1 it gives
  // 5 where the quotient would be infinite.
  const double x2 = x * x;
  return x + x2 + x2 * x + x2 * x2 + x2 * x2 * x;
}

double Square(double x) { return x * x; }

}  // namespace

CTotalPropagatedError::CTotalPropagatedError(const CTotalPropagatedError& other) : ISerializable() {
  *this = other;
}

CTotalPropagatedError& CTotalPropagatedError::operator=(const CTotalPropagatedError& other) {
  // Without this test Reset would wipe the very values about to be copied.
  if (this == &other) return *this;
  Reset();
  m_model = other.m_model;
  m_budget = other.m_budget;
  m_input = other.m_input;
  return *this;
}

void CTotalPropagatedError::Reset() {
  m_model = 0;
  m_state = kNotPrepared;
  m_budgetSize = kBudgetSize;
  m_inputSize = kInputSize;
  m_budget.fill(0.0);
  m_input.fill(0.0);
  // Runs after the input is cleared, because it seeds H and V from entries 2 and 3.
  StartComputation(0);
}

void CTotalPropagatedError::StartComputation(int32_t model) {
  m_model = model;
  // Formula adds to these two seeds. Uncertainties of 0.5 and 0.3 start H at 0.25 and V at 0.09.
  m_H = Square(m_input[2]);
  m_V = Square(m_input[3]);
  m_C = m_D = 0.0;
  m_range = m_squaredRange = 0.0;
  m_footprintAngle = m_beamAngle = 0.0;
  m_m = m_w = m_k = 1.0;
  m_s = 0.0;
}

bool CTotalPropagatedError::SetModel(unsigned model) {
  if (model < 1 || model > 3) return false;
  // The choice lasts until the next Compute or ComputeFromRangeAngle, which set model 2 or 1
  // themselves.
  m_model = static_cast<int32_t>(model);
  return true;
}

void CTotalPropagatedError::Save(IArchive& archive, int32_t) const {
  archive.WriteUInt8(1);
  archive.WriteInt32(m_model);
  archive.WriteInt32(kBudgetSize);
  archive.WriteInt32(kInputSize);
  for (double v : m_budget) archive.WriteDouble(v);
}

void CTotalPropagatedError::Load(IArchive& archive) {
  uint8_t version = 0;
  archive.ReadUInt8(version);
  if (version != 1) archive.Error(7, kTag);
  int32_t model = 0, budgetSize = 0, inputSize = 0;
  archive.ReadInt32(model).ReadInt32(budgetSize).ReadInt32(inputSize);
  // The budget block holds exactly as many doubles as the record says; any size but the one
  // the model has would either leave entries unread or run past the budget.
  if (budgetSize != kBudgetSize || inputSize != kInputSize) archive.Error(7, kTag);
  // Read into a local array first, so that a read failing halfway leaves the object as it was.
  std::array<double, kBudgetSize> budget{};
  for (double& v : budget) archive.ReadDouble(v);
  m_model = model;
  m_budget = budget;
  m_state = kNotPrepared;
}

void CTotalPropagatedError::SetBudgetEntry(int index, double value) {
  m_state = kNotPrepared;
  if (index < 0 || index >= kBudgetSize) return;
  // Entry 9 given as 0.05 degrees becomes 0.000872665 radians and is kept as about 7.6e-7. Formula
  // can then add entries as variances without converting them.
  if (index == 0) m_budget[0] = 0.0;
  else if (index <= 2) m_budget[index] = value * kDegToRad;
  else if (index <= 7 || index == 17) m_budget[index] = value * value;
  else m_budget[index] = Square(value * kDegToRad);
}

double CTotalPropagatedError::GetBudgetEntry(int index) const {
  // Undoes the conversion of SetBudgetEntry. Squaring drops the sign, so a negative value set in
  // entries 3 to 17 comes back positive.
  if (index <= 0 || index >= kBudgetSize) return 0.0;
  const double v = m_budget[index];
  if (index <= 2) return v * kRadToDeg;
  if (index <= 7 || index == 17) return std::sqrt(v);
  return std::sqrt(v) * kRadToDeg;
}

void CTotalPropagatedError::SetErrorBudget(const double* entries17) {
  m_state = kNotPrepared;
  // The caller's array has no slot for entry 0: its element 0 lands in entry 1, and it must hold
  // 17 doubles already in internal form.
  std::copy(entries17, entries17 + kBudgetSize - 1, m_budget.begin() + 1);
}

void CTotalPropagatedError::GetErrorBudget(double* entries17) const {
  std::copy(m_budget.begin() + 1, m_budget.end(), entries17);
}

double CTotalPropagatedError::GetInternalBudgetEntry(int index) const {
  return index >= 0 && index < kBudgetSize ? m_budget[index] : 0.0;
}

void CTotalPropagatedError::SetTpuInputEntry(int index, double value) {
  m_state = kNotPrepared;
  if (index == 0) m_input[0] = 0.0;
  else if (index >= 1 && index <= 3) m_input[index] = value;
  else if (index >= 4 && index <= 6) m_input[index] = value * kDegToRad;
}

double CTotalPropagatedError::GetTpuInputEntry(int index) const {
  if (index >= 1 && index <= 3) return m_input[index];
  if (index >= 4 && index <= 6) return m_input[index] * kRadToDeg;
  return 0.0;
}

void CTotalPropagatedError::SetTpuInputInternal(int index, double value) {
  // Leaves m_state alone, so a result cached by Prepare stays in force until Invalidate is called.
  if (index >= 1 && index <= 6) m_input[index] = value;
}

void CTotalPropagatedError::SetMountAngles(double roll, double pitch, double heading) {
  m_state = kNotPrepared;
  m_input[4] = roll * kDegToRad;
  m_input[5] = pitch * kDegToRad;
  m_input[6] = heading * kDegToRad;
}

bool CTotalPropagatedError::Prepare() {
  // The check runs once and its outcome is kept in m_state until a setter or Invalidate clears it.
  // A value of 15 becomes 1500 here.
  if (m_state == kNotPrepared) {
    // Sound velocity given in hundreds of metres per second (or less) is scaled up; the
    // scaling repeats at every preparation while the value stays below 100.
    if (m_input[1] < 100.0) m_input[1] *= 100.0;
    // A pitch of a quarter turn or more is refused; a negative sound velocity passes this test but
    // makes Formula return early.
    const bool valid = m_input[1] != 0.0 && std::fabs(m_input[5]) < kHalfPi;
    m_state = valid ? kValid : kInvalid;
  }
  return m_state == kValid;
}

double CTotalPropagatedError::Compute(double dx, double dy, double dz) {
  StartComputation(2);
  if (!Prepare()) return 0.0;
  const double R = dx * dx + dy * dy + dz * dz;
  const double rho = std::sqrt(R);
  // For a shorter distance m_range stays 0, and Formula then returns the seeded V. This also keeps
  // the division by R away from zero.
  if (rho >= 0.1) {
    const double roll = m_input[4], pitch = m_input[5], heading = m_input[6];
    m_range = rho;
    m_squaredRange = R;
    // The share of the squared distance that is vertical. Offsets (3, 0, 4) give R = 25 and m_m =
    // 16 / 25 = 0.64.
    m_m = dz * dz / R;
    m_w = Square(std::cos(pitch));
    double theta;
    // With the pitch within about 0.8 degrees of vertical, dividing by m_w would magnify tiny
    // errors, so the angle is taken from the horizontal direction relative to the heading instead.
    if (m_w < 0.0002) {
      theta = WrapOnce(std::atan2(dx, dy) - heading);
      if (pitch < 0) theta = WrapOnce(theta - kPi);
      m_k = Square(std::cos(theta));
      m_s = Series(1.0 - m_k);
    } else {
      // Removes the pitch from the vertical share. With zero pitch, (3, 0, 4) gives m_k = 0.64,
      // m_s = Series(0.36) = 0.559 and theta = acos(0.8), about 36.9 degrees.
      m_k = m_m / m_w;
      m_s = Series(1.0 - m_m / m_w);
      theta = std::acos(std::sqrt(m_m / m_w));
      // Squaring lost the signs, so they are restored here: a negative dz mirrors the angle to
      // 143.1 degrees in that example, and a direction to the negative side of the heading makes
      // it negative.
      if (dz < 0) theta = kPi - theta;
      if (WrapOnce(std::atan2(dx, dy) - heading) < 0) theta = -theta;
      theta = WrapOnce(theta);
    }
    m_footprintAngle = theta;
    m_beamAngle = WrapOnce(roll + theta);
  }
  return ComputeForModel();
}

double CTotalPropagatedError::ComputeFromRangeAngle(double range, double angleDegrees, bool relativeToVessel) {
  StartComputation(1);
  if (!Prepare()) return 0.0;
  if (range >= 0.1) {
    const double roll = m_input[4], pitch = m_input[5];
    m_range = range;
    m_squaredRange = range * range;
    const double a = angleDegrees * kDegToRad;
    double theta, beta;
    // The two angles differ by the roll. With roll 5, an input of 60 degrees gives theta 60 and
    // beta 65 when relative to the vessel, otherwise beta 60 and theta 55.
    if (relativeToVessel) {
      theta = a;
      beta = a + roll;
    } else {
      beta = a;
      theta = a - roll;
    }
    m_footprintAngle = WrapOnce(theta);
    m_beamAngle = WrapOnce(beta);
    m_w = Square(std::cos(pitch));
    m_k = Square(std::cos(m_footprintAngle));
    m_s = Series(1.0 - m_k);
    // The same relation as in Compute, where m_k is m_m / m_w, but worked from the angle towards
    // the vertical share.
    m_m = m_k * m_w;
  }
  return ComputeForModel();
}

double CTotalPropagatedError::ComputeForModel() {
  if (m_model == 1) return Formula(true);
  if (m_model == 2) return Formula(false);
  return 0.0;
}

double CTotalPropagatedError::Formula(bool model1) {
  const double SV = m_input[1], sigmaH = m_input[2], sigmaV = m_input[3], pitch = m_input[5];
  const double R = m_squaredRange;
  const auto& E = m_budget;
  // Unusable input yields V as it stands; after StartComputation that is the ping's own vertical
  // variance.
  if (SV <= 0 || sigmaH <= 0 || sigmaV <= 0 || m_range < 0.1 || std::fabs(pitch) >= kHalfPi) return m_V;

  const double g = 1.0 / (SV * SV);
  double delta = 0.0, b = 0.0, c = 0.0;
  // Entry 2 is a limit on the beam angle, and delta is the excess over it. A limit of pi or more
  // switches this part off, leaving delta at 0.
  if (E[2] < kPi) {
    delta = std::fabs(m_beamAngle) - E[2];
    if (delta > 0) {
      const double t = std::tan(delta);
      c = t * t;
      // Both forms equal (sqrt(m_s) - t) squared while t is not negative: m_s = 0.25 and t = 0.1
      // give 0.16 either way. They part only when the tangent is negative, where model 1 in effect
      // uses its absolute value.
      b = model1 ? (t * t + m_s) - 2.0 * std::sqrt(t * t * m_s) : Square(std::sqrt(m_s) - t);
    }
  }
  if (E[7] > 0) {
    m_C = E[7];
  } else {
    m_C = SV * SV * E[3] * 3.125e-8 + 0.125 * E[4];
    // Stored before the range-dependent part below is added, so only the common base is reused. It
    // keeps the sound velocity of the sounding that produced it, and Save writes it out too.
    m_budget[7] = m_C;  // kept for the later soundings of the system
  }
  if (E[8] > 0) {
    m_D = E[8];
  } else {
    m_D = 0.00694444 * E[1] * E[1];
    // Unlike C, this default is not kept, because the cap depends on the range and angle of the
    // sounding. When entry 4 is 0 the cap, and with it the default, is 0.
    if (R > 0 && m_s > 0) m_D = std::min(m_D, std::sqrt(E[1] * E[1] * 0.0016 * E[4] / (R * m_s)));
  }
  if (E[5] > 0) {
    const double f = E[5] * g;
    m_C += f * R;
    m_D += 0.25 * f * m_s;
    if (delta > 0) m_D += f * c;
  }
  if (E[6] > 0) m_D += g * E[6] * (delta > 0 ? b : m_s);

  // C is split without loss: with m_m = 0.64, V receives 64 percent and H the remaining 36.
  m_H += (1.0 - m_m) * m_C;
  m_V += m_m * m_C;
  if (R == 0) return m_V;

  const double T = E[12] + E[13] + E[14];
  const double U = E[15] + E[16];
  // For (3, 0, 4) the U weight is 9, the squared horizontal distance, and the T weight is 16, the
  // squared depth. T reaches V only through m_k - m_m, which is 0 when the pitch is 0.
  m_H += U * (1.0 - m_m) * R + T * m_m * R;
  m_V += T * (m_k - m_m) * R;

  const double A = E[9] + m_D + E[10] + E[11];
  // The weights are the reverse of those for T and U: with zero pitch the same sounding puts 16 A
  // into H and 9 A into V.
  m_H += A * (1.0 - (m_w - m_m)) * R;
  m_V += A * (m_w - m_m) * R;

  if (E[1] > 0) {
    const double h = E[1] * 0.5;
    m_H += 0.33333333 * h * h * R;
    m_V += Square(1.0 - std::cos(h)) * m_m * R;
  }
  if (E[17] > 0) m_V += E[17];
  return m_V;
}

// Turns by roll first, then pitch, then heading. With all three at 0 it is the identity; a heading
// of 90 degrees takes (0, 1, 0) to (1, 0, 0).
void CTotalPropagatedError::Matrix(double M[3][3]) const {
  const double sr = std::sin(m_input[4]), cr = std::cos(m_input[4]);
  const double sp = std::sin(m_input[5]), cp = std::cos(m_input[5]);
  const double sh = std::sin(m_input[6]), ch = std::cos(m_input[6]);
  M[0][0] = sh * sp * sr + ch * cr;
  M[0][1] = sh * cp;
  M[0][2] = ch * sr - sh * sp * cr;
  M[1][0] = sr * ch * sp - sh * cr;
  M[1][1] = ch * cp;
  M[1][2] = -sh * sr - cr * ch * sp;
  M[2][0] = -cp * sr;
  M[2][1] = sp;
  M[2][2] = cr * cp;
}

void CTotalPropagatedError::Rotate(double x, double y, double z, double& ox, double& oy, double& oz) const {
  double M[3][3];
  Matrix(M);
  // The matrix expects z with the opposite sign, so z is negated on the way in and again on the
  // way out.
  const double v[3] = {x, y, -z};
  ox = M[0][0] * v[0] + M[0][1] * v[1] + M[0][2] * v[2];
  oy = M[1][0] * v[0] + M[1][1] * v[1] + M[1][2] * v[2];
  oz = -(M[2][0] * v[0] + M[2][1] * v[1] + M[2][2] * v[2]);
}

void CTotalPropagatedError::RotateBack(double x, double y, double z, double& ox, double& oy, double& oz) const {
  double M[3][3];
  Matrix(M);
  const double v[3] = {x, y, -z};
  // Uses the matrix with rows and columns swapped, which for a rotation is its inverse, so this
  // undoes Rotate while the angles stay the same.
  ox = M[0][0] * v[0] + M[1][0] * v[1] + M[2][0] * v[2];
  oy = M[0][1] * v[0] + M[1][1] * v[1] + M[2][1] * v[2];
  oz = -(M[0][2] * v[0] + M[1][2] * v[1] + M[2][2] * v[2]);
}

std::string CTotalPropagatedError::GetModelName(int model) const {
  if (model < 0) model = m_model;
  switch (model) {
    case 1: return "VYK DTM Error Analysis";
    case 2: return "VYK KVD Error Analysis";
    case 3: return "CHS Error Budget Analysis";
    default: return "Undefined";
  }
}

std::string CTotalPropagatedError::GetDescription(int model) const {
  if (model < 0) model = m_model;
  switch (model) {
    case 1:
    case 2:
      return "Propagation of echo-sounder, attitude, sound-velocity and positioning uncertainties to the "
             "horizontal and vertical uncertainty of each sounding";
    case 3:
      return "Error Budget Analysis for US Naval Oceanographic Office (NAVOCEANO) Hydrographic Survey Systems, "
             "HSRC, University of Southern Mississippi, Hattiesburg, USA, September 2001";
    default: return "Undefined";
  }
}

std::string GetTpeLimitKindName(int kind) {
  switch (kind) {
    case 1: return "Vertical depth limit";
    case 2: return "Horizontal position limit";
    case 3: return "Depth and position limit";
    default: return "Undefined";
  }
}

}  // namespace Vyk

namespace Vyk::KVD2 {

// Takes a standard deviation, not a variance: 0.5 in two dimensions becomes about 1.224.
double ScaleToConfidence95(double value, unsigned dimensions) {
  switch (dimensions) {
    case 1: return value * 1.95996428539;
    case 2: return value * 2.44774794454;
    case 3: return value * 2.79548385794;
    case 4: return value * 3.08021590152;
    default: return value;
  }
}

}  // namespace Vyk::KVD2
