#pragma once
// A table of user-interface texts in the current language. Each entry has a key (the text as
// the program knows it, usually English) and its translation, at most 200 bytes. Translations
// come from language files (".lng"):
//
// - 8-bit text, lines ending in CR LF (a lone CR also ends a line; a file without any CR is
//   split at LF); text after the last line end is ignored.
// - A section starts at the first line that is exactly "[" + language + ".lng]" (any letter
//   case) and ends at the next line holding both "[" and ".lng]".
// - In a section, a line holding "=" or "," is an entry: the key runs from the line's start to
//   the first blank, tab, "=" or ","; the value is everything after the first "=" or ",". The
//   translation is the part of the value between its first and its last double quote, with the
//   escapes \a \b \f \n \r \t \v \' \" \\ decoded in one pass from left to right (decoding
//   stops at a backslash followed by anything else). A value without a quote changes nothing.
//
// Saved entries are written in the same form, key = "text", with quotes, backslashes and line
// breaks escaped, so that what is saved reads back as it was.

#include <string>
#include <vector>

#include "TranslateApi.h"

class TRANSLATE_API CStrLib {
 public:
  static constexpr int kTextSize = 200;

  // Keeps userFile as given (not copied) and a copy of mainFile. Builds the table from strings
  // (null-terminated) or else from the "English" section of the main file, then reads the
  // languages and sets `language` (English when null).
  CStrLib(const char** strings, const char* mainFile, const char* language, int base, const char* userFile);
  ~CStrLib();
  CStrLib(const CStrLib&) = delete;
  CStrLib& operator=(const CStrLib&) = delete;

  void FillEntries(int unused, const char** strings);
  // -1 for null; the id of an existing equal key; else the id of the new entry.
  int AddEntry(const char* key);
  int FindEntryID(const std::string& key) const;
  // The translation, or the argument itself when there is no such key or no table.
  const char* FindEntry(const char* key) const;
  // Ids are clamped to the table.
  const char* GetEntry(int id) const;
  const char* operator[](int id) const;
  char** GetStringList(int id);
  void SetTranslationByID(const char* text, int id);
  void FindAndSetEntry(const std::string& value, const std::string& key);
  void ReadSection(const char* file, const char* language, int addEntries);
  void ReadLanguages();
  void ReadLanguages(const char* file);
  void AddLanguage(const std::string& language);
  void DelLanguages();
  const char** GetLanguages() { return m_languages.empty() ? nullptr : const_cast<const char**>(m_languages.data()); }
  int GetnLanguages() const { return static_cast<int>(m_languages.size()); }
  void SetLanguageByID(int index);
  void SetLanguageByText(const char* language);
  // Writes the entry at table position `position` with text into the user file's section of
  // the language at languageIndex. Nothing without a user file or table, or for an index or a
  // position outside the lists. False when the file cannot be written (after a message).
  bool SaveBbuString(int languageIndex, const char* text, int position);
  static void DeleteBackSlash(std::string& text);
  // The escapes that DeleteBackSlash decodes, for quotes, backslashes and control characters.
  static std::string AddBackSlash(const std::string& text);
  // "<folder>/<name>_ids.h" and "<folder>/<name>_ids_c.h". False (after "Problem creating : "
  // and the path) when the file cannot be written; an old file then stays as it was.
  bool MakeHeader(const char* folder, const char* name);
  bool MakeArray(const char* folder, const char* name);

  int GetCount() const { return static_cast<int>(m_keys.size()); }
  int GetBase() const { return m_base; }

 private:
  int Clamp(int id) const;
  static void CopyText(char* to, const std::string& text);

  const char* m_userFile;
  char* m_mainFile = nullptr;
  std::vector<char*> m_languages;
  int m_base;
  std::vector<char*> m_keys;
  std::vector<char*> m_translations;  // each kTextSize + 1 bytes
};
