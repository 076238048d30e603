// Fuzz target: a journal that the program did not write, met by the pruning of a run that ends
// well and by --undo. The first byte chooses what lies under the journal's name (a regular
// file, a FIFO, a link to another file, a link to /dev/zero, a folder) and what meets it; the
// rest is the journal's text, in which @OUT@, @LOGS@ and @ELSE@ stand for the host paths of the
// output folder, the log folder and a folder of neither, and @ID@ for the output folder's
// device and inode, so that random journals name real files.
//
// Checked after every input: nothing outside the output folder and the log folder changed (the
// files of ELSE above all), and every call ended (a FIFO never blocks, /dev/zero is never read).
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzz_prefix.h"
#include "journal/earlier_splits.h"
#include "journal/run_journal.h"
#include "journal/undo.h"
#include "support/fatal_error.h"

namespace {

constexpr char kJournal[] = "OUT\\.snipex-journal.000001";

enum class Kind { kFile, kFifo, kLinkToFile, kLinkToZero, kFolder, kCount };
enum class Meeting { kPrune, kUndo, kQuestions, kCount };

std::string replaced(std::string text, const std::string& token, const std::string& by) {
  for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + by.size()))
    text.replace(at, token.size(), by);
  return text;
}

std::string with_paths(std::string text, fuzzing::FuzzPrefix& prefix) {
  struct stat st {};
  stat(prefix.host("OUT").c_str(), &st);
  text = replaced(text, "@ID@", std::to_string(st.st_dev) + " " + std::to_string(st.st_ino));
  text = replaced(text, "@OUT@", prefix.host("OUT"));
  text = replaced(text, "@LOGS@", prefix.host("LOGS"));
  return replaced(text, "@ELSE@", prefix.host("ELSE"));
}

// A few files in each folder, and in ELSE some under the names a journal's links take.
void make_files(fuzzing::FuzzPrefix& prefix) {
  prefix.write("OUT\\A.TXT", "an output\r\n");
  prefix.write("OUT\\LIST.IDX", "=== LIST\r\n101 a\r\n");
  prefix.write("LOGS\\A.LOG", "No.1 a\r\nbody\r\nEND\r\n");
  prefix.write("LOGS\\A.BAK", "an older log\r\n");
  for (const char* name : {"ELSE\\A.LOG", "ELSE\\A.TXT", "ELSE\\temp$AA.AAA", "ELSE\\.snipex-kept.T.1"})
    prefix.write(name, std::string("not the run's: ") + name + "\r\n");
}

void plant(fuzzing::FuzzPrefix& prefix, Kind kind, const std::string& text) {
  std::string at = prefix.host("OUT") + "/.snipex-journal.000001";
  switch (kind) {
    case Kind::kFile:
    case Kind::kCount:
      prefix.write(kJournal, text);
      break;
    case Kind::kFifo:
      mkfifo(at.c_str(), 0644);
      break;
    case Kind::kLinkToFile:
      prefix.write("ELSE\\J", text);
      symlink(prefix.host("ELSE\\J").c_str(), at.c_str());
      break;
    case Kind::kLinkToZero:
      symlink("/dev/zero", at.c_str());
      break;
    case Kind::kFolder:
      mkdir(at.c_str(), 0755);
      break;
  }
}

void meet(Meeting meeting) {
  const std::string out = fuzzing::fuzz_prefix().host("OUT");
  const std::string log = fuzzing::fuzz_prefix().host("LOGS\\A.LOG");
  switch (meeting) {
    case Meeting::kPrune:
    case Meeting::kCount:
      if (auto journal = journal::RunJournal::begin("C:\\OUT")) {
        journal->output_opening("C:\\OUT\\NEW.TXT");
        fuzzing::fuzz_prefix().write("OUT\\NEW.TXT", "made by the run\r\n");  // a run with nothing to undo prunes nothing
        journal->end(true, 1);
      }
      break;
    case Meeting::kUndo:
      journal::undo_last_run(out);
      break;
    case Meeting::kQuestions: {
      long long started = 0;
      journal::last_run(out, started);
      journal::undo_pending(out);
      journal::split_before(out, log);
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Kind kind = static_cast<Kind>(data[0] % static_cast<int>(Kind::kCount));
  Meeting meeting = static_cast<Meeting>(data[0] / 8 % static_cast<int>(Meeting::kCount));
  fuzzing::FuzzPrefix& prefix = fuzzing::fuzz_prefix();
  prefix.reset();
  std::filesystem::create_directories(prefix.host("OUT") + "/../ELSE");
  make_files(prefix);
  plant(prefix, kind, with_paths(std::string(reinterpret_cast<const char*>(data + 1), size - 1), prefix));
  const std::vector<std::string> work_folders = {"LOGS", "OUT"};
  std::string outside = prefix.listing_outside(work_folders);
  try {
    meet(meeting);
  } catch (const support::FatalError&) {
  }
  prefix.check_contained();
  fuzzing::FuzzPrefix::check_unchanged(outside, prefix.listing_outside(work_folders));
  return 0;
}
