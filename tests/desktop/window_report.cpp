/*
 * Turns the tab-separated text report of a program's windows into nested windows, controls and
 * entries, and polls that file until a test's condition holds. Order in the file carries the
 * nesting: a control line belongs to the window line last read, and an entry line to the latest
 * control or to the window itself. The closing line "end" is what makes a report whole. Each poll
 * rereads the file into the same Report, so pointers from the lookups die with the next read.
 */
#include "tests/desktop/window_report.h"

#include <fstream>
#include <sstream>

namespace desktop_testing {
namespace {

constexpr int kPollMs = 20;

std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, '\t')) fields.push_back(field);
  // getline gives no empty field after a final tab: "a\tb\t" yields two fields, and this adds the
  // third.
  if (!line.empty() && line.back() == '\t') fields.emplace_back();
  return fields;
}

Rect rect_at(const std::vector<std::string>& f, size_t i) {
  return {std::stoi(f[i]), std::stoi(f[i + 1]), std::stoi(f[i + 2]), std::stoi(f[i + 3])};
}

std::string text_from(const std::vector<std::string>& f, size_t i) { return i < f.size() ? f[i] : ""; }

// Lines too short for their kind, and controls or entries before the first window, are dropped.
// The text comes last and may be missing.
void add_line(const std::vector<std::string>& f, Report& report) {
  if (f[0] == "window" && f.size() >= 9) {
    report.windows.push_back({std::stoul(f[1]), f[2], rect_at(f, 3), f[7] == "1", f[8] == "1", text_from(f, 9), {}, {}});
  } else if (f[0] == "control" && f.size() >= 10 && !report.windows.empty()) {
    report.windows.back().controls.push_back(
        {std::stoi(f[1]), f[2], rect_at(f, 3), f[7] == "1", std::stoi(f[8]), f[9] == "1", text_from(f, 10), {}});
  } else if (f[0] == "entry" && f.size() >= 6 && !report.windows.empty()) {
    Window& w = report.windows.back();
    Entry entry{rect_at(f, 1), f[5] == "1", text_from(f, 6)};
    if (w.kind == "menu" || w.controls.empty())
      w.entries.push_back(entry);
    else
      w.controls.back().entries.push_back(entry);
  }
}

}  // namespace

const Control* Window::control(int id) const {
  // A static is passed over even when its id matches, so a later control with that id is found.
  for (const Control& c : controls)
    if (c.id == id && c.kind != "static") return &c;
  return nullptr;
}

const Control* Window::button(const std::string& text) const {
  for (const Control& c : controls)
    if (c.kind == "button" && c.text == text) return &c;
  return nullptr;
}

const Entry* Window::entry(const std::string& text) const {
  for (const Entry& e : entries)
    if (e.text == text) return &e;
  return nullptr;
}

const Window* Report::window(const std::string& title, const std::string& kind) const {
  for (const Window& w : windows)
    if (w.title == title && w.kind == kind) return &w;
  return nullptr;
}

const Window* Report::of_kind(const std::string& kind) const {
  for (const Window& w : windows)
    if (w.kind == kind) return &w;
  return nullptr;
}

bool read_report(const std::string& path, Report& report) {
  std::ifstream in(path);
  if (!in) return false;
  report = Report{};
  std::string line;
  while (std::getline(in, line)) {
    if (line == "end") return true;
    std::vector<std::string> f = fields_of(line);
    if (!f.empty()) add_line(f, report);
  }
  // Without "end" the report holds only the lines read so far.
  return false;
}

std::string wait_for_report(pid_t& program, const std::string& report_path, Report& report, const std::string& what,
                            const std::function<bool(const Report&)>& done) {
  if (program <= 0) return "no program runs to wait for " + what;
  for (long long deadline = now_ms() + kPatienceMs; now_ms() < deadline; pause_ms(kPollMs)) {
    if (read_report(report_path, report) && done(report)) return {};
    int status = exit_status_if_ended(program);
    if (status >= 0) {
      // The exit status was collected just now, so the pid no longer names this child.
      program = -1;
      return "the program ended (status " + std::to_string(status) + ") while waiting for " + what;
    }
  }
  stop_program(program);
  return "waited " + std::to_string(kPatienceMs / 1000) + " s for " + what + ", then killed the program";
}

}  // namespace desktop_testing
