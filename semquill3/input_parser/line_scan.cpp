#include "input_parser/line_scan.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "input_parser/typed_values.hpp"

#include <algorithm>
#include <functional>
#include <map>
#include <string>

namespace sq3::input_parser {

namespace {

// 1-based column access; blank outside the text.
char at(std::string_view s, int col) {
    return col >= 1 && col <= static_cast<int>(s.size()) ? s[col - 1] : ' ';
}

// Columns a..b (1-based, inclusive) of the text.
std::string_view cols(std::string_view s, int a, int b) {
    a = std::max(a, 1);
    b = std::min(b, static_cast<int>(s.size()));
    return a > b ? std::string_view() : s.substr(static_cast<size_t>(a - 1), static_cast<size_t>(b - a + 1));
}

int len_trim(std::string_view s) {
    return static_cast<int>(rtrim(s).size());
}

// The name of an assignment: columns start..equal without the "=", trimmed.
std::string assignment_name(std::string_view line, int start, int equal) {
    std::string_view name = cols(line, start, equal);
    if (!name.empty() && name.back() == '=') name.remove_suffix(1);
    return std::string(trim(name));
}

constexpr std::string_view driver_banner = ">>>>>>>> ERROR <<<<<<<<  >>>>>>>>> ERROR <<<<<<<<<<<<";

void banner() {
    out::print({driver_banner});
}

std::string num(int n) {
    return std::to_string(n);
}

} // namespace

std::vector<key_position> key_positions(std::string_view line) {
    std::vector<key_position> keys;
    const int n = len_trim(line);
    for (int p = 1; p <= n; ++p) {
        if (line[static_cast<size_t>(p - 1)] != '$') continue;
        int end = n;
        for (int q = p + 1; q <= n; ++q) {
            if (line[static_cast<size_t>(q - 1)] == ' ') {
                end = q - 1;
                break;
            }
        }
        keys.push_back({p, end});
    }
    return keys;
}

std::vector<spec_position> spec_positions(std::string_view line, std::string_view next_line) {
    std::vector<spec_position> specs;
    const int n = len_trim(line);
    for (int p = 1; p <= n; ++p) {
        if (line[static_cast<size_t>(p - 1)] != '=') continue;
        int q = p - 1;
        while (q >= 1 && at(line, q) == ' ')
            --q;
        int start = 0;
        if (q >= 1) {
            while (q > 1 && at(line, q - 1) != ' ')
                --q;
            start = q;
        }
        specs.push_back({p, start});
    }
    if (n > 0 && !next_line.empty() && next_line.front() == '=') {
        int q = n;
        while (q > 1 && at(line, q - 1) != ' ')
            --q;
        specs.push_back({n, q});
    }
    return specs;
}

text_place place_in_lines(std::span<const std::string> lines, std::size_t line_index, std::size_t column,
                          char comment_sign, char skip_character) {
    text_place place;
    int count = 0;
    for (size_t i = 0; i <= line_index && i < lines.size(); ++i) {
        std::string text = lines[i].substr(0, lines[i].find(comment_sign));
        if (i == line_index && text.size() > column) text.resize(column);
        std::replace(text.begin(), text.end(), '\t', ' ');
        const std::string_view t = ltrim(text);
        if (t.empty() || (skip_character != '\0' && t.front() == skip_character)) continue;
        // Keywords and assignments in the order of their columns.
        const auto keys = key_positions(t);
        const auto specs = spec_positions(t, "");
        size_t a = 0, b = 0;
        while (a < keys.size() || b < specs.size()) {
            if (b == specs.size() || (a < keys.size() && keys[a].start < specs[b].equal)) {
                if (++count % 2 == 1) {
                    place.keyword = std::string(cols(t, keys[a].start, keys[a].end));
                    place.specifier.assign(1, '-'); // assigning "-" trips a false warning of GCC 12
                }
                ++a;
            } else {
                if (specs[b].start > 0) place.specifier = assignment_name(t, specs[b].start, specs[b].equal);
                ++b;
            }
        }
    }
    return place;
}

namespace {

// Message 1 of the driver: undefined keyword, or "$" glued to text.
void invalid_keyword(std::string_view keyword, int n) {
    banner();
    out::print({"got invalid keyword >" + std::string(trim(keyword)) + "< in line number = " + num(n)});
}

[[noreturn]] void invalid_keywords_in_file(const parser_source& src) {
    banner();
    out::print({"invalid keywords in " + std::string(src.word) + "."});
    stop();
}

} // namespace

namespace {

// A line whose text in front of its comment runs past the line width stops
// the run before either pass reports on it, naming the keyword and the
// specifier it belongs to: the passes echo keyword words and lines, and an
// over-long line of glued keywords would have each of them echoed with the
// whole rest of the line.
void check_line_widths(const reader_family& fam, const queue_type& lines) {
    const int width = fam.src.line_width;
    const auto over_long = std::find_if(lines.lines.begin(), lines.lines.end(),
                                        [width](const input_lines& l) { return l.raw_length > width; });
    if (over_long == lines.lines.end()) return;
    // The keyword opened last and the specifier named last in front of the
    // first column past the width.
    std::string keyword = "-", specifier = "-";
    int count = 0;
    static const std::string blank;
    for (auto it = lines.lines.begin(); it <= over_long; ++it) {
        // Of the over-long line only the columns within the width.
        const bool last = it == over_long;
        const std::string_view text =
            last ? cols(it->text, 1, width - it->indent) : std::string_view(it->text);
        const std::string_view next = !last && it + 1 != lines.lines.end() ? (it + 1)->text : blank;
        const auto keys = key_positions(text);
        const auto specs = spec_positions(text, next);
        size_t a = 0, b = 0;
        while (a < keys.size() || b < specs.size()) {
            if (b == specs.size() || (a < keys.size() && keys[a].start < specs[b].equal)) {
                if (++count % 2 == 1) {
                    // The keyword word as it stands, also where it runs past the width.
                    const std::string_view word =
                        std::string_view(it->text).substr(static_cast<size_t>(keys[a].start - 1));
                    keyword =
                        std::string(word.substr(0, std::min(word.find(' '), static_cast<size_t>(width))));
                }
                ++a;
            } else {
                if (specs[b].start > 0) specifier = assignment_name(text, specs[b].start, specs[b].equal);
                ++b;
            }
        }
    }
    too_long_input("line", fam.file_name, over_long->line_number, keyword, specifier,
                   static_cast<size_t>(width), static_cast<size_t>(over_long->raw_length));
}

} // namespace

keyword_pass_result keyword_pass(reader_family& fam, const queue_type& lines, bool& start_afresh) {
    check_line_widths(fam, lines);
    keyword_pass_result r;
    std::string expected;
    // The keyword open now and its line, for the first fault of the pairing.
    std::string open;
    int open_line = 0;
    auto& fault = r.pairing;
    for (const input_lines& l : lines.lines) {
        for (const key_position& k : key_positions(l.text)) {
            ++r.count;
            std::string word(cols(l.text, k.start, k.end));
            if (fault.line == 0) {
                if (word.starts_with("$end_")) {
                    if (!open.empty() && word == "$end_" + open.substr(1))
                        open.clear();
                    else
                        fault = {word, l.line_number, open, open_line, true};
                } else {
                    if (!open.empty()) fault = {open, open_line, word, l.line_number, false};
                    open = word;
                    open_line = l.line_number;
                }
            }
            if (k.start > 1 && at(l.text, k.start - 1) != ' ') invalid_keyword(word, l.line_number);
            if (!string_in_list(fam.keywords, word)) {
                invalid_keyword(word, l.line_number);
                r.all_defined = false;
            }
            if (r.count % 2 == 1) {
                // An end keyword where a block should open (an earlier "$end_" line is missing) closes
                // the block it names: that block's end stays the one expected, never "$end_end_...".
                expected = word.starts_with("$end_") ? word : "$end_" + word.substr(1);
            } else if (word != expected) {
                banner();
                out::print(
                    {"nonmatching end keyword  >" + word + "<  in line number = " + num(l.line_number)});
                out::print({"expected end keyword was >" + expected + "<"});
            }
            if (r.count % 2 == 1) input_built_up(fam.collected, word, start_afresh);
            r.last_keyword = word;
        }
    }
    if (fault.line == 0 && !open.empty()) fault = {open, open_line, "", 0, false};
    return r;
}

void keyword_pass_verdict(reader_family& fam, const queue_type& lines, const keyword_pass_result& result) {
    if (result.count == 0) {
        banner();
        out::print({"found no keywords in " + std::string(fam.src.word) + "."});
        stop();
    }
    if (!result.all_defined) {
        if (result.count % 2 == 0) value_pass(fam, lines, result, false);
        invalid_keywords_in_file(fam.src);
    }
    if (result.count % 2 == 1) {
        banner();
        out::print({std::string(fam.src.odd_count_text) + std::string(fam.src.word) + "."});
        out::print(
            {"Unix/Linux: Maybe a carriage return (End of Line) in the last line of the file is missing."});
        // Where the pairing fails: the keyword left open, or the end line
        // that closes nothing.
        const auto& f = result.pairing;
        const std::string at = " in line " + num(f.line) + " of " + fam.file_name;
        if (f.stray_end)
            out::print({"The end keyword " + f.keyword + at + " closes no keyword: " +
                        (f.other.empty() ? std::string("none")
                                         : f.other + ", opened in line " + num(f.other_line) + ",") +
                        " is open there."});
        else if (f.line > 0)
            out::print(
                {"The keyword " + f.keyword + at + " is left open: no \"$end_" + f.keyword.substr(1) +
                 "\" line follows it before " +
                 (f.other.empty() ? std::string("the end of the file.")
                                  : "the keyword " + f.other + " in line " + num(f.other_line) + ".")});
        stop();
    }
}

namespace {

// The value pass's state, carried from line to line and block to block.
struct scan_state {
    int keyword_count = 0;
    std::string current_keyword;
    std::string last_specifier = "-";
    std::string first_specifier;      // found behind the last opening keyword
    std::string separating_specifier; // defined for the last opening keyword
    bool skip_block = false;          // check only: the current keyword is undefined
    // The entry being read: the line of its separating specifier, that
    // specifier's first value word, and the list specifiers assigned in it
    // with the line of their first assignment.
    int entry_line = 0;
    std::string entry_value;
    bool take_entry_value = false;
    std::map<std::string, int, std::less<>> assigned_lists;
};

struct line_scanner {
    reader_family& fam;
    scan_state& st;
    bool store;
    std::string line;            // the current line, blanked where keywords opened
    const std::string& original; // the line as kept
    const std::string& next1;
    const std::string& next2;
    int n;       // line number
    int next1_n; // line number of next1

