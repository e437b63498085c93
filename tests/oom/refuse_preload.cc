// Loaded with LD_PRELOAD into a program under test: counts the process's
// allocations (malloc, calloc, realloc) from its very first one, static
// initialisers included, refuses the one that TICKPLAN_REFUSE_AT names
// (and every later one with TICKPLAN_REFUSE_FROM_THEN_ON=1), and at exit
// writes the count to the file TICKPLAN_ALLOCATION_COUNT names. It uses
// nothing of the C++ runtime (the programs carry their own inside) and is
// linked with the C library alone.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
}

namespace {

std::atomic<long> seen{0};

// What the environment asks, read at the first allocation (getenv and
// strtol allocate nothing); -1 until then.
std::atomic<long> refuse_at{-1};
bool from_then_on = false;

// Whether this allocation is refused; counts it.
bool refused() {
  long n = seen.fetch_add(1, std::memory_order_relaxed) + 1;
  long at = refuse_at.load(std::memory_order_acquire);
  if (at < 0) {
    const char* on = std::getenv("TICKPLAN_REFUSE_FROM_THEN_ON");
    from_then_on = on != nullptr && on[0] == '1';
    const char* text = std::getenv("TICKPLAN_REFUSE_AT");
    at = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
    refuse_at.store(at, std::memory_order_release);
  }
  if (at == 0) return false;
  bool no = from_then_on ? n >= at : n == at;
  if (no) errno = ENOMEM;
  return no;
}

// Writes the count, with system calls only.
[[gnu::destructor]] void write_count() {
  const char* path = std::getenv("TICKPLAN_ALLOCATION_COUNT");
  if (path == nullptr) return;
  char text[32];
  int length = std::snprintf(text, sizeof text, "%ld\n", seen.load());
  int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  if (::write(fd, text, static_cast<std::size_t>(length)) < 0) {
  }
  ::close(fd);
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) {
  return refused() ? nullptr : __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) {
  return refused() ? nullptr : __libc_calloc(count, size);
}

void* realloc(void* block, std::size_t size) {
  return refused() ? nullptr : __libc_realloc(block, size);
}
}
