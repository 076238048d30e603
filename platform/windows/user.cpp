// The window calls over the widgets of the dialogs.
#include "platform/windows/user.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QVariant>

#include <string>
#include <vector>

#include "platform/dos/dos_names.h"
#include "platform/windows/control_widgets.h"
#include "platform/windows/dialog_widget.h"
#include "platform/windows/text_bridge.h"

namespace win {
namespace {

// The bytes a window was given, kept beside what Qt shows, so they come back unchanged.
constexpr char kTextProperty[] = "cp932_text";

// The result is cast back to unsigned char so that bytes from 0x80 up still compare above the
// ASCII ones.
unsigned char fold(unsigned char c) { return static_cast<unsigned char>(cp932::to_lower(static_cast<char>(c))); }

// Expects two different bytes: equal ones would give 1, so both comparisons test for equality
// first.
int sign(unsigned char x, unsigned char y) { return x < y ? -1 : 1; }

// An edit is asked for its current text, since the user may have typed into it; other windows give
// back the stored bytes. A window that was never given a text has no such property and yields an
// empty string.
std::string text_of(HWND window) {
  if (!window) return {};
  if (auto* edit = dynamic_cast<EditWidget*>(window)) return edit->cp932();
  return window->property(kTextProperty).toByteArray().toStdString();
}

// The cast of a null pointer is null, so an unknown id and a control that is no button both end as
// null here.
QAbstractButton* button(HWND dialog, int id) {
  return dynamic_cast<QAbstractButton*>(GetDlgItem(dialog, id));
}

}  // namespace

void SetWindowText(HWND window, const char* text) {
  if (!window) return;
  // A string_view must not be built from a null pointer, so null counts as the empty text.
  std::string_view bytes = text ? text : "";
  if (auto* edit = dynamic_cast<EditWidget*>(window)) {
    edit->set_cp932(bytes);
    return;
  }
  window->setProperty(kTextProperty, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
  QString shown = to_qt(bytes);
  // The top-level test comes first, so a dialog gets a title. A control of a kind not named below
  // keeps its bytes in the property but shows nothing new.
  if (window->isWindow())
    window->setWindowTitle(shown);
  else if (auto* label = dynamic_cast<QLabel*>(window))
    label->setText(shown);
  else if (auto* push = dynamic_cast<QAbstractButton*>(window))
    push->setText(shown);
  else if (auto* group = dynamic_cast<QGroupBox*>(window))
    group->setTitle(shown);
}

int GetWindowText(HWND window, char* buffer, int size) { return copy_out(buffer, size, text_of(window)); }

// Counts bytes, not characters: two double-byte characters give 4.
int GetWindowTextLength(HWND window) { return static_cast<int>(text_of(window).size()); }

HWND GetDlgItem(HWND dialog, int id) {
  auto* d = dynamic_cast<DialogWidget*>(dialog);
  return d ? d->control(id) : nullptr;
}

void SetDlgItemText(HWND dialog, int id, const char* text) { SetWindowText(GetDlgItem(dialog, id), text); }

int GetDlgItemText(HWND dialog, int id, char* buffer, int size) {
  return GetWindowText(GetDlgItem(dialog, id), buffer, size);
}

HWND SetFocus(HWND window) {
  // Read before the focus moves, as afterwards GetFocus would name the new window.
  HWND previous = GetFocus();
  if (window) window->setFocus(Qt::OtherFocusReason);
  return previous;
}

HWND GetFocus() { return QApplication::focusWidget(); }

bool EnableWindow(HWND window, bool enable) {
  if (!window) return false;
  bool was_disabled = !window->isEnabled();
  // Only disabling a top-level window needs the detour below; controls, and enabling of either, go
  // straight to Qt.
  if (!window->isWindow() || enable) {
    window->setEnabled(enable);
    return was_disabled;
  }
  // Qt disables the dialogs a window owns along with it; Windows leaves them usable.
  std::vector<QWidget*> owned;
  for (QObject* child : window->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    // WA_ForceDisabled marks a dialog that was disabled by its own call. It is left out, or the
    // loop below would wake it.
    if (w && w->isWindow() && !w->testAttribute(Qt::WA_ForceDisabled)) owned.push_back(w);
  }
  window->setEnabled(false);
  for (QWidget* w : owned) w->setEnabled(true);
  return was_disabled;
}

bool IsWindowEnabled(HWND window) { return window && window->isEnabled(); }

void ShowWindow(HWND window, int show_command) {
  if (!window) return;
  switch (show_command) {
    case SW_HIDE:
      window->hide();
      break;
    case SW_SHOWMINIMIZED:
      window->showMinimized();
      break;
    // SW_SHOW and SW_SHOWNORMAL both land here, so either one also restores a minimized window.
    default:
      window->showNormal();
      break;
  }
}

void CheckDlgButton(HWND dialog, int id, unsigned check) {
  if (QAbstractButton* b = button(dialog, id)) set_button_checked(b, check != BF_UNCHECKED);
}

unsigned IsDlgButtonChecked(HWND dialog, int id) {
  QAbstractButton* b = button(dialog, id);
  return b && b->isChecked() ? BF_CHECKED : BF_UNCHECKED;
}

// Clears the range before checking, so that `check` ends up set whatever the clearing did. Ids in
// the range that are no buttons are skipped.
void CheckRadioButton(HWND dialog, int first, int last, int check) {
  for (int id = first; id <= last; ++id)
    if (QAbstractButton* b = button(dialog, id); b && id != check) set_button_checked(b, false);
  if (QAbstractButton* b = button(dialog, check)) set_button_checked(b, true);
}

unsigned SetTimer(HWND window, unsigned id, unsigned elapse) {
  auto* dialog = dynamic_cast<DialogWidget*>(window);
  // Id 0 is refused because 0 is also the result that reports failure.
  if (!dialog || id == 0 || !dialog->set_timer(id, elapse)) return 0;
  return id;
}

bool KillTimer(HWND window, unsigned id) {
  auto* dialog = dynamic_cast<DialogWidget*>(window);
  return dialog && dialog->kill_timer(id);
}

void set_timer_capacity(int timers) { timer_capacity() = timers; }

int GetWindowsDirectory(char* buffer, int size) {
  std::string dir = dos::windows_directory();
  int length = static_cast<int>(dir.size());
  // The terminating zero needs a byte too: a directory of 10 bytes needs 11, so a size of 10
  // writes nothing and gives 11. A null buffer asks for the size in the same way.
  if (!buffer || size <= length) return length + 1;
  return copy_out(buffer, size, dir);
}

int lstrcmp(const char* a, const char* b) {
  for (size_t i = 0;; ++i) {
    auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x != y) return sign(x, y);
    // Both bytes are equal at this point, so one test finds the common end. A shorter text has
    // already lost above, its zero being below any other byte: "A" against "AB" gives -1.
    if (!x) return 0;
  }
}

int lstrcmpi(const char* a, const char* b) {
  for (size_t i = 0;; ++i) {
    auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x == y && cp932::is_lead_byte(x)) {
      ++i;  // the same lead byte in both: the second bytes are compared as they are
      x = static_cast<unsigned char>(a[i]);
      y = static_cast<unsigned char>(b[i]);
      if (x != y) return sign(x, y);
      // A text may end right after a lead byte; stopping here keeps the loop from reading past the
      // terminator.
      if (!x) return 0;
      continue;
    }
    // Folding is to lower case, which decides where the signs between the two alphabets sort: "_"
    // (0x5F) comes after "A" (0x41) in lstrcmp, but before it here, where "A" counts as 0x61.
    x = fold(x);
    y = fold(y);
    if (x != y) return sign(x, y);
    if (!x) return 0;
  }
}

}  // namespace win
