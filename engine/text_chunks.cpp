// TextChunks over chunks that fill one after the other; a line may run on into the next one,
// only an LF's CR LF never does, as the file's writer keeps the pair in one block.
#include "engine/text_chunks.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr size_t kFirstChunkSize = 4 * 1024;  // most outputs hold a few lines
constexpr size_t kLargestChunkSize = 256 * 1024;
// Chunks are asked for a little below a power of two so that the heap's own header still
// fits in it: large blocks are mapped whole pages, and a page more per chunk would be lost.
constexpr size_t kHeapHeaderRoom = 32;

void* allocate_or_die(size_t size) {
  void* block = std::malloc(size);
  if (!block) std::abort();
  return block;
}

}  // namespace

struct TextChunks::Chunk {
  Chunk* next;
  size_t capacity;  // bytes after the header
  size_t used;      // bytes filled; the last chunk's are counted by free_size_ instead

  char* data() { return reinterpret_cast<char*>(this + 1); }
  const char* data() const { return reinterpret_cast<const char*>(this + 1); }
};

TextChunks::~TextChunks() {
  if (first_) free_chunks_after(first_);
  std::free(first_);
}

void TextChunks::free_chunks_after(Chunk* chunk) {
  for (Chunk* c = chunk->next; c;) {
    Chunk* next = c->next;
    std::free(c);
    c = next;
  }
}

// Most outputs take a few lines and are closed, so the first chunk serves the next one
// instead of going back to the heap each time.
void TextChunks::clear() {
  if (first_) {
    free_chunks_after(first_);
    first_->next = nullptr;
    free_ = first_->data();
    free_size_ = first_->capacity;
  }
  last_ = first_;
  next_chunk_size_ = first_ ? kFirstChunkSize : 0;
  size_ = 0;
  lines_ = 0;
  marks_.clear();
}

size_t TextChunks::append(const char* text, size_t length) {
  // The usual line: its only LF at its end, and room for it in the last chunk.
  if (length > 0 && length < free_size_ && text[length - 1] == '\n' && !std::memchr(text, '\n', length - 1)) {
    put_ended_line(text, length);
    return 1;
  }
  ++lines_;
  size_t newlines = 0;
  put_with_marks(text, length, newlines);
  return newlines;
}

// An LF inside the line, and a line that does not end with one, are marked, so that the
// lines can be told apart again.
void TextChunks::put_with_marks(const char* text, size_t length, size_t& newlines) {
  const char* end = text + length;
  while (const char* nl = static_cast<const char*>(std::memchr(text, '\n', static_cast<size_t>(end - text)))) {
    put(text, static_cast<size_t>(nl - text));
    put_line_end();
    ++newlines;
    text = nl + 1;
    if (text != end) marks_.push_back(size_ | kNotAnEnd);
  }
  put(text, static_cast<size_t>(end - text));
  if (length == 0 || end[-1] != '\n') marks_.push_back(size_);
}

void TextChunks::put(const char* bytes, size_t length) {
  while (length > 0) {
    if (free_size_ == 0) new_chunk(1);
    size_t take = length < free_size_ ? length : free_size_;
    std::memcpy(free_, bytes, take);
    free_ += take;
    free_size_ -= take;
    size_ += take;
    bytes += take;
    length -= take;
  }
}

void TextChunks::put_line_end() {
  if (free_size_ < 2) new_chunk(2);
  free_[0] = '\r';
  free_[1] = '\n';
  free_ += 2;
  free_size_ -= 2;
  size_ += 2;
}

void TextChunks::new_chunk(size_t at_least) {
  next_chunk_size_ = next_chunk_size_ == 0 ? kFirstChunkSize : next_chunk_size_ * 2;
  if (next_chunk_size_ > kLargestChunkSize) next_chunk_size_ = kLargestChunkSize;
  size_t capacity = next_chunk_size_ - kHeapHeaderRoom - sizeof(Chunk);
  if (capacity < at_least) capacity = at_least;
  auto* chunk = static_cast<Chunk*>(allocate_or_die(sizeof(Chunk) + capacity));
  chunk->next = nullptr;
  chunk->capacity = capacity;
  chunk->used = 0;
  if (last_) {
    last_->used = last_->capacity - free_size_;
    last_->next = chunk;
  } else {
    first_ = chunk;
  }
  last_ = chunk;
  free_ = chunk->data();
  free_size_ = capacity;
}

void TextChunks::write_to(File* file) const {
  for (const Chunk* c = first_; c; c = c->next)
    file->write_converted(c->data(), c == last_ ? c->capacity - free_size_ : c->used);
}

// Every LF stands right after the CR put before it, so dropping the byte before each LF gives
// the text back. A line ends after an LF unless a mark says it does not, and at every mark of
// an end.
void TextChunks::for_each_line(const std::function<void(const char*, size_t)>& visit) const {
  std::string line;
  size_t mark = 0;
  auto take_ends_at = [&](uint64_t offset) {
    for (; mark < marks_.size() && (marks_[mark] & ~kNotAnEnd) == offset; ++mark) {
      if (marks_[mark] & kNotAnEnd) continue;  // met here only when no LF stands before it
      visit(line.c_str(), line.size());
      line.clear();
    }
  };
  uint64_t base = 0;
  for (const Chunk* c = first_; c; c = c->next) {
    size_t used = c == last_ ? c->capacity - free_size_ : c->used;
    for (size_t i = 0; i < used;) {
      take_ends_at(base + i);
      size_t limit = used;
      if (mark < marks_.size() && (marks_[mark] & ~kNotAnEnd) < base + used)
        limit = static_cast<size_t>((marks_[mark] & ~kNotAnEnd) - base);
      const char* from = c->data() + i;
      const char* nl = static_cast<const char*>(std::memchr(from, '\n', limit - i));
      if (!nl) {
        line.append(from, limit - i);
        i = limit;
        continue;
      }
      line.append(from, static_cast<size_t>(nl - from));
      line.back() = '\n';  // the CR put before the LF
      i = static_cast<size_t>(nl - c->data()) + 1;
      bool inside = mark < marks_.size() && marks_[mark] == ((base + i) | kNotAnEnd);
      if (inside) {
        ++mark;
        continue;
      }
      visit(line.c_str(), line.size());
      line.clear();
    }
    base += used;
  }
  take_ends_at(base);
}
