// Key paths, name comparison and status texts.

#include "Registry.h"

#include <clocale>
#include <cwctype>
#include <locale.h>

namespace Vyk::Registry {

const char* StatusText(Status status) {
  switch (status) {
    case Status::Success: return "success";
    case Status::NotFound: return "not found";
    case Status::KeyDeleted: return "the key has been deleted";
    case Status::AccessDenied: return "access denied";
    case Status::MoreData: return "more data is available";
    case Status::NoMoreItems: return "no more items";
    case Status::InvalidName: return "invalid key or value name";
    case Status::InvalidHandle: return "the key is not open";
    case Status::Failure: return "registry database error";
  }
  return "unknown status";
}

Status SplitKeyPath(std::string_view path, std::vector<std::string_view>& names) {
  names.clear();
  if (path.empty()) return Status::Success;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = path.find('\\', start);
    std::string_view name = path.substr(start, end == std::string_view::npos ? path.npos : end - start);
    if (name.empty() || name.size() > kMaxKeyNameLength || name.find('\0') != name.npos)
      return Status::InvalidName;
    names.push_back(name);
    if (end == std::string_view::npos) return Status::Success;
    start = end + 1;
  }
}

namespace {

// Case mapping of the C.UTF-8 locale, independent of the process's own locale.
locale_t CaseLocale() {
  static locale_t locale = [] {
    locale_t l = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (!l) l = ::newlocale(LC_CTYPE_MASK, "C.utf8", static_cast<locale_t>(0));
    return l;
  }();
  return locale;
}

// Decodes one UTF-8 sequence at `s[i]`; returns its length, 0 when it is not valid UTF-8.
std::size_t DecodeUtf8(std::string_view s, std::size_t i, char32_t& cp) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  std::size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
  for (std::size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::string FoldName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  const locale_t locale = CaseLocale();
  for (std::size_t i = 0; i < name.size();) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 0x80) {
      out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : static_cast<char>(c);
      ++i;
      continue;
    }
    char32_t cp = 0;
    const std::size_t n = DecodeUtf8(name, i, cp);
    if (n == 0) {  // not UTF-8: the byte stands for itself
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    if (locale) {
      const wint_t lower = ::towlower_l(static_cast<wint_t>(cp), locale);
      // Keep a mapping only when it stays outside ASCII, so "K" (Kelvin sign) and the
      // like never fold onto a plain letter that another name spells.
      if (lower >= 0x80) cp = static_cast<char32_t>(lower);
    }
    AppendUtf8(out, cp);
    i += n;
  }
  return out;
}

}  // namespace Vyk::Registry
