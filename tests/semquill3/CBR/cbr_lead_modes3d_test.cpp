// The lead modes of the built-in 3D device: wire modes of a zero-potential
// 21 x 21 cross-section against the closed form of the square lattice, their
// wave numbers against the chain dispersion, the lead-mode file (its record
// layout, a round trip and the stops of a foreign file), and the plane-wave
// modes.
#include "CBR/cbr_data.hpp"
#include "CBR/device_setup_routines3d.hpp"
#include "CBR/lead_modes3d.hpp"
#include "in_out_unformatted/raw_records.hpp"

#include "cbr_scratch.hpp"
#include "sq3_test_helpers.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <vector>

namespace l3 = sq3::leads3d;
namespace lm = sq3::lead_modes3d;
using cplx = std::complex<double>;
using sq3::array2;
using test_support::run_captured;

namespace {

constexpr double pi = std::numbers::pi;

class LeadModes3d : public ::testing::Test {
  protected:
    cbr_test::scratch work;
    array2<cplx> modes, kvec;
    std::vector<double> eps;

    void SetUp() override {
        sq3::control_cbr::cbr_directoryc = "";
        sq3::device_setup_routines3d::setup_leads3d();
        sq3::device_setup_routines3d::setup_potential3d(0);
        modes.allocate({l3::max_num_modes, l3::max_contact_size});
        kvec.allocate({l3::max_num_modes, lm::num_energies});
        eps.assign(static_cast<std::size_t>(l3::max_num_modes), 0.0);
    }
};

TEST_F(LeadModes3d, WireModesFollowTheSquareLatticeAndTheChain) {
    lm::calc_lead_modes3d(1, modes, kvec, eps, 0);
    std::vector<double> closed;
    for (int m1 = 1; m1 <= 21; ++m1)
        for (int m2 = 1; m2 <= 21; ++m2)
            closed.push_back(4 * lm::t0 - 2 * lm::t0 * (std::cos(pi * m1 / 22) + std::cos(pi * m2 / 22)));
    std::sort(closed.begin(), closed.end());
    for (std::size_t m = 0; m < 44; ++m)
        EXPECT_NEAR(eps[m], closed[m], 1e-10 * lm::t0) << m;
    // The lowest mode: 4 t0 (1 - cos(pi / 22)) = 23.1525 meV.
    EXPECT_NEAR(eps[0] / l3::ev_to_erg, 23.1525e-3, 1e-7);
    // A propagating mode has E - eps = 2 t0 (1 - cos(k a)) along the lead.
    const int e = 60;
    const double energy = (e - 1) * lm::energy_step;
    EXPECT_EQ(sq3::common_arrays3d::energy(e), cplx(energy, 0.0));
    int propagating = 0;
    for (int m = 1; m <= 44; ++m) {
        if (energy <= eps[static_cast<std::size_t>(m - 1)]) continue;
        const double k = kvec(m, e).real();
        EXPECT_NEAR(2 * lm::t0 * (1 - std::cos(k * 1e-7)), energy - eps[static_cast<std::size_t>(m - 1)],
                    1e-9 * lm::t0)
            << m;
        ++propagating;
    }
    EXPECT_GT(propagating, 3);
    EXPECT_TRUE(std::filesystem::exists(work.dir / "2Dmodes_lead_001_ev001.dat"));
    EXPECT_TRUE(std::filesystem::exists(work.dir / "2Dmodes_lead_001_ev044.dat"));
    EXPECT_FALSE(std::filesystem::exists(work.dir / "2Dmodes_lead_001_ev045.dat"));
}

// Both lead models set the energy grid of the transmission: 100 energies
// from 0 to 0.495 eV in steps of 5 meV (1 eV = 1.60219e-12 erg), real.
TEST_F(LeadModes3d, BothModelsSetTheGridOfFiveMeVSteps) {
    for (const bool wire : {true, false}) {
        sq3::common_arrays3d::energy.deallocate();
        if (wire)
            lm::calc_lead_modes3d(1, modes, kvec, eps, 0);
        else
            lm::bulk_lead_modes3d(1, modes, kvec, eps);
        const auto& energy = sq3::common_arrays3d::energy;
        ASSERT_EQ(energy.extent(1), 100) << wire;
        for (int e = 1; e <= 100; ++e) {
            EXPECT_NEAR(energy(e).real() / 1.60219e-12, 0.005 * (e - 1), 1e-12) << wire << " " << e;
            EXPECT_EQ(energy(e).imag(), 0.0) << wire << " " << e;
        }
    }
}

TEST_F(LeadModes3d, LeadModeFileHasItsFourRecordsAndRefusesAForeignSize) {
    lm::calc_lead_modes3d(1, modes, kvec, eps, 0);
    EXPECT_EQ(cbr_test::record_lengths(work.dir / "save_lead_modes_l001_ind000.raw"),
              (std::vector<std::uint32_t>{4, 4, 3528, 1555848}));
    array2<double> evecs({441, 441});
    std::vector<double> evals(441);
    lm::read_lead_modes(evecs, evals, "", 1, 0);
    for (std::size_t m = 0; m < 44; ++m)
        EXPECT_EQ(evals[m], eps[m]);
    EXPECT_EQ(evecs(3, 7), modes(3, 7).real());

    l3::max_contact_size = 400;
    const auto r = run_captured([&] { lm::read_lead_modes(evecs, evals, "", 1, 0); });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.message, "ERROR in 'read_lead_modes': max_contact_size not the same!");
    l3::max_contact_size = 441;
    {
        sq3::raw_records::record_writer w((work.dir / "save_lead_modes_l002.raw").string(), "test");
        w.int_record(3);
        w.int_record(441);
    }
    const auto three = run_captured([&] { lm::read_lead_modes(evecs, evals, "", 2); });
    EXPECT_EQ(three.message, "ERROR in 'read_lead_modes': number of num_contacts not the same!");
    const auto missing = run_captured([&] { lm::read_lead_modes(evecs, evals, "nowhere/", 1); });
    EXPECT_TRUE(missing.stopped());
    EXPECT_TRUE(test_support::contains(missing.out, " See if directory exists.")) << missing.out;
}

TEST_F(LeadModes3d, PlaneWavesStartWithTheConstantWave) {
    lm::bulk_lead_modes3d(2, modes, kvec, eps);
    EXPECT_EQ(eps[0], 0.0);
    for (int p = 1; p <= 441; ++p)
        EXPECT_NEAR(std::abs(modes(1, p) - cplx(1.0 / 42, 0.0)), 0.0, 1e-15) << p;
    for (std::size_t m = 1; m < 44; ++m)
        EXPECT_GE(eps[m], eps[m - 1]);
    // The next four are the nearest neighbours of k = 0: 2 t0 (1 - cos(2 pi / 42)).
    for (std::size_t m = 1; m <= 4; ++m)
        EXPECT_NEAR(eps[m], 2 * lm::t0 * (1 - std::cos(2 * pi / 42)), 1e-12 * lm::t0) << m;
    EXPECT_NEAR(lm::energy_of_k(1e-7, lm::t0, pi / 1e-7, pi / 1e-7), 8 * lm::t0, 1e-12 * lm::t0);
}

} // namespace
