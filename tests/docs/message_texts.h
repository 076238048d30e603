// The program's messages where they are written down twice: in the message table of the script
// language reference ("CAPTION: TEXT" in the first column of its rows), and as the named
// constants of the sources. Both are read as the UTF-8 they are written in, the sources before
// the compiler turns their literals into code page 932, so that the two compare byte for byte
// whatever the compiler's execution charset.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct DocMessage {
  int line = 0;  // in the document
  std::string caption;
  std::string text;
};

/// The first cells of the table rows in the section of `markdown` headed `heading` (up to the
/// next heading of its level), split at their first ": ".
std::vector<DocMessage> doc_messages(const std::string& markdown, const std::string& heading);

struct SourceMessage {
  std::string name;     // kName
  std::string text;     // the literal's bytes, escapes read
  std::string written;  // the literals as the source writes them
};

/// Every `constexpr [const] char kName[] = "...";` of a source text, its adjacent literals joined.
/// An escape this reader does not know leaves `problem` saying which.
std::vector<SourceMessage> source_messages(const std::string& source, std::string& problem);

/// True when `doc` is `constant` as the table writes it: a line break as a blank, a %d as %d
/// or a number, a %s as %s or a placeholder word of letters, digits and "+" (WORD, a+).
bool table_writes(const std::string& doc, const std::string& constant);

}  // namespace testing_support
