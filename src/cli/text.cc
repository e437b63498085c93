#include "cli/text.h"

#include <cstdint>

namespace tickplan {

namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";
constexpr char HEX[] = "0123456789abcdef";

/// One step through UTF-8: how many bytes, and whether they are a whole
/// well-formed character (then `code` is it).
struct utf8_step {
  std::size_t length;
  bool valid;
  uint32_t code;
};

// The character at the start of `s` (not empty), or, when it is
// ill-formed, its maximal subpart: the longest start of a well-formed
// sequence, at least one byte (Unicode's table 3-7).
utf8_step next_character(std::string_view s) {
  auto byte = [&](std::size_t i) { return static_cast<uint8_t>(s[i]); };
  uint8_t lead = byte(0);
  if (lead < 0x80) return {1, true, lead};
  std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                       : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                      : 0;
  if (length == 0) return {1, false, 0};
  // The second byte's range narrows after E0, ED, F0 and F4, which keeps
  // out overlong forms, surrogates and code points past U+10FFFF.
  uint8_t low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
  uint8_t high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
  uint32_t code = lead & (0x7Fu >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= s.size() || byte(i) < low || byte(i) > high) return {i, false, 0};
    code = (code << 6) | (byte(i) & 0x3Fu);
    low = 0x80;
    high = 0xBF;
  }
  return {length, true, code};
}

// Whether the character is a control character: U+0000 to U+001F, DEL,
// or U+0080 to U+009F.
bool is_control(uint32_t code) {
  return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

// Each character that `keep` accepts as it is, every other one and every
// ill-formed sequence as U+FFFD.
template <typename Keep>
std::string replaced_utf8(std::string_view bytes, Keep keep) {
  std::string text;
  text.reserve(bytes.size());
  while (!bytes.empty()) {
    utf8_step step = next_character(bytes);
    if (step.valid && keep(step.code))
      text.append(bytes.substr(0, step.length));
    else
      text += REPLACEMENT;
    bytes.remove_prefix(step.length);
  }
  return text;
}

}  // namespace

std::string valid_utf8(std::string_view bytes) {
  return replaced_utf8(bytes, [](uint32_t) { return true; });
}

std::string clean_utf8(std::string_view bytes) {
  return replaced_utf8(bytes, [](uint32_t code) {
    return (code == '\t' || !is_control(code)) && code != 0xFFFE &&
           code != 0xFFFF;
  });
}

std::string shown_text(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  while (!bytes.empty()) {
    utf8_step step = next_character(bytes);
    if (step.valid && !is_control(step.code)) {
      text.append(bytes.substr(0, step.length));
    } else {
      for (char c : bytes.substr(0, step.length)) {
        text += "\\x";
        text += HEX[static_cast<uint8_t>(c) >> 4];
        text += HEX[static_cast<uint8_t>(c) & 0xF];
      }
    }
    bytes.remove_prefix(step.length);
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
  std::string text = "\"";
  for (char c : valid_utf8(bytes)) {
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

std::string csv_field(std::string_view bytes) {
  std::string text = valid_utf8(bytes);
  // OWASP's advice on CSV injection: a spreadsheet runs such a field as a
  // formula unless it starts with a quote, and the field is quoted so that
  // no reader takes the quote for a separator of its own.
  // Quotes already in front count for nothing, so that taking one off
  // again gives back every name.
  std::size_t first = text.find_first_not_of('\'');
  bool formula =
      first != std::string::npos &&
      std::string_view("=+-@\t\r").find(text[first]) != std::string_view::npos;
  bool quote = formula || text.find_first_of(",\"\r\n") != std::string::npos ||
               (!text.empty() && (text.front() == ' ' || text.back() == ' ' ||
                                  text.back() == '\t'));
  if (!quote) return text;
  std::string field = formula ? "\"'" : "\"";
  for (char c : text) {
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
