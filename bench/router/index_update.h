// The update of an index file once its output is done, with the file operations that the
// engine makes: the file written out and read whole through its own descriptor, the merge
// written under a free name beside it, the old file kept as the backup (or deleted), the merge
// renamed into its place and kept open as the index.
#pragma once

#include "index_merge.h"
#include "output_files.h"

namespace router {

/// Writes out `index` and rewrites it merged, `index` then open on the merged file; fatal when
/// a file operation fails.
void update_index(OutputFiles& files, OutputFile& index, const IndexRule& rule);

}  // namespace router
