// The reader of "$numeric-control": the entry loop and its dimension rules,
// the handlers' spellings and canonical values, the stops, the reports and
// the settings that act on absence.
#include "control_fixture.hpp"

#include "control_routines/get_control_numeric.hpp"
#include "control_routines/getcontrols.hpp"
#include "control_routines/numeric_control_handlers.hpp"

#include <sstream>

namespace cn = sq3::control_numeric;
using sq3::get_control_numeric::get_numeric_control;

namespace {

// One "$numeric-control" block of the given entries (each a text of
// assignments that starts with its dimension).
std::string block(std::initializer_list<std::string> entries) {
    std::string s = "$numeric-control\n";
    for (const auto& e : entries)
        s += " simulation-dimension = " + e + "\n";
    return s + "$end_numeric-control\n";
}

const std::string kw89 = "$numeric-control" + std::string(89 - 16, ' ');
std::string pad89(const std::string& s) {
    return s + std::string(89 - s.size(), ' ');
}

} // namespace

class NumericControl : public ControlTest {
  protected:
    std::string read(const std::string& input, int domain_dimension = 1) {
        sq3::module_common_masks::domain_dimension = domain_dimension;
        return run(input, get_numeric_control);
    }
    std::string read_stops(const std::string& input, int domain_dimension = 1,
                           std::string* message = nullptr) {
        sq3::module_common_masks::domain_dimension = domain_dimension;
        return run_stops(input, get_numeric_control, message);
    }
};

// The table of the reader and the definition file agree: every specifier in
// the reader's order, with the type it is fetched as.
TEST_F(NumericControl, DefinitionFileListsTheReadingOrder) {
    std::istringstream in(keyword_blocks("$numeric-control", "$numeric-control"));
    std::vector<std::pair<std::string, std::string>> declared;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string name, type, control;
        words >> name >> type >> control;
        if (!name.empty() && name[0] != '$' && name[0] != '!') declared.emplace_back(name, type);
    }
    const auto order = sq3::get_control_numeric::detail::reading_order();
    ASSERT_EQ(declared.size(), order.size() + 1);
    EXPECT_EQ(declared[0], (std::pair<std::string, std::string>{"simulation-dimension", "integer"}));
    for (std::size_t k = 0; k < order.size(); ++k)
        EXPECT_EQ(declared[k + 1], (std::pair<std::string, std::string>{order[k].first, order[k].second}));
}

TEST_F(NumericControl, WithoutTheBlockEverySettingKeepsItsDefault) {
    cn::newtonmethodc = "Newton-3";
    EXPECT_EQ(read("$simulation-flow-control flow-scheme = 1 $end_simulation-flow-control\n"), "");
    EXPECT_EQ(cn::newtonmethodc, "Newton-1");
    EXPECT_EQ(sq3::getcontrols::getkpeigenvaluesolver(2), "arpack");
    EXPECT_EQ(sq3::getcontrols::getkpdiscretization(2), "finite-differences");
    EXPECT_EQ(sq3::getcontrols::getkpdiscretization(1), "finitedifference1D");
    EXPECT_EQ(sq3::getcontrols::get1bandeigenvaluesolver(1), "lapack");
    EXPECT_EQ(sq3::getcontrols::getnonlinpoissonresidual(2), 1e-12);
    EXPECT_FALSE(sq3::getcontrols::getschroedmassanisotropicl(3));
    EXPECT_EQ(cn::scalepoisson3d, 1e18);
    EXPECT_TRUE(cn::discretize_only_oncel);
}

TEST_F(NumericControl, GettersStopOnAnIllDefinedDimension) {
    const struct {
        std::function<void()> call;
        std::string line;
    } rows[] = {
        {[] { sq3::getcontrols::get1bandeigenvaluesolver(0); },
         " Error Get1BandEigenvalueSolver: dim ill-defined. dim =            0"},
        {[] { sq3::getcontrols::getkpeigenvaluesolver(4); },
         " Error GetkpEigenvalueSolver: dim ill-defined. dim =            4"},
        {[] { sq3::getcontrols::getkpdiscretization(-1); },
         " Error GetkpDiscretization: dim ill-defined. dim =           -1"},
        {[] { sq3::getcontrols::getschroedmassanisotropicl(0); },
         " Error GetSchroedMassAnisotropicL: dim ill-defined. dim =            0"},
        {[] { sq3::getcontrols::getnonlinpoissonresidual(0); },
         " Error GetNonLinPoissonResidual: dim ill-defined. dim =            0"},
    };
    for (const auto& row : rows) {
        sq3::out::capture cap;
        EXPECT_THROW(row.call(), sq3::stop_exception);
        EXPECT_EQ(cap.str(), row.line + "\n");
    }
}

