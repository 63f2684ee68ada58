#include "electronic_structure/TightBinding/tight_binding/namelist.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>

namespace sq3::namelist {

namespace {

std::string lower(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

bool is_name_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

int line_at(const std::string& text, std::size_t pos) {
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(pos), '\n'));
}

[[noreturn]] void fail(const std::string& file, int line, const std::string& what) {
    out::print({"Error reading namelist file '" + file + "', line " + std::to_string(line) + ": " + what});
    stop();
}

// A real number in Fortran notation: "1.5", "2e-3", "2d-3", "3".
bool parse_real(std::string s, double& value) {
    for (char& c : s)
        if (c == 'd' || c == 'D') c = 'e';
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    const char* begin = s.data() + (s.front() == '+' ? 1 : 0);
    const auto [p, ec] = std::from_chars(begin, end, value);
    return ec == std::errc() && p == end;
}

} // namespace

file::file(std::string filename) : filename_(std::move(filename)) {
    std::ifstream in(filename_);
    if (!in) {
        out::print({"Error reading namelist file: cannot open '" + filename_ + "'."});
        stop();
    }
    std::ostringstream s;
    s << in.rdbuf();
    text_ = s.str();
}

group file::next(std::string_view name) {
    const std::string wanted = lower(name);
    // Find "&name" at the start of a word, outside comments.
    std::size_t at = pos_;
    std::size_t open = std::string::npos;
    while (at < text_.size()) {
        const char c = text_[at];
        if (c == '!') {
            at = text_.find('\n', at);
            if (at == std::string::npos) break;
            continue;
        }
        if (c == '&') {
            std::size_t e = at + 1;
            while (e < text_.size() && is_name_char(text_[e]))
                ++e;
            if (lower(std::string_view(text_).substr(at + 1, e - at - 1)) == wanted) {
                open = at;
                at = e;
                break;
            }
            at = e;
            continue;
        }
        ++at;
    }
    if (open == std::string::npos)
        fail(filename_, line_at(text_, std::min(pos_, text_.size())),
             "the group '&" + std::string(name) + "' is missing.");
    const int group_line = line_at(text_, open);

    std::vector<assignment> entries;
    auto skip_separators = [&] {
        while (at < text_.size()) {
            const char c = text_[at];
            if (c == '!') {
                at = text_.find('\n', at);
                if (at == std::string::npos) at = text_.size();
            } else if (std::isspace(static_cast<unsigned char>(c)) || c == ',') {
                ++at;
            } else {
                break;
            }
        }
    };
    for (;;) {
        skip_separators();
        if (at >= text_.size())
            fail(filename_, group_line, "the group '&" + std::string(name) + "' is not closed by '/'.");
        if (text_[at] == '/') {
            ++at;
            break;
        }
        const std::size_t name_start = at;
        while (at < text_.size() && is_name_char(text_[at]))
            ++at;
        const int line = line_at(text_, name_start);
        if (at == name_start)
            fail(filename_, line,
                 "in group '&" + std::string(name) + "' a variable name is expected, not '" +
                     text_.substr(at, 1) + "'.");
        const std::string variable = lower(std::string_view(text_).substr(name_start, at - name_start));
        while (at < text_.size() && (text_[at] == ' ' || text_[at] == '\t'))
            ++at;
        if (at >= text_.size() || text_[at] != '=')
            fail(filename_, line,
                 "in group '&" + std::string(name) + "' the variable '" + variable + "' has no '= value'.");
        ++at;
        while (at < text_.size() && std::isspace(static_cast<unsigned char>(text_[at])))
            ++at;
        std::string value;
        if (at < text_.size() && (text_[at] == '\'' || text_[at] == '"')) {
            const char quote = text_[at];
            const std::size_t close = text_.find(quote, at + 1);
            if (close == std::string::npos)
                fail(filename_, line, "the text value of '" + variable + "' is not closed by its quote.");
            value = text_.substr(at, close - at + 1);
            at = close + 1;
        } else if (at < text_.size() && text_[at] == '(') {
            const std::size_t close = text_.find(')', at);
            if (close == std::string::npos)
                fail(filename_, line, "the complex value of '" + variable + "' is not closed by ')'.");
            value = text_.substr(at, close - at + 1);
            at = close + 1;
        } else {
            const std::size_t start = at;
            while (at < text_.size() && !std::isspace(static_cast<unsigned char>(text_[at])) &&
                   text_[at] != ',' && text_[at] != '/' && text_[at] != '!')
                ++at;
            value = text_.substr(start, at - start);
        }
        entries.push_back({variable, value, line});
    }
    pos_ = at;
    return group(filename_, std::string(name), group_line, std::move(entries));
}

const assignment* group::find(std::string_view variable) const {
    const std::string wanted = lower(variable);
    const assignment* found = nullptr;
    for (const assignment& a : entries_)
        if (a.name == wanted) found = &a;
    return found;
}

bool group::has(std::string_view variable) const {
    return find(variable) != nullptr;
}

void group::only(std::initializer_list<std::string_view> known) const {
    for (const assignment& a : entries_)
        if (std::none_of(known.begin(), known.end(), [&](std::string_view k) { return lower(k) == a.name; }))
            fail(file_, a.line,
                 "the group '&" + name_ + "' has no variable '" + a.name + "' (value " + a.value + ").");
}

void group::bad_value(const assignment& a, std::string_view expected) const {
    fail(file_, a.line,
         "group '&" + name_ + "', variable '" + a.name + "': the value '" + a.value + "' is not " +
             std::string(expected) + ".");
}

void group::get(std::string_view variable, double& value) const {
    const assignment* a = find(variable);
    if (!a) return;
    if (!parse_real(a->value, value)) bad_value(*a, "a real number");
}

void group::get(std::string_view variable, int& value) const {
    const assignment* a = find(variable);
    if (!a) return;
    const char* begin = a->value.data() + (!a->value.empty() && a->value.front() == '+' ? 1 : 0);
    const char* end = a->value.data() + a->value.size();
    int v = 0;
    const auto [p, ec] = std::from_chars(begin, end, v);
    if (a->value.empty() || ec != std::errc() || p != end) bad_value(*a, "an integer");
    value = v;
}

void group::get(std::string_view variable, std::complex<double>& value) const {
    const assignment* a = find(variable);
    if (!a) return;
    const std::string& s = a->value;
    const std::size_t comma = s.find(',');
    double re = 0.0, im = 0.0;
    auto trim = [](std::string t) {
        const auto b = t.find_first_not_of(" \t\r\n");
        const auto e = t.find_last_not_of(" \t\r\n");
        return b == std::string::npos ? std::string() : t.substr(b, e - b + 1);
    };
    if (s.size() < 2 || s.front() != '(' || s.back() != ')' || comma == std::string::npos ||
        !parse_real(trim(s.substr(1, comma - 1)), re) ||
        !parse_real(trim(s.substr(comma + 1, s.size() - comma - 2)), im))
        bad_value(*a, "a complex pair (re, im)");
    value = {re, im};
}

void group::get(std::string_view variable, std::string& value) const {
    const assignment* a = find(variable);
    if (!a) return;
    const std::string& s = a->value;
    if (s.size() < 2 || (s.front() != '\'' && s.front() != '"')) bad_value(*a, "a quoted text");
    value = s.substr(1, s.size() - 2);
}

} // namespace sq3::namelist
