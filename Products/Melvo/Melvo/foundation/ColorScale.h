#pragma once
// The older gradient colour scale: a value range, a list of gradients, and the colours for
// values below and above the range. The grid colouring draws band colours from it.

#include <cstdint>
#include <vector>

// One interval of the scale: values start <= v < end run from the start colour by the change.
struct GRADIENT {
  double start = 0;
  double end = 0;
  double factor = 0;  // 1 / (end - start)
  int startRed = 0;
  int startGreen = 0;
  int startBlue = 0;
  int deltaRed = 0;
  int deltaGreen = 0;
  int deltaBlue = 0;
};

class CColorScale {
 public:
  // The 0x00BBGGRR colour of a value: below the minimum the below colour, at or above the
  // maximum the above colour; else the first gradient with start <= value < end, each channel
  // start + (int)(delta * t) with t = (value - start) * factor, keeping the low byte; black when
  // no gradient covers the value.
  uint32_t ColorOf(double value) const;

  void SetRange(double minimum, double maximum) {
    m_minimum = minimum;
    m_maximum = maximum;
  }
  double Minimum() const { return m_minimum; }
  double Maximum() const { return m_maximum; }

  void SetColorBelow(uint32_t colour) { m_colorBelow = colour; }
  void SetColorAbove(uint32_t colour) { m_colorAbove = colour; }
  uint32_t ColorBelow() const { return m_colorBelow; }
  uint32_t ColorAbove() const { return m_colorAbove; }

  std::vector<GRADIENT>& Gradients() { return m_gradients; }
  const std::vector<GRADIENT>& Gradients() const { return m_gradients; }

 private:
  double m_minimum = 0;
  double m_maximum = 0;
  std::vector<GRADIENT> m_gradients;
  uint32_t m_colorBelow = 0x808080;
  uint32_t m_colorAbove = 0x808080;
};
