/*
 * Steps through the entries of one keyword block and fetches their values, then uses such walks to
 * say where a bad value stands. next() only notes that a move is due; the following fetch carries
 * it out and learns whether the entry is the last, so a loop must fetch at least once per pass or
 * it does not end. The functions that place grids, lists and clusters walk the input file
 * themselves, so calling them in the middle of another walk of that file would disturb it.
 */
#include "input_parser/block_entries.hpp"

#include "common/fortran_format.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/d_get_spec_datab.hpp"
#include "input_parser/d_read_and_analyze_input.hpp"
#include "input_parser/get_spec_data.hpp"
#include "input_parser/parameters.hpp"
#include "input_parser/text_util.hpp"

namespace sq3::block_entries {

namespace {

// Width of the keyword and specifier texts of the readers.
constexpr std::size_t name_width = 89;

// Pads but does not cut: with padded set, a text of 20 characters gets 69 blanks, while one of 89
// or more stays as it is.
std::string name_text(std::string_view name, bool padded) {
    std::string s(name);
    if (padded && s.size() < name_width) s.resize(name_width, ' ');
    return s;
}

template <class T> void values_of(std::string_view label, const std::vector<T>& values) {
    std::vector<fortran_format::item> items;
    items.reserve(values.size() + 1);
    items.emplace_back(label);
    for (const T& v : values)
        items.emplace_back(v);
    out::line(fortran_format::free_format(items));
}

// The accessors of each value kind: of the input file, of the database.
template <class T> struct accessor;
// The two pointers share one auto, so a pair whose functions differ in type does not compile;
// fetch relies on this to call either one through a single variable.
template <> struct accessor<int> {
    static constexpr auto input = get_spec_data_in, database = d_get_spec_datab_in;
};
template <> struct accessor<float> {
    static constexpr auto input = get_spec_data_xs, database = d_get_spec_datab_xs;
};
template <> struct accessor<double> {
    static constexpr auto input = get_spec_data_xd, database = d_get_spec_datab_xd;
};
template <> struct accessor<std::string> {
    static constexpr auto input = get_spec_data_ca, database = d_get_spec_datab_ca;
};
template <> struct accessor<bool> {
    static constexpr auto input = get_spec_data_lo, database = d_get_spec_datab_lo;
};
template <> struct accessor<const std::vector<int>*> {
    static constexpr auto input = get_spec_data_inar, database = d_get_spec_datab_inar;
};
template <> struct accessor<const std::vector<float>*> {
    static constexpr auto input = get_spec_data_xsar, database = d_get_spec_datab_xsar;
};
template <> struct accessor<const std::vector<double>*> {
    static constexpr auto input = get_spec_data_xdar, database = d_get_spec_datab_xdar;
};

} // namespace

// Until a fetch has set started_ the answer is true, even for a block the file lacks, because only
// a fetch can find that out.
bool entries::next() {
    if (started_ && last_) return false;
    moving_ = true;
    ++walked_;
    return true;
}

template <class T> bool entries::fetch(std::string_view specifier, T& value) {
    // A block the file lacks is one entry without values: once the first
    // fetch found that, the accessors are not asked again (they only serve
    // further fetches of a keyword they found).
    if (started_ && !found()) {
        specifier_.assign(specifier);
        return false;
    }
    bool newl = false;
    bool cont = false;
    // Only the first fetch after next() sets a flag. For two entries with two fetches each,
    // newl/cont run true/false, false/false, false/true, false/false. Clearing moving_ is what
    // keeps the second fetch on the same entry.
    if (moving_) {
        newl = !started_;
        cont = started_;
        started_ = true;
        moving_ = false;
    }
    bool present = false;
    bool last = false;
    // The accessors leave the line alone for a single value the entry does
    // not give, and set 0 for such an array; only -1 (no block) is news.
    int line = line_;
    const auto get = from_ == source::input_file ? accessor<T>::input : accessor<T>::database;
    get(keyword_, newl, specifier, cont, value, present, line, last);
    if (present || line == -1) line_ = line;
    last_ = last;
    specifier_.assign(specifier);
    return present;
}

bool entries::get(std::string_view specifier, int& value) {
    return fetch(specifier, value);
}
bool entries::get(std::string_view specifier, float& value) {
    return fetch(specifier, value);
}
bool entries::get(std::string_view specifier, double& value) {
    return fetch(specifier, value);
}
bool entries::get(std::string_view specifier, std::string& value) {
    return fetch(specifier, value);
}
bool entries::get(std::string_view specifier, bool& value) {
    return fetch(specifier, value);
}
bool entries::get(std::string_view specifier, const std::vector<int>*& value) {
    return fetch(specifier, value);
}
bool entries::get(std::string_view specifier, const std::vector<float>*& value) {
    return fetch(specifier, value);
}
bool entries::get(std::string_view specifier, const std::vector<double>*& value) {
    return fetch(specifier, value);
}

void missing_keyword(std::string_view keyword) {
    out::print({"Couldn`t find keyword = " + std::string(keyword)});
    out::print({"The device needs this keyword, but it"});
    out::print({"doesn`t show up in your input file = " + std::string(input_file()) + " !"});
    out::line("");
    stop();
}

std::string_view input_file() {
    return parameters::input_filenamec;
}

bool get_text(entries& e, std::string_view specifier, std::string& value, std::size_t width) {
    // Fetched into a local text because a fetch can clear its target, while value must stay
    // untouched when the entry gives nothing.
    std::string v;
    if (!e.get(specifier, v)) return false;
    // A text of exactly width characters still fits: with width 3, "abc" passes and "abcd" is
    // reported.
    if (v.size() > width)
        input_parser::too_long_input(
            "value",
            e.from() == source::input_file ? input_file() : std::string_view(d_parameters::input_filenamec),
            e.line(), e.keyword(), specifier, width, v.size());
    value = std::move(v);
    return true;
}

// Compares exactly, so "yEs" or a "yes" with a trailing blank gives nullopt and leaves the
// decision to the caller.
std::optional<bool> yes_no(std::string_view value) {
    if (value == "yes" || value == "Yes" || value == "YES") return true;
    if (value == "no" || value == "No" || value == "NO") return false;
    return std::nullopt;
}

// The line belongs to the last value found, the specifier to the last fetch; after a fetch that
// found nothing the two can belong to different items.
void place_lines(const entries& e, const place_labels& labels) {
    place_lines(e.line(), e.keyword(), e.specifier(), labels);
}

void place_lines(int line, std::string_view keyword, std::string_view specifier, const place_labels& labels) {
    out::print({labels.line, line});
    out::print({labels.keyword, name_text(keyword, labels.padded)});
    out::print({labels.specifier, name_text(specifier, labels.padded)});
}

void values_line(std::string_view label, const std::vector<int>& values) {
    values_of(label, values);
}
void values_line(std::string_view label, const std::vector<double>& values) {
    values_of(label, values);
}

// When several entries give the nodes, the last one supplies both line and values. With none, the
// place is written with line -1 and the values are left out.
void place_grid_nodes(std::string_view specifier) {
    const std::vector<int>* nodes = nullptr;
    int line = -1;
    count_given("$grid-specification", source::input_file, specifier, nodes, line);
    place_lines(line, "$grid-specification", specifier, labels::compact);
    if (nodes) values_line(std::string(specifier) + " = ", *nodes);
}

void place_cluster_at_border(int cluster, int axis, bool last) {
    // axis must be 1, 2 or 3, as it indexes the letters directly: 2 gives "y" and so the specifier
    // "y-nodes" below.
    const std::string a(1, "xyz"[axis - 1]), end = last ? "last" : "first";
    out::write("(A,I0,A)", {" Quantum cluster ", cluster,
                            " holds the " + end + " grid point along " + a +
                                ", the border of the domain: its quantum regions cover the " + end +
                                " cell of the grid that these nodes give."});
    place_grid_nodes(a + "-nodes");
}

void place_numbered_list(std::string_view keyword, std::string_view number_item, int number,
                         std::string_view list_item) {
    entries e(keyword);
    int line = 0;
    while (e.next()) {
        int given = 0;
        const std::vector<int>* list = nullptr;
        // The list is fetched last, so e.line() is its line and not that of the number. An entry
        // with the right number but no list lets the walk go on. Testing the first get keeps a
        // number of 0 from matching an entry that gives none.
        if (e.get(number_item, given) && given == number && e.get(list_item, list)) {
            line = e.line();
            break;
        }
    }
    place_lines(line, keyword, list_item, labels::compact);
}

void place_quantum_cluster(int cluster) {
    // The region numbers are copied out and the first walk is left before the walks of
    // $quantum-regions begin, as walks of one file share its position. Without a matching entry
    // the list stays empty and nothing is written.
    std::vector<int> regions;
    entries c("$quantum-cluster");
    while (c.next()) {
        int number = 0;
        const std::vector<int>* given = nullptr;
        if (c.get("cluster-number", number) && number == cluster && c.get("region-numbers", given) && given) {
            regions = *given;
            out::write("(A,I0,A)", {" The regions of quantum cluster ", cluster, " stand at:"});
            place_lines(c, labels::compact);
            break;
        }
    }
    for (int region : regions) {
        // A new walk for each region starts at the block's first entry, so the output follows the
        // order of the cluster's list, not that of the file.
        entries r("$quantum-regions");
        while (r.next()) {
            int number = 0;
            // This fetch also carries out the move to the next entry. The walk runs on after a
            // match, so entries that repeat a region number are written too.
            if (!r.get("region-number", number) || number != region) continue;
            for (const char* axis : {"x-coordinates", "y-coordinates", "z-coordinates"}) {
                const std::vector<double>* xs = nullptr;
                if (!r.get(axis, xs) || !xs) continue;
                values_line(std::string(axis) + " = ", *xs);
                place_lines(r.line(), "$quantum-regions", axis, labels::compact);
            }
        }
    }
}

} // namespace sq3::block_entries
