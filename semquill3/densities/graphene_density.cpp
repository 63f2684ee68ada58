/*
 * Computes the graphene charge density from the Fermi integral of a linear band, or its slope with
 * the potential. calculate_class_dens_graphene derives the velocity from the hopping energy,
 * shifts the Dirac point by the potential and calls densitygraphene once, or once per energy step
 * when a potential fluctuation is set. The sheet result is then divided by the layer thickness.
 * Nothing is stored between calls, but betav, the band edges and the numeric controls must be set
 * first.
 */
#include "densities/graphene_density.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "numerical_library/fermi_functions/fermi_functions.hpp"
#include "numerical_library/integration/generalmath.hpp"
#include "store_data/physical_data.hpp"

#include <cmath>
#include <string>

namespace sq3::graphene_density {

namespace {

constexpr double pi = 3.141592653589793;
constexpr double sqrt3_half = 0.8660254037844386;

double abs_q() {
    return std::abs(mod_physical_constants::electron_charge);
}

// Fortran nint: rounds half away from zero.
long nint(double x) {
    return std::lround(x);
}

} // namespace

double fermi_velocity(double gamma0) {
    if (gamma0 == 0.0) {
        out::print({"Error calculate_class_dens_graphene: gamma0 = 0"});
        stop();
    }
    // The sign of gamma0 does not matter: both 3 and -3 eV give about 9.7e5 m/s. Zero is refused
    // above because densitygraphene divides by the velocity squared.
    return std::abs(gamma0) * sqrt3_half * abs_q() * lattice_constant_a /
           mod_physical_constants::reduced_planck_constant;
}

double densitygraphene(std::string_view chargec, double e_fermi, double e_dirac, double v_f, bool print,
                       int deriv, double precision) {
    const double kt = 1.0 / physical_data::betav;
    const double eta = chargec == "el" ? physical_data::betav * (e_fermi - e_dirac)
                                       : -physical_data::betav * (e_fermi - e_dirac);
    const double hv = mod_physical_constants::reduced_planck_constant * v_f;
    if (deriv != 0) {
        // The derivative of F_1 is F_0, and the chain rule brings beta |q|, which cancels one of
        // the two factors kt. Raising the potential lowers the Dirac point, so electrons gain and
        // holes lose, hence the sign below.
        const double d = 2.0 * fermi_functions::fermi0_0(eta, precision) * kt * abs_q() / (pi * hv * hv);
        return chargec == "el" ? d : -d;
    }
    const double f1 = fermi_functions::fermi1_1(eta, precision);
    if (print) {
        out::write("(A,ES24.14,A)", {" FermiLevel = ", e_fermi / abs_q(), " [eV]"});
        out::write("(A,ES24.14,A,ES24.14)", {" argument = ", eta, " fermi1_1 = ", f1});
    }
    return 2.0 * f1 * kt * kt / (pi * hv * hv);
}

double calculate_class_dens_graphene(int adr, double phi, std::string_view chargec, int band, double e_fermi,
                                     bool print, int deriv, double precision) {
    if (band != 0 && band != 2) return 0.0;
    const bool shout = print && deriv == 0;
    if (shout)
        out::write("(A,EN16.6,A,  EN16.6,A)",
                   {" Using fixed lattice constants for graphene: a = ", lattice_constant_a * 1e9,
                    ", c = ", lattice_constant_c * 1e9, " [nm]"});
    const double v_f = fermi_velocity(control_numeric::tightbindingparametersv[1]);
    if (shout) out::write("(A,EN16.6,A)", {" graphene: Fermi velocity = ", v_f, " [m/s]"});
    const double e_dirac =
        (chargec == "el" ? physical_data::e_cm(2, adr) : physical_data::e_vm(2, adr)) - abs_q() * phi;

    double n_s = 0.0;
    const double sigma = control_numeric::potentialfluctuation;
    if (sigma == 0.0) {
        n_s = densitygraphene(chargec, e_fermi, e_dirac, v_f, shout, deriv, precision);
    } else {
        // Gaussian smearing of the Dirac point over +-f sigma in steps of the
        // energy grid (the reader refuses a zero step with a fluctuation).
        const double sigma_e = abs_q() * sigma;
        const double step = abs_q() * control_numeric::fluctuationenergygridstep;
        // For sigma 0.05 V, factor 3 and step 0.01 V, n is 30 and h is 15, so the loop takes 31
        // points from -0.15 to +0.15 eV around e_dirac. An odd n widens the range: 5 gives h = 3.
        const long n = nint(sigma_e * 2.0 * control_numeric::fluctuation_sigma_factor / step);
        const long h = nint(static_cast<double>(n) * 0.5);
        for (long i = -h; i <= h; ++i) {
            const double e = e_dirac + static_cast<double>(i) * step;
            // The energy grid moves with e_dirac, so the weights do not depend on the potential
            // and the same sum also smears the derivative. Only the central point prints.
            n_s += densitygraphene(chargec, e_fermi, e, v_f, shout && i == 0, deriv, precision) *
                   generalmath::gaussiandistribution(e, e_dirac, sigma_e) * step;
        }
    }
    const double n_v = n_s / sheet_thickness;
    if (shout) {
        const std::string c(chargec);
        out::write("(A,A2,A,EN16.6,A)", {" graphene  sheet density (", c, ") = ", n_s * 1e-4, " [cm^-2]"});
        out::write("(A,A2,A,EN16.6,A)", {" graphene volume density (", c, ") = ", n_v * 1e-6, " [cm^-3]"});
    }
    // With deriv 0 both carriers come out as magnitudes; the sign of the electron charge is not
    // applied here.
    return abs_q() * n_v;
}

} // namespace sq3::graphene_density
