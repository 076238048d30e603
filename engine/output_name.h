// OPEN's output name: the 8.3 name that an expanded OPEN argument describes, and the DOS path
// of the output file that name gives. The argument itself is read and expanded in
// engine/open_argument.h.
//
// The way of an OPEN argument to the file on the host (OPEN takes steps 1 and 2 through
// engine/open_names.h, which prepares each argument once and remembers the name of each
// expanded text):
//  1. expand_open_argument (engine/open_argument.h): the argument (after its "+n," line count)
//     expanded on its own terms: a `$` reference becomes its value with every space taken out,
//     a backslash quotes the byte after it, a double-byte character is copied whole, and a `*`
//     stays a `*`.
//  2. make_output_name: the 8.3 name that the expanded text describes (into LOG::out_name); a
//     lead byte that no second byte of a character follows is dropped like any byte a name
//     cannot hold.
//  3. output_path: the DOS path of the file, the OutDir setting and the 8.3 name.
// The platform's steps then, in dos::to_host (platform/dos/dos_names.h):
//  4. the drive and its current directory give the host folder the path starts from;
//  5. a name whose extension is empty ("45.") names the file without the dot ("45");
//  6. each component is looked up ignoring the case of its letters, its exact name first (a
//     folder of many files answers from its index, platform/cache/folder_index.h); a name not
//     found keeps the case it was given, for the file about to be made;
//  7. the host name is the UTF-8 form of the code page 932 name.
// The file is opened for appending (platform/dos/dos_file.h), through a symbolic link only when
// it leads to a file inside the output folder (platform/dos/folder_links.h), or taken again
// while it is still cached open from the last OPEN of the same name and its way has not changed
// (platform/cache/open_outputs.h). One that is the log being split, its rest or its backup is
// refused (engine/log_files.h).
#pragma once

#include "support/paths.h"

class VAR;

/// Step 2: builds the 8.3 name that `text` describes into `dest` (kNameSize bytes): a template
/// before the first ",", with a template field for each word after it ("2D 2D 2D . A,95 5 25 .
/// LOG" gives 950525.LOG); without a "," the words are joined as they are. The name part is at
/// most 8 bytes, the extension at most 3, and the dot is always there. Cannot fail; a text
/// that yields nothing gives ".".
void make_output_name(char* dest, const char* text);

/// Steps 1 and 2: the 8.3 name (kNameSize bytes) that an OPEN argument gives.
void name_output(VAR& vars, char* name, const char* argument);

/// Step 3: `out_dir`, a backslash unless it ends with one, and `name`, into `dest` (kPathSize
/// bytes); a path that does not fit is fatal.
char* output_path(char* dest, const char* out_dir, const char* name);
