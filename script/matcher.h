// match_line: whether a log line begins the way a pattern text describes, with captures.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>

class VAR;

/// A set of byte values, one bit each.
using ByteSet = std::bitset<256>;

/// A pattern text with what can be known of it before any line is matched: how many of its
/// first bytes a line must begin with exactly as they stand (double-byte characters and
/// single bytes without a meaning of their own, up to the first element of another kind).
/// See line_head.
struct LineHead {
  std::uint64_t bytes = 0;
  std::uint64_t mask = 0;
};

struct PreparedPattern {
  /// A `*word` of the pattern: where its star stands, the word's length, and which byte of the
  /// word its search looks for first, the one least likely to be common in a line.
  struct StarWord {
    std::uint16_t at;
    std::uint16_t length;
    std::uint16_t rare;
  };
  static constexpr int kStarWords = 4;  // more, and the later ones are prepared as they are met

  const char* text = nullptr;
  std::uint16_t exact = 0;
  std::uint8_t star_word_count = 0;
  StarWord star_words[kStarWords] = {};
  /// The pattern begins with a star and a word (star_words[0]): a line that does not hold the
  /// word past its first byte fails on the search alone, before anything reaches VAR. Once it
  /// is found, the first `word_as_is` bytes of the word, which matched again as elements would
  /// compare only as themselves and capture nothing, are not compared a second time.
  bool leading_word = false;
  std::uint16_t word_as_is = 0;
  /// The exact run's first bytes (see line_head): a run of eight bytes or fewer is compared
  /// with a line of eight or more as one number.
  LineHead head;
};

PreparedPattern prepare_pattern(const char* pattern);

/// Compares `pattern` with `line` from the left, element by element, without backtracking,
/// and hands each capturing element's text to `vars.add_capture` in pattern order (also those
/// passed before a later mismatch). `line` is nullptr past the end of the log. A missing line
/// and a line without its final newline never match.
bool match_line(const char* pattern, const char* line, VAR& vars);
/// The same for a line of `length` bytes, none of them zero, followed by a zero byte.
bool match_line(const char* pattern, const char* line, std::size_t length, VAR& vars);
bool match_line(const PreparedPattern& pattern, const char* line, std::size_t length, VAR& vars);
/// The first bytes, at most eight, that every line `match_line(pattern, ...)` accepts begins
/// with as they stand (the pattern's exact run): a line's first eight bytes (fewer, and the
/// zero byte after them, for a shorter line) loaded as one number are `bytes` under `mask`.
/// A mask of 0 tells nothing.
LineHead line_head(const PreparedPattern& pattern);
/// For a pattern that begins with a star's word (`leading_word`): false when the line of
/// `length` bytes (nullptr: none) cannot match it, not holding the word past its first byte.
/// The search alone, nothing handed to VAR: how a block that looks for a word in every line
/// fails on the lines without it.
bool may_hold_leading_word(const PreparedPattern& pattern, const char* line, std::size_t length);
/// The bytes that a line matched by `pattern` can begin with: `match_line` is false for every
/// line whose first byte is not in the set, whatever follows it. The set may hold more.
ByteSet first_bytes(const char* pattern);
