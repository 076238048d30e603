#include "platform/dos/dos_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/dos/dos_file_system.h"
#include "platform/cache/open_outputs.h"
#include "tests/testing/call_faults.h"
#include "tests/testing/temp_prefix.h"

namespace {

using dos::DosFile;
using testing_support::TempPrefix;

std::string read_pieces(const char* path, int size) {
  DosFile* f = DosFile::open(path, "r");
  EXPECT_NE(f, nullptr);
  std::string out;
  char buffer[300];
  while (int n = f->read_piece(buffer, size)) out += std::string(buffer, static_cast<size_t>(n)) + "|";
  DosFile::close(f);
  return out;
}

TEST(DosFile, TextModeReadingDropsCarriageReturnsAndStopsAtTheEndMark) {
  TempPrefix prefix;
  struct Case {
    std::string bytes;
    std::string pieces;  // each piece followed by |
  };
  const Case cases[] = {
      {"ab\r\ncd\r\n", "ab\n|cd\n|"},
      {"ab\r\ncd", "ab\n|cd|"},
      {"a\r\r\nb\r\n\x1a" "after\r\n", "a\n|b\n|"},
      {"\x1a", ""},
      {"", ""},
      {"one\rtwo\n", "onetw|o\n|"},
      {std::string(10, 'x') + "\n", "xxxxx|xxxxx|\n|"},
  };
  for (const Case& c : cases) {
    prefix.write(prefix.host("T.TXT"), c.bytes);
    EXPECT_EQ(read_pieces("C:\\T.TXT", 6), c.pieces) << c.bytes;
  }
}

TEST(DosFile, ReadsAcrossBlockBoundariesLikeSmallReads) {
  TempPrefix prefix;
  std::string bytes, expected;
  for (int i = 0; i < 20000; ++i) {
    std::string line = "line " + std::to_string(i) + std::string(static_cast<size_t>(i % 300), 'z');
    bytes += line + "\r\n";
    expected += line + "\n";
  }
  prefix.write(prefix.host("BIG.TXT"), bytes);
  DosFile* f = DosFile::open("C:\\BIG.TXT", "r");
  std::string got;
  char buffer[256];
  while (int n = f->read_piece(buffer, sizeof buffer)) got.append(buffer, static_cast<size_t>(n));
  DosFile::close(f);
  EXPECT_EQ(got, expected);
}

// Remembers the last text handed out and checks, when the block is about to be read into
// again, that the text is still there to be copied.
class LastText : public dos::BlockWatch {
 public:
  void block_leaving() override {
    ++refills;
    if (text) {
      EXPECT_EQ(std::string(text, length), expected);
    }
  }
  const char* text = nullptr;
  size_t length = 0;
  std::string expected;
  int refills = 0;
};

TEST(DosFile, ViewsGiveTheSamePiecesAsCopiesAndLeaveCrLfLinesInTheBlock) {
  TempPrefix prefix;
  std::string bytes = std::string(DosFile::kReadBlockSize - 3, 'a') + "\r\nbb\r\n" + "lf only\n" + "c\rd\r\n" +
                      std::string(254, 'e') + "\r\n" + std::string(255, 'f') + "\r\n" + "end";
  prefix.write(prefix.host("V.TXT"), bytes);
  std::string copied;
  DosFile* f = DosFile::open("C:\\V.TXT", "r");
  char buffer[256];
  while (int n = f->read_piece(buffer, sizeof buffer)) copied.append(buffer, static_cast<size_t>(n)).append("|");
  DosFile::close(f);
  f = DosFile::open("C:\\V.TXT", "r");
  LastText watch;
  f->watch_block(&watch);
  std::string viewed;
  std::vector<std::string> in_block;
  for (;;) {
    const char* text = nullptr;
    int n = f->read_view(buffer, sizeof buffer, text);
    if (n == 0) break;
    ASSERT_EQ(text[n], 0);
    if (text != buffer) in_block.emplace_back(text, static_cast<size_t>(n));
    watch.text = text;
    watch.length = static_cast<size_t>(n);
    watch.expected.assign(text, static_cast<size_t>(n));
    viewed.append(text, static_cast<size_t>(n)).append("|");
  }
  EXPECT_TRUE(f->at_end());
  DosFile::close(f);
  EXPECT_EQ(viewed, copied);
  EXPECT_EQ(watch.refills, 2);  // the second block, then the read that finds the end
  // "bb" lies across the blocks, "c\rd" has a CR of its own and the 255 f's no room for the
  // zero byte: those are copied.
  EXPECT_EQ(in_block, (std::vector<std::string>{std::string(13, 'a') + "\n", std::string(254, 'e') + "\n", "\n"}));
}

TEST(DosFile, CarriageReturnsAloneAreNoText) {
  TempPrefix prefix;
  prefix.write(prefix.host("CR.TXT"), "\r\r\r");
  DosFile* f = DosFile::open("C:\\CR.TXT", "r");
  EXPECT_TRUE(f->at_end());
  char buffer[8];
  EXPECT_EQ(f->read_piece(buffer, sizeof buffer), 0);
  DosFile::close(f);
}

std::string read_with_r(const char* path) {
  std::string text;
  DosFile* reader = DosFile::open(path, "r");
  EXPECT_NE(reader, nullptr);
  if (!reader) return text;
  char piece[81];
  while (int n = reader->read_piece(piece, sizeof piece)) text.append(piece, static_cast<size_t>(n));
  DosFile::close(reader);
  return text;
}

// An index update reads its file whole through the descriptor that appended to it: the text
// must be what reading it with "r" gives, before and after an append (which drops a final end
// mark).
TEST(DosFile, ReadingAnAppendingFileWholeGivesWhatReadingItGives) {
  TempPrefix prefix;
  std::string big;
  for (int i = 0; i < 9000; ++i) big += "line " + std::to_string(i) + "\r\r\n";
  const std::string cases[] = {
      "", "ab\r\ncd", "a\r\r\nb\r\n\x1a" "after\r\n", "ab\r\n\x1a", "one\rtwo\n", std::string("nul\0in\r\n", 9), big,
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(std::to_string(bytes.size()) + " bytes");
    prefix.write(prefix.host("T.TXT"), bytes);
    std::string before = read_with_r("C:\\T.TXT");
    DosFile* f = DosFile::open("C:\\T.TXT", "a+");
    ASSERT_NE(f, nullptr);
    std::string whole;
    EXPECT_TRUE(f->read_all(whole));
    EXPECT_TRUE(whole == before);
    f->write_text("more\n");
    EXPECT_TRUE(f->flush());
    EXPECT_TRUE(f->read_all(whole));
    EXPECT_TRUE(whole == read_with_r("C:\\T.TXT"));
    EXPECT_TRUE(whole.size() > before.size() || bytes.find('\x1a') < bytes.size() - 1);
    EXPECT_TRUE(DosFile::close_for_good(f));
  }
}

TEST(DosFile, WritingTurnsNewlinesIntoCrLfAndAppendingKeepsWhatWasThere) {
  TempPrefix prefix;
  DosFile* f = DosFile::open("C:\\OUT.TXT", "w");
  ASSERT_NE(f, nullptr);
  f->write_text("\x82\xa0 one\n");
  f->put_char('\n');
  EXPECT_TRUE(DosFile::close(f));
  EXPECT_EQ(prefix.read(prefix.host("OUT.TXT")), "\x82\xa0 one\r\n\r\n");
  prefix.write(prefix.host("OUT.TXT"), "old\r\n\x1a");
  f = DosFile::open("c:\\out.txt", "a+");
  f->write_text("new\n");
  DosFile::close(f);
  EXPECT_TRUE(dos::close_cached_outputs());  // a file closed after appending may be cached open
  // The old end mark would hide the new lines from every text-mode reader.
  EXPECT_EQ(prefix.read(prefix.host("OUT.TXT")), "old\r\nnew\r\n");
  EXPECT_EQ(read_pieces("C:\\OUT.TXT", 256), "old\n|new\n|");
}

// A text of short lines, lines longer than a block, CRs of its own, and first a line that
// fills a block exactly and one whose CR LF would part at the next block's end.
std::string mixed_text() {
  std::string text = std::string(65534, 'A') + "\n" + std::string(65535, 'B') + "\n";
  for (int i = 0; i < 9000; ++i) text += "line " + std::to_string(i) + std::string(static_cast<size_t>(i % 53), '.') + "\n";
  text += std::string(70000, 'L') + "\n" + "cr\r\n" + "\r" + std::string(65535, 'M') + "\n";
  for (int i = 0; i < 3000; ++i) text += "tail " + std::to_string(i) + "\n";
  return text;
}

std::string converted(const std::string& text) {
  std::string bytes;
  for (char c : text) bytes += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return bytes;
}

// Writes `text` to `name` as text or already converted (in pieces of about `piece` bytes); the
// write(2) of the file numbered `failing` fails (0: none). The bytes on disk afterwards.
std::string write_through(TempPrefix& prefix, const std::string& text, const char* name, size_t piece, long failing) {
  std::string dos_path = std::string("C:\\") + name;
  DosFile* f = DosFile::open(dos_path.c_str(), "w");
  EXPECT_NE(f, nullptr);
  testing_support::CallFaults faults;
  if (failing > 0) faults.fail({testing_support::Call::kWrite, failing, name}, ENOSPC);
  if (piece == 0) {
    f->write(text.data(), text.size());
  } else {
    std::string bytes = converted(text);
    for (size_t at = 0, length; at < bytes.size(); at += length) {
      length = std::min(piece, bytes.size() - at);
      if (at + length < bytes.size() && bytes[at + length] == '\n') ++length;  // a CR LF stays in one call
      f->write_converted(bytes.data() + at, length);
    }
  }
  EXPECT_EQ(DosFile::close(f), failing == 0);
  return prefix.read(prefix.host(name));
}

// The converted bytes go out in the blocks that their text would: a failing block leaves the
// file where the same failure of the text's writing leaves it, at a line end.
TEST(DosFile, ConvertedBytesAreWrittenInTheBlocksOfTheirText) {
  TempPrefix prefix;
  const std::string text = mixed_text();
  for (long failing = 0; failing <= 5; ++failing) {
    SCOPED_TRACE(failing);
    std::string as_text = write_through(prefix, text, "TEXT.TXT", 0, failing);
    if (failing == 0) {
      EXPECT_EQ(as_text, converted(text));
    }
    for (size_t piece : {size_t{1} << 20, size_t{4093}, size_t{2}}) {
      SCOPED_TRACE(piece);
      EXPECT_EQ(write_through(prefix, text, "RAW.TXT", piece, failing), as_text);
    }
  }
}

TEST(DosFile, ConvertedBytesDropTheEndMarkOfAnAppendedFile) {
  TempPrefix prefix;
  prefix.write(prefix.host("OUT.TXT"), "old\r\n\x1a");
  DosFile* f = DosFile::open("C:\\OUT.TXT", "a+");
  ASSERT_NE(f, nullptr);
  f->write_converted("new\r\n", 5);
  EXPECT_TRUE(DosFile::close(f));
  EXPECT_TRUE(dos::close_cached_outputs());
  EXPECT_EQ(prefix.read(prefix.host("OUT.TXT")), "old\r\nnew\r\n");
}

TEST(DosFile, OpenFailsForMissingFilesAndFolders) {
  TempPrefix prefix;
  prefix.make_dir(prefix.host("DIR"));
  EXPECT_EQ(DosFile::open("C:\\MISSING.TXT", "r"), nullptr);
  EXPECT_EQ(DosFile::open("C:\\NODIR\\A.TXT", "w"), nullptr);
  EXPECT_EQ(DosFile::open("C:\\DIR", "r"), nullptr);
}

TEST(DosFile, StampsRoundTripAndSurviveLaterWrites) {
  TempPrefix prefix;
  dos::Stamp stamp;
  stamp.date = static_cast<uint16_t>((1995 - 1980) << 9 | 5 << 5 | 25);
  stamp.time = static_cast<uint16_t>(13 << 11 | 45 << 5 | 30 / 2);
  DosFile* f = DosFile::open("C:\\S.TXT", "w");
  ASSERT_TRUE(f->set_stamp(stamp));
  f->write_text("late\n");
  DosFile::close(f);
  f = DosFile::open("C:\\S.TXT", "r");
  dos::Stamp read;
  ASSERT_TRUE(f->get_stamp(read));
  DosFile::close(f);
  EXPECT_EQ(read.date, stamp.date);
  EXPECT_EQ(read.time, stamp.time);
}

TEST(DosFile, UniqueNamesCountFromAWithTheLastPositionFastest) {
  TempPrefix prefix;
  char name[] = "temp$XXXXXX";
  ASSERT_TRUE(dos::make_unique_name(name));
  EXPECT_STREQ(name, "temp$AA.AAA");
  prefix.write(prefix.host("TEMP$AA.AAA"), "");
  prefix.write(prefix.host("temp$AA.AAB"), "");
  char next[] = "temp$XXXXXX";
  ASSERT_TRUE(dos::make_unique_name(next));
  EXPECT_STREQ(next, "temp$AA.AAC");
  char bad[] = "temp$XX";
  EXPECT_FALSE(dos::make_unique_name(bad));
}

TEST(DosFile, RenameNeverReplacesAFileAndDeleteRefusesFolders) {
  TempPrefix prefix;
  prefix.write(prefix.host("A.TXT"), "a");
  prefix.write(prefix.host("B.TXT"), "b");
  prefix.make_dir(prefix.host("D"));
  EXPECT_FALSE(dos::rename_file("C:\\A.TXT", "C:\\B.TXT"));
  EXPECT_EQ(prefix.read(prefix.host("B.TXT")), "b");
  EXPECT_TRUE(dos::rename_file("C:\\A.TXT", "C:\\C.TXT"));
  EXPECT_TRUE(prefix.exists(prefix.host("C.TXT")));
  EXPECT_FALSE(dos::remove_file("C:\\D"));
  EXPECT_TRUE(dos::remove_file("C:\\c.txt"));
  EXPECT_FALSE(dos::exists("C:\\C.TXT"));
  EXPECT_FALSE(dos::remove_file("C:\\C.TXT"));
}

TEST(DosFile, SyncingPassesOverAFolderThatIsNotThere) {
  TempPrefix prefix;
  prefix.make_dir(prefix.host("LOGS"));
  EXPECT_TRUE(dos::sync_file_systems("C:\\LOGS", "C:\\LOGS"));
  EXPECT_TRUE(dos::sync_file_systems("C:\\LOGS", "C:\\NOWHERE"));
}

}  // namespace
