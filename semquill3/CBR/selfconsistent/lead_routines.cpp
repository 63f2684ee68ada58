/*
 * Finds the transverse modes of a lead by diagonalising a tridiagonal matrix over its contact
 * nodes. The lead's orientation is first translated into index steps and hopping units, so that
 * one loop serves rows and columns. That loop fills diagonal, off-diagonal and boundary links, and
 * LAPACK then returns energies and vectors. The result goes either into a short energy table or
 * into the lead's full mode set, which is also written out.
 */
#include "CBR/selfconsistent/lead_routines.hpp"

#include "CBR/cbr_data.hpp"
#include "CBR/common_arrays.hpp"
#include "CBR/device_setup_routines_cbr.hpp"
#include "CBR/lead_modes.hpp"
#include "CBR/selfconsistent/dgfet_constants.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "numerical_library/lapack_interface.hpp"
#include "output/control_output.hpp"
#include "store_data/potentials/potentials.hpp"

#include <algorithm>
#include <vector>

namespace sq3::lead_routines {

namespace {

namespace cm = cbr_mod;
namespace dc = device_constants_cbr_example;
namespace mp = material_to_phys_grid;

} // namespace

void calc_lead_modes(int lead, int valley, array2<double>* table) {
    auto& l = cm::lead(lead);
    const int n = l.num_contact_points;
    const int nmax = leads::max_contact_size;
    if (n > nmax || n < 1)
        stop("Error calc_lead_modes: lead " + std::to_string(lead) + " has " + std::to_string(n) +
             " contact points, the work vectors hold " + std::to_string(nmax) + ".");
    // A table that is given but not allocated counts as absent and leads to the full mode set.
    const bool full = table == nullptr || !table->allocated();
    std::vector<double> d(static_cast<std::size_t>(nmax), 0.0), e(static_cast<std::size_t>(nmax), 0.0),
        b(static_cast<std::size_t>(nmax), 0.0);
    std::vector<double> work(static_cast<std::size_t>(std::max(2 * nmax - 2, 1)), 0.0);
    std::vector<double> z(static_cast<std::size_t>(nmax) * static_cast<std::size_t>(nmax), 0.0);

    const int o = leads_cbr::low_contact_edge(lead, 1);
    if (o != 0 && o != 1) stop("wrong number in low_contact_edge(lead,1): must be either 0 or 1!");
    // With n_x = 10, orientation 0 and an edge at (3, 1), the contact nodes are p = 3, 4, 5 and so
    // on, and the link into the device leads from p to p + 10.
    const int x0 = leads_cbr::low_contact_edge(lead, 2), y0 = leads_cbr::low_contact_edge(lead, 3);
    // Along the contact: the coordinate, its grid size, the index step, the
    // unit; across it the same for the link into the device.
    const int c_max = o == 0 ? dc::n_x : dc::n_y, step_a = o == 0 ? 1 : dc::n_x;
    const double unit_a = o == 0 ? device_constants::u0x : device_constants::u0y;
    const int p_max = o == 0 ? dc::n_y : dc::n_x, step_p = o == 0 ? dc::n_x : 1;
    const double unit_p = o == 0 ? device_constants::u0y : device_constants::u0x;
    const int c_perp = o == 0 ? y0 : x0;
    auto& neumann = leads_cbr::neumannboundaryconditionv;
    const bool exchange = control_numeric::xc_exchangel, correlation = control_numeric::xc_correlationl;

    for (int j = 1; j <= n; ++j) {
        const int x = o == 0 ? x0 + j - 1 : x0, y = o == 0 ? y0 : y0 + j - 1;
        const int c = o == 0 ? x : y;
        const int p = x + dc::n_x * (y - 1);
        double right = 0.0, left = 0.0;
        // Inside the device edge both links stay in the diagonal, even at the first or last
        // contact node where no neighbour belongs to the lead. This makes the mode vanish one node
        // beyond the contact.
        if (c > 1 && c < c_max) {
            right = mp::get_mass_ij(valley, p, p + step_a) * unit_a;
            left = mp::get_mass_ij(valley, p, p - step_a) * unit_a;
        } else if (c == 1) {
            right = left = mp::get_mass_ij(valley, p, p + step_a) * unit_a;
        } else {
            right = left = mp::get_mass_ij(valley, p, p - step_a) * unit_a;
        }
        // Only n - 1 off-diagonal entries exist. The matrix is taken as symmetric, so the link
        // from p to p + step_a must equal the one seen from the other side.
        if (j < n) at1(e, j) = -right;
        if (c_perp == 1)
            at1(b, j) = mp::get_mass_ij(valley, p, p + step_p) * unit_p;
        else if (c_perp == p_max)
            at1(b, j) = mp::get_mass_ij(valley, p, p - step_p) * unit_p;
        // Stored per node without a valley index, so the values are those of the last valley
        // computed. They are zero for a contact that does not lie on an outer edge.
        neumann(p) = at1(b, j);
        double diag = right + left + mp::get_band_edge(p) + dc::pot_xy(x, y);
        if (exchange) diag += potentials::pot_xc_exv(p);
        if (correlation) diag += potentials::pot_xc_cov(p);
        at1(d, j) = diag;
    }

    // On success d holds the energies in ascending order, e is destroyed, and column k of z is the
    // normalised vector of mode k. Entries of d beyond n keep their initial zero, which the copies
    // below pass on.
    const lapack_int info =
        LAPACKE_dstev_work(LAPACK_COL_MAJOR, 'V', n, d.data(), e.data(), z.data(), nmax, work.data());
    if (info != 0) {
        out::print({"Error calc_lead_modes (DSTEV): INFO = ", static_cast<int>(info)});
        stop("Error calc_lead_modes: the modes of lead " + std::to_string(lead) + " (valley " +
             std::to_string(valley) + ") were not found.");
    }
    const auto zz = [&](int row, int col) {
        return z[static_cast<std::size_t>(row - 1) + static_cast<std::size_t>(nmax) * (col - 1)];
    };

    if (!full) {
        for (int i = 1; i <= 8; ++i)
            (*table)(lead, i) = i <= nmax ? at1(d, i) : 0.0;
        return;
    }
    auto& energies = l.mode_energym();
    auto& modes = l.mode_vectorm();
    for (int k = 1; k <= energies.extent(1); ++k)
        energies(k, valley) = k <= nmax ? at1(d, k) : 0.0;
    std::fill(modes.begin(), modes.end(), 0.0);
    // The vectors are stored transposed, mode first. Since each has norm 1, the coupling is a
    // weighted mean of the boundary links: if all links are 0.6, it is 0.6. couplingm has no
    // valley index, so the next valley's call overwrites it.
    for (int k = 1; k <= n; ++k) {
        double coupling = 0.0;
        for (int m = 1; m <= n; ++m) {
            modes(k, m) = zz(m, k);
            coupling += at1(b, m) * zz(m, k) * zz(m, k);
        }
        leads::couplingm(lead, k) = coupling;
    }
    const int rows = energies.extent(1);
    mod_lead_modes::writeleadmodes(1, valley, lead, rows, control_output::sg_complex_wavefunctions_outl,
                                   {&energies(1, valley), static_cast<std::size_t>(rows)}, modes);
}

} // namespace sq3::lead_routines
