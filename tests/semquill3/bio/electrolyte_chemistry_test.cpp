// The chemistry of the electrolyte, checked against numbers computed
// independently of the code: Debye lengths of 1:1 and 2:1 salts,
// Henderson-Hasselbalch buffer equilibria, ionic-strength sums, Boltzmann
// ion densities, the fitted water-density and mean-force profiles, and the
// grid-point update with its convergence test.
#include "bio/check_electrolyte.hpp"
#include "bio/electrolyte_data.hpp"
#include "bio/ion_inquiry_funcs.hpp"
#include "bio/mod_ion_content.hpp"
#include "common/run_state.hpp"
#include "control_routines/flow_control.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "store_data/physical_data.hpp"
#include "store_data/potentials/potentials.hpp"

#include "../../support/column_rows.hpp"
#include "../../support/run_program.hpp"
#include "../../support/sq3_test_helpers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace ce = sq3::mod_check_electrolyte;
namespace ii = sq3::mod_ion_inquiry_funcs;
namespace ep = sq3::mod_electrolyte_present;
namespace ec = sq3::mod_electrolytecontent;
namespace pc = sq3::mod_physical_constants;
namespace pd = sq3::physical_data;
namespace g = sq3::gitter;
using test_support::contains;
using test_support::has_line;
using test_support::run_captured;

// Expected values and the constants SetUp stores come from these same numbers, so the tight
// tolerances below test the formulas and not the digits of a constant. kb reaches the code only
// through temperature(), as beta and kT.
constexpr double e0 = 1.602176634e-19, kb = 1.380649e-23, eps0 = 8.8541878128e-12, na = 6.02214076e23;

// Debye length in nm of ions (z, c in mol/l) at eps_r and T, from its
// definition lambda^2 = eps_r eps0 kT / (e^2 N_A 1000 sum z^2 c).
double debye(double eps_r, double t, const std::vector<std::pair<double, double>>& ions) {
    // The sum runs over z^2 c in mol/l. For 0.05 M Ca2+ with 0.1 M Cl- it is 4 x 0.05 + 0.1 = 0.3,
    // against 0.2 for 0.1 M NaCl, which shortens the length from 0.965 to 0.788 nm.
    double s = 0;
    for (auto [z, c] : ions)
        s += z * z * c;
    // The factor 1000 turns mol/l into mol/m^3 and the 1e9 turns metres into nm. The list of ions
    // must carry some charge, since the sum stands in the denominator.
    return std::sqrt(eps_r * eps0 * kb * t / (e0 * e0 * na * 1000.0 * s)) * 1e9;
}

// Gives a test a one-dimensional electrolyte of 0.1 M NaCl at 300 K on three addresses, held in
// global state. A test that needs something else calls buffer() and salt() first and grid() last,
// because grid() sizes its arrays from the ion and buffer-ion counts in force at that moment.
class Chemistry : public ::testing::Test {
  protected:
    std::filesystem::path dir;

