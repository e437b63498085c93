// Numbers and names on a companion's command line, read by one set of
// rules in every program: decimal digits only (no 0x, no sign on a whole
// number), and a refusal that says what was given and what is allowed.
#ifndef TICKPLAN_CLI_NUMBERS_H_
#define TICKPLAN_CLI_NUMBERS_H_

#include <CLI/CLI.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tickplan {

/// The whole number that `text` writes in decimal digits alone, when it
/// fits 64 bits; none for anything else (a sign, 0x, a space, a point).
std::optional<uint64_t> whole_number(std::string_view text);

/// The finite number that `text` writes in decimal (a sign, digits, a
/// point, an exponent); none for anything else (0x, inf, nan, a space,
/// a value too large) and for a non-zero value too small to tell from 0.
std::optional<double> decimal_number(std::string_view text);

/// Adds an option that takes a whole number from `low` to `high`; any
/// other text is refused while parsing with "NAME TEXT: expected a whole
/// number from LOW to HIGH".
CLI::Option* add_whole_option(CLI::App& app, const std::string& name,
                              uint64_t& value, uint64_t low, uint64_t high,
                              const std::string& description);

/// add_whole_option for an int.
CLI::Option* add_whole_option(CLI::App& app, const std::string& name,
                              int& value, int low, int high,
                              const std::string& description);

/// add_whole_option for an int that may be left out.
CLI::Option* add_whole_option(CLI::App& app, const std::string& name,
                              std::optional<int>& value, int low, int high,
                              const std::string& description);

/// add_whole_option for an unsigned.
CLI::Option* add_whole_option(CLI::App& app, const std::string& name,
                              unsigned& value, unsigned low, unsigned high,
                              const std::string& description);

/// Adds an option that takes a decimal number; any other text is refused
/// while parsing with "NAME TEXT: expected EXPECTED".
CLI::Option* add_decimal_option(CLI::App& app, const std::string& name,
                                double& value, const std::string& expected,
                                const std::string& description);

/// Adds an option that takes a file or directory name; an empty one is
/// refused while parsing with "NAME "": expected EXPECTED".
CLI::Option* add_name_option(CLI::App& app, const std::string& name,
                             std::string& value, const std::string& expected,
                             const std::string& description);

}  // namespace tickplan

#endif  // TICKPLAN_CLI_NUMBERS_H_
