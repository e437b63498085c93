#include "trace/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

namespace tickplan {

bool write_stream(std::FILE* stream, const std::string& bytes) {
  bool written =
      std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
  return std::fflush(stream) == 0 && written && !std::ferror(stream);
}

namespace {

// Opens a new file beside the target, under a name no other file has, with
// the permissions the umask leaves of rw-rw-rw-; -1 when none can be made.
int open_beside(const std::string& path, std::string& temp) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string::size_type slash = path.rfind('/');
    std::string directory =
        slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string name =
        slash == std::string::npos ? path : path.substr(slash + 1);
    temp = directory + "." + name + "." + std::to_string(::getpid()) + "." +
           std::to_string(counter++) + ".tmp";
    int fd =
        ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Writes every byte to the descriptor, retrying short writes.
bool write_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool write_file_whole(const std::string& path, const std::string& bytes,
                      std::string& error) {
  std::string temp;
  int fd = open_beside(path, temp);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  // A file that is replaced keeps its permissions.
  struct stat existing;
  bool ok = write_all(fd, bytes);
  if (ok && ::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    ok = ::fchmod(fd, existing.st_mode & 07777) == 0;
  }
  ok = ok && ::fsync(fd) == 0;
  int saved = errno;
  ok = ::close(fd) == 0 && ok;
  if (ok && ::rename(temp.c_str(), path.c_str()) == 0) return true;
  error = std::strerror(ok ? errno : saved);
  ::unlink(temp.c_str());
  return false;
}

}  // namespace tickplan
