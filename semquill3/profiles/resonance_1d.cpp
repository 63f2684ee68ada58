/*
 * Finds a complex resonance energy near a bound state of a 1D cluster and writes its position,
 * width and lifetime. get_resonance_1d takes the first state of each variant as the starting
 * energy and calls calc_resonance_1d, which resamples potential and mass on a uniform grid, builds
 * a tridiagonal matrix and runs Newton steps on its determinant. The open ends enter through
 * get_beta and get_dbeta, whose wave number comes from c_root. These read step, scale and size
 * from calc_res_constants, so that shared state must be set before the first determinant.
 */
#include "profiles/resonance_1d.hpp"

#include "common/directoryfileexist.hpp"
#include "common/fortran_format.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"
#include "densities/special_densities/bound_states_1d.hpp"
#include "densities/special_densities/get_bound_states_1d.hpp"
#include "electronic_structure/calc_kp_sg_eigenvalues/mod_calculate_sg_eigenvalues.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "numerical_library/integration/generalmath.hpp"
#include "poisson_block/poisson_control.hpp"
#include "store_data/potentials/potentials.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

namespace sq3::calc_res_constants {

// Hidden inputs of the functions below: the uniform step in angstrom, a factor on the kinetic
// constant and the number of window points. calc_resonance_1d overwrites all three in each search
// that gets as far as the matrix, so two searches must not overlap.
double x_step_res = 0.0;
double scale = 1.0;
int dim = 0;

void reset() {
    x_step_res = 0.0;
    scale = 1.0;
    dim = 0;
}

namespace {
const run_state::registrar registered{reset};
}

} // namespace sq3::calc_res_constants

namespace sq3::calc_res_comp_square_root {

// Square root with a chosen branch: for x < 0 the imaginary part is positive whatever the sign of
// y, so that exp(i k d) decays. The principal root would have a negative one for y < 0. Example: z
// = -3 - 4i has s = sqrt(5) and phi = atan(4/3), which gives 2 + i and, after the factor i, -1 +
// 2i instead of 1 - 2i.
std::complex<double> c_root(std::complex<double> z) {
    const double x = z.real(), y = z.imag();
    const double s = std::sqrt(std::sqrt(x * x + y * y));
    // These defaults serve a positive real z, and z = 0, where s = 0 makes the result 0.
    double c = 1.0, h = 0.0;
    if (x != 0.0 && y != 0.0) {
        const double phi = std::atan(y / x);
        c = std::cos(0.5 * phi);
        h = std::sin(0.5 * phi);
    } else if (x == 0.0 && y > 0.0) {
        // Cosine and sine of pi/4, half the angle of the positive imaginary axis; y / x would
        // divide by zero here.
        c = 0.7071067811865476;
        h = 0.7071067811865475;
    } else if (x == 0.0 && y < 0.0) {
        c = 0.7071067811865476;
        h = -0.7071067811865475;
    } else if (y == 0.0 && x < 0.0) {
        // Half the angle of the negative real axis is pi/2, so z = -4 gives 2i up to rounding.
        c = 6.123233995736766e-17;
        h = 1.0;
    }
    const std::complex<double> w = s * std::complex<double>(c, h);
    // atan cannot tell z from -z, so for x < 0 phi is off by pi; in the halved angle this is pi/2,
    // the factor i.
    return x < 0.0 && y != 0.0 ? std::complex<double>(0.0, 1.0) * w : w;
}

} // namespace sq3::calc_res_comp_square_root

