// The densities of a quantum solver's states and their derivatives with respect to the potential: occupied
// states of a dot, Fermi-Dirac integrals over the free directions of wells (orders 0 and -1) and wires
// (orders -1/2 and -3/2) for one k point, and the numerical integration over the k grid otherwise.
//
// For the current state with sign s (-1 electron-like, +1 hole-like) and energy E, the reduced energy is
// eta = -s beta (EF - E): (EF - E)/kT for electrons, (E - EF)/kT for holes. A cutoff keeps a k-resolved or
// dot energy E' only where s E' <= s cutoff.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "driver/fatal.hpp"
#include "driver/output.hpp"
#include "numerics/units.hpp"
#include "physics/global.hpp"
#include "physics/grid_neighbors.hpp"
#include "physics/quantum_solver.hpp"

namespace semquill {

namespace {

// The polynomial with the coefficients c[0] x^(n-1) + ... + c[n-1], Horner's scheme.
template <std::size_t n> double horner(const double (&c)[n], double x) {
    // The highest power comes first in c: {2, 3, 4} at x = 10 runs through 2 and 23 to 234.
    double sum = 0;
    for (double a : c)
        sum = sum * x + a;
    return sum;
}

constexpr double inverseSqrtPi = 0.5641895835477563;

// exp(2a) / (1 + exp(2a))^2 without overflow.
double bell(double a) {
    // Dividing numerator and denominator by exp(2a) gives 1 / (exp(-a) + exp(a))^2, which is even
    // in a and peaks at 1/4 for a = 0. The clamp keeps the square finite: exp(325) is about 1e141,
    // so s * s stays near 1e282.
    a = std::clamp(a, -325.0, 325.0);
    const double s = 1 / std::exp(a) + std::exp(a);
    return 1 / (s * s);
}

} // namespace

// The occupation 1 / (exp(t) + 1) of a state t = (E - EF)/kT above the Fermi level. Below -37 the
// exponential is under half a rounding unit of 1, so 1 is exact in double precision. Capping t at
// 650 keeps exp finite and the result a tiny positive number instead of zero.
double fermiFunction(double t) {
    if (t <= -37) return 1;
    return 1 / (std::exp(std::min(t, 650.0)) + 1);
}

// The closed form is ln(1 + exp(eta)), evaluated in four ranges. From -37 to -5 the logarithm of a
// number close to 1 would lose digits, so its power series is summed instead; with x at most
// exp(-5) = 0.0067 the first omitted term is below 1e-16 of the result. Under -37 only exp(eta) is
// left, held above zero by the floor at -650, and from 37 on the result is eta itself.
double fermiIntegralZero(double eta) {
    if (eta < -37) return std::exp(std::max(eta, -650.0));
    if (eta < -5) {
        const double x = std::exp(eta);
        return x * (1 - x / 2 + x * x / 3 - x * x * x / 4 + x * x * x * x / 5 - x * x * x * x * x / 6 +
                    x * x * x * x * x * x / 7);
    }
    if (eta < 37) return std::log(std::exp(eta) + 1);
    return eta;
}

// The derivative of fermiIntegralZero with respect to eta, exp(eta) / (1 + exp(eta)), written with
// exp(-eta) so that a large eta cannot overflow. It is 1/2 at eta = 0.
double fermiIntegralMinusOne(double eta) {
    if (eta >= 37) return 1;
    return 1 / (1 + std::exp(std::min(-eta, 650.0)));
}

// Normalized so that it tends to exp(eta) for very negative eta, like the other orders here.
// Rational approximations in exp(eta) below 2 and in 1 / eta^2 above replace the integral, which
// has no elementary closed form.
double fermiIntegralMinusHalf(double eta) {
    if (eta < -37) return std::exp(std::max(eta, -650.0));
    if (eta < 2) {
        static const double N[] = {1,
                                   1982.76889924768,
                                   114980.998186874,
                                   1836963.70756153,
                                   11458760.9192151,
                                   31674338.5304962,
                                   38814830.2324068,
                                   17144637.4704454};
        static const double D[] = {435.061725080755, 31359.5854332114, 613709.569333207, 4816480.22267831,
                                   17765702.7846367, 32607013.0734158, 28738643.6731785, 9672825.87452899};
        const double x = std::exp(eta);
        // One factor x: the integral tends to exp(eta), and N(0) / D(0) = sqrt(pi).
        return inverseSqrtPi * x * horner(N, x) / horner(D, x);
    }
    static const double T[] = {1,
                               2.98435207466372,
                               -0.745519953763928,
                               -0.852408612877447,
                               -0.160926102124442,
                               -0.0112295393687006,
                               -0.000369976170193942,
                               -6.64932238528105e-06,
                               -6.84738791621745e-08,
                               -4.44467627042232e-10,
                               -1.58654991146236e-12,
                               -4.46620341924942e-15};
    static const double U[] = {0.416485970495288,     1.86795964993052,      -0.499759250374148,
                               -0.47877084400944,     -0.0834904593067194,   -0.00569764436880529,
                               -0.000186432212187088, -3.33919612678907e-06, -3.43299431079845e-08,
                               -2.22564376956228e-10, -7.94193282071464e-13, -2.23310170962369e-15};
    // As r goes to 0 the quotient tends to the ratio of the last coefficients, 2, so the result
    // approaches 2 sqrt(eta / pi), the degenerate limit.
    const double r = 1 / (eta * eta);
    return inverseSqrtPi * std::sqrt(eta) * horner(T, r) / horner(U, r);
}

// The derivative of fermiIntegralMinusHalf with respect to eta, by separate rational fits split at
// 0, 4 and 20. Each coefficient table belongs to its own range and variable (exp(eta), eta or 1 /
// eta^2), so a limit cannot be moved without a new fit.
double fermiIntegralMinusThreeHalves(double eta) {
    if (eta < -37) return std::exp(std::max(eta, -650.0));
    if (eta < 0) {
        static const double A[] = {2.7036127373945007e-06, -0.04514622493913477, -0.5196470285898455,
                                   -1.9172928880031823,    -2.808512455255301,   -1.4142135623731051};
        static const double B[] = {0.04504399821333562, 0.5341801774214286, 2.152389655957077,
                                   3.873760373311575,   3.210663073550498,  1};
        const double x = std::exp(eta);
        // For small x the quotient tends to -1.41421, which reproduces the second term of the
        // series x - sqrt(2) x^2 + ...
        return x * (1 + x * horner(A, x) / horner(B, x));
    }
    if (eta < 4) {
        static const double C[] = {4.0726094531651927e-07, 1.2062671137907212e-05, 0.00011685573481501297,
                                   0.0008608789052829504,  0.005148781019801262,   0.02403125634916255,
                                   0.08661812316913904,    0.22593578285051824,    0.38010481260967605};
        static const double D[] = {6.558208582427149e-06, 4.989323625005824e-05, 0.0006853605822664496,
                                   0.0034779744578075688, 0.02175496311885601,   0.05822115937381926,
                                   0.2553250285121292,    0.2821719393471195,    1};
        return horner(C, eta) / horner(D, eta);
    }
    if (eta < 20) {
        static const double G[] = {2.3448047357515966e-11, 1.2875085997927943e-08, 3.2879130948619173e-07,
                                   7.735641583414246e-08,  0.00014070667274305998, -0.00032356973857067164,
                                   0.013361445661001453,   -0.005247094347963346,  0.22896610770798229,
                                   0.5006418905886171,     0.39153269200636254};
        static const double H[] = {1.5218542374396342e-09,
                                   1.714439888942051e-07,
                                   1.7247914059633695e-07,
                                   4.7820522369294575e-05,
                                   0.00023801956407328652,
                                   0.0038591037176053007,
                                   0.023629398474853795,
                                   0.1415723895780638,
                                   0.27391832831247437,
                                   1.0888656178431242,
                                   1};
        return horner(G, eta) / horner(H, eta);
    }
    static const double J[] = {-30117644029.811474, 3365374936.9790754, -47856043.799440086,
                               255357.48869482108,  -615.0182719425227, 0.6960409997305907};
    static const double K[] = {-83575260859.85204, 5476463793.538556,  -72319852.35281171,
                               375615.7301296548,  -893.6701099152226, 1};
    const double r = 1 / (eta * eta);
    // The leading part is 1 / sqrt(pi eta), the derivative of the 2 sqrt(eta / pi) that order -1/2
    // approaches; the quotient only adds a correction of relative order 1 / eta^2.
    return (r * horner(J, r) / horner(K, r) + inverseSqrtPi) / std::sqrt(eta);
}

// One discrete level: there is no free direction to integrate over, so the occupation is taken at
// the state energy and weighted with the probability at the box. With s = -1 the test drops
// energies below cut, with s = +1 those above it: for cut = 0.3 eV an electron state at 0.2 eV
// gives 0 and one at 0.4 eV counts.
double QuantumSolver::dotDensity(int x, int y, int z, double fermi, double cut) {
    const double s = stateSign, E = stateEnergy;
    if (s * E > s * cut) return 0;
    const double eta = -s * beta * (fermi - E);
    return degeneracy * probability(x, y, z, 0) * fermiFunction(-eta);
}

double QuantumSolver::dotDerivative(int x, int y, int z, double fermi, double cut) {
    const double s = stateSign, E = stateEnergy;
    if (s * E > s * cut) return 0;
    const double eta = -s * beta * (fermi - E);
    // bell(-eta / 2) equals f (1 - f), the derivative of the occupation f with respect to eta, 1/4
    // at the Fermi level. The factor beta is left out here and supplied by addDensityDerivative.
    return degeneracy * probability(x, y, z, 0) * bell(-eta / 2);
}

// For a single k point the free directions are integrated analytically: F is the Fermi-Dirac
// integral of the matching order, and stateDosWeight scales it for the state. The last parameter,
// the cutoff, takes no part.
template <double (*F)(double)>
double QuantumSolver::freeDirections(int x, int y, int z, double fermi, double) {
    const double eta = -stateSign * beta * (fermi - stateEnergy);
    return probability(x, y, z, 0) * stateDosWeight(currentState) * F(eta);
}

namespace {

// The row of the function table for the simulation dimension and the k-point count: 0 well, 1 k-integrated
// well, 2 wire, 3 k-integrated wire, 4 dot; -1 for none.
int functionRow(int dimension, int kCount) {
    if (dimension == 3) return 4;
    // A 2D simulation with one k point gives 2 * 1 + 0 = 2, with twenty k points 2 * 1 + 1 = 3.
    // Three dimensions return 4 above whatever the k count.
    if ((dimension == 1 || dimension == 2) && kCount >= 1) return 2 * (dimension - 1) + (kCount > 1 ? 1 : 0);
    return -1;
}

} // namespace

void QuantumSolver::setDensityFunction() {
    // The order of the entries has to match the rows of functionRow, and the table in
    // setDerivativeFunction has to match this one, so that a density is paired with its own
    // derivative.
    static const DensityFunction table[5] = {&QuantumSolver::freeDirections<fermiIntegralZero>,
                                             &QuantumSolver::kIntegratedDensity,
                                             &QuantumSolver::freeDirections<fermiIntegralMinusHalf>,
                                             &QuantumSolver::kIntegratedDensity, &QuantumSolver::dotDensity};
    const int row = functionRow(global->nDim, kCount);
    if (row < 0) fatalMessage("ERROR: No appropriate density function (QuantumSolver::setDensityFunction)!");
    densityFunction = table[row];
}

void QuantumSolver::setDerivativeFunction() {
    // Differentiating a Fermi-Dirac integral lowers its order by one: 0 becomes -1 for wells and
    // -1/2 becomes -3/2 for wires.
    static const DensityFunction table[5] = {
        &QuantumSolver::freeDirections<fermiIntegralMinusOne>, &QuantumSolver::kIntegratedDerivative,
        &QuantumSolver::freeDirections<fermiIntegralMinusThreeHalves>, &QuantumSolver::kIntegratedDerivative,
        &QuantumSolver::dotDerivative};
    const int row = functionRow(global->nDim, kCount);
    if (row < 0)
        fatalMessage("ERROR: No appropriate derivative function (QuantumSolver::setDerivativeFunction)!");
    derivativeFunction = table[row];
}

// Integrates over the k grid cell by cell, on a finer mesh inside each cell. The energies come
// from the fine mesh, while the probability is evaluated at the cell corners and interpolated
// linearly between them. occupied receives -eta, so fermiFunction yields electrons for s = -1 and
// holes for s = +1.
template <class Occupation>
double QuantumSolver::kIntegral(int x, int y, int z, double fermi, double cut, Occupation occupied) {
    const double s = stateSign;
    // Each cell is split into m intervals per direction, so subpoints = 3 gives 4 intervals and 5
    // fine points along an edge.
    const int m = subpoints + 1;
    const bool well = global->nDim == 1;
    const bool hexagonal = symmetryOrder % 3 == 0;
    const double b = boxFactors(x, y, z);
    // Each cell's share of the state's sheet (line) density per unit box: the probability times the box
    // volume 1 / b^2, as the density volumes weigh it.
    const double volume = 1 / (b * b);
    auto value = [&](double energy, double P) {
        // The cutoff acts on each fine point, not on a whole cell, so a cell that the cutoff
        // crosses still contributes its allowed part.
        if (s * energy > s * cut) return 0.0;
        return occupied(s * beta * (fermi - energy)) * P;
    };
    double total = 0;
    for (int i = cellStart2; i < cellEnd2; ++i)
        for (int j = cellStart1; j < cellEnd1; ++j) {
            // Has to precede the reads of fineEnergies for this cell below.
            if (!cellInterpolated(j, i)) interpolateCell(j, i);
            // Neighbouring cells share their edge points: with m = 4 the first cell reads columns
            // 0 to 4 and the second 4 to 8.
            const int column0 = (j - cellStart1) * m;
            double cellSum = 0;
            if (well) {
                // The corners run around the cell: A is (j, i), B (j + 1, i), C (j + 1, i + 1) and
                // D (j, i + 1).
                const double PA = probability(x, y, z, kMap(j, i)), PB = probability(x, y, z, kMap(j + 1, i));
                const double PC = probability(x, y, z, kMap(j + 1, i + 1)),
                             PD = probability(x, y, z, kMap(j, i + 1));
                const int row0 = (i - cellStart2) * m;
                for (int r = 0; r <= m; ++r) {
                    const double v = double(r) / m;
                    // Along the edges A-D and B-C first, then along the fine row.
                    const double left = PA + (PD - PA) * v, right = PB + (PC - PB) * v;
                    for (int c = 0; c <= m; ++c) {
                        const double u = double(c) / m;
                        // The buffer holds (m + 1)^2 values row by row; for m = 4 the point c = 2,
                        // r = 1 is entry 7.
                        cellValues_[std::size_t(c + (m + 1) * r)] =
                            value(fineEnergies(column0 + c, row0 + r), left + (right - left) * u);
                    }
                }
                // Each subcell adds the mean of its corner values, with weights that sum to 1. A
                // triangle is half a subcell and gives each of its corners a third, so the two
                // corners on the diagonal, which belong to both triangles, get 1/3 and the other
                // two 1/6.
                for (int r = 0; r < m; ++r)
                    for (int c = 0; c < m; ++c) {
                        const double v00 = cellValues_[std::size_t(c + (m + 1) * r)];
                        const double v10 = cellValues_[std::size_t(c + 1 + (m + 1) * r)];
                        const double v01 = cellValues_[std::size_t(c + (m + 1) * (r + 1))];
                        const double v11 = cellValues_[std::size_t(c + 1 + (m + 1) * (r + 1))];
                        // Hexagonal grids: two triangles along the diagonal (low, low) - (high, high).
                        cellSum +=
                            hexagonal ? (v00 + v11) / 3 + (v10 + v01) / 6 : (v00 + v10 + v01 + v11) / 4;
                    }
            } else {
                const double PA = probability(x, y, z, kMap(j, 0)), PB = probability(x, y, z, kMap(j + 1, 0));
                for (int c = 0; c <= m; ++c) {
                    const double u = double(c) / m;
                    // Trapezoidal rule: the end points count half. For m = 4 the weights 0.5, 1,
                    // 1, 1, 0.5 sum to 4, the number of intervals.
                    const double w = c == 0 || c == m ? 0.5 : 1.0;
                    cellSum += w * value(fineEnergies(column0 + c, 0), PA + (PB - PA) * u);
                }
            }
            kDensity(j, i, currentState) += cellSum * volume;
            total += cellSum;
        }
    return multiplicity * cellWeight * total;
}

double QuantumSolver::kIntegratedDensity(int x, int y, int z, double fermi, double cut) {
    return kIntegral(x, y, z, fermi, cut, fermiFunction);
}

double QuantumSolver::kIntegratedDerivative(int x, int y, int z, double fermi, double cut) {
    // bell(t / 2) is f (1 - f) as in dotDerivative, and fabs makes the result nonnegative whatever
    // the sign of the integral.
    return std::fabs(kIntegral(x, y, z, fermi, cut, [](double t) { return bell(t / 2); }));
}

// The number of leading states that every k point has, capped at numStates, and 0 before any
// counts exist. Counts of 8, 6 and 8 with numStates = 10 give 6, because state 7 is missing at one
// k point.
int QuantumSolver::commonStateCount() const {
    if (nConverged.empty()) return 0;
    return std::min(*std::min_element(nConverged.begin(), nConverged.end()), numStates);
}

// Adds every common state to the simulation's arrays through the function chosen by
// setDensityFunction or setDerivativeFunction, which has to be set beforehand. A state of sign -1
// goes to electrons, +1 to holes, and 0 is evaluated as both, each with its own Fermi level and
// cutoff. Without density volumes nothing is added.
void QuantumSolver::addStateContributions(const Array<double>& electronFermi, const Array<double>& holeFermi,
                                          Array<double>& electrons, Array<double>& holes,
                                          double electronFactor, double holeFactor, bool derivative) {
    if (!densityVolume.hasData()) return;
    const DensityFunction f = derivative ? derivativeFunction : densityFunction;
    const bool spin = probabilityFunction == &QuantumSolver::getSpinDensity;
    const int* n = subgrid->gridSize;
    const int* o = subgrid->offsets;
    const int count = commonStateCount();
    for (int s = 1; s <= count; ++s) {
        selectState(s);
        // Kept apart because the branches below overwrite stateSign, which the density functions
        // read; testing stateSign itself would misjudge a state of sign 0 after its first branch.
        const double sign0 = stateSign;
        double sum = 0;
        for (int z = 1; z <= n[2]; ++z)
            for (int y = 1; y <= n[1]; ++y)
                for (int x = 1; x <= n[0]; ++x) {
                    const double w = densityVolume(x, y, z);
                    if (w == 0) continue;
                    // Region indices start at 1 on the subgrid; the offsets move them to the
                    // simulation grid, where the Fermi levels and the results live.
                    const int X = x + o[0], Y = y + o[1], Z = z + o[2];
                    if (sign0 <= 0) {
                        stateSign = -1;
                        // Only a state of sign 0 needs a real limit: as electrons it counts from
                        // the lower of the two edges upward. With 0.3 and 0.5 eV the cutoff is 0.3
                        // eV. For a pure electron state the lowest double rejects no finite
                        // energy.
                        const double cut = sign0 == 0
                                               ? std::min(valenceOffset + shiftMaxVB, conductionEdge(x, y, z))
                                               : -std::numeric_limits<double>::max();
                        const double v = (this->*f)(x, y, z, electronFermi(X, Y, Z), cut);
                        sum += v * w;
                        electrons(X, Y, Z) += v * w * electronFactor;
                    }
                    if (sign0 >= 0) {
                        stateSign = 1;
                        // The mirror image for holes: energies up to the higher of the two edges
                        // count, and a pure hole state has no limit.
                        const double cut = sign0 == 0
                                               ? std::max(conductionOffset + shiftMinCB, valenceEdge(x, y, z))
                                               : std::numeric_limits<double>::max();
                        const double v = (this->*f)(x, y, z, holeFermi(X, Y, Z), cut);
                        sum += v * w;
                        holes(X, Y, Z) += v * w * holeFactor;
                    }
                }
        // sum carries neither the sign nor the scale of the factors and, for a state of sign 0,
        // joins both carriers. A derivative pass leaves the stored state charges as the last
        // density pass set them.
        if (!derivative) (spin ? stateSpin : stateCharge)(s) = sum;
    }
}

void QuantumSolver::addDensity(const Array<double>& electronFermi, const Array<double>& holeFermi,
                               Array<double>& electrons, Array<double>& holes, bool scaled, double factor) {
    if (!nConverged.empty()) {
        const auto [low, high] = std::minmax_element(nConverged.begin(), nConverged.end());
        // A k point that found fewer states has no energies for the others: the k integration would read
        // states that were never solved there. Said once for every new set of counts.
        if (*low < *high && nConverged != warnedCounts_) {
            out::line("WARNING: Not every k point found all states; the densities of " + name +
                      " take its first " + std::to_string(*low) +
                      " states only (QuantumSolver::addDensity)!");
            warnedCounts_ = nConverged;
        }
    }
    // Scaled, the results are signed charges: electrons enter negative and holes positive, so one
    // array can collect both. Unscaled, both are plain densities and factor is ignored.
    const double electronFactor = scaled ? -factor : 1, holeFactor = scaled ? factor : 1;
    if (carrierKind == -1 && fullBandDensity && probabilityFunction != &QuantumSolver::getSpinDensity &&
        densityVolume.hasData()) {
        // The filled valence band: two states per point, over the k area of the integration cells.
        const double area = std::fabs(kStep1[1] * kStep2[2] - kStep1[2] * kStep2[1]);
        const double u = kCount == 1 ? 2.0
                                     : area * (cellEnd2 - cellStart2) * (cellEnd1 - cellStart1) *
                                           multiplicity * degeneracy * 2 / 39.47841760435743;
        const int* n = subgrid->gridSize;
        const int* o = subgrid->offsets;
        for (int z = 1; z <= n[2]; ++z)
            for (int y = 1; y <= n[1]; ++y)
                for (int x = 1; x <= n[0]; ++x)
                    if (densityVolume(x, y, z) != 0) holes(x + o[0], y + o[1], z + o[2]) -= u * holeFactor;
    }
    addStateContributions(electronFermi, holeFermi, electrons, holes, electronFactor, holeFactor, false);
}

void QuantumSolver::addDensityDerivative(const Array<double>& electronFermi, const Array<double>& holeFermi,
                                         Array<double>& output) {
    // Raising the potential adds electrons and removes holes, and both make the charge more
    // negative, so the two carriers share one negative factor and one output array. It supplies
    // the 1/kT that the derivative functions leave out and the e / eps0 scale of the Poisson
    // right-hand side.
    const double u = -(1 / (Units::kB * global->temperature)) * Units::e * Units::e / Units::eps0;
    addStateContributions(electronFermi, holeFermi, output, output, u, u, true);
}

} // namespace semquill
