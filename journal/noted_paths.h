// The host paths a journal has noted in this run, each remembered only by a 128-bit fingerprint
// of its bytes and a few marks: a run of many thousand outputs keeps some 24 bytes per output,
// not the path. Two paths of one run that share a fingerprint would need some 2^62 paths first.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace journal {

struct PathFingerprint {
  uint64_t high = 0;
  uint64_t low = 0;
  bool operator==(const PathFingerprint& other) const { return high == other.high && low == other.low; }
};

PathFingerprint fingerprint_of(std::string_view path);

class NotedPaths {
 public:
  enum Mark : uint8_t {
    kNoted = 1,   // its record is written
    kOld = 2,     // a regular file was there before the run
    kLinked = 4,  // its old inode is held by a hard link
  };

  /// The marks of the path, 0 for one never noted (or forgotten).
  uint8_t marks(const PathFingerprint& path) const;
  bool has(const PathFingerprint& path, Mark mark) const { return (marks(path) & mark) != 0; }
  void add(const PathFingerprint& path, Mark mark);
  /// The path is as if never noted.
  void forget(const PathFingerprint& path);

 private:
  // 16 bytes: the fingerprint's last three bits of `high` give way to the marks, and a slot
  // whose `low` is 0 is free (no fingerprint has one).
  struct Slot {
    uint64_t high_and_marks = 0;
    uint64_t low = 0;
  };
  static constexpr uint64_t kMarkBits = 7;
  size_t slot_of(const PathFingerprint& path) const;
  void grow();

  std::vector<Slot> slots_;  // open addressing, a power of two long, at most 3/4 used
  size_t used_ = 0;
};

}  // namespace journal
