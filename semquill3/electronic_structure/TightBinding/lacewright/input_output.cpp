// Units, label search and single-value readers of the engine's data files.
#include "electronic_structure/TightBinding/lacewright/input_output.hpp"

#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/result_files.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>

namespace sq3::lacewright {

using fortran_text::len_trim;
using fortran_text::trim;

namespace {

// One entry per file in use: open_file creates it, label searches and value reads work on its
// stream, and close_file removes it. The trimmed name serves both the duplicate-open check and the
// failure record on closing. label_line belongs to the unit, so a search that finds its label
// replaces the line kept from the one before.
struct open_unit {
    std::string name; // trimmed, as opened
    std::fstream stream;
    int label_line = 0;   // line of the last label found, from 1
    bool writing = false; // opened for writing
};

// The open units by number; closed and emptied between runs.
std::map<int, std::unique_ptr<open_unit>> units;

// Dropping the entries destroys their streams, which closes the files without the write check that
// close_file makes.
void reset() {
    units.clear();
}
const run_state::registrar registered{reset};

// Units 5 and 6 stand for standard input and output and are never handed out.
bool reserved_unit(int unit) {
    return unit == 5 || unit == 6;
}

// Numbers are reused once closed. With units 1 to 4 open the next one is 7, because 5 and 6 are
// skipped even though they are never in the map.
int lowest_free_unit() {
    int unit = 1;
    while (reserved_unit(unit) || units.contains(unit))
        ++unit;
    return unit;
}

bool name_is_open(std::string_view name) {
    for (const auto& [unit, u] : units)
        if (u->name == name) return true;
    return false;
}

// The three pieces are joined without separators, so first and last must bring their own quotes
// and blanks: "Data list '", "nx" and "' missing." print as Data list 'nx' missing.
void syntax_error_lines(std::string_view file, std::string_view first, std::string_view label,
                        std::string_view last) {
    out::line("");
    out::write("(3A)", {"SYNTAX ERROR in file '", trim(file), "' :"});
    out::write("(3A)", {first, trim(label), last});
    out::line("");
}

// Where the rejected value stands, after the syntax-error lines.
void value_line(int line, std::string_view value) {
    if (value.empty())
        out::write("(A,I0,A)", {"Line ", line, " : no value."});
    else
        out::write("(A,I0,3A)", {"Line ", line, " : value '", value, "'."});
    out::line("");
}

void skip_rest_of_line(std::istream& in) {
    in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
}

// One free-format integer from the current position: blanks, commas and line
// ends before it are skipped; it ends at a blank, comma, slash or line end.
bool read_free_integer(std::istream& in, int& value, std::string& token, int& line) {
    // Line ends before the value advance the caller's line counter, so a rejected value can be
    // reported on the line where it stands and not on the label's.
    int c = in.get();
    while (c == ' ' || c == ',' || c == '\n') {
        if (c == '\n') ++line;
        c = in.get();
    }
    while (c != std::char_traits<char>::eof() && c != ' ' && c != ',' && c != '/' && c != '\n') {
        token.push_back(static_cast<char>(c));
        c = in.get();
    }
    // The terminator goes back to the stream, so a line end is not consumed here and whoever reads
    // next still sees it.
    if (c != std::char_traits<char>::eof()) in.unget();
    std::string_view digits = token;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty()) return false;
    const char* end = digits.data() + digits.size();
    auto [ptr, ec] = std::from_chars(digits.data(), end, value);
    // The whole token has to be used up: "12" is accepted, while "12x" stops the conversion early
    // and is rejected, with the token kept for the message.
    return ec == std::errc() && ptr == end;
}

// The logical in the next 10 characters of the line: optional blanks, an
// optional ".", then T/t or F/f. The rest of the line is skipped.
bool read_logical_field(std::istream& in, bool& value, std::string& field) {
    int c = 0;
    while (field.size() < 10) {
        c = in.get();
        if (c == std::char_traits<char>::eof() || c == '\n') break;
        field.push_back(static_cast<char>(c));
    }
    // When the field ended by its width, the line's remainder is still unread. When it ended at
    // the line end, that is already consumed, and skipping again would lose the following line.
    if (c != '\n' && c != std::char_traits<char>::eof()) skip_rest_of_line(in);
    std::size_t p = field.find_first_not_of(' ');
    if (p != std::string::npos && field[p] == '.') ++p;
    // Also catches a field that is empty or all blank, since npos is larger than any size; a lone
    // "." ends up here too.
    if (p >= field.size()) return false;
    const char letter = field[p];
    if (letter == 'T' || letter == 't')
        value = true;
    else if (letter == 'F' || letter == 'f')
        value = false;
    else
        return false;
    return true;
}

} // namespace

