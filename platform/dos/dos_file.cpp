// Text-mode files over host file descriptors, with the DOS conversions done a block at a time.
#include "platform/dos/dos_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/dos/dos_time.h"
#include "platform/seam/host_files.h"
#include "platform/seam/system_calls.h"

namespace dos {
namespace {

namespace sys = platform::sys;

constexpr size_t kBufferSize = 1 << 16;  // writing; reading takes kReadBlockSize at a time
using host::kEndOfFile;

SizeWatch* size_watch = nullptr;

// A block that stops part way (a full disk, a file size limit) is taken back out, so that
// the file ends where the last whole block did: at a line end, not in the middle of a line
// that a later run would glue its first line to.
bool write_or_take_back(int fd, const char* data, size_t length) {
  size_t done = 0;
  while (done < length) {
    ssize_t n = sys::write(fd, data + done, length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      off_t at = done > 0 ? lseek(fd, 0, SEEK_CUR) : -1;
      if (at >= static_cast<off_t>(done)) (void)sys::ftruncate(fd, at - static_cast<off_t>(done));
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// The bytes of a block up to and including its last line end; all of them when it holds none.
size_t whole_lines(const char* data, size_t length) {
  const void* nl = memrchr(data, '\n', length);
  return nl ? static_cast<size_t>(static_cast<const char*>(nl) - data) + 1 : length;
}

// The offset of the first CR or LF among the `span` bytes at `from`; `span` when there is none.
// Almost every line of a DOS log is looked at this way once, so both bytes are looked for in
// one pass, 16 bytes at a time where the machine has it.
size_t first_cr_or_lf(const char* from, size_t span) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  for (; i + 16 <= span; i += 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    int found = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)));
    if (found) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(found)));
  }
#endif
  for (; i < span; ++i)
    if (from[i] == '\r' || from[i] == '\n') return i;
  return span;
}

// Drops every CR of the text in place, moving the pieces between them; its new length.
size_t drop_crs(char* text, size_t length) {
  char* out = static_cast<char*>(memchr(text, '\r', length));
  if (!out) return length;
  const char* in = out + 1;
  const char* stop = text + length;
  while (in < stop) {
    const char* cr = static_cast<const char*>(memchr(in, '\r', static_cast<size_t>(stop - in)));
    const char* piece_end = cr ? cr : stop;
    size_t piece = static_cast<size_t>(piece_end - in);
    memmove(out, in, piece);
    out += piece;
    in = piece_end + 1;
  }
  return static_cast<size_t>(out - text);
}

}  // namespace

void set_size_watch(SizeWatch* watch) { size_watch = watch; }

DosFile::DosFile(int fd, std::string host_path, bool writing)
    : fd_(fd), host_path_(std::move(host_path)), size_(writing ? 0 : -1), writing_(writing), buffer_(new char[writing ? kBufferSize : kReadBlockSize]) {}

DosFile::~DosFile() {
  if (fd_ >= 0) sys::close(fd_);
  delete[] buffer_;
}

void DosFile::take_found(const FileId& id, long long end_mark, long long size) {
  id_ = id;
  end_mark_ = end_mark;
  size_ = size;
}

void tell_renaming(const std::string& host_path, long long size, const std::string& destination) {
  if (size_watch) size_watch->resizing(host_path, destination, size, size);
}

void before_name_change() {
  if (size_watch) size_watch->writing();
}

void DosFile::tell_renaming(const std::string& destination) const {
  dos::tell_renaming(host_path_, size_ + static_cast<long long>(end_), destination);
}

void DosFile::tell_resizing(long long to) {
  if (size_watch) size_watch->resizing(host_path_, destination_, size_, to);
}

// The mark goes only once something is written after it, so that a file opened and given up
// before any write (an output refused after its open) is left byte for byte as it was. It goes
// only if it still ends the file.
void DosFile::drop_end_mark() {
  long long at = end_mark_;
  end_mark_ = -1;
  struct stat st;
  char last = 0;
  if (sys::fstat(fd_, &st) != 0 || st.st_size != at + 1 || sys::pread(fd_, &last, 1, at) != 1 || last != kEndOfFile) return;
  size_ = at + 1;
  bytes_known_ = false;
  tell_resizing(at);
  if (size_watch) size_watch->writing();
  if (sys::ftruncate(fd_, at) == 0) size_ = at;
}

// The texts handed out of the block are copied by the watch before the block is overwritten.
bool DosFile::fill() {
  if (block_watch_ && end_ > 0) block_watch_->block_leaving();
  begin_ = 0;
  end_ = 0;
  while (end_ == 0 && !eof_) end_ = read_block();
  return end_ > 0;
}

