#include "physics/classical_density.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "density_fixture.hpp"
#include "device_fixture.hpp"
#include "numerics/fermi_dirac.hpp"
#include "numerics/units.hpp"
#include "physics/band_edges.hpp"
#include "physics/global.hpp"

using namespace semquill;

// GaAs at 300 K (gap 1.42248 eV, masses 0.067, 0.35 and 0.09): n_i = sqrt(Nc Nv) exp(-Eg / 2kT) with
// N = 2 (m kT / 2 pi hbar^2)^(3/2) is 1.801e6 cm^-3; the shipped HH and LH masses 0.3497 and 0.0901 move
// it by 0.05 %.
TEST(ClassicalDensity, IntrinsicDensityOfGaAs) {
    auto d = sq_test::setupDevice(
        "global { simulate1D { } crystal_zb { x_hkl = [1, 0, 0] y_hkl = [0, 1, 0] } temperature = 300 "
        "substrate { name = \"GaAs\" } }\n"
        "grid { xgrid { line { pos = 0 spacing = 1 } line { pos = 10 spacing = 1 } } }\n"
        "structure { region { line { x = [0, 10] } binary { name = \"GaAs\" } } }\n"
        "classical { Gamma {} HH {} LH {} }\n");
    ASSERT_FALSE(d->result.stopped) << d->result.out;
    static const auto database = sq_test::openDatabase(SEMQUILL_DATA_DIR "/semquill/syntax/zincblende.in");
    BandEdges edges(&d->global);
    edges.setup(d->input->classical, *database.db, *d->structure);
    edges.compute();
    ASSERT_NEAR(edges.conductionEdge(5, 1, 1) - edges.valenceEdge(5, 1, 1), 1.42248, 1e-5);
    {
        ClassicalDensity density(&d->global, nullptr, &edges, nullptr);
        const auto r = test_support::run_stopping([&] { density.computeIntrinsicDensity(); });
        ASSERT_FALSE(r.stopped) << r.out;
        EXPECT_EQ(r.out.find("bisection failures"), std::string::npos) << r.out;
        const int last = d->global.nPoints[0];
        for (int x = 1; x < last; ++x)
            EXPECT_NEAR(density.intrinsicDensity(x, 1, 1) * Units::cm3 / 1.801e6, 1, 0.005) << "cell " << x;
        EXPECT_EQ(density.intrinsicDensity(0, 1, 1), 0) << "non-periodic border cell";
        EXPECT_EQ(density.intrinsicDensity(last, 1, 1), 0) << "outside cell";
    }
}

namespace {

using sq_test::gaasDevice;
using sq_test::setupModels;

const double kT300 = Units::kB * 300;

// N = 2 (m kT / 2 pi hbar^2)^(3/2) of one band of mass m (in m0) at 300 K, per nm^3.
double effectiveDensity(double mass) {
    return 2 * std::pow(mass * Units::m0 * kT300 / (2 * M_PI * Units::hbar * Units::hbar), 1.5);
}

// Fills a per-point array with value.
void fill(Array<double>& a, const Global& g, double value) {
    if (!a.hasData()) a.allocate(g.pointRange);
    std::fill(a.data(), a.data() + a.size(), value);
}

// The potential rising from 0.1 V below the valence edge of point 10 at the first point to 0.15 V above its
// conduction edge at the last.
void edgeRamp(Array<double>& phi, const sq_test::DeviceModels& m) {
    const Global& g = m.d->global;
    const double Ec = m.edges->conductionEdge(10, 1, 1), Ev = m.edges->valenceEdge(10, 1, 1);
    fill(phi, g, 0);
    for (int x = 1; x <= g.nPoints[0]; ++x)
        phi(x, 1, 1) = Ev - 0.1 + (Ec - Ev + 0.25) * (x - 1) / (g.nPoints[0] - 1);
}

const std::string twoContacts =
    "charge_neutral { name = left bias = 0 } charge_neutral { name = right bias = 0 }";

std::string contactRegions(int length) {
    return "region { line { x = [0, 1] } contact { name = left } } region { line { x = [" +
           std::to_string(length - 1) + ", " + std::to_string(length) + "] } contact { name = right } }";
}

const std::string dopants = "donor { name = Si degeneracy = 2 energy = 0.006 } "
                            "acceptor { name = C degeneracy = 4 energy = 0.026 }";

std::string doped(int length, const std::string& donor, const std::string& acceptor) {
    return "region { line { x = [0, " + std::to_string(length) +
           "] } doping { constant { name = Si conc = " + donor + " } constant { name = C conc = " + acceptor +
           " } } } " + contactRegions(length);
}

} // namespace

