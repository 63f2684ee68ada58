// The closed-device states and the lead modes on the contact space: the
// normalisation of the device eigenvectors with its norm lines, the trivial
// modes of a line and the modes of a channel's lead regions, the projections
// through the device point behind each contact point, and the restore that
// computes nothing.
#include "cbr_fixture.hpp"

#include "CBR/calc_cbr_states.hpp"
#include "CBR/cbr_data_files.hpp"
#include "CBR/setup_geometry.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"

#include <cmath>
#include <filesystem>
#include <numbers>
#include <vector>

using namespace cbr_test;
using sq3::at1;
using test_support::contains;
using test_support::has_line;
using test_support::run_captured;
namespace cs = sq3::calc_cbr_states_mod;
namespace g = sq3::gitter;
namespace qs = sq3::quantum_solutions;

namespace {

class CbrStates : public CbrDevice {
  protected:
    void prepare(const std::string& section) {
        const auto r = read(section);
        ASSERT_FALSE(r.stopped()) << r.out;
        const auto a = run_captured(sq3::allocate_cbr_mod::allocate_cbr);
        ASSERT_FALSE(a.stopped()) << a.out;
        const auto s = run_captured([this] { cs::setup_geometry(phi); });
        ASSERT_FALSE(s.stopped()) << s.out << s.message;
    }
    // State k of cluster q (electrons, equation 1, degeneracy 1): energy e,
    // values f(point).
    template <class F> static void state(int q, int k, double e, F f) {
        auto& sol = at1(at1(qs::sgchargev[0].qcv, q).sgv, 1);
        sol.eigenvaluesv(k, 1, 1) = e;
        for (int p = 1; p <= g::dim_qrv(q); ++p) {
            if (sol.psi_realm.allocated()) sol.psi_realm(p, k, 1, 1) = f(p);
            if (sol.psi_complexm.allocated()) sol.psi_complexm(p, k, 1, 1) = f(p);
        }
    }
};

std::string with(std::string section, const std::string& from, const std::string& to) {
    section.replace(section.find(from), from.size(), to);
    return section;
}

} // namespace

TEST_F(CbrStates, LineStatesBecomeUnitVectorsProjectedAtTheEnds) {
    line(grid_test::even_planes(20, 0.5), 12);
    prepare(with(line_section(), "num-eigenvectors-used = 5", "num-eigenvectors-used = 10"));
    const int n = cm::devicegridpoints;
    ASSERT_EQ(n, 21);
    // State 1 has Euclidean length 2; the others a ramp.
    state(1, 1, 0.8, [n](int) { return 2.0 / std::sqrt(n); });
    for (int k = 2; k <= 10; ++k)
        state(1, k, 0.8 + 0.01 * k, [k](int p) { return p + k; });
    const auto r = run_captured([] {
        cs::mapeigenfunctionstocbr(1);
        cs::mapleadmodestocbr(1);
        cs::projectstates_ontoleadmodes(1);
    });
    ASSERT_FALSE(r.stopped()) << r.out << r.message;
    EXPECT_TRUE(has_line(
        r.out, " num_ev =    1: norm =   2.00000000, grid spacing (area/volume) =   0.02500000 [nm]"))
        << r.out;
    EXPECT_TRUE(contains(r.out, " num_ev =    9: norm =")) << r.out;
    EXPECT_FALSE(contains(r.out, " num_ev =   10")) << r.out;
    EXPECT_NEAR(cm::main_eigenvectorsm(5, 1, 1), 1.0 / std::sqrt(n), 1e-14);
    EXPECT_NEAR(cm::main_eigenvaluesm(3, 1), 0.83, 1e-14);
    for (int k = 1; k <= 10; ++k) {
        double sum = 0;
        for (int p = 1; p <= n; ++p)
            sum += cm::main_eigenvectorsm(p, k, 1) * cm::main_eigenvectorsm(p, k, 1);
        EXPECT_NEAR(sum, 1.0, 1e-13) << k;
    }
    // One mode of value 1 at the contact potential; the projections are the
    // unit vectors at the first and the last device point.
    EXPECT_TRUE(has_line(r.out, " Lead  1: Band edge =   700.00000000E-03 [eV]")) << r.out;
    for (int lead = 1; lead <= 2; ++lead) {
        const auto& l = cm::lead(lead);
        EXPECT_NEAR(l.mode_energiesm(1, 1), 0.7, 1e-12);
        EXPECT_EQ(l.lead_modesm(1, 1), 1.0);
        for (int k = 1; k <= 10; ++k)
            EXPECT_EQ(l.projectionsm(1, k, 1), cm::main_eigenvectorsm(lead == 1 ? 1 : n, k, 1)) << lead << k;
    }
    EXPECT_GT(cm::lead(2).projectionsm(1, 2, 1), cm::lead(1).projectionsm(1, 2, 1));
}

