// LineBuffer: the lines of a file held in memory, with a cursor after which new lines go in.
#pragma once

#include <cstddef>
#include <cstdint>

#include "support/files.h"

/// A list of lines and an insertion cursor. The cursor stands on the head (before the first
/// line) or on one of the lines; `append` inserts after it and moves onto the new line.
/// Lines keep their length, so a line may hold zero bytes. Running out of memory ends the
/// program at once.
class LineBuffer {
 public:
  LineBuffer();
  ~LineBuffer();
  LineBuffer(const LineBuffer&) = delete;
  LineBuffer& operator=(const LineBuffer&) = delete;

  /// Inserts a copy of `text` after the cursor and moves the cursor onto it.
  void append(const char* text);
  void append(const char* text, size_t length);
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
  bool empty() const { return next_of(head_) == nullptr; }
  /// Calls `visit(text, length)` for every line, first to last.
  template <typename Visit>
  void for_each_line(Visit visit) const {
    for (const Node* n = next_of(head_); n; n = next_of(n)) visit(text_of(n), length_of(n));
  }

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

  Node head_[kLinkSize] = {};
  Node* cursor_;
  Chunk* chunks_ = nullptr;  // newest first
  char* free_ = nullptr;     // free bytes of the newest chunk
  size_t free_size_ = 0;
  size_t next_chunk_size_;
};
