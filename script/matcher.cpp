// match_line: two cursors that only move forward, one small function per kind of element.
#include "script/matcher.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "script/var.h"
#include "support/text.h"

namespace {

constexpr char kBlank = ' ';
constexpr unsigned char kWideBlankLead = 0x81;  // the full-width blank is 0x81 0x40
constexpr unsigned char kWideBlankTrail = 0x40;

constexpr std::size_t kMostStarPlace = 0xFFFF;  // what a StarWord's fields hold

struct Cursors {
  const PreparedPattern& prepared;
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

// How seldom a byte of a word is to be expected in a log line: a second byte of a double-byte
// character least often, a lead byte most (0x82 begins every hiragana), other bytes between.
int rarity(unsigned char byte, bool second) {
  if (second) return 3;
  if (is_lead_byte(byte)) return 0;
  return is_letter(static_cast<char>(byte)) || is_digit(static_cast<char>(byte)) || byte == kBlank ? 1 : 2;
}

// The search for the word that follows a star, up to a blank: its length, and the byte of it
// that is looked for first.
struct WordSearch {
  std::size_t length;
  std::size_t rare;
};

WordSearch word_search(const char* word) {
  WordSearch search{std::strcspn(word, " "), 0};
  int best = -1;
  for (std::size_t i = 0; i < search.length;) {
    std::size_t size = is_lead_byte(word[i]) && i + 1 < search.length ? 2 : 1;
    for (std::size_t k = 0; k < size; ++k) {
      int r = rarity(static_cast<unsigned char>(word[i + k]), k == 1);
      if (r > best) {
        best = r;
        search.rare = i + k;
      }
    }
    i += size;
  }
  return search;
}

// As prepared with the pattern, else worked out now.
WordSearch word_search_of(const PreparedPattern& prepared, const char* star) {
  auto at = static_cast<std::size_t>(star - prepared.text);
  for (int i = 0; i < prepared.star_word_count; ++i)
    if (prepared.star_words[i].at == at) return {prepared.star_words[i].length, prepared.star_words[i].rare};
  return word_search(star + 1);
}

// The first `wanted` among the `span` bytes at `from`, or nullptr. A word searched for in every
// line makes this the most frequent search of a split, over some 50 bytes: 16 bytes at a time
// where the machine has it, the last 16 taken again, overlapping bytes already seen not to be
// `wanted`, rather than a byte at a time (every load stays within the span); the library's
// memchr costs more in setting out than such a span takes.
const char* find_byte(const char* from, std::size_t span, char wanted) {
#if defined(__SSE2__)
  if (span >= 16) {
    const __m128i bytes_wanted = _mm_set1_epi8(wanted);
    auto found_in = [&](std::size_t at) -> const char* {
      __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at));
      auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, bytes_wanted)));
      return found ? from + at + std::countr_zero(found) : nullptr;
    };
    std::size_t i = 0;
    for (; i + 16 <= span; i += 16)
      if (const char* found = found_in(i)) return found;
    return i == span ? nullptr : found_in(span - 16);
  }
#endif
  return static_cast<const char*>(std::memchr(from, wanted, span));
}

// The first place in [from, end) where `word` begins: its rare byte is looked for, and the
// word checked around each place that byte is found, in order.
const char* find_word(const char* from, const char* end, const char* word, WordSearch search) {
  if (static_cast<std::size_t>(end - from) < search.length) return nullptr;
  const char* last = end - search.length + search.rare;  // the rare byte where the word fits last
  for (const char* p = from + search.rare; p <= last; ++p) {
    p = find_byte(p, static_cast<std::size_t>(last - p) + 1, word[search.rare]);
    if (!p) return nullptr;
    if (std::memcmp(p - search.rare, word, search.length) == 0) return p - search.rare;
  }
  return nullptr;
}

