/*
 * Integrates tabulated data and prints the message of a Simpson refinement that ran out of stages.
 * The table routine checks sizes and limits before it forms a subscript, passes the limiting
 * abscissas to davint and returns the integral only when the status is davint_ok. Each failure
 * prints its cause and then calls stop().
 */
#include "numerical_library/integration/mod_numericalintegration.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "tabulated_integration/davint.hpp"

namespace sq3::mod_numericalintegration {

// Called by the qsimp template after its last stage; defined here, it spares the header the output
// include.
void detail::qsimp_not_converged(int stage) {
    out::print({"Error qsimp: Too many steps in qsimp. j = ", stage});
}

double integratearray(std::span<const double> abscissav, std::span<const double> arrayv,
                      std::optional<int> lowerlimit, std::optional<int> upperlimit) {
    const int n = static_cast<int>(abscissav.size());
    if (arrayv.size() != abscissav.size()) {
        out::print({"Error IntegrateArray: N /= SIZE(ArrayV)"});
        out::print({"N               = ", n});
        out::print({"SIZE(AbscissaV) = ", n});
        out::print({"SIZE(ArrayV)    = ", static_cast<int>(arrayv.size())});
        stop();
    }
    const int lower = lowerlimit.value_or(1);
    const int upper = upperlimit.value_or(n);
    // Both limits index the abscissas: each must lie in 1..N.
    if (lower < 1) {
        out::print({"Error IntegrateArray: DAVINT"});
        out::print({"LowerLimit < 1"});
        out::print({"LowerLimit = ", lower});
        out::print({"1          = ", 1});
        stop();
    }
    // An empty table ends here or above: n is 0, so the default lower limit 1 already exceeds it.
    if (lower > n) {
        out::print({"Error IntegrateArray: DAVINT"});
        out::print({"LowerLimit > N"});
        out::print({"LowerLimit = ", lower});
        out::print({"N          = ", n});
        stop();
    }
    if (upper > n) {
        out::print({"Error IntegrateArray: DAVINT"});
        out::print({"UpperLimit > N"});
        out::print({"UpperLimit = ", upper});
        out::print({"N          = ", n});
        stop();
    }
    if (upper < 1) {
        out::print({"Error IntegrateArray: DAVINT"});
        out::print({"UpperLimit < 1"});
        out::print({"UpperLimit = ", upper});
        out::print({"1          = ", 1});
        stop();
    }
    double integral = 0.0;
    int ierr = 0;
    // The rule takes its limits as abscissa values, not indices: limits 2 and 4 integrate from
    // abscissav[1] to abscissav[3]. The checks above keep both subscripts within 0..n-1.
    tabulated_integration::davint(abscissav, arrayv, n, abscissav[static_cast<std::size_t>(lower - 1)],
                                  abscissav[static_cast<std::size_t>(upper - 1)], integral, ierr);
    if (ierr != tabulated_integration::davint_ok) {
        out::print({"Error IntegrateArray: DAVINT"});
        out::print({"It seems that the integration could not be performed correctly."});
        out::print({"IERR = ", ierr});
        stop();
    }
    return integral;
}

} // namespace sq3::mod_numericalintegration
