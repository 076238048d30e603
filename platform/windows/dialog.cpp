// Dialogs from templates: the window, its class, and the ending of modal loops.
#include "platform/windows/dialog.h"

#include <QIcon>

#include <cctype>
#include <map>
#include <string>

#include "platform/windows/controls.h"
#include "platform/windows/dialog_widget.h"
#include "platform/windows/modal_loop.h"

namespace win {
namespace {

// Class names are compared without regard to case, as resource names are.
std::map<std::string, WNDCLASS>& classes() {
  static std::map<std::string, WNDCLASS> registered;
  return registered;
}

// The cast to unsigned char keeps bytes above 0x7F, as in double-byte names, from reaching toupper
// as negative values, which is undefined. "MyDlg" and "MYDLG" both give "MYDLG".
std::string class_key(const char* name) {
  std::string key(name);
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

}  // namespace

TDialog::TDialog(TWindowsObject* parent, ResourceId resource)
    : TWindowsObject(parent), resource_(std::move(resource)) {}

void TDialog::GetWindowClass(WNDCLASS& record) { record = WNDCLASS{}; }

// Registers the dialog's own class before the lookup, so a template may name that same class.
// GetWindowClass runs once per name; later dialogs get the stored record. A class named by the
// template wins over GetClassName, and fails unless some dialog has registered it by then.
bool TDialog::window_class(const DialogTemplate& templ, WNDCLASS& record) {
  const char* own = GetClassName();
  if (own && *own && !classes().count(class_key(own))) {
    WNDCLASS made;
    GetWindowClass(made);
    classes()[class_key(own)] = made;
  }
  const char* name = templ.class_name && *templ.class_name ? templ.class_name : own;
  if (!name || !*name) {
    record = WNDCLASS{};
    return true;
  }
  auto it = classes().find(class_key(name));
  if (it == classes().end()) return false;
  record = it->second;
  return true;
}

bool TDialog::make_window() {
  if (HWindow) return false;
  const DialogTemplate* templ = find_dialog(resource_);
  if (!templ) return false;
  const MenuTemplate* menu = templ->menu.empty() ? nullptr : find_menu(templ->menu);
  WNDCLASS record;
  // Every lookup that can fail comes before the widget is made, so a return here has nothing to
  // undo.
  if ((!templ->menu.empty() && !menu) || !window_class(*templ, record)) return false;

  auto* widget = new DialogWidget(this, Parent ? Parent->HWindow : nullptr, *templ);
  widget->build(*templ, menu);
  // A dialog of a disabled window (a batch's progress dialog) must still take input.
  widget->setEnabled(!(templ->style & WS_DISABLED));
  if (record.hIcon) widget->setWindowIcon(*record.hIcon);
  // Set before the loop below, because attach() looks for its control in the parent's window.
  HWindow = widget;
  owns_window_ = true;
  visible_ = (templ->style & WS_VISIBLE) != 0;
  for (TWindowsObject* child : children()) {
    auto* control = dynamic_cast<TControl*>(child);
    if (control && !control->attach()) {
      // Clears the widget's owner and stops its timers, so its destruction sends nothing to this
      // dialog.
      widget->detach();
      delete widget;
      HWindow = nullptr;
      return false;
    }
  }
  return true;
}

bool TDialog::Create() {
  if (!make_window()) return false;
  SetupWindow();
  // HWindow is tested again because an overridden SetupWindow may have closed the window.
  if (visible_ && HWindow) HWindow->show();
  return true;
}

int TDialog::Execute() {
  if (!make_window()) return -1;
  auto* dialog = static_cast<DialogWidget*>(HWindow);
  // Set before SetupWindow so that IsModal() already holds there.
  modal_ = true;
  SetupWindow();
  int result = run_modal(dialog, holds_owners_windows_);
  modal_ = false;
  // A result of 0 or less becomes IDCANCEL, which leaves -1 to mean only that the dialog was not
  // made.
  return result > 0 ? result : IDCANCEL;
}

void TDialog::SetupWindow() {
  TWindowsObject::SetupWindow();
  TransferData(TF_SETDATA);
}

void TDialog::Ok(TMessage&) {
  // Asked before the transfer: a refusal leaves the buffer as it was.
  if (!CanClose()) return;
  TransferData(TF_GETDATA);
  ShutDownWindow(IDOK);
}

void TDialog::Cancel(TMessage&) { ShutDownWindow(IDCANCEL); }

void TDialog::DefaultMessage(TMessage& message) {
  // The kind is tested too, since a menu item or timer may carry the same number as a button.
  if (message.kind == MessageKind::kCommand && message.id == IDOK) {
    Ok(message);
  } else if (message.kind == MessageKind::kCommand && message.id == IDCANCEL) {
    Cancel(message);
  } else {
    TWindowsObject::DefaultMessage(message);
  }
}

}  // namespace win
