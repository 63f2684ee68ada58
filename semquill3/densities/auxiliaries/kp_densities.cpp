/*
 * Sums stored multi-band states into |q| times a carrier density, or into its potential
 * derivative. Each entry first calls common_setup, which checks the indices and resolves the
 * cluster's record, its Fermi levels, the energy cut and the range of states. The sums then
 * multiply a state's spinor density at the point by its occupation and, outside 3D, by a k-space
 * weight, while the density-of-states route places the states on a square k grid first.
 * Eigenvalues, spinors, Fermi levels and beta are only read from global stores, so these must be
 * filled for the cluster before any call.
 */
#include "densities/auxiliaries/kp_densities.hpp"

#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/getcontrols.hpp"
#include "control_routines/superlattice.hpp"
#include "densities/auxiliaries/sg_densities.hpp"
#include "electronic_structure/brillouin_zone_integration/mod_get_dim_2d_bz.hpp"
#include "electronic_structure/calc_new_kp_states/parameters_for_kpar_max.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/quantumregionsetup.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "numerical_library/dos/gendos_2d.hpp"
#include "numerical_library/fermi_functions/exponent_function.hpp"
#include "numerical_library/integration/generalmath.hpp"
#include "store_data/fermi_level.hpp"
#include "store_data/physical_data.hpp"

#include <array>
#include <cmath>
#include <new>
#include <numbers>
#include <string>
#include <vector>

