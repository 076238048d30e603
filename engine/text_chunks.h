// TextChunks: lines held as a text file will have them (each LF as CR LF), ready to be written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "support/files.h"

/// The lines appended, converted once and packed one after the other in chunks of memory, so
/// that a line costs what it costs in the file and the close writes them without another
/// conversion. Where each line ends is kept too, for the rare moment the lines are wanted back
/// one by one: a line ends after each LF but where a mark says otherwise. Running out of
/// memory ends the program at once.
class TextChunks {
 public:
  TextChunks() = default;
  ~TextChunks();
  TextChunks(const TextChunks&) = delete;
  TextChunks& operator=(const TextChunks&) = delete;

  /// Appends `text` as one line (it may hold any bytes, LFs among them, or none at all).
  /// Returns the number of LFs in it.
  size_t append(const char* text, size_t length);
  /// The same for a piece of a log line, which holds no LF but perhaps as its last byte: the
  /// usual line goes in without a look for other LFs.
  size_t append_piece(const char* text, size_t length) {
    if (length == 0 || length >= free_size_ || text[length - 1] != '\n') return append(text, length);
    put_ended_line(text, length);
    return 1;
  }
  bool empty() const { return lines_ == 0; }
  /// Drops every line; the first chunk is kept for the next lines.
  void clear();
  /// Writes the converted bytes, first to last, to `file` (see DosFile::write_converted).
  void write_to(File* file) const;
  /// Calls `visit(text, length)` with every line as it was appended, first to last; the text
  /// is terminated by a zero byte.
  void for_each_line(const std::function<void(const char*, size_t)>& visit) const;

 private:
  struct Chunk;
  // A mark on an offset of the converted bytes: a line ends there although no LF does, or an
  // LF ends no line there (one inside a line). The kind is the top bit.
  using Mark = uint64_t;
  static constexpr Mark kNotAnEnd = Mark{1} << 63;

  void put_ended_line(const char* text, size_t length) {
    std::memcpy(free_, text, length - 1);
    free_[length - 1] = '\r';
    free_[length] = '\n';
    free_ += length + 1;
    free_size_ -= length + 1;
    size_ += length + 1;
    ++lines_;
  }
  void put(const char* bytes, size_t length);
  void put_line_end();
  void new_chunk(size_t at_least);
  static void free_chunks_after(Chunk* chunk);
  void put_with_marks(const char* text, size_t length, size_t& newlines);

  Chunk* first_ = nullptr;
  Chunk* last_ = nullptr;
  char* free_ = nullptr;  // the free bytes of the last chunk
  size_t free_size_ = 0;
  size_t next_chunk_size_ = 0;
  uint64_t size_ = 0;  // converted bytes held
  uint64_t lines_ = 0;
  std::vector<Mark> marks_;  // in the order of their offsets
};
