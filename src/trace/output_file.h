// Writing a finished output whole, or not at all.
#ifndef TICKPLAN_TRACE_OUTPUT_FILE_H_
#define TICKPLAN_TRACE_OUTPUT_FILE_H_

#include <cstdio>
#include <string>

namespace tickplan {

/// Writes the bytes to the stream and flushes it; false when any of it
/// could not be written.
bool write_stream(std::FILE* stream, const std::string& bytes);

/// Writes the bytes to a new file in the directory of `path`, then renames
/// it to `path`, so a reader sees the old file or the whole new one; on a
/// failure nothing is left behind and `error` says why.
bool write_file_whole(const std::string& path, const std::string& bytes,
                      std::string& error);

}  // namespace tickplan

#endif  // TICKPLAN_TRACE_OUTPUT_FILE_H_