// The word after the star is only located here; the pattern cursor is left on it so that
// it is matched again as ordinary elements.
bool match_star_search(Cursors& at) {
  const char* word = at.pattern + 1;
  const char* found = find_word(at.line, at.line_end, word, word_search_of(at.prepared, at.pattern));
  if (!found || found == at.line) return false;
  const char* start = at.line;
  at.line = found;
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

// How many of the first `length` bytes of a star's word the elements that match the word
// again after its search would take exactly as they stand, capturing nothing: single bytes
// without a meaning of their own, capitals other than Z (the search found them as they are),
// and double-byte characters whose second byte is in the word. A lead byte that ends the
// pattern stands alone as a literal.
std::size_t bytes_as_is(const char* word, std::size_t length) {
  std::size_t i = 0;
  while (i < length) {
    char c = word[i];
    if (is_lead_byte(c) && word[i + 1]) {
      if (i + 1 >= length) break;  // its second byte would be the blank after the word
      i += 2;
    } else if (is_exact_byte(c) || (is_capital(c) && c != 'Z')) {
      ++i;
    } else {
      break;
    }
  }
  return i;
}

// Every star that a word follows, whether or not matching will meet it as an element (one
// inside quotes is not): a star word too many is never looked at.
void prepare_star_words(PreparedPattern& prepared) {
  for (const char* p = prepared.text; *p && prepared.star_word_count < PreparedPattern::kStarWords; ++p) {
    auto at = static_cast<std::size_t>(p - prepared.text);
    if (*p != '*' || p[1] == kBlank || p[1] == 0) continue;
    WordSearch search = word_search(p + 1);
    if (at > kMostStarPlace || search.length > kMostStarPlace) return;
    prepared.star_words[prepared.star_word_count++] = {static_cast<std::uint16_t>(at), static_cast<std::uint16_t>(search.length),
                                                       static_cast<std::uint16_t>(search.rare)};
  }
  if (prepared.star_word_count > 0 && prepared.star_words[0].at == 0) {
    prepared.leading_word = true;
    prepared.word_as_is = static_cast<std::uint16_t>(bytes_as_is(prepared.text + 1, prepared.star_words[0].length));
  }
}

// A pattern that begins with a star's word: the search comes first and alone, as
// match_star_search makes it, and the cursors then stand after the bytes of the word that need
// no second compare.
bool pass_leading_word(Cursors& at) {
  const PreparedPattern::StarWord& star = at.prepared.star_words[0];
  const char* word = at.pattern + 1;
  const char* found = find_word(at.line, at.line_end, word, {star.length, star.rare});
  if (!found || found == at.line) return false;
  at.vars.add_capture(at.line, static_cast<std::size_t>(found - at.line));
  at.pattern = word + at.prepared.word_as_is;
  at.line = found + at.prepared.word_as_is;
  return true;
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
  PreparedPattern prepared{pattern, static_cast<std::uint16_t>(p - pattern)};
  prepare_star_words(prepared);
  std::size_t known = prepared.exact < sizeof prepared.head.bytes ? prepared.exact : sizeof prepared.head.bytes;
  std::memcpy(&prepared.head.bytes, pattern, known);
  std::memset(&prepared.head.mask, 0xFF, known);
  return prepared;
}

bool match_line(const char* pattern, const char* line, VAR& vars) {
  return line && match_line(pattern, line, std::strlen(line), vars);
}

bool match_line(const char* pattern, const char* line, std::size_t length, VAR& vars) {
  return match_line(prepare_pattern(pattern), line, length, vars);
}

namespace {

// A run of eight bytes or fewer is compared with a line of eight or more as one number.
bool begins_with_exact_run(const PreparedPattern& pattern, const char* line, std::size_t length) {
  if (pattern.exact <= sizeof pattern.head.bytes && length >= sizeof pattern.head.bytes) {
    std::uint64_t begins;
    std::memcpy(&begins, line, sizeof begins);  // one load
    return (begins & pattern.head.mask) == pattern.head.bytes;
  }
  return length >= pattern.exact && std::memcmp(line, pattern.text, pattern.exact) == 0;
}

}  // namespace

// A line shorter than the exact run would fail on its newline or its zero byte, which no
// pattern byte is.
bool match_line(const PreparedPattern& pattern, const char* line, std::size_t length, VAR& vars) {
  if (!line || length == 0 || line[length - 1] != '\n') return false;
  Cursors at{pattern, pattern.text, line, line + length, vars};
  if (pattern.leading_word) {
    if (!pass_leading_word(at)) return false;
  } else {
    if (!begins_with_exact_run(pattern, line, length)) return false;
    at.pattern += pattern.exact;
    at.line += pattern.exact;
  }
  while (*at.pattern)
    if (!match_element(at)) return false;
  return true;
}

LineHead line_head(const PreparedPattern& pattern) { return pattern.head; }

bool may_hold_leading_word(const PreparedPattern& pattern, const char* line, std::size_t length) {
  if (!line) return false;
  const PreparedPattern::StarWord& star = pattern.star_words[0];
  const char* found = find_word(line, line + length, pattern.text + 1, {star.length, star.rare});
  return found && found != line;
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
