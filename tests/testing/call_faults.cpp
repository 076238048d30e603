// Counting, failing and holding the system calls of the platform layer for a test.
#include "tests/testing/call_faults.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>

namespace testing_support {
namespace {

constexpr int kMostSecondsPaused = 120;  // a bound for a test that went wrong, not a measurement

// The host path of the file a call is about: its own, or what its descriptor has open.
std::string file_of(const platform::sys::CallSite& site) {
  if (site.path) return site.path;
  if (site.fd < 0) return {};
  char target[PATH_MAX];
  std::string link = "/proc/self/fd/" + std::to_string(site.fd);
  ssize_t n = readlink(link.c_str(), target, sizeof target);
  return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

}  // namespace

CallFaults::CallFaults() : previous_(platform::sys::set_call_watcher(this)) {}

CallFaults::~CallFaults() { platform::sys::set_call_watcher(previous_); }

void CallFaults::fail(const CallMatch& match, int error, long times) {
  std::lock_guard<std::mutex> lock(mutex_);
  rules_.push_back({match, match.nth + times - 1, [error] { return error; }});
}

void CallFaults::at(const CallMatch& match, Action action) {
  std::lock_guard<std::mutex> lock(mutex_);
  rules_.push_back({match, match.nth, std::move(action)});
}

void CallFaults::pause(const CallMatch& match) {
  at(match, [this] { return wait_released(); });
}

// Runs in the paused call's thread, without the lock that wait_for_pause and release take. A
// test that never lets the call go is not waited for beyond kMostSecondsPaused: the call then
// fails, so that the run ends.
int CallFaults::wait_released() {
  std::unique_lock<std::mutex> lock(mutex_);
  paused_ = true;
  changed_.notify_all();
  bool released = changed_.wait_for(lock, std::chrono::seconds(kMostSecondsPaused), [this] { return released_; });
  paused_ = false;
  released_ = false;
  if (released) return 0;
  ADD_FAILURE() << "a paused call waited " << kMostSecondsPaused << " s for the test to let it go; it fails";
  return ETIMEDOUT;
}

bool CallFaults::wait_for_pause(int seconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::seconds(seconds), [this] { return paused_; });
}

void CallFaults::release() {
  std::lock_guard<std::mutex> lock(mutex_);
  released_ = true;
  changed_.notify_all();
}

void CallFaults::watch(Watch watch) {
  std::lock_guard<std::mutex> lock(mutex_);
  watch_ = std::move(watch);
}

long CallFaults::count(Call call) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return counts_[static_cast<int>(call)];
}

bool CallFaults::matches(Rule& rule, const platform::sys::CallSite& site, const std::string& file) {
  if (rule.match.call != site.call) return false;
  if (rule.match.flags != 0 && (rule.match.flags & site.flags) == 0) return false;
  if (!rule.match.file.empty() && file.find(rule.match.file) == std::string::npos) return false;
  ++rule.seen;
  return rule.seen >= rule.match.nth && rule.seen <= rule.last;
}

// The action runs outside the lock: it may pause, or call what makes calls again.
int CallFaults::before(const platform::sys::CallSite& site) {
  Action action;
  Watch watch;
  std::string file;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++counts_[static_cast<int>(site.call)];
    bool file_known = false;
    if (watch_) {
      file = file_of(site);
      file_known = true;
      watch = watch_;
    }
    for (Rule& rule : rules_) {
      if (!rule.match.file.empty() && !file_known) {
        file = file_of(site);
        file_known = true;
      }
      if (matches(rule, site, file) && !action) action = rule.action;
    }
  }
  if (watch) watch(site, file);
  return action ? action() : 0;
}

}  // namespace testing_support
