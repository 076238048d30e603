// Lookup in the program's resource table, and the icons made from it.
#include "platform/windows/resources.h"

#include <QCoreApplication>
#include <QIcon>

#include <map>
#include <memory>

#include "platform/cp932/cp932_text.h"

namespace win {
namespace {

// Hands out a reference to the pointer itself, so that set_resources can assign through it. Null
// means no resources, and the lookups then find nothing.
const ResourceTable*& table() {
  static const ResourceTable* current = nullptr;
  return current;
}

// Icons live as long as the desktop they were made for: they are let go with it.
std::map<IconMaker, std::unique_ptr<QIcon>>& icon_cache() {
  // Keyed by the maker function, so two resource ids with the same maker share one icon.
  static std::map<IconMaker, std::unique_ptr<QIcon>> cache;
  return cache;
}

// Runs when the application object is destroyed; pointers that LoadIcon gave out end here.
void release_icons() { icon_cache().clear(); }

template <class T>
T find(const std::vector<std::pair<ResourceId, T>>& entries, const ResourceId& id, T none) {
  // The first matching entry wins where an id occurs twice.
  for (const auto& [name, value] : entries)
    if (name.matches(id)) return value;
  return none;
}

}  // namespace

bool ResourceId::matches(const ResourceId& other) const {
  // A name never matches a number: "103" and 103 are different resources.
  if (is_name_ != other.is_name_) return false;
  if (!is_name_) return number_ == other.number_;
  if (name_.size() != other.name_.size()) return false;
  for (size_t i = 0; i < name_.size(); ++i)
    if (cp932::to_upper(name_[i]) != cp932::to_upper(other.name_[i])) return false;
  return true;
}

std::string ResourceId::describe() const { return is_name_ ? name_ : "#" + std::to_string(number_); }

void set_resources(const ResourceTable* resources) { table() = resources; }

const DialogTemplate* find_dialog(const ResourceId& id) {
  return table() ? find(table()->dialogs, id, static_cast<const DialogTemplate*>(nullptr)) : nullptr;
}

const MenuTemplate* find_menu(const ResourceId& id) {
  return table() ? find(table()->menus, id, static_cast<const MenuTemplate*>(nullptr)) : nullptr;
}

HICON LoadIcon(HINSTANCE, const ResourceId& id) {
  if (!table() || !QCoreApplication::instance()) return nullptr;
  IconMaker make = find(table()->icons, id, static_cast<IconMaker>(nullptr));
  if (!make) return nullptr;
  auto& cache = icon_cache();
  // Must come before the insertion below, which makes the cache non-empty. The routine is thus
  // registered once for each application object, and again after release_icons has emptied the
  // cache.
  if (cache.empty()) qAddPostRoutine(release_icons);
  auto& icon = cache[make];
  if (!icon) icon = std::make_unique<QIcon>(make());
  // The cache keeps ownership; callers must not delete the icon.
  return icon.get();
}

}  // namespace win
