// The signs of a UTF-8 script, and the conversion of its lines.
//
// UTF-8 Japanese read as code page 932 falls apart: its continuation bytes 0xA1 to 0xBF
// stand alone as half-width katakana, and 0x80 and 0xA0 are no characters at all. Real code
// page 932 text is almost never valid UTF-8 with characters of several bytes, so the two
// signs together are a sure one.
#include "script/script_encoding.h"

#include "platform/cp932/cp932.h"
#include "support/text.h"

namespace {

bool is_trail_byte(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

// False for bytes that are no code page 932 text, or half-width katakana.
bool reads_as_plain_cp932(std::string_view line) {
  for (size_t i = 0; i < line.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    if (c < 0x80) continue;
    if (!is_lead_byte(c)) return false;
    if (i + 1 >= line.size() || !is_trail_byte(static_cast<unsigned char>(line[i + 1]))) return false;
    ++i;
  }
  return true;
}

bool has_multibyte(std::string_view line) { return !platform::is_ascii(line); }

}  // namespace

void EncodingEvidence::add_line(std::string_view line, int number) {
  if (!has_multibyte(line)) return;
  if (first_multibyte_ == 0) first_multibyte_ = number;
  if (!platform::is_utf8(line)) all_utf8_ = false;
  if (!reads_as_plain_cp932(line)) odd_as_cp932_ = true;
}

LineConversion utf8_line_to_cp932(std::string_view line, std::string& out, std::string& bad) {
  size_t failed_at = 0;
  if (platform::utf8_to_cp932_exact(line, out, failed_at)) return LineConversion::kConverted;
  bad = std::string(line.substr(failed_at, platform::utf8_length_at(line, failed_at)));
  out = platform::utf8_to_cp932(line);
  return platform::is_utf8(line) ? LineConversion::kNoCp932Form : LineConversion::kNotUtf8;
}