// Reads one block and ends its text at a 0x1A. The CRs stay in the block: the pieces are cut
// from it with the CRs left out (view_in_place, copy_piece).
size_t DosFile::read_block() {
  ssize_t n;
  do {
    n = sys::read(fd_, buffer_, kReadBlockSize);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) {  // a read error is taken as the end of the file, and remembered
    if (n < 0) read_failed_ = true;
    eof_ = true;
    return 0;
  }
  size_t length = static_cast<size_t>(n);
  if (void* mark = memchr(buffer_, kEndOfFile, length)) {
    length = static_cast<size_t>(static_cast<char*>(mark) - buffer_);
    end_mark_at_ = taken_ + static_cast<long long>(length);
    eof_ = true;
  }
  taken_ += n;
  if (!zero_seen_ && memchr(buffer_, 0, length)) zero_seen_ = true;
  return length;
}

// A piece that ends in CR LF inside the block, with no other CR in it, is the common line of
// a DOS log: its LF moves onto the CR and the zero goes where the LF stood, so the text ends
// as a copied one would, without being copied. -1 when the piece is not of that kind.
int DosFile::view_in_place(size_t room, const char*& text) {
  char* from = buffer_ + begin_;
  size_t avail = end_ - begin_;
  // A CR at `room` or later would leave a text longer than `room` bytes.
  size_t span = avail < room ? avail : room;
  size_t at = first_cr_or_lf(from, span);
  if (at == span || at + 1 == avail || from[at] != '\r' || from[at + 1] != '\n') return -1;
  from[at] = '\n';
  from[at + 1] = 0;
  size_t length = at + 1;
  begin_ += length + 1;
  text = from;
  return static_cast<int>(length);
}

// Copies the next piece, its CRs left out, however many blocks it is spread over.
int DosFile::copy_piece(char* buffer, size_t room) {
  size_t got = 0;
  while (got < room) {
    if (begin_ == end_ && !fill()) break;
    const char* from = buffer_ + begin_;
    size_t span = end_ - begin_ < room - got ? end_ - begin_ : room - got;
    const char* cr = static_cast<const char*>(memchr(from, '\r', span));
    size_t plain = cr ? static_cast<size_t>(cr - from) : span;
    const char* nl = static_cast<const char*>(memchr(from, '\n', plain));
    size_t take = nl ? static_cast<size_t>(nl - from) + 1 : plain;
    memcpy(buffer + got, from, take);
    got += take;
    begin_ += take;
    if (nl) break;
    if (cr) ++begin_;
  }
  buffer[got] = 0;
  return static_cast<int>(got);
}

