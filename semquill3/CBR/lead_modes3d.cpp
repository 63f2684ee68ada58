/*
 * Computes the transverse modes of one lead of the 3D device and the wave numbers they have along
 * the lead on the shared energy grid. One entry point diagonalises the Hamiltonian of the
 * cross-section, the other picks the lowest plane waves on a k grid. Both take the contact
 * potential from the device setup, refill common_arrays3d::energy before reading it, and turn
 * energy minus mode energy into a wave number. The diagonalising one also writes its modes as
 * fields and as a raw file, which is read back in the same record order.
 */
#include "CBR/lead_modes3d.hpp"

#include "CBR/cbr_data.hpp"
#include "CBR/device_setup_routines3d.hpp"
#include "CBR/lead_dispersion.hpp"
#include "CBR/lead_modes.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"
#include "electronic_structure/schroedinger_equation/magnetic_functions.hpp"
#include "in_out_unformatted/raw_records.hpp"
#include "output/field_text.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace sq3::lead_modes3d {

namespace {

namespace l3 = leads3d;
using cplx = std::complex<double>;
constexpr double a = l3::spacing_cm;

void fill_energy_grid() {
    // The grid is shared by both lead models and gets the same values at each call; an array of
    // another length is replaced first. Point 1 is 0 and point 3 is 2 * 8.01095e-15 = 1.60219e-14
    // erg.
    auto& energy = common_arrays3d::energy;
    if (!energy.allocated() || energy.extent(1) != num_energies) {
        energy.deallocate();
        energy.allocate({num_energies}, cplx{});
    }
    for (int e = 1; e <= num_energies; ++e)
        energy(e) = cplx((e - 1) * energy_step, 0.0);
}

// Lead 2 with ind 7 gives "save_lead_modes_l002_ind007.raw"; without ind the second part drops
// out. Writer and reader both get their name here, so they stay in step. The directory is joined
// without a separator and must bring its own.
std::string file_name(std::string_view directory, int lead, std::optional<int> ind) {
    std::string name(field_text::trim(directory));
    name += "save_lead_modes_l" + zero_padded_integer::int_to_char999(lead);
    if (ind) name += "_ind" + zero_padded_integer::int_to_char999(*ind);
    return name + ".raw";
}

} // namespace

// The band runs from 0 at k1 = k2 = 0 to 8 t where both cosines are -1; for small a k it
// approaches t a^2 (k1^2 + k2^2).
double energy_of_k(double a_, double t, double k1, double k2) {
    return 2.0 * t * (2.0 - std::cos(a_ * k1) - std::cos(a_ * k2));
}

void calc_lead_modes3d(int lead, array2<cplx>& modes, array2<cplx>& kvec, std::span<double> eps,
                       int sweep_step) {
    magnetic_functions::warn_field_not_entered(
        "calc_lead_modes3d",
        "the lead modes of the contact block reduction, whose lead Hamiltonian takes no Peierls phases");
    const int m_all = l3::max_num_modes, n = l3::max_contact_size;
    const int s1 = l3::contact_size(lead, 1), s2 = l3::contact_size(lead, 2);
    std::vector<double> evals(static_cast<std::size_t>(n)), v(static_cast<std::size_t>(n));
    array2<double> evecs({n, n}, 0.0);
    device_setup_routines3d::setpotentialforlead(lead, s1, s2, v);
    // All s1 * s2 eigenpairs are asked for, not just the modes in use, because the raw file stores
    // the whole N x N set.
    mod_lead_modes::setuphamiltonian2d(s1, s2, n, s1 * s2, v, t0, evals, evecs);
    for (int m = 1; m <= m_all; ++m) {
        for (int p = 1; p <= n; ++p)
            modes(m, p) = cplx(evecs(m, p), 0.0);
        at1(eps, m) = at1(evals, m);
    }
    out::print({"Done calculating lead modes of lead: ", lead});
    std::vector<double> field(static_cast<std::size_t>(n));
    for (int m = 1; m <= at1(l3::num_modes, lead); ++m) {
        for (int p = 1; p <= n; ++p)
            at1(field, p) = modes(m, p).real();
        const std::string name = "2Dmodes_lead_" + zero_padded_integer::int_to_char999(lead) + "_ev" +
                                 zero_padded_integer::int_to_char999(m);
        mod_lead_modes::write_avs2d(s1, s2, field, name, name, control_cbr::cbr_directoryc);
    }
    save_lead_modes(evecs, evals, control_cbr::cbr_directoryc, lead, sweep_step);
    // kvec belongs to the caller and may hold another lead's values; the loop below fills only the
    // rows up to this lead's num_modes, so the rest must be cleared here.
    std::fill(kvec.begin(), kvec.end(), cplx{});
    fill_energy_grid();
    for (int e = 1; e <= num_energies; ++e)
        for (int m = 1; m <= at1(l3::num_modes, lead); ++m)
            kvec(m, e) =
                mod_leaddispersion::get_k_vec(a, t0, common_arrays3d::energy(e).real() - at1(eps, m));
}

