/*
 * Guards an output directory with a file lock and records finished rows so that an interrupted
 * sweep can go on. Rows pass from add() through stdio to the file, and flush() follows them with a
 * checkpoint made from the running digest and count. On a resume, read() hands back the rows that
 * a checkpoint vouches for, and start() writes them into a fresh journal before add() may be
 * called. copy_rows() then reads the file back by its path, and remove() deletes it.
 */
#include "sweep/journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <new>

#include "sweep/output.h"
#include "sweep/per_set.h"
#include "sweep/runner.h"

namespace tickplan {

namespace {

constexpr const char* PROGRAM_WORDS = "# tickplan-sweep ";
constexpr const char* JOURNAL_WORDS = " journal: ";
constexpr const char* CHECKPOINT = "# rows ";
constexpr const char* LOCK_NAME = ".tickplan-sweep.lock";
constexpr const char* JOURNAL_NAME = ".tickplan-sweep.journal";
constexpr auto FLUSH_EVERY = std::chrono::seconds(2);
// Longer than any line a sweep writes; a longer one is not the sweep's.
constexpr std::size_t LONGEST_LINE = 4096;

// The process number written in a lock file, or "an unknown process".
std::string holder_of(int fd) {
  // One byte is kept back from pread. Reading at offset 0 leaves the descriptor's own position
  // alone.
  char text[32] = {};
  ssize_t got = pread(fd, text, sizeof text - 1, 0);
  std::string pid =
      got > 0 ? std::string(text, static_cast<std::size_t>(got)) : "";
  while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' '))
    pid.pop_back();
  // The file may still be empty when the holder has taken the lock but not yet written its number.
  if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos)
    return "an unknown process";
  return "process " + pid;
}

// Whether the row is the set at `position` of the plan's shard, written as
// the sweep writes it.
bool is_row_at(const std::string& line, const sweep_plan& plan,
               uint64_t position) {
  std::optional<set_row> row = parse_row_line(line);
  if (!row) return false;
  uint64_t global = plan.shard.index + position * plan.shard.count;
  row->point = global / plan.sets;
  std::vector<double> points = sweep_points(plan);
  // The bound on the point comes first, as it guards the lookup after it and refuses rows past the
  // sweep's end. Writing the row again and comparing the text refuses other spellings of the same
  // values.
  return row->point < points.size() && row->utilisation == points[row->point] &&
         row->index == global % plan.sets + 1 &&
         row->seed == sweep_set_seed(plan.seed, point_key(row->utilisation),
                                     row->index) &&
         row_line(*row) == line;
}

// "# rows N sha256 D".
std::string checkpoint_line(uint64_t rows, const std::string& digest) {
  // Both flush() and read() build the line here, so read() can compare whole lines and need not
  // parse one.
  return CHECKPOINT + std::to_string(rows) + " sha256 " + digest;
}

// Why a journal whose opening line is `line` is not this sweep's: another
// version's, an earlier one's that named none, or other options'.
std::string foreign_journal(const std::string& path, const std::string& line) {
  std::string head = PROGRAM_WORDS;
  std::size_t words = line.find(JOURNAL_WORDS);
  std::string shown = line.substr(0, std::min(line.size(), LONGEST_LINE));
  if (line.compare(0, head.size(), head) != 0 || words == std::string::npos)
    return path +
           " was written by an earlier tickplan-sweep, which named no version (" +
           shown + ")";
  // The version is what stands between the two fixed texts: the head is 17 characters, so with the
  // journal words found at 20 it is the 3 characters from 17.
  std::string version = line.substr(head.size(), words - head.size());
  if (version != TICKPLAN_VERSION) {
    return path + " was written by tickplan-sweep " +
           version.substr(0, std::min(version.size(), std::size_t{64})) +
           ", not by this one (" + TICKPLAN_VERSION + ")";
  }
  // The position was found in the uncut line, while the text shown may be cut; substr throws when
  // its start lies past the end, hence the min.
  return path + " comes from a sweep with other options (" +
         shown.substr(
             std::min(shown.size(), words + std::strlen(JOURNAL_WORDS))) +
         ")";
}

}  // namespace

std::string journal_opening(const sweep_plan& plan) {
  // The program's words are taken off the front so that the version can go between them and the
  // options.
  std::string options = opening_line(plan).substr(std::strlen(PROGRAM_WORDS));
  return PROGRAM_WORDS + std::string(TICKPLAN_VERSION) + JOURNAL_WORDS +
         options;
}

