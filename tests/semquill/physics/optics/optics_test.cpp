// The optics driver: its settings (synthesized state counts and their spin check, polarizations and their
// refractive indices), the normalization volume of the spectra, the region walk of a run, the symmetry
// order it uses, and the scaled complex division.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "../quantum_fixture.hpp"
#include "input/optics_in.hpp"
#include "numerics/units.hpp"
#include "physics/optics/band_parameter_grid.hpp"
#include "physics/optics/optics.hpp"

using namespace semquill;
using sq_test::gaasWell;
using test_support::printed;
using test_support::run_stopping;

namespace {

// The region is 10 nm wide, and its single Gamma solver is what the k grid and synthesized-state
// tests use as solvers[0].
const char* const WELL_REGION =
    "region { name = well x = [5, 15] boundary { x = dirichlet } Gamma { num_ev = 2 } }";

// An optics object set up from the "optics" section of text; the stop of its set-up, if any, in result.
struct OpticsDevice {
    // Declared before optics so that it is destroyed after it: optics holds a pointer to
    // d->global.
    std::unique_ptr<sq_test::Device> d;
    std::unique_ptr<Optics> optics;
    test_support::stop_result result;

    // Set-up has two stages. If the device itself stops, optics stays null, so a test has to look
    // at result before it uses optics.
    explicit OpticsDevice(const std::string& text) {
        d = sq_test::setupDevice(text, false);
        result = d->result;
        if (result.stopped) return;
        // Reading the settings needs the global data alone here. An object built this way has no
        // quantum regions to run over.
        optics = std::make_unique<Optics>(&d->global, nullptr, nullptr, nullptr, nullptr, nullptr);
        result = run_stopping([&] { optics->setup(d->input->optics); });
    }
};

// The section is written on one line because an expected message further down quotes its line
// number.
std::string wellWithOptics(const std::string& optics) {
    return gaasWell(20, WELL_REGION) + "optics { name = well " + optics + " }\n";
}

} // namespace

// Checks how counts are split between the spins and when spin degeneracy refuses them. A plain
// count is halved by integer division, so E = 5 gives 2 up and 2 down and passes. Separate counts
// are added instead: E_up = 3 and E_down = 2 make 5, which is odd and stops.
TEST(Optics, SynthesizedStateCountsAndTheirSpinCheck) {
    struct Case {
        const char* synthesize;
        bool spinDegeneracy;
        // Slot 0 holds the electrons, slot 2 HH and slot 3 SO, as the cases show. A null message
        // means that the set-up must succeed.
        int up[4], down[4];
        const char* message;
    };
    // The negative E in the third case leaves E_up and E_down in force. In the last case 2 + 1 = 3
    // is odd but accepted, because spin degeneracy is off.
    const Case cases[] = {
        {"E = 5", true, {2, 0, 0, 0}, {2, 0, 0, 0}, nullptr},
        {"E = 2 HH = 2", true, {1, 0, 1, 0}, {1, 0, 1, 0}, nullptr},
        {"E = -1 E_up = 3 E_down = 2",
         true,
         {},
         {},
         "Number of electrons must be multiple of 2 to account for degenerate spin."},
        {"HH_up = 1", true, {}, {}, "Number of HH must be multiple of 2 to account for degenerate spin."},
        {"LH_down = 1 SO_up = 2",
         true,
         {},
         {},
         "Number of LH must be multiple of 2 to account for degenerate spin."},
        {"SO_up = 2 SO_down = 1", false, {0, 0, 0, 2}, {0, 0, 0, 1}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.synthesize);
        OpticsDevice o(wellWithOptics(std::string("spin_degeneracy = ") + (c.spinDegeneracy ? "yes" : "no") +
                                      " test { synthesize { " + c.synthesize + " } }"));
        if (c.message) {
            EXPECT_TRUE(o.result.stopped);
            EXPECT_EQ(o.result.text, std::string("\n") + c.message + "\n");
            // After a stop the counts have no defined result to compare.
            continue;
        }
        ASSERT_FALSE(o.result.stopped) << o.result.out;
        EXPECT_TRUE(o.optics->synthesize);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(o.optics->synthUp[k], c.up[k]) << k;
            EXPECT_EQ(o.optics->synthDown[k], c.down[k]) << k;
        }
    }
}

