// Copying standard input into a file of its own, through the seam.
#include "cli/standard_input.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/host/scratch_file.h"
#include "platform/seam/host_files.h"
#include "platform/seam/system_calls.h"

namespace {

namespace sys = platform::sys;

constexpr char kName[] = "/STDIN.LOG";  // an 8.3 name, as every log has

// An empty TMPDIR counts as unset and gives /tmp. mkdtemp writes the unique letters over the
// XXXXXX in the string's own buffer, so on success `folder` already holds the real name; a failure
// gives an empty string, with the reason in errno for the caller.
std::string temporary_folder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/snipex-stdin-XXXXXX";
  return mkdtemp(folder.data()) ? folder : std::string();
}

bool copy_all(int in, int out) {
  char block[1 << 16];
  for (;;) {
    ssize_t n = sys::read(in, block, sizeof block);
    // A signal that interrupts the read before any byte arrives is no error: the same read is
    // tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n == 0;
    if (!host::write_all(out, block, static_cast<size_t>(n))) return false;
  }
}

}  // namespace

std::string StandardInputLog::take(std::string& error) {
  // `file_` is set before the open below, so a call after a failed open also ends here, with
  // `error` left as it was.
  if (!file_.empty()) return {};  // taken already: standard input comes once
  folder_ = temporary_folder();
  if (folder_.empty()) return error = std::string("-: no folder for standard input: ") + std::strerror(errno), "";
  file_ = folder_ + kName;
  int out = sys::open(file_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) return error = "-: " + file_ + ": " + std::strerror(errno), "";
  scratch_ = dos::add_scratch_file(file_);
  bool copied = copy_all(STDIN_FILENO, out);
  int failure = errno;
  if (sys::close(out) != 0 || !copied)
    return error = std::string("-: standard input could not be read whole: ") + std::strerror(failure), "";
  return file_;
}

// Runs after a take() that stopped at any step: an empty name or a negative `scratch_` marks a
// step not reached. The file goes before its folder, since rmdir removes only an empty one.
StandardInputLog::~StandardInputLog() {
  if (!file_.empty()) sys::unlink(file_.c_str());
  if (scratch_ >= 0) dos::drop_scratch_file(scratch_);
  if (!folder_.empty()) rmdir(folder_.c_str());
}
