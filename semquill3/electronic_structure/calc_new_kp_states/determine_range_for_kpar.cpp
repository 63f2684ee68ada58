/*
 * Finds how far k-parallel must be sampled by locating the |k| at which a band estimate reaches an
 * energy limit. The entry routine validates the cluster, derives the limit from the Fermi levels
 * and a thermal margin, and stores the bulk bands at k = 0. It then hands the band shift as a
 * function to a search that doubles its bracket until the limit is enclosed and halves it
 * afterwards. Each trial k leads to bulk k.p diagonalizations at every material point of the
 * cluster, once per direction, so trial points are the main cost to watch.
 */
#include "electronic_structure/calc_new_kp_states/determine_range_for_kpar.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "electronic_structure/calc_new_kp_states/parameters_for_kpar_max.hpp"
#include "electronic_structure/kp_bulk.hpp"
#include "electronic_structure/setup_and_storage_of_data/mod_setup_kp_parameters.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "poisson_block/nonlinear_poisson/pass_over_mod.hpp"
#include "store_data/fermi_level.hpp"
#include "store_data/physical_data.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace sq3::determine_range_for_kpar {

namespace {

namespace pk = parameters_for_kpar_max;

// Settings of one search: k_min and k_max are the starting bracket, maxit caps doublings and
// halvings together, max_diff is the bracket width at which it ends, and range_min and range_max
// clamp the result.
struct search_constants {
    double k_min, k_max;
    int maxit;
    double max_diff, range_min, range_max;
};

// Any dimension other than 2 gets the one-dimensional set; get_range_k has already turned away the
// rest.
search_constants constants_of(int dim) {
    if (dim == 2)
        return {pk::k_beg_min2d,  pk::k_beg_max2d,   pk::maxit2d,
                pk::max_diff_k2d, pk::range_k_min2d, pk::range_k_max2d};
    return {pk::k_beg_min1d,  pk::k_beg_max1d,   pk::maxit1d,
            pk::max_diff_k1d, pk::range_k_min1d, pk::range_k_max1d};
}

// An empty string stands for a cluster without k.p, which get_range_k turns into a stop.
std::string cluster_model(int num_qc) {
    int kp_flag = 0;
    std::string kind, carrier;
    mod_setup_kp_parameters::get_which_kp(num_qc, kp_flag, kind, carrier);
    return kp_flag == 1 ? kind : std::string();
}

// The eigenvalues (descending) of the block of the model: the whole 8-band
// matrix for "8x8", the valence block (rows and columns 3 to 8) otherwise;
// a 4x4 model reads the four highest of that block.
std::array<double, 8> bulk_bands(int i_material, bool eight, double kx, double ky, double kz) {
    const kp_bulk::hamiltonian8 h = kp_bulk::setup_kpbulk(i_material, kx, ky, kz, pass_over_mod::phi_kpv);
    const int n = eight ? 8 : 6;
    std::array<kp_bulk::complex, 64> block{};
    kp_bulk::copy_block(h, eight ? 1 : 3, n, std::span(block.data(), static_cast<std::size_t>(n * n)));
    // For the six-band block the last two entries stay 0. They are no energies, so readers must
    // keep to the first six.
    std::array<double, 8> e{};
    kp_bulk::eigenvalues_dim_x_dim(n, std::span(block.data(), static_cast<std::size_t>(n * n)),
                                   std::span(e.data(), static_cast<std::size_t>(n)));
    return e;
}

} // namespace

