/*
 * Checks how elide_path shortens a DOS path as the width shrinks, with the widths measured in the
 * application's own font so that the results do not depend on which font that is.
 */
#include "platform/windows/static_widget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>

namespace {

using win::elide_path;

TEST(ElidePath, KeepsTheDriveAndAsManyLastFoldersAsFit) {
  QFontMetrics metrics(QApplication::font());
  const QString path = "C:\\SNIPEX\\LOGS\\1993\\MAY\\HOSHI";
  auto width_of = [&](const QString& text) { return metrics.horizontalAdvance(text); };
  struct Case {
    const char* name;
    int width;
    QString shown;
  };
  const QString ellipsis(QChar(0x2026));
  // Each width is exactly that of the text expected, so a text that just fills the limit must
  // still count as fitting.
  const Case cases[] = {
      {"a path that fits is whole", width_of(path), path},
      {"the middle folders give way", width_of("C:\\" + ellipsis + "\\MAY\\HOSHI"), "C:\\" + ellipsis + "\\MAY\\HOSHI"},
      {"the last folder alone", width_of("C:\\" + ellipsis + "\\HOSHI"), "C:\\" + ellipsis + "\\HOSHI"},
  };
  for (const Case& c : cases) EXPECT_EQ(elide_path(path, metrics, c.width), c.shown) << c.name;
  // Too narrow even for the drive and the last folder: its end after an ellipsis.
  QString tight = elide_path(path, metrics, width_of("C:\\"));
  EXPECT_TRUE(tight.startsWith(ellipsis)) << tight.toStdString();
  // How many characters remain depends on the font, so only the ellipsis and the limit are
  // checked.
  EXPECT_LE(width_of(tight), width_of("C:\\"));
}

}  // namespace