// Closing the descriptor gives up the lock. The file stays, since removing it could let two sweeps
// lock different files under one name.
dir_lock::~dir_lock() {
  if (fd_ >= 0) close(fd_);
}

bool dir_lock::take(const std::string& dir, std::FILE* err) {
  std::string path = output_path(dir, LOCK_NAME);
  // Opened without O_TRUNC, because the lock is not held yet and the number inside may be that of
  // a running sweep, which holder_of() needs to read.
  fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    std::fprintf(err, "tickplan-sweep: cannot lock --out %s: %s: %s\n",
                 dir.c_str(), path.c_str(), std::strerror(errno));
    return false;
  }
  if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    // Kept at once, as the calls that follow may change errno.
    int why = errno;
    if (why == EWOULDBLOCK) {
      std::fprintf(
          err,
          "tickplan-sweep: --out %s is in use by another sweep (%s); wait for it to end or choose another directory\n",
          dir.c_str(), holder_of(fd_).c_str());
    } else {
      std::fprintf(err, "tickplan-sweep: cannot lock --out %s: %s\n",
                   dir.c_str(), std::strerror(why));
    }
    return false;
  }
  std::string pid = std::to_string(getpid()) + "\n";
  // Emptied first, or a shorter number would leave the tail of a longer one: "99" over "12345"
  // would give "99", a newline and "45", which holder_of() cannot read as a number.
  if (ftruncate(fd_, 0) != 0 || pwrite(fd_, pid.data(), pid.size(), 0) !=
                                    static_cast<ssize_t>(pid.size())) {
    std::fprintf(err, "tickplan-sweep: cannot lock --out %s: %s\n", dir.c_str(),
                 std::strerror(errno));
    return false;
  }
  return true;
}

// Leaves the journal on disk for a later resume. Rows that fclose writes out here have no
// checkpoint after them, so read() drops them.
journal::~journal() {
  if (file_ != nullptr) std::fclose(file_);
}

// `rows` must come in empty, because its size gives the position of the next row. After false it
// may already hold rows from earlier checkpoints.
bool journal::read(const std::string& dir, const std::string& opening,
                   const sweep_plan& plan, std::vector<std::string>& rows,
                   std::FILE* err) {
  std::string path = output_path(dir, JOURNAL_NAME);
  std::ifstream in(path, std::ios::binary);
  if (!in) return true;
  std::string text((std::istreambuf_iterator<char>(in)),
                   std::istreambuf_iterator<char>());
  // A line cut by the end of the file was being written when the sweep
  // was killed; it is dropped and made again.
  std::size_t end = text.rfind('\n');
  text.resize(end == std::string::npos ? 0 : end + 1);
  std::size_t at = text.find('\n');
  if (at == std::string::npos) return true;
  if (text.compare(0, at, opening) != 0 || at != opening.size()) {
    std::fprintf(
        err,
        "tickplan-sweep: --resume: %s; run without --resume to start afresh\n",
        foreign_journal(path, text.substr(0, at)).c_str());
    return false;
  }
  // The rows since the last checkpoint, kept once the next one vouches
  // for them; those after the last one are made again.
  line_digest digest;
  // Lines go in just as start() and add() put them in: the opening line, then the rows, without
  // the checkpoints.
  digest.add_line(opening);
  std::vector<std::string> pending;
  std::size_t line_number = 1;
  for (std::size_t start = at + 1; start < text.size();) {
    // Always finds a newline, since the text was cut to end with one.
    std::size_t next = text.find('\n', start);
    std::string line = text.substr(start, next - start);
    start = next + 1;
    ++line_number;
    if (line.compare(0, std::strlen(CHECKPOINT), CHECKPOINT) == 0) {
      // The count runs from the journal's start: with 3 rows kept and 2 pending, the line must say
      // 5.
      if (line != checkpoint_line(rows.size() + pending.size(), digest.hex())) {
        std::fprintf(
            err,
            "tickplan-sweep: --resume: %s line %zu: the rows before do not match the journal's checkpoint; the journal was changed after the sweep wrote it; run without --resume to start afresh\n",
            path.c_str(), line_number);
        return false;
      }
      for (std::string& row : pending) rows.push_back(std::move(row));
      pending.clear();
      continue;
    }
    if (line.size() > LONGEST_LINE ||
        !is_row_at(line, plan, rows.size() + pending.size())) {
      std::fprintf(
          err,
          "tickplan-sweep: --resume: %s line %zu: not the next set of this sweep; run without --resume to start afresh\n",
          path.c_str(), line_number);
      return false;
    }
    // The digest takes the line before it is moved away.
    digest.add_line(line);
    pending.push_back(std::move(line));
  }
  return true;
}

