// steady.scr's 30 blocks in the script's order, each a test of the current line (and the lines
// after it) and the commands the block runs; the first block that matches wins. They are
// lists.scr's and five more: the connection time, the telegrams and the chat.
#include "steady_route.h"

#include <string>

namespace router {
namespace {

// Route keeps the address of this rule from update_on_close() until close() runs the update, so it
// has to outlive the block that sets it.
const IndexRule kBoardList{"=== 以上 ===", 0, 2, "BAK"};

class SteadyRoute : public Route {
 public:
  using Route::Route;

 private:
  // A failed test may leave some captures filled, so a block reads just the ones its own test set.
  // They are views into the log window and survive pass_to_output() and pass_to_rest(), which
  // advance without refilling.
  Outcome run_blocks() override {
    Outcome o;
    std::string_view c0, c1, c2, c3;
    if ((starts("P") || starts("p")) && scan(0).letters("Password incorrect")) {
      // This line goes to the rest here, and keep = false sends the next one there too, untested
      // by the blocks. The open output stays open.
      pass_to_rest();  // SKIP 2
      o.keep = false;
    } else if (starts("=") && scan(0).text("=====") && scan(1).blanks().text("ＮＩＦ－ＮＥＴ")) {
      open("SESSION.TXT");
    } else if ((starts(" ") || starts("　") || starts("接")) &&
               scan(0).blanks().text("接続日時").blanks().text(": ").rest(c0)) {
      // run() sends the matched line after the block, so this one lands ahead of it; with no
      // output open it is dropped.
      say({"----- ", c0, " の接続 -----"});
    } else if (starts("★") && scan(0).text("★電報") && line_follows(1) && line_follows(2)) {
      open("TELEGRAM.TXT");
      // Copied by hand because closing takes effect before run() sends the line, which then goes
      // to the rest.
      say({line()});
      o.closing = true;
    } else if (starts("メ") && scan(0).text("メインメニュー")) {
      o.closing = true;
    } else if (starts("メ") && scan(0).text("メニュー番号")) {
      o.keep = false;
    } else if (starts("受") && scan(0).text("受信メール ").number(c0).text(" 通")) {
      o.keep = false;
    } else if (starts("-") && mail(c0, c1, c2, c3)) {  // OPEN +1
      o.keep = false;
      open("MAIL.TXT");
      say({"■ ", c1, " さんから: ", c2, " (", c3, ")"});
      // Must follow open(), whose close() resets the count to 0; the blank line is written when
      // MAIL.TXT closes.
      space(1);
    } else if (starts("-") && scan(0).text("-----") && scan(1).text("(").letters("N").text(")次へ")) {
      // The dashes still go to the open output; the prompt after them becomes current and goes to
      // the rest.
      pass_to_output();  // SKIP +1,1
      o.keep = false;
      o.closing = true;
    } else if (starts("=") && scan(0).text("=== 電子会議室一覧") && line_follows(1)) {
      open("BOARDS.IDX");
      // Set after open(), since a rule already pending would be run on the output that open()
      // closes.
      update_on_close(kBoardList);
    } else if (starts("=") && scan(0).text("=== 以上 ===")) {
      pass_to_output();  // CLOSE +1
      o.closing = true;
    } else if (starts("会") && scan(0).text("会議室番号")) {
      o.closing = true;
    } else if (starts("【") && scan(0).text("【").number(c0).text("】").word(c1) && line_follows(1)) {
      // Copied into strings, because the views die at the next fill() and the message headers come
      // on later lines.
      board_ = c0;
      board_name_ = c1;
    } else if (starts("番") && message()) {
      // number() keeps leading blanks and digits() skips them, so " 12" gives B012.TXT; 1234 gives
      // B234.TXT, the same file as board 234.
      open(OutputName().text("B").digits(board_, 3).text(".TXT").str());
      if (created()) say({"■ 会議室 ", board_, " ", board_name_});
      space(1);
    } else if (starts("-") && scan(0).text("-- 続きます")) {
      pass_to_rest();  // SKIP 2
      o.keep = false;
    } else if (starts("次") && scan(0).text("次の発言").up_to(">").text("> ").letters("E")) {
      // Has to stand before the plain 次の発言 test, which would match this line too and leave the
      // output open.
      o.closing = true;
    } else if (starts("次") && scan(0).text("次の発言")) {
      o.keep = false;
    } else if (starts("◆") && scan(0).text("◆ 未読の発言はありません")) {
      o.closing = true;
    } else if (starts("*") && scan(0).text("*** 掲示板 終わり")) {
      o.closing = true;
    } else if (starts("*") && scan(0).text("*** 掲示板 ***")) {
      o.keep = false;
    } else if (starts("新") && scan(0).text("新しい掲示はありません")) {
      o.keep = false;
    } else if ((starts("N") || starts("n")) && scan(0)
                                                   .letters("No.")
                                                   .number(c0)
                                                   .blanks()
                                                   .digits(2, c1)
                                                   .text("/")
                                                   .digits(2, c2)
                                                   .text("/")
                                                   .digits(2, c3)
                                                   .blanks()
                                                   .word(c0)) {
      open("BBS.TXT");
    } else if (starts("=") && scan(0).text("=== チャットルーム ").number(c0)) {
      open("CHAT.TXT");
    } else if (starts("=") && scan(0).text("=== チャットルームから退室")) {
      pass_to_output();  // CLOSE +1
      o.closing = true;
    } else if (starts("*") && scan(0).text("***").text(" ").up_to("さんが")) {
      o.keep = false;
    } else if (starts("宛") && scan(0).text("宛先 : ").word(c0) && scan(1).text("題名 : ").rest(c1) &&
               line_follows(2)) {
      open("SENT.MAI");
      say({"■ ", c0, " さんへ : ", c1});
      space(1);
    } else if (starts("本") && scan(0).text("本文を入力してください")) {
      o.keep = false;
    } else if (starts("送") && scan(0).text("送信しました")) {
      o.closing = true;
    } else if (starts("ご") && scan(0).text("ご利用ありがとう") && line_follows(1)) {
      open("SESSION.TXT");
      space(1);
    } else if ((starts("N") || starts("n")) && scan(0).letters("NO CARRIER")) {
      o.closing = true;
    }
    return o;
  }

