// md-to-man: a manual page (man(7) markup) made from a markdown page of this project.
//
// It knows the markdown that docs/ is written in: headings, paragraphs, lists, tables and
// fenced blocks, with `code`, **bold**, *emphasis* and [links](...) inside. A table becomes a
// list of tagged paragraphs, which fit a terminal of any width; an example block gets a line
// that says what it is (its info string).
//
// Usage: md-to-man NAME SECTION VERSION SUMMARY INPUT.md OUTPUT
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char kFence[] = "```";
constexpr const char kBullet[] = ".IP \\(bu 2";
constexpr const char kSeeAlso[] = ".BR snipex-split (1),\n.BR snipex (1),\n.BR iconv (1)";

std::string trim(const std::string& s) {
  size_t begin = s.find_first_not_of(" \t");
  if (begin == std::string::npos) return {};
  return s.substr(begin, s.find_last_not_of(" \t") - begin + 1);
}

bool starts_with(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

std::string inline_text(const std::string& text);

// Backslashes are troff's escape character; a line that begins with a dot or a quote would be
// taken for a request.
std::string escape(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\\' ? std::string("\\e") : std::string(1, c);
  return out;
}

std::string line_safe(const std::string& line) {
  return !line.empty() && (line[0] == '.' || line[0] == '\'') ? "\\&" + line : line;
}

// One inline span: `code`, **bold**, *emphasis* or [text](target); `i` stands on its start.
bool inline_span(const std::string& text, size_t& i, std::string& out) {
  auto span = [&](const std::string& open, const std::string& close, const char* font) {
    size_t end = text.find(close, i + open.size());
    if (end == std::string::npos || end == i + open.size()) return false;
    out += std::string("\\f") + font + escape(text.substr(i + open.size(), end - i - open.size())) + "\\fR";
    i = end + close.size();
    return true;
  };
  if (text[i] == '`') return span("`", "`", "B");
  if (starts_with(text.substr(i), "**")) return span("**", "**", "B");
  if (text[i] == '*' && i + 1 < text.size() && text[i + 1] != ' ' && (i == 0 || text[i - 1] == ' '))
    return span("*", "*", "I");
  if (text[i] == '[') {
    size_t close = text.find("](", i);
    size_t end = close == std::string::npos ? close : text.find(')', close);
    if (end == std::string::npos) return false;
    out += inline_text(text.substr(i + 1, close - i - 1));
    i = end + 1;
    return true;
  }
  return false;
}

std::string inline_text(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (inline_span(text, i, out)) continue;
    out += text[i] == '\\' ? std::string("\\e") : std::string(1, text[i]);
    ++i;
  }
  return out;
}

// The cells of a table row, split at the bars outside `code`.
std::vector<std::string> cells(const std::string& row) {
  std::vector<std::string> out;
  std::string cell;
  bool in_code = false;
  for (char c : trim(row).substr(1)) {
    if (c == '`') in_code = !in_code;
    if (c == '|' && !in_code) {
      out.push_back(trim(cell));
      cell.clear();
    } else {
      cell += c;
    }
  }
  return out;
}

