// Openbox names on the root window its theme (_OB_THEME) and, when it was given one, its
// settings file (_OB_CONFIG_FILE; else it reads the first rc.xml of the XDG folders); the
// theme section of that file gives the title font and the buttons beside the label. The frame's own borders and
// title height are those of the owner's frame (_NET_FRAME_EXTENTS, which Qt reads into
// frameGeometry). Another window manager, or none, leaves the estimate from the desktop's
// font; every part of it errs on the wide side.
#include "platform/windows/caption_room.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QWidget>
#include <QXmlStreamReader>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <optional>

namespace win {
namespace {

constexpr char kDefaultLayout[] = "NLIMC";  // icon, label, iconify, maximize, close
constexpr qint64 kLargestConfig = 1 << 20;
constexpr int kLabelPadding = 2;  // title heights around the label, for the theme's padding

struct TitleStyle {
  QFont font;
  int buttons = 4;
  bool from_window_manager = false;
};

QString root_text_property(const char* name) {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  Display* display = x11 ? x11->display() : nullptr;
  if (!display) return {};
  Atom property = XInternAtom(display, name, True);
  if (property == None) return {};
  Atom type;
  int format;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  int got = XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 1024, False, AnyPropertyType, &type,
                               &format, &items, &after, &data);
  QString text = got == Success && format == 8 && data ? QString::fromUtf8(reinterpret_cast<char*>(data), items) : "";
  if (data) XFree(data);
  return text;
}

// The window manager's own settings file: a small regular file of this user or of the system.
bool trusted_config(const QString& path) {
  struct stat st {};
  QByteArray local = QFile::encodeName(path);
  return stat(local.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kLargestConfig &&
         (st.st_uid == getuid() || st.st_uid == 0);
}

void read_theme_font(QXmlStreamReader& xml, TitleStyle& style) {
  QString family;
  double points = 0;
  bool bold = false;
  while (xml.readNextStartElement()) {
    QString text = xml.readElementText();
    if (xml.name() == u"name") family = text;
    if (xml.name() == u"size") points = text.toDouble();
    if (xml.name() == u"weight") bold = text.trimmed() == u"bold";
  }
  if (family.isEmpty() || points <= 0) return;
  style.font = QFont(family);
  style.font.setPointSizeF(points);
  style.font.setBold(bold);
  style.from_window_manager = true;
}

void read_theme(QXmlStreamReader& xml, TitleStyle& style) {
  while (xml.readNextStartElement()) {
    if (xml.name() == u"titleLayout") {
      QString layout = xml.readElementText().trimmed();
      style.buttons = static_cast<int>(layout.size() - layout.count(u'L'));
    } else if (xml.name() == u"font" && xml.attributes().value("place") == u"ActiveWindow") {
      read_theme_font(xml, style);
    } else {
      xml.skipCurrentElement();
    }
  }
}

// The file openbox was started with, else the first of the places where it looks for one.
QString openbox_config() {
  QString named = root_text_property("_OB_CONFIG_FILE");
  if (!named.isEmpty()) return named;
  if (root_text_property("_OB_THEME").isEmpty()) return {};  // no openbox runs
  QStringList places;
  QString home = qEnvironmentVariable("XDG_CONFIG_HOME", QDir::homePath() + "/.config");
  places << home;
  for (const QString& dir : qEnvironmentVariable("XDG_CONFIG_DIRS", "/etc/xdg").split(u':', Qt::SkipEmptyParts))
    places << dir;
  for (const QString& dir : places)
    if (QFile::exists(dir + "/openbox/rc.xml")) return dir + "/openbox/rc.xml";
  return {};
}

std::optional<TitleStyle> openbox_style() {
  QString path = openbox_config();
  if (path.isEmpty() || !trusted_config(path)) return std::nullopt;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QXmlStreamReader xml(&file);
  TitleStyle style;
  style.buttons = static_cast<int>(std::char_traits<char>::length(kDefaultLayout)) - 1;
  while (xml.readNextStartElement()) {  // <openbox_config>
    while (xml.readNextStartElement()) {
      if (xml.name() == u"theme")
        read_theme(xml, style);
      else
        xml.skipCurrentElement();
    }
  }
  if (!style.from_window_manager) return std::nullopt;
  return style;
}

const TitleStyle& title_style() {
  static const TitleStyle style = [] {
    if (std::optional<TitleStyle> read = openbox_style()) return *read;
    TitleStyle guess;
    guess.font = QGuiApplication::font();
    guess.font.setBold(true);
    return guess;
  }();
  return style;
}

}  // namespace

int caption_width(const QString& caption, const QWidget* window, const QWidget* owner) {
  const TitleStyle& style = title_style();
  // The window manager's font is drawn in the screen's pixels, the window's in its own.
  qreal scale = style.from_window_manager ? std::max<qreal>(window->devicePixelRatioF(), 1) : 1;
  QFontMetrics metrics(style.font);
  int text = static_cast<int>(metrics.horizontalAdvance(caption) / scale) + 1;
  int title = static_cast<int>(metrics.height() / scale) + 8;
  int borders = 2;
  if (owner && owner->isVisible()) {
    QRect frame = owner->frameGeometry(), inner = owner->geometry();
    if (inner.top() > frame.top()) title = std::max(title, inner.top() - frame.top());
    borders = std::max(borders, (inner.left() - frame.left()) + (frame.right() - inner.right()));
  }
  return text + (style.buttons + kLabelPadding) * title + borders;
}

}  // namespace win
