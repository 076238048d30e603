// LineBuffer over chunks of memory that the lines are carved from one after the other.
//
// An output file is held whole until it is closed, so a line should cost little more than its
// text: a node is the link, the length and the text, with no heap block header of its own. A
// removed line's bytes stay in their chunk until `clear`; only the index update removes
// lines, and it holds one index file.
#include "engine/line_buffer.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kFirstChunkSize = 4 * 1024;  // most buffers hold a few lines
constexpr size_t kLargestChunkSize = 256 * 1024;
// Chunks are asked for a little below a power of two so that the heap's own header still
// fits in it: large blocks are mapped whole pages, and a page more per chunk would be lost.
constexpr size_t kHeapHeaderRoom = 32;
constexpr size_t kTextOffset = sizeof(void*) + sizeof(uint32_t);
constexpr size_t kNodeAlign = alignof(void*);
constexpr size_t kMaxLength = 0xFFFFFFF0u;

// Out of memory ends the program at once, without a message of its own: nothing the
// program could still do would be worth more than the lines it has just lost.
void* allocate_or_die(size_t size) {
  void* block = std::malloc(size);
  if (!block) std::abort();
  return block;
}

size_t node_size(size_t length) {
  size_t size = kTextOffset + length + 1;
  return (size + kNodeAlign - 1) & ~(kNodeAlign - 1);
}

}  // namespace

struct LineBuffer::Chunk {
  Chunk* next;
  size_t size;  // bytes after the header

  char* data() { return reinterpret_cast<char*>(this + 1); }
};

LineBuffer::LineBuffer() : head_{nullptr, 0}, cursor_(&head_), next_chunk_size_(kFirstChunkSize) {}

LineBuffer::~LineBuffer() { clear(); }

char* LineBuffer::text_of(LineNode* node) { return reinterpret_cast<char*>(node) + kTextOffset; }

const char* LineBuffer::text_of(const LineNode* node) {
  return reinterpret_cast<const char*>(node) + kTextOffset;
}

void* LineBuffer::allocate(size_t size) {
  if (size <= free_size_) {
    void* block = free_;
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

void LineBuffer::append(const char* text, size_t length) {
  if (length > kMaxLength) std::abort();
  auto* node = static_cast<LineNode*>(allocate(node_size(length)));
  node->next = cursor_->next;
  node->length = static_cast<uint32_t>(length);
  char* copy = text_of(node);
  std::memcpy(copy, text, length);
  copy[length] = 0;
  cursor_->next = node;
  cursor_ = node;
}

void LineBuffer::clear() {
  head_.next = nullptr;
  cursor_ = &head_;
  free_chunks();
}

void LineBuffer::seek(int n) {
  cursor_ = &head_;
  for (int i = 0; i < n && cursor_->next; ++i) cursor_ = cursor_->next;
}

const char* LineBuffer::peek() const { return cursor_->next ? text_of(cursor_->next) : nullptr; }

size_t LineBuffer::peek_length() const { return cursor_->next ? cursor_->next->length : 0; }

void LineBuffer::remove_next() {
  if (cursor_->next) cursor_->next = cursor_->next->next;
}

void LineBuffer::write_all(File* file, const char* format) const {
  // No printf per line: the line stands in for each "%s" and the other bytes go out as they
  // are, so a line may hold "%" or zero bytes.
  const char* slot = std::strstr(format, "%s");
  for (const LineNode* node = head_.next; node; node = node->next) {
    const char* piece = format;
    for (const char* at = slot; at; at = std::strstr(piece, "%s")) {
      file->write(piece, static_cast<size_t>(at - piece));
      file->write(text_of(node), node->length);
      piece = at + 2;
    }
    file->write(piece, std::strlen(piece));
  }
}
