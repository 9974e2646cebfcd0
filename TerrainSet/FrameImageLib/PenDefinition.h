#pragma once
// The pens a drawing routine of the terrain set may use: colour, GDI pen style and width.

#include "FrameImageApi.h"
#include "GdiTypes.h"

class FRAMEIMAGE_API CPenDefinition {
 public:
  CPenDefinition() = default;
  virtual ~CPenDefinition();

  void Set(Vyk::Canvas::COLORREF colour, int style, float width) {
    m_colour = colour;
    m_style = style;
    m_width = width;
  }
  Vyk::Canvas::COLORREF GetColor() const { return m_colour; }
  int GetStyle() const { return m_style; }
  float GetWidth() const { return m_width; }

 private:
  Vyk::Canvas::COLORREF m_colour = 0;
  int m_style = 0;
  float m_width = 1.0f;
};

// A fixed number of pens, owned; not copied.
class FRAMEIMAGE_API CPenDefinitionList {
 public:
  // `count` default pens; 0 (or less) gives an empty list.
  explicit CPenDefinitionList(int count = 0);
  virtual ~CPenDefinitionList();
  CPenDefinitionList(const CPenDefinitionList&) = delete;
  CPenDefinitionList& operator=(const CPenDefinitionList&) = delete;

  void Clean();
  int GetSize() const { return m_size; }
  // False for an index outside 0 ... size - 1.
  bool Set(int index, Vyk::Canvas::COLORREF colour, int style, float width);
  // 0 (0.0 for the width) outside the list.
  Vyk::Canvas::COLORREF GetColor(int index) const;
  int GetStyle(int index) const;
  float GetWidth(int index) const;
  // Null outside the list.
  CPenDefinition* GetPenDefinition(int index) const;

 private:
  CPenDefinition* m_pens = nullptr;
  int m_size = 0;
};
