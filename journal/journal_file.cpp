// Reading the records of a journal, and finding and removing journals in a folder.
#include "journal/journal_file.h"
#include "platform/seam/system_calls.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

namespace journal {

namespace sys = platform::sys;
namespace {

constexpr char kHex[] = "0123456789ABCDEF";
constexpr char kNone[] = "-";
// How many bytes log_fingerprint hashes at each end of a log. Journals store the result, so
// another span could keep the stored checksums of longer logs from matching.
constexpr long long kPrintSpan = 64 * 1024;

// Lower case is read too, though escape writes upper case. The -1 for any other byte tells
// unescape to leave the text as it stands.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Space and the bytes 0x09 to 0x0D. escape writes all of them as %XX, which keeps a path in one
// field; a blank added here must also be covered by needs_escape.
bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Calls `take(field)` for each field of a line, apart where blanks stand (paths have theirs
// written as %XX), until it returns false.
template <typename Take>
void for_each_field(std::string_view line, Take take) {
  // The views passed to `take` point into the line, so a field that is to outlive it must be
  // copied. Blanks at the end of the line leave end == at, and no empty field is passed on.
  for (size_t at = 0; at < line.size();) {
    while (at < line.size() && is_blank(line[at])) ++at;
    size_t end = at;
    while (end < line.size() && !is_blank(line[end])) ++end;
    if (end > at && !take(line.substr(at, end - at))) return;
    at = end;
  }
}

std::vector<std::string> fields_of(std::string_view line) {
  std::vector<std::string> fields;
  for_each_field(line, [&fields](std::string_view field) { return fields.emplace_back(field), true; });
  return fields;
}

// The whole text must be a number: "12a" stops at the a and "-" at its first character, and both
// are refused.
bool to_number(const std::string& text, long long& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtoll(text.c_str(), &end, 10);
  return *end == 0;
}

// DEV INO SIZE MTIME from fields[at], or "-" for no file.
bool read_state(const std::vector<std::string>& fields, size_t at, FileState& state) {
  // Cleared first, so that "-" counts as read and leaves exists false. The four numbers are
  // gathered before any is stored: a malformed one leaves the state empty, not half filled.
  state = FileState();
  if (fields.size() > at && fields[at] == kNone) return true;
  long long numbers[4];
  if (fields.size() < at + 4) return false;
  for (int i = 0; i < 4; ++i)
    if (!to_number(fields[at + i], numbers[i])) return false;
  state.exists = true;
  state.regular = true;
  state.device = static_cast<uint64_t>(numbers[0]);
  state.inode = static_cast<uint64_t>(numbers[1]);
  state.size = numbers[2];
  state.mtime_ns = numbers[3];
  return true;
}

// The records that name a file by its path, gathered under its first new, old or other.
class Gatherer {
 public:
  explicit Gatherer(JournalFile& journal) : journal_(journal) {}

  // Takes the fields of one line, of which there must be at least one. False makes parse_journal
  // refuse the whole text.
  bool take(const std::vector<std::string>& f) {
    const std::string& word = f[0];
    if (word == "end") return journal_.ended = true;
    if (word == "undoing") return journal_.undoing = true;
    if (f.size() < 2) return false;
    std::string path = unescape(f[1]);
    // log and grow are handled before the lookup, as they are stored by path and need no entry.
    // The words after the lookup change an entry that an earlier new, old or other record made.
    if (word == "log") return take_log(path, f);
    if (word == "grow") return take_growth(path, f);
    if (word == "new" || word == "old" || word == "other") return take_first(path, word, f);
    JournalEntry* entry = find(path);
    if (!entry) return word == "after";  // the first record of a file that failed to be written
    if (word == "kept" && f.size() >= 3) return entry->link = unescape(f[2]), true;
    if (word == "unkept") return entry->link.clear(), true;
    if (word == "moved" && f.size() >= 3) return entry->moved = unescape(f[2]), true;
    // "after PATH -" sets has_after with after.exists false: the run left no file there. A
    // malformed state returns false and ends the parse.
    if (word == "after") return entry->has_after = read_state(f, 2, entry->after);
    if (word == "undone") return entry->undone = true;
    return false;
  }

 private:
  bool take_log(const std::string& path, const std::vector<std::string>& f) {
    LogIdentity log{path, {}, 0};
    if (!read_state(f, 2, log.state)) return false;
    long long fingerprint = 0;
    // A record that stops at MTIME is accepted and leaves the fingerprint 0, which split_before
    // takes as nothing to compare.
    if (f.size() > 6 && to_number(f[6], fingerprint)) log.fingerprint = static_cast<unsigned long long>(fingerprint);
    journal_.logs.push_back(log);
    return true;
  }

  bool take_growth(const std::string& path, const std::vector<std::string>& f) {
    Growth growth;
    if (f.size() < 4 || !to_number(f[2], growth.from) || !to_number(f[3], growth.to)) return false;
    // A later grow replaces the one in `grown` but adds to `announced`: after 0 to 10 and then 10
    // to 25, grown holds 10 and 25, announced holds 0, 10, 10, 25. The destination name gets the
    // TO size alone.
    journal_.grown[path] = growth;
    std::vector<long long>& sizes = journal_.announced[path];
    sizes.push_back(growth.from);
    sizes.push_back(growth.to);
    if (f.size() > 4) {
      std::string into = unescape(f[4]);
      journal_.grown_into[into] = growth;
      journal_.announced[into].push_back(growth.to);
    }
    return true;
  }

  bool take_first(const std::string& path, const std::string& word, const std::vector<std::string>& f) {
    // Only the first says what was there before; but a name that the run gave up to another
    // program (undone) and opened again later is the run's own from then on.
    if (JournalEntry* first = find(path); first && !first->undone) return true;
    JournalEntry entry;
    entry.path = path;
    entry.kind = word == "new" ? JournalEntry::kNew : word == "old" ? JournalEntry::kOld : JournalEntry::kOther;
    if (entry.kind == JournalEntry::kOld) {
      // The seven fields are the word, the path, the four of the state and the end mark, which is
      // f[6].
      if (f.size() < 7 || !read_state(f, 2, entry.before)) return false;
      entry.end_mark = f[6] == "1";
    }
    // A position and not a pointer, since push_back may move the entries. When an undone name is
    // opened again, its old entry stays in `files` and later records for the path go to the new
    // one.
    index_[path] = journal_.files.size();
    journal_.files.push_back(entry);
    return true;
  }

  JournalEntry* find(const std::string& path) {
    auto found = index_.find(path);
    return found == index_.end() ? nullptr : &journal_.files[found->second];
  }

  JournalFile& journal_;
  std::map<std::string, size_t> index_;
};

// Format 1 named no folder; format 2 names the output folder the journal was written in.
bool read_head(const std::string& line, JournalFile& journal) {
  std::vector<std::string> f = fields_of(line);
  long long format = 0;
  if (f.size() < 4 || f[0] != kMagic || !to_number(f[1], format)) return false;
  if (format != kFormat && format != kFirstFormat) return false;
  journal.token = f[2];
  if (!to_number(f[3], journal.started)) return false;
  // The first format is complete with four fields, and folder.known stays false. From here on all
  // seven are required.
  if (format == kFirstFormat) return true;
  long long device = 0, inode = 0;
  if (f.size() < 7 || !to_number(f[4], device) || !to_number(f[5], inode)) return false;
  journal.folder = {true, static_cast<dev_t>(device), static_cast<ino_t>(inode), unescape(f[6])};
  return true;
}

// % is included so that a path that really holds the text %41 does not come back as A. The
// parameter is unsigned because bytes from 0x80 up, taken as a signed char, would be negative and
// count as below 0x20.
bool needs_escape(unsigned char c) { return c <= 0x20 || c == 0x7F || c == '%'; }

}  // namespace

// A journal of a file per message escapes and reads back a path per output: most paths need
// no escape, and are copied whole.
std::string escape(const std::string& field) {
  if (std::none_of(field.begin(), field.end(), [](char c) { return needs_escape(static_cast<unsigned char>(c)); }))
    return field;
  std::string out;
  out.reserve(field.size() + 8);
  for (unsigned char c : field) {
    if (!needs_escape(c)) {
      out += static_cast<char>(c);
      continue;
    }
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 0x0F];
  }
  return out;
}

std::string unescape(const std::string& field) {
  if (field.find('%') == std::string::npos) return field;
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    // Both digits must lie inside the field: "%4" at its end, or "%4G", is copied as it stands.
    // For "%2F" high is 2 and low 15, so 2 << 4 | 15 gives 0x2F, and both digits are then skipped.
    int high = field[i] == '%' && i + 2 < field.size() ? hex_value(field[i + 1]) : -1;
    int low = high >= 0 ? hex_value(field[i + 2]) : -1;
    if (low < 0) {
      out += field[i];
      continue;
    }
    out += static_cast<char>(high << 4 | low);
    i += 2;
  }
  return out;
}

