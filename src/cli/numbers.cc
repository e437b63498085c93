/*
 * Turns the text of command-line options into checked numbers and names, and hooks those checks
 * into CLI11. Each option gets a callback that CLI11 runs with the raw text; it converts the text,
 * then either stores the result through a reference or throws a validation error in one fixed
 * wording. Whole numbers go through one strict reader and a range check, decimals through a check
 * of form before the C library converts them. The callbacks keep references to the callers'
 * variables, so these must outlive the parse.
 */
#include "cli/numbers.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace tickplan {

namespace {

// Whether `text` is a decimal number as people write one: an optional
// sign, digits with at most one point, then an optional exponent.
bool decimal_form(std::string_view text) {
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  std::size_t digits = 0;
  bool point = false;
  for (; at < text.size(); ++at) {
    if (text[at] >= '0' && text[at] <= '9') {
      ++digits;
    } else if (text[at] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  // Digits on either side of the point count, so "5." and ".5" pass, while "." or a lone sign does
  // not.
  if (digits == 0) return false;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    std::size_t exponent = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    // An exponent mark needs at least one digit after it: "1e" and "1e+" are refused.
    if (at == exponent) return false;
  }
  // Leftover text refuses the whole: in "1.2.3" the second point ends the digit loop at index 3 of
  // 5.
  return at == text.size();
}

// The option as a refusal names it: the first of its names ("-o" for
// "-o,--output").
[[noreturn]] void refuse(const std::string& names, const std::string& text,
                         const std::string& expected) {
  // Without a comma, find gives npos and substr keeps the whole name.
  std::string name = names.substr(0, names.find(','));
  throw CLI::ValidationError(name + " " + text + ": expected " + expected,
                             CLI::ExitCodes::ValidationError);
}

// The whole number that `text` gives for option `name`, or the refusal
// when it is none or lies outside [low, high].
template <typename Number>
Number checked_whole(const std::string& name, const std::string& text,
                     Number low, Number high) {
  std::optional<uint64_t> number = whole_number(text);
  // The comparison is made in 64 bits before narrowing, so 4294967297 given for an int is refused
  // rather than wrapping to 1. Bounds must not be negative, as the casts would turn them into huge
  // values.
  if (!number || *number < static_cast<uint64_t>(low) ||
      *number > static_cast<uint64_t>(high)) {
    refuse(name, text,
           "a whole number from " + std::to_string(low) + " to " +
               std::to_string(high));
  }
  return static_cast<Number>(*number);
}

template <typename Number>
CLI::Option* add_whole(CLI::App& app, const std::string& name, Number& value,
                       Number low, Number high,
                       const std::string& description) {
  auto read = [&value, name, low, high](const std::string& text) {
    value = checked_whole(name, text, low, high);
  };
  return app.add_option_function<std::string>(name, read, description)
      ->type_name("N");
}

}  // namespace

std::optional<uint64_t> whole_number(std::string_view text) {
  uint64_t value = 0;
  if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;
  // from_chars stops at the first non-digit and reports overflow in ec, so "12x" fails the pointer
  // test and 18446744073709551616 fails the ec test.
  auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc{} || result.ptr != text.data() + text.size())
    return std::nullopt;
  return value;
}

std::optional<double> decimal_number(std::string_view text) {
  // strtod alone would also take leading spaces, hex, "inf" and "nan"; the form check keeps them
  // out.
  if (!decimal_form(text)) return std::nullopt;
  // A string_view need not end in a null, which strtod relies on.
  std::string copy(text);
  // strtod leaves errno alone on success, so an old ERANGE would look like a refusal.
  errno = 0;
  double value = std::strtod(copy.c_str(), nullptr);
  // Too large, or so small that it is held as 0 or with lost digits.
  if (errno == ERANGE || !std::isfinite(value)) return std::nullopt;
  return value;
}

CLI::Option* add_whole_option(CLI::App& app, const std::string& name,
                              uint64_t& value, uint64_t low, uint64_t high,
                              const std::string& description) {
  return add_whole(app, name, value, low, high, description);
}

CLI::Option* add_whole_option(CLI::App& app, const std::string& name,
                              int& value, int low, int high,
                              const std::string& description) {
  return add_whole(app, name, value, low, high, description);
}

CLI::Option* add_whole_option(CLI::App& app, const std::string& name,
                              std::optional<int>& value, int low, int high,
                              const std::string& description) {
  // Written out because add_whole would need one type for both the value and its bounds. The
  // optional stays untouched when the option is not given.
  auto read = [&value, name, low, high](const std::string& text) {
    value = checked_whole(name, text, low, high);
  };
  return app.add_option_function<std::string>(name, read, description)
      ->type_name("N");
}

CLI::Option* add_whole_option(CLI::App& app, const std::string& name,
                              unsigned& value, unsigned low, unsigned high,
                              const std::string& description) {
  return add_whole(app, name, value, low, high, description);
}

// Only the form is checked here; `expected` is just wording for the refusal, so a range it
// mentions is the caller's to enforce.
CLI::Option* add_decimal_option(CLI::App& app, const std::string& name,
                                double& value, const std::string& expected,
                                const std::string& description) {
  auto read = [&value, name, expected](const std::string& text) {
    std::optional<double> number = decimal_number(text);
    if (!number) refuse(name, text, expected);
    value = *number;
  };
  return app.add_option_function<std::string>(name, read, description)
      ->type_name("X");
}

CLI::Option* add_name_option(CLI::App& app, const std::string& name,
                             std::string& value, const std::string& expected,
                             const std::string& description) {
  auto read = [&value, name, expected](const std::string& text) {
    // The quotes stand in for the empty text, which would otherwise be invisible in the message.
    if (text.empty()) refuse(name, "\"\"", expected);
    value = text;
  };
  return app.add_option_function<std::string>(name, read, description);
}

}  // namespace tickplan
