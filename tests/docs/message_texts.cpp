// Reading the message table of a document and the message constants of a source.
#include "tests/docs/message_texts.h"

#include <cctype>
#include <regex>
#include <sstream>

namespace testing_support {
namespace {

constexpr const char kCaptionEnd[] = ": ";

std::string trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(' ');
  size_t last = text.find_last_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// The first cell of a table row; empty for the head and its rule.
std::string first_cell(const std::string& line) {
  if (line.rfind("| ", 0) != 0) return {};
  // The cell ends at the next blank and bar: "| a: b | c |" gives "a: b". Without one, the rest of
  // the line is taken.
  std::string cell = trimmed(line.substr(2, line.find(" |", 1) - 2));
  return cell == "message" || cell.find_first_not_of("-") == std::string::npos ? "" : cell;
}

int heading_level(const std::string& line) {
  size_t hashes = line.find_first_not_of('#');
  // "## A" has level 2; "#A", a line of hashes alone and plain text have level 0, which means no
  // heading.
  return hashes != std::string::npos && hashes > 0 && line[hashes] == ' ' ? static_cast<int>(hashes) : 0;
}

// One escape at `text[at]` (after its backslash) appended to `out`; the characters it took.
size_t read_escape(const std::string& text, size_t at, std::string& out, std::string& problem) {
  switch (text[at]) {
    case 'n': out += '\n'; return 1;
    case 't': out += '\t'; return 1;
    case '\\': out += '\\'; return 1;
    case '"': out += '"'; return 1;
    case 'x': {
      size_t digits = 0;
      while (digits < 2 && std::isxdigit(static_cast<unsigned char>(text[at + 1 + digits]))) ++digits;
      // The result counts from the x: for x93 it is 3, one for the x and two for the digits.
      out += static_cast<char>(std::stoi(text.substr(at + 1, digits), nullptr, 16));
      return 1 + digits;
    }
    default:
      // Reading goes on after an unknown escape, without its character; a later one overwrites the
      // text in problem.
      problem = std::string("an escape \\") + text[at] + " this reader does not know";
      return 1;
  }
}

// The bytes of the adjacent literals in `literals` ("..." "..." with blanks between).
std::string literal_bytes(const std::string& literals, std::string& problem) {
  std::string out;
  bool inside = false;
  for (size_t i = 0; i < literals.size(); ++i) {
    char c = literals[i];
    // Only a bare quote gets here, as read_escape takes the escaped ones. Blanks between literals
    // fall outside and are dropped: "ab" "cd" gives abcd.
    if (c == '"') inside = !inside;
    else if (inside && c == '\\') i += read_escape(literals, i + 1, out, problem);
    else if (inside) out += c;
  }
  return out;
}

std::string regex_quoted(char c) {
  static const std::string kSpecial = "\\^$.|?*+()[]{}/";
  return kSpecial.find(c) == std::string::npos ? std::string(1, c) : std::string("\\") + c;
}

}  // namespace

std::vector<DocMessage> doc_messages(const std::string& markdown, const std::string& heading) {
  std::vector<DocMessage> messages;
  std::istringstream in(markdown);
  int number = 0, level = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    int here = heading_level(line);
    // Deeper headings stay within the section: after a level 2 heading, level 3 goes on and the
    // next level 2 or 1 ends it.
    if (level > 0 && here > 0 && here <= level) break;
    if (level == 0) {
      if (here > 0 && line.substr(static_cast<size_t>(here) + 1) == heading) level = here;
      continue;
    }
    std::string cell = first_cell(line);
    size_t end = cell.find(kCaptionEnd);
    // The first ": " parts caption from text, so the text may hold more of them. A cell without
    // one is no message and is left out.
    if (end != std::string::npos) messages.push_back({number, cell.substr(0, end), cell.substr(end + 2)});
  }
  return messages;
}

std::vector<SourceMessage> source_messages(const std::string& source, std::string& problem) {
  // Takes only arrays written as k... [] with plain literals; pointers and prefixed literals do
  // not match. Group 2 keeps quotes and escapes as spelled.
  static const std::regex kConstant(R"(constexpr\s+(?:const\s+)?char\s+(k\w+)\[\]\s*=\s*((?:"(?:[^"\\]|\\.)*"\s*)+);)");
  std::vector<SourceMessage> messages;
  for (std::sregex_iterator m(source.begin(), source.end(), kConstant), end; m != end; ++m)
    messages.push_back({(*m)[1].str(), literal_bytes((*m)[2].str(), problem), (*m)[2].str()});
  return messages;
}

bool table_writes(const std::string& doc, const std::string& constant) {
  std::string pattern;
  for (size_t i = 0; i < constant.size(); ++i) {
    if (constant.compare(i, 2, "%d") == 0) {
      pattern += "(?:%d|[0-9]+)";
      ++i;
    } else if (constant.compare(i, 2, "%s") == 0) {
      pattern += "(?:%s|[A-Za-z0-9+]+)";
      ++i;
    } else {
      // A table cell is a single line, so a line break in the constant is written there as a
      // blank.
      pattern += constant[i] == '\n' ? std::string(" ") : regex_quoted(constant[i]);
    }
  }
  return std::regex_match(doc, std::regex(pattern));
}

}  // namespace testing_support
