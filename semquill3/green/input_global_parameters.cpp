// "$global-parameters-NEGF": the grid sizes, the band width of the
// self-energies and the contact block, the energy grids, convergence
// limits, Poisson and predictor choices and the gain window; then the
// output and import switches, the output directories, the drift and slope
// at the contacts, the checkpoint interval and the thread settings.
#include "common/directoryfileexist.hpp"
#include "common/memorymanagement.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "green/global_variables.hpp"
#include "green/negf_input_keys.hpp"
#include "green/negf_input_sections.hpp"
#include "green/numerical_constants.hpp"
#include "output/get_control_output.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

namespace sq3::input_driver_mod::sections {

namespace {

namespace gv = global_variables;
namespace nc = numerical_constants;
using keys::hint;
using keys::section;

constexpr const char* keyword = "$global-parameters-NEGF";

// A grid count; the later set-up divides by the count less one (energies)
// or needs an inner point between the contacts (z). Returns the line of the
// value, or 0 when the entry does not give it.
int grid_count(section& s, const char* specifier, int& target, int minimum, const char* default_line) {
    int value = 0;
    if (s.get(specifier, value)) {
        if (value < minimum) keys::below_minimum(s, value, minimum);
        target = value;
        return s.line();
    }
    keys::hint_block(s, hint::integer);
    out::print({default_line, target});
    return 0;
}

// The counts that size the arrays of the mode: the grid points in z, Ez and
// E, the bands of the self-energies and the contact points.
struct negf_sizes {
    double nz, nez, ne, nr, c;
};

// The bytes of the arrays that every NEGF run allocates (allocate_arrays of
// the scattered Green's functions): the retarded and lesser Green's
// functions of nz x nz x nez x ne complex values each are the largest, then
// the banded self-energies, the bands of the inverse retarded function, the
// contact functions and self-energies, the unit matrix and the profiles;
// the copy of a Green's function that the move to a new energy grid takes;
// and the work matrices of the solves: eight of nz x nz and a band of the
// block solve, with as many again for the passes over the correlations and
// the self-energies that run beside it.
double negf_bytes(const negf_sizes& n) {
    constexpr double work_matrices = 16;
    const double complex_values = 3 * n.nz * n.nz * n.nez * n.ne + 2 * n.nz * (2 * n.nr + 1) * n.nez * n.ne +
                                  3 * n.nz * n.nez * n.ne + 8 * n.c * n.c * n.nez * n.ne + n.nz * n.nz +
                                  2 * n.nez * n.ne + work_matrices * n.nz * n.nz + (3 * n.nr + 1) * n.nz;
    const double real_values =
        2 * n.nz * n.ne + n.nz * n.nez + n.nez * n.ne + 17 * n.nz + 4 * n.ne + 2 * n.nez;
    // The integrals of the scattering mechanisms the input switches on,
    // (nr + 1) x nez x nez x ne real values each, ten times that for the
    // optical phonons and the plasmons, ne times for electron-electron.
    const double theta = (n.nr + 1) * n.nez * n.nez * n.ne;
    const double scattering = (gv::charged_impl ? theta : 0.0) + (gv::pop_phononl ? 10 * theta : 0.0) +
                              (gv::plasmonl ? 10 * theta : 0.0) +
                              (gv::electron_electronl ? theta * n.ne : 0.0);
    return 16.0 * complex_values + 8.0 * (real_values + scattering) + 2.0 * n.ne * n.ne;
}

// The bands of the self-energies for nz points: the "non_diagonal_range"
// given in grid points per point of z, or the fixed default; and the
// contact points, at least one more than the bands.
double range_per_point = 0.0; // 0: the default bands
int contact_points_given = 0;

negf_sizes sizes_for(double nz, double nez, double ne) {
    const double nr = range_per_point > 0.0 ? std::max(std::round(range_per_point * nz), 1.0) : nc::nr_dself;
    const double held = nz == nc::nz ? nc::c_nz : 0; // the contact blocks as the sections left them
    const double c = std::max({nr + 1.0, 1.0, static_cast<double>(contact_points_given), held});
    return {nz, nez, ne, nr, c};
}

// The lines of the three grid counts of the last entry (0: not given).
std::array<int, 3> grid_lines{};

// Counts whose arrays the run cannot hold stop before anything is
// allocated; the message names the largest count the entry gives and the
// largest value of it that fits with the others as they are.
void check_grid_memory(const std::array<int, 3>& lines) {
    namespace mm = memorymanagement;
    // Contact blocks longer than the device stop the run once the contacts
    // are read, with their own report.
    if (nc::c_nz > nc::nz) return;
    const double bytes = negf_bytes(sizes_for(nc::nz, nc::nez, nc::ne));
    if (mm::can_hold(bytes)) return;
    const std::array<const char*, 3> names = {"grid_points_in_z", "grid_points_in_Ez", "grid_points_in_E"};
    const std::array<int, 3> values = {nc::nz, nc::nez, nc::ne};
    std::size_t named = 0;
    for (std::size_t i = 0; i < 3; ++i)
        if (lines[i] > 0 && (lines[named] <= 0 || values[i] > values[named])) named = i;
    const long long low = mm::largest_held(values[named], [&](long long v) {
        std::array<double, 3> n = {static_cast<double>(nc::nz), static_cast<double>(nc::nez),
                                   static_cast<double>(nc::ne)};
        n[named] = static_cast<double>(v);
        return negf_bytes(sizes_for(n[0], n[1], n[2]));
    });
    out::print({"Error input_start: the NEGF grid is too large."});
    mm::too_large_lines(
        names[named], values[named],
        "the Green's functions, self-energies and contact arrays of the NEGF mode, among them "
        "the retarded and lesser Green's functions and the copy of one on a new energy grid, "
        "3 x 16 bytes x grid_points_in_z^2 x grid_points_in_Ez x grid_points_in_E = 48 x " +
            std::to_string(nc::nz) + "^2 x " + std::to_string(nc::nez) + " x " + std::to_string(nc::ne),
        bytes, low);
    block_entries::place_lines(lines[named], keyword, names[named], block_entries::labels::compact);
    stop();
}

// A real number as an integer, truncated or rounded half away from zero.
// A range far beyond the device is kept where the contact block derived
// from it still counts (and the check of the contact block stops the run).
int as_count(double q) {
    constexpr double bound = INT_MAX / 2;
    return static_cast<int>(std::clamp(q, -bound, bound));
}
int truncated(double q) {
    return as_count(std::trunc(q));
}
int nearest(double q) {
    return as_count(std::round(q));
}

int contact_minimum() {
    return std::max({nc::nr_dself + 1, 1, nc::c_nz});
}

// "non_diagonal_range" (nm): the band width of the self-energies in grid
// points, and a contact block wide enough for it.
void non_diagonal_range(section& s) {
    double r = 0.0;
    if (!s.get("non_diagonal_range", r)) {
        out::print({"setting non_diagonal_range in grid points to the default: ", nc::nr_dself});
        nc::c_nz = contact_minimum();
        out::print({"grid points for the spatial dimension in the contacts: c_Nz = ", nc::c_nz});
        return;
    }
    const double length = nc::devicelength;
    const double q = 10.0 * r / length * nc::nz;
    out::print({"non_diagonal_range = ", r, " [nm]"});
    out::print({"device length L    = ", length / 10.0, " [nm]"});
    out::print({"Nz                 = ", nc::nz});
    out::print({"     non_diagonal_range / L *      Nz   = ", q});
    out::print({"     non_diagonal_range / L * DBLE(Nz)  = ", q});
    out::print({" INT(non_diagonal_range / L *      Nz)  = ", truncated(q)});
    out::print({" INT(non_diagonal_range / L * DBLE(Nz)) = ", truncated(q)});
    out::print({"NINT(non_diagonal_range / L *      Nz)  = ", nearest(q)});
    out::print({"NINT(non_diagonal_range / L * DBLE(Nz)) = ", nearest(q)});
    nc::nr_dself = std::max(nearest(q), 1);
    range_per_point = 10.0 * r / length;
    out::write("(A,I10)",
               {" number of nondiagonal (z,z')-bands of the self-energies: Nr_dself = ", nc::nr_dself});
    out::print({"c_Nz     = ", nc::c_nz});
    nc::c_nz = contact_minimum();
    out::print({"c_Nz     = max(Nr_dself+1,1,c_Nz) = ", nc::c_nz});
    out::print({"grid points for the spatial dimension in the contacts: c_Nz = ", nc::c_nz});
    out::print({"max( INT(nondiagonal_range/L*DBLE(Nz)),1) =", std::max(truncated(q), 1)});
    out::print({"max(NINT(nondiagonal_range/L*DBLE(Nz)),1) =", std::max(nearest(q), 1)});
}

void contact_points(section& s) {
    int n = 0;
    if (!s.get("contact_points", n)) {
        out::print({"Specifier: ", s.specifier()});
        nc::c_nz = contact_minimum();
        out::print({"setting the number of contact grid points to its minimum: ", nc::c_nz});
        return;
    }
    if (n > std::max(nc::nr_dself + 1, 1)) {
        nc::c_nz = n;
        contact_points_given = n;
        out::print({"using", n, "grid points in contacts"});
        return;
    }
    out::print({"number of grid points in the contacts too low"});
    nc::c_nz = contact_minimum();
    out::print({"setting the number of grid points to its minimum:", nc::c_nz});
}

void max_energy_factor(section& s) {
    constexpr const char* text =
        " factor for the maximum considered total energy E (max_energy_factor * kBT) = ";
    if (s.get("max_energy_factor", gv::max_energy_factor)) {
        out::write("(A,F12.6)", {text, gv::max_energy_factor});
        // The grid ends at the larger of max_energy_factor * kBT and two
        // LO-phonon energies (which must be positive) above the chemical
        // potentials: a factor of 0 or below never sets it.
        if (!(gv::max_energy_factor > 0.0))
            out::write("(A,G0.6,A)",
                       {" Warning: max_energy_factor = ", gv::max_energy_factor,
                        keys::where(s, s.line()) +
                            " is not positive: max_energy_factor * kBT lies below the energy of two LO "
                            "phonons, which then sets the maximum energy of the total energy grid, so the "
                            "factor plays no part in the run."});
        return;
    }
    keys::hint_block(s, hint::real);
    gv::max_energy_factor = 0.9;
    out::write("(A,F12.6,A)", {text, gv::max_energy_factor, " (default)"});
}

void ez_grid_power_default() {
    gv::grid_power = -1e10;
    out::print({"using dynamical inhomogeneous grid in Ez"});
}
void e_grid_power_default() {
    gv::e_grid_power = -1e10;
    out::print({"using dynamical inhomogeneous grid in E"});
}

// A grid power is -1d10 (the adaptive grid) or the positive exponent of
// the static grid; Ez_grid_power may also be 0 (fixed hot spots). Another
// value gives a grid of equal or infinite energies that never converges.
constexpr double adaptive_grid_power = -1e10;

void check_grid_power(const section& s, double v, bool zero_allowed) {
    if (v == adaptive_grid_power || (zero_allowed && v == 0.0) || (std::isfinite(v) && v > 0.0)) return;
    out::print({"Error input_start: " + s.specifier() +
                (zero_allowed ? " must be positive, 0 or -1d10 (adaptive grid)."
                              : " must be positive or -1d10 (adaptive grid).")});
    out::print({"Your value was: ", v});
    keys::place(s);
    stop();
}

void ez_grid_power(section& s) {
    double v = 0.0;
    if (!s.get("Ez_grid_power", v)) return ez_grid_power_default();
    check_grid_power(s, v, true);
    if (v == 0.0) {
        out::print({"attention: the number of hot spots is fixed"});
        out::print({"do not expect resonances beyond the two contacts!"});
    } else {
        out::print({"attention: Ez_grid_power is set"});
        out::print({"if grid_power/=-1d10, a static grid in Ez will be used!"});
    }
    gv::grid_power = v;
}

void e_grid_power(section& s) {
    if (!s.get("E_grid_power", gv::e_grid_power)) return e_grid_power_default();
    check_grid_power(s, gv::e_grid_power, false);
    out::print({"attention: E_grid_power is set"});
    out::print({"if grid_power/=-1d10, a static grid in E will be used!"});
}

// A real setting: the line of a given value, or the default and its line.
void real_key(section& s, const char* specifier, double& target, const char* given_line, double fallback,
              const char* default_line) {
    if (s.get(specifier, target)) {
        out::print({given_line, target});
        return;
    }
    target = fallback;
    out::print({default_line, target});
}

void grid_exponent(section& s) {
    real_key(s, "grid_exponent", nc::grid_exponent, "grid_exponent set to:", -0.3,
             "using the default grid exponent in Ez:");
}
void grid_limit(section& s) {
    real_key(s, "grid_limit", nc::grid_limit, "attention: grid_limit is set to:", 0.05,
             "using the default grid limit");
}
void poisson_damping_threshold(section& s) {
    real_key(s, "Poisson-damping-threshold", nc::poissondamping_threshold, "poisson limit set to ", 1.0,
             "using the default poisson limit");
}
void scatter_limit(section& s) {
    real_key(s, "scatter_limit", nc::scatter_limit, "scatter limit is set to:", 1.0,
             "using the default scatter limit");
}
// The density iteration ends once the largest relative change of the
// density lies below the limit; a change is never below 0, so a limit of 0
// or below would never end it.
void limit_for_density_convergence(section& s) {
    real_key(s, "limit-for-density-convergence", nc::limit_density_convergence,
             "attention: convergency limit is set to:", 5e-5, "using the default limit for convergency");
    const double v = nc::limit_density_convergence;
    if (v > 0.0) return;
    out::write(
        "(A,G0.6,A)",
        {" Error input_start: limit-for-density-convergence = ", v,
         keys::where(s, s.line()) +
             " must be positive: the density iteration ends only once the density changes by less than "
             "it, and a change is never below 0."});
    keys::place(s);
    stop();
}

void grid_critical(section& s, bool report) {
    if (s.get("grid_critical", nc::grid_critical)) {
        if (report)
            out::print(
                {"got for the critical value for the energy grid Ez: grid_critical = ", nc::grid_critical});
        return;
    }
    nc::grid_critical = 1e-10;
}

// "gain" and, when `all` or gain is on, "gain-output-every-nth-iteration".
void gain(section& s, bool all) {
    std::string value;
    if (s.get("gain", value)) {
        gv::gainl = !keys::is_no(value);
        if (all) keys::other_word(s, value, gv::gainl);
        out::print({gv::gainl ? "calculating gain!" : "ignoring gain"});
    } else {
        keys::hint_block(s, hint::yes_no);
        out::print({"ignoring gain per default"});
        gv::gainl = false;
    }
    if (!all && !gv::gainl) return;
    int n = 0;
    if (s.get("gain-output-every-nth-iteration", n)) {
        if (n < 1) keys::below_minimum(s, n, 1);
        gv::gainoutputevery_nth_iteration = n;
        out::print({"Output gain every nth iteration: n = ", n});
        out::print({"(This value for 'n' has been set in the input file.)"});
    } else {
        gv::gainoutputevery_nth_iteration = 10;
        out::print({"Output gain every nth iteration: n = ", 10});
        out::print({"(The default value for 'n' has been taken.)"});
    }
}

void gain_window(section& s) {
    out::print({"Integrate absorption (gain) between:"});
    out::print({"(Reason: Contacts should be excluded from integration!)"});
    const std::vector<double>* pair = nullptr;
    if (s.get("gain-integrate-device-from-to", pair)) {
        keys::check_count(s, *pair, 2);
        const double from = (*pair)[0], to = (*pair)[1];
        if (from > to) {
            out::print({"keyword   = ", s.keyword()});
            out::print({"specifier = ", s.specifier()});
            out::print({"The value for the right boundary must be larger than"});
            out::print({"the value for the left boundary. Please adjust your values."});
            out::print({"left  integration boundary = ", from, " [nm]"});
            out::print({"right integration boundary = ", to, " [nm]"});
            stop();
        }
        gv::gainintegratedevicefromtov = {from, to};
    } else {
        out::print({"(The default values have been taken.)"});
        gv::gainintegratedevicefromtov = {0.0, nc::devicelength / 10.0};
    }
    out::print({"left  integration boundary = ", gv::gainintegratedevicefromtov[0], " [nm]"});
    out::print({"right integration boundary = ", gv::gainintegratedevicefromtov[1], " [nm]"});
}

void photon_energy(section& s, const char* specifier, const char* which, double& target, double fallback) {
    const std::string w(which);
    if (s.get(specifier, target)) {
        out::print({w + " photon energy set to ", target, " [eV]"});
        return;
    }
    out::print({w + " photon energy not set"});
    target = fallback;
    out::print({"setting " + w + " photon energy to the default ", target, " [eV]"});
}

void photons(section& s) {
    photon_energy(s, "min_photon", "minimum", gv::min_photon, 0.001);
    photon_energy(s, "max_photon", "maximum", gv::max_photon, 0.1);
    if (s.get("photon_number", gv::photon_number)) {
        out::print({"number of photon energies set to", gv::photon_number});
        // The gain is calculated at that many photon energies: with none
        // it would stop at its first output, after the solves.
        if (gv::gainl && gv::photon_number < 1) {
            out::write("(A,I0,A)",
                       {" Error input_start: photon_number = ", gv::photon_number,
                        keys::where(s, s.line()) +
                            " must be at least 1: the gain is calculated at that many photon energies."});
            keys::place(s);
            stop();
        }
        return;
    }
    out::print({"number of photon energies not set"});
    gv::photon_number = 30;
    out::print({"setting the number of photon energies to the default", gv::photon_number});
}

void solve_poisson(section& s) {
    std::string value;
    if (!s.get("solve-Poisson-equation", value)) {
        gv::solvepoissonequationl = true;
        out::print({"Solve Poisson equation (default)."});
        return;
    }
    gv::solvepoissonequationl = keys::strict_yes_no_own(s, value);
    out::print({gv::solvepoissonequationl ? "Solve Poisson equation." : "Do not solve Poisson equation."});
}

void poisson_newton_method(section& s) {
    constexpr const char* label = "Poisson-Newton-method = ";
    std::string value;
    if (!s.get("Poisson-Newton-method", value)) {
        gv::poissonnewtonmethodc = "Newton-3";
        out::print({label, gv::poissonnewtonmethodc, " (Newton iterator of semquill3) (default)"});
        return;
    }
    // Each name in its two spellings, with the lines that follow the name.
    struct method {
        const char* name;
        const char* after;
        const char* next_line;
    };
    static constexpr method methods[] = {
        {"Newton-1", " (Newton iterator of semquill3)", "'Newton-1' not implemented yet for NEGF code."},
        {"Newton-2", " (Newton iterator of semquill3)", nullptr},
        {"Newton-3", " (Newton iterator of semquill3)", nullptr},
        {"Newton-4", " (Newton iterator of T. Ravelin)", nullptr},
        {"Newton-5", " (Newton iterator of T. Ravelin",
         "     with automatically determined residual larger than 1d-16)"},
        {"Newton-6", " (Newton iterator of T. Ravelin", "     with automatically determined residual)"},
        {"Newton-7", " (Newton iterator of T. Ravelin",
         "     with automatically determined residual and original function/gradient)"},
    };
    for (const method& m : methods) {
        std::string small(m.name);
        small[0] = 'n';
        if (value != m.name && value != small) continue;
        gv::poissonnewtonmethodc = m.name;
        out::print({label, gv::poissonnewtonmethodc, m.after});
        if (m.next_line) out::print({m.next_line});
        if (gv::poissonnewtonmethodc == "Newton-1") stop();
        return;
    }
    out::print({label, value, " not implemented yet."});
    out::print({"Valid options are: 'Newton-2', ... ,'Newton-7'"});
    stop();
}

void predictor(section& s) {
    constexpr const char* label = "Schroedinger-Poisson-Predictor = ";
    std::string value;
    if (!s.get("Schroedinger-Poisson-Predictor", value)) value = "Exp";
    const char* suffix = nullptr;
    if (value == "exp" || value == "Exp") {
        gv::schroedingerpoissonpredictorc = "Exp";
        suffix = " (Predictor of T. Ravelin)";
    } else if (value == "fermi" || value == "Fermi") {
        gv::schroedingerpoissonpredictorc = "Fermi";
        suffix = " (Fermi predictor)";
    } else if (value == "none") {
        gv::schroedingerpoissonpredictorc = "none";
        suffix = " (no predictor)";
    } else {
        out::print({label, value, " not implemented yet."});
        out::print({"Valid options are: 'Exp', 'Fermi'"});
        stop();
    }
    out::print({label, gv::schroedingerpoissonpredictorc, suffix});
    if (!s.get("Schroedinger-Poisson-Predictor-lambda", gv::schroedpoissonpredictor_lambda)) {
        out::print({"Using default value for lambda:"});
        gv::schroedpoissonpredictor_lambda = 0.8;
    }
    out::print(
        {"lambda of predictor-corrector (Schroedinger-Poisson) = ", gv::schroedpoissonpredictor_lambda});
}

// A switch that only "yes" turns on; absent it keeps its value. The lines
// of each choice, nullptr for none.
void yes_only(section& s, const char* specifier, bool& target, const char* on, const char* off) {
    std::string value;
    if (!s.get(specifier, value)) return;
    target = keys::is_yes(value);
    keys::other_word(s, value, target);
    const char* line = target ? on : off;
    if (line) out::print({line});
}

void built_in_potential(section& s) {
    if (s.get("built_in_potential", gv::built_in_potential)) {
        out::print({"using", gv::built_in_potential, "[V] for built-in potential"});
        return;
    }
    out::print({"no built-in potential set (=0, per default)"});
    gv::built_in_potential = 0.0;
}

// A strict yes/no switch with its three lines; `framed` writes them with
// "(A)" (they carry their own leading blank).
struct strict_lines {
    const char* yes;
    const char* no;
    const char* absent;
    bool fallback = false;
    bool framed = false;
};
void strict_switch(section& s, const char* specifier, bool& target, const strict_lines& l) {
    auto say = [&](const char* text) { l.framed ? out::line(text) : out::print({text}); };
    std::string value;
    if (!s.get(specifier, value)) {
        target = l.fallback;
        say(l.absent);
        return;
    }
    target = keys::strict_yes_no(s, value);
    say(target ? l.yes : l.no);
}

void potential_from_main(section& s) {
    constexpr const char* not_read = "Do not read in electrostatic potential of semquill3 calculation.";
    std::string value;
    if (!s.get("get-potential-from-semquill", value)) {
        gv::getpotentiall = false;
        out::print({"Default: Do not read in electrostatic potential of semquill3 calculation."});
        return;
    }
    if (value == "no-Ravelin") {
        gv::getpotentiall = false;
        gv::getpotentialguessravelinl = true;
        gv::getpotentialguesschempotl = false;
        for (const char* l :
             {not_read, "Take initial guess of original code of T. Ravelin taking into account",
              "the applied voltage (without taking into account the chemical potentials",
              "(Fermi levels) at the contacts)."})
            out::print({l});
        return;
    }
    gv::getpotentiall = keys::strict_yes_no(s, value);
    gv::getpotentialguessravelinl = false;
    gv::getpotentialguesschempotl = !gv::getpotentiall;
    if (gv::getpotentiall) {
        out::print({"Reading in electrostatic potential of semquill3 calculation."});
        return;
    }
    for (const char* l : {not_read, "Take simple initial guess taking into account the applied voltage and",
                          "the chemical potentials (Fermi levels) at the contacts."})
        out::print({l});
}

void switches(section& s) {
    yes_only(s, "output-correlation-functions", gv::correlationfunctionoutputl,
             " Output correlation functions = yes", " Output correlation functions = no");
    yes_only(s, "output-quasi-Fermi-level", gv::outputquasifermilevell,
             " Output quast-Fermi level distributions.", " Do not output quast-Fermi level distributions.");
    std::string value;
    if (s.get("output-k-resolved", value)) {
        gv::k_resolvedl = keys::strict_yes_no_own(s, value);
        out::print({gv::k_resolvedl ? "writing k-resolved output!" : "omitting k-resolved output!"});
    }
    strict_switch(s, "read-inputfile-during-calculation", gv::readinputfileagainl,
                  {"Reading in input file during calculation, i.e. again and again.",
                   "Do not read in input file during calculation.",
                   "Default: Reading in input file during calculation, i.e. again and again.", true});
    strict_switch(s, "include-original-NEGF-output", gv::originalnegfoutputl,
                  {"Write original NEGF output.", "Do not write original NEGF output.",
                   "Default: Do not write original NEGF output."});
    strict_switch(s, "get-cb-from-semquill", gv::getcbprofilel,
                  {"Reading in conduction band edge of semquill3 calculation.",
                   "Do not read in conduction band edge of semquill3 calculation.",
                   "Default: Do not read in conduction band edge of semquill3 calculation."});
    potential_from_main(s);
    strict_switch(s, "get-cb-masses-from-semquill", gv::geteffmassprofilel,
                  {"Reading in effective masses of semquill3 calculation.",
                   "Do not read in effective masses of semquill3 calculation.",
                   "Default: Do not read in effective masses of semquill3 calculation."});
    strict_switch(s, "get-nonparabolicity-from-semquill", gv::getnonparabolicityprofilel,
                  {"Reading in nonparabolicity parameter of semquill3 calculation.",
                   "Do not read in nonparabolicity parameter of semquill3 calculation.",
                   "Default: Do not read in nonparabolicity parameter of semquill3 calculation."});
    // The yes line of the dielectric switch is list-directed, its other two lines are not.
    if (s.get("get-dielectric-from-semquill", value)) {
        gv::getdielectricprofilel = keys::strict_yes_no(s, value);
        if (gv::getdielectricprofilel)
            out::print({"Reading in static and optical dielectric constants of semquill3 calculation."});
        else
            out::line(" Do not read in static and optical dielectric constants of semquill3 calculation.");
    } else {
        gv::getdielectricprofilel = false;
        out::line(
            " Default: Do not read in static and optical dielectric constants of semquill3 calculation.");
    }
    strict_switch(
        s, "get-alloy-from-semquill", gv::getalloyprofilel,
        {" Reading in alloy profile and alloy potential energy profile of semquill3 calculation.",
         " Do not read in alloy profile and alloy potential energy profile of semquill3 calculation.",
         " Default: Do not read in alloy profile and alloy potential energy profile of semquill3 "
         "calculation.",
         false, true});
    strict_switch(s, "get-doping-from-semquill", gv::getdopingprofilel,
                  {"Reading in doping profile of semquill3 calculation.",
                   "Do not read in doping profile of semquill3 calculation.",
                   "Default: Do not read in doping profile of semquill3 calculation."});
}

// The output directories: the NEGF directory and the test-debug directory
// below the run's output directory, the others inside the NEGF directory.
void directories(section& s) {
    namespace dfe = directoryfileexist;
    std::string value;
    auto entry = [&](const char* specifier, const char* fallback) {
        return s.get(specifier, value) ? value : std::string(fallback);
    };
    gv::greendirectoryc = get_control_output::destination_name(entry("directory-NEGF", "NEGF_data/"));
    dfe::directoryexist(gv::greendirectoryc);
    const std::string& d = gv::greendirectoryc;
    gv::greendirectorycontactc = keys::as_directory(entry("directory-contact", "contact/"));
    dfe::directoryexist(d + gv::greendirectorycontactc);
    gv::greendirectoryscratesc = keys::as_directory(entry("directory-scattering-rates", "sc_rates/"));
    dfe::directoryexist(d + gv::greendirectoryscratesc);
    gv::greendirectorytestdebugc =
        get_control_output::destination_name(entry("directory-test-debug", "test_debug/"));
    dfe::directoryexist(gv::greendirectorytestdebugc);
    gv::greendirectorystopc = keys::as_directory(entry("directory-stop", "stop/"));
    dfe::directoryexist(d + gv::greendirectorystopc);
    if (gv::k_resolvedl) {
        gv::greendirectory_k_resolvedc = "k_resolved/";
        dfe::directoryexist(d + gv::greendirectory_k_resolvedc);
    }
    gv::structuredirectoryc = d + gv::negfdirectorystructurec;
    dfe::directoryexist(gv::structuredirectoryc);
    gv::convergencedirectoryc = d + gv::negfdirectoryconvergencec;
    dfe::directoryexist(gv::convergencedirectoryc);
}

// "given_slope" yes and the fixed slope "poisson_slope" (V/Angstrom).
void fixed_slope(section& s) {
    gv::given_slopel = true;
    if (!s.get("poisson_slope", gv::poisson_slope)) {
        out::print({"using flat band condition per default"});
        gv::poisson_slope = 0.0;
    }
    out::print({"the slope of the poisson potential at the contacts is fixed at", gv::poisson_slope,
                " [V/Angstrom]"});
    out::print({" = ", gv::poisson_slope * 1e5, " [kV/cm]"});
}

// "drift-vector-maximum" is given in 1/nm and kept in 1/Angstrom.
bool drift_vector_maximum(section& s) {
    double v = 0.0;
    if (!s.get("drift-vector-maximum", v)) return false;
    gv::driftvector_maximum = v / 10.0;
    return true;
}

void contact_drift(section& s) {
    std::string value;
    if (!s.get("zero-drift-vector-in-contacts", value)) {
        keys::hint_block(s, hint::no_yes);
        out::print({"using metallic drift vector per default (zero-drift-vector-in-contacts = yes)"});
        gv::zero_driftvector_in_contactsl = true;
        return;
    }
    if (!keys::is_no(value)) {
        keys::other_word(s, value, true);
        gv::zero_driftvector_in_contactsl = true;
        gv::given_slopel = false;
        gv::use_max_driftvectorl = false;
        out::print({"vanishing drift vector in the contacts (zero-drift-vector-in-contacts = yes)"});
        out::print({"using a finite slope of the potential at the contacts!!!"});
        return;
    }
    gv::zero_driftvector_in_contactsl = false;
    out::print({"semiconductor drift vector in the contacts (nonequilibrium contacts)"});
    if (!s.get("given_slope", value)) {
        gv::given_slopel = false;
        out::print({"the slope of the poisson potential will be determined self-consistently!"});
    } else if (keys::is_yes(value)) {
        fixed_slope(s);
    } else {
        keys::other_word_as(s, value, "as before");
    }
    if (!s.get("use-maximum-drift-vector", value)) {
        gv::use_max_driftvectorl = false;
        out::print({"the drift vector in the contacts will be determined self-consistently"});
    } else if (keys::is_yes(value)) {
        gv::use_max_driftvectorl = true;
        out::print({"the drift vector in the contacts is fixed to its maximum!!!"});
    } else {
        keys::other_word_as(s, value, "as before");
    }
    if (!drift_vector_maximum(s)) {
        out::print({"maximum drift length is not set (must not be set <0d0 )"});
        out::print({"using the default setting for the maximum drift vector"});
        gv::driftvector_maximum = -1.0;
    }
    if (s.get("off_drift", gv::off_drift))
        out::print({"off_drift set to", gv::off_drift});
    else
        gv::off_drift = 0.0;
}

// The checkpoint interval divides the outer-iteration counter.
void save_every_nth_iteration(section& s) {
    int n = 0;
    if (s.get("save-every-nth-iteration", n)) {
        if (n < 1) keys::below_minimum(s, n, 1);
        gv::save_every_nth_iteration = n;
        out::print({"your progress is saved every nth iteration, n = ", n});
        return;
    }
    gv::save_every_nth_iteration = 20;
    out::print({"your progress is saved every nth iteration (default), n = ", 20});
}

void threads(section& s) {
    constexpr const char* enabled_default =
        "MKL: Dynamic adjustment of the number of threads is enabled. (default)";
    if (s.get("number-of-MKL-threads", nc::number_of_mkl_threads)) {
        nc::mkl_defaultl = false;
        out::print({"setting number-of-MKL-threads to ", nc::number_of_mkl_threads});
    } else {
        nc::number_of_mkl_threads = 0;
        nc::mkl_defaultl = true;
        out::print({"setting number-of-MKL-threads to (default, dynamic) "});
    }
    strict_switch(s, "MKL-set-dynamic", nc::mkl_set_dynamicl,
                  {"MKL: Dynamic adjustment of the number of threads is enabled.",
                   "MKL: Dynamic adjustment of the number of threads is disabled.", enabled_default, true});
    // Without a thread count the library chooses the number itself.
    if (nc::mkl_defaultl && !nc::mkl_set_dynamicl) {
        nc::mkl_set_dynamicl = true;
        out::print({enabled_default});
    }
}

} // namespace

void global_parameters(int& line) {
    section s(keyword, line);
    while (s.next()) {
        const std::array<int, 3> lines = {
            grid_count(s, "grid_points_in_z", nc::nz, 3, "setting grid_points_in_z to the default"),
            grid_count(s, "grid_points_in_Ez", nc::nez, 2, "setting grid_points_in_Ez to the default"),
            grid_count(s, "grid_points_in_E", nc::ne, 2, "setting grid_points_in_E to the default")};
        range_per_point = 0.0;
        contact_points_given = 0;
        grid_lines = lines;
        non_diagonal_range(s);
        contact_points(s);
        max_energy_factor(s);
        ez_grid_power(s);
        e_grid_power(s);
        grid_exponent(s);
        grid_limit(s);
        poisson_damping_threshold(s);
        scatter_limit(s);
        limit_for_density_convergence(s);
        grid_critical(s, true);
        gain(s, true);
        gain_window(s);
        photons(s);
        solve_poisson(s);
        poisson_newton_method(s);
        predictor(s);
        yes_only(s, "first-order-Born-approximation", gv::first_order_bornl,
                 "first order Born approximation - test!!", nullptr);
        yes_only(s, "rescaling_green", gv::rescaling_greenl, "rescaling the lesser Green's function (test)!!",
                 nullptr);
        yes_only(s, "calculate-transmission", gv::calculatetransmissionl,
                 "including calculation of transmission", nullptr);
        built_in_potential(s);
        switches(s);
        directories(s);
        contact_drift(s);
        save_every_nth_iteration(s);
        threads(s);
    }
}

void check_memory() {
    check_grid_memory(grid_lines);
}

void global_parameters_again(int& line) {
    section s(keyword, line);
    while (s.next()) {
        grid_limit(s);
        limit_for_density_convergence(s);
        poisson_damping_threshold(s);
        scatter_limit(s);
        grid_critical(s, false);
        if (s.get("Ez_grid_power", gv::grid_power)) {
            check_grid_power(s, gv::grid_power, true);
            out::print({"using Ez_grid_power:", gv::grid_power});
        } else {
            ez_grid_power_default();
        }
        if (s.get("E_grid_power", gv::e_grid_power)) {
            check_grid_power(s, gv::e_grid_power, false);
            out::print({"using E_grid_power:", gv::e_grid_power});
        } else {
            e_grid_power_default();
        }
        grid_exponent(s);
        drift_vector_maximum(s);
        std::string value;
        if (s.get("given_slope", value) && keys::is_yes(value)) {
            fixed_slope(s);
        } else {
            gv::given_slopel = false;
            out::print(
                {"the slope of the poisson potential at the contacts will be self-consistently determined!"});
        }
        gain(s, false);
        gain_window(s);
        photons(s);
        save_every_nth_iteration(s);
    }
}

} // namespace sq3::input_driver_mod::sections
