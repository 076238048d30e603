// Scripts saved as UTF-8: telling them from code page 932 ones, and taking their lines into
// code page 932.
#pragma once

#include <string>
#include <string_view>

constexpr char kUtf8ByteOrderMark[] = "\xEF\xBB\xBF";
constexpr size_t kUtf8ByteOrderMarkLength = 3;

/// What the lines of a script read as code page 932 tell about its encoding, line by line.
class EncodingEvidence {
 public:
  void add_line(std::string_view line, int number);
  /// True when every line is UTF-8, one has a character of more than one byte, and the bytes
  /// do not read as sensible code page 932: a Linux editor's UTF-8, which matches nothing.
  bool looks_like_utf8() const { return all_utf8_ && first_multibyte_ > 0 && odd_as_cp932_; }
  /// True when the text reads as UTF-8 and as sensible code page 932 alike.
  bool reads_both_ways() const { return all_utf8_ && first_multibyte_ > 0 && !odd_as_cp932_; }
  /// The first line with a character of more than one byte, 0 when there is none.
  int first_multibyte_line() const { return first_multibyte_; }

 private:
  bool all_utf8_ = true;
  bool odd_as_cp932_ = false;
  int first_multibyte_ = 0;
};

/// How the lines of a script are taken: by what they read as (a byte order mark, or text that
/// is UTF-8 and no sensible code page 932), or as the one the user named.
enum class ScriptEncoding { kDetect, kCp932, kUtf8 };

enum class LineConversion { kConverted, kNotUtf8, kNoCp932Form };

/// The code page 932 form of a UTF-8 line into `out`. Where it has none, `out` holds the line
/// with "?" for what does not convert, and `bad` the first character that does not (UTF-8).
LineConversion utf8_line_to_cp932(std::string_view line, std::string& out, std::string& bad);
