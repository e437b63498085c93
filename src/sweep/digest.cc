/*
 * Feeds lines into one running SHA-256 context and spells the digest so far in hex, so that lines
 * can still be added after it has been read.
 */
#include "sweep/digest.h"

#include <cstdint>

namespace tickplan {

line_digest::line_digest() {
  sha256_init(&context_);
}

void line_digest::add_line(std::string_view line) {
  sha256_update(&context_, line.size(),
                reinterpret_cast<const uint8_t*>(line.data()));
  const uint8_t newline = '\n';
  sha256_update(&context_, 1, &newline);
}

std::string line_digest::hex() const {
  // Taking the digest resets a context, so a copy gives it.
  sha256_ctx copy = context_;
  uint8_t bytes[SHA256_DIGEST_SIZE];
  sha256_digest(&copy, SHA256_DIGEST_SIZE, bytes);
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string text;
  for (uint8_t b : bytes) {
    // The high half comes first and leading zeros stay: byte 0x0a gives "0a".
    text += DIGITS[b >> 4];
    text += DIGITS[b & 15];
  }
  return text;
}

}  // namespace tickplan
