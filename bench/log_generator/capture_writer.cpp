// CaptureWriter: the screens of the service, line by line, in the order a user saw them.
#include "capture_writer.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "vocabulary.h"

namespace loggen {

namespace {

constexpr const char* kMyId = "ABC01234";
constexpr int kFirstBoard = 101;
constexpr int kStartBoards = 18;
constexpr int kLastBoard = 999;           // the board list keeps numbers in three columns
// Messages are numbered in five columns; read_board goes on from 1 after this number.
constexpr int kMessageNumberLimit = 99999;
constexpr int kBulletinLimit = 9999;
constexpr int kFileNumberLimit = 9999;
constexpr int kUsers = 64;
constexpr std::size_t kBoardNameColumn = 4;
constexpr std::size_t kNewCountColumn = 40;
// The prompt appears only in bodies of more than 14 lines, so that some text is left to follow it.
constexpr int kPagerAfter = 12;           // body lines before the "more" prompt
constexpr int kLongLinePerMille = 4;
constexpr const char* kMailRule = "--------------------------------------------------";
constexpr const char* kMessageRule = "----------------------------------------";
constexpr const char* kBannerRule = "==================================================";
constexpr const char* kNextPrompt = "次の発言 (N:次 R:返信 E:終了) > ";
// Must stay below kStartBoards, or follow_boards would never find enough boards to mark.
constexpr int kFollowedBoards = 5;        // the boards that the reader of the lists kind reads

// Used as a divisor of the session count, it leaves a remainder for every count below it, so the
// board change does not come.
constexpr int kNever = std::numeric_limits<int>::max();  // sessions between board changes
constexpr int kOneLinerBoard = 800;
constexpr const char* kOneLinerBoardName = "ひとこと広場";
constexpr int kOneLinerShortest = 16;  // bytes of a one-line message, before its last piece
constexpr int kOneLinerLongest = 56;

// The archive reader reads 3 to 10 boards per visit with 5 to 40 unread messages each. A board
// opens every 40 sessions, and every 55 one may be picked to close while there are more than 8.
constexpr CaptureWriter::Reader kArchiveReader{false, 3, 10, 5, 40, 40, 55, 8, false, false, false};
// A board opens every 160 sessions, as often per megabyte as in the archive kind, and one
// closes as soon as there are more than at the start: the list keeps its length however long
// the log, and so does the cost of merging it.
constexpr CaptureWriter::Reader kListsReader{true, 1, 3, 5, 25, 160, 100, kStartBoards, true, false, false};
// The lists kind's reader on a service whose boards never open or close: from the second
// session on, an index merged from these lists is rewritten to the very bytes it held.
constexpr CaptureWriter::Reader kSteadyReader{true, 1, 3, 5, 25, kNever, kNever, kStartBoards, true, true, false};
// 200 to 400 one-line messages a session and nothing else: one message every 90 bytes or so.
constexpr CaptureWriter::Reader kMessagesReader{false, 1, 1, 200, 400, kNever, kNever, kStartBoards, false, false, true};

// The archive kind leaves the switch and shares the last return with any value outside the enum.
CaptureWriter::Reader reader_of(LogKind kind) {
  switch (kind) {
    case LogKind::lists: return kListsReader;
    case LogKind::steady: return kSteadyReader;
    case LogKind::messages: return kMessagesReader;
    case LogKind::archive: break;
  }
  return kArchiveReader;
}

// The list must not be empty: the draw is an index below its size.
const char* pick(Rng& rng, words::List list) { return list[rng.below(static_cast<int>(list.size()))]; }

// `month` runs from 1 to 12. February has 29 days in 1992 and 2000 but 28 in 1900.
int days_in_month(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

// Every random choice comes from the one generator, so the same seed and kind repeat the same log.
// Adding, removing or reordering a draw anywhere changes all the text after it.
CaptureWriter::CaptureWriter(std::uint64_t seed, TextSink& out, LogKind kind)
    : rng_(seed),
      out_(out),
      reader_(reader_of(kind)),
      now_{1991, 4, 1, 21, 0, 0},
      last_login_{1991, 3, 31, 22, 10, 4} {
  const char letters[] = "ABCDEFGHJKLMNPQRSTUVWXYZ";
  for (int i = 0; i < kUsers; ++i) {
    User user;
    for (int k = 0; k < 3; ++k) user.id.push_back(letters[rng_.below(24)]);
    int digits = rng_.below(100000);
    // Takes the digits from the highest down, keeping leading zeros: 42 becomes 00042, so an ID is
    // always three letters and five digits.
    for (int div = 10000; div > 0; div /= 10) user.id.push_back(static_cast<char>('0' + digits / div % 10));
    user.name = std::string(pick(rng_, words::family_names)) + "　" + pick(rng_, words::given_names);
    users_.push_back(user);
  }
  // The service's own staff write under NIF0000x.
  for (int i = 1; i <= 3; ++i) users_.push_back({"NIF0000" + std::to_string(i), "事務局"});
  // Numbers 101 to 118 in rising order. The name table needs at least kStartBoards entries, as
  // this index is not wrapped.
  for (int i = 0; i < kStartBoards; ++i) {
    boards_.push_back({kFirstBoard + i, words::board_names[static_cast<std::size_t>(i)],
                       rng_.between(50, 3000), rng_.between(1, 300), 0, false});
  }
  next_board_name_ = kStartBoards;
  if (reader_.followed_only) follow_boards();
}

// Drawn after everything the archive kind draws, so that its logs stay as they were.
void CaptureWriter::follow_boards() {
  // Only a newly marked board counts; a repeated draw is thrown away, so exactly kFollowedBoards
  // different boards end up followed.
  for (int followed = 0; followed < kFollowedBoards;) {
    Board& board = boards_[static_cast<std::size_t>(rng_.below(kStartBoards))];
    if (board.followed) continue;
    board.followed = true;
    ++followed;
  }
}

// Writes one whole connection, from dialling to hanging up. update_boards comes first because it
// sets the clock and the board list that the rest prints, and unread_mail_ is set before the
// banner shows it. The character given to each menu call is the choice echoed on screen, so it
// must match the section called next.
void CaptureWriter::session() {
  ++sessions_;
  update_boards();
  // Negative draws are cut to zero, so that many sessions have no mail at all.
  unread_mail_ = std::max(0, rng_.between(-2, 3));
  login();
  banner();
  if (reader_.one_liners) {
    menu('2');
    one_liner_board();
    menu('E');
    logoff();
    return;
  }
  if (unread_mail_ > 0) {
    menu('1');
    read_mail(unread_mail_);
  }
  // With every_list set the chance is not drawn at all, so this flag also shifts the random
  // sequence that follows.
  if (reader_.every_list || rng_.chance(900)) {
    menu('2');
    board_list();
  }
  if (rng_.chance(500)) {
    menu('3');
    bulletin();
  }
  if (rng_.chance(150)) {
    menu('4');
    chat();
  }
  if (rng_.chance(150)) {
    menu('5');
    send_mail();
  }
  menu('E');
  logoff();
}

// Sessions happen in the evening, one or two a day, with days off in between.
void CaptureWriter::update_boards() {
  // Saved before the clock moves, so the banner can show the session before this one; the first
  // session shows 1991-04-01 21:00:00.
  last_login_ = now_;
  // A second session the same evening is an hour later, except at 23, where it would pass
  // midnight. Either way the hour or the day advances, so a session always starts after the last
  // one.
  if (rng_.chance(300) && now_.hour < 23) {
    now_.hour += 1;
  } else {
    for (int days = rng_.between(1, 2); days > 0; --days) next_day(now_);
    now_.hour = rng_.between(19, 22);
  }
  now_.minute = rng_.below(60);
  now_.second = rng_.below(60);

  for (auto it = boards_.begin(); it != boards_.end();) {
    // Zero means the board is not closing. One picked with 3 is listed with its note in that
    // session and the next two, then erased at the start of the third one after.
    if (it->closing_in > 0 && --it->closing_in == 0) {
      it = boards_.erase(it);
    } else {
      ++it;
    }
  }
  // The new number is one above the last board's, which keeps boards_ sorted and, as the last
  // board is never picked for closing, no number is used twice.
  if (sessions_ % reader_.open_board_every == 0 && boards_.back().number < kLastBoard) {
    // Once every name has been used, the names start again from the first.
    const char* name = words::board_names[static_cast<std::size_t>(next_board_name_) % words::board_names.size()];
    ++next_board_name_;
    boards_.push_back({boards_.back().number + 1, name, 0, 0, 0, false});
  }
  if (sessions_ % reader_.close_board_every == 0 && boards_.size() > reader_.fewest_boards) {
    // The draw leaves out the last board, whose number the next new one builds on. If it hits a
    // board that is closing already or is followed, nothing closes until the next turn.
    Board& board = boards_[static_cast<std::size_t>(rng_.below(static_cast<int>(boards_.size()) - 1))];
    if (board.closing_in == 0 && !board.followed) board.closing_in = 3;
  }
}

void CaptureWriter::login() {
  out_.line("ATDT0355550123");
  out_.line(rng_.chance(800) ? "CONNECT 9600/ARQ/V42BIS" : "CONNECT 2400");
  out_.end_line();
  out_.line("ＮＩＦ－ＮＥＴ へようこそ");
  out_.line("Host Name: NIF");
  out_.text("User-ID: ");
  out_.line(kMyId);
  out_.line("Password:");
  // Now and then the first password fails and the prompt comes a second time.
  if (rng_.chance(30)) {
    out_.line("Password incorrect. もう一度入力してください。");
    out_.line("Password:");
  }
  out_.end_line();
}

void CaptureWriter::banner() {
  out_.line(kBannerRule);
  out_.line("    ＮＩＦ－ＮＥＴ パソコン通信サービス");
  out_.line("    Welcome to NIF-NET  (Ver 3.2)");
  out_.line(kBannerRule);
  out_.text(" 接続日時 : ");
  date(now_, '/');
  out_.put(' ');
  time(now_, true);
  out_.end_line();
  out_.text(" 前回接続 : ");
  date(last_login_, '/');
  out_.put(' ');
  time(last_login_, true);
  out_.end_line();
  out_.text(" 未読メール : ");
  out_.number(unread_mail_);
  out_.line(" 通");
  out_.end_line();
  out_.line("【お知らせ】");
  // The limit is drawn once, in the loop's start; the notices are drawn independently, so the same
  // one may come twice.
  for (int i = rng_.between(1, 3); i > 0; --i) out_.line(pick(rng_, words::notices));
  out_.end_line();
}

void CaptureWriter::telegram() {
  out_.text("★電報 ");
  out_.text(someone().id);
  out_.text(" より: ");
  out_.line(pick(rng_, words::telegrams));
}

void CaptureWriter::menu(char choice) {
  // A telegram may break in ahead of the menu, as it can at any menu of the session.
  if (rng_.chance(30)) telegram();
  out_.line("メインメニュー");
  out_.line(" 1. 電子メール        2. 電子会議室");
  out_.line(" 3. 掲示板            4. チャット");
  out_.line(" 5. メール作成        E. 終了");
  out_.text("メニュー番号 > ");
  out_.put(choice);
  out_.end_line();
}

void CaptureWriter::read_mail(int count) {
  out_.end_line();
  out_.text("受信メール ");
  out_.number(count);
  out_.line(" 通");
  // Only the last mail answers its prompt with Q; the others go on with N.
  for (int i = 1; i <= count; ++i) mail(i, someone(), i == count);
  out_.end_line();
}

void CaptureWriter::mail(int number, const User& from, bool last) {
  // A copy, so that dating the mail does not move the session's clock.
  Stamp when = now_;
  if (rng_.chance(600)) previous_day(when);
  when.hour = rng_.below(24);
  when.minute = rng_.below(60);
  out_.line(kMailRule);
  out_.text("No.");
  out_.number(number);
  out_.text("  From: ");
  out_.text(from.id);
  out_.text(" (");
  out_.text(from.name);
  out_.line(")");
  out_.text("Subject: ");
  out_.line(title());
  out_.text("Date: ");
  date(when, '/');
  out_.put(' ');
  time(when, false);
  out_.end_line();
  out_.line(kMailRule);
  body(rng_.between(3, 16), false);
  out_.line(kMailRule);
  out_.line(last ? "(N)次へ (R)返信 (Q)終了 > Q" : "(N)次へ (R)返信 (Q)終了 > N");
}

void CaptureWriter::board_list() {
  out_.end_line();
  // The date would differ in each session, so the steady kind leaves it out here and list_entry
  // leaves out the count of new messages.
  if (reader_.same_list) {
    out_.line("=== 電子会議室一覧 ===");
  } else {
    out_.text("=== 電子会議室一覧 (");
    date(now_, '/');
    out_.put(' ');
    time(now_, false);
    out_.line(" 現在) ===");
  }
  // Highest number first, the reverse of the order boards_ keeps.
  for (auto it = boards_.rbegin(); it != boards_.rend(); ++it) {
    list_entry(*it);
    if (it->closing_in > 0) out_.line(pick(rng_, words::closing_notes));
  }
  out_.line("=== 以上 ===");

  int reads = rng_.between(reader_.reads_low, reader_.reads_high);
  for (int i = 0; i < reads; ++i) {
    // The reference stays good because boards are added and erased only in update_boards, before
    // any list is shown. The same board may be drawn more than once.
    Board& board = board_to_read();
    out_.text("会議室番号 (E:終了) > ");
    out_.number(board.number);
    out_.end_line();
    read_board(board);
  }
  out_.line("会議室番号 (E:終了) > E");
  out_.end_line();
}

void CaptureWriter::list_entry(const Board& board) {
  out_.number(board.number, 3, ' ');
  out_.put(' ');
  out_.pad_to(kBoardNameColumn);
  out_.text(board.name);
  if (!reader_.same_list) {
    out_.pad_to(kNewCountColumn);
    out_.text("新着 ");
    out_.number(rng_.below(40), 3, ' ');
  }
  out_.end_line();
}

// The one-line board from the oldest unread message: a header and one line each, numbered
// on through the whole log, so that every message can name a file of its own.
void CaptureWriter::one_liner_board() {
  int unread = rng_.between(reader_.unread_low, reader_.unread_high);
  out_.end_line();
  out_.text("【");
  out_.number(kOneLinerBoard);
  out_.text("】");
  out_.text(kOneLinerBoardName);
  out_.text("  (未読 ");
  out_.number(unread);
  out_.line(" 件)");
  out_.end_line();
  Stamp when = last_login_;
  for (int i = 0; i < unread; ++i) {
    // Times never run backwards: each message is 0 to 3 minutes after the one before, starting at
    // the last login. Once they would pass the present, the remaining messages stay at or return
    // to now_.
    add_minutes(when, rng_.between(0, 3));
    if (is_after(when, now_)) when = now_;
    out_.text("番号 ");
    // Raised before printing and never reset, so the first message of the log is 00000001 and
    // numbers run on across sessions.
    out_.number(++one_liner_number_, 8);
    out_.text("  ");
    date(when, '/');
    out_.put(' ');
    time(when, false);
    out_.text("  ");
    out_.line(someone().id);
    body_line(kOneLinerShortest, kOneLinerLongest);
  }
  out_.line("◆ 未読の発言はありません ◆");
  out_.end_line();
}

CaptureWriter::Board& CaptureWriter::board_to_read() {
  if (!reader_.followed_only)
    return boards_[static_cast<std::size_t>(rng_.below(static_cast<int>(boards_.size())))];
  int nth = rng_.below(kFollowedBoards);
  // The count falls only at followed boards, since && skips it for the others: with nth 2, two
  // followed boards are passed over and the third is returned.
  for (Board& board : boards_)
    if (board.followed && nth-- == 0) return board;
  return boards_.front();  // never: followed boards do not close
}

void CaptureWriter::read_board(Board& board) {
  int unread = rng_.between(reader_.unread_low, reader_.unread_high);
  out_.end_line();
  out_.text("【");
  out_.number(board.number);
  out_.text("】");
  out_.text(board.name);
  out_.text("  (未読 ");
  out_.number(unread);
  out_.line(" 件)");
  out_.end_line();
  if (rng_.chance(100)) library(board);

  // Messages of the last day or two, oldest first.
  Stamp when = now_;
  previous_day(when);
  when.hour = rng_.below(12);
  bool quit_early = rng_.chance(300);
  // Only the messages shown advance last_message. With 120 read, 10 unread and an exit after 4,
  // the headers run from 00121/00130 to 00124/00130, and the next visit goes on at 125.
  int shown = quit_early ? rng_.between(1, unread) : unread;
  int newest = std::min(kMessageNumberLimit, board.last_message + unread);
  for (int i = 0; i < shown; ++i) {
    when.minute += rng_.between(5, 300);
    // Carries minutes into hours: 10:50 plus 300 minutes is 350 minutes, giving 15:50. A step adds
    // five hours at most, so one next_day is enough.
    when.hour += when.minute / 60;
    when.minute %= 60;
    if (when.hour >= 24) {
      when.hour %= 24;
      next_day(when);
    }
    // A message must not be dated after today; one that would be takes the session's own date and
    // time.
    if (when.year > now_.year || (when.year == now_.year && (when.month > now_.month ||
                                  (when.month == now_.month && when.day > now_.day)))) {
      when = now_;
    }
    board.last_message = board.last_message >= kMessageNumberLimit ? 1 : board.last_message + 1;
    message(board.last_message, std::max(newest, board.last_message), when);
    // The prompt stands between messages only. After the last one comes either the prompt answered
    // with E or the line saying nothing is unread.
    if (i < shown - 1) {
      out_.text(kNextPrompt);
      out_.line("N");
    }
  }
  if (quit_early) {
    out_.text(kNextPrompt);
    out_.line("E");
  } else {
    out_.line("◆ 未読の発言はありません ◆");
  }
}

void CaptureWriter::library(Board& board) {
  // Each visit may find up to three new files, and the numbering stops at the limit instead of
  // starting again.
  board.last_file = std::min(kFileNumberLimit, board.last_file + rng_.between(0, 3));
  out_.text("--- データライブラリ (会議室 ");
  out_.number(board.number);
  out_.line(") ---");
  // Files are listed from the newest down, and never more than there are, so no number falls below
  // 1. A board with no files gets only the two frame lines.
  int shown = std::min(board.last_file, rng_.between(4, 8));
  for (int i = 0; i < shown; ++i) {
    out_.number(board.last_file - i, 4);
    out_.put(' ');
    out_.text(pick(rng_, words::file_stems));
    out_.number(rng_.below(1000), 3);
    out_.text(rng_.chance(700) ? ".LZH" : ".ZIP");
    out_.text("  ");
    out_.number(rng_.between(1000, 400000), 7, ' ');
    out_.text("  ");
    out_.text(someone().id);
    out_.text("  ");
    out_.line(pick(rng_, words::file_notes));
  }
  out_.line("--- 以上 ---");
  out_.end_line();
}

void CaptureWriter::message(int number, int newest, const Stamp& when) {
  const User& from = someone();
  out_.text("番号: ");
  out_.number(number, 5);
  out_.put('/');
  out_.number(newest, 5);
  out_.end_line();
  out_.text("日付: ");
  date(when, '/');
  out_.put(' ');
  time(when, false);
  out_.text("   発言者: ");
  out_.text(from.id);
  out_.text(" (");
  out_.text(from.name);
  out_.line(")");
  // Kept in a variable because it also decides the body: a subject starting with "Re", which
  // covers "Re: " and "Re^2: ", makes the text open with a quoted line.
  std::string subject = title();
  out_.text("題名: ");
  out_.line(subject);
  out_.line(kMessageRule);
  body(rng_.between(3, 25), subject.starts_with("Re"));
  out_.line(kMessageRule);
}

void CaptureWriter::body(int lines, bool reply) {
  // The quoted line comes on top of `lines`, not out of it.
  if (reply) {
    out_.text("> ");
    body_line();
  }
  for (int i = 0; i < lines; ++i) {
    if (i == kPagerAfter && lines > kPagerAfter + 2) {
      out_.line("-- 続きます (Enter キーを押してください) --");
      // Never the first or last line, so an overlong line always has others of the same body
      // around it.
      out_.end_line();
    } else if (i > 0 && i < lines - 1 && rng_.chance(kLongLinePerMille)) {
      long_line();
      continue;
    } else if (rng_.chance(60)) {
      out_.end_line();
      continue;
    }
    body_line();
  }
}

// A line of `shortest` to `longest` bytes, Japanese with some ASCII words.
void CaptureWriter::body_line(int shortest, int longest) {
  if (rng_.chance(80)) out_.text("  ");
  std::size_t target = static_cast<std::size_t>(rng_.between(shortest, longest));
  std::size_t used = 0;
  // Stops at the first piece that reaches the target, so a line may run past it by part of a
  // piece. The indent is not counted, but the space after an ASCII phrase is.
  while (used < target) {
    std::string_view piece;
    if (rng_.chance(250)) {
      piece = pick(rng_, words::ascii_phrases);
      out_.text(piece);
      out_.put(' ');
      used += piece.size() + 1;
    } else {
      piece = pick(rng_, words::phrases);
      out_.text(piece);
      used += piece.size();
    }
  }
  out_.end_line();
}

// Someone pasted a paragraph without breaking it: 260 to 700 bytes on one line.
void CaptureWriter::long_line() {
  std::size_t target = static_cast<std::size_t>(rng_.between(260, 700));
  std::size_t used = 0;
  // Built from phrases alone, without spaces put between them.
  while (used < target) {
    std::string_view piece = pick(rng_, words::phrases);
    out_.text(piece);
    used += piece.size();
  }
  out_.end_line();
}

void CaptureWriter::bulletin() {
  out_.end_line();
  out_.line("*** 掲示板 ***");
  int posts = rng_.between(0, 2);
  if (posts == 0) out_.line("新しい掲示はありません。");
  for (int i = 0; i < posts; ++i) {
    out_.text("No.");
    out_.number(bulletin_number_, 3);
    // Moved on after printing, from 9999 back to 1. It is a member, so posts are numbered on from
    // session to session.
    bulletin_number_ = bulletin_number_ >= kBulletinLimit ? 1 : bulletin_number_ + 1;
    out_.text("  ");
    date(now_, '/');
    out_.text("  ");
    out_.text(someone().id);
    out_.text("  ");
    out_.line(pick(rng_, words::bulletin_titles));
    for (int k = rng_.between(1, 3); k > 0; --k) out_.line(pick(rng_, words::bulletin_lines));
  }
  out_.line("*** 掲示板 終わり ***");
  out_.end_line();
}

void CaptureWriter::chat() {
  out_.end_line();
  out_.text("=== チャットルーム ");
  out_.number(rng_.between(1, 9));
  out_.line(" に入室しました ===");
  for (int i = rng_.between(5, 20); i > 0; --i) {
    const User& who = someone();
    if (rng_.chance(120)) {
      out_.text("*** ");
      out_.text(who.id);
      out_.line(rng_.chance(500) ? " さんが入室しました ***" : " さんが退室しました ***");
      continue;
    }
    out_.put('<');
    // Both arms are views, so the two kinds of string share one type and neither is copied.
    out_.text(rng_.chance(300) ? std::string_view(kMyId) : std::string_view(who.id));
    out_.text("> ");
    out_.line(pick(rng_, words::chat_lines));
  }
  out_.line("=== チャットルームから退室しました ===");
  out_.end_line();
}

void CaptureWriter::send_mail() {
  out_.end_line();
  out_.text("宛先 : ");
  out_.line(someone().id);
  out_.text("題名 : ");
  out_.line(title());
  out_.line("本文を入力してください (. だけの行で終わり)");
  for (int i = rng_.between(3, 8); i > 0; --i) body_line();
  // The lone full stop ends the text, as the prompt above says.
  out_.line(".");
  out_.line("送信しました。");
  out_.end_line();
}

void CaptureWriter::logoff() {
  out_.line("ご利用ありがとうございました。");
  // Kept under an hour, since the hour is printed as a fixed 00. The charge is 10 yen a minute
  // with seconds left out: 25 minutes cost 250.
  int minutes = rng_.between(3, 59);
  out_.text("接続時間 00:");
  out_.number(minutes, 2);
  out_.put(':');
  out_.number(rng_.below(60), 2);
  out_.text("   料金 ");
  out_.number(minutes * 10);
  out_.line(" 円");
  out_.line("NO CARRIER");
  out_.end_line();
  out_.end_line();
}

// Draws from the staff entries as well as the ordinary users. users_ is filled in the constructor
// only, so callers may hold the reference while they write.
const CaptureWriter::User& CaptureWriter::someone() {
  return users_[static_cast<std::size_t>(rng_.below(static_cast<int>(users_.size())))];
}

std::string CaptureWriter::title() {
  std::string topic = pick(rng_, words::topics);
  // Of the ten values, three give a reply and one a reply to a reply; the other six leave the
  // topic bare.
  int kind = rng_.below(10);
  if (kind < 3) return "Re: " + topic;
  if (kind == 3) return "Re^2: " + topic;
  return topic;
}

void CaptureWriter::date(const Stamp& when, char separator) {
  // Two digits of the year only: 1991-04-01 prints as 91/04/01 with '/'.
  out_.number(when.year % 100, 2);
  out_.put(separator);
  out_.number(when.month, 2);
  out_.put(separator);
  out_.number(when.day, 2);
}

void CaptureWriter::time(const Stamp& when, bool seconds) {
  out_.number(when.hour, 2);
  out_.put(':');
  out_.number(when.minute, 2);
  if (seconds) {
    out_.put(':');
    out_.number(when.second, 2);
  }
}

// Moves over midnight by one day at most, so `minutes` must stay well under a day; 23:59 plus 3
// becomes 00:02 on the next date.
void CaptureWriter::add_minutes(Stamp& when, int minutes) {
  when.minute += minutes;
  when.hour += when.minute / 60;
  when.minute %= 60;
  if (when.hour >= 24) {
    when.hour %= 24;
    next_day(when);
  }
}

bool CaptureWriter::is_after(const Stamp& a, const Stamp& b) {
  // Each factor is larger than the field added after it can be, so a lower field never spills into
  // a higher one: December 1991 gives 25895 for year and month, January 1992 gives 25897. Seconds
  // are ignored, and the result is near 1.2 thousand million, which a 32-bit int holds.
  auto key = [](const Stamp& s) { return ((((s.year * 13 + s.month) * 32 + s.day) * 24 + s.hour) * 60) + s.minute; };
  return key(a) > key(b);
}

void CaptureWriter::next_day(Stamp& when) {
  // The length is that of the month being left, so 1992-02-28 goes to the 29th and 1991-12-31 to
  // 1992-01-01.
  if (++when.day > days_in_month(when.year, when.month)) {
    when.day = 1;
    if (++when.month > 12) {
      when.month = 1;
      ++when.year;
    }
  }
}

void CaptureWriter::previous_day(Stamp& when) {
  if (--when.day < 1) {
    if (--when.month < 1) {
      when.month = 12;
      --when.year;
    }
    // Looked up after the month and year have stepped back, because the day needed is the last of
    // the earlier month: 1992-03-01 goes to 1992-02-29.
    when.day = days_in_month(when.year, when.month);
  }
}

}  // namespace loggen
