/*
 * Reads the two text forms of the cinchel input. For groups, read_group finds the opening mark
 * with find_group, lets group_scanner turn the whole group into a list of assignments, and then
 * checks each one against the declared variables and writes its values through their spans. For
 * tables, table_lines loads the file as padded lines and locate finds header and end line;
 * inputlist_check returns that place, while read_table uses it to collect the rows. Rows can then
 * be cut into items by split_list and converted by parse_int and parse_real. Group errors come
 * back as text in the outcome, whereas table errors are printed and stop the run.
 */
#include "electronic_structure/TightBinding/Cinchel/cinchel_files.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>

namespace sq3::cinchel {

namespace {

// Fixes the length of each line held by table_lines, so that locate can index columns 255 and 256
// without a length test.
constexpr std::size_t line_columns = 256;

// The cast to unsigned char is needed because std::tolower is undefined for negative values other
// than EOF, which a plain char may hold for non-ASCII bytes.
char lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool same_blind(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

bool is_name_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Counts the line ends before `pos`, so a position in the first line gives 1. `pos` must not lie
// beyond the end of the text.
int line_at(std::string_view text, std::size_t pos) {
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(pos), '\n'));
}

// Position just after "$name"/"&name" opening the group, or npos.
std::size_t find_group(std::string_view text, std::string_view name) {
    std::size_t at = 0;
    while (at < text.size()) {
        const char c = text[at];
        // A group name inside a comment must not open the group, so the search jumps to the line
        // end.
        if (c == '!') {
            at = text.find('\n', at);
            if (at == std::string_view::npos) return at;
            continue;
        }
        if ((c == '$' || c == '&') && at + 1 + name.size() <= text.size() &&
            same_blind(text.substr(at + 1, name.size()), name)) {
            const std::size_t end = at + 1 + name.size();
            // The name must end here, or a longer name would match: searching for "par" must not
            // stop at "$param". The returned position is that of the delimiter itself, so a "/"
            // directly after the name still closes the group.
            if (end == text.size() || is_blank(text[end]) || text[end] == ',' || text[end] == '/') return end;
        }
        ++at;
    }
    return std::string_view::npos;
}

// Whether a group ends at `at`: "/", "$end" or "&end".
std::size_t group_end_length(std::string_view text, std::size_t at) {
    // `at` must lie inside the text; the callers test this first.
    if (text[at] == '/') return 1;
    // The character after "end" must not continue a name: "$end" closes the group, "$ending" does
    // not.
    if ((text[at] == '$' || text[at] == '&') && at + 4 <= text.size() &&
        same_blind(text.substr(at + 1, 3), "end") && (at + 4 == text.size() || !is_name_char(text[at + 4])))
        return 4;
    return 0;
}

// Reads the quoted text that opens at `at` (a doubled quote stands for one)
// into `out`; the position after the closing quote, or npos when the text is
// not closed.
std::size_t read_quoted(std::string_view t, std::size_t at, std::string& out) {
    // Steps over the opening quote, whose kind (single or double) is also the one that closes the
    // text. `out` is appended to, not cleared; values() relies on this to keep the mark it puts in
    // front.
    const char q = t[at++];
    while (at < t.size()) {
        if (t[at] == q) {
            if (at + 1 < t.size() && t[at + 1] == q) {
                out += q;
                at += 2;
                continue;
            }
            return at + 1;
        }
        out += t[at++];
    }
    return std::string_view::npos;
}

// One value as written, not yet converted, because its type is known only once read_group has
// found the variable. A quoted text carries a leading single quote as its mark, whichever quote
// was used in the file.
struct nl_value {
    // An empty value still takes up an element position but leaves that element unchanged.
    bool empty = false;
    std::string text;
};

struct nl_assignment {
    std::string name;
    // Indices as written, counted from 1; empty when the assignment gives none.
    std::vector<int> index;
    std::vector<nl_value> values;
    // Line of the variable name, used in error messages even when the values run over several
    // lines.
    int line = 0;
};

// Walks through one group with a single position `at_` that moves forward only. It knows the
// syntax but not the declared variables, so unknown names and wrong types are left to read_group.
class group_scanner {
  public:
    // `at` is the position returned by find_group. The text is viewed and not copied, so it must
    // outlive the scanner.
    group_scanner(std::string_view text, std::size_t at) : t_(text), at_(at) {}