    void SetUp() override {
        // Must come first: the state is global to the process, and a reset further down would wipe
        // the settings made here.
        sq3::run_state::reset_all();
        // The directory carries the name of the running test, so the checks that a report does or
        // does not exist cannot see the output of another test.
        dir = test_support::fresh_dir(
            "electrolyte_chemistry_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        pc::electron_charge = -e0;
        pc::avogadro_number = na;
        // Despite its name this constant receives the vacuum permittivity, 8.854e-12, the value
        // that debye() uses as eps0.
        pc::vacuum_permeability = eps0;
        sq3::dimension::dimensionc = "1D";
        sq3::module_common_masks::domain_dimension = 1;
        temperature(300.0);
        sq3::mod_electrolytecontent::type_of_electrolyte e;
        e.directoryc = dir.string() + "/";
        e.equation = "Poisson-Boltzmann";
        e.localdielectricconstantc = "constant-water-density";
        // The region is in nm and equals the one salt() gives to the ions.
        e.regionv = {0, 10};
        sq3::mod_params_electrolyte::params_electrolyte = {e};
        // Table of the constant A against degrees Celsius. The temperatures set by the tests are
        // in kelvin, hence the offset: 298.15 K falls on the middle entry, 0.5115.
        ec::centigrade2kelvin = 273.15;
        ec::temperaturedatav = {0, 25, 50};
        ec::constantav = {0.4918, 0.5115, 0.5373};
        salt({{"Na+", 1, 0.1}, {"Cl-", -1, 0.1}});
        grid(3, {1, 1, 1});
    }
    void TearDown() override {
        test_support::remove_scratch_dir(dir);
        sq3::run_state::reset_all();
    }

    // Three forms of the same temperature that have to change together: kelvin, beta in 1/J and kT
    // in eV. At 300 K kT is 0.02585 eV. Setting just one of them would leave the code with a
    // mixture of two temperatures.
    static void temperature(double t) {
        pd::temperaturev = t;
        pd::betav = 1.0 / (kb * t);
        pd::kbt = kb * t / e0;
    }

    // Valency in elementary charges with its sign, and concentration in mol/l.
    struct ion {
        const char* name;
        double z, c;
    };
    // The input ions, then the buffer ions (at 0 M), then the four water and
    // counter ions at 1e-7 M, as the ion input builds the table.
    static void salt(const std::vector<ion>& ions, const std::vector<ion>& buffer = {}) {
        // The table is replaced, not extended, so a second call in one test starts again from ion
        // number 1.
        auto& t = sq3::mod_params_ion::params_ion;
        t.clear();
        auto add = [&](const ion& i) {
            sq3::mod_ion_content::type_of_ion r;
            // Numbers are 1-based positions, taken before the entry is appended. With two salt
            // ions H3O+ is number 3; an acetate buffer takes 3 and 4 and moves H3O+ to 5. The
            // tests address ions by these numbers.
            r.number = static_cast<int>(t.size()) + 1;
            r.name = i.name;
            r.valency = i.z;
            r.concentration = i.c;
            r.region = {0, 10};
            t.push_back(r);
        };
        for (const auto& i : ions)
            add(i);
        for (const auto& i : buffer)
            add(i);
        // These four are two cations and two anions at equal concentration, so they add no net
        // charge. They do add 2e-7 mol/l to the ionic strength, which the expected values below
        // include.
        for (const ion& w :
             {ion{"H3O+", 1, 1e-7}, ion{"OH-", -1, 1e-7}, ion{"anion-", -1, 1e-7}, ion{"cation+", 1, 1e-7}})
            add(w);
        sq3::mod_ion_content::ion_presentl = true;
    }

    // L addresses, column 1 of electrolyte_presentm from `electrolyte`, every
    // ion present wherever the address is electrolyte; eps 78.5, phi 0.
    static void grid(int l, const std::vector<int>& electrolyte) {
        g::lengvecv = l;
        // The ion count is read here, so the ion table must already be complete. Column 1 marks
        // the electrolyte and the further t columns belong to the ions.
        const int t = ii::number_of_all_ions();
        g::electrolyte_presentm.allocate({l, t + 1}, 0);
        for (int a = 1; a <= l; ++a)
            for (int c = 1; c <= t + 1; ++c)
                g::electrolyte_presentm(a, c) = electrolyte[static_cast<std::size_t>(a - 1)];
        pd::epsilonv.allocate({l}, 78.5);
        sq3::potentials::phiv.allocate({l}, 0.0);
        // One pKa fewer than buffer ions, because the last buffer ion is the counter ion: acetate
        // has 2 ions and 1 pKa, phosphate 4 and 3. Without a buffer the count is 0, and the clamp
        // keeps the pKa extent at 0 instead of -1.
        const int b = sq3::mod_electrolyteinquiryfuncs::number_of_all_bufferions(1);
        ep::ionicstrengthv.allocate({l}, 0.0);
        ep::ph_gridv.allocate({l}, 0.0);
        ep::pkam.allocate({std::max(0, b - 1), l}, 0.0);
        ep::bufferionconcentrationm.allocate({std::max(0, b), l}, 0.0);
    }

    // Changes the electrolyte made by SetUp in place. pka and z_acid hold one value per
    // dissociation step, while valency and names hold one per ion with the counter ion last. The
    // same ions must also be handed to salt() as its second list, in the same order.
    static void buffer(const char* name, double conc, std::vector<double> pka, std::vector<double> z,
                       std::vector<double> valency, std::vector<std::string> names) {
        auto& e = sq3::mod_params_electrolyte::params_electrolyte[0];
        e.includebufferl = true;
        e.buffername = name;
        e.bufferconcentration = conc;
        e.numberofbufferions = static_cast<int>(valency.size());
        // Copied rather than moved, since the next line still needs the size of pka.
        e.pka = pka;
        e.dpka_dt.assign(pka.size(), 0.0);
        e.z_acid = std::move(z);
        e.bufferionvalency = std::move(valency);
        e.bufferionname = std::move(names);
    }

    std::string read(const std::string& name) const { return test_support::read_file(dir / name); }
};

// Reads the number behind the equals sign; stod skips the blanks before it and ignores the unit
// after it. A report without that line yields -1, which no length expected here can match.
double reported_length(const std::string& report) {
    for (const auto& l : test_support::lines(report))
        if (contains(l, " Debye screening length: 1/kappa = ")) return std::stod(l.substr(l.find('=') + 1));
    return -1;
}

} // namespace

