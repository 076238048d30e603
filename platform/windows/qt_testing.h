// Helpers of the windows tests: code page 932 literals, the offscreen desktop's turns, and the
// windows that a test answers.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>

#include "platform/cp932/cp932.h"

namespace windows_testing {

/// A UTF-8 literal in the program's code page 932, whatever the compiler's execution charset.
inline std::string sjis(const char8_t* utf8) {
  return platform::utf8_to_cp932(reinterpret_cast<const char*>(utf8));
}

/// Lets the desktop take its turns until `done` holds, for at most a bounded number of turns;
/// gives whether it came to hold.
bool run_until(const std::function<bool()>& done);

/// Deletes the widgets whose windows were closed (their deletion waits for the loop).
void flush_deleted();

/// Runs `action` once the loop that the test is about to start (a modal dialog, a box) runs.
inline void when_shown(std::function<void()> action) { QTimer::singleShot(0, std::move(action)); }

/// The visible top-level widget of type T shown last, or none.
template <class T>
T* shown() {
  T* found = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* t = dynamic_cast<T*>(w); t && t->isVisible()) found = t;
  return found;
}

}  // namespace windows_testing
