/*
 * Computes the binding energy of an exciton in a quantum well by a variational scan.
 * calculateexciton chooses the path by the dimension of the domain; for a well, a bulk exciton
 * built from the material data sets the length scale, and the squared envelopes of one electron
 * and one hole state are normalised and reduced to weighted distances. orrin_energy turns these
 * into an energy for each trial length until the energy rises again. Lengths are kept in m,
 * energies in eV and masses in electron masses until they are printed. The grid and the states
 * must exist before the call.
 */
#include "optics/exciton.hpp"
#include "optics/exciton2d.hpp"

#include "common/fortran_format.hpp"
#include "common/fortran_text.hpp"
#include "common/memorymanagement.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "electronic_structure/setup_and_storage_of_data/getboundarycondschroed.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "interface_to_input_parser/input_block_2.hpp"
#include "interface_to_input_parser/input_kp_grid_points.hpp"
#include "output/field_text.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace sq3::exciton {

namespace {

namespace pc = mod_physical_constants;
namespace ff = fortran_format;
using ff::item;

constexpr double four_pi = 12.566370614359172;
constexpr double sixteen_pi_squared = 157.91367041742973;

// Stops with the three values of a vector whose in-plane entries differ.
[[noreturn]] void inplane_mismatch(std::string_view routine, std::string_view what, std::string_view name,
                                   const std::array<double, 3>& v) {
    out::print(
        {"Error " + std::string(routine) + ": " + std::string(what) + "(1) /= " + std::string(what) + "(2)"});
    for (int i = 1; i <= 3; ++i)
        out::print({std::string(name) + "(" + std::to_string(i) + ") = ", at1(v, i)});
    stop();
}

// The comparison is exact because the formulas take entry 1 for both in-plane directions; a
// differing entry 2 would be silently ignored.
void check_inplane(std::string_view routine, const std::array<double, 3>& eps,
                   const std::array<double, 3>& mu) {
    if (eps[0] != eps[1]) inplane_mismatch(routine, "epsilon", "dielectric_constantV", eps);
    if (mu[0] != mu[1]) inplane_mismatch(routine, "reduced_massV", "reduced_massV", mu);
}

// One value in E14.6E3 after one blank, rounded to single precision first.
void put_e14(std::string& line, double v) {
    line += ' ';
    line += ff::format_e(static_cast<double>(static_cast<float>(v)), 14, 6, 3);
}

std::string three_values(std::string_view text, const std::array<double, 3>& v, double scale,
                         std::string_view unit) {
    return out::sformat("(1x,A33,3(3x,F13.10),1x,A5)",
                        {std::string(text), v[0] * scale, v[1] * scale, v[2] * scale, std::string(unit)});
}

// The energy is also given relative to the bulk value. With lambda 1e-8 m, energy -0.012 eV and
// bulk -0.006 eV the row reads 10, -12 and 2; two bound energies give a positive ratio.
std::string table_row(double lambda, double energy, double bulk) {
    return out::sformat("(3(2x,E18.9E3))", {lambda * 1e9, energy * 1e3, energy / bulk});
}

// Internal length unit to m.
double to_metre(double internal) {
    return internal / mod_input_scaling::l0 * 1e-9;
}

// Position and box width (m) of local quantum point p of cluster 1.
void getposition(int p, double& z, double& h) {
    // The local point number becomes a node g of the whole grid, because the tests below ask for
    // the ends of the grid, not of the cluster: a cluster edge inside the device still gets half
    // of both neighbouring spacings. Spacings 0.5 and 1.0 around a node give a box of 0.75.
    const int g = gitter::inv_quantumreg_numm(1, p, 1);
    const int n = gitter::n_1;
    z = to_metre(gitter::xgridv(g));
    if (n == 1)
        h = 0.0;
    else if (g == 1)
        h = gitter::h_1v(1) / 2;
    else if (g == n)
        h = gitter::h_1v(n - 1) / 2;
    else
        h = (gitter::h_1v(g - 1) + gitter::h_1v(g)) / 2;
    h = to_metre(h);
}

// The number of pairs of points where both envelopes weigh.
std::size_t pair_count(std::span<const double> h, std::span<const double> we, std::span<const double> wh) {
    // Electron and hole points are counted apart and multiplied, which needs one pass instead of a
    // walk over the pairs: 60 electron and 40 hole points give 2400.
    std::size_t electrons = 0, holes = 0;
    for (std::size_t j = 0; j < h.size(); ++j) {
        if (h[j] * we[j] != 0.0) ++electrons;
        if (h[j] * wh[j] != 0.0) ++holes;
    }
    return electrons * holes;
}

// The pairs of points of the two envelopes, 16 bytes each, are sorted by
// their distance: a quantum cluster whose table the run cannot hold stops
// before it is made, naming the nodes of the grid and the cluster's regions.
void check_pair_table(int points, std::size_t pairs) {
    namespace mm = memorymanagement;
    const double bytes = 16.0 * static_cast<double>(pairs);
    if (mm::can_hold(bytes)) return;
    // The reported limit assumes that every point weighs in both envelopes, n x n pairs, whereas
    // the test above uses the real count. A cluster with more points than this limit can therefore
    // still pass when its envelopes vanish on part of the grid.
    const long long largest = mm::largest_held(
        points, [](long long n) { return 16.0 * static_cast<double>(n) * static_cast<double>(n); });
    out::print({"Error CalculateExciton1D: the table of the pairs of points of the exciton is too large."});
    mm::too_large_lines("the number of grid points of quantum cluster 1", points,
                        "the pairs of points of the electron and hole envelopes, 16 bytes x (points of the "
                        "electron) x (points of the hole)",
                        bytes, largest);
    block_entries::place_grid_nodes("x-nodes");
    block_entries::place_quantum_cluster(1);
    stop();
}

// The line of a specifier of $numeric-control, or that the input gives none;
// T is the kind of its value.
template <class T> void place_numeric(std::string_view specifier) {
    T value{};
    int line = -1;
    block_entries::count_given("$numeric-control", block_entries::source::input_file, specifier, value, line);
    if (line > 0)
        block_entries::place_lines(line, "$numeric-control", specifier, block_entries::labels::compact);
    else
        out::line(std::string(" ").append(specifier).append(
            " is not given in $numeric-control: the run takes its own value."));
}

// After the stop of an exciton of a cluster without single-band states: the
// switch that asks for it and the models of the cluster.
void place_exciton_models() {
    out::line(" calculate-exciton = yes takes the single-band (effective-mass) states of the electrons and "
              "holes of quantum cluster 1; the switch and the cluster's quantum models stand at:");
    place_numeric<std::string>("calculate-exciton");
    getboundarycondschroed::for_each_model_boundary(
        1, "model-name", [](const char* keyword, int line, const std::string& value) {
            out::line(" model-name = " + value);
            block_entries::place_lines(line, keyword, "model-name", block_entries::labels::compact);
        });
}

// The state of equation 1, entry 1, superlattice vector 1 of cluster 1 for
// one carrier; a state number beyond those stored stops naming both.
const quantum_solutions::sg_solution& stored_state(int carrier, int number, std::string_view specifier,
                                                   std::string_view who) {
    const auto& clusters = at1(quantum_solutions::sgchargev, carrier).qcv;
    // A missing cluster or equation counts as 0 states, so that a state number of 1 or more stops
    // below before front() is taken of an empty vector.
    const int have =
        clusters.empty() || clusters.front().sgv.empty() ? 0 : clusters.front().sgv.front().num_ev;
    if (number > have)
        stop_at("Error CalculateExciton1D: " + std::string(specifier) + " = " + std::to_string(number) +
                    " exceeds the " + std::to_string(have) + " " + std::string(who) + " states computed.",
                [specifier] { place_numeric<int>(specifier); });
    return clusters.front().sgv.front();
}

double psi_squared(const quantum_solutions::sg_solution& s, int p, int state) {
    // An allocated complex array takes precedence over the real one. std::norm is already the
    // squared modulus, so it must not be squared again.
    if (s.psi_complexm.allocated()) return std::norm(s.psi_complexm(p, state, 1, 1));
    const double v = s.psi_realm(p, state, 1, 1);
    return v * v;
}

} // namespace