// Compares the length by three routes: the definition evaluated in debye(), the written report and
// the value at a single address. Afterwards it covers a textbook estimate, the numbered file name
// and the case of no charge.
TEST_F(Chemistry, DebyeLengthOfTheReportFollowsTheIonicStrength) {
    struct length_case {
        const char* what;
        std::vector<ion> ions;
        double expected; // nm
    };
    const length_case cases[] = {
        {"NaCl 0.1 M", {{"Na+", 1, 0.1}, {"Cl-", -1, 0.1}}, 0.964963},
        {"NaCl 0.01 M", {{"Na+", 1, 0.01}, {"Cl-", -1, 0.01}}, 3.05145},
        // A doubly charged ion counts four times.
        {"CaCl2", {{"Ca2+", 2, 0.05}, {"Cl-", -1, 0.1}}, 0.78789},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        salt(c.ions);
        // Address 1 lies outside the electrolyte, addresses 2 and 3 inside.
        grid(3, {0, 1, 1});
        // The water and counter ions cannot be dropped here. At 0.01 M they add 4e-7 to a sum of
        // 0.02, which shortens 3.05 nm by about 3e-5 nm, three times the tolerance.
        std::vector<std::pair<double, double>> zc{{1, 1e-7}, {-1, 1e-7}, {-1, 1e-7}, {1, 1e-7}};
        for (const auto& i : c.ions)
            zc.emplace_back(i.z, i.c);
        // Checks the tabulated number against the definition first, so a failure here points to
        // the table and a failure further down to the code under test.
        EXPECT_NEAR(debye(78.5, 300, zc), c.expected, 1e-5);
        const auto r = run_captured([] { ce::outputdebyescreeninglength(7.0); });
        ASSERT_FALSE(r.stopped()) << r.out;
        const std::string report = read("DebyeScreeningLength1D.dat");
        EXPECT_TRUE(has_line(report, " ion-number   ion-valency    ion-concentration [mol/l]  ion-name"))
            << report;
        // One heading, one line per ion including the four water and counter ions, and ten further
        // lines: 1 + 2 + 4 + 10 = 17 for these salts.
        EXPECT_EQ(test_support::lines(report).size(), 1 + c.ions.size() + 4 + 10) << report;
        EXPECT_NEAR(reported_length(report), c.expected, 1e-5) << report;
        // Per address: 0 outside the electrolyte; address 0 and L+1 stop.
        EXPECT_EQ(ce::calcdebyescrlengthgridpoint(1), 0.0);
        EXPECT_NEAR(ce::calcdebyescrlengthgridpoint(2), c.expected, 1e-5);
        // The two addresses next to the valid range 1 to 3. The text is looked for in the output
        // and in the stop message together, so it may arrive by either way.
        for (int a : {0, 4}) {
            const auto bad = run_captured([a] { ce::calcdebyescrlengthgridpoint(a); });
            EXPECT_EQ(bad.status, 1);
            EXPECT_TRUE(contains(bad.out + bad.message,
                                 "Error CalcDebyeScrLengthGridPoint: grid_point ill-defined."));
        }
    }
    // The textbook form at 298 K in water: 0.304 nm / sqrt(I / M), within 0.3%.
    temperature(298.15);
    salt({{"Na+", 1, 0.1}, {"Cl-", -1, 0.1}});
    // No grid() is needed before this call, as the dielectric constant is passed in. The expected
    // value is 0.304 / 0.3162 = 0.961 nm, with a margin of about 0.003 nm.
    EXPECT_NEAR(ce::calculatedebyescreeninglength(78.4), 0.304 / std::sqrt(0.1), 0.003 * 0.961);
    // A sweep index numbers the report; no charge at all is a division by zero.
    grid(3, {1, 1, 1});
    run_captured([] { ce::outputdebyescreeninglength(7.0, 4); });
    EXPECT_TRUE(std::filesystem::exists(dir / "DebyeScreeningLength1D_ind004.dat"));
    // The water ions must go to zero as well; their 1e-7 mol/l alone would still give a finite
    // length instead of the division by zero.
    for (auto& r : sq3::mod_params_ion::params_ion)
        r.concentration = 0;
    // The loop above left this file behind. Removing it lets the last check show that the failing
    // call wrote nothing.
    std::filesystem::remove(dir / "DebyeScreeningLength1D.dat");
    const auto zero = run_captured([] { ce::outputdebyescreeninglength(7.0); });
    EXPECT_EQ(zero.status, 1);
    EXPECT_TRUE(contains(zero.out + zero.message,
                         "Error CalculateDebyeScreeningLength: Division by zero. kappa = 0"));
    EXPECT_FALSE(std::filesystem::exists(dir / "DebyeScreeningLength1D.dat"));
}

// The ionic strength is half the sum of z^2 c. Outside the electrolyte the grid value stays 0;
// inside, the addresses receive the bulk value and the pH that was passed in.
TEST_F(Chemistry, IonicStrengthWithoutBufferFillsTheElectrolyteAddresses) {
    salt({{"Ca2+", 2, 0.05}, {"Cl-", -1, 0.1}});
    grid(3, {0, 1, 1});
    // 0.5 (4 x 0.05 + 0.1) plus the four water ions: 0.15 + 2e-7.
    EXPECT_NEAR(ce::calculateionicstrength(), 0.15 + 2e-7, 1e-15);
    run_captured([] { ce::outputionicstrength(6.5); });
    EXPECT_EQ(ep::ionicstrengthv(1), 0.0);
    EXPECT_NEAR(ep::ionicstrengthv(3), 0.15 + 2e-7, 1e-15);
    EXPECT_EQ(ep::ph_gridv(2), 6.5);
    const std::string report = read("IonicStrength1D.dat");
    EXPECT_TRUE(contains(report, " Ionic strength: I = ")) << report;
    // The two buffer reports are expected only when the electrolyte includes a buffer; the acetate
    // test below finds both.
    EXPECT_FALSE(std::filesystem::exists(dir / "Buffer1D.dat"));
    EXPECT_FALSE(std::filesystem::exists(dir / "BufferIonConc_vs_pH1D.dat"));
}