TEST(ClassicalDensity, IonizedFractionOfALevel) {
    struct Case {
        double u, g, expected;
    };
    const std::vector<Case> cases = {
        {-37, 2, 1.0}, // at the cut-off: fully ionized without the exponential
        {-36.9, 2, 1 / (1 + 2 * std::exp(-36.9))},
        {0, 4, 0.2},
        {1000, 2, 1 / (1 + 2 * std::exp(650.0))}, // capped, finite and positive
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ionizedFraction(c.u, c.g), c.expected) << "u " << c.u;
    EXPECT_GT(ionizedFraction(1000, 2), 0);
}

// Ten kT below the conduction band the electron density is Boltzmann's Nc exp(-10) to 2e-5; the holes, the
// gap further away, follow (N_HH + N_LH) exp((Ev - EF) / kT). Masses of the shipped GaAs record.
TEST(ClassicalDensity, NondegenerateLimitIsBoltzmann) {
    auto m = setupModels(gaasDevice(20, doped(20, "1e15", "0"), twoContacts, dopants));
    ASSERT_FALSE(m->result.stopped) << m->result.out;
    const Global& g = m->d->global;
    const double Ec = m->edges->conductionEdge(10, 1, 1), Ev = m->edges->valenceEdge(10, 1, 1);
    Array<double> phi;
    fill(phi, g, (Ec - 10 * kT300) / Units::e); // EF = 0: Ec - e phi - EF = 10 kT
    m->density->computeDensities(phi, m->electronFermi, m->holeFermi, false, false);
    const double n = m->density->electronDensity(10, 1, 1) * g.invBoxVol(10, 1, 1);
    const double p = m->density->holeDensity(10, 1, 1) * g.invBoxVol(10, 1, 1);
    EXPECT_NEAR(n / (effectiveDensity(0.067) * std::exp(-10.0)), 1, 2e-5);
    const double holesExpected =
        (effectiveDensity(0.3497) + effectiveDensity(0.0901)) * std::exp((Ev - Ec + 10 * kT300) / kT300);
    EXPECT_NEAR(p / holesExpected, 1, 1e-3);
    phi.undefine();
}

// The potential of local neutrality that chargeAtPoint gives makes the Poisson right-hand side of the same
// homogeneous point vanish, and there n equals the ionized donors of an independent neutrality condition
// Nc F(1/2, eta) = N_D / (1 + 2 exp(eta + 0.006 / kT)).
TEST(ClassicalDensity, ChargeNeutralPotentialBalancesTheBoxCharge) {
    auto m = setupModels(gaasDevice(20, doped(20, "1e17", "0"), twoContacts, dopants));
    ASSERT_FALSE(m->result.stopped) << m->result.out;
    const Global& g = m->d->global;
    ClassicalDensity& density = *m->density;
    const double Ec = m->edges->conductionEdge(10, 1, 1);
    auto charge = [&](double phi) { return density.chargeAtPoint(phi, 0, 0, 10, 1, 1); };
    double lo = Ec - 1, hi = Ec + 1; // a higher potential lowers the bands: more electrons, less charge
    ASSERT_GT(charge(lo), 0);
    ASSERT_LT(charge(hi), 0);
    for (int i = 0; i < 200; ++i)
        (charge((lo + hi) / 2) > 0 ? lo : hi) = (lo + hi) / 2;
    const double neutral = (lo + hi) / 2;

    const double ND = 1e17 / Units::cm3, Nc = effectiveDensity(0.067);
    double elo = -20, ehi = 5; // eta = (EF - Ec) / kT of the independent condition
    auto excess = [&](double eta) {
        return Nc * fermiDiracHalf(eta) - ND / (1 + 2 * std::exp(eta + 0.006 / kT300));
    };
    for (int i = 0; i < 200; ++i)
        (excess((elo + ehi) / 2) > 0 ? ehi : elo) = (elo + ehi) / 2;
    EXPECT_NEAR(neutral, Ec + elo * kT300, 2e-6) << "EF - Ec + e phi";

    Array<double> phi, R;
    fill(phi, g, neutral);
    fill(R, g, 0);
    density.computeCharge(phi, m->electronFermi, m->holeFermi, R, false, false);
    density.computeDensities(phi, m->electronFermi, m->holeFermi, false, false);
    const double donorCharge = density.ionizedDonors(10, 1, 1) * Units::e_eps0;
    EXPECT_LT(std::abs(R(10, 1, 1)), 1e-9 * donorCharge);
    EXPECT_NEAR(density.electronDensity(10, 1, 1) / density.ionizedDonors(10, 1, 1), 1, 1e-9);
    phi.undefine();
    R.undefine();
}