namespace {

// The bands at k = 0 of every material point of the cluster, built once per
// range search: the shifts need them at every k.
using zero_bands = std::vector<std::array<double, 8>>;

double kbulk_shift(int num_qc, std::string_view chargeC, double kx, double ky, double kz,
                   const zero_bands* zero) {
    const std::string kind = cluster_model(num_qc);
    const bool electrons = chargeC == "el";
    const bool eight = kind == "8x8";
    const auto& points = gitter::map_qr_halvardv(num_qc);
    double result = 0;
    for (int p = 1; p <= points.number_of_points; ++p) {
        const int i = points.halvard_grid_points(p);
        const auto ek = bulk_bands(i, eight, kx, ky, kz);
        // Without stored bands the k = 0 problem is solved again at every call, which doubles the
        // work. The stored list is indexed by p, the position in the cluster, not by the material
        // grid point i.
        const auto e0 = zero ? at1(*zero, p) : bulk_bands(i, eight, 0.0, 0.0, 0.0);
        // Bands are paired by their rank in the descending order, not by character, so a crossing
        // between 0 and k changes which bands are compared.
        const auto shift = [&](int n) { return at1(ek, n) - at1(e0, n); };
        double v = 0;
        // In the 8-band spectrum the two highest eigenvalues are the conduction pair. Taking the
        // smaller shift picks the flatter band, which reaches the limit at the larger k and so
        // gives the wider range.
        if (eight && electrons) {
            v = std::min(shift(1), shift(2));
        } else {
            // Ranks 3 to 8 are the valence bands of the 8-band matrix. The valence block alone
            // starts at rank 1 and runs to 6, or to 4 for the 4x4 model. Hole shifts are normally
            // negative, so the maximum is again the flattest band.
            const int from = eight ? 3 : 1;
            const int to = eight ? 8 : (kind == "6x6" ? 6 : 4);
            v = shift(from);
            for (int n = from + 1; n <= to; ++n)
                v = std::max(v, shift(n));
        }
        // The first point sets the result, since the initial 0 would otherwise win against
        // positive electron shifts and negative hole shifts.
        if (p == 1)
            result = v;
        else
            result = electrons ? std::min(result, v) : std::max(result, v);
    }
    return result;
}

double directional_shift(int num_qc, std::string_view chargeC, double k, const zero_bands* zero) {
    const int dim = module_common_masks::domain_dimension;
    if (dim == 1) {
        // The factor is 1/sqrt(2), which keeps the length of the vector: k = 0.1 gives components
        // of 0.0707 along y and z, and |k| is still 0.1.
        constexpr double diagonal = 0.7071067811865476;
        const double s1 = kbulk_shift(num_qc, chargeC, 0.0, k, 0.0, zero);
        const double s2 = kbulk_shift(num_qc, chargeC, 0.0, 0.0, k, zero);
        const double s3 = kbulk_shift(num_qc, chargeC, 0.0, k * diagonal, k * diagonal, zero);
        return chargeC == "el" ? std::min({s1, s2, s3}) : std::max({s1, s2, s3});
    }
    if (dim == 2) return kbulk_shift(num_qc, chargeC, 0.0, 0.0, k, zero);
    stop("Error get_range_k (extremous_energy): Not defined for 3D simulation.");
}

} // namespace

double extremous_energy_for_kbulk(int num_qc, std::string_view chargeC, double kx, double ky, double kz) {
    return kbulk_shift(num_qc, chargeC, kx, ky, kz, nullptr);
}

double extremous_energy(int num_qc, std::string_view chargeC, double k) {
    return directional_shift(num_qc, chargeC, k, nullptr);
}

double search_range_k(std::string_view chargeC, double E_ref, double E_lim,
                      const std::function<double(double)>& shift, int dim) {
    const search_constants c = constants_of(dim);
    const bool electrons = chargeC == "el";
    // Example for electrons with E_ref = 0, a shift of 10 k^2, a limit of 1.0 and a bracket from 0
    // to 0.1: the upper energies 0.1 and 0.4 lie below the limit, so the bracket moves to 0.1-0.2
    // and 0.2-0.4. There the energy is 1.6, and halving gives 0.3-0.4, then 0.3-0.35, around the
    // crossing at 0.316.
    double k_lo = c.k_min, k_hi = c.k_max;
    double E_lo = E_ref + shift(k_lo), E_hi = E_ref + shift(k_hi);
    double result = k_hi;
    for (int i = 1; i <= c.maxit; ++i) {
        // Energies rise with k for electrons and fall for holes.
        const bool below_hi = electrons ? E_hi < E_lim : E_hi > E_lim;
        const bool beyond_lo = electrons ? E_lim < E_lo : E_lo < E_lim;
        if (below_hi) {
            // The old upper end is known to lie short of the limit, so it becomes the lower end
            // and its energy is reused. Each doubling therefore costs one new shift.
            k_lo = k_hi;
            E_lo = E_hi;
            k_hi = 2 * k_hi;
            E_hi = E_ref + shift(k_hi);
        } else if (beyond_lo) {
            // The limit is passed already at the lower end, so there is no crossing to enclose.
            // The small value goes on to the clamp below.
            result = k_lo;
            break;
        } else {
            const double k_mid = 0.5 * (k_lo + k_hi);
            const double E_mid = E_ref + shift(k_mid);
            if (electrons ? E_lim <= E_mid : E_mid <= E_lim) {
                k_hi = k_mid;
                E_hi = E_mid;
            } else {
                k_lo = k_mid;
                E_lo = E_mid;
            }
        }
        // The upper end of the bracket is returned, not its middle, so that the range errs on the
        // wide side of the crossing. If maxit runs out, this end is still used after the warning.
        result = k_hi;
        if (std::abs(k_hi - k_lo) < c.max_diff) break;
        if (i == c.maxit)
            out::print({"Warning get_range_k: maxit exceeded. chargeC = " + std::string(chargeC)});
    }
    if (result > c.range_max) {
        out::print({"range_k = ", result, " [1/Angstrom]"});
        out::print({"Warning: k.p dispersion in k_parallel too flat, so"});
        out::print({"         range_k is set to range_k_max = ", c.range_max});
        result = c.range_max;
    } else if (result < c.range_min) {
        out::print({"range_k = ", result, " [1/Angstrom]"});
        out::print({"Warning: range_k too small!"});
        out::print({"         range_k is set to range_k_min = ", c.range_min});
        result = c.range_min;
    }
    out::print({"get_range_k: range_k = ", result, " [1/Angstrom]"});
    return result;
}

