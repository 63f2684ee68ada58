// The subband dispersion table, its two-dimensional density of states and
// the density-of-states files.
#include "electronic_structure/brillouin_zone_integration/mod_gendos_driver.hpp"

#include "control_routines/flow_control.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "in_out_unformatted/raw_records.hpp"
#include "profiles/densities_of_states.hpp"
#include "store_data/physical_data.hpp"

#include "sq3_reader_fixture.hpp"

#include <cmath>
#include <numbers>

namespace gd = sq3::mod_gendos_driver;
namespace wd = sq3::mod_write_dos;
using sq3::array2;
using sq3::array3;
using sq3::array4;

namespace {

// hbar^2 / (2 m0) in eV Angstrom^2, and m0 / (pi hbar^2) in eV^-1 m^-2.
constexpr double hbar2_2m0 = 3.8099821;
const double m0_pi_hbar2 =
    9.1093837015e-31 / (std::numbers::pi * 1.054571817e-34 * 1.054571817e-34) * 1.602176634e-19;

class GendosTest : public sq3_reader_fixture {
  protected:
    void reset_state() override {
        reset_all();
        sq3::physical_data::beta_ev_v = 1.0 / 0.025852;
    }
};

} // namespace

TEST_F(GendosTest, SubbandDensityIsTheTwoDimensionalOneOfItsDispersion) {
    // E (1 + alpha E) = hbar^2 k^2 / 2m* with m* = 0.067 on 41 by 41 nodes
    // up to 0.1 / Angstrom; below the energy of the zone edge the density of
    // a spin-degenerate pair per eV and m^2 is m* (1 + 2 alpha E)/(pi hbar^2),
    // each k.p subband holding one spin state. Single bins scatter by the
    // linear interpolation over triangles (15 percent); their mean ratio to
    // the exact value is checked to 1 percent.
    constexpr int n = 41;
    constexpr double mass = 0.067, kmax = 0.1;
    const double dk = kmax / (n - 1) * 1e10;
    for (double alpha : {0.0, 0.6}) {
        SCOPED_TRACE(alpha);
        array3<double> e({2, n, n});
        array4<double> v({2, 2, n, n});
        for (int b = 1; b <= 2; ++b)
            for (int j = 1; j <= n; ++j)
                for (int i = 1; i <= n; ++i) {
                    const double kx = (i - 1) * dk * 1e-10, ky = (j - 1) * dk * 1e-10;
                    const double g = hbar2_2m0 / mass * (kx * kx + ky * ky);
                    e(b, i, j) = alpha == 0.0 ? g : (std::sqrt(1.0 + 4.0 * alpha * g) - 1.0) / (2.0 * alpha);
                }
        constexpr int points = 51;
        array2<double> sg({2, points}), dos({2, points});
        gd::gendos_driver(100, n, n, 2, "zb ", dk, e, v, 0.0, 0.5, points, sg, dos);
        wd::write_dos("el", points, sg, dos, 2, kmax, "", 7);

        const auto norm = lines(test_support::read_file("DOS_el_sum_norm_ind007.dat"));
        ASSERT_EQ(norm.size(), points + 1U);
        EXPECT_EQ(norm[0], " energy[eV]           DOS[eV^-1m^-2]");
        double mean = 0.0;
        constexpr int first = 5, last = 38;
        for (int ie = first; ie <= last; ++ie) {
            SCOPED_TRACE(ie);
            EXPECT_NEAR(sg(1, ie), 0.01 * (ie - 1), 1e-12);
            EXPECT_DOUBLE_EQ(sg(2, ie), 2.0 * dos(1, ie));
            EXPECT_DOUBLE_EQ(dos(1, ie), dos(2, ie));
            const double exact = mass * m0_pi_hbar2 * (1.0 + 2.0 * alpha * sg(1, ie));
            const double ratio = std::stod(norm[static_cast<std::size_t>(ie)].substr(20)) / exact;
            EXPECT_NEAR(ratio, 1.0, 0.15);
            mean += ratio / (last - first + 1);
        }
        EXPECT_NEAR(mean, 1.0, 0.01);
    }
}

namespace {

// E at whole-zone node (kx, ky): not symmetric in kx, ky or their signs.
double skew(int kx, int ky) {
    return 0.1 + 0.01 * kx + 0.001 * ky + 0.0001 * kx * ky;
}

// A raw dispersion file with the given counts and nx by ny values.
void dispersion_file(const std::string& name, int count_x, int count_y, int nx, int ny, int numkx,
                     int numky) {
    sq3::raw_records::record_writer w(name, "test");
    w.int_record(count_x);
    w.int_record(count_y);
    std::vector<double> values;
    for (int ky = -numky; ky < ny - numky; ++ky)
        for (int kx = -numkx; kx < nx - numkx; ++kx)
            values.push_back(skew(kx, ky));
    w.reals_record(values);
}

} // namespace

