// IndexUpdate: a refused argument is shown, an accepted one has its index read, merged and
// written back, the index read by its name or through the output that has it open.
#include "engine/index_update.h"

#include <algorithm>
#include <string_view>

#include "platform/dos/dos_names.h"
#include "platform/dialogs/message_box.h"
#include "support/fatal_error.h"
#include "support/format.h"

namespace {

constexpr int kPieceSize = 81;  // the file is read 80 bytes at a time

// The file is read in pieces of 80 bytes, but the pieces of a longer line are joined: taken
// one by one, the second piece of a long entry line would count as a heading line and
// replace the file's heading.
class FileLines : public IndexLines {
 public:
  explicit FileLines(File& file) : file_(file) {}
  bool next(std::string& line) override {
    line.clear();
    char piece[kPieceSize];
    while (int length = file_.read_piece(piece, sizeof piece)) {
      if (piece[length - 1] == '\n') {
        line.append(piece, static_cast<size_t>(length - 1));
        return true;
      }
      line.append(piece, static_cast<size_t>(length));
    }
    return !line.empty();  // a last line without its newline
  }

 private:
  File& file_;
};

// Text mode as reading the file gives it: every CR dropped, the text ended at the first 0x1A.
// Taken a line at a time, each CR LF's LF starting the next piece.
std::string text_of(std::string_view bytes) {
  bytes = bytes.substr(0, std::min(bytes.find('\x1a'), bytes.size()));
  std::string text;
  text.reserve(bytes.size());
  for (size_t at = 0; at < bytes.size();) {
    size_t cr = std::min(bytes.find('\r', at), bytes.size());
    text.append(bytes, at, cr - at);
    at = cr + 1;
  }
  return text;
}

}  // namespace

IndexUpdate::IndexUpdate(const char* path, const char* argument, const LogFiles* log_files, RunObserver* observer)
    : argument_(argument), merge_(argument_), files_(path, argument_.backup_ext(), log_files, observer, *this) {}

void IndexUpdate::run() {
  if (!accepted()) {
    platform::MessageBox(platform::main_window, refusal_text().c_str(), kUpdateErrorCaption,
                         platform::MB_OK | platform::MB_ICONEXCLAMATION);
    return;
  }
  // Each step of the rewrite names the index, its backup or the merged file again.
  dos::PinnedNames names;
  files_.follow_link_and_refuse_log_files(names);
  OpenFile index = open_file(files_.path().c_str(), "r");
  FileLines lines(*index.get());
  if (!merge_.merge(lines)) {  // an empty file stays as it is, without a backup
    index.close();
    return;
  }
  // Merged from part of the file, the index would lose the rest of it.
  if (index->read_failed()) fatal_error(format_text(kReadError, files_.path().c_str()).c_str());
  index.close();
  files_.write_back(names, merge_);
}

// The output's own descriptor stands for the index, when it still is the file of that name: no
// open of it anew, and the merged file takes its place as the cached output for the next open.
// A merged file that this program wrote and knows is merged again from what it holds and what
// waits in its buffer, before anything is written: an update that would leave the index and its
// backup as they are then touches no file. Another is flushed and read through the descriptor.
// A file whose name may name another now, or one reached through a link (never followed), is
// closed and read by its name as ever.
void IndexUpdate::run(OpenFile output) {
  if (!accepted() || !dos::still_names_file(output.get())) {
    files_.close_written(output);
    run();
    return;
  }
  dos::PinnedNames names;
  files_.take_in_place(output.get(), names);
  // The old index is the previous version with this listing, the backup as it has always been.
  const std::string& path = files_.path();
  std::string old_bytes;  // the index's bytes with what waits, when the file knows its own
  std::string text;
  const std::string* held = output->known_bytes();
  if (held) {
    old_bytes.reserve(held->size() + output->waiting().size());
    old_bytes.append(*held).append(output->waiting());
    text = text_of(old_bytes);
  } else {
    if (!output->flush()) fatal_error(format_text(kWriteFailed, path.c_str()).c_str());
    if (!output->read_all(text)) fatal_error(format_text(kReadError, path.c_str()).c_str());
  }
  TextLines lines(text);
  if (!merge_.merge(lines) || (held && files_.leave_unchanged(output.get(), old_bytes, merge_))) {
    files_.close_written(output);  // an empty file stays as it is, without a backup
    return;
  }
  files_.write_back_beside(output.get(), names, merge_, held ? &old_bytes : nullptr);
}
