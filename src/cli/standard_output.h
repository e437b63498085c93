// Writing a program's standard output, with the one rule for a failed write.
#ifndef TICKPLAN_CLI_STANDARD_OUTPUT_H_
#define TICKPLAN_CLI_STANDARD_OUTPUT_H_

#include <cstdio>
#include <string>

namespace tickplan {

/// Writes the bytes to `out` and flushes it; false when any of it could
/// not be written.
bool write_stream(std::FILE* out, const std::string& bytes);

/// Flushes `out`; true when everything written to it so far got out, else
/// false after "Write error on standard output" on `err`, after
/// "PROGRAM: " when a program is named.
bool check_standard_output(std::FILE* out, std::FILE* err,
                           const char* program = nullptr);

/// Writes the bytes to `out`, then checks it as check_standard_output.
bool write_standard_output(const std::string& bytes, std::FILE* out,
                           std::FILE* err, const char* program = nullptr);

}  // namespace tickplan

#endif  // TICKPLAN_CLI_STANDARD_OUTPUT_H_
