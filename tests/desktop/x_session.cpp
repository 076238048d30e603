/*
 * Starts a private X server with openbox on it, sends it pointer and key events, and asks it about
 * windows, focus and captions. The constructor goes through server, connection, XTest check and
 * window manager in that order, and stops at the first failure, leaving its text in error_. The
 * other methods use display_ unchecked, so they need a session that came up and whose server was
 * not killed. Requests that change something end in XSync, which returns once the server has
 * processed them; what the window manager does with them comes later and is polled for. The
 * process helpers at namespace level serve both the session and the tests.
 */
#include "tests/desktop/x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstring>

extern char** environ;

namespace desktop_testing {
namespace {

constexpr int kServerStartMs = 90000;  // bounds for a machine that is slow, not measurements
constexpr int kManagerStartMs = 90000;
constexpr int kStopMs = 5000;
constexpr int kPollMs = 20;

// Reads the display number that Xvfb writes to `fd` once it listens.
std::string read_display_number(int fd, long long deadline) {
  std::string number;
  while (now_ms() < deadline) {
    // Waiting in slices of kPollMs lets the loop look at the deadline even when nothing is
    // written.
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, kPollMs) <= 0) continue;
    char c;
    ssize_t n = read(fd, &c, 1);
    // Zero bytes means that no write end is open any more: Xvfb ended before it finished the line.
    // A number cut off this way is not used.
    if (n <= 0) return {};
    if (c == '\n') return number;
    number += c;
  }
  return {};
}

}  // namespace

long long now_ms() {
  timespec t;
  // The monotonic clock does not jump when the system time is set, so deadlines stay right.
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

void pause_ms(int ms) {
  // tv_nsec must stay below one second: 1500 ms becomes 1 s and 500000000 ns.
  timespec t{ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&t, nullptr);
}

pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
  // The caller's entries go before the inherited ones because getenv commonly returns the first
  // match: a given DISPLAY then wins over the one of this process.
  std::vector<std::string> env_text(environment);
  for (char** e = environ; *e; ++e) env_text.emplace_back(*e);
  std::vector<char*> args, env;
  // The pointers lead into the strings of argv and env_text, so both must be complete and
  // unchanged from here until the spawn; a vector that grew would move its strings.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  for (const std::string& e : env_text) env.push_back(const_cast<char*>(e.c_str()));
  args.push_back(nullptr);
  env.push_back(nullptr);
  pid_t pid = -1;
  // posix_spawnp looks the program up in PATH and needs args[0], so argv must not be empty.
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), env.data()) != 0) return -1;
  return pid;
}

int exit_status_if_ended(pid_t pid) {
  int status = 0;
  // waitpid gives 0 while the child runs and -1 when there is no such child, and both come out as
  // -1. The status can be collected once only; a later call for the same pid gives -1 as well.
  if (waitpid(pid, &status, WNOHANG) != pid) return -1;
  // A death by signal is told as a shell does: SIGKILL, signal 9, gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void stop_program(pid_t& program) {
  // The check also collects a program that has already ended, so no signal goes to a pid that the
  // system may have given away again.
  if (program > 0 && exit_status_if_ended(program) < 0) {
    kill(program, SIGKILL);
    waitpid(program, nullptr, 0);
  }
  program = -1;
}

XSession::XSession(const std::string& screen) {
  if (!start_server(screen)) return;
  display_ = XOpenDisplay(name_.c_str());
  if (!display_) {
    error_ = "cannot open the display " + name_;
    return;
  }
  int event, error, major, minor;
  if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) {
    error_ = "the X server has no XTest";
    return;
  }
  start_window_manager();
}

XSession::~XSession() {
  // The connection closes while the server still runs, since Xlib ends the process when it finds a
  // connection broken. The window manager goes next, before the server it depends on.
  if (display_) XCloseDisplay(display_);
  stop(window_manager_);
  stop(server_);
}

bool XSession::start_server(const std::string& screen) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) {
    error_ = "no pipe";
    return false;
  }
  // The write end goes to Xvfb under its own number; the test keeps only the read end.
  fcntl(pipe_fds[0], F_SETFD, FD_CLOEXEC);
  // The colour depth is added here: "1280x1024" is passed as "1280x1024x24".
  server_ = spawn({"Xvfb", "-displayfd", std::to_string(pipe_fds[1]), "-screen", "0", screen + "x24", "-nolisten",
                   "tcp"},
                  {});
  // Were this copy left open, the read end would never report the end of the pipe if Xvfb died
  // early, and the wait would run to its deadline.
  close(pipe_fds[1]);
  std::string number = server_ > 0 ? read_display_number(pipe_fds[0], now_ms() + kServerStartMs) : "";
  close(pipe_fds[0]);
  if (number.empty()) {
    error_ = "Xvfb did not start (is the package xvfb installed?)";
    return false;
  }
  name_ = ":" + number;
  return true;
}