namespace sq3::calc_res_bound_funcs {

namespace {

// The result is in 1/angstrom, which makes its product with x_step_res a pure number. Where (e -
// v) * m is negative the wave number is imaginary and the outside wave decays.
std::complex<double> wave_number(std::complex<double> e, double v, double m) {
    return calc_res_comp_square_root::c_root((e - v) * m /
                                             (derived_constants::h2b2m_evaa2 * calc_res_constants::scale));
}

} // namespace

// The outside neighbour of an end point is exp(i k d) times the end value. The minus sign is
// included here because the couplings are stored as magnitudes although they enter the matrix as
// negative elements.
std::complex<double> get_beta(std::complex<double> e, double v, double m) {
    const std::complex<double> i(0.0, 1.0);
    return -std::exp(i * wave_number(e, v, m) * calc_res_constants::x_step_res);
}

// Chain rule on get_beta: k squared is linear in e, hence dk/de = m / (h2b2m_evaa2 * scale) / (2
// k), which grows without bound as e nears v. A change to get_beta has to be repeated here, or the
// Newton slope no longer belongs to the determinant.
std::complex<double> get_dbeta(std::complex<double> e, double v, double m) {
    const std::complex<double> i(0.0, 1.0);
    const std::complex<double> k = wave_number(e, v, m);
    const std::complex<double> dk =
        m / (derived_constants::h2b2m_evaa2 * calc_res_constants::scale) / (2.0 * k);
    const double d = calc_res_constants::x_step_res;
    return -i * d * dk * std::exp(i * k * d);
}

} // namespace sq3::calc_res_bound_funcs

