#pragma once
// CQMarkup: the program's XML document class. Adds to CMarkup whole-file loading (a UTF-16
// file with its FF FE mark, or 8-bit text: UTF-8, or Windows-1252 when not valid UTF-8),
// saving (UTF-8 without a mark, through a temporary file renamed over the target), a
// remembered file path and a number format. It carries the companion settings file of a
// survey and the colour-legend files of the colour scales.

#include <optional>
#include <string>

#include "Markup.h"

class CQMarkup : public CMarkup {
 public:
  // Loads the file when a path is given; without one the document stays empty, ready to be
  // built with AddElem.
  explicit CQMarkup(const std::optional<std::string>& path = std::nullopt);
  ~CQMarkup() override;

  // A given path replaces the remembered one. False, with no message, when the file cannot be
  // opened, its text stops early at a zero character (UTF-16 without its mark) or it is not
  // well formed; a read error is shown through the user-interface callback and gives false.
  // On success the position is inside the root element, so searches look at its children.
  virtual bool Load(const std::optional<std::string>& path = std::nullopt);
  // A given path replaces the remembered one. False, with no message, when the file cannot be
  // created; a write error is shown through the user-interface callback and gives false.
  virtual bool Save(const std::optional<std::string>& path = std::nullopt);

  const std::string& FilePath() const { return m_path; }
  const std::string& NumberFormat() const { return m_numberFormat; }

 private:
  std::string m_path;
  std::string m_numberFormat;
};