// The box charge takes one Fermi integral for bands of one carrier with the same edge: with the heavy and
// light holes apart, moving the light holes' edge alone changes the charge by their own term at their own
// argument (a value taken over from the heavy holes would leave it unchanged).
TEST(ClassicalDensity, BoxChargeFollowsEachHoleBandEdge) {
    auto m = setupModels(gaasDevice(20, doped(20, "0", "1e17"), twoContacts, dopants));
    ASSERT_FALSE(m->result.stopped) << m->result.out;
    ClassicalDensity& density = *m->density;
    Band& light = *m->edges->bands[2];
    ASSERT_EQ(light.carrier, 1);
    // Holes at eta = -4 of the point's valence edge, both Fermi levels at 0.
    const double phi = (m->edges->valenceEdge(10, 1, 1) + 4 * kT300) / Units::e;
    const auto lightTerm = [&](const ClassicalDensity::BoxTerms& box) {
        return box.bandWeights[2] * fermiDiracHalf((box.bandEdges[2] - Units::e * phi) / kT300) *
               box.inverseVolume;
    };
    ClassicalDensity::BoxTerms together, apart;
    density.boxTerms(together, 10, 1, 1);
    ASSERT_EQ(together.bandEdges[1], together.bandEdges[2]);
    const double before = density.chargeAtPoint(phi, 0, 0, 10, 1, 1);
    for (int k = 0; k < light.edge.size(); ++k)
        light.edge[k] -= 0.05 * Units::e;
    density.boxTerms(apart, 10, 1, 1);
    const double after = density.chargeAtPoint(phi, 0, 0, 10, 1, 1);
    const double expected = lightTerm(apart) - lightTerm(together);
    EXPECT_NEAR(after - before, expected, 1e-9 * std::abs(expected));
    EXPECT_EQ(after, density.chargeAtPoint(phi, 0, 0, apart));
}

// The derivative against central differences of the right-hand side, over a potential ramp that takes the
// pn mixture from holes through depletion to degenerate electrons; the right-hand side of a point depends
// on its own potential only, so the whole array is shifted at once.
TEST(ClassicalDensity, ChargeDerivativeMatchesFiniteDifferences) {
    auto m = setupModels(gaasDevice(40, doped(40, "1e18", "3e17"), twoContacts, dopants));
    ASSERT_FALSE(m->result.stopped) << m->result.out;
    const Global& g = m->d->global;
    ClassicalDensity& density = *m->density;
    const double Ec = m->edges->conductionEdge(10, 1, 1), Ev = m->edges->valenceEdge(10, 1, 1);
    Array<double> phi, up, down, D, Rp, Rm;
    fill(phi, g, 0);
    for (int x = 1; x <= g.nPoints[0]; ++x)
        phi(x, 1, 1) = Ev - 0.1 + (Ec - Ev + 0.25) * (x - 1) / (g.nPoints[0] - 1);
    const double h = 1e-6;
    fill(up, g, 0);
    fill(down, g, 0);
    for (int k = 0; k < phi.size(); ++k) {
        up[k] = phi[k] + h;
        down[k] = phi[k] - h;
    }
    fill(D, g, 1);
    fill(Rp, g, 0);
    fill(Rm, g, 0);
    for (bool valleys : {false, true}) {
        density.computeChargeDerivative(phi, m->electronFermi, m->holeFermi, D, false, valleys);
        density.computeCharge(up, m->electronFermi, m->holeFermi, Rp, false, valleys);
        density.computeCharge(down, m->electronFermi, m->holeFermi, Rm, false, valleys);
        for (int x = 3; x <= g.nPoints[0] - 2; ++x) {
            const double fd = (Rp(x, 1, 1) - Rm(x, 1, 1)) / (2 * h);
            EXPECT_LE(D(x, 1, 1), 0) << "point " << x;
            // Central differences lose the digits that the near-constant dopant charge cancels.
            const double cancellation = 1e-15 * (std::abs(Rp(x, 1, 1)) + std::abs(Rm(x, 1, 1))) / h;
            EXPECT_NEAR(D(x, 1, 1), fd, 1e-6 * std::abs(fd) + 10 * cancellation)
                << "point " << x << " phi " << phi(x, 1, 1);
        }
    }
    for (Array<double>* a : {&phi, &up, &down, &D, &Rp, &Rm})
        a->undefine();
}

