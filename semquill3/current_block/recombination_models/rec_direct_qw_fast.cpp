/*
 * Computes the spectrum and the integrated rate of direct electron-hole recombination in one
 * quantum region of a one-dimensional grid. Single-band electron states are overlapped with 6x6
 * k.p hole states, and the weights found once per state pair and wave vector are then summed with
 * occupations and Lorentzians at each photon energy. The smallest band gap marks the well, which
 * supplies the material parameters, the width and the mean quasi-Fermi levels. At the end the rate
 * is set against the integrated product of the quantum densities, and both go to the output and a
 * file. The states, levels and potential must be solved beforehand.
 */
#include "current_block/recombination_models/rec_direct_qw_fast.hpp"

#include "common/fortran_format.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"
#include "densities/densities.hpp"
#include "electronic_structure/auxiliaries_to_extract_info/extract_kp_parameters.hpp"
#include "electronic_structure/setup_and_storage_of_data/mod_setup_kp_parameters.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "output/field_text.hpp"
#include "poisson_block/nonlinear_poisson/pass_over_mod.hpp"
#include "store_data/fermi_level.hpp"
#include "store_data/physical_data.hpp"
#include "store_data/potentials/potentials.hpp"

#include <cmath>
#include <complex>
#include <limits>
#include <new>
#include <string>
#include <vector>

namespace sq3::mod_rec_direct_qw_fast {

namespace {

namespace gi = gitter;
namespace pc = mod_physical_constants;
namespace qs = quantum_solutions;

std::size_t u(int i) {
    return static_cast<std::size_t>(i);
}

// While it lives, phi_kpv points at the run's potential when it was unset.
class potential_for_parameters {
  public:
    potential_for_parameters() {
        if (pass_over_mod::phi_kpv_set()) return;
        // The values supplied are zeros, one for each address. set_ records that this object
        // supplied them, so the destructor clears phi_kpv only then and leaves a setting made
        // elsewhere untouched.
        zeros_.assign(u(gi::lengvecv), 0.0);
        pass_over_mod::phi_kpv = zeros_;
        set_ = true;
    }
    ~potential_for_parameters() {
        if (set_) pass_over_mod::phi_kpv = {};
    }
    // A copy would clear phi_kpv at its own end while the first holder still lives.
    potential_for_parameters(const potential_for_parameters&) = delete;
    potential_for_parameters& operator=(const potential_for_parameters&) = delete;