// Hydrogen scaled by the material: the radius grows with eps / mu and the energy with mu / eps^2.
// For eps 10 and mu 0.05 this gives about 10.6 nm and -6.8 meV. Only the first entries are read,
// so the material is taken as isotropic.
bulk_exciton calculatebulkexcitonzincblende(const std::array<double, 3>& eps,
                                            const std::array<double, 3>& mu) {
    bulk_exciton b;
    b.radius.fill(pc::bohr_radius * eps[0] / mu[0]);
    b.energy = -mu[0] * pc::hydrogen_ionization_energy_ev / (eps[0] * eps[0]);
    return b;
}

// Scans the anisotropy parameter alpha, writes one row per value and keeps the lowest energy with
// its radii. omega compares the in-plane with the axial product of mass and dielectric constant;
// whether it exceeds 1 decides between the two families of formulas.
bulk_exciton calculatebulkexcitonwurtzite(const std::array<double, 3>& eps, const std::array<double, 3>& mu,
                                          std::string_view directory) {
    check_inplane("CalculateBulkExcitonWurtzite", eps, mu);
    const double eps_t = eps[0], eps_l = eps[2], mu_t = mu[0], mu_l = mu[2];
    const double omega = (mu_t / mu_l) * (eps_t / eps_l);
    const double u = eps_l / eps_t;
    const double e = pc::electron_charge, m0 = pc::electron_mass, hbar = pc::reduced_planck_constant;
    const double e0 = pc::vacuum_permeability;
    const double a0 = four_pi * e0 * hbar * hbar / (m0 * e * e);
    // The division by the charge at the end turns J into eV, the unit in which the bulk energy is
    // returned.
    const double rydberg =
        e * e * e * e * m0 / (2 * hbar * hbar * sixteen_pi_squared * e0 * e0) / std::abs(e);
    const double unit = a0 * std::sqrt(eps_t * eps_l) / mu_t;

    field_text::text_file f(std::string(fortran_text::trim(directory)) + "exciton_wurtzite_test.dat",
                            "CalculateBulkExcitonWurtzite");
    f.line(" alpha      EnergyBulkExciton[meV]   BohrRadius_t[nm]   BohrRadius_l[nm]   gamma    omega");
    bulk_exciton b;
    std::string line;
    // The range stops short of -1 and 1, where for omega up to 1 the value a would be 0 and omega
    // / a would divide by zero. The integer counter makes the middle value exactly 0, so the test
    // i != 0 is reliable.
    for (int i = -9999; i <= 9999; ++i) {
        const double alpha = i / 10000.0;
        const double a = omega > 1 ? 1 + alpha * alpha : 1 - alpha * alpha;
        const double w = omega > 1 ? std::log(std::sqrt(1 + alpha * alpha) + alpha) : std::asin(alpha);
        const double bb = omega / a + 2;
        double g, h, gamma;
        // At alpha = 0 both alpha / w and the quotient in gamma are 0/0; the other branch holds
        // their limits. An isotropic material checks it: omega 1 gives bb = 3, g = 1 and h = 1 - 2
        // = -1, the same energy as in the zincblende routine.
        if (i != 0) {
            g = (bb / 3) * (alpha / w);
            h = bb / (3 * g * g) - 2 * w / (g * alpha);
            gamma = 2 * std::pow(a, 1.5) * (std::sqrt(a) * w - alpha) / (std::sqrt(a) * alpha - w);
        } else {
            g = bb / 3;
            h = bb / (3 * g * g) - 2 / g;
            gamma = 1;
        }
        const double energy = h * mu_l * rydberg / (eps_t * eps_l);
        const double a_t = g * unit, a_l = std::sqrt(u * a) * g * unit;
        line.clear();
        for (double v : {alpha, energy * 1e3, a_t * 1e9, a_l * 1e9, gamma, omega})
            put_e14(line, v);
        f.line(line);
        b.energy = std::min(b.energy, energy);
        // Equality holds when this alpha has just lowered the minimum or ties with it, so that
        // energy and radii belong to the same row; on a tie the later alpha wins.
        if (energy == b.energy) b.radius = {a_t, a_t, a_l};
    }
    f.close();
    return b;
}