// The order is the one read_state and read_before_record expect: device 1, inode 2, size 30 and
// time 400 give "1 2 30 400".
std::string state_fields(const FileState& state) {
  if (!state.exists) return kNone;
  std::string fields;
  auto put = [&fields](auto number) {
    char digits[24];  // a 64-bit number's 20 digits and its sign
    if (!fields.empty()) fields += ' ';
    // to_chars adds no zero byte; the pointer it returns marks where the number ends.
    fields.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
  };
  put(static_cast<unsigned long long>(state.device));
  put(static_cast<unsigned long long>(state.inode));
  put(state.size);
  put(state.mtime_ns);
  return fields;
}

// Read for every file a run changed, at its end: the fields are taken as they stand in the
// line, without a string each.
bool read_before_record(std::string_view line, std::string& path, JournalEntry::Kind& kind, FileState& before,
                        std::string_view* field) {
  constexpr size_t kMostFields = 7;
  std::string_view f[kMostFields];
  size_t count = 0;
  for_each_field(line, [&](std::string_view field) {
    f[count++] = field;
    // Stopping at the seventh field keeps `f` from being overrun; anything later in the line is
    // ignored.
    return count < kMostFields;
  });
  if (count < 2) return false;
  before = FileState();
  if (f[0] == "new") {
    kind = JournalEntry::kNew;
  } else if (f[0] == "other") {
    kind = JournalEntry::kOther;
    before.exists = true;
  } else if (f[0] == "old") {
    kind = JournalEntry::kOld;
    long long numbers[4];
    // A line that lacks the end mark is refused, although the mark itself is not handed back.
    if (count < kMostFields) return false;
    for (int i = 0; i < 4; ++i) {
      std::string_view digits = f[2 + i];
      auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), numbers[i]);
      // Each field must be used up to its end: "30x" parses as 30 but stops early and is refused,
      // as is a number too large for a long long.
      if (error != std::errc() || end != digits.data() + digits.size()) return false;
    }
    before.exists = before.regular = true;
    before.device = static_cast<uint64_t>(numbers[0]);
    before.inode = static_cast<uint64_t>(numbers[1]);
    before.size = numbers[2];
    before.mtime_ns = numbers[3];
  } else {
    return false;
  }
  path = unescape(std::string(f[1]));
  // This is the escaped text, a view that lasts as long as the caller's line, while `path` is a
  // decoded copy.
  if (field) *field = f[1];
  return true;
}

