// TDialog: a dialog made from a dialog template of the program's resources, modeless or modal.
#pragma once

#include "platform/windows/resources.h"
#include "platform/windows/windows_object.h"

namespace win {

class TDialog : public TWindowsObject {
 public:
  TDialog(TWindowsObject* parent, ResourceId resource);

  /// The window as a modeless dialog, shown when its template is WS_VISIBLE; false when the
  /// template, its menu, its window class or a control of a data control is missing.
  bool Create() override;
  /// Runs the dialog modally: the number of the button that ended it (IDOK, IDCANCEL...);
  /// IDCANCEL when the loop ended otherwise; -1 when the dialog cannot be made.
  int Execute() override;
  /// Fills the data controls from the transfer buffer.
  void SetupWindow() override;
  /// Button 1 and Enter: when CanClose agrees, reads the data controls back and ends with IDOK.
  virtual void Ok(TMessage& message);
  /// Button 2, Escape and the close box: ends with IDCANCEL, without asking.
  virtual void Cancel(TMessage& message);
  /// Every dialog of this layer handles its keys (Tab, Enter, Escape, mnemonics); kept for
  /// the programs that switch it on.
  void EnableKBHandler() {}
  bool IsModal() const { return modal_; }
  /// Run modally, the dialog holds its owner's other windows too (run_modal): a question
  /// about those windows' work is answered before they take input again.
  void HoldOwnersWindows() { holds_owners_windows_ = true; }

  /// A window class of the dialog's own, registered with GetWindowClass the first time a
  /// window of it is made; none for the platform's dialog class.
  virtual const char* GetClassName() { return nullptr; }
  virtual void GetWindowClass(WNDCLASS& record);

 protected:
  void DefaultMessage(TMessage& message) override;

 private:
  bool make_window();
  bool window_class(const DialogTemplate& templ, WNDCLASS& record);

  ResourceId resource_;
  bool visible_ = false;
  bool holds_owners_windows_ = false;
};

}  // namespace win
