// Qt's own window modality would also block the owner's other dialogs, so the owner is
// disabled instead, as Windows does, and the loop is ours.
#include "platform/windows/modal_loop.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/windows/user.h"

namespace win {
namespace {

constexpr int kGap = 8;               // between a box and the window it keeps clear of
constexpr int kFrameAllowance = 32;   // a window manager's caption and borders, not yet known

// The other windows of the owner that stay usable meanwhile (a batch's progress dialog), in
// the order they were made.
std::vector<QWidget*> companions(QWidget* owner, QWidget* dialog) {
  std::vector<QWidget*> found;
  if (!owner) return found;
  for (QObject* child : owner->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (w && w != dialog && w->isWindow() && w->isVisible() && w->isEnabled()) found.push_back(w);
  }
  return found;
}

// The window manager keeps a window above the one it is transient for: a click on the
// companion (its abort button) must not bring it over the dialog that is waiting for an answer.
void stay_above(QDialog* dialog, QWidget* companion) {
  dialog->winId();
  if (QWindow* window = dialog->windowHandle()) window->setTransientParent(companion->windowHandle());
}

// The windows that wait while a dialog holds them: the window manager is told that they take
// no focus (a click on one leaves the focus with the dialog), their input is eaten, and should
// a window manager give one the focus all the same, it goes back to the dialog.
class HeldWindows : public QObject {
 public:
  HeldWindows(QDialog* dialog, std::vector<QWidget*> held) : dialog_(dialog), held_(std::move(held)) {
    take_focus(false);
    qApp->installEventFilter(this);
  }
  ~HeldWindows() override {
    qApp->removeEventFilter(this);
    take_focus(true);
  }

  void take_focus(bool takes) {
    for (QWidget* w : held_)
      if (QWindow* window = w->windowHandle()) window->setFlag(Qt::WindowDoesNotAcceptFocus, !takes);
  }

 protected:
  bool eventFilter(QObject* target, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(target);
    if (!widget || std::find(held_.begin(), held_.end(), widget->window()) == held_.end()) return false;
    switch (event->type()) {
      case QEvent::WindowActivate:
        // After the window manager has done with the click that activated the held window.
        QTimer::singleShot(0, dialog_, [d = dialog_] { d->activateWindow(); });
        return false;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Wheel:
        return true;
      case QEvent::Close:
        event->ignore();
        return true;
      default:
        return false;
    }
  }

 private:
  QDialog* dialog_;
  std::vector<QWidget*> held_;
};

std::vector<QDialog*>& open_loops() {
  static std::vector<QDialog*> dialogs;
  return dialogs;
}

QRect with_frame(const QRect& client) { return client.adjusted(0, -kFrameAllowance, 0, 0); }

}  // namespace

void keep_clear_of_companions(QDialog* dialog) {
  QWidget* owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
  std::vector<QWidget*> usable = companions(owner, dialog);
  if (usable.empty()) return;
  QWidget* companion = usable.back();
  QSize size = dialog->size();
  QRect avoid = with_frame(companion->frameGeometry());
  QRect centred(owner->frameGeometry().center() - QPoint(size.width() / 2, size.height() / 2), size);
  if (!with_frame(centred).intersects(avoid)) return;
  QScreen* screen = companion->screen() ? companion->screen() : QGuiApplication::primaryScreen();
  QRect desk = screen ? screen->availableGeometry() : QRect();
  const QPoint candidates[] = {
      {centred.x(), avoid.bottom() + kGap + kFrameAllowance},
      {centred.x(), avoid.top() - kGap - size.height()},
      {avoid.right() + kGap, centred.y()},
      {avoid.left() - kGap - size.width(), centred.y()},
  };
  for (const QPoint& at : candidates) {
    QRect place(at, size);
    if (desk.isEmpty() || desk.contains(with_frame(place))) {
      dialog->move(at);
      return;
    }
  }
  dialog->move(candidates[0]);
}

void end_modal_loops() {
  std::vector<QDialog*> open = open_loops();
  for (auto d = open.rbegin(); d != open.rend(); ++d) (*d)->reject();
}

int run_modal(QDialog* dialog, bool holds_companions) {
  QWidget* owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
  // Modal to its owner only: the owner is disabled below, and the owner's other windows stay
  // usable (a QMessageBox would otherwise block the whole program).
  dialog->setWindowModality(owner ? Qt::NonModal : Qt::ApplicationModal);
  std::vector<QWidget*> usable = companions(owner, dialog);
  if (!usable.empty()) stay_above(dialog, usable.back());
  // An owner that was disabled already (a window during a batch) stays as it is afterwards.
  bool owner_was_enabled = owner && IsWindowEnabled(owner);
  if (owner_was_enabled) EnableWindow(owner, false);
  dialog->setEnabled(true);
  std::unique_ptr<HeldWindows> held;
  if (holds_companions) held = std::make_unique<HeldWindows>(dialog, usable);
  QEventLoop loop;
  QObject::connect(dialog, &QDialog::finished, &loop, &QEventLoop::quit);
  dialog->show();
  dialog->activateWindow();
  open_loops().push_back(dialog);
  loop.exec(QEventLoop::DialogExec);
  open_loops().pop_back();
  if (owner_was_enabled) EnableWindow(owner, true);
  return dialog->result();
}

}  // namespace win
