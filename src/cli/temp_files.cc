#include "cli/temp_files.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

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

constexpr int CAUGHT[] = {SIGINT, SIGTERM, SIGHUP};

// Removes the files, then ends the process by the same signal with its
// default action, so that the parent sees how it ended.
extern "C" void on_signal(int signal_number) {
  int saved = errno;
  remove_temp_files();
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  sigaction(signal_number, &plain, nullptr);
  raise(signal_number);  // delivered when the handler returns
  errno = saved;
}

// Catches the signals that end a run, once; a signal that the process was
// started ignoring (nohup) stays ignored.
void catch_signals() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int signal_number : CAUGHT) {
      struct sigaction old {};
      if (sigaction(signal_number, nullptr, &old) != 0 ||
          old.sa_handler != SIG_DFL)
        continue;
      struct sigaction mine {};
      mine.sa_handler = on_signal;
      sigemptyset(&mine.sa_mask);
      for (int other : CAUGHT) sigaddset(&mine.sa_mask, other);
      sigaction(signal_number, &mine, nullptr);
    }
  });
}

}  // namespace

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
  sigset_t caught, old;
  sigemptyset(&caught);
  for (int signal_number : CAUGHT) sigaddset(&caught, signal_number);
  pthread_sigmask(SIG_BLOCK, &caught, &old);
  int fd = mkostemp(pattern, O_CLOEXEC);
  int saved = errno;
  if (fd >= 0) {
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

}  // namespace tickplan
