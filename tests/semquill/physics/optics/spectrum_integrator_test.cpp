// The spectrum integrator against closed forms: for energies and weights linear in k the interpolated k sum
// is exact, so the spectral density of a line is w(k(E)) / (2 pi |dE/dk|) and that of a plane is the weight
// at the middle of the iso-energy line times its length over |grad E|, divided by (2 pi)^2.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "physics/optics/spectrum_integrator.hpp"
#include "semquill_stop.hpp"

using namespace semquill;
using test_support::run_stopping;

namespace {

constexpr double TWO_PI = 2.0 * std::numbers::pi;

// One transition on an n1 x n2 k grid: owns the arrays the integrator views and releases all of them.
struct Transition {
    Array<double> spectrum, k1, k2, initial, final, weights;
    double step;

    Transition(int lo, int hi, double step_, const std::vector<double>& q1, const std::vector<double>& q2,
               const std::function<double(double, double)>& energy,
               const std::function<double(double, double)>& weight)
        : spectrum(lo, hi), k1(0, int(q1.size()) - 1), k2(0, int(q2.size()) - 1),
          initial(0, int(q1.size()) - 1, 0, int(q2.size()) - 1),
          final(0, int(q1.size()) - 1, 0, int(q2.size()) - 1),
          weights(0, int(q1.size()) - 1, 0, int(q2.size()) - 1), step(step_) {
        for (int n = lo; n <= hi; ++n)
            spectrum(n) = 0.0;
        for (int i = 0; i < int(q1.size()); ++i)
            k1(i) = q1[i];
        for (int j = 0; j < int(q2.size()); ++j)
            k2(j) = q2[j];
        for (int i = 0; i < int(q1.size()); ++i) {
            for (int j = 0; j < int(q2.size()); ++j) {
                // Split the transition energy over both states, so that the integrator must subtract them.
                initial(i, j) = -0.25 * energy(q1[i], q2[j]);
                final(i, j) = 0.75 * energy(q1[i], q2[j]);
                weights(i, j) = weight(q1[i], q2[j]);
            }
        }
    }
    ~Transition() noexcept(false) {
        for (Array<double>* a : {&spectrum, &k1, &k2, &initial, &final, &weights})
            a->undefine();
    }

    void integrate(SpectrumIntegrator& integrator) {
        integrator.setup(spectrum, k1, k2, step);
        integrator.setInitialEnergies(initial);
        integrator.setFinalEnergies(final);
        integrator.setWeights(weights);
        integrator.integrate();
        integrator.releaseInitialEnergies();
        integrator.releaseFinalEnergies();
        integrator.releaseWeights();
        integrator.releaseAll();
    }
};

std::vector<double> axis(double from, double step, int n) {
    std::vector<double> q(n);
    for (int i = 0; i < n; ++i)
        q[i] = from + i * step;
    return q;
}

double spectrumSum(const Transition& t) {
    double sum = 0.0;
    for (int n = t.spectrum.lower(1); n <= t.spectrum.upper(1); ++n)
        sum += t.spectrum(n);
    return sum;
}

} // namespace

