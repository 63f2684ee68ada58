// The CBR step around the core on state set up by hand: the ballistic current
// of a transmission curve against the closed form of the Landauer integral,
// the transmission file of three leads, the cut-off table, and whole passes
// of the energy loop on a device with one lead.
#include "CBR/allocate_cbr.hpp"
#include "CBR/cbr_data.hpp"
#include "CBR/cbr_routine.hpp"
#include "CBR/cbr_routine_qv.hpp"
#include "control_routines/flow_control.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "output/field_text.hpp"
#include "store_data/physical_data.hpp"

#include "cbr_scratch.hpp"
#include "sq3_test_helpers.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

namespace cc = sq3::control_cbr;
namespace cm = sq3::cbr_mod;
namespace cr = sq3::mod_cbr_routine;
using test_support::contains;
using test_support::has_line;
using test_support::run_captured;

namespace {

// SI values: charge in C, Planck constant in J s, mass in kg and Boltzmann constant in J/K.
constexpr double q = 1.602176634e-19, h = 6.62607015e-34, m0 = 9.1093837015e-31, kb = 1.380649e-23;

class CbrStep : public ::testing::Test {
  protected:
    cbr_test::scratch work;

    void SetUp() override {
        namespace pc = sq3::mod_physical_constants;
        // The program's electron charge carries its sign, so the positive q used in the closed
        // form is negated here.
        pc::electron_charge = -q;
        pc::planck_constant = h;
        const double hbar = h / (2 * std::numbers::pi);
        sq3::derived_constants::h2b2m_jm2 = hbar * hbar / (2 * m0);
        // Dividing by q turns J m^2 into eV m^2, and 1e20 turns m^2 into square angstrom, which
        // gives about 3.81 eV A^2.
        sq3::derived_constants::h2b2m_evaa2 = hbar * hbar / (2 * m0) / q * 1e20;
        // This is 1 / kT in 1/J at 300 K; energies in eV need the factor q before they are
        // multiplied by it.
        sq3::physical_data::betav = 1.0 / (kb * 300.0);
        cc::cbr_chargec = "el";
        cc::cbr_directoryc = "CBR/";
        std::filesystem::create_directory("CBR");
    }

    // Leads with one mode each at band edge `edge`, mass 0.067, for one CBR equation.
    static void leads(int count, double edge = 0.0) {
        cc::num_leads = count;
        // assign replaces every lead by a fresh one, so a second call keeps nothing of the first.
        cm::cbr_leadv.assign(static_cast<std::size_t>(count), {});
        for (auto& l : cm::cbr_leadv) {
            l.num_contact_points = 1;
            l.contact_spacing = 1e-10;
            l.num_modes_used.allocate({3}, 1);
            l.effective_massv.allocate({1}, 0.067);
            l.mode_energiesm.allocate({1, 1}, edge);
        }
    }
};

// -Li_2(-x) for 0 < x <= 1 by its alternating series.
double minus_li2_minus(double x) {
    // p runs through (-x)^k, so s sums x - x^2/4 + x^3/9 - ... For x = 1 the limit is pi^2/12 =
    // 0.822467, and as the terms alternate the remainder stays below the first one left out, about
    // 2.5e-11.
    double s = 0, p = 1;
    for (int k = 1; k < 200000; ++k) {
        p *= -x;
        // The cast comes before the product because k * k would overflow an int from k = 46341 on.
        s -= p / (static_cast<double>(k) * k);
    }
    return s;
}

} // namespace

