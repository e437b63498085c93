// Text written in pieces and handed to a stream a block at a time, so that
// a large document never stands whole in memory.
#ifndef TICKPLAN_TRACE_SINK_H_
#define TICKPLAN_TRACE_SINK_H_

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace tickplan {

/// Writes the decimal digits of the value at `at` (room for INT_ROOM
/// bytes) and returns their end. Faster than std::to_chars on the small
/// values of a job: the digits are counted by comparison, not by a loop.
char* write_decimal(char* at, int value);

/// A block of text on its way to a stream; with no stream, the whole text
/// stays in the block for the caller to take.
class text_sink {
 public:
  /// A sink into `stream`, or into memory for null.
  explicit text_sink(std::FILE* stream = nullptr);
  /// Appends the text, handing the block over when it is full.
  void put(std::string_view text) {
    if (text.size() > room()) make_room(text.size());
    std::memcpy(block_.data() + used_, text.data(), text.size());
    used_ += text.size();
  }
  /// Appends the character.
  void put(char c) {
    if (room() == 0) make_room(1);
    block_[used_++] = c;
  }
  /// Appends the decimal digits of the value.
  void put_int(int value);
  /// Room for an int's digits and sign.
  static constexpr std::size_t INT_ROOM = 12;
  /// Where the next `bytes` of text may be written directly; commit()
  /// then takes those written.
  char* reserve(std::size_t bytes);
  /// Takes the text written after reserve() up to `end`.
  void commit(const char* end) {
    used_ = static_cast<std::size_t>(end - block_.data());
  }
  /// Hands the rest to the stream and flushes it; false when any write
  /// to the stream failed.
  bool finish();
  /// The text, when the sink writes into memory.
  std::string take();

 private:
  static constexpr std::size_t BLOCK_BYTES = std::size_t{1} << 16;
  std::size_t room() const { return block_.size() - used_; }
  /// Hands the block over, or grows it in memory, so that `bytes` fit.
  void make_room(std::size_t bytes);

  std::FILE* stream_;
  std::string block_;  ///< its first `used_` bytes hold text
  std::size_t used_ = 0;
  bool failed_ = false;
};

}  // namespace tickplan

#endif  // TICKPLAN_TRACE_SINK_H_