// The terms gathered once for a Poisson solve give the right-hand side, derivative and densities of the
// walk over the cells, over a ramp from holes to degenerate electrons with two dopants and a contact, to
// the rounding of their sums: the gathered terms of a point's cells join where they share a value, and
// their exponentials may differ from std::exp's in the last digit. The densities a right-hand side keeps
// are the gathered ones bit for bit. Switches other than the gathered ones, densities at other arguments,
// and every call after the release, walk the cells.
TEST(ClassicalDensity, GatheredTermsGiveTheCellWalk) {
    auto m = setupModels(gaasDevice(40, doped(40, "1e18", "3e17"), twoContacts, dopants));
    ASSERT_FALSE(m->result.stopped) << m->result.out;
    const Global& g = m->d->global;
    ClassicalDensity& density = *m->density;
    const double Ec = m->edges->conductionEdge(10, 1, 1), Ev = m->edges->valenceEdge(10, 1, 1);
    Array<double> phi;
    fill(phi, g, 0);
    for (int x = 1; x <= g.nPoints[0]; ++x)
        phi(x, 1, 1) = Ev - 0.1 + (Ec - Ev + 0.25) * (x - 1) / (g.nPoints[0] - 1);
    struct Fields {
        Array<double> R, D, n, p, nd, na;
        ~Fields() noexcept(false) {
            for (Array<double>* a : {&R, &D, &n, &p, &nd, &na})
                if (a->hasData()) a->undefine();
        }
    };
    // With keep the right-hand side keeps its densities for the densities asked next.
    const auto evaluate = [&](bool valleys, Fields& f, bool keep = false) {
        for (Array<double>* a : {&f.R, &f.D})
            fill(*a, g, 7);
        density.computeCharge(phi, m->electronFermi, m->holeFermi, f.R, false, valleys, keep);
        density.computeChargeDerivative(phi, m->electronFermi, m->holeFermi, f.D, false, valleys);
        density.computeDensities(phi, m->electronFermi, m->holeFermi, false, valleys);
        for (auto [to, from] : {std::pair{&f.n, &density.electronDensity},
                                {&f.p, &density.holeDensity},
                                {&f.nd, &density.ionizedDonors},
                                {&f.na, &density.ionizedAcceptors}}) {
            fill(*to, g, 0);
            *to = *from;
        }
    };
    // Each field within 1e-13 of the largest magnitude it takes (the charge and its derivative cancel
    // between the carriers and the dopants), or equal bit for bit.
    const auto compare = [&](const Fields& a, const Fields& b, const char* what, bool bits) {
        const std::pair<const Array<double>*, const Array<double>*> fields[] = {
            {&a.R, &b.R}, {&a.D, &b.D}, {&a.n, &b.n}, {&a.p, &b.p}, {&a.nd, &b.nd}, {&a.na, &b.na}};
        const char* names[] = {"right-hand side", "derivative", "electrons", "holes", "donors", "acceptors"};
        for (int f = 0; f < 6; ++f) {
            const Array<double>&x = *fields[f].first, &y = *fields[f].second;
            double largest = 0;
            for (int k = 0; k < x.size(); ++k)
                largest = std::max(largest, std::abs(x[k]));
            for (int k = 0; k < x.size(); ++k) {
                if (bits)
                    EXPECT_EQ(x[k], y[k]) << what << " " << names[f] << " at " << k;
                else
                    EXPECT_NEAR(x[k], y[k], 1e-13 * largest) << what << " " << names[f] << " at " << k;
            }
        }
    };
    const auto near = [&](const Fields& a, const Fields& b, const char* what) { compare(a, b, what, false); };
    const auto same = [&](const Fields& a, const Fields& b, const char* what) { compare(a, b, what, true); };
    for (bool valleys : {false, true}) {
        Fields walked, gathered, other, together;
        evaluate(valleys, walked);
        density.freezeTerms(false, valleys);
        evaluate(valleys, gathered);
        evaluate(!valleys, other);
        evaluate(valleys, together, true);
        density.releaseTerms();
        near(walked, gathered, valleys ? "valleys" : "no valleys");
        same(gathered, together, valleys ? "together, valleys" : "together, no valleys");
        Fields walkedOther;
        evaluate(!valleys, walkedOther);
        same(walkedOther, other, "other switch");
    }
    // Densities asked at another potential or Fermi level than the residual's are computed afresh.
    for (const bool moveFermi : {false, true}) {
        Fields kept, fresh;
        density.freezeTerms(false, false);
        evaluate(false, kept, true);
        Array<double>& moved = moveFermi ? m->electronFermi : phi;
        const double old = moved(35, 1, 1);
        moved(35, 1, 1) += moveFermi ? 0.05 * Units::e : 0.05;
        density.computeDensities(phi, m->electronFermi, m->holeFermi, false, false);
        const double n = density.electronDensity(35, 1, 1);
        density.releaseTerms();
        evaluate(false, fresh);
        EXPECT_NE(n, kept.n(35, 1, 1)) << moveFermi;
        EXPECT_NEAR(n, fresh.n(35, 1, 1), 1e-13 * n) << moveFermi;
        // Likewise the derivative takes the residual's arguments only at its potential and levels: after a
        // residual here, the derivative at the other side of the old value is the cell walk's there.
        Array<double> R, D, walked;
        for (Array<double>* a : {&R, &D, &walked})
            fill(*a, g, 7);
        density.freezeTerms(false, false);
        density.computeCharge(phi, m->electronFermi, m->holeFermi, R, false, false, true);
        moved(35, 1, 1) = 2 * old - moved(35, 1, 1);
        density.computeChargeDerivative(phi, m->electronFermi, m->holeFermi, D, false, false);
        density.releaseTerms();
        density.computeChargeDerivative(phi, m->electronFermi, m->holeFermi, walked, false, false);
        EXPECT_NEAR(D(35, 1, 1), walked(35, 1, 1), 1e-13 * std::abs(walked(35, 1, 1))) << moveFermi;
        for (Array<double>* a : {&R, &D, &walked})
            a->undefine();
        moved(35, 1, 1) = old;
    }
    // After the release a changed edge is seen again (point 35 holds electrons).
    Fields before, after;
    evaluate(false, before);
    density.freezeTerms(false, false);
    density.releaseTerms();
    for (const auto& band : m->edges->bands)
        if (band->carrier == 0) band->edge(1, 35, 1, 1) += 0.01 * Units::e;
    evaluate(false, after);
    EXPECT_NE(before.R(35, 1, 1), after.R(35, 1, 1));
    phi.undefine();
}

