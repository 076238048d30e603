// The files that the selector lists: the ordinary files of a directory that match a pattern,
// newest first or in name order. A file whose host name DOS cannot hold is listed by that name
// and run by its alias.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/paths.h"

/// The list's counts are 16-bit numbers; a directory holding more matches lists this many.
constexpr int kMaxListedFiles = 32767;

/// A directory entry as the sort sees it: the 8.3 name and the packed date and time words;
/// for a long name, the name itself too, which the name order goes by.
struct ListEntry {
  char name[kNameSize] = {};
  uint16_t date = 0;
  uint16_t time = 0;
  std::string long_name;  // UTF-8, empty when the 8.3 name is the file's own
  std::string order_name;  // code page 932: what the name order compares, empty for `name`
};

/// A listed file: the name a run takes (its 8.3 name or alias) and, for a long one, its name.
struct ListedFile {
  std::string name;       // code page 932
  std::string long_name;  // UTF-8, empty when `name` is the file's own
};

/// Shell sort, the gap halving from n / 2, of the index numbers of `entries[0..n)`: `sort` 0
/// puts the newest file first (date word, then time word), any other value orders by the
/// bytes of the names. Entries that compare equal are never exchanged.
void sort_entries(uint16_t* index, const ListEntry* entries, int n, int sort);

/// The names of the ordinary files (read-only and archived ones included) of `dir` that match
/// `pattern`, in the order of sort_entries.
std::vector<ListedFile> list_files(const char* dir, const char* pattern, int sort);