orrin_pairs group_orrin_pairs(std::span<const double> z, std::span<const double> h,
                              std::span<const double> we, std::span<const double> wh) {
    std::vector<std::pair<double, double>> all;
    all.reserve(pair_count(h, we, wh));
    double span = 0.0;
    for (std::size_t j = 0; j < z.size(); ++j) {
        const double ce = h[j] * we[j];
        // Stands before the skip below so that points without electron weight still count towards
        // the extent, which sets the tolerance for equal distances.
        span = std::max(span, std::abs(z[j] - z.front()));
        if (ce == 0.0) continue;
        for (std::size_t k = 0; k < z.size(); ++k) {
            const double c = ce * h[k] * wh[k];
            if (c != 0.0) all.emplace_back(std::abs(z[j] - z[k]), c);
        }
    }
    // After sorting, equal distances are neighbours and one comparison with the last group is
    // enough. On 100 evenly spaced points up to 10000 pairs shrink to 100 distances, and the
    // energy sum later runs over distances instead of pairs.
    std::sort(all.begin(), all.end());
    // Distances that differ only by the rounding of the grid coordinates
    // form one group.
    const double tolerance = 1e-12 * span;
    orrin_pairs g;
    for (const auto& [d, c] : all) {
        // The stored distance stays that of the first member of the group, so a chain of tiny
        // differences cannot drift beyond the tolerance.
        if (!g.distance.empty() && d - g.distance.back() <= tolerance)
            g.weight.back() += c;
        else {
            g.distance.push_back(d);
            g.weight.push_back(c);
        }
    }
    return g;
}