TEST_F(GendosTest, DispersionTableHoldsTheQuadrantFromNodeOneAtZero) {
    // From the file of each subband and from the cluster's k.p states, the
    // table node (i, j) is the wave vector (i - 1, j - 1), whatever the
    // other quadrants hold.
    constexpr int numkx = 2, numky = 3;
    sq3::flow_control::raw_directory_in = "raw/";
    std::filesystem::create_directory("raw");
    dispersion_file("raw/kpar1D_disp_el_8x8kp_qc001_ev001_2Dplot.raw", 5, 7, 5, 7, numkx, numky);
    // A count two too large is reported and the first values still fill it.
    dispersion_file("raw/kpar1D_disp_el_8x8kp_qc001_ev002_2Dplot.raw", 7, 7, 5, 7, numkx, numky);

    auto& kp = sq3::quantum_solutions::kpchargev[1].qcv.emplace_back();
    kp.num_kpar_side1 = numkx;
    kp.num_kpar_side2 = numky;
    kp.k_xy_im.allocate({5, 7});
    kp.eigenvaluesv.allocate({1, 1, 1, 35});
    int p = 35;
    for (int ky = -numky; ky <= numky; ++ky)
        for (int kx = -numkx; kx <= numkx; ++kx, --p) {
            kp.k_xy_im(kx + numkx + 1, ky + numky + 1) = p;
            kp.eigenvaluesv(1, 1, 1, p) = skew(kx, ky);
        }

    array3<double> file_table({2, 4, 5}, 7.0), memory_table({1, 3, 4}, 7.0);
    const auto r = test_support::run_captured([&] {
        gd::getenergydispersion("el", 1, 2, numkx, numky, "8x8", true, file_table);
        gd::getenergydispersion("hl", 1, 1, numkx, numky, "8x8", false, memory_table);
    });
    ASSERT_FALSE(r.stopped()) << r.out;
    for (int ky = 0; ky <= numky; ++ky)
        for (int kx = 0; kx <= numkx; ++kx) {
            EXPECT_DOUBLE_EQ(file_table(1, kx + 1, ky + 1), skew(kx, ky));
            EXPECT_DOUBLE_EQ(file_table(2, kx + 1, ky + 1), skew(kx, ky));
            EXPECT_DOUBLE_EQ(memory_table(1, kx + 1, ky + 1), skew(kx, ky));
        }
    EXPECT_EQ(file_table(1, 4, 5), 0.0); // beyond the quadrant: cleared
    EXPECT_TRUE(has_line(r.out, " Error GetEnergyDispersion: 2*numkx +1 /= numkx_in")) << r.out;
    EXPECT_FALSE(contains(r.out, "2*numky +1 /= numky_in"));
    EXPECT_TRUE(contains(r.out, "numkx = ")) << r.out;
    EXPECT_TRUE(contains(r.out, " (used for E(k) dispersion)"));
}

TEST_F(GendosTest, ShortFilesSmallTablesAndUnknownLatticesStop) {
    sq3::flow_control::raw_directory_in = "";
    dispersion_file("kpar1D_disp_hl_6x6kp_qc002_ev001_2Dplot.raw", 5, 5, 5, 4, 2, 2);
    array3<double> table({1, 3, 3}), small({1, 2, 3});
    array4<double> v({2, 1, 3, 3});
    array2<double> sg({2, 5}), dos({1, 5});
    struct row {
        std::string name;
        std::function<void()> call;
        std::string expected;
    };
    const std::vector<row> cases = {
        {"short third record", [&] { gd::getenergydispersion("hl", 2, 1, 2, 2, "6x6", true, table); },
         "kpar1D_disp_hl_6x6kp_qc002_ev001_2Dplot.raw"},
        {"table too small", [&] { gd::getenergydispersion("hl", 2, 1, 2, 2, "6x6", true, small); },
         "Error GetEnergyDispersion: array energy_kM too small."},
        {"upper-case lattice", [&] { gd::gendos_driver(10, 3, 3, 1, "ZB", 1e8, table, v, 0, 1, 5, sg, dos); },
         "Error gendos_driver: Lattice type not supported."},
        {"DOS grid mismatch", [&] { wd::write_dos("hl", 4, sg, dos, 1, 0.1, "", std::nullopt); },
         "Error write_DOS: SIZE(sgDOS_M(1,:)) /= DOS_Points"},
    };
    for (const row& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = test_support::run_captured(c.call);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(contains(r.out + r.message, c.expected)) << r.out << r.message;
    }
    EXPECT_FALSE(std::filesystem::exists("DOS_hl_sum.dat"));
}