TEST_F(NumericControl, DimensionOutsideOneToThreeIsReportedWithItsLine) {
    for (const std::string dim : {"0", "4"}) {
        const std::string out = read_stops("$numeric-control\n simulation-dimension = " + dim +
                                           "\n debug = yes\n$end_numeric-control\n");
        EXPECT_EQ(lines(out), (std::vector<std::string>{
                                  " Input for this flag should be either '1', '2' or '3' depending on "
                                  "simulation dimension.",
                                  " Line     :           2", " Keyword  :" + kw89,
                                  " Specifier:" + pad89("simulation-dimension")}))
            << out;
    }
}

TEST_F(NumericControl, ObsoleteDebugIsNoticedAndChangesNothing) {
    const std::string out = read(block({"1 debug = yes"}));
    EXPECT_EQ(lines(out),
              (std::vector<std::string>{" $control-numeric: 'debug = yes/no' () is now obsolete.",
                                        " Use $global-settings: 'debug-level = 0,1,2,3,...' instead."}));
    EXPECT_FALSE(cn::debugl);
}

// Per-dimension settings go to the variable of the entry's dimension and are
// echoed only for the simulation's dimension; single settings echo always,
// and the later entry wins.
TEST_F(NumericControl, EntriesStoreByTheirDimensionAndEchoByTheSimulations) {
    const std::string out = read(block({"1 strain-iterations = 11 strain-volume-correction-iterations = 7",
                                        "2 strain-iterations = 22 strain-volume-correction-iterations = 8"}),
                                 2);
    EXPECT_EQ(cn::strainiterations1d, 11);
    EXPECT_EQ(cn::strainiterations2d, 22);
    EXPECT_EQ(cn::strainiterations3d, 2000);
    EXPECT_EQ(cn::strainvolumecoriteration, 8);
    EXPECT_EQ(lines(out), (std::vector<std::string>{
                              " No. of strained volume iterations set via input file:            7",
                              " No. of strained volume iterations set via input file:            8",
                              " No. of strain iterations in 2D set via input file:          22",
                          }));
}

TEST_F(NumericControl, AnEntryForAnotherDimensionIsStoredSilently) {
    EXPECT_EQ(read(block({"2 nonlinear-poisson-residual = 1e-5 fermi-function-mode = goano"}), 3), "");
    EXPECT_EQ(cn::nonlinpoissonresidual2d, 1e-5);
    EXPECT_EQ(cn::fermifunctionmode2d, "3");
    EXPECT_EQ(cn::fermifunctionmode3d, "4");
}

