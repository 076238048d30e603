// The report is rewritten (to a new file, then renamed over the old one) whenever what it
// says has changed, checked a few times a second. One line a window or control, fields
// separated by tabs, places in the screen's pixels:
//   window XID KIND X Y W H ENABLED ACTIVE TITLE          KIND: dialog, box or menu
//   control ID KIND X Y W H ENABLED STATE FOCUSED TEXT   under the window before it
//   entry X Y W H SELECTED TEXT                            under a list box or a menu
// STATE is 1 for a checked button, the number of selected entries of a list box, else 0.
#include "platform/windows/window_report.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/windows/dialog_widget.h"

namespace win {
namespace {

constexpr char kVariable[] = "SNIPEX_WINDOW_REPORT";
constexpr int kCheckMs = 40;

QString field(QString text) { return text.replace(u'\t', u' ').replace(u'\n', u' '); }

QString place(QWidget* w, const QRect& local) {
  qreal scale = w->devicePixelRatioF();
  QPoint at = w->mapToGlobal(local.topLeft());
  return QString("%1\t%2\t%3\t%4")
      .arg(qRound(at.x() * scale))
      .arg(qRound(at.y() * scale))
      .arg(qRound(local.width() * scale))
      .arg(qRound(local.height() * scale));
}

QString kind_of(QWidget* w) {
  if (dynamic_cast<QRadioButton*>(w)) return "radio";
  if (dynamic_cast<QPushButton*>(w)) return "button";
  if (dynamic_cast<QAbstractButton*>(w)) return "check";
  if (dynamic_cast<QLineEdit*>(w)) return "edit";
  if (dynamic_cast<QListWidget*>(w)) return "list";
  return "static";
}

QString text_of(QWidget* w) {
  if (auto* b = dynamic_cast<QAbstractButton*>(w)) return b->text();
  if (auto* e = dynamic_cast<QLineEdit*>(w)) return e->text();
  if (auto* l = dynamic_cast<QLabel*>(w)) return l->text();
  if (auto* g = dynamic_cast<QGroupBox*>(w)) return g->title();
  return {};
}

int state_of(QWidget* w) {
  if (auto* b = dynamic_cast<QAbstractButton*>(w)) return b->isChecked() ? 1 : 0;
  if (auto* l = dynamic_cast<QListWidget*>(w)) return static_cast<int>(l->selectedItems().size());
  return 0;
}

QString control_line(int id, QWidget* w) {
  bool focused = QApplication::focusWidget() == w;
  return QString("control\t%1\t%2\t%3\t%4\t%5\t%6\t%7\n")
      .arg(id)
      .arg(kind_of(w), place(w, w->rect()))
      .arg(w->isEnabled() ? 1 : 0)
      .arg(state_of(w))
      .arg(focused ? 1 : 0)
      .arg(field(text_of(w)));
}

QString entries_of(QListWidget* list) {
  QString out;
  for (int i = 0; i < list->count(); ++i) {
    QListWidgetItem* item = list->item(i);
    QRect shown = list->visualItemRect(item);
    if (!list->viewport()->rect().intersects(shown)) continue;
    out += QString("entry\t%1\t%2\t%3\n").arg(place(list->viewport(), shown)).arg(item->isSelected() ? 1 : 0).arg(field(item->text()));
  }
  return out;
}

QString window_line(QWidget* w, const char* kind, const QString& title) {
  return QString("window\t%1\t%2\t%3\t%4\t%5\t%6\n")
      .arg(static_cast<qulonglong>(w->winId()))
      .arg(kind, place(w, w->rect()))
      .arg(w->isEnabled() ? 1 : 0)
      .arg(w->isActiveWindow() ? 1 : 0)
      .arg(field(title));
}

QString dialog_report(DialogWidget* d) {
  QString out = window_line(d, "dialog", d->windowTitle());
  for (QWidget* c : d->template_controls()) {
    out += control_line(c->property("control_id").toInt(), c);
    if (auto* list = dynamic_cast<QListWidget*>(c)) out += entries_of(list);
  }
  return out;
}

QString box_report(QMessageBox* box) {
  QString out = window_line(box, "box", box->windowTitle());
  int n = 0;
  for (QAbstractButton* b : box->buttons()) out += control_line(n++, b);
  if (auto* text = box->findChild<QLabel*>("qt_msgbox_label")) out += control_line(-1, text);
  return out;
}

QString menu_report(QMenu* menu) {
  QString out = window_line(menu, "menu", menu->title());
  for (QAction* action : menu->actions())
    if (!action->isSeparator())
      out += QString("entry\t%1\t%2\t%3\n").arg(place(menu, menu->actionGeometry(action))).arg(menu->activeAction() == action ? 1 : 0).arg(field(action->text()));
  return out;
}

QString report() {
  QString out;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible()) continue;
    if (auto* d = dynamic_cast<DialogWidget*>(w))
      out += dialog_report(d);
    else if (auto* box = dynamic_cast<QMessageBox*>(w))
      out += box_report(box);
    else if (auto* menu = dynamic_cast<QMenu*>(w))
      out += menu_report(menu);
  }
  return out + "end\n";
}

// Written beside and renamed over the report, so that a reader never sees half of it; not
// synced, which could hold the program's loop for as long as the disk takes.
void write_if_changed(const QString& path, QString& last) {
  QString now = report();
  if (now == last) return;
  std::string target = path.toStdString();
  std::string fresh = target + ".new";
  QByteArray bytes = now.toUtf8();
  FILE* out = std::fopen(fresh.c_str(), "wb");
  if (!out) return;
  bool written = std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), out) == static_cast<size_t>(bytes.size());
  if (std::fclose(out) == 0 && written && std::rename(fresh.c_str(), target.c_str()) == 0) last = now;
}

}  // namespace

void start_window_report() {
  const char* path = std::getenv(kVariable);
  if (!path || !*path || !QCoreApplication::instance()) return;
  auto* timer = new QTimer(QCoreApplication::instance());
  QObject::connect(timer, &QTimer::timeout, [target = QString::fromLocal8Bit(path), last = QString()]() mutable {
    write_if_changed(target, last);
  });
  timer->start(kCheckMs);
}

}  // namespace win