void get_range_k(int num_qc, std::string_view chargeC, double E_ref, double E_cap, double& range_k) {
    if (num_qc < 1 || num_qc > gitter::num_qr_regions) stop("Error get_range_k: num_qc out of range.");
    if (chargeC != "el" && chargeC != "hl") stop("Error get_range_k: chargeC wrong.");
    const std::string kind = cluster_model(num_qc);
    // An empty model has its own message, so it must be tested before the list of known models.
    if (kind.empty()) stop("Error get_range_k: No k.p done in this region.");
    if (kind != "8x8" && kind != "6x6" && kind != "4x4") stop("Error get_range_k: kind_kpC undefined.");
    const int dim = module_common_masks::domain_dimension;
    if (dim != 1 && dim != 2) stop("Error get_range_k: Not defined for 3D simulation.");

    const bool electrons = chargeC == "el";
    const double q = std::abs(mod_physical_constants::electron_charge);
    const auto& fermi = at1(at1(fermi_level::fermi_kpchargev, electrons ? 1 : 2).qcv, num_qc).fermim;
    // The start values lose against any level, so the loop yields the highest electron or the
    // lowest hole Fermi level of the cluster, the one that reaches furthest into the band.
    double E_F = electrons ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
    for (double f : fermi.flat())
        E_F = electrons ? std::max(E_F, f) : std::min(E_F, f);
    E_F /= q;

    // Inverts the Fermi function for the occupation bnd_fermi1d. An occupation of 0.01 gives
    // 1/0.01 - 1 = 99 and ln 99 = 4.595; with q * betav = 40 per eV that is 0.115 eV, to which
    // delta_energy1d is added. Occupations of 1 or more leave no logarithm and stop the run.
    const double argument = 1.0 / parameters_for_kpar_max::bnd_fermi1d - 1.0;
    if (argument <= 0) stop("Error get_range_k: Negative argument for log.");
    const double thermal =
        std::log(argument) / (q * physical_data::betav) + parameters_for_kpar_max::delta_energy1d;
    double E_lim = electrons ? E_F + thermal : E_F - thermal;
    if (electrons) {
        // The cap can pull the limit towards the band but not push it further out: a smaller E_cap
        // wins for electrons, a larger one for holes.
        E_lim = std::min(E_lim, E_cap);
        out::print({"get_range_k: Minimum energy (el) = ", E_lim, " [eV]"});
    } else {
        E_lim = std::max(E_lim, E_cap);
        out::print({"get_range_k: Maximum energy (hl) = ", E_lim, " [eV]"});
    }
    const bool eight = kind == "8x8";
    const auto& points = gitter::map_qr_halvardv(num_qc);
    // The entries follow the same p order in which kbulk_shift reads them. The lambda holds a
    // pointer to this local list, which is valid because the search finishes before the routine
    // returns.
    zero_bands zero(static_cast<std::size_t>(points.number_of_points));
    for (int p = 1; p <= points.number_of_points; ++p)
        at1(zero, p) = bulk_bands(points.halvard_grid_points(p), eight, 0.0, 0.0, 0.0);
    range_k = search_range_k(
        chargeC, E_ref, E_lim, [&](double k) { return directional_shift(num_qc, chargeC, k, &zero); }, dim);
}

} // namespace sq3::determine_range_for_kpar
