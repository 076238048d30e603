// TWindowsObject: a window object with its children, message response table, transfer and closing.
//
// Window objects are made with new. A modeless window that closes deletes its own object; a
// parent deletes its children with itself. A handler that closes its own window must not
// touch the object afterwards.
#pragma once

#include <compare>
#include <cstddef>
#include <functional>
#include <map>
#include <vector>

#include "platform/windows/win_types.h"

namespace win {

class TApplication;

enum class MessageKind { kCommand, kMenu, kTimer };

/// One message as a handler receives it.
struct TMessage {
  MessageKind kind = MessageKind::kCommand;
  int id = 0;    // control number, menu command or timer number
  int code = 0;  // notification code of a control
  HWND control = nullptr;
};

constexpr int kAny = -1;

/// What one entry of a response table answers.
struct ResponseKey {
  MessageKind kind = MessageKind::kCommand;
  int id = kAny;
  int code = kAny;
  auto operator<=>(const ResponseKey&) const = default;
};

/// Every notification of control `id`; Enter and Escape arrive as commands 1 and 2.
constexpr ResponseKey command(int id) { return {MessageKind::kCommand, id, kAny}; }
/// Only notification `code` of control `id`.
constexpr ResponseKey notify(int id, int code) { return {MessageKind::kCommand, id, code}; }
constexpr ResponseKey menu(int id) { return {MessageKind::kMenu, id, kAny}; }
/// Timer `id` of the window, or any of its timers.
constexpr ResponseKey timer(int id = kAny) { return {MessageKind::kTimer, id, kAny}; }

template <class T>
struct Response {
  ResponseKey key;
  void (T::*handler)(TMessage&);
};

class TWindowsObject {
 public:
  explicit TWindowsObject(TWindowsObject* parent);
  virtual ~TWindowsObject();
  TWindowsObject(const TWindowsObject&) = delete;
  TWindowsObject& operator=(const TWindowsObject&) = delete;

  TWindowsObject* const Parent;
  /// The window once it exists, else none.
  HWND HWindow = nullptr;

  TApplication* GetApplication() const;

  /// Makes the window as a modeless one; false when it cannot be made.
  virtual bool Create();
  /// Runs the window modally and gives the number that ended it; -1 when it cannot be made.
  virtual int Execute();
  /// Called once the window exists, before it is shown.
  virtual void SetupWindow();
  /// Asked before a close that asks; true when every child agrees.
  virtual bool CanClose();
  /// Closes the window if CanClose agrees.
  void CloseWindow(int result = IDCANCEL);
  /// Closes without asking: a modal window ends its loop with `result`, a modeless one is
  /// destroyed with its object, and the application's main window ends the application.
  void ShutDownWindow(int result = IDCANCEL);
  void Show(int show_command);

  // Transfer: the children that transfer, in the order they were made, fill the buffer's
  // fields one after the other; a buffer smaller than their fields is never overrun.
  void EnableTransfer() { transfers_ = true; }
  void DisableTransfer() { transfers_ = false; }
  bool transfers() const { return transfers_; }
  virtual size_t TransferSize() const { return 0; }
  virtual void Transfer(void* field, TransferDirection direction);
  void SetTransferBuffer(void* buffer, size_t size);
  template <class T>
  void SetTransferBuffer(T* record) {
    SetTransferBuffer(record, sizeof(T));
  }
  void TransferData(TransferDirection direction);

  // The response table.
  using Handler = std::function<void(TMessage&)>;
  void RespondTo(ResponseKey key, Handler handler);
  template <class T>
  void RespondTo(ResponseKey key, void (T::*handler)(TMessage&)) {
    T* self = static_cast<T*>(this);
    RespondTo(key, Handler([self, handler](TMessage& m) { (self->*handler)(m); }));
  }
  template <class T>
  void RespondTo(ResponseKey key, void (T::*handler)()) {
    T* self = static_cast<T*>(this);
    RespondTo(key, Handler([self, handler](TMessage&) { (self->*handler)(); }));
  }
  template <class T, size_t N>
  void SetResponseTable(const Response<T> (&table)[N]) {
    for (const Response<T>& entry : table) RespondTo(entry.key, entry.handler);
  }

  /// Offers a message to the response table, and to the default handling when no entry takes it.
  void Dispatch(TMessage& message);

  const std::vector<TWindowsObject*>& children() const { return children_; }

 protected:
  /// What happens to a message that no entry takes: the exit command closes the window.
  virtual void DefaultMessage(TMessage& message);
  /// Set by a window that runs modally, for the length of its loop.
  bool modal_ = false;
  /// True for the window that made HWindow (a dialog), false for a control found in it.
  bool owns_window_ = false;

 private:
  Handler find_handler(const TMessage& message) const;
  void release_window();

  std::vector<TWindowsObject*> children_;
  std::map<ResponseKey, Handler> responses_;
  bool transfers_ = false;
  void* transfer_buffer_ = nullptr;
  size_t transfer_size_ = 0;
};

/// The live window object behind a box owner (as platform::main_window holds it), else none.
TWindowsObject* live_window(const void* owner);

namespace detail {
/// The one door from Qt into a handler: a handler's exception ends the application (see
/// failure.h) instead of crossing Qt's event loop, and nothing more is delivered after it.
void deliver(TWindowsObject* window, TMessage message);
}  // namespace detail

}  // namespace win