TEST(Optics, SettingsOfTheSection) {
    OpticsDevice o(
        wellWithOptics("energy_max = 1.9 k_integration { num_points = 5 num_subpoints = 3 symmetry = 4 } "
                       "test { overridekp { EP = 28.8 } }"));
    ASSERT_FALSE(o.result.stopped) << o.result.out;
    const Optics& s = *o.optics;
    EXPECT_EQ(s.regionName, "well");
    EXPECT_DOUBLE_EQ(s.energyMax, 1.9);
    EXPECT_EQ(s.kNumPoints, 5);
    // num_subpoints counts per k point: 5 * 3 = 15.
    EXPECT_EQ(s.kSubPoints, 15);
    EXPECT_EQ(s.kSymmetry, 4);
    EXPECT_TRUE(s.overrideKp);
    // The flags tell a given parameter from an absent one; overridekp names EP alone, so haveS
    // stays false.
    EXPECT_TRUE(s.haveEP);
    EXPECT_FALSE(s.haveS);
    EXPECT_FALSE(s.synthesize);
    // P = hbar sqrt(E_P / (2 m0)), so 2 m0 P^2 / hbar^2 gives E_P back.
    EXPECT_NEAR(s.kaneP * s.kaneP * 2 * Units::m0 / (Units::hbar * Units::hbar), 28.8, 1e-12);
    // An empty section shows the values used when nothing is given.
    OpticsDevice defaults(wellWithOptics(""));
    EXPECT_EQ(defaults.optics->kSubPoints, 128);
    EXPECT_DOUBLE_EQ(defaults.optics->energyBroadening, 0.005);
}

// Real and imaginary parts share one length: (0, 1, i) has length sqrt(2), so both of its entries
// shrink to 1 / sqrt(2) and their relative phase is kept.
TEST(Optics, PolarizationsAreNormalisedWithTheirRefractiveIndex) {
    OpticsDevice o(wellWithOptics("polarization { name = diagonal re = [1, 1, 0] } "
                                  "polarization { name = circular re = [0, 1, 0] im = [0, 0, 1] }"));
    ASSERT_FALSE(o.result.stopped) << o.result.out;
    ASSERT_EQ(o.optics->polarizations.size(), 2u);
    const double h = 1 / std::sqrt(2.0);
    const OpticsPolarization& d = *o.optics->polarizations[0];
    EXPECT_EQ(d.name, "diagonal");
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(std::abs(d.vector[i] - complex8(i < 2 ? h : 0, 0)), 0.0, 1e-15) << i;
    EXPECT_NEAR(std::abs(o.optics->polarizations[1]->vector[2] - complex8(0, h)), 0.0, 1e-15);
    // The substrate's optical dielectric tensor is isotropic: n = sqrt(eps).
    const double eps = o.d->global.substrate.opticalDielectric[0][0];
    ASSERT_GT(eps, 1.0);
    EXPECT_NEAR(d.refractiveIndex, std::sqrt(eps), 1e-12);
    EXPECT_NEAR(o.optics->polarizations[1]->refractiveIndex, std::sqrt(eps), 1e-12);

    // A given index takes the place of the one from the dielectric tensor. The vector (2, 0, 0) is
    // still scaled to length 1.
    OpticsDevice given(wellWithOptics("refractive_index = 3.3 polarization { name = x re = [2, 0, 0] }"));
    EXPECT_DOUBLE_EQ(given.optics->polarizations[0]->refractiveIndex, 3.3);
    EXPECT_DOUBLE_EQ(given.optics->polarizations[0]->vector[0].real(), 1.0);

    // A zero vector has no direction: the set-up stops and names the polarization.
    OpticsDevice zero(
        wellWithOptics("polarization { name = TE re = [0, 1, 0] } polarization { name = none }"));
    EXPECT_TRUE(zero.result.stopped);
    // The text is cut after the first " in " because the path of the input file follows, and that
    // depends on the folder of the run. The end of the message is checked separately.
    EXPECT_EQ(zero.result.text.substr(0, zero.result.text.find(" in ") + 4),
              "\nERROR: Polarization 'none' has zero length: \"re\" and \"im\" are both (0, 0, 0) "
              "(Optics::setupPolarizations)!\nThe polarization is group 'optics/polarization' in ");
    EXPECT_TRUE(zero.result.text.ends_with("/device.in, line 8.\n")) << zero.result.text;
}

