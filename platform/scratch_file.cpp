// The scratch file's name in a fixed buffer, so that a signal handler can read it while the
// program may be anywhere: the flag is cleared before the name changes and set after.
#include "platform/scratch_file.h"

#include <unistd.h>

#include <csignal>
#include <cstring>

namespace dos {
namespace {

constexpr size_t kMostPath = 4096;

char scratch_path[kMostPath];
volatile std::sig_atomic_t scratch_named = 0;

}  // namespace

void set_scratch_file(const std::string& host_path) {
  scratch_named = 0;
  if (host_path.size() >= kMostPath) return;
  std::memcpy(scratch_path, host_path.c_str(), host_path.size() + 1);
  scratch_named = 1;
}

void clear_scratch_file() { scratch_named = 0; }

void remove_scratch_file() {
  if (!scratch_named) return;
  scratch_named = 0;
  (void)unlink(scratch_path);
}

}  // namespace dos
