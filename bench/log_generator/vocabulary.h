// The words that generated captures are made of: names, boards, titles, phrases.
//
// The texts are code page 932, as the captures are: the sources are UTF-8 and the build
// turns their literals into CP932 (see `texts_are_cp932`).
#pragma once

#include <span>

namespace loggen::words {

using List = std::span<const char* const>;

extern const List family_names;
extern const List given_names;
extern const List board_names;
extern const List closing_notes;  // continuation lines under a board of the list
extern const List topics;         // message and mail titles
extern const List phrases;        // Japanese pieces of a body line
extern const List ascii_phrases;  // ASCII pieces of a body line
extern const List notices;        // the service's notices after the banner
extern const List chat_lines;
extern const List telegrams;
extern const List bulletin_titles;
extern const List bulletin_lines;
extern const List file_stems;     // library file names
extern const List file_notes;     // library descriptions

// False when the compiler kept the literals in UTF-8 (a build without
// -fexec-charset=CP932): the generator would then write UTF-8 captures.
bool texts_are_cp932();

}  // namespace loggen::words
