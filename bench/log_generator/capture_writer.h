// Writes sessions of a made-up online service, as a terminal program captured them:
// login and banner, mail, the board list, messages of the boards read, the bulletin
// board, chat, mail sent, logoff. One writer keeps its service's state (boards and
// their message numbers, the date, the users) from session to session, so a long log
// reads like months of evenings on the service.
//
// Four readers capture them. The first (`LogKind::archive`) looks at the board list most
// evenings and reads 3 to 10 boards of all of them, 5 to 40 messages each: some 120 KB a
// session. The second (`LogKind::lists`) starts every session from the board list and reads
// 1 to 3 of the 5 boards it follows, 5 to 25 messages each: some 30 KB a session, so that
// its logs hold four times as many board lists per megabyte, each as long as the first.
// The third (`LogKind::steady`) reads as the second on a service whose board list never
// changes and shows neither the time nor new counts: every list is the same text. The
// fourth (`LogKind::messages`) reads only the one-line board, 200 to 400 messages of a
// header and one line each, some 90 bytes a message, numbered through the whole log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rng.h"
#include "text_sink.h"

namespace loggen {

enum class LogKind { archive, lists, steady, messages };

class CaptureWriter {
 public:
  CaptureWriter(std::uint64_t seed, TextSink& out, LogKind kind = LogKind::archive);

  // Appends one whole session, from dialling to the lost carrier.
  void session();

  // What a session of each kind holds.
  struct Reader {
    bool every_list;       // the board list at every session, not at nine in ten
    int reads_low, reads_high;
    int unread_low, unread_high;
    int open_board_every;   // sessions between a new board and the next
    int close_board_every;  // sessions between the closing of a board and the next
    std::size_t fewest_boards;  // no board closes while there are no more than this
    bool followed_only;      // reads only the boards it follows
    bool same_list;          // the board list the same text at every session
    bool one_liners;         // reads the one-line board only, no mail and no board list
  };

 private:
  struct User {
    std::string id;
    std::string name;
  };
  struct Board {
    int number;
    const char* name;
    int last_message;
    int last_file;
    int closing_in;  // sessions left until it closes, 0 while it stays
    bool followed;   // read by the reader of the lists kind, and never closed
  };
  struct Stamp {
    int year, month, day, hour, minute, second;
  };

  void login();
  void banner();
  void telegram();
  void menu(char choice);
  void read_mail(int count);
  void mail(int number, const User& from, bool last);
  void board_list();
  void list_entry(const Board& board);
  void one_liner_board();
  void read_board(Board& board);
  void library(Board& board);
  void message(int number, int newest, const Stamp& when);
  void body(int lines, bool reply);
  void body_line(int shortest = 20, int longest = 70);
  void long_line();
  void bulletin();
  void chat();
  void send_mail();
  void logoff();
  void update_boards();
  void follow_boards();
  Board& board_to_read();

  const User& someone();
  std::string title();
  void date(const Stamp& when, char separator);
  void time(const Stamp& when, bool seconds);
  static void add_minutes(Stamp& when, int minutes);
  static bool is_after(const Stamp& a, const Stamp& b);  // to the minute
  static void next_day(Stamp& when);
  static void previous_day(Stamp& when);

  Rng rng_;
  TextSink& out_;
  Reader reader_;
  std::vector<User> users_;
  std::vector<Board> boards_;
  Stamp now_;
  Stamp last_login_;
  int next_board_name_ = 0;
  int bulletin_number_ = 1;
  long one_liner_number_ = 0;
  long sessions_ = 0;
  int unread_mail_ = 0;
};

}  // namespace loggen
