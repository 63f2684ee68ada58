// The spectra of the optics region: Im epsilon(E) per polarization from its transitions, integrated over
// the k plane of a well or the line of a wire on a fine grid of interpolated energies, occupations and
// strengths, or summed as broadened lines for a dot; and the absorption coefficient from it. Bin n of a
// spectrum stands for the photon energy n dE.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <sstream>

#include "driver/output.hpp"
#include "numerics/boundary_layers_and_formats.hpp"
#include "numerics/units.hpp"
#include "physics/global.hpp"
#include "physics/optics/optics.hpp"
#include "physics/optics/optics_output.hpp"
#include "physics/optics/optics_spinors.hpp"
#include "physics/optics/spectrum_integrator.hpp"
#include "physics/quantum_solver.hpp"

namespace semquill {

// Returns the argument at which 1 / (1 + exp(argument)) equals x, so 0.5 gives 0 and 0.1 gives ln
// 9 = 2.2. The two cut-offs keep the logarithm finite for occupations of exactly 0 or 1.
double inverseFermiFunction(double x) {
    if (x <= 1e-15) return 100;
    if (x >= 0.999999999999999) return -100;
    return std::log((1 - x) / x);
}

// Finds the smallest |B - A| on the border of the sampled k region. Pairs beyond the border are
// not sampled, so integrateImEpsilon reports this energy as the limit up to which the spectrum is
// reliable. A direction with a single point has no border and is passed over, otherwise every
// point of a wire would count as one. If both directions have one point, the result stays 1e60.
double minEdgeTransitionEnergy(const Array<double>& A, const Array<double>& B) {
    double r = 1e60;
    const int i0 = A.lower(1), i1 = A.upper(1), j0 = A.lower(2), j1 = A.upper(2);
    auto take = [&](int i, int j) { r = std::min(r, std::fabs(B(i, j) - A(i, j))); };
    if (j0 != j1)
        for (int i = i0; i <= i1; ++i) {
            take(i, j0);
            take(i, j1);
        }
    if (i0 != i1)
        for (int j = j0; j <= j1; ++j) {
            take(i0, j);
            take(i1, j);
        }
    return r;
}

// Adds a Gaussian of area w centred on E. With exp(-t^2) and the factor 1 / (sigma sqrt(pi)),
// sigma is sqrt(2) times the standard deviation. The curve is cut at 5 sigma, where it has fallen
// to about 1e-11 of its peak, and bins outside the spectrum's bounds are dropped.
void BroadenedSpectrum::addLine(double E, double w) {
    auto round = [](double x) { return int(std::floor(x + 0.5)); };
    // An end of E +- 5 sigma that falls on a bin up to rounding takes that bin.
    const double slack = 1e-9;
    // For E = 1, sigma = 0.1 and dE = 0.25 the window 0.5 to 1.5 gives f = 0.5, i0 = 2 and h = 4,
    // hence bins 2 to 6.
    const double f = std::ceil((E - 5 * sigma) / dE - slack) * dE;
    const int h = round((std::floor((E + 5 * sigma) / dE + slack) * dE - f) / dE);
    const int i0 = round(f / dE);
    // h is negative when no bin lies inside the window, which can happen once dE exceeds 10 sigma.
    // Such a line adds nothing.
    if (h < 0) return;
    const double norm = w / (sigma * std::sqrt(std::numbers::pi));
    for (int i = std::max(i0, spectrum.lower(1)); i <= std::min(i0 + h, spectrum.upper(1)); ++i) {
        const double t = (f + (i - i0) * dE - E) / sigma;
        spectrum(i) += norm * std::exp(-t * t);
    }
}

// Truncation goes toward zero: with dE = 0.1, emin = 0.35 gives bin 3, just below emin, while emin
// = -0.35 gives bin -3, just above it. Both ends belong to the spectrum.
void Optics::spectrumRange(double dE, double emin, double emax, int& first, int& last) const {
    first = int(std::trunc(emin / dE));
    last = int(std::trunc(emax / dE));
}

// Nothing is subtracted from E, so the energies count from the Fermi level. The charge sets the
// direction: -1 evaluates fermiFunction(E / kT), +1 evaluates fermiFunction(-E / kT). An out that
// already has data is reused and must match E in size, because both are walked by the same flat
// index.
void Optics::constFermiOccupation(int s, Array<double>& out, const Array<double>& E) const {
    if (!out.hasData()) out.allocate(E.lower(1), E.upper(1), E.lower(2), E.upper(2));
    const double kT = Units::kB * global->temperature;
    for (int t = 0; t < E.size(); ++t)
        out[t] = fermiFunction(-charges(s) * E[t] / kT);
}

// Replaces the k grids of energies, occupations and strengths by interpolators and gives the grids
// up. integrateImEpsilon works from the interpolators, whereas sumImEpsilon reads the grids
// themselves and so cannot run after this.
void Optics::buildSplines() {
    const OpticsKGrid g = kGrid();
    auto slices = [&](Array<double>& values, std::vector<std::unique_ptr<OpticsInterpolator>>& splines,
                      const std::function<double(double)>& F) {
        // Interpolators are appended in state order. integrateImEpsilon depends on it when it
        // looks up state a at position a - 1.
        for (int s = values.lower(3); s <= values.upper(3); ++s) {
            Array<double> slice;
            slice.pointsTo(values, s);
            splines.push_back(makeKInterpolator(g, slice, F));
            slice.undefine();
        }
        // The interpolators hold their own copy of the values, so the grid can go.
        values.undefine();
    };
    slices(eigenvalues, eigenvalueSplines, {});
    // An occupation drops steeply near the Fermi level, and a cubic through it can overshoot 0 or
    // 1. Its inverse Fermi argument varies more gently, and mapping the interpolated argument back
    // keeps the result between 0 and 1. The same flag must hold when the occupations are sampled,
    // or arguments would be taken for occupations.
    slices(occupations, occupationSplines,
           occupationInterpolateInvFermi ? std::function<double(double)>(inverseFermiFunction)
                                         : std::function<double(double)>());
    for (const auto& polarization : polarizations)
        for (const auto& map : polarization->transitions) {
            map->interpolator = makeKInterpolator(g, map->values);
            map->values.undefine();
        }
}

// Expects a finished spectrum, with the 1 / E^2 factor already in it, because the absorption is
// derived from e as it stands. For a polarization named x and the states 1 and 5 the file names
// contain x_1_5.
void Optics::outputTransitionSpectrum(const OpticsPolarization& p, int from, int to, double dE,
                                      const Array<double>& e) {
    const std::string folder = global->output.createPath();
    const std::string part = formatString("%s_%d_%d", p.name.c_str(), from, to);
    OpticsOutput::outputHistogram(OpticsOutput::fileName(folder, "imepsilon", regionName, part, "dat"), dE, e,
                                  1);
    Array<double> alpha;
    absorptionFromImEpsilon(dE, p.refractiveIndex, e, alpha);
    OpticsOutput::outputHistogram(OpticsOutput::fileName(folder, "absorption", regionName, part, "dat"), dE,
                                  alpha, Units::cm);
    alpha.undefine();
}

namespace {

std::string polarizationLabel(const OpticsPolarization& p) {
    std::ostringstream os;
    os << p.name << " ";
    writeComplexVector(os, p.vector);
    return os.str();
}

} // namespace

// For each pair of states, energies, occupations and strengths are sampled on one fine k grid and
// merged into a weight per point. The integrator distributes these weights over the bins by energy
// difference, and the division by the squared photon energy follows bin by bin.
void Optics::integrateImEpsilon(double dE, double emin, double emax) {
    if (energyAllowedOnly && emin < 0) emin = 0;
    int first, last;
    spectrumRange(dE, emin, emax, first, last);
    // pi e^2 hbar^2 / (2 m0 eps0 V): the weight of a strength S (eV) at one k point.
    const double unit = std::numbers::pi * Units::e * Units::e * Units::hbar * Units::hbar /
                        (2 * Units::m0 * Units::eps0 * normalizationVolume);
    for (const auto& polarization : polarizations) {
        OpticsPolarization& P = *polarization;
        std::unique_ptr<SpectrumIntegrator> integrator;
        if (dimension == 1)
            integrator = std::make_unique<TriangleSpectrumIntegrator>();
        else
            integrator = std::make_unique<LineSpectrumIntegrator>();
        out::line("");
        std::ostringstream head;
        head << "   Integrating Im[Epsilon] for polarization " << polarizationLabel(P)
             << " (nref=" << P.refractiveIndex << ")";
        out::line(head.str());
        // Leaving before the allocation means that imEpsilon gets no data here, a case
        // computeAbsorption checks for.
        if (eigenvalueSplines.empty()) continue;

        double k1min, k1max, k2min, k2max;
        eigenvalueSplines.front()->range(k1min, k1max, k2min, k2max);
        // The odd counts keep a point at zero on each axis: subPoints1 = 2 and a k range of width
        // 1 give nx = 5 and axis1 = -0.4, -0.2, 0, 0.2, 0.4.
        const int n1 = subPoints1, n2 = subPoints2, nx = 2 * n1 + 1, ny = 2 * n2 + 1;
        Array<double> axis1(0, nx - 1), axis2(0, ny - 1);
        for (int i = -n1; i <= n1; ++i)
            axis1(i + n1) = i * (k1max - k1min) / nx;
        for (int j = -n2; j <= n2; ++j)
            axis2(j + n2) = j * (k2max - k2min) / ny;
        P.imEpsilon.undefine();
        P.imEpsilon.allocate(first, last);
        Array<double> e(first, last);
        std::fill(P.imEpsilon.data(), P.imEpsilon.data() + P.imEpsilon.size(), 0.0);
        // The integrator is tied to e here and its results are read from e after integrate(). So e
        // has to be zeroed for every transition and stay allocated until releaseAll().
        integrator->setup(e, axis1, axis2, dE);
        // The sample grids, reused for every transition.
        Array<double> S(0, nx - 1, 0, ny - 1), Ea, Eb, fa, fb, w;
        for (Array<double>* a : {&Ea, &Eb, &fa, &fb, &w})
            a->allocate(S);

        double reliable = 1e100;
        for (const auto& map : P.transitions) {
            const int a = map->from, b = map->to;
            std::fill(e.data(), e.data() + e.size(), 0.0);
            fillFromInterpolator(*map->interpolator, S, nx, ny, false);
            fillFromInterpolator(*eigenvalueSplines[std::size_t(a - 1)], Ea, nx, ny, false);
            fillFromInterpolator(*eigenvalueSplines[std::size_t(b - 1)], Eb, nx, ny, false);
            if (occupationConstFermiLevel) {
                constFermiOccupation(a, fa, Ea);
                constFermiOccupation(b, fb, Eb);
            } else {
                fillFromInterpolator(*occupationSplines[std::size_t(a - 1)], fa, nx, ny,
                                     occupationInterpolateInvFermi);
                fillFromInterpolator(*occupationSplines[std::size_t(b - 1)], fb, nx, ny,
                                     occupationInterpolateInvFermi);
            }
            // Taken before the occupation test, so pairs that are skipped further down lower the
            // limit too.
            reliable = std::min(reliable, minEdgeTransitionEnergy(Ea, Eb));
            double Fmax = 0, dEmax = -std::numeric_limits<double>::infinity(),
                   dEmin = std::numeric_limits<double>::infinity();
            for (int t = 0; t < S.size(); ++t) {
                const double d = Eb[t] - Ea[t];
                // Where the two states lie closer than one bin, the point gets no weight and does
                // not count for Fmax or the energy bounds. The later division by a tiny squared
                // energy would blow it up.
                if (std::fabs(d) < dE) {
                    w[t] = 0;
                    continue;
                }
                const double F = occupationFactor(a, fa[t], b, fb[t]);
                // A spline can dip below zero between small strengths, hence the floor at 0. The
                // sign of F is kept, so a negative occupation factor lowers the spectrum.
                w[t] = F * std::max(unit * S[t], 0.0) * spinFactor;
                Fmax = std::max(Fmax, std::fabs(F));
                dEmax = std::max(dEmax, d);
                dEmin = std::min(dEmin, d);
            }
            // A pair skipped here writes no transition file either. If every point was dropped
            // above, Fmax is 0 and the bounds are still infinite, so even with a threshold of 0
            // the range test below rejects the pair.
            if (Fmax < occupationThreshold) continue;
            // A pair whose energies miss the window leaves e at zero, but its transition file is
            // still written on request.
            if (dEmax >= emin && dEmin <= emax) {
                integrator->setInitialEnergies(Ea);
                integrator->setFinalEnergies(Eb);
                integrator->setWeights(w);
                integrator->integrate();
                integrator->releaseInitialEnergies();
                integrator->releaseFinalEnergies();
                integrator->releaseWeights();
            }
            for (int n = first; n <= last; ++n) {
                // unit carries hbar^2 in place of 1 / omega^2, so 1 / E^2 is applied here with the
                // energy of the bin. Bin 0 has zero energy and stays undivided.
                if (n != 0) e(n) /= (n * dE) * (n * dE);
                P.imEpsilon(n) += e(n);
            }
            if (outputTransitions) outputTransitionSpectrum(P, a, b, dE, e);
        }
        if (interband && !intraband) {
            std::ostringstream line;
            line << "   Integration reliable up to " << reliable / Units::e << " eV";
            out::line(line.str());
        }
        // The integrator lets go of the arrays before they are released.
        integrator->releaseAll();
        for (Array<double>* arr : {&axis1, &axis2, &e, &S, &Ea, &Eb, &fa, &fb, &w})
            arr->undefine();
    }
}

// A dot has a single k point, so each transition is one line. Its 1 / omega^2 is taken at the
// transition energy, not bin by bin as in integrateImEpsilon, and addLine then spreads the result
// with energyBroadening.
void Optics::sumImEpsilon(double dE, double emin, double emax) {
    if (energyAllowedOnly && emin < 0) emin = 0;
    int first, last;
    spectrumRange(dE, emin, emax, first, last);
    for (const auto& polarization : polarizations) {
        OpticsPolarization& P = *polarization;
        out::line("");
        out::line("   Summing Im[Epsilon] for polarization " + polarizationLabel(P));
        P.imEpsilon.undefine();
        P.imEpsilon.allocate(first, last);
        std::fill(P.imEpsilon.data(), P.imEpsilon.data() + P.imEpsilon.size(), 0.0);
        Array<double> e(first, last);
        BroadenedSpectrum line(e, dE, energyBroadening);
        for (const auto& map : P.transitions) {
            const int a = map->from, b = map->to;
            const double S = map->values(0, 0);
            const double d = eigenvalues(0, 0, b) - eigenvalues(0, 0, a);
            const double F = occupationFactor(a, occupations(0, 0, a), b, occupations(0, 0, b));
            const double omega = d / Units::hbar;
            double W = std::numbers::pi * Units::e * Units::e * S /
                       (2 * Units::m0 * Units::eps0 * omega * omega * normalizationVolume);
            if (std::fabs(F) < occupationThreshold) continue;
            W *= spinFactor * F;
            // addLine accumulates, so without this the previous transitions would be counted
            // again.
            std::fill(e.data(), e.data() + e.size(), 0.0);
            line.addLine(d, W);
            for (int n = first; n <= last; ++n)
                P.imEpsilon(n) += e(n);
            if (outputTransitions) outputTransitionSpectrum(P, a, b, dE, e);
        }
        e.undefine();
    }
}

// The bins are labelled with energyResolution, so the spectra must have been computed with that
// same dE.
void Optics::outputImEpsilon() {
    const std::string folder = global->output.createPath();
    for (const auto& p : polarizations)
        OpticsOutput::outputHistogram(OpticsOutput::fileName(folder, "imepsilon", regionName, p->name, "dat"),
                                      energyResolution, p->imEpsilon, 1);
}

void Optics::computeAbsorption() {
    for (const auto& p : polarizations)
        if (p->imEpsilon.hasData())
            absorptionFromImEpsilon(energyResolution, p->refractiveIndex, p->imEpsilon, p->absorption);
}

// Needs computeAbsorption to have run, since p->absorption is filled there.
void Optics::outputAbsorption() {
    const std::string folder = global->output.createPath();
    for (const auto& p : polarizations)
        OpticsOutput::outputHistogram(
            OpticsOutput::fileName(folder, "absorption", regionName, p->name, "dat"), energyResolution,
            p->absorption, Units::cm);
}

} // namespace semquill
