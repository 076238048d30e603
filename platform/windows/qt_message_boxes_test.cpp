#include "platform/windows/qt_message_boxes.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <QtTest/QTest>

#include <algorithm>

#include "platform/windows/dialog.h"
#include "platform/windows/qt_testing.h"

namespace {

using namespace win;
using platform::MessageBox;
using windows_testing::flush_deleted;
using windows_testing::shown;
using windows_testing::sjis;
using windows_testing::when_shown;

struct BoxCase {
  unsigned style;
  std::vector<QMessageBox::StandardButton> buttons;
  QMessageBox::Icon icon;
  QMessageBox::StandardButton press;  // NoButton: Escape
  int answer;
};

void PrintTo(const BoxCase& c, std::ostream* out) { *out << "style " << c.style << " answered " << c.answer; }

class QtMessageBoxesTest : public testing::TestWithParam<BoxCase> {
 protected:
  QtMessageBoxes qt_boxes_;
  platform::ScopedMessageBoxSeam seam_{&qt_boxes_};
};

TEST_P(QtMessageBoxesTest, ShowsTheButtonsAndIconAndGivesTheAnswer) {
  const BoxCase& c = GetParam();
  QString text, caption;
  std::vector<QMessageBox::StandardButton> buttons;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  when_shown([&] {
    QMessageBox* box = shown<QMessageBox>();
    ASSERT_NE(box, nullptr);
    text = box->text();
    caption = box->windowTitle();
    icon = box->icon();
    for (QAbstractButton* b : box->buttons()) buttons.push_back(box->standardButton(b));
    if (c.press == QMessageBox::NoButton)
      QTest::keyClick(box, Qt::Key_Escape);
    else
      box->button(c.press)->click();
  });
  std::string message = sjis(u8"ファイルが見つからない");
  std::string title = sjis(u8"エディターの起動");
  int answer = MessageBox(nullptr, message.c_str(), title.c_str(), c.style);
  EXPECT_EQ(answer, c.answer);
  EXPECT_EQ(text, QString::fromUtf8(u8"ファイルが見つからない"));
  EXPECT_EQ(caption, QString::fromUtf8(u8"エディターの起動"));
  EXPECT_EQ(icon, c.icon);
  std::sort(buttons.begin(), buttons.end());
  std::vector<QMessageBox::StandardButton> expected = c.buttons;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(buttons, expected);
}

using QB = QMessageBox;
INSTANTIATE_TEST_SUITE_P(
    Styles, QtMessageBoxesTest,
    testing::Values(
        BoxCase{platform::MB_OK, {QB::Ok}, QB::NoIcon, QB::Ok, platform::IDOK},
        BoxCase{platform::MB_OK | platform::MB_ICONEXCLAMATION,
                {QB::Ok},
                QB::Warning,
                QB::NoButton,
                platform::IDOK},
        BoxCase{platform::MB_OKCANCEL | platform::MB_ICONSTOP,
                {QB::Ok, QB::Cancel},
                QB::Critical,
                QB::Cancel,
                platform::IDCANCEL},
        BoxCase{platform::MB_OKCANCEL, {QB::Ok, QB::Cancel}, QB::NoIcon, QB::NoButton, platform::IDCANCEL},
        BoxCase{platform::MB_YESNO | platform::MB_ICONQUESTION,
                {QB::Yes, QB::No},
                QB::Question,
                QB::Yes,
                platform::IDYES},
        BoxCase{platform::MB_YESNO, {QB::Yes, QB::No}, QB::NoIcon, QB::NoButton, platform::IDNO},
        BoxCase{platform::MB_YESNOCANCEL | platform::MB_ICONINFORMATION,
                {QB::Yes, QB::No, QB::Cancel},
                QB::Information,
                QB::No,
                platform::IDNO},
        BoxCase{platform::MB_YESNOCANCEL,
                {QB::Yes, QB::No, QB::Cancel},
                QB::NoIcon,
                QB::NoButton,
                platform::IDCANCEL}));

const DialogTemplate kOwner = {.caption = "Owner", .cx = 100, .cy = 50, .style = WS_POPUP | WS_VISIBLE};
const ResourceTable kResources = {.dialogs = {{"owner", &kOwner}}};

TEST(QtMessageBoxes, ABoxOfTheMainWindowDisablesItForItsTime) {
  set_resources(&kResources);
  QtMessageBoxes qt_boxes;
  platform::ScopedMessageBoxSeam seam(&qt_boxes);
  auto* owner = new TDialog(nullptr, "owner");
  ASSERT_TRUE(owner->Create());
  platform::main_window = owner;
  QWidget* parent = nullptr;
  bool owner_enabled = true;
  when_shown([&] {
    QMessageBox* box = shown<QMessageBox>();
    parent = box->parentWidget();
    owner_enabled = owner->HWindow->isEnabled();
    box->button(QMessageBox::Ok)->click();
  });
  EXPECT_EQ(MessageBox(platform::main_window, "text", "caption", platform::MB_OK), platform::IDOK);
  EXPECT_EQ(parent, owner->HWindow);
  EXPECT_FALSE(owner_enabled);
  EXPECT_TRUE(owner->HWindow->isEnabled());
  delete owner;
  // The window is gone: a box for it has no owner, and nothing dangles.
  when_shown([&] {
    QMessageBox* box = shown<QMessageBox>();
    parent = box->parentWidget();
    box->button(QMessageBox::Ok)->click();
  });
  EXPECT_EQ(MessageBox(platform::main_window, "text", "caption", platform::MB_OK), platform::IDOK);
  EXPECT_EQ(parent, nullptr);
  platform::main_window = nullptr;
  flush_deleted();
  set_resources(nullptr);
}

}  // namespace
