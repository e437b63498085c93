// The tree of a JSON text, through nlohmann's event parser, with each key's
// place taken from how far the parser has read.
#include <cstddef>
#include <iterator>
#include <nlohmann/json.hpp>

#include "model/tree.h"

namespace tickplan {

namespace {

// A pointer into the text that tells, through `read`, how far the parser
// has read: nlohmann reads its input through such an iterator.
struct reading_iterator {
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  const char* at;
  const char** read;

  reference operator*() const { return *at; }
  reading_iterator& operator++() {
    *read = ++at;
    return *this;
  }
  reading_iterator operator++(int) {
    reading_iterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const reading_iterator& other) const {
    return at == other.at;
  }
  bool operator!=(const reading_iterator& other) const {
    return at != other.at;
  }
};

// Line and column (from 1) of the byte at `offset`.
void place_of(std::string_view text, std::size_t offset, int& line,
              int& column) {
  line = 1;
  column = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
}

// Builds the tree from the parser's events.
class tree_builder {
 public:
  explicit tree_builder(std::string_view text, const char** read)
      : text_(text), read_(read) {}

  bool null() {
    add(tree_node::kind::other);
    return true;
  }
  bool boolean(bool value) {
    add(tree_node::kind::boolean).boolean = value;
    return true;
  }
  bool number_integer(int64_t value) {
    add(tree_node::kind::integer).integer = value;
    return true;
  }
  // A whole number above the signed range stands as the greatest signed
  // one, which every range of the model refuses.
  bool number_unsigned(uint64_t value) {
    add(tree_node::kind::integer).integer =
        value > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX
                                                 : static_cast<int64_t>(value);
    return true;
  }
  bool number_float(double value, const std::string&) {
    add(tree_node::kind::real).real = value;
    return true;
  }
  bool string(std::string& value) {
    add(tree_node::kind::text).text = value;
    return true;
  }
  bool binary(nlohmann::json::binary_t&) {
    add(tree_node::kind::other);
    return true;
  }
  bool start_object(std::size_t) { return open(tree_node::kind::table); }
  bool start_array(std::size_t) { return open(tree_node::kind::array); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  // Takes the key's place as that of its opening quote: the parser has
  // read just past the closing one.
  bool key(std::string& name) {
    std::size_t end = offset();
    std::size_t open = end >= 2 ? end - 2 : 0;
    while (open > 0 && !(text_[open] == '"' && !escaped(open))) --open;
    tree_member member;
    member.key = name;
    place_of(text_, open, member.line, member.column);
    stack_.back()->members.push_back(std::move(member));
    return true;
  }
  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::json::exception& error) {
    tree_syntax_error failure{0, 0, error.what()};
    place_of(text_, position > 0 ? position - 1 : 0, failure.line,
             failure.column);
    // nlohmann's words start with its own tag and the place, which the
    // message gives already: "[json.exception...] parse error at line 2,
    // column 16: ".
    std::size_t cut = failure.message.find("] ");
    if (cut != std::string::npos) failure.message.erase(0, cut + 2);
    if (failure.message.rfind("parse error at line ", 0) == 0) {
      cut = failure.message.find(": ");
      if (cut != std::string::npos) failure.message.erase(0, cut + 2);
    }
    throw failure;
  }

  tree_node root;

 private:
  std::size_t offset() const {
    return static_cast<std::size_t>(*read_ - text_.data());
  }
  // Whether the quote at `at` is escaped by an odd run of backslashes.
  bool escaped(std::size_t at) const {
    std::size_t slashes = 0;
    while (at > slashes && text_[at - 1 - slashes] == '\\') ++slashes;
    return slashes % 2 == 1;
  }
  // The new value's slot: the root, the last key's value or a new item. A
  // value takes its key's place; an item in an array the place read to.
  tree_node& slot() {
    if (stack_.empty()) return root;
    tree_node* parent = stack_.back();
    if (parent->type == tree_node::kind::table) {
      tree_member& member = parent->members.back();
      member.value.line = member.line;
      member.value.column = member.column;
      return member.value;
    }
    parent->items.emplace_back();
    tree_node& item = parent->items.back();
    place_of(text_, offset() > 0 ? offset() - 1 : 0, item.line, item.column);
    return item;
  }
  tree_node& add(tree_node::kind type) {
    tree_node& node = slot();
    node.type = type;
    return node;
  }
  bool open(tree_node::kind type) {
    tree_node& node = add(type);
    if (stack_.empty()) {
      node.line = 1;
      node.column = 1;
    }
    stack_.push_back(&node);
    return true;
  }
  bool close() {
    stack_.pop_back();
    return true;
  }

  std::string_view text_;
  const char** read_;
  std::vector<tree_node*> stack_;
};

}  // namespace

tree_node parse_json_tree(std::string_view text) {
  const char* read = text.data();
  tree_builder builder(text, &read);
  reading_iterator first{text.data(), &read};
  reading_iterator last{text.data() + text.size(), &read};
  nlohmann::json::sax_parse(first, last, &builder);
  return std::move(builder.root);
}

}  // namespace tickplan
