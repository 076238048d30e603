// One read request stays armed on the inotify descriptor and completes again each time notices
// are queued (a multishot read), each time into one of a few buffers that the kernel takes from
// a ring of them shared with this program; a buffer is given back by writing that ring. The
// notices in a buffer are whole (inotify never splits one across reads) and the completions
// come in the order of the reads, so the notices are handed over in the order of the changes.
//
// When the kernel ends the request (every buffer taken, or an error) it is armed again at the
// next take, a system call, rare. With no buffer the kernel read nothing, so nothing is lost;
// after any other error the caller is told that notices may have been.
//
// liburing is not used: the three system calls and the shared memory are all it would wrap.
#include "platform/cache/notice_ring.h"

#include <linux/io_uring.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace dos {
namespace {

// Newer than the kernel headers of Debian 12 (6.1): the read that completes repeatedly, in
// Linux 6.7.
constexpr uint8_t kReadMultishot = 49;
// The same: a register call that names the ring by its number for this thread (Linux 6.3).
constexpr unsigned kByRingNumber = 1u << 31;

constexpr unsigned kSubmissions = 2;  // only the read is ever submitted
constexpr uint16_t kBuffers = 16;     // a power of two, as the kernel asks of a buffer ring
constexpr size_t kBufferSize = 64 * 1024;
// More than the buffers can fill plus the request's end: the completion queue never overflows.
constexpr unsigned kCompletions = 64;
constexpr uint16_t kBufferGroup = 0;
// Each arming that ends at once had every buffer given back first: a few hold all that the
// notices' queue holds as the kernel sets it up (16384 notices).
constexpr int kMostArms = 16;
// Completions fetched from the kernel's overflow, which never fills while the queue is larger
// than what the buffers can fill.
constexpr int kMostRounds = 4;

int io_uring_setup(unsigned entries, io_uring_params* params) {
  return static_cast<int>(syscall(__NR_io_uring_setup, entries, params));
}

int io_uring_enter(int ring, unsigned submit, unsigned flags) {
  return static_cast<int>(syscall(__NR_io_uring_enter, ring, submit, 0, flags, nullptr, 0));
}

int io_uring_register(int ring, unsigned opcode, void* arg, unsigned count) {
  return static_cast<int>(syscall(__NR_io_uring_register, ring, opcode, arg, count));
}

template <typename T>
T* at(void* base, size_t offset) {
  return reinterpret_cast<T*>(static_cast<char*>(base) + offset);
}

void unmap(void*& area, size_t size) {
  if (area && area != MAP_FAILED) munmap(area, size);
  area = nullptr;
}

}  // namespace

// Read by each start, which the folder indexes make once a process: a test's child sets it
// before its first question.
bool NoticeRing::refused() {
  const char* value = std::getenv("SNIPEX_NO_NOTICE_RING");
  return value && *value && std::strcmp(value, "0") != 0;
}

bool NoticeRing::available() {
  int notices = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (notices < 0) return false;
  bool started = NoticeRing().start(notices);
  close(notices);
  return started;
}

// The kernel ends a read still armed some time after the ring's descriptor is closed, and may
// fill a buffer until then: the buffers stay mapped (the process's end unmaps them).
NoticeRing::~NoticeRing() { release(!(armed_ && ring_fd_ >= 0)); }

// A child's copies: the parent's ring, its read and its buffers live on in the parent.
void NoticeRing::abandon() {
  forked_ = true;
  release(true);
  forked_ = false;
}

// The queues and the buffer ring the kernel reaches through a mapping of its own. A ring known
// to this thread by its number is the thread's till it ends: a child made by fork has none of
// it, and the number is no descriptor of its own to close.
void NoticeRing::release(bool buffers_too) {
  if (ring_fd_ >= 0 && !(enter_flags_ & IORING_ENTER_REGISTERED_RING)) close(ring_fd_);
  if (ring_fd_ >= 0 && (enter_flags_ & IORING_ENTER_REGISTERED_RING) && !forked_) {
    io_uring_rsrc_update update{};
    update.offset = static_cast<unsigned>(ring_fd_);
    io_uring_register(ring_fd_, IORING_UNREGISTER_RING_FDS | kByRingNumber, &update, 1);
  }
  ring_fd_ = -1;
  enter_flags_ = 0;
  armed_ = false;
  unmap(rings_, rings_size_);
  unmap(entries_, entries_size_);
  unmap(buffer_ring_, sizeof(io_uring_buf) * kBuffers);
  buffers_given_ = 0;
  if (!buffers_too) return;
  void* buffers = buffers_;
  unmap(buffers, size_t{kBuffers} * kBufferSize);
  buffers_ = nullptr;
}

