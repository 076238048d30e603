// Edits, list boxes and radio buttons over their Qt widgets.
#include "platform/windows/control_widgets.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QValidator>

#include <algorithm>

#include "platform/windows/dialog_widget.h"
#include "platform/windows/text_bridge.h"
#include "platform/windows/user.h"

namespace win {
namespace {

// Where an item keeps its text as the program's bytes, since what is shown may differ.
constexpr int kTextRole = Qt::UserRole;

// Typing past the limit is refused; a paste keeps what fits, as Windows' edits do. Both are
// counted in the bytes the program keeps.
class ByteLimit : public QValidator {
 public:
  ByteLimit(QLineEdit* edit, int bytes) : QValidator(edit), edit_(edit), bytes_(bytes) {}
  // There is no intermediate state: text either fits or is refused.
  State validate(QString& input, int&) const override { return fits(input) ? Acceptable : Invalid; }
  // Finds the new part by comparing the input with the edit's text, then shortens it from its end
  // until the whole fits. With a limit of 5, "abcd" turned into "abXYZcd" has head 2, tail 2 and
  // "XYZ" inserted; "X" is kept and the result is "abXcd".
  void fixup(QString& input) const override {
    const QString before = edit_->text();
    qsizetype head = 0, tail = 0;
    while (head < before.size() && head < input.size() && before[head] == input[head]) ++head;
    // The tail may not reach into the head, or repeated letters would count twice: from "aa" to
    // "aaa" the head is 2, the tail 0 and the insertion one "a".
    while (tail < before.size() - head && tail < input.size() - head &&
           before[before.size() - 1 - tail] == input[input.size() - 1 - tail])
      ++tail;
    QString inserted = input.mid(head, input.size() - head - tail);
    QString kept = before.left(head) + before.right(tail);
    while (!inserted.isEmpty() && !fits(kept + inserted)) inserted.chop(1);
    input = before.left(head) + inserted + before.right(tail);
  }

 private:
  // Measured after conversion: a kanji takes two bytes in code page 932, so a limit of 5 holds two
  // of them and one ASCII letter. The cast relies on set_limit making a validator only for limits
  // of 0 or more.
  bool fits(const QString& text) const { return from_qt(text).size() <= static_cast<size_t>(bytes_); }
  QLineEdit* edit_;
  int bytes_;
};

// Matches the form "[-c-]", with any one byte in the middle.
bool is_drive_entry(std::string_view s) {
  return s.size() == 5 && s[0] == '[' && s[1] == '-' && s[3] == '-' && s[4] == ']';
}

}  // namespace

EditWidget::EditWidget(QWidget* parent, int id) : QLineEdit(parent), id_(id) {
  connect(this, &QLineEdit::textChanged, this, [this] { notify(EN_CHANGE); });
}

void EditWidget::set_limit(int bytes) {
  // Any negative number means no limit and is kept as -1.
  limit_ = bytes < 0 ? -1 : bytes;
  // setValidator does not delete the validator it replaces, so the old one is deleted here.
  delete validator();
  setValidator(limit_ >= 0 ? new ByteLimit(this, limit_) : nullptr);
  // Each character is at least one byte, so Qt's own limit never refuses what fits.
  setMaxLength(limit_ >= 0 ? limit_ : 32767);
  // Text already in the edit is put through the new limit as well.
  if (limit_ >= 0) set_cp932(cp932());
}

void EditWidget::set_cp932(std::string_view text) {
  if (limit_ >= 0) text = text.substr(0, whole_prefix(text, static_cast<size_t>(limit_)));
  QString shown = to_qt(text);
  // setText moves the cursor to the end and clears the selection and the undo history, so it is
  // left out when nothing would change.
  if (shown != this->text()) setText(shown);
}

std::string EditWidget::cp932() const { return from_qt(text()); }

void EditWidget::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  // Coming back from a context menu is not told, to match focusOutEvent, which did not tell of the
  // loss.
  if (event->reason() != Qt::PopupFocusReason) notify(EN_SETFOCUS);
}

// A context menu takes the focus only for its own time; the edit keeps it as far as the
// program is concerned.
void EditWidget::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  if (event->reason() != Qt::PopupFocusReason) notify(EN_KILLFOCUS);
}

void EditWidget::notify(int code) {
  // An edit outside a dialog has nobody to tell, and the notice is dropped.
  if (DialogWidget* dialog = dialog_of(this)) dialog->send(MessageKind::kCommand, id_, code, this);
}

