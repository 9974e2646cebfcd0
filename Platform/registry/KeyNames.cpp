// Key paths, name comparison and status texts.

#include "Registry.h"

#include <clocale>
#include <cwctype>
#include <locale.h>

#include "TextConversion.h"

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
    const Text::sUtf8Sequence s = Text::DecodeUtf8(name, i);
    if (s.status != Text::Utf8Status::Valid) {  // not UTF-8: the byte stands for itself
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    char32_t cp = s.value;
    if (locale) {
      const wint_t lower = ::towlower_l(static_cast<wint_t>(cp), locale);
      // Keep a mapping only when it stays outside ASCII, so "K" (Kelvin sign) and the
      // like never fold onto a plain letter that another name spells.
      if (lower >= 0x80) cp = static_cast<char32_t>(lower);
    }
    Text::AppendUtf8(out, cp);
    i += s.length;
  }
  return out;
}

}  // namespace Vyk::Registry