    void hand(const std::string& word) {
        if (st.take_entry_value) {
            st.entry_value = word;
            st.take_entry_value = false;
        }
        if (store) value_to_queue(fam, st.current_keyword, st.last_specifier, word, n);
    }

    // A list specifier assigned again in the entry: its values join those
    // it holds, as continuation lines of one list do, so the corrected copy
    // of a line left above it is not taken alone. Said with both lines and
    // the values the run takes.
    void repeated_list(const std::string& name) {
        const int held = list_length(fam, st.current_keyword, name);
        if (held < 0) return;
        const auto [first, fresh] = st.assigned_lists.try_emplace(name, n);
        if (fresh) return;
        const std::string file(trim(fam.file_name));
        out::line(" Warning: " + std::string(fam.src.word) + " " + file + ", " + st.current_keyword +
                  ", entry " + st.separating_specifier + " = " + st.entry_value + " (line " +
                  num(st.entry_line) + "): " + name + " stands on line " + num(first->second) +
                  " and again on line " + num(n) + ".");
        out::line(
            " The run takes the values of both lines as one list, as it takes continuation lines: the " +
            num(held) + (held == 1 ? " value" : " values") + " given from line " + num(first->second) +
            ", then those of line " + num(n) + " after them; line " + num(n) + " does not replace line " +
            num(first->second) + ".");
    }

