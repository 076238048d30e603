// The 8.3 names that OPEN arguments give, made cheap for a script that opens the same few
// files for every message it reads.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/open_argument.h"
#include "support/paths.h"

class VAR;

/// Each argument is prepared once (OpenForm), and expanded texts remember the names that
/// make_output_name made of them: a name depends on nothing but the text.
class OpenNames {
 public:
  /// What name_output (output_name.h) gives: the 8.3 name of `argument` into `name`.
  void name(VAR& vars, char* name, const char* argument);

 private:
  using Name = std::array<char, kNameSize>;
  struct Prepared {
    explicit Prepared(const char* argument) : form(argument) {}
    OpenForm form;
    bool named = false;  // last_text and last_name hold what the argument gave last
    std::string last_text;
    Name last_name{};
  };
  // The argument at a place of the script's text, as met last there; the text is compared
  // before it is trusted, since a load puts another script in the same place.
  struct Recent {
    const char* argument = nullptr;
    Prepared* prepared = nullptr;
  };
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  template <typename Value>
  using ByText = std::unordered_map<std::string, Value, Hash, std::equal_to<>>;
  static constexpr std::size_t kRecent = 32;

  Prepared& prepared(const char* argument);
  const Name& name_of(const char* text);

  ByText<Prepared> forms_;
  std::array<Recent, kRecent> recent_{};
  ByText<Name> names_;
};
