// The merge of an index file that UPDATE makes: the newest heading, each numbered entry once
// in its newest form, in the order of the listings.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace router {

struct IndexRule {
  std::string_view key;  // the start of the line that ends a complete listing; may be empty
  int first_column;      // where the entry number stands, counting from 0
  int last_column;
  std::string_view backup_ext;  // empty: no backup is kept
};

/// The merged text of the index file `text` (lines ending in LF, CRs ignored), its lines
/// ending in CR LF; none for an empty file, which stays as it is.
std::optional<std::string> merge_index(std::string_view text, const IndexRule& rule);

}  // namespace router
