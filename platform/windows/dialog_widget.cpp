// A dialog template laid out in Qt widgets, and the dialog manager's keys.
#include "platform/windows/dialog_widget.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTimerEvent>

#include <algorithm>
#include <functional>

#include "platform/windows/control_widgets.h"
#include "platform/windows/dialog_units.h"
#include "platform/windows/static_widget.h"
#include "platform/windows/text_fit.h"
#include "platform/windows/text_bridge.h"
#include "platform/windows/user.h"

namespace win {
namespace {

constexpr int kDefaultTimerCapacity = 16;
constexpr char kIdProperty[] = "control_id";
constexpr int kMaxGrowth = 3;       // no text is worth a dialog three times its size
constexpr int kFrameClearance = 2;  // pixels between a text and a frame's line after it
// A window manager's frame around a window, before the window is shown and the frame known.
constexpr int kFrameBorder = 4;
constexpr int kFrameCaption = 32;

int& timer_count() {
  static int count = 0;
  return count;
}

Qt::WindowFlags window_flags(unsigned style, bool owned) {
  Qt::WindowFlags flags = (owned ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint;
  if (style & WS_CAPTION) flags |= Qt::WindowTitleHint;
  if (style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (style & WS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
  return flags;
}

bool takes_focus(ControlKind kind) {
  switch (kind) {
    case ControlKind::kStatic:
    case ControlKind::kBlackFrame:
    case ControlKind::kWhiteFrame:
    case ControlKind::kGroupBox:
      return false;
    default:
      return true;
  }
}

// A single "&" before a character marks a mnemonic; "&&" is a plain ampersand.
bool has_mnemonic(const char* text) {
  for (const char* p = text; *p; ++p) {
    if (*p != '&') continue;
    if (p[1] == '&') {
      ++p;
      continue;
    }
    return p[1] != '\0';
  }
  return false;
}

QWidget* make_static(QWidget* parent, const ControlTemplate& c) {
  auto* label = new StaticWidget(parent, (c.style & SS_PATHELLIPSIS) != 0);
  label->setTextFormat(Qt::PlainText);
  Qt::Alignment across = (c.style & SS_CENTER)  ? Qt::AlignHCenter
                         : (c.style & SS_RIGHT) ? Qt::AlignRight
                                                : Qt::AlignLeft;
  label->setAlignment(across | Qt::AlignTop);
  if (c.style & WS_BORDER) label->setFrameStyle(QFrame::Box | QFrame::Plain);
  return label;
}

QWidget* make_group_box(QWidget* parent) {
  auto* group = new QGroupBox(parent);
  pass_mouse_through(group);
  return group;
}

QWidget* make_edit(QWidget* parent, const ControlTemplate& c) {
  auto* edit = new EditWidget(parent, c.id);
  edit->setAlignment(((c.style & ES_RIGHT) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
  edit->setFrame((c.style & WS_BORDER) != 0);
  return edit;
}

QWidget* make_push_button(QWidget* parent, bool is_default) {
  auto* push = new QPushButton(parent);
  push->setAutoDefault(true);
  push->setDefault(is_default);
  return push;
}

}  // namespace

int running_timers() { return timer_count(); }

int& timer_capacity() {
  static int capacity = kDefaultTimerCapacity;
  return capacity;
}

DialogWidget* dialog_of(QWidget* widget) {
  return widget ? dynamic_cast<DialogWidget*>(widget->window()) : nullptr;
}

DialogWidget::DialogWidget(TWindowsObject* owner, QWidget* parent, const DialogTemplate& templ)
    : QDialog(parent, window_flags(templ.style, parent != nullptr)), owner_(owner) {
  setSizeGripEnabled(false);
}

DialogWidget::~DialogWidget() { stop_timers(); }

void DialogWidget::detach() {
  owner_ = nullptr;
  stop_timers();
}

void DialogWidget::stop_timers() {
  for (const auto& [id, qt_timer] : timers_) killTimer(qt_timer);
  timer_count() -= static_cast<int>(timers_.size());
  timers_.clear();
}

void DialogWidget::build(const DialogTemplate& templ, const MenuTemplate* menu) {
  QFont font = QApplication::font();
  if (templ.font_face) font = QFont(to_qt(templ.font_face), templ.font_points > 0 ? templ.font_points : -1);
  setFont(font);
  SetWindowText(this, templ.caption);
  if (menu) add_menu(*menu);
  int top = menu_bar_ ? menu_bar_->sizeHint().height() : 0;

  for (const ControlTemplate& c : templ.controls) made_.push_back(make_control(c));
  set_buddies(templ, made_);
  group_radio_buttons(templ, made_);
  BaseUnits units = base_units(font);
  place_controls(templ, units, top);
  BaseUnits fitted = units_for_texts(templ, units);
  if (fitted.width != units.width || fitted.height != units.height) place_controls(templ, fitted, top);
  units = fitted;

  QRect client = units_to_rect(templ.x, templ.y, templ.cx, templ.cy, units);
  QPoint origin = parentWidget() ? parentWidget()->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0);
  QRect place(origin + client.topLeft(), QSize(client.width(), client.height() + top));
  QRect desk = screen() ? screen()->availableGeometry() : QRect();
  // The room for the window inside its frame, which move() places by its outer corner.
  QSize room = desk.size() - QSize(2 * kFrameBorder, kFrameCaption + kFrameBorder);
  if (!desk.isEmpty() && (place.width() > room.width() || place.height() > room.height()))
    place.setSize(scroll_controls(client.size(), top, room - QSize(0, top)) + QSize(0, top));
  setFixedSize(place.size());
  if (menu_bar_) menu_bar_->setGeometry(0, 0, place.width(), top);
  if (!desk.isEmpty()) {
    // Kept on the screen, so that the caption can be reached.
    place.moveLeft(std::max(desk.left(), std::min(place.left(), desk.right() + 1 - place.width() - 2 * kFrameBorder)));
    place.moveTop(std::max(desk.top(), std::min(place.top(), desk.bottom() + 1 - place.height() - kFrameCaption - kFrameBorder)));
  }
  move(place.topLeft());
}

// A dialog larger than the screen (a large scale on a small screen) shows its controls in a
// scrolling area as large as the screen allows; the size of that area is returned.
QSize DialogWidget::scroll_controls(QSize content_size, int top, QSize room) {
  auto* area = new QScrollArea(this);
  area->setFrameShape(QFrame::NoFrame);
  auto* content = new QWidget;
  content->setFixedSize(content_size);
  for (QWidget* c : made_) {
    QRect at = c->geometry().translated(0, -top);
    c->setParent(content);
    c->setGeometry(at);
    c->show();
  }
  area->setWidget(content);
  int bar = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  QSize shown = content_size.boundedTo(room);
  // A scroll bar takes room across the other way; the area gives it that room where it can.
  if (shown.height() < content_size.height()) shown.setWidth(std::min(content_size.width() + bar, room.width()));
  if (shown.width() < content_size.width()) shown.setHeight(std::min(content_size.height() + bar, room.height()));
  area->setGeometry(0, top, shown.width(), shown.height());
  return shown;
}

void DialogWidget::place_controls(const DialogTemplate& templ, const BaseUnits& units, int top) {
  for (size_t i = 0; i < made_.size(); ++i) {
    const ControlTemplate& c = templ.controls[i];
    made_[i]->setGeometry(units_to_rect(c.x, c.y, c.cx, c.cy, units).translated(0, top));
  }
}

namespace {

bool is_frame(ControlKind kind) {
  return kind == ControlKind::kBlackFrame || kind == ControlKind::kWhiteFrame || kind == ControlKind::kGroupBox;
}

// The units across that a text starting at `c` may take: its own width, or less where a
// frame drawn after it (later in the template) would run its line through the text.
int room_across(const DialogTemplate& templ, size_t index) {
  const ControlTemplate& c = templ.controls[index];
  int room = c.cx;
  for (size_t j = index + 1; j < templ.controls.size(); ++j) {
    const ControlTemplate& f = templ.controls[j];
    bool holds_start = is_frame(f.kind) && c.x > f.x && c.x < f.x + f.cx && c.y < f.y + f.cy && f.y < c.y + c.cy;
    if (holds_start) room = std::min(room, f.x + f.cx - c.x);
  }
  return room;
}

}  // namespace

// A font whose letters are narrow beside its kana, or a style whose radio buttons take much
// room, would cut texts that the templates give just enough units: the units grow, the whole
// dialog with them, until every text fits its control and stays clear of the frames over it.
BaseUnits DialogWidget::units_for_texts(const DialogTemplate& templ, BaseUnits units) const {
  const BaseUnits start = units;
  for (size_t i = 0; i < made_.size(); ++i) {
    const ControlTemplate& c = templ.controls[i];
    QSize need = size_for_text(made_[i]);
    if (need.isEmpty() || c.cx <= 0 || c.cy <= 0) continue;
    int across = room_across(templ, i);
    int clearance = across < c.cx ? kFrameClearance : 0;
    while (units_to_x(across, units) - clearance < need.width() && units.width < start.width * kMaxGrowth)
      ++units.width;
    while (units_to_y(c.cy, units) < need.height() && units.height < start.height * kMaxGrowth) ++units.height;
  }
  return units;
}

void DialogWidget::add_menu(const MenuTemplate& menu) {
  menu_bar_ = new QMenuBar(this);
  // Alt and the underlined letter of a menu open it even where a label of the dialog has the
  // same letter (see set_buddies).
  for (const MenuItem& item : menu)
    if (item.text && !item.items.empty()) menu_keys_.push_back(QKeySequence::mnemonic(to_qt(item.text)));
  std::function<void(QWidget*, const MenuTemplate&)> fill = [&](QWidget* into, const MenuTemplate& items) {
    auto* bar = dynamic_cast<QMenuBar*>(into);
    auto* popup = dynamic_cast<QMenu*>(into);
    for (const MenuItem& item : items) {
      if (!item.text) {
        if (popup) popup->addSeparator();
      } else if (!item.items.empty()) {
        QMenu* sub = bar ? bar->addMenu(to_qt(item.text)) : popup->addMenu(to_qt(item.text));
        fill(sub, item.items);
      } else {
        QAction* action = bar ? bar->addAction(to_qt(item.text)) : popup->addAction(to_qt(item.text));
        int id = item.id;
        connect(action, &QAction::triggered, this, [this, id] { send(MessageKind::kMenu, id, 0, nullptr); });
      }
    }
  };
  fill(menu_bar_, menu);
}

QWidget* DialogWidget::make_control(const ControlTemplate& c) {
  QWidget* w = nullptr;
  switch (c.kind) {
    case ControlKind::kStatic:
      w = make_static(this, c);
      break;
    case ControlKind::kBlackFrame:
      w = make_frame(this, Qt::black);
      break;
    case ControlKind::kWhiteFrame:
      w = make_frame(this, Qt::white);
      break;
    case ControlKind::kGroupBox:
      w = make_group_box(this);
      break;
    case ControlKind::kPushButton:
    case ControlKind::kDefPushButton:
      w = make_push_button(this, c.kind == ControlKind::kDefPushButton);
      if (c.kind == ControlKind::kDefPushButton) default_button_ = static_cast<QPushButton*>(w);
      break;
    case ControlKind::kRadioButton:
    case ControlKind::kAutoRadioButton:
      w = new RadioWidget(this, c.kind == ControlKind::kAutoRadioButton);
      break;
    case ControlKind::kCheckBox:
      w = new QCheckBox(this);
      break;
    case ControlKind::kEdit:
      w = make_edit(this, c);
      break;
    case ControlKind::kListBox:
      w = new ListBoxWidget(this, c.id, c.style);
      break;
  }
  w->setProperty(kIdProperty, c.id);
  if (c.kind != ControlKind::kListBox && c.kind != ControlKind::kEdit) SetWindowText(w, c.text);
  if (auto* b = dynamic_cast<QAbstractButton*>(w)) {
    int id = c.id;
    connect(b, &QAbstractButton::clicked, this,
            [this, id, b] { send(MessageKind::kCommand, id, BN_CLICKED, b); });
  }
  if (takes_focus(c.kind))
    w->setFocusPolicy((c.style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
  else
    w->setFocusPolicy(Qt::NoFocus);
  if (c.style & WS_DISABLED) w->setEnabled(false);
  if (c.id != -1) controls_[c.id] = w;
  return w;
}

// The mnemonic of a label moves the focus to the next control after it that can take it,
// unless the menu bar has the same letter: the menu takes it, and the label only shows it.
void DialogWidget::set_buddies(const DialogTemplate& templ, const std::vector<QWidget*>& made) {
  for (size_t i = 0; i < made.size(); ++i) {
    const ControlTemplate& c = templ.controls[i];
    if (c.kind != ControlKind::kStatic || !has_mnemonic(c.text)) continue;
    QKeySequence key = QKeySequence::mnemonic(to_qt(c.text));
    if (std::find(menu_keys_.begin(), menu_keys_.end(), key) != menu_keys_.end()) {
      static_cast<StaticWidget*>(made[i])->show_mnemonic_without_key();
      continue;
    }
    for (size_t j = i + 1; j < made.size(); ++j) {
      if (!takes_focus(templ.controls[j].kind)) continue;
      static_cast<QLabel*>(made[i])->setBuddy(made[j]);
      break;
    }
  }
}

// A group runs from a control marked WS_GROUP to the next one; the automatic radio buttons of
// a group exclude each other, and the arrow keys move among its radio buttons.
void DialogWidget::group_radio_buttons(const DialogTemplate& templ, const std::vector<QWidget*>& made) {
  std::vector<RadioWidget*> group;
  auto close_group = [&group] {
    for (RadioWidget* radio : group) radio->set_group(group);
    group.clear();
  };
  for (size_t i = 0; i < made.size(); ++i) {
    if (templ.controls[i].style & WS_GROUP) close_group();
    if (auto* radio = dynamic_cast<RadioWidget*>(made[i])) group.push_back(radio);
  }
  close_group();
}

QWidget* DialogWidget::control(int id) const {
  auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second;
}

void DialogWidget::send(MessageKind kind, int id, int code, QWidget* control) {
  detail::deliver(owner_, TMessage{kind, id, code, control});
}

bool DialogWidget::set_timer(unsigned id, unsigned elapse) {
  auto it = timers_.find(id);
  if (it == timers_.end() && running_timers() >= timer_capacity()) return false;
  if (it != timers_.end()) {
    killTimer(it->second);
    timers_.erase(it);
    --timer_count();
  }
  int qt_timer = startTimer(static_cast<int>(std::min<unsigned>(std::max(elapse, 1u), 0x7FFFFFFF)));
  if (qt_timer == 0) return false;
  timers_[id] = qt_timer;
  ++timer_count();
  return true;
}

bool DialogWidget::kill_timer(unsigned id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return false;
  killTimer(it->second);
  timers_.erase(it);
  --timer_count();
  return true;
}

void DialogWidget::timerEvent(QTimerEvent* event) {
  for (const auto& [id, qt_timer] : timers_) {
    if (qt_timer != event->timerId()) continue;
    send(MessageKind::kTimer, static_cast<int>(id), 0, nullptr);
    return;
  }
  QDialog::timerEvent(event);
}

void DialogWidget::open_menu(QAction* popup) {
  if (!menu_bar_ || !popup || !isEnabled()) return;
  menu_bar_->setActiveAction(popup);
}

// Enter presses the focused push button (Qt's own handling) or else the default one, and a
// dialog without one hears command 1; Escape is command 2; F10 opens the menu.
void DialogWidget::keyPressEvent(QKeyEvent* event) {
  Qt::KeyboardModifiers chord = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
  if (!owner_ || chord != Qt::KeyboardModifiers()) {
    QDialog::keyPressEvent(event);
    return;
  }
  switch (event->key()) {
    case Qt::Key_Escape:
      send(MessageKind::kCommand, IDCANCEL, BN_CLICKED, nullptr);
      break;
    case Qt::Key_Enter:
    case Qt::Key_Return:
      if (!default_button_)
        send(MessageKind::kCommand, IDOK, BN_CLICKED, nullptr);
      else if (default_button_->isVisible() && default_button_->isEnabled())
        default_button_->click();
      break;
    case Qt::Key_F10:
      if (!menu_bar_ || menu_bar_->actions().isEmpty()) {
        QDialog::keyPressEvent(event);
        return;
      }
      open_menu(menu_bar_->actions().front());
      break;
    default:
      QDialog::keyPressEvent(event);
      return;
  }
  event->accept();
}

void DialogWidget::reject() { send(MessageKind::kCommand, IDCANCEL, BN_CLICKED, nullptr); }

void DialogWidget::accept() { send(MessageKind::kCommand, IDOK, BN_CLICKED, nullptr); }

// The close box and Alt+F4 ask the window as Escape does; a disabled window cannot be closed.
void DialogWidget::closeEvent(QCloseEvent* event) {
  event->ignore();
  if (isEnabled()) send(MessageKind::kCommand, IDCANCEL, BN_CLICKED, nullptr);
}

}  // namespace win
