// IndexFiles: the merged file is written beside the index under a free name, the old index
// becomes the backup, and the merged file is renamed into its place.
#include "engine/index_files.h"

#include <algorithm>
#include <cstring>

#include "engine/run_observer.h"
#include "platform/cache/folder_index.h"
#include "platform/cache/open_outputs.h"
#include "platform/dos/dos_file_system.h"
#include "platform/dos/folder_links.h"
#include "support/fatal_error.h"
#include "support/format.h"
#include "support/paths.h"
#include "support/text.h"

namespace {

constexpr char kWriteFormat[] = "%s\n";
// The merged file is written under this name, made unique in the index file's folder.
constexpr char kTempTemplate[] = "index$XXXXXX";
constexpr size_t kUniqueLetters = 6;  // the XXXXXX that a unique name fills

// The template's first name, when the index of the host folder `host_dir` shows that no entry
// equals it ignoring case; the template is left as it was otherwise.
bool first_name_free(std::string& temp, const std::string& host_dir) {
  size_t six = temp.size() - kUniqueLetters;
  dos::fill_unique_name(temp.data() + six, 0);
  std::string name = temp.substr(temp.size() - std::strlen(kTempTemplate));
  if (!host_dir.empty() && dos::find_ignoring_case(host_dir, name) == dos::Presence::kAbsent) return true;
  temp.replace(six, kUniqueLetters, kUniqueLetters, 'X');
  return false;
}

// A free name in the folder of `path`, from the template, pinned in the host folder of
// `host_path` (the host path of `path`): it names no file, so it keeps the case given.
// `indexed`: the folder is a host folder (not a dry run's), whose index can show the first
// name free without a look of its own.
std::string temp_path_beside(const std::string& path, const std::string& host_path, dos::PinnedNames& names,
                             bool indexed = false) {
  size_t name_start = cp932::name_start(path, true);
  std::string temp = path.substr(0, name_start) + kTempTemplate;
  size_t slash = host_path.find_last_of('/');
  std::string host_dir = slash == std::string::npos ? std::string() : host_path.substr(0, slash);
  bool free = indexed && first_name_free(temp, host_dir);
  if (!free && !dos::make_unique_name(temp.data())) fatal_error(format_text(kOpenFailed, temp.c_str(), "w").c_str());
  if (slash != std::string::npos && name_start > 0)
    names.pin_as(temp, host_path.substr(0, slash + 1) + temp.substr(name_start));
  return temp;
}

void write_merged(File* merged, const ListingMerge& merge) {
  merge.heading().write_all(merged, kWriteFormat);
  merge.entries().write_all(merged, kWriteFormat);
  if (const char* key = merge.closing_key()) {
    merged->write_text(key);
    merged->write_text("\n");
  }
}

// The merged text as the file holds it: each line with its newline as CR LF, a line's zero
// bytes and all (as write_merged writes it).
std::string merged_bytes(const ListingMerge& merge) {
  std::string bytes;
  merge.for_each_line([&bytes](const char* text, size_t length) { bytes.append(text, length).append("\r\n"); });
  return bytes;
}

}  // namespace

IndexFiles::IndexFiles(const char* path, const char* backup_ext, const LogFiles* log_files, RunObserver* observer,
                       const IndexUpdate& update)
    : path_(path), backup_ext_(backup_ext), log_files_(log_files), observer_(observer), update_(update) {}

void IndexFiles::close_written(OpenFile& output) const {
  if (!output.close()) fatal_error(format_text(kWriteFailed, path_.c_str()).c_str());
}

// Still named by `path_`, the file was opened there without following a link: it is the index
// at its host path. A backup that this program made by renaming the index's previous version,
// whose name nothing has changed since and which was found no file of the log being split,
// needs neither its lookup nor that check again.
void IndexFiles::take_in_place(File* output, dos::PinnedNames& names) {
  host_path_ = output->host_path();
  names.pin_as(path_, host_path_);
  const File::KnownBackup& known = output->known_backup();
  uint64_t mark = log_files_ ? log_files_->mark() : 0;
  if (backup_ext_ && !known.dos_path.empty() && known.dos_path == backup_dos_path() && known.checked_for == mark &&
      dos::backup_still_known(output, known.host_path)) {
    backup_ = known.dos_path;
    backup_host_ = known.host_path;
    names.pin_as(backup_, backup_host_);
    return;
  }
  backup_ = backup_path(names);
  if (log_files_ && !backup_.empty()) log_files_->refuse(backup_.c_str());
}

bool IndexFiles::leave_unchanged(File* output, const std::string& old_bytes, const ListingMerge& merge) {
  const std::string* held = output->known_bytes();
  if (!held) return false;
  if (!backup_.empty()) {
    const File::KnownBackup& known = output->known_backup();
    if (known.dos_path != backup_ || known.bytes != old_bytes || !dos::backup_still_known(output, backup_host_))
      return false;
  }
  if (merged_bytes(merge) != *held) return false;
  output->drop_waiting();
  if (observer_) {
    count_written(merge);
    IndexRewrite rewrite{path_.c_str(), backup_.c_str(), "", update_};
    observer_->index_unchanged(rewrite);
  }
  return true;
}

