/*
 * Collects text in a block that is written to a stream when room runs out, or grows when there is
 * no stream. Writers go through put() or the pair reserve() and commit(), and finish() or take()
 * ends the work. A failed write is remembered in failed_ and reported only by finish().
 */
#include "trace/sink.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace tickplan {

// The string is sized in full at once; used_, not its size, marks where the text ends.
text_sink::text_sink(std::FILE* stream)
    : stream_(stream), block_(BLOCK_BYTES, '\0') {}

namespace {

// "00" to "99", two digits at a time.
constexpr std::array<char, 200> DIGIT_PAIRS = [] {
  std::array<char, 200> pairs{};
  for (std::size_t k = 0; k < 100; ++k) {
    pairs[2 * k] = static_cast<char>('0' + k / 10);
    pairs[2 * k + 1] = static_cast<char>('0' + k % 10);
  }
  return pairs;
}();

}  // namespace

char* write_decimal(char* at, int value) {
  auto v = static_cast<unsigned>(value);
  if (value < 0) {
    *at++ = '-';
    // Negating as unsigned also works for the lowest int, whose positive value no int can hold.
    v = 0u - v;
  }
  std::size_t digits = v < 10       ? 1
                       : v < 100    ? 2
                       : v < 1000   ? 3
                       : v < 10000  ? 4
                       : v < 100000 ? 5
                                    : 0;
  if (digits == 0) return std::to_chars(at, at + text_sink::INT_ROOM, v).ptr;
  char* end = at + digits;
  char* p = end;
  // Pairs are filled in from the right: 12345 writes 45, then 23, and leaves 1 for the single
  // digit below.
  for (; v >= 100; v /= 100) {
    p -= 2;
    std::memcpy(p, &DIGIT_PAIRS[2 * (v % 100)], 2);
  }
  if (v >= 10) {
    std::memcpy(p - 2, &DIGIT_PAIRS[2 * v], 2);
  } else {
    p[-1] = static_cast<char>('0' + v);
  }
  return end;
}

void text_sink::put_int(int value) {
  char* at = reserve(INT_ROOM);
  commit(write_decimal(at, value));
}

char* text_sink::reserve(std::size_t bytes) {
  // make_room() may move or empty the block, so the pointer holds only until the next put or
  // reserve.
  if (room() < bytes) make_room(bytes);
  return block_.data() + used_;
}

// A sink into a stream writes the block out and starts again in the same
// room; one into memory doubles it. Text larger than a block grows it.
void text_sink::make_room(std::size_t bytes) {
  if (stream_ != nullptr && used_ > 0) {
    if (std::fwrite(block_.data(), 1, used_, stream_) != used_) failed_ = true;
    used_ = 0;
  }
  if (room() < bytes) block_.resize(std::max(block_.size() * 2, used_ + bytes));
}

bool text_sink::finish() {
  if (stream_ == nullptr) return true;
  if (used_ > 0 && std::fwrite(block_.data(), 1, used_, stream_) != used_)
    failed_ = true;
  used_ = 0;
  if (std::fflush(stream_) != 0 || std::ferror(stream_)) failed_ = true;
  return !failed_;
}

std::string text_sink::take() {
  // Cuts off the unused rest of the block.
  block_.resize(used_);
  used_ = 0;
  return std::move(block_);
}

}  // namespace tickplan
