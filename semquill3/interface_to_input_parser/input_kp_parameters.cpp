/*
 * Holds the formulas that convert between the parameter notations of the k.p model, between its
 * 6-band and 8-band forms, and between S, E_P and the electron mass. The functions keep no state
 * of their own, but some read the debug level, the symmetrization flag or the constant
 * h2b2m_evaa2. The 8-band conversions express one shift in several notations: a term in E_P /
 * E_gap is added, and the inverse flag flips its sign to go back. Implausible energies give a
 * warning at a raised debug level, whereas a negative radicand or a zero divisor usually ends the
 * run.
 */
#include "interface_to_input_parser/input_kp_parameters.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "control_routines/control_numeric.hpp"
#include "input_parser/constants_and_scaling.hpp"

#include <algorithm>
#include <cmath>

namespace sq3::input_kp_parameters {

namespace {

constexpr double third = 0.3333333333333333;
constexpr double ninth = 0.1111111111111111;
constexpr double two_thirds = 0.6666666666666666;
constexpr double sqrt2 = 1.4142135623730951;

int debuglevel() {
    return system_specific_module::debuglevel;
}

// Direction names may carry trailing blanks. A leading blank is kept and makes the name fail the
// comparisons.
std::string_view rtrim(std::string_view s) {
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

void value_line(const char* label, double v) {
    out::print({label, v, " [eV]"});
}

constexpr const char* usually = "Usually E_P is or the order ~20 eV and E_gap is of the order ~1 eV.";

// The plausibility warning of the 6-band -> 8-band routines.
void warn_zb(const char* first, double e_p, double e_g) {
    // This is a warning and nothing more; the conversion goes on with the same values. Equal
    // energies pass in silence.
    if (debuglevel() > 0 && e_g > e_p) {
        out::print({first});
        out::print({usually});
        value_line(" E_P   = ", e_p);
        value_line(" E_gap = ", e_g);
    }
}

void warn_wz(const char* first, double e_p1, double e_p2, double e_g) {
    if (debuglevel() > 0 && (e_g > e_p1 || e_g > e_p2)) {
        out::print({first});
        out::print({usually});
        value_line(" E_P1  = ", e_p1);
        value_line(" E_P2  = ", e_p2);
        value_line(" E_gap = ", e_g);
    }
}

// The warnings of get_s, get_ep_from_s and get_electronmass, whose first two
// lines are written as they stand.
void warn_exact(const char* first, double e_p, double e_g) {
    out::line(first);
    out::line(" Usually E_P is or the order ~20 eV and E_gap is of the order ~1 eV.");
    value_line(" E_P   = ", e_p);
    value_line(" E_gap = ", e_g);
}

// A zero that a formula would divide by ends the run: the result would be an
// infinity or NaN carried into every k.p parameter.
void nonzero(const char* routine, const char* what, double v) {
    // The comparison is exact: a zero of either sign stops, a very small value passes.
    if (v == 0) stop(std::string("Error ") + routine + ": Division by zero => " + what + " = 0.");
}

} // namespace

// Kappa enters N+ and N- with opposite signs, so their sum is -6 * g3 whatever kappa is. Gammas 7,
// 2, 3 with kappa = 1 give L = -7 - 8 - 1 = -16, M = 4 - 7 - 1 = -4, N+ = -9 - 3 - 1 = -13 and N-
// = 3 - 9 + 1 = -5.
void convert_gamma_kappa_to_lmn(double g1, double g2, double g3, double kappa, double& l, double& m,
                                double& nplus, double& nminus) {
    l = -g1 - 4 * g2 - 1;
    m = 2 * g2 - g1 - 1;
    nplus = -3 * g3 - 3 * kappa - 1;
    nminus = 3 * kappa - 3 * g3 + 1;
}

void convert_gamma_to_lmn_zb(double g1, double g2, double g3, double& l, double& m, double& n) {
    double nplus = 0, nminus = 0;
    // Kappa cancels in the sum of N+ and N-, so passing 0 does not affect n.
    convert_gamma_kappa_to_lmn(g1, g2, g3, 0.0, l, m, nplus, nminus);
    n = nplus + nminus;
}

// Solves L + 2M = -3 * g1 - 3, L - M = -6 * g2 and N = -6 * g3. Kappa cannot be regained here,
// because N is already the sum of both parts.
void convert_lmn_to_gamma_zb(double l, double m, double n, double& g1, double& g2, double& g3) {
    g1 = -(l + 2 * m) / 3 - 1;
    g2 = -(l - m) / 6;
    g3 = -n / 6;
}

// Seven outputs come from six inputs, so they are tied: L1 - M1 equals N1, both being 2 * A5. The
// reverse function relies on this tie and reads A5 from N1 alone.
void convert_gamma_to_lmn_wz(double a1, double a2, double a3, double a4, double a5, double a6, double& l1,
                             double& l2, double& m1, double& m2, double& m3, double& n1, double& n2) {
    l1 = a2 + a4 + a5 - 1;
    l2 = a1 - 1;
    m1 = a2 + a4 - a5 - 1;
    m2 = a1 + a3 - 1;
    m3 = a2 - 1;
    n1 = 2 * a5;
    n2 = a6 * sqrt2;
}

void convert_lmn_to_gamma_wz(double l1, double l2, double m1, double m2, double m3, double n1, double n2,
                             double& a1, double& a2, double& a3, double& a4, double& a5, double& a6) {
    a1 = l2 + 1;
    a2 = m3 + 1;
    a3 = m2 - l2;
    // L1 + M1 is 2 * (A2 + A4 - 1); taking off 2 * M3 = 2 * (A2 - 1) leaves 2 * A4.
    a4 = (l1 + m1 - 2 * m3) * 0.5;
    a5 = n1 * 0.5;
    a6 = n2 * 0.5 * sqrt2;
}

void convert_lmn_toforeman(const std::array<double, 7>& e, foreman_wz& rec) {
    rec.l1 = e[0];
    rec.l2 = e[1];
    rec.m1 = e[2];
    rec.m2 = e[3];
    rec.m3 = e[4];
    // e holds L1, L2, M1, M2, M3, N1, N2. Symmetrized, N is cut into equal halves; otherwise N-
    // takes the matching M, so N1 pairs with M1 in e[2] and N2 with M2 in e[3]. Both ways keep N+
    // + N- equal to N.
    if (control_numeric::kpvvtermsymmetrizationl) {
        rec.n1plus = rec.n1minus = e[5] * 0.5;
        rec.n2plus = rec.n2minus = e[6] * 0.5;
    } else {
        rec.n1plus = get_kp_parameter_n_foreman("N+", e[5], e[2]);
        rec.n2plus = get_kp_parameter_n_foreman("N+", e[6], e[3]);
        rec.n1minus = get_kp_parameter_n_foreman("N-", e[5], e[2]);
        rec.n2minus = get_kp_parameter_n_foreman("N-", e[6], e[3]);
    }
}

// N+ is defined as N less the N- of this same function, so the parts add up to N, and a change to
// the N- rule carries over to N+. N = -18 and M = -4 give N- = -4 and N+ = -14.
double get_kp_parameter_n_foreman(std::string_view n_c, double n, double m) {
    if (n_c == "N-") return m;
    if (n_c == "N+") return n - get_kp_parameter_n_foreman("N-", n, m);
    stop("Error Get_kp_Parameter_N_Foreman: N_C ill-defined.");
}

// The sum is taken before the parts are overwritten. n is set even when the flag is off and the
// parts stay as they came.
void symmetrizedvvhamiltonian(double& nplus, double& nminus, double& n) {
    n = nplus + nminus;
    if (control_numeric::kpvvtermsymmetrizationl) nplus = nminus = n * 0.5;
}

double get_n(double nplus, double nminus) {
    return nplus + nminus;
}

// Solves the N+ or the N- line of convert_gamma_kappa_to_lmn for kappa, so n is one part here and
// not the total. With g3 = 3, N+ = -13 gives -(-13 + 1 + 9) / 3 = 1, and N- = -5 gives (-5 - 1 +
// 9) / 3 = 1.
double get_kappa(double n, double g3, std::string_view n_c) {
    if (n_c == "N+") return -(n + 1 + 3 * g3) / 3;
    if (n_c == "N-") return (n - 1 + 3 * g3) / 3;
    out::print({"Error Get_kappa: N_C ill-defined. N_C = " + std::string(n_c)});
    stop();
}

double approximate_kappa(double a, double b) {
    return a / 3 - b / 6 - third;
}

// For a set split by N- = M, H2 vanishes and H1 equals M.
void convert_lmn_to_fgh1h2(double l, double m, double nplus, double nminus, double& f, double& g, double& h1,
                           double& h2) {
    f = (l + 2 * nplus) * third;
    g = (l - nplus) * third;
    h1 = (m + nminus) * 0.5;
    h2 = (m - nminus) * 0.5;
}

// sigma, pi and delta are F, H1 and G of the function above divided by -6; H2 has no counterpart
// here.
void convert_lmn_to_foreman(double l, double m, double nplus, double nminus, double& sigma, double& pi,
                            double& delta) {
    sigma = -(l + 2 * nplus) / 18;
    pi = -(m + nminus) / 12;
    delta = -(l - nplus) / 18;
}

// Gives the same result as going through L, M, N with the split N- = M and then
// convert_lmn_to_foreman. delta comes first because the other two use it. Gammas 7, 2, 3 give
// delta = 1/9 and pi = 1/6 + 1/2 = 2/3, which equals -(M + N-) / 12 = 8/12 for M = N- = -4.
void convert_luttinger_to_foreman(double g1, double g2, double g3, double& sigma, double& pi, double& delta) {
    delta = (g1 + g2 - 3 * g3 + 1) * ninth;
    pi = 1.5 * delta + (g3 - g2) * 0.5;
    sigma = (g2 + g3) * 0.5 - delta * 0.5;
}

// c2 is the square of C and turns negative when g3 is smaller than g2 in magnitude, which is why
// the next function tests its radicand.
void convert_luttinger_to_abc(double g1, double g2, double g3, double& a, double& b, double& c2) {
    a = -g1;
    b = -2 * g2;
    c2 = 12 * (g3 * g3 - g2 * g2);
}

void convert_abc_to_holemassesiso(double a, double b, double c2, std::string_view, double& m_hh, double& m_lh,
                                  double& m_so) {
    double bb = 0;
    // b is a divisor inside the radicand, so for b = 0 bb stays 0 and the heavy and light masses
    // coincide. Gammas 7, 2, 2 give A = -7, B = -4, C^2 = 0; the radicand is 1, bb = -4 * 0.4 *
    // 2.5 = -4, and the masses become 1/3, 1/11 and 1/7.
    if (b != 0) {
        const double radicand = 1 + 4 * c2 / (9 * b * b);
        if (radicand < 0)
            stop("Error Convert_ABC_to_HoleMassesIso: negative radicand 1 + 4C^2/(9B^2) = " +
                 out::sformat("(ES23.15)", {radicand}));
        bb = b * 0.4 * (1.5 * std::sqrt(radicand) + 1);
    }
    // The three divisors are tested before the first assignment, so no output is half written when
    // one of them is zero.
    nonzero("Convert_ABC_to_HoleMassesIso", "b - A", bb - a);
    nonzero("Convert_ABC_to_HoleMassesIso", "-b - A", -bb - a);
    nonzero("Convert_ABC_to_HoleMassesIso", "A", a);
    m_hh = 1 / (bb - a);
    m_lh = 1 / (-bb - a);
    m_so = -1 / a;
    if (debuglevel() > 2 && m_hh < 0)
        out::line(" Info Convert_ABC_to_HoleMassesIso: m_hh is negative (for isotropic approximation).");
}

void luttinger_to_soholemassiso(double g1, double e_g, double e_p, double delta, double& m_so) {
    nonzero("Luttinger_to_soHoleMassIso", "E_gap", e_g);
    nonzero("Luttinger_to_soHoleMassIso", "E_gap + Delta", e_g + delta);
    // With g1 = 7, E_gap = 1, Delta = 0.5 and E_P = 18 the second term is 9 / 4.5 = 2, so 1/m_so =
    // 5 and m_so = 0.2. The inverse can reach zero by cancellation, hence its own test.
    const double inverse = g1 - delta * e_p / (3 * e_g * (e_g + delta));
    nonzero("Luttinger_to_soHoleMassIso", "1/m_so", inverse);
    m_so = 1 / inverse;
    if (debuglevel() > 2 && m_so < 0)
        out::line(" Info Luttinger_to_soHoleMassIso: m_so is negative (for isotropic approximation).");
}

void convert_luttinger_to_holemasses(double g1, double g2, double g3, std::string_view directionc,
                                     double& m_hh, double& m_lh) {
    const std::string_view d = rtrim(directionc);
    double ihh = 0, ilh = 0;
    // Axes that are equivalent in a cubic crystal share a formula; directions with negative
    // indices are not accepted. Gammas 7, 2, 3 give inverse heavy-hole masses of 3 along [001],
    // 1.5 along [110] and 1 along [111].
    if (d == "[001]" || d == "[010]" || d == "[100]") {
        ihh = g1 - 2 * g2;
        ilh = g1 + 2 * g2;
    } else if (d == "[011]" || d == "[101]" || d == "[110]") {
        ihh = (2 * g1 - g2 - 3 * g3) * 0.5;
        ilh = (2 * g1 + g2 + 3 * g3) * 0.5;
    } else if (d == "[111]") {
        ihh = g1 - 2 * g3;
        ilh = g1 + 2 * g3;
    } else {
        out::print({"Error Convert_Luttinger_to_HoleMasses: directionC ill-defined."});
        out::print({"directionC = " + std::string(directionc)});
        stop();
    }
    // Each inverse mass travels with a pointer to its output, so both get the same treatment. A
    // zero inverse does not stop the run as elsewhere in these conversions: the mass is returned
    // as 0.
    for (auto [inv, mass] :
         {std::pair<double, double*>{ihh, &m_hh}, std::pair<double, double*>{ilh, &m_lh}}) {
        if (inv == 0) {
            *mass = 0;
            if (debuglevel() > 99)
                out::print(
                    {"Convert_Luttinger_to_HoleMasses: Luttinger parameters lead to division by zero."});
        } else {
            *mass = 1 / inv;
        }
    }
}

void convert_luttinger_to_8x8_zb(double g1, double g2, double g3, double kappa, double e_g, double e_p,
                                 double& g1p, double& g2p, double& g3p, double& kappap, bool inverse) {
    warn_zb("Warning Convert_Luttinger_to_8x8: E_P is smaller that E_gap. Does this makes sense?", e_p, e_g);
    nonzero("Convert_Luttinger_to_8x8", "E_gap", e_g);
    // The signed ratio r serves both directions of the conversion. The thirds and sixths make L
    // and N+ change by r while M and N- stay put, in step with convert_lmn_to_8x8_zb: L = -g1 - 4
    // * g2 - 1 gains r/3 + 4r/6 = r.
    const double r = (inverse ? -1 : 1) * e_p / e_g;
    g1p = g1 - r / 3;
    g2p = g2 - r / 6;
    g3p = g3 - r / 6;
    kappap = kappa - r / 6;
}

void convert_luttinger8x8_to_6x6_zb(double g1p, double g2p, double g3p, double kappap, double e_g, double e_p,
                                    double& g1, double& g2, double& g3, double& kappa) {
    // The way back restores the 6-band values when it gets the same E_gap and E_P as the way
    // there.
    convert_luttinger_to_8x8_zb(g1p, g2p, g3p, kappap, e_g, e_p, g1, g2, g3, kappa, true);
}

void convert_luttinger_to_8x8_wz(const std::array<double, 6>& a, double e_g, double e_p1, double e_p2,
                                 std::array<double, 6>& ap, bool inverse) {
    warn_wz("Warning Convert_Luttinger_to_8x8: E_P1 or E_P2 is smaller that E_gap. Does this makes sense?",
            e_p1, e_p2, e_g);
    nonzero("Convert_Luttinger_to_8x8_wz", "E_gap", e_g);
    const double sign = inverse ? -1 : 1;
    const double r1 = e_p1 / e_g, r2 = e_p2 / e_g;
    const double r12 = 2 * r1 * r2;
    if (r12 < 0)
        stop("Error Convert_Luttinger_to_8x8_wz: negative radicand 2 E_P1 E_P2 / E_gap^2 = " +
             out::sformat("(ES23.15)", {r12}));
    // A1 gains r2 and A3 loses it, so M2 = A1 + A3 - 1 is unchanged. A4 and A5 each gain r1/2, so
    // L1 grows by r1 while M1, which contains A4 - A5, keeps its value.
    ap = {a[0] + sign * r2,       a[1],
          a[2] - sign * r2,       a[3] + sign * r1 * 0.5,
          a[4] + sign * r1 * 0.5, a[5] + sign * std::sqrt(r12) * 0.5};
}

void convert_luttinger8x8_to_6x6_wz(const std::array<double, 6>& ap, double e_g, double e_p1, double e_p2,
                                    std::array<double, 6>& a) {
    convert_luttinger_to_8x8_wz(ap, e_g, e_p1, e_p2, a, true);
}

void convert_lmn_to_8x8_zb(double l, double m, double nplus, double nminus, double e_g, double e_p,
                           double& lp, double& mp, double& nplusp, double& nminusp, bool inverse) {
    warn_zb("Warning Convert_LMN_to_8x8: E_P is smaller that E_gap. Does this makes sense?", e_p, e_g);
    if (e_g == 0) stop("Error Convert_LMN_to_8x8: Division by zero => E_gap = 0.");
    // E_P = 18 and E_gap = 1.5 give r = 12, which moves L from -16 to -4 and N+ from -13 to -1.
    // The inputs are passed by value, so the outputs may name the same variables.
    const double r = (inverse ? -1 : 1) * e_p / e_g;
    lp = l + r;
    mp = m;
    nplusp = nplus + r;
    nminusp = nminus;
}

void convert_lmn_to_8x8_wz(const foreman_wz& in, double e_g, double e_p1, double e_p2, foreman_wz& out,
                           bool inverse) {
    warn_wz("Warning Convert_LMN_to_8x8_wz: E_P1 or E_P2 is smaller that E_gap. Does this makes sense?", e_p1,
            e_p2, e_g);
    if (e_g == 0) stop("Error Convert_LMN_to_8x8: Division by zero => E_gap = 0.");
    // The product goes under the square root for N2+ below. The parameter out hides the namespace
    // of that name, but a name before :: is looked up among namespaces and types, so out::sformat
    // still resolves.
    if (e_p1 * e_p2 < 0)
        stop("Error Convert_LMN_to_8x8_wz: negative radicand E_P1 E_P2 = " +
             out::sformat("(ES23.15)", {e_p1 * e_p2}));
    const double sign = inverse ? -1 : 1;
    // Listed in the order of foreman_wz, both N+ parts before both N- parts. The result is built
    // apart from the output, so in and out may be the same object.
    const foreman_wz r = {in.l1 + sign * e_p1 / e_g,
                          in.l2 + sign * e_p2 / e_g,
                          in.m1,
                          in.m2,
                          in.m3,
                          in.n1plus + sign * e_p1 / e_g,
                          in.n2plus + sign * std::sqrt(e_p1 * e_p2) / e_g,
                          in.n1minus,
                          in.n2minus};
    out = r;
}

void convert_foreman_to8x8(double sigma, double pi, double delta, double e_g, double e_p, double& sigmap,
                           double& pip, double& deltap, bool inverse) {
    warn_zb("Warning Convert_Foreman_to8x8: E_P is smaller that E_gap. Does this makes sense?", e_p, e_g);
    nonzero("Convert_Foreman_to8x8", "E_gap", e_g);
    // sigma is -(L + 2 * N+) / 18, and L and N+ both grow by E_P / E_gap, which gives the sixth.
    // delta depends on L - N+ and pi on M + N-, so neither moves.
    sigmap = sigma - (inverse ? -1 : 1) * e_p / (6 * e_g);
    pip = pi;
    deltap = delta;
}

double get_p(double e_p, const std::function<void()>& place) {
    const double radicand = e_p * derived_constants::h2b2m_evaa2;
    // E_P = 0 is accepted and gives P = 0. For a negative value, a caller that passed a callback
    // has it handed to stop_at to show where the value stands; an empty callback leads to the
    // plain stop.
    if (radicand < 0) {
        const std::string text =
            "Error get_P: negative radicand E_P * hbar^2/2m0 = " + out::sformat("(ES23.15)", {radicand}) +
            " eV^2 A^2";
        if (place) stop_at(text, place);
        stop(text);
    }
    return std::sqrt(radicand);
}

double get_e_p(double p) {
    nonzero("get_E_P", "hbar^2/2m0", derived_constants::h2b2m_evaa2);
    return p * p / derived_constants::h2b2m_evaa2;
}

double get_f(double s) {
    return (s - 1) * 0.5;
}

// This is c in 1/m = S + E_P * c. Without spin-orbit splitting it reduces to 1 / E_gap.
double conductionbandcorrection_zb(double e_g, double delta) {
    nonzero("ConductionBandCorrection", "E_gap * (E_gap + Delta)", e_g * (e_g + delta));
    return (e_g + delta * two_thirds) / (e_g * (e_g + delta));
}

double conductionbandcorrection_wz(double e_g, double delta1, double delta2, double delta3,
                                   std::string_view directionc) {
    const std::string_view d = rtrim(directionc);
    if (d != "parallel" && d != "perpendicular") {
        out::print({"Error ConductionBandCorrection: directionC ill-defined. directionC = " +
                    std::string(directionc)});
        stop();
    }
    // For delta1 = 0 and delta2 = delta3 = Delta / 3 this becomes E_gap * (E_gap + Delta), and
    // both directions then return the zincblende correction. That makes a handy check after any
    // change to the two formulas.
    const double den = (e_g + delta1 + delta2) * (e_g + 2 * delta2) - 2 * delta3 * delta3;
    if (d == "parallel") {
        nonzero("ConductionBandCorrection", "D", den);
        return (e_g + 2 * delta2) / den;
    }
    nonzero("ConductionBandCorrection", "E_gap * D", e_g * den);
    return ((e_g + delta1 + delta2) * (e_g + delta2) - delta3 * delta3) / (e_g * den);
}

namespace {

double s_from(double m_c, double e_g, double e_p, double c) {
    if (debuglevel() > 0 && e_g > e_p)
        warn_exact(" Warning Get_S: E_P is smaller that E_gap. Does this makes sense?", e_p, e_g);
    if (m_c == 0) stop("Error Get_S: Division by zero => conduction band effective mass m_c = 0.");
    return 1 / m_c - e_p * c;
}

double ep_from(double e_g, double s, double m_c, double c) {
    if (m_c == 0) stop("Error Get_Ep_from_S: Division by zero => cb_mass = 0.");
    // c is a divisor here but a factor in s_from and mass_from, so this function alone of the
    // three needs the test. c can vanish although its denominator does not, for zincblende at
    // E_gap = -2/3 * Delta.
    nonzero("Get_Ep_from_S", "conduction-band correction", c);
    const double e_p = (1 / m_c - s) / c;
    if (debuglevel() > 0 && e_p < e_g)
        warn_exact(" Warning Get_Ep_from_S: E_P is smaller that E_gap. Does this makes sense?", e_p, e_g);
    return e_p;
}

double mass_from(double s, double e_g, double e_p, double c) {
    if (debuglevel() > 0 && e_g > e_p)
        warn_exact(" Warning Get_ElectronMass: E_P is smaller that E_gap. Does this makes sense?", e_p, e_g);
    nonzero("Get_ElectronMass", "E_P * c + S", e_p * c + s);
    return 1 / (e_p * c + s);
}

// c of the zincblende routines, with their own name in the zero stop.
double correction_zb(const char* routine, double e_g, double delta) {
    // Same formula as conductionbandcorrection_zb, but the stop text names the routine that the
    // caller used.
    nonzero(routine, "E_gap * (E_gap + Delta)", e_g * (e_g + delta));
    return (e_g + delta * two_thirds) / (e_g * (e_g + delta));
}

} // namespace

// Together with get_ep_from_s_zb this forms an inverse pair. m = 0.1, E_gap = 1, Delta = 0.5 and
// E_P = 9 give c = 8/9 and S = 10 - 8 = 2; feeding S = 2 back gives (10 - 2) / (8/9) = 9.
double get_s_zb(double m_c, double e_g, double e_p, double delta) {
    if (debuglevel() > 0 && e_g > e_p)
        warn_exact(" Warning Get_S: E_P is smaller that E_gap. Does this makes sense?", e_p, e_g);
    if (m_c == 0) stop("Error Get_S: Division by zero => conduction band effective mass m_c = 0.");
    return 1 / m_c - e_p * correction_zb("Get_S", e_g, delta);
}

double get_ep_from_s_zb(double e_g, double s, double m_c, double delta) {
    // ep_from tests the mass again, but its arguments are evaluated before the call, so without
    // this line a zero gap would be reported ahead of a zero mass.
    if (m_c == 0) stop("Error Get_Ep_from_S: Division by zero => cb_mass = 0.");
    return ep_from(e_g, s, m_c, correction_zb("Get_Ep_from_S", e_g, delta));
}

double get_electronmass_zb(double s, double e_g, double e_p, double delta) {
    if (debuglevel() > 0 && e_g > e_p)
        warn_exact(" Warning Get_ElectronMass: E_P is smaller that E_gap. Does this makes sense?", e_p, e_g);
    const double c = correction_zb("Get_ElectronMass", e_g, delta);
    nonzero("Get_ElectronMass", "E_P * c + S", e_p * c + s);
    return 1 / (e_p * c + s);
}

double get_s_wz(double m_c, double e_g, double e_p, double delta1, double delta2, double delta3,
                std::string_view directionc) {
    // The correction is computed first, so an unknown direction or a zero denominator stops before
    // the mass is looked at.
    const double c = conductionbandcorrection_wz(e_g, delta1, delta2, delta3, directionc);
    return s_from(m_c, e_g, e_p, c);
}

double get_ep_from_s_wz(double e_g, double s, double m_c, double delta1, double delta2, double delta3,
                        std::string_view directionc) {
    if (m_c == 0) stop("Error Get_Ep_from_S: Division by zero => cb_mass = 0.");
    return ep_from(e_g, s, m_c, conductionbandcorrection_wz(e_g, delta1, delta2, delta3, directionc));
}

double get_electronmass_wz(double s, double e_g, double e_p, double delta1, double delta2, double delta3,
                           std::string_view directionc) {
    return mass_from(s, e_g, e_p, conductionbandcorrection_wz(e_g, delta1, delta2, delta3, directionc));
}

double get_band_gap_zb(double e_c, double e_v, double delta) {
    // The valence-band top lies Delta / 3 above E_v: E_c = 1.5, E_v = 0 and Delta = 0.3 give a gap
    // of 1.4.
    return e_c - (e_v + delta / 3);
}

double get_band_gap_wz(double e_c, double e_v, double delta1, double delta2, double delta3) {
    const double d = (delta1 - delta2) * 0.5;
    // The gap is measured from the highest of three valence-band edges, since their order depends
    // on the splittings. With delta1 = 0 and delta2 = delta3 = 0.1, d = -0.05 and r = 0.15, so the
    // edges lie at 0.1, 0.1 and -0.2 from E_v, which matches the zincblende case with Delta = 0.3.
    const double r = std::sqrt(d * d + 2 * delta3 * delta3);
    return e_c - std::max({e_v + delta1 + delta2, e_v + d + r, e_v + d - r});
}

} // namespace sq3::input_kp_parameters