// Energy in eV of the trial function exp(-rho / lambda): the kinetic part falls as 1 / lambda^2,
// and the Coulomb part is a sum over rho for each distance, multiplied by that distance's weight.
// The pair weights must add up to 1, as they do for normalised envelopes; otherwise the Coulomb
// part is scaled wrongly against the kinetic part.
double orrin_energy(const orrin_pairs& pairs, double lambda, const std::array<double, 3>& mu,
                    const std::array<double, 3>& eps, double r) {
    check_inplane("CalculateExcitonEnergy", eps, mu);
    const double e = pc::electron_charge;
    const double kinetic = pc::reduced_planck_constant * pc::reduced_planck_constant /
                           (2 * mu[0] * pc::electron_mass) / std::abs(e) / (lambda * lambda);
    const double k = -e * e / (four_pi * pc::vacuum_permeability);
    // The radial sum ends near 15 lambda, where the exponential has dropped to exp(-30), about
    // 1e-13. A resolution of 1e-5 means about 100000 points spaced 1.5e-4 lambda, so halving r
    // doubles the work.
    const long points = static_cast<long>(1.0 / r);
    const double step = r * 15 * lambda;
    // exp(-2 rho_s / lambda) for rho_s = s step is ratio^s.
    const double ratio = std::exp(-2 * step / lambda);
    const double e1 = eps[0], e3 = eps[2];
    double coulomb = 0.0;
    // The distance factors rho / sqrt(...) of a block of points are formed
    // first (a loop without carried values, packed square roots), then
    // summed with the stepped exponential.
    constexpr long block = 512;
    std::array<double, block> factor{};
    for (std::size_t g = 0; g < pairs.distance.size(); ++g) {
        const double dz2 = (e3 * pairs.distance[g]) * (e3 * pairs.distance[g]);
        // power carries the exponential from one block to the next and restarts only with a new
        // distance, so the points have to be summed in ascending order.
        double power = 1.0, sum = 0.0;
        for (long first = 1; first <= points; first += block) {
            const int count = static_cast<int>(std::min(block, points - first + 1));
            const double base = static_cast<double>(first);
            for (int i = 0; i < count; ++i) {
                // The points start at s = 1, not 0, which keeps the root above zero for pairs at
                // distance 0.
                const double rho = (base + i) * step;
                factor[static_cast<std::size_t>(i)] = rho / std::sqrt(e1 * rho * e1 * rho + dz2);
            }
            for (int i = 0; i < count; ++i) {
                power *= ratio;
                sum += power * factor[static_cast<std::size_t>(i)];
            }
        }
        coulomb += sum * pairs.weight[g];
    }
    return kinetic + (k / std::abs(e)) * (4 / (lambda * lambda)) * step * coulomb;
}