    // Looks the name up under the current keyword: an undefined keyword ends
    // the run (messages 1 and 3), an undefined specifier is message 5. `at`
    // is the line the name stands in.
    void look_up(const std::string& name, int at) {
        bool spec_found = false, optional = false;
        std::string type;
        if (!string_in_list(fam.keywords, st.current_keyword, name, spec_found, type, optional)) {
            invalid_keyword(st.current_keyword, n);
            invalid_keywords_in_file(fam.src);
        }
        if (!spec_found) {
            banner();
            out::print({"got invalid specifier = >" + name + "<  in line number = " + num(at)});
        }
    }

    [[noreturn]] void no_specifier_after_keyword(bool next_line_misplaced) {
        const std::string word(fam.src.word);
        banner();
        out::print({"Couldn`t find specifier after keyword = " + st.current_keyword});
        if (!next_line_misplaced) {
            out::print({"Keyword was in line number = " + num(n) + " of "});
            out::print({word + " Neither in line number = " + num(n)});
        } else {
            out::print({"keyword was in line number = " + num(n) + " of "});
            out::print({word + ". Neither in line number = " + num(n)});
        }
        out::print({"nor in line number = " + num(n + 1) + " a valid"});
        out::print({"specifier  appears at the expected position."});
        stop();
    }

