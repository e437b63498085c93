// The SHA-256 digest of a shard's rows, which its closing line carries so
// that merge can tell a file edited after it was written.
#ifndef TICKPLAN_SWEEP_DIGEST_H_
#define TICKPLAN_SWEEP_DIGEST_H_

#include <nettle/sha2.h>

#include <string>
#include <string_view>

namespace tickplan {

/// SHA-256 over the lines added, each with its newline.
class line_digest {
 public:
  line_digest();
  /// Adds one line; `line` holds no newline.
  void add_line(std::string_view line);
  /// The digest so far in 64 lower-case hexadecimal digits.
  std::string hex() const;

 private:
  sha256_ctx context_;
};

}  // namespace tickplan

#endif  // TICKPLAN_SWEEP_DIGEST_H_