well_envelopes make_well_envelopes(std::vector<double> z, std::vector<double> h, std::vector<double> we,
                                   std::vector<double> wh, std::vector<double> we1, std::vector<double> wh1) {
    const std::size_t n = z.size();
    for (const auto* v : {&h, &we, &wh, &we1, &wh1})
        if (v->size() != n)
            stop("Error make_well_envelopes: " + std::to_string(n) + " positions but a vector of " +
                 std::to_string(v->size()) + " values.");
    well_envelopes env;
    // Has to come before the moves below, which may leave the vectors empty. The caller must pass
    // weights already normalised if the potential is to be that of one electron and one hole.
    env.pairs = group_orrin_pairs(z, h, we, wh);
    env.z = std::move(z);
    env.h = std::move(h);
    env.we = std::move(we);
    env.wh = std::move(wh);
    env.we1 = std::move(we1);
    env.wh1 = std::move(wh1);
    return env;
}

void getcoulombpotential(double rho, const std::array<double, 3>& eps, const well_envelopes& env,
                         std::array<double, 2>& positions, double& v) {
    if (eps[0] != eps[1]) inplane_mismatch("GetCoulombPotential", "epsilon", "dielectric_constantV", eps);
    // The sum over point pairs, taken per group of equal |z_e - z_h|; a
    // coincident pair (distance 0 at rho 0) is left out.
    const double rho2 = (rho * eps[0]) * (rho * eps[0]);
    double sum = 0.0;
    for (std::size_t g = 0; g < env.pairs.distance.size(); ++g) {
        const double d = env.pairs.distance[g];
        if (d == 0.0 && rho == 0.0) continue;
        sum += env.pairs.weight[g] / std::sqrt(rho2 + (d * eps[2]) * (d * eps[2]));
    }
    const double e = pc::electron_charge;
    v = sum * (-e * e / (four_pi * pc::vacuum_permeability)) / std::abs(e);
    const double last = env.z.empty() ? 0.0 : env.z.back();
    positions = {last, last};
}

