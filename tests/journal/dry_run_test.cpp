// --dry-run: for each case the plan it prints is what a real run then does, file for file and
// line for line, and the dry run itself leaves every byte of the case folder as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "tests/journal/case_folder.h"
#include "tests/testing/temp_prefix.h"

namespace journal_testing {
namespace {

using testing_support::read_host_file;
using testing_support::tree_changes;

// One line of a log's table in the account: "new"/"appended" with lines and bytes, "index"
// with what the merge left, "rest" with its lines.
struct Row {
  std::string kind, name;
  long long lines = 0, bytes = 0;
  std::string backup;  // index rows: the name the old index is kept under
  bool operator==(const Row&) const = default;
};

// The table rows of an account, per log; the heading and the "log" and "question" lines,
// which a plan words as what would be, are left out.
std::vector<std::vector<Row>> table_of(const std::string& account) {
  std::vector<std::vector<Row>> logs;
  for (const std::string& line : lines_of(account)) {
    if (line.rfind("  ", 0) != 0) {
      if (line.rfind("snipex-split: ", 0) != 0 && line.find(" split into ") != std::string::npos) logs.emplace_back();
      continue;
    }
    std::istringstream in(line);
    Row row;
    in >> row.kind;
    if (row.kind == "log" || row.kind == "question" || logs.empty()) continue;
    if (row.kind == "rest") {
      in >> row.lines;
    } else {
      in >> row.name;
      std::string rest;
      std::getline(in, rest);
      int added, replaced, dropped, entries;
      if (row.kind == "index")
        std::sscanf(rest.c_str(), " %d added, %d replaced, %d dropped: %d %*s %lld lines, %lld bytes", &added,
                    &replaced, &dropped, &entries, &row.lines, &row.bytes);
      else
        std::sscanf(rest.c_str(), " %lld lines %lld bytes", &row.lines, &row.bytes);
      size_t kept = rest.find("kept as ");
      if (kept != std::string::npos) row.backup = rest.substr(kept + 8);
    }
    logs.back().push_back(row);
  }
  return logs;
}

std::string printed(const std::vector<std::vector<Row>>& logs) {
  std::string text;
  for (const auto& rows : logs) {
    text += "--\n";
    for (const Row& r : rows)
      text += r.kind + " " + r.name + " " + std::to_string(r.lines) + " " + std::to_string(r.bytes) + " " + r.backup +
              "\n";
  }
  return text;
}

long long newlines(const std::string& bytes) { return static_cast<long long>(std::count(bytes.begin(), bytes.end(), '\n')); }

struct DryCase {
  const char* what;
  Files files;  // t.scr, logs, outputs already there...
  int disposition;
  std::vector<std::string> logs;
  bool split_before = false;  // a run of the same logs into the folder first
};

class DryRun : public CaseFolder {
 protected:
  std::vector<std::string> args(const DryCase& c, const std::string& as) {
    std::vector<std::string> a = {"-s", "t.scr", "-o", "out", "-d", std::to_string(c.disposition),
                                  "--trace=" + outside(as + ".trace"), "--report=" + outside(as + ".json")};
    a.insert(a.end(), c.logs.begin(), c.logs.end());
    return a;
  }

  // What the plan says of each output, as the whole run makes it: the first log's word for
  // new or appended, the lines and bytes of all logs, and the index as the last merge left it.
  struct Planned {
    bool created = false;
    long long lines = 0, bytes = 0;
    bool index = false;
    long long index_lines = 0, index_bytes = 0;
  };

  std::map<std::string, Planned> planned_outputs(const std::vector<std::vector<Row>>& plan, std::set<std::string>& backups) {
    std::map<std::string, Planned> outputs;
    for (const auto& rows : plan) {
      for (const Row& r : rows) {
        if (r.kind == "rest") continue;
        auto [it, fresh] = outputs.try_emplace(r.name);
        if (r.kind == "index") {
          it->second.index = true;
          it->second.index_lines = r.lines;
          it->second.index_bytes = r.bytes;
          if (!r.backup.empty()) backups.insert(r.backup);
          continue;
        }
        if (fresh) it->second.created = r.kind == "new";
        it->second.lines += r.lines;
        it->second.bytes += r.bytes;
      }
    }
    return outputs;
  }

