// The prepared OPEN arguments and the names of expanded texts, each found by its text.
#include "engine/open_names.h"

#include <cstdint>
#include <cstring>

#include "engine/output_name.h"

namespace {

// Enough for every OPEN of many scripts and the names of a log's many senders; past that the
// table starts again rather than grow with the log.
constexpr std::size_t kMostForms = 4096;
constexpr std::size_t kMostNames = 4096;

}  // namespace

OpenNames::Prepared& OpenNames::prepared(const char* argument) {
  auto place = reinterpret_cast<std::uintptr_t>(argument);
  Recent& recent = recent_[(place ^ (place >> 5)) % kRecent];
  if (recent.argument == argument && recent.prepared->form.argument() == argument) return *recent.prepared;
  auto found = forms_.find(std::string_view(argument));
  if (found == forms_.end()) {
    if (forms_.size() >= kMostForms) {
      forms_.clear();
      recent_.fill(Recent{});
    }
    found = forms_.try_emplace(argument, argument).first;
  }
  recent = {argument, &found->second};
  return found->second;
}

const OpenNames::Name& OpenNames::name_of(const char* text) {
  auto found = names_.find(std::string_view(text));
  if (found != names_.end()) return found->second;
  if (names_.size() >= kMostNames) names_.clear();
  Name made{};
  make_output_name(made.data(), text);
  return names_.try_emplace(text, made).first->second;
}

// An argument mostly gives the text it gave last time (a board's OPEN for each message of the
// board): that text is compared before any table is looked at.
void OpenNames::name(VAR& vars, char* name, const char* argument) {
  Prepared& p = prepared(argument);
  char text[kNameTextSize];
  p.form.expand(vars, text);
  if (!p.named || p.last_text != text) {
    p.last_name = name_of(text);
    p.last_text = text;
    p.named = true;
  }
  std::memcpy(name, p.last_name.data(), kNameSize);
}
