// The notices of an inotify descriptor, read by the kernel into this program's memory as they
// are queued, through an io_uring: learning whether one has come is a look at shared memory,
// not a system call, whoever made the change.
#pragma once

#include <cstddef>
#include <cstdint>

struct io_uring_params;

namespace dos {

class NoticeRing {
 public:
  NoticeRing() = default;
  ~NoticeRing();
  NoticeRing(const NoticeRing&) = delete;
  NoticeRing& operator=(const NoticeRing&) = delete;

  /// False where the kernel gives no such ring (no io_uring, or none that reads repeatedly),
  /// or where SNIPEX_NO_NOTICE_RING is set: the notices are then read as before.
  bool start(int notices);
  /// Whether SNIPEX_NO_NOTICE_RING asks that no ring be used.
  static bool refused();
  /// Whether a ring would start here, asked of an inotify descriptor of its own.
  static bool available();
  bool running() const { return ring_fd_ >= 0; }

  /// What take found: every notice that had come was handed over, or some may not have been
  /// (the kernel stopped reading and its error leaves no proof that none was lost).
  enum class Taken { kAll, kSomeMayBeLost };
  /// Hands `each` the notices that have come since the last take, whole, in order, a buffer at
  /// a time; re-arms the read where the kernel stopped it. Costs no system call unless it did.
  using Each = void (*)(void* context, const char* notices, size_t size);
  Taken take(Each each, void* context);

  /// Leaves the ring to the process that made it, in a child made by fork, which shares its
  /// memory: the child may start one of its own.
  void abandon();

 private:
  bool map_rings(const struct io_uring_params& params);
  bool provide_buffers();
  bool arm();
  bool take_completions(Each each, void* context);
  void give_back(uint16_t buffer);
  void release(bool buffers_too);
  void hold_no_descriptor();

  int ring_fd_ = -1;           // the ring's descriptor, or its number for this thread
  unsigned enter_flags_ = 0;  // IORING_ENTER_REGISTERED_RING with a number
  int notices_ = -1;
  bool armed_ = false;
  bool forked_ = false;  // abandoning in a child, which has no number of the parent's ring
  // The queues shared with the kernel: submissions, their entries, completions.
  void* rings_ = nullptr;
  size_t rings_size_ = 0;
  void* entries_ = nullptr;
  size_t entries_size_ = 0;
  // The buffers that the kernel fills, and the ring by which they are given to it.
  char* buffers_ = nullptr;
  void* buffer_ring_ = nullptr;
  uint16_t buffers_given_ = 0;
  // Into rings_.
  unsigned* sq_tail_ = nullptr;
  unsigned* sq_mask_ = nullptr;
  unsigned* sq_array_ = nullptr;
  unsigned* sq_flags_ = nullptr;
  unsigned* cq_head_ = nullptr;
  unsigned* cq_tail_ = nullptr;
  unsigned* cq_mask_ = nullptr;
  void* cqes_ = nullptr;
};

}  // namespace dos