TEST_F(CbrStep, BallisticCurrentOfAnOpenChannel) {
    leads(2);
    const int n = 5001; // 0.1 meV from 0 to 0.5 eV
    sq3::allocate_cbr_mod::allocateenergygridcbr(n, 0.0, 0.5);
    const std::vector<double> t(static_cast<std::size_t>(n), 1.0);
    double current = 0;
    // The chemical potentials are 0 and -0.1 eV and the band edge is 0. The grid ends at 0.5 eV,
    // some 19 kT above the higher potential, so the tail cut off is negligible beside the
    // tolerance.
    const auto r = run_captured(
        [&] { cr::integratetransmission(1, cm::energygridv.flat(), t, 0.0, -0.1, 0.0, current); });
    ASSERT_FALSE(r.stopped()) << r.out;
    // (q/h) (m m0 / (pi hbar^2)) (kT)^2 [F_1(0) - F_1(-0.1 eV / kT)], F_1(eta) = -Li_2(-e^eta).
    const double hbar = h / (2 * std::numbers::pi), kt = kb * 300.0;
    const double closed = q / h * (0.067 * m0 / (std::numbers::pi * hbar * hbar)) * kt * kt *
                          (minus_li2_minus(1.0) - minus_li2_minus(std::exp(-0.1 * q / kt)));
    // The reference is pinned to a number as well, so that an error in the series or the constants
    // cannot shift both sides of the comparison together.
    EXPECT_NEAR(closed, 5.8093e9, 0.0001e9);
    EXPECT_NEAR(current, closed, 3e-3 * closed);
    // The sum over the grid lies about 0.16 % above the closed form. The wider check allows 0.3 %;
    // this one holds the discrete value itself.
    EXPECT_NEAR(current, 5.8188e9, 0.0001e9);
    EXPECT_TRUE(has_line(r.out, " Applied voltage:   100.00000000E-03 [V]")) << r.out;
    EXPECT_TRUE(has_line(r.out, "                               band edge =     0.00000000E+00 [eV]"))
        << r.out;

    // Every energy below the band edge: no current.
    run_captured([&] { cr::integratetransmission(1, cm::energygridv.flat(), t, 0.0, -0.1, 1.0, current); });
    EXPECT_EQ(current, 0.0);

    // One value fewer than there are energies must stop the run, as the two lists are paired by
    // index.
    const std::vector<double> shorter(static_cast<std::size_t>(n - 1), 1.0);
    const auto bad = run_captured(
        [&] { cr::integratetransmission(1, cm::energygridv.flat(), shorter, 0, 0, 0, current); });
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.message, "Error IntegrateTransmission: EnergyV and TransmissionV must have the same size.");
}

TEST_F(CbrStep, OneDimensionalFileCarriesTheCurrent) {
    leads(2);
    sq3::dimension::dimensionc = "1D";
    sq3::module_common_masks::domain_dimension = 1;
    cm::lead(1).chemical_potential = 0.0;
    cm::lead(2).chemical_potential = -0.1;
    // The edges are 0 for lead 1 and -0.05 for lead 2. The higher one counts, which is why
    // `expected` below is integrated from 0 although the grid already starts at -0.1 eV.
    cm::lead(2).mode_energiesm(1, 1) = -0.05; // electrons start at the higher edge, 0
    const int n = 501;
    sq3::allocate_cbr_mod::allocateenergygridcbr(n, -0.1, 0.4);
    sq3::array4<double> t;
    t.allocate({1, 2, 2, n}, 1.0);
    cm::ballisticcurrentv.allocate({2}, 0.0);
    const auto r = run_captured([&] { cr::output_transmission("CBR/", 1, 2, n, t, true, 0); });
    ASSERT_FALSE(r.stopped()) << r.out;
    std::vector<double> ones(static_cast<std::size_t>(n), 1.0);
    double expected = 0;
    run_captured(
        [&] { cr::integratetransmission(1, cm::energygridv.flat(), ones, 0.0, -0.1, 0.0, expected); });
    EXPECT_GT(expected, 0.0);
    // Exact equality is meant: both values come from the same integration with the same input, so
    // no rounding can separate them.
    EXPECT_EQ(cm::ballisticcurrentv(1), expected);
    EXPECT_TRUE(contains(r.out, " CBR ballistic current = ")) << r.out;
    EXPECT_TRUE(std::filesystem::exists("CBR/transmission1D_cb_sg001_ind000_CBR.dat"));
}