void calculateexcitonenergypessel(double lambda, const std::array<double, 3>& mu,
                                  const std::array<double, 3>& eps, double bulk_radius,
                                  std::string_view trial_function, const well_envelopes& env, double& e) {
    if (mu[0] != mu[1]) inplane_mismatch("CalculateExcitonEnergy", "reduced_massV", "reduced_massV", mu);
    constexpr int points = 41;
    // The 41 points cover three bulk radii on either side of the centre: a radius of 10 nm gives
    // -30 to 30 nm in steps of 1.5 nm.
    const double d = 3 * bulk_radius / 20;
    std::array<double, points> grid{};
    for (int i = 1; i <= points; ++i)
        at1(grid, i) = -3 * bulk_radius + (i - 1) * d;
    // Set outright because the sum above may leave a rounding residue at the centre. The tests for
    // rho equal to 0, here and in getcoulombpotential, need an exact zero.
    at1(grid, 21) = 0.0;
    const double kinetic_unit = pc::reduced_planck_constant * pc::reduced_planck_constant /
                                (2 * mu[0] * pc::electron_mass) / std::abs(pc::electron_charge);
    double numerator = 0.0, norm = 0.0;
    std::array<double, 2> positions{};
    for (int i = 1; i <= points; ++i)
        for (int j = 1; j <= points; ++j) {
            const double x = at1(grid, i), y = at1(grid, j);
            const double rho = std::sqrt(x * x + y * y);
            double v = 0.0;
            getcoulombpotential(rho, eps, env, positions, v);
            if (v > 0) stop("Error CalculateExciton1D: Coulomb potential must be negative.");
            if (lambda == 0) stop("Error CalculateExciton1D: Division by zero (lambda = 0).");
            if (trial_function != "1" && trial_function != "2")
                stop("Error CalculateExciton1D: TrialFunctionC ill-defined.");
            const double dp = positions[0] - positions[1];
            const double a = trial_function == "1" ? rho : std::sqrt(rho * rho + dp * dp);
            const double amplitude = 0.7978845608028654 / lambda * std::exp(-a / lambda);
            const double c = amplitude * amplitude;
            // The term 1 / (lambda rho) has no finite value at the centre, so that point
            // contributes its potential part alone.
            const double t =
                rho != 0.0 ? c * kinetic_unit * (1 / (lambda * lambda) - 1 / (lambda * rho)) : 0.0;
            numerator += (t + c * v) * d * d;
            norm += c * d * d;
        }
    out::print({"normalization_factor = ", norm});

    // The envelope moment D = sum_j (z_j - z_1) t_j of the correlation t_j
    // of the state-1 weights at point offset j - 1.
    const int n = static_cast<int>(env.z.size());
    double moment = 0.0;
    for (int j = 1; j <= n; ++j) {
        // Both orders of each offset are added, electron ahead of hole and the reverse. At offset
        // 0 the two terms are the same pair, but the factor z_1 - z_1 = 0 below removes it.
        double t = 0.0;
        for (int k = 1; k <= n - j + 1; ++k)
            t += (at1(env.we1, j + k - 1) * at1(env.wh1, k) + at1(env.we1, k) * at1(env.wh1, j + k - 1)) *
                 at1(env.h, k);
        moment += (at1(env.z, j) - at1(env.z, 1)) * t;
    }
    out::print({"D = ", moment});
    out::print({"normalization_factor*GetNormalization = ", norm * moment});
    out::line("");
    if (norm * moment == 0.0)
        stop("Error CalculateExciton1D: the normalisation normalization_factor*GetNormalization is 0 "
             "(D = 0: the envelopes have no extent along z).");
    e = numerator / (norm * moment);
}

