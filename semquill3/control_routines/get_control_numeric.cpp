/*
 * Walks the entries of the "$numeric-control" block and passes each one through a single table of
 * handlers. A handler pairs a specifier and a value kind with an action for when it is given and,
 * optionally, one for when it is not; the setting builders here make the common ones, which store
 * through a target picked by the entry's dimension and then echo. Unaccepted text ends in a
 * located report and a stop. Defaults are assigned before the walk, so a later entry overrides an
 * earlier one. The place functions walk the block again to tell where a setting came from.
 */
#include "control_routines/get_control_numeric.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/numeric_control_handlers.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"

#include <algorithm>
#include <string>

namespace sq3::get_control_numeric {

namespace detail {

std::string entry::dim_text(std::string_view text) const {
    std::string s(text);
    const std::string dd = d();
    // The search resumes behind the inserted text, so a replacement is not scanned again; for dim
    // = 2, "%D and %D" becomes "2D and 2D".
    for (std::size_t p = 0; (p = s.find("%D", p)) != std::string::npos; p += dd.size())
        s.replace(p, 2, dd);
    return s;
}

// Pads but does not cut: "PCG" at width 5 gains two blanks, while a text longer than the width
// comes back whole.
std::string field(std::string_view value, std::size_t width) {
    std::string s(value);
    if (s.size() < width) s.resize(width, ' ');
    return s;
}

namespace {

namespace labels = block_entries::labels;

// The located lines of a style: the labels of line, keyword and specifier,
// then the label of the entry and whether the entry is shown trimmed.
struct located_style {
    block_entries::place_labels place;
    std::string_view entry;
    bool trim_entry;
};

// The dimension style has no entry label because located_lines returns before printing one. The
// switch has no default, so a style without its own case here would get the empty result after it.
located_style style_of(style s) {
    switch (s) {
    case style::dimension:
        return {labels::padded(labels::narrow_colons), "", false};
    case style::narrow:
        return {labels::padded(labels::narrow), "Your wrong entry was:", false};
    case style::narrow_trimmed:
        return {labels::narrow, "Your wrong entry was:", false};
    case style::narrow_trimmed_entry:
        return {labels::padded(labels::narrow), "Your wrong entry was: ", true};
    case style::medium:
        return {labels::medium, "Your wrong entry was: ", true};
    case style::medium_full_entry:
        return {labels::medium, "Your wrong entry was:", false};
    case style::wide:
        return {labels::wide, "Your wrong entry was: ", true};
    case style::wide_12:
        return {labels::wide_short_line, "Your wrong entry was: ", true};
    case style::luttinger:
        return {labels::medium_wide_specifier, "Your wrong entry was:", true};
    }
    return {};
}

} // namespace

void located_lines(const entry& e, style s) {
    const located_style l = style_of(s);
    block_entries::place_lines(e.line, keyword, e.specifier, l.place);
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

namespace {

// lines must hold at least one text, because the last is printed together with the value; of three
// lines, two are printed alone and the third carries the value.
template <class T> void free_lines(const entry& e, const std::vector<std::string_view>& lines, T value) {
    for (std::size_t k = 0; k + 1 < lines.size(); ++k)
        out::print({e.dim_text(lines[k])});
    out::print({e.dim_text(lines.back()), value});
}

} // namespace

// The value is stored for entries of other dimensions too; w decides only about the echo. In a 2D
// run, an entry for dimension 1 with when::on_match fills the 1D slot silently. The lambda copies
// its captures because the handler outlives this call.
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
    // text and en_format are kept as views, so they must refer to characters that live as long as
    // the handler, such as string literals.
    return {specifier, kind::real, [t, w, text, en_format](entry& e) {
                t(e) = e.x;
                if (echoes(e, w)) out::write(en_format, {e.dim_text(text), e.x});
            }};
}

handler flag_setting(flag_row row) {
    return {row.specifier, kind::text, [row](entry& e) {
                const std::optional<bool> v = yes_no(e.c);
                // report does not return, so *v is read only after yes_no has recognised the text.
                // The flag is stored before the echo test, so an entry without an echo still takes
                // effect.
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

// Spellings are compared in full and with case, and the first row that lists the entry wins; the
// same spelling in a later row would not be reached.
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
    // Built once, on the first call. The order of the add calls is the order in which the
    // specifiers of an entry are fetched and echoed.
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
        // Indexed by the numeric value of kind, so the words must keep the order of its
        // enumerators: kind::text has the value 2 and gives "character".
        constexpr std::string_view words[] = {"integer", "double", "character", "double_array"};
        order.emplace_back(h.specifier, words[static_cast<int>(h.type)]);
    }
    return order;
}

namespace {

// Fetches the handler's value from the entry the walk stands on and runs it.
void run(const handler& h, entry& e, block_entries::entries& walk) {
    // One entry object serves all handlers in turn. Only the member for h.type is fetched, so the
    // others may still hold values of earlier specifiers, and an action must read just the member
    // of its own kind.
    e.specifier = h.specifier;
    e.type = h.type;
    bool present = false;
    switch (h.type) {
    case kind::integer:
        present = walk.get(h.specifier, e.i);
        break;
    case kind::real:
        present = walk.get(h.specifier, e.x);
        break;
    case kind::text:
        present = walk.get(h.specifier, e.c);
        break;
    case kind::real_array:
        present = walk.get(h.specifier, e.v);
        break;
    }
    e.line = walk.line();
    if (present)
        h.present(e);
    else if (h.absent)
        h.absent(e);
}

} // namespace

void get_numeric_control() {
    control_numeric::set_defaults();
    detail::solver_line = 0;

    block_entries::entries walk(keyword);
    while (walk.next()) {
        entry e;
        e.specifier = "simulation-dimension";
        const bool present = walk.get(e.specifier, e.dim);
        e.line = walk.line();
        // Leaving here also leaves out the absent actions, so an entry without a dimension cannot
        // clear a setting.
        if (!present) continue;
        // This check must come before the handlers run, because targets use e.dim as a one-based
        // index into three pointers.
        if (e.dim < 1 || e.dim > 3)
            report(e, style::dimension,
                   {"Input for this flag should be either '1', '2' or '3' depending on simulation "
                    "dimension."});
        e.match = e.dim == module_common_masks::domain_dimension;
        for (const handler& h : handlers())
            run(h, e, walk);
    }
}

void check_coupled_current_solver(int number_of_current_clusters) {
    namespace cn = control_numeric;
    const int dim = module_common_masks::domain_dimension;
    // A solver_line of 0 means there is no input line to point at, so the check ends here, as it
    // does for 1D runs and runs without current clusters.
    if (number_of_current_clusters < 1 || dim < 2 || detail::solver_line == 0) return;
    const std::string& method = dim == 2 ? cn::currentpoissonmethod2d : cn::currentpoissonmethod3d;
    const std::string& solver = dim == 2 ? cn::currentpoissonlineqsolv2d : cn::currentpoissonlineqsolv3d;
    // The run stops only when the method is not "blockit", the coupling flag is set and the solver
    // is PCG_DREM; "blockit" passes whatever the flag says.
    if (method == "blockit" || !cn::currentpoissonmethodcouplealll || solver != "PCG_DREM") return;
    out::print({"Error get_numeric_control: current-poisson-lin-eq-solv = PCG_Drem solves one current "
                "equation alone,"});
    out::print({"but the current-Poisson method of this run (couple-all-true) couples the Poisson equation"});
    out::print({"to the current equations."});
    out::print({"Input for this flag should be 'BiCGSTAB' with this method."});
    block_entries::place_lines(detail::solver_line, detail::keyword, "current-poisson-lin-eq-solv",
                               block_entries::labels::padded(block_entries::labels::narrow));
    stop();
}

namespace {

// The line of the entry of "$numeric-control" for the simulation's
// dimension that gives the specifier (of the type of T), or -1.
template <class T> int setting_line(std::string_view specifier) {
    int line = -1;
    block_entries::entries walk(keyword);
    while (walk.next()) {
        int dim = 0;
        T value{};
        if (walk.get("simulation-dimension", dim) && dim == module_common_masks::domain_dimension &&
            walk.get(specifier, value))
            line = walk.line();
    }
    return line;
}

// "($numeric-control, line L of FILE)" for a line > 0, else that the
// setting is left at its default.
std::string setting_place(int line) {
    if (line > 0)
        return out::sformat("(A,A,A,I0,A,A,A)",
                            {"(", keyword, ", line ", line, " of ", block_entries::input_file(), ")"});
    return out::sformat("(A,A,A)", {"(the default: ", keyword, " does not give it for this dimension)"});
}

} // namespace

std::string integer_setting_place(std::string_view specifier) {
    return setting_place(setting_line<int>(specifier));
}

std::string text_setting_place(std::string_view specifier) {
    return setting_place(setting_line<std::string>(specifier));
}

std::string real_setting_place(std::string_view specifier) {
    return setting_place(setting_line<double>(specifier));
}

bool real_setting_given(std::string_view specifier) {
    return setting_line<double>(specifier) > 0;
}

std::string eigenvalue_solver_origin(std::string_view specifier, std::string_view solver,
                                     std::string_view accepted) {
    // Only the line number is looked up in the input; the solver name in the text is the one the
    // caller passes.
    const int line = setting_line<std::string>(specifier);
    // Appended part after part (the compiler warns of overlapping copies in a chain of sums).
    std::string named = "'";
    named += specifier;
    named += "' = ";
    named += solver;
    if (line > 0)
        return out::sformat("(A,A,A,A,A,I0,A,A,A,A,A)",
                            {"The eigensolver is ", named, " (", keyword, ", line ", line, " of ",
                             block_entries::input_file(), "); this solve takes ", accepted, "."});
    return out::sformat("(A,A,A,A,A,A,A)",
                        {"The eigensolver is ", named, ", the default (", keyword,
                         " does not give it for this dimension); this solve takes ", accepted, "."});
}

} // namespace sq3::get_control_numeric