TEST_F(CbrStep, TransmissionFileOfThreeLeads) {
    leads(3);
    sq3::dimension::dimensionc = "2D";
    sq3::module_common_masks::domain_dimension = 2;
    // Each unordered pair of leads counts once, n (n - 1) / 2: three for three leads, none for a
    // single one.
    EXPECT_EQ(cr::get_number_of_transmissions(3), 3);
    EXPECT_EQ(cr::get_number_of_transmissions(1), 0);
    sq3::allocate_cbr_mod::allocateenergygridcbr(2, 0.5, 0.75);
    sq3::array4<double> t;
    t.allocate({1, 3, 3, 2});
    for (int e = 1; e <= 2; ++e) {
        // The values differ by pair, and for the first pair by energy, so a swapped column or row
        // would show in the file.
        t(1, 1, 2, e) = 0.25 * e;
        t(1, 1, 3, e) = -0.125;
        t(1, 2, 3, e) = 1.0 / 3.0;
        t(1, 2, 1, e) = 9.0; // never written: only i < j
    }
    // The value 7 is a marker: outside 1D the routine only warns and must leave the current as it
    // was.
    cm::ballisticcurrentv.allocate({2}, 7.0);
    const auto r = run_captured([&] { cr::output_transmission("CBR/", 1, 3, 2, t, true); });
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_TRUE(has_line(r.out,
                         " Warning output_Transmission: CBR current output not implemented yet for 2D/3D "
                         "(only 1D so far.)"))
        << r.out;
    EXPECT_EQ(cm::ballisticcurrentv(1), 7.0);
    const auto lines = test_support::lines(test_support::read_file("CBR/transmission2D_cb_sg001_CBR.dat"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "energy[eV]       T_01_02   T_01_03   T_02_03 ");
    // A negative number drops the zero before its point, so that -.125000000000E+00 fills the same
    // 18 characters as a positive one. The 9.0 stored for the pair 2, 1 must not appear.
    EXPECT_EQ(lines[1], " 0.500000000000E+00 0.250000000000E+00 -.125000000000E+00 0.333333333333E+00 ");
    EXPECT_EQ(lines[2], " 0.750000000000E+00 0.500000000000E+00 -.125000000000E+00 0.333333333333E+00 ");
    // Band and sweep index are padded to three digits. Without an index the "ind" part is left
    // out, and the charge "hl" turns cb into vb.
    EXPECT_EQ(cr::transmission_file_name("CBR/", 2, 7), "CBR/transmission2D_cb_sg002_ind007_CBR.dat");
    cc::cbr_chargec = "hl";
    EXPECT_EQ(cr::transmission_file_name("CBR/", 2, std::nullopt), "CBR/transmission2D_vb_sg002_CBR.dat");
}

TEST_F(CbrStep, CutoffTableWarnsOnlyPastTheCutoff) {
    leads(2);
    sq3::module_common_masks::domain_dimension = 1;
    cc::dim_mat = 2;
    cc::num_eigenvectors_used.allocate({3}, 2);
    cm::devicegridpoints = 451;
    cm::main_eigenvaluesm.allocate({2, 1});
    // Two eigenvectors are in use, so the cut-off is the second eigenvalue. The first is not set
    // because this test does not depend on it.
    cm::main_eigenvaluesm(2, 1) = 0.8;
    struct cut_case {
        std::string carrier;
        double e_min, e_max;
        bool warns;
    };
    // The limit itself is allowed: 0.8 passes and 0.801 warns. For holes the energies run
    // downwards, so E-min is compared instead, and 0.799 warns.
    const std::vector<cut_case> cases{
        {"el", 0.0, 0.8, false}, {"el", 0.0, 0.801, true}, {"hl", 0.8, 1.0, false}, {"hl", 0.799, 1.0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.carrier + " " + std::to_string(c.e_min) + " " + std::to_string(c.e_max));
        cc::cbr_chargec = c.carrier;
        cc::e_min = c.e_min;
        cc::e_max = c.e_max;
        const auto r = run_captured([] { cr::check_cutoffenergies(1); });
        // Passing the cut-off is reported but does not stop the run; only an unknown carrier does,
        // as the last case shows.
        EXPECT_FALSE(r.stopped());
        EXPECT_EQ(has_line(r.out, " CutoffEnergyV( 0 ):"), c.warns) << r.out;
        EXPECT_EQ(
            contains(r.out, c.carrier == "el" ? " E-max > cutoff energy: " : " E-min < cutoff energy: "),
            c.warns);
        // In 1D the leads carry no cut-off and are never compared.
        EXPECT_FALSE(contains(r.out, "CutoffEnergyV( 1 )"));
        // The table sets the modes of a lead against its contact points, 1 <= 1 here.
        EXPECT_TRUE(has_line(r.out, " Lead 1:        1       <=          1")) << r.out;
        EXPECT_TRUE(
            has_line(r.out, " dimension of CBR contact matrix (i.e. reduced matrix): DIM_MAT =      2"));
    }
    cc::cbr_chargec = "xx";
    const auto bad = run_captured([] { cr::check_cutoffenergies(1); });
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.message, "Error Check_CutoffEnergies: CBR_chargeC ill-defined.");
}

