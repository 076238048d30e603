// The update of an index file after its output was closed, with the file operations that the
// engine makes: the file read whole, the merge written under a free name beside it, the old
// file kept as the backup (or deleted) and the merge renamed into its place.
#pragma once

#include "index_merge.h"
#include "output_files.h"

namespace router {

/// Writes out and closes `index` and rewrites it merged; fatal when a file operation fails.
void update_index(OutputFiles& files, OutputFile& index, const IndexRule& rule);

}  // namespace router
