#include "platform/host/mapped_records.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/seam/host_files.h"
#include "platform/seam/system_calls.h"

namespace host {
namespace {

namespace sys = platform::sys;

constexpr long long kChunk = 1 << 20;

// Another program that cuts the file while it is mapped would make the next copy into the part
// cut away fault (SIGBUS), which ends a program. The window is guarded instead: a fault in it
// puts private zero pages in its place, the copy goes on into those, and the records are lost
// from there on, which the copy then reports as a failed write. Faults elsewhere go to whoever
// had the signal before. One window at a time is guarded, which is all a run has.
std::atomic<char*> guarded_from{nullptr};
std::atomic<char*> guarded_end{nullptr};
std::atomic<bool> window_lost{false};
struct sigaction earlier_action {};

void on_fault(int signal, siginfo_t* info, void* context) {
  char* from = guarded_from.load();
  char* end = guarded_end.load();
  char* at = static_cast<char*>(info->si_addr);
  if (from && at >= from && at < end) {
    window_lost = true;
    mmap(from, static_cast<size_t>(end - from), PROT_READ | PROT_WRITE, MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return;
  }
  if (earlier_action.sa_flags & SA_SIGINFO) {
    earlier_action.sa_sigaction(signal, info, context);
    return;
  }
  // Given back, the fault comes again on return and is taken as it would have been.
  sigaction(SIGBUS, &earlier_action, nullptr);
}

bool guard_faults() {
  static const bool guarded = [] {
    struct sigaction action {};
    action.sa_sigaction = on_fault;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO;
    return sigaction(SIGBUS, &action, &earlier_action) == 0;
  }();
  return guarded;
}

long long page_size() {
  static const long long size = sysconf(_SC_PAGESIZE);
  return size;
}

}  // namespace

MappedRecords::MappedRecords(int fd, long long size) : fd_(fd), size_(size), room_end_(size) {}

MappedRecords::~MappedRecords() { finish(); }

bool MappedRecords::append(std::string_view lines) {
  if (lines.empty()) return true;
  if (mapping_ && map_room(lines.size())) return copy(lines);
  if (room_end_ > size_) {  // room that could not be cut: a write would land after it
    errno = EIO;
    return false;
  }
  if (!write_all(fd_, lines.data(), lines.size())) return false;
  size_ += static_cast<long long>(lines.size());
  return true;
}

// The window is moved on a chunk past the records when they would reach its end; the room is
// taken before it is mapped. A file system that cannot give either has the records written.
bool MappedRecords::map_room(size_t wanted) {
  if (window_ && size_ + static_cast<long long>(wanted) <= room_end_) return true;
  unmap();
  long long end = (size_ + static_cast<long long>(wanted) + kChunk - 1) / kChunk * kChunk;
  if (!guard_faults() || guarded_from.load() || sys::fallocate(fd_, 0, room_end_, end - room_end_) != 0)
    return give_up_mapping();
  room_end_ = end;
  long long from = size_ / page_size() * page_size();
  void* window = mmap(nullptr, static_cast<size_t>(end - from), PROT_READ | PROT_WRITE, MAP_SHARED, fd_, from);
  if (window == MAP_FAILED) return give_up_mapping();
  window_ = static_cast<char*>(window);
  window_from_ = from;
  window_lost = false;
  guarded_end = window_ + (end - from);
  guarded_from = window_;
  return true;
}

// Each line's newline is copied after the rest of it, and each line after the one before: a
// program killed in the middle of a copy leaves every line before whole and the one it was
// copying without its end, as a reader leaves a cut last line out. The interrupt that a kill
// comes by falls between two instructions, and every store before it stays made.
bool MappedRecords::copy(std::string_view lines) {
  if (sys::mapped_write(fd_) != 0) return false;
  char* at = window_ + (size_ - window_from_);
  for (size_t from = 0; from < lines.size();) {
    size_t newline = lines.find('\n', from);
    size_t body_end = newline == std::string_view::npos ? lines.size() : newline;
    std::memcpy(at, lines.data() + from, body_end - from);
    at += body_end - from;
    std::atomic_signal_fence(std::memory_order_release);
    if (newline != std::string_view::npos) *at++ = '\n';
    std::atomic_signal_fence(std::memory_order_release);
    from = body_end + (newline != std::string_view::npos);
  }
  if (window_lost) {
    errno = EIO;
    return false;
  }
  size_ += static_cast<long long>(lines.size());
  return true;
}

void MappedRecords::unmap() {
  if (!window_) return;
  guarded_from = nullptr;
  guarded_end = nullptr;
  munmap(window_, static_cast<size_t>(room_end_ - window_from_));
  window_ = nullptr;
}

// The room already taken goes, so that the records written instead follow the last one.
bool MappedRecords::give_up_mapping() {
  int error = errno;
  unmap();
  mapping_ = false;
  if (room_end_ > size_ && sys::ftruncate(fd_, size_) == 0) room_end_ = size_;
  errno = error;
  return false;
}

bool MappedRecords::finish() {
  unmap();
  bool had_room = room_end_ > size_;
  mapping_ = false;
  if (!had_room) return true;
  if (sys::ftruncate(fd_, size_) != 0) return false;
  room_end_ = size_;
  return true;
}

}  // namespace host
