// The fuzz prefix: one temporary folder per process, emptied between inputs.
#include "fuzz/fuzz_prefix.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/dos/dos_names.h"
#include "support/fatal_error.h"

namespace fuzzing {
namespace {

// Gives a fuzz target a throwaway DOS prefix in a temporary host folder and tells whether an input
// touched files it should not. The first call of fuzz_prefix builds the folder tree; reset then
// empties drive C: and points the dos layer at the prefix, so it has to run before host, write and
// read, which find their files through dos::to_host. After an input, check_contained looks for
// stray names around the prefix, and check_unchanged compares listings taken before and after.
// Both abort on a mismatch, which the fuzzer reports as a crash.
constexpr const char* kFolders[] = {"/drive_c/windows", "/drive_c/LOGS", "/drive_c/OUT", "/drive_c/SCR"};
// A path that climbs out of drive C: lands in one of these, each of which holds only the next.
constexpr const char* kFences[] = {"fence1", "fence2", "fence3", "fence4"};

std::string temporary_root() {
  std::filesystem::path base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : std::filesystem::temp_directory_path();
  std::string tmpl = (base / "snipex-fuzz-XXXXXX").string();
  // mkdtemp overwrites the six X's in place, so tmpl holds the real folder name afterwards.
  if (!mkdtemp(tmpl.data())) std::abort();
  return tmpl;
}

// Holds its own copy of the path because the static FuzzPrefix, whose constructor registers
// remove_root, is destroyed before that handler runs.
std::string& root_to_remove() {
  static std::string root;
  return root;
}

void remove_root() {
  std::error_code ignored;
  if (!root_to_remove().empty()) std::filesystem::remove_all(root_to_remove(), ignored);
}

}  // namespace

FuzzPrefix::FuzzPrefix() : base_(temporary_root()), root_(base_) {
  for (const char* fence : kFences) root_ += std::string("/") + fence;
  root_ += "/prefix";
  std::filesystem::create_directories(root_ + "/dosdevices");
  std::filesystem::create_directories(root_ + "/drive_c");
  // Without the link Z: is the host root, and a script could load or an index update could
  // rename any host file.
  std::filesystem::create_directory_symlink(root_ + "/drive_c", root_ + "/dosdevices/z:");
  // Must precede atexit: a static built before the registration is destroyed after the handler, so
  // remove_root still finds the string alive.
  root_to_remove() = base_;
  std::atexit(remove_root);
  platform::set_message_box_seam(&boxes_);
}

FuzzPrefix& fuzz_prefix() {
  static FuzzPrefix prefix;
  return prefix;
}

void FuzzPrefix::reset() {
  std::error_code ignored;
  // remove_all deletes a symbolic link itself, not its target.
  for (const auto& entry : std::filesystem::directory_iterator(root_ + "/drive_c"))
    std::filesystem::remove_all(entry.path(), ignored);
  for (const char* folder : kFolders) std::filesystem::create_directories(root_ + folder);
  dos::use_prefix(root_);
  dos::set_current_drive('C');
  boxes_.clear();
}

void FuzzPrefix::check_contained() const {
  std::string folder = base_;
  std::vector<std::pair<std::string, std::vector<std::string>>> expected;
  for (const char* fence : kFences) {
    expected.push_back({folder, {fence}});
    folder += std::string("/") + fence;
  }
  // After the loop, folder is base_/fence1/fence2/fence3/fence4, the parent of the prefix. From
  // drive_c, "../.." lands there, and six steps up reach base_.
  expected.push_back({folder, {"prefix"}});
  expected.push_back({root_, {"dosdevices", "drive_c"}});
  for (const auto& [dir, names] : expected) {
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      std::string name = entry.path().filename().string();
      if (std::find(names.begin(), names.end(), name) != names.end()) continue;
      std::fprintf(stderr, "fuzz: a file outside drive C: %s\n", entry.path().c_str());
      // abort skips the atexit handlers, so the temporary folder stays on disk with the stray
      // file.
      std::abort();
    }
  }
}

namespace {

// FNV-1a: enough to tell that a file's bytes changed.
uint64_t checksum(const std::string& bytes) {
  uint64_t hash = 14695981039346656037ull;
  // The unsigned char keeps bytes from 0x80 up from being sign-extended into the hash; the product
  // wraps modulo 2^64.
  for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

std::string describe(const std::filesystem::directory_entry& entry) {
  std::error_code error;
  // Tested first because is_directory follows links and would report dosdevices/z: as a plain
  // folder.
  if (entry.is_symlink(error)) return "link " + std::filesystem::read_symlink(entry.path(), error).string();
  if (entry.is_directory(error)) return "dir";
  std::string bytes;
  // A FIFO or device is never opened, since reading one could block or never end.
  if (!entry.is_regular_file(error) || !read_host_file(entry.path().string(), bytes)) return "other";
  return "file " + std::to_string(bytes.size()) + " " + std::to_string(checksum(bytes));
}

}  // namespace

std::string FuzzPrefix::listing_outside(const std::vector<std::string>& work) const {
  std::vector<std::string> skipped;
  for (const std::string& folder : work) skipped.push_back(root_ + "/drive_c/" + folder);
  std::vector<std::string> lines;
  std::error_code error;
  std::filesystem::recursive_directory_iterator it(base_, error), end;
  for (; it != end; it.increment(error)) {
    std::string path = it->path().string();
    if (std::find(skipped.begin(), skipped.end(), path) != skipped.end()) {
      // Leaves out both the work folder's own line and its contents.
      it.disable_recursion_pending();
      continue;
    }
    lines.push_back(path.substr(base_.size()) + " " + describe(*it));
  }
  // Directory order is unspecified, so only sorted lines can be compared between two calls.
  std::sort(lines.begin(), lines.end());
  std::string listing;
  for (const std::string& line : lines) listing += line + "\n";
  return listing;
}

void FuzzPrefix::check_unchanged(const std::string& before, const std::string& after) {
  if (before == after) return;
  std::fprintf(stderr, "fuzz: the run changed files outside its folders\nbefore:\n%s\nafter:\n%s", before.c_str(),
               after.c_str());
  std::abort();
}

std::string FuzzPrefix::host(const std::string& c_path) const {
  return dos::to_host(("C:\\" + c_path).c_str());
}

void FuzzPrefix::write(const std::string& c_path, const std::string& bytes) const {
  std::ofstream out(host(c_path), std::ios::binary | std::ios::trunc);
  out << bytes;
}

bool FuzzPrefix::read(const std::string& c_path, std::string& bytes) const {
  return read_host_file(host(c_path), bytes);
}

bool read_host_file(const std::string& host_path, std::string& bytes) {
  std::ifstream in(host_path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  // An unopenable file leaves bytes untouched; an empty one clears it and still returns true.
  bytes = text.str();
  return true;
}

std::string first_part(const uint8_t* data, size_t size) {
  const void* zero = std::memchr(data, 0, size);
  size_t length = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - data) : size;
  return std::string(reinterpret_cast<const char*>(data), length);
}

std::string second_part(const uint8_t* data, size_t size) {
  const void* zero = std::memchr(data, 0, size);
  if (!zero) return {};
  // For the bytes A, B, 0, C, 0, D the zero is at 2 and start is 3, giving C, 0, D: later zeros
  // stay in the text.
  size_t start = static_cast<size_t>(static_cast<const uint8_t*>(zero) - data) + 1;
  return std::string(reinterpret_cast<const char*>(data) + start, size - start);
}

}  // namespace fuzzing
