/*
 * Converts the text of one value word to the kind its specifier is defined with and files the
 * result in the collected input. value_to_queue drives this: it looks up the specifier's
 * definition, finds the keyword's node, lets string_to_value check and convert the text, and puts
 * the result in the slot that the node's layout gives for that kind and specifier. The definition
 * and the node stay in fam.last between calls, so successive values of one keyword skip both
 * searches. The list functions search afresh and leave that cache alone. Input that breaks a rule
 * is reported and ends the run.
 */
#include "input_parser/typed_values.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace sq3::input_parser {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The number rules of "real" and "double" with exponent letters e1 and e2.
bool number_syntax(std::string_view t, char e1, char e2, bool need_exponent) {
    // This test must come first, because front() and back() below need at least one character.
    if (t.empty()) return false;
    auto is_exp = [&](char c) { return c == e1 || c == e2; };
    if (is_exp(t.front())) return false;
    char last = t.back();
    // Refusing a final sign or exponent letter, together with the point-before-exponent rule
    // below, ensures that an exponent has digits: "1e" and "1e+" fail here, "1e." fails below.
    if (last == '+' || last == '-' || is_exp(last)) return false;
    int points = 0, exps = 0, digits = 0;
    size_t point_at = 0, exp_at = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        char c = t[i];
        if (is_digit(c)) {
            ++digits;
        } else if (c == '.') {
            ++points;
            point_at = i;
        } else if (is_exp(c)) {
            ++exps;
            exp_at = i;
        } else if (c == '+' || c == '-') {
            if (i != 0 && !is_exp(t[i - 1])) return false;
        } else {
            return false;
        }
    }
    // A plain integer is no real: "5" has neither point nor exponent and fails, while "5." and
    // "5e0" pass.
    if (points > 1 || exps > 1 || points + exps == 0 || digits == 0) return false;
    // The exponent is a whole number, so a point after its letter, as in "1e2.5", is refused.
    if (points == 1 && exps == 1 && exp_at < point_at) return false;
    if (need_exponent && exps != 1) return false;
    return true;
}

// Reads a checked number text (exponent letter e, E, d or D); false when it
// is not a finite number, such as a lone "." or a mantissa without digits.
bool read_double(std::string_view t, double& value) {
    // The work is done on a copy because strtod needs a terminated string and does not know the
    // exponent letter d; the caller's text keeps its letters.
    std::string s(t);
    for (char& c : s)
        if (c == 'd' || c == 'D') c = 'e';
    // Without an exponent letter exp is npos, and substr then takes the whole text as the
    // mantissa.
    size_t exp = s.find_first_of("eE");
    std::string_view mantissa = std::string_view(s).substr(0, exp);
    bool mantissa_digit = false;
    for (char c : mantissa)
        mantissa_digit |= is_digit(c);
    if (!mantissa_digit) return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtod(s.c_str(), &end);
    // strtod stops at the first character it cannot use, so the whole text must have been
    // consumed. An overflow such as "1e999" comes back infinite and is refused by the last test.
    if (end != s.c_str() + s.size()) return false;
    return std::isfinite(value);
}

// Prints the type report and ends the run, so the code after a failed check may rely on the check
// having held. The value is shown as string_to_value has left it, trimmed and with any letters it
// changed.
[[noreturn]] void type_error(const reader_family& fam, std::string_view specifier, std::string_view value,
                             std::string_view type_word, int line_number) {
    const std::string word(fam.src.word);
    out::print({error_banner});
    out::print({"In internal SUBROUTINE string_to_value called by: " + word});
    out::print({fam.src.type_report_line3});
    out::print({"specifier " + std::string(rtrim(specifier)) + " = " + std::string(rtrim(value)) +
                std::string(fam.src.type_report_with)});
    out::print({"expected data type = " + std::string(rtrim(type_word))});
    out::print({"Input was found in line number = " + std::to_string(line_number) + " of " + word + "."});
    stop();
}

} // namespace

