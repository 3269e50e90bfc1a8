/*
 * Each function here returns a new string and keeps no state; the constant table is all they could
 * share. InitSetup shows the usual path: it loads kConfirmInstall by id, then FormatText puts the
 * product title into it.
 */
#include "setup/strings.h"

namespace setup {

namespace {

// Indexed by TextId. "\r" is one carriage return: the message boxes break
// lines at it.
const char* const kTexts[] = {
    "General",
    "Title",
    "Setup",
    "This will install %s\r\rDo you wish to continue",
    "An Error occured installing the module \"%s\"\r\rDo you wish to continue with the "
    "installation?",
    "Are you sure you want to cancel the installation?",
    "Another Setup is running already. Wait until it has finished, then start Setup again.",
};

}  // namespace

// The id is the index, with no range check, so TextId and kTexts must keep the same order and
// length.
std::string LoadText(TextId id) { return kTexts[static_cast<int>(id)]; }

std::string FormatText(const std::string& format, std::initializer_list<std::string> args) {
  std::string out;
  auto next = args.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    // A "%" that ends the text or starts no known pair is copied as it stands, and so is "%s" once
    // the arguments have run out.
    if (format[i] == '%' && i + 1 < format.size()) {
      if (format[i + 1] == 's' && next != args.end()) {
        out += *next++;
        ++i;
        continue;
      }
      if (format[i + 1] == '%') {
        out += '%';
        ++i;
        continue;
      }
    }
    out += format[i];
  }
  return out;
}

std::string ReplaceAll(const std::string& text, const std::string& token,
                       const std::string& replacement) {
  // An empty token would match at `from` without moving it, and the loop would never end.
  if (token.empty()) return text;
  std::string out;
  size_t from = 0;
  for (;;) {
    const size_t at = text.find(token, from);
    if (at == std::string::npos) break;
    out.append(text, from, at - from);
    out += replacement;
    // For "[[A]]", token "[A]" and replacement "A", the match at 1 moves `from` to 4; the tail "]"
    // then completes "[A]".
    from = at + token.size();
  }
  out.append(text, from, std::string::npos);
  return out;
}

std::string CountOf(long long count, const std::string& one, const std::string& many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string Trimmed(const std::string& text, const char* blanks) {
  const size_t first = text.find_first_not_of(blanks);
  // Past this line a non-blank character exists, so the length is at least 1: "  a b\t" gives 4 -
  // 2 + 1 = 3.
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace setup