// Each grid point counts as a full cell, the end points included. 41 lines at 1 nm therefore count
// as 41 nm and not 40, and 101 points at 0.5 nm give 50.5 nm. A volume given in the input is taken
// as it is.
TEST(Optics, NormalizationVolume) {
    const std::string plane =
        "global { simulate2D { } crystal_zb { x_hkl = [0, 0, 1] y_hkl = [1, 0, 0] } temperature = 300 "
        "substrate { name = \"GaAs\" } }\n"
        "grid { xgrid { line { pos = 0 spacing = 1 } line { pos = 40 spacing = 1 } }\n"
        "       ygrid { line { pos = 0 spacing = 1 } line { pos = 30 spacing = 1 } } }\n"
        "structure { region { everywhere { } binary { name = \"GaAs\" } } }\n"
        "optics { name = q }\n";
    const std::string line =
        "global { simulate1D { } crystal_zb { x_hkl = [1, 0, 0] y_hkl = [0, 1, 0] } "
        "temperature = 300 substrate { name = \"GaAs\" } }\n"
        "grid { xgrid { line { pos = 0 spacing = 0.5 } line { pos = 50 spacing = 0.5 } } }\n"
        "structure { region { everywhere { } binary { name = \"GaAs\" } } }\n";
    struct Case {
        const char* name;
        std::string text;
        int dimension;
        double volume;
    };
    const Case cases[] = {
        {"41 x 31 lines at 1 nm", plane, 2, 41.0 * 31.0},
        {"101 points at 0.5 nm", line + "optics { name = q }\n", 1, 50.5},
        {"given", line + "optics { name = q normalization_volume = 7.5 }\n", 1, 7.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpticsDevice o(c.text);
        ASSERT_FALSE(o.result.stopped) << o.result.out;
        // The dimension is set by hand and the one step called directly, so no quantum region is
        // needed; the name q refers to none.
        o.optics->dimension = c.dimension;
        o.optics->setupNormalizationVolume();
        EXPECT_NEAR(o.optics->normalizationVolume, c.volume, 1e-9);
    }
}

// The run walks the regions in their order, announces each one and ends the walk at the region
// named in the optics section. A name that matches none, as "nowhere", announces the three regions
// and finishes without a stop.
TEST(Optics, RunAnnouncesEveryRegionAndComputesTheNamedOne) {
    const std::string regions =
        "region { name = first x = [2, 6] boundary { x = dirichlet } Gamma { num_ev = 1 } } "
        "region { name = well x = [8, 16] boundary { x = dirichlet } Gamma { num_ev = 1 } } "
        "region { name = three x = [10, 14] Gamma { num_ev = 1 } HH { num_ev = 1 } }";
    // The computed region goes on to its states; the synthesized ones are checked against the solver's
    // counts (one electron state, no holes) before anything is solved.
    const std::string electrons =
        "\nNumber of electrons to synthesize must equal the total number of electrons.\n";
    // last is the expected stop text, empty for none. order is the symmetry order after the run,
    // where 0 means that the run does not get that far and the order is not compared.
    struct Case {
        const char* region;
        int symmetry;
        const char* synthesize;
        const char* last;
        int order;
    };
    // Requested symmetry 6 ends as order 4 and 3 ends as order 1, while 2 and 1 stay. In the
    // fourth case E_up = 1 matches the solver's one electron state, so the check goes on to the
    // holes, where 1 does not match 0.
    const Case cases[] = {
        {"well", 6, "E = 2", electrons.c_str(), 4},
        {"well", 3, "E = 2", electrons.c_str(), 1},
        {"well", 2, "E = 2", electrons.c_str(), 2},
        {"well", 1, "E_up = 1 HH_up = 1",
         "\nNumber of holes to synthesize must equal the total number of holes.\n", 1},
        {"three", 1, "E = 2", "\nOptics can only be calculated for quantum regions with a single solver.\n",
         0},
        {"nowhere", 1, "E = 2", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.region) + " " + std::to_string(c.symmetry));
        // Separate counts such as "E_up = 1" have '_' as second character. Their odd totals would
        // stop in the set-up under spin degeneracy, before the region walk begins, so it is
        // switched off for them.
        const std::string spin = c.synthesize[1] == '_' ? " spin_degeneracy = no" : "";
        auto q =
            // k.p solvers: a single-band one would reduce every symmetry to C1.
            sq_test::setupQuantum(gaasWell(20, regions) + "optics { name = " + c.region + spin +
                                      " k_integration { symmetry = " + std::to_string(c.symmetry) +
                                      " } test { synthesize { " + c.synthesize + " } } }\n",
                                  false, [](sq_test::FakeSolver& s) { s.bandCount = 8; });
        ASSERT_FALSE(q->result.stopped) << q->result.out;
        Quantum quantum(&q->global());
        // Lends the fixture's regions to the Quantum object that the run reads.
        quantum.regions.swap(q->regions);
        Optics optics(&q->global(), &q->structure(), &q->database(), nullptr, nullptr, &quantum);
        // Set-up and run share one call, so the printed text and the stop of either end up in r.
        const auto r = run_stopping([&] {
            optics.setup(q->m->d->input->optics);
            optics.run();
        });
        // The regions go back before quantum is destroyed, and the solver name is read from
        // q->regions just below. run_stopping returns after a stop too, so this line is reached in
        // the failing cases as well.
        quantum.regions.swap(q->regions);
        std::string expected = "\n*----  OPTICS *---\n";
        for (const char* name : {"first", "well", "three"}) {
            expected += std::string("  Calculating optics for ...\n   quantum region \"") + name + "\"\n";
            if (name == std::string(c.region)) {
                // The solver line is expected just where the run passes the single-solver check,
                // which region "three" with its two solvers does not.
                if (c.order > 0)
                    expected +=
                        std::string("   quantum solver \"") + q->regions[1]->solvers[0]->name + "\"\n";
                break;
            }
        }
        // The stop of a region of two solvers adds a line naming the optics' region item.
        const std::string head = expected + c.last;
        // Only the beginning is compared here, because region "three" prints a further line after
        // it; the other cases are then compared in full.
        EXPECT_EQ(r.out.substr(0, head.size()), head);
        if (std::string(c.region) == "three")
            EXPECT_NE(
                r.out.find(", line 8 names quantum region 'three', which has 2 solvers.\n", head.size()),
                std::string::npos)
                << r.out;
        else
            EXPECT_EQ(r.out, head);
        EXPECT_EQ(r.stopped, c.last[0] != '\0');
        if (c.order > 0) {
            EXPECT_EQ(optics.symmetryOrder, c.order);
        }
    }
}

