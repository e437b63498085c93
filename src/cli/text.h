// Turning names and titles, which are raw bytes from a file or a command
// line, into what each kind of output can hold, by one rule for all the
// companions: people's text shows the bytes a terminal would act on as
// \xNN; data (CSV, JSON) keeps the name as it is, as valid UTF-8; XML
// (the pictures) replaces what XML cannot hold.
#ifndef TICKPLAN_CLI_TEXT_H_
#define TICKPLAN_CLI_TEXT_H_

#include <string>
#include <string_view>

namespace tickplan {

/// The bytes as valid UTF-8: each ill-formed sequence (its longest start
/// that could begin a character, as Unicode advises and Python's
/// errors="replace" does) becomes U+FFFD; everything else stays, control
/// characters included.
std::string valid_utf8(std::string_view bytes);

/// The bytes as valid UTF-8 that XML 1.0 allows: as valid_utf8, and each
/// control character other than tab and the non-characters U+FFFE and
/// U+FFFF become U+FFFD too.
std::string clean_utf8(std::string_view bytes);

/// The bytes as a terminal may show them: each control character
/// (U+0000 to U+001F, DEL, U+0080 to U+009F) and each byte of an ill-formed
/// sequence written as \xNN (two lower-case hex digits per byte); all else as
/// it is.
std::string shown_text(std::string_view bytes);

/// The cleaned text with &, <, >, " and ' written as XML references.
std::string xml_escape(std::string_view bytes);

/// The text as valid_utf8 makes it, as a JSON string in double quotes,
/// escaped as nlohmann-json writes it: \", \\, the short escapes \b \f \n
/// \r \t, and \u00xx for the other control characters below U+0020.
std::string json_quoted(std::string_view bytes);

/// The text as valid_utf8 makes it, as one CSV field: enclosed in double
/// quotes, inner quotes doubled, when it holds a comma, a quote, a line
/// break or edge blanks; a field that a spreadsheet would take for a
/// formula (its first character after any single quotes =, +, -, @, tab
/// or carriage return) is quoted with one more single quote before it.
std::string csv_field(std::string_view text);

/// The task letters as a list, "a, b, c", or "none" when there are none.
std::string letters_text(std::string_view letters);

}  // namespace tickplan

#endif  // TICKPLAN_CLI_TEXT_H_
