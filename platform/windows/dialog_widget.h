// The Qt dialog behind a TDialog: built from its template, it turns keys, clicks and timers
// into the messages of its window object.
#pragma once

#include <QDialog>
#include <QKeySequence>

#include <map>
#include <string_view>
#include <vector>

#include "platform/windows/dialog_units.h"
#include "platform/windows/resources.h"
#include "platform/windows/windows_object.h"

class QAction;
class QKeyEvent;
class QMenuBar;
class QPushButton;

namespace win {

class DialogWidget : public QDialog {
 public:
  DialogWidget(TWindowsObject* owner, QWidget* parent, const DialogTemplate& templ);
  ~DialogWidget() override;

  /// Lays out the caption, font, menu and controls of the template.
  void build(const DialogTemplate& templ, const MenuTemplate* menu);
  /// The window object is gone: no more messages, and its timers stop.
  void detach();
  TWindowsObject* owner() const { return owner_; }
  QWidget* control(int id) const;
  /// Every control of the template, numbered or not, in template order.
  const std::vector<QWidget*>& template_controls() const { return made_; }

  void send(MessageKind kind, int id, int code, QWidget* control);

  bool set_timer(unsigned id, unsigned elapse);
  bool kill_timer(unsigned id);

  void reject() override;
  void accept() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  QWidget* make_control(const ControlTemplate& c);
  void set_buddies(const DialogTemplate& templ, const std::vector<QWidget*>& made);
  void group_radio_buttons(const DialogTemplate& templ, const std::vector<QWidget*>& made);
  void place_controls(const DialogTemplate& templ, const BaseUnits& units, int top);
  QSize scroll_controls(QSize content_size, int top, QSize room);
  BaseUnits units_for_texts(const DialogTemplate& templ, BaseUnits units) const;
  void add_menu(const MenuTemplate& menu);
  void open_menu(QAction* popup);
  void stop_timers();

  TWindowsObject* owner_;
  std::map<int, QWidget*> controls_;
  std::vector<QWidget*> made_;
  std::vector<QKeySequence> menu_keys_;  // of the menu bar's popups, in its order
  std::map<unsigned, int> timers_;  // window timer number -> Qt timer
  QPushButton* default_button_ = nullptr;
  QMenuBar* menu_bar_ = nullptr;
};

/// The dialog a control sits in, or none.
DialogWidget* dialog_of(QWidget* widget);
/// Number of timers running in all dialogs, and how many may run at once.
int running_timers();
int& timer_capacity();

}  // namespace win