TEST_F(GendosTest, FileNamesHeadersAndNumberLayout) {
    array2<double> sg({2, 2}), dos({3, 2});
    sg(1, 1) = 0.0;
    sg(1, 2) = 0.1;
    sg(2, 1) = 1.5;
    sg(2, 2) = 3.0;
    for (int k = 1; k <= 3; ++k) {
        dos(k, 1) = 0.5 * k;
        dos(k, 2) = k;
    }
    const auto r =
        test_support::run_captured([&] { wd::write_dos("hl", 2, sg, dos, 2, 0.1, "", std::nullopt); });
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_TRUE(contains(r.out, " [Angstrom]"));
    const auto sum = lines(test_support::read_file("DOS_hl_sum.dat"));
    ASSERT_EQ(sum.size(), 3U);
    EXPECT_EQ(sum[0], " energy[eV]           DOS");
    EXPECT_EQ(sum[2], "      0.100000E+000      0.300000E+001");
    // Two subbands written: min(num_subbands, rows of dos_m).
    const auto raw = lines(test_support::read_file("DOS_hl.dat"));
    EXPECT_EQ(raw[0], "  energy[eV]         DOS001             DOS002           ");
    EXPECT_EQ(raw[1], "      0.000000E+000      0.500000E+000      0.100000E+001");
    const auto norm = lines(test_support::read_file("DOS_hl_norm.dat"));
    EXPECT_EQ(norm[0], "  energy[eV]         DOS001[eV^-1m^-2]  DOS002[eV^-1m^-2]");
    // Zone factor (2 k_par_max)^2 / (4 pi^2) 1e20 / 2 and, at E = 0, the
    // Fermi factor 1/2 of the density per energy in cm^-2.
    const double factor = 0.04 / (4.0 * std::numbers::pi * std::numbers::pi) * 1e20 * 0.5;
    EXPECT_NEAR(std::stod(norm[1].substr(38, 19)), factor * 1.0, 1e-5 * factor);
    const auto density = lines(test_support::read_file("Density_at_energy_hl.dat"));
    EXPECT_EQ(density[0], " energy[eV]           n(E)[eV^-1cm^-2]");
    EXPECT_NEAR(std::stod(density[1].substr(19)), factor * 1.5 * 0.5 * 1e-4, 1e-5 * factor * 1e-4);
}

// The k.p DOS output reaches these routines through its replaceable entries:
// by default they hand the flat tables of the output step to them unchanged.
TEST_F(GendosTest, DensityOfStatesOutputCallsTheseRoutines) {
    namespace ds = sq3::dos_services;
    ds::reset();
    constexpr int n = 9, nb = 2, points = 21;
    const double dk = 0.1 / (n - 1) * 1e10;
    array3<double> e({nb, n, n});
    array4<double> v({2, nb, n, n});
    for (int b = 1; b <= nb; ++b)
        for (int j = 1; j <= n; ++j)
            for (int i = 1; i <= n; ++i)
                e(b, i, j) =
                    0.01 * b + hbar2_2m0 / 0.067 * ((i - 1) * (i - 1) + (j - 1) * (j - 1)) * dk * dk * 1e-20;
    array2<double> sg({2, points}), dos({nb, points});
    gd::gendos_driver(n, n, n, nb, "zb", dk, e, v, 0.0, 0.5, points, sg, dos);

    std::vector<double> energies(e.flat().begin(), e.flat().end()), velocity(v.flat().size());
    std::vector<double> sg2(2 * points), dos2(nb * points);
    const sq3::matrix_view<double> sg_view(sg2.data(), 2, points), dos_view(dos2.data(), nb, points);
    ds::gendos_driver(2, nb, n, n, n, nb, "zb", dk, energies, velocity, 0.0, 0.5, points, sg_view, dos_view);
    for (int k = 1; k <= points; ++k) {
        EXPECT_EQ(sg_view(1, k), sg(1, k)) << k;
        EXPECT_EQ(sg_view(2, k), sg(2, k)) << k;
        for (int b = 1; b <= nb; ++b)
            EXPECT_EQ(dos_view(b, k), dos(b, k)) << b << " " << k;
    }
    EXPECT_GT(sg(2, points / 2), 0.0);
    ds::write_dos("el", points, sg_view, dos_view, nb, 0.1, "", 3);
    EXPECT_EQ(lines(test_support::read_file("DOS_el_sum_norm_ind003.dat")).size(), points + 1U);
}
