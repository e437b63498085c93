// What a sweep keeps in its output directory while it runs: a lock that
// keeps a second sweep out, and a journal of the sets done, from which an
// interrupted sweep goes on.
#ifndef TICKPLAN_SWEEP_JOURNAL_H_
#define TICKPLAN_SWEEP_JOURNAL_H_

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "sweep/digest.h"
#include "sweep/plan.h"

namespace tickplan {

/// DIR/.tickplan-sweep.lock held with flock while the sweep runs; the
/// system lets it go when the process ends, however it ends.
class dir_lock {
 public:
  dir_lock() = default;
  dir_lock(const dir_lock&) = delete;
  dir_lock& operator=(const dir_lock&) = delete;
  ~dir_lock();
  /// Takes the lock, writing this process's number into the file; false
  /// after a message naming the directory and the holder on `err`.
  bool take(const std::string& dir, std::FILE* err);

 private:
  int fd_ = -1;
};

/// The journal's opening line: the program and its version, then the
/// sweep's options (and shard), so that a journal of another version or
/// of other options is never resumed.
std::string journal_opening(const sweep_plan& plan);

/// DIR/.tickplan-sweep.journal: its opening line, then the line of every
/// set done, in order, and at every flush to disk (every few seconds) a
/// checkpoint "# rows N sha256 D", D the SHA-256 of every line before it
/// but the checkpoints, so that a row changed after it was written is
/// told.
class journal {
 public:
  journal() = default;
  journal(const journal&) = delete;
  journal& operator=(const journal&) = delete;
  ~journal();
  /// The row lines of a journal that `opening` began, up to its last
  /// checkpoint (the rows after it are made again); none when there is
  /// no journal. False after a message when the journal comes from
  /// another version or sweep, a checkpoint does not match the rows
  /// before it, or a line is not the next row of the sweep.
  static bool read(const std::string& dir, const std::string& opening,
                   const sweep_plan& plan, std::vector<std::string>& rows,
                   std::FILE* err);
  /// Starts a new journal with the opening line and the rows kept; false
  /// after a message.
  bool start(const std::string& dir, const std::string& opening,
             const std::vector<std::string>& rows, std::FILE* err);
  /// Adds a row line; flushes to disk when the last flush is a while ago,
  /// throwing a sweep_fault when that fails.
  void add(const std::string& row);
  /// Writes a checkpoint and flushes to disk now; false when a write
  /// failed.
  bool flush();
  /// The rows, without the opening line and the checkpoints, to `out`;
  /// false when the journal cannot be read back.
  bool copy_rows(std::FILE* out) const;
  /// Closes and removes the journal: the sweep's files are in place.
  void remove();
  /// Where it is.
  const std::string& path() const { return path_; }

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
  line_digest digest_;  ///< of the opening line and the rows so far
  uint64_t rows_ = 0;
  std::chrono::steady_clock::time_point flushed_;
};

}  // namespace tickplan

#endif  // TICKPLAN_SWEEP_JOURNAL_H_
