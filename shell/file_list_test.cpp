/*
 * Checks the Shell sort and the directory listing through text: each result is joined into one
 * string, so an expectation shows order and content together. The SortEntries tests build entries
 * in memory and pass them with an index table to sort_entries. The ListFilesTest tests write real
 * files with set dates into a temporary prefix and call list_files on them through the DOS path
 * C:\LOGS. In both groups, sort 0 asks for the newest first and 1 for name order.
 */
#include "shell/file_list.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/cp932/cp932.h"
#include "tests/testing/temp_prefix.h"

namespace {

struct Case {
  const char* name;
  int year, month, day, hour, minute;
};

// Year since 1980 from bit 9 up, month in bits 5 to 8, day in bits 0 to 4, so a later date is a
// larger number. 1993-5-25 gives 13 << 9 | 5 << 5 | 25 = 6841.
uint16_t date_word(int year, int month, int day) {
  return static_cast<uint16_t>((year - 1980) << 9 | month << 5 | day);
}
uint16_t time_word(int hour, int minute) { return static_cast<uint16_t>(hour << 11 | minute << 5); }

std::string sorted(const std::vector<Case>& cases, int sort) {
  std::vector<ListEntry> entries(cases.size());
  std::vector<uint16_t> index(cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    // The copy is unbounded, so a case's name must fit kNameSize with its final zero. order_name
    // stays empty, which makes the name order compare this field.
    std::strcpy(entries[i].name, cases[i].name);
    entries[i].date = date_word(cases[i].year, cases[i].month, cases[i].day);
    entries[i].time = time_word(cases[i].hour, cases[i].minute);
    index[i] = static_cast<uint16_t>(i);
  }
  sort_entries(index.data(), entries.data(), static_cast<int>(entries.size()), sort);
  std::string out;
  for (uint16_t i : index) out += std::string(out.empty() ? "" : " ") + entries[i].name;
  return out;
}

TEST(SortEntries, ByDateTheNewestComesFirstAndTheTimeDecidesASharedDate) {
  EXPECT_EQ(sorted({{"A.LOG", 1993, 5, 1, 0, 0}, {"B.LOG", 1993, 5, 25, 0, 0}, {"C.LOG", 1993, 5, 3, 0, 0}}, 0),
            "B.LOG C.LOG A.LOG");
  EXPECT_EQ(sorted({{"A.LOG", 1993, 5, 3, 9, 0}, {"B.LOG", 1993, 5, 3, 21, 30}}, 0), "B.LOG A.LOG");
  // Date words beyond 2043 have their top bit set: unsigned, they are still the newest.
  EXPECT_EQ(sorted({{"OLD.LOG", 1993, 5, 3, 0, 0}, {"NEW.LOG", 2050, 1, 1, 0, 0}}, 0), "NEW.LOG OLD.LOG");
}

TEST(SortEntries, ByNameTheBytesOfTheNamesDecide) {
  // The dot (0x2E) sorts before the digit 1 (0x31), which puts A.LOG ahead of A1.LOG.
  EXPECT_EQ(sorted({{"A.LOG", 1993, 5, 1, 0, 0}, {"B.LOG", 1993, 5, 2, 0, 0}, {"A1.LOG", 1993, 5, 3, 0, 0}}, 1),
            "A.LOG A1.LOG B.LOG");
}

// The Shell sort is not stable: files of one date come out in the order its exchanges leave.
TEST(SortEntries, EqualEntriesStayWhereTheExchangesLeaveThem) {
  // Gap 2 exchanges A with C, giving C B A D; gap 1 then moves A behind D. B and D are equal and
  // stay put, so C ends up before B.
  EXPECT_EQ(sorted({{"A", 1993, 1, 1, 0, 0}, {"B", 1993, 1, 2, 0, 0}, {"C", 1993, 1, 2, 0, 0}, {"D", 1993, 1, 2, 0, 0}},
                   0),
            "C B D A");
  EXPECT_EQ(sorted({}, 0), "");
  EXPECT_EQ(sorted({{"ONE", 1993, 1, 1, 0, 0}}, 0), "ONE");
}

class ListFilesTest : public testing::Test {
 protected:
  void file(const std::string& name, int year, int month, int day) {
    std::string host = prefix_.host("LOGS/" + name);
    prefix_.write(host, "x\r\n");
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = 12;
    // A negative value lets mktime work out whether summer time applies on that day.
    tm.tm_isdst = -1;
    timespec times[2] = {{std::mktime(&tm), 0}, {std::mktime(&tm), 0}};
    utimensat(AT_FDCWD, host.c_str(), times, 0);
  }
  // A long-named file is shown as its name, an equals sign and its alias; others by name alone.
  std::string listed(const char* pattern, int sort) {
    std::string out;
    for (const ListedFile& f : list_files("C:\\LOGS", pattern, sort))
      out += (out.empty() ? "" : " ") + (f.long_name.empty() ? f.name : f.long_name + "=" + f.name);
    return out;
  }
  testing_support::TempPrefix prefix_;
};

TEST_F(ListFilesTest, OrdinaryFilesOfThePatternInEitherOrder) {
  file("A.LOG", 1993, 5, 1);
  file("B.LOG", 1993, 5, 25);
  file("A1.LOG", 1993, 5, 3);
  file("NOTE.TXT", 1993, 6, 1);
  // A directory whose name matches the pattern must not be listed.
  prefix_.make_dir(prefix_.host("LOGS/SUB.LOG"));
  EXPECT_EQ(listed("*.LOG", 0), "B.LOG A1.LOG A.LOG");
  EXPECT_EQ(listed("*.log", 1), "A.LOG A1.LOG B.LOG");
  EXPECT_EQ(listed("*.*", 1), "A.LOG A1.LOG B.LOG NOTE.TXT");
  EXPECT_EQ(listed("*.DOC", 1), "");
}

// Every file the pattern matches by its name or its alias, in the order of the names shown.
TEST_F(ListFilesTest, LongNamesAreListedByNameAndRunByTheirAliases) {
  file("NIF0525.LOG", 1993, 5, 25);
  file("2024-06-11-nifty.log", 2024, 6, 11);
  file("session.2024.log", 2024, 1, 2);
  file(reinterpret_cast<const char*>(u8"ニフティ 6月.txt"), 2024, 6, 1);
  // This file already holds the alias NIFTY~1.LOG, so ni fty.log is expected under NIFTY~2.LOG.
  file("NIFTY~1.LOG", 1993, 5, 1);
  file("ni fty.log", 2024, 6, 12);
  // Neither *.log listing below includes this dot file.
  file(".hidden.log", 2024, 6, 13);
  EXPECT_EQ(listed("*.log", 1),
            "2024-06-11-nifty.log=2024-0~1.LOG NIF0525.LOG NIFTY~1.LOG ni fty.log=NIFTY~2.LOG "
            "session.2024.log=SESSIO~1.LOG");
  EXPECT_EQ(listed("*.log", 0),
            "ni fty.log=NIFTY~2.LOG 2024-06-11-nifty.log=2024-0~1.LOG session.2024.log=SESSIO~1.LOG NIF0525.LOG "
            "NIFTY~1.LOG");
  EXPECT_EQ(listed("2024*", 1), "2024-06-11-nifty.log=2024-0~1.LOG");
  // The long name comes back in UTF-8 but the alias in code page 932, so only the alias is
  // converted.
  EXPECT_EQ(listed("*.txt", 1), std::string(reinterpret_cast<const char*>(u8"ニフティ 6月.txt")) + "=" +
                                    platform::utf8_to_cp932(reinterpret_cast<const char*>(u8"ニフテ~1.TXT")));
}

TEST_F(ListFilesTest, AMissingDirectoryListsNothing) {
  EXPECT_TRUE(list_files("C:\\NONE", "*.*", 0).empty());
}

}  // namespace
