// bench.scr's 33 blocks in the script's order, each a test of the current line (and the lines
// after it) and the commands the block runs; the first block that matches wins. words.scr is
// bench.scr after two blocks of its own.
#include "bench_route.h"

#include <string>

namespace router {
namespace {

constexpr size_t kHeadingRoom = 4096;  // the session heading goes before the banner's lines

// Entry numbers are read from the first three columns with spaces skipped, so " 12: x" is entry
// 12, while "12: x" has its colon in column 2, counts as unnumbered and is taken for a heading
// line. The "BAK" extension makes the update rename the old BOARDS.IDX to BOARDS.BAK before the
// merged file takes its name.
const IndexRule kBoardList{"=== 以上 ===", 0, 2, "BAK"};
// Without a key no line can mark the listing as complete, so old entries below the last one listed
// stay in the merged file. With an empty backup extension the old index is deleted instead of
// renamed. The number is four columns wide here, one more than in the board list.
const IndexRule kLibraryList{"", 0, 3, ""};

// Tests the current line against a fixed chain of blocks and carries a little state from one line
// to later ones: the banner gives the session date and a board heading gives the board's number
// and name, from which later blocks build file names and headings. A block that uses these fields
// therefore counts on the banner or board heading having come earlier in the log.
class BenchRoute : public Route {
 public:
  using Route::Route;