// A 2D device of three points and two states behind a single lead.
class OneLead : public CbrStep {
  protected:
    void SetUp() override {
        CbrStep::SetUp();
        // The single lead gets a band edge of 0.05 eV, which NoPeakFallbackReadsTheOnlyLead finds
        // again as min_pot.
        leads(1, 0.05);
        sq3::dimension::dimensionc = "2D";
        sq3::module_common_masks::domain_dimension = 2;
        cc::calculatecbr_l = true;
        cc::dim_mat = 1;
        cc::main_qr_num = 1;
        // The count and the limits must agree with the energy grid allocated below and with the
        // length 4 of the LDOS and transmission arrays.
        cc::num_energy_gridpoints = 4;
        cc::e_min = 0.1;
        cc::e_max = 0.4;
        cc::num_eigenvectors_used.allocate({3}, 2);
        cm::total_num_sg = 1;
        cm::devicegridpoints = 3;
        auto& l = cm::lead(1);
        l.projectionsm.allocate({1, 2, 1});
        // The two projections form a unit vector, 0.36 + 0.64 = 1, of mixed sign.
        l.projectionsm(1, 1, 1) = 0.6;
        l.projectionsm(1, 2, 1) = -0.8;
        l.lead_ldosm.allocate({3, 4, 1});
        l.lead_integrated_ldosm.allocate({1, 4});
        cm::main_eigenvaluesm.allocate({2, 1});
        cm::main_eigenvaluesm(1, 1) = 0.125;
        cm::main_eigenvaluesm(2, 1) = 0.375;
        cm::main_eigenvectorsm.allocate({3, 2, 1}, 0.5);
        cm::transmissionm.allocate({1, 1, 1, 4});
        cm::ballisticcurrentv.allocate({2}, 0.0);
        sq3::allocate_cbr_mod::set_identitymatrixm(1);
        sq3::allocate_cbr_mod::allocateenergygridcbr(4, 0.1, 0.4);
        sq3::gitter::qcv.allocate({1});
        sq3::gitter::qcv(1).norm_sgv.allocate({3}, 1.0);
    }
};

TEST_F(OneLead, PassWritesTheEnergiesAlone) {
    cc::calculatecbr_dos_l = false;
    const auto r = run_captured([] { cr::cbr_routine(3); });
    ASSERT_FALSE(r.stopped()) << r.out;
    // Some of these messages start with a blank and some do not, so either form is accepted.
    for (const char* line : {"Searching for peaks in the DOS...", "sum of second derivative vanishes!",
                             "CBR_routine: Modify this part here for 2D and 3D (adaptive energy grid).",
                             " CBR: Calculation of transmission coefficient T(E) and LDOS(E) finished."})
        EXPECT_TRUE(has_line(r.out, std::string(" ") + line) || has_line(r.out, line)) << line << "\n"
                                                                                       << r.out;
    const auto lines =
        test_support::lines(test_support::read_file("CBR/transmission2D_cb_sg001_ind003_CBR.dat"));
    // One header and four energies. A single lead has no pair, so the file has no transmission
    // column and each line holds its energy alone.
    ASSERT_EQ(lines.size(), 5u);
    // The blank of the next column group ends each line, as the format writes it.
    EXPECT_EQ(lines[0], "energy[eV]     ");
    EXPECT_EQ(lines[1], " 0.100000000000E+00 ");
    EXPECT_TRUE(std::filesystem::exists("CBR/EnergyGrid_ind003.dat"));
    EXPECT_EQ(cm::ballisticcurrentv(2), 0.0);
}