void calculateexciton1d(std::string_view kp_or_single_band, std::string_view trial_function,
                        const std::string& directory) {
    (void)trial_function;
    if (kp_or_single_band == "kp") stop("Error CalculateExciton1D: k.p states are not implemented yet.");
    if (kp_or_single_band != "sg") stop("Error CalculateExciton1D: kp_or_SingleBandC ill-defined.");
    namespace cn = control_numeric;

    field_text::text_file f(std::string(fortran_text::trim(directory)) + "exciton_energy1D_sg.dat",
                            "CalculateExciton1D");
    const std::string title = "Exciton correction for 1D quantum wells (type-I structures)";
    out::print({title});
    f.line(ff::free_format({title}));
    f.line(std::string(59, '='));

    const std::string lattice = input_kp_parameters::get_kp_lattice_type(1);
    const int n = gitter::dim_qrv(1);
    // One grid point supplies the dielectric constant and the in-plane masses for the whole well:
    // with 101 points it is point 51. A structure whose middle lies in a barrier is therefore
    // described by barrier values.
    const int middle = n / 2 + 1;
    const int g_mid = gitter::inv_quantumreg_numm(1, middle, 1);
    std::array<double, 3> eps{};
    if (lattice == "wz")
        eps = input_block_two::epsilon_materialv(g_mid);
    else
        eps.fill(input_block_two::epsilon_material(g_mid));
    f.line(three_values("static dielectric constant     = ", eps, 1.0, " []"));
    out::print({"Comment: Modify code to return effective mass for particular eigenstate rather than"});
    out::print({"         effective mass of middle of device."});

    const auto& models = at1(quantum_models::def_quantum_modelsm, 1);
    // Builds in-plane, in-plane and growth-direction mass for carrier 1 (electrons) or 2 (holes).
    // Both in-plane entries come from one number, which lets the exact comparison in check_inplane
    // succeed; max keeps the index at 1 or above on a very small half grid.
    const auto masses = [&](int carrier) {
        const auto& charge = at1(models.sg_chargeV, carrier);
        if (charge.sg.empty())
            stop_at("Error CalculateExciton1D: no single-band equation of quantum cluster 1.",
                    place_exciton_models);
        const int points = std::max(1, gitter::map_qr_halvardv(1).number_of_points / 2);
        const double par = quantum_models::getparallelmass(carrier == 1 ? "el" : "hl", 1, 1, 1, g_mid, 1, 1);
        return std::array<double, 3>{par, par, charge.sg.front().mass_quantizedm(1, points)};
    };
    const auto me = masses(1), mh = masses(2);
    std::array<double, 3> mu{};
    // Taken per direction: masses 0.067 and 0.5 give 0.0335 / 0.567, about 0.059.
    for (int i = 1; i <= 3; ++i)
        at1(mu, i) = at1(me, i) * at1(mh, i) / (at1(me, i) + at1(mh, i));
    f.line(three_values("effective mass electron        = ", me, 1.0, " [m0]"));
    f.line(three_values("effective mass hole            = ", mh, 1.0, " [m0]"));
    f.line(three_values("reduced mass                   = ", mu, 1.0, " [m0]"));

    bulk_exciton bulk;
    if (lattice == "wz") {
        bulk = calculatebulkexcitonwurtzite(eps, mu, directory);
        out::print({"Bulk Bohr radius of 3D exciton a_t = ", bulk.radius[0] * 1e9, " [nm]"});
        out::print({"Bulk Bohr radius of 3D exciton a_l = ", bulk.radius[2] * 1e9, " [nm]"});
    } else {
        bulk = calculatebulkexcitonzincblende(eps, mu);
        out::print({"Bulk Bohr radius of 3D exciton     = ", bulk.radius[0] * 1e9, " [nm]"});
    }
    f.line(three_values("Bulk Bohr radius of 3D exciton = ", bulk.radius, 1e9, " [nm]"));
    out::print({"Bulk 3D exciton energy             = ", bulk.energy * 1e3, " [meV]"});
    f.line(ff::free_format({"Bulk 3D exciton energy         = ", bulk.energy * 1e3, " [meV]"}));
    f.line(ff::free_format({" "}));
    f.line(out::sformat("(2x,A65)", {"lambda [nm]        exciton energy [meV] exciton energy [Rydberg]"}));

    // Envelope weights of the chosen states, normalised on the boxes of the
    // quantum points so that each envelope integrates to one.
    const auto& se =
        stored_state(1, cn::excitonelectronstatenumber, "exciton-electron-state-number", "electron");
    const auto& sh = stored_state(2, cn::excitonholestatenumber, "exciton-hole-state-number", "hole");
    std::vector<double> z(static_cast<std::size_t>(n)), h(z.size()), we(z.size()), wh(z.size());
    for (int p = 1; p <= n; ++p) {
        getposition(p, at1(z, p), at1(h, p));
        at1(we, p) = psi_squared(se, p, cn::excitonelectronstatenumber);
        at1(wh, p) = psi_squared(sh, p, cn::excitonholestatenumber);
    }
    for (auto* w : {&we, &wh}) {
        const double norm = std::inner_product(w->begin(), w->end(), h.begin(), 0.0);
        // Written as a negation so that a norm that is not a number stops too; norm <= 0 would let
        // it through.
        if (!(norm > 0)) stop("Error CalculateExciton1D: the envelope of the chosen state is zero.");
        for (double& v : *w)
            v /= norm;
    }
    // Must precede the grouping, which reserves the table this call tests.
    check_pair_table(n, pair_count(h, we, wh));
    const orrin_pairs pairs = group_orrin_pairs(z, h, we, wh);

    const double r = cn::excitonresidual;
    // Without input the scan starts at half the bulk radius, and the default step brings row 50 to
    // the full radius: for 10 nm it runs from 5 nm in steps of about 0.102 nm. Start and step can
    // be given independently of each other.
    double lambda = cn::excitonlambdal ? to_metre(cn::excitonlambda) : bulk.radius[0] / 2;
    const double step = cn::excitonlambdasteplengthl ? to_metre(cn::excitonlambdasteplength)
                                                     : (bulk.radius[0] - bulk.radius[0] / 2) / 49;
    // Starting from energy 0 means the first row cannot end the scan: it would have to be above 0
    // and below 0 at once.
    double previous_energy = 0.0, previous_lambda = 0.0;
    for (int counter = 1; counter <= 250; ++counter) {
        out::print({"=> lambda        = ", lambda * 1e9, " [nm]"});
        out::print(
            {"   CalculateExcitonEnergy: resolution = ", static_cast<float>(r), " (exciton-residual)"});
        if (r < 1e-7 || r > 1e-4) out::print({"   Are you sure about this value? 1d-4 < resolution < 1d-6"});
        const double energy = orrin_energy(pairs, lambda, mu, eps, r);
        out::print({"   ExcitonEnergy = ", energy * 1e3, " [meV]"});
        out::print({"   " + std::string(47, '=')});
        f.line(table_row(lambda, energy, bulk.energy));
        // The first rise among negative energies marks the minimum, and the row before it is the
        // result. Energies -8.1, -8.4 and -8.3 meV end at the third row and report -8.4. The test
        // for a negative energy keeps small lambda, where the kinetic part dominates, from ending
        // the scan.
        if (energy > previous_energy && energy < 0) {
            // A rise at the second row means the lowest energy was the starting value itself, so
            // nothing shows that a smaller lambda would not lie lower.
            if (counter == 2)
                for (const char* l :
                     {"WARNING: I think that the calculated exciton energy is not reliable.",
                      "         Please choose", "         - a smaller value for 'exciton-lambda' and/or",
                      "         - a smaller value for 'exciton-lambda-step-length' to make",
                      "         sure that you have found the minimum of the exciton binding energy.",
                      "         At least three iterations are necessary to identify this minimum.",
                      "         I only used two iterations."})
                    out::print({l});
            out::print({"Calculated exciton energy [meV] = ", previous_energy * 1e3});
            out::print({"                => lambda [nm]  = ", previous_lambda * 1e9});
            f.line(std::string(65, '-'));
            f.line(std::string(65, '-'));
            f.line(ff::free_format({"Calculated lambda and exciton energy:"}));
            f.line(table_row(previous_lambda, previous_energy, bulk.energy));
            f.line(std::string(65, '-'));
            // With debugl set the scan runs through all 250 rows, and the result block is written
            // again after each further rise.
            if (!cn::debugl) break;
        }
        // Updated after the test, which needs the values of the row before.
        previous_lambda = lambda;
        previous_energy = energy;
        lambda += step;
    }
    f.close();
}

void calculateexciton(const std::string& directory, const step_states& states) {
    if (!control_numeric::calculateexcitonl) return;
    out::print({"Calculating exciton binding energy..."});
    switch (module_common_masks::domain_dimension) {
    case 1:
        calculateexciton1d("sg", "1", directory);
        return;
    case 2:
        // The wire exciton reads the state files of its step: a sweep step
        // whose output was left out has none of its own to read.
        if (!states.written) {
            out::write("(A,I0,A)", {" 2D exciton: sweep step ", states.sweep_index.value_or(0),
                                    " wrote no state files (data-out-every-nth-step): no exciton in this "
                                    "step."});
            return;
        }
        exciton2d::calculateexciton2d("sg", directory, states.sweep_index);
        return;
    // Three dimensions are accepted without a calculation; an unknown dimension stops the run.
    case 3:
        return;
    default:
        stop("Error CalculateExciton: domain_dimension ill-defined.");
    }
}

} // namespace sq3::exciton