// In the third case a plain |d|^2 would be about 1e600, beyond the range of a double, although the
// quotient is close to 1 + i. Scaling the divisor first avoids this overflow.
TEST(Optics, ScaledComplexDivision) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        complex8 z, d;
    } finite[] = {
        {{1, 2}, {3, -4}}, {{-5, 0.5}, {0.25, 8}}, {{1e300, 1e300}, {1e300, 1e-300}}, {{2, 0}, {0, 1}}};
    for (const auto& c : finite) {
        complex8 z = c.z;
        complexDivide(z, c.d);
        const complex8 expected = c.z / c.d;
        // The tolerance grows with the size of the quotient, so the cases share one relative
        // accuracy.
        EXPECT_NEAR(std::abs(z - expected), 0.0, 1e-14 * std::abs(expected)) << c.z << " / " << c.d;
    }
    // A divisor that is zero or holds a NaN must give NaN in both parts. isnan is needed because
    // NaN compares unequal even to itself.
    for (const complex8& d : {complex8(0, 0), complex8(nan, 1), complex8(1, nan)}) {
        complex8 z(1, 1);
        complexDivide(z, d);
        EXPECT_TRUE(std::isnan(z.real()) && std::isnan(z.imag())) << d;
    }
}

namespace {

// An optics k grid over the solver of a 1D GaAs well (k.p unless bands is 1) with the given settings.
struct KGrid {
    // Declared before optics, which points into its global data, so that it outlives optics.
    std::unique_ptr<sq_test::QuantumDevice> q;
    std::unique_ptr<Optics> optics;
    std::string printed;

    // Sets the fields that setupKPoints reads and skips the input section. The text printed on the
    // way is kept, since a reduced symmetry is announced there.
    KGrid(int dimension, int order, int bands) {
        q = sq_test::setupQuantum(gaasWell(20, WELL_REGION), false,
                                  [bands](sq_test::FakeSolver& s) { s.bandCount = bands; });
        optics = std::make_unique<Optics>(&q->global(), nullptr, nullptr, nullptr, nullptr, nullptr);
        optics->dimension = dimension;
        optics->symmetryOrder = order;
        optics->kNumPoints = 4;
        optics->kRelativeSize = 0.1;
        optics->kSubPoints = 16;
        printed = test_support::printed([&] { optics->setupKPoints(*q->regions[0]->solvers[0]); });
    }
    // Repeats the 0.1 and the 4 of the constructor; change them together. The grid goes one step
    // past the 4 requested points, so its indices run from -5 to 5.
    double step() const { return q->regions[0]->solvers[0]->cellRadius() * 0.1 / 4; }
};

} // namespace