    // The first assignment of a block must name the separating specifier,
    // on the keyword's line or at the start of the next kept line.
    void check_separating_specifier(int s0, const std::vector<spec_position>& specs) {
        std::string first;
        int first_line = n;
        if (!specs.empty()) {
            first = assignment_name(line, s0, specs.front().equal);
        } else {
            auto next_specs = spec_positions(next1, next2);
            if (next_specs.empty()) no_specifier_after_keyword(false);
            if (next_specs.front().start != 1) no_specifier_after_keyword(true);
            first = assignment_name(next1, 1, next_specs.front().equal);
            first_line = next1_n;
        }
        st.first_specifier = first;
        look_up(first, first_line);
        std::string sep, type;
        bool optional = false, end = false;
        get_sep_spec(fam.keywords, st.current_keyword, sep, type, optional, end);
        st.separating_specifier = sep;
        if (sep != first) {
            banner();
            out::print({"First specifier after keyword = " + st.current_keyword});
            out::print({"must be separating specifier = " + sep});
            out::print({"Actual specifier in line number = " + num(first_line)});
            out::print({"of " + std::string(fam.src.word) + " was >" + first + "<"});
            stop();
        }
    }

    // Cuts one value word at column p with the quote rules; returns the
    // column behind it.
    int cut_value_word(int p, int L) {
        const char first = at(line, p);
        const bool dq = first == '"', ap = first == '\'';
        bool fq = false, sq = false, fa = false, sa = false;
        std::string w;
        int q = p;
        for (; q <= L; ++q) {
            const char c = at(line, q);
            if (c == ' ') {
                if (dq) {
                    fq = true;
                    if (at(line, q - 1) == '"') {
                        sq = true;
                        break;
                    }
                } else if (ap) {
                    fa = true;
                    if (at(line, q - 1) == '\'') {
                        sa = true;
                        break;
                    }
                } else {
                    break;
                }
                w += c;
                continue;
            }
            if (q > p) {
                if (dq && fq && c == '"') sq = true;
                if (ap && fa && c == '\'') sa = true;
            }
            w += c;
        }
        // A quoted word that ends its line is closed like one followed by a
        // blank, so that "ab" reads ab wherever it stands.
        if (q > L) {
            if (dq) {
                fq = true;
                if (q - 1 >= p && at(line, q - 1) == '"') sq = true;
            } else if (ap) {
                fa = true;
                if (q - 1 >= p && at(line, q - 1) == '\'') sa = true;
            }
        }
        if (fq && !sq) quote_report(true, fq, sq);
        if (fa && !sa) quote_report(false, fa, sa);
        const bool quoted = fq || fa;
        const bool echo = quoted && (fam.src.quote_echo_always || system_specific_module::debuglevel > 3);
        if (echo) out::print({" specifier entry = " + std::string(trim(w))});
        if (fq && sq) std::replace(w.begin(), w.end(), '"', ' ');
        if (fa && sa) std::replace(w.begin(), w.end(), '\'', ' ');
        w = std::string(trim(w));
        if (echo) out::print({" specifier entry =  " + w});
        hand(w);
        return q;
    }

    void quote_report(bool double_quote, bool first_flag, bool second_flag) {
        if (double_quote) {
            out::print({"Some inconsistency when using quotation marks occured in your input file."});
            out::print({" FirstQuotationMarkL = ", first_flag});
            out::print({"SecondQuotationMarkL = ", second_flag});
        } else {
            out::print({"Some inconsistency when using apostrophes occured in your input file."});
            out::print({" FirstApostropheL    = ", first_flag});
            out::print({"SecondApostropheL    = ", second_flag});
        }
        out::print({"last specifier       = " + st.last_specifier});
        out::print({"line content         = " + (fam.src.quote_report_whole_line ? original : line)});
        out::print({"line number          = " + num(n)});
    }

