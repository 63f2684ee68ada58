// The periodic laser contacts: each contact is a block of c_nz points with
// its own potential profile, closed on its outer side by the surface
// self-energy -t z (z = exp(i k delta)) of a homogeneous semi-infinite chain
// and coupled to the device by one hopping element. The occupation of the
// lesser self-energy is the contact's Fermi function, the heated-lead
// mixture, or, once the density has converged from the second Poisson step
// on, the one-sided occupation found in the device's quasi-periodic region
// next to the contact (get_occ2, written below "fermi/").
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"
#include "green/contact_blocks.hpp"
#include "green/contact_models.hpp"
#include "green/global_variables.hpp"
#include "green/negf_array.hpp"
#include "green/negf_files.hpp"
#include "green/numerical_constants.hpp"
#include "green/occupation_functions.hpp"
#include "green/physical_constants.hpp"

#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <new>
#include <system_error>

namespace sq3::blocks {

namespace {

namespace gv = global_variables;
namespace nc = numerical_constants;
namespace pc = physical_constants;
using contact::complex8;
using contact::work;

// The one-sided occupation of contact s (1 left, 2 right) per grid point
// and energy pair: the diagonal of the lesser Green's function with only the
// scattering and that contact's lesser self-energy, over the spectral
// function; averaged over the contact's quasi-periodic region into
// occupationt3(iez, ie, s).
void get_occ2(const std::array<int, 4>& periodic_boundarym, negf_array<double, 3>& occupationt3) {
    const int nz = nc::nz, nez = nc::nez, ne = nc::ne, cn = nc::c_nz, nr = nc::nr_dself;
    const double delta = nc::delta;
    // Widened before multiplying, so the element count is not limited by the range of int.
    const auto n2 = static_cast<std::size_t>(nz) * static_cast<std::size_t>(nz);
    negf_array<double, 3> fermit3;
    if (!fermit3.allocate({nz, nez, ne})) {
        out::print({"Error: Allocation failed. - fermiT3"});
        stop();
    }
    negf_array<complex8, 3> onesided_greenlt3;
    std::vector<complex8> selflm, greenam, temp_matrix1m, onesided_greenlm;
    try {
        // A failed array allocation is turned into the exception the vectors throw, so both end in
        // the same message and stop.
        if (!onesided_greenlt3.allocate({nz, nez, ne})) throw std::bad_alloc();
        for (auto* v : {&selflm, &greenam, &temp_matrix1m, &onesided_greenlm})
            v->assign(n2, complex8{});
    } catch (const std::bad_alloc&) {
        out::print({"Error: Allocation failed. - get_occ2"});
        stop();
    }
    // The occupation files go below the NEGF output directory.
    const std::string dir = gv::greendirectoryc + "fermi/";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // Pairs skipped further down, and contacts without a quasi-periodic region, keep the
    // occupation 0.
    occupationt3.fill(0.0);
    matrix_view<complex8> sl(selflm.data(), nz, nz), ga(greenam.data(), nz, nz);
    for (int s = 1; s <= 2; ++s) {
        // The array is reused for both contacts, so the left contact's values must not survive
        // into the right one's pass.
        onesided_greenlt3.fill(complex8{});
        for (int ie = 1; ie <= ne; ++ie)
            for (int iez = 1; iez <= nez - 1; ++iez) {
                if (!(gv::e_mappingv(ie) > gv::ez_mappingv(iez))) continue;
                // The loops below write only the band of nr diagonals on each side, so anything
                // left from the previous pair has to be cleared first.
                std::fill(selflm.begin(), selflm.end(), complex8{});
                // Unpacks the band into a full matrix. The second index k of selflt4 is row minus
                // column, and the first is the smaller of row and column: k = 1, i = 1 fills (2,
                // 1), and k = -1, i = 1 fills (1, 2).
                for (int k = 0; k <= nr; ++k)
                    for (int i = 1; i <= nz - k; ++i)
                        sl(i + k, i) = gv::selflt4(i, k, iez, ie);
                for (int k = -nr; k <= -1; ++k)
                    for (int i = 1; i <= nz + k; ++i)
                        sl(i, i - k) = gv::selflt4(i, k, iez, ie);
                // Offset of the contact block in the device matrix. With nz = 39 and cn = 5 the
                // right block covers points 35 to 39, so o is 34.
                const int o = s == 1 ? 0 : nz - cn;
                // Added rather than assigned, because the block overlaps the scattering band
                // already stored there. Only contact s contributes, which is what makes the result
                // one-sided.
                for (int j = 1; j <= cn; ++j)
                    for (int i = 1; i <= cn; ++i)
                        sl(o + i, o + j) += gv::selfblt5(i, j, iez, ie, s);
                // The nz by nz block of one energy pair is handed to BLAS directly, which relies
                // on the first two indices being contiguous and in column-major order.
                const complex8* g = &gv::greenrt4(1, 1, iez, ie);
                const matrix_view<const complex8> gr(g, nz, nz);
                // The advanced function is the conjugate transpose of the retarded one.
                for (int j = 1; j <= nz; ++j)
                    for (int i = 1; i <= nz; ++i)
                        ga(i, j) = std::conj(gr(j, i));
                // The two products below form G^R times the lesser self-energy times G^A. Each
                // matrix product stands for an integral along the device, so each carries one
                // factor delta. The zero beta discards the previous contents of the result.
                const complex8 dl(delta, 0.0), zero(0.0, 0.0);
                cblas_zgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, nz, nz, nz, &dl, g, nz, selflm.data(),
                            nz, &zero, temp_matrix1m.data(), nz);
                cblas_zgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, nz, nz, nz, &dl, temp_matrix1m.data(),
                            nz, greenam.data(), nz, &zero, onesided_greenlm.data(), nz);
                const matrix_view<const complex8> gl(onesided_greenlm.data(), nz, nz);
                for (int i = 1; i <= nz; ++i)
                    onesided_greenlt3(i, iez, ie) = gl(i, i);
            }
        fermit3.fill(0.0);
        for (int ie = 1; ie <= ne; ++ie)
            for (int iez = 1; iez <= nez; ++iez) {
                // Pairs with E no more than 1e-12 above Ez stay at 0.
                if (!(gv::ez_mappingv(iez) - gv::e_mappingv(ie) < -1e-12)) continue;
                for (int i = 1; i <= nz; ++i) {
                    const double x = gv::greenrt4(i, i, iez, ie).imag();
                    // The spectral function is -2 Im G^R, so the ratio is an occupation: Im G^R =
                    // -0.5 and Im G^< = 0.3 give 0.3. A vanishing spectral function would divide
                    // by zero and is given the occupation 0.
                    fermit3(i, iez, ie) = x == 0.0 ? 0.0 : onesided_greenlt3(i, iez, ie).imag() / (-2.0 * x);
                }
            }
        std::vector<fortran_format::item> row;
        for (int i = 1; i <= nz; ++i) {
            // One file per grid point and contact, with a row for each Ez from the second on and a
            // column for each E.
            result_stream f = negf_files::replace_file(dir + (s == 1 ? "left_fermi" : "right_fermi") +
                                                           zero_padded_integer::int_to_char999(i) + ".dat",
                                                       "get_occ2");
            for (int iez = 2; iez <= nez; ++iez) {
                row.clear();
                for (int ie = 1; ie <= ne; ++ie)
                    row.emplace_back(fermit3(i, iez, ie));
                negf_files::write_row(f, row);
            }
        }
        // The boundaries are stored as first and last point per contact: elements 1 and 2 for the
        // left, 3 and 4 for the right. An empty region is skipped, which also keeps the divisor p2
        // - p1 + 1 positive.
        const int p1 = at1(periodic_boundarym, 2 * s - 1), p2 = at1(periodic_boundarym, 2 * s);
        if (p2 < p1) continue;
        for (int ie = 1; ie <= ne; ++ie)
            for (int iez = 1; iez <= nez; ++iez) {
                if (!(gv::e_mappingv(ie) > gv::ez_mappingv(iez))) continue;
                // Plain mean over the region; points 10 to 14 enter with weight 1/5 each.
                double sum = 0.0;
                for (int i = p1; i <= p2; ++i)
                    sum += fermit3(i, iez, ie) / (p2 - p1 + 1);
                occupationt3(iez, ie, s) = sum;
            }
    }
    // The energy axis goes into its own file, starting at the second point.
    result_stream f = negf_files::replace_file(dir + "Emapping.dat", "get_occ2");
    for (int ie = 2; ie <= ne; ++ie)
        negf_files::write_row(f, {gv::e_mappingv(ie)});
}

