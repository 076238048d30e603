// Whether a log has already been split into an output folder: a kept journal there shows a
// run that began to split it, and the log is still the file it was then, or that file grown
// from the same first bytes (a capture file that the terminal program went on writing to).
// What was split of it would be doubled in the outputs by another split, as outputs are
// appended to. A copy of a log under another name is another file, and is not asked about.
#pragma once

#include <string>

namespace journal {

constexpr char kSplitAgainQuestion[] =
    "  %sは既にこの出力先に分割されています。\n出力ファイルの内容が二重になります。構わず実行しますか？";
constexpr char kSplitAgainCaption[] = "Snipex実行";

/// `out_dir` and `log` are host paths.
bool split_before(const std::string& out_dir, const std::string& log);

/// True to split the log (`name` its 8.3 name): it was not split into the folder before, or
/// the user answered Yes to the question, which is asked as the backup question is. The
/// question names a log known by an alias by its host name.
bool may_split_again(const std::string& out_dir, const std::string& log, const char* name);

}  // namespace journal
