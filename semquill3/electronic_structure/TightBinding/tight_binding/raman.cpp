/*
 * Computes a first-order Raman spectrum from a namelist file and writes it with a report of its
 * highest point. raman() drives everything: getvariables() fills the shared parameters, the two
 * grid spacings are derived from them, i_omega() sums integrand() over the wave vectors for each
 * wavenumber, and writeoutput() stores the result. The parameters live in namespace variables, so
 * i_omega() gives a meaningful value only after the input has been read and dq has been set. Bad
 * input ends the run through stop() instead of returning an error.
 */
#include "electronic_structure/TightBinding/tight_binding/raman.hpp"

#include "common/directoryfileexist.hpp"
#include "common/fortran_format.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "electronic_structure/TightBinding/tight_binding/namelist.hpp"
#include "numerical_library/integration/generalmath.hpp"

#include <cmath>
#include <fstream>
#include <vector>

namespace sq3::mod_raman {

namespace ramanparameters {
// Lengths l and a0 are in m, wavenumbers and gamma0 in m^-1, a and b in m^-2. A variable the input
// omits stays at the value here, so an omitted grid count is 0 and check_grid() stops on it.
double l = 0.0, a0 = 0.0;
std::string shapec;
double w_min = 0.0, w_max = 0.0;
int w_grid = 0;
double q_min = 0.0, q_max = 0.0;
int q_grid = 0;
double gamma0 = 0.0;
double a = 0.0, b = 0.0;
double dw = 0.0, dq = 0.0;
} // namespace ramanparameters

namespace {

namespace rp = ramanparameters;
const char* const input_file = "RamanSpectrum_1st_order.dat";

// Needed because group::get leaves an omitted variable untouched: without the reset, a value read
// for one run could pass silently into the next.
void reset() {
    rp::l = rp::a0 = 0.0;
    rp::shapec.clear();
    rp::w_min = rp::w_max = 0.0;
    rp::w_grid = 0;
    rp::q_min = rp::q_max = 0.0;
    rp::q_grid = 0;
    rp::gamma0 = 0.0;
    rp::a = rp::b = 0.0;
    rp::dw = rp::dq = 0.0;
}
const run_state::registrar registered{reset};

std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// Both grids need two points at least: their spacing divides by count - 1.
void check_grid(int count, const char* variable, const char* group) {
    if (count >= 2) return;
    out::print({"Error reading namelist file '" + std::string(input_file) + "', group '&" + group +
                    "': " + variable + " = ",
                count, " (the grid needs at least 2 points)."});
    stop();
}

void getvariables() {
    directoryfileexist::fileexistread(input_file);
    namelist::file f(input_file);
    // A sample group without "shape" leaves no shape: it stops as unknown.
    std::string shape;
    // The reader only moves forward through the text, so the groups must stand in the file in the
    // order they are requested here. A group placed too early is skipped over and then reported as
    // absent.
    const namelist::group sample = f.next("sample");
    sample.only({"l", "a0", "shape"});
    sample.get("l", rp::l);
    sample.get("a0", rp::a0);
    sample.get("shape", shape);
    const namelist::group wave = f.next("wavenumber");
    wave.only({"w_min", "w_max", "w_grid"});
    wave.get("w_min", rp::w_min);
    wave.get("w_max", rp::w_max);
    wave.get("w_grid", rp::w_grid);
    const namelist::group vec = f.next("wavevector");
    vec.only({"q_min", "q_max", "q_grid"});
    vec.get("q_min", rp::q_min);
    vec.get("q_max", rp::q_max);
    vec.get("q_grid", rp::q_grid);
    const namelist::group width = f.next("natural_linewidth");
    width.only({"gamma0"});
    width.get("gamma0", rp::gamma0);
    const namelist::group disp = f.next("phonon_dispersion");
    disp.only({"a", "b"});
    disp.get("a", rp::a);
    disp.get("b", rp::b);
    // The shape is held as a blank-padded field of 20 characters: "sphere" gets 14 blanks, and a
    // longer text is cut. c_squared() strips the blanks again before comparing.
    rp::shapec = shape.substr(0, 20);
    rp::shapec.resize(20, ' ');
    check_grid(rp::w_grid, "w_grid", "wavenumber");
    check_grid(rp::q_grid, "q_grid", "wavevector");

    const std::string dashes = "---------------------";
    out::print({""});
    out::print({"sample:"});
    out::print({dashes});
    out::print({"L      = ", rp::l, " [m]"});
    out::print({"a0     = ", rp::a0, " [m]"});
    out::print({"shape  = ", rp::shapec});
    out::print({""});
    out::print({"wavenumber:"});
    out::print({dashes});
    out::print({"w_min  = ", rp::w_min, " [m^-1]"});
    out::print({"w_max  = ", rp::w_max, " [m^-1]"});
    out::print({"w_grid = ", rp::w_grid});
    out::print({""});
    out::print({"wavevector:"});
    out::print({dashes});
    out::print({"q_min  = ", rp::q_min, " [m^-1]"});
    out::print({"q_max  = ", rp::q_max, " [m^-1]"});
    out::print({"q_grid = ", rp::q_grid});
    out::print({""});
    out::print({"natural_linewidth:"});
    out::print({dashes});
    out::print({"Gamma0 = ", rp::gamma0, " [m^-1]"});
    out::print({""});
    out::print({"phonon_dispersion:"});
    out::print({dashes});
    out::print({"A      = ", rp::a, " [m^-2]"});
    out::print({"B      = ", rp::b, " [m^-2]"});
    out::print({""});
}

double integrand(double omega, double q, double dq) {
    // Exact comparison works for omega because the first grid point is w_min + 0 * dw. The report
    // also needs a wave vector that is exactly 0, as with q from -1 to 1 on 3 points: -1 + 1 * 1 =
    // 0.
    const bool report = omega == rp::w_min && q == 0.0;
    const double w = phonondispersioncurve(q, rp::a, rp::b, report);
    // Half the linewidth sets where the Lorentzian drops to half its peak: with gamma0 = 400 the
    // factor is 1/40000 at omega = w and 1/80000 at a distance of 200. A zero gamma0 would divide
    // by zero wherever omega meets w.
    const double half = rp::gamma0 / 2.0;
    return c_squared(q, rp::a0, rp::l, rp::shapec) * 12.566370614359172 * q * q /
           (half * half + (omega - w) * (omega - w)) * dq;
}

void writeoutput(const std::vector<double>& w_v, const std::vector<double>& i_v) {
    const std::string name = "I_omega.dat";
    directoryfileexist::fileexistwrite(name);
    result_stream f(directoryfileexist::native_path(name), std::ios::trunc);
    if (!f) {
        out::print({"Error raman: cannot write the file '" + name + "'."});
        stop();
    }
    f << " omega[m^-1]             intensity[m^-1]\n";
    // Starting from 0 means that a spectrum without a positive intensity is reported with maximum
    // 0, position 0 and grid point 1.
    double maximum = 0.0, position = 0.0;
    int index = 1;
    for (int i = 1; i <= static_cast<int>(w_v.size()); ++i) {
        f << fortran_format::free_format({at1(w_v, i) * 0.01, at1(i_v, i)}) << '\n';
        // Only a strictly greater value replaces the maximum: the first of
        // equal maxima wins.
        if (at1(i_v, i) > maximum) {
            maximum = at1(i_v, i);
            position = at1(w_v, i);
            index = i;
        }
    }
    const std::string rule(54, '=');
    out::print({""});
    out::print({rule});
    out::print({"Found (global) maximum in intensity at:"});
    out::print({"     I_max(w)     = ", maximum, " [m^-1]"});
    out::print({"     w_max        = ", position, " [m^-1]"});
    out::print({"    (w_grid point = ", index, ")"});
    out::print({"     I_max(w)     = ", maximum * 0.01, " [cm^-1]"});
    out::print({" ==> w_max        = ", position * 0.01, " [cm^-1]"});
    out::print({rule});
}

} // namespace

double phonondispersioncurve(double q, double a, double b, bool report) {
    if (std::abs(q) > 1.0) {
        out::print({"q must be within the interval [-1,+1]."});
        out::print({"q = ", q});
        stop();
    }
    // For q in [-1, 1] the cosine runs between 0 and 1, so the radicand goes from a + b at q = 0
    // to a at the ends. Both must be non-negative for a real result.
    const double w = std::sqrt(a + b * std::cos(q * 1.5707963267948966));
    if (report) {
        out::print({" "});
        out::print({"phonon dispersion w(q) at q = 0:"});
        out::print({"  w0 = w(q=0) = ", w * 0.01, " [cm^-1]]"});
    }
    return w;
}

// Sums x^(2n+1) / (n! (2n+1)) for n = 0 to 30. For x = 1 the terms 1 + 1/3 + 1/10 + ... give about
// 1.4627, and the prefactor makes it 1.6504. Terms begin to shrink only once n exceeds roughly x *
// x, so the cut-off suits moderate x.
double erfi(double x) {
    double sum = 0.0;
    for (int n = 0; n <= 30; ++n)
        sum += std::pow(x, 2 * n + 1) / (generalmath::factorial(n) * (2 * n + 1));
    return 2.0 / 1.7724538509055159 * sum;
}

double c_squared(double q, double a0, double l, const std::string& shape) {
    const double r = l / a0;
    const std::string name = trimmed(shape);
    const double gauss = std::exp(-q * q * r * r / 157.91367041742973);
    if (name == "sphere") return gauss;
    if (name == "thin_film") {
        const double e = erfi(q * r / 10.026513098524001);
        // As erf(i e') equals i erfi(e'), this factor is the squared modulus of 1 - erf of an
        // imaginary argument. At q = 0 it is 1, so both shapes start from the weight 1.
        return gauss * (1.0 + e * e);
    }
    if (name == "thin_film_erf_real") {
        // This shape has no weight formula: the run cannot go on with it.
        out::print({"FUNCTION ERF MUST NOT BE IN COMMENTS to get correct results!!!"});
        out::print({"Error reading namelist file '" + std::string(input_file) +
                    "', group '&sample': shape = thin_film_erf_real has no confinement weight."});
        stop();
    }
    out::print({"shape not implemented."});
    out::print({"shape = ", shape});
    stop();
}

// A plain sum in which both end points count with the full dq. With q_grid still 0 the loop does
// not run and the result is 0.
double i_omega(double omega) {
    double sum = 0.0;
    for (int k = 1; k <= rp::q_grid; ++k)
        sum += integrand(omega, rp::q_min + (k - 1) * rp::dq, rp::dq);
    return sum;
}

void raman() {
    getvariables();
    // The count includes both ends, hence the division by count - 1: from 50000 to 54000 with 5
    // points dw is 1000. dq must be set before the loop below, since i_omega() reads it from the
    // shared parameters.
    rp::dw = (rp::w_max - rp::w_min) / (rp::w_grid - 1);
    rp::dq = (rp::q_max - rp::q_min) / (rp::q_grid - 1);
    std::vector<double> w_v(static_cast<std::size_t>(rp::w_grid));
    std::vector<double> i_v(w_v.size());
    for (int i = 1; i <= rp::w_grid; ++i) {
        at1(w_v, i) = rp::w_min + (i - 1) * rp::dw;
        at1(i_v, i) = i_omega(at1(w_v, i));
    }
    writeoutput(w_v, i_v);
}

} // namespace sq3::mod_raman
