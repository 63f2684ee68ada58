#include "control_routines/get_control_numeric.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/numeric_control_handlers.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/get_spec_data.hpp"

#include <algorithm>

namespace sq3::get_control_numeric {

namespace detail {

std::string entry::dim_text(std::string_view text) const {
    std::string s(text);
    const std::string dd = d();
    for (std::size_t p = 0; (p = s.find("%D", p)) != std::string::npos; p += dd.size())
        s.replace(p, 2, dd);
    return s;
}

std::string field(std::string_view value, std::size_t width) {
    std::string s(value);
    if (s.size() < width) s.resize(width, ' ');
    return s;
}

namespace {

struct labels {
    std::string_view line, keyword, specifier, entry;
    bool trim_names; // keyword and specifier without trailing blanks
    bool trim_entry;
};

labels labels_of(style s) {
    switch (s) {
    case style::dimension:
        return {"Line     :", "Keyword  :", "Specifier:", "", false, false};
    case style::narrow:
        return {"Line:     ", "Keyword:  ", "Specifier:", "Your wrong entry was:", false, false};
    case style::narrow_trimmed:
        return {"Line:     ", "Keyword:  ", "Specifier:", "Your wrong entry was:", true, false};
    case style::narrow_trimmed_entry:
        return {"Line:     ", "Keyword:  ", "Specifier:", "Your wrong entry was: ", false, true};
    case style::medium:
        return {"Line:      ", "Keyword:   ", "Specifier: ", "Your wrong entry was: ", true, true};
    case style::medium_full_entry:
        return {"Line:      ", "Keyword:   ", "Specifier: ", "Your wrong entry was:", true, false};
    case style::wide:
        return {"Line:                 ",
                "Keyword:              ",
                "Specifier:            ",
                "Your wrong entry was: ",
                true,
                true};
    case style::wide_12:
        return {"Line:       ",
                "Keyword:             ",
                "Specifier:            ",
                "Your wrong entry was: ",
                true,
                true};
    case style::luttinger:
        return {"Line:      ", "Keyword:   ", "Specifier:  ", "Your wrong entry was:", true, true};
    }
    return {};
}

} // namespace

void located_lines(const entry& e, style s) {
    const labels l = labels_of(s);
    const auto name = [&](std::string_view n) {
        return l.trim_names ? std::string(n) : field(n, text_width);
    };
    out::print({l.line, e.line});
    out::print({l.keyword, name(keyword)});
    out::print({l.specifier, name(e.specifier)});
    if (s == style::dimension) return;
    // The entry as given; a value longer than the buffer is shown whole.
    if (e.type == kind::integer)
        out::print({l.entry, e.i});
    else
        out::print({l.entry, l.trim_entry ? e.c : field(e.c, text_width)});
}

void report(const entry& e, style s, std::initializer_list<std::string_view> message) {
    for (std::string_view m : message)
        out::print({m});
    located_lines(e, s);
    stop();
}

std::optional<bool> yes_no(std::string_view value) {
    if (value == "yes" || value == "Yes" || value == "YES") return true;
    if (value == "no" || value == "No" || value == "NO") return false;
    return std::nullopt;
}

namespace {

template <class T> void free_lines(const entry& e, const std::vector<std::string_view>& lines, T value) {
    for (std::size_t k = 0; k + 1 < lines.size(); ++k)
        out::print({e.dim_text(lines[k])});
    out::print({e.dim_text(lines.back()), value});
}

} // namespace

handler int_setting(std::string_view specifier, target<int> t, when w, std::vector<std::string_view> lines) {
    return {specifier, kind::integer, [t, w, lines](entry& e) {
                t(e) = e.i;
                if (echoes(e, w)) free_lines(e, lines, e.i);
            }};
}

handler real_setting(std::string_view specifier, target<double> t, when w,
                     std::vector<std::string_view> lines) {
    return {specifier, kind::real, [t, w, lines](entry& e) {
                t(e) = e.x;
                if (echoes(e, w)) free_lines(e, lines, e.x);
            }};
}

handler real_setting_en(std::string_view specifier, target<double> t, when w, std::string_view text,
                        std::string_view en_format) {
    return {specifier, kind::real, [t, w, text, en_format](entry& e) {
                t(e) = e.x;
                if (echoes(e, w)) out::write(en_format, {e.dim_text(text), e.x});
            }};
}

handler flag_setting(flag_row row) {
    return {row.specifier, kind::text, [row](entry& e) {
                const std::optional<bool> v = yes_no(e.c);
                if (!v) report(e, row.error_style, {row.message});
                row.t(e) = *v;
                if (!echoes(e, row.w)) return;
                for (std::string_view l : *v ? row.yes_lines : row.no_lines) {
                    if (row.fixed_layout)
                        out::line(e.dim_text(l));
                    else
                        out::print({e.dim_text(l)});
                }
            }};
}

void choose(entry& e, const std::vector<choice>& rows, const std::function<void(const entry&)>& reject) {
    for (const choice& row : rows) {
        if (std::find(row.spellings.begin(), row.spellings.end(), e.c) != row.spellings.end()) {
            row.act(e);
            return;
        }
    }
    reject(e);
    stop(); // every reject reports and stops; nothing goes on with an unaccepted value
}

} // namespace detail

namespace {

using namespace detail;

const std::vector<handler>& handlers() {
    static const std::vector<handler> table = [] {
        std::vector<handler> h;
        add_solver_handlers(h);
        add_schroedinger_handlers(h);
        add_potential_and_switch_handlers(h);
        add_manybody_handlers(h);
        return h;
    }();
    return table;
}

} // namespace

std::vector<std::pair<std::string_view, std::string_view>> detail::reading_order() {
    std::vector<std::pair<std::string_view, std::string_view>> order;
    for (const handler& h : handlers()) {
        constexpr std::string_view words[] = {"integer", "double", "character", "double_array"};
        order.emplace_back(h.specifier, words[static_cast<int>(h.type)]);
    }
    return order;
}

namespace {

// Fetches the handler's value from the current entry and runs it.
void run(const handler& h, entry& e) {
    e.specifier = h.specifier;
    e.type = h.type;
    bool present = false, last = false;
    switch (h.type) {
    case kind::integer:
        get_spec_data_in(keyword, false, h.specifier, false, e.i, present, e.line, last);
        break;
    case kind::real:
        get_spec_data_xd(keyword, false, h.specifier, false, e.x, present, e.line, last);
        break;
    case kind::text:
        get_spec_data_ca(keyword, false, h.specifier, false, e.c, present, e.line, last);
        break;
    case kind::real_array:
        get_spec_data_xdar(keyword, false, h.specifier, false, e.v, present, e.line, last);
        break;
    }
    if (present)
        h.present(e);
    else if (h.absent)
        h.absent(e);
}

} // namespace

void get_numeric_control() {
    control_numeric::set_defaults();

    bool newl = true, cont = false, last = false;
    for (;;) {
        entry e;
        bool present = false;
        e.specifier = "simulation-dimension";
        get_spec_data_in(keyword, newl, e.specifier, cont, e.dim, present, e.line, last);
        if (present) {
            if (e.dim < 1 || e.dim > 3)
                report(e, style::dimension,
                       {"Input for this flag should be either '1', '2' or '3' depending on simulation "
                        "dimension."});
            e.match = e.dim == module_common_masks::domain_dimension;
            for (const handler& h : handlers())
                run(h, e);
        }
        newl = false;
        cont = true;
        if (last) return;
    }
}

} // namespace sq3::get_control_numeric
