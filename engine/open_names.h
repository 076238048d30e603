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

/// Each argument is prepared once (OpenForm), and each expanded text remembers the name that
/// make_output_name made of it: a name depends on nothing but the text.
class OpenNames {
 public:
  /// What name_output (output_name.h) gives: the 8.3 name of `argument` into `name`.
  void name(VAR& vars, char* name, const char* argument);

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  template <typename Value>
  using ByText = std::unordered_map<std::string, Value, Hash, std::equal_to<>>;

  OpenForm& form_of(const char* argument);

  ByText<OpenForm> forms_;
  ByText<std::array<char, kNameSize>> names_;
};