int open_file(std::string_view name, std::string_view mode, bool formatted, bool announce, bool replace) {
    const std::string file(trim(name));
    if (announce) {
        out::line("");
        out::write("(3A)", {"Open file : ", file, " ..."});
    }
    const bool already_open = name_is_open(file);
    if (already_open) {
        out::line("");
        out::write("(3A)", {"ERROR : file '", file, "' is already opened."});
    }
    // The number is only chosen here and becomes taken at the emplace below. An unrecognised mode
    // returns before that, so the next call can get the same number.
    const int unit = lowest_free_unit();
    const std::string_view m = trim(mode);
    std::ios::openmode how;
    if (m == "read")
        how = std::ios::in;
    else if (m == "write")
        how = replace ? (std::ios::out | std::ios::trunc) : (std::ios::out | std::ios::app);
    else
        return unit;
    if (!formatted) how |= std::ios::binary;
    auto u = std::make_unique<open_unit>();
    u->name = file;
    u->writing = m == "write";
    // A name that is already open is not opened a second time, which for "write" with replace
    // would empty a file still in use. It goes straight to the failure messages and the stop.
    if (!already_open) u->stream.open(file, how);
    if (already_open || !u->stream.is_open()) {
        out::line("");
        out::write("(3A)", {"Opening of file '", file, "' failed."});
        out::line("Check file name / path.");
        stop();
    }
    units.emplace(unit, std::move(u));
    return unit;
}

std::fstream& unit_stream(int unit) {
    auto it = units.find(unit);
    if (it == units.end())
        throw std::invalid_argument("unit_stream: unit " + std::to_string(unit) + " is not open");
    return it->second->stream;
}

// A file written through the unit that could not be written completely (a
// full disk, a file-size limit) stops the run naming it.
void close_file(int unit) {
    const auto it = units.find(unit);
    if (it == units.end()) return;
    // The entry leaves the map before closing, so the number is free and the name no longer counts
    // as open, whichever way the close ends.
    const std::unique_ptr<open_unit> u = std::move(it->second);
    units.erase(it);
    if (!u->writing) return;
    // The order matters: clear() wipes the state, so an earlier write failure has to be saved
    // first. After it, fail() reports only the close, which flushes the buffered rest and can
    // itself fail. errno is zeroed so that a leftover value from an unrelated call is not
    // recorded.
    const bool bad = u->stream.bad();
    u->stream.clear();
    errno = 0;
    u->stream.close();
    if (!bad && !u->stream.fail()) return;
    result_files::record_unwritten(u->name, errno);
    result_files::stop_on_unwritten();
}

bool label_in_file(int unit, std::string_view label, std::string_view stay) {
    open_unit& u = *units.at(unit);
    std::istream& in = u.stream;
    // An earlier search or read may have left the end-of-file state set, and reading would then
    // fail at once.
    in.clear();
    in.seekg(0);
    int line = 1;
    const bool same_line = stay == "no";
    const int length = len_trim(label);
    const std::size_t width = label.size();
    const auto eof = std::char_traits<char>::eof();
    std::string copy;
    for (;;) {
        copy.clear();
        bool skipped = false;
        bool line_ended = false;
        bool file_ended = false;
        // Builds just enough of the line, blanks reduced, to compare. For the label "nx =" the
        // line "nx    = 5" gives "nx =" after its "=", and the 5 stays unread. An indented line
        // starts with a blank in copy and so cannot match.
        while (len_trim(copy) < length) {
            const int c = in.get();
            if (c == eof) {
                file_ended = true;
                break;
            }
            if (c == '\n') {
                line_ended = true;
                break;
            }
            if (c == ' ') {
                skipped = true;
                continue;
            }
            // A blank run is added only once a non-blank follows it, so copy never grows from
            // trailing blanks. The width limit keeps copy from outgrowing the label as passed.
            if (skipped && copy.size() < width) copy.push_back(' ');
            skipped = false;
            if (copy.size() < width) copy.push_back(static_cast<char>(c));
        }
        if (file_ended) break;
        // The line was too short to hold the label. Its line end is already consumed, so skipping
        // the rest here would jump over the next line.
        if (line_ended) {
            ++line;
            continue;
        }
        if (trim(copy) == trim(label)) {
            u.label_line = line;
            if (!same_line) skip_rest_of_line(in);
            break;
        }
        skip_rest_of_line(in);
        ++line;
        if (in.peek() == eof) break;
    }
    // Decides for all exits of the loop: a file that ended early leaves a partial copy, which
    // differs from the label and counts as missing.
    return trim(copy) != trim(label);
}

