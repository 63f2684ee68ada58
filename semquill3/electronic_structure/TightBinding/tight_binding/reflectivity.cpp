/*
 * Computes the reflectivity of a graded layer stack over a range of wavelengths and writes it
 * against wavelength and against photon energy, together with the dielectric constants used.
 * reflectivity() first calls read_input() and then echo(), which prints the parameters and also
 * converts the lengths to metres in place, so it must run exactly once per input. The dielectric
 * constant of each layer is fixed next, as it does not depend on wavelength. For each wavelength
 * the recursion then carries an incoming and a reflected amplitude from layer to layer and adds up
 * the reflected ones.
 */
#include "electronic_structure/TightBinding/tight_binding/reflectivity.hpp"

#include "common/directoryfileexist.hpp"
#include "common/fortran_format.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "electronic_structure/TightBinding/tight_binding/namelist.hpp"
#include "input_parser/unit_conversions.hpp"
#include "numerical_library/integration/generalmath.hpp"

#include <cmath>
#include <fstream>
#include <vector>

namespace sq3::mod_reflectivity {

namespace reflectivityparameters {
// Holds the user's choice after echo(), but reflectivity() later overwrites it with the trace
// state reached at the end of each wavelength.
bool outputl = false;
int numberoflayers = 0;
double layer_thickness = 0.0;
// Counts intervals, while lambda_gridpoints counts points and is one larger: 100 steps make 101
// wavelengths.
int lambda_steps = 0;
double lambda_min = 0.0, lambda_max = 0.0;
int lambda_gridpoints = 0;
std::complex<double> epsilon_2{}, epsilon_1{};
double angleofincidence = 0.0;
} // namespace reflectivityparameters

namespace {

namespace rp = reflectivityparameters;
using cd = std::complex<double>;
constexpr double pi = 3.141592653589793;
const char* const input_file = "Reflectivity.dat";

// The trace choice of the input ("yes"/"no"); kept across runs like the rest.
std::string output_choice;

// Clearing matters doubly here: echo() scales the lengths in place, so a thickness left over from
// an earlier run and omitted in the next input would be scaled a second time.
void reset() {
    rp::outputl = false;
    rp::numberoflayers = 0;
    rp::layer_thickness = 0.0;
    rp::lambda_steps = 0;
    rp::lambda_min = rp::lambda_max = 0.0;
    rp::lambda_gridpoints = 0;
    rp::epsilon_2 = rp::epsilon_1 = cd{};
    rp::angleofincidence = 0.0;
    output_choice.clear();
}
const run_state::registrar registered{reset};

void read_input() {
    directoryfileexist::fileexistread(input_file);
    namelist::file f(input_file);
    // Groups are taken in one forward pass, so the file must hold them in this order: epsilon,
    // angle, number_of_layers, wavelength, control. Each only() call stops on a misspelt variable
    // before its default could be used unnoticed.
    const namelist::group eps = f.next("epsilon");
    eps.only({"epsilon_2", "epsilon_1"});
    eps.get("epsilon_2", rp::epsilon_2);
    eps.get("epsilon_1", rp::epsilon_1);
    const namelist::group angle = f.next("angle");
    angle.only({"angleofincidence"});
    angle.get("angleofincidence", rp::angleofincidence);
    const namelist::group layers = f.next("number_of_layers");
    layers.only({"numberoflayers", "layer_thickness"});
    layers.get("numberoflayers", rp::numberoflayers);
    layers.get("layer_thickness", rp::layer_thickness);
    const namelist::group wave = f.next("wavelength");
    wave.only({"lambda_min", "lambda_max", "lambda_steps"});
    wave.get("lambda_min", rp::lambda_min);
    wave.get("lambda_max", rp::lambda_max);
    wave.get("lambda_steps", rp::lambda_steps);
    const namelist::group control = f.next("control");
    control.only({"output"});
    // An omitted "output" has no value: it is treated as an unknown option.
    output_choice = "";
    control.get("output", output_choice);
    // A layer count or wavelength count that gives no grid point has no result.
    if (rp::numberoflayers < 1) {
        out::print({"Error reading namelist file '" + std::string(input_file) +
                        "', group '&number_of_layers': numberoflayers = ",
                    rp::numberoflayers, " (it must be at least 1)."});
        stop();
    }
    // Zero steps are accepted and mean a single wavelength point; a negative count would give an
    // empty or negative array size further on.
    if (rp::lambda_steps < 0) {
        out::print({"Error reading namelist file '" + std::string(input_file) +
                        "', group '&wavelength': lambda_steps = ",
                    rp::lambda_steps, " (it must not be negative)."});
        stop();
    }
}

void echo() {
    out::print({""});
    out::print({"sample:"});
    out::print({"---------------------"});
    out::print({"epsilon_2             = ", rp::epsilon_2, " [] (e.g. air)"});
    out::print({"epsilon_1             = ", rp::epsilon_1, " [] (e.g. glass)"});
    out::write("(A,EN16.6,A)", {" angle                 = ", rp::angleofincidence, " [degrees]"});
    out::write("(A,I6)", {" number_of_layers      = ", rp::numberoflayers});
    out::write("(A,EN16.6,A)", {" layer_thickness       = ", rp::layer_thickness, " [nm]"});
    out::write("(A,EN16.6,A)",
               {" total thickness       = ", rp::numberoflayers * rp::layer_thickness, " [nm]"});
    // Converted only after the nanometre values and the total thickness have been printed. The
    // phases divide thickness by wavelength, so both must be in metres from here on: 2 nm becomes
    // 2e-9.
    rp::layer_thickness *= 1e-9;
    out::write("(A,EN16.6,A)", {" layer_thickness       = ", rp::layer_thickness, " [m]"});
    out::print({" "});
    out::write("(A,EN16.6,A)", {" lambda_min            = ", rp::lambda_min, " [micro m]"});
    out::write("(A,EN16.6,A)", {" lambda_max            = ", rp::lambda_max, " [micro m]"});
    // Micrometres to metres, for example 0.5 to 5e-7; the output files multiply by 1e6 to get
    // back.
    rp::lambda_min *= 1e-6;
    rp::lambda_max *= 1e-6;
    out::write("(A,EN16.6,A)", {" lambda_min            = ", rp::lambda_min, " [m]"});
    out::write("(A,EN16.6,A)", {" lambda_max            = ", rp::lambda_max, " [m]"});
    out::write("(A,I8)", {" lambda_steps          = ", rp::lambda_steps});
    // Trailing blanks do not count; letter case does.
    std::string choice = output_choice.substr(0, 3);
    // Only the first three characters were kept, so "yes" followed by more text still counts as
    // "yes", while "nope" becomes "nop" and is refused. An empty choice ends up in the unknown
    // branch too.
    while (!choice.empty() && choice.back() == ' ')
        choice.pop_back();
    if (choice == "yes") {
        rp::outputl = true;
        out::print({"Output will be printed on screen."});
    } else if (choice == "no") {
        rp::outputl = false;
        out::print({"No output will be printed on screen."});
    } else {
        out::print({"Unknown option: output = ", output_choice.substr(0, 3)});
        out::print({"Expected values are 'yes' or 'no'."});
        stop();
    }
    out::print({" "});
}

// Any angle other than exactly 0 ends the run, so in the phase formulas below the cosine is 1 and
// the tangent and sine are 0.
void check_angle(double angle, const char* routine) {
    if (angle != 0.0) {
        out::print({std::string("Error ") + routine +
                    ": Angle must be in radiant and not in degree. So far, angle = 0 has been assumed."});
        stop();
    }
}

// The phase at the depth n * d, where n is the layer number and not a refractive index. For n = 3,
// d = 10 nm and lambda = 600 nm it is 2 pi * 30 / 600, about 0.314. d and lambda must share one
// unit, and lambda must not be 0.
double get_phi2(int n, double d, double lambda, double angle) {
    check_angle(angle, "Get_phi2");
    return 2.0 * pi * n * d / (lambda * std::cos(angle));
}

double get_phi1(int n, double d, double lambda, double angle) {
    check_angle(angle, "Get_phi1");
    // At angle 0 the second term vanishes and the result is just twice get_phi2(), about 0.628 for
    // the same numbers.
    return 2.0 * get_phi2(n, d, lambda, angle) - std::tan(angle) * (n / lambda) * d * std::sin(angle);
}

void trace_pair(const char* a, double x, const char* b, double y) {
    out::write("(A,EN16.6,A,EN16.6)", {a, x, b, y});
}

// An existing file is overwritten. A stream that did not open stops the run here, so callers write
// without testing it again.
result_stream open_output(const std::string& name) {
    directoryfileexist::fileexistwrite(name);
    result_stream f(directoryfileexist::native_path(name), std::ios::trunc);
    if (!f) {
        out::print({"Error reflectivity: cannot write the file '" + name + "'."});
        stop();
    }
    return f;
}

} // namespace

// Solves the interface relation f_tp * I_(n+1) + f_rm * R_n * exp(i phi1) = I_n * exp(-i phi2) for
// I_(n+1). The division requires f_tp to be non-zero, which fails if either refractive index is 0.
cd get_i_n_plus_1(cd i_n, cd r_n, double phi1, double phi2, double f_tp, double f_rm) {
    return (i_n * std::exp(cd(0.0, -phi2)) - f_rm * r_n * std::exp(cd(0.0, phi1))) / f_tp;
}

// Adds what the interface reflects of the new incoming amplitude to what it lets through of the
// earlier reflected one. Between equal indices (reflection 0, transmission 1) just R_n with its
// phase remains.
cd get_r_n_plus_1(cd i_n_plus_1, cd r_n, double phi1, double f_tm, double f_rp) {
    return f_rp * i_n_plus_1 + f_tm * r_n * std::exp(cd(0.0, phi1));
}

// The order is fixed: the reflected amplitude is built from the new incoming one, not from i_n, so
// i_next has to be computed first.
layer_amplitudes next_layer_amplitudes(cd i_n, cd r_n, double phi1, double phi2,
                                       const interface_coefficients& f) {
    const cd i_next = get_i_n_plus_1(i_n, r_n, phi1, phi2, f.tp, f.rm);
    return {i_next, get_r_n_plus_1(i_next, r_n, phi1, f.tm, f.rp)};
}

double get_t_n_squared(double a, double b) {
    return a - b;
}

// Solves e^2 + b e + c = 0 for the mixed dielectric constant. With epsilon_2 = 1 and epsilon_1 =
// 2.25, x1 = 0 gives the roots 1 and -1.125, and x1 = 1 gives 2.25 and -0.5, so the pure media
// come out at the ends. For positive real constants c is negative, hence one root is positive and
// the other negative; the caller picks between them.
std::array<cd, 2> eigenvaluesquadraticequ(double x1, cd epsilon_1, cd epsilon_2) {
    // The margin of 1e-13 lets a grid end pass that rounding has pushed slightly below 0 or above
    // 1.
    if (x1 < -1e-13 || x1 - 1.0 > 1e-13) {
        out::print({x1 < -1e-13 ? "Error EigenvaluesQuadraticEqu: x1 out of range (1)."
                                : "Error EigenvaluesQuadraticEqu: x1 out of range (2)."});
        out::print({"x1 = ", x1, " (it must hold: 0 <= x1 <= 1)"});
        stop();
    }
    const cd a = 1.0;
    const cd b = -((2.0 * x1 - (1.0 - x1)) * epsilon_1 + (2.0 * (1.0 - x1) - x1) * epsilon_2) / 2.0 /
                 (x1 + (1.0 - x1));
    const cd c = -epsilon_1 * epsilon_2 / 2.0;
    std::array<cd, 2> roots{};
    generalmath::quadraticequationcomplex(a, b, c, roots);
    return roots;
}

// Squaring under the root drops the sign, so reflection is |n_a - n_b| / (n_a + n_b) and swapping
// the indices changes nothing. The squares of the two coefficients add up to 1: for 1 and 1.5 they
// are 0.2 and about 0.98, and 0.04 + 0.96 = 1.
double getfresnelcoefficient(double n_a, double n_b, const std::string& typec) {
    if (typec == "reflection") return std::sqrt(std::pow((n_a - n_b) / (n_a + n_b), 2));
    if (typec == "transmission") return std::sqrt(4.0 * n_a * n_b / std::pow(n_a + n_b, 2));
    out::print({"Error GetFresnelCoefficient: typeC ill-defined."});
    out::print({"typeC = ", typec});
    stop();
}

void reflectivity() {
    read_input();
    echo();
    // A copy is needed because rp::outputl is overwritten at the end of each wavelength; reading
    // it there instead would lose the user's choice.
    const bool choice_yes = rp::outputl;
    const int n_layers = rp::numberoflayers;
    rp::lambda_gridpoints = rp::lambda_steps + 1;
    std::vector<double> lambdav(static_cast<std::size_t>(rp::lambda_gridpoints));
    std::vector<double> reflectivityv(lambdav.size(), 0.0);
    std::vector<double> x1v(static_cast<std::size_t>(n_layers));
    std::vector<cd> epsilonv(x1v.size()), epsilon2v(x1v.size());
    double spacing = 0.0;
    generalmath::setupgridarray(rp::lambda_min, rp::lambda_max, rp::lambda_gridpoints, spacing, lambdav);
    // The mixing fraction runs from 0 in the first layer (pure medium 2) to 1 in the last (pure
    // medium 1). This call overwrites the spacing of the wavelength grid, which is not needed
    // afterwards.
    generalmath::setupgridarray(0.0, 1.0, n_layers, spacing, x1v);

    for (int j = 1; j <= n_layers; ++j) {
        const double x1 = at1(x1v, j);
        out::write("(A,F8.3)", {" x1 = ", x1});
        const auto roots = eigenvaluesquadraticequ(x1, rp::epsilon_1, rp::epsilon_2);
        out::print({"Eigenvalue 1 = ", roots[0]});
        out::print({"Eigenvalue 2 = ", roots[1]});
        // Roots with a real part above 1 are preferred, then those above 0, and within each step
        // the first root goes before the second. For the roots 1.542 and -0.730 the first test
        // already decides; for 1 and -1.125 it fails, as 1 is not above 1, and the weaker test
        // picks the 1.
        int chosen = -1;
        if (roots[0].real() > 1.0)
            chosen = 0;
        else if (roots[1].real() > 1.0)
            chosen = 1;
        else if (roots[0].real() > 0.0)
            chosen = 0;
        else if (roots[1].real() > 0.0)
            chosen = 1;
        if (chosen < 0) {
            out::print({"Both eigenvalues are < 0d0. Is this possible?"});
            stop();
        }
        at1(epsilonv, j) = roots[static_cast<std::size_t>(chosen)];
        // The index 1 - chosen is the other root. It takes no part in the recursion and is kept
        // for the dielectric constant file.
        at1(epsilon2v, j) = roots[static_cast<std::size_t>(1 - chosen)];
    }

    for (int i = 1; i <= rp::lambda_gridpoints; ++i) {
        const double lambda = at1(lambdav, i);
        out::print({" "});
        out::write("(A,EN16.6,A)", {" lambda = ", lambda * 1e6, " [micro m]"});
        bool trace = i <= 2 ? true : choice_yes;
        cd sum{};
        cd i_n{}, r_n{};
        for (int j = 1; j <= n_layers; ++j) {
            // With "no", the first wavelength is traced through all layers, the second through two
            // and later ones not at all. With "yes", the first ten wavelengths are traced fully
            // and later ones for ten layers. Once switched off, the trace stays off until the next
            // wavelength.
            if ((!choice_yes && j > 2 && i > 1) || (choice_yes && j > 10 && i > 10))
                trace = false;
            else if (trace)
                out::print({"n'th layer: ", j, "'th layer"});
            const double phi1 = get_phi1(j, rp::layer_thickness, lambda, rp::angleofincidence);
            const double phi2 = get_phi2(j, rp::layer_thickness, lambda, rp::angleofincidence);
            if (trace) trace_pair(" phi1             = ", phi1, ", phi2             = ", phi2);
            // The real part of the complex root serves as refractive index, so the Fresnel
            // coefficients stay real even for a complex dielectric constant.
            const double n_n = std::sqrt(at1(epsilonv, j)).real();
            // The first layer has no predecessor and is compared with itself, which gives
            // reflection 0 and transmission 1 at its interface.
            const double n_prev = std::sqrt(at1(epsilonv, j > 1 ? j - 1 : 1)).real();
            if (trace) trace_pair(" RefractiveIndex_(n)   = ", n_n, ", RefractiveIndex_(n-1) = ", n_prev);
            const double f_rp = getfresnelcoefficient(n_n, n_prev, "reflection");
            const double f_tp = getfresnelcoefficient(n_n, n_prev, "transmission");
            const double f_rm = getfresnelcoefficient(n_prev, n_n, "reflection");
            const double f_tm = getfresnelcoefficient(n_prev, n_n, "transmission");
            if (trace) {
                out::print({" Fresnel coefficients TOWARDS bulk:   f_R+, f_T+"});
                out::write("(A,F14.6,  A,F14.6,  A,F14.6)",
                           {" f_R+  = ", f_rp, ", f_T+  = ", f_tp, ", Fresnel (SUM): R + T = ", f_rp + f_tp});
                out::print({" Fresnel coefficients AWAY from bulk: f_T-, f_R-"});
                out::write("(A,F14.6,  A,F14.6,  A,F14.6)",
                           {" f_R-  = ", f_rm, ", f_T-  = ", f_tm, ", Fresnel (SUM): R + T = ", f_rm + f_tm});
            }
            // Starts the recursion from a transmitted amplitude of 1. As the first layer is its
            // own neighbour, this yields i_n = 1 and r_n = 0. It must come before the step below,
            // because both amplitudes are still 0 at this point.
            if (j == 1) {
                i_n = 1.0 / f_tp;
                r_n = f_rp / f_tp;
            }
            if (trace) {
                out::print({"T_(n-1) = ", cd(1.0, 0.0)});
                out::print({"I_n     = ", i_n});
                out::print({"R_n     = ", r_n});
                out::write("(A,EN16.6)", {" I_(n)^2   = ", std::norm(i_n)});
                out::write("(A,EN16.6)", {" R_(n)^2   = ", std::norm(r_n)});
            }
            // The four coefficients are all doubles, so naming the members guards against a silent
            // swap; the names must follow the order of declaration in the struct.
            const auto [i_next, r_next] =
                next_layer_amplitudes(i_n, r_n, phi1, phi2, {.tp = f_tp, .rp = f_rp, .tm = f_tm, .rm = f_rm});
            if (trace) {
                out::print({"I_(n+1)   = ", i_next});
                out::write("(A,EN16.6)", {" I_(n+1)^2 = ", std::norm(i_next)});
                out::print({"R_(n+1)   = ", r_next});
                out::write("(A,EN16.6)", {" R_(n+1)^2 = ", std::norm(r_next)});
                out::write("(A,EN16.6)", {" T_(n)^2   = ", std::norm(i_next) - std::norm(r_next)});
            }
            // The amplitudes are added as complex numbers and squared only after the last layer,
            // so that their phases interfere: 0.1 and -0.1 cancel to 0, whereas adding their
            // squares would give 0.02.
            sum += r_next;
            i_n = i_next;
            r_n = r_next;
        }
        rp::outputl = trace;
        at1(reflectivityv, i) = std::norm(sum);
    }

    {
        result_stream f = open_output("Reflectivity_output_wavelength.dat");
        f << " lambda[microm]        reflectivity[]\n";
        for (int i = 1; i <= rp::lambda_gridpoints; ++i)
            f << fortran_format::free_format({at1(lambdav, i) * 1e6, at1(reflectivityv, i)}) << '\n';
    }
    {
        // Same points and same order as the wavelength file, so the energies fall as the
        // wavelengths rise. The conversion is handed the wavelength in micrometres, not in the
        // metres held in lambdav.
        result_stream f = open_output("Reflectivity_output_energy.dat");
        f << " energy[eV]            reflectivity[]\n";
        for (int i = 1; i <= rp::lambda_gridpoints; ++i)
            f << fortran_format::free_format(
                     {photonwavelength2energy(at1(lambdav, i) * 1e6), at1(reflectivityv, i)})
              << '\n';
    }
    {
        // Written without a heading, one row per layer: its number, the fraction x1, then real and
        // imaginary part of the chosen root and of the other one.
        result_stream f = open_output("Reflectivity_input_complex_dielectric_constant_epsilon.dat");
        for (int j = 1; j <= n_layers; ++j)
            f << fortran_format::render("(I6,F16.4,EN16.6,EN16.6,EN16.6,EN16.6)",
                                        {j, at1(x1v, j), at1(epsilonv, j).real(), at1(epsilonv, j).imag(),
                                         at1(epsilon2v, j).real(), at1(epsilon2v, j).imag()})
                     .front()
              << '\n';
    }
}

} // namespace sq3::mod_reflectivity
