// The tree of window objects, the lookup of responses, transfer and closing.
#include "platform/windows/windows_object.h"

#include <QDialog>

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "platform/windows/application.h"
#include "platform/windows/dialog_widget.h"
#include "platform/windows/failure.h"
#include "platform/windows/user.h"

namespace win {
namespace {

// Made on first use, so it is ready even for a window object constructed before main.
std::unordered_set<const void*>& live_objects() {
  static std::unordered_set<const void*> objects;
  return objects;
}

}  // namespace

// Children are kept in order of creation, which is also the order of their fields in the transfer
// buffer.
TWindowsObject::TWindowsObject(TWindowsObject* parent) : Parent(parent) {
  if (Parent) Parent->children_.push_back(this);
  live_objects().insert(static_cast<const void*>(this));
}

// Each child takes itself out of `children_` as it is destroyed, which is what ends the loop; the
// last one goes first.
TWindowsObject::~TWindowsObject() {
  while (!children_.empty()) delete children_.back();
  live_objects().erase(static_cast<const void*>(this));
  if (Parent) {
    auto& siblings = Parent->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  TApplication* app = GetApplication();
  if (app && app->MainWindow == this) app->MainWindow = nullptr;
  release_window();
}

// The widget may still be inside one of its own events, so it goes at the loop's next turn.
void TWindowsObject::release_window() {
  if (!HWindow || !owns_window_) return;
  // The widget outlives this object until the loop's next turn, so the tie between them is cut
  // first.
  if (auto* dialog = dynamic_cast<DialogWidget*>(HWindow)) dialog->detach();
  HWindow->hide();
  HWindow->deleteLater();
  HWindow = nullptr;
}

TApplication* TWindowsObject::GetApplication() const { return GetApplicationObject(); }

bool TWindowsObject::Create() { return false; }

int TWindowsObject::Execute() { return -1; }

void TWindowsObject::SetupWindow() {}

// Stops at the first child that refuses; a window without children agrees.
bool TWindowsObject::CanClose() {
  return std::all_of(children_.begin(), children_.end(), [](TWindowsObject* c) { return c->CanClose(); });
}

void TWindowsObject::CloseWindow(int result) {
  if (CanClose()) ShutDownWindow(result);
}

// A modal dialog only ends its loop with `result` and the object stays. Any other window deletes
// itself, so it must come from `new`, and a caller must not touch it afterwards.
void TWindowsObject::ShutDownWindow(int result) {
  if (modal_) {
    if (auto* dialog = dynamic_cast<QDialog*>(HWindow)) dialog->done(result);
    return;
  }
  TApplication* app = GetApplication();
  // Noted before the deletion, as the destructor clears MainWindow.
  bool was_main = app && app->MainWindow == this;
  delete this;
  if (was_main) app->main_window_destroyed();
}

void TWindowsObject::Show(int show_command) {
  if (HWindow) ShowWindow(HWindow, show_command);
}

void TWindowsObject::Transfer(void*, TransferDirection) {}

// The buffer is not copied and must outlive its use here; a null one turns the transfer off.
void TWindowsObject::SetTransferBuffer(void* buffer, size_t size) {
  transfer_buffer_ = buffer;
  transfer_size_ = buffer ? size : 0;
}

void TWindowsObject::TransferData(TransferDirection direction) {
  if (!transfer_buffer_) return;
  auto* field = static_cast<unsigned char*>(transfer_buffer_);
  size_t used = 0;
  for (TWindowsObject* child : children_) {
    if (!child->transfers()) continue;
    size_t size = child->TransferSize();
    // Checked before each child, so those ahead of it have already been transferred when this
    // stops. With 12 bytes and controls of 10 and 4, the first is handled and the second is not.
    if (used + size > transfer_size_) {
      std::fprintf(stderr, "transfer buffer of %zu bytes is smaller than its controls\n", transfer_size_);
      return;
    }
    child->Transfer(field + used, direction);
    used += size;
  }
}

void TWindowsObject::RespondTo(ResponseKey key, Handler handler) { responses_[key] = std::move(handler); }

TWindowsObject::Handler TWindowsObject::find_handler(const TMessage& m) const {
  // From the most exact key to the most general. The tests below narrow this by kind: a command
  // tries its code, then any code; a timer tries its id, then any id; a menu message matches by id
  // alone.
  const ResponseKey keys[] = {{m.kind, m.id, m.code}, {m.kind, m.id, kAny}, {m.kind, kAny, kAny}};
  for (const ResponseKey& key : keys) {
    if (key.code != kAny && m.kind != MessageKind::kCommand) continue;
    if (key.id == kAny && m.kind != MessageKind::kTimer) continue;
    auto it = responses_.find(key);
    if (it != responses_.end()) return it->second;
  }
  return nullptr;
}

void TWindowsObject::Dispatch(TMessage& message) {
  // A copy: the handler may close the window and so delete the table it came from.
  if (Handler handler = find_handler(message)) {
    handler(message);
    return;
  }
  DefaultMessage(message);
}

void TWindowsObject::DefaultMessage(TMessage& message) {
  if (message.kind != MessageKind::kMenu || message.id != CM_EXIT) return;
  TApplication* app = GetApplication();
  if (app && app->MainWindow == this) {
    // The application has been asked already, so this goes straight to ShutDownWindow; CloseWindow
    // would ask this window again.
    if (app->CanClose()) ShutDownWindow(IDCANCEL);
  } else {
    CloseWindow(IDCANCEL);
  }
}

// `owner` may point to an object that is gone, so it is only compared as an address until it is
// found. It must be the address of the TWindowsObject part, as that is what the constructor
// enters.
TWindowsObject* live_window(const void* owner) {
  if (!owner || !live_objects().count(owner)) return nullptr;
  return static_cast<TWindowsObject*>(const_cast<void*>(owner));
}

namespace detail {

void deliver(TWindowsObject* window, TMessage message) {
  // Once a failure is recorded, later messages are dropped until it is no longer pending.
  if (!window || failure_pending()) return;
  try {
    window->Dispatch(message);
  } catch (...) {
    // Kept instead of thrown on, since an exception must not pass through Qt's event handling.
    record_failure(std::current_exception());
  }
}

}  // namespace detail
}  // namespace win
