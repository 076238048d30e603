// A small file system of its own for a test folder, so that a test can run a split into a
// full disk: a tmpfs mounted in a mount namespace of the test process (which its children
// share), taken away again by the destructor. It needs root; without it `mounted` is false.
#pragma once

#include <string>

namespace testing_support {

class SmallFileSystem {
 public:
  /// Mounts a tmpfs of `bytes` at the existing folder `host_dir`; `read_only` makes it one
  /// that nothing can be written to, not even by root.
  SmallFileSystem(const std::string& host_dir, long bytes, bool read_only = false);
  ~SmallFileSystem();
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  bool mounted() const { return mounted_; }
  /// Why it could not be mounted.
  const std::string& why_not() const { return why_not_; }

 private:
  std::string dir_;
  bool mounted_ = false;
  std::string why_not_;
};

}  // namespace testing_support
