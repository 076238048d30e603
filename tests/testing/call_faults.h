// CallFaults: a test's hand in the platform layer's system calls (platform/system_calls.h). For
// its lifetime it counts the calls by kind and makes chosen ones fail, run an action first
// (kill the process, send it a signal, change a file), or wait until the test lets them go.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/seam/system_calls.h"

namespace testing_support {

using platform::sys::Call;

/// Which call: the `nth` (from 1) of the kind `call` since the CallFaults was made, counting
/// only the calls on files whose host path contains `file` when that is not empty (a call on a
/// descriptor is taken on the file the descriptor has open), and with `flags` only the calls
/// made with one of them (a renameat2's RENAME_EXCHANGE, RENAME_NOREPLACE).
struct CallMatch {
  Call call;
  long nth = 1;
  std::string file;
  unsigned flags = 0;
};

class CallFaults : public platform::sys::CallWatcher {
 public:
  /// 0 to let the call be made, else the errno it fails with.
  using Action = std::function<int()>;
  /// Told of every call before any rule acts on it, with the host path of its file (empty for
  /// none). It must make no call through the seam itself.
  using Watch = std::function<void(const platform::sys::CallSite& site, const std::string& file)>;

  CallFaults();
  ~CallFaults() override;
  CallFaults(const CallFaults&) = delete;
  CallFaults& operator=(const CallFaults&) = delete;

  /// The matching call fails with `error`, and so do the `times` - 1 calls that match after it.
  void fail(const CallMatch& match, int error, long times = 1);
  /// `action` runs just before the matching call.
  void at(const CallMatch& match, Action action);
  /// The matching call waits, made by another thread, until `release`.
  void pause(const CallMatch& match);
  /// True once a call waits at the pause; false when none has come within `seconds`.
  bool wait_for_pause(int seconds);
  void release();
  /// `watch` is told of every call from now on (one watch at a time).
  void watch(Watch watch);

  /// Calls of the kind made (or failed) so far.
  long count(Call call) const;

  int before(const platform::sys::CallSite& site) override;

 private:
  struct Rule {
    CallMatch match;
    long last;  // the rule holds for the calls nth to last
    Action action;
    long seen = 0;
  };

  bool matches(Rule& rule, const platform::sys::CallSite& site, const std::string& file);
  int wait_released();

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Rule> rules_;
  Watch watch_;
  long counts_[platform::sys::kCallKinds] = {};
  bool paused_ = false;
  bool released_ = false;
  platform::sys::CallWatcher* previous_;
};

}  // namespace testing_support
