// Turning names and titles, which are raw bytes from a file or a command
// line, into text that XML, CSV and JSON readers accept.
#ifndef TICKPLAN_CLI_TEXT_H_
#define TICKPLAN_CLI_TEXT_H_

#include <string>
#include <string_view>

namespace tickplan {

/// The bytes as valid UTF-8 that XML 1.0 allows: each invalid sequence and
/// each control character other than tab becomes U+FFFD.
std::string clean_utf8(std::string_view bytes);

/// The cleaned text with &, <, >, " and ' written as XML references.
std::string xml_escape(std::string_view bytes);

/// The cleaned text as a JSON string in double quotes, escaped as
/// nlohmann-json writes it: \", \\, the short escapes \b \f \n \r \t, and
/// \u00xx for the other control characters.
std::string json_quoted(std::string_view bytes);

/// The text as one CSV field: enclosed in double quotes, inner quotes
/// doubled, when it holds a comma, a quote, a line break or edge blanks.
std::string csv_field(std::string_view text);

/// The task letters as a list, "a, b, c", or "none" when there are none.
std::string letters_text(std::string_view letters);

}  // namespace tickplan

#endif  // TICKPLAN_CLI_TEXT_H_
