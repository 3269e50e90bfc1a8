#ifndef FRONTEND_TERMINAL_WORD_WRAP_H_
#define FRONTEND_TERMINAL_WORD_WRAP_H_

#include <string>
#include <string_view>

namespace frontend::terminal {

// Columns a UTF-8 text takes on a terminal: one per character. The texts
// come from Windows-1252, which has no wide or combining characters.
int TextColumns(std::string_view utf8);

// The first `columns` characters of a UTF-8 text (all of it when shorter),
// never splitting a character.
std::string_view LeadingColumns(std::string_view utf8, int columns);

// Breaks every line of a UTF-8 text that is longer than `width` columns:
// at the last space that leaves the line short enough, inside a word only
// when the word alone is longer than a line. The spaces at a break go;
// everything else, blank lines too, stays. A width below 1 leaves the
// text as it is.
std::string WrapWords(std::string_view utf8, int width);

}  // namespace frontend::terminal

#endif  // FRONTEND_TERMINAL_WORD_WRAP_H_
