#include "ImageProcessors.h"
namespace Vyk::ImageProcessing {
C32BitImageProcessor::~C32BitImageProcessor() = default;
bool C32BitImageProcessor::Process(const RGBA*, int, int, RGBA*, int, int) const { return false; }
void C32BitImageProcessor::SetTransparentColor(Canvas::COLORREF) {}
bool CImageGrayer::Process(const RGBA*, int, int, RGBA*, int, int) const { return false; }
uint8_t CImageGrayer::Grey(const RGBA&) const { return 0; }
bool CImageHigh::Process(const RGBA*, int, int, RGBA*, int, int) const { return false; }
RGBA CImageHigh::Shift(const RGBA& p) const { return p; }
bool CImageNight::Process(const RGBA*, int, int, RGBA*, int, int) const { return false; }
bool CImageDarker::Process(const RGBA*, int, int, RGBA*, int, int) const { return false; }
HSL ToHSL(uint8_t, uint8_t, uint8_t) { return {}; }
void ToRGB(const HSL&, uint8_t&, uint8_t&, uint8_t&) {}
bool ProcessImage(CBitmap32&, const C32BitImageProcessor&) { return false; }
bool ProcessImage(CBitmap32&, const std::vector<const C32BitImageProcessor*>&) { return false; }
bool CVykImageUtils::MakeHot(CBitmap32&, Canvas::COLORREF) { return false; }
bool CVykImageUtils::MakeNotActive(CBitmap32&, Canvas::COLORREF) { return false; }
bool CVykImageUtils::MakeDisabled(CBitmap32&, Canvas::COLORREF) { return false; }
bool CVykImageUtils::MakeDuskDawn(CBitmap32&, Canvas::COLORREF) { return false; }
bool CVykImageUtils::MakeNight(CBitmap32&, Canvas::COLORREF) { return false; }
bool CVykImageUtils::GrayImage(CBitmap32&) { return false; }
bool CVykImageUtils::DimImage(CBitmap32&, int, Canvas::COLORREF) { return false; }
bool CVykImageUtils::Fill(RGBA*, int, int, Canvas::COLORREF) { return false; }
}  // namespace Vyk::ImageProcessing
