// Without a sanitizer, malloc, calloc and realloc are replaced, so that C
// code (stdio, GMP) meets the refusals too, with errno ENOMEM as the C
// library sets it; operator new is counted through malloc. Under a
// sanitizer, which owns malloc, only operator new is replaced.
#include "refusal.h"

#include <cerrno>
#include <cstdlib>
#include <new>
#include <regex>

namespace tickplan::testing {

constinit refusal_plan plan;

void arm(long refuse_at, bool from_then_on) {
  plan.seen.store(0);
  plan.refuse_at = refuse_at;
  plan.from_then_on = from_then_on;
  plan.armed.store(true);
}

long disarm() {
  plan.armed.store(false);
  return plan.seen.load();
}

bool fewer_threads(const std::string& err, const std::string& full_err) {
  static const std::regex said(
      "tickplan-sweep: only [0-9]+ of [0-9]+ threads could be started; going on with [0-9]+\n");
  std::size_t line = err.find('\n');
  return line != std::string::npos &&
         std::regex_match(err.substr(0, line + 1), said) &&
         err.substr(line + 1) == full_err;
}

namespace {

// Whether this allocation is refused; counts it while armed.
bool refuse_allocation() {
  if (!plan.armed.load(std::memory_order_relaxed)) return false;
  long n = plan.seen.fetch_add(1, std::memory_order_relaxed) + 1;
  if (plan.refuse_at == 0) return false;
  return plan.from_then_on ? n >= plan.refuse_at : n == plan.refuse_at;
}

}  // namespace

}  // namespace tickplan::testing

using tickplan::testing::refuse_allocation;

#if !TICKPLAN_OOM_SANITIZED
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void __libc_free(void* block);

void* malloc(std::size_t size) {
  if (refuse_allocation()) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) {
  if (refuse_allocation()) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_calloc(count, size);
}

void* realloc(void* block, std::size_t size) {
  if (refuse_allocation()) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_realloc(block, size);
}

void free(void* block) {
  __libc_free(block);
}
}
#endif

// As the standard's operator new: a failed allocation calls the new
// handler, if there is one, and tries again, else throws std::bad_alloc.
void* operator new(std::size_t size) {
  for (;;) {
    bool refused = TICKPLAN_OOM_SANITIZED && refuse_allocation();
    void* block = refused ? nullptr : std::malloc(size == 0 ? 1 : size);
    if (block != nullptr) return block;
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
// Out of line, so that the compiler does not take the free() of a block
// that it saw come from operator new for a mismatch.
[[gnu::noinline]] static void release(void* block) noexcept {
  std::free(block);
}
void operator delete(void* block) noexcept {
  release(block);
}
void operator delete[](void* block) noexcept {
  release(block);
}
void operator delete(void* block, std::size_t) noexcept {
  release(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  release(block);
}
