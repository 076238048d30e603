// LOG: the lookahead window over the log being split, with its directory, name and the name
// of the temporary file that receives the rest of the log.
#pragma once

#include <cstdint>
#include <cstring>

#include "support/files.h"
#include "support/paths.h"

constexpr const char kTempTemplate[] = "temp$XXXXXX";
constexpr const char kNoTempName[] = "temp$で始まる一時ファイルを作成できません。";
constexpr const char kLogNameTooLong[] = "name(%s) is too long. At LOG::open.";
constexpr const char kLogAddFailed[] = "at LOG::add";
constexpr const char kLogLineFailed[] = "at LOG::line";

class LOG : private dos::BlockWatch {
 public:
  static constexpr int kSlots = 20;          // the current line and 19 lines ahead of it
  static constexpr int kMaxAhead = kSlots - 1;
  static constexpr int kPieceSize = 256;     // one read: at most 255 bytes and the zero byte

  LOG();
  ~LOG() override;
  LOG(const LOG&) = delete;
  LOG& operator=(const LOG&) = delete;

  /// Makes `dir` the log directory, which the log names of `open` and `full_path` are taken
  /// in; false, with the directory left as it was, when it does not fit in 79 bytes.
  bool set_dir(const char* dir);
  const char* dir() const { return dir_; }

  /// Begins reading the log `name` (an 8.3 name, at most 12 bytes) in `dir`.
  void open(const char* name);
  /// Empties every slot and closes the log.
  void close();
  /// Creates the file that takes the rest of the log, in `dir`, under the first name from
  /// "temp$XXXXXX" that no entry there holds, and puts that name in `temp_name`. The name is
  /// made where and when the file is: another run, in this folder or on another log of it,
  /// never takes the same one. Fatal when no name is free or the file cannot be made. `watch`
  /// hears of each name tried.
  OpenFile create_rest(dos::UniqueNameWatch* watch = nullptr);

  /// Makes the next line current and returns it, nullptr at the end of the log. Counts every
  /// call in `line_count`.
  const char* next();
  /// The line `n` places ahead of the current one (0 is the current line), reading ahead as
  /// needed; nullptr where the log ends before it. Distances beyond 19 are never held: they
  /// give nullptr without reading, so the lines already held stay as they are.
  const char* line(int n) {
    const Slot* s = n == 0 ? &slot_[cur_] : slot_ahead(n);  // the current line is asked for most
    return s && s->filled ? s->text : nullptr;
  }
  /// The byte count of `line(n)` (0 where that is nullptr); a line may hold zero bytes.
  int line_length(int n) {
    const Slot* s = n == 0 ? &slot_[cur_] : slot_ahead(n);
    return s && s->filled ? s->length : 0;
  }
  /// `line(n)`, with `length` set to its bytes before its first zero byte, which is where its
  /// text ends for those that read it as a C string (0 where it is nullptr).
  const char* line_text(int n, int& length) {
    const Slot* s = n == 0 ? &slot_[cur_] : slot_ahead(n);
    length = 0;
    if (!s || !s->filled) return nullptr;
    length = zero_free() ? s->length : static_cast<int>(strnlen(s->text, static_cast<size_t>(s->length)));
    return s->text;
  }
  /// Takes the next piece of the current over-long line, like `next` but without counting it
  /// as a line: the piece held ahead when there is one, else the next read from the file.
  const char* next_piece();

  /// The ring index `delta` (-19 to 19, else fatal) steps from `index`.
  int add(int index, int delta);
  /// How many lines are held ahead of the current one.
  int lookahead();

  /// `dir`, a backslash unless `dir` ends with one, then `name`; valid until the next call.
  /// A result longer than 79 bytes is fatal.
  const char* full_path(const char* name);

  /// The open log, nullptr while none is open.
  File* log_file() { return file_.get(); }

  char name[kNameSize] = {};
  /// The rest's name, made by create_rest; the template until then.
  char temp_name[kNameSize] = {};
  /// `next` calls since `open`: the number of the current line. 64 bits wide, so that the
  /// count shown for a log of many gigabytes stays right.
  long long line_count = 0;
  char out_name[kNameSize] = {};
  int16_t space = 0;

 private:
  // A returned text stays valid until its slot is filled again. It lies in the log's read
  // block where it could be left there, else in `own`; before that block is read into again,
  // every text in it is copied to its slot's `own`.
  struct Slot {
    const char* text;
    int length;
    bool filled;
    char own[kPieceSize];
  };

  void block_leaving() override;
  bool zero_free() const { return !file_ || !file_->zero_seen(); }

  Slot* fill();
  Slot* advance();
  Slot* slot_ahead(int n);
  void empty_slots();

  Slot slot_[kSlots] = {};
  OpenFile file_;
  int16_t cur_ = 0;
  int16_t last_ = 0;
  char path_[kPathSize] = {};
  char dir_[kPathSize] = {};
};
