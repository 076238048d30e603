// The directory is read twice, once to count the matches and once to fill a table of exactly
// that size; the sort then moves 16-bit index numbers instead of whole entries.
#include "shell/file_list.h"

#include <cstring>
#include <utility>

#include "platform/cp932/cp932.h"
#include "platform/windows/dos_search.h"
#include "shell/path_text.h"

namespace {

const char* order_name(const ListEntry& e) { return e.order_name.empty() ? e.name : e.order_name.c_str(); }

bool comes_after(const ListEntry& a, const ListEntry& b, int sort) {
  if (sort == 0) return a.date < b.date || (a.date == b.date && a.time < b.time);
  return std::strcmp(order_name(a), order_name(b)) > 0;  // strcmp compares the bytes as unsigned
}

// A directory of any depth can be listed; only the run needs paths that fit 79 bytes.
std::string search_path(const char* dir, const char* pattern) {
  std::string path = dir;
  if (!ends_in_backslash(dir)) path += '\\';
  return path + pattern;
}

int count_matches(const std::string& path) {
  dos::FileSearch search(true);
  dos::FindEntry found;
  int count = 0;
  for (bool more = search.first(path.c_str(), dos::FA_NORMAL, found); more && count < kMaxListedFiles;
       more = search.next(found))
    ++count;
  return count;
}

int read_entries(const std::string& path, std::vector<ListEntry>& entries) {
  dos::FileSearch search(true);
  dos::FindEntry found;
  int n = 0;
  for (bool more = search.first(path.c_str(), dos::FA_NORMAL, found); more && n < static_cast<int>(entries.size());
       more = search.next(found)) {
    ListEntry& entry = entries[static_cast<size_t>(n++)];
    std::memcpy(entry.name, found.name, sizeof entry.name);
    entry.name[kNameSize - 1] = 0;
    entry.date = found.stamp.date;
    entry.time = found.stamp.time;
    entry.long_name = found.long_name;
    if (!found.long_name.empty()) entry.order_name = platform::utf8_to_cp932(found.long_name);
  }
  return n;
}

}  // namespace

void sort_entries(uint16_t* index, const ListEntry* entries, int n, int sort) {
  for (int gap = n / 2; gap > 0; gap /= 2) {
    for (int i = gap; i < n; ++i) {
      for (int j = i - gap; j >= 0; j -= gap) {
        if (!comes_after(entries[index[j]], entries[index[j + gap]], sort)) break;
        std::swap(index[j], index[j + gap]);
      }
    }
  }
}

std::vector<ListedFile> list_files(const char* dir, const char* pattern, int sort) {
  std::string path = search_path(dir, pattern);
  std::vector<ListEntry> entries(static_cast<size_t>(count_matches(path)));
  int n = read_entries(path, entries);
  std::vector<uint16_t> index(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) index[static_cast<size_t>(i)] = static_cast<uint16_t>(i);
  sort_entries(index.data(), entries.data(), n, sort);
  std::vector<ListedFile> files;
  files.reserve(static_cast<size_t>(n));
  for (uint16_t i : index) files.push_back({entries[i].name, entries[i].long_name});
  return files;
}