namespace sq3::kp_densities {

namespace {

namespace qs = quantum_solutions;
namespace pd = physical_data;
namespace ef = exponent_function;
using cplx = std::complex<double>;

// The magnitude serves both as the eV to J factor and as the final charge factor, so the result
// does not depend on the sign stored for the electron charge.
double abs_q() {
    return std::abs(mod_physical_constants::electron_charge);
}

// The checks every entry shares, and what they find.
struct setup {
    int charge = 0; // 1 electrons, 2 holes
    bool electrons = true;
    // Both pointers refer into the global stores and own nothing, so a setup is good only while
    // those arrays stay in place.
    const qs::kp_solution* rec = nullptr;
    const array3<double>* fermi = nullptr; // (b, ev, iqr), J
    // The shift delta is already taken off; compare it only with energies that had the same shift
    // removed.
    double e_cut = 0;                      // J
    int first = 1, last = 0;               // states summed
    int components = 0;
};

// Stops the run on a bad index, carrier or model, so the loops that follow can index without
// further checks. The routine name only labels the messages.
setup common_setup(std::string_view chargec, int num_qc, int num_ev, int iqr, double delta,
                   const char* routine = "kp_dens") {
    const std::string r(routine);
    // This has to come before the iqr test, which uses num_qc to look up the number of points of
    // the cluster.
    if (num_qc < 1 || num_qc > gitter::num_qr_regions) stop("Error " + r + ": num_qc out of range.");
    if (iqr < 1 || iqr > gitter::dim_qrv(num_qc)) {
        out::print({"Error " + r + ": iqr out of range. iqr = ", iqr});
        out::print({"                     dim_qrV(num_qc) = ", gitter::dim_qrv(num_qc)});
        stop();
    }
    setup s;
    if (chargec == "el")
        s.charge = 1;
    else if (chargec == "hl")
        s.charge = 2;
    else
        stop("Error " + r + ": chargeC ill-defined.");
    s.electrons = s.charge == 1;
    s.rec = &at1(at1(qs::kpchargev, s.charge).qcv, num_qc);
    s.fermi = &at1(at1(fermi_level::fermi_kpchargev, s.charge).qcv, num_qc).fermim;
    // With a level at 1.20 eV, an edge at 1.25 eV and delta 0.10, the comparison becomes 1.10
    // against 1.15: both sides move together, so the shift does not change which states count.
    s.e_cut = abs_q() * (s.rec->e_separate - delta);
    // Any num_ev below 1 selects all stored states; a positive one narrows the range to that state
    // alone.
    if (num_ev < 1) {
        s.first = 1;
        s.last = s.rec->num_max_ev;
    } else {
        if (num_ev > s.rec->num_max_ev) stop("Error " + r + ": MaxEv > num_ev.");
        s.first = s.last = num_ev;
    }
    const std::string_view kind = fortran_text::trim(s.rec->kind_kpc);
    // The component count set here fixes how many spinor entries state_density reads; only the
    // eight-band model is accepted for both carriers.
    if (kind == "4x4" || kind == "6x6") {
        if (s.electrons) stop("Error " + r + ": " + std::string(kind) + " k.p not possible for electrons.");
        s.components = kind == "4x4" ? 4 : 6;
    } else if (kind == "8x8") {
        s.components = 8;
    } else {
        stop("Error " + r + ": kind_kpC ill-defined.");
    }
    return s;
}

// Superlattice vectors summed: their count, 1 in a 1D domain without
// superlattice.
int superlattice_count(const qs::kp_solution& rec) {
    if (module_common_masks::domain_dimension == 1 && !superlattice::superlatticel()) return 1;
    return rec.num_k_sl_points;
}

// The slot of the spinors of superlattice vector K: every vector, or only
// the first one when the spinors of the others are not kept.
int spinor_slot(const qs::kp_solution& rec, int K) {
    return rec.spinorm.extent(5) >= K ? K : 1;
}

// Gathers the spinor of one state at one point into a local buffer, sized for the largest model,
// and passes on just the components in use. The superlattice slot may fall back to 1 here, while
// the callers still read the eigenvalue of the actual vector K.
double state_density(const setup& s, std::string_view spinc, int iqr, int ev, int b, int K, int kp) {
    const auto& m = s.rec->spinorm;
    std::array<cplx, 8> c{};
    const int slot = spinor_slot(*s.rec, K);
    for (int i = 1; i <= s.components; ++i)
        at1(c, i) = m(i, iqr, ev, b, slot, kp);
    return spinor_density(s.rec->kind_kpc, spinc,
                          std::span<const cplx>(c.data(), static_cast<std::size_t>(s.components)));
}

// Occupation of a state at dE (J) with Fermi level e_f: the Fermi function,
// or for deriv 1 its derivative with respect to the potential divided by
// beta_ev (the caller multiplies by it).
double occupation(bool electrons, double dE, double e_f, int deriv) {
    // Holes flip the sign of the argument, which turns the Fermi function into the probability of
    // an empty state. For a level 2/beta above the Fermi level, electrons get x = 2 and about
    // 0.12, holes x = -2 and about 0.88.
    const double x = electrons ? (dE - e_f) * pd::betav : -(dE - e_f) * pd::betav;
    if (deriv == 0) return ef::fermi(x);
    const double d = ef::trap_occupancy_derivative(x, 1.0);
    // The argument moves in opposite directions for the two carriers when the potential shifts the
    // level, hence the opposite signs.
    return electrons ? -d : d;
}

bool counts(const setup& s, double dE) {
    return s.electrons ? dE <= s.e_cut : dE >= s.e_cut;
}

// The inverse cluster volume (1/Angstrom^d) of the full-band background, 0
// when the background does not apply.
double background_volume(int num_qc, const qs::kp_solution& rec, int deriv) {
    // The zero doubles as the switch by which callers skip the background. The derivative has none
    // because the background is a constant that does not follow the potential.
    if (!control_numeric::fullbanddensityl || deriv != 0) return 0.0;
    const int dim = module_common_masks::domain_dimension;
    std::vector<std::string> bc(static_cast<std::size_t>(dim));
    for (int d = 1; d <= dim; ++d)
        at1(bc, d) = std::string(fortran_text::trim(at1(rec.boundarycv, d)));
    const double v =
        quantumregionsetup::getquclustervolume(num_qc, false, getcontrols::getkpdiscretization(dim), bc);
    return 1.0 / (v * 1e10);
}

// The k-parallel points a sum runs over: all, or the one asked for.
std::array<int, 2> kpar_range(int num_k_par, std::optional<int> num_k_par_in) {
    // An absent, zero or negative request gives the full range. With 40 points, a request for 7
    // returns {7, 7} and no request returns {1, 40}; both ends are inclusive.
    if (num_k_par_in && *num_k_par_in > 0) {
        if (*num_k_par_in > num_k_par) {
            out::print({"Error kp_dens: num_k_par_in > num_k_par."});
            out::print({"num_k_par_in = ", *num_k_par_in});
            out::print({"num_k_par    = ", num_k_par});
            stop();
        }
        return {*num_k_par_in, *num_k_par_in};
    }
    return {1, num_k_par};
}

// The stored k-parallel points of one state placed on the square grid of
// wedge iwedge: e(i, j) = E - delta (eV) and s(i, j) its spinor density, in
// the order in which the sampling made them (counter runs on from wedge to
// wedge). Points a wedge does not supply lie outside every energy window.
void get_energies(const setup& s, std::string_view spinc, int iqr, double delta, int ev, int K, int b,
                  int iwedge, int& counter, std::vector<double>& e, std::vector<double>& w) {
    const auto& rec = *s.rec;
    const int nx = rec.num_kpar_side1, ny = rec.num_kpar_side2;
    // The sides count intervals, so a row has nx + 1 nodes with i running fastest. For nx = 4 the
    // node (1, 2) is element 1 + 5 * 2 = 11.
    const auto at = [&](int i, int j) { return static_cast<std::size_t>(i + (nx + 1) * j); };
    // The filler lies on the far side for each carrier, so the minimum (electrons) or maximum
    // (holes) that gendos_density takes afterwards sees only real energies.
    std::fill(e.begin(), e.end(), s.electrons ? 1e10 : -1e10);
    // The counter is the only link between a grid node and its stored k point, so the loops below
    // must call this in exactly the sampling order, once per stored point.
    const auto place = [&](int i, int j) {
        e[at(i, j)] = rec.eigenvaluesv(ev, b, K, counter) - delta;
        w[at(i, j)] = state_density(s, spinc, iqr, ev, b, K, counter);
        ++counter;
    };
    const int code = rec.bz_symmetry_case;
    if (code == 7 || code == 9) {
        // The quarters of the whole zone: the sampling runs over x from its
        // low end to its high end, y likewise inside, and the quarters other
        // than the first leave out the axes the first one holds.
        static constexpr int sign[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
        if (iwedge < 1 || iwedge > 4) stop("Error get_energies: iwedge out of range.");
        const int sx = sign[iwedge - 1][0], sy = sign[iwedge - 1][1];
        // With nx = ny = 2 the four quarters take 9, 6, 6 and 4 points, together the 25 of the
        // full 5 by 5 grid. Changing a bound would shift the counter for every later point.
        const int ix0 = sx > 0 ? 0 : -nx, ix1 = sx > 0 ? nx : -1;
        const int iy0 = sy > 0 ? 0 : -ny, iy1 = sy > 0 ? ny : -1;
        // Negative coordinates are folded onto the first quadrant, so wedge 2 fills column 2
        // before column 1 and leaves column 0 at the filler energy.
        for (int i = ix0; i <= ix1; ++i)
            for (int j = iy0; j <= iy1; ++j)
                place(std::abs(i), std::abs(j));
    } else if (code == 8) {
        // Only nodes with l <= r are supplied, for instance 6 of 9 when ny = 2; the weights of the
        // others are cleared here and their energies keep the filler.
        std::fill(w.begin(), w.end(), 0.0);
        for (int r = 0; r <= ny; ++r)
            for (int l = 0; l <= r; ++l)
                place(l, r);
    } else if (code >= 1 && code <= 6) {
        stop("Error get_energies: BrillouinZoneSymmetry inconsistent.");
    } else {
        stop("Error get_energies: BrillouinZoneSymmetry ill-defined.");
    }
}

// Integrates density of states times occupation over energy, separately for each wedge, and
// averages the wedges. The result still lacks the superlattice weight, the charge and the unit
// factors, which kp_dens1d applies.
double gendos_density(const setup& s, int iqr, double delta, std::string_view spinc, int deriv, int ev, int K,
                      int b, double E_low, double E_high, double E_F) {
    const auto& rec = *s.rec;
    const double k_max = rec.range_k;
    // A zero k range spans no area, so the state contributes nothing.
    if (k_max == 0) return 0.0;
    if (!((rec.isymmetry == 2 && rec.num_wedges == 4) || (rec.isymmetry == 1 && rec.num_wedges == 1))) {
        out::print({"isymmetry  = ", rec.isymmetry});
        out::print({"num_wedges = ", rec.num_wedges});
        stop("Error calculate_density_gendos: gendos inconsistency with specifications in get_dim_2D_BZ.");
    }
    const int nx = rec.num_kpar_side1, ny = rec.num_kpar_side2;
    if (nx != ny) stop("Error calculate_density_gendos: nkgamx /= nkgamy.");
    std::vector<double> e, w, grid, dos;
    try {
        e.assign(static_cast<std::size_t>((nx + 1) * (ny + 1)), 0.0);
        w.assign(e.size(), 0.0);
    } catch (const std::bad_alloc&) {
        stop("Error calculate_density_gendos: Allocation failed.");
    }
    const double q = abs_q();
    double sum = 0;
    // Declared outside the wedge loop on purpose: each wedge continues where the previous one
    // stopped in the stored points.
    int counter = 1;
    for (int wedge = 1; wedge <= rec.num_wedges; ++wedge) {
        get_energies(s, spinc, iqr, delta, ev, K, b, wedge, counter, e, w);
        // Only one end of the window is taken from the arguments: E_high for electrons, E_low for
        // holes. The other end follows the band extremum of the wedge, widened by the margin.
        double lo = E_low, hi = E_high;
        if (s.electrons)
            lo =
                *std::min_element(e.begin(), e.end()) - parameters_for_kpar_max::delta_energy_window_gendos1d;
        else
            hi =
                *std::max_element(e.begin(), e.end()) + parameters_for_kpar_max::delta_energy_window_gendos1d;
        // About ten energy points per thermal energy, and at least 10 in all. A window of 0.5 eV
        // at beta = 40 per eV gives 0.5 * 40 * 10 = 200 points.
        const int nE = std::max(10, static_cast<int>(std::abs(hi - lo) * pd::beta_ev_v * 10));
        double dE = 0;
        try {
            grid.assign(static_cast<std::size_t>(nE), 0.0);
            dos.assign(grid.size(), 0.0);
        } catch (const std::bad_alloc&) {
            stop("Error calculate_density_gendos: Allocation failed.");
        }
        // Sets the spacing dE along with the energies, so it must run before the density of states
        // and the integral use them.
        generalmath::setupgridarray(lo, hi, nE, dE, grid);
        mod_gen2ddos::gen2ddos(rec.isymmetry, e, w, nx, ny, nx, ny, lo, hi, dE, nE, 1, dos);
        double part = 0;
        for (int i = 1; i <= nE; ++i) {
            // The grid is in eV while the Fermi level and beta are in J units, hence the factor q.
            const double f = occupation(s.electrons, q * at1(grid, i), E_F, deriv);
            // Trapezoid rule: the two end points count half.
            const double step = (i == 1 || i == nE) ? 0.5 * dE : dE;
            part += f * at1(dos, i) * step;
        }
        sum += part;
    }
    // The divisor 4 pi^2 is the (2 pi)^2 of a two-dimensional k integral.
    return sum / rec.num_wedges * 0.5 * mod_get_dim_2d_bz::getareasquarebrillouinzone(k_max) /
           (4 * std::numbers::pi * std::numbers::pi);
}

} // namespace

double getspinordensity(std::span<const cplx> spinor) {
    double s = 0;
    for (const cplx& c : spinor)
        s += std::norm(c);
    return s;
}

double spinor_density(std::string_view kind_kpc, std::string_view spinc, std::span<const cplx> spinor) {
    // Only the first eight characters decide, so a selector with trailing blanks or text is
    // accepted.
    const std::string_view spin = spinc.substr(0, 8);
    if (spin == "BothSpin") return getspinordensity(spinor);
    const bool up = spin == "Spin_Up_";
    if (!up && spin != "SpinDown") stop("Error spinor_density: spinC ill-defined.");
    const std::string_view kind = fortran_text::trim(kind_kpc);
    // The two lists split the eight components without overlap, so the up and down densities add
    // up to the "BothSpin" value.
    static constexpr int up8[] = {1, 3, 4, 5}, down8[] = {2, 6, 7, 8};
    double s = 0;
    const auto add = [&](int c) {
        // Components beyond the end of a shorter spinor are skipped rather than read.
        if (c <= static_cast<int>(spinor.size())) s += std::norm(at1(spinor, c));
    };
    if (kind == "8x8") {
        for (int c : up ? up8 : down8)
            add(c);
    } else {
        // Every kind other than "8x8" and "4x4" is split as three plus three. The sums in this
        // code pass kinds that common_setup has already checked.
        const int half = kind == "4x4" ? 2 : 3;
        for (int c = 1; c <= half; ++c)
            add(up ? c : half + c);
    }
    return s;
}

// Any carrier word other than "el" takes the factor 2, and x must not be zero.
double backgroundchargefbefa(std::string_view chargec, double n, double k, double x) {
    const double g = chargec == "el" ? 6.0 : 2.0;
    return abs_q() * g * n * mod_get_dim_2d_bz::getareasquarebrillouinzone(k) /
           (4 * std::numbers::pi * std::numbers::pi * x);
}

// Here ev must be a real state number from 1 up: the shared setup would read 0 as all states, but
// the integral uses ev itself as an index. The returned value is unscaled.
double calculate_density_gendos(std::string_view chargec, int num_qc, int iqr, double delta,
                                std::string_view spinc, int deriv, std::string_view kind_kpc, int ev, int K,
                                int b, double E_low, double E_high, double E_F) {
    (void)kind_kpc; // the model is the cluster's own
    if (chargec != "el" && chargec != "hl") stop("Error calculate_density_gendos: chargeC ill-defined.");
    const setup s = common_setup(chargec, num_qc, ev, iqr, delta, "get_energies");
    return gendos_density(s, iqr, delta, spinc, deriv, ev, K, b, E_low, E_high, E_F);
}

kp_density kp_dens1d(std::string_view chargec, int num_qc, int num_ev, int iqr, double delta,
                     std::string_view spinc, int deriv, std::optional<int> num_k_par_in) {
    const setup s = common_setup(chargec, num_qc, num_ev, iqr, delta);
    const auto& rec = *s.rec;
    const double q = abs_q();
    kp_density r;
    const std::string_view dimc = fortran_text::trim(rec.int_methodc);
    // A single requested k point cannot supply a density of states, so even the "DO" method then
    // falls back to the direct sum.
    const bool direct = dimc == "1D" || dimc == "2D" || (dimc == "DO" && num_k_par_in && *num_k_par_in > 0);
    const int n_b = rec.num_bc_sets, n_K = superlattice_count(rec);
    if (direct || dimc != "DO") {
        const int num_k_par = rec.num_kpar;
        // Without a stored dispersion, or with spinors for fewer k points than the sampling has,
        // the result is zero and the run goes on. This comes before the method check, so an
        // unknown method stops the run only when states are stored.
        if (num_k_par == 1 || !rec.spinorm.allocated() || rec.spinorm.extent(6) < num_k_par) return r;
        const auto kp_range = kpar_range(num_k_par, num_k_par_in);
        if (!direct) {
            out::print({"Error kp_dens: dimC ill-defined. dimC = " + std::string(dimc)});
            stop();
        }
        const double inv_vol = background_volume(num_qc, rec, deriv);
        // The background is limited to the lowest 6 states per grid point for electrons or 2 for
        // holes: a cluster of 50 points gives 300 or 100.
        const int n_background = (s.electrons ? 6 : 2) * gitter::dim_qrv(num_qc);
        for (int b = 1; b <= n_b; ++b)
            for (int ev = s.first; ev <= s.last; ++ev) {
                const double e_f = (*s.fermi)(b, ev, iqr);
                const bool background = inv_vol != 0 && ev <= n_background;
                for (int kp = kp_range[0]; kp <= kp_range[1]; ++kp)
                    for (int K = 1; K <= n_K; ++K) {
                        const double dE = q * (rec.eigenvaluesv(ev, b, K, kp) - delta);
                        // A state beyond the cut is left out together with its share of the
                        // background.
                        if (!counts(s, dE)) continue;
                        const double w = rec.k_sl_weightv(K) * rec.weightv(kp);
                        r.density += state_density(s, spinc, iqr, ev, b, K, kp) * w *
                                     occupation(s.electrons, dE, e_f, deriv);
                        if (background) {
                            // Subtracted without an occupation factor, as it stands for completely
                            // filled states. The same negative amount goes into background, so
                            // density minus background gives back the plain sum over states.
                            r.density -= w * inv_vol;
                            r.background -= w * inv_vol;
                        }
                    }
            }
    } else {
        // The density of states of the in-plane dispersion: its energy
        // window replaces the cut at the separation edge.
        const double cut = rec.e_separate - delta,
                     margin = parameters_for_kpar_max::delta_energy_window_gendos1d;
        // The 0.0 end is never used, because gendos_density replaces it wedge by wedge. With the
        // shifted edge at 1.2 eV and a margin of 0.1, electrons integrate up to 1.3 and holes from
        // 1.1.
        const double E_low = s.electrons ? 0.0 : cut - margin, E_high = s.electrons ? cut + margin : 0.0;
        for (int b = 1; b <= n_b; ++b)
            for (int ev = s.first; ev <= s.last; ++ev)
                for (int K = 1; K <= n_K; ++K)
                    r.density += gendos_density(s, iqr, delta, spinc, deriv, ev, K, b, E_low, E_high,
                                                (*s.fermi)(b, ev, iqr)) *
                                 rec.k_sl_weightv(K);
    }
    // The factor 1e30 converts from per cubic Angstrom to per cubic metre. For the derivative,
    // beta supplies the factor that occupation left out.
    const double scale = 1e30 * q * (deriv == 0 ? 1.0 : pd::beta_ev_v);
    r.density *= scale;
    r.background *= scale;
    return r;
}

double kp_dens2d(std::string_view chargec, int num_qc, int num_ev, int iqr, double delta,
                 std::string_view spinc, int deriv, std::optional<int> num_k_par_in) {
    const setup s = common_setup(chargec, num_qc, num_ev, iqr, delta);
    const auto& rec = *s.rec;
    const int n = rec.num_kpar;
    // Returning here for a single point also protects the weights below, which read k(2).
    if (n == 1 || !rec.spinorm.allocated() || rec.spinorm.extent(6) < n) return 0.0;
    // A single requested point keeps its weight from the full sampling, so the results of all
    // points requested one by one add up to the whole integral.
    const auto kp_range = kpar_range(n, num_k_par_in);
    const std::string_view dimc = fortran_text::trim(rec.int_methodc);
    if (dimc == "DO") stop("Error kp_dens: Up to now only 1D integration implemented.");
    if (dimc != "1D") {
        out::print({"Error kp_dens: dimC ill-defined. dimC = " + std::string(dimc)});
        stop();
    }
    std::vector<double> dk;
    try {
        dk.assign(static_cast<std::size_t>(n), 0.0);
    } catch (const std::bad_alloc&) {
        stop("Error kp_dens: Allocation failed.");
    }
    // Trapezoid weights of the sampled half-line 0 .. k_max; the states at
    // -k are those at k (time reversal), so the line integral over both
    // halves is twice the sum.
    const auto k = [&](int i) { return rec.k_zv(i); };
    // This end weight takes the first sample to lie at k = 0. Samples 0, 0.1, 0.2, 0.3 get weights
    // 0.05, 0.1, 0.1, 0.05, which sum to the length 0.3.
    at1(dk, 1) = 0.5 * k(2);
    for (int i = 2; i <= n - 1; ++i)
        at1(dk, i) = 0.5 * (k(i + 1) - k(i - 1));
    at1(dk, n) = 0.5 * (k(n) - k(n - 1));
    const double inv_vol = background_volume(num_qc, rec, deriv);
    const int n_background = (s.electrons ? 6 : 2) * gitter::dim_qrv(num_qc);
    const double q = abs_q();
    double sum = 0;
    for (int b = 1; b <= rec.num_bc_sets; ++b)
        for (int ev = s.first; ev <= s.last; ++ev) {
            const double e_f = (*s.fermi)(b, ev, iqr);
            const bool background = inv_vol != 0 && ev <= n_background;
            for (int kp = kp_range[0]; kp <= kp_range[1]; ++kp)
                for (int K = 1; K <= rec.num_k_sl_points; ++K) {
                    const double dE = q * (rec.eigenvaluesv(ev, b, K, kp) - delta);
                    if (!counts(s, dE)) continue;
                    // The 2 covers the mirrored half-line and 2 pi is the measure of a
                    // one-dimensional k integral.
                    const double w = 2.0 * at1(dk, kp) / (2 * std::numbers::pi);
                    sum += occupation(s.electrons, dE, e_f, deriv) * w *
                           state_density(s, spinc, iqr, ev, b, K, kp);
                    if (background) sum -= w * inv_vol;
                }
        }
    return sum * 1e30 * q * (deriv == 0 ? 1.0 : pd::beta_ev_v);
}

// Dots have no free direction, so the k-parallel index is fixed at 1 and no k weight enters.
double kp_dens3d(std::string_view chargec, int num_qc, int num_ev, int iqr, double delta,
                 std::string_view spinc, int deriv) {
    const setup s = common_setup(chargec, num_qc, num_ev, iqr, delta);
    const auto& rec = *s.rec;
    const double q = abs_q();
    double sum = 0;
    for (int b = 1; b <= rec.num_bc_sets; ++b)
        for (int ev = s.first; ev <= s.last; ++ev)
            for (int K = 1; K <= rec.num_k_sl_points; ++K) {
                const double dE = q * (rec.eigenvaluesv(ev, b, K, 1) - delta);
                if (!counts(s, dE)) continue;
                // The volume conversion is applied here and dens_subband3d includes beta for the
                // derivative, so the final line multiplies by the charge alone.
                const double s2 = state_density(s, spinc, iqr, ev, b, K, 1) * 1e30;
                sum += sg_densities::dens_subband3d(chargec, s2, dE, pd::betav, pd::beta_ev_v,
                                                    (*s.fermi)(b, ev, iqr), 1.0, deriv);
            }
    return q * sum;
}

// In 2D a background may be contained in the density but is reported as 0; in 3D the requested k
// point is ignored.
kp_density kp_dens(std::string_view chargec, int num_qc, int num_ev, int iqr, double delta,
                   std::string_view spinc, int deriv, std::optional<int> num_k_par_in) {
    switch (module_common_masks::domain_dimension) {
    case 1:
        return kp_dens1d(chargec, num_qc, num_ev, iqr, delta, spinc, deriv, num_k_par_in);
    case 2:
        return {kp_dens2d(chargec, num_qc, num_ev, iqr, delta, spinc, deriv, num_k_par_in), 0.0};
    case 3:
        return {kp_dens3d(chargec, num_qc, num_ev, iqr, delta, spinc, deriv), 0.0};
    default:
        stop("Error kp_dens: domain_dimension ill-defined.");
    }
}

} // namespace sq3::kp_densities
