#include "cli/temp_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>

namespace tickplan {

namespace {

// The records live in a fixed table, never on the heap, so that a signal
// handler can read them at any moment: a slot's path is written before
// it is marked in use, and only whole paths are ever seen.
constexpr int SLOTS = 64;

struct temp_slot {
  std::atomic<bool> used{false};
  char path[PATH_MAX];
};

temp_slot slots[SLOTS];
std::mutex claim_lock;

// Every signal whose default action ends the process (with or without a
// core), so that none of them leaves a temporary file behind: those of a
// terminal and of kill, the faults of a bug (SIGABRT, SIGSEGV, ...), the
// limits (SIGXCPU, SIGXFSZ), a pipe with no reader, and the real-time
// signals. SIGKILL and SIGSTOP cannot be caught.
constexpr int ENDING[] = {SIGHUP,
                          SIGINT,
                          SIGQUIT,
                          SIGILL,
                          SIGTRAP,
                          SIGABRT,
                          SIGBUS,
                          SIGFPE,
                          SIGUSR1,
                          SIGSEGV,
                          SIGUSR2,
                          SIGPIPE,
                          SIGALRM,
                          SIGTERM,
                          SIGXCPU,
                          SIGXFSZ,
                          SIGVTALRM,
                          SIGPROF,
                          SIGIO,
                          SIGPWR,
                          SIGSYS
#ifdef SIGSTKFLT
                          ,
                          SIGSTKFLT
#endif
};

// The set of every signal above and of the real-time ones.
sigset_t ending_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : ENDING) sigaddset(&set, signal_number);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number)
    sigaddset(&set, signal_number);
  return set;
}

// Removes the files, then ends the process by the same signal with its
// default action, so that the parent sees how it ended.
extern "C" void on_signal(int signal_number) {
  int saved = errno;
  remove_temp_files();
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  sigaction(signal_number, &plain, nullptr);
  // Delivered when the handler returns; a fault (SIGSEGV) comes again
  // from the same instruction, now with its default action.
  raise(signal_number);
  errno = saved;
}

// Catches the signals that end a run, once; a signal that the process was
// started ignoring (nohup, a file-size limit whose SIGXFSZ is ignored, so
// that the write fails with EFBIG instead) or that another part of the
// process handles (a sanitizer, the sweep's SIGINT) stays as it was.
void catch_signals() {
  static std::once_flag once;
  std::call_once(once, [] {
    sigset_t all = ending_signals();
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
      if (sigismember(&all, signal_number) != 1) continue;
      struct sigaction old {};
      if (sigaction(signal_number, nullptr, &old) != 0 ||
          (old.sa_flags & SA_SIGINFO) != 0 || old.sa_handler != SIG_DFL)
        continue;
      struct sigaction mine {};
      mine.sa_handler = on_signal;
      mine.sa_mask = all;
      sigaction(signal_number, &mine, nullptr);
    }
  });
}

// The process id in a name made from TEMP_NAME, or 0 when it is not one:
// ".tickplan-", decimal digits, "-" and the six letters of mkstemp.
pid_t pid_in_name(const char* name) {
  static constexpr char PREFIX[] = ".tickplan-";
  std::size_t prefix = sizeof PREFIX - 1;
  if (std::strncmp(name, PREFIX, prefix) != 0) return 0;
  const char* at = name + prefix;
  long pid = 0;
  int digits = 0;
  for (; *at >= '0' && *at <= '9' && digits < 10; ++at, ++digits)
    pid = pid * 10 + (*at - '0');
  if (digits == 0 || name[prefix] == '0' || *at != '-' || pid > INT_MAX)
    return 0;
  ++at;
  int letters = 0;
  for (; (*at >= '0' && *at <= '9') || (*at >= 'a' && *at <= 'z') ||
         (*at >= 'A' && *at <= 'Z');
       ++at)
    ++letters;
  return *at == '\0' && letters == 6 ? static_cast<pid_t>(pid) : 0;
}

// Whether the file `name` in the open folder `dir_fd` was left by a dead
// process: its process is gone and no one holds the file locked (the lock
// also keeps the file of a live writer that another pid namespace shares
// the folder with).
bool left_by_dead_process(int dir_fd, const char* name) {
  pid_t pid = pid_in_name(name);
  if (pid == 0 || pid == ::getpid()) return false;
  if (::kill(pid, 0) == 0 || errno != ESRCH) return false;
  int fd = ::openat(dir_fd, name,
                    O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool dead = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
              ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return dead;
}

}  // namespace

std::string temp_pattern(const std::string& dir, const char* temp_name) {
  std::string name = temp_name;
  std::string::size_type pid = name.find("PID");
  if (pid != std::string::npos)
    name.replace(pid, 3, std::to_string(::getpid()));
  return dir + name;
}

int make_temp_file(char* pattern, int& slot) {
  catch_signals();
  std::size_t length = std::strlen(pattern);
  if (length >= PATH_MAX) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::lock_guard<std::mutex> hold(claim_lock);
  for (slot = 0; slot < SLOTS && slots[slot].used.load(); ++slot) {
  }
  if (slot == SLOTS) {
    errno = EMFILE;
    return -1;
  }
  // A signal between mkstemp and the record would leave the file behind.
  sigset_t caught = ending_signals(), old;
  pthread_sigmask(SIG_BLOCK, &caught, &old);
  int fd = mkostemp(pattern, O_CLOEXEC);
  int saved = errno;
  if (fd >= 0) {
    // Held until the file is closed: a sign to later programs that its
    // writer lives.
    ::flock(fd, LOCK_EX | LOCK_NB);
    std::memcpy(slots[slot].path, pattern, length + 1);
    slots[slot].used.store(true);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  errno = saved;
  return fd;
}

void forget_temp_file(int slot) {
  if (slot >= 0 && slot < SLOTS) slots[slot].used.store(false);
}

void remove_temp_files() {
  for (temp_slot& slot : slots) {
    if (slot.used.load()) unlink(slot.path);
  }
}

void remove_dead_temp_files(const std::string& dir) {
  static std::mutex lock;
  static std::set<std::string> swept;
  {
    std::lock_guard<std::mutex> hold(lock);
    if (!swept.insert(dir).second) return;
  }
  DIR* folder = ::opendir(dir.empty() ? "." : dir.c_str());
  if (folder == nullptr) return;
  int dir_fd = ::dirfd(folder);
  // A file that cannot be removed stays, as it would without this.
  while (const struct dirent* entry = ::readdir(folder)) {
    if (left_by_dead_process(dir_fd, entry->d_name))
      ::unlinkat(dir_fd, entry->d_name, 0);
  }
  ::closedir(folder);
}

}  // namespace tickplan
