// List box calls over ListBoxWidget.
#include "platform/windows/list_box.h"

#include "platform/windows/control_widgets.h"
#include "platform/windows/text_bridge.h"

namespace win {
namespace {

// A null handle or a control of another kind gives null here, which is why each call below checks
// the result before using it.
ListBoxWidget* as_list(HWND list) { return dynamic_cast<ListBoxWidget*>(list); }

// Takes the unchecked result of as_list, so one test covers both a missing list and an index
// outside 0 to count - 1. It refuses -1, so calls that give -1 a meaning test for it first.
bool has_entry(ListBoxWidget* list, int index) { return list && index >= 0 && index < list->count(); }

}  // namespace

int ListBox_AddString(HWND list, const char* text) {
  ListBoxWidget* l = as_list(list);
  return l ? l->add_string(text ? text : "") : LB_ERR;
}

int ListBox_AddStringShownAs(HWND list, const char* text, const std::string& shown) {
  ListBoxWidget* l = as_list(list);
  return l ? l->add_string(text ? text : "", QString::fromStdString(shown)) : LB_ERR;
}

void ListBox_ResetContent(HWND list) {
  if (ListBoxWidget* l = as_list(list)) {
    ListBoxWidget::Quiet quiet(l);
    l->clear();
  }
}

int ListBox_GetCount(HWND list) {
  ListBoxWidget* l = as_list(list);
  return l ? l->count() : LB_ERR;
}

int ListBox_GetSelCount(HWND list) {
  ListBoxWidget* l = as_list(list);
  return l ? static_cast<int>(l->selectedItems().size()) : LB_ERR;
}

int ListBox_GetSel(HWND list, int index) {
  ListBoxWidget* l = as_list(list);
  if (!has_entry(l, index)) return LB_ERR;
  return l->item(index)->isSelected() ? 1 : 0;
}

int ListBox_SetSel(HWND list, bool select, int index) {
  ListBoxWidget* l = as_list(list);
  // On a multiple list -1 passes even when there are no entries: the loop then does nothing and
  // the answer is 0.
  if (!l || !l->multiple() || (index != -1 && !has_entry(l, index))) return LB_ERR;
  ListBoxWidget::Quiet quiet(l);
  if (index == -1) {
    for (int i = 0; i < l->count(); ++i) l->item(i)->setSelected(select);
  } else {
    l->item(index)->setSelected(select);
  }
  return 0;
}

int ListBox_GetCurSel(HWND list) {
  ListBoxWidget* l = as_list(list);
  if (!l) return LB_ERR;
  // The focused entry need not be selected, so this answer says nothing about the selection.
  if (l->multiple()) return l->currentRow() >= 0 ? l->currentRow() : LB_ERR;
  // The selection is asked, not the current row, because clearSelection() leaves the current row
  // where it was.
  QList<QListWidgetItem*> selected = l->selectedItems();
  return selected.isEmpty() ? LB_ERR : l->row(selected.front());
}

int ListBox_SetCurSel(HWND list, int index) {
  ListBoxWidget* l = as_list(list);
  if (!l || l->multiple() || (index != -1 && !has_entry(l, index))) return LB_ERR;
  ListBoxWidget::Quiet quiet(l);
  l->clearSelection();
  // The selection is already cleared here, so for -1 LB_ERR does not mean that the call failed.
  if (index == -1) return LB_ERR;
  l->setCurrentRow(index);
  l->item(index)->setSelected(true);
  return index;
}

int ListBox_GetTextLen(HWND list, int index) {
  ListBoxWidget* l = as_list(list);
  // Counts bytes, not characters, and leaves out the terminating null: a buffer for the whole text
  // needs one more.
  return has_entry(l, index) ? static_cast<int>(l->text(index).size()) : LB_ERR;
}

int ListBox_GetText(HWND list, int index, char* buffer, int size) {
  ListBoxWidget* l = as_list(list);
  if (!has_entry(l, index)) return LB_ERR;
  return copy_out(buffer, size, l->text(index));
}

}  // namespace win
