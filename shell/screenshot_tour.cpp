// snipex-screenshots: runs the desktop program as its entry runs it, and walks through its
// windows the way a user would (select the logs, run them, ask to stop, open the settings),
// saving a picture of each window as it shows. Used by screenshots.sh under Xvfb; not installed.
//
//   snipex-screenshots --make-prefix   makes $SNIPEX_PREFIX with the samples, as a first start does
//   snipex-screenshots DIR             runs the program and writes DIR/*.png
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos/dos_names.h"
#include "platform/dialogs/progress.h"
#include "platform/windows/application.h"
#include "platform/windows/dialog_widget.h"
#include "platform/windows/user.h"
#include "shell/prefix_setup.h"
#include "shell/resources.h"
#include "shell/win_main.h"

namespace {

constexpr int kPollMs = 100;
constexpr int kSettleMs = 600;       // painting after a window shows
constexpr int kGiveUpMs = 60000;     // a tour that went wrong ends the program all the same
constexpr int kCaptionHeight = 26;

std::string out_dir;

QWidget* main_window() {
  win::TApplication* app = win::GetApplicationObject();
  return app && app->MainWindow ? app->MainWindow->HWindow : nullptr;
}

win::DialogWidget* visible_dialog(const QString& title) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = dynamic_cast<win::DialogWidget*>(w); d && d->isVisible() && d->windowTitle() == title) return d;
  return nullptr;
}

QString title_of(const char8_t* utf8) { return QString::fromUtf8(reinterpret_cast<const char*>(utf8)); }

// Under Xvfb there is no window manager to draw captions, so the picture gets one.
void save(QWidget* window, const char* name) {
  QPixmap content = window->grab();
  QImage image(content.width(), content.height() + kCaptionHeight, QImage::Format_RGB32);
  image.fill(QColor(240, 240, 240));
  QPainter p(&image);
  p.fillRect(0, 0, image.width(), kCaptionHeight, QColor(0, 0, 128));
  p.setPen(Qt::white);
  QFont font = window->font();
  font.setBold(true);
  p.setFont(font);
  p.drawText(QRect(8, 0, image.width() - 16, kCaptionHeight), Qt::AlignVCenter | Qt::AlignLeft, window->windowTitle());
  p.drawPixmap(0, kCaptionHeight, content);
  p.end();
  std::string path = out_dir + "/" + name + ".png";
  if (!image.save(QString::fromStdString(path))) std::fprintf(stderr, "snipex-screenshots: cannot write %s\n", path.c_str());
}

void save_screen(const char* name) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  std::string path = out_dir + "/" + name + ".png";
  screen->grabWindow(0).save(QString::fromStdString(path));
}

void press(QWidget* dialog, int id) {
  if (auto* button = dynamic_cast<QAbstractButton*>(win::GetDlgItem(dialog, id))) button->click();
}

void pick_menu(QWidget* window, const char8_t* item) {
  for (QAction* popup : window->findChild<QMenuBar*>()->actions())
    if (popup->menu())
      for (QAction* action : popup->menu()->actions())
        if (action->text() == title_of(item)) action->trigger();
}

std::string text_of(QWidget* dialog, int id) {
  char text[128] = {};
  win::GetDlgItemText(dialog, id, text);
  return text;
}

// The tour: each step waits for its condition, then acts once.
struct Step {
  std::function<bool()> ready;
  std::function<void()> act;
};

std::vector<Step> tour() {
  const QString progress = title_of(u8"Snipex実行状況");
  const QString abort = title_of(u8"中断");
  const QString settings = title_of(u8"設定");
  return {
      {[] { return main_window() && main_window()->isVisible(); }, [] { press(main_window(), kSelectAllButton); }},
      {[] { return true; }, [] { save(main_window(), "1-main-window"); }},
      {[] { return true; }, [] { press(main_window(), win::IDOK); }},
      // The dialog's texts appear with the first output file that the script opens.
      {[progress] {
         win::DialogWidget* d = visible_dialog(progress);
         return d && !text_of(d, kOutputText).empty();
       },
       [progress] {
         save(visible_dialog(progress), "2-progress-dialog");
         save_screen("3-batch-run");
         press(visible_dialog(progress), kAbortButton);
       }},
      {[abort] { return visible_dialog(abort) != nullptr; },
       [abort] {
         save(visible_dialog(abort), "4-abort-dialog");
         press(visible_dialog(abort), win::IDOK);
       }},
      {[] { return main_window() && main_window()->isEnabled(); },
       [] {
         save(main_window(), "6-after-the-batch");
         QTimer::singleShot(0, [] { pick_menu(main_window(), u8"設定(&S)..."); });
       }},
      {[settings] { return visible_dialog(settings) != nullptr; },
       [settings] {
         save(visible_dialog(settings), "5-settings-dialog");
         press(visible_dialog(settings), win::IDCANCEL);
       }},
      {[settings] { return visible_dialog(settings) == nullptr; }, [] { pick_menu(main_window(), u8"終了(&X)"); }},
  };
}

void walk(std::vector<Step> steps) {
  static std::vector<Step> remaining;
  static size_t next = 0;
  remaining = std::move(steps);
  auto* poll = new QTimer(QCoreApplication::instance());
  QObject::connect(poll, &QTimer::timeout, [poll] {
    if (next >= remaining.size()) {
      poll->stop();
      return;
    }
    if (!remaining[next].ready()) return;
    poll->stop();
    // A settle time before every act, so that what is pictured has been painted.
    QTimer::singleShot(kSettleMs, [poll] {
      remaining[next++].act();
      poll->start(kPollMs);
    });
  });
  poll->start(kPollMs);
  QTimer::singleShot(kGiveUpMs, [] { std::fprintf(stderr, "snipex-screenshots: gave up at step %zu\n", next); QCoreApplication::exit(1); });
}

void start_tour() {
  if (out_dir.empty()) return;
  walk(tour());
}
Q_COREAPP_STARTUP_FUNCTION(start_tour)

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--make-prefix") == 0) {
    std::string error;
    if (make_missing_prefix(dos::default_prefix(), find_samples(), error)) return 0;
    std::fprintf(stderr, "snipex-screenshots: %s\n", error.c_str());
    return 1;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: snipex-screenshots --make-prefix | DIR\n");
    return 2;
  }
  out_dir = argv[1];
  char* program_args[] = {argv[0], nullptr};
  return snipex_main(1, program_args);
}