// Within a FixedLevels scope the kept densities copy and compare the levels once per scope and array; a
// level changed between two scopes, or another level array within one, gives the densities and the
// derivative at the levels given, not those kept. The changed level moves point 35's electron density by a
// factor e^2, far beyond the 1e-12 the cases allow.
TEST(ClassicalDensity, KeptDensitiesFollowLevelsChangedOutsideTheirScope) {
    auto m = setupModels(gaasDevice(40, doped(40, "1e18", "3e17"), twoContacts, dopants));
    ASSERT_FALSE(m->result.stopped) << m->result.out;
    const Global& g = m->d->global;
    ClassicalDensity& density = *m->density;
    Array<double> phi, R, D, walked, other;
    edgeRamp(phi, *m);
    for (Array<double>* a : {&R, &D, &walked})
        fill(*a, g, 7);
    fill(other, g, 0);
    const auto near = [](double a, double b) { return std::abs(a - b) <= 1e-12 * std::abs(b); };
    // The cell walk's electron density and derivative at point 35 for the levels given.
    const auto fresh = [&](const Array<double>& electrons, double& n, double& d) {
        density.computeDensities(phi, electrons, m->holeFermi, false, false);
        density.computeChargeDerivative(phi, electrons, m->holeFermi, walked, false, false);
        n = density.electronDensity(35, 1, 1);
        d = walked(35, 1, 1);
    };
    for (const bool otherArray : {false, true}) {
        density.freezeTerms(false, false);
        double before = 0;
        {
            const ClassicalDensity::FixedLevels scope(density);
            density.computeCharge(phi, m->electronFermi, m->holeFermi, R, false, false, true);
            density.computeDensities(phi, m->electronFermi, m->holeFermi, false, false);
            before = density.electronDensity(35, 1, 1);
        }
        other = m->electronFermi;
        Array<double>& moved = otherArray ? other : m->electronFermi;
        moved(35, 1, 1) += 2 * kT300;
        double n = 0;
        {
            const ClassicalDensity::FixedLevels scope(density);
            if (otherArray) density.computeCharge(phi, m->electronFermi, m->holeFermi, R, false, false, true);
            density.computeDensities(phi, moved, m->holeFermi, false, false);
            n = density.electronDensity(35, 1, 1);
            density.computeChargeDerivative(phi, moved, m->holeFermi, D, false, false);
        }
        density.releaseTerms();
        double wantN = 0, wantD = 0;
        fresh(moved, wantN, wantD);
        EXPECT_TRUE(near(n, wantN)) << "other array " << otherArray << ": " << n << " against " << wantN;
        EXPECT_TRUE(near(D(35, 1, 1), wantD))
            << "other array " << otherArray << ": " << D(35, 1, 1) << " against " << wantD;
        EXPECT_FALSE(near(n, before)) << "other array " << otherArray;
        if (!otherArray) m->electronFermi(35, 1, 1) -= 2 * kT300;
    }
    for (Array<double>* a : {&phi, &R, &D, &walked, &other})
        a->undefine();
}