  private:
    std::vector<double> zeros_;
    bool set_ = false;
};

} // namespace

// de is the width of the energy window in eV, n_e the number of samples in it, w a plain factor on
// the spectrum, and file_number goes into the file name. rate is output only: its incoming value
// is overwritten.
void rec_direct_qw_fast(int nqr, int n, double& rate, double de, int n_e, double w, int file_number) {
    if (nqr < 1 || nqr > gi::num_qr_regions) stop("error rec_direct_qw: nqr out of range");
    if (n != gi::dim_qrv(nqr)) stop("error rec_direct_qw: wrong dimension");
    const double e = std::abs(pc::electron_charge);
    try {
        // Node index, position (Angstrom) and quasi-Fermi energies of every point.
        std::vector<int> g(u(n));
        std::vector<double> z(u(n), 0.0), fn(u(n)), fp(u(n));
        for (int m = 1; m <= n; ++m) {
            at1(g, m) = gi::inv_quantumreg_numm(nqr, m, 1);
            // Adds the grid spacing just below the node, converted from metres: 5e-10 m becomes 5
            // Angstrom. The first point sits at 0, and the region's points must be neighbouring
            // nodes for the sum to be a position.
            if (m > 1) at1(z, m) = at1(z, m - 1) + 1e10 * gi::h_1v(at1(g, m) - 1);
            const int t = gi::addressm(at1(g, m), 1, 1);
            at1(fn, m) = fermi_level::fermi_nv(t) / e;
            at1(fp, m) = fermi_level::fermi_pv(t) / e;
        }

        // Electrons of the region's first equation.
        const auto& el_regions = qs::sgchargev[0].qcv;
        if (el_regions.empty()) stop("error rec_direct_qw: sgChargeV(1)%qcV not associated");
        // The order matters: the size test has to come before at1 reaches into the list, and the
        // test for an empty sgv before front().
        if (u(nqr) > el_regions.size() || at1(el_regions, nqr).sgv.empty() ||
            !at1(el_regions, nqr).sgv.front().eigenvaluesv.allocated())
            stop("error rec_direct_qw: sgChargeV(1)%qcV for nqr not associated");
        const auto& els = at1(el_regions, nqr).sgv.front();
        const int n_el = std::min(els.num_ev, els.eigenvaluesv.extent(1));
        const auto psi = [&](int s, int m) {
            return els.psi_realm.allocated() ? els.psi_realm(m, s, 1, 1)
                                             : els.psi_complexm(m, s, 1, 1).real();
        };

        int kp_flag = 0;
        std::string kp_size, carrier;
        mod_setup_kp_parameters::get_which_kp(nqr, kp_flag, kp_size, carrier);
        if (kp_flag != 1) stop("error rec_direct_qw: no kp done in this quantumregion");
        // The weights below read exactly six spinor components, so another k.p model cannot be
        // used here.
        if (kp_size != "6x6") stop("error rec_direct_qw: no 6x6-kp done in this quantumregion");

        // Holes: their in-plane wave vectors, the first counted as 1e-5.
        const auto& hl_regions = qs::kpchargev[1].qcv;
        if (u(nqr) > hl_regions.size() || !at1(hl_regions, nqr).spinorm.allocated())
            stop("error rec_direct_qw: no kp done in this quantumregion");
        const auto& holes = at1(hl_regions, nqr);
        const int n_k = holes.num_kpar, n_h = std::min(holes.num_max_ev, holes.eigenvaluesv.extent(1));
        std::vector<double> kappa(u(n_k));
        for (int k = 1; k <= n_k; ++k)
            at1(kappa, k) = std::hypot(holes.k_yv(k), holes.k_zv(k));
        if (n_k >= 1) at1(kappa, 1) = 1e-5;
        // This one step serves every interval of the wave vector integral, so the magnitudes must
        // be evenly spaced. With a single wave vector there is no interval and the spectrum stays
        // zero.
        const double dkappa = n_k >= 2 ? at1(kappa, 2) - at1(kappa, 1) : 0.0;
        if (holes.num_bc_sets > 1) stop("error rec_direct_qw: no mixed boundary for sg allowed");

        // Band edges of every point, the gap, the well and its first point.
        std::vector<double> ec(u(n)), ev(u(n));
        const double big = std::numeric_limits<double>::max();
        double gap = big;
        int a3 = 1;
        for (int m = 1; m <= n; ++m) {
            std::array<int, 8> adr{};
            structure_functions::get_addresses_from_iqc(nqr, m, adr);
            double c_sum = 0.0, v_sum = 0.0;
            // Each of the two addresses gives its lowest conduction and highest valence edge with
            // weight one half. At a material interface the point thus gets the mean: edges of 1.0
            // and 1.4 eV give 1.2 eV.
            for (int a : {adr[0], adr[1]}) {
                double c = big, v = -big;
                for (int b = 1; b <= physical_data::num_cond_bandsv(a); ++b)
                    c = std::min(c, physical_data::e_cm(b, a));
                for (int b = 1; b <= physical_data::num_val_bandsv(a); ++b)
                    v = std::max(v, physical_data::e_vm(b, a));
                c_sum += c / 2.0;
                v_sum += v / 2.0;
            }
            at1(ec, m) = c_sum / e;
            at1(ev, m) = v_sum / e;
            // The strict comparison keeps the first of equal gaps: with 1.4, 1.0, 1.0 eV a3
            // becomes 2.
            if (at1(ec, m) - at1(ev, m) < gap) {
                gap = at1(ec, m) - at1(ev, m);
                a3 = m;
            }
        }
        // Exact equality works because gap was copied from this same difference. A point whose gap
        // is even slightly larger, such as an interface point with averaged edges, does not count
        // as well.
        const auto in_well = [&](int m) { return at1(ec, m) - at1(ev, m) == gap; };
        // An interval counts when either end is in the well, which brings in the stretch up to the
        // interface points. With points at 0, 5, 10 and 15 Angstrom and only the middle two in the
        // well, lqw is 15.
        double lqw = 0.0;
        for (int m = 2; m <= n; ++m)
            if (in_well(m - 1) || in_well(m)) lqw += at1(z, m) - at1(z, m - 1);

        double d1 = 0.0, d2 = 0.0, d3 = 0.0;
        {
            // The inner block ends the holder's life right after the parameters are read, before
            // the densities further down are evaluated.
            potential_for_parameters potential;
            const auto p = extract_kp_parameters::get_kp_materialparameters(at1(g, a3), 1, 1);
            d1 = p.octants.row(1)[18];
            d2 = p.octants.row(1)[19];
            d3 = p.octants.row(1)[20];
        }
        const double m_t = quantum_models::getparallelmass("el", nqr, 1, 1, at1(g, a3), 1, 1);
        const auto& eq = at1(quantum_models::def_quantum_modelsm, nqr).sg_chargeV[0].sg.front();
        const double m_z = eq.mass_quantizedm(1, std::min(a3, gi::map_qr_halvardv(nqr).number_of_points));
        namespace ff = fortran_format;
        out::line(ff::free_format({"lqw=", lqw, "E_gap=", gap, "met=", m_t, "mez=", m_z, "delta1=", d1,
                                   "delta2=", d2, "delta3=", d3,
                                   "temperature = ", physical_data::temperaturev, " [K]"}));
        const auto e_h = [&](int h, int k) { return holes.eigenvaluesv(h, 1, 1, k); };
        out::line(ff::free_format({"first resonance:", els.eigenvaluesv(1, 1, 1) - e_h(1, 1)}));

        // Model constants.
        const double e0 = els.eigenvaluesv(1, 1, 1) - e_h(1, 1) - 0.30000001192092896 * de;
        const double hb = pc::reduced_planck_constant * 1e34;
        // The powers of ten do not cancel: they come to 85 in the numerator and 111 in the
        // denominator. They are therefore part of the spectrum's unit and cannot be dropped or
        // changed singly.
        const double c = std::pow(e * 1e19, 4) * w * 1e9 /
                         (hb * hb * 6.283185307179586 * pc::hartree_ev * pc::vacuum_permeability * 1e12 *
                          pc::electron_mass * 1e31);
        const double x = (gap + d1 + d2) * (gap + 2.0 * d2) - 2.0 * d3 * d3;
        // a_xy follows from the in-plane mass and a_z from the mass along the growth axis; each
        // vanishes for a mass of 1. With d1 = d2 = d3 = 0 they reduce to gap * (1 / m_t - 1) / 4
        // and gap * (1 / m_z - 1) / 2, so for equal masses 2 * a_xy equals a_z and all six
        // components weigh alike.
        const double a_xy = x * gap * (1.0 / m_t - 1.0) / 4.0 / ((gap + d1 + d2) * (gap + d2) - d3 * d3);
        const double a_z = x * (1.0 / m_z - 1.0) / 2.0 / (gap + 2.0 * d2);
        const double h2b2m = derived_constants::h2b2m_evaa2;

        // Optical weights of every electron, hole and wave vector, once.
        std::vector<double> weight(u(n_el) * u(n_h) * u(n_k));
        const auto wt = [&](int s, int h, int k) -> double& {
            // The wave vector runs fastest, matching the innermost sum of the spectrum. With n_h =
            // 3 and n_k = 10, electron 2, hole 1, wave vector 1 is element 30.
            return weight[(u(s - 1) * u(n_h) + u(h - 1)) * u(n_k) + u(k - 1)];
        };
        for (int s = 1; s <= n_el; ++s)
            for (int h = 1; h <= n_h; ++h)
                for (int k = 1; k <= n_k; ++k) {
                    std::array<double, 6> o{};
                    for (int cc = 1; cc <= 6; ++cc) {
                        const auto part = [&](int m) {
                            const std::complex<double> v = holes.spinorm(cc, m, h, 1, 1, k);
                            return psi(s, m) * (v.real() + v.imag());
                        };
                        double integral = 0.0;
                        // Trapezoids over the actual distances, so the grid may be uneven. Each
                        // component is integrated first and squared afterwards, so the six do not
                        // interfere with one another.
                        for (int m = 2; m <= n; ++m)
                            integral += (at1(z, m) - at1(z, m - 1)) / 2.0 * (part(m - 1) + part(m));
                        at1(o, cc) = integral * integral;
                    }
                    // o counts from 0: the third and sixth components take the a_z weight and the
                    // other four the in-plane one. The division by three averages over the
                    // directions.
                    wt(s, h, k) = (a_z * (o[2] + o[5]) + 2.0 * a_xy * (o[0] + o[1] + o[3] + o[4])) / 3.0;
                }

        // Mean quasi-Fermi levels over the well.
        double fn_mean = 0.0, fp_mean = 0.0;
        int in = 0;
        for (int m = 1; m <= n; ++m)
            if (in_well(m)) {
                fn_mean += at1(fn, m);
                fp_mean += at1(fp, m);
                ++in;
            }
        // The lower bound of 1 keeps the division defined if no point matched the gap.
        fn_mean /= std::max(in, 1);
        fp_mean /= std::max(in, 1);

        // The spectrum: Lorentzians of every pair, trapezoids over kappa.
        const double kbt = physical_data::kbt, gamma = 0.0066;
        // A negative n_e would turn into a huge size in the conversion, hence the lower bound of
        // zero.
        std::vector<double> energy(u(std::max(n_e, 0))), spectrum(energy.size(), 0.0);
        for (int j = 1; j <= n_e; ++j) {
            // The samples are de / n_e apart and stop one step short of e0 + de: with de = 0.2 and
            // n_e = 100 the last lies 0.198 eV above e0.
            const double ej = (j - 1) * de / n_e + e0;
            at1(energy, j) = ej;
            double sum = 0.0;
            for (int s = 1; s <= n_el; ++s)
                for (int h = 1; h <= n_h; ++h) {
                    const auto t = [&](int k) {
                        const double kap = at1(kappa, k);
                        // The electron follows a parabola with the in-plane mass on top of its
                        // subband energy, while the hole energy is taken from the k.p result at
                        // the same wave vector.
                        const double ee = els.eigenvaluesv(s, 1, 1) + kap * kap * h2b2m / m_t;
                        const double xx = ee - e_h(h, k) - ej;
                        const double fe = 1.0 / (std::exp((ee - fn_mean) / kbt) + 1.0);
                        // This is the chance that the valence state is empty, hence the reversed
                        // sign. A state 2 kbt above fp_mean gives about 0.88, whereas an electron
                        // state 2 kbt above fn_mean gives about 0.12.
                        const double fh = 1.0 / (std::exp(-(e_h(h, k) - fp_mean) / kbt) + 1.0);
                        // The leading kap is the radial measure of the in-plane integral.
                        return kap * wt(s, h, k) * fe * fh * gamma / (xx * xx + gamma * gamma);
                    };
                    double pair = 0.0;
                    // Interior points enter twice and the ends once; the common factor dkappa / 2
                    // follows in the sum below. Values 1, 2, 3 give 3 + 5 = 8.
                    for (int k = 1; k < n_k; ++k)
                        pair += t(k) + t(k + 1);
                    sum += c * (dkappa / 2.0) * pair / (lqw * ej);
                }
            at1(spectrum, j) = sum;
        }
        rate = 0.0;
        for (int j = 1; j < n_e; ++j)
            rate += at1(spectrum, j) + at1(spectrum, j + 1);
        // The common step and the half of the trapezoid rule are applied once, after the
        // neighbouring samples have been added.
        rate *= de / n_e / 2.0;

        // The electron-hole product of the quantum densities over the well.
        std::vector<double> dens_el(u(gi::lengvecv), 0.0), dens_hl(u(gi::lengvecv), 0.0);
        const auto densities_at = [&](int t) {
            const double phi = potentials::phiv(t);
            // The potential shift passed is 0.0, so the levels enter unshifted. Magnitudes are
            // taken because the two carriers' charge densities differ in sign.
            at1(dens_el, t) = std::abs(densities::density(t, phi, 0.0, "el", 0, 0, "BothSpin", "qm_pt"));
            at1(dens_hl, t) = std::abs(densities::density(t, phi, 0.0, "hl", 0, 0, "BothSpin", "qm_pt"));
        };
        double product = 0.0;
        for (int m = 1; m <= n; ++m) {
            const int node = at1(g, m), t = gi::addressm(node, 1, 1);
            // The spacing above the node; at the last node there is none, so the index is held at
            // the last entry.
            const double h = gi::h_1v(std::min(node, gi::h_1v.extent(1)));
            densities_at(t);
            // Such a node has a second address at t + 1 with densities of its own. The two
            // products are averaged, not the densities: products 4 and 6 give h * 5.
            if (gi::pointinfom(node, 1, 1) != 0) {
                densities_at(t + 1);
                product +=
                    h * (at1(dens_el, t) * at1(dens_hl, t) + at1(dens_el, t + 1) * at1(dens_hl, t + 1)) / 2.0;
            } else {
                product += h * at1(dens_el, t) * at1(dens_hl, t) * (m == 1 || m == n ? 0.5 : 1.0);
            }
        }
        // Dividing by e * e turns the product of charge densities into one of number densities.
        const double b = product / (e * e) / 1e8;
        out::line(ff::free_format({b, rate, rate / b}));

        field_text::text_file f("rec_spetrum" + zero_padded_integer::int_to_char999(file_number) + ".dat",
                                "rec_direct_qw");
        // The first line repeats the summary printed above; the n_e lines after it hold photon
        // energy and spectrum.
        f.line(ff::free_format({b, rate, rate / b}));
        for (int j = 1; j <= n_e; ++j)
            f.line(ff::free_format({at1(energy, j), at1(spectrum, j)}));
        f.close();
    } catch (const std::bad_alloc&) {
        // The try block spans the whole calculation, so a failed allocation in a work array ends
        // with this message too.
        stop("error rec_direct_qw: allocation failed");
    }
}

} // namespace sq3::mod_rec_direct_qw_fast