// With no peak in the DOS the adaptive grid starts from the band edge of
// lead 1, which stands in for the missing lead 2.
TEST_F(OneLead, NoPeakFallbackReadsTheOnlyLead) {
    cc::adaptiveenergygridl = true;
    cc::adaptiveenergygridc = "AdaptiveGridNEGF";
    // E-max is put below the lead's band edge of 0.05 eV to bring out the min_pot message. Despite
    // its "Error" the pass continues to the end.
    cc::e_max = 0.04;
    const auto r = run_captured([] { cr::cbr_routine(0); });
    EXPECT_FALSE(r.stopped()) << r.out;
    EXPECT_TRUE(contains(r.out, "Error CBR_routine:    min_pot > E_MAX")) << r.out;
    EXPECT_TRUE(has_line(r.out, "                       min_pot =   5.0000000000000003E-002  [eV]")) << r.out;
    // Four energies leave two per peak, too few for a block of the grid: the
    // grid is the cubic one.
    EXPECT_TRUE(
        has_line(r.out, " Warning FillInhomogeneousGrid2: Not enough energy grid points for the peaks."))
        << r.out;

    // The adaptive flag is still set, but this kind is none of the known names, so the pass must
    // stop and not fall back to some grid.
    cc::adaptiveenergygridc = "Adaptive";
    sq3::allocate_cbr_mod::deallocatepsih0_v(static_cast<int>(cm::psih0_v.size()));
    const auto bad = run_captured([] { cr::cbr_routine(0); });
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.message, "Error CBR_routine: AdaptiveEnergyGridC ill-defined.");
}

// The voltage-sweep scan follows the eigenvalues 0.125 and 0.375 eV: all
// above E-max gives a file without data lines; with E-max = 0.2 eV between
// them it writes E-min, refined points, 0.125 - 1e-8 eV and refined points
// up to (but not at) the midpoint 0.25 eV, ascending.
TEST_F(OneLead, VoltageSweepScanFollowsTheEigenvalues) {
    const auto energies = [] {
        const auto l =
            test_support::lines(test_support::read_file("CBR/transmission2D_cb_sg001_ind004_CBR.dat"));
        std::vector<double> e;
        for (std::size_t i = 1; i < l.size(); ++i)
            e.push_back(test_support::numbers_of(l[i]).at(0));
        return e;
    };
    // E-max equals E-min here and both eigenvalues lie above it, so the scan has no interval to
    // work on.
    cc::e_max = 0.1;
    auto r = run_captured([] { sq3::mod_cbr_routine::cbr_routine_qv(4); });
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_TRUE(has_line(r.out, " CBR_routine_NEW")) << r.out;
    EXPECT_TRUE(energies().empty());

    cc::e_max = 0.2;
    // The sweep index stays 4, so energies() now reads what the second pass wrote under the same
    // name.
    r = run_captured([] { sq3::mod_cbr_routine::cbr_routine_qv(4); });
    ASSERT_FALSE(r.stopped()) << r.out;
    const auto e = energies();
    ASSERT_GE(e.size(), 2u);
    EXPECT_NEAR(e.front(), 0.1, 1e-12);
    // The tolerance 1e-13 is far finer than the offset 1e-8, so a point at 0.125 eV itself would
    // not satisfy this.
    EXPECT_NE(std::find_if(e.begin(), e.end(), [](double v) { return std::abs(v - (0.125 - 1e-8)) < 1e-13; }),
              e.end());
    EXPECT_TRUE(std::is_sorted(e.begin(), e.end()));
    // The midpoint is (0.125 + 0.375) / 2 = 0.25. It lies above E-max = 0.2 eV, so the bound
    // checked is the midpoint and not E-max.
    EXPECT_LT(e.back(), 0.25);
    EXPECT_EQ(cc::eps_e, 1e-8);
    EXPECT_TRUE(cc::log_res_l);
}

// An interval not wider than eps_e is not split: nothing is computed or written.
TEST_F(OneLead, NarrowIntervalIsNotSplit) {
    // cbr_subdivide is called directly here, without cbr_routine_qv, so the smallest width is set
    // by hand.
    cc::eps_e = 1e-8;
    {
        // The block ends the life of the file object, and the close comes before the file is read
        // back below.
        auto f = cr::output_transmission_open(cc::cbr_directoryc, 1, 5);
        sq3::mod_cbr_routine::cbr_subdivide(*f, 1, 0.2, 0.0, 0.2 + 1e-8, 1.0);
        f->close();
    }
    // The one line left is the header written on opening; any computed energy would add another.
    EXPECT_EQ(
        test_support::lines(test_support::read_file("CBR/transmission2D_cb_sg001_ind005_CBR.dat")).size(),
        1u);
}