double contact_temperature(int c) {
    return c == 1 ? gv::left_contact_temperature : gv::right_contact_temperature;
}

// The contact's Fermi function at its temperature, its chemical potential
// raised by the contact profile at the block's outer end.
double equilibrium_occupation(int c, double e) {
    // The outer end is element 1 of the left profile but element c_nz of the right one.
    const double mu0 =
        at1(pc::muv, c) + (c == 1 ? gv::left_contact_potv(1) : gv::right_contact_potv(nc::c_nz));
    return functions::fermi(e, mu0, contact_temperature(c));
}

// The standard occupation of contact c: the heated-lead mixture or the
// equilibrium occupation.
double standard_occupation(int c, double e, double voltage) {
    if (!gv::heated_leadsl) return equilibrium_occupation(c, e);
    const int p = c == 1 ? 1 : nc::nz;
    const double temp = contact_temperature(c);
    const double mu_h = gv::ex_potentialv(p) + at1(pc::muv, c);
    // The heated share counts only while this energy is positive, and its Fermi function is
    // shifted up by the voltage. With heated_part = 0.2 and both Fermi functions near 1, the
    // result is 1 for ed > 0 and 0.8 otherwise.
    const double ed = e + gv::potentialv(p) - gv::ex_potentialv(p) - voltage;
    const double cold = (1.0 - gv::heated_part) * functions::fermi(e, mu_h, temp);
    return ed > 0.0 ? gv::heated_part * functions::fermi(e - voltage, mu_h, temp) + cold : cold;
}

} // namespace