 protected:
  // The test on the first characters stands before each scan, so most blocks are ruled out before
  // their pattern is tried. The captures c0 to c5 are shared by the whole chain, so a block should
  // use only those its own test fills. A line that no block matches returns the Outcome as it was
  // constructed.
  Outcome run_blocks() override {
    Outcome o;
    std::string_view c0, c1, c2, c3, c4, c5;
    if ((starts("P") || starts("p")) && scan(0).letters("Password incorrect")) {
      pass_to_rest();  // SKIP 2
      o.keep = false;
    } else if (starts("=") && banner(c0, c1, c2)) {
      // A banner dated 93/05/25 gives 930525.SES. The date is also kept in the fields, because the
      // chat, sent mail and farewell blocks have no date of their own to name their files by.
      open(OutputName().digits(c0, 2).digits(c1, 2).digits(c2, 2).text(".SES").str(), kHeadingRoom);
      yy_ = c0;
      mm_ = c1;
      dd_ = c2;
    } else if ((starts(" ") || starts("　") || starts("接")) &&
               scan(0).blanks().text("接続日時").blanks().text(": ").rest(c0) && line_follows(1) && line_follows(2)) {
      say_at_open({"----- ", c0, " の接続 -----"});
    } else if (starts("★") && scan(0).text("★電報") && line_follows(1) && line_follows(2)) {
      open("TELEGRAM.TXT");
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
      open(OutputName().word(c1, 8).text(".MAI").str());
      // The heading with the sender's name depends on created(), while the subject line below it
      // is written for each mail.
      if (created()) say({"===== ", c1, " さんからのメール ====="});
      say({"■ ", c2, " (", c3, ")"});
      space(1);
    } else if (starts("-") && scan(0).text("-----") && scan(1).text("(").letters("N").text(")次へ")) {
      pass_to_output();  // SKIP +1,1
      o.keep = false;
      o.closing = true;
    } else if (starts("=") && scan(0).text("=== 電子会議室一覧") && line_follows(1)) {
      open("BOARDS.IDX");
      update_on_close(kBoardList);
    } else if (starts("=") && scan(0).text("=== 以上 ===")) {
      // This text is also the key of kBoardList: the merge looks for it in the index, and on
      // finding it drops the old entries left after the listing. The two strings have to be
      // changed together.
      pass_to_output();  // CLOSE +1
      o.closing = true;
    } else if (starts("会") && scan(0).text("会議室番号")) {
      o.closing = true;
    } else if (starts("【") && scan(0).text("【").number(c0).text("】").word(c1) && line_follows(1)) {
      // No file is opened here. The number and name are only remembered: with board 123, a later
      // library list goes to LIB123.IDX and messages of 93/05/25 go to 930525.123.
      board_ = c0;
      board_name_ = c1;
    } else if (starts("-") && scan(0).text("--- データライブラリ") && line_follows(1)) {
      open(OutputName().text("LIB").digits(board_, 3).text(".IDX").str());
      update_on_close(kLibraryList);
    } else if (starts("-") && scan(0).text("--- 以上 ---")) {
      o.closing = true;
    } else if (starts("番") && message("NIF0000", c0, c1, c2, c3, c4, c5)) {
      // This has to stand before the block for everyone's messages, whose sender test takes any
      // word and so would take NIF0000 too. The name holds only year and month, so the notices of
      // 93/05 share OP9305.TXT.
      open(OutputName().text("OP").digits(c0, 2).digits(c1, 2).text(".TXT").str());
      if (created()) say({"■ 事務局からのお知らせ (", c0, "/", c1, ")"});
      space(1);
    } else if (starts("番") && message({}, c0, c1, c2, c3, c4, c5)) {
      open(OutputName().digits(c0, 2).digits(c1, 2).digits(c2, 2).text(".").digits(board_, 3).str());
      if (created()) say({"■ 会議室 ", board_, " ", board_name_, " (", c0, "/", c1, "/", c2, " の発言)"});
      space(1);
    } else if (starts("-") && scan(0).text("-- 続きます")) {
      pass_to_rest();  // SKIP 2
      o.keep = false;
    } else if (starts("次") && scan(0).text("次の発言").up_to(">").text("> ").letters("E")) {
      // The prompt that offers E after "> " must be tried before the plain prompt below, which
      // matches the same opening text and would leave the output unclosed.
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
    } else if ((starts("N") || starts("n")) &&
               scan(0)
                   .letters("No.")
                   .number(c0)
                   .blanks()
                   .digits(2, c1)
                   .text("/")
                   .digits(2, c2)
                   .text("/")
                   .digits(2, c3)
                   .blanks()
                   .word(c4) &&
               line_follows(1)) {
      // c0 is the notice's number here, so the date starts at c1: a notice of 93/05/25 goes to
      // BBS9305.TXT.
      open(OutputName().text("BBS").digits(c1, 2).digits(c2, 2).text(".TXT").str());
      if (created()) say({"■ 掲示板 (", c1, "/", c2, ")"});
    } else if (starts("=") && scan(0).text("=== チャットルーム ").number(c0) && line_follows(1)) {
      // The room number must be present for a match but is not part of the name, so all rooms of a
      // session dated 93/05/25 share C930525.CHT.
      open(OutputName().text("C").digits(yy_, 2).digits(mm_, 2).digits(dd_, 2).text(".CHT").str());
      if (created()) say({"■ チャットの記録 ", yy_, "/", mm_, "/", dd_});
    } else if (starts("=") && scan(0).text("=== チャットルームから退室")) {
      pass_to_output();  // CLOSE +1
      o.closing = true;
    } else if (starts("*") && scan(0).text("***").text(" ").up_to("さんが")) {
      o.keep = false;
    } else if (starts("宛") && scan(0).text("宛先 : ").word(c0) && scan(1).text("題名 : ").rest(c1) &&
               line_follows(2)) {
      open(OutputName().text("SENT").digits(yy_, 2).digits(mm_, 2).text(".MAI").str());
      say({"■ ", c0, " さんへ : ", c1});
      space(1);
    } else if (starts("本") && scan(0).text("本文を入力してください")) {
      o.keep = false;
    } else if (starts("送") && scan(0).text("送信しました")) {
      o.closing = true;
    } else if (starts("ご") && scan(0).text("ご利用ありがとう") && line_follows(1)) {
      // Built from the banner's date in the same way as there, so the farewell goes back to the
      // session file that the banner opened.
      open(OutputName().digits(yy_, 2).digits(mm_, 2).digits(dd_, 2).text(".SES").str());
      space(1);
    } else if ((starts("N") || starts("n")) && scan(0).letters("NO CARRIER")) {
      o.closing = true;
    }
    return o;
  }


