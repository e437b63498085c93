#include "cli/named_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>

#include "cli/temp_files.h"

namespace tickplan {

namespace {

constexpr int MAX_LINKS = 40;

// The directory part of `path` with its slash, or "" for a bare name.
std::string directory_of(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// The permissions of a new file: rw-rw-rw- less the umask, read once.
unsigned new_file_mode() {
  static unsigned mode;
  static std::once_flag once;
  std::call_once(once, [] {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  });
  return mode;
}

// Follows the symlinks from `path` to the name that is not one (which may
// not exist yet); false with errno set.
bool follow_links(const std::string& path, std::string& target) {
  target = path;
  for (int hop = 0; hop < MAX_LINKS; ++hop) {
    struct stat st;
    if (::lstat(target.c_str(), &st) != 0) return errno == ENOENT;
    if (!S_ISLNK(st.st_mode)) return true;
    char link[PATH_MAX];
    ssize_t length = ::readlink(target.c_str(), link, sizeof link);
    if (length < 0) return false;
    if (length == static_cast<ssize_t>(sizeof link)) {
      errno = ENAMETOOLONG;
      return false;
    }
    std::string next(link, static_cast<std::size_t>(length));
    target = next[0] == '/' ? next : directory_of(target) + next;
  }
  errno = ELOOP;
  return false;
}

}  // namespace

struct file_channel {
  int fd;
  int error = 0;
};

namespace {

// Writes every byte or records why not; the stream's write function.
ssize_t channel_write(void* cookie, const char* bytes, std::size_t size) {
  auto* channel = static_cast<file_channel*>(cookie);
  std::size_t done = 0;
  while (done < size) {
    ssize_t wrote = ::write(channel->fd, bytes + done, size - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      // ENOSPC, EFBIG (a file-size limit whose SIGXFSZ is ignored), EIO.
      if (channel->error == 0) channel->error = wrote < 0 ? errno : EIO;
      return -1;
    }
    done += static_cast<std::size_t>(wrote);
  }
  return static_cast<ssize_t>(done);
}

// Closes the descriptor and frees the channel; the stream's close function.
int channel_close(void* cookie) {
  auto* channel = static_cast<file_channel*>(cookie);
  int closed = ::close(channel->fd);
  int reason = errno;
  delete channel;
  errno = reason;
  return closed;
}

// A stream on the descriptor that keeps the reason of a failed write in
// `channel`; memory that runs out is the run's end.
std::FILE* stream_on(int fd, file_channel*& channel) {
  try {
    channel = new file_channel{fd};
  } catch (...) {
    ::close(fd);
    throw;
  }
  cookie_io_functions_t io{};
  io.write = channel_write;
  io.close = channel_close;
  std::FILE* stream = ::fopencookie(channel, "w", io);
  if (stream == nullptr) {
    ::close(fd);
    delete channel;
    channel = nullptr;
    throw std::bad_alloc();
  }
  return stream;
}

bool refuse(std::string& error, int reason) {
  error = std::strerror(reason);
  return false;
}

// Copies what is left to read of `from` to `to`; 0, or the errno of the
// read or write that failed.
int copy_bytes(int from, int to) {
  char block[1 << 14];
  for (;;) {
    ssize_t got = ::read(from, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return got < 0 ? errno : 0;
    file_channel channel{to};
    if (channel_write(&channel, block, static_cast<std::size_t>(got)) < 0)
      return channel.error;
  }
}

}  // namespace

output_file::output_file(output_file&& other) noexcept {
  *this = std::move(other);
}

output_file& output_file::operator=(output_file&& other) noexcept {
  if (this == &other) return *this;
  abort();
  stream_ = other.stream_;
  channel_ = other.channel_;
  path_ = std::move(other.path_);
  target_ = std::move(other.target_);
  temp_ = std::move(other.temp_);
  slot_ = other.slot_;
  has_mode_ = other.has_mode_;
  mode_ = other.mode_;
  in_place_ok_ = other.in_place_ok_;
  other.stream_ = nullptr;
  other.channel_ = nullptr;
  other.temp_.clear();
  other.slot_ = -1;
  return *this;
}

output_file::~output_file() {
  abort();
}

bool output_file::open(const std::string& path, named_by who,
                       std::string& error, const char* temp_name) {
  abort();
  path_ = path;
  target_ = path;
  has_mode_ = false;
  in_place_ok_ = false;
  if (path.empty()) return refuse(error, ENOENT);
  struct stat st;
  bool exists = (who == named_by::user ? ::stat(path.c_str(), &st)
                                       : ::lstat(path.c_str(), &st)) == 0;
  if (!exists && errno != ENOENT) return refuse(error, errno);
  if (exists && S_ISDIR(st.st_mode)) return refuse(error, EISDIR);
  if (exists && who == named_by::user && !S_ISREG(st.st_mode)) {
    // A device, a FIFO, a terminal, a pipe behind /dev/stdout: what the
    // user named is written to, never replaced.
    int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return refuse(error, errno);
    stream_ = stream_on(fd, channel_);
    return true;
  }
  if (who == named_by::user && !follow_links(path, target_))
    return refuse(error, errno);
  struct stat found;
  bool replaces = ::lstat(target_.c_str(), &found) == 0;
  if (exists &&
      (!replaces || found.st_dev != st.st_dev || found.st_ino != st.st_ino)) {
    // The links led somewhere that is not the file itself (a deleted
    // file behind /proc/self/fd): write what the path opens.
    target_ = path;
    int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return refuse(error, errno);
    stream_ = stream_on(fd, channel_);
    return true;
  }
  if (replaces && S_ISREG(found.st_mode)) {
    has_mode_ = true;
    mode_ = found.st_mode & 07777;
    // As the shell's > and cp: a file the user may not write is not
    // replaced behind its back, whatever the folder allows.
    if (who == named_by::user &&
        ::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0)
      return refuse(error, errno);
    in_place_ok_ = who == named_by::user;
  }
  std::string dir = directory_of(target_);
  if (std::strstr(temp_name, "PID") != nullptr) remove_dead_temp_files(dir);
  std::string pattern = temp_pattern(dir, temp_name);
  int fd = make_temp_file(pattern.data(), slot_);
  if (fd < 0) {
    int reason = errno;
    // A writable file in a directory the user cannot write is written in
    // place: a cut file on failure, but the only way it can be written.
    bool locked_out = reason == EACCES || reason == EPERM;
    if (who != named_by::user || !locked_out || !replaces ||
        !S_ISREG(found.st_mode)) {
      return refuse(error, reason);
    }
    fd = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return refuse(error, errno);
    stream_ = stream_on(fd, channel_);
    return true;
  }
  temp_ = pattern;
  // The new file keeps the old one's permissions and, where allowed, its
  // owner; a new one gets what the umask leaves.
  ::fchmod(fd, has_mode_ ? mode_ : new_file_mode());
  if (replaces && S_ISREG(found.st_mode) &&
      ::fchown(fd, found.st_uid, found.st_gid) != 0) {
    // Not the owner: the file becomes the writer's, as any rewrite makes it.
  }
  stream_ = stream_on(fd, channel_);
  return true;
}

bool output_file::finish(std::string& error) {
  if (stream_ == nullptr) return refuse(error, EBADF);
  bool ok = std::fflush(stream_) == 0 && !std::ferror(stream_);
  // The first write that failed says why, however many came after it.
  int reason = channel_->error;
  // A pipe or a device cannot be synced, and need not be.
  struct stat st;
  if (ok && ::fstat(channel_->fd, &st) == 0 && S_ISREG(st.st_mode) &&
      ::fsync(channel_->fd) != 0) {
    ok = false;
    reason = errno;
  }
  if (std::fclose(stream_) != 0 && ok) {
    ok = false;
    reason = errno;
  }
  stream_ = nullptr;
  channel_ = nullptr;
  if (ok) return true;
  abort();
  return refuse(error, reason != 0 ? reason : EIO);
}

bool output_file::copy_into_place(std::string& error) {
  int from = ::open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
  int to = from < 0 ? -1
                    : ::open(target_.c_str(),
                             O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
  int reason = from < 0 || to < 0 ? errno : copy_bytes(from, to);
  if (reason == 0 && ::fsync(to) != 0) reason = errno;
  if (to >= 0 && ::close(to) != 0 && reason == 0) reason = errno;
  if (from >= 0) ::close(from);
  abort();
  return reason == 0 || refuse(error, reason);
}

bool output_file::rename_into_place(std::string& error) {
  if (temp_.empty()) return true;
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    int reason = errno;
    // A sticky folder (/tmp) lets only a file's owner replace it, though
    // another user may write it: the user's file is written in place, as
    // in a folder the user cannot write.
    if (in_place_ok_ && (reason == EPERM || reason == EACCES))
      return copy_into_place(error);
    abort();
    return refuse(error, reason);
  }
  // Forgotten only once renamed: a signal before then removes it.
  forget_temp_file(slot_);
  slot_ = -1;
  temp_.clear();
  return true;
}

bool output_file::commit(std::string& error) {
  return finish(error) && rename_into_place(error);
}

void output_file::abort() {
  if (stream_ != nullptr) std::fclose(stream_);
  stream_ = nullptr;
  channel_ = nullptr;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  forget_temp_file(slot_);
  slot_ = -1;
}

bool write_named_file(const std::string& path, const std::string& bytes,
                      named_by who, std::string& error) {
  output_file file;
  if (!file.open(path, who, error)) return false;
  std::fwrite(bytes.data(), 1, bytes.size(), file.stream());
  return file.commit(error);
}

bool commit_together(std::vector<output_file>& files, std::string& error) {
  bool ok = true;
  for (output_file& file : files) ok = ok && file.finish(error);
  for (output_file& file : files) ok = ok && file.rename_into_place(error);
  if (!ok) {
    for (output_file& file : files) file.abort();
  }
  return ok;
}

bool check_output_dir(const std::string& dir, std::string& error) {
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0) return refuse(error, errno);
  if (!S_ISDIR(st.st_mode)) return refuse(error, ENOTDIR);
  // Only making a file tells: permissions, a read-only mount, ACLs and
  // root's privileges all play a part.
  std::string folder = dir.empty() || dir.back() == '/' ? dir : dir + "/";
  // The folder a program writes into loses what a killed writer left,
  // whichever temporary names the program's own files take.
  remove_dead_temp_files(folder);
  std::string probe = temp_pattern(folder, TEMP_NAME);
  int slot = -1;
  int fd = make_temp_file(probe.data(), slot);
  if (fd < 0) return refuse(error, errno);
  ::close(fd);
  ::unlink(probe.c_str());
  forget_temp_file(slot);
  return true;
}

}  // namespace tickplan