bool journal::start(const std::string& dir, const std::string& opening,
                    const std::vector<std::string>& rows, std::FILE* err) {
  path_ = output_path(dir, JOURNAL_NAME);
  // Written anew beside the old one and renamed over it, so that the
  // rows kept are never lost to a write that fails half way.
  std::string temp = path_ + ".new";
  // A file left by an interrupted start would make the O_EXCL open fail.
  unlink(temp.c_str());
  int fd = open(temp.c_str(),
                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  file_ = fd < 0 ? nullptr : fdopen(fd, "wb");
  if (file_ == nullptr && errno == ENOMEM) {
    close(fd);
    unlink(temp.c_str());
    throw std::bad_alloc();
  }
  if (file_ == nullptr) {
    std::fprintf(err, "tickplan-sweep: cannot write %s: %s\n", temp.c_str(),
                 std::strerror(errno));
    if (fd >= 0) close(fd);
    return false;
  }
  // Started again from nothing, so that the first checkpoint covers just what this new file holds.
  digest_ = line_digest();
  digest_.add_line(opening);
  rows_ = 0;
  std::fprintf(file_, "%s\n", opening.c_str());
  for (const std::string& row : rows) {
    std::fprintf(file_, "%s\n", row.c_str());
    digest_.add_line(row);
    ++rows_;
  }
  // The flush comes before the rename, so the old journal is replaced only once the new rows and
  // their checkpoint are synced. The open stream follows the file to its new name, and add() goes
  // on writing there.
  if (!flush() || rename(temp.c_str(), path_.c_str()) != 0) {
    std::fprintf(err, "tickplan-sweep: cannot write %s: %s\n", path_.c_str(),
                 std::strerror(errno));
    unlink(temp.c_str());
    return false;
  }
  return true;
}

// Needs a start() that succeeded, and rows in the shard's order, since read() checks each by its
// position.
void journal::add(const std::string& row) {
  std::fputs(row.c_str(), file_);
  std::fputc('\n', file_);
  digest_.add_line(row);
  ++rows_;
  // A journal that cannot be written (a full disk) ends the sweep now
  // rather than after sets whose results could not be kept.
  if (std::chrono::steady_clock::now() - flushed_ >= FLUSH_EVERY && !flush()) {
    throw sweep_fault{1, "tickplan-sweep: cannot write " + path_ + ": " +
                             std::strerror(errno) + "\n"};
  }
}

bool journal::flush() {
  flushed_ = std::chrono::steady_clock::now();
  std::fprintf(file_, "%s\n", checkpoint_line(rows_, digest_.hex()).c_str());
  // fflush hands the buffer to the system and fdatasync waits for the disk. ferror also tells of
  // earlier writes that failed, whose results add() does not look at.
  return std::fflush(file_) == 0 && fdatasync(fileno(file_)) == 0 &&
         !std::ferror(file_);
}

// Reads the file and not the stream's buffer, so call flush() first or the latest rows may be
// absent. The result speaks for the reading alone; failed writes show in the error state of `out`.
bool journal::copy_rows(std::FILE* out) const {
  std::ifstream in(path_, std::ios::binary);
  if (!in && errno == ENOMEM) throw std::bad_alloc();
  if (!in) return false;
  std::string line;
  std::getline(in, line);  // the opening line
  while (std::getline(in, line)) {
    if (line.compare(0, std::strlen(CHECKPOINT), CHECKPOINT) == 0) continue;
    std::fwrite(line.data(), 1, line.size(), out);
    std::fputc('\n', out);
  }
  return !in.bad();
}

void journal::remove() {
  if (file_ != nullptr) std::fclose(file_);
  // Cleared so that the destructor does not close the stream a second time.
  file_ = nullptr;
  unlink(path_.c_str());
}

}  // namespace tickplan
