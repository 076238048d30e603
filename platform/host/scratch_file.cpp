// The scratch files' names in fixed buffers, so that a signal handler can read them while the
// program may be anywhere: a slot's flag is cleared before its name changes and set after.
#include "platform/host/scratch_file.h"

#include <unistd.h>

#include <csignal>
#include <cstring>

namespace dos {
namespace {

constexpr int kSlots = 4;
constexpr size_t kMostPath = 4096;

char paths[kSlots][kMostPath];
volatile std::sig_atomic_t named[kSlots];

}  // namespace

int add_scratch_file(const std::string& host_path) {
  if (host_path.size() >= kMostPath) return -1;
  for (int i = 0; i < kSlots; ++i) {
    if (named[i]) continue;
    std::memcpy(paths[i], host_path.c_str(), host_path.size() + 1);
    named[i] = 1;
    return i;
  }
  return -1;
}

void drop_scratch_file(int number) {
  if (number >= 0 && number < kSlots) named[number] = 0;
}

void remove_scratch_files() {
  for (int i = 0; i < kSlots; ++i) {
    if (!named[i]) continue;
    named[i] = 0;
    (void)unlink(paths[i]);
  }
}

}  // namespace dos
