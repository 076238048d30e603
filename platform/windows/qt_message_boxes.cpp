// Message boxes as QMessageBox, answered with the numbers of the program's boxes.
#include "platform/windows/qt_message_boxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <vector>

#include "platform/windows/failure.h"
#include "platform/windows/modal_loop.h"
#include "platform/windows/text_bridge.h"
#include "platform/windows/windows_object.h"

namespace win {
namespace {

using platform::MessageBoxRequest;

struct Answer {
  QMessageBox::StandardButton button;
  int id;
};

struct ButtonSet {
  unsigned style;
  std::vector<Answer> answers;  // the first is the default
  int on_escape;                // also the answer of a box closed without one
};

const ButtonSet kButtonSets[] = {
    {platform::MB_OK, {{QMessageBox::Ok, platform::IDOK}}, platform::IDOK},
    {platform::MB_OKCANCEL,
     {{QMessageBox::Ok, platform::IDOK}, {QMessageBox::Cancel, platform::IDCANCEL}},
     platform::IDCANCEL},
    {platform::MB_YESNO,
     {{QMessageBox::Yes, platform::IDYES}, {QMessageBox::No, platform::IDNO}},
     platform::IDNO},
    {platform::MB_YESNOCANCEL,
     {{QMessageBox::Yes, platform::IDYES},
      {QMessageBox::No, platform::IDNO},
      {QMessageBox::Cancel, platform::IDCANCEL}},
     platform::IDCANCEL},
    {platform::MB_RETRYCANCEL,
     {{QMessageBox::Retry, platform::IDRETRY}, {QMessageBox::Cancel, platform::IDCANCEL}},
     platform::IDCANCEL},
};

const ButtonSet& buttons_of(unsigned style) {
  for (const ButtonSet& set : kButtonSets)
    if (set.style == (style & platform::MB_BUTTONS)) return set;
  return kButtonSets[0];
}

QMessageBox::Icon icon_of(unsigned style) {
  switch (style & platform::MB_ICONS) {
    case platform::MB_ICONSTOP:
      return QMessageBox::Critical;
    case platform::MB_ICONQUESTION:
      return QMessageBox::Question;
    case platform::MB_ICONEXCLAMATION:
      return QMessageBox::Warning;
    case platform::MB_ICONINFORMATION:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

QWidget* owner_widget(platform::WindowHandle owner) {
  TWindowsObject* window = live_window(owner);
  return window ? window->HWindow : nullptr;
}

}  // namespace

int QtMessageBoxes::show(const MessageBoxRequest& request) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return console_.show(request);
  const ButtonSet& set = buttons_of(request.style);
  QWidget* parent = owner_widget(request.owner);
  QMessageBox box(icon_of(request.style), to_qt(request.caption), to_qt(request.text), QMessageBox::NoButton,
                  parent);
  box.setTextFormat(Qt::PlainText);
  for (const Answer& answer : set.answers) box.addButton(answer.button);
  box.setDefaultButton(set.answers.front().button);
  for (const Answer& answer : set.answers)
    if (answer.id == set.on_escape) box.setEscapeButton(answer.button);
  run_modal(&box);
  // A failure in a handler that ran while the box was open ends its opener as well.
  detail::rethrow_failure();
  QAbstractButton* clicked = box.clickedButton();
  for (const Answer& answer : set.answers)
    if (clicked && clicked == box.button(answer.button)) return answer.id;
  return set.on_escape;
}

}  // namespace win
