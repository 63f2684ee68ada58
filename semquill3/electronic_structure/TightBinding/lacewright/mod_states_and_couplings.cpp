// Orbital states, reference numbering and coupling order.
#include "electronic_structure/TightBinding/lacewright/mod_states_and_couplings.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "electronic_structure/TightBinding/lacewright/input_output.hpp"
#include "electronic_structure/TightBinding/lacewright/lists.hpp"

#include <algorithm>
#include <array>

namespace sq3::lacewright {

namespace {

// Equal when equal after padding the shorter with blanks.
bool same_padded(const std::string& a, const std::string& b) {
    // Running to the longer length and reading a blank past either end makes "px" equal "px    ",
    // while "s" and "s*" differ at the second character.
    const std::size_t n = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        if ((i < a.size() ? a[i] : ' ') != (i < b.size() ? b[i] : ' ')) return false;
    return true;
}

// Only the first `count` entries of `states` hold names; the remaining slots are empty views, so a
// reader must stop at `count`, as states_sym does.
struct orbital_expansion {
    std::string_view orbital;
    std::array<std::string_view, 5> states;
    int count;
};

constexpr std::array<orbital_expansion, 6> expansions{{
    {"s", {"s"}, 1},
    {"s*", {"s*"}, 1},
    {"p", {"px", "py", "pz"}, 3},
    {"d", {"dxy", "dyz", "dzx", "dx2y2", "dz2r2"}, 5},
    {"d12", {"dx2y2", "dz2r2"}, 2},
    {"d15", {"dxy", "dyz", "dzx"}, 3},
}};

// The match is on the whole trimmed name, so "d" does not pick up "d12". The returned pointer
// refers to the constant table and stays valid; an unknown name gives a null pointer that callers
// must test.
const orbital_expansion* find_expansion(std::string_view orbital) {
    const std::string_view name = fortran_text::trim(orbital);
    for (const orbital_expansion& e : expansions)
        if (e.orbital == name) return &e;
    return nullptr;
}

// Coupling names that change when the two atoms of a pair are exchanged.
constexpr std::array<std::array<std::string_view, 2>, 7> swapped{{
    {"ss*s", "s*ss"},
    {"sps", "pss"},
    {"s*ps", "ps*s"},
    {"sds", "dss"},
    {"s*ds", "ds*s"},
    {"pds", "dps"},
    {"pdp", "dpp"},
}};

void reference_error(std::string_view file, std::string_view label, std::string_view what, int position,
                     int n) {
    out::line("");
    out::write("(3A)", {"DATA ERROR in file '", fortran_text::trim(file), "' :"});
    out::write("(3A,I0,3A,I0,A)", {"list '", label, "' : position ", position, " ", what, " 1 .. ", n, "."});
    out::line("");
    stop();
}

} // namespace

std::vector<int> check_names(std::span<const std::string> names, std::span<const std::string> reference) {
    std::vector<int> positions;
    positions.reserve(names.size());
    for (const std::string& name : names) {
        const auto it = std::find_if(reference.begin(), reference.end(),
                                     [&](const std::string& r) { return same_padded(name, r); });
        if (it == reference.end()) {
            out::print({"ERROR check_names: invalid name."});
            out::line("");
            for (std::size_t i = 0; i < names.size(); ++i)
                out::print({"           names(", static_cast<int>(i + 1), ") = ", names[i]});
            out::line("");
            for (std::size_t i = 0; i < reference.size(); ++i)
                out::print({" reference_names(", static_cast<int>(i + 1), ") = ", reference[i]});
            stop();
        }
        // The iterator offset counts from 0 and positions count from 1: a match on the fourth
        // reference entry has offset 3 and is stored as 4.
        positions.push_back(static_cast<int>(it - reference.begin()) + 1);
    }
    return positions;
}

int orbital_state_count(std::string_view orbital) {
    const orbital_expansion* e = find_expansion(orbital);
    return e ? e->count : 0;
}

// The count runs on after `states` is full, so the result can exceed the span's size. For the
// orbitals "s" and "p" and a span of two, "s" and "px" are written and 4 is returned; a caller can
// thus tell how much room is needed.
int states_sym(std::span<fixed_text<6>> states, std::span<const std::string> orbitals) {
    const int size = static_cast<int>(states.size());
    int w = 0;
    for (const std::string& orbital : orbitals) {
        const orbital_expansion* e = find_expansion(orbital);
        if (!e) continue;
        for (int k = 1; k <= e->count; ++k) {
            ++w;
            if (w <= size) at1(states, w) = at1(e->states, k);
        }
    }
    return w;
}

std::vector<std::string> read_reference_list(int unit, std::string_view file, std::string_view label) {
    const int n = int_in_file(file, unit, label);
    std::vector<std::string> reference(static_cast<std::size_t>(std::max(n, 0)));
    std::vector<bool> given(reference.size(), false);
    // The pairs start on the line after the count.
    free_read(unit, file, label, label_line(unit)).finish();
    free_read r(unit, file, label, label_line(unit) + 1);
    for (int i = 1; i <= n; ++i) {
        const int p = r.integer();
        const std::string name = r.text(7);
        // The range test has to come before the two assignments, because `p` comes straight from
        // the file and is used as an index right after it.
        if (p < 1 || p > n) reference_error(file, label, "lies outside", p, n);
        at1(reference, p) = name;
        at1(given, p) = true;
    }
    // Since exactly N pairs are read, a repeated position leaves another one empty, so this loop
    // catches duplicates as well: with N = 3 and the positions 1, 2, 2, position 3 is reported as
    // not given.
    for (int p = 1; p <= n; ++p)
        if (!at1(given, p)) reference_error(file, label, "is not given in", p, n);
    return reference;
}

// Each call opens and reads the states file anew and overwrites file_name, file_num and err in the
// shared state. The names go to check_names with their padding to 5 characters, which its
// blank-padded comparison ignores.
std::vector<int> order_couplings(std::span<const fixed_text<5>> couplings) {
    parameter.file_name = std::string(parameter.path.trimmed()) + std::string(parameter.state_file.trimmed());
    parameter.file_num = open_file(parameter.file_name.str(), "read", true, false);
    const std::vector<std::string> reference =
        read_reference_list(parameter.file_num, parameter.state_file.str(), "couplings number");
    parameter.err = 0;
    std::vector<std::string> names;
    names.reserve(couplings.size());
    for (const fixed_text<5>& c : couplings)
        names.push_back(c.str());
    std::vector<int> positions = check_names(names, reference);
    close_file(parameter.file_num);
    return positions;
}

// Works on a copy, so the record keeps its own names; an unset coupling list is treated as empty.
// Names that are not in the table, such as "sss", stay as they are.
std::vector<int> swap_atoms(const pair_coupling& record) {
    std::vector<fixed_text<5>> work = record.coupling ? *record.coupling : std::vector<fixed_text<5>>{};
    for (fixed_text<5>& name : work) {
        for (const auto& s : swapped) {
            // The break after a replacement is essential: "sps" becomes "pss", and the second test
            // would otherwise find "pss" and turn it back at once.
            if (name == at1(s, 1)) {
                name = at1(s, 2);
                break;
            }
            if (name == at1(s, 2)) {
                name = at1(s, 1);
                break;
            }
        }
    }
    return order_couplings(work);
}

void sort_couplings(std::span<int> positions, std::span<double> values1, std::span<double> values2) {
    const int n = static_cast<int>(positions.size());
    if (n == 0) return;
    // A stable sort by position gives the same order as repeated
    // smallest-position gathers.
    std::vector<int> order(positions.size());
    for (int i = 1; i <= n; ++i)
        at1(order, i) = i;
    // Stability keeps values with the same position in their input order, which is what lets the
    // last one win when they are written out below.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return at1(positions, a) < at1(positions, b); });
    std::vector<double> sorted1(positions.size());
    std::vector<double> sorted2(positions.size());
    std::vector<int> sorted_positions(positions.size());
    for (int c = 1; c <= n; ++c) {
        const int i = at1(order, c);
        at1(sorted_positions, c) = at1(positions, i);
        at1(sorted1, c) = at1(values1, i);
        at1(sorted2, c) = at1(values2, i);
    }
    // The value lists are written at the positions, not at i, and such an entry may itself be a
    // source, hence the gathered copies. With positions 3, 1 and values a, b, the sorted copies
    // are 1, 3 and b, a; then b goes to entry 1, a to entry 3, and entry 2 is left alone.
    for (int i = 1; i <= n; ++i) {
        at1(positions, i) = at1(sorted_positions, i);
        at1(values1, at1(positions, i)) = at1(sorted1, i);
        at1(values2, at1(positions, i)) = at1(sorted2, i);
    }
}

// check_ion supplies the two indices, object and position within it, that lead to the atom's
// on-site record; an unset state list counts as 0 states.
int number_states_atom(int atom) {
    const table_position p = check_ion(atom);
    const ion_orbit& ion = at1(at1(parameter.ion_data, p.object).ion, p.position);
    return ion.state ? static_cast<int>(ion.state->size()) : 0;
}

} // namespace sq3::lacewright
