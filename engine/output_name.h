// Output file names: an 8.3 name built from a template and a list of words.
#pragma once

#include "support/paths.h"

/// Builds the 8.3 name that `text` describes into `dest` (kNameSize bytes): a template before
/// the first ",", with a template field for each word after it ("2D 2D 2D . A,95 5 25 .
/// LOG" gives 950525.LOG); without a "," the words are joined as they are. The name part is at
/// most 8 bytes, the extension at most 3, and the dot is always there. Cannot fail; a text
/// that yields nothing gives ".".
void make_output_name(char* dest, const char* text);