int int_in_file(std::string_view file, int unit, std::string_view label) {
    // The key needs a blank before the equals sign: "nx = 5" is found, "nx=5" is not. The search
    // uses "no" so that the stream stays right behind the sign, where the value starts.
    const std::string key = std::string(trim(label)) + " =";
    const bool missing = label_in_file(unit, key, "no");
    // No stop yet. The search has left the stream at its end, so the read below fails too, and its
    // message and stop follow; value_line is left out because no label line was found.
    if (missing) syntax_error_lines(file, "Data list '", label, "' missing.");
    open_unit& u = *units.at(unit);
    int value = 0;
    std::string token;
    int line = u.label_line;
    if (!read_free_integer(u.stream, value, token, line)) {
        syntax_error_lines(file, "An integer value is required for data '", label, "' .");
        if (!missing) value_line(token.empty() ? u.label_line : line, token);
        stop();
    }
    return value;
}

bool flag_in_file(std::string_view file, int unit, std::string_view label) {
    const std::string key = std::string(trim(label)) + " =";
    const bool missing = label_in_file(unit, key, "no");
    if (missing) syntax_error_lines(file, "Data list '", label, "' missing.");
    open_unit& u = *units.at(unit);
    bool value = false;
    std::string field;
    if (!read_logical_field(u.stream, value, field)) {
        syntax_error_lines(file, "A logical flag value is required for data '", label, "' .");
        if (!missing) value_line(u.label_line, fortran_text::trim_both(field));
        stop();
    }
    return value;
}

void stage_title(std::string_view title) {
    out::line("");
    out::line("***");
    out::line("");
    out::line(title);
}

// Needed to start a free_read with the right line: this value after a search with stay "no", one
// more after a search that moved on to the next line. An unknown unit throws.
int label_line(int unit) {
    return units.at(unit)->label_line;
}

// Keeps a reference to the unit's stream, so the unit must stay open as long as this object is
// used.
free_read::free_read(int unit, std::string_view file, std::string_view label, int line)
    : in_(units.at(unit)->stream), file_(trim(file)), label_(trim(label)), line_(line) {}

bool free_read::next_item(std::string& item) {
    item.clear();
    // Both conditions last for the object's lifetime: after a slash or the file end, further calls
    // consume nothing.
    if (ended_ || at_end_) return false;
    const auto eof = std::char_traits<char>::eof();
    int c = in_.get();
    // One comma between items is a separator like a blank.
    while (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',') {
        if (c == '\n') ++line_;
        c = in_.get();
    }
    if (c == eof) {
        at_end_ = true;
        // The end is remembered in at_end_, and the stream itself is made usable again for later
        // work on the unit.
        in_.clear();
        return false;
    }
    if (c == '/') {
        ended_ = true;
        return false;
    }
    if (c == '\'' || c == '"') {
        const int quote = c;
        for (;;) {
            c = in_.get();
            if (c == eof || c == '\n') break;
            if (c == quote) {
                // A doubled quote stands for one quote character, so 'it''s' gives it's; a single
                // one closes the item.
                if (in_.peek() != quote) break;
                in_.get();
            }
            item.push_back(static_cast<char>(c));
        }
        // An unclosed quote ends with its line. The line end is put back so that the next call, or
        // finish(), counts it.
        if (c == '\n') in_.unget();
        if (c == eof) in_.clear();
        return true;
    }
    while (c != eof && c != ' ' && c != '\t' && c != '\r' && c != ',' && c != '/' && c != '\n') {
        item.push_back(static_cast<char>(c));
        c = in_.get();
    }
    if (c == eof)
        in_.clear();
    else
        in_.unget();
    // The character after the item was put back, so in "3/" the first call returns 3 and the next
    // one meets the slash and ends the read.
    return true;
}