TEST_F(CbrStates, NoEigenvectorsUsedMapsNothing) {
    line(grid_test::even_planes(10, 0.5), 8);
    prepare(line_section());
    for (int i = 1; i <= 3; ++i)
        cc::num_eigenvectors_used(i) = 0;
    cm::lead(1).projectionsm.fill(-1.0);
    const auto r = run_captured([] {
        cs::mapeigenfunctionstocbr(1);
        cs::projectstates_ontoleadmodes(1);
    });
    ASSERT_FALSE(r.stopped()) << r.out << r.message;
    EXPECT_FALSE(contains(r.out, "num_ev =")) << r.out;
    for (double p : cm::lead(1).projectionsm)
        EXPECT_EQ(p, -1.0);
}

TEST_F(CbrStates, LineWithTheLeadRegionOptionWritesNoModeFiles) {
    line(grid_test::even_planes(10, 0.5), 8);
    prepare(line_section());
    cc::cbr_leadmodesc = "semquill3-quantum-cluster";
    const auto r = run_captured([] { cs::mapleadmodestocbr(1); });
    ASSERT_FALSE(r.stopped()) << r.out << r.message;
    if (std::filesystem::is_directory(cc::cbr_directoryc)) {
        for (const auto& f : std::filesystem::directory_iterator(cc::cbr_directoryc)) {
            EXPECT_FALSE(contains(f.path().filename().string(), "modes_lead")) << f.path();
        }
    }
    EXPECT_EQ(cm::lead(2).lead_modesm(1, 1), 1.0);
    // An unknown option stops after the trivial modes of a line.
    cc::cbr_leadmodesc = "CBR-something";
    const auto bad = run_captured([] { cs::mapleadmodestocbr(1); });
    EXPECT_TRUE(bad.stopped());
    EXPECT_TRUE(contains(bad.out, " Error MapLeadModesToCBR: CBR_LeadModesC ill-defined. CBR_LeadModesC = "
                                  "CBR-something"))
        << bad.out;
    EXPECT_TRUE(contains(bad.out, " Lead  1: Band edge =")) << bad.out;
}

