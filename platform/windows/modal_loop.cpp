// Qt's own window modality would also block the owner's other dialogs, so the owner is
// disabled instead, as Windows does, and the loop is ours.
#include "platform/windows/modal_loop.h"

#include <QDialog>
#include <QEventLoop>

#include "platform/windows/user.h"

namespace win {

int run_modal(QDialog* dialog) {
  QWidget* owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
  if (!owner) dialog->setWindowModality(Qt::ApplicationModal);
  // An owner that was disabled already (a window during a batch) stays as it is afterwards.
  bool owner_was_enabled = owner && IsWindowEnabled(owner);
  if (owner_was_enabled) EnableWindow(owner, false);
  dialog->setEnabled(true);
  QEventLoop loop;
  QObject::connect(dialog, &QDialog::finished, &loop, &QEventLoop::quit);
  dialog->show();
  dialog->activateWindow();
  loop.exec(QEventLoop::DialogExec);
  if (owner_was_enabled) EnableWindow(owner, true);
  return dialog->result();
}

}  // namespace win