// Runs the same buffer twice, first with a fixed pKa and then with one that depends on the ionic
// strength, where concentration and pKa' have to be iterated to agreement.
TEST_F(Chemistry, AcetateAtItsPkaSplitsInHalves) {
    temperature(298.15);
    buffer("ACETATE", 0.01, {4.756}, {0}, {-1, 1}, {"CH3COO-", "Na+"});
    // The buffer ions enter at 0 M as numbers 3 and 4. Their concentrations are results, written
    // into the ion table by the call below.
    salt({{"Na+", 1, 0.1}, {"Cl-", -1, 0.1}}, {{"CH3COO-", -1, 0}, {"Na+", 1, 0}});
    grid(3, {1, 1, 1});
    const auto r = run_captured([] { ce::outputionicstrength(4.756, 3); });
    ASSERT_FALSE(r.stopped()) << r.out;
    // Henderson-Hasselbalch: pH = pKa gives [A-] = [HA] = c/2.
    EXPECT_NEAR(ii::concentration_of_ion(3), 0.005, 1e-15);
    // The sodium of the buffer balances the acetate charge, so it is also c/2 and not the full
    // 0.01 mol/l.
    EXPECT_NEAR(ii::concentration_of_ion(4), 0.005, 1e-15);
    // The same concentrations are also stored per address; the first index is the position within
    // the buffer, not the ion number.
    EXPECT_NEAR(ep::bufferionconcentrationm(1, 2), 0.005, 1e-15);
    EXPECT_NEAR(ep::pkam(1, 3), 4.756, 1e-15);
    // Without ionic-strength dependence one pass suffices.
    EXPECT_FALSE(contains(r.out, " DeltaIonicStrength       = ")) << r.out;
    const std::string report = read("Buffer1D_ind003.dat");
    for (const char* name : {"CH3COOH", "CH3COO-", "Na+"})
        for (const auto& l : test_support::lines(report))
            if (contains(l, name) && contains(l, "           ")) {
                SCOPED_TRACE(l);
                // The row of the undissociated acid has its concentration as the second number,
                // the rows of the ions as the third.
                EXPECT_NEAR(test_support::numbers_of(l)[name == std::string("CH3COOH") ? 1 : 2], 0.005, 1e-8);
            }
    EXPECT_TRUE(std::filesystem::exists(dir / "IonicStrength1D_ind003.dat"));
    // This file takes no sweep index and grows by one line per call: one line here, two after the
    // second run below.
    EXPECT_EQ(test_support::lines(read("BufferIonConc_vs_pH1D.dat")).size(), 1u);

    // With the dependence on ionic strength pass 1 cannot converge; from
    // pass 2 on the change of I is printed. The Davies form of pKa':
    // pKa + (2 z - 1) (A sqrt(I) / (1 + sqrt(I)) - 0.1 I), A(25 C) = 0.5115.
    sq3::mod_params_electrolyte::params_electrolyte[0].pkaionicstrengthdependence = true;
    const auto d = run_captured([] { ce::outputionicstrength(4.756); });
    ASSERT_FALSE(d.stopped()) << d.out;
    const auto first = d.out.find("iteration =", d.out.find("iteration =") + 1);
    ASSERT_NE(first, std::string::npos) << d.out;
    EXPECT_EQ(d.out.find(" DeltaIonicStrength       = "), d.out.find(" DeltaIonicStrength       = ", first));
    // Taken after the run, so it includes the converged buffer ions: about 0.1057 mol/l, of which
    // the buffer contributes 0.0057.
    const double i = ce::calculateionicstrength(), s = std::sqrt(i);
    // The acid has z = 0, so the factor 2z - 1 is -1 and the correction lowers the pKa, here from
    // 4.756 to about 4.641.
    EXPECT_NEAR(ec::pka_primev[0], 4.756 - (0.5115 * s / (1 + s) - 0.1 * i), 1e-12);
    // Ratio [A-]/[HA]. The lower pKa' makes it about 1.30, so acetate rises from 0.005 to about
    // 0.00566 mol/l at the same pH.
    const double ratio = std::pow(10.0, 4.756 - ec::pka_primev[0]);
    EXPECT_NEAR(ii::concentration_of_ion(3), 0.01 * ratio / (1 + ratio), 1e-15);
    EXPECT_EQ(test_support::lines(read("BufferIonConc_vs_pH1D.dat")).size(), 2u);
}