TEST(OpticsKGrid, PlaneOfAWellWithItsSymmetryReduction) {
    struct Case {
        int order, bands, solved, gamma;
        int i, l, source, rotations;
        const char* message;
    };
    // The grid has 11 x 11 = 121 points. Order 4 solves the centre and a quarter of the rest, 1 +
    // 120 / 4 = 31. Order 2 solves 6 full lines of 11, which makes 66 with the centre at 5.
    // Without symmetry, point (-2, 3) has index 3 * 11 + 8 = 41. For order 4 it is (3, 2) after a
    // quarter turn; for order 2, (-1, -4) is (1, 4) after a half turn, with index 1 * 11 + 9 = 20.
    const Case cases[] = {
        {1, 8, 121, 60, -2, 3, 41, 0, ""},
        {4, 8, 31, 0, -2, 3, 13, 1, ""},
        {2, 8, 66, 5, -1, -4, 20, 1, ""},
        {4, 1, 121, 60, -2, 3, 41, 0,
         "   Sorry, only C1 symmetry is currently supported for single band calculations.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.order) + " " + std::to_string(c.bands));
        KGrid g(1, c.order, c.bands);
        const Optics& o = *g.optics;
        EXPECT_EQ(g.printed, c.message);
        EXPECT_EQ(o.solvedCount, c.solved);
        EXPECT_EQ(o.gridCount, 121);
        EXPECT_EQ(o.gammaIndex, c.gamma);
        EXPECT_EQ(o.kMap.extent(1), 11);
        // kMap turns the indices (i, l) into a grid point; gridKPoint gives the solved point
        // behind it and gridSymmetryOp the number of rotations between them.
        EXPECT_EQ(o.gridKPoint(o.kMap(c.i, c.l)), c.source);
        EXPECT_EQ(o.gridSymmetryOp(o.kMap(c.i, c.l)), c.rotations);
        EXPECT_EQ(o.subPoints1, 16);
        EXPECT_EQ(o.subPoints2, 16);
        // The outermost ring lies 5/4 of the requested size out.
        EXPECT_NEAR(o.gridKVectors(o.kMap(5, -5), 2), 5 * g.step(), 1e-15);
        EXPECT_NEAR(o.gridKVectors(o.kMap(5, -5), 3), -5 * g.step(), 1e-15);
        for (int d = 1; d <= 3; ++d)
            EXPECT_EQ(o.solvedKVectors(o.gammaIndex, d), 0.0);
        // Every grid point is its solved point turned by its rotations (2 pi / order each), and every solved
        // point serves exactly one grid point unturned: itself.
        std::vector<int> unturned(std::size_t(o.solvedCount), 0);
        for (int n = 0; n < o.gridCount; ++n) {
            const int s = o.gridKPoint(n);
            // The bounds are asserted because s indexes the solved vectors and the counters below.
            ASSERT_GE(s, 0);
            ASSERT_LT(s, o.solvedCount);
            double y = o.solvedKVectors(s, 2), z = o.solvedKVectors(s, 3);
            // Uses the order stored in the object, which the single-band case has lowered to 1.
            // One rotation of order 2 is 1 * 4 / 2 = 2 quarter turns.
            const int quarterTurns = o.gridSymmetryOp(n) * 4 / o.symmetryOrder;
            for (int t = 0; t < quarterTurns; ++t) {
                // One quarter turn maps (y, z) to (-z, y). The old y is saved because it is
                // overwritten before z needs it.
                const double y0 = y;
                y = -z;
                z = y0;
            }
            EXPECT_NEAR(y, o.gridKVectors(n, 2), 1e-14) << n;
            EXPECT_NEAR(z, o.gridKVectors(n, 3), 1e-14) << n;
            // More than one unturned use would mean duplicate solved points, and none would mean a
            // point solved for nothing.
            if (o.gridSymmetryOp(n) == 0) ++unturned[std::size_t(s)];
        }
        for (int s = 0; s < o.solvedCount; ++s)
            EXPECT_EQ(unturned[std::size_t(s)], 1) << s;
    }
}

TEST(OpticsKGrid, LineOfAWireAndPointOfADot) {
    // Order 2 is asked for and refused with a message. The wire keeps its 11 points along the
    // third component, and the centre is index 5.
    KGrid wire(2, 2, 8);
    EXPECT_EQ(wire.printed, "   Sorry, only C1 symmetry is supported.\n");
    EXPECT_EQ(wire.optics->symmetryOrder, 1);
    EXPECT_EQ(wire.optics->solvedCount, 11);
    EXPECT_EQ(wire.optics->gridCount, 11);
    EXPECT_EQ(wire.optics->gammaIndex, 5);
    EXPECT_EQ(wire.optics->subPoints1, 0);
    EXPECT_EQ(wire.optics->subPoints2, 16);
    EXPECT_NEAR(wire.optics->gridKVectors(wire.optics->kMap(0, -5), 3), -5 * wire.step(), 1e-15);
    EXPECT_EQ(wire.optics->gridKVectors(wire.optics->kMap(0, -5), 2), 0.0);

    // The first direction shrinks to the single index 0, while the second spans -5 to 5 with the
    // step of the solved points.
    const OpticsKGrid g = wire.optics->kGrid();
    EXPECT_EQ(g.k1First, 0);
    EXPECT_EQ(g.k1Last, 0);
    EXPECT_EQ(g.k2First, -5);
    EXPECT_EQ(g.k2Last, 5);
    EXPECT_DOUBLE_EQ(g.dk2, wire.step());
    EXPECT_EQ(g.n2, 16);
    EXPECT_EQ(g.reference[2], 1.0);
    wire.q->global().magneticFieldGiven = true;
    wire.q->global().magneticField[0] = 3;
    wire.q->global().magneticField[1] = 4;
    // The field (3, 4, 0) has length 5, so the second entry of the reference axis is 4 / 5 = 0.8.
    // kGrid() reads the field when called: the k points are not set up again in between. Without a
    // field the axis is z.
    EXPECT_DOUBLE_EQ(wire.optics->kGrid().reference[1], 0.8);
    wire.q->global().magneticFieldGiven = false;

    // A dot has the one point k = 0, so the requested order 4 passes without a message and there
    // is nothing to subdivide.
    KGrid dot(3, 4, 8);
    EXPECT_EQ(dot.printed, "");
    EXPECT_EQ(dot.optics->solvedCount, 1);
    EXPECT_EQ(dot.optics->gridCount, 1);
    EXPECT_EQ(dot.optics->subPoints1 + dot.optics->subPoints2, 0);
    for (int d = 1; d <= 3; ++d)
        EXPECT_EQ(dot.optics->gridKVectors(0, d), 0.0);

    KGrid plane(1, 1, 8);
    // The object was set up with a valid order first. Assigning 3 directly bypasses the reduction
    // by which a symmetry of 3 in the input ends as order 1, so setupKPoints itself has to refuse
    // it.
    plane.optics->symmetryOrder = 3;
    const auto bad = run_stopping([&] { plane.optics->setupKPoints(*plane.q->regions[0]->solvers[0]); });
    EXPECT_EQ(bad.text, "\nsymmetry not supported\n");
}

namespace {

// Synthesized states on the 8-band solver of the well (11 points, 10 nm) for the given "synthesize" group.
struct Synthesized {
    std::unique_ptr<sq_test::QuantumDevice> q;
    std::unique_ptr<Optics> optics;
    // E holds one energy per state. S holds the matching wave functions, with the state as last
    // index after x, y, z and component.
    Array<double> E;
    Array<complex8> S;
    test_support::stop_result result;

    // Set-up and synthesis run in one stoppable call; after a stop E and S may be empty, so result
    // comes first.
    explicit Synthesized(const std::string& group, const double k[3]) {
        q = sq_test::setupQuantum(gaasWell(20, WELL_REGION) +
                                      "optics { name = well spin_degeneracy = no test { "
                                      "synthesize { " +
                                      group + " } } }\n",
                                  false, [](sq_test::FakeSolver& s) {
                                      // Both counts are raised to 8 so that the synthesized
                                      // spinors have the 8-band layout.
                                      s.bandCount = 8;
                                      s.componentCount = 8;
                                  });
        optics = std::make_unique<Optics>(&q->global(), nullptr, nullptr, nullptr, nullptr, nullptr);
        result = run_stopping([&] {
            optics->setup(q->m->d->input->optics);
            optics->synthesizeTestStates(*q->regions[0]->solvers[0], k, E, S);
        });
    }
    // A stop can come before E and S are allocated, hence the hasData() checks.
    ~Synthesized() noexcept(false) {
        for (Array<double>* a : {&E})
            if (a->hasData()) a->undefine();
        if (S.hasData()) S.undefine();
    }
};

} // namespace

TEST(Optics, SynthesizedTestStates) {
    const double k[3] = {0, 0.1, 0.2};
    // The square of k is 0.1 * 0.1 + 0.2 * 0.2 = 0.05; dividing by a relative mass gives the
    // energy of the in-plane motion.
    const double kinetic = Units::hbar2_2m0 * 0.05;
    Synthesized s("E_up = 1 E_down = 1 SO_up = 3 CB_bandedge = 1.5 VB_bandedge = 0 delta_SO = 0.34 "
                  "E_mass = 0.067 SO_mass = 0.172",
                  k);
    ASSERT_FALSE(s.result.stopped) << s.result.out;
    // 3 split-off and 2 electron states; the holes take the lower slots.
    ASSERT_EQ(s.E.upper(1), 5);
    // Split-off spin-up states in slots 3, 2, 1 with q = -1, 0, 1; then the electrons, spin up first.
    const double L = 10.0, kq = 2 * std::numbers::pi / L;
    // Hole energies go down with k: the band edge 0 less delta_SO = 0.34 less the kinetic term.
    // States 1 and 3 have q of opposite sign, and as q enters squared they share one energy.
    EXPECT_NEAR(s.E(2), -0.34 - kinetic / 0.172, 1e-12);
    EXPECT_NEAR(s.E(1), -0.34 - Units::hbar2_2m0 * (0.05 + kq * kq) / 0.172, 1e-12);
    EXPECT_NEAR(s.E(3), s.E(1), 1e-12);
    EXPECT_NEAR(s.E(4), 1.5 + kinetic / 0.067, 1e-12);
    EXPECT_NEAR(s.E(5), s.E(4), 1e-12);
    Array<complex8> psi;
    // psi then shows one state, indexed by x, y, z and component. The electrons here have q = 0,
    // so their value is 1 without a phase: component 1 for spin up, component 2 for spin down.
    psi.pointsTo(s.S, 4);
    EXPECT_EQ(psi(3, 1, 1, 1), complex8(1));
    EXPECT_EQ(psi(3, 1, 1, 2), complex8(0));
    psi.pointsTo(s.S, 5);
    EXPECT_EQ(psi(3, 1, 1, 2), complex8(1));
    // The q = 1 split-off state (slot 1) winds once over the well: its phase at the last point is 2 pi.
    psi.pointsTo(s.S, 1);
    const complex8 first = psi(1, 1, 1, 5), last = psi(11, 1, 1, 5);
    EXPECT_NEAR(std::abs(first - last), 0.0, 1e-12);
    EXPECT_NEAR(std::abs(psi(6, 1, 1, 5) + first), 0.0, 1e-12); // half way: phase pi
    psi.undefine();

    // Unequal up and down counts stop the synthesis for HH, whereas SO_up = 3 without a partner
    // was accepted above.
    Synthesized unequal("HH_up = 2 HH_down = 1", k);
    EXPECT_EQ(unequal.result.text, "\n...\n");
}

TEST(BandParameterGrid, SingleBandAndEightBandCells) {
    // GaAs: Gamma mass 0.067, E_P = 28.8 eV (the shipped zincblende database).
    auto q = sq_test::setupQuantum(gaasWell(20, WELL_REGION));
    ASSERT_FALSE(q->result.stopped) << q->result.out;
    const Subgrid& g = *q->regions[0]->solvers[0]->subgrid;
    // n grid lines enclose n - 1 cells, so the loop below ends before n and entry n stays 0.
    const int n = g.gridSize[0];
    Array<double> M, P;
    // The tensor element (a, b) over the cells.
    auto element = [&](int a, int b, int i) {
        Array<double> e;
        e.pointsTo(M, a, b);
        const double v = e(i, 1, 1);
        e.undefine();
        return v;
    };
    // With a single band, M holds hbar^2 / (2 m0) divided by the mass, so multiplying by 0.067 /
    // h2m gives 1. The mass is isotropic: the diagonal elements agree, element (1, 2) is 0, and P
    // is filled with zeros.
    computeBandParameterGrid(q->database(), q->structure(), g, 1, M, P);
    const double h2m = Units::hbar2_2m0;
    for (int i = 1; i < n; ++i) {
        EXPECT_NEAR(element(1, 1, i) * 0.067 / h2m, 1.0, 1e-12) << i;
        EXPECT_NEAR(element(3, 3, i) * 0.067 / h2m, 1.0, 1e-12) << i;
        EXPECT_EQ(element(1, 2, i), 0.0);
        for (int p = 0; p <= 14; ++p)
            EXPECT_EQ(P(i, 1, 1, p), 0.0);
    }
    EXPECT_EQ(element(1, 1, n), 0.0); // the cell beyond the last line
    // The same arrays are filled again for band type 57. M now has the free-electron value h2m on
    // its diagonal, without the factor 1 / 0.067, and P(3, 1, 1, 9) is the square root of h2m *
    // 28.8.
    computeBandParameterGrid(q->database(), q->structure(), g, 57, M, P);
    EXPECT_NEAR(P(3, 1, 1, 9), std::sqrt(h2m * 28.8), 1e-9);
    EXPECT_NEAR(element(2, 2, 3), h2m, 1e-15);
    EXPECT_EQ(P(3, 1, 1, 14), 0.0);
    EXPECT_EQ(run_stopping([&] { computeBandParameterGrid(q->database(), q->structure(), g, 3, M, P); }).text,
              "\nband type currently not supported.\n");
    // The stopping call received M and P too, so they are released only if they still have data.
    for (Array<double>* a : {&M, &P})
        if (a->hasData()) a->undefine();
}

// release() drops the results of a run but keeps the settings: both polarizations stay in their
// order with their names, while their maps and spectra and the shared states go.
TEST(Optics, ReleaseKeepsThePolarizationsForTheNextStep) {
    OpticsDevice o(wellWithOptics(
        "polarization { name = TE re = [0, 1, 0] } polarization { name = TM re = [1, 0, 0] }"));
    ASSERT_FALSE(o.result.stopped) << o.result.out;
    Optics& optics = *o.optics;
    // What a run leaves: a transition map and spectra per polarization, states and interpolators.
    Array<int> K(0, 0, 0, 0);
    // The single grid point uses solved point 0, so the transition added for point 0 finds a place
    // in the map.
    K(0, 0) = 0;
    for (const auto& p : optics.polarizations) {
        p->addTransition(0, K, {1, 2, 0.5});
        p->imEpsilon.allocate(0, 10);
        p->absorption.allocate(0, 10);
    }
    optics.eigenvalues.allocate(1, 4);
    optics.charges.allocate(1, 4);
    // An empty spline is enough, since the test looks only at whether the list is cleared.
    optics.eigenvalueSplines.push_back(std::make_unique<OpticsSpline1D>());
    optics.release();
    ASSERT_EQ(optics.polarizations.size(), 2u);
    EXPECT_EQ(optics.polarizations[1]->name, "TM");
    for (const auto& p : optics.polarizations) {
        EXPECT_TRUE(p->transitions.empty());
        EXPECT_FALSE(p->imEpsilon.hasData());
        EXPECT_FALSE(p->absorption.hasData());
    }
    EXPECT_FALSE(optics.eigenvalues.hasData());
    EXPECT_FALSE(optics.charges.hasData());
    EXPECT_TRUE(optics.eigenvalueSplines.empty());
    K.undefine();
}

namespace {
// Each reading is 2.5 s after the one before, so a start directly followed by a stop measures
// exactly 2.5 s, whatever readings came earlier.
double fakeClock() {
    static double t = 0;
    return t += 2.5;
}
} // namespace

TEST(Optics, DestructorPrintsTheTotalTime) {
    const Timer::Clock previous = Timer::setClock(fakeClock);
    // Both objects are destroyed at the end of the lambda, while the output is still being
    // collected and the fake clock is still set.
    const std::string text = printed([] {
        // Its timer never runs, so it must print nothing; the expected text holds the one line of
        // timed. Both destructors also have to cope with null pointers.
        Optics unused(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        Optics timed(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        timed.timer.start();
        timed.timer.stop();
    });
    // The clock is global state and is put back for the tests that follow.
    Timer::setClock(previous);
    EXPECT_EQ(text, "Total Optics Calculation Time: 2.5[s]\n");
}
