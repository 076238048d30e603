// match_line: two cursors that only move forward, one small function per kind of element.
#include "script/matcher.h"

#include <cstring>
#include <string_view>

#include "script/var.h"
#include "support/text.h"

namespace {

constexpr char kBlank = ' ';
constexpr unsigned char kWideBlankLead = 0x81;  // the full-width blank is 0x81 0x40
constexpr unsigned char kWideBlankTrail = 0x40;

struct Cursors {
  const char* pattern;
  const char* line;
  const char* line_end;  // the terminating zero
  VAR& vars;

  void capture_from(const char* start) { vars.add_capture(start, static_cast<std::size_t>(line - start)); }
};

bool is_wide_blank(const char* text) {
  return static_cast<unsigned char>(text[0]) == kWideBlankLead &&
         static_cast<unsigned char>(text[1]) == kWideBlankTrail;
}

bool match_escaped(Cursors& at) {
  char wanted = at.pattern[1];
  if (wanted == 0) {
    // A backslash that ends the pattern stands for the end of the line itself.
    ++at.pattern;
    return *at.line == 0;
  }
  if (*at.line != wanted) return false;
  at.pattern += 2;
  ++at.line;
  return true;
}

bool match_double_byte(Cursors& at) {
  if (at.line[0] != at.pattern[0] || at.line[1] != at.pattern[1]) return false;
  at.pattern += 2;
  at.line += 2;
  return true;
}

bool match_star_field(Cursors& at) {
  const char* start = at.line;
  while (*at.line && *at.line != kBlank && *at.line != '\n') ++at.line;
  if (at.line == start) return false;
  at.capture_from(start);
  ++at.pattern;
  return true;
}

// The word after the star is only located here; the pattern cursor is left on it so that
// it is matched again as ordinary elements.
bool match_star_search(Cursors& at) {
  const char* word = at.pattern + 1;
  std::string_view wanted(word, std::strcspn(word, " "));
  std::string_view rest(at.line, static_cast<std::size_t>(at.line_end - at.line));
  std::size_t found = rest.find(wanted);
  if (found == std::string_view::npos || found == 0) return false;
  const char* start = at.line;
  at.line += found;
  at.capture_from(start);
  at.pattern = word;
  return true;
}

bool match_any_run(Cursors& at) {
  const char* start = at.line;
  for (; *at.pattern == '?'; ++at.pattern, ++at.line)
    if (*at.line == 0) return false;
  at.capture_from(start);
  return true;
}

bool match_word_run(Cursors& at) {
  const char* start = at.line;
  for (; *at.pattern == '@'; ++at.pattern, ++at.line)
    if (*at.line == 0 || *at.line == kBlank) return false;
  at.capture_from(start);
  return true;
}

// Z takes leading blanks so that a right-aligned number matches; once a digit has come,
// only digits do.
bool match_digit_field(Cursors& at) {
  const char* start = at.line;
  bool digit_seen = false;
  for (; *at.pattern == 'Z' || *at.pattern == '9'; ++at.pattern, ++at.line) {
    if (is_digit(*at.line))
      digit_seen = true;
    else if (*at.pattern != 'Z' || *at.line != kBlank || digit_seen)
      return false;
  }
  at.capture_from(start);
  return true;
}

bool match_number(Cursors& at) {
  const char* start = at.line;
  while (*at.line == kBlank) ++at.line;
  if (!is_digit(*at.line)) return false;
  while (is_digit(*at.line)) ++at.line;
  at.capture_from(start);
  ++at.pattern;
  return true;
}

bool match_quoted(Cursors& at) {
  const char* text = at.pattern + 1;
  const char* close = std::strchr(text, '\'');
  if (!close) return false;
  std::size_t length = static_cast<std::size_t>(close - text);
  if (std::strncmp(at.line, text, length) != 0) return false;
  at.line += length;
  at.pattern = close + 1;
  return true;
}

bool match_blanks(Cursors& at) {
  for (;;) {
    if (*at.line == kBlank)
      ++at.line;
    else if (is_wide_blank(at.line))
      at.line += 2;
    else
      break;
  }
  ++at.pattern;
  return true;
}

bool match_literal(Cursors& at) {
  char wanted = *at.pattern;
  if (*at.line != wanted && !(is_capital(wanted) && *at.line == to_lower(wanted))) return false;
  ++at.pattern;
  ++at.line;
  return true;
}

bool match_element(Cursors& at) {
  char c = *at.pattern;
  if (c == '\\') return match_escaped(at);
  // A lead byte that ends the pattern has no second byte and stands alone as a literal.
  if (is_lead_byte(c) && at.pattern[1]) return match_double_byte(at);
  switch (c) {
    case '*':
      return at.pattern[1] == kBlank || at.pattern[1] == 0 ? match_star_field(at) : match_star_search(at);
    case '?':
      return match_any_run(at);
    case '@':
      return match_word_run(at);
    case 'Z':
    case '9':
      return match_digit_field(at);
    case '#':
      return match_number(at);
    case '\'':
      return match_quoted(at);
    case '%':
      return match_blanks(at);
    default:
      return match_literal(at);
  }
}

// The bytes that match_element compares as they are, and that capture nothing: a letter
// takes its small form as well, so the run ends at the first capital.
bool is_exact_byte(char c) {
  switch (c) {
    case 0:
    case '\\':
    case '*':
    case '?':
    case '@':
    case '9':
    case '#':
    case '\'':
    case '%':
      return false;
    default:
      return !is_capital(c) && !is_lead_byte(c);
  }
}

}  // namespace

