/*
 * Computes the conductivity, or the potential derivatives, of the face between two neighbouring 1D
 * nodes, and builds from the conductivities the matrix and right-hand side of one carrier's
 * continuity equation. The assembly tabulates one conductivity per cell, then walks the nodes from
 * left to right and writes rows in ascending address order. Its results go into the shared arrays
 * of module current, where the row positions index one running list of off-diagonal elements. Each
 * row stores only couplings to higher addresses; the coupling to the left stands in the left
 * neighbour's row.
 */
#include "current_block/setup_current/current_setup1d.hpp"

#include "common/memorymanagement.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "current_block/current_matrix.hpp"
#include "current_block/get_transport_on_halv.hpp"
#include "current_block/present_densities.hpp"
#include "current_block/recombination_models/recombination.hpp"
#include "current_block/setup_current/current_contacts.hpp"
#include "densities/densities.hpp"
#include "densities/deriv_densities.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/current_cluster/mod_transport_models.hpp"
#include "poisson_block/nonlinear_poisson/pass_over_mod.hpp"
#include "poisson_block/poisson_control.hpp"
#include "poisson_block/setup_poisson/poisson_functions.hpp"
#include "store_data/fermi_level.hpp"
#include "store_data/potentials/potentials.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

namespace sq3::current_functions1d {

namespace {

namespace g = gitter;

// The magnitude is taken, so the sign convention of the stored constant cannot turn the density
// floor or the potentials around.
double e_charge() {
    return std::abs(mod_physical_constants::electron_charge);
}

using present_densities::density_at;
using present_densities::deriv_density_at;

} // namespace

void set_cur_differential1d(int i, int /*j*/, int /*k*/, int oct, std::string_view chargec,
                            std::string_view modec, std::array<double, 5>& koeffv, double* conductivity) {
    if (i < 1 || i > g::n_1) {
        out::print({"Error set_cur_differential1D: Indices out of range."});
        stop();
    }
    // Cleared before the octant is known, because each octant fills only its own two slots.
    koeffv.fill(0.0);
    const bool matrix = modec == "matrix";
    if (!matrix && modec != "diffEF") {
        out::print({"error set_cur_differential1D: modeC ill-defined."});
        stop();
    }
    // Address 1 is the copy of the left end node that belongs to the cell.
    int cell = 0, adr1 = 0, adr2 = 0;
    if (oct == 1) {
        // Node 1 has no cell 0, so cell 1 stands in; both addresses then belong to node 1.
        cell = i == 1 ? 1 : i - 1;
        // A node with nonzero point info owns two consecutive addresses, the first for the cell on
        // its left, the second for the cell on its right. If node i - 1 has addresses 7 and 8,
        // cell i - 1 lies to its right and takes 8. The right end needs no such shift, since its
        // first copy already faces this cell.
        adr1 = g::addressm(cell, 1, 1) + (g::pointinfom(cell, 1, 1) != 0 ? 1 : 0);
        adr2 = g::addressm(i, 1, 1);
    } else if (oct == 2) {
        if (i == g::n_1) {
            out::print({matrix ? "error set_cur_differential1D: right octant invoked for i=n_1."
                               : "error set_cur_differential1D: right octant invoked for i=n_1"});
            stop();
        }
        cell = i;
        adr1 = g::addressm(i, 1, 1) + (g::pointinfom(i, 1, 1) != 0 ? 1 : 0);
        adr2 = g::addressm(i + 1, 1, 1);
    } else {
        out::print(
            {matrix ? "error differential: oct ill-defined." : "error set_cur_differential1D: oct wrong"});
        stop();
    }
    double mobility = 0.0;
    get_transport_on_halv::get_mobility_input(cell, chargec, mobility);
    mobility *= 1.0e-4; // cm^2/Vs -> m^2/Vs
    if (mobility <= 0.0) {
        out::print({matrix ? "error set_cur_differential1D: mobility must be positive."
                           : "error set_cur_differential1D: mobility must be positive"});
        stop();
    }
    const double h = g::h_1v(cell);
    if (matrix) {
        const double q = e_charge();
        double n = (std::abs(density_at(adr1, chargec)) + std::abs(density_at(adr2, chargec))) * 0.5;
        const double floor = mod_transport_models::getminimumdensity(chargec) * q;
        // A NaN fails every comparison, so it needs its own test to reach the floor. Magnitudes 3
        // and 1 give a mean of 2; with a floor of 5 the result is 5.
        if (std::isnan(n) || n < floor) n = floor;
        const double sigma = n * mobility;
        if (conductivity) {
            *conductivity = sigma;
            // Leaves before the division by h: whoever asks for the conductivity divides by the
            // cell length itself.
            return;
        }
        if (oct == 1) {
            koeffv[0] = -sigma / h;
            koeffv[1] = sigma / h;
        } else {
            koeffv[2] = sigma / h;
            koeffv[3] = -sigma / h;
        }
        return;
    }
    const double q = e_charge();
    // Any carrier name other than "el" is treated as holes from here on.
    const bool el = chargec == "el";
    const auto& levels = el ? fermi_level::fermi_nv : fermi_level::fermi_pv;
    const double f1 = levels(adr1) / q, f2 = levels(adr2) / q;
    const double sign = el ? 1.0 : -1.0;
    const double der_a = sign * std::abs(deriv_density_at(adr1, chargec));
    const double der_b = sign * std::abs(deriv_density_at(adr2, chargec));
    const double m = 0.5 * mobility;
    // The factor is the far end's potential minus the node's own for octant 1, and the node's own
    // minus the far end's reversed in index for octant 2, so the two octants differ in sign. With
    // f2 - f1 = 0.2, m = 0.5, der_a = 4 and h = 2, slot 1 gets 0.2 under octant 1 and slot 3 gets
    // -0.2 under octant 2. Equal potentials give zero.
    if (oct == 1) {
        koeffv[0] = (f2 - f1) * m * der_a / h;
        koeffv[1] = (f2 - f1) * m * der_b / h;
    } else {
        koeffv[2] = (f1 - f2) * m * der_a / h;
        koeffv[3] = (f1 - f2) * m * der_b / h;
    }
}

// Only mode "matrix" writes sigma; mode "diffEF" returns the initial 0.
double differential(int i, int j, int k, int oct, std::string_view chargec, std::string_view modec) {
    std::array<double, 5> koeffv{};
    double sigma = 0.0;
    set_cur_differential1d(i, j, k, oct, chargec, modec, koeffv, &sigma);
    return sigma;
}

} // namespace sq3::current_functions1d