namespace sq3::mod_calc_resonance_1d {

// Raised by get_resonance_1d for each search that ends without convergence; the function
// registered below sets it back to 0.
int unconverged_searches = 0;

namespace {

const run_state::registrar registered{[] { unconverged_searches = 0; }};

using cd = std::complex<double>;
namespace crc = calc_res_constants;
namespace bf = calc_res_bound_funcs;

// The closed tridiagonal matrix of a window on its uniform grid.
struct window_matrix {
    // mass belongs to the links between neighbouring points and has one entry fewer than the other
    // vectors. left_diag and right_diag hold the couplings without their minus sign.
    std::vector<double> diag, left_diag, right_diag, pot, mass; // 1-based through at1
};

// The closed determinant, its energy derivative and the size of its two
// terms, all divided by the product of diag(k)/2 over the window. The
// recurrence of the leading minors then keeps unit-sized coefficients
// (2 (diag - e)/diag and 4 left^2/(diag diag)) instead of growing like the
// product of the diagonal.
struct det_value {
    cd f, df;
    double size = 0.0; // |D_N| + |left_N beta_R D_(N-1)|
};

// Builds the determinant from its leading minors: each new one needs just the two before it, and
// the energy derivative is carried along by the product rule. The left end closes the first
// diagonal element before the loop, the right end is added after it. Cost is linear in the number
// of points. Each diag(k) must be nonzero because it scales its row.
det_value determinant(const window_matrix& w, cd e) {
    const int n = crc::dim;
    const cd beta_l = bf::get_beta(e, at1(w.pot, 1), at1(w.mass, 1));
    // The last link is n - 1, since links are one fewer than points.
    const cd beta_r = bf::get_beta(e, at1(w.pot, n), at1(w.mass, std::max(n - 1, 1)));
    const cd dbeta_l = bf::get_dbeta(e, at1(w.pot, 1), at1(w.mass, 1));
    const cd dbeta_r = bf::get_dbeta(e, at1(w.pot, n), at1(w.mass, std::max(n - 1, 1)));
    double c = 0.5 * at1(w.diag, 1);
    cd d_prev = 1.0, dd_prev = 0.0; // D_(k-2), D'_(k-2) scaled up to k-2
    cd d = ((at1(w.diag, 1) - e) + at1(w.left_diag, 1) * beta_l) / c;
    cd dd = (at1(w.left_diag, 1) * dbeta_l - 1.0) / c;
    for (int k = 2; k <= n; ++k) {
        const double ck = 0.5 * at1(w.diag, k);
        // right_diag(k - 1) and left_diag(k) are built from the same link, so the product of the
        // two couplings is a square.
        const double l2 = at1(w.left_diag, k) * at1(w.left_diag, k);
        const cd a = (at1(w.diag, k) - e) / ck;
        // With e = 0, zero potential, diag = 4 and couplings of 2, ck = c = 2 gives a = 2 and b =
        // 4 / 4 = 1; unscaled, the k-th minor would carry a further factor of 2^k.
        const double b = l2 / (ck * c);
        const cd d_new = a * d - b * d_prev;
        // The term d / ck comes from the derivative of a. Both new values need the old minors, so
        // the shift has to wait until they are formed.
        const cd dd_new = a * dd - d / ck - b * dd_prev;
        d_prev = d;
        dd_prev = dd;
        d = d_new;
        dd = dd_new;
        c = ck;
    }
    const double l = at1(w.left_diag, n);
    if (n == 1)
        return {d + l * beta_r * d_prev / c, dd + l * (dbeta_r * d_prev + beta_r * dd_prev) / c,
                std::abs(d) + std::abs(l * beta_r / c)};
    // D_(N-1) enters f with the factor 1/c_N of the last step.
    const cd tail = l * beta_r * d_prev / c;
    return {d + tail, dd + l * (dbeta_r * d_prev + beta_r * dd_prev) / c, std::abs(d) + std::abs(tail)};
}

void write_rows(result_stream& f, std::string_view format,
                std::initializer_list<fortran_format::item> items) {
    for (const std::string& line : fortran_format::render(format, items))
        f << line << '\n';
}

[[noreturn]] void window_stop(std::string_view what, int value) {
    out::print({"Error calc_resonance_1D:", what});
    out::print({"cluster point = ", value});
    stop();
}

} // namespace

// Searches the resonance in the cluster points i_quant_left to i_quant_right, starting from the
// real energy e_start. delta_e affects only the energy range of the determinant file, not the
// search. Bounds are checked first, because all later reads of cluster points, links and spacings
// rely on them.
resonance_result calc_resonance_1d(int /*i_res*/, int num_qc, int i_sg, int i_deg, std::string_view chargec,
                                   double e_start, double delta_e, int i_quant_left, int i_quant_right,
                                   const std::optional<std::string>& func_file,
                                   const std::optional<std::string>& det_file) {
    if (num_qc < 1 || num_qc > gitter::num_qr_regions) stop("Error calculate_sg1D: num_qc out of range.");
    const int n = gitter::dim_qrv(num_qc);
    // The window is fixed; the cluster's points come from the nodes of the grid specification.
    if (i_quant_right < 1 || i_quant_right > n)
        stop_at("Error calc_resonance_1D: i_quant_right out of bounds.", [&] {
            out::line(" The resonance search takes the points " + std::to_string(i_quant_left) + " .. " +
                      std::to_string(i_quant_right) + " of quantum cluster " + std::to_string(num_qc) +
                      ", which has " + std::to_string(n) +
                      " points: the grid must give the cluster at least " +
                      std::to_string(i_quant_right + 1) + ".");
            block_entries::place_grid_nodes("x-nodes");
        });
    if (i_quant_left < 1 || i_quant_left > n) stop("Error calc_resonance_1D: i_quant_left out of bounds.");
    if (i_quant_right < i_quant_left)
        stop("Error calc_resonance_1D: i_quant_right smaller than i_quant_left.");
    // A one-point window has no length; the uniform grid needs two points.
    if (i_quant_right == i_quant_left)
        window_stop("the window holds one point only (i_quant_left = i_quant_right).", i_quant_left);
    // The mass resampling reads link i_quant_right and the spacing after its node.
    if (i_quant_right == n)
        window_stop("no link beyond the last window point in the cluster.", i_quant_right);
    // Maps cluster point j to its grid node; h_1v at that node is the spacing to the next node.
    const auto g = [&](int j) { return gitter::inv_quantumreg_numm(num_qc, j, 1); };
    if (g(i_quant_right) >= static_cast<int>(gitter::h_1v.size()) + 1)
        window_stop("no grid spacing after the last window point.", i_quant_right);

    const int charge = chargec == "el" ? 1 : 2;
    const auto& models = quantum_models::def_quantum_modelsm;
    // Without single-band equations for this carrier there is nothing to solve; the caller tests
    // found and stops the run.
    if (static_cast<int>(models.size()) < num_qc || at1(at1(models, num_qc).sg_chargeV, charge).num_sg == 0)
        return {};

    std::vector<double> hv(static_cast<std::size_t>(n - 1)), massv(static_cast<std::size_t>(n - 1)),
        potentialenergyv(static_cast<std::size_t>(n));
    mod_calculate_sg_eigenvalues::getparametersforschroedinger(
        n, num_qc, i_sg, i_deg, chargec, potentials::phiv.flat(), potentialenergyv, massv, hv);
    // Done before the resampling, since the sign of the mass carries on into the couplings and the
    // wave numbers at both ends.
    if (chargec == "hl")
        for (double& m : massv)
            m = -m;

    const double x0 = gitter::xgridv(g(i_quant_left));
    double length = 0.0;
    for (int i = g(i_quant_left); i <= g(i_quant_right) - 1; ++i)
        length += gitter::h_1v(i);
    double h_min = gitter::h_1v(g(i_quant_left));
    for (int j = i_quant_left; j <= i_quant_right; ++j)
        h_min = std::min(h_min, gitter::h_1v(g(j)));
    // Truncation keeps the uniform step from falling below the smallest spacing, apart from
    // rounding: a length of 10 nm with h_min = 0.3 nm gives 33 points, and the step is then
    // stretched to 0.303 nm so that 33 steps fill the window exactly.
    const int big_n = static_cast<int>(length / h_min);
    out::print({"n_new_points = ", big_n});
    if (big_n < 2) window_stop("the window gives fewer than two uniform points.", i_quant_left);
    const double step = length / big_n;

    window_matrix w;
    // Point k lies at x0 + k * step, so x0 itself is the outside neighbour 0 and point big_n falls
    // on the right border. Mass k sits halfway between points k and k + 1.
    w.pot.assign(static_cast<std::size_t>(big_n), 0.0);
    w.mass.assign(static_cast<std::size_t>(big_n - 1), 0.0);
    {
        // l and x move along with k and never go back, as xk only grows. After the inner loop x is
        // the first cluster point beyond xk, or the last one of the window. With points at 0 and
        // 1, potentials 0 and 0.1 and xk = 0.8, the weight is 0.8 - 1 + 1 and the result 0.08.
        int l = i_quant_left;
        double x = x0;
        for (int k = 1; k <= big_n; ++k) {
            const double xk = x0 + k * step;
            if (x <= xk)
                while (l < i_quant_right && xk >= x) {
                    ++l;
                    x += gitter::h_1v(g(l) - 1);
                }
            if (l == i_quant_left || l == i_quant_right) {
                // Once l has reached the right border the value of that point is taken as it is,
                // without interpolation.
                at1(w.pot, k) = at1(potentialenergyv, l);
            } else {
                const double h = gitter::h_1v(g(l) - 1);
                const double p0 = at1(potentialenergyv, l - 1), p1 = at1(potentialenergyv, l);
                at1(w.pot, k) = p0 + (p1 - p0) / h * (xk - x + h);
            }
        }
    }
    {
        int l = i_quant_left;
        double y = gitter::xgridv(g(l)) + 0.5 * gitter::h_1v(g(l));
        // Distance between the midpoints of the links l - 1 and l. It is set on the first advance
        // of l, and the interpolation below runs only after such an advance.
        double cdist = 0.0;
        for (int k = 1; k <= big_n - 1; ++k) {
            const double yk = x0 + (k + 0.5) * step;
            if (y <= yk)
                while (l < i_quant_right && y <= yk) {
                    ++l;
                    cdist = 0.5 * (gitter::h_1v(g(l) - 1) + gitter::h_1v(g(l)));
                    y += cdist;
                }
            if (l == i_quant_left || l == i_quant_right) {
                at1(w.mass, k) = at1(massv, l);
            } else {
                const double m0 = at1(massv, l - 1), m1 = at1(massv, l);
                at1(w.mass, k) = m0 + (m1 - m0) / cdist * (yk - y + cdist);
            }
        }
    }
    {
        // Both check files have fixed names and are truncated, so they show the latest search
        // only. Each lists the resampled values first and the cluster's own values after them, for
        // comparing the two.
        result_stream f(directoryfileexist::native_path("check_pot.dat"), std::ios::trunc);
        f.stop_unless_open("calc_resonance_1D");
        for (int k = 1; k <= big_n; ++k)
            f << fortran_format::free_format({x0 + k * step, at1(w.pot, k)}) << '\n';
        for (int j = i_quant_left; j <= i_quant_right; ++j)
            f << fortran_format::free_format({gitter::xgridv(g(j)), at1(potentialenergyv, j)}) << '\n';
        result_stream m(directoryfileexist::native_path("check_mass.dat"), std::ios::trunc);
        m.stop_unless_open("calc_resonance_1D");
        for (int k = 1; k <= big_n - 1; ++k)
            m << fortran_format::free_format({x0 + (k + 0.5) * step, at1(w.mass, k)}) << '\n';
        for (int j = i_quant_left; j <= i_quant_right - 1; ++j)
            m << fortran_format::free_format({gitter::xgridv(g(j)) + 0.5 * gitter::h_1v(g(j)), at1(massv, j)})
              << '\n';
    }

    // These have to be set before the first call of determinant, which takes its size and its
    // outside waves from them. The factor 1e10 turns metres into angstrom, the length unit of
    // h2b2m_evaa2.
    crc::scale = 1.0;
    crc::dim = big_n;
    crc::x_step_res = step * 1e10;
    const double t = derived_constants::h2b2m_evaa2 / (crc::x_step_res * crc::x_step_res);
    w.diag.resize(static_cast<std::size_t>(big_n));
    w.left_diag.resize(static_cast<std::size_t>(big_n));
    w.right_diag.resize(static_cast<std::size_t>(big_n));
    // Clamping repeats the first and the last link beyond the window: left_diag(1) uses link 1 and
    // right_diag(big_n) uses link big_n - 1. That makes left_diag(n) the right outer coupling too,
    // as determinant uses it.
    const auto link = [&](int k) { return at1(w.mass, std::clamp(k, 1, big_n - 1)); };
    for (int k = 1; k <= big_n; ++k) {
        at1(w.left_diag, k) = t / link(k - 1);
        at1(w.right_diag, k) = t / link(k);
        at1(w.diag, k) = t / link(k - 1) + t / link(k) + at1(w.pot, k);
    }

    if (det_file) {
        // The determinant divided by the energy-independent product of diag(k)/2.
        result_stream f(directoryfileexist::native_path(*det_file), std::ios::trunc);
        f.stop_unless_open("calc_resonance_1D");
        for (int j = 1; j <= 1000; ++j) {
            // Runs from just above e_start - 2 delta_e up to e_start + 2 delta_e. For delta_e =
            // 0.03 the range is 0.06 eV to either side in steps of 0.12 meV.
            const double e = e_start - 2.0 * delta_e + 4.0 * j * delta_e / 1000.0;
            const cd v = determinant(w, e).f;
            write_rows(f, "(100(\" \", E14.6E3))", {e, v.real(), v.imag()});
        }
    }

    resonance_result r;
    r.found = true;
    cd e = e_start, e_new = e_start;
    for (int it = 1; it <= 30; ++it) {
        const det_value d = determinant(w, e);
        // The scaling of the determinant does not depend on energy and cancels in f / df, so the
        // step equals that of the unscaled determinant.
        e_new = e - d.f / d.df;
        // The scaled |f| is measured against the size of its two terms.
        if (std::abs(e - e_new) / std::abs(e) < 1e-12 && std::abs(d.f) < 1e-10 * d.size) {
            r.converged = true;
            break;
        }
        e = e_new;
    }
    // Without convergence the last iterate is still returned; only the flag tells the caller.
    if (!std::isfinite(e_new.real()) || !std::isfinite(e_new.imag())) r.converged = false;
    out::print({"*********************************************************"});
    out::print({"final result:", e_new});
    out::print({"starting eigenvalue:", e_start});
    // Holes get the conjugate, which flips the sign of the width that get_resonance_1d derives
    // from the imaginary part. The function file below keeps e_new as the search left it.
    r.e_res = chargec == "el" ? crc::scale * e_new : crc::scale * std::conj(e_new);

    if (func_file) {
        const int nn = big_n;
        // Entries 0 and nn + 1 are the outside neighbours of the window.
        std::vector<cd> psi(static_cast<std::size_t>(nn + 2));
        const auto at0 = [&](int k) -> cd& { return psi[static_cast<std::size_t>(k)]; };
        const cd beta_l = bf::get_beta(e_new, at1(w.pot, 1), at1(w.mass, 1));
        const cd beta_r = bf::get_beta(e_new, at1(w.pot, nn), at1(w.mass, nn - 1));
        at0(0) = 1.0;
        // Follows from entry 0 being -beta_l times entry 1. The start value 1 is arbitrary because
        // the vector is normalized later.
        at0(1) = -1.0 / beta_l;
        // Row k - 1 of the matrix equation solved for its right neighbour; the last row is not
        // used, as a root of the determinant fulfils it.
        for (int k = 2; k <= nn; ++k)
            at0(k) = ((at1(w.diag, k - 1) - e_new) * at0(k - 1) - at1(w.left_diag, k - 1) * at0(k - 2)) /
                     at1(w.right_diag, k - 1);
        at0(nn + 1) = -beta_r * at0(nn);
        // Runs over the whole vector, so the two outside entries count towards the norm.
        generalmath::normalizevector_c(psi);
        result_stream f(directoryfileexist::native_path(*func_file), std::ios::trunc);
        f.stop_unless_open("calc_resonance_1D");
        // The squared magnitude is lifted by the real part of the energy, so it can be plotted
        // into the potential of the last column.
        for (int k = 1; k <= nn; ++k)
            write_rows(f, "(100(\" \", E14.6E3))",
                       {(x0 + k * step) / mod_input_scaling::l0, std::norm(at0(k)) + e_new.real(),
                        e_new.imag(), e_new.real(), at0(k).real(), at0(k).imag(), at1(w.pot, k)});
    }
    return r;
}

} // namespace sq3::mod_calc_resonance_1d

