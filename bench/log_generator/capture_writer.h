// Writes sessions of a made-up online service, as a terminal program captured them:
// login and banner, mail, the board list, messages of the boards read, the bulletin
// board, chat, mail sent, logoff. One writer keeps its service's state (boards and
// their message numbers, the date, the users) from session to session, so a long log
// reads like months of evenings on the service.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rng.h"
#include "text_sink.h"

namespace loggen {

class CaptureWriter {
 public:
  CaptureWriter(std::uint64_t seed, TextSink& out);

  // Appends one whole session, from dialling to the lost carrier.
  void session();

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
  void read_board(Board& board);
  void library(Board& board);
  void message(int number, int newest, const Stamp& when);
  void body(int lines, bool reply);
  void body_line();
  void long_line();
  void bulletin();
  void chat();
  void send_mail();
  void logoff();
  void update_boards();

  const User& someone();
  std::string title();
  void date(const Stamp& when, char separator);
  void time(const Stamp& when, bool seconds);
  static void next_day(Stamp& when);
  static void previous_day(Stamp& when);

  Rng rng_;
  TextSink& out_;
  std::vector<User> users_;
  std::vector<Board> boards_;
  Stamp now_;
  Stamp last_login_;
  int next_board_name_ = 0;
  int bulletin_number_ = 1;
  long sessions_ = 0;
  int unread_mail_ = 0;
};

}  // namespace loggen
