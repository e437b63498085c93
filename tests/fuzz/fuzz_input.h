// What the fuzz targets make of their bytes: a task-set file in memory that
// the reader opens by its path, and for a whole run the command line, the
// answers on standard input and the room on standard output.
#ifndef TICKPLAN_TESTS_FUZZ_FUZZ_INPUT_H_
#define TICKPLAN_TESTS_FUZZ_FUZZ_INPUT_H_

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "taskset/task_set.h"

namespace tickplan::testing {

/// Stops the process with the reason when a checked property does not
/// hold; libFuzzer keeps the input that did it.
[[noreturn]] inline void property_failed(const char* what) {
  std::fprintf(stderr, "property failed: %s\n", what);
  std::abort();
}

/// Checks one property of a fuzzed run.
inline void expect(bool holds, const char* what) {
  if (!holds) property_failed(what);
}

/// A file that lives in memory, one per process, reopened by its path for
/// every input, so that nothing is left on disk.
class memory_file {
 public:
  memory_file() : fd_(memfd_create("tickplan_fuzz", 0)) {
    expect(fd_ >= 0, "memfd_create");
    path_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  memory_file(const memory_file&) = delete;
  memory_file& operator=(const memory_file&) = delete;
  ~memory_file() { close(fd_); }

  /// Makes the file hold exactly these bytes.
  void assign(const uint8_t* data, std::size_t size) {
    expect(ftruncate(fd_, 0) == 0, "ftruncate");
    std::size_t done = 0;
    while (done < size) {
      ssize_t n =
          pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
      expect(n > 0, "pwrite");
      done += static_cast<std::size_t>(n);
    }
  }

  /// The path that opens the file.
  const std::string& path() const { return path_; }

 private:
  int fd_;
  std::string path_;
};

/// Whether a set's runs are small enough to fuzz. Instrumented for
/// libFuzzer and the sanitizers, a run costs a few microseconds per tick
/// and task and per release, and every input must pass all its runs well
/// within a second even on a loaded machine; larger sets (up to 40 MB of
/// report) are left to the end-to-end cases. A target that writes a
/// document per job passes a lower bound on releases.
inline bool within_fuzz_budget(const task_set& set, long most_releases = 6000) {
  long ticks = set.max_time + 1L;
  long releases = 0;
  for (const task_entry& t : set.tasks) releases += set.max_time / t.period + 1;
  return ticks * static_cast<long>(set.tasks.size() + 1) <= 70000 &&
         releases <= most_releases;
}

/// Bits of the leading option byte of a whole-run input.
inline constexpr uint8_t POLICY_BITS = 0x03;     ///< r, e, l, m
inline constexpr uint8_t UPPER_CASE_BIT = 0x04;  ///< -R instead of -r
inline constexpr uint8_t FORM_BITS = 0x18;       ///< the command line's form
inline constexpr int FORM_SHIFT = 3;
inline constexpr uint8_t ANSWERS_BIT = 0x20;  ///< last byte: the answers
inline constexpr uint8_t LIMIT_BIT = 0x40;    ///< next byte back: output room
inline constexpr uint8_t LIMIT_SCALE_BIT =
    0x80;  ///< room counted in 256 bytes, not 4

/// The command line's forms.
enum class command_form {
  plain,      ///< tickplan -x FILE
  extra,      ///< tickplan -xyz FILE more words
  malformed,  ///< one of eight faulty command lines
};

/// One whole run as the bytes describe it.
struct run_input {
  char policy;  ///< r, e, l or m
  command_form form;
  std::vector<std::string> args;  ///< without the program name
  std::string answers;            ///< standard input
  std::size_t output_room = std::numeric_limits<std::size_t>::max();
  const uint8_t* file = nullptr;  ///< the task-set file's bytes
  std::size_t file_size = 0;
};

// The answer given for the two bits: y goes on; an empty line, n and N
// refuse; any other text goes on.
inline const char* answer_text(int bits) {
  static const char* const texts[] = {"y\n", "\n", "n\n", "Nope\n"};
  return texts[bits & 3];
}

/// Decodes the leading option byte, the trailing bytes it announces and
/// the file between them; `path` names the file on the command line.
inline run_input decode_run_input(const uint8_t* data, std::size_t size,
                                  const std::string& path) {
  run_input in{};
  uint8_t options = data[0];
  in.policy = "relm"[options & POLICY_BITS];
  in.file = data + 1;
  in.file_size = size - 1;
  if ((options & ANSWERS_BIT) && in.file_size > 0) {
    uint8_t bits = in.file[--in.file_size];
    // Up to three answers, then the end of input, which goes on.
    for (int i = 0; i < bits >> 6; ++i)
      in.answers += answer_text(bits >> (2 * i));
  }
  if ((options & LIMIT_BIT) && in.file_size > 0) {
    std::size_t units = in.file[--in.file_size];
    in.output_room = units * ((options & LIMIT_SCALE_BIT) ? 256 : 4);
  }

  char letter = in.policy;
  if (options & UPPER_CASE_BIT) letter = static_cast<char>(letter - 'a' + 'A');
  std::string option = {'-', letter};
  int form = (options & FORM_BITS) >> FORM_SHIFT;
  if (form <= 1) {
    in.form = command_form::plain;
    in.args = {option, path};
  } else if (form == 2) {
    in.form = command_form::extra;
    in.args = {option + "df", path, "-r", path};
  } else {
    in.form = command_form::malformed;
    int which = (options & POLICY_BITS) | ((options & UPPER_CASE_BIT) ? 4 : 0);
    switch (which) {
      case 0:
        in.args = {option};
        break;
      case 1:
        in.args = {std::string(1, letter), path};
        break;
      case 2:
        in.args = {"-q", path};
        break;
      case 3:
        in.args = {"-", path};
        break;
      case 4:
        in.args = {option, path + ".absent"};
        break;
      case 5:
        in.args = {option, "/"};
        break;
      case 6:
        in.args = {};
        break;
      default:
        in.args = {"", path};
        break;
    }
  }
  return in;
}

}  // namespace tickplan::testing

#endif  // TICKPLAN_TESTS_FUZZ_FUZZ_INPUT_H_
