// Data controls over the widgets of their dialog.
#include "platform/windows/controls.h"

#include <QAbstractButton>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/windows/control_widgets.h"
#include "platform/windows/user.h"

namespace win {

TControl::TControl(TWindowsObject* parent, int resource_id)
    : TWindowsObject(parent), resource_id_(resource_id) {}

bool TControl::attach() {
  // The widget already exists in the parent's window and is only looked up by its id, so the
  // parent needs its HWindow first. Until this succeeds the control has no widget to work on.
  HWindow = Parent ? GetDlgItem(Parent->HWindow, resource_id_) : nullptr;
  if (!HWindow) return false;
  SetupControl();
  return true;
}

TRadioButton::TRadioButton(TWindowsObject* parent, int resource_id) : TControl(parent, resource_id) {
  EnableTransfer();
}

void TRadioButton::SetCheck(unsigned check) {
  // The cast gives null for a missing widget or one that is no button, and the call then does
  // nothing.
  if (auto* button = dynamic_cast<QAbstractButton*>(HWindow))
    set_button_checked(button, check != BF_UNCHECKED);
}

unsigned TRadioButton::GetCheck() const {
  auto* button = dynamic_cast<QAbstractButton*>(HWindow);
  return button && button->isChecked() ? BF_CHECKED : BF_UNCHECKED;
}

void TRadioButton::Transfer(void* field, TransferDirection direction) {
  // The field is a 16-bit word in the caller's buffer, copied with memcpy because it need not be
  // aligned. Any value but 0 checks the button.
  uint16_t state = 0;
  if (direction == TF_GETDATA) {
    state = static_cast<uint16_t>(GetCheck());
    std::memcpy(field, &state, sizeof state);
  } else {
    std::memcpy(&state, field, sizeof state);
    SetCheck(state ? BF_CHECKED : BF_UNCHECKED);
  }
}

TEdit::TEdit(TWindowsObject* parent, int resource_id, int text_length)
    : TControl(parent, resource_id), text_length_(text_length) {
  EnableTransfer();
}

void TEdit::SetupControl() {
  // text_length_ counts the terminating zero, so a length of 10 admits 9 bytes; zero or less means
  // no limit.
  if (auto* edit = dynamic_cast<EditWidget*>(HWindow))
    edit->set_limit(text_length_ > 0 ? text_length_ - 1 : -1);
}

int TEdit::GetText(char* buffer, int size) const { return GetWindowText(HWindow, buffer, size); }

void TEdit::SetText(const char* text) { SetWindowText(HWindow, text); }

void TEdit::Transfer(void* field, TransferDirection direction) {
  char* text = static_cast<char*>(field);
  // Reading fills the field with at most text_length_ bytes.
  if (direction == TF_GETDATA) {
    GetText(text, text_length_);
  } else {
    // The field need not be terminated: no more than its length is read.
    SetText(std::string(text, strnlen(text, TransferSize())).c_str());
  }
}

}  // namespace win
