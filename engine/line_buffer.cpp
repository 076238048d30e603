// LineBuffer over chunks of memory that the lines are carved from one after the other.
//
// An output file is held whole until it is closed, so a line should cost little more than its
// text: a node is the link, the length and the text, with no heap block header of its own and
// no padding, since a line of a log is some 40 bytes. The link is read and written with
// memcpy, as it lies at any byte. A length below 255 takes one byte; a longer one the byte 255
// and four more. A removed line's bytes stay in their chunk until `clear`; only the index
// update removes lines, and it holds one index file.
#include "engine/line_buffer.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kFirstChunkSize = 4 * 1024;  // most buffers hold a few lines
constexpr size_t kLargestChunkSize = 256 * 1024;
// Chunks are asked for a little below a power of two so that the heap's own header still
// fits in it: large blocks are mapped whole pages, and a page more per chunk would be lost.
constexpr size_t kHeapHeaderRoom = 32;
constexpr unsigned char kLongLength = 255;  // the length follows in four bytes
constexpr size_t kLongLengthSize = 1 + sizeof(uint32_t);
constexpr size_t kMaxLength = 0xFFFFFFF0u;

// Out of memory ends the program at once, without a message of its own: nothing the
// program could still do would be worth more than the lines it has just lost.
void* allocate_or_die(size_t size) {
  void* block = std::malloc(size);
  if (!block) std::abort();
  return block;
}

size_t length_size(size_t length) { return length < kLongLength ? 1 : kLongLengthSize; }

}  // namespace

struct LineBuffer::Chunk {
  Chunk* next;
  size_t size;  // bytes after the header

  char* data() { return reinterpret_cast<char*>(this + 1); }
};

LineBuffer::LineBuffer(Held held)
    : cursor_(head_), next_chunk_size_(kFirstChunkSize), last_(head_), for_text_file_(held == Held::kForTextFile) {}

LineBuffer::~LineBuffer() { clear(); }

LineBuffer::Node* LineBuffer::next_of(const Node* node) {
  Node* next;
  std::memcpy(&next, node, sizeof next);
  return next;
}

void LineBuffer::set_next(Node* node, Node* next) { std::memcpy(node, &next, sizeof next); }

size_t LineBuffer::length_of(const Node* node) {
  unsigned char first = static_cast<unsigned char>(node[kLinkSize]);
  if (first != kLongLength) return first;
  uint32_t length;
  std::memcpy(&length, node + kLinkSize + 1, sizeof length);
  return length;
}

const char* LineBuffer::text_of(const Node* node) {
  return node + kLinkSize + (static_cast<unsigned char>(node[kLinkSize]) == kLongLength ? kLongLengthSize : 1);
}

char* LineBuffer::allocate(size_t size) {
  if (size <= free_size_) {
    char* block = free_;
    free_ += size;
    free_size_ -= size;
    return block;
  }
  // A line too large for the chunks gets a chunk of its own; the current chunk stays open.
  bool own_chunk = size > next_chunk_size_ / 4;
  size_t chunk_size = own_chunk ? size : next_chunk_size_ - kHeapHeaderRoom - sizeof(Chunk);
  auto* chunk = static_cast<Chunk*>(allocate_or_die(sizeof(Chunk) + chunk_size));
  chunk->next = chunks_;
  chunk->size = chunk_size;
  chunks_ = chunk;
  if (own_chunk) return chunk->data();
  if (next_chunk_size_ < kLargestChunkSize) next_chunk_size_ *= 2;
  free_ = chunk->data() + size;
  free_size_ = chunk_size - size;
  return chunk->data();
}

void LineBuffer::free_chunks() {
  while (chunks_) {
    Chunk* next = chunks_->next;
    std::free(chunks_);
    chunks_ = next;
  }
  free_ = nullptr;
  free_size_ = 0;
  next_chunk_size_ = kFirstChunkSize;
}

void LineBuffer::append(const char* text) { append(text, std::strlen(text)); }

// A line that goes anywhere but at the end of a text file's lines is a line of its own.
void LineBuffer::append_within(const char* text, size_t length) {
  if (for_text_file_) count(text, length);
  append_line(text, length);
}

void LineBuffer::count(const char* text, size_t length) {
  text_bytes_ += static_cast<long long>(length);
  const char* end = text + length;
  for (const char* p = text; (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))); ++p)
    ++newlines_;
}

// The converted lines become lines of their own, after the last one, where the cursor stands.
void LineBuffer::take_back_converted() {
  converted_.for_each_line([this](const char* text, size_t length) { append_line(text, length); });
  converted_.clear();
}

void LineBuffer::append_line(const char* text, size_t length) {
  if (length > kMaxLength) std::abort();
  size_t header = kLinkSize + length_size(length);
  Node* node = allocate(header + length + 1);
  set_next(node, next_of(cursor_));
  if (length < kLongLength) {
    node[kLinkSize] = static_cast<char>(length);
  } else {
    node[kLinkSize] = static_cast<char>(kLongLength);
    uint32_t long_length = static_cast<uint32_t>(length);
    std::memcpy(node + kLinkSize + 1, &long_length, sizeof long_length);
  }
  std::memcpy(node + header, text, length);
  node[header + length] = 0;
  set_next(cursor_, node);
  if (cursor_ == last_) last_ = node;
  cursor_ = node;
}

void LineBuffer::clear() {
  set_next(head_, nullptr);
  cursor_ = head_;
  last_ = head_;
  free_chunks();
  converted_.clear();
  newlines_ = 0;
  text_bytes_ = 0;
}

void LineBuffer::seek(int n) {
  if (!converted_.empty()) take_back_converted();
  cursor_ = head_;
  for (int i = 0; i < n; ++i) {
    Node* next = next_of(cursor_);
    if (!next) break;
    cursor_ = next;
  }
}

const char* LineBuffer::peek() const {
  const Node* next = next_of(cursor_);
  return next ? text_of(next) : nullptr;
}

size_t LineBuffer::peek_length() const {
  const Node* next = next_of(cursor_);
  return next ? length_of(next) : 0;
}

// The counts are left as they are: only the index update removes lines, from buffers that
// count nothing.
void LineBuffer::remove_next() {
  const Node* next = next_of(cursor_);
  if (!next) return;
  set_next(cursor_, next_of(next));
  if (next == last_) last_ = cursor_;
}

void LineBuffer::write_all(File* file, const char* format) const {
  if (std::strcmp(format, "%s") == 0) {  // the output buffer: its lines carry their newlines
    for (const Node* node = next_of(head_); node; node = next_of(node)) file->write(text_of(node), length_of(node));
    converted_.write_to(file);
    return;
  }
  const char* slot = std::strstr(format, "%s");
  for_each_line([&](const char* text, size_t length) { write_formatted(file, format, slot, text, length); });
}

// No printf per line: the line stands in for each "%s" and the other bytes go out as they
// are, so a line may hold "%" or zero bytes.
void LineBuffer::write_formatted(File* file, const char* format, const char* slot, const char* text, size_t length) {
  const char* piece = format;
  for (const char* at = slot; at; at = std::strstr(piece, "%s")) {
    file->write(piece, static_cast<size_t>(at - piece));
    file->write(text, length);
    piece = at + 2;
  }
  file->write(piece, std::strlen(piece));
}