// The gathered terms' right-hand side and derivative are the cell walk's, to 1e-13 of each, also where the
// levels lie far from the edges: potentials up to +-40 V take the dopant levels to full ionization (the
// fraction exactly 1) and to none (the exponentials clamped), and the bands through every range of the
// Fermi integral, one carrier or dopant far above the others at each point. 43 points, so that the sums of
// a run end in points beyond the last full group formed side by side.
TEST(ClassicalDensity, GatheredTermsGiveTheCellWalkFarFromTheEdges) {
    auto m = setupModels(gaasDevice(43, doped(43, "1e18", "3e17"), twoContacts, dopants));
    ASSERT_FALSE(m->result.stopped) << m->result.out;
    const Global& g = m->d->global;
    ClassicalDensity& density = *m->density;
    Array<double> phi, R, D, walkedR, walkedD;
    fill(phi, g, 0);
    for (int x = 1; x <= g.nPoints[0]; ++x)
        phi(x, 1, 1) = -40 + 80.0 * (x - 1) / (g.nPoints[0] - 1);
    for (Array<double>* a : {&R, &D, &walkedR, &walkedD})
        fill(*a, g, 7);
    density.computeCharge(phi, m->electronFermi, m->holeFermi, walkedR, false, false);
    density.computeChargeDerivative(phi, m->electronFermi, m->holeFermi, walkedD, false, false);
    density.freezeTerms(false, false);
    density.computeCharge(phi, m->electronFermi, m->holeFermi, R, false, false);
    density.computeChargeDerivative(phi, m->electronFermi, m->holeFermi, D, false, false);
    density.releaseTerms();
    for (int k = 0; k < R.size(); ++k) {
        EXPECT_NEAR(R[k], walkedR[k], 1e-13 * std::abs(walkedR[k])) << "right-hand side at " << k;
        EXPECT_NEAR(D[k], walkedD[k], 1e-13 * std::abs(walkedD[k])) << "derivative at " << k;
    }
    for (Array<double>* a : {&phi, &R, &D, &walkedR, &walkedD})
        a->undefine();
}