// The window that a property of the root window holds, as the window manager set it; 0 for none.
unsigned long XSession::root_window_property(const char* name) const {
  // True asks for an existing atom only. None means that nobody on this server has named the
  // property yet, so it cannot be set.
  Atom property = XInternAtom(display_, name, True);
  if (property == None) return 0;
  Atom type;
  int format;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  int got = XGetWindowProperty(display_, DefaultRootWindow(display_), property, 0, 1, False, XA_WINDOW, &type, &format,
                               &items, &after, &data);
  // Xlib hands over items of format 32 as an array of long, eight bytes each on 64-bit Linux,
  // hence the cast to unsigned long and not to a 32-bit type. A property of another type gives no
  // items and so 0.
  unsigned long window = got == Success && items == 1 && format == 32 ? *reinterpret_cast<unsigned long*>(data) : 0;
  if (data) XFree(data);
  return window;
}

bool XSession::window_manager_running() const { return root_window_property("_NET_SUPPORTING_WM_CHECK") != 0; }

unsigned long XSession::active_window() const { return root_window_property("_NET_ACTIVE_WINDOW"); }

bool XSession::start_window_manager() {
  window_manager_ = spawn({"openbox", "--sm-disable"}, {"DISPLAY=" + name_});
  long long deadline = now_ms() + kManagerStartMs;
  while (window_manager_ > 0 && now_ms() < deadline) {
    if (window_manager_running()) return true;
    if (exit_status_if_ended(window_manager_) >= 0) break;
    pause_ms(kPollMs);
  }
  error_ = "openbox did not start (is the package openbox installed?)";
  return false;
}

unsigned long XSession::focus_window() const {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display_, &focus, &revert);
  // PointerRoot is a special value, not a window: the focus follows the pointer. No focus at all
  // is None, which is 0 already.
  return focus == PointerRoot ? 0 : focus;
}

// Works as a round trip: a never mapped probe window asks for its frame extents, and the window
// manager answers by setting a property on it. The request queues behind the events sent before
// it, so the answer shows that those were taken first.
bool XSession::window_manager_caught_up() const {
  Window probe = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
  Atom request = XInternAtom(display_, "_NET_REQUEST_FRAME_EXTENTS", False);
  Atom extents = XInternAtom(display_, "_NET_FRAME_EXTENTS", False);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = probe;
  event.xclient.message_type = request;
  event.xclient.format = 32;
  // With these masks the event goes to the client that manages the root's children, which is the
  // window manager.
  XSendEvent(display_, DefaultRootWindow(display_), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XSync(display_, False);
  bool answered = false;
  for (long long deadline = now_ms() + kManagerStartMs; !answered && now_ms() < deadline; pause_ms(kPollMs)) {
    Atom type;
    int format;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // The answer is four numbers, one for each side of the frame. Until it is there the call still
    // succeeds, but with no items, so the count has to be checked too.
    answered = XGetWindowProperty(display_, probe, extents, 0, 4, False, AnyPropertyType, &type, &format, &items,
                                  &after, &data) == Success && items == 4;
    if (data) XFree(data);
  }
  XDestroyWindow(display_, probe);
  XSync(display_, False);
  return answered;
}

namespace {

std::vector<Window> children_of(Display* display, Window w) {
  Window root, parent, *children = nullptr;
  unsigned int count = 0;
  std::vector<Window> found;
  if (!XQueryTree(display, w, &root, &parent, &children, &count)) return found;
  for (unsigned int i = 0; i < count; ++i) found.push_back(children[i]);
  // The list belongs to Xlib's allocator; the ids were copied out before it is freed.
  if (children) XFree(children);
  return found;
}

// The width of a window that shows and is tall enough for text; 0 for the frame's thin
// border parts and the parts not shown.
int text_width_of(Display* display, Window w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(display, w, &a) || a.map_state != IsViewable || a.height < 8) return 0;
  return a.width;
}

}  // namespace

