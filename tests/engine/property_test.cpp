// For random scripts that only route lines (no SAY, NSAY, SPACE or UPDATE) over random logs,
// the lines of every output file and of the rest together are exactly the lines of the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "support/fatal_error.h"
#include "tests/engine/split_fixture.h"

namespace {

using testing_support::SplitFixture;

// Expects each line to end in a newline. "a\n\nb\n" gives "a", "" and "b"; an empty text gives no
// lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    out.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return out;
}

class Conservation : public SplitFixture {
 protected:
  std::string random_pattern(std::mt19937& rng) {
    const char* pieces[] = {"A", "B", "a", "#", "*", "?", "@", "A *", "B#", "%", "'AB'", "Z9", ""};
    std::string p;
    int n = static_cast<int>(rng() % 3);
    for (int i = 0; i < n; ++i) p += pieces[rng() % (sizeof pieces / sizeof *pieces)];
    return p;
  }

  // SAY, NSAY, SPACE and UPDATE are left out because they add or merge lines, and the sum would no
  // longer equal the log. Names with $0 or $1 depend on the matched line, so one script can write
  // to many files.
  std::string random_command(std::mt19937& rng) {
    const char* names[] = {"O1.TXT", "O2.TXT", "N$0.X", "M$1", "2D,$0 7"};
    switch (rng() % 9) {
      case 0: return std::string("OPEN ") + names[rng() % 5];
      case 1: return "OPEN +" + std::to_string(rng() % 3) + "," + names[rng() % 5];
      case 2: return "CLOSE";
      case 3: return "CLOSE +" + std::to_string(rng() % 3);
      case 4: return "SKIP";
      case 5: return "SKIP " + std::to_string(rng() % 4);
      case 6: return "SKIP +" + std::to_string(rng() % 3) + "," + std::to_string(rng() % 3);
      case 7: return "STORE $0,$V";
      default: return "LOCATE " + std::to_string(rng() % 4);
    }
  }

  // One to six blocks of one to three lines, each block ended by a blank line. About two lines in
  // three carry a command, so blocks with patterns alone also occur.
  std::string random_script(std::mt19937& rng) {
    std::string s;
    int blocks = 1 + static_cast<int>(rng() % 6);
    for (int b = 0; b < blocks; ++b) {
      int lines = 1 + static_cast<int>(rng() % 3);
      for (int l = 0; l < lines; ++l) {
        s += random_pattern(rng);
        if (rng() % 3 != 0) s += "\t//" + random_command(rng);
        s += "\n";
      }
      s += "\n";
    }
    return s;
  }

  std::string random_log(std::mt19937& rng) {
    const char* words[] = {"A", "B", "a", "12", " 7", "AB", "x", "\x82\xa0", "\x81\x40", "Z"};
    std::string log;
    int lines = static_cast<int>(rng() % 40);
    for (int i = 0; i < lines; ++i) {
      int n = static_cast<int>(rng() % 4);
      std::string line;
      for (int w = 0; w < n; ++w) line += std::string(words[rng() % 10]) + (rng() % 2 ? " " : "");
      // About one line in 25 grows by 300 to 699 bytes, past the 255 bytes the engine takes as one
      // piece.
      if (rng() % 25 == 0) line += std::string(300 + rng() % 400, 'L');
      log += line + "\n";
    }
    return log;
  }

  std::vector<std::string> all_output_lines() {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(prefix.host("OUT"))) {
      for (const std::string& l : lines_of(testing_support::from_crlf(prefix.read(entry.path().string()))))
        out.push_back(l);
      // OPEN appends to a file that exists, so lines left from this round would be counted again
      // in the next.
      std::filesystem::remove(entry.path());
    }
    return out;
  }
};

TEST_F(Conservation, NoLineIsLostOrDoubled) {
  // The standard fixes the sequence of mt19937, so a fixed seed draws the same numbers in each
  // run.
  std::mt19937 rng(20261220);
  for (int round = 0; round < 300; ++round) {
    std::string s = random_script(rng);
    std::string l = random_log(rng);
    SCOPED_TRACE("script:\n" + s + "log:\n" + l);
    script(s);
    log("A.LOG", l);
    try {
      ASSERT_EQ(split("A.LOG"), 1);
    } catch (const support::FatalError&) {
      FAIL() << "fatal error: " << prefix.boxes().boxes().back().text;
    }
    std::vector<std::string> got = all_output_lines();
    for (const std::string& r : lines_of(logs("A.LOG"))) got.push_back(r);
    std::vector<std::string> want = lines_of(l);
    // Lines are spread over several files, so their order is lost. Sorting keeps duplicates: a log
    // of A, B, A must come back as A, A, B, and both a missing and an extra A would show.
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    ASSERT_EQ(got, want);
  }
}

}  // namespace