    // Every assignment of the group; an error text when it is faulty.
    std::optional<std::string> scan(std::vector<nl_assignment>& out) {
        for (;;) {
            // Commas are skipped here too, so assignments may be separated by them.
            skip(true);
            if (at_ >= t_.size()) return "the group is not closed by \"/\" or \"$end\"";
            if (group_end_length(t_, at_) > 0) return std::nullopt;
            nl_assignment a;
            a.line = line_at(t_, at_);
            const std::size_t start = at_;
            while (at_ < t_.size() && is_name_char(t_[at_]))
                ++at_;
            if (at_ == start) return "line " + std::to_string(a.line) + ": a variable name is expected";
            a.name = std::string(t_.substr(start, at_ - start));
            // Names are stored in lower case, which is also how they appear in error messages.
            std::transform(a.name.begin(), a.name.end(), a.name.begin(), lower);
            skip(false);
            if (at_ < t_.size() && t_[at_] == '(') {
                const std::size_t close = t_.find(')', at_);
                if (close == std::string_view::npos)
                    return "line " + std::to_string(a.line) + ", variable " + a.name + ": index not closed";
                std::string inner(t_.substr(at_ + 1, close - at_ - 1));
                // Commas become blanks so that the stream extraction splits the indices: "(2,3)"
                // gives the words "2" and "3".
                std::replace(inner.begin(), inner.end(), ',', ' ');
                std::istringstream in(inner);
                std::string word;
                while (in >> word) {
                    int i = 0;
                    if (!parse_int(word, i))
                        return "line " + std::to_string(a.line) + ", variable " + a.name + ": index \"" +
                               word + "\" is not an integer";
                    a.index.push_back(i);
                }
                at_ = close + 1;
                skip(false);
            }
            if (at_ >= t_.size() || t_[at_] != '=')
                return "line " + std::to_string(a.line) + ", variable " + a.name + ": \"=\" expected";
            ++at_;
            if (auto e = values(a)) return e;
            out.push_back(std::move(a));
        }
    }

  private:
    // Skips blanks, line ends and comments (and commas when `commas`).
    void skip(bool commas) {
        while (at_ < t_.size()) {
            const char c = t_[at_];
            if (c == '!') {
                const std::size_t nl = t_.find('\n', at_);
                // Stops at the line end rather than after it; the next turn of the loop skips it
                // as a blank.
                at_ = nl == std::string_view::npos ? t_.size() : nl;
            } else if (is_blank(c) || (commas && c == ',')) {
                ++at_;
            } else {
                return;
            }
        }
    }

    // Whether a variable name (with an optional index) followed by "=" starts at `at_`.
    bool next_is_assignment() const {
        // Looks ahead with a local `p`, so `at_` stays at the word and scan() can read it again as
        // a name.
        std::size_t p = at_;
        if (p >= t_.size() || !(std::isalpha(static_cast<unsigned char>(t_[p])) || t_[p] == '_'))
            return false;
        while (p < t_.size() && is_name_char(t_[p]))
            ++p;
        while (p < t_.size() && is_blank(t_[p]))
            ++p;
        if (p < t_.size() && t_[p] == '(') {
            const std::size_t close = t_.find(')', p);
            if (close == std::string_view::npos) return false;
            p = close + 1;
            while (p < t_.size() && is_blank(t_[p]))
                ++p;
        }
        return p < t_.size() && t_[p] == '=';
    }