  // -----, No.#%From: *, Subject: *\n, Date: *\n
  bool mail(std::string_view& number, std::string_view& from, std::string_view& subject, std::string_view& date) const {
    // A line past the end of the log is not complete, so its scan fails and a header cut short
    // does not match. An empty subject fails too, since rest() needs a byte.
    return scan(0).text("-----") && scan(1).letters("No.").number(number).blanks().letters("From: ").word(from) &&
           scan(2).letters("Subject: ").rest(subject) && scan(3).letters("Date: ").rest(date);
  }

  // 番号: #/#, 日付: 99/99/99 99:99%発言者: *, 題名: *\n
  bool message() const {
    // The captures are here because number(), digits(), word() and rest() need somewhere to write;
    // the caller sees just whether all three lines matched.
    std::string_view number, newest, yy, mm, dd, hour, minute, from, subject;
    return scan(0).text("番号: ").number(number).text("/").number(newest) &&
           scan(1)
               .text("日付: ")
               .digits(2, yy)
               .text("/")
               .digits(2, mm)
               .text("/")
               .digits(2, dd)
               .text(" ")
               .digits(2, hour)
               .text(":")
               .digits(2, minute)
               .blanks()
               .text("発言者: ")
               .word(from) &&
           scan(2).text("題名: ").rest(subject);
  }

  std::string board_, board_name_;
};

}  // namespace

// The route holds references to both arguments, so they must outlive it.
std::unique_ptr<Route> make_steady_route(LogWindow& log, OutputFiles& files) {
  return std::make_unique<SteadyRoute>(log, files);
}

}  // namespace router