// Three dissociation steps in a chain, followed by three buffer definitions that must stop the
// run.
TEST_F(Chemistry, PhosphateSpeciationAndBadBuffers) {
    temperature(298.15);
    buffer("PBS", 0.01, {2.148, 7.198, 12.35}, {0, -1, -2}, {-1, -2, -3, 1},
           {"H2PO4-", "HPO4--", "PO4---", "Na+"});
    salt({{"Na+", 1, 0.1}, {"Cl-", -1, 0.1}},
         {{"H2PO4-", -1, 0}, {"HPO4--", -2, 0}, {"PO4---", -3, 0}, {"Na+", 1, 0}});
    grid(2, {1, 1});
    ASSERT_FALSE(run_captured([] { ce::outputionicstrength(7.198); }).stopped());
    // At pH = pKa2: [HPO4--] = [H2PO4-]; the counter ion balances the charge.
    const double r1 = std::pow(10.0, 7.198 - 2.148), r3 = std::pow(10.0, 7.198 - 12.35);
    // The ratios of neighbouring species multiply along the chain, and the middle one is 1 because
    // pH = pKa2. With r1 = 1.12e5 and r3 = 7.0e-6 this leaves about 4.5e-8 mol/l of H3PO4, so the
    // two middle species take nearly 0.005 mol/l each.
    const double h3po4 = 0.01 / (1 + r1 * (1 + 1 * (1 + r3)));
    EXPECT_NEAR(ii::concentration_of_ion(3), r1 * h3po4, 1e-15);
    EXPECT_NEAR(ii::concentration_of_ion(4), ii::concentration_of_ion(3), 1e-15);
    EXPECT_NEAR(ii::concentration_of_ion(5), r3 * ii::concentration_of_ion(4), 1e-18);
    // Sodium is weighted by the charge of each anion: 0.005 + 2 x 0.005 plus a trace from PO4---
    // gives about 0.015 mol/l.
    EXPECT_NEAR(ii::concentration_of_ion(6),
                ii::concentration_of_ion(3) + 2 * ii::concentration_of_ion(4) +
                    3 * ii::concentration_of_ion(5),
                1e-15);

    struct bad_case {
        const char* what;
        std::string name;
        int ions;
        std::string message;
    };
    // The four ions and three pKa values of the phosphate buffer stay in place for these cases;
    // only name and concentration change. That is why ACETATE, valid in itself, fails on its
    // counts, and why the lower-case name shows that case matters.
    const bad_case cases[] = {
        {"name without model", "acetate", 4, "Error CalcBufferIonConcentration: BufferNameC ill-defined."},
        {"counts of another model", "ACETATE", 4,
         "Error CalcBufferIonConcentration: The buffer ACETATE needs 2 buffer ions and 1 pKa, dpKa_dT and "
         "z_acid "
         "values."},
        {"negative concentration", "PBS", 4,
         "Error CalcBufferIonConcentration: Ion concentration cannot be negative."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto& e = sq3::mod_params_electrolyte::params_electrolyte[0];
        e.buffername = c.name;
        // The expected message selects the concentration: only the case that mentions "negative"
        // gets -0.01.
        e.bufferconcentration = c.message.find("negative") != std::string::npos ? -0.01 : 0.01;
        const auto r = run_captured([] { ce::outputionicstrength(7.0); });
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(contains(r.out + r.message, c.message)) << r.out << r.message;
    }
}

TEST_F(Chemistry, AConstantFollowsTheTemperatureTable) {
    buffer("ACETATE", 0.01, {4.756}, {0}, {-1, 1}, {"CH3COO-", "Na+"});
    salt({{"Na+", 1, 0.1}, {"Cl-", -1, 0.1}}, {{"CH3COO-", -1, 0}, {"Na+", 1, 0}});
    grid(1, {1});
    // 250 K and 400 K lie outside the table (-23 C and 127 C) and take its end values. 37.5 C lies
    // midway between two entries and gives their mean, 0.5244, so the table is interpolated
    // linearly.
    const std::pair<double, double> cases[] = {
        {250.0, 0.4918}, {273.15 + 25, 0.5115}, {273.15 + 37.5, (0.5115 + 0.5373) / 2}, {400.0, 0.5373}};
    for (auto [t, a] : cases) {
        SCOPED_TRACE(t);
        temperature(t);
        // A is worked out during this call, so it has to be repeated after each change of
        // temperature.
        ASSERT_FALSE(run_captured([] { ce::outputionicstrength(5.0); }).stopped());
        EXPECT_NEAR(ec::constanta, a, 1e-12);
    }
    // pKa(T) = pKa(25 C) + dpKa/dT (T - 298.15 K).
    auto& e = sq3::mod_params_electrolyte::params_electrolyte[0];
    e.pkatemperaturedependence = true;
    e.dpka_dt = {-0.012};
    temperature(310.15);
    ASSERT_FALSE(run_captured([] { ce::outputionicstrength(5.0); }).stopped());
    // 12 K above the reference temperature: 4.756 - 0.144 = 4.612.
    EXPECT_NEAR(ec::pkav[0], 4.756 - 0.012 * 12.0, 1e-12);
    // The dependence on ionic strength is off here, so pKa' must equal the temperature-corrected
    // pKa.
    EXPECT_NEAR(ec::pka_primev[0], ec::pkav[0], 1e-15);
}

TEST_F(Chemistry, BoltzmannAndLinearisedIonDensities) {
    salt({{"Ca2+", 2, 0.05}, {"Cl-", -1, 0.1}});
    grid(3, {0, 1, 1});
    // Particles per m^3 for 1 mol/l. The function returns a charge density in C/m^3 with the sign
    // of the ion: 0.05 M Ca2+ gives about +9.65e6, and 0.1 M Cl- the same with a minus sign.
    const double n = 1000 * na;
    // Bulk charge at psi = 0, and the local ionic strength equals the bulk
    // value also for the doubly charged ion.
    EXPECT_NEAR(ce::calc_class_dens_single_ion(2, 0.0, 1), n * e0 * 2 * 0.05, 1e-6);
    EXPECT_NEAR(ce::calc_class_dens_single_ion(2, 0.0, 2), -n * e0 * 0.1, 1e-6);
    EXPECT_EQ(ce::calc_class_dens_single_ion(1, 0.0, 1), 0.0);
    EXPECT_NEAR(ce::calcionicstrengthforgridpoint(2), ce::calculateionicstrength(), 1e-14);
    EXPECT_EQ(ce::calcionicstrengthforgridpoint(1), 0.0);
    EXPECT_NEAR(ce::calc_ph_forgridpoint(2), 7.0, 1e-12);
    // Boltzmann factor exp(-z e psi / kT) at psi = 25 mV.
    const double x = e0 * 0.025 / (kb * 300);
    EXPECT_NEAR(ce::calc_class_dens_single_ion(2, 0.025, 1) / (n * e0 * 0.1), std::exp(-2 * x), 1e-12);
    EXPECT_NEAR(ce::calc_class_dens_single_ion(2, 0.025, 2) / (-n * e0 * 0.1), std::exp(x), 1e-12);
    // The linearised form: 0 at psi = 0 (ionic strength and pH 0 there);
    // below the bulk the H3O+ value is negative and its size gives the pH.
    sq3::mod_params_electrolyte::params_electrolyte[0].equation = "Debye-Hueckel-app";
    EXPECT_EQ(ce::calc_class_dens_single_ion(2, 0.0, 1), 0.0);
    EXPECT_EQ(ce::calcionicstrengthforgridpoint(2), 0.0);
    EXPECT_EQ(ce::calc_ph_forgridpoint(2), 0.0);
    EXPECT_LT(ce::calc_class_dens_single_ion(2, -0.01, 3), 0.0);
    // The pH function takes the potential from the grid, whereas the density function above
    // receives it as an argument, so the value has to be stored here too.
    sq3::potentials::phiv(2) = -0.01;
    // Size of the linearised H3O+ concentration, c e |psi| / kT = 1e-7 x 0.387 = 3.87e-8 mol/l,
    // which gives a pH of about 7.41.
    const double h = 1e-7 * e0 * e0 * pd::betav * 0.01 / e0;
    EXPECT_NEAR(ce::calc_ph_forgridpoint(2), -std::log10(h), 1e-9);

    struct bad_case {
        const char* what;
        void (*call)();
        const char* message;
    };
    // The cases run in this order on shared state and nothing is restored between them: the
    // altered valency and the unknown equation are still set when the two address cases run.
    const bad_case cases[] = {
        {"H3O+ valency",
         [] {
             // Without a buffer H3O+ is ion 3. A deviation of 1e-7 from +1 already has to be
             // refused.
             ii::valency_of_ion(3) = 1.0000001;
             ce::calc_ph_forgridpoint(2);
         },
         "Error Calc_pH_forGridPoint: valency of H3O+ ions must be equal to '+1'"},
        {"equation",
         [] {
             sq3::mod_params_electrolyte::params_electrolyte[0].equation = "Stern";
             ce::calc_class_dens_single_ion(2, 0, 1);
         },
         "Error calc_class_dens_single_ion: ElectrolyteEquationC ill-defined."},
        {"address", [] { ce::calcionicstrengthforgridpoint(4); },
         "Error CalcIonicStrengthForGridPoint: 'grid_point' out of range."},
        {"pKa address", [] { ce::calc_pka_forgridpoint(0); },
         "Error Calc_pKa_forGridPoint: 'grid_point' out of range."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = run_captured(c.call);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(contains(r.out + r.message, c.message)) << r.out << r.message;
    }
}

// Updates pH, pKa' and buffer ions address by address, then compares two states of the grid.
TEST_F(Chemistry, GridUpdateAndItsConvergenceTest) {
    buffer("ACETATE", 0.01, {4.756}, {0}, {-1, 1}, {"CH3COO-", "Na+"});
    salt({{"Na+", 1, 0.1}, {"Cl-", -1, 0.1}}, {{"CH3COO-", -1, 0.005}, {"Na+", 1, 0.005}});
    auto& e = sq3::mod_params_electrolyte::params_electrolyte[0];
    e.pkaspatialdependence = true;
    e.pkaionicstrengthdependence = true;
    // In the tests above outputionicstrength() comes before these values are used. It is not
    // called here, so pKa, acid charge and A are set by hand.
    ec::pkav = {4.756};
    ec::z_acidv = {0};
    ec::constanta = 0.5115;
    grid(3, {0, 1, 1});
    sq3::potentials::phiv(2) = 0.01;
    sq3::potentials::phiv(3) = 0.02;
    // Address 1 is filled too although it lies outside the electrolyte, so that the check for 0
    // after the recomputation has something to clear.
    for (int a = 1; a <= 3; ++a)
        for (int k = 1; k <= 2; ++k)
            ep::bufferionconcentrationm(k, a) = 0.005;
    // Without recomputing, the buffer ions stay as they were.
    ce::calcgridpointdepionicstrength(false);
    EXPECT_EQ(ep::bufferionconcentrationm(1, 3), 0.005);
    EXPECT_EQ(ep::ionicstrengthv(1), 0.0);
    EXPECT_EQ(ep::ph_gridv(1), 0.0);
    // The local pH follows the Boltzmann factor of H3O+.
    EXPECT_NEAR(ep::ph_gridv(3), 7.0 + 0.02 * e0 / (kb * 300) / std::log(10.0), 1e-9);
    // Keeps the buffer ions from before the recomputation; the second update below must start from
    // the same values as the first.
    const auto start = ep::bufferionconcentrationm;
    ce::calcgridpointdepionicstrength(true);
    // Uses the pH and pKa' of the address itself. At 20 mV the H3O+ ions are depleted and the
    // local pH is about 7.34 instead of 7.
    const double ratio = std::pow(10.0, ep::ph_gridv(3) - ep::pkam(1, 3));
    EXPECT_NEAR(ep::bufferionconcentrationm(1, 3), 0.01 * ratio / (1 + ratio), 1e-15);
    EXPECT_EQ(ep::bufferionconcentrationm(1, 1), 0.0);
    // Two updates from identical potential and ion data: every residual 0.
    const auto phi = sq3::potentials::phiv;
    const auto ionic = ep::ionicstrengthv, ph = ep::ph_gridv;
    const auto pka = ep::pkam, conc = ep::bufferionconcentrationm;
    // Only the starting concentrations need to be put back: potential and ion table are unchanged,
    // so the repeated update reproduces the copies just taken.
    ep::bufferionconcentrationm = start;
    ce::calcgridpointdepionicstrength(true);
    bool converged = false;
    const auto r = run_captured([&] { converged = ce::checkconvergence_pka(1, phi, ionic, ph, pka, conc); });
    EXPECT_TRUE(converged) << r.out;
    EXPECT_TRUE(has_line(r.out, " No. of grid point dependent pKa' iteration =       1")) << r.out;
    // 1 mV at one address is the only difference from the stored state, and it must be enough to
    // deny convergence.
    sq3::potentials::phiv(3) = 0.021;
    EXPECT_FALSE(
        run_captured([&] { converged = ce::checkconvergence_pka(2, phi, ionic, ph, pka, conc); }).stopped());
    EXPECT_FALSE(converged);
}

// Checks the profile functions at single distances first, then their use on a grid, the density
// read from a file, the constant model, and the inputs that are refused.
TEST_F(Chemistry, WaterDensityAndPotentialsOfMeanForce) {
    struct rho_case {
        double d;
        int hydrophobic;
        double value;
    };
    // The fitted profiles evaluated by hand at these distances.
    const rho_case rho[] = {
        {0.0, 1, 0.004361}, {0.0, 0, 0.029936}, {0.1, 1, -0.025277}, {0.5, 1, 1.253963}, {0.5, 0, 1.000213}};
    for (const auto& c : rho) {
        SCOPED_TRACE(c.d);
        EXPECT_NEAR(ce::calculate_rho(c.d, 0.0, c.hydrophobic), c.value, 1e-6);
    }
    EXPECT_NEAR(ce::calculate_rho(3.0, 0.0, 1), 1.0, 0.01);
    EXPECT_NEAR(ce::calculate_rho(3.0, 0.0, 0), 1.0, 0.01);
    // A distance below the second argument gives exactly 0, here 0.1 against 0.2 and -0.1 against
    // 0.
    EXPECT_EQ(ce::calculate_rho(0.1, 0.2, 1), 0.0);
    EXPECT_EQ(ce::calculate_rho(-0.1, 0.0, 0), 0.0);
    // Three ways to an exact zero: a distance of 1.41 nm for Na+, the ion K+ at a distance where
    // Cl- has a finite value, and a negative distance.
    EXPECT_EQ(ce::potentialmeanforce(1.41, 0.0, 1, "Na+"), 0.0);
    EXPECT_EQ(ce::potentialmeanforce(0.5, 0.0, 1, "K+"), 0.0);
    EXPECT_EQ(ce::potentialmeanforce(-0.1, 0.0, 1, "Cl-"), 0.0);
    EXPECT_NE(ce::potentialmeanforce(0.5, 0.0, 1, "Cl-"), 0.0);
    // Close to x = -s the repulsion is capped.
    EXPECT_EQ(ce::potentialmeanforce(0.0, 0.25, 1, "Cl-"), 10000.0);

    // A 10 nm electrolyte with nodes 0.1 nm apart on the hydrophobic model.
    const int n = 101;
    g::n_1 = n;
    sq3::mod_input_scaling::l0 = 1.0;
    g::x_0 = 0.0;
    // The scaling length is 1, so the grid in program units and the two grids in nm hold the same
    // numbers.
    for (auto* x : {&g::xgridv, &g::xgridv_nm, &g::xmultigridv_nm})
        x->allocate({n}, 0.0);
    g::addressm.allocate({n, 1, 1}, 0);
    g::pointinfom.allocate({n, 1, 1}, 0);
    for (int k = 1; k <= n; ++k) {
        for (auto* x : {&g::xgridv, &g::xgridv_nm, &g::xmultigridv_nm})
            (*x)(k) = 0.1 * (k - 1);
        // Node and address coincide, so node k at 0.1 (k - 1) nm can be read directly as
        // epsilonv(k).
        g::addressm(k, 1, 1) = k;
    }
    // Enlarges the electrolyte arrays from the three addresses of SetUp to all 101 nodes; the NaCl
    // ion table is kept.
    grid(n, std::vector<int>(n, 1));
    auto& e = sq3::mod_params_electrolyte::params_electrolyte[0];
    e.usepmfl = true;
    const std::vector<double> region{0, 10};
    const auto r =
        run_captured([&] { ce::waterdensityprofile("hydrophobic", 2.0, 78.5, region, pd::epsilonv); });
    ASSERT_FALSE(r.stopped()) << r.out << r.message;
    EXPECT_NEAR(pd::epsilonv(1), 2.0 + 0.004361 * 76.5, 1e-4);
    // The distance counts from the nearer edge of the region, so the last node repeats the first:
    // 2 + 0.004361 x 76.5 = 2.33. The centre, 5 nm from both edges, has the bulk value.
    EXPECT_NEAR(pd::epsilonv(n), 2.0 + 0.004361 * 76.5, 1e-4);
    EXPECT_NEAR(pd::epsilonv(51), 78.5, 1e-6);
    EXPECT_EQ(pd::epsilonv(2), 2.0); // rho < 0 at 0.1 nm: the used density is 0
    EXPECT_TRUE(ep::usepotentialmeanforcel);
    // This vector counts from 0: entry 5 belongs to address 6 at 0.5 nm, the address used in the
    // density check below, and entry 50 to the centre.
    EXPECT_NE(ii::pmf_of_ion(1)[5], 0.0);
    EXPECT_EQ(ii::pmf_of_ion(1)[50], 0.0);
    EXPECT_TRUE(std::filesystem::exists(dir / "water_density_profile_hydrophobic.dat"));
    EXPECT_TRUE(std::filesystem::exists(dir / "PotentialMeanForce_hydrophobic_Na+.dat"));
    EXPECT_TRUE(std::filesystem::exists(dir / "static_dielectric_constant_hydrophobic.dat"));
    // The PMF enters the Boltzmann factor.
    EXPECT_NEAR(ce::calc_class_dens_single_ion(6, 0.0, 1) / (1000 * na * e0 * 0.1),
                std::exp(-ii::pmf_of_ion(1)[5]), 1e-12);

    // A density from a file: the value of the last point at or below the
    // distance, the first point's value nearer than it; no interpolation.
    test_support::write_file(dir / "rho.dat", "z[nm] rho[]\n0.2 0.5\n1.0 0.8\n3.0 1.0\n");
    e.readinwaterdensity = true;
    e.waterdensityfile = (dir / "rho.dat").string();
    e.usepmfl = false;
    ASSERT_FALSE(run_captured([&] {
                     ce::waterdensityprofile("hydrophilic", 2.0, 78.5, region, pd::epsilonv);
                 }).stopped());
    // Expected densities per distance: 0.1 nm lies before the first point and takes 0.5, 2.9 nm
    // still takes the 0.8 given at 1.0 nm, and 5.0 nm the last value. A density of 0.5 means eps =
    // 2 + 38.25 = 40.25.
    const double eps_at[][2] = {{0.0, 0.5}, {0.1, 0.5}, {0.5, 0.5}, {1.0, 0.8}, {2.9, 0.8}, {5.0, 1.0}};
    for (const auto& c : eps_at) {
        SCOPED_TRACE(c[0]);
        // Rounding keeps a product that falls just short of a whole number from selecting the node
        // before it.
        EXPECT_NEAR(pd::epsilonv(1 + static_cast<int>(std::lround(c[0] * 10))), 2.0 + c[1] * 76.5, 1e-12);
    }
    e.readinwaterdensity = false;
    // The mean force is requested again, so the zero vectors and the empty directory below follow
    // from the constant model and not from a switch that is off.
    e.usepmfl = true;

    // Constant water density: PMF vectors of zeros and nothing written.
    std::filesystem::remove_all(dir);
    // Starts from an empty directory, as the profiles above left files in it that would spoil the
    // check for no output.
    std::filesystem::create_directories(dir);
    pd::epsilonv.allocate({n}, 78.5);
    ce::waterdensityprofile("constant-water-density", 2.0, 78.5, region, pd::epsilonv);
    EXPECT_EQ(ii::pmf_of_ion(2).size(), static_cast<std::size_t>(n));
    EXPECT_EQ(ii::pmf_of_ion(2)[0], 0.0);
    EXPECT_TRUE(std::filesystem::is_empty(dir));

    // A 2.5 nm electrolyte is too small; a model name outside the three stops.
    const std::vector<double> small{3.0, 5.5};
    const auto s =
        run_captured([&] { ce::waterdensityprofile("hydrophilic", 2.0, 78.5, small, pd::epsilonv); });
    EXPECT_EQ(s.status, 1);
    EXPECT_TRUE(has_line(s.out, " Your electrolyte seems to be very small (~ 1.5 nm).")) << s.out;
    // 4 nm is accepted where 2.5 nm was not, so the smallest size allowed lies between the two.
    const std::vector<double> four{3.0, 7.0};
    EXPECT_FALSE(run_captured([&] {
                     ce::waterdensityprofile("hydrophilic", 2.0, 78.5, four, pd::epsilonv);
                 }).stopped());
    const auto bad = run_captured([&] { ce::waterdensityprofile("polar", 2.0, 78.5, region, pd::epsilonv); });
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(contains(bad.out, "Error WaterDensityProfile: HydrophobicHydrophilicC ill-defined."))
        << bad.out;
    // In 2D the profile is refused without stopping.
    sq3::module_common_masks::domain_dimension = 2;
    const auto two =
        run_captured([&] { ce::waterdensityprofile("hydrophobic", 2.0, 78.5, region, pd::epsilonv); });
    // The message begins with "Error" but the call returns normally, so a caller cannot rely on a
    // stop to notice that no profile was made.
    EXPECT_FALSE(two.stopped());
    EXPECT_TRUE(contains(two.out,
                         "Error WaterDensityProfile: Hydrophobic water density profile not implemented yet "
                         "for 2D/3D."));
}