converted_value string_to_value(const reader_family& fam, std::string_view type_word, std::string& value,
                                int line_number, std::string_view keyword, std::string_view specifier) {
    value = std::string(trim(value));
    converted_value r;
    r.kind = kind_of(type_word);
    // This view must be taken after the trimmed text is assigned. The cases below change value
    // only character for character, never its length, so the view stays valid.
    const std::string_view t = value;
    auto fail = [&]() { type_error(fam, specifier, value, type_word, line_number); };
    switch (r.kind) {
    case value_kind::xs:
    // The text is read in double precision first so that the range can be tested before narrowing:
    // "1e39" is finite as a double but above the largest float, and is refused. The letter d is
    // not accepted for this kind.
    case value_kind::xsar: {
        double d = 0.0;
        if (!number_syntax(t, 'e', 'E', false) || !read_double(t, d) ||
            std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
            fail();
        r.xs = static_cast<float>(d);
        break;
    }
    case value_kind::xd:
    case value_kind::xdar:
        // The letters are changed before the check, so "1.5e3" becomes "1.5d3" and passes. The
        // exponent itself is required: "1.5" alone is refused for a double.
        for (char& c : value) {
            if (c == 'e') c = 'd';
            if (c == 'E') c = 'D';
        }
        if (!number_syntax(value, 'd', 'D', true) || !read_double(value, r.xd)) fail();
        break;
    case value_kind::in:
    case value_kind::inar: {
        // Only the first character may be a sign. A lone "+" or "-" gets past these two checks and
        // is refused by from_chars, which finds no digits.
        if (t.empty() || !(is_digit(t[0]) || t[0] == '+' || t[0] == '-')) fail();
        for (size_t i = 1; i < t.size(); ++i)
            if (!is_digit(t[i])) fail();
        // from_chars accepts a minus sign but no plus sign, so a leading plus is cut off.
        std::string_view digits = t[0] == '+' ? t.substr(1) : t;
        auto res = std::from_chars(digits.data(), digits.data() + digits.size(), r.in);
        // A number too large for int sets res.ec and is refused, not wrapped round.
        if (res.ec != std::errc() || res.ptr != digits.data() + digits.size()) fail();
        break;
    }
    case value_kind::ca:
        // A text of exactly text_width characters still fits; the length is that of the trimmed
        // text.
        if (value.size() > static_cast<size_t>(fam.src.text_width))
            too_long_input("value", fam.file_name, line_number, keyword, specifier,
                           static_cast<size_t>(fam.src.text_width), value.size());
        r.ca = value;
        break;
    case value_kind::lo: {
        static constexpr std::string_view upper_true = ".TRUE.", lower_true = ".true.";
        static constexpr std::string_view upper_false = ".FALSE.", lower_false = ".false.";
        // Each capital found anywhere in ".TRUE." or ".FALSE." is lowered through its index in the
        // matching lower-case word, so mixed case works: ".True." becomes ".true.". The points are
        // required, so "T" turns into "t" and fails. The limits 6 and 7 are the lengths of the two
        // words.
        for (size_t i = 0; i < value.size(); ++i) {
            size_t k = i < 6 ? upper_true.find(value[i]) : std::string_view::npos;
            if (k != std::string_view::npos) value[i] = lower_true[k];
            k = i < 7 ? upper_false.find(value[i]) : std::string_view::npos;
            if (k != std::string_view::npos) value[i] = lower_false[k];
        }
        if (value == lower_true)
            r.lo = true;
        else if (value == lower_false)
            r.lo = false;
        else
            fail();
        break;
    }
    // Nothing is checked or converted for an unknown type word, and value_to_queue has no slot to
    // fill for this kind.
    case value_kind::unknown:
        break;
    }
    return r;
}

namespace {

[[noreturn]] void report_stop() {
    out::line("");
    stop();
}

} // namespace

// The value is taken by copy because string_to_value edits it, and the repeat warning prints the
// edited text.
void value_to_queue(reader_family& fam, std::string_view keyword, std::string_view specifier,
                    std::string value, int line_number) {
    auto word = [&] { return std::string(fam.src.word); };
    auto kw = [&] { return std::string(trim(keyword)); };
    auto spec = [&] { return std::string(trim(specifier)); };
    auto n = [&] { return std::to_string(line_number); };

    reader_family::keyword_cache& last = fam.last;
    const std::string_view key = trim(keyword);
    if (!last.definition || key != last.keyword) {
        // Clearing the whole cache also drops the node of the previous keyword, which would
        // otherwise receive this value. The name is kept only for a keyword in the list, so an
        // unknown one is looked up again on the next call.
        last = {};
        if (string_in_list(fam.keywords, keyword)) {
            last.definition = find_keyword(fam.keywords, key);
            last.keyword = std::string(key);
        }
    }
    const keyword_node* definition = last.definition;
    const specifier_node* spec_def = nullptr;
    if (definition) {
        auto it = definition->specifier_index.find(trim(specifier));
        if (it != definition->specifier_index.end())
            spec_def = &definition->specifiers[static_cast<size_t>(it->second)];
    }
    // A keyword without a definition also ends here, since it leaves spec_def null.
    if (!spec_def) {
        out::print({error_banner});
        out::print({"In SUBROUTINE value_to_queue: " + word()});
        out::print({"Got illegal specifier = " + spec()});
        out::print({"line number           = " + n()});
        out::print({"Check consistency with keyword =" + kw()});
        if (fam.src.legal_values_line)
            out::print({"For legal values see file " + std::string(fam.src.definition_file)});
        report_stop();
    }
    input_key_node* node = last.node;
    if (!node) node = last.node = position_at_key(fam.collected, keyword);
    if (!node) {
        out::print({error_banner});
        out::print({"Occured in SUBROUTINE value_to_queue: " + word()});
        out::print({"Couldn`t position at keyword = " + kw()});
        out::print({pad55("Stoped after call to Subroutine position_at_key.")});
        report_stop();
    }
    // back() below needs at least one entry.
    if (node->entries.empty()) {
        out::print({error_banner});
        out::print({"Occured in SUBROUTINE value_to_queue: " + word()});
        out::print({pad55("Couldn`t find specifier queue associated with the")});
        out::print({"keyword = " + kw() + " in queue of collected input"});
        report_stop();
    }
    // The last entry is fetched on each call and not cached, so an entry added to the same keyword
    // is used at once.
    input_specifier& entry = node->entries.back();
    const std::string& type = spec_def->data_type;

    converted_value v = string_to_value(fam, type, value, line_number, keyword, specifier);
    // The position depends on the converted kind, so the conversion has to come first. A node
    // without a layout counts as having no place.
    const int pos = node->layout ? node->layout->position(v.kind, specifier) : -1;
    if (pos < 0) {
        out::print({error_banner});
        out::print({pad55("In SUBROUTINE value_to_queue. Couldn`t find specifier")});
        out::print({pad55("in queue of collected input. This shouldn`t happen -")});
        out::print({pad55("I have no idea what`s going on.")});
        out::print({"keyword = " + kw()});
        out::print({"specifier = " + spec()});
        out::print({"Actual line number of " + word() + " = " + n()});
        report_stop();
    }
    const size_t p = static_cast<size_t>(pos);

    // A scalar given twice in one entry keeps the later value and its line number; the repeat
    // brings a warning and does not stop the run.
    auto store_scalar = [&](auto& slots, auto converted) {
        auto& slot = slots[p];
        if (slot.present) {
            if (v.kind == value_kind::ca && fam.src.repeated_text_preamble) {
                out::print({"Warning value_to_queue: (from input parser)"});
                out::print({"ca_t = " + v.ca});
            }
            out::print({warning_banner});
            out::print({pad55("In SUBROUTINE value_to_queue. Multiple data for")});
            out::print({"specifier = " + spec() + ". I take the last one.       "});
            out::print({std::string(fam.src.repeated_used_text) + spec() + " = " + value});
            out::print({"Actual line number of " + word() + " = " + n()});
            out::print({warning_banner});
            out::line("");
        }
        slot.value = std::move(converted);
        slot.present = true;
        slot.line_number = line_number;
    };
    // Values are appended in the order of the calls without a repeat warning. The slot's line
    // number becomes that of the latest value.
    auto store_array = [&](auto& slots, auto converted) {
        auto& slot = slots[p];
        slot.present = true;
        slot.line_number = line_number;
        slot.values.push_back(converted);
    };
    // Each kind has its own array of slots in the entry, and p is an index into the array of
    // v.kind only. A new kind needs a case here as well as in string_to_value.
    switch (v.kind) {
    case value_kind::xs:
        store_scalar(entry.xs, v.xs);
        break;
    case value_kind::xd:
        store_scalar(entry.xd, v.xd);
        break;
    case value_kind::in:
        store_scalar(entry.in, v.in);
        break;
    case value_kind::ca:
        store_scalar(entry.ca, v.ca);
        break;
    case value_kind::lo:
        store_scalar(entry.lo, v.lo);
        break;
    case value_kind::inar:
        store_array(entry.inar, v.in);
        break;
    case value_kind::xsar:
        store_array(entry.xsar, v.xs);
        break;
    case value_kind::xdar:
        store_array(entry.xdar, v.xd);
        break;
    case value_kind::unknown:
        break;
    }
}

namespace {

// The slot of list specifier `specifier` in the last entry of `keyword`:
// its kind and position there; no entry where it is no list specifier or
// the entry has no place for it.
struct list_slot {
    // Null stands for every failed lookup; kind and pos mean something only when this is set. It
    // points into the collected input and owns nothing.
    input_specifier* entry = nullptr;
    value_kind kind = value_kind::unknown;
    size_t pos = 0;
};

list_slot find_list_slot(reader_family& fam, std::string_view keyword, std::string_view specifier) {
    const keyword_node* definition = find_keyword(fam.keywords, trim(keyword));
    if (!definition) return {};
    const auto it = definition->specifier_index.find(trim(specifier));
    if (it == definition->specifier_index.end()) return {};
    const value_kind kind = kind_of(definition->specifiers[static_cast<size_t>(it->second)].data_type);
    // Scalar kinds leave here, so callers have only the three list arrays to tell apart.
    if (!is_array(kind)) return {};
    input_key_node* node = position_at_key(fam.collected, keyword);
    if (!node || node->entries.empty() || !node->layout) return {};
    const int pos = node->layout->position(kind, specifier);
    if (pos < 0) return {};
    return {&node->entries.back(), kind, static_cast<size_t>(pos)};
}

} // namespace

int list_length(reader_family& fam, std::string_view keyword, std::string_view specifier) {
    const list_slot l = find_list_slot(fam, keyword, specifier);
    // The result -1 differs from 0, which a list gives when it holds no values yet.
    if (!l.entry) return -1;
    const auto count = [&](const auto& slots) { return static_cast<int>(slots[l.pos].values.size()); };
    if (l.kind == value_kind::inar) return count(l.entry->inar);
    if (l.kind == value_kind::xsar) return count(l.entry->xsar);
    // What is neither inar nor xsar is taken as xdar, here and in list_assigned; another list kind
    // in is_array would need its own branch in both.
    return count(l.entry->xdar);
}

void list_assigned(reader_family& fam, std::string_view keyword, std::string_view specifier,
                   int line_number) {
    const list_slot l = find_list_slot(fam, keyword, specifier);
    if (!l.entry) return;
    const value_kind kind = l.kind;
    const size_t pos = l.pos;
    input_specifier& entry = *l.entry;
    const auto mark = [&](auto& slots) {
        auto& slot = slots[pos];
        // A list that is already given keeps its line number and its values; only a first
        // assignment is marked.
        if (slot.present) return;
        slot.present = true;
        slot.line_number = line_number;
    };
    if (kind == value_kind::inar)
        mark(entry.inar);
    else if (kind == value_kind::xsar)
        mark(entry.xsar);
    else
        mark(entry.xdar);
}

} // namespace sq3::input_parser
