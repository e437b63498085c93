// An output stream kept in memory whose writes can be made to fail once a
// given number of bytes has been taken, as on a full disk; and a program's
// entry function run with its two output streams in memory. Every test
// that keeps what a program or a function writes keeps it this way.
#ifndef TICKPLAN_TESTS_SUPPORT_CAPTURE_H_
#define TICKPLAN_TESTS_SUPPORT_CAPTURE_H_

#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace tickplan::testing {

/// What a capture stream has taken, and where it stops taking more.
struct capture {
  std::string text;
  /// Bytes taken before every further write fails.
  std::size_t limit = std::numeric_limits<std::size_t>::max();
  /// Set once a write has failed.
  bool refused = false;
};

// Takes what fits below the limit. A short count makes the stream's error
// indicator stand, and the next write finds no room at all.
inline ssize_t capture_write(void* cookie, const char* data, std::size_t size) {
  auto& c = *static_cast<capture*>(cookie);
  std::size_t room = c.limit - c.text.size();
  if (room == 0) {
    c.refused = true;
    errno = ENOSPC;
    return -1;
  }
  std::size_t taken = size < room ? size : room;
  if (taken < size) c.refused = true;
  c.text.append(data, taken);
  return static_cast<ssize_t>(taken);
}

/// A write-only stream into `c`; the caller closes it. Appending within the
/// text's capacity allocates nothing.
inline std::FILE* open_capture(capture& c) {
  cookie_io_functions_t io{};
  io.write = capture_write;
  return fopencookie(&c, "w", io);
}

/// What a program wrote to its two streams and how it ended.
struct captured_program {
  int status;
  std::string out;
  std::string err;
  bool refused = false;  ///< standard output refused a write
};

/// Runs `entry(argc, argv, out, err)` with the program name and the
/// arguments, its standard output taking at most `room` bytes.
template <typename Entry>
captured_program run_capturing(const char* program,
                               std::vector<std::string> args, std::size_t room,
                               Entry entry) {
  capture out, err;
  out.limit = room;
  std::FILE* out_stream = open_capture(out);
  std::FILE* err_stream = open_capture(err);
  if (out_stream == nullptr || err_stream == nullptr)
    throw std::runtime_error("cannot open the capture streams");
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  for (std::string& word : args) argv.push_back(word.data());
  argv.push_back(nullptr);
  int status =
      entry(static_cast<int>(args.size()), argv.data(), out_stream, err_stream);
  std::fclose(err_stream);
  std::fclose(out_stream);  // what the program left buffered is taken too
  return {status, out.text, err.text, out.refused};
}

}  // namespace tickplan::testing

#endif  // TICKPLAN_TESTS_SUPPORT_CAPTURE_H_