TEST_F(CbrStates, ChannelModesFromTheLeadRegionsProjectThroughTheDevicePoints) {
    channel_device({}, 20, 4);
    prepare(with(channel_section(), "num-modes-per-lead = 4 4", "num-modes-per-lead = 2 2"));
    cc::cbr_leadmodesc = "semquill3-quantum-cluster";
    // Lead states: state k is y^k on the lead region (not normalised); device
    // state j is j * (device point number).
    for (int q = 2; q <= 3; ++q)
        for (int k = 1; k <= 2; ++k)
            state(q, k, 0.7 + 0.1 * k, [q, k](int p) {
                return std::pow(static_cast<double>(g::inv_quantumreg_numm(q, p, 2)), k);
            });
    cm::main_eigenvectorsm.fill(0.0);
    for (int p = 1; p <= cm::devicegridpoints; ++p)
        cm::main_eigenvectorsm(p, 1, 1) = p;
    const auto r = run_captured([] {
        cs::mapleadmodestocbr(1);
        cs::projectstates_ontoleadmodes(1);
    });
    ASSERT_FALSE(r.stopped()) << r.out << r.message;
    EXPECT_TRUE(std::filesystem::exists(cc::cbr_directoryc + "ev_1Dmodes_lead002_sg001.dat"));
    EXPECT_TRUE(std::filesystem::exists(cc::cbr_directoryc + "1Dmodes_lead002_sg001_psi_squared.dat"));
    for (int lead = 1; lead <= 2; ++lead) {
        const auto& l = cm::lead(lead);
        EXPECT_NEAR(l.mode_energiesm(2, 1), 0.9, 1e-14);
        for (int k = 1; k <= 2; ++k) {
            // Over the contact points y = 1..4, row 1 is y and row 2 the part
            // of y^2 orthogonal to it, y^2 - (100/30) y, each of unit length:
            // a mode keeps only what the modes below it do not hold.
            const auto row = [k](int y) {
                return k == 1 ? y / std::sqrt(30.0) : (y * y - 10.0 / 3 * y) / std::sqrt(62.0 / 3);
            };
            double projection = 0;
            for (int c = 1; c <= 4; ++c) {
                const int y = g::inv_quantumreg_numm(l.lead_qr_num, l.contact_to_leadv(c), 2);
                EXPECT_NEAR(l.lead_modesm(k, c), row(y), 1e-13);
                projection += l.lead_modesm(k, c) * l.contact_to_devicev(c);
            }
            EXPECT_NEAR(l.projectionsm(k, 1, 1), projection, 1e-12) << lead << " " << k;
        }
    }
    // A lead region with fewer states than modes stops naming it.
    at1(at1(qs::sgchargev[0].qcv, 3).sgv, 1).num_ev = 1;
    const auto few = run_captured([] { cs::mapleadmodestocbr(1); });
    EXPECT_TRUE(few.stopped());
    EXPECT_TRUE(contains(few.out, "Error MapLeadModesToCBR: quantum region no.")) << few.out;
}