void free_read::fail(std::string_view kind) const {
    out::line("");
    out::write("(3A)", {"READ ERROR in file '", file_, "' :"});
    if (at_end_)
        out::write("(3A,I0,A)",
                   {"Data '", label_, "' : the file ends in line ", line_, " before all values are read."});
    else
        out::write("(5A,I0,3A)", {"Data '", label_, "' : ", kind, " is required, line ", line_, " : value '",
                                  last_item_, "'."});
    out::line("");
    stop();
}

bool free_read::try_real(double& value) {
    // No item after a slash counts as success with value untouched, whereas the end of the file is
    // a failure. With "1.5 /", real() gives 1.5 and a second real() gives its initial 0.0.
    if (!next_item(last_item_)) return ended_;
    // Works on a copy so that a read error still shows the value as spelled in the file.
    std::string item = last_item_;
    // Fortran's D exponent reads like E.
    for (char& ch : item)
        if (ch == 'd' || ch == 'D') ch = 'e';
    const char* begin = item.c_str();
    char* end = nullptr;
    const double v = std::strtod(begin, &end);
    // Rejects trailing characters, as in "1.5x", and also infinities, NaN and values too large for
    // a double. "1.5D-3" arrives as "1.5e-3" and passes.
    if (item.empty() || end != begin + item.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

bool free_read::try_integer(int& value) {
    if (!next_item(last_item_)) return ended_;
    std::string_view digits = last_item_;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    const char* end = digits.data() + digits.size();
    int v = 0;
    auto [ptr, ec] = std::from_chars(digits.data(), end, v);
    if (digits.empty() || ec != std::errc() || ptr != end) return false;
    value = v;
    return true;
}

bool free_read::try_text(std::string& value, std::size_t width) {
    if (!next_item(last_item_)) return ended_;
    // Longer text is cut to width without an error; shorter text is not padded.
    value = last_item_.substr(0, width);
    return true;
}

double free_read::real() {
    double v = 0.0;
    if (!try_real(v)) fail("a real value");
    return v;
}

int free_read::integer() {
    int v = 0;
    if (!try_integer(v)) fail("an integer value");
    return v;
}

std::string free_read::text(std::size_t width) {
    std::string v;
    if (!try_text(v, width)) fail("a text value");
    return v;
}

void free_read::finish() {
    // At the file end there is no line left to skip, and line_ stays where it is for the message.
    if (at_end_) return;
    if (in_.peek() == std::char_traits<char>::eof()) {
        in_.clear();
        return;
    }
    skip_rest_of_line(in_);
    ++line_;
}

std::string int_to_char(int n) {
    std::string result(10, ' ');
    if (n <= 0) return result;
    std::int64_t rest = n;
    // 64 bits are required: for 2147483647 the loop below raises p to 10000000000, beyond a 32-bit
    // int.
    std::int64_t p = 10;
    while (rest >= p)
        p *= 10;
    int filled = 0;
    // p starts one power above the leading digit. For 407 it is 1000, and the passes with 100, 10
    // and 1 write 4, 0 and 7, inner zeros included. Ten characters hold the longest int.
    do {
        p /= 10;
        ++filled;
        at1(result, filled) = static_cast<char>('0' + rest / p);
        rest %= p;
    } while (p != 1);
    return result;
}

std::string int_format(int n) {
    if (n < 0) return "i8";
    int digits = 1;
    // For 250 the limits 10 and 100 are reached and 1000 is not, giving "i3". The count stops at
    // 8, so larger numbers also get "i8".
    for (std::int64_t limit = 10; n >= limit && digits < 8; limit *= 10)
        ++digits;
    std::string descriptor = "i";
    descriptor.push_back(static_cast<char>('0' + digits));
    return descriptor;
}

std::string write_int(std::string_view text, int n) {
    // n only sets the column width and is not part of the text: "Step" with 12 gives ("Step ",i2),
    // and the number must be passed when the format is used.
    return "(\"" + std::string(trim(text)) + " \"," + int_format(n) + ")";
}

} // namespace sq3::lacewright