    // Collects values until the group ends or the next assignment starts, leaving `at_` there for
    // scan(). For "a = 1,,3*2.5 b = 4" it yields 1, an empty value and three times 2.5, and stops
    // at "b".
    std::optional<std::string> values(nl_assignment& a) {
        // The state tells a comma that merely ends a value from one that stands for an empty
        // value. After a value the comma is a separator; directly after "=" or another comma it
        // adds an empty entry, so "= ,5" sets the second element and skips the first.
        enum { start, after_value, after_comma } state = start;
        for (;;) {
            skip(false);
            if (at_ >= t_.size() || group_end_length(t_, at_) > 0) return std::nullopt;
            const char c = t_[at_];
            if (c == ',') {
                if (state != after_value) a.values.push_back({true, {}});
                state = after_comma;
                ++at_;
                continue;
            }
            // A bare word such as T looks like a variable name, so it ends the list only when "="
            // follows it, possibly after an index.
            if (state != start && next_is_assignment()) return std::nullopt;
            int count = 1;
            std::size_t p = at_;
            while (p < t_.size() && std::isdigit(static_cast<unsigned char>(t_[p])))
                ++p;
            // Digits count as a repeat only with "*" directly behind them. Otherwise `at_` has not
            // moved and the same digits are read below as the value.
            if (p > at_ && p < t_.size() && t_[p] == '*') {
                if (!parse_int(t_.substr(at_, p - at_), count) || count < 1)
                    return "line " + std::to_string(a.line) + ", variable " + a.name + ": bad repeat count";
                at_ = p + 1;
            }
            nl_value v;
            if (at_ < t_.size() && (t_[at_] == '\'' || t_[at_] == '"')) {
                // This mark lets store() tell the text '12' from the number 12.
                v.text = "'";
                at_ = read_quoted(t_, at_, v.text);
                if (at_ == std::string_view::npos)
                    return "line " + std::to_string(a.line) + ", variable " + a.name +
                           ": a quoted text is not closed";
            } else {
                const std::size_t s = at_;
                while (at_ < t_.size() && !is_blank(t_[at_]) && t_[at_] != ',' && t_[at_] != '/' &&
                       t_[at_] != '!')
                    ++at_;
                v.text = std::string(t_.substr(s, at_ - s));
                // Happens when nothing follows the repeat sign: "2*" followed by a blank gives two
                // empty values, which skip two elements.
                v.empty = v.text.empty();
            }
            for (int r = 0; r < count; ++r)
                a.values.push_back(v);
            state = after_value;
        }
    }

    std::string_view t_;
    std::size_t at_;
};

std::string fit(std::string s, int length) {
    // Pads short texts with blanks and cuts long ones to the declared length.
    s.resize(static_cast<std::size_t>(length), ' ');
    return s;
}

// Stores one value; an error text when it is not of the variable's form.
std::optional<std::string> store(const nl_variable& v, std::size_t element, const std::string& text) {
    // Only values() puts a quote in front, so the first character is enough to recognise a quoted
    // text. `element` is not checked here; read_group has already compared it with the storage
    // size.
    const bool is_quoted = !text.empty() && text.front() == '\'';
    return std::visit(
        [&](auto& s) -> std::optional<std::string> {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, std::span<int>>) {
                if (is_quoted || !parse_int(text, s[element])) return "is not an integer";
            } else if constexpr (std::is_same_v<S, std::span<double>>) {
                if (is_quoted || !parse_real(text, s[element])) return "is not a real number";
            } else if constexpr (std::is_same_v<S, nl_logical>) {
                // An optional leading dot is passed over and the first letter alone decides, so
                // "T", ".true." and "true" all give 1.
                std::size_t i = !text.empty() && text.front() == '.' ? 1 : 0;
                const char c = i < text.size() ? lower(text[i]) : ' ';
                if (is_quoted || (c != 't' && c != 'f')) return "is not a logical";
                s.values[element] = c == 't' ? 1 : 0;
            } else {
                if (!is_quoted) return "is not a quoted text";
                // Drops the mark before padding.
                s.values[element] = fit(text.substr(1), s.length);
            }
            return std::nullopt;
        },
        v.storage);
}

std::size_t storage_size(const nl_variable& v) {
    return std::visit(
        [](auto& s) -> std::size_t {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, std::span<int>> || std::is_same_v<S, std::span<double>>)
                return s.size();
            else
                return s.values.size();
        },
        v.storage);
}

// Puts back the closing quote that the stored form lacks, so that messages show a text with quotes
// on both sides.
std::string shown(const nl_value& v) {
    return v.text.empty() || v.text.front() != '\'' ? v.text : v.text + "'";
}

} // namespace

