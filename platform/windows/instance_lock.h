// The test for a running copy of the program: an exclusive lock on a file in the prefix.
#pragma once

#include <string>

namespace win {

class InstanceLock {
 public:
  /// Locks `prefix_dir`/snipex.lock for the life of the object, without waiting.
  explicit InstanceLock(const std::string& prefix_dir);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  /// True when another process (or another lock object) holds the lock. A prefix where the
  /// file cannot be made tells of no other instance: the program then meets the missing
  /// prefix with its own message.
  bool another_instance() const { return another_; }
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  bool another_ = false;
};

}  // namespace win
