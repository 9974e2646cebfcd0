#pragma once
// The look of a colour bar: how its segments share its length, its size and margins, its
// background, and the text, font and colour of its labels. Read from and written to legend
// files by CColorLegendFile.

#include <array>
#include <cstdint>
#include <string>

namespace Vyk::Color {

// The logical font record of the drawing layer: height in pixels, weight 400 normal / 700 bold,
// the face name in at most 31 bytes of UTF-8 (zero-terminated).
struct sLogFont {
  int32_t height = 0;
  int32_t width = 0;
  int32_t escapement = 0;
  int32_t orientation = 0;
  int32_t weight = 0;
  uint8_t italic = 0;
  uint8_t underline = 0;
  uint8_t strikeOut = 0;
  uint8_t charSet = 0;
  uint8_t outPrecision = 0;
  uint8_t clipPrecision = 0;
  uint8_t quality = 0;
  uint8_t pitchAndFamily = 0;
  std::array<char, 32> faceName{};

  static constexpr std::size_t kMaxFaceBytes = 31;
  std::string Face() const;
  // Copies the face, cut to 31 bytes at a character boundary so that no UTF-8 sequence is split.
  void SetFace(const std::string& face);
  bool operator==(const sLogFont&) const = default;
};

class CColorLegend {
 public:
  static constexpr int32_t kVersion = 20060531;
  // Segment size modes: lengths follow the value spans, or all segments equally long.
  enum : int32_t { kSizeAuto = 0, kSizeSpread = 1 };
  enum : int32_t { kAlignLeft = 0, kAlignCenter = 1, kAlignRight = 2 };
  // Label colours: the text colour, the colour of the labelled value, or its inverse.
  enum : int32_t { kTextSingle = 0, kTextSegment = 1, kTextInverseSegment = 2 };

  CColorLegend();
  CColorLegend(const CColorLegend&) = default;
  CColorLegend& operator=(const CColorLegend&) = default;
  virtual ~CColorLegend() = default;

  void Assign(const CColorLegend& other) { *this = other; }
  // Clears the font record, then sets face, height and weight (700 bold, 400 otherwise).
  void SetFont(const std::string& face, int32_t height, bool bold);
  bool operator==(const CColorLegend&) const = default;

  int32_t version = kVersion;
  int32_t segmentSizeMode = kSizeAuto;
  int32_t width = 40;    // pixels across the bar
  int32_t height = 300;  // pixels along the bar
  int32_t marginLeft = 0;
  int32_t marginRight = 0;
  int32_t marginTop = 0;
  int32_t marginBottom = 0;
  int32_t space = 0;  // pixels between segments
  bool backgroundShown = false;
  uint32_t backgroundColor = 0;  // 0x00BBGGRR
  bool textShown = true;
  uint32_t textColor = 0xFFFFFF;
  sLogFont font;
  int32_t textOffset = 20;
  int32_t textAlign = kAlignCenter;
  int32_t textColorMode = kTextInverseSegment;
};

}  // namespace Vyk::Color