bool parse_journal(const std::string& whole, JournalFile& journal) {
  // Set aside because the fresh JournalFile below would wipe it; the caller's path survives a
  // failed parse too.
  std::string path = journal.path;
  journal = JournalFile();
  journal.path = path;
  size_t last_newline = whole.find_last_of('\n');
  // With "ab\ncd" the last newline is at 2, so records_end is 3 and "cd" is not parsed. Text
  // without a newline gives 0 and fails at the head.
  journal.records_end = last_newline == std::string::npos ? 0 : static_cast<long long>(last_newline) + 1;
  std::istringstream lines(last_newline == std::string::npos ? std::string() : whole.substr(0, last_newline + 1));
  std::string line;
  if (!std::getline(lines, line) || !read_head(line, journal)) return false;
  Gatherer gatherer(journal);
  while (std::getline(lines, line)) {
    std::vector<std::string> fields = fields_of(line);
    // One blank, unknown or malformed line refuses the whole journal. What was gathered before it
    // stays in `journal`, so the result must be checked first.
    if (fields.empty() || !gatherer.take(fields)) return false;
  }
  return true;
}

// The token is written unescaped and so must hold no blanks, or the fields after it would shift.
// An empty folder path would leave six fields, which read_head refuses.
std::string journal_head(const std::string& token, long long started, const FolderMark& folder) {
  return std::string(kMagic) + " " + std::to_string(kFormat) + " " + token + " " + std::to_string(started) + " " +
         std::to_string(static_cast<unsigned long long>(folder.device)) + " " +
         std::to_string(static_cast<unsigned long long>(folder.inode)) + " " + escape(folder.path) + "\n";
}