ListBoxWidget::ListBoxWidget(QWidget* parent, int id, unsigned style)
    : QListWidget(parent), id_(id), style_(style) {
  setSelectionMode(multiple() ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  setFrameShape((style & WS_BORDER) ? QFrame::Box : QFrame::NoFrame);
  connect(this, &QListWidget::itemSelectionChanged, this, [this] { notify(LBN_SELCHANGE); });
  connect(this, &QListWidget::itemDoubleClicked, this, [this] { notify(LBN_DBLCLK); });
}

bool ListBoxWidget::multiple() const { return (style_ & LBS_MULTIPLESEL) != 0; }

int ListBoxWidget::add_string(std::string_view text) { return add_string(text, QString()); }

int ListBoxWidget::add_string(std::string_view text, const QString& shown) {
  // Keeps notify silent while the entry goes in, so adding one does not look like a selection by
  // the user.
  Quiet quiet(this);
  int index = count();
  if (style_ & LBS_SORT) {
    // After the equal entries already there, so equal texts keep the order they came in.
    int low = 0, high = count();
    // Finds the first entry that sorts after the new one, which needs the entries already there to
    // be in order. Adding "b" to a, b, b, c looks at index 2, then at 3, and ends at 3, before the
    // "c".
    while (low < high) {
      int mid = (low + high) / 2;
      if (list_box_order(this->text(mid), text) <= 0)
        low = mid + 1;
      else
        high = mid;
    }
    index = low;
  }
  // The item belongs to nobody until insertItem hands it to the list.
  auto* item = new QListWidgetItem(shown.isEmpty() ? to_qt(text) : shown);
  // QByteArray copies the bytes, so the caller's text need not live on.
  item->setData(kTextRole, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
  if (!shown.isEmpty()) {
    // A long name keeps its beginning and its end, where names of captures differ.
    setTextElideMode(Qt::ElideMiddle);
    item->setToolTip(shown);
  }
  insertItem(index, item);
  return index;
}

std::string ListBoxWidget::text(int index) const {
  const QListWidgetItem* entry = item(index);
  // An index outside the list gives an empty string, the same as an empty entry would.
  if (!entry) return {};
  return entry->data(kTextRole).toByteArray().toStdString();
}

void ListBoxWidget::notify(int code) {
  if (quiet_ || !(style_ & LBS_NOTIFY)) return;
  if (DialogWidget* dialog = dialog_of(this)) dialog->send(MessageKind::kCommand, id_, code, this);
}

// Drive entries come after all others, so "[-a-]" follows "zoo"; within each kind lstrcmpi
// decides. The copies give it strings that end in a null, which a string_view need not have.
int list_box_order(std::string_view a, std::string_view b) {
  bool drive_a = is_drive_entry(a), drive_b = is_drive_entry(b);
  if (drive_a != drive_b) return drive_a ? 1 : -1;
  return lstrcmpi(std::string(a).c_str(), std::string(b).c_str());
}

RadioWidget::RadioWidget(QWidget* parent, bool automatic) : QRadioButton(parent), automatic_(automatic) {
  // Qt would otherwise uncheck every other radio button of the same parent; here the group is the
  // one in group_.
  setAutoExclusive(false);
}

// Qt calls this on a click. A button that is not automatic keeps its state, and it is for the
// program to change it.
void RadioWidget::nextCheckState() {
  if (automatic_) check();
}

RadioWidget* RadioWidget::neighbour(int step) const {
  auto at = std::find(group_.begin(), group_.end(), this);
  if (at == group_.end() || group_.size() < 2) return nullptr;
  auto size = static_cast<long>(group_.size());
  // Adding the size keeps the sum from going below zero: in a group of 3, one step back from index
  // 0 gives (0 - 1 + 3) % 3 = 2.
  long index = ((at - group_.begin()) + step + size) % size;
  return group_[static_cast<size_t>(index)];
}

// An arrow moves to the next enabled button of the group and presses it.
void RadioWidget::keyPressEvent(QKeyEvent* event) {
  int step = (event->key() == Qt::Key_Down || event->key() == Qt::Key_Right) ? 1
             : (event->key() == Qt::Key_Up || event->key() == Qt::Key_Left) ? -1
                                                                            : 0;
  // Arrows on the keypad carry KeypadModifier, so it does not count; with any other modifier the
  // key goes to Qt.
  if (step == 0 || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
    QRadioButton::keyPressEvent(event);
    return;
  }
  RadioWidget* next = neighbour(step);
  // The count of tries ends the walk when every button is disabled. If no other is enabled it may
  // come back to this one, and then nothing is pressed.
  for (size_t tries = 0; next && !next->isEnabled() && tries < group_.size(); ++tries) next = next->neighbour(step);
  if (next && next != this && next->isEnabled()) {
    next->setFocus(Qt::TabFocusReason);
    // A click, not just a check, so the program is notified as if the mouse had been used.
    next->click();
  }
  // Accepted even when no button was pressed, so the arrow does not go on to the parent.
  event->accept();
}

// The others are cleared first, so two buttons of the group are not checked at once. Without the
// automatic style the others are left alone.
void RadioWidget::check() {
  if (automatic_)
    for (RadioWidget* other : group_)
      if (other != this) other->setChecked(false);
  setChecked(true);
}

void set_button_checked(QAbstractButton* button, bool checked) {
  auto* radio = dynamic_cast<RadioWidget*>(button);
  // Only checking a radio button affects its group; unchecking one changes that button alone.
  if (radio && checked)
    radio->check();
  else
    button->setChecked(checked);
}

}  // namespace win