// Each row: simulation dimension, entries, and the variable with the value
// the reader must have stored.
TEST_F(NumericControl, SpellingsAreStoredInTheirCanonicalForm) {
    const auto flags = [](std::initializer_list<bool> v) {
        std::string s;
        for (bool b : v)
            s += b ? "T" : "F";
        return s;
    };
    const struct {
        int sim;
        std::vector<std::string> entries;
        std::function<std::string()> stored;
        std::string expected;
    } rows[] = {
        {3, {"3 strain-lin-eq-solv = pcg_drem"}, [] { return cn::strainlineqsolv3d; }, "PCG_Drem"},
        {3, {"2 strain-lin-eq-solv = QMRDUCPL"}, [] { return cn::strainlineqsolv2d; }, "QMRducpl"},
        {1, {"1 newton-method = NEWTON-2"}, [] { return cn::newtonmethodc; }, "Newton-2"},
        {1,
         {"1 nonlinear-poisson-cg-lin-eq-solv = Lapack"},
         [] { return cn::nonlinpoissoncglineqsolv1d; },
         "lapack"},
        {1,
         {"1 nonlinear-poisson-cg-lin-eq-solv = lapack-tridiagonal"},
         [] { return cn::nonlinpoissoncglineqsolv1d; },
         "lapack-tridiagonal"},
        {1,
         {"1 current-poisson-method = couple-all-false"},
         [&] { return cn::currentpoissonmethod1d + flags({cn::currentpoissonmethodcouplealll}); },
         "coupledF"},
        {1,
         {"1 current-poisson-method = couple-all-false", "1 current-poisson-method = block-iterative"},
         [&] { return cn::currentpoissonmethod1d + flags({cn::currentpoissonmethodcouplealll}); },
         "blockitF"},
        {2,
         {"2 current-poisson-lin-eq-solv = pcg_drem"},
         [] { return cn::currentpoissonlineqsolv2d; },
         "PCG_DREM"},
        {1,
         {"1 current-poisson-lin-eq-solv = QMRducpl"},
         [] { return cn::currentpoissonlineqsolv1d; },
         "QMRducpl"},
        {1,
         {"1 current-problem = solve-for-fermi-LAPACK"},
         [] { return cn::currentproblemc1d; },
         "solve-for-fermi-1"},
        {1,
         {"1 schroedinger-1band-ev-solv = LAPACK-DSYEV"},
         [] { return cn::schroedinger1bandevsolv1d; },
         "lapack"},
        {1,
         {"1 schroedinger-1band-ev-solv = LAPACK-ZHBGVX"},
         [] { return cn::schroedinger1bandevsolv1d; },
         "LAPACK-ZHBGVX"},
        {2,
         {"2 schroedinger-masses-anisotropic = box schroedinger-1band-ev-solv = LAPACK-ZHBGVX"},
         [] { return cn::schroedinger1bandevsolv2d; },
         "laband"},
        {1,
         {"1 schroedinger-1band-ev-solv = arpack-shift-invert", "1 schroedinger-1band-ev-solv = arpack"},
         [&] { return cn::schroedinger1bandevsolv1d + flags({cn::schroedinger1bandshiftinvertl}); },
         "arpackT"},
        {1,
         {"1 schroedinger-kp-discretization = finite-differences-1D"},
         [] { return sq3::getcontrols::getkpdiscretization(1); },
         "finitedifference1D"},
        {2,
         {"2 schroedinger-kp-discretization = Box-Integration schroedinger-kp-ev-solv = LABAND"},
         [] { return sq3::getcontrols::getkpeigenvaluesolver(2); },
         "laband"},
        {2,
         {"3 schroedinger-poisson-problem = newton"},
         [] { return cn::schroedingerpoissonproblem3d; },
         "newton"},
        {1,
         {"1 poisson-boundary-condition-along-z = Periodic"},
         [] { return cn::poissonboundcond_z_c; },
         "per"},
        {1, {"1 fermi-function-mode = MARVINDEL"}, [] { return cn::fermifunctionmode1d; }, "4"},
        {1,
         {"1 Luttinger-parameters = 6x6kp-kappa"},
         [&] {
             return flags({cn::luttingerparametersl, cn::luttinger_kappal, cn::luttinger8x8kpl});
         },
         "TTF"},
        {1,
         {"1 8x8kp-params-from-6x6kp-params = S"},
         [&] {
             return flags({cn::kp_8x8from6x6paramsl, cn::kp_8x8calculates_l});
         },
         "FT"},
        {1,
         {"1 8x8kp-params-rescale-S-to = ONE", "1 8x8kp-params-rescale-S-to = zero"},
         [&] {
             return flags({cn::kp_8x8_rescale_s_to_one, cn::kp_8x8_rescale_s_to_zero});
         },
         "FT"},
        {1,
         {"1 broken-gap = full-band-density"},
         [&] {
             return flags({cn::brokengapl, cn::fullbanddensityl});
         },
         "TT"},
        {1,
         {"1 Kane-momentum-matrix-element = p"},
         [&] { return flags({cn::momentummatrixelement_ev_l}); },
         "F"},
        {1,
         {"1 exchange-correlation = lsda-correlation"},
         [&] {
             return flags({cn::xc_polarizedl, cn::xc_exchangel, cn::xc_correlationl});
         },
         "TFT"},
        {1,
         {"1 electron-hole-screening = donor", "1 electron-hole-screening = acceptor"},
         [&] {
             return flags({cn::impurityscreeningdonorl, cn::impurityscreeningacceptorl});
         },
         "TT"},
        {1, {"1 superlattice-option = 011-only"}, [] { return cn::superlatticeoptionc; }, "011-only"},
        {1,
         {"1 tight-binding-method = bulk-zincblende-sp3s*-nn"},
         [] { return cn::tightbindingmethodc; },
         "bulk-zincblende-sp3s*-nn"},
        {1,
         {"1 tight-binding-calculate-parameter = gamma1"},
         [] { return cn::tbcalculateparameterc; },
         "gamma1"},
    };
    for (const auto& row : rows) {
        reset();
        std::string input = "$numeric-control\n";
        for (const auto& e : row.entries)
            input += " simulation-dimension = " + e + "\n";
        read(input + "$end_numeric-control\n", row.sim);
        EXPECT_EQ(row.stored(), row.expected) << row.entries[0];
    }
}
