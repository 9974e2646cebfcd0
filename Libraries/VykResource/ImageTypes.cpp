#include "ImageTypes.h"

namespace Vyk::ImageProcessing {
CBitmap32::CBitmap32(int width, int height) {}
Canvas::COLORREF CBitmap32::ColorAt(int, int) const { return 0; }
void CBitmap32::Assign(int width, int height, std::vector<RGBA> pixels) {}
Canvas::CImage CBitmap32::ToImage() const { return {}; }
Canvas::CImage CBitmap32::ToMaskedImage(Canvas::COLORREF) const { return {}; }
}  // namespace Vyk::ImageProcessing

namespace Vyk::Resource {
CImageList::CImageList(int width, int height, int, int) : m_width(width), m_height(height) {}
CImageList::~CImageList() = default;
int CImageList::Add(const ImageProcessing::CBitmap32&, Canvas::COLORREF) { return -1; }
Canvas::CImage CImageList::GetImage(int) const { return {}; }
}  // namespace Vyk::Resource
