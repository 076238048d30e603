// The data controls: a radio button and an edit that exchange their state with a transfer buffer.
#pragma once

#include "platform/windows/windows_object.h"

namespace win {

/// A control of the parent dialog's template, found by its number when the dialog is made.
class TControl : public TWindowsObject {
 public:
  TControl(TWindowsObject* parent, int resource_id);
  int resource_id() const { return resource_id_; }
  /// Finds the control in the parent's window; false when the template has none.
  bool attach();

 protected:
  virtual void SetupControl() {}

 private:
  int resource_id_;
};

/// Transfers a 16-bit word: 1 checked, 0 not.
class TRadioButton : public TControl {
 public:
  TRadioButton(TWindowsObject* parent, int resource_id);
  void Check() { SetCheck(BF_CHECKED); }
  void Uncheck() { SetCheck(BF_UNCHECKED); }
  void SetCheck(unsigned check);
  unsigned GetCheck() const;

  size_t TransferSize() const override { return 2; }
  void Transfer(void* field, TransferDirection direction) override;
};

/// Transfers its text in a field of `text_length` bytes; the edit takes one byte less.
class TEdit : public TControl {
 public:
  TEdit(TWindowsObject* parent, int resource_id, int text_length);
  int GetText(char* buffer, int size) const;
  void SetText(const char* text);

  size_t TransferSize() const override { return text_length_ > 0 ? static_cast<size_t>(text_length_) : 0; }
  void Transfer(void* field, TransferDirection direction) override;

 protected:
  void SetupControl() override;

 private:
  int text_length_;
};

}  // namespace win
