/*
 * Builds the queue of keyword definitions from the definition file and answers look-ups in it.
 * Each line goes through add_keyword, which opens a keyword for text beginning with "$" and hands
 * other text to add_specifier, so a specifier belongs to the nearest keyword line above it.
 * Look-ups by name go through the index maps, the stepping ones through positions. get_specifier
 * and get_key_info keep their position in the queue itself, so two walks through the same one of
 * them cannot be interleaved.
 */
#include "input_parser/keyword_definitions.hpp"

#include "common/directoryfileexist.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"

#include <fstream>

namespace sq3::input_parser {

void init_keyword_queue(keyword_queue& queue) {
    // Assigning a fresh object also resets both stored walks, so no cursor survives that points
    // into the old keywords.
    queue = keyword_queue{};
}

namespace {

// The line that tells a user where the data files of a run come from.
[[noreturn]] void copy_data_files_and_stop() {
    out::print({"Copy keywords.in, db_keys.in and database.in of " +
                directoryfileexist::installed_data_directory() + " into the working directory."});
    stop();
}

} // namespace

void definition_file_missing(const parser_source& src) {
    out::print({"ERROR in OPEN file = " + std::string(src.definition_file)});
    out::print({"File doesn't exist or unit 10 is already connected!"});
    out::print({directoryfileexist::unreadable_reason(src.definition_file)});
    copy_data_files_and_stop();
}

void database_file_missing(std::string_view name) {
    out::write("(A,A)", {" Error: Cannot OPEN file = ", name});
    out::line(" File doesn't exist or unit 10 is already connected!");
    out::line(" " + directoryfileexist::unreadable_reason(name));
    copy_data_files_and_stop();
}

void keyword_queue_built_up(keyword_queue& queue, const parser_source& src) {
    init_keyword_queue(queue);
    std::ifstream file{std::string(src.definition_file)};
    if (!file) definition_file_missing(src);
    int n = 0;
    for (std::string line; std::getline(file, line);) {
        ++n;
        // getline removes only the line feed. A carriage return left behind would stick to the
        // control word, which would then equal neither "required" nor "optional".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // This must come before the line is analysed: with the mark in front, a first line
        // beginning with "$" would be taken for a specifier line.
        if (n == 1) skip_byte_order_mark(line);
        add_keyword(queue, line, src, n);
    }
}

namespace {

constexpr int definition_line_width = 267;

// The code counts from 1 and picks the matching entry of both text tables: 1 and 2 for a missing
// blank, 3 for a wrong control string.
[[noreturn]] void keyword_line_error(int code, std::string_view line) {
    static constexpr std::string_view line3[] = {"Couldn`t find separating blank between keyword and",
                                                 "Couldn`t find control string after keyword",
                                                 "Couldn`t find valid control string after keyword"};
    static constexpr std::string_view line4[] = {
        "to control strings = ", "Required control strings are = ", "Valid control strings are = "};
    out::line("");
    out::print({error_banner});
    out::print({pad55("Occured in SUBROUTINE get_keyword.")});
    out::print({pad55(line3[code - 1])});
    out::print({std::string(line4[code - 1]) + "required" + " or " + "optional" + " respectively!"});
    out::print({"What I got to analyze is the following:"});
    out::print({std::string(rtrim(line))});
    stop();
}

// The last keyword defined so far, for reports.
std::string_view last_keyword(const keyword_queue& queue) {
    return queue.keywords.empty() ? std::string_view("-") : std::string_view(queue.keywords.back().keyword);
}

} // namespace

void add_keyword(keyword_queue& queue, std::string_view line, const parser_source& src, int line_number) {
    std::string_view content = line.substr(0, line.find('!'));
    // The width is measured without the comment and trailing blanks, but leading blanks count.
    if (rtrim(content).size() > static_cast<size_t>(definition_line_width)) {
        std::string_view text = ltrim(content);
        bool is_key = !text.empty() && text.front() == '$';
        std::string_view first = text.substr(0, text.find(' '));
        // A keyword line is reported under its own name with "-" as specifier, any other line
        // under the keyword defined last with its first word as specifier.
        too_long_input("line", src.definition_file, line_number, is_key ? first : last_keyword(queue),
                       is_key ? "-" : first, definition_line_width, rtrim(content).size());
    }
    std::string_view text = trim(content);
    if (text.empty()) return;
    if (text.front() != '$') {
        add_specifier(queue, text, src, line_number);
        return;
    }
    size_t blank = text.find(' ');
    // The text is already trimmed, so a keyword standing alone on its line has no blank either and
    // ends here with code 2.
    if (blank == std::string_view::npos) {
        // Only a name that fills the whole line leaves no blank behind it.
        keyword_line_error(text.size() >= static_cast<size_t>(definition_line_width) ? 1 : 2, text);
    }
    std::string_view name = text.substr(0, blank);
    std::string_view control = ltrim(text.substr(blank));
    // The control string is the whole rest of the line: "$a required" passes, while "$a required
    // x" stops with code 3.
    if (control != "required" && control != "optional") keyword_line_error(3, text);
    if (name.size() > definition_name_width)
        too_long_input("keyword name", src.definition_file, line_number, name, "-", definition_name_width,
                       name.size());
    keyword_node node;
    node.keyword = std::string(name);
    node.required = control == "required";
    // The position is taken before the push, so it is the one the new node gets. For a repeated
    // keyword try_emplace keeps the first position: look-ups by name stay with the first
    // definition, while walks by position meet both.
    queue.index.try_emplace(node.keyword, static_cast<int>(queue.keywords.size()));
    queue.keywords.push_back(std::move(node));
}

void add_specifier(keyword_queue& queue, std::string_view line, const parser_source& src, int line_number) {
    std::string_view rest = line.substr(0, line.find('!'));
    std::string_view words[3];
    // Cuts off three words separated by any number of blanks; text behind the third is ignored. "a
    // integer optional" fills all three, whereas "a integer" leaves the control word empty and so
    // fails the check below.
    for (auto& w : words) {
        rest = ltrim(rest);
        size_t end = rest.find(' ');
        w = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    }
    const std::string_view name = words[0], type = words[1], control = words[2];
    if (control != "required" && control != "optional") {
        out::print({"Error " + std::string(src.add_specifier_routine) + ":"});
        out::print({"Unknown control string in keyword definition file!"});
        out::print({"Don't know what you mean with -> " + std::string(control)});
        out::print({"I expected -> " + std::string("required")});
        out::print({"or         -> " + std::string("optional")});
        out::print({"bufferC = " + padded(line, definition_line_width)});
        out::print({"temp    = " + padded(ltrim(rest), definition_line_width)});
        out::print({"temp1   = " + padded(name, definition_name_width)});
        out::print({"temp2   = " + padded(type, definition_name_width)});
        out::print({"temp3   = " + padded(control, definition_name_width)});
        out::print({"This error can happen if you work on Linux/Unix and"});
        out::print({"if your input files (*.in) are formatted with DOS like line breaks."});
        out::print({"Solution: Use a text editor to convert your DOS formatted"});
        out::print({"          input files to UNIX format."});
        stop();
    }
    // The back() below needs at least one keyword, so a specifier in front of the first one has to
    // stop here.
    if (queue.keywords.empty()) {
        out::print({"Error " + std::string(src.add_specifier_routine) + ":"});
        out::print({"A specifier line stands in front of the first keyword line of the file " +
                    std::string(src.definition_file) + "."});
        out::print({"line number =", line_number});
        out::print({"What I got to analyze is the following:"});
        out::print({std::string(trim(line.substr(0, line.find('!'))))});
        stop();
    }
    keyword_node& key = queue.keywords.back();
    if (name.size() > definition_name_width)
        too_long_input("specifier name", src.definition_file, line_number, key.keyword, name,
                       definition_name_width, name.size());
    if (type.size() > definition_name_width)
        too_long_input("type word", src.definition_file, line_number, key.keyword, name,
                       definition_name_width, type.size());
    // As with keywords, the index is filled before the push and keeps the first position of a
    // repeated name.
    key.specifier_index.try_emplace(std::string(name), static_cast<int>(key.specifiers.size()));
    key.specifiers.push_back({std::string(name), std::string(type), control == "optional"});
}

// The caller owns the cursor. `last` is set together with the last keyword, not one step after it,
// and is not cleared here, so it must be false when a walk begins. With three keywords, positions
// 0, 1 and 2 are delivered and `last` comes with 2.
void get_keyword(const keyword_queue& queue, std::string& name, bool& start, bool& last, int& cursor) {
    if (start) {
        start = false;
        cursor = 0;
    } else {
        ++cursor;
    }
    // Also catches an empty queue, where even the first step finds nothing: the name comes back
    // empty and `last` is set.
    if (cursor < 0 || cursor >= static_cast<int>(queue.keywords.size())) {
        name.clear();
        last = true;
        return;
    }
    name = queue.keywords[static_cast<size_t>(cursor)].keyword;
    if (cursor + 1 == static_cast<int>(queue.keywords.size())) last = true;
}

// Unlike `last` in get_keyword, `end` is cleared on entry and set one step after the last
// specifier, with empty results. The position does not depend on the keyword, so `start` must be
// set when the caller changes to another one.
void get_specifier(keyword_queue& queue, std::string& name, std::string& type, bool& optional, bool& start,
                   bool& end, int keyword_cursor) {
    end = false;
    if (start) {
        start = false;
        queue.specifier_cursor = 0;
    } else {
        ++queue.specifier_cursor;
    }
    const keyword_node* key = keyword_cursor >= 0 && keyword_cursor < static_cast<int>(queue.keywords.size())
                                  ? &queue.keywords[static_cast<size_t>(keyword_cursor)]
                                  : nullptr;
    if (!key || queue.specifier_cursor >= static_cast<int>(key->specifiers.size())) {
        end = true;
        name.clear();
        type.clear();
        optional = false;
        return;
    }
    const specifier_node& s = key->specifiers[static_cast<size_t>(queue.specifier_cursor)];
    name = s.specifier;
    type = s.data_type;
    optional = s.optional;
}

const keyword_node* find_keyword(const keyword_queue& queue, std::string_view name) {
    // Trailing blanks are dropped so that padded names match; leading blanks are not. The pointer
    // returned leads into the vector and holds only until keywords are added or the queue is
    // reset.
    auto it = queue.index.find(rtrim(name));
    return it == queue.index.end() ? nullptr : &queue.keywords[static_cast<size_t>(it->second)];
}

void check_keyword(const keyword_queue& queue, std::string_view name, bool& found, int& cursor) {
    auto it = queue.index.find(rtrim(name));
    found = it != queue.index.end();
    // A miss leaves the cursor on the last keyword, or at -1 in an empty queue, so `found` has to
    // be tested before the cursor is used.
    cursor = found ? it->second : static_cast<int>(queue.keywords.size()) - 1;
}

void check_specifier(const keyword_queue& queue, std::string_view name, bool& found, std::string& type,
                     bool& optional, int keyword_cursor) {
    // The results are cleared first, so both early returns below deliver "not found" with an empty
    // type.
    found = false;
    type.clear();
    optional = false;
    if (keyword_cursor < 0 || keyword_cursor >= static_cast<int>(queue.keywords.size())) return;
    const keyword_node& key = queue.keywords[static_cast<size_t>(keyword_cursor)];
    auto it = key.specifier_index.find(rtrim(name));
    if (it == key.specifier_index.end()) return;
    found = true;
    const specifier_node& s = key.specifiers[static_cast<size_t>(it->second)];
    type = s.data_type;
    optional = s.optional;
}

void get_key_info(keyword_queue& queue, std::string_view keyword, std::string& name, std::string& type,
                  bool& optional, bool& end) {
    key_info_walk& walk = queue.key_info;
    end = false;
    // The keyword argument counts only on the first call of a walk. Later calls go on with the
    // stored position, whatever name they pass.
    if (walk.first_entry) {
        bool found = false;
        check_keyword(queue, keyword, found, walk.keyword);
        walk.first_entry = false;
        walk.next = 0;
    }
    const keyword_node* key = walk.keyword >= 0 && walk.keyword < static_cast<int>(queue.keywords.size())
                                  ? &queue.keywords[static_cast<size_t>(walk.keyword)]
                                  : nullptr;
    if (!key || walk.next >= static_cast<int>(key->specifiers.size())) {
        end = true;
        name.clear();
        type.clear();
        optional = false;
        // Reaching the end arms the next walk. With two specifiers, calls one and two deliver
        // them, call three sets `end`, and call four looks its keyword up afresh. A walk given up
        // earlier is continued by the next call instead.
        walk.first_entry = true;
        return;
    }
    const specifier_node& s = key->specifiers[static_cast<size_t>(walk.next++)];
    name = s.specifier;
    type = s.data_type;
    optional = s.optional;
}

void get_sep_spec(const keyword_queue& queue, std::string_view keyword, std::string& name, std::string& type,
                  bool& optional, bool& end) {
    const keyword_node* key = find_keyword(queue, keyword);
    // An undefined keyword and one without specifiers give the same answer; the test also guards
    // the front() calls below.
    end = !key || key->specifiers.empty();
    if (end) {
        name.clear();
        type.clear();
        optional = false;
        return;
    }
    name = key->specifiers.front().specifier;
    type = key->specifiers.front().data_type;
    optional = key->specifiers.front().optional;
}

namespace {

[[noreturn]] void string_in_list_error1() {
    out::print({pad55(">>> - ERROR - <<< >>> - ERROR - <<< >>> - ERROR - <<<")});
    out::print({pad55(">>> invalid usage of subroutine string_in_list    <<<")});
    out::print({pad55(">>> dummy argument >>key<< must start with a $ sign <<<")});
    stop();
}

} // namespace

bool string_in_list(const keyword_queue& queue, std::string_view key) {
    key = ltrim(key);
    // A key without "$" is a wrong call rather than an undefined keyword, so it stops the run
    // instead of returning false.
    if (key.empty() || key.front() != '$') string_in_list_error1();
    return find_keyword(queue, key) != nullptr;
}

// The return value speaks of the keyword alone; an unknown specifier still returns true with
// spec_found false. The value pass relies on this difference: it ends the run for the first and
// only prints a message for the second.
bool string_in_list(const keyword_queue& queue, std::string_view key, std::string_view spec, bool& spec_found,
                    std::string& type, bool& optional) {
    key = ltrim(key);
    spec = ltrim(spec);
    if (key.empty() || key.front() != '$') string_in_list_error1();
    spec_found = false;
    type.clear();
    optional = false;
    const keyword_node* node = find_keyword(queue, key);
    if (!node) return false;
    auto it = node->specifier_index.find(rtrim(spec));
    if (it != node->specifier_index.end()) {
        spec_found = true;
        const specifier_node& s = node->specifiers[static_cast<size_t>(it->second)];
        type = s.data_type;
        optional = s.optional;
    }
    return true;
}

} // namespace sq3::input_parser