  // The plan against the output folder before and after the real run.
  void check_outputs(const std::vector<std::vector<Row>>& plan, const testing_support::TreeListing& before) {
    std::set<std::string> backups;
    std::map<std::string, Planned> outputs = planned_outputs(plan, backups);
    for (const auto& [name, p] : outputs) {
      SCOPED_TRACE(name);
      std::string now = read("out/" + name);
      ASSERT_TRUE(exists("out/" + name));
      EXPECT_EQ(!before.count("out/" + name), p.created);
      if (p.index) {
        EXPECT_EQ(static_cast<long long>(now.size()), p.index_bytes);
        EXPECT_EQ(newlines(now), p.index_lines);
        continue;
      }
      std::string old = p.created ? "" : old_bytes_.at(name);
      ASSERT_EQ(now.compare(0, old.size(), old), 0) << "appended, not rewritten";
      EXPECT_EQ(static_cast<long long>(now.size() - old.size()), p.bytes);
      EXPECT_EQ(newlines(now.substr(old.size())), p.lines);
    }
    // No other file of the output folder changed, but the backups of the indexes.
    for (const auto& entry : testing_support::list_tree(path("out"))) {
      std::string name = entry.first;
      if (outputs.count(name) || backups.count(name) || name.rfind(".snipex-", 0) == 0) continue;
      EXPECT_TRUE(old_bytes_.count(name) && old_bytes_.at(name) == read("out/" + name)) << name;
    }
  }

  // The rest that replaced each log, and the backup that kept it.
  void check_logs(const DryCase& c, const std::vector<std::vector<Row>>& plan) {
    if (c.disposition == 0) return;
    for (size_t i = 0; i < c.logs.size() && i < plan.size(); ++i) {
      SCOPED_TRACE(c.logs[i]);
      long long rest = plan[i].back().kind == "rest" ? plan[i].back().lines : -1;
      EXPECT_EQ(newlines(read(c.logs[i])), rest);
      if (c.disposition == 1) {
        std::string backup = c.logs[i].substr(0, c.logs[i].find_last_of('.')) + ".bak";
        EXPECT_EQ(read(backup), old_bytes_.at(c.logs[i]));
      }
    }
  }

  // The bytes of every output and log before the runs, by name in out/, or path for logs.
  void remember_files(const DryCase& c) {
    old_bytes_.clear();
    for (const auto& entry : testing_support::list_tree(path("out")))
      if (entry.second.find(" file ") != std::string::npos) old_bytes_[entry.first] = read("out/" + entry.first);
    for (const std::string& log : c.logs) old_bytes_[log] = read(log);
  }

