// Message boxes, through one seam that the desktop program, the command line and tests fill.
#pragma once

#include <deque>
#include <string>
#include <vector>

namespace platform {

/// An opaque owner window; none (nullptr) gives a box without an owner.
using WindowHandle = const void*;

// Button sets and icons of a box, combined with |.
enum : unsigned {
  MB_OK = 0x00,
  MB_OKCANCEL = 0x01,
  MB_YESNOCANCEL = 0x02,
  MB_YESNO = 0x03,
  MB_RETRYCANCEL = 0x04,
  MB_BUTTONS = 0x0F,
  MB_ICONSTOP = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONEXCLAMATION = 0x30,
  MB_ICONINFORMATION = 0x40,
  MB_ICONS = 0xF0,
  MB_DEFBUTTON2 = 0x100,  // the second button, not the first, answers Enter
};

// Answers.
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 3, IDNO = 4, IDRETRY = 5 };

struct MessageBoxRequest {
  WindowHandle owner = nullptr;
  std::string text;     // code page 932
  std::string caption;  // code page 932
  unsigned style = MB_OK;
};

class MessageBoxSeam {
 public:
  virtual ~MessageBoxSeam() = default;
  virtual int show(const MessageBoxRequest& box) = 0;
};

/// Installs the seam that shows boxes; returns the one it replaces.
MessageBoxSeam* set_message_box_seam(MessageBoxSeam* seam);
MessageBoxSeam* message_box_seam();

/// Shows a box and waits for its answer.
int MessageBox(WindowHandle owner, const char* text, const char* caption, unsigned style);

/// Writes "PROGRAM: CAPTION: TEXT" in UTF-8 on standard error; a Yes/No or Retry/Cancel box is
/// asked on the terminal when standard input is one, else answered No (Yes after
/// set_yes_answer) or Cancel.
class ConsoleMessageBoxes : public MessageBoxSeam {
 public:
  explicit ConsoleMessageBoxes(std::string program) : program_(std::move(program)) {}
  void set_yes_answer(bool always_yes) { always_yes_ = always_yes; }
  int show(const MessageBoxRequest& box) override;
  /// The text of the last box shown (code page 932), empty before the first.
  const std::string& last_text() const { return last_text_; }
  /// What the front end adds to the line of a box (UTF-8), such as where an error came from.
  using Addition = std::string (*)(const MessageBoxRequest& box);
  void set_addition(Addition addition) { addition_ = addition; }
  /// How a box's text (code page 932) is put into UTF-8 for the terminal; by default as it is.
  using Wording = std::string (*)(const std::string& text);
  void set_wording(Wording wording) { wording_ = wording; }


 private:
  std::string program_;
  std::string last_text_;
  Addition addition_ = nullptr;
  Wording wording_ = nullptr;
  bool always_yes_ = false;
};

/// Records every box and answers from a queue; an empty queue answers OK, or Yes for a box
/// that has no OK button, or Cancel for a Retry/Cancel box (nobody is there to make a retry
/// come out differently).
class RecordingMessageBoxes : public MessageBoxSeam {
 public:
  int show(const MessageBoxRequest& box) override;
  void answer_next(int answer) { answers_.push_back(answer); }
  const std::vector<MessageBoxRequest>& boxes() const { return boxes_; }
  void clear() { boxes_.clear(); }

 private:
  std::vector<MessageBoxRequest> boxes_;
  std::deque<int> answers_;
};

/// Installs a seam for the life of a scope and puts the previous one back after it.
class ScopedMessageBoxSeam {
 public:
  explicit ScopedMessageBoxSeam(MessageBoxSeam* seam) : previous_(set_message_box_seam(seam)) {}
  ~ScopedMessageBoxSeam() { set_message_box_seam(previous_); }
  ScopedMessageBoxSeam(const ScopedMessageBoxSeam&) = delete;
  ScopedMessageBoxSeam& operator=(const ScopedMessageBoxSeam&) = delete;

 private:
  MessageBoxSeam* previous_;
};

/// The main window of the program while it exists; the owner of every box.
extern WindowHandle main_window;

}  // namespace platform
