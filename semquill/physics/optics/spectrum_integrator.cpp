/*
 * Turns energies and weights on a k grid into a spectrum, by integrating the weight over the
 * places where final minus initial energy equals a sample energy. The caller sets the spectrum,
 * the k axes and the step, then energies and weights, and calls integrate, which adds to the
 * spectrum without clearing it, so that several transitions accumulate. One variant works on the
 * segments of a k line, the other on triangles of a k plane. Both interpolate linearly, let
 * forEachSample pick the energies inside a piece and store through addSigned.
 */
#include "physics/optics/spectrum_integrator.hpp"

#include <cmath>
#include <utility>

#include "driver/fatal.hpp"

namespace semquill {

namespace {

constexpr double INVERSE_TWO_PI = 0.15915494309189535;
constexpr double INVERSE_TWO_PI_SQUARED = 0.025330295910584444;

// Meant for quotients that should be whole numbers: 2.9999999 becomes 3, where a plain conversion
// to int would give 2.
double roundHalfUp(double x) {
    return std::floor(x + 0.5);
}

[[noreturn]] void incompatibleArrays() {
    fatalMessage("Incompatible or invalid array definitions. Cannot integrate.");
}

} // namespace

SpectrumIntegrator::SpectrumIntegrator() = default;

SpectrumIntegrator::~SpectrumIntegrator() noexcept(false) = default;

// The members only point to the caller's arrays, which therefore must stay alive until they are
// released. Spectrum index n stands for the energy n * step, so step must be positive.
void SpectrumIntegrator::setup(Array<double>& spectrum, Array<double>& firstKAxis, Array<double>& secondKAxis,
                               double step) {
    spectrum_.pointsTo(spectrum);
    firstKAxis_.pointsTo(firstKAxis);
    secondKAxis_.pointsTo(secondKAxis);
    step_ = step;
}

void SpectrumIntegrator::setInitialEnergies(Array<double>& energies) {
    initial_.pointsTo(energies);
}
void SpectrumIntegrator::setFinalEnergies(Array<double>& energies) {
    final_.pointsTo(energies);
}
void SpectrumIntegrator::setWeights(Array<double>& weights) {
    weights_.pointsTo(weights);
}
void SpectrumIntegrator::releaseInitialEnergies() {
    initial_.undefine();
}
void SpectrumIntegrator::releaseFinalEnergies() {
    final_.undefine();
}
void SpectrumIntegrator::releaseWeights() {
    weights_.undefine();
}

// Ends all views; setup and the three setters are needed again before the next integrate.
void SpectrumIntegrator::releaseAll() {
    spectrum_.undefine();
    firstKAxis_.undefine();
    secondKAxis_.undefine();
    releaseInitialEnergies();
    releaseFinalEnergies();
    releaseWeights();
}

// Calls add for each multiple of the step between a and b. For step 0.5, a = 1.2 and b = 2.6,
// first is 1.5, further is 2 and n0 is 3, which gives 1.5, 2.0 and 2.5 at indices 3, 4 and 5.
template <class Add> void SpectrumIntegrator::forEachSample(double a, double b, Add&& add) const {
    const double first = std::ceil(a / step_) * step_;
    const double further = roundHalfUp((std::floor(b / step_) * step_ - first) / step_);
    // Negative when no multiple lies between the ends, as for 1.1 to 1.4 with step 0.5. Written as
    // a negation, the test also stops not-a-number energies before the conversion to int.
    if (!(further >= 0.0)) return;
    const int n0 = int(roundHalfUp(first / step_));
    const int lo = spectrum_.lower(1);
    const int hi = spectrum_.upper(1);
    for (int j = 0; j <= int(further); ++j) {
        const int n = n0 + j;
        if (n < lo || n > hi) continue;
        add(first + j * step_, n);
    }
}

// Slopes and areas carry a sign that depends only on the orientation of the piece, so it is
// dropped here and the sign of the weight at the lowest energy is used instead.
void SpectrumIntegrator::addSigned(int n, double density, double lowestWeight) {
    const double magnitude = std::fabs(density);
    spectrum_(n) += lowestWeight >= 0.0 ? magnitude : -magnitude;
}

// On each segment energy and weight are linear in k, and a sample receives weight / (2 pi
// |dE/dk|). The energy arrays need extent 1 in the first direction and one column per point of the
// second axis.
void LineSpectrumIntegrator::integrate() {
    const int size = initial_.size();
    if (final_.size() != size || weights_.size() != size || initial_.dimensions() != 2 ||
        initial_.extent(1) != 1 || firstKAxis_.size() != 1 || initial_.extent(2) != secondKAxis_.size())
        incompatibleArrays();
    const int i1 = initial_.lower(1);
    const int j0 = initial_.lower(2);
    const int n2 = secondKAxis_.size();
    const int q0 = secondKAxis_.lower(1);
    for (int i = 0; i + 1 < n2; ++i) {
        double k0 = secondKAxis_(q0 + i), k1 = secondKAxis_(q0 + i + 1);
        double e0 = final_(i1, j0 + i) - initial_(i1, j0 + i);
        double e1 = final_(i1, j0 + i + 1) - initial_(i1, j0 + i + 1);
        double w0 = weights_(i1, j0 + i) * INVERSE_TWO_PI;
        double w1 = weights_(i1, j0 + i + 1) * INVERSE_TWO_PI;
        // Orders the ends by energy, as forEachSample expects. k moves along, so k1 - k0 and the
        // slope may turn negative.
        if (e0 > e1) {
            std::swap(k0, k1);
            std::swap(e0, e1);
            std::swap(w0, w1);
        }
        if (e0 >= e1) continue;
        double slope = (e1 - e0) / (k1 - k0);
        // The line's value at k = 0, taken from the midpoint. For k from 0 to 2 and energies from
        // 1 to 3 the slope is 1 and the intercept ((1 + 3) - 2) / 2 = 1.
        const double intercept = ((e0 + e1) - (k0 + k1) * slope) / 2.0;
        const double weightSlope = (w1 - w0) / (k1 - k0);
        const double weightIntercept = ((w0 + w1) - (k0 + k1) * weightSlope) / 2.0;
        forEachSample(e0, e1, [&](double energy, int n) {
            if (std::fabs(slope) < 1e-10) slope = 1e-10;
            const double k = (energy - intercept) / slope;
            addSigned(n, (weightSlope * k + weightIntercept) / slope, w0);
        });
    }
}

void TriangleSpectrumIntegrator::integrate() {
    const int size = initial_.size();
    if (final_.size() != size || weights_.size() != size || initial_.dimensions() != 2 ||
        initial_.extent(1) != firstKAxis_.size() || initial_.extent(2) != secondKAxis_.size())
        incompatibleArrays();
    const int n1 = firstKAxis_.size();
    const int n2 = secondKAxis_.size();
    const int a0 = initial_.lower(1), b0 = initial_.lower(2);
    const int p0 = firstKAxis_.lower(1), q0 = secondKAxis_.lower(1);
    auto corner = [&](int i, int j) {
        return Corner{firstKAxis_(p0 + i), secondKAxis_(q0 + j),
                      final_(a0 + i, b0 + j) - initial_(a0 + i, b0 + j),
                      weights_(a0 + i, b0 + j) * INVERSE_TWO_PI_SQUARED};
    };
    for (int i = 0; i + 1 < n1; ++i) {
        for (int j = 0; j + 1 < n2; ++j) {
            // The corners run around the cell, so m and m + 2 are always opposite. With m = 1 the
            // triangles are 1, 2, 3 and 3, 0, 1.
            const Corner c[4] = {corner(i, j), corner(i + 1, j), corner(i + 1, j + 1), corner(i, j + 1)};
            // The cell is cut along the diagonal through its lowest corner; a cell without a corner below
            // 1e100 (not-a-number energies) has none and adds nothing.
            int m = -1;
            double lowest = 1e100;
            for (int q = 0; q < 4; ++q) {
                if (c[q].energy < lowest) {
                    lowest = c[q].energy;
                    m = q;
                }
            }
            if (m < 0) continue;
            integrateTriangle(c[m], c[(m + 1) % 4], c[(m + 2) % 4]);
            integrateTriangle(c[(m + 2) % 4], c[(m + 3) % 4], c[m]);
        }
    }
}

void TriangleSpectrumIntegrator::integrateTriangle(Corner p0, Corner p1, Corner p2) {
    // Three exchanges sort the corners by energy; position and weight travel with it.
    if (p0.energy > p1.energy) std::swap(p0, p1);
    if (p1.energy > p2.energy) std::swap(p1, p2);
    if (p0.energy > p1.energy) std::swap(p0, p1);
    const double e0 = p0.energy, e1 = p1.energy, e2 = p2.energy;
    if (e0 == e2) return;
    // After the sort this can fail only for an energy that is not a number.
    if (!(e0 <= e1 && e1 <= e2)) fatalMessage("Bad ordering");

    // The weight plane w(k) = c0 + cx kx + cy ky through the three corners.
    const double det = (p1.kx - p0.kx) * (p2.ky - p0.ky) - (p2.kx - p0.kx) * (p1.ky - p0.ky);
    const double cx =
        ((p1.weight - p0.weight) * (p2.ky - p0.ky) - (p2.weight - p0.weight) * (p1.ky - p0.ky)) / det;
    const double cy =
        ((p1.kx - p0.kx) * (p2.weight - p0.weight) - (p2.kx - p0.kx) * (p1.weight - p0.weight)) / det;
    const double c0 = p0.weight - cx * p0.kx - cy * p0.ky;

    // Both have the magnitude of twice the triangle's area, like det. Corners (0, 0), (1, 0), (0,
    // 1) give -1 for each.
    const double lowerArea = (p2.kx - p0.kx) * (p1.ky - p0.ky) - (p1.kx - p0.kx) * (p2.ky - p0.ky);
    const double upperArea = (p2.ky - p0.ky) * (p2.kx - p1.kx) - (p2.kx - p0.kx) * (p2.ky - p1.ky);
    forEachSample(e0, e2, [&](double energy, int n) {
        // A sample energy n * step can lie an ulp outside [e0, e2] when a corner energy is itself such a
        // multiple: it then belongs to the part at that end. Only an energy that compares with nothing
        // (not a number) has no part.
        bool lower;
        if (e0 == e1 && e1 == energy)
            lower = true;
        else if (e1 == e2 && e2 == energy)
            lower = false;
        else if (energy <= e1)
            lower = true;
        else if (e1 < energy)
            lower = false;
        else
            fatalMessage("Undefined case.");
        // A and B, the ends of the iso-energy line: A on the long edge P0-P2 seen from the part's anchor
        // (P0 below E1, P2 above), B on the part's short edge, or P1 itself when that edge is flat.
        const Corner& anchor = lower ? p0 : p2;
        const double u = (energy - anchor.energy) / (e2 - e0);
        const double ax = anchor.kx + (p2.kx - p0.kx) * u, ay = anchor.ky + (p2.ky - p0.ky) * u;
        const double area = lower ? lowerArea : upperArea;
        const bool flat = lower ? e0 == e1 : e1 == e2;
        double bx = p1.kx, by = p1.ky, factor = area / (e2 - e0);
        if (!flat) {
            const Corner& from = lower ? p0 : p1;
            const Corner& to = lower ? p1 : p2;
            const double span = to.energy - from.energy;
            const double v = (energy - anchor.energy) / span;
            bx = anchor.kx + (to.kx - from.kx) * v;
            by = anchor.ky + (to.ky - from.ky) * v;
            // This is the length of the iso-energy line divided by the energy gradient. With twice
            // the area 1 and energies 0, 1, 2, the sample 0.5 gets 0.5 / (1 * 2) = 0.25. A flat
            // edge would make span zero, hence the separate factor above.
            factor = area * (lower ? energy - e0 : e2 - energy) / (span * (e2 - e0));
        }
        // The weight is linear along the line from A to B, so its value at the midpoint is the
        // exact average.
        const double weight = c0 + cx * (ax + bx) / 2.0 + cy * (ay + by) / 2.0;
        addSigned(n, factor * weight, p0.weight);
    });
}

} // namespace semquill
