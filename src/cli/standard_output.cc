/*
 * Writes bytes to a stream and flushes at once, so that a failure shows up here and can be
 * reported as one message on the error stream.
 */
#include "cli/standard_output.h"

namespace tickplan {

bool write_stream(std::FILE* out, const std::string& bytes) {
  bool written =
      std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  // Flushing comes first so it happens even after a short write; ferror also catches failures from
  // earlier writes.
  return std::fflush(out) == 0 && written && !std::ferror(out);
}

bool check_standard_output(std::FILE* out, std::FILE* err,
                           const char* program) {
  return write_standard_output("", out, err, program);
}

bool write_standard_output(const std::string& bytes, std::FILE* out,
                           std::FILE* err, const char* program) {
  if (write_stream(out, bytes)) return true;
  if (program != nullptr) std::fprintf(err, "%s: ", program);
  std::fputs("Write error on standard output\n", err);
  std::fflush(err);
  return false;
}

}  // namespace tickplan