void bulk_lead_modes3d(int lead, array2<cplx>& modes, array2<cplx>& kvec, std::span<double> eps) {
    std::fill(modes.begin(), modes.end(), cplx{});
    std::fill(kvec.begin(), kvec.end(), cplx{});
    std::fill(eps.begin(), eps.end(), 0.0);
    fill_energy_grid();
    const int n = l3::max_contact_size;
    const int s1 = l3::contact_size(lead, 1), s2 = l3::contact_size(lead, 2);
    std::vector<double> v(static_cast<std::size_t>(n));
    device_setup_routines3d::setpotentialforlead(lead, s1, s2, v);
    // The plane waves see the contact potential only through its mean. It shifts each band energy
    // alike and so does not change which k points are the lowest.
    double vavg = 0.0;
    for (double x : v)
        vavg += x;
    vavg /= n;
    double dk1 = 0, dk2 = 0, k1min = 0, k2min = 0;
    int nk1 = 0, nk2 = 0;
    device_setup_routines3d::get_k_space(lead, dk1, dk2, k1min, k2min, nk1, nk2);
    // Every amplitude has this modulus, as the exponentials have modulus 1: with nk1 = nk2 = 8 it
    // is 1/8 = 0.125.
    const double norm = 1.0 / std::sqrt(static_cast<double>(nk1) * nk2);
    // The band energy of every k point (ik = (i1 - 1) nk2 + i2); the modes
    // are the lowest, ties in the order of ik. Only the chosen points get
    // their amplitudes and wave numbers.
    const int nk = nk1 * nk2;
    std::vector<double> c(static_cast<std::size_t>(nk));
    std::vector<int> order(static_cast<std::size_t>(nk));
    for (int i1 = 1; i1 <= nk1; ++i1)
        for (int i2 = 1; i2 <= nk2; ++i2)
            at1(c, (i1 - 1) * nk2 + i2) = energy_of_k(a, t0, k1min + i1 * dk1, k2min + i2 * dk2) + vavg;
    for (int ik = 1; ik <= nk; ++ik)
        at1(order, ik) = ik;
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return at1(c, x) < at1(c, y); });
    // A k grid with fewer points than the lead has modes ends the loop early; the remaining modes
    // keep the zeros set at the top.
    for (int m = 1; m <= std::min(at1(l3::num_modes, lead), nk); ++m) {
        const int ik = at1(order, m);
        // Undoes the packing of ik: with nk2 = 4, ik = 6 gives i1 = 5 / 4 + 1 = 2 and i2 = 5 % 4 +
        // 1 = 2, and (2 - 1) * 4 + 2 is 6 again.
        const int i1 = (ik - 1) / nk2 + 1, i2 = (ik - 1) % nk2 + 1;
        const double k1 = k1min + i1 * dk1, k2 = k2min + i2 * dk2;
        at1(eps, m) = at1(c, ik);
        for (int e = 1; e <= num_energies; ++e)
            kvec(m, e) = mod_leaddispersion::get_k_vec(a, t0, common_arrays3d::energy(e).real() - at1(c, ik));
        for (int i = 1; i <= s1; ++i)
            for (int j = 1; j <= s2; ++j)
                modes(m, i + s1 * (j - 1)) =
                    norm * std::exp(cplx(0.0, k1 * i * a)) * std::exp(cplx(0.0, k2 * j * a));
    }
}

void save_lead_modes(const array2<double>& evecs, std::span<const double> evals, std::string_view directory,
                     int lead, std::optional<int> ind) {
    const std::string name = file_name(directory, lead, ind);
    const int n = l3::max_contact_size;
    raw_records::record_writer w(name, "save_lead_modes",
                                 [&] { device_setup_routines3d::unable_to_open(name); });
    // The two counts go first so that the reader can refuse a file before it touches the arrays. A
    // change of the record order here needs the same change in read_lead_modes.
    w.int_record(2);
    w.int_record(n);
    w.reals_record(evals.first(static_cast<std::size_t>(n)));
    w.reals_record(evecs.flat());
    w.close();
}

void read_lead_modes(array2<double>& evecs, std::span<double> evals, std::string_view directory, int lead,
                     std::optional<int> ind) {
    const std::string name = file_name(directory, lead, ind);
    raw_records::record_reader r(name, "read_lead_modes",
                                 [&] { device_setup_routines3d::unable_to_open(name); });
    const int contacts = r.int_record("num_contacts");
    const int size = r.int_record("max_contact_size");
    out::print({"num_contacts_in     ", contacts});
    out::print({"max_contact_size_in ", size});
    if (contacts != 2) stop("ERROR in 'read_lead_modes': number of num_contacts not the same!");
    if (size != l3::max_contact_size) stop("ERROR in 'read_lead_modes': max_contact_size not the same!");
    r.reals_record("eigenvalues", evals.first(static_cast<std::size_t>(size)));
    // The record fills the whole of evecs, so the caller must pass it already sized to N x N.
    r.reals_record("eigenvectors", evecs.flat());
}

} // namespace sq3::lead_modes3d
