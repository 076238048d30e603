// The Qt form of the message box seam: a QMessageBox with the box's buttons and icon, modal to
// its owner's window as Windows has it (or to the whole program for a box without an owner).
#pragma once

#include "platform/dialogs/message_box.h"

namespace win {

class QtMessageBoxes : public platform::MessageBoxSeam {
 public:
  QtMessageBoxes() : console_("snipex") {}
  /// Without a desktop (no QApplication) the box goes to the terminal instead.
  int show(const platform::MessageBoxRequest& box) override;

 private:
  platform::ConsoleMessageBoxes console_;
};

}  // namespace win
