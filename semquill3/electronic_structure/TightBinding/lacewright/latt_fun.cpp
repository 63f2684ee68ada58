// Bond directions, basis differences and the neighbour-table print-out.
#include "electronic_structure/TightBinding/lacewright/latt_fun.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "electronic_structure/TightBinding/lacewright/input_output.hpp"

#include <string>

namespace sq3::lacewright {

// Turns bond vectors into direction cosines, builds the vector between two basis atoms from their
// fractional coordinates, and prints the neighbour table. The two vector helpers only read
// parameter and return by value. The print-out walks the linked neighbour list with the shared
// cursor parameter.current_near, so it must not run while other code relies on that cursor. The
// length test against emach keeps a vanishing vector from being divided by its own length.
vec3<double> cosine(const vec3<double>& v) {
    const double length = norm(v);
    if (length <= parameter.emach) return {0.0, 0.0, 0.0};
    return {at1(v, 1) / length, at1(v, 2) / length, at1(v, 3) / length};
}

vec3<double> d_basis(int i, int j) {
    const vec3<double>& ci = at1(parameter.basis.coord, i);
    const vec3<double>& cj = at1(parameter.basis.coord, j);
    vec3<double> d{};
    // Sums the cell vectors weighted by the fractional differences: atoms at (0.5, 0.5, 0) and (0,
    // 0, 0) give half the first plus half the second cell vector. The difference is not wrapped to
    // the nearest image.
    for (int k = 1; k <= 3; ++k) {
        const double f = at1(ci, k) - at1(cj, k);
        const vec3<double>& cell_vector = at1(parameter.prim, k);
        for (int c = 1; c <= 3; ++c)
            at1(d, c) += at1(cell_vector, c) * f;
    }
    return d;
}

namespace {

// " i name ( x y z ) <-> k name ( x y z )" of the long form.
void write_pair_line(int i, int k) {
    const vec3<double>& ci = at1(parameter.basis.coord, i);
    const vec3<double>& ck = at1(parameter.basis.coord, k);
    // The format is assembled per call because the descriptors of the two indices depend on their
    // values; its order must match the item list below.
    std::string format = "(1X,";
    format += int_format(i);
    format += ",1X,2A,3(F8.4,1X),A,";
    format += int_format(k);
    format += ",1X,2A,3(F8.4,1X),A)";
    out::write(format,
               {i, at1(parameter.basis.name, i).str(), " ( ", at1(ci, 1), at1(ci, 2), at1(ci, 3), ") <-> ", k,
                at1(parameter.basis.name, k).str(), " ( ", at1(ck, 1), at1(ck, 2), at1(ck, 3), ")"});
}

} // namespace

void lattice_output() {
    const int level = parameter.ioutput_flag;
    if (level < 1) return;
    const bool long_form = level >= 2;
    if (long_form) {
        out::line("LATTICE STRUCTURE :");
        out::line("");
        out::line("   basis atom pairs with coordinates in primitive supercell vectors units /");
        out::line("   equivalent nearest neighbours with pair distance in Angstrom");
    } else {
        out::line("SHORT LATTICE STRUCTURE :");
        out::line("");
        out::line("   basis atom pairs / nearest neighbours order / pair distance in Angstrom");
    }
    out::line("");
    parameter.current_near = parameter.start_near.get();
    // The list runs parallel to the basis: node i belongs to atom i, so index and cursor advance
    // together, and the shorter of the two ends the loop.
    for (int i = 1; i <= parameter.n_basis && parameter.current_near; ++i) {
        const nearest_neighbour& node = *parameter.current_near;
        const int entries = node.ind ? static_cast<int>(node.ind->size()) : 0;
        int previous = 0; // no neighbour index is 0, so the first entry opens a pair
        for (int e = 1; e <= entries; ++e) {
            const int k = at1(*node.ind, e);
            const bool new_pair = k != previous;
            // Updated before the skip below, so that a skipped neighbour also closes the current
            // pair. For atom 3 with entries 1, 1, 5, 2 the long form writes headings for 1 and 2
            // and two distance lines under the first.
            previous = k;
            if (k > i) continue;
            const double dist = at1(*node.dist, e);
            if (long_form) {
                if (new_pair) {
                    out::line("");
                    write_pair_line(i, k);
                }
                const auto& t = at1(*node.vec, e);
                out::write("(8X,A,3I3,A,1X,F12.4)", {"(", at1(t, 1), at1(t, 2), at1(t, 3), " )", dist});
            } else {
                out::write("(1X,I3,1X,A5,3X,I3,1X,A5,3X,I4,1X,F10.5)",
                           {i, at1(parameter.basis.name, i).str(), k, at1(parameter.basis.name, k).str(),
                            at1(*node.order, e), dist});
            }
        }
        parameter.current_near = parameter.current_near->next.get();
    }
    parameter.current_near = nullptr;
    out::line("");
    out::line("***");
}

} // namespace sq3::lacewright