std::string upper_case(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// What an example block is, from its info string ("script first.scr").
std::string block_label(const std::vector<std::string>& info) {
  if (info.empty()) return {};
  const std::string& kind = info[0];
  std::string name = info.size() > 1 ? info[1] : "";
  if (kind == "script") return "The script " + name + ":";
  if (kind == "log") return "The log " + name + ":";
  if (kind == "file") return "The file " + name + ":";
  if (kind == "run") return info.size() > 1 ? "The command (exit status " + name + "):" : "The command:";
  if (kind == "result") return "Afterwards " + name + " holds:";
  if (kind == "files") return "The files in " + name + ":";
  if (kind == "stderr") return "On standard error:";
  if (kind == "stdout") return "On standard output:";
  return {};
}

class Converter {
 public:
  explicit Converter(std::ostream& out) : out_(out) {}

  void convert(std::istream& in) {
    for (std::string line; std::getline(in, line);) take(line);
    end_paragraph();
  }

 private:
  void take(const std::string& line) {
    if (in_block_) return block_line(line);
    if (starts_with(line, kFence)) return begin_block(line);
    if (starts_with(line, "|")) return table_row(line);
    in_table_ = false;
    if (trim(line).empty()) return end_paragraph();
    if (starts_with(line, "#")) return heading(line);
    if (starts_with(line, "- ")) return item(kBullet, line.substr(2));
    size_t dot = line.find(". ");
    if (dot != std::string::npos && dot > 0 && dot <= 2 && line.find_first_not_of("0123456789") == dot)
      return item(".IP " + line.substr(0, dot + 1) + " 4", line.substr(dot + 2));
    paragraph_ += (paragraph_.empty() ? "" : " ") + trim(line);
  }

  void end_paragraph() {
    if (paragraph_.empty()) return;
    if (!in_item_) out_ << ".PP\n";
    out_ << line_safe(inline_text(paragraph_)) << "\n";
    paragraph_.clear();
    in_item_ = false;
  }

  void heading(const std::string& line) {
    end_paragraph();
    size_t level = line.find_first_not_of('#');
    std::string text = inline_text(trim(line.substr(level)));
    if (level == 1) return;  // the page's title: the header and NAME say it
    out_ << (level == 2 ? ".SH " + upper_case(text) : ".SS " + text) << "\n";
  }

  void item(const std::string& request, const std::string& text) {
    end_paragraph();
    out_ << request << "\n";
    in_item_ = true;
    paragraph_ = trim(text);
  }

  void table_row(const std::string& line) {
    end_paragraph();
    std::vector<std::string> row = cells(line);
    if (!in_table_) {
      header_ = row;
      in_table_ = true;
      separator_next_ = true;
      return;
    }
    if (separator_next_) {
      separator_next_ = false;
      return;
    }
    out_ << ".TP\n" << line_safe(inline_text(row.empty() ? "" : row[0])) << "\n";
    for (size_t i = 1; i < row.size(); ++i) {
      std::string text = row.size() > 2 && i < header_.size() ? header_[i] + ": " + row[i] : row[i];
      out_ << (i > 1 ? ".br\n" : "") << line_safe(inline_text(text)) << "\n";
    }
  }

  void begin_block(const std::string& line) {
    end_paragraph();
    std::istringstream words(line.substr(3));
    std::vector<std::string> info;
    for (std::string w; words >> w;) info.push_back(w);
    std::string label = block_label(info);
    if (!label.empty()) out_ << ".PP\n" << line_safe(escape(label)) << "\n";
    out_ << ".RS 4\n.nf\n";
    in_block_ = true;
  }

  void block_line(const std::string& line) {
    if (starts_with(line, kFence)) {
      out_ << ".fi\n.RE\n";
      in_block_ = false;
      return;
    }
    out_ << line_safe(escape(line)) << "\n";
  }

  std::ostream& out_;
  std::string paragraph_;
  bool in_block_ = false;
  bool in_item_ = false;
  bool in_table_ = false;
  bool separator_next_ = false;
  std::vector<std::string> header_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::cerr << "usage: md-to-man NAME SECTION VERSION SUMMARY INPUT.md OUTPUT\n";
    return 2;
  }
  std::ifstream in(argv[5]);
  std::ofstream out(argv[6]);
  if (!in || !out) {
    std::cerr << "md-to-man: cannot read " << argv[5] << " or write " << argv[6] << "\n";
    return 1;
  }
  std::string name = argv[1];
  out << ".\\\" -*- coding: UTF-8 -*-\n";
  out << ".TH " << upper_case(name) << " " << argv[2] << " \"\" \"snipex " << argv[3] << "\" \"Snipex\"\n";
  // Left-adjusted: a run of Japanese has no place to break, and a justified line of a few
  // long runs cannot be stretched to the margin.
  out << ".ad l\n";
  out << ".SH NAME\n" << name << " \\- " << argv[4] << "\n.SH DESCRIPTION\n";
  Converter(out).convert(in);
  out << ".SH SEE ALSO\n" << kSeeAlso << "\n";
  return out ? 0 : 1;
}