  std::map<std::string, std::string> old_bytes_;
};

const char* const kScript =
    "No.# *\t//OPEN $1.TXT\n\t//NSAY == $1 ==\n\t//SPACE 1\n\n"
    "END LIST\t//CLOSE +1\n\nEND\t//CLOSE\n\n"
    "=== LIST\t//OPEN LIST.IDX\n\t//UPDATE END,1,3,BAK\n\n"
    "NOISE\t//SKIP 2\n";

const std::string kLog = crlf(
    "hi\nNo.1 alpha\nbody 1\nNOISE\nlost\nEND\n=== LIST\n103 c\n102 b\nEND LIST\nbye\nNo.2 ALPHA\nbody 2\nEND\n");

TEST_F(DryRun, ThePlanIsWhatTheRunDoesAndTheDryRunChangesNothing) {
  Files samples = sample_files();
  samples.emplace_back("t.scr", read_host_file(std::string(SNIPEX_EXAMPLES) + "/sample.scr"));
  std::string twice_updated = crlf("=== LIST\n101 a\nEND LIST\n=== LIST\n102 b\nEND LIST\n");
  std::string long_line = crlf("No.7 long\n" + std::string(700, 'x') + "\nEND\n") + "no newline at the end";
  const DryCase cases[] = {
      {"the sample logs, with LOADSCR and UPDATE",
       samples, 1, {"logs/NIF0525.LOG", "logs/NIF0526.LOG", "logs/PCV0601.LOG"}},
      {"outputs and an index already there, appended to",
       {{"t.scr", crlf(kScript)}, {"logs/A.LOG", kLog}, {"out/alpha.TXT", crlf("older\n")},
        {"out/LIST.IDX", crlf("=== LIST\n104 d\n103 old c\nEND\n")}, {"out/LIST.BAK", "an old backup\r\n"}},
       0, {"logs/A.LOG"}},
      {"an index updated twice in one log, disposition 2",
       {{"t.scr", crlf(kScript)}, {"logs/A.LOG", twice_updated}}, 2, {"logs/A.LOG"}},
      {"a backup of the log already there, disposition 1",
       {{"t.scr", crlf(kScript)}, {"logs/A.LOG", kLog}, {"logs/A.bak", "an old backup\r\n"}}, 1, {"logs/A.LOG"}},
      {"a log split into the folder before",
       {{"t.scr", crlf(kScript)}, {"logs/A.LOG", kLog}}, 0, {"logs/A.LOG"}, true},
      {"an over-long line and a last line without a newline",
       {{"t.scr", crlf(kScript)}, {"logs/A.LOG", long_line}}, 1, {"logs/A.LOG"}},
      {"an output that cannot be opened",
       {{"t.scr", crlf(kScript)}, {"logs/A.LOG", kLog}, {"out/alpha.TXT/x", ""}}, 1, {"logs/A.LOG"}},
  };
  for (const DryCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(path("out"));
    std::filesystem::remove_all(path("logs"));
    prefix.make_dir(path("out"));
    write_files(c.files);
    if (c.split_before) {
      ASSERT_EQ(split({"-q", "-s", "t.scr", "-o", "out", "-d", "0", "logs/A.LOG"}).status, 0);
    }
    remember_files(c);
    testing_support::TreeListing before = tree();

    Outcome dry = split([&] {
      auto a = args(c, "dry");
      a.insert(a.begin(), "--dry-run");
      return a;
    }());
    EXPECT_EQ(tree_changes(before, tree()), "");
    Outcome real = split([&] {
      auto a = args(c, "real");
      a.insert(a.begin(), "--yes");
      return a;
    }());

    EXPECT_EQ(dry.status, real.status) << dry.err << real.err;
    std::vector<std::vector<Row>> plan = table_of(dry.out);
    EXPECT_EQ(printed(plan), printed(table_of(real.err))) << dry.out << real.err;
    EXPECT_EQ(plan.size(), c.logs.size()) << dry.out;
    EXPECT_TRUE(read_host_file(outside("dry.trace")) == read_host_file(outside("real.trace")));
    std::string report = read_host_file(outside("dry.json"));
    size_t flag = report.find("\"dry_run\": true");
    ASSERT_NE(flag, std::string::npos);
    EXPECT_EQ(report.replace(flag, 15, "\"dry_run\": false"), read_host_file(outside("real.json")));
    if (real.status != 0) continue;
    check_outputs(plan, before);
    check_logs(c, plan);
  }
}

// Questions that a real run would ask are told, not asked: the dry run goes on as after a Yes.
TEST_F(DryRun, TellsTheQuestionsARunWouldAsk) {
  write_files({{"t.scr", crlf(kScript)}, {"logs/A.LOG", kLog}, {"logs/A.bak", "x\r\n"}});
  ASSERT_EQ(split({"-q", "-s", "t.scr", "-o", "out", "logs/A.LOG"}).status, 0);
  Outcome dry = split({"-n", "-s", "t.scr", "-o", "out", "-d", "1", "logs/A.LOG"});
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_NE(dry.out.find(reinterpret_cast<const char*>(
                u8"  question  a run would ask first: A.LOGは既にこの出力先に分割されています。")),
            std::string::npos)
      << dry.out;
  EXPECT_NE(dry.out.find(reinterpret_cast<const char*>(u8"question  a run would ask first: A.LOGのバックアップ・ファイルが")),
            std::string::npos)
      << dry.out;
  EXPECT_NE(dry.out.find("  log       would be replaced by its rest; the old log kept as A.bak (over an older one)"),
            std::string::npos)
      << dry.out;
}

}  // namespace
}  // namespace journal_testing