namespace sq3::mod_resonance_out_1d {

namespace {

// The bound-state sets whose window was found empty in this run: each is
// said once.
std::vector<int> empty_sets;
const run_state::registrar registered{[] { empty_sets.clear(); }};

// A resonance search has no starting state where the window of its set
// holds none: its file gets no resonance, which the run says once per set.
void say_empty_window(const bound_states_1d::set_of_states& s, int set_number, int variant,
                      const std::string& file) {
    // Keyed by the set alone: if several variants are empty, only the first one met is reported.
    if (std::find(empty_sets.begin(), empty_sets.end(), set_number) != empty_sets.end()) return;
    empty_sets.push_back(set_number);
    // The values with two decimals, after one blank.
    const auto value = [](double x) {
        const std::string t = out::sformat("(F16.2)", {x});
        std::string v(1, ' ');
        // Drops the leading blanks of the 16-wide field, so 5 becomes " 5.00"; min covers a text
        // of blanks only.
        v.append(t, std::min(t.find_first_not_of(' '), t.size()));
        return v;
    };
    const std::string of_variant = s.num_variants > 1 ? " of its variant " + std::to_string(variant) : "";
    out::line(" Warning get_resonance_1d: bound-state set " + std::to_string(set_number) +
              ", which \"resonance-bound-states\" names, holds no state" + of_variant +
              ": no state of Schroedinger equation " + std::to_string(s.num_sg) + " (" + s.chargec +
              ") of quantum region " + std::to_string(s.quantum_region) + " has more than" +
              value(s.threshold) + " of its probability between x-left =" + value(s.x_left) +
              " nm and x-right =" + value(s.x_right) + " nm. The search has no state to start from, and " +
              file + " holds no resonance. The window stands at:");
    constexpr std::string_view keyword = "$quantum-bound-states";
    for (std::string_view end : {"x-left", "x-right"})
        block_entries::place_lines(get_bound_states_1d::value_line(set_number, end, s.line), keyword, end,
                                   block_entries::labels::compact);
}

} // namespace

// Writes one resonance file per variant of the set. With an index the file collects one row per
// step; without one it holds a single row and no header. Classical runs and runs without bound
// states return before the set number is checked.
void get_resonance_1d(double voltage_offset, double lever_arm, int set_number, std::string_view directory,
                      std::optional<int> index) {
    namespace bs = bound_states_1d;
    using zero_padded_integer::int_to_char999;
    if (poisson_control::classl) return;
    if (bs::bound_states.empty() || bs::bound_states.front().num_bound_states.size() == 0) return;
    if (set_number < 1 || set_number > static_cast<int>(bs::bound_states.size())) {
        out::print(
            {"Error get_resonance_1d: resonance-bound-states names a set that does not exist:", set_number});
        out::print(
            {"sets defined in $quantum-bound-states: 1 ..", static_cast<int>(bs::bound_states.size())});
        stop();
    }
    const bs::set_of_states& s = at1(bs::bound_states, set_number);
    if (s.num_variants <= 0) return;
    std::string dir(directory);
    while (!dir.empty() && dir.back() == ' ')
        dir.pop_back();
    const std::string c = s.chargec;
    const std::string ind = index ? "_ind" + int_to_char999(*index) : "";
    const std::string tail = "_qr" + int_to_char999(s.quantum_region) + "_sg" + int_to_char999(s.num_sg);
    for (int v = 1; v <= s.num_variants; ++v) {
        const std::string deg = "_deg" + int_to_char999(v) + ".dat";
        // Just the first state of a variant is followed, so n is 0 or 1 and also decides how many
        // columns are written.
        const int n = s.num_bound_states(v) > 0 ? 1 : 0;
        double e0 = 0.0, gamma = 0.0;
        if (n == 1) {
            const std::string func = dir + "func_" + c + "_ev" + int_to_char999(1) + ind + tail + deg;
            const std::string det = dir + "det_" + c + "_ev" + int_to_char999(1) + ind + tail + deg;
            // The window 100 to 220 is fixed, so the cluster needs at least 221 points.
            const auto r = mod_calc_resonance_1d::calc_resonance_1d(1, s.quantum_region, s.num_sg, v, c,
                                                                    s.e_val(v, 1), 0.03, 100, 220, func, det);
            if (!r.found) {
                out::print(
                    {"Error get_resonance_1d: no single-band equations for the carrier of set", set_number});
                out::print({"charge = ", c, ", quantum-region = ", s.quantum_region});
                stop();
            }
            // A failed search is warned about and counted, but its last energy still goes into the
            // file.
            if (!r.converged) {
                out::print(
                    {"Warning get_resonance_1d: resonance search did NOT converge in 30 Newton steps."});
                out::print({"set = ", set_number, ", variant = ", v});
                ++mod_calc_resonance_1d::unconverged_searches;
            }
            // A decaying state has E = e0 - i gamma / 2: an imaginary part of -0.0005 eV gives
            // gamma = 1 meV.
            gamma = -2.0 * r.e_res.imag();
            e0 = r.e_res.real();
        }
        // The name carries no step number, unlike the func and det files, because all steps share
        // this file.
        const std::string name = dir + "resonance_" + c + tail + deg;
        if (n == 0) say_empty_window(s, set_number, v, name);
        // Index 0 starts the file afresh and later steps append, so a sweep has to begin with
        // index 0 or its rows land behind older content.
        result_stream f(directoryfileexist::native_path(name),
                        index && *index != 0 ? std::ios::app : std::ios::trunc);
        f.stop_unless_open("get_resonance_1d");
        if (index) {
            if (*index == 0) {
                std::vector<std::string> words{"E_field"};
                for (int i = 1; i <= n; ++i)
                    words.push_back("energy" + int_to_char999(i));
                for (int i = 1; i <= n; ++i)
                    words.push_back("Tau[ps]" + int_to_char999(i));
                std::string line;
                for (std::string& w : words) {
                    w.resize(12, ' ');
                    line += " " + w;
                }
                f << line << '\n';
            }
            // The factor 1e-5 turns V/m into kV/cm: 1e6 V/m becomes 10.
            const double field = voltage_offset / (lever_arm * mod_input_scaling::l0) * 1e-5;
            std::vector<fortran_format::item> row{field};
            if (n == 1) {
                // Lifetime hbar / Gamma.
                row.emplace_back(e0);
                // Dividing by the elementary charge puts hbar into eV s, and 1e12 gives
                // picoseconds: gamma = 1 meV yields about 0.658 ps.
                row.emplace_back(mod_physical_constants::reduced_planck_constant /
                                 (std::abs(mod_physical_constants::electron_charge) * gamma) * 1e12);
                // The width in meV; the file written without an index keeps it in eV.
                row.emplace_back(gamma * 1000.0);
            }
            for (const std::string& line : fortran_format::render("(100(\" \", E26.16))", row))
                f << line << '\n';
        } else {
            std::vector<fortran_format::item> row;
            if (n == 1) {
                row.emplace_back(e0);
                row.emplace_back(gamma);
            }
            for (const std::string& line : fortran_format::render("(100(\" \", E26.16))", row))
                f << line << '\n';
        }
    }
}

} // namespace sq3::mod_resonance_out_1d