// No IORING_SETUP_DEFER_TASKRUN nor COOP_TASKRUN: the kernel is to post a completion as soon
// as it can, not wait for this program to enter it. The ring's descriptor is close-on-exec
// from the start, as the kernel makes every io_uring's.
bool NoticeRing::start(int notices) {
  if (refused() || ring_fd_ >= 0) return false;
  io_uring_params params{};
  params.flags = IORING_SETUP_CQSIZE | IORING_SETUP_CLAMP;
  params.cq_entries = kCompletions;
  int ring = io_uring_setup(kSubmissions, &params);
  if (ring < 0) return false;  // no io_uring here: ENOSYS, EPERM, a seccomp filter
  ring_fd_ = ring;
  notices_ = notices;
  rings_size_ = std::max<size_t>(params.sq_off.array + params.sq_entries * sizeof(unsigned),
                                 params.cq_off.cqes + params.cq_entries * sizeof(io_uring_cqe));
  entries_size_ = params.sq_entries * sizeof(io_uring_sqe);
  bool ready = (params.features & IORING_FEAT_SINGLE_MMAP) && map_rings(params) && provide_buffers() && arm();
  // A kernel without the repeated read ends it at once, as it does any request it cannot make;
  // with no notice queued yet, the read itself has nothing to complete with.
  if (ready && __atomic_load_n(cq_tail_, __ATOMIC_ACQUIRE) != *cq_head_) ready = false;
  if (!ready) release(true);  // nothing armed: refused, or ended at once
  if (ready) hold_no_descriptor();
  return ready;
}

// Where the kernel lets this thread know the ring by a number of its own (Linux 5.18), its
// descriptor is closed: the ring takes none of the run's descriptors, which a low limit counts
// out for the outputs, and a child made by fork gets no copy. Another thread could not arm the
// read again by that number; the notices would then be read from their descriptor, as when
// the kernel refuses.
void NoticeRing::hold_no_descriptor() {
  io_uring_rsrc_update update{};
  update.offset = ~0u;  // any free number
  update.data = static_cast<unsigned>(ring_fd_);
  if (io_uring_register(ring_fd_, IORING_REGISTER_RING_FDS, &update, 1) != 1) return;
  close(ring_fd_);
  ring_fd_ = static_cast<int>(update.offset);
  enter_flags_ = IORING_ENTER_REGISTERED_RING;
}

// One mapping holds both queues' heads, tails and the completions (IORING_FEAT_SINGLE_MMAP).
bool NoticeRing::map_rings(const io_uring_params& params) {
  rings_ = mmap(nullptr, rings_size_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, ring_fd_, IORING_OFF_SQ_RING);
  entries_ = mmap(nullptr, entries_size_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, ring_fd_, IORING_OFF_SQES);
  if (rings_ == MAP_FAILED || entries_ == MAP_FAILED) return false;
  sq_tail_ = at<unsigned>(rings_, params.sq_off.tail);
  sq_mask_ = at<unsigned>(rings_, params.sq_off.ring_mask);
  sq_array_ = at<unsigned>(rings_, params.sq_off.array);
  sq_flags_ = at<unsigned>(rings_, params.sq_off.flags);
  cq_head_ = at<unsigned>(rings_, params.cq_off.head);
  cq_tail_ = at<unsigned>(rings_, params.cq_off.tail);
  cq_mask_ = at<unsigned>(rings_, params.cq_off.ring_mask);
  cqes_ = at<io_uring_cqe>(rings_, params.cq_off.cqes);
  return true;
}