TEST(LineSpectrumIntegrator, LinearBandsGiveTheClosedFormDensity) {
    // E(k) = e0 + a k, w(k) = w0 + b k on k = 0 .. 2; no sample energy meets a k point's energy.
    struct Case {
        const char* name;
        double e0, a, w0, b;
    };
    const Case cases[] = {
        {"rising energy, rising weight", 1.0005, 0.1, 1.0, 0.5},
        {"falling energy (ends exchanged)", 1.2005, -0.1, 2.0, -0.5},
        {"negative weight gives a negative density", 1.0005, 0.1, -3.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Transition t(
            0, 200, 0.01, {0.0}, axis(0.0, 0.1, 21), [&](double, double k) { return c.e0 + c.a * k; },
            [&](double, double k) { return c.w0 + c.b * k; });
        LineSpectrumIntegrator integrator;
        t.integrate(integrator);
        const double eLow = std::min(c.e0, c.e0 + 2 * c.a), eHigh = std::max(c.e0, c.e0 + 2 * c.a);
        int samples = 0;
        for (int n = 0; n <= 200; ++n) {
            const double energy = n * 0.01;
            if (energy < eLow || energy > eHigh) {
                EXPECT_EQ(t.spectrum(n), 0.0) << n;
                continue;
            }
            const double k = (energy - c.e0) / c.a;
            EXPECT_NEAR(t.spectrum(n), (c.w0 + c.b * k) / (TWO_PI * std::fabs(c.a)), 1e-9) << n;
            ++samples;
        }
        EXPECT_EQ(samples, 20);
    }
}

TEST(LineSpectrumIntegrator, SharedSegmentEndIsCountedByBothSegments) {
    // E = k / 2 at k = 0, 1, 2: the sample at 0.5 eV lies on the end both segments share.
    Transition t(
        0, 4, 0.25, {0.0}, {0.0, 1.0, 2.0}, [](double, double k) { return 0.5 * k; },
        [](double, double) { return TWO_PI; });
    LineSpectrumIntegrator integrator;
    t.integrate(integrator);
    const double expected[] = {2.0, 2.0, 4.0, 2.0, 2.0};
    for (int n = 0; n <= 4; ++n)
        EXPECT_NEAR(t.spectrum(n), expected[n], 1e-12) << n;
}

TEST(LineSpectrumIntegrator, NearlyFlatSegmentUsesTheSmallestSlope) {
    // The energies differ by 2e-13 over one k unit: the slope is raised to 1e-10.
    Transition t(
        0, 20, 0.1, {0.0}, {0.0, 1.0}, [](double, double k) { return 1.0 - 1e-13 + 2e-13 * k; },
        [](double, double) { return TWO_PI; });
    LineSpectrumIntegrator integrator;
    t.integrate(integrator);
    EXPECT_NEAR(t.spectrum(10), 1e10, 1e7);
    EXPECT_EQ(spectrumSum(t), t.spectrum(10));
}

TEST(TriangleSpectrumIntegrator, LinearBandsGiveTheClosedFormDensity) {
    // E = e0 + kx + 0.3 ky on [0, 2] x [0, 1]: between 0.3 and 2 eV above e0 the iso-energy line crosses the
    // plane from ky = 0 to ky = 1, its length over |grad E| is 1, and its middle lies at
    // (E - e0 - 0.15, 0.5). The weight is linear, so its value there is the average along the line.
    const double e0 = 0.00037;
    auto weight = [](double kx, double ky) { return 1.0 + 0.5 * kx + 0.25 * ky; };
    Transition t(
        -5, 60, 0.05, axis(0.0, 0.5, 5), axis(0.0, 1.0 / 3.0, 4),
        [&](double kx, double ky) { return e0 + kx + 0.3 * ky; }, weight);
    TriangleSpectrumIntegrator integrator;
    t.integrate(integrator);
    int inner = 0;
    for (int n = -5; n <= 60; ++n) {
        const double energy = n * 0.05;
        if (energy < e0 || energy > e0 + 2.3) {
            EXPECT_EQ(t.spectrum(n), 0.0) << n;
        }
        if (energy < e0 + 0.3 || energy > e0 + 2.0) continue;
        EXPECT_NEAR(t.spectrum(n), weight(energy - e0 - 0.15, 0.5) / (TWO_PI * TWO_PI), 1e-12) << n;
        ++inner;
    }
    EXPECT_EQ(inner, 34);
}

TEST(TriangleSpectrumIntegrator, SampleRoundedBelowTheLowestCornerIsCounted) {
    // The lowest corner lies at 0.1 * 39 = 3.9000000000000004 eV, while the first sample, 390 * 0.01, is
    // 3.8999999999999999: the sample belongs to the lower part of the triangle and adds almost nothing
    // there, instead of stopping the run.
    const double lowest = 0.1 * 39;
    ASSERT_LT(std::ceil(lowest / 0.01) * 0.01, lowest);
    Transition t(
        300, 500, 0.01, {0.0, 1.0}, {0.0, 1.0}, [](double, double) { return 0.0; },
        [](double, double) { return 1.0; });
    for (int i = 0; i <= 1; ++i) {
        for (int j = 0; j <= 1; ++j) {
            t.initial(i, j) = 0.0;
            t.final(i, j) = lowest + 0.1 * i + 0.05 * j;
        }
    }
    TriangleSpectrumIntegrator integrator;
    const auto r = run_stopping([&] { t.integrate(integrator); });
    ASSERT_FALSE(r.stopped) << r.text;
    EXPECT_NEAR(t.spectrum(390), 0.0, 1e-9);
    // Between the corners the density is the plane's: length over |grad E| is 1 / 0.1 across the whole
    // square at 3.97 eV (the iso-energy line runs from ky = 0 to ky = 1 there).
    EXPECT_NEAR(t.spectrum(397), 10.0 / (TWO_PI * TWO_PI), 1e-9);
}

TEST(TriangleSpectrumIntegrator, SignFollowsTheLowestCorner) {
    // Weights negative everywhere: every contribution is negative, the same magnitude as for positive ones.
    auto energy = [](double kx, double ky) { return 1.0 + 0.4 * kx * kx + 0.3 * ky * ky + 0.001; };
    Transition positive(0, 100, 0.02, axis(-1.0, 0.25, 9), axis(-1.0, 0.25, 9), energy,
                        [](double, double) { return 1.0; });
    Transition negative(0, 100, 0.02, axis(-1.0, 0.25, 9), axis(-1.0, 0.25, 9), energy,
                        [](double, double) { return -1.0; });
    TriangleSpectrumIntegrator a, b;
    positive.integrate(a);
    negative.integrate(b);
    EXPECT_GT(spectrumSum(positive), 0.0);
    for (int n = 0; n <= 100; ++n)
        EXPECT_DOUBLE_EQ(negative.spectrum(n), -positive.spectrum(n)) << n;
}

TEST(SpectrumIntegrator, TransitionsThatAddNothing) {
    struct Case {
        const char* name;
        bool line;
        std::vector<double> q1, q2;
        std::function<double(double, double)> energy;
    };
    const Case cases[] = {
        {"flat line", true, {0.0}, axis(0.0, 0.1, 11), [](double, double) { return 1.0; }},
        {"flat plane", false, axis(0.0, 0.1, 5), axis(0.0, 0.1, 5), [](double, double) { return 1.0; }},
        {"plane of one row", false, {0.0}, axis(0.0, 0.1, 11), [](double, double k) { return 1.0 + k; }},
        {"plane of one column", false, axis(0.0, 0.1, 11), {0.0}, [](double k, double) { return 1.0 + k; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Transition t(0, 300, 0.01, c.q1, c.q2, c.energy, [](double, double) { return 1.0; });
        LineSpectrumIntegrator line;
        TriangleSpectrumIntegrator plane;
        t.integrate(c.line ? static_cast<SpectrumIntegrator&>(line) : plane);
        for (int n = 0; n <= 300; ++n)
            ASSERT_EQ(t.spectrum(n), 0.0) << n;
    }
}

TEST(SpectrumIntegrator, SamplesOutsideTheSpectrumRangeAreDropped) {
    auto energy = [](double kx, double ky) { return 0.1 + kx * kx + ky * ky; };
    auto weight = [](double, double) { return 1.0; };
    Transition full(0, 300, 0.01, axis(-1.0, 0.2, 11), axis(-1.0, 0.2, 11), energy, weight);
    Transition part(100, 150, 0.01, axis(-1.0, 0.2, 11), axis(-1.0, 0.2, 11), energy, weight);
    TriangleSpectrumIntegrator a, b;
    full.integrate(a);
    part.integrate(b);
    for (int n = 100; n <= 150; ++n)
        EXPECT_EQ(part.spectrum(n), full.spectrum(n)) << n;
}

TEST(SpectrumIntegrator, InvalidInputStopsTheProgram) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        bool line;
        std::vector<double> q1;
        std::function<double(double, double)> energy;
        const char* message;
    };
    const Case cases[] = {
        {"line with two points on the first axis",
         true,
         {0.0, 1.0},
         [](double, double k) { return k; },
         "Incompatible or invalid array definitions. Cannot integrate."},
        {"not-a-number corner energy",
         false,
         {0.0, 1.0},
         [&](double a, double b) { return a > 0.5 && b > 0.5 ? nan : a + b; },
         "Bad ordering"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Transition t(0, 300, 0.01, c.q1, {0.0, 1.0}, c.energy, [](double, double) { return 1.0; });
        LineSpectrumIntegrator line;
        TriangleSpectrumIntegrator plane;
        const auto r =
            run_stopping([&] { t.integrate(c.line ? static_cast<SpectrumIntegrator&>(line) : plane); });
        EXPECT_TRUE(r.stopped);
        EXPECT_EQ(r.code, FATAL_EXIT_CODE);
        EXPECT_EQ(r.text, std::string("\n") + c.message + "\n");
        line.releaseAll();
        plane.releaseAll();
    }

    // A weight table whose shape differs from the energies'.
    Transition t(
        0, 300, 0.01, axis(0.0, 0.1, 3), axis(0.0, 0.1, 3), [](double a, double b) { return a + b; },
        [](double, double) { return 1.0; });
    Array<double> shortWeights(0, 1, 0, 2);
    TriangleSpectrumIntegrator plane;
    plane.setup(t.spectrum, t.k1, t.k2, t.step);
    plane.setInitialEnergies(t.initial);
    plane.setFinalEnergies(t.final);
    plane.setWeights(shortWeights);
    const auto r = run_stopping([&] { plane.integrate(); });
    EXPECT_EQ(r.text, "\nIncompatible or invalid array definitions. Cannot integrate.\n");
    plane.releaseAll();
    shortWeights.undefine();
}
