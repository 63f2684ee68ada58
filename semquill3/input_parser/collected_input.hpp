// The collected input: the store in which a reader keeps its analysed file
// for the rest of the run. For every keyword that opens a block it holds the
// keyword's entries in file order (a new entry begins at every occurrence of
// the keyword's separating specifier), and in every entry one slot per
// specifier of the keyword's definition, typed by the definition's type word,
// with a presence flag and the line the value came from.
#pragma once

#include "input_parser/keyword_definitions.hpp"
#include "input_parser/parser_source.hpp"
#include "input_parser/text_util.hpp"

#include <array>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sq3 {

// The type words of the definition files.
namespace input_type_names {
inline constexpr std::string_view name_xs = "real";
inline constexpr std::string_view name_xd = "double";
inline constexpr std::string_view name_in = "integer";
inline constexpr std::string_view name_ca = "character";
inline constexpr std::string_view name_lo = "logical";
inline constexpr std::string_view name_inar = "integer_array";
inline constexpr std::string_view name_xsar = "real_array";
inline constexpr std::string_view name_xdar = "double_array";
} // namespace input_type_names

namespace input_parser {

// The eight value kinds, in the order of the entry's groups.
enum class value_kind : int { xs, xd, in, ca, lo, inar, xsar, xdar, unknown };
inline constexpr int number_of_kinds = 8;

// The kind of a type word ("real", "double", ...); unknown for any other.
value_kind kind_of(std::string_view type_word);
bool is_array(value_kind k);

// The definition of one slot, shared by all entries of a keyword.
struct slot_definition {
    std::string name;
    std::string type_name;
    bool optional = false;
};

// The slots of a keyword's entries per kind, in definition order, and the
// position of each name (the first one when a name repeats).
struct entry_layout {
    std::array<std::vector<slot_definition>, number_of_kinds> slots;
    std::array<string_map<int>, number_of_kinds> index;
    const std::vector<slot_definition>& of(value_kind k) const { return slots[static_cast<size_t>(k)]; }
    int position(value_kind k, std::string_view name) const;
};

template <class T> struct scalar_slot {
    bool present = false;
    int line_number = 0;
    T value{};
};

template <class T> struct array_slot {
    bool present = false;
    int line_number = 0; // line of the latest value
    std::vector<T> values;
};

// One entry of a keyword: the slots of each kind, in definition order.
struct input_specifier {
    std::vector<scalar_slot<float>> xs;
    std::vector<scalar_slot<double>> xd;
    std::vector<scalar_slot<int>> in;
    std::vector<scalar_slot<std::string>> ca;
    std::vector<scalar_slot<bool>> lo;
    std::vector<array_slot<int>> inar;
    std::vector<array_slot<float>> xsar;
    std::vector<array_slot<double>> xdar;
};

struct input_key_node {
    std::string keyword;
    std::deque<input_specifier> entries;
    std::unique_ptr<const entry_layout> layout; // laid out when the first entry is started
};

struct input_key_queue {
    std::deque<input_key_node> nodes; // in order of first occurrence
    string_map<input_key_node*> index;
    // The stores of earlier readings: abandoned but kept, so that values
    // handed out by the accessors stay valid for the whole run.
    std::vector<std::deque<input_key_node>> abandoned;
    bool built = false; // a reading has registered its keywords
    void restart();
};

// Appends a node for the keyword (left-adjusted, "$" first).
void add_input_key(input_key_queue& queue, std::string_view keyword);
// Whether a node of exactly this keyword exists (leading blanks never match).
bool scan_inp_keys(const input_key_queue& queue, std::string_view key);
// The node of the keyword, or nullptr.
input_key_node* position_at_key(input_key_queue& queue, std::string_view key);
// Makes sure the keyword has a node. The first call of a reading (the first
// of the run, or one with `start_afresh` set, which it clears) starts the
// store afresh.
void input_built_up(input_key_queue& queue, std::string_view key, bool& start_afresh);
// Appends a new, empty entry to the keyword's node, laid out from its definition.
void add_inp_spec(input_key_queue& queue, const keyword_queue& definitions, std::string_view keyword,
                  const parser_source& src);
// Reports every required specifier that an entry lacks, each followed by the
// entry's number and the line of `file` on which it starts; ends the run if
// any.
void check_presence(const input_key_queue& queue, std::string_view file);

} // namespace input_parser
} // namespace sq3
