/*
 * Builds the store of keyword nodes and their typed entries, and ends the run when required values
 * are absent. A keyword gets its node from input_built_up before add_inp_spec can append entries
 * to it; check_presence makes sense only once the values are filled in, since a slot starts out
 * not present. Two rules tie the functions together: nodes keep their address, because the index
 * holds pointers to them, and the slots of an entry run parallel to the definitions in its node's
 * layout.
 */
#include "input_parser/collected_input.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"

namespace sq3::input_parser {

// Trailing blanks are ignored, but case and leading blanks count: "real  " gives xs, while "Real"
// gives unknown, on which lay_out ends the run.
value_kind kind_of(std::string_view type_word) {
    using namespace input_type_names;
    std::string_view t = rtrim(type_word);
    if (t == name_xs) return value_kind::xs;
    if (t == name_xd) return value_kind::xd;
    if (t == name_in) return value_kind::in;
    if (t == name_ca) return value_kind::ca;
    if (t == name_lo) return value_kind::lo;
    if (t == name_inar) return value_kind::inar;
    if (t == name_xsar) return value_kind::xsar;
    if (t == name_xdar) return value_kind::xdar;
    return value_kind::unknown;
}

bool is_array(value_kind k) {
    return k == value_kind::inar || k == value_kind::xsar || k == value_kind::xdar;
}

int entry_layout::position(value_kind k, std::string_view name) const {
    // unknown has the value 8, one past the end of the eight-element index array, so it must be
    // turned away before the access.
    if (k == value_kind::unknown) return -1;
    const auto& map = index[static_cast<size_t>(k)];
    auto it = map.find(rtrim(name));
    return it == map.end() ? -1 : it->second;
}

void input_key_queue::restart() {
    // Moving a deque hands over its elements without relocating them, so pointers to old values
    // stay valid. The index has to be emptied as well, or it would lead the new reading to
    // abandoned nodes.
    if (!nodes.empty()) abandoned.push_back(std::move(nodes));
    nodes.clear();
    index.clear();
}

void add_input_key(input_key_queue& queue, std::string_view keyword) {
    std::string_view key = trim(keyword);
    if (key.empty()) {
        out::print({error_banner});
        out::print({"Empty keyword string not allowed in SUB. add_input_key."});
        out::print({"Illegal attempt to add keyword input node"});
        stop();
    }
    if (key.front() != '$') {
        out::print({error_banner});
        out::print({pad55("In SUBROUTINE add_input_key")});
        out::print({"keyword string must start with " + std::string("$") + " sign"});
        out::print({pad55("Illegal attempt to add keyword input node")});
        stop();
    }
    // A deque leaves its elements in place when it grows at the end, which keeps the pointers in
    // the index valid; a vector would break them. A repeated keyword would get a second node that
    // the index does not reach, so input_built_up scans before it adds.
    input_key_node& node = queue.nodes.emplace_back();
    node.keyword = std::string(key);
    queue.index.try_emplace(node.keyword, &node);
}

bool scan_inp_keys(const input_key_queue& queue, std::string_view key) {
    // An empty queue answers false before the key is looked at; input_built_up then goes on to
    // add_input_key, which rejects an empty key itself.
    if (queue.nodes.empty()) return false;
    if (rtrim(key).empty()) {
        out::print({error_banner});
        out::print({pad55("In SUBROUTINE scan_inp_keys.")});
        out::print({pad55("Keyword string must be not empty.")});
        out::print({pad55("Illegal attempt to scan for keyword input node")});
        stop();
    }
    return queue.index.find(rtrim(key)) != queue.index.end();
}

input_key_node* position_at_key(input_key_queue& queue, std::string_view key) {
    // An empty queue ends the run, while an absent keyword in a filled queue gives nullptr. This
    // is why add_inp_spec tests for an empty queue before it calls.
    if (queue.nodes.empty()) {
        out::print({error_banner});
        out::print({pad55("Illegal attempt to call SUBROUTINE position_at_key.")});
        out::print({"Got empty input_key_queue with empty entry"});
        stop();
    }
    if (rtrim(key).empty()) {
        out::print({error_banner});
        out::print({pad55("In SUBROUTINE position_at_key.")});
        out::print({pad55("Empty keyword string not allowed in this context.")});
        out::print({pad55("Illegal attempt to position at keyword input node")});
        stop();
    }
    auto it = queue.index.find(rtrim(key));
    return it == queue.index.end() ? nullptr : it->second;
}

void input_built_up(input_key_queue& queue, std::string_view key, bool& start_afresh) {
    // start_afresh is the caller's own variable and is cleared here, so the next keywords of the
    // same reading join the store instead of emptying it again.
    if (!queue.built || start_afresh) {
        queue.restart();
        queue.built = true;
        start_afresh = false;
    }
    // The key must come without leading blanks: add_input_key trims them but position_at_key does
    // not, so " $x" would get a node "$x" and then fail the control call below.
    if (!scan_inp_keys(queue, key)) add_input_key(queue, key);
    if (!position_at_key(queue, key)) {
        out::print({error_banner});
        out::print({pad55("In SUBROUTINE input_built_up.")});
        out::print({pad55("After call to SUBROUTINE add_input_key, a control call")});
        out::print({pad55("to SUBROUTINE position_at_key was not able to find")});
        out::print({pad55("position of new keyword entry in queue collected_input")});
        stop();
    }
}

namespace {

std::unique_ptr<entry_layout> lay_out(const keyword_node& definition, const parser_source& src) {
    auto layout = std::make_unique<entry_layout>();
    for (const specifier_node& s : definition.specifiers) {
        value_kind k = kind_of(s.data_type);
        if (k == value_kind::unknown) {
            out::print({error_banner});
            out::print({pad55("In SUBROUTINE add_inp_key.")});
            out::print({"Got illegal data type = " + padded(s.data_type, definition_name_width)});
            out::print({pad55("Check consistency of specifier data types in files")});
            out::print({pad55(src.type_names_files)});
            stop();
        }
        auto& slots = layout->slots[static_cast<size_t>(k)];
        // The position is the slot count before the push, taken per kind: real a, integer b, real
        // c give a 0 and c 1 among the reals, and b 0 among the integers. A repeated name gets a
        // further slot, but the index keeps its first position.
        layout->index[static_cast<size_t>(k)].try_emplace(s.specifier, static_cast<int>(slots.size()));
        slots.push_back({s.specifier, s.data_type, s.optional});
    }
    return layout;
}

} // namespace

void add_inp_spec(input_key_queue& queue, const keyword_queue& definitions, std::string_view keyword,
                  const parser_source& src) {
    input_key_node* node = queue.nodes.empty() ? nullptr : position_at_key(queue, keyword);
    if (!node) {
        out::print({error_banner});
        out::print({pad55("Occured in SUBROUTINE add_inp_spec.")});
        out::print({"Couldn`t position at keyword = " + std::string(rtrim(keyword))});
        out::print({pad55("Stoped after call to Subroutine position_at_key.")});
        stop();
    }
    // The layout is made once, with the first entry, and shared by the later ones. A keyword
    // without a definition gets a layout without slots, so its entries have nothing to check.
    if (!node->layout) {
        const keyword_node* definition = find_keyword(definitions, keyword);
        static const keyword_node no_specifiers;
        node->layout = lay_out(definition ? *definition : no_specifiers, src);
    }
    const entry_layout& l = *node->layout;
    input_specifier& e = node->entries.emplace_back();
    // Each group must get exactly as many slots as the layout has definitions of that kind,
    // because check_kind reads both with one index.
    e.xs.resize(l.of(value_kind::xs).size());
    e.xd.resize(l.of(value_kind::xd).size());
    e.in.resize(l.of(value_kind::in).size());
    e.ca.resize(l.of(value_kind::ca).size());
    e.lo.resize(l.of(value_kind::lo).size());
    e.inar.resize(l.of(value_kind::inar).size());
    e.xsar.resize(l.of(value_kind::xsar).size());
    e.xdar.resize(l.of(value_kind::xdar).size());
}

namespace {

// Where an entry that lacks a required specifier stands: its number in the
// keyword's block and the first line of its values (0 where it has none).
struct entry_place {
    std::string_view file;
    int number;
    int first_line;
};

void missing_input(const input_key_node& node, const slot_definition& slot, const entry_place& place) {
    static constexpr std::string_view banner56 = ">>>>>>> ERROR <<<<< >>>>> ERROR <<<<< >>>>>ERROR<<<<<<<<";
    out::line("");
    out::print({banner56});
    out::print({"Couldn't find required input for:"});
    out::print({"Keyword   = " + std::string(rtrim(std::string_view(node.keyword).substr(0, 89)))});
    out::print({"Specifier =  " + slot.name});
    out::print({"Input for this specifier was defined to be not optional."});
    out::print({banner56});
    const std::string entry = " Entry " + std::to_string(place.number) + " of " +
                              std::string(rtrim(std::string_view(node.keyword).substr(0, 89)));
    // An entry without a value has no line to name, so the 0 from first_line_of selects the
    // shorter sentence.
    if (place.first_line > 0)
        out::line(entry + ", which starts on line " + std::to_string(place.first_line) + " of " +
                  std::string(rtrim(place.file)) + ", gives no " + slot.name + ".");
    else
        out::line(entry + " of " + std::string(rtrim(place.file)) + " gives no " + slot.name + ".");
}

template <class Slots>
bool check_kind(const input_key_node& node, const Slots& slots, const std::vector<slot_definition>& defs,
                const entry_place& place) {
    bool missing = false;
    // Runs on after a lacking specifier, so that a single run reports all of them.
    for (size_t i = 0; i < slots.size(); ++i) {
        if (!slots[i].present && !defs[i].optional) {
            missing_input(node, defs[i], place);
            missing = true;
        }
    }
    return missing;
}

template <class Slots> void first_line_of(const Slots& slots, int& first) {
    for (const auto& s : slots)
        if (s.present && s.line_number > 0 && (first == 0 || s.line_number < first)) first = s.line_number;
}

// One running minimum passes through all eight groups, since the earliest value can be of any
// kind; a group left out could give too late a line.
int first_line_of(const input_specifier& e) {
    int first = 0;
    first_line_of(e.in, first);
    first_line_of(e.xs, first);
    first_line_of(e.xd, first);
    first_line_of(e.ca, first);
    first_line_of(e.lo, first);
    first_line_of(e.inar, first);
    first_line_of(e.xsar, first);
    first_line_of(e.xdar, first);
    return first;
}

} // namespace

void check_presence(const input_key_queue& queue, std::string_view file) {
    bool missing = false;
    for (const input_key_node& node : queue.nodes) {
        // A node without a layout has had no entry started, so there is no layout to read and
        // nothing to check.
        if (!node.layout) continue;
        const entry_layout& l = *node.layout;
        int number = 0;
        for (const input_specifier& e : node.entries) {
            const entry_place place{file, ++number, first_line_of(e)};
            // The operator |= calls check_kind even when missing is already true; a
            // short-circuiting || would lose the reports after the first kind that lacks
            // something.
            missing |= check_kind(node, e.in, l.of(value_kind::in), place);
            missing |= check_kind(node, e.xs, l.of(value_kind::xs), place);
            missing |= check_kind(node, e.xd, l.of(value_kind::xd), place);
            missing |= check_kind(node, e.ca, l.of(value_kind::ca), place);
            missing |= check_kind(node, e.lo, l.of(value_kind::lo), place);
            missing |= check_kind(node, e.inar, l.of(value_kind::inar), place);
            missing |= check_kind(node, e.xsar, l.of(value_kind::xsar), place);
            missing |= check_kind(node, e.xdar, l.of(value_kind::xdar), place);
        }
    }
    if (missing) stop();
}

} // namespace sq3::input_parser