bool NoticeRing::provide_buffers() {
  void* buffers = mmap(nullptr, size_t{kBuffers} * kBufferSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  buffer_ring_ = mmap(nullptr, sizeof(io_uring_buf) * kBuffers, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (buffers == MAP_FAILED || buffer_ring_ == MAP_FAILED) return false;
  buffers_ = static_cast<char*>(buffers);
  io_uring_buf_reg reg{};
  reg.ring_addr = reinterpret_cast<uintptr_t>(buffer_ring_);
  reg.ring_entries = kBuffers;
  reg.bgid = kBufferGroup;
  if (io_uring_register(ring_fd_, IORING_REGISTER_PBUF_RING, &reg, 1) != 0) return false;
  for (uint16_t b = 0; b < kBuffers; ++b) give_back(b);
  return true;
}

// The ring is an array of io_uring_buf whose first slot's resv field is the tail. Not reached
// through io_uring_buf_ring: in C++ the empty struct before its flexible array takes a byte,
// which moves the array off the slots the kernel reads.
void NoticeRing::give_back(uint16_t buffer) {
  auto* slots = static_cast<io_uring_buf*>(buffer_ring_);
  io_uring_buf& slot = slots[buffers_given_ & (kBuffers - 1)];
  slot.addr = reinterpret_cast<uintptr_t>(buffers_ + size_t{buffer} * kBufferSize);
  slot.len = kBufferSize;
  slot.bid = buffer;
  // The kernel reads the slot only once it sees the tail that covers it.
  __atomic_store_n(&slots[0].resv, ++buffers_given_, __ATOMIC_RELEASE);
}

bool NoticeRing::arm() {
  unsigned tail = *sq_tail_;
  unsigned index = tail & *sq_mask_;
  io_uring_sqe* entry = static_cast<io_uring_sqe*>(entries_) + index;
  std::memset(entry, 0, sizeof *entry);
  entry->opcode = kReadMultishot;
  entry->fd = notices_;
  entry->flags = IOSQE_BUFFER_SELECT;
  entry->buf_group = kBufferGroup;
  sq_array_[index] = index;
  __atomic_store_n(sq_tail_, tail + 1, __ATOMIC_RELEASE);
  int submitted;
  do {
    submitted = io_uring_enter(ring_fd_, 1, enter_flags_);
  } while (submitted < 0 && errno == EINTR);
  armed_ = submitted == 1;
  return armed_;
}

// The completions are read up to the tail that the kernel last wrote, and the head written
// back frees their slots; the buffers they name are given back once handed over. A read armed
// again completes with what waits before the call that armed it returns, which is taken too.
NoticeRing::Taken NoticeRing::take(Each each, void* context) {
  if (ring_fd_ < 0) return Taken::kAll;
  bool lost = false;
  for (int arms = 0;; ++arms) {
    if (!take_completions(each, context)) lost = true;
    if (armed_) break;
    // Ended again and again with the buffers given back each time: something is wrong, and
    // the caller reads the descriptor itself from now on, where the unread notices wait.
    if (arms == kMostArms || !arm()) {
      release(true);  // nothing armed
      break;
    }
  }
  return lost ? Taken::kSomeMayBeLost : Taken::kAll;
}

// False when the read ended with an error other than running out of buffers, before which
// it read nothing.
bool NoticeRing::take_completions(Each each, void* context) {
  bool whole = true;
  for (int round = 0; round < kMostRounds; ++round) {
    unsigned head = *cq_head_;
    unsigned tail = __atomic_load_n(cq_tail_, __ATOMIC_ACQUIRE);
    for (; head != tail; ++head) {
      const io_uring_cqe& done = static_cast<const io_uring_cqe*>(cqes_)[head & *cq_mask_];
      auto buffer = static_cast<uint16_t>(done.flags >> IORING_CQE_BUFFER_SHIFT);
      if ((done.flags & IORING_CQE_F_BUFFER) && buffer < kBuffers) {
        size_t size = done.res > 0 ? std::min(static_cast<size_t>(done.res), kBufferSize) : 0;
        if (size > 0) each(context, buffers_ + size_t{buffer} * kBufferSize, size);
        give_back(buffer);
      }
      if (!(done.flags & IORING_CQE_F_MORE)) {
        armed_ = false;
        if (done.res < 0 && done.res != -ENOBUFS) whole = false;
      }
    }
    __atomic_store_n(cq_head_, head, __ATOMIC_RELEASE);
    // Completions the queue had no room for wait in the kernel until it is entered.
    if (!(__atomic_load_n(sq_flags_, __ATOMIC_ACQUIRE) & IORING_SQ_CQ_OVERFLOW)) return whole;
    if (io_uring_enter(ring_fd_, 0, IORING_ENTER_GETEVENTS | enter_flags_) < 0 && errno != EINTR) return false;
  }
  return false;  // still more waiting in the kernel: as good as lost
}

}  // namespace dos
