// The files that the selector lists: the ordinary files of a directory that match a pattern,
// newest first or in name order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/paths.h"

/// The list's counts are 16-bit numbers; a directory holding more matches lists this many.
constexpr int kMaxListedFiles = 32767;

/// A directory entry as the sort sees it: the 8.3 name and the packed date and time words.
struct ListEntry {
  char name[kNameSize] = {};
  uint16_t date = 0;
  uint16_t time = 0;
};

/// Shell sort, the gap halving from n / 2, of the index numbers of `entries[0..n)`: `sort` 0
/// puts the newest file first (date word, then time word), any other value orders by the
/// bytes of the names. Entries that compare equal are never exchanged.
void sort_entries(uint16_t* index, const ListEntry* entries, int n, int sort);

/// The names of the ordinary files (read-only and archived ones included) of `dir` that match
/// `pattern`, in the order of sort_entries.
std::vector<std::string> list_files(const char* dir, const char* pattern, int sort);
