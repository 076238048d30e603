// The program's resources as C++ tables: dialog templates, menus and icons, found by name or number.
//
// Positions and sizes of a dialog template are dialog units: a quarter of the dialog font's
// average character width across, an eighth of its height down. Texts are code page 932.
#pragma once

#include <string>
#include <vector>

#include "platform/windows/win_types.h"

namespace win {

// Window styles (dialogs and controls), combined with |.
constexpr unsigned WS_VISIBLE = 1u << 0;
constexpr unsigned WS_DISABLED = 1u << 1;
constexpr unsigned WS_CAPTION = 1u << 2;
constexpr unsigned WS_SYSMENU = 1u << 3;
constexpr unsigned WS_MINIMIZEBOX = 1u << 4;
constexpr unsigned WS_POPUP = 1u << 5;
constexpr unsigned DS_MODALFRAME = 1u << 6;
constexpr unsigned WS_TABSTOP = 1u << 8;
constexpr unsigned WS_GROUP = 1u << 9;
constexpr unsigned WS_BORDER = 1u << 10;
constexpr unsigned WS_VSCROLL = 1u << 11;

// Styles of one kind of control; the same bits mean different things for different kinds.
constexpr unsigned SS_CENTER = 1u << 16;
constexpr unsigned SS_RIGHT = 1u << 17;
constexpr unsigned SS_PATHELLIPSIS = 1u << 18;  // a path too long is shown with "..." for its middle
constexpr unsigned ES_RIGHT = 1u << 16;
constexpr unsigned ES_AUTOHSCROLL = 1u << 17;
constexpr unsigned LBS_NOTIFY = 1u << 16;
constexpr unsigned LBS_SORT = 1u << 17;
constexpr unsigned LBS_MULTIPLESEL = 1u << 18;

enum class ControlKind {
  kStatic,
  kBlackFrame,
  kWhiteFrame,
  kGroupBox,
  kPushButton,
  kDefPushButton,
  kRadioButton,      // checked only by the program
  kAutoRadioButton,  // checks itself and clears the others of its group
  kCheckBox,
  kEdit,
  kListBox,
};

struct ControlTemplate {
  ControlKind kind = ControlKind::kStatic;
  int id = -1;
  const char* text = "";
  int x = 0, y = 0, cx = 0, cy = 0;
  unsigned style = 0;
};

/// A resource is named by a text (compared without regard to case) or by a number.
class ResourceId {
 public:
  ResourceId() = default;
  ResourceId(const char* name) : name_(name ? name : ""), is_name_(true) {}  // NOLINT: as in the tables
  ResourceId(int number) : number_(number), is_name_(false) {}               // NOLINT
  bool empty() const { return is_name_ && name_.empty(); }
  bool matches(const ResourceId& other) const;
  /// "Snipex" or "#103", for messages.
  std::string describe() const;

 private:
  std::string name_;
  int number_ = 0;
  bool is_name_ = true;
};

/// A menu item; an item without text is a separator, one with items is a popup.
struct MenuItem {
  const char* text = nullptr;
  int id = 0;
  std::vector<MenuItem> items;
};
using MenuTemplate = std::vector<MenuItem>;

struct DialogTemplate {
  const char* caption = "";
  int x = 0, y = 0, cx = 0, cy = 0;
  unsigned style = 0;
  ResourceId menu;                   // none when empty
  const char* class_name = nullptr;  // a class of the program's own, registered by its window
  const char* font_face = nullptr;   // none: the desktop's font
  int font_points = 0;
  std::vector<ControlTemplate> controls;
};

using IconMaker = QIcon (*)();

struct ResourceTable {
  std::vector<std::pair<ResourceId, const DialogTemplate*>> dialogs;
  std::vector<std::pair<ResourceId, const MenuTemplate*>> menus;
  std::vector<std::pair<ResourceId, IconMaker>> icons;
};

/// Makes `table` the program's resources; it must outlive every window made from it.
void set_resources(const ResourceTable* table);
const DialogTemplate* find_dialog(const ResourceId& id);
const MenuTemplate* find_menu(const ResourceId& id);
/// The icon resource `id`, made once and kept; none when there is no such icon.
HICON LoadIcon(HINSTANCE instance, const ResourceId& id);

}  // namespace win