std::string folder_of(const std::string& host_path) {
  size_t slash = host_path.find_last_of('/');
  // For "/A" the part before the slash would be empty, hence the case for the root.
  return slash == 0 ? "/" : host_path.substr(0, slash);
}

long long journal_number(const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.rfind(kJournalPrefix, 0) != 0) return 0;
  std::string digits = name.substr(sizeof kJournalPrefix - 1);
  // Leading zeros count as digits. Nine of them give at most 999999999, so the sum below cannot
  // overflow; a number of all zeros gives 0, the same as no journal.
  if (digits.empty() || digits.size() > static_cast<size_t>(kMostNumberDigits)) return 0;
  long long number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + (c - '0');
  }
  return number;
}

std::vector<std::string> journals_in(const std::string& folder) {
  std::vector<std::pair<long long, std::string>> found;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      std::string path = folder + "/" + entry->d_name;
      if (long long number = journal_number(path)) found.emplace_back(number, path);
    }
    closedir(dir);
  }
  // By number first, so 9 comes before 10 whatever the padding; equal numbers fall back to the
  // path. A folder that cannot be opened gives an empty list.
  std::sort(found.begin(), found.end());
  std::vector<std::string> paths;
  for (auto& [number, path] : found) paths.push_back(path);
  return paths;
}

unsigned long long log_fingerprint(const std::string& host, long long size) {
  int fd = sys::open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  unsigned long long hash = 14695981039346656037ull;  // FNV-1a
  long long head = std::min(size, kPrintSpan);
  // Keeps the two ranges from overlapping. At 100000 bytes they are 0 to 65536 and 65536 to
  // 100000; at 200000 the second starts at 134464; up to 65536 it is empty.
  long long tail_from = std::max(head, size - kPrintSpan);
  std::string bytes(static_cast<size_t>(kPrintSpan), '\0');
  bool ok = true;
  for (auto [from, to] : {std::pair{0LL, head}, std::pair{tail_from, size}}) {
    ssize_t got = from < to ? sys::pread(fd, bytes.data(), static_cast<size_t>(to - from), from) : 0;
    // A short read, as when the file is now smaller than `size`, makes the result 0 instead of a
    // checksum of fewer bytes.
    ok = ok && got == to - from;
    for (ssize_t i = 0; i < got; ++i) hash = (hash ^ static_cast<unsigned char>(bytes[static_cast<size_t>(i)])) * 1099511628211ull;
  }
  sys::close(fd);
  return ok ? (hash & 0x7FFFFFFFFFFFFFFFull) | 1 : 0;  // never 0, and within a signed field
}

}  // namespace journal