bool parse_int(std::string_view s, int& value) {
    // std::from_chars does not accept a leading plus sign.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    int v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole item must be used up, so "12.0" or "3x" is refused, as is a number too large for
    // int. `value` is written only on success.
    if (ec != std::errc() || p != s.data() + s.size()) return false;
    value = v;
    return true;
}

bool parse_real(std::string_view s, double& value) {
    std::string t(s);
    // std::from_chars knows only the E exponent, so "1.5D-3" is turned into "1.5e-3" first.
    for (char& c : t)
        if (c == 'd' || c == 'D') c = 'e';
    std::string_view u(t);
    if (!u.empty() && u.front() == '+') u.remove_prefix(1);
    if (u.empty()) return false;
    double v = 0.0;
    const auto [p, ec] = std::from_chars(u.data(), u.data() + u.size(), v);
    if (ec != std::errc() || p != u.data() + u.size()) return false;
    value = v;
    return true;
}

nl_outcome read_group(std::string_view text, std::string_view group, std::span<const nl_variable> variables) {
    const std::size_t open = find_group(text, group);
    if (open == std::string_view::npos)
        return {nl_status::missing, "the group $" + std::string(group) + " is missing"};
    std::vector<nl_assignment> entries;
    group_scanner scanner(text, open);
    // The whole group is scanned before anything is stored, so a syntax error leaves all variables
    // as they were. An error found in the loop below comes after the earlier assignments have
    // already been stored.
    if (auto e = scanner.scan(entries)) return {nl_status::faulty, *e};
    for (const nl_assignment& a : entries) {
        // Assignments are applied in file order, so a later one for the same element overwrites
        // the earlier.
        const auto v = std::find_if(variables.begin(), variables.end(),
                                    [&](const nl_variable& x) { return same_blind(x.name, a.name); });
        const std::string where = "line " + std::to_string(a.line) + ", variable " + a.name;
        if (v == variables.end()) return {nl_status::faulty, where + ": not a variable of this group"};
        // First element addressed: the index given, or element 1.
        std::size_t first = 0;
        if (!a.index.empty()) {
            // An array needs one index per extent; a scalar accepts only the index 1.
            if (a.index.size() != (v->extents.empty() ? 1 : v->extents.size()) ||
                (v->extents.empty() && a.index[0] != 1))
                return {nl_status::faulty, where + ": wrong number of indices"};
            std::size_t stride = 1;
            for (std::size_t d = 0; d < a.index.size(); ++d) {
                const int extent = v->extents.empty() ? 1 : v->extents[d];
                if (a.index[d] < 1 || a.index[d] > extent)
                    return {nl_status::faulty,
                            where + ": index " + std::to_string(a.index[d]) + " out of range"};
                // The first index runs fastest: with extents 3 and 2, the index (2,2) gives 1*1 +
                // 1*3 = 4, the fifth element. Further values continue from there in storage order.
                first += static_cast<std::size_t>(a.index[d] - 1) * stride;
                stride *= static_cast<std::size_t>(extent);
            }
        }
        const std::size_t size = storage_size(*v);
        // Empty values count as well, since they take up positions. In the example above two
        // values fit into the six elements and a third is refused.
        if (first + a.values.size() > size) return {nl_status::faulty, where + ": more values than elements"};
        for (std::size_t i = 0; i < a.values.size(); ++i) {
            if (a.values[i].empty) continue;
            if (auto e = store(*v, first + i, a.values[i].text))
                return {nl_status::faulty, where + ": the value " + shown(a.values[i]) + " " + *e};
        }
    }
    return {};
}

std::optional<std::string> file_text(const std::string& filename) {
    std::ifstream in(filename);
    if (!in) return std::nullopt;
    std::ostringstream s;
    // An empty file gives an empty string, which the caller can tell from a file that cannot be
    // opened.
    s << in.rdbuf();
    return s.str();
}

