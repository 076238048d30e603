// The Qt widgets of the controls that behave unlike Qt's own: edits limited in code page 932
// bytes, list boxes that keep bytes and notify like Windows, radio buttons checked by the program.
#pragma once

#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include <string>
#include <string_view>
#include <vector>

namespace win {

class EditWidget : public QLineEdit {
 public:
  EditWidget(QWidget* parent, int id);
  /// At most `bytes` bytes of code page 932 text; a negative number for no limit.
  void set_limit(int bytes);
  int limit() const { return limit_; }
  /// Sets the text, cut to the limit.
  void set_cp932(std::string_view text);
  std::string cp932() const;

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void notify(int code);
  int id_;
  int limit_ = -1;
};

class ListBoxWidget : public QListWidget {
 public:
  ListBoxWidget(QWidget* parent, int id, unsigned style);
  /// Adds an entry at the end, or in its place when the list is sorted; gives its index.
  int add_string(std::string_view text);
  /// The same for an entry that the list shows as `shown` (UTF-8) instead of its text: cut in
  /// the middle where the list is too narrow for it, whole in its tooltip.
  int add_string(std::string_view text, const QString& shown);
  std::string text(int index) const;
  bool multiple() const;

  /// Changes made by the program do not notify the dialog, as on Windows.
  class Quiet {
   public:
    explicit Quiet(ListBoxWidget* list) : list_(list) { ++list_->quiet_; }
    ~Quiet() { --list_->quiet_; }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

   private:
    ListBoxWidget* list_;
  };

 private:
  void notify(int code);
  int id_;
  unsigned style_;
  int quiet_ = 0;
};

/// The order of a sorted list box: letters without regard to case, double-byte characters by
/// their codes, and the drive entries of a directory listing ("[-c-]") after all others, so
/// that the parent and the subdirectories come first, as Windows shows them.
int list_box_order(std::string_view a, std::string_view b);

/// A radio button of a template group. Each one is a tab stop of its own when its template
/// says so (Qt's exclusive groups would make only the checked one a stop); an automatic one
/// checks itself and clears the others of its group when pressed, and the arrow keys move
/// through the group as on Windows.
class RadioWidget : public QRadioButton {
 public:
  RadioWidget(QWidget* parent, bool automatic);
  /// The buttons of the group this one belongs to, itself included, in template order.
  void set_group(std::vector<RadioWidget*> group) { group_ = std::move(group); }
  /// Checks the button; an automatic one clears the others of its group.
  void check();

 protected:
  void nextCheckState() override;
  void keyPressEvent(QKeyEvent* event) override;
  /// The whole control takes a click, as on Windows, not only its circle and text.
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

 private:
  RadioWidget* neighbour(int step) const;
  bool automatic_;
  std::vector<RadioWidget*> group_;
};

/// Checks or clears a button; checking an automatic radio button clears its group.
void set_button_checked(QAbstractButton* button, bool checked);

}  // namespace win
