// Message boxes as QMessageBox, answered with the numbers of the program's boxes.
#include "platform/windows/qt_message_boxes.h"

#include <QApplication>
#include <QGridLayout>
#include <QSpacerItem>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>

#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_names.h"
#include "platform/dos/paths_in_text.h"

#include "platform/windows/caption_room.h"
#include "platform/windows/failure.h"
#include "platform/windows/modal_loop.h"
#include "platform/windows/text_bridge.h"
#include "platform/windows/windows_object.h"

namespace win {
namespace {

using platform::MessageBoxRequest;

// The buttons as a Japanese desktop names them, with their mnemonics.
constexpr char8_t kYes[] = u8"はい(&Y)";
constexpr char8_t kNo[] = u8"いいえ(&N)";
constexpr char8_t kCancel[] = u8"キャンセル";
constexpr char8_t kRetry[] = u8"再試行(&R)";
constexpr char8_t kOk[] = u8"OK";
constexpr char8_t kHostPath[] = u8"ホストのパス: ";

struct Answer {
  QMessageBox::StandardButton button;
  int id;
  const char8_t* text;
};

struct ButtonSet {
  unsigned style;
  std::vector<Answer> answers;  // the first is the default
  int on_escape;                // also the answer of a box closed without one
};

const ButtonSet kButtonSets[] = {
    {platform::MB_OK, {{QMessageBox::Ok, platform::IDOK, kOk}}, platform::IDOK},
    {platform::MB_OKCANCEL,
     {{QMessageBox::Ok, platform::IDOK, kOk}, {QMessageBox::Cancel, platform::IDCANCEL, kCancel}},
     platform::IDCANCEL},
    {platform::MB_YESNO,
     {{QMessageBox::Yes, platform::IDYES, kYes}, {QMessageBox::No, platform::IDNO, kNo}},
     platform::IDNO},
    {platform::MB_YESNOCANCEL,
     {{QMessageBox::Yes, platform::IDYES, kYes},
      {QMessageBox::No, platform::IDNO, kNo},
      {QMessageBox::Cancel, platform::IDCANCEL, kCancel}},
     platform::IDCANCEL},
    {platform::MB_RETRYCANCEL,
     {{QMessageBox::Retry, platform::IDRETRY, kRetry}, {QMessageBox::Cancel, platform::IDCANCEL, kCancel}},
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

QString utf8(const char8_t* text) { return QString::fromUtf8(reinterpret_cast<const char*>(text)); }

// A box at least as wide as the window manager needs for its whole caption, and placed
// clear of the owner's windows that stay usable. QMessageBox sizes itself from its layout's
// least width whenever its layout changes, so the caption's width is a row of that layout.
class Box : public QMessageBox {
 public:
  Box(Icon icon, const QString& caption, const QString& text, QWidget* parent)
      : QMessageBox(icon, caption, text, NoButton, parent) {}

 protected:
  void showEvent(QShowEvent* event) override {
    if (auto* grid = qobject_cast<QGridLayout*>(layout()); grid && !caption_row_) {
      int width = caption_width(windowTitle(), this, parentWidget() ? parentWidget()->window() : nullptr);
      caption_row_ = new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
      grid->addItem(caption_row_, grid->rowCount(), 0, 1, grid->columnCount());
    }
    QMessageBox::showEvent(event);
    keep_clear_of_companions(this);
  }

 private:
  QSpacerItem* caption_row_ = nullptr;
};


// A box that names a DOS path also tells where it is on this machine.
QString with_host_paths(const std::string& text) {
  QString shown = to_qt(text);
  for (const dos::PathInText& found : dos::dos_paths_in(text))
    shown += "\n\n" + utf8(kHostPath) + QString::fromStdString(dos::to_host(found.path.c_str()));
  return shown;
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
  Box box(icon_of(request.style), to_qt(request.caption), with_host_paths(request.text), parent);
  box.setTextFormat(Qt::PlainText);
  for (const Answer& answer : set.answers) box.addButton(answer.button)->setText(utf8(answer.text));
  bool second = (request.style & platform::MB_DEFBUTTON2) && set.answers.size() > 1;
  box.setDefaultButton(set.answers[second ? 1 : 0].button);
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