namespace sq3::current_setup1d {

namespace {

namespace g = gitter;
namespace c = current;

// The counter is one-based and must be advanced by the caller first; nothing here checks it
// against the allocated size.
void addmatrixelement(int row, int column, double value, int counter) {
    c::matrixindicesm(counter, 1) = row;
    c::matrixindicesm(counter, 2) = column;
    c::matrixwertev(counter) = value;
}

[[noreturn]] void list_allocation_failed() {
    memorymanagement::printrequiredmemory(static_cast<std::int64_t>(c::nummaelemente), "REAL",
                                          "Allocate array matrixindicesM:");
    out::line("ERROR currentmatrix: Allocation of matrixindicesM and");
    out::line("matrixwerteV failed. Try to use a smaller number.");
    out::line("  $numeric-control");
    out::line("   current-allocate-auxiliary-matrix");
    out::line(" (for number of off-diagonal matrix elements (upper limit))");
    stop();
}

void allocate_store() {
    if (c::matrixindicesm.allocated() || c::matrixwertev.allocated() || c::diagv.allocated() ||
        c::bv.allocated() || c::matrixposv.allocated()) {
        out::print({"Error currentmatrix: The current matrix is still allocated. It must be released "
                    "(deallocate_current) before it is assembled again."});
        stop();
    }
    // One element per address except the last. Four nodes with a second copy at node 3 have five
    // addresses and four elements: one each from nodes 1 and 2, two from node 3. The count is set
    // before allocating because the failure message prints it.
    c::nummaelemente = g::lengvecv - 1;
    try {
        c::matrixindicesm.allocate({c::nummaelemente, 2}, 0);
        c::matrixwertev.allocate({c::nummaelemente}, 0.0);
    } catch (const std::bad_alloc&) {
        list_allocation_failed();
    }
    try {
        c::bv.allocate({g::lengvecv}, 0.0);
        c::diagv.allocate({g::lengvecv}, 0.0);
        c::matrixposv.allocate({g::lengvecv}, 0);
    } catch (const std::bad_alloc&) {
        out::print({"Error currentmatrix: Allocation of bV, diagV, matrixposV failed."});
        stop();
    }
}

} // namespace

void currentmatrix1d(std::string_view chargec) {
    using current_functions1d::differential;
    // The left face of node i + 1 is the right face of node i (the same cell
    // and addresses): each cell's conductance is computed once.
    std::vector<double> cell_sigma(static_cast<std::size_t>(std::max(g::n_1 - 1, 0)));
    // Node 3 reads entry 2 for its left face and entry 3 for its right one. The table is captured
    // by reference, so it may be filled after this definition but must be filled before the first
    // call.
    const auto sigma = [chargec, &cell_sigma](int i, int oct) {
        if (oct == 1 && i == 1) return differential(i, 1, 1, oct, chargec, "matrix");
        return at1(cell_sigma, oct == 1 ? i - 1 : i);
    };
    const auto h = [](int cell) { return g::h_1v(cell); };
    // The net rate (recombination less generation) enters the electron rows
    // with sign -1, the hole rows with +1.
    const double rec_sign = chargec == "el" ? -1.0 : 1.0;
    const int dim = module_common_masks::domain_dimension;
    array2<double> boundary({1 << dim, dim}, 0.0);
    std::array<int, 8> flags{};
    using poisson_functions::node_position;

    allocate_store();
    // Octant 2 of node i is cell i, so the loop ends at n_1 - 1, the last node with a right
    // neighbour.
    for (int cell = 1; cell <= g::n_1 - 1; ++cell)
        at1(cell_sigma, cell) = differential(cell, 1, 1, 2, chargec, "matrix");
    auto& diag = c::diagv;
    auto& b = c::bv;
    auto& pos = c::matrixposv;
    int counter = 0;

    // Left end: node 1 is a single point whose neighbour has address 2.
    diag(1) = sigma(2, 1) / h(1);
    counter = 1;
    pos(1) = 1;
    addmatrixelement(1, 2, -diag(1), counter);
    b(1) = -current_functions::boundary_value_current('l', 1, 1, 1, 1);

    // On entry to each pass, counter equals the number of elements written so far, so counter + 1
    // is where the next row starts.
    for (int i = 2; i <= g::n_1 - 1; ++i) {
        const node_position which = poisson_functions::irregular_boundary_at(
            "Current", i, 1, 1, std::span<int>(flags.data(), static_cast<std::size_t>(1 << dim)), boundary);
        const int adr = g::addressm(i, 1, 1);
        // The flags are filled by the call above and tell whether the left and the right cell take
        // part.
        const bool left = flags[0] == 1, right = flags[1] == 1;
        const bool interface = g::pointinfom(i, 1, 1) != 0;
        const double rec = rec_sign * mod_recombination::getintegratednetrate(i, 1, 1, chargec);
        if (which == node_position::in && g::pointinfom(i - 1, 1, 1) == 0 && !interface &&
            g::pointinfom(i + 1, 1, 1) == 0) {
            // With face conductances 2 on the left and 3 on the right, the diagonal is 5 and the
            // stored element -3; the -2 was stored with the previous node. Without a second copy
            // here, adr + 1 is the next node's address.
            const double rt = sigma(i, 2) / h(i);
            diag(adr) = rt + sigma(i, 1) / h(i - 1);
            ++counter;
            pos(adr) = counter;
            addmatrixelement(adr, adr + 1, -rt, counter);
            b(adr) = rec;
        } else if (left || right) {
            const double l = sigma(i, 1) / h(i - 1);
            const double rt = sigma(i, 2) / h(i);
            const double d = (left ? l : 0.0) + (right ? rt : 0.0);
            // A right cell that takes no part still gets an element, with value 0, so that the
            // element count stays in step with the addresses.
            const double coupling = right ? -rt : 0.0;
            if (d == 0.0) {
                out::print({"error doppelpunkt: diag zero at double point."});
                stop();
            }
            const int next = g::addressm(i + 1, 1, 1);
            if (!interface) {
                diag(adr) = d;
                pos(adr) = counter + 1;
                ++counter;
                addmatrixelement(adr, next, coupling, counter);
                b(adr) = rec;
            } else {
                // The second copy is tied to the first by the right cell's
                // conductance; the right cell's current enters the first copy's row.
                diag(adr) = d + rt;
                // With l = 2, rt = 3 and both cells taking part, d is 5 and the first copy's
                // diagonal 8, with -3 towards the second copy and -3 towards the next node; the
                // second copy's diagonal is 3.
                ++counter;
                pos(adr) = counter;
                addmatrixelement(adr, adr + 1, -rt, counter);
                ++counter;
                addmatrixelement(adr, next, coupling, counter);
                diag(adr + 1) = rt;
                // This is already the start of the next node's row: the second copy has no
                // elements of its own, as its tie to the first copy is stored in the row above.
                pos(adr + 1) = counter + 1;
                b(adr) = rec;
                // With just one cell taking part, the prescribed boundary value replaces the
                // recombination assigned just before, so the order of the two assignments matters.
                if (left != right) b(adr) = left ? -boundary(1, 1) : boundary(1, 1);
            }
        } else {
            // Both cells in contacts: identity rows with placeholder elements.
            const int next = g::addressm(i + 1, 1, 1);
            // The zero elements keep one entry per address, as the size of the store and the row
            // positions require.
            for (int a = adr; a <= adr + (interface ? 1 : 0); ++a) {
                diag(a) = 1.0;
                b(a) = 0.0;
                pos(a) = counter + 1;
                ++counter;
                addmatrixelement(a, next, 0.0, counter);
            }
        }
    }

    // The last address has no higher neighbour, so its position points one past the final element
    // and closes the row before it.
    pos(g::addressm(g::n_1, 1, 1)) = counter + 1;
    diag(g::lengvecv) = sigma(g::n_1, 1) / h(g::n_1 - 1);
    b(g::lengvecv) = current_functions::boundary_value_current('r', g::n_1, 1, 1, 1);
}

} // namespace sq3::current_setup1d
