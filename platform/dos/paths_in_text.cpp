// Finding the DOS paths in a message, where the program's own texts put them.
#include "platform/dos/paths_in_text.h"

#include <string_view>

#include "platform/cp932/cp932_text.h"
#include "platform/dos/dos_names.h"

namespace dos {
namespace {

// A Japanese sentence goes on right after a path, with no blank between them ("...\\OUT\\は、"):
// where the run of characters names nothing and ends in double-byte characters, the path is the
// longest part that names a file or folder, cut among those last characters. A name of its own
// ("表示.INI", a file still to be made) ends otherwise, and is kept whole.
bool names_something(const std::string& named) {
  std::string path = named;
  if (path.size() > 3 && path.back() == '\\' && !cp932::is_lead_byte(path[path.size() - 2])) path.pop_back();
  return dos::exists_on_host(path.c_str());
}

// A name that ends in an ASCII character and holds as an 8.3 name: 1 to 8 bytes, then
// possibly a dot and 1 to 3 bytes.
bool ends_as_short_name(const std::string& name) {
  if (name.empty() || cp932::is_lead_byte(name[name.size() - 1]) ||
      (name.size() > 1 && cp932::is_lead_byte(name[name.size() - 2])))
    return false;
  size_t dot = name.rfind('.');
  size_t base = dot == std::string::npos ? name.size() : dot;
  size_t ext = dot == std::string::npos ? 0 : name.size() - dot - 1;
  return base >= 1 && base <= 8 && ext <= 3 && (dot == std::string::npos || ext >= 1);
}

// A file that is gone (one the undo found changed, say) names nothing itself: the sentence
// starts after the longest part that is a short name in a folder that is there.
bool names_a_file_in_a_folder(const std::string& path) {
  size_t slash = cp932::name_start(path, false);
  return slash > 0 && ends_as_short_name(path.substr(slash)) && names_something(path.substr(0, slash));
}

std::string without_sentence(const std::string& run) {
  if (names_something(run)) return run;
  std::vector<size_t> starts;  // of each character
  for (size_t at = 0; at < run.size(); at += cp932::char_size(run, at)) starts.push_back(at);
  using Test = bool (*)(const std::string&);
  for (Test fits : {Test{names_something}, Test{names_a_file_in_a_folder}})
    for (size_t k = starts.size(); k-- > 3 && cp932::is_lead_byte(run[starts[k]]);)
      if (fits(run.substr(0, starts[k]))) return run.substr(0, starts[k]);
  return run;
}

}  // namespace

std::vector<PathInText> dos_paths_in(const std::string& text) {
  std::vector<PathInText> paths;
  for (size_t i = 0; i + 2 < text.size(); ++i) {
    if (cp932::is_lead_byte(text[i])) {
      ++i;
      continue;
    }
    bool starts = cp932::is_letter(text[i]) && text[i + 1] == ':' && text[i + 2] == '\\' &&
                  (i == 0 || !cp932::is_letter(text[i - 1]));
    if (!starts) continue;
    size_t end = i;
    while (end < text.size() && std::string_view(" \t\r\n()\"'").find(text[end]) == std::string_view::npos)
      end += cp932::char_size(text, end);
    std::string path = without_sentence(text.substr(i, end - i));
    paths.push_back({i, path});
    i += path.size() - 1;
  }
  return paths;
}


}  // namespace dos
