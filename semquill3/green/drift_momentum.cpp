/*
 * Steers the drift vectors of the two contacts from one potential solution to the next. Each call
 * for a contact records the end curvatures, leaves early before the first Poisson step or at zero
 * voltage, and otherwise moves the stored vector by a step weighted with one minus the damping.
 * The two vectors are file-level state shared by all calls, so results depend on the order and
 * number of calls. Reaching the limit in the slope mode also changes a global switch that selects
 * the mode of later calls.
 */
#include "green/drift_momentum.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "green/global_variables.hpp"
#include "green/negf_files.hpp"
#include "green/numerical_constants.hpp"

#include <cmath>
#include <string>

namespace sq3::input_driver_mod {

// Returns the damping, not the step weight: the caller uses one minus this value. A
// density_convergence of 0.05 selects entry 2.
double getdriftvectordamping() {
    const double c = global_variables::density_convergence;
    const int s = c > 0.1 ? 1 : (c > 0.01 ? 2 : 3);
    const double d = at1(numerical_constants::drift_dampingv, s);
    out::write("(A,I1,A,F12.6,A)", {" Using drift-damping-", s, " = ", d, "."});
    return d;
}

} // namespace sq3::input_driver_mod

namespace sq3::functions {

namespace {

namespace gv = global_variables;
namespace nc = numerical_constants;

double drift = 0.0;
double rdrift = 0.0;

void reset() {
    drift = rdrift = 0.0;
}
// Hands reset to run_state; without a reset these file-level values keep their last state as long
// as the process lives.
const run_state::registrar registered{reset};

// The value a drift vector of the input has when it was not given.
constexpr double not_given = -1e-10;
// 3 pi^2: (3 pi^2 n)^(1/3) is the Fermi wave vector of the density n.
constexpr double three_pi_squared = 29.608813203268074;

std::string contact_file(const char* name) {
    return gv::greendirectoryc + gv::greendirectorycontactc + name;
}

// One value appended to a history file, which is created when missing.
void append_value(const char* name, double value) {
    result_stream f = negf_files::append_or_create(contact_file(name), "get_drift_momentum");
    negf_files::write_row(f, {value});
}

// Clearing given_slopel has an effect beyond this call: unless it is set again, the slope branch
// of get_drift_momentum is then entered only through entropicl.
void maximum_reached() {
    out::print({" "});
    out::print({"attention: have reached the maximum drift momentum!!!"});
    out::print({"now using finite slope in the poisson potential"});
    gv::given_slopel = false;
    out::print({" "});
}

} // namespace

double get_drift_momentum(int i, double voltage) {
    // A pure query: it returns before the messages and the history files, so it can be repeated
    // without adding rows.
    if (i == 0) return drift;
    out::print({"Determine the drift vector for the shifted Fermi distribution in the contacts."});
    if (i == 1) {
        out::print({"left  contact:  voltage = ", voltage, " [V]"});
    } else if (i == 2) {
        out::print({"right contact:  voltage = ", voltage, " [V]"});
    } else {
        out::print({"Error get_drift_momentum: i = ", i, ", voltage = ", voltage, " [V]"});
        stop();
    }

    const auto& u = gv::potentialv;
    const int nz = nc::nz;
    const double d2 = nc::delta * nc::delta;
    // Second differences centred on points 2 and nz - 1, the innermost positions that still use
    // the end points. They need nz >= 3.
    const double left_curvature = (u(3) + u(1) - 2.0 * u(2)) / d2;
    const double right_curvature = (u(nz) + u(nz - 2) - 2.0 * u(nz - 1)) / d2;
    append_value("second_derleft.dat", left_curvature);
    append_value("second_derright.dat", right_curvature);

    // The two curvatures appended just above are wiped again here, so the histories begin with the
    // first call made once poisson_counter has reached 1.
    if (gv::poisson_counter < 1) {
        // Before the first Poisson step the histories start empty.
        negf_files::create_empty(contact_file("second_derleft.dat"), "get_drift_momentum");
        negf_files::create_empty(contact_file("second_derright.dat"), "get_drift_momentum");
        if (gv::entropicl) {
            drift = gv::left_drift == not_given ? 0.0 : gv::left_drift;
            rdrift = gv::right_drift == not_given ? 0.0 : gv::right_drift;
        } else {
            drift = rdrift = 0.0;
        }
        return 0.0;
    }
    // Besides resetting both contacts, this return protects the slope mode below, which divides by
    // the voltage.
    if (voltage == 0.0) {
        drift = rdrift = 0.0;
        return 0.0;
    }

    const double w = 1.0 - input_driver_mod::getdriftvectordamping();
    double kmax = 0.0;
    if (gv::driftvector_maximum < 0.0) {
        // The lower of the two contact densities sets the limit, so one bound holds for both
        // contacts. A driftvector_maximum of zero or more replaces it. The factor 10 in the
        // messages converts 1/Angstrom to 1/nm.
        kmax = std::min(std::cbrt(three_pi_squared * gv::dopingv(1)),
                        std::cbrt(three_pi_squared * gv::dopingv(nz)));
        out::write("(A,F16.9,A)", {" maximum drift vector set to ", 10.0 * kmax, " [nm^-1]."});
    } else {
        kmax = gv::driftvector_maximum;
        out::write("(A,F16.9,A)",
                   {" maximum drift vector set to ", 10.0 * kmax, " [nm^-1] (via input file)."});
    }

    if (!gv::zero_driftvector_in_contactsl) {
        out::print({" Calculating the drift vector... (zero-drift = no)"});
        const double off = std::fabs(gv::off_drift);
        if (gv::given_slopel || gv::entropicl) {
            out::print({"poisson slope set constant - trying to achieve voltage via drift"});
            // The step is proportional to the part of the voltage the potential does not yet drop,
            // and vanishes when u(nz) - u(1) equals voltage plus built-in potential. With 0.1 V,
            // no built-in potential, a drop of 0.08 V, w = 0.5 and a length of 1000, s = 0.5 *
            // 0.02 / 0.1 / 1000 = 1e-4.
            const double s =
                w * (voltage + gv::built_in_potential + u(1) - u(nz)) / voltage / nc::devicelength;
            // Contact 1 drifts along +s, contact 2 against it; a step past
            // the maximum is taken back.
            double& d = i == 1 ? drift : rdrift;
            const double step = i == 1 ? s : -s;
            d += step;
            // The offset widens the limit: kmax = 0.02 and off = 0.005 allow magnitudes up to
            // 0.025. A step beyond it is undone as a whole, so the vector stays at its previous
            // value and is not set to the limit.
            if (std::fabs(d) - off > kmax) {
                d -= step;
                maximum_reached();
            }
            out::print({"drift", d, "<", kmax});
        } else if (gv::use_max_driftvectorl) {
            out::print({" Set the drift vector to its maximum. (use-maximum-drift-vector = yes)"});
            // Sets both contacts whichever one was asked for, with opposite signs.
            drift = kmax;
            rdrift = -kmax;
        } else {
            const double c = i == 1 ? left_curvature : right_curvature;
            double& d = i == 1 ? drift : rdrift;
            if (std::fabs(gv::min_potv(1) - gv::min_potv(2)) < 0.002) d -= 100.0 * w * c;
            if (std::fabs(d) - off > kmax) {
                d += 100.0 * w * c;
                out::print({"attention: have reached the maximum drift momentum!!!"});
            }
            (i == 1 ? gv::left_drift : gv::right_drift) = d;
        }
    }

    // Only calls for the left contact that get this far add a row to the drift history.
    if (i == 2) return rdrift;
    append_value("multi_drift.dat", drift);
    return drift;
}

} // namespace sq3::functions