    // Analyses the line from column s0 with the current keyword.
    void analyze(int s0, bool separating_check) {
        const auto specs = spec_positions(line, next1);
        if (separating_check) check_separating_specifier(s0, specs);

        const int L = len_trim(line);
        const size_t dollar = line.find('$');
        const int e = dollar == std::string::npos || dollar == 0 ? L : static_cast<int>(dollar);

        // Words in front of the first assignment continue the values of the
        // specifier named last.
        const bool no_assignment = specs.empty() || specs.front().start > e;
        const bool text_in_front = s0 == 1 && !specs.empty() && specs.front().start > 1 &&
                                   !is_blank(cols(line, 1, specs.front().start - 1));
        if (no_assignment || text_in_front) {
            const int end = no_assignment ? e : specs.front().start - 2;
            int p = s0;
            while (true) {
                while (p <= L && at(line, p) == ' ')
                    ++p;
                if (p > end || p > L) break;
                int q = p;
                while (q <= L && at(line, q) != ' ')
                    ++q;
                hand(std::string(cols(line, p, q - 1)));
                p = q;
            }
        }

        for (size_t j = 0; j < specs.size(); ++j) {
            const spec_position& a = specs[j];
            if (a.equal > L) break;
            // Assignments behind a later keyword of the line belong to that
            // keyword's segment.
            if (a.start > e) break;
            if (a.start > 0) {
                std::string name = assignment_name(line, a.start, a.equal);
                st.last_specifier = name;
                look_up(name, n);
                if (name == st.first_specifier && name == st.separating_specifier && store) {
                    add_inp_spec(fam.collected, fam.keywords, st.current_keyword, fam.src);
                    st.entry_line = n;
                    st.entry_value.clear();
                    st.take_entry_value = true;
                    st.assigned_lists.clear();
                } else if (store && fam.src.repeated_list_warning) {
                    repeated_list(name);
                }
            }
            // An assignment without a value on its line gives a list
            // specifier, whose values may follow on the next lines.
            if (a.equal == L) {
                if (store) list_assigned(fam, st.current_keyword, st.last_specifier, n);
                continue;
            }
            const int range_end = std::min(e, j + 1 < specs.size() ? specs[j + 1].start - 1 : L);
            int p = a.equal + 1;
            bool valued = false;
            while (true) {
                while (p <= range_end && at(line, p) == ' ')
                    ++p;
                if (p > range_end) break;
                p = cut_value_word(p, L);
                valued = true;
            }
            if (!valued && store) list_assigned(fam, st.current_keyword, st.last_specifier, n);
        }
    }

    // A line in front of the file's first keyword belongs to no block. It
    // would otherwise be read under the file's last keyword, which is a
    // closing one, and be blamed on it.
    [[noreturn]] void text_in_front_of_first_keyword() {
        banner();
        out::print({"found text in front of the first keyword in line number = " + num(n) + " of " +
                    std::string(fam.src.word) + ":"});
        out::print({original});
        out::print({"Specifiers and values must stand inside a keyword block."});
        stop();
    }

    void scan() {
        const auto keys = key_positions(line);
        if (keys.empty()) {
            if (st.keyword_count == 0) text_in_front_of_first_keyword();
            if (!st.skip_block) analyze(1, false);
            return;
        }
        for (size_t k = 0; k < keys.size(); ++k) {
            ++st.keyword_count;
            if (st.keyword_count % 2 == 1) {
                st.current_keyword = std::string(cols(original, keys[k].start, keys[k].end));
                std::fill(line.begin(), line.begin() + keys[k].end, ' ');
                st.skip_block = !store && !string_in_list(fam.keywords, st.current_keyword);
                if (!st.skip_block) analyze(keys[k].end + 1, true);
            } else if (k == 0 && keys[k].start > 1) {
                if (!st.skip_block) analyze(1, false);
            }
        }
    }
};

} // namespace

void value_pass(reader_family& fam, const queue_type& lines, const keyword_pass_result& result, bool store) {
    scan_state st;
    // Text in front of the first keyword stops the run (line_scanner::scan).
    st.current_keyword = result.last_keyword;
    st.skip_block = !store && !string_in_list(fam.keywords, st.current_keyword);
    static const std::string blank;
    const size_t count = lines.lines.size();
    for (size_t i = 0; i < count; ++i) {
        const input_lines& kept = lines.lines[i];
        const std::string& next1 = i + 1 < count ? lines.lines[i + 1].text : blank;
        const std::string& next2 = i + 2 < count ? lines.lines[i + 2].text : blank;
        const int next1_line = i + 1 < count ? lines.lines[i + 1].line_number : kept.line_number + 1;
        line_scanner s{fam, st, store, kept.text, kept.text, next1, next2, kept.line_number, next1_line};
        s.scan();
    }
}

void check_required_keywords(const reader_family& fam) {
    const auto& defs = fam.keywords.keywords;
    for (size_t i = 0; i < defs.size(); i += 2) {
        if (!defs[i].required) continue;
        if (scan_inp_keys(fam.collected, defs[i].keyword)) continue;
        banner();
        out::print({"Couldn`t find keyword = " + defs[i].keyword});
        out::print({"This keyword was defined to be required, but it"});
        out::print({"doesn`t show up in your " + std::string(fam.src.word) + " = " +
                    std::string(trim(fam.file_name)) + " !"});
        out::line("");
        stop();
    }
}

} // namespace sq3::input_parser