// An index that is a link inside its folder is updated where the link leads, and the link
// stays; the merged file would otherwise take the link's place. One that leads elsewhere is
// refused, as its output was. The index was looked at as the output it is, where the link (made
// since, say) did not lead; the backup is replaced: neither may be a file of the log.
void IndexFiles::follow_link_and_refuse_log_files(dos::PinnedNames& names) {
  host_path_ = names.pin(path_);
  std::string target = dos::follow_link_inside(path_.c_str());
  if (target.empty()) fatal_error(format_text(kLinkRefused, path_.c_str()).c_str());
  bool followed = target != path_;
  path_ = target;
  if (followed) host_path_ = names.pin(path_);
  backup_ = backup_path(names);
  if (!log_files_) return;
  if (followed) log_files_->refuse(path_.c_str());
  if (!backup_.empty()) log_files_->refuse(backup_.c_str());
}

// The merged file is written beside the old one and takes its place only once it is all on
// the disk: written over the old file, a full disk would lose the index and the earlier
// output it holds. Until the old file has left its name the merged one is only a copy, which
// a failure throws away; after that it is persisted whatever happens.
void IndexFiles::write_back(dos::PinnedNames& names, const ListingMerge& merge) {
  dos::OwnChanges own;  // the rewrite's own notices are read after it, in one read
  std::string merged_path = temp_path_beside(path_, host_path_, names);
  IndexRewrite rewrite{path_.c_str(), backup_.c_str(), merged_path.c_str(), update_};
  if (observer_) observer_->index_rewriting(rewrite);
  TempFile merged;
  merged.create(merged_path);
  merged.file()->will_become(host_path_);
  write_merged(merged.file(), merge);
  if (observer_) count_written(merge);
  if (!merged.close()) fatal_error(format_text(kWriteFailed, path_.c_str()).c_str());
  // The size the old index takes to its backup; a run killed after the rename left it there.
  long long size = 0;
  if (!backup_.empty() && dos::host_file_size(host_path_, size)) dos::tell_renaming(host_path_, size, backup_host_);
  dos::before_name_change();
  put_old_index_aside();
  merged.persist();
  rename_file(merged.path().c_str(), path_.c_str());
  if (observer_) observer_->index_rewritten(rewrite);
}

// As write_back, with the merged file made for appending. Both files' writes, and the old
// index's move to the backup, are told to the size watch before either file is written, and
// what waits in the output is written only then: the old index with it is the backup. The old
// index leaves the name at its rename or deletion, which closes it.
void IndexFiles::write_back_beside(File* output, dos::PinnedNames& names, const ListingMerge& merge,
                                   const std::string* old_bytes) {
  dos::OwnChanges own;  // the rewrite's own notices are read after it, in one read
  std::string merged_path = temp_path_beside(path_, host_path_, names, true);
  IndexRewrite rewrite{path_.c_str(), backup_.c_str(), merged_path.c_str(), update_};
  if (observer_) observer_->index_rewriting(rewrite);
  TempFile merged;
  File* made = File::create_new(merged_path.c_str());
  if (!made) fatal_error(format_text(kOpenFailed, merged_path.c_str(), "w").c_str());
  merged.take(OpenFile(made), merged_path);
  made->will_become(host_path_);
  std::string bytes = merged_bytes(merge);
  made->write_converted(bytes.data(), bytes.size());
  if (observer_) count_written(merge);
  if (!backup_.empty()) output->tell_renaming(backup_host_);
  output->announce_waiting();
  made->announce_waiting();
  if (!output->flush()) fatal_error(format_text(kWriteFailed, path_.c_str()).c_str());
  if (!made->flush()) fatal_error(format_text(kWriteFailed, path_.c_str()).c_str());
  std::string key = output->cache_key();
  dos::before_name_change();
  put_old_index_aside();
  merged.persist();
  rename_file(merged_path.c_str(), path_.c_str());
  OpenFile index = merged.release();
  index->moved_in(key, host_path_);
  index->know_bytes(std::move(bytes));
  if (old_bytes && !backup_.empty() && old_bytes->size() <= File::kMostKnownBytes) {
    index->know_backup({backup_, backup_host_, *old_bytes, log_files_ ? log_files_->mark() : 0});
    dos::follow_backup(index.get(), backup_host_, old_backup_deleted_);
  }
  index.close();
  if (observer_) observer_->index_rewritten(rewrite);
}

// The old index becomes the backup, the old backup going first; without a backup it goes.
void IndexFiles::put_old_index_aside() {
  if (backup_.empty()) {
    delete_file(path_.c_str());
    return;
  }
  // Not renamed over: ext4 then writes the renamed file's data out at once, a disk write per
  // update.
  old_backup_deleted_ = delete_file_if_there(backup_.c_str());
  rename_file(path_.c_str(), backup_.c_str());
}

// Each line is written with its newline as CR LF.
void IndexFiles::count_written(const ListingMerge& merge) {
  merge.for_each_line([this](const char*, size_t length) {
    ++written_lines_;
    written_bytes_ += static_cast<long long>(length) + 2;
  });
}

std::string IndexFiles::backup_dos_path() const {
  if (!backup_ext_) return {};
  std::string backup = path_;
  backup.resize(std::max(backup.size() + 1, static_cast<size_t>(kPathSize)), '\0');
  change_ext(backup.data(), backup_ext_);
  backup.resize(std::strlen(backup.c_str()));
  return backup;
}

std::string IndexFiles::backup_path(dos::PinnedNames& names) {
  std::string backup = backup_dos_path();
  if (backup.empty()) return {};
  backup_host_ = names.pin(backup);
  // A backup extension that is the file's own asks for no backup: the file is just replaced.
  if (backup_host_ == host_path_) return {};
  return backup;
}
