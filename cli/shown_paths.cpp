// Each DOS path of a text replaced by its host path, the rest of the text converted around it.
#include "cli/shown_paths.h"

#include "cli/dos_paths.h"
#include "platform/cp932/cp932.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/paths_in_text.h"

namespace {

bool host_paths_shown = false;

bool gives_dos_paths(const SplitOptions& options) {
  if (is_dos_form(options.script) || is_dos_form(options.out_dir) || is_dos_form(options.settings_file)) return true;
  for (const std::string& log : options.logs)
    if (is_dos_form(log)) return true;
  return false;
}

}  // namespace

void choose_shown_paths(const SplitOptions& options) { host_paths_shown = !gives_dos_paths(options); }

std::string shown_text(const std::string& text) {
  if (!host_paths_shown) return platform::cp932_to_utf8(text);
  std::string shown;
  size_t from = 0;
  for (const dos::PathInText& found : dos::dos_paths_in(text)) {
    shown += platform::cp932_to_utf8(text.substr(from, found.at - from)) + dos::to_host(found.path.c_str());
    from = found.at + found.path.size();
  }
  return shown + platform::cp932_to_utf8(text.substr(from));
}
