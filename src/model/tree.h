// A parsed model file before its keys are checked: the one shape that the
// TOML and the JSON parser both give, each value with its place in the
// file, so that one checker serves both formats.
#ifndef TICKPLAN_MODEL_TREE_H_
#define TICKPLAN_MODEL_TREE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tickplan {

struct tree_member;

/// One value of the file.
struct tree_node {
  enum class kind : uint8_t {
    table,
    array,
    text,
    integer,
    real,
    boolean,
    other
  };
  kind type = kind::other;
  int line = 0;    ///< from 1
  int column = 0;  ///< from 1
  std::string text;
  int64_t integer = 0;
  double real = 0.0;
  bool boolean = false;
  /// A table's keys in file order.
  std::vector<tree_member> members;
  std::vector<tree_node> items;
};

/// A key of a table and its value.
struct tree_member {
  std::string key;
  int line = 0;
  int column = 0;
  tree_node value;
};

/// A file that did not parse: the parser's words and place.
struct tree_syntax_error {
  int line;
  int column;
  std::string message;
};

/// The tree of a TOML text, or throws tree_syntax_error.
tree_node parse_toml_tree(std::string_view text);
/// The tree of a JSON text, or throws tree_syntax_error.
tree_node parse_json_tree(std::string_view text);

}  // namespace tickplan

#endif  // TICKPLAN_MODEL_TREE_H_
