// Reads a model file, TOML or JSON with the same keys, into a model.
#ifndef TICKPLAN_MODEL_READER_H_
#define TICKPLAN_MODEL_READER_H_

#include <exception>
#include <string>
#include <string_view>

#include "model/model.h"

namespace tickplan {

/// The two spellings of a model file.
enum class model_format : uint8_t { toml, json };

/// A model file refused: where and why. `line` and `column` count from 1;
/// 0 where no place applies (a file that cannot be read).
class model_error : public std::exception {
 public:
  model_error(std::string file, int line, int column, std::string key,
              std::string message);
  /// "FILE:LINE:COLUMN: KEY: MESSAGE" (the place and key left out where
  /// there is none), the text a program prints after its name.
  const char* what() const noexcept override { return text_.c_str(); }
  const std::string& file() const { return file_; }
  int line() const { return line_; }
  int column() const { return column_; }
  /// The key refused, as a path: "task[2].period"; empty for the file.
  const std::string& key() const { return key_; }
  const std::string& message() const { return message_; }

 private:
  std::string file_;
  int line_;
  int column_;
  std::string key_;
  std::string message_;
  std::string text_;
};

/// Whether the path names a model file rather than a task-set file: its
/// name ends in ".toml" or ".json".
bool is_model_path(std::string_view path);
/// The format of a model file's name: JSON for ".json", TOML otherwise.
model_format format_of_path(std::string_view path);

/// Whether a model must say how far it is run: a simulation needs a
/// horizon, an analysis that never runs past 10^9 ticks does not.
enum class horizon_rule {
  /// A missing horizon whose default would pass 10^9 ticks is refused.
  needed,
  /// A missing horizon is left at 0 with `horizon_given` false when its
  /// default would pass 10^9 ticks; the model is then not to be run.
  not_needed,
};

/// Reads the model in `text`; `file` names it in errors. Throws
/// model_error for anything the manual page refuses.
model parse_model(std::string_view text, const std::string& file,
                  model_format format,
                  horizon_rule rule = horizon_rule::needed);
/// Reads the model file at `path`, in the format of its name. Throws
/// model_error, also when the file cannot be opened or read.
model read_model_file(const std::string& path,
                      horizon_rule rule = horizon_rule::needed);

}  // namespace tickplan

#endif  // TICKPLAN_MODEL_READER_H_