Image XSession::caption_label(unsigned long xid) const {
  Image image;
  Window frame = frame_of(xid);
  if (!frame) return image;
  // The title bar is the frame's child that holds the label, the icon and the buttons; the
  // label is the widest of them.
  Window label = 0;
  for (Window part : children_of(display_, frame)) {
    std::vector<Window> inside = children_of(display_, part);
    // Parts with fewer than three children are taken for borders or for the client's own area, not
    // for the title bar.
    if (inside.size() < 3) continue;
    for (Window w : inside)
      if (text_width_of(display_, w) > (label ? text_width_of(display_, label) : 0)) label = w;
  }
  if (!label) return image;
  XWindowAttributes attributes;
  // XGetImage on a window that is not viewable is an X error, which by default ends the process,
  // so the state is asked again right before it.
  if (!XGetWindowAttributes(display_, label, &attributes) || attributes.map_state != IsViewable) return image;
  XImage* drawn = XGetImage(display_, label, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (!drawn) return image;
  // The size is set only once there are pixels, so each earlier return gives an image of 0 by 0.
  image.w = attributes.width;
  image.h = attributes.height;
  // Row by row is the order that Image::at counts on: at width 100, the pixel x 3, y 2 has index
  // 203.
  for (int y = 0; y < image.h; ++y)
    for (int x = 0; x < image.w; ++x) image.pixels.push_back(XGetPixel(drawn, x, y));
  XDestroyImage(drawn);
  return image;
}

unsigned long XSession::show_titled_window(const std::string& title, int width) {
  Window w = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, static_cast<unsigned>(width), 60, 0, 0,
                                 WhitePixel(display_, DefaultScreen(display_)));
  Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
  // The title is set before the window is mapped, so that the window manager finds it when it
  // first handles the window. The length is in bytes, not characters.
  XChangeProperty(display_, w, XInternAtom(display_, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
  XMapWindow(display_, w);
  XSync(display_, False);
  long long deadline = now_ms() + kManagerStartMs;
  while (now_ms() < deadline && frame_of(w) == 0) pause_ms(kPollMs);
  // Activated as a pager would ask, which the window manager does not refuse.
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = w;
  event.xclient.message_type = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = 2;
  XSendEvent(display_, DefaultRootWindow(display_), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XSync(display_, False);
  while (now_ms() < deadline && active_window() != w) pause_ms(kPollMs);
  if (active_window() == w && window_manager_caught_up()) return w;
  // On failure the window is removed here; the caller has to destroy only a window whose id it
  // got.
  destroy_window(w);
  return 0;
}

void XSession::destroy_window(unsigned long xid) {
  XDestroyWindow(display_, xid);
  XSync(display_, False);
}

void XSession::kill_server() {
  // The connection is dead now: closing it would end this process in Xlib's error handler.
  display_ = nullptr;
  // SIGKILL comes first so that the server gets no chance to shut down in order; stop() then
  // merely collects it.
  if (server_ > 0) kill(server_, SIGKILL);
  stop(server_);
  stop(window_manager_);
}

// Asks with SIGTERM, polls for up to kStopMs, then kills. Setting pid to -1 makes a second call do
// nothing, so the destructor may follow kill_server().
void XSession::stop(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  long long deadline = now_ms() + kStopMs;
  while (exit_status_if_ended(pid) < 0) {
    if (now_ms() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      break;
    }
    pause_ms(kPollMs);
  }
  pid = -1;
}

void XSession::click(Point at) {
  // Screen -1 means the one the pointer is on. Motion, press and release are handled in the order
  // sent, so the click lands at the new place.
  XTestFakeMotionEvent(display_, -1, at.x, at.y, CurrentTime);
  XTestFakeButtonEvent(display_, 1, True, CurrentTime);
  XTestFakeButtonEvent(display_, 1, False, CurrentTime);
  XSync(display_, False);
}

void XSession::wheel(Point at, unsigned button, int clicks) {
  XTestFakeMotionEvent(display_, -1, at.x, at.y, CurrentTime);
  // X has no wheel event: one notch is a press and release of the button, so three clicks send
  // three pairs.
  for (int i = 0; i < clicks; ++i) {
    XTestFakeButtonEvent(display_, button, True, CurrentTime);
    XTestFakeButtonEvent(display_, button, False, CurrentTime);
  }
  XSync(display_, False);
}

void XSession::key(unsigned long keysym, const std::vector<unsigned long>& modifiers) {
  // Modifiers go down in the given order and up in reverse: Control, Shift, then the key, then
  // Shift up, Control up. A keysym is only mapped to its key, so a shifted character needs Shift
  // among the modifiers.
  for (unsigned long m : modifiers) XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, m), True, CurrentTime);
  KeyCode code = XKeysymToKeycode(display_, keysym);
  XTestFakeKeyEvent(display_, code, True, CurrentTime);
  XTestFakeKeyEvent(display_, code, False, CurrentTime);
  for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m)
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, *m), False, CurrentTime);
  XSync(display_, False);
}

std::vector<unsigned long> XSession::stacking() const {
  Window root, parent, *children = nullptr;
  unsigned int count = 0;
  std::vector<unsigned long> order;
  if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) return order;
  // XQueryTree lists children from bottom to top. These are all children of the root, unmapped
  // ones included.
  for (unsigned int i = 0; i < count; ++i) order.push_back(children[i]);
  if (children) XFree(children);
  return order;
}

unsigned long XSession::frame_of(unsigned long xid) const {
  Window w = xid;
  Window root_window = DefaultRootWindow(display_);
  // Climbs from parent to parent until the root is the next one up. A window directly under the
  // root is therefore its own frame, and one more than 16 levels down gives 0.
  for (int depth = 0; depth < 16; ++depth) {
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_, w, &root, &parent, &children, &count)) return 0;
    if (children) XFree(children);
    if (parent == root_window) return w;
    w = parent;
  }
  return 0;
}

Rect XSession::frame_rect(unsigned long xid) const {
  Window frame = frame_of(xid);
  Window root;
  int x = 0, y = 0;
  unsigned int w = 0, h = 0, border = 0, depth = 0;
  if (!frame || !XGetGeometry(display_, frame, &root, &x, &y, &w, &h, &border, &depth)) return {};
  // X gives the size without the border, while x and y are the border's outer corner: 100 wide
  // with a border of 1 makes 102.
  return {x, y, static_cast<int>(w + 2 * border), static_cast<int>(h + 2 * border)};
}

}  // namespace desktop_testing