// A lead region of two planes holds every transverse profile twice: even
// across the planes and, higher up, odd (excited between the planes), and its
// stored states interleave the two. The lead modes are the four transverse
// profiles, each with the energy of its lowest state. States 6 and 7 are a
// degenerate pair, profile 4 even and profile 3 odd, that the solver may
// return as any rotation of the two: whichever of them is taken, mode 4 is
// profile 4 alone. A region holding fewer distinct profiles than modes stops
// and says which count to raise.
TEST_F(CbrStates, LeadRegionModesAreItsTransverseProfiles) {
    channel_device({}, 20, 8);
    prepare(channel_section());
    cc::cbr_leadmodesc = "semquill3-quantum-cluster";
    struct term {
        int profile; // sin(profile pi y / 5) over y = 1..4, orthogonal for 1..4
        bool odd;    // changes sign between the two planes
        double weight;
    };
    const auto sin_y = [](int profile, int y) { return std::sin(profile * std::numbers::pi * y / 5); };
    // Rotations of the degenerate pair: none, a mixture, and one whose first
    // state is nearly all the repeat (0.02 of it the new profile), so that
    // the second state brings profile 4.
    for (const double angle : {0.0, 0.6, std::acos(0.02)}) {
        SCOPED_TRACE(angle);
        const double c = std::cos(angle), sn = std::sin(angle);
        const std::vector<std::vector<term>> order{{{1, false, 1}},
                                                   {{2, false, 1}},
                                                   {{1, true, 1}},
                                                   {{3, false, 1}},
                                                   {{2, true, 1}},
                                                   {{4, false, c}, {3, true, sn}},
                                                   {{4, false, -sn}, {3, true, c}},
                                                   {{4, true, 1}}};
        const std::vector<double> stored_energies{0.71, 0.72, 0.73, 0.74, 0.75, 0.76, 0.76, 0.78};
        for (int q = 2; q <= 3; ++q)
            for (int k = 1; k <= 8; ++k) {
                const auto& terms = order[static_cast<std::size_t>(k - 1)];
                state(q, k, stored_energies[static_cast<std::size_t>(k - 1)], [&](int p) {
                    const int x = g::inv_quantumreg_numm(q, p, 1), y = g::inv_quantumreg_numm(q, p, 2);
                    double value = 0;
                    for (const term& t : terms)
                        value += t.weight * (t.odd && x % 2 == 0 ? -1.0 : 1.0) * sin_y(t.profile, y);
                    return value;
                });
            }
        const auto r = run_captured([] { cs::mapleadmodestocbr(1); });
        ASSERT_FALSE(r.stopped()) << r.out << r.message;
        const std::vector<double> energies{0.71, 0.72, 0.74, 0.76};
        for (int lead = 1; lead <= 2; ++lead) {
            const auto& l = cm::lead(lead);
            for (int k = 1; k <= 4; ++k) {
                EXPECT_NEAR(l.mode_energiesm(k, 1), energies[static_cast<std::size_t>(k - 1)], 1e-14)
                    << lead << " " << k;
                // A mode's sign is free: the first contact point's sets it.
                const int y1 = g::inv_quantumreg_numm(l.lead_qr_num, l.contact_to_leadv(1), 2);
                const double sign = (l.lead_modesm(k, 1) > 0) == (sin_y(k, y1) > 0) ? 1.0 : -1.0;
                for (int c = 1; c <= 4; ++c) {
                    const int y = g::inv_quantumreg_numm(l.lead_qr_num, l.contact_to_leadv(c), 2);
                    EXPECT_NEAR(sign * l.lead_modesm(k, c), sin_y(k, y) / std::sqrt(2.5), 1e-13)
                        << lead << " " << k << " " << c;
                }
            }
        }
    }
    // The five lowest states hold three profiles.
    at1(at1(qs::sgchargev[0].qcv, 3).sgv, 1).num_ev = 5;
    const auto few = run_captured([] { cs::mapleadmodestocbr(1); });
    EXPECT_TRUE(few.stopped());
    EXPECT_TRUE(has_line(few.out,
                         " Error MapLeadModesToCBR: lead no. 2: quantum region no. 3 holds 3 distinct "
                         "transverse modes in its 5 eigenstates of Schroedinger equation no. 1, but "
                         "num-modes-per-lead = 4."))
        << few.out;
    EXPECT_TRUE(has_line(few.out, " raise number-of-eigenvalues-per-band of quantum region no. 3 or lower "
                                  "num-modes-per-lead."))
        << few.out;
}

TEST_F(CbrStates, RestoreComputesNothing) {
    line(grid_test::even_planes(10, 0.5), 8);
    prepare(line_section());
    cm::main_eigenvaluesm(2, 1) = 0.77;
    cm::lead(2).projectionsm(1, 3, 1) = 0.5;
    ASSERT_FALSE(run_captured([] { cs::save_cbr_data(4); }).stopped());
    cm::main_eigenvaluesm.fill(0.0);
    cm::lead(2).projectionsm.fill(0.0);
    cc::read_in_cbr_statesl = true;
    const auto r = run_captured([this] { cs::calc_cbr_states(phi, 4); });
    ASSERT_FALSE(r.stopped()) << r.out << r.message;
    EXPECT_FALSE(contains(r.out, "CBR method")) << r.out;
    EXPECT_FALSE(contains(r.out, "effective mass")) << r.out;
    EXPECT_EQ(cm::main_eigenvaluesm(2, 1), 0.77);
    EXPECT_EQ(cm::lead(2).projectionsm(1, 3, 1), 0.5);
    for (const auto& l : cm::cbr_leadv)
        EXPECT_FALSE(l.lead_modesm.allocated());
    // A missing file stops in the reader.
    const auto missing = run_captured([this] { cs::calc_cbr_states(phi, 5); });
    EXPECT_TRUE(missing.stopped());
}
