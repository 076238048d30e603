// The journal is on the disk before the changes it tells an undo how to take back: before a log
// is replaced by its rest or becomes its backup, before an index is rewritten by UPDATE, every
// record the journal holds of the files renamed, linked or deleted has been synced. The run's
// calls are watched in their order through the system-call seam. The records that announce a
// write are left out: each is only written before its write, and an undo checks the size it
// finds against them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/journal/case_folder.h"
#include "tests/testing/call_faults.h"
#include "tests/testing/temp_prefix.h"

namespace journal_testing {
namespace {

using testing_support::Call;
using testing_support::CallFaults;

constexpr const char* kJournalMark = "/.snipex-journal.";
constexpr const char* kRunOwnMark = "/.snipex-";  // the journal and the links it keeps
constexpr const char* kWriteAnnounced = "grow ";

const std::string kScript = crlf(
    "No.# *\t//OPEN $1.TXT\n\nEND LIST\t//CLOSE +1\n\nEND\t//CLOSE\n\n"
    "=== LIST\t//OPEN LIST.IDX\n\t//UPDATE END,1,3,BAK\n");
const std::string kLog = crlf(
    "hi\nNo.1 alpha\nbody 1\nEND\n=== LIST\n103 c\n102 b\nEND LIST\nNo.2 beta\nbody 2\nEND\n"
    "=== LIST\n104 d\nEND LIST\nbye\n");

struct SyncCase {
  const char* what;
  Files files;
  int disposition;
  std::vector<std::string> logs;
  std::vector<std::string> changed;  // files whose change the run must be seen to make
};

const SyncCase kCases[] = {
    {"disposition 2: the log replaced by its rest, an index rewritten twice",
     {{"t.scr", kScript}, {"logs/A.LOG", kLog}}, 2, {"logs/A.LOG"}, {"/logs/temp$AA.AAA", "/out/LIST.IDX"}},
    {"disposition 1 over an older NAME.bak, an index and its backup there before",
     {{"t.scr", kScript},
      {"logs/A.LOG", kLog},
      {"logs/A.bak", "an older backup\r\n"},
      {"out/LIST.IDX", crlf("=== LIST\n105 e\n103 old c\nEND\n")},
      {"out/LIST.BAK", "an old backup\r\n"}},
     1, {"logs/A.LOG"}, {"/logs/A.LOG", "/logs/A.bak", "/out/LIST.BAK", "/out/LIST.IDX"}},
    {"disposition 2, two logs one after the other",
     {{"t.scr", kScript}, {"logs/A.LOG", kLog}, {"logs/B.LOG", kLog}}, 2, {"logs/A.LOG", "logs/B.LOG"},
     {"/logs/temp$AA.AAA", "/out/LIST.IDX"}},
};

// What the child saw, one line a call: "sync SIZE" for a sync of the journal at SIZE bytes,
// "change KIND SIZE FILE [NEW]" for a rename or delete of a file of the run (and the new name of
// a rename) while the journal held SIZE bytes.
class CallOrder {
 public:
  explicit CallOrder(const std::string& path) : out_(path) {}

  void saw(const platform::sys::CallSite& site, const std::string& file) {
    if (file.find(kJournalMark) != std::string::npos) journal_ = file;
    if (site.call == Call::kFileSync && !journal_.empty() && file == journal_)
      out_ << "sync " << size_of(journal_) << "\n";
    // A hard link only adds a name (the kept one): what it guards is the rename or the delete
    // that comes after it, whose record must be on the disk by then.
    bool changes = site.call == Call::kRename || site.call == Call::kUnlink;
    if (changes && file.find(kRunOwnMark) == std::string::npos)
      out_ << "change " << static_cast<int>(site.call) << " " << size_of(journal_) << " " << file << " "
           << (site.new_path ? site.new_path : "") << "\n";
    out_.flush();
  }

 private:
  static long long size_of(const std::string& path) {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 ? st.st_size : 0;
  }

  std::ofstream out_;
  std::string journal_;
};

bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool names_one_of(const std::string& record, const std::vector<std::string>& files) {
  std::istringstream fields(record);
  for (std::string field; fields >> field;)
    if (std::find(files.begin(), files.end(), field) != files.end()) return true;
  return false;
}

// The end of the last record in the first `size` bytes of `journal` that names one of `files`
// and is not the announcement of a write.
long long records_end(const std::string& journal, long long size, const std::vector<std::string>& files) {
  long long end = 0;
  for (long long at = 0; at < size;) {
    size_t newline = journal.find('\n', static_cast<size_t>(at));
    long long next = newline == std::string::npos ? size : static_cast<long long>(newline) + 1;
    std::string record = journal.substr(static_cast<size_t>(at), static_cast<size_t>(next - at));
    if (record.rfind(kWriteAnnounced, 0) != 0 && names_one_of(record, files)) end = next;
    at = next;
  }
  return end;
}

class SyncOrder : public CaseFolder {
 protected:
  // The lines the child wrote of its calls (see CallOrder).
  std::vector<std::string> split_watched(const SyncCase& c) {
    std::string calls = prefix.root() + "/calls.txt";
    std::vector<std::string> args = {"-q", "-y", "-s", "t.scr", "-o", "out", "-d", std::to_string(c.disposition)};
    args.insert(args.end(), c.logs.begin(), c.logs.end());
    testing_support::ProgramResult r = run_in_child(args, [calls](CallFaults& faults) {
      auto order = std::make_shared<CallOrder>(calls);
      faults.watch([order](const platform::sys::CallSite& site, const std::string& file) { order->saw(site, file); });
    });
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> seen = lines_of(testing_support::read_host_file(calls));
    std::remove(calls.c_str());
    return seen;
  }

  std::string journal_text() const {
    for (const auto& entry : std::filesystem::directory_iterator(path("out")))
      if (entry.path().string().find(kJournalMark) != std::string::npos)
        return testing_support::read_host_file(entry.path().string());
    return {};
  }
};

TEST_F(SyncOrder, EveryRecordIsOnTheDiskBeforeTheLogOrAnIndexChanges) {
  for (const SyncCase& c : kCases) {
    SCOPED_TRACE(c.what);
    reset(c.files);
    std::vector<std::string> seen = split_watched(c);
    std::string journal = journal_text();
    ASSERT_NE(journal, "") << "the run kept no journal";
    long long synced = 0;
    std::vector<std::string> changed;
    for (const std::string& line : seen) {
      std::istringstream fields(line);
      std::string word;
      int kind = 0;
      long long size = 0;
      fields >> word;
      if (word == "sync") {
        fields >> size;
        synced = std::max(synced, size);
        continue;
      }
      std::vector<std::string> files;
      fields >> kind >> size;
      for (std::string f; fields >> f;) files.push_back(f);
      changed.insert(changed.end(), files.begin(), files.end());
      long long needed = records_end(journal, size, files);
      EXPECT_GE(synced, needed) << "call kind " << kind << " on " << line.substr(line.find('/'))
                                << " while the journal had synced only its first " << synced << " bytes of:\n"
                                << journal.substr(0, static_cast<size_t>(needed));
    }
    for (const std::string& file : c.changed) {
      bool found = std::any_of(changed.begin(), changed.end(), [&](const std::string& f) { return ends_with(f, file); });
      EXPECT_TRUE(found) << "the run was not seen to change " << file;
    }
  }
}

}  // namespace
}  // namespace journal_testing
