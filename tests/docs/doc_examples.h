// The examples of a document as fenced blocks: scripts, logs, the command, what it gives.
//
// An example begins with its first ```script block; the blocks after it belong to it until a
// ```script block follows one of its other blocks. Info strings:
//   ```script NAME [bom|utf-8] a script in the example's folder ("bom": saved as UTF-8 with a
//                             byte order mark, "utf-8": as UTF-8 without one)
//   ```log NAME [DATE TIME] [no-final-newline]
//                             a log there, dated (local time) as given: 1993-05-25 21:03:12
//   ```file NAME              another file there, such as a settings file
//   ```run [STATUS]           the command (default: snipex-split -s SCRIPT -o out LOG...) and
//                             its exit status (default 0)
//   ```result PATH            what a file holds afterwards (out/NAME, or a file beside the logs)
//   ```files out              the names of every file in out/, one a line
//   ```stderr, ```stdout      what the program writes there, exactly (default: nothing)
// Texts are UTF-8 with LF line ends; the files are code page 932 with CR LF.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct DocFile {
  std::string name;
  std::string text;  // UTF-8, LF line ends
  std::string date;  // "YYYY-MM-DD HH:MM:SS" or empty
  bool utf8 = false;  // a script kept in UTF-8, not converted
  bool bom = false;   // and given a byte order mark
  bool final_newline = true;
};

struct DocExample {
  int line = 0;  // of its first block in the document
  std::vector<DocFile> scripts;
  std::vector<DocFile> logs;
  std::vector<DocFile> files_in;  // other input files
  std::vector<std::string> args;  // after the program's name
  std::vector<DocFile> results;
  bool has_files = false;
  std::vector<std::string> files;  // the names listed in ```files out
  bool has_stderr = false;
  std::string stderr_text;
  bool has_stdout = false;
  std::string stdout_text;
  int status = 0;
  std::string problem;  // what is wrong with the example as written, or empty
};

/// The examples of a markdown text, in document order.
std::vector<DocExample> doc_examples(const std::string& markdown);

}  // namespace testing_support
