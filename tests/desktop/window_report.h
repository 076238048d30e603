// The program's report of its windows (SNIPEX_WINDOW_REPORT), read back by a test: where
// each window and control is on the screen and what state it is in.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tests/desktop/x_session.h"

namespace desktop_testing {

struct Entry {
  Rect place;
  bool selected = false;
  std::string text;
};

struct Control {
  int id = 0;
  std::string kind;  // radio, button, check, edit, list, static
  Rect place;
  bool enabled = false;
  int state = 0;  // checked, or the selected entries of a list
  bool focused = false;
  std::string text;  // UTF-8
  std::vector<Entry> entries;
};

struct Window {
  unsigned long xid = 0;
  std::string kind;  // dialog, box, menu
  Rect place;
  bool enabled = false;
  bool active = false;
  std::string title;  // UTF-8
  std::vector<Control> controls;
  std::vector<Entry> entries;  // of a menu

  const Control* control(int id) const;
  const Control* button(const std::string& text) const;
  const Entry* entry(const std::string& text) const;
};

struct Report {
  std::vector<Window> windows;
  const Window* window(const std::string& title, const std::string& kind = "dialog") const;
  const Window* of_kind(const std::string& kind) const;
};

/// The report as the file holds it now; false while it is missing or not yet whole.
bool read_report(const std::string& path, Report& report);
/// Polls the window report at `report_path` (read into `report`) until `done` holds of it;
/// the reason, else empty, when `program` is not running or ends first (it is set to -1), or
/// when kPatienceMs passed (it is then stopped).
std::string wait_for_report(pid_t& program, const std::string& report_path, Report& report, const std::string& what,
                            const std::function<bool(const Report&)>& done);

}  // namespace desktop_testing