// One read of the size the file has, and one more only when it has grown meanwhile.
bool DosFile::read_all(std::string& text) {
  text.clear();
  // What this program wrote tells the size; a file grown by another program since is read
  // whole all the same, as the buffer grows until a read comes back short.
  long long size = size_;
  struct stat st;
  if (size < 0 && sys::fstat(fd_, &st) != 0) return false;
  std::string bytes(static_cast<size_t>(size < 0 ? st.st_size : size) + 1, '\0');
  size_t got = 0;
  for (;;) {
    ssize_t n = sys::pread(fd_, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    got += static_cast<size_t>(n);
    if (got < bytes.size()) break;
    bytes.resize(bytes.size() * 2);
  }
  if (const void* mark = memchr(bytes.data(), kEndOfFile, got))
    got = static_cast<size_t>(static_cast<const char*>(mark) - bytes.data());
  bytes.resize(drop_crs(bytes.data(), got));
  text = std::move(bytes);
  return true;
}

int DosFile::read_piece(char* buffer, int size) {
  if (writing_ || size <= 1) {
    if (size > 0) buffer[0] = 0;
    return 0;
  }
  return copy_piece(buffer, static_cast<size_t>(size - 1));
}

int DosFile::read_view(char* buffer, int size, const char*& text) {
  text = buffer;
  if (!writing_ && size > 1 && begin_ < end_) {
    int length = view_in_place(static_cast<size_t>(size - 1), text);
    if (length >= 0) return length;
  }
  return read_piece(buffer, size);
}

// CRs read as nothing: a block that holds only CRs is no text.
bool DosFile::at_end() {
  if (writing_) return true;
  for (;;) {
    while (begin_ < end_ && buffer_[begin_] == '\r') ++begin_;
    if (begin_ < end_) return false;
    if (!fill()) return true;
  }
}

void DosFile::write(const char* data, size_t length) {
  while (length > 0) {
    const char* nl = static_cast<const char*>(memchr(data, '\n', length));
    size_t piece = nl ? static_cast<size_t>(nl - data) : length;
    while (piece > 0) {
      if (end_ == kBufferSize) make_room(1);
      size_t room = kBufferSize - end_;
      size_t take = piece < room ? piece : room;
      memcpy(buffer_ + end_, data, take);
      end_ += take;
      data += take;
      piece -= take;
      length -= take;
    }
    if (nl) {
      if (end_ + 2 > kBufferSize) make_room(2);
      buffer_[end_++] = '\r';
      buffer_[end_++] = '\n';
      ++data;
      --length;
    }
  }
}

// `write` never parts a CR LF that it makes between two blocks; the CR before an LF here is
// always the one the conversion put there.
void DosFile::write_converted(const char* data, size_t length) {
  while (length > 0) {
    size_t room = kBufferSize - end_;
    size_t take = length < room ? length : room;
    if (take < length && take > 0 && data[take - 1] == '\r' && data[take] == '\n') --take;
    if (take == 0) {
      make_room(length >= 2 && data[0] == '\r' && data[1] == '\n' ? 2 : 1);
      continue;
    }
    memcpy(buffer_ + end_, data, take);
    end_ += take;
    data += take;
    length -= take;
  }
}

void DosFile::write_text(const char* text) { write(text, strlen(text)); }

void DosFile::put_char(char c) { write(&c, 1); }

bool DosFile::flush_writes() { return write_out(end_); }

// A full buffer goes out up to its last line end; the line begun stays for the next block.
// Only a line longer than the buffer is written in pieces.
void DosFile::make_room(size_t bytes) {
  write_out(whole_lines(buffer_, end_));
  if (kBufferSize - end_ < bytes) write_out(end_);
}

// Writes the first `length` waiting bytes and keeps the rest waiting; after a failure nothing
// more is written.
bool DosFile::write_out(size_t length) {
  if (length > 0 && end_mark_ >= 0) drop_end_mark();
  if (length > 0 && !write_failed_) {
    if (announced_to_ != size_ + static_cast<long long>(length)) tell_resizing(size_ + static_cast<long long>(length));
    announced_to_ = -1;
    if (size_watch) size_watch->writing();
    if (write_or_take_back(fd_, buffer_, length)) {
      size_ += static_cast<long long>(length);
      if (bytes_known_) add_known(length);
    } else {
      write_failed_ = true;  // taken back out: the size stays as it was
      bytes_known_ = false;
    }
  }
  size_t left = write_failed_ ? 0 : end_ - length;
  if (left > 0) memmove(buffer_, buffer_ + length, left);
  end_ = left;
  return !write_failed_;
}

// An end mark still to go changes the size first: the write then tells its own.
void DosFile::announce_waiting() {
  if (!writing_ || end_ == 0 || write_failed_ || end_mark_ >= 0) return;
  announced_to_ = size_ + static_cast<long long>(end_);
  tell_resizing(announced_to_);
}

void DosFile::know_bytes(std::string bytes) {
  bytes_known_ = writing_ && !write_failed_ && end_ == 0 && size_ == static_cast<long long>(bytes.size()) &&
                 bytes.size() <= kMostKnownBytes;
  known_bytes_ = bytes_known_ ? std::move(bytes) : std::string();
}

void DosFile::add_known(size_t length) {
  bytes_known_ = known_bytes_.size() + length <= kMostKnownBytes;
  if (bytes_known_) known_bytes_.append(buffer_, length);
  else known_bytes_ = std::string();
}

bool DosFile::flush() { return writing_ ? flush_writes() : true; }

bool DosFile::get_stamp(Stamp& stamp) {
  struct stat st;
  if (sys::fstat(fd_, &st) != 0) return false;
  stamp = stamp_of(st.st_mtime);
  return true;
}

bool DosFile::set_stamp(const Stamp& stamp) {
  pending_stamp_ = stamp;
  stamp_pending_ = true;
  return writing_ ? flush_writes() && finish_stamp() : finish_stamp();
}

bool DosFile::finish_stamp() {
  if (!stamp_pending_) return true;
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(unix_seconds_of(pending_stamp_));
  times[0].tv_nsec = times[1].tv_nsec = 0;
  return futimens(fd_, times) == 0;
}

bool DosFile::position(long long& taken, long long& size) const {
  struct stat st;
  off_t at = lseek(fd_, 0, SEEK_CUR);
  if (at < 0 || sys::fstat(fd_, &st) != 0) return false;
  taken = static_cast<long long>(at);
  size = static_cast<long long>(st.st_size);
  return true;
}

}  // namespace dos