PreparedPattern prepare_pattern(const char* pattern) {
  const char* p = pattern;
  for (;;) {
    if (is_lead_byte(*p) && p[1])
      p += 2;
    else if (is_exact_byte(*p))
      ++p;
    else
      break;
  }
  return {pattern, static_cast<std::uint16_t>(p - pattern)};
}

bool match_line(const char* pattern, const char* line, VAR& vars) {
  return line && match_line(pattern, line, std::strlen(line), vars);
}

bool match_line(const char* pattern, const char* line, std::size_t length, VAR& vars) {
  return match_line(prepare_pattern(pattern), line, length, vars);
}

// A line shorter than the exact run would fail on its newline or its zero byte, which no
// pattern byte is.
bool match_line(const PreparedPattern& pattern, const char* line, std::size_t length, VAR& vars) {
  if (!line || length == 0 || line[length - 1] != '\n') return false;
  if (length < pattern.exact || std::memcmp(line, pattern.text, pattern.exact) != 0) return false;
  Cursors at{pattern.text + pattern.exact, line + pattern.exact, line + length, vars};
  while (*at.pattern)
    if (!match_element(at)) return false;
  return true;
}

unsigned first_pair(const char* pattern) {
  if (!is_lead_byte(pattern[0]) || !pattern[1]) return 0;
  return static_cast<unsigned char>(pattern[0]) << 8 | static_cast<unsigned char>(pattern[1]);
}

// Follows match_element for the first element that consumes a byte; `%` and an empty quote
// consume none, so what follows them counts as well.
ByteSet first_bytes(const char* pattern) {
  ByteSet set;
  auto add = [&set](char c) { set.set(static_cast<unsigned char>(c)); };
  auto add_digits = [&add] {
    for (char d = '0'; d <= '9'; ++d) add(d);
  };
  for (const char* p = pattern;;) {
    char c = *p;
    if (c == 0) return set.set();  // nothing left to fail on
    if (c == '\\') {
      if (p[1]) add(p[1]);  // a final backslash asks for the end of the line: never the first byte
      return set;
    }
    if (is_lead_byte(c) && p[1]) {
      add(c);
      return set;
    }
    switch (c) {
      case '*':
        if (p[1] == kBlank || p[1] == 0) {
          ByteSet field = ByteSet().set();
          field.reset(static_cast<unsigned char>(kBlank)).reset('\n');
          return set | field;
        }
        return set.set();
      case '?':
        return set.set();
      case '@':
        return set | ByteSet().set().reset(static_cast<unsigned char>(kBlank));
      case 'Z':
      case '#':
        add(kBlank);
        add_digits();
        return set;
      case '9':
        add_digits();
        return set;
      case '\'': {
        const char* close = std::strchr(p + 1, '\'');
        if (!close) return set;  // an open quote never matches
        if (close > p + 1) {
          add(p[1]);
          return set;
        }
        p = close + 1;
        continue;
      }
      case '%':
        add(kBlank);
        add(static_cast<char>(kWideBlankLead));
        ++p;
        continue;
      default:
        add(c);
        if (is_capital(c)) add(to_lower(c));
        return set;
    }
  }
}
