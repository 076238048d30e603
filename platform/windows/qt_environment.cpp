// The desktop of the windows tests: one QApplication on the offscreen platform for the whole run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstdlib>
#include <memory>

#include "platform/windows/qt_testing.h"

namespace {

int argc = 1;
char name[] = "windows_test";
char* argv[] = {name, nullptr};

class QtEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    app_ = std::make_unique<QApplication>(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
  }
  void TearDown() override {
    windows_testing::flush_deleted();
    app_.reset();
  }

 private:
  std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

namespace windows_testing {

bool run_until(const std::function<bool()>& done) {
  constexpr int kPatienceMs = 10000;  // a bound for a test that went wrong, not a measurement
  bool given_up = false;
  QTimer patience;
  patience.setSingleShot(true);
  QObject::connect(&patience, &QTimer::timeout, [&given_up] { given_up = true; });
  patience.start(kPatienceMs);
  QTimer wake;  // so that conditions outside Qt, such as a file appearing, are seen too
  wake.start(5);
  while (!done() && !given_up) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  return done();
}

void flush_deleted() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace windows_testing
