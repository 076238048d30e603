// A desktop of its own for a test: Xvfb on a free display (it names the display itself,
// through -displayfd, so tests running side by side never meet), the openbox window
// manager on it, and real pointer and key events sent through the X server (XTest).
#pragma once

#include <sys/types.h>

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace desktop_testing {

/// How long a test waits for the program under test: a bound for a program that went wrong,
/// not a measurement.
constexpr int kPatienceMs = 90000;

struct Point {
  int x = 0;
  int y = 0;
};

/// The pixels of a window, row by row.
struct Image {
  int w = 0, h = 0;
  std::vector<unsigned long> pixels;
  unsigned long at(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]; }
};

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  Point centre() const { return {x + w / 2, y + h / 2}; }
  bool intersects(const Rect& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
};

class XSession {
 public:
  /// `screen` is the size of the X server's screen, as Xvfb takes it ("800x600").
  explicit XSession(const std::string& screen = "1280x1024");
  ~XSession();
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  /// Empty when the desktop is up; else what failed.
  const std::string& error() const { return error_; }
  /// ":N", for the DISPLAY of the programs the test starts.
  const std::string& display_name() const { return name_; }

  /// Moves the pointer to `at` and clicks the left button there.
  void click(Point at);
  /// Turns the pointer's wheel at `at` by `clicks` notches: button 4 up, 5 down, 6 left, 7 right.
  void wheel(Point at, unsigned button, int clicks);
  /// Presses and releases the key of `keysym`, with the modifier keys held around it.
  void key(unsigned long keysym, const std::vector<unsigned long>& modifiers = {});
  /// The top-level windows (the window manager's frames) from the bottom to the top.
  std::vector<unsigned long> stacking() const;
  /// The top-level window (frame) that holds the client window `xid`; 0 when none does.
  unsigned long frame_of(unsigned long xid) const;
  /// Where the frame of client window `xid` is on the screen, its caption and borders included.
  Rect frame_rect(unsigned long xid) const;
  /// The window that has the X server's input focus; 0 for none.
  unsigned long focus_window() const;
  /// Returns once the window manager has dealt with every event sent to it so far (it answers
  /// a request for a new window's frame extents), false when it did not answer in time.
  bool window_manager_caught_up() const;
  /// What the window manager drew as the caption of client window `xid`: the pixels of its
  /// frame's label (the widest window in the frame's title bar); empty when there is none.
  Image caption_label(unsigned long xid) const;
  /// A window of the test's own, `width` pixels wide, with the caption `title` (UTF-8), mapped
  /// and made the active one; 0 when the window manager did not frame and activate it in time.
  unsigned long show_titled_window(const std::string& title, int width);
  void destroy_window(unsigned long xid);
  /// Kills the X server at once, as a logout can; the session is unusable afterwards.
  void kill_server();
  /// The client window that the window manager made the active one (_NET_ACTIVE_WINDOW of the
  /// root window); 0 when none is.
  unsigned long active_window() const;

 private:
  bool start_server(const std::string& screen);
  bool start_window_manager();
  bool window_manager_running() const;
  unsigned long root_window_property(const char* name) const;
  void stop(pid_t& pid);

  std::string error_;
  std::string name_;
  pid_t server_ = -1;
  pid_t window_manager_ = -1;
  Display* display_ = nullptr;
};

/// A monotonic clock in milliseconds, and a pause of `ms` of it.
long long now_ms();
void pause_ms(int ms);

/// Starts `argv` with `environment` added to this process's; -1 when it cannot be started.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment);
/// The exit status of `pid` once it has ended, else -1 (it is not waited for).
int exit_status_if_ended(pid_t pid);
/// Kills `program` unless it has ended, waits for it, and sets it to -1.
void stop_program(pid_t& program);

}  // namespace desktop_testing
