// LineBuffer: the lines of a file held in memory, with a cursor after which new lines go in.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/text_chunks.h"
#include "support/files.h"

/// A list of lines and an insertion cursor. The cursor stands on the head (before the first
/// line) or on one of the lines; `append` inserts after it and moves onto the new line.
/// Lines keep their length, so a line may hold zero bytes. Running out of memory ends the
/// program at once.
///
/// A buffer held for a text file keeps the lines appended at its end as the file will have
/// them (TextChunks), and counts their newlines and bytes as they come; only a seek turns them
/// into lines of their own, as every other buffer holds them.
class LineBuffer {
 public:
  enum class Held { kAsLines, kForTextFile };

  explicit LineBuffer(Held held = Held::kAsLines);
  ~LineBuffer();
  LineBuffer(const LineBuffer&) = delete;
  LineBuffer& operator=(const LineBuffer&) = delete;

  /// Inserts a copy of `text` after the cursor and moves the cursor onto it.
  void append(const char* text);
  void append(const char* text, size_t length) {
    if (for_text_file_ && cursor_ == last_) return count_converted(converted_.append(text, length), length);
    append_within(text, length);
  }
  /// The same for a piece of a log line, which holds no LF but perhaps as its last byte.
  void append_piece(const char* text, size_t length) {
    if (for_text_file_ && cursor_ == last_) return count_converted(converted_.append_piece(text, length), length);
    append_within(text, length);
  }
  /// Drops every line; the cursor goes back to the head.
  void clear();
  /// Cursor to the head, then `n` lines on, stopping on the last line; `n` <= 0 stays on the head.
  void seek(int n);
  /// The line after the cursor (zero-terminated), or nullptr when there is none.
  const char* peek() const;
  /// The length of the line `peek` gives; 0 when there is none.
  size_t peek_length() const;
  /// Drops the line after the cursor, if any; the cursor stays where it is.
  void remove_next();
  /// Writes every line, first to last, through `format`, in which each "%s" stands for the
  /// line and every other byte is written as it is ("%s", "%s\n").
  void write_all(File* file, const char* format) const;
  bool empty() const { return next_of(head_) == nullptr && converted_.empty(); }
  /// Calls `visit(text, length)` for every line, first to last.
  template <typename Visit>
  void for_each_line(Visit visit) const {
    for (const Node* n = next_of(head_); n; n = next_of(n)) visit(text_of(n), length_of(n));
    if (!converted_.empty()) converted_.for_each_line(visit);
  }
  /// For a buffer held for a text file: the LFs in the lines appended since `clear`, and
  /// their bytes (an LF counted as one).
  long long newline_count() const { return newlines_; }
  long long text_size() const { return text_bytes_; }

 private:
  // A node is a run of bytes: the link to the next node, the length, the text and a zero
  // byte, packed without padding (see line_buffer.cpp). The head is a link alone.
  using Node = char;
  static constexpr size_t kLinkSize = sizeof(Node*);
  struct Chunk;

  static Node* next_of(const Node* node);
  static void set_next(Node* node, Node* next);
  static size_t length_of(const Node* node);
  static const char* text_of(const Node* node);
  char* allocate(size_t size);
  void free_chunks();
  void append_line(const char* text, size_t length);
  void append_within(const char* text, size_t length);
  void count_converted(size_t newlines, size_t length) {
    newlines_ += static_cast<long long>(newlines);
    text_bytes_ += static_cast<long long>(length);
  }
  void count(const char* text, size_t length);
  void take_back_converted();
  static void write_formatted(File* file, const char* format, const char* slot, const char* text, size_t length);

  Node head_[kLinkSize] = {};
  Node* cursor_;
  Chunk* chunks_ = nullptr;  // newest first
  char* free_ = nullptr;     // free bytes of the newest chunk
  size_t free_size_ = 0;
  size_t next_chunk_size_;
  Node* last_;             // the last line, or the head
  bool for_text_file_;
  TextChunks converted_;   // the lines after last_, while the cursor stands at the end
  long long newlines_ = 0;
  long long text_bytes_ = 0;
};
