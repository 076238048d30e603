// The first block of a log looked at line by line, as a script's lines are.
#include "cli/log_encoding.h"

#include <fcntl.h>

#include <string_view>

#include "platform/seam/system_calls.h"
#include "script/script_encoding.h"

namespace {

constexpr size_t kLookedAt = 64 * 1024;

std::string first_block(const std::string& host_path) {
  int fd = platform::sys::open(host_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {};
  std::string block(kLookedAt, '\0');
  ssize_t got = platform::sys::pread(fd, block.data(), block.size(), 0);
  platform::sys::close(fd);
  block.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return block;
}

}  // namespace

bool log_looks_like_utf8(const std::string& host_path) {
  std::string block = first_block(host_path);
  // The last line may be cut in the middle of a character: only whole lines count.
  std::string_view text(block);
  if (block.size() == kLookedAt) text = text.substr(0, text.find_last_of('\n') + 1);
  EncodingEvidence evidence;
  int number = 0;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    evidence.add_line(text.substr(at, end - at), ++number);
    at = end + 1;
  }
  return evidence.looks_like_utf8();
}

std::string utf8_log_warning(const std::string& shown) {
  return shown + ": warning: the log looks like UTF-8, but logs are read as code page 932 (Shift-JIS), so its "
                 "Japanese text matches nothing; convert a copy with: iconv -f UTF-8 -t CP932 " + shown +
         " > NEW.LOG";
}
