// messages.scr's 8 blocks in the script's order, each a test of the current line (and the
// line after it) and the commands the block runs; the first block that matches wins. Every
// message opens a file of its own, which no later OPEN names again.
#include "messages_route.h"

namespace router {
namespace {

constexpr size_t kNameRoom = 8;  // the 8 of an 8.3 name

class MessagesRoute : public Route {
 public:
  using Route::Route;

 private:
  Outcome run_blocks() override {
    Outcome o;
    std::string_view c0;
    if ((starts("P") || starts("p")) && scan(0).letters("Password incorrect")) {
      pass_to_rest();  // SKIP 2
      o.keep = false;
    } else if (starts("=") && scan(0).text("=====") && scan(1).blanks().text("ＮＩＦ－ＮＥＴ")) {
      open("SESSION.TXT");
    } else if (starts("メ") && scan(0).text("メインメニュー")) {
      o.closing = true;
    } else if (starts("メ") && scan(0).text("メニュー番号")) {
      o.keep = false;
    } else if (starts("番") && message(c0)) {
      open(OutputName().word(c0, kNameRoom).text(".MSG").str());
    } else if (starts("◆") && scan(0).text("◆ 未読の発言はありません")) {
      o.closing = true;
    } else if (starts("ご") && scan(0).text("ご利用ありがとう") && line_follows(1)) {
      open("SESSION.TXT");
      space(1);
    } else if ((starts("N") || starts("n")) && scan(0).letters("NO CARRIER")) {
      o.closing = true;
    }
    return o;
  }

  // 番号 #%99/99/99 99:99
  bool message(std::string_view& number) const {
    std::string_view yy, mm, dd, hour, minute;
    Scan header = scan(0);
    header.text("番号 ")
        .number(number)
        .blanks()
        .digits(2, yy)
        .text("/")
        .digits(2, mm)
        .text("/")
        .digits(2, dd)
        .text(" ")
        .digits(2, hour)
        .text(":")
        .digits(2, minute);
    return static_cast<bool>(header);
  }
};

}  // namespace

std::unique_ptr<Route> make_messages_route(LogWindow& log, OutputFiles& files) {
  return std::make_unique<MessagesRoute>(log, files);
}

}  // namespace router
