// The message box seam and its console and recording forms.
#include "platform/dialogs/message_box.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "platform/cp932/cp932.h"
#include "platform/cp932/terminal_text.h"

namespace platform {
namespace {

ConsoleMessageBoxes& fallback() {
  static ConsoleMessageBoxes console("snipex");
  return console;
}

MessageBoxSeam*& installed() {
  static MessageBoxSeam* seam = nullptr;
  return seam;
}

bool has_buttons(unsigned style, unsigned buttons) { return (style & MB_BUTTONS) == buttons; }

int default_answer(unsigned style) {
  if (has_buttons(style, MB_RETRYCANCEL)) return IDCANCEL;
  return has_buttons(style, MB_OK) || has_buttons(style, MB_OKCANCEL) ? IDOK : IDYES;
}

// A line from the terminal, or none when standard input is not one or has ended.
bool ask_terminal(const std::string& program, const char* choices, std::string& reply) {
  if (!isatty(STDIN_FILENO)) return false;
  std::cerr << program << ": " << choices << " " << std::flush;
  return static_cast<bool>(std::getline(std::cin, reply));
}

}  // namespace

WindowHandle main_window = nullptr;

MessageBoxSeam* set_message_box_seam(MessageBoxSeam* seam) {
  MessageBoxSeam* previous = installed();
  installed() = seam;
  return previous;
}

MessageBoxSeam* message_box_seam() { return installed() ? installed() : &fallback(); }

int MessageBox(WindowHandle owner, const char* text, const char* caption, unsigned style) {
  MessageBoxRequest box{owner, text ? text : "", caption ? caption : "", style};
  return message_box_seam()->show(box);
}

int ConsoleMessageBoxes::show(const MessageBoxRequest& box) {
  last_text_ = box.text;
  std::string text = wording_ ? wording_(box.text) : cp932_to_utf8(box.text);
  for (char& c : text)
    if (c == '\n') c = ' ';
  // The text may hold names from a log or a script, whatever bytes they are.
  if (addition_) text += addition_(box);
  std::cerr << program_ << ": " << escape_controls(cp932_to_utf8(box.caption)) << ": " << escape_controls(text)
            << std::endl;
  std::string reply;
  if (has_buttons(box.style, MB_RETRYCANCEL)) {
    if (!ask_terminal(program_, "[r/C]", reply)) return IDCANCEL;
    return !reply.empty() && (reply[0] == 'r' || reply[0] == 'R') ? IDRETRY : IDCANCEL;
  }
  bool question = has_buttons(box.style, MB_YESNO) || has_buttons(box.style, MB_YESNOCANCEL);
  if (!question) return IDOK;
  if (always_yes_) return IDYES;
  if (!ask_terminal(program_, "[y/N]", reply)) return IDNO;
  return !reply.empty() && (reply[0] == 'y' || reply[0] == 'Y') ? IDYES : IDNO;
}

int RecordingMessageBoxes::show(const MessageBoxRequest& box) {
  boxes_.push_back(box);
  if (answers_.empty()) return default_answer(box.style);
  int answer = answers_.front();
  answers_.pop_front();
  return answer;
}

}  // namespace platform
