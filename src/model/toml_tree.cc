// The tree of a TOML text, through toml++.
#include <toml++/toml.h>

#include <algorithm>

#include "model/tree.h"

namespace tickplan {

namespace {

// Returns the node's place; toml++ counts lines and columns from 1.
void place(tree_node& out, const toml::source_region& where) {
  out.line = static_cast<int>(where.begin.line);
  out.column = static_cast<int>(where.begin.column);
}

// Returns the tree of one TOML value, tables' keys in file order (toml++
// keeps them sorted by name).
tree_node convert(const toml::node& node) {
  // A date or time matches none of the branches below, so it keeps the type other, with only its
  // place filled in.
  tree_node out;
  place(out, node.source());
  if (const toml::table* table = node.as_table()) {
    out.type = tree_node::kind::table;
    for (const auto& [key, value] : *table) {
      tree_member member;
      member.key = std::string(key.str());
      member.line = static_cast<int>(key.source().begin.line);
      member.column = static_cast<int>(key.source().begin.column);
      member.value = convert(value);
      out.members.push_back(std::move(member));
    }
    std::stable_sort(out.members.begin(), out.members.end(),
                     [](const tree_member& a, const tree_member& b) {
                       return a.line != b.line ? a.line < b.line
                                               : a.column < b.column;
                     });
  } else if (const toml::array* array = node.as_array()) {
    out.type = tree_node::kind::array;
    for (const toml::node& item : *array) out.items.push_back(convert(item));
  } else if (const auto* text = node.as_string()) {
    out.type = tree_node::kind::text;
    out.text = text->get();
  } else if (const auto* whole = node.as_integer()) {
    out.type = tree_node::kind::integer;
    out.integer = whole->get();
  } else if (const auto* real = node.as_floating_point()) {
    out.type = tree_node::kind::real;
    out.real = real->get();
  } else if (const auto* flag = node.as_boolean()) {
    out.type = tree_node::kind::boolean;
    out.boolean = flag->get();
  }
  return out;
}

}  // namespace

tree_node parse_toml_tree(std::string_view text) {
  try {
    toml::table table = toml::parse(text);
    tree_node root = convert(table);
    // The root table has no key or header of its own in the text, so its place is set to the start
    // of the file.
    root.line = 1;
    root.column = 1;
    return root;
  } catch (const toml::parse_error& error) {
    // Callers then need to catch only the tree's own error type, and the description is copied
    // into a string that outlives the caught exception.
    throw tree_syntax_error{static_cast<int>(error.source().begin.line),
                            static_cast<int>(error.source().begin.column),
                            std::string(error.description())};
  }
}

}  // namespace tickplan
