/*
 * Turns raw bytes into text that can be placed inside XML, JSON or CSV. The XML and JSON writers
 * first pass their input through the UTF-8 cleaner, which walks it one sequence at a time, and
 * then escape the result byte by byte. The CSV and letter-list writers take their text as it
 * comes, without cleaning. Nothing is shared between calls; each builds and returns its own
 * string.
 */
#include "cli/text.h"

#include <cstdint>

namespace tickplan {

namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

// The length of the well-formed UTF-8 sequence at the start of `s`, or 0.
std::size_t sequence_length(std::string_view s) {
  // The cast keeps bytes from 0x80 up from turning negative where char is signed. `s` must not be
  // empty, as its first byte is read unchecked.
  auto byte = [&](std::size_t i) { return static_cast<uint8_t>(s[i]); };
  uint8_t lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length;
  uint32_t code;
  // C0 and C1 could only start overlong forms, so two-byte leads begin at C2.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
  } else {
    return 0;
  }
  if (s.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0u) != 0x80u) return 0;
    code = (code << 6) | (byte(i) & 0x3Fu);
  }
  // Overlong forms, surrogates, code points past U+10FFFF and the two
  // non-characters that XML forbids.
  static constexpr uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  // E0 80 80 decodes to 0, below the 0x800 that three bytes must reach; ED A0 80 decodes to the
  // surrogate 0xD800.
  if (code < least[length] || (code >= 0xD800 && code <= 0xDFFF) ||
      code > 0x10FFFF)
    return 0;
  if (code == 0xFFFE || code == 0xFFFF) return 0;
  return length;
}

}  // namespace

std::string clean_utf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  while (!bytes.empty()) {
    std::size_t length = sequence_length(bytes);
    bool control =
        length == 1 &&
        (static_cast<uint8_t>(bytes[0]) < 0x20 || bytes[0] == 0x7F) &&
        bytes[0] != '\t';
    if (length == 0 || control) {
      text += REPLACEMENT;
      // Skipping a single byte lets decoding resume at the next one: E2 82 41 gives two
      // replacements, then "A".
      length = 1;
    } else {
      text.append(bytes.substr(0, length));
    }
    bytes.remove_prefix(length);
  }
  return text;
}

std::string xml_escape(std::string_view bytes) {
  std::string text;
  // Going byte by byte is sound because every byte of a multi-byte sequence is 0x80 or more and so
  // matches no case.
  for (char c : clean_utf8(bytes)) {
    switch (c) {
      case '&':
        text += "&amp;";
        break;
      case '<':
        text += "&lt;";
        break;
      case '>':
        text += "&gt;";
        break;
      case '"':
        text += "&quot;";
        break;
      case '\'':
        text += "&apos;";
        break;
      default:
        text += c;
    }
  }
  return text;
}

std::string json_quoted(std::string_view bytes) {
  static constexpr char HEX[] = "0123456789abcdef";
  std::string text = "\"";
  for (char c : clean_utf8(bytes)) {
    switch (c) {
      case '"':
        text += "\\\"";
        break;
      case '\\':
        text += "\\\\";
        break;
      case '\b':
        text += "\\b";
        break;
      case '\f':
        text += "\\f";
        break;
      case '\n':
        text += "\\n";
        break;
      case '\r':
        text += "\\r";
        break;
      case '\t':
        text += "\\t";
        break;
      default:
        if (static_cast<uint8_t>(c) < 0x20) {
          text += "\\u00";
          text += HEX[static_cast<uint8_t>(c) >> 4];
          text += HEX[static_cast<uint8_t>(c) & 0xF];
        } else {
          text += c;
        }
    }
  }
  return text + "\"";
}

std::string csv_field(std::string_view text) {
  // Empty text stays unquoted, and the test for it must precede front() and back().
  bool quote = text.find_first_of(",\"\r\n") != std::string_view::npos ||
               (!text.empty() && (text.front() == ' ' || text.back() == ' ' ||
                                  text.front() == '\t' || text.back() == '\t'));
  if (!quote) return std::string(text);
  std::string field = "\"";
  for (char c : text) {
    // Doubling turns a"b into "a""b".
    if (c == '"') field += '"';
    field += c;
  }
  return field + "\"";
}

std::string letters_text(std::string_view letters) {
  if (letters.empty()) return "none";
  std::string text;
  for (char c : letters) {
    if (!text.empty()) text += ", ";
    text += c;
  }
  return text;
}

}  // namespace tickplan
