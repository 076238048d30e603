/*
 * Checks DosFile and the whole-file services by putting known bytes in host files under a
 * TempPrefix, reaching the same files by DOS path, and comparing what comes back. Reading is
 * judged against expected text or against a second way of reading the same file, so that copies,
 * views and whole reads must agree. Writing is judged by the raw bytes left on the host. Because
 * an appending file may stay open after its close, the append tests close such files before the
 * host bytes are compared or the file is written anew.
 */
#include "platform/dos_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/dos_file_system.h"
#include "platform/kept_files.h"
#include "tests/testing/temp_prefix.h"

namespace {

using dos::DosFile;
using testing_support::TempPrefix;

// Marks the end of each piece with |, so a test sees where the pieces were cut and not only their
// joined text. `size` may be at most 300, the length of the buffer.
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
  // With size 6 a piece holds at most 5 characters: ten x and a newline come as 5, 5 and the
  // newline alone. A lone CR vanishes without ending a piece, so "one\rtwo\n" gives "onetw" and
  // "o\n". The literal is split after \x1a because the "af" of "after" would be read as more hex
  // digits.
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
  // `text` is null until the first view is handed out, so there is nothing to compare before that.
  void block_leaving() override {
    ++refills;
    if (text) {
      EXPECT_EQ(std::string(text, length), expected);
    }
  }
  const char* text = nullptr;
  size_t length = 0;
  // An own copy taken with the view; comparing `text` with itself could not show that its bytes
  // had changed.
  std::string expected;
  int refills = 0;
};

TEST(DosFile, ViewsGiveTheSamePiecesAsCopiesAndLeaveCrLfLinesInTheBlock) {
  TempPrefix prefix;
  // The a's and their CR LF fill the block but for one byte, which takes the first b. Pieces hold
  // 255 characters, so the 13 a's expected below are the remainder of kReadBlockSize - 3 divided
  // by 255; another block size may change that number.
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
    // A view that does not point at `buffer` lies in the block itself. CR LF gives room there for
    // the newline and the zero byte, which a lone LF does not.
    if (text != buffer) in_block.emplace_back(text, static_cast<size_t>(n));
    // Set anew after every view, since the next read_view may refill the block and call the watch.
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
  // Asked before any read: three bytes are left, but none of them would give text.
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
  // The 9000 lines make 106890 bytes, each line with a second CR to drop.
  for (int i = 0; i < 9000; ++i) big += "line " + std::to_string(i) + "\r\r\n";
  // The explicit length keeps the zero bytes, which would otherwise end the string at "nul".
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
    // The text must grow unless an end mark stands before the last byte, as in "a\r\r\nb\r\n\x1a"
    // "after\r\n" (7 < 14), where the appended line stays hidden behind it. Without a mark find
    // gives npos, which is never below size() - 1, not even for empty bytes, where that wraps
    // round to npos.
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
  // The lower-case path must find OUT.TXT, not create a second file beside it.
  f = DosFile::open("c:\\out.txt", "a+");
  f->write_text("new\n");
  DosFile::close(f);
  EXPECT_TRUE(dos::close_kept_files());  // a file closed after appending may be kept open
  // The old end mark would hide the new lines from every text-mode reader.
  EXPECT_EQ(prefix.read(prefix.host("OUT.TXT")), "old\r\nnew\r\n");
  EXPECT_EQ(read_pieces("C:\\OUT.TXT", 256), "old\n|new\n|");
}

TEST(DosFile, OpenFailsForMissingFilesAndFolders) {
  TempPrefix prefix;
  prefix.make_dir(prefix.host("DIR"));
  EXPECT_EQ(DosFile::open("C:\\MISSING.TXT", "r"), nullptr);
  // Mode "w" creates a file but not the folder it would lie in.
  EXPECT_EQ(DosFile::open("C:\\NODIR\\A.TXT", "w"), nullptr);
  EXPECT_EQ(DosFile::open("C:\\DIR", "r"), nullptr);
}

TEST(DosFile, StampsRoundTripAndSurviveLaterWrites) {
  TempPrefix prefix;
  dos::Stamp stamp;
  stamp.date = static_cast<uint16_t>((1995 - 1980) << 9 | 5 << 5 | 25);
  // Seconds are stored halved, 30 as 15, so only an even number can come back unchanged.
  stamp.time = static_cast<uint16_t>(13 << 11 | 45 << 5 | 30 / 2);
  DosFile* f = DosFile::open("C:\\S.TXT", "w");
  ASSERT_TRUE(f->set_stamp(stamp));
  // Written after the stamp is set, as a write would otherwise move the file's time to now.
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
  // make_unique_name creates nothing, so the files are made here. The capitals still block
  // "temp$AA.AAA" because exists ignores case; with n = 0 and 1 taken, n = 2 gives AA.AAC.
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
  // Both arguments name one file system, which is synced once.
  EXPECT_TRUE(dos::sync_file_systems("C:\\LOGS", "C:\\LOGS"));
  EXPECT_TRUE(dos::sync_file_systems("C:\\LOGS", "C:\\NOWHERE"));
}

}  // namespace
