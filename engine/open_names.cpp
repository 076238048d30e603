// The prepared OPEN arguments and the names of expanded texts, each found by its text.
#include "engine/open_names.h"

#include <cstring>

#include "engine/output_name.h"

namespace {

// Enough for every OPEN of many scripts and the names of a log's many senders; past that the
// table starts again rather than grow with the log.
constexpr std::size_t kMostForms = 4096;
constexpr std::size_t kMostNames = 16384;

}  // namespace

OpenForm& OpenNames::form_of(const char* argument) {
  auto found = forms_.find(std::string_view(argument));
  if (found != forms_.end()) return found->second;
  if (forms_.size() >= kMostForms) forms_.clear();
  return forms_.try_emplace(argument, argument).first->second;
}

void OpenNames::name(VAR& vars, char* name, const char* argument) {
  char text[kNameTextSize];
  form_of(argument).expand(vars, text);
  auto found = names_.find(std::string_view(text));
  if (found == names_.end()) {
    if (names_.size() >= kMostNames) names_.clear();
    std::array<char, kNameSize> made{};
    make_output_name(made.data(), text);
    found = names_.try_emplace(text, made).first;
  }
  std::memcpy(name, found->second.data(), kNameSize);
}
