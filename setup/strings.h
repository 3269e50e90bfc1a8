#ifndef SETUP_STRINGS_H_
#define SETUP_STRINGS_H_

#include <initializer_list>
#include <string>

namespace setup {

// The message texts the program keeps in a table of its own. Code loads a
// text where it uses it, so every text stands in one place.
enum class TextId {
  kGeneral,         // section of the keys Setup, Title and Root
  kTitle,           // key of the product title
  kSetup,           // key of the caption, and its default
  kConfirmInstall,  // "This will install %s..."
  kModuleError,     // "An Error occured installing the module..."
  kConfirmCancel,   // "Are you sure you want to cancel the installation?"
  kSetupRunning,    // "Another Setup is running already..."
};

std::string LoadText(TextId id);

// Fills each "%s" of `format` with the next of `args` ("%%" gives "%"). The
// inserted texts are not searched again, so a title holding "%s" stays as
// it is.
std::string FormatText(const std::string& format, std::initializer_list<std::string> args);

// Replaces every occurrence of `token`, scanning left to right and going on
// right after each inserted text, so that text inserted by this call is
// never searched again. Matching is exact. An empty token changes nothing.
std::string ReplaceAll(const std::string& text, const std::string& token,
                       const std::string& replacement);

// The text without the `blanks` it starts and ends with.
std::string Trimmed(const std::string& text, const char* blanks = " \t");

// "1 file", "2 files": a count with its noun in the number it needs.
std::string CountOf(long long count, const std::string& one, const std::string& many);

}  // namespace setup

#endif  // SETUP_STRINGS_H_
