// Writing a named file so that a reader sees the old file or the whole
// new one, never a cut one, and a planted link cannot redirect the write.
#ifndef TICKPLAN_CLI_NAMED_FILE_H_
#define TICKPLAN_CLI_NAMED_FILE_H_

#include <cstdio>
#include <string>
#include <vector>

#include "cli/temp_files.h"

namespace tickplan {

/// What a named file's stream writes through: its descriptor, and the
/// reason its first write failed (0 while none has), which the stream's
/// error flag alone does not keep.
struct file_channel;

/// Who chose the name, which decides what a symlink at the path means.
enum class named_by {
  /// The user (-o FILE): a symlink is followed and its target replaced; a
  /// regular file the user may not write is refused; a device, FIFO or
  /// other non-regular file is written in place, as is a file whose
  /// directory cannot take the temporary file or will not let it be
  /// replaced (a sticky folder, another user's file).
  user,
  /// The program, inside an output directory: whatever is at the path,
  /// a symlink included, is replaced by rename and never followed.
  program,
};

/// A file being written: its bytes go to `stream`, into a temporary file
/// beside the destination that commit() renames over it, or straight into
/// the destination when it is written in place. Destroying it uncommitted
/// removes the temporary file.
class output_file {
 public:
  output_file() = default;
  output_file(const output_file&) = delete;
  output_file& operator=(const output_file&) = delete;
  output_file(output_file&& other) noexcept;
  output_file& operator=(output_file&& other) noexcept;
  ~output_file();

  /// Opens the destination `path`, its temporary file named from
  /// `temp_name` (ending in "XXXXXX", "PID" standing for the process id);
  /// false with `error` set to the reason.
  bool open(const std::string& path, named_by who, std::string& error,
            const char* temp_name = TEMP_NAME);
  /// The stream to write to while open.
  std::FILE* stream() const { return stream_; }
  /// The path as it was named.
  const std::string& path() const { return path_; }
  /// Flushes, syncs and closes the file and renames it into place; false
  /// with `error` set, the temporary file removed.
  bool commit(std::string& error);
  /// Closes the file and removes the temporary one; the destination keeps
  /// what it had, unless it was being written in place.
  void abort();

  /// Flushes, syncs and closes without renaming; false with `error` set.
  bool finish(std::string& error);
  /// Renames a finished file into place, or, for a user's file whose
  /// folder refuses the rename, copies it over the file in place; false
  /// with `error` set.
  bool rename_into_place(std::string& error);

 private:
  /// Writes the finished temporary file over the target in place.
  bool copy_into_place(std::string& error);

  std::FILE* stream_ = nullptr;
  file_channel* channel_ = nullptr;  ///< owned by `stream_`
  std::string path_;                 ///< as named
  std::string target_;  ///< the file replaced: `path_`, or a link's target
  std::string temp_;    ///< empty when written in place
  int slot_ = -1;       ///< the temporary file's record
  bool in_place_ok_ = false;  ///< a user's regular file, writable in place
  bool has_mode_ = false;
  unsigned mode_ = 0;  ///< the permissions the new file gets
};

/// Writes `bytes` to `path` whole; false with `error` set.
bool write_named_file(const std::string& path, const std::string& bytes,
                      named_by who, std::string& error);

/// Finishes every file, then renames them all into place, so that none
/// replaces its old one unless all were written; false with `error` set,
/// every temporary file removed.
bool commit_together(std::vector<output_file>& files, std::string& error);

/// Whether the program can make files in `dir` (an existing directory):
/// false with `error` set to the reason. Removes the temporary files of
/// dead writers there first.
bool check_output_dir(const std::string& dir, std::string& error);

}  // namespace tickplan

#endif  // TICKPLAN_CLI_NAMED_FILE_H_