// A point whose cells all belong to an ohmic contact is not semiconductor: no volume, no densities, no
// derivative and no right-hand side; its neighbour with one contact cell counts the other cell only.
TEST(ClassicalDensity, OhmicContactCellsHoldNoCharge) {
    auto m = setupModels(
        gaasDevice(20,
                   "region { line { x = [0, 20] } doping { constant { name = Si conc = 1e17 } } } "
                   "region { line { x = [0, 3] } contact { name = left } } " +
                       contactRegions(20).substr(contactRegions(20).find("} } ") + 4),
                   "ohmic { name = left bias = 0 } charge_neutral { name = right bias = 0 }", dopants));
    ASSERT_FALSE(m->result.stopped) << m->result.out;
    const Global& g = m->d->global;
    ClassicalDensity& density = *m->density;
    EXPECT_EQ(density.deviceVolume(2, 1, 1), 0);
    EXPECT_DOUBLE_EQ(density.deviceVolume(4, 1, 1), g.gridVol(4, 1, 1));
    Array<double> phi, R, D;
    fill(phi, g, 0.5);
    fill(R, g, 1);
    fill(D, g, 1);
    density.computeCharge(phi, m->electronFermi, m->holeFermi, R, false, false);
    density.computeChargeDerivative(phi, m->electronFermi, m->holeFermi, D, false, false);
    density.computeDensities(phi, m->electronFermi, m->holeFermi, false, false);
    for (int x : {1, 2, 3}) {
        EXPECT_EQ(R(x, 1, 1), 0) << x;
        EXPECT_EQ(D(x, 1, 1), 0) << x;
        EXPECT_EQ(density.electronDensity(x, 1, 1), 0) << x;
        EXPECT_EQ(density.ionizedDonors(x, 1, 1), 0) << x;
    }
    EXPECT_NE(R(4, 1, 1), 0);
    for (Array<double>* a : {&phi, &R, &D})
        a->undefine();
}

namespace {

double totalLine(const std::string& text, const std::string& label) {
    const auto at = text.find(label);
    return at == std::string::npos ? NAN : std::stod(text.substr(at + label.size()));
}

} // namespace

// "total_charges.dat" of an n-type bar at its neutral potential: six labelled lines, electrons and donors
// of opposite sign, the total near 0; the density fields are written beside it. A file that cannot be
// created stops naming it.
TEST(ClassicalDensity, TotalChargesFileAndItsFailure) {
    std::string input = gaasDevice(20, doped(20, "1e17", "0"), twoContacts, dopants);
    input.replace(input.find("LH {} }"), 7, "LH {} output_carrier_densities {} }");
    auto m = setupModels(input);
    ASSERT_FALSE(m->result.stopped) << m->result.out;
    const Global& g = m->d->global;
    ClassicalDensity& density = *m->density;
    auto charge = [&](double phi) { return density.chargeAtPoint(phi, 0, 0, 10, 1, 1); };
    double lo = -2, hi = 2;
    for (int i = 0; i < 100; ++i)
        (charge((lo + hi) / 2) > 0 ? lo : hi) = (lo + hi) / 2;
    Array<double> phi;
    fill(phi, g, lo);
    density.computeDensities(phi, m->electronFermi, m->holeFermi, false, false);
    phi.undefine();
    const auto r = test_support::run_stopping([&] { density.output(m->d->grid); });
    ASSERT_FALSE(r.stopped) << r.out;
    const std::string folder = m->d->global.output.createPath();
    const std::string text = test_support::read_file(folder + "total_charges.dat");
    const std::vector<std::string> labels = {
        "electron: ", "hole:     ", "donor:    ", "acceptor: ", "fixed:    ", "total:    "};
    std::size_t at = 0;
    for (const std::string& label : labels) {
        ASSERT_EQ(text.compare(at, label.size(), label), 0) << text;
        at = text.find('\n', at) + 1;
    }
    EXPECT_EQ(at, text.size());
    const double electrons = totalLine(text, "electron: "), donors = totalLine(text, "donor:    ");
    EXPECT_LT(electrons, 0);
    EXPECT_GT(donors, 0);
    EXPECT_LT(std::abs(totalLine(text, "total:    ")), 1e-5 * donors) << text;
    EXPECT_TRUE(std::filesystem::exists(folder + "density_electron.dat"));
    EXPECT_FALSE(std::filesystem::exists(folder + "density_donor_ionized.dat"));

    std::filesystem::remove(folder + "total_charges.dat");
    std::filesystem::create_directory(folder + "total_charges.dat");
    const auto failed = test_support::run_stopping([&] { density.output(m->d->grid); });
    ASSERT_TRUE(failed.stopped);
    EXPECT_EQ(failed.code, FATAL_EXIT_CODE);
    EXPECT_NE(failed.text.find("ERROR: Could not open file '" + folder + "total_charges.dat'!"),
              std::string::npos)
        << failed.text;
}