 private:
  // =====, %ＮＩＦ－ＮＥＴ, %Welcome, =====, %接続日時%: 99/99/99
  bool banner(std::string_view& yy, std::string_view& mm, std::string_view& dd) const {
    // The lines are tested in order and the first mismatch ends the test. The last scan reaches
    // four lines past the current one, so the window must hold at least that many ahead for a
    // banner to be seen.
    return scan(0).text("=====") && scan(1).blanks().text("ＮＩＦ－ＮＥＴ") &&
           scan(2).blanks().letters("W").text("elcome") && scan(3).text("=====") &&
           scan(4)
               .blanks()
               .text("接続日時")
               .blanks()
               .text(": ")
               .digits(2, yy)
               .text("/")
               .digits(2, mm)
               .text("/")
               .digits(2, dd);
  }

  // -----, No.#%From: *, Subject: *\n, Date: *\n
  bool mail(std::string_view& number, std::string_view& from, std::string_view& subject, std::string_view& date) const {
    return scan(0).text("-----") && scan(1).letters("No.").number(number).blanks().letters("From: ").word(from) &&
           scan(2).letters("Subject: ").rest(subject) && scan(3).letters("Date: ").rest(date);
  }

  // 番号: #/#, 日付: 99/99/99 99:99%発言者: NIF0000 (the staff's block) or * (everyone's),
  // 題名: *\n. Gives the day's three fields.
  bool message(std::string_view staff, std::string_view& yy, std::string_view& mm, std::string_view& dd,
               std::string_view& hour, std::string_view& minute, std::string_view& from) const {
    // These three must match but are not handed back to the caller.
    std::string_view number, newest, subject;
    if (!scan(0).text("番号: ").number(number).text("/").number(newest)) return false;
    // The scan is kept in a variable because its last step depends on staff; whether all the steps
    // matched is asked only in the return below. "日付: 93/05/25 21:04" gives 93, 05, 25, 21 and 04.
    Scan date = scan(1);
    date.text("日付: ")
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
        .text("発言者: ");
    // An empty staff means any sender, and only then is from filled in; with a staff name the
    // sender is compared and from stays as the caller passed it.
    if (staff.empty())
      date.word(from);
    else
      date.letters(staff);
    return date && scan(2).text("題名: ").rest(subject);
  }

  // Strings of their own rather than views, since they must outlast the lines they came from: the
  // log window moves its buffer's contents and may replace the buffer as it reads on.
  std::string yy_, mm_, dd_, board_, board_name_;
};

// words.scr's two blocks of a word anywhere in the line come first, so every line the engine
// matches is searched for both words (a star's word can stand anywhere: no first byte tells
// which lines to leave out) before bench.scr's blocks are tried.
class WordsRoute : public BenchRoute {
 public:
  using BenchRoute::BenchRoute;

 private:
  // A line holding one of the words never reaches the inherited blocks, so it opens or closes no
  // file there even if it would match one of them. 至急 is tried first and wins when a line has both
  // words.
  Outcome run_blocks() override {
    Outcome o;
    std::string_view c0;
    if (scan(0).up_to("至急")) {
      say({"◆ 至急 ◆"});
    } else if (scan(0).up_to("緊急連絡").text("緊急連絡").word(c0)) {
      o.keep = false;  // SKIP
    } else {
      // The class name in the call is needed: run_blocks is virtual, and a plain call would come
      // back to this method without end.
      o = BenchRoute::run_blocks();
    }
    return o;
  }
};

}  // namespace

std::unique_ptr<Route> make_bench_route(LogWindow& log, OutputFiles& files) {
  return std::make_unique<BenchRoute>(log, files);
}

std::unique_ptr<Route> make_words_route(LogWindow& log, OutputFiles& files) {
  return std::make_unique<WordsRoute>(log, files);
}

}  // namespace router
