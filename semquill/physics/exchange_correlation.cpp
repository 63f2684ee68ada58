// The exchange-correlation potential of the quantum solvers in the local (spin) density approximation: the
// approximate one from the classical densities before the first quantum solution of a bias step, the full
// one from the quantum densities (with the spin polarizations for "lsda"), each solver's potential on its
// subgrid in the effective atomic units of the material at every point, and the spin-polarization fields.
//
// Densities are per box (number density times box volume) on the simulation grid; electron densities enter
// with a negative sign where the quantum densities are collected as charge.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "database/database.hpp"
#include "database/material_db.hpp"
#include "driver/fatal.hpp"
#include "driver/output.hpp"
#include "numerics/units.hpp"
#include "output/field_output.hpp"
#include "physics/band_edges.hpp"
#include "physics/classical_density.hpp"
#include "physics/global.hpp"
#include "physics/grid_neighbors.hpp"
#include "physics/quantum.hpp"
#include "physics/structure.hpp"

namespace semquill {

// Energies and potentials are in Hartree units, and rs must be positive because it is divided by
// and, below 1, passed to the logarithm. The U values belong to the unpolarized gas and the P
// values to the fully polarized one; zeta mixes the two. zeta must lie in [-1, 1], otherwise pow
// gets a negative base and returns NaN.
void lsdaExchangeCorrelation(double rs, double zeta, double& up, double& down) {
    double eU = 0, vU = 0, eP = 0, vP = 0;
    // Both branches take the potential as v = e - (rs/3) de/drs, so the coefficients of eU and vU,
    // and of eP and vP, must change together. Here the sqrt(rs) term gains a factor 7/6 and the rs
    // term 4/3: 1.0529 becomes 1.22838 and 0.3334 becomes 0.44453.
    if (rs >= 1) {
        const double q = std::sqrt(rs);
        const double dU = 1 + 1.0529 * q + 0.3334 * rs, dP = 1 + 1.3981 * q + 0.2611 * rs;
        eU = -0.1423 / dU;
        vU = eU * (1 + 1.2283833333333332 * q + 0.4445333333333333 * rs) / dU;
        eP = -0.0843 / dP;
        vP = eP * (1 + 1.6311166666666663 * q + 0.3481333333333333 * rs) / dP;
    } else {
        // The same derivative for the logarithmic form: the constant drops by a third of the log
        // coefficient (0.0311 / 3 = 0.010367), the rs log(rs) coefficient shrinks to two thirds
        // (0.002 to 0.001333), and the linear one becomes (2 * -0.0116 - 0.002) / 3 = -0.0084.
        const double L = std::log(rs);
        eU = 0.0311 * L - 0.048 + 0.002 * rs * L - 0.0116 * rs;
        vU = 0.0311 * L - 0.048 - 0.010366666666666666 + 0.0013333333333333333 * rs * L - 0.0084 * rs;
        eP = 0.01555 * L - 0.0269 + 0.0007 * rs * L - 0.0048 * rs;
        vP = 0.01555 * L - 0.0269 - 0.005183333333333333 + 0.00046666666666666666 * rs * L -
             0.0034333333333333325 * rs;
    }
    const double ax = -std::cbrt(0.22797266319526);
    // At zeta = 0 both f and df below vanish and the cube root is 1, so the general formula
    // reduces to this value; the shortcut saves the powers for unpolarized runs.
    if (zeta == 0) {
        up = down = ax / rs + vU;
        return;
    }
    const double b = std::cbrt(2.0);
    const double t = std::pow(1 + zeta, 4.0 / 3) + std::pow(1 - zeta, 4.0 / 3);
    // The interpolation weight runs from 0 at zeta = 0 to 1 at zeta = +1 or -1, where t = 2b. df
    // is its derivative with respect to zeta.
    const double f = (t - 2) / (2 * (b - 1));
    const double df = 2 * (std::cbrt(1 + zeta) - std::cbrt(1 - zeta)) / (3 * (b - 1));
    // sigma is +1 for up and -1 for down. The last term comes from the change of zeta when one
    // carrier of that spin is added; it vanishes for the up spin at zeta = 1. There the down spin
    // also loses its exchange part, since cbrt(1 - 1) = 0.
    auto v = [&](double sigma) {
        return std::cbrt(1 + sigma * zeta) * ax / rs + vU + f * (vP - vU) + (sigma - zeta) * (eP - eU) * df;
    };
    up = v(1);
    down = v(-1);
}

// Works point by point: average the dielectric constant and mass over the boxes around the point,
// turn the density into rs, evaluate lsdaExchangeCorrelation and scale the result back to an
// energy. The density and polarization live on the simulation grid, the result on the solver's
// subgrid. An empty polarization means an unpolarized calculation.
void QuantumSolver::calcExchangeCorrelation(const Array<double>& density, const Array<double>& polarization,
                                            const Database& database, const Structure& structure) {
    // Without a density the previous xcPotential stays as it is.
    if (!density.hasData()) return;
    const bool singleBand = bandCount == 1;
    if (singleBand && !band)
        fatalMessage("ERROR: no energy band defined (QuantumSolver::calcExchangeCorrelation)!");
    // The radius of the sphere holding one carrier is cbrt(3 / (4 pi n)). Dividing by a0 here
    // leaves the factors M / eps and 1 / cbrt(n) to be applied per point.
    const double c = std::cbrt(3 / (4 * std::numbers::pi)) / Units::a0;
    const double Ha = Units::Ha;
    // Floor for the density, so that an empty point gives a finite rs instead of a division by
    // zero.
    const double nmin = 1e8 / Units::cm3;
    // The potential is negative for electrons and has the opposite sign for holes. For carrierKind
    // -1 this start value is replaced at each point by the sign of the net density.
    double sign = carrierKind == 1 ? -1 : 1;
    double g = 1;
    if (singleBand) {
        // Equivalent valleys enlarge the density-of-states mass by the count to the power 2/3.
        // Three valleys give a factor 2.08; if the condition doubles them to six, it is 3.30.
        const int valleys = band->type == 2 && band->degeneracy == 4 ? 2 * band->nValleys : band->nValleys;
        g = std::pow(double(valleys), 2.0 / 3);
    }
    const bool spin = polarization.hasData();
    // The fourth dimension is the spin index. It is fixed at the first allocation; later calls
    // reuse the array, which is why the loop takes the spin count from the array and not from the
    // polarization.
    if (!xcPotential.hasData()) xcPotential.allocate(subgrid->pointRange, 1, spin ? 2 : 1);
    const Global& G = *global;
    // Simulation offsets in simulation-direction order.
    int offset[3];
    // axisMap gives the simulation direction of subgrid axis k. It has to be a permutation of 0,
    // 1, 2, or an entry of offset stays uninitialized.
    for (int k = 0; k < 3; ++k)
        offset[subgrid->axisMap[k]] = subgrid->offsets[k];
    const int n1 = subgrid->pointRange.extent(1), n2 = subgrid->pointRange.extent(2),
              n3 = subgrid->pointRange.extent(3);
    const int spins = xcPotential.extent(4);
    for (int z = 1; z <= n3; ++z)
        for (int y = 1; y <= n2; ++y)
            for (int x = 1; x <= n1; ++x) {
                const int P[3] = {x + offset[0], y + offset[1], z + offset[2]};
                const double F = G.invBoxVol(P[0], P[1], P[2]);
                double e = 0, m = 0;
                // Sums volume-weighted material values over the boxes of the point; the later
                // product with F makes them averages. Shares 1 and 3 with dielectric constants 10
                // and 12 give (10 + 36) / 4 = 11.5.
                for (int b = 1; b <= G.nCenterNeighbors; ++b) {
                    const int cx = P[0] + G.centerNeighbors(1, b), cy = P[1] + G.centerNeighbors(2, b),
                              cz = P[2] + G.centerNeighbors(3, b);
                    const double V = G.gridVol(cx, cy, cz);
                    // Boxes outside the device have zero volume. They are skipped before their
                    // material index is used to look up the database.
                    if (V == 0) continue;
                    const MaterialDb& material =
                        *database.materials[std::size_t(structure.materialIndex(cx, cy, cz))];
                    const double a = structure.alloy(1, cx, cy, cz), bb = structure.alloy(2, cx, cy, cz),
                                 cc = structure.alloy(3, cx, cy, cz);
                    const Matrix3 eps = material.staticDielectricTensor(a, bb, cc);
                    material.checkDielectricTensor(eps, false, a, bb, cc, "exchange-correlation potential");
                    // The geometric mean of the three diagonal elements replaces the tensor by one
                    // isotropic constant.
                    e += V * std::cbrt(eps(0, 0) * eps(1, 1) * eps(2, 2));
                    if (singleBand) {
                        const auto w = material.inverseMassTensor(bandType, a, bb, cc);
                        // w holds inverse masses, so the reciprocal of their geometric mean is the
                        // mean mass: three entries of 10 give 0.1.
                        m += V * g / std::cbrt(w[0] * w[1] * w[2]);
                    }
                }
                const double eps = e * F;
                // A solver with several bands has no single mass and uses a factor of 1.
                const double M = singleBand ? m * F : 1;
                const double d = density(P[0], P[1], P[2]);
                // A positive net density means that holes prevail at the point, because both
                // callers build it as holes minus electrons in effect.
                if (carrierKind == -1) sign = d > 0 ? -1 : 1;
                // F turns the amount per box into a density; the absolute value is needed because
                // electrons can arrive with a negative sign.
                const double n = std::max(std::fabs(F * d), nmin);
                // The effective Hartree scales as M / eps^2 and the effective Bohr radius as eps /
                // M. With M = 0.1 and eps = 10, energies shrink by 0.001 and rs by 0.01.
                const double K = sign * Ha * M / (eps * eps);
                const double rs = c * M / (eps * std::cbrt(n));
                double up = 0, down = 0;
                // The clamp matters for the net density: n = -1.0 and p = 1.1 leave 0.1, so a
                // summed spin density of 0.5 would give a ratio of 5, outside the range of the
                // spin formula.
                const double zeta = spin ? std::clamp(polarization(P[0], P[1], P[2]), -1.0, 1.0) : 0;
                lsdaExchangeCorrelation(rs, zeta, up, down);
                xcPotential(x, y, z, 1) = K * up;
                if (spins == 2) xcPotential(x, y, z, 2) = K * down;
            }
}

namespace {

// Keeps existing storage and overwrites its values; range is used just for the first allocation.
void fill(Array<double>& a, const ArrayDefinition& range, double value) {
    if (!a.hasData()) a.allocate(range);
    std::fill(a.data(), a.data() + a.size(), value);
}

} // namespace

// Evaluates the classical densities at the given potential and Fermi levels and hands each solver
// the one matching its carrierKind. No quantum density is needed, so it can run before the solvers
// have wave functions.
void Quantum::computeApproxXC(const Database& database, const Structure& structure,
                              const Array<double>& electronFermi, const Array<double>& holeFermi,
                              const Array<double>& potential, bool valleys) {
    if (xcModel == 0) return;
    if (!electronFermi.hasData() || !holeFermi.hasData() || !potential.hasData())
        fatalMessage("Quantum::computeApproxXC(): undefined fermi level or potential");
    ClassicalDensity& classical = *classicalDensity;
    classical.computeDensities(potential, electronFermi, holeFermi, false, valleys);
    Array<double> net, both;
    net.allocate(global->pointRange);
    // The classical electron density counts positive here, so it is subtracted; in
    // computeExchangeCorrelation it is already negative and is added.
    for (int i = 0; i < net.size(); ++i)
        net[i] = classical.holeDensity[i] - classical.electronDensity[i];
    // Only this model fills the polarization arrays, with one uniform starting value. Otherwise
    // "both" stays empty, and calcExchangeCorrelation takes that as unpolarized.
    if (xcModel == 2) {
        fill(electronSpinPolarization, global->pointRange, initialSpinPolarization);
        fill(holeSpinPolarization, global->pointRange, initialSpinPolarization);
        fill(both, global->pointRange, initialSpinPolarization);
    } else if (initialSpinPolarization != 0) {
        net.undefine();
        fatalMessage("Quantum::computeApproxXC(): LSDA model needed");
    }
    out::line("Calculating approximated exchange correlation potential...");
    for (const auto& region : regions)
        for (const auto& solver : region->solvers) {
            if (solver->carrierKind == 0) {
                solver->calcExchangeCorrelation(classical.electronDensity, electronSpinPolarization, database,
                                                structure);
            } else if (solver->carrierKind == 1) {
                solver->calcExchangeCorrelation(classical.holeDensity, holeSpinPolarization, database,
                                                structure);
            } else {
                solver->calcExchangeCorrelation(net, both, database, structure);
            }
        }
    net.undefine();
    if (both.hasData()) both.undefine();
}

void Quantum::computeExchangeCorrelation(const Database& database, const Structure& structure,
                                         const Array<double>& electronFermi, const Array<double>& holeFermi) {
    if (xcModel == 0) return;
    if (!electronFermi.hasData() || !holeFermi.hasData())
        fatalMessage("Quantum::computeExchangeCorrelation(): undefined fermi level");
    Array<double> n, p, net, both;
    fill(n, global->pointRange, 0);
    fill(p, global->pointRange, 0);
    classicalDensity->calcQuantumDensities(electronFermi, holeFermi, n, p, true, 1.0);
    net.allocate(global->pointRange);
    for (int i = 0; i < net.size(); ++i)
        net[i] = p[i] + n[i];
    if (xcModel == 2) {
        out::line("Calculating spin polarization...");
        fill(electronSpinPolarization, global->pointRange, 0);
        fill(holeSpinPolarization, global->pointRange, 0);
        classicalDensity->quantumDensitiesInto(electronFermi, holeFermi, electronSpinPolarization,
                                               holeSpinPolarization);
        both.allocate(global->pointRange);
        // 1e8 cm^-3 per box volume unit: below it a polarization is 0.
        const double d = 1e8 / Units::cm3;
        // The summed spin density must be formed before the next two lines overwrite the electron
        // and hole arrays with ratios. Each ratio is spin density over density, for example 1 / 4
        // = 0.25.
        for (int i = 0; i < net.size(); ++i) {
            both[i] = electronSpinPolarization[i] + holeSpinPolarization[i];
            electronSpinPolarization[i] = std::fabs(n[i]) >= d ? electronSpinPolarization[i] / n[i] : 0;
            holeSpinPolarization[i] = std::fabs(p[i]) >= d ? holeSpinPolarization[i] / p[i] : 0;
            both[i] = std::fabs(net[i]) >= d ? both[i] / net[i] : 0;
        }
    }
    out::line("Calculating exchange correlation potential...");
    for (const auto& region : regions)
        for (const auto& solver : region->solvers) {
            if (solver->carrierKind == 0) {
                solver->calcExchangeCorrelation(n, electronSpinPolarization, database, structure);
            } else if (solver->carrierKind == 1) {
                solver->calcExchangeCorrelation(p, holeSpinPolarization, database, structure);
            } else {
                solver->calcExchangeCorrelation(net, both, database, structure);
            }
        }
    // The array "both" has storage only under the spin model, hence the check before release.
    for (Array<double>* a : {&n, &p, &net, &both})
        if (a->hasData()) a->undefine();
}

// Polarization fields exist only after a spin-resolved calculation, so empty ones are skipped. The
// regions are called even when the spin output is off, because they also receive the settings of
// the potential output.
void Quantum::outputSpinPolarization(const Grid& grid) {
    if (spinOutput.enabled) {
        OutputSettings& settings = global->output;
        const std::pair<Array<double>*, const char*> fields[] = {
            {&electronSpinPolarization, "electron_spin_polarization"},
            {&holeSpinPolarization, "hole_spin_polarization"}};
        for (const auto& [values, file] : fields) {
            if (!values->hasData()) continue;
            FieldOutput field(settings.createPath(), file, settings.silent);
            field.describe("Spin Polarization", "Spin Polarization", settings);
            field.unit = 1;
            field.setGridCoordinates(grid, grid, grid, 0);
            field.appendComponents(*values, 1, 1);
            field.plotAll(settings.sections, true);
        }
    }
    for (const auto& region : regions)
        region->output(spinOutput, xcOutput);
}

} // namespace semquill