namespace {

// Lines of a file as 256 columns (a trailing carriage return removed).
std::vector<std::string> table_lines(const std::string& filename) {
    std::ifstream in(filename);
    if (!in) {
        out::text("ERROR inputlist_check, cannot open " + filename);
        stop();
    }
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Pads short lines and cuts longer ones at 256 columns, so the fixed column accesses in
        // locate stay within the line.
        line.resize(line_columns, ' ');
        lines.push_back(line);
    }
    return lines;
}

table_place locate(const std::vector<std::string>& lines, const std::string& filename,
                   std::string_view name) {
    out::write("(A,A)", {" Reading file: ", filename});
    std::size_t header = 0;
    char marker = ' ';
    bool found = false;
    int count = 0;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const std::string& line = lines[l];
        // Tested before the search for header and end, so lines ahead of the table are checked
        // too, but not those after its end line.
        if (line[254] != ' ' || line[255] != ' ') {
            out::text(
                "ERROR inputlist_check, line contains too many data, suspect that data may get lost since "
                "line reads only 256 columns - increase dimension of line");
            out::text("in file " + filename + ", line " + std::to_string(l + 1));
            stop();
        }
        ++count;
        if (!found) {
            // Index 2 is column 3. Unlike group names, table names are compared with regard to
            // case.
            if (line.compare(2, name.size(), name) == 0) {
                found = true;
                header = l + 1;
                // The end line is recognised by this character alone; the text behind it is not
                // compared.
                marker = line[1];
                count = 0;
            }
        } else if (line[1] == marker) {
            return {count - 1, static_cast<int>(header)};
        }
    }
    if (!found) {
        out::text(
            "ERROR inputlist_check, no valid name_of_list in file - check whether initial $ is in second "
            "column");
        out::text("table " + std::string(name) + ", file " + filename);
    } else {
        out::text("ERROR inputlist_check, no $[end] after name_of_list - check whether final $ is in second "
                  "column");
        out::text("table " + std::string(name) + ", file " + filename + ", header at line " +
                  std::to_string(header));
    }
    stop();
}

} // namespace

table_place inputlist_check(const std::string& filename, std::string_view name) {
    return locate(table_lines(filename), filename, name);
}

std::vector<table_row> read_table(const std::string& filename, std::string_view name) {
    const std::vector<std::string> lines = table_lines(filename);
    const table_place place = locate(lines, filename, name);
    std::vector<table_row> rows;
    // A table without data lines returns before the second "Reading file" message; otherwise the
    // message appears twice, once from locate and once from here.
    if (place.data_lines == 0) return rows;
    out::write("(A,A)", {" Reading file: ", filename});
    for (int k = 1; k <= place.data_lines; ++k) {
        const std::string& line = at1(lines, place.header_line + k);
        // Blank lines are left out but `k` still counts them, so `position` can have gaps and is
        // not the index in `rows`.
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        rows.push_back({k, place.header_line + k, line});
    }
    return rows;
}

// Splits "1 'a b', 3 / note" into 1, a b and 3 with `slash` set; what follows the slash is
// ignored. Quoted items lose their quotes and are not marked as quoted.
list_items split_list(std::string_view line) {
    list_items r;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && is_blank(line[at]))
            ++at;
        if (at >= line.size()) break;
        if (line[at] == '/') {
            r.slash = true;
            break;
        }
        // Commas only separate here: "a,,b" gives two items, whereas a group would record an empty
        // value between them.
        if (line[at] == ',') {
            ++at;
            continue;
        }
        std::string item;
        if (line[at] == '\'' || line[at] == '"') {
            at = read_quoted(line, at, item);
            // A text that is not closed runs to the end of the line, trailing blanks included, and
            // is kept as the last item.
            if (at == std::string_view::npos) at = line.size();
        } else {
            while (at < line.size() && !is_blank(line[at]) && line[at] != ',' && line[at] != '/')
                item += line[at++];
        }
        r.items.push_back(item);
    }
    return r;
}

// The zero-based index of the first blank entry equals the number of names before it: two names
// followed by a blank entry return 2. An empty string counts as blank.
int char_array_nonblank(std::span<const std::string> names) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i].empty() || names[i].front() == ' ') return static_cast<int>(i);
    out::text("ERROR char_array_nonblank, nr elmts exceed max_D");
    stop();
}

} // namespace sq3::cinchel