void get_laser_contacts3(double voltage) {
    const char* routine = "get_laser_contacts3";
    const int nz = nc::nz, ne = nc::ne, nez = nc::nez;
    negf_array<double, 3> occupationt3;
    if (!occupationt3.allocate({nez, ne, 2})) {
        out::print({"Error: Allocation failed. - contact1a!!!"});
        stop();
    }
    work w;
    contact::allocate(w, contact::kind::periodic);
    const int n = w.n;
    out::print({"get_laser_contacts3: periodic contacts!"});
    contact::contact_potentials(w, true, routine);
    contact::write_contact_potentials(w, routine);
    std::array<double, 2> potential_averagev{};
    for (int c = 1; c <= 2; ++c) {
        // Mean potential over the contact block; later it aligns contact energies with those of
        // the device.
        double sum = 0.0;
        for (int i = 1; i <= n; ++i)
            sum += w.poisson(i, c);
        at1(potential_averagev, c) = sum / n;
    }
    out::print(
        {"electrostatic potential in the contacts:", at1(potential_averagev, 1), at1(potential_averagev, 2)});
    const auto& pb = gv::periodic_boundarym;
    std::array<int, 2> periodic_midpointv{};
    // The midpoints stay 0, which is no valid grid point, unless contact_occl is set. Their use as
    // an index below is reached only through occupancy_branch, which requires the same flag. The
    // cast truncates: a region from 10 to 15 gives 12.
    if (gv::contact_occl) {
        for (int c = 1; c <= 2; ++c)
            at1(periodic_midpointv, c) = static_cast<int>((at1(pb, 2 * c - 1) + at1(pb, 2 * c)) * 0.5);
        out::print({"average position for the quasi-periodicity:", at1(periodic_midpointv, 1),
                    at1(periodic_midpointv, 2)});
    }
    // The table is computed, and its files written, from the second Poisson step on, even while
    // the density is still too far from convergence for occupancy_branch to use it.
    const bool occupancy_table = gv::poisson_counter >= 2 && gv::contact_occl;
    if (occupancy_table) get_occ2(pb, occupationt3);
    const double d = at1(nc::drift_dampingv, 1);
    gv::contact_selflt5.fill(complex8{});
    const bool occupancy_branch = occupancy_table && gv::density_convergence <= 0.001;
    const double delta = nc::delta;
    // A contact is open above the potential energy of its end point.
    const auto is_open = [&](int c, int iez) {
        // The potential energy is the negative of potentialv, taken at point 1 for the left
        // contact and at nz for the right.
        return gv::ez_mappingv(iez) > -gv::potentialv(c == 1 ? 1 : nz);
    };
    // Handles one contact and energy pair: builds the block matrix, solves for its Green's
    // function and derives the self-energies. The matrices in w are scratch space overwritten by
    // each call, so two calls must not share w at the same time.
    const auto lead = [&](int c, int iez, int ie) {
        const double e = gv::e_mappingv(ie), ez = gv::ez_mappingv(iez);
        // kp2 is the squared in-plane wave number, taken from the kinetic element at the device's
        // first point and kept the same for both contacts. On the left the expression for cell
        // reduces to Ez. On the right, an element 1.5 times as large with E = 0.10 and Ez = 0.06
        // gives 0.10 - 1.5 * 0.04 = 0.04.
        const double kp2 = (e - ez) / gv::kineticm(1, ie) / (delta * delta);
        const int p = c == 1 ? 1 : nz;
        const double t = gv::kineticm(p, ie);
        const double cell = c == 1 ? ez : e - t * kp2 * delta * delta;
        // Only three diagonals are set below, so the rest must be zero beforehand.
        std::fill(w.leftm.begin(), w.leftm.end(), complex8{});
        auto a = w.m(w.leftm);
        for (int j = 1; j <= n; ++j) {
            const double profile = c == 1 ? gv::left_contact_potv(j) : gv::right_contact_potv(j);
            // The matrix is energy minus Hamiltonian, which is why the hopping appears as +t
            // beside the diagonal and as -2t on it. contact_sc_pot enters as an imaginary part.
            a(j, j) = complex8(cell - 2.0 * t + w.poisson(j, c) - profile, gv::contact_sc_pot);
        }
        for (int j = 1; j <= n - 1; ++j)
            a(j, j + 1) = a(j + 1, j) = t;
        // The outer chain beyond the block; outside its band k = 0.
        const double k = contact::lead_wave_number(ez, gv::ex_potentialv(p) - gv::potentialv(p), t, 0.0);
        const complex8 z = std::exp(complex8(0.0, k * delta));
        // The stored self-energy is divided by delta, while the matrix takes it without that
        // factor. Subtracting -t z from energy minus Hamiltonian becomes the addition of t z at
        // the outer end.
        gv::coh_selfbrt3(iez, ie, c) = -t * z / delta;
        const int outer = c == 1 ? 1 : n;
        a(outer, outer) += t * z;
        const lapack_int info = contact::solve_block(w);
        if (info != 0) {
            contact::print_solve_failure(info);
            stop();
        }
        // The scaling to a function per length must come before the copy and before the coupling
        // element, since both read rightm.
        for (complex8& x : w.rightm)
            x /= delta;
        std::copy(w.rightm.begin(), w.rightm.end(), contact::slice(contact::green_r, iez, ie, c));
        // One coupling element: only the device's end element of
        // selfbrt5 is non-zero, t^2 times the block's inner end.
        complex8* s = contact::slice(contact::self_br, iez, ie, c);
        std::fill_n(s, w.leftm.size(), complex8{});
        const matrix_view<const complex8> gm(w.rightm.data(), n, n);
        matrix_view<complex8> sm(s, n, n);
        // The left block touches the device with its last point and the right block with its
        // first. The coupling therefore takes g(n, n) on the left and g(1, 1) on the right.
        if (c == 1)
            sm(1, 1) = t * t * gm(n, n);
        else
            sm(n, n) = t * t * gm(1, 1);
        complex8* bl = contact::slice(contact::self_bl, iez, ie, c);
        complex8* csl = contact::slice(contact::contact_sl, iez, ie, c);
        if (occupancy_branch) {
            // Aligns energies measured from the local potential energy. A contact mean of 0.05 and
            // a midpoint potential of 0.02 give a shift of 0.03, so the contact energy 0.10 is
            // looked up at 0.13 in the device table.
            const double shift = at1(potential_averagev, c) - gv::potentialv(at1(periodic_midpointv, c));
            // locate returns an interval index without interpolation and clamps energies outside
            // the table to its first or last interval.
            const int ie2 = functions::locate(gv::e_mappingv.flat(), e + shift);
            const int iez2 = functions::locate(gv::ez_mappingv.flat(), ez + shift);
            if (ie2 < ne && iez2 < nez) {
                contact::lesser_form(s, occupationt3(iez2, ie2, c), csl, n);
                // bl still holds the values from before this call and must not be cleared earlier.
                // The new form enters with weight d and the stored one keeps 1 - d, while csl
                // stays unmixed.
                for (std::size_t x = 0; x < w.leftm.size(); ++x)
                    bl[x] = (1.0 - d) * bl[x] + d * csl[x];
            }
            return;
        }
        // Without occupancy_branch nothing is mixed. bl and csl receive the same occupation unless
        // heated_leadsl is set, since standard_occupation then falls back to the equilibrium one.
        contact::lesser_form(s, standard_occupation(c, e, voltage), bl, n);
        contact::lesser_form(s, equilibrium_occupation(c, e), csl, n);
    };
    // Both lambdas capture local variables by reference, so they may be used only while this
    // function is running.
    contact::energy_pairs(is_open, lead);
}

} // namespace sq3::blocks
