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

// The keyword has 16 characters, so 73 spaces bring it to 89. Some report styles print keyword,
// specifier and value filled up to this width and others print them without filling; the expected
// lines have to match either one exactly.
const std::string kw89 = "$numeric-control" + std::string(89 - 16, ' ');
std::string pad89(const std::string& s) {
    // The subtraction is unsigned, so s may have at most 89 characters. For newton-method, which
    // has 13, it adds 76 spaces.
    return s + std::string(89 - s.size(), ' ');
}

} // namespace

class NumericControl : public ControlTest {
  protected:
    std::string read(const std::string& input, int domain_dimension = 1) {
        // A reset puts the dimension back to 1, so it is assigned here, right before the reader
        // runs. This is the dimension of the simulation; the dimension of an entry is part of the
        // input text and may differ from it.
        sq3::module_common_masks::domain_dimension = domain_dimension;
        return run(input, get_numeric_control);
    }
    // The printed output is returned, while the text carried by the stop itself goes to message.
    // Tests that don't look at that text leave the pointer null.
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
        // Splitting at white space makes the comparison independent of how the columns of the
        // definition file are aligned.
        std::istringstream words(line);
        std::string name, type, control;
        words >> name >> type >> control;
        // A blank line leaves name empty, and the test for that comes first so that name[0] is
        // looked at only when there is a character. Lines that start with $ or ! are skipped
        // because they declare no specifier.
        if (!name.empty() && name[0] != '$' && name[0] != '!') declared.emplace_back(name, type);
    }
    const auto order = sq3::get_control_numeric::detail::reading_order();
    // The definition file holds one specifier more than the table, since simulation-dimension
    // opens each entry and is not in the reader's list. This has to be an ASSERT: the loop below
    // indexes declared by the length of order, one place further on, and must not run when the
    // sizes disagree.
    ASSERT_EQ(declared.size(), order.size() + 1);
    EXPECT_EQ(declared[0], (std::pair<std::string, std::string>{"simulation-dimension", "integer"}));
    for (std::size_t k = 0; k < order.size(); ++k)
        EXPECT_EQ(declared[k + 1], (std::pair<std::string, std::string>{order[k].first, order[k].second}));
}

TEST_F(NumericControl, WithoutTheBlockEverySettingKeepsItsDefault) {
    // Both variables get values that are not their defaults, so the checks below can pass only if
    // the reader assigns the defaults itself, even when its block is absent from the input.
    cn::newtonmethodc = "Newton-3";
    cn::couplcurrentpoissonresid2d = 0.0;
    EXPECT_EQ(read("$simulation-flow-control flow-scheme = 1 $end_simulation-flow-control\n"), "");
    EXPECT_EQ(cn::newtonmethodc, "Newton-1");
    // The getters take a dimension and answer for that one. The default discretization goes by a
    // different name in 1D, finitedifference1D, than in 2D, finite-differences, so code that
    // compares the text has to know the dimension.
    EXPECT_EQ(sq3::getcontrols::getkpeigenvaluesolver(2), "arpack");
    EXPECT_EQ(sq3::getcontrols::getkpdiscretization(2), "finite-differences");
    EXPECT_EQ(sq3::getcontrols::getkpdiscretization(1), "finitedifference1D");
    for (int dim = 1; dim <= 3; ++dim)
        EXPECT_FALSE(sq3::getcontrols::getkponesideddifferencesl(dim)) << dim;
    EXPECT_EQ(sq3::getcontrols::get1bandeigenvaluesolver(1), "lapack");
    EXPECT_EQ(sq3::getcontrols::getnonlinpoissonresidual(2), 1e-12);
    EXPECT_FALSE(sq3::getcontrols::getschroedmassanisotropicl(3));
    EXPECT_EQ(cn::scalepoisson3d, 1e18);
    EXPECT_TRUE(cn::discretize_only_oncel);
    // The row bound of the coupled current-Poisson Newton, per dimension.
    EXPECT_EQ(cn::couplcurrentpoissonresid1d, 1e-6);
    EXPECT_EQ(cn::couplcurrentpoissonresid2d, 1e-6);
    EXPECT_EQ(cn::couplcurrentpoissonresid3d, 1e-10);
}

TEST_F(NumericControl, GettersStopOnAnIllDefinedDimension) {
    // The calls are wrapped in lambdas so that they run inside the loop, each under its own
    // capture. Between them the rows try 0, 4 and -1, which lie on both sides of the valid range 1
    // to 3.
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
        // A new capture for each row keeps the text of one call out of the comparison for the
        // next.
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
    // The input says yes, yet the flag is still false, so the value is not stored.
    EXPECT_FALSE(cn::debugl);
}

// Per-dimension settings go to the variable of the entry's dimension and are
// echoed only for the simulation's dimension; single settings echo always,
// and the later entry wins.
TEST_F(NumericControl, EntriesStoreByTheirDimensionAndEchoByTheSimulations) {
    // In this 2D run the 11 of the 1D entry is stored without an echo, while its 7 is echoed
    // because that setting is not kept per dimension. Within the second entry the 8 is printed
    // ahead of the 22 although the input gives it later: the reader goes by its own order of
    // specifiers, not by that of the text.
    const std::string out = read(block({"1 strain-iterations = 11 strain-volume-correction-iterations = 7",
                                        "2 strain-iterations = 22 strain-volume-correction-iterations = 8"}),
                                 2);
    EXPECT_EQ(cn::strainiterations1d, 11);
    EXPECT_EQ(cn::strainiterations2d, 22);
    // No entry is for 3D, so this variable keeps its default.
    EXPECT_EQ(cn::strainiterations3d, 2000);
    EXPECT_EQ(cn::strainvolumecoriteration, 8);
    EXPECT_EQ(lines(out), (std::vector<std::string>{
                              " No. of strained volume iterations set via input file:            7",
                              " No. of strained volume iterations set via input file:            8",
                              " No. of strain iterations in 2D set via input file:          22",
                          }));
}

TEST_F(NumericControl, AnEntryForAnotherDimensionIsStoredSilently) {
    // The simulation is 3D and the entry 2D, so both values go to the 2D variables and nothing is
    // printed. The mode goano is stored as 3, while the 3D variable still holds the default 4.
    EXPECT_EQ(read(block({"2 nonlinear-poisson-residual = 1e-5 fermi-function-mode = goano"}), 3), "");
    EXPECT_EQ(cn::nonlinpoissonresidual2d, 1e-5);
    EXPECT_EQ(cn::fermifunctionmode2d, "3");
    EXPECT_EQ(cn::fermifunctionmode3d, "4");
}

// Each row: simulation dimension, entries, and the variable with the value
// the reader must have stored.
TEST_F(NumericControl, SpellingsAreStoredInTheirCanonicalForm) {
    // Flags become letters so that rows about text and rows about flags can share one string
    // comparison. True and false give TF, and a stored name may stand in front, as in coupledF for
    // the method coupled with a false flag.
    const auto flags = [](std::initializer_list<bool> v) {
        std::string s;
        for (bool b : v)
            s += b ? "T" : "F";
        return s;
    };
    // Rows with two entries show what a later entry does to an earlier one. For some settings it
    // replaces the choice: CENTRAL after one-sided clears the flag. For others the effect of the
    // first remains: arpack after arpack-shift-invert changes nothing about the shift-invert flag,
    // which stays true, hence arpackT. In the same way block-iterative leaves the flag that
    // couple-all-false had made false, hence blockitF.
    const struct {
        int sim;
        std::vector<std::string> entries;
        // Called after the read, so the lambda sees the variables as the reader left them and not
        // as they were when the table was built.
        std::function<std::string()> stored;
        // The canonical form belongs to the setting, not to the word. The spelling pcg_drem
        // becomes PCG_Drem for the strain solver but PCG_DREM for the current-Poisson solver, and
        // LAPACK-ZHBGVX is kept in 1D but becomes laband in 2D with box masses. Code that compares
        // with a stored value has to use the form of that very setting and dimension.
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
        {1,
         {"1 schroedinger-kp-first-order-differences = One-sided"},
         [&] {
             // The 2D flag is read along with the 1D flag to show that a 1D entry leaves it false.
             return flags({cn::schroedingerkponesided1dl, cn::schroedingerkponesided2dl});
         },
         "TF"},
        {2,
         {"2 schroedinger-kp-first-order-differences = one-sided",
          "2 schroedinger-kp-first-order-differences = CENTRAL"},
         [&] { return flags({cn::schroedingerkponesided2dl}); },
         "F"},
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
             // The kappa variant sets the general flag and the kappa flag together, while the 8x8
             // flag stays false because the value names 6x6kp.
             return flags({cn::luttingerparametersl, cn::luttinger_kappal, cn::luttinger8x8kpl});
         },
         "TTF"},
        {1,
         {"1 8x8kp-params-from-6x6kp-params = S"},
         [&] {
             // The value S leaves the first flag false and sets the second, so the two must be
             // looked at separately.
             return flags({cn::kp_8x8from6x6paramsl, cn::kp_8x8calculates_l});
         },
         "FT"},
        {1,
         {"1 8x8kp-params-rescale-S-to = ONE", "1 8x8kp-params-rescale-S-to = zero"},
         [&] {
             // These flags exclude each other here: ONE sets the first, then zero in the later
             // entry clears it and sets the second.
             return flags({cn::kp_8x8_rescale_s_to_one, cn::kp_8x8_rescale_s_to_zero});
         },
         "FT"},
        {1,
         {"1 broken-gap = full-band-density"},
         [&] {
             // One value turns on two flags, so brokengapl is true for full-band-density as well.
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
             // One name is spread over three flags: lsda sets the polarized one, and the ending
             // sets correlation while exchange stays false. The lower-case spelling is accepted,
             // whereas Lda is refused in the table of bad values further down.
             return flags({cn::xc_polarizedl, cn::xc_exchangel, cn::xc_correlationl});
         },
         "TFT"},
        {1,
         {"1 electron-hole-screening = donor", "1 electron-hole-screening = acceptor"},
         [&] {
             // Donor and acceptor have a flag each, and the choices add up over the entries: the
             // second entry does not clear what the first one set.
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
        // Some flags stay set from one entry to the next, so without this reset the result of a
        // row could depend on the rows before it.
        reset();
        // The block is put together by hand because block() takes an initializer_list, which can't
        // be made from the vector of a row.
        std::string input = "$numeric-control\n";
        for (const auto& e : row.entries)
            input += " simulation-dimension = " + e + "\n";
        read(input + "$end_numeric-control\n", row.sim);
        EXPECT_EQ(row.stored(), row.expected) << row.entries[0];
    }
}

namespace {

// A located line of a report: " " + label, then the line number in free format.
std::string line_no(const std::string& label, int n) {
    // After the label and one space the number is right-aligned in 11 columns, so a 3 follows ten
    // more spaces. A 32-bit int needs at most 11 characters including its sign, so the unsigned
    // padding length can't wrap around. Filling inside the label is up to the caller, since it
    // differs between the report styles.
    std::string num = std::to_string(n);
    return " " + label + " " + std::string(11 - num.size(), ' ') + num;
}

} // namespace

// Stops that carry their own text (written as "STOP <text>" by the program),
// and the lines printed before them.
TEST_F(NumericControl, UnavailableChoicesStopWithTheirText) {
    // The number sim is the dimension of the simulation, the first figure of the entry is that of
    // the entry. A solver can be refused by the dimension of the entry alone: lapack-full in a 3D
    // entry stops a 1D run too. The printed lines show how far a value came, as some choices are
    // confirmed before they are refused and others stop without a word.
    const struct {
        int sim;
        std::string entry;
        std::string message;
        // An empty list is a check as well: nothing may be printed before the stop.
        std::vector<std::string> printed;
    } rows[] = {
        {1, "1 strain-lin-eq-solv = BiCGSTAB", "In 1D, 'strain-lin-eq-solv' is not possible.", {}},
        {2,
         "2 schroedinger-kp-ev-solv = laband",
         "Banded LAPACK is only possible for 'box-integration' method.",
         {" k.p discretization method in 2D set via input file to: finite-differences"}},
        {3,
         "2 nonlinear-poisson-cg-lin-eq-solv = lapack",
         "'lapack' not implemented yet for 2D.",
         {" Method for Newton correction step in nonlinear Poisson equation",
          " in 2D set via input file to LAPACK routine: lapack"}},
        {1,
         "3 nonlinear-poisson-cg-lin-eq-solv = lapack-full",
         "'lapack-full' not implemented yet for 3D.",
         {}},
        {1,
         "3 nonlinear-poisson-cg-lin-eq-solv = lapack-tridiagonal",
         "'lapack-tridiagonal' not implemented yet for 3D.",
         {}},
        {1,
         "2 current-poisson-lin-eq-solv-residual = 1e-9",
         "Residual for linear equation solver for Current-Poisson not implemented yet.",
         {}},
        {2,
         "2 schroedinger-1band-ev-solv = laband",
         "You need box-integration to use Laband solver.",
         {" 1-Band Schroedinger eigensolver in 2D set via input file to Laband: laband" +
          std::string(24, ' ')}},
        {1,
         "1 exciton-hole-state-number = 0",
         "Error get_numeric_control: 'exciton-hole-state-number' must be >= 1.",
         {" No. of exciton hole     state number:            0"}},
        {1,
         "1 exciton-iterations = -1",
         "Error get_numeric_control: 'exciton-iterations' must be positive.",
         {" No. of exciton iterations set via input file:           -1"}},
    };
    for (const auto& row : rows) {
        reset();
        std::string message;
        std::string entry = row.entry;
        // The refusal of laband depends on the discretization, so the row with this solver is read
        // with finite-differences given explicitly, which also accounts for its expected
        // confirmation line. The text in row.entry is not changed and serves only to pick the row
        // and to label failures.
        if (row.entry.find("kp-ev-solv") != std::string::npos)
            entry = "2 schroedinger-kp-discretization = finite-differences schroedinger-kp-ev-solv = laband";
        // Two channels are compared separately: out holds the lines printed on the way, message
        // the text that the stop carries. A text that moved from one to the other would fail both
        // checks.
        const std::string out = read_stops(block({entry}), row.sim, &message);
        EXPECT_EQ(message, row.message) << row.entry;
        EXPECT_EQ(lines(out), row.printed) << row.entry;
    }
}

// Choices recognised but not available that end the run after lines of
// their own, and range checks.
TEST_F(NumericControl, OtherStopsEndAfterTheirLines) {
    // Several rows sit on the edge of a range. With the length scale of 1 that reset() sets, an
    // exciton-lambda of 100d0 stops, and so does the step length 1d2, which is 100 as well. The
    // value 0d0 is refused as not positive, and the relaxation value 1.5d0 lies above its range
    // from 0 to 1.
    const struct {
        int sim;
        std::string entry;
        std::vector<std::string> last;
    } rows[] = {
        {1,
         "1 exciton-lambda = 100d0",
         {" Error get_numeric_control: 'exciton-lambda' is larger than 100 nm.",
          " I think this number is pretty much too large.", " Line:            2",
          " Keyword:  $numeric-control", " Specifier: exciton-lambda"}},
        {1,
         "1 exciton-lambda = 0d0",
         {" Error get_numeric_control: 'exciton-lambda' must be positive.", " Line:            2",
          " Keyword:  $numeric-control", " Specifier: exciton-lambda"}},
        {1,
         "1 exciton-lambda-step-length = 1d2",
         {" Error get_numeric_control: 'exciton-lambda-step-length' is larger than 100 nm.",
          " I think this number is pretty much too large.", " Line:            2",
          " Keyword:  $numeric-control", " Specifier: exciton-lambda-step-length"}},
        {2,
         "2 strain-lin-eq-solv = QMRducpl",
         {" Linear equation solver for Strain in 2D set via input file",
          " to quasi-minimal residual method (coupled two-term look-ahead Lanczos): QMRducpl",
          " QMR not yet implemented."}},
        {3,
         "3 current-poisson-lin-eq-solv = lapack",
         {" Linear equation solver for Current-Poisson in 3D set via input file", " to Lapack: Lapack  ",
          " Lapack not yet implemented."}},
        {1,
         "1 current-block-relaxation-Fermi = 1.5d0",
         {"  ", " Error in input file.", " 'current-block-relaxation-Fermi = ...' must be between 0 and 1.",
          " You entered:   1.5000000000000000"}},
        {1,
         "1 filling-factor-for-ILU-decomposition = -1",
         {" filling-factor-for-ILU-decomposition set via input file:           -1",
          " This currently only applies to PCG_Drem solver (default value: 10).",
          " Error input file: filling-factor-for-ILU-decomposition must be >= 0."}},
        {1,
         "1 schroedinger-poisson-problem = Newton",
         {" Schroedinger-Poisson problem to be treated in 1D set via input file to Newton: newton",
          " Not implemented yet."}},
        {3,
         "3 schroedinger-kp-ev-solv = lapack",
         {" LAPACK routine for k.p eigenvalue solver not implemented in 3D."}},
        // The dense solver's stop names the solver's line after its own.
        {2,
         "2 schroedinger-1band-ev-solv = LAPACK-DSYEV",
         {" LAPACK routine for 1-Band Schroedinger eigenvalue solver not implemented in 2D.",
          " The dense solver 'LAPACK-DSYEV' serves 1D; in 2D the solver stands at:", " Line:            2",
          " Keyword:  $numeric-control", " Specifier: schroedinger-1band-ev-solv"}},
        {1,
         "1 schroedinger-chearn-el-cutoff = 0d0",
         {" Error get_numeric_control: Value for schroedinger-chearn-el-cutoff", " must be positive."}},
    };
    for (const auto& row : rows) {
        reset();
        // The start value is a text that none of these stops carries. If the stop's own text were
        // not handed over, the check for an empty message would fail instead of passing by
        // accident.
        std::string message = "unset";
        const std::string out = read_stops(block({row.entry}), row.sim, &message);
        EXPECT_EQ(message, "") << row.entry;
        // As many lines are taken from the end as the row lists, so the table needs to spell out
        // only the closing lines and not each confirmation that may come before them.
        EXPECT_EQ(tail(out, row.last.size()), row.last) << row.entry;
    }
}

// The report styles: message, then the located lines with their labels.
TEST_F(NumericControl, BadValuesGetTheReportOfTheirStyle) {
    const struct {
        int sim;
        std::string entry;
        // The styles differ in their labels, in the spaces after them and in the filling of the
        // value: newton1 is filled up to 89 characters, while the y given for
        // strain-symm-sparse-matrix is printed bare. A handler moved to another style therefore
        // needs its expected lines changed, even when the message stays the same.
        std::vector<std::string> report;
    } rows[] = {
        {1,
         "1\n newton-method = newton1",
         {" Input for this flag should be 'Newton-1', 'Newton-2' or 'Newton-3'.", line_no("Line:     ", 3),
          " Keyword:  " + kw89, " Specifier:" + pad89("newton-method"),
          " Your wrong entry was:" + pad89("newton1")}},
        {2,
         "2\n current-problem = solve-for-fermi-LAPACK",
         {" Input for this flag should be 'solve-for-fermi-cg' (2D).", line_no("Line:      ", 3),
          " Keyword:   $numeric-control", " Specifier: current-problem",
          " Your wrong entry was: solve-for-fermi-LAPACK"}},
        {1,
         "1\n schroedinger-masses-anisotropic = maybe",
         {" Input for this flag should be 'yes' or 'no' or 'box' (1D).", line_no("Line:      ", 3),
          " Keyword:   $numeric-control", " Specifier: schroedinger-masses-anisotropic",
          " Your wrong entry was:" + pad89("maybe")}},
        {1,
         "1\n strain-symm-sparse-matrix = y",
         {" Input for this flag should be 'yes' or 'no'.", line_no("Line:                 ", 3),
          " Keyword:              $numeric-control", " Specifier:            strain-symm-sparse-matrix",
          " Your wrong entry was: y"}},
        {1,
         "1\n superlattice-option = Whole",
         {" Input for this flag should be 'whole',", " 100-only, 010-only, 001-only,",
          " 110-only, 101-only, 011-only, or 111-only.", line_no("Line:       ", 3),
          " Keyword:             $numeric-control", " Specifier:            superlattice-option",
          " Your wrong entry was: Whole"}},
        {1,
         "1\n Luttinger-parameters = 6x6-kappa",
         {" Input for this flag should be 'no', '6x6kp' (='yes'), '8x8kp',",
          " '6x6-kappa', '8x8-kappa', '6x6kp-kappa-only' or '8x8kp-kappa-only'.", line_no("Line:      ", 3),
          " Keyword:   $numeric-control", " Specifier:  Luttinger-parameters",
          " Your wrong entry was:6x6-kappa"}},
        {2,
         "2\n schroedinger-kp-first-order-differences = forward",
         {" Input for this flag should be 'central' or 'one-sided'.", line_no("Line:     ", 3),
          " Keyword:  " + kw89, " Specifier:" + pad89("schroedinger-kp-first-order-differences"),
          " Your wrong entry was:" + pad89("forward")}},
        {1,
         "1\n zero-potential = maybe",
         {" Input for this flag should be 'yes' or 'no'.", line_no("Line:     ", 3), " Keyword:  " + kw89,
          " Specifier:" + pad89("zero-potential"), " Your wrong entry was: maybe"}},
        {1,
         "1\n discretize-only-once = y",
         {" Input for this flag should be 'yes' or 'no'.", line_no("Line:     ", 3),
          " Keyword:  $numeric-control", " Specifier:discretize-only-once",
          " Your wrong entry was:" + pad89("y")}},
        {1,
         "1\n exchange-correlation = Lda",
         {" Input for this flag should be 'no' (default), 'LDA', 'LSDA', 'LDA-exchange', LDA-correlation, "
          "'LSDA-exchange' or 'LSDA-correlation'.",
          line_no("Line:       ", 3), " Keyword:             $numeric-control",
          " Specifier:            exchange-correlation", " Your wrong entry was: Lda"}},
        // The solver refusal's own line, then every spelling of its dimension.
        {1,
         "1\n current-poisson-lin-eq-solv = PCG_Drem",
         {" Input for this flag should be 'BiCGSTAB' or 'QMRducpl' (1D).",
          " The accepted values in 1D are 'BiCGSTAB', 'BICGSTAB', 'bicgstab', 'lapack', 'LAPACK', 'Lapack', "
          "'QMRducpl', 'QMRDUCPL' and 'qmrducpl'.",
          line_no("Line:     ", 3), " Keyword:  " + kw89,
          " Specifier:" + pad89("current-poisson-lin-eq-solv"),
          " Your wrong entry was:" + pad89("PCG_Drem")}},
        {3,
         "3\n current-poisson-lin-eq-solv = CG",
         {" Input for this flag should be 'BiCGSTAB' or 'QMRducpl' (3D).",
          " The accepted values in 3D are 'BiCGSTAB', 'BICGSTAB', 'bicgstab', 'lapack', 'LAPACK', 'Lapack', "
          "'PCG_Drem', 'PCG_DREM', 'pcg_drem', 'QMRducpl', 'QMRDUCPL' and 'qmrducpl'.",
          line_no("Line:     ", 3), " Keyword:  " + kw89,
          " Specifier:" + pad89("current-poisson-lin-eq-solv"), " Your wrong entry was:" + pad89("CG")}},
        {1,
         "1\n tight-binding-parameters = 1d0 2d0 3d0 4d0",
         {" Error get_numeric_control: I expect 3, 7 or 16 values", " for the tight-binding parameters.",
          " NumberOfTBParameters =            4", line_no("line:      ", 3), " keyword:   $numeric-control",
          " specifier: tight-binding-parameters"}},
    };
    for (const auto& row : rows) {
        reset();
        const std::string out = read_stops(block({row.entry}), row.sim);
        // The full output is compared here, not just its end, so a refused value must not be
        // confirmed first and then reported.
        EXPECT_EQ(lines(out), row.report) << row.entry;
    }
}

// A 1D entry names no auxiliary matrix: in a 1D simulation it gets a located
// notice and the run goes on, in another simulation nothing at all.
TEST_F(NumericControl, AuxiliaryMatrixOfA1DEntryIsOnlyNoticed) {
    const std::string input = block({"1\n poisson-allocate-auxiliary-matrix = 100"});
    EXPECT_EQ(lines(read(input, 1)),
              (std::vector<std::string>{" Specify size of auxiliary Poisson matrix not applicable for 1D.",
                                        line_no("Line:     ", 3), " Keyword:  " + kw89,
                                        " Specifier:" + pad89("poisson-allocate-auxiliary-matrix"),
                                        " Your wrong entry was:         100"}));
    // Puts the variables back to a known state, so that the values checked below come from the
    // second read alone.
    reset();
    EXPECT_EQ(read(input, 3), "");
    // The 100 of the input must reach neither variable; both still hold their defaults after the
    // silent run.
    EXPECT_EQ(cn::poissonallocateauxiliary2d, 500000);
    EXPECT_EQ(cn::poissonallocateauxiliary3d, 5000000);
}

// Settings that an entry resets when it does not give them: the last entry
// of the block decides.
TEST_F(NumericControl, SomeSettingsAreResetByAnEntryWithoutThem) {
    // A length scale other than 1 makes the scaling visible: the 5d0 for exciton-lambda is stored
    // as 5 times 2, which is 10, and the step length 1d0 as 2. It has to be set before the read,
    // because values are scaled on the way into their variables.
    sq3::mod_input_scaling::l0 = 2.0;
    // The second entry is a bare 2 with no settings. It is not even of the simulation's dimension,
    // which is 1 here, yet it resets what the first entry had set.
    const std::string out =
        read(block({"1 zero-potential = yes initial-potential = 0.5d0 built-in-potential-qm = yes"
                    " discretize-only-once = no exciton-lambda = 5d0 exciton-lambda-step-length = 1d0"
                    " tight-binding-parameters = 1d0 2d0 3d0 graphene-potential-fluctuation = 0.1d0 1d-2",
                    "2"}));
    // This echo shows that the first entry did take effect, so the false found in the next check
    // is the work of the second entry and not of a setting that was never read.
    EXPECT_TRUE(has_line(out, " Electrostatic potential set to zero via input file: 0 [V]")) << out;
    EXPECT_FALSE(cn::zeropotentiall);
    EXPECT_EQ(cn::phiv_initial, 0.0);
    EXPECT_FALSE(cn::calcbuiltinpot_qm_l);
    EXPECT_TRUE(cn::discretize_only_oncel);
    EXPECT_FALSE(cn::excitonlambdal);
    EXPECT_EQ(cn::excitonlambda, 10.0); // the value of the earlier entry stays, scaled
    EXPECT_FALSE(cn::excitonlambdasteplengthl);
    EXPECT_EQ(cn::excitonlambdasteplength, 2.0);
    // The count stays at 3 although all 16 values are back at zero, so a count above zero does not
    // mean that the array still holds the values given.
    EXPECT_EQ(cn::numberoftbparameters, 3);
    EXPECT_EQ(cn::tightbindingparametersv, (std::array<double, 16>{}));
    EXPECT_EQ(cn::potentialfluctuation, 0.0);
    EXPECT_EQ(cn::fluctuationenergygridstep, 0.01);
}

// Confirmation lines whose layout is fixed, and notices that let the run go on.
TEST_F(NumericControl, ConfirmationLines) {
    // Some printed numbers are derived from the input. The integration range in the graphene row
    // is the fluctuation times the third value, 0.1 times 4, so it runs from -0.4 to 0.4. Where
    // exponents go in steps of three, one to three digits stand before the point: 1e-10 is printed
    // as 100.000000E-12 and 0.25 as 250.00000E-03.
    const struct {
        int sim;
        // What is printed can depend on another setting. Under the default Newton-1 the number of
        // linesearch steps is followed by three lines about the methods it applies to; with
        // Newton-2 in the same entry those lines are left out. The method has to be handled before
        // the step count for this to work.
        std::string entry;
        // Solver names fill a field of 30 characters: arpack, laband and FEASTd have six each and
        // are followed by 24 spaces, which belong to the match. Not every setting is silent for
        // another dimension: the residual of the 3D entry is confirmed in a 1D run.
        std::vector<std::string> printed;
    } rows[] = {
        {1,
         "1 current-poisson-method = couple-all-false",
         {" Method for Current-Poisson in 1D set via input file to coupled: coupledF"}},
        {1,
         "1 fermi-function-mode = goano",
         {" Mode for evaluation of Fermi function in 1D set via input file",
          " to use the algorithm of Goano: 3"}},
        {1,
         "1 newton-max-linesearch-steps = 7",
         {" Max. no. of steps for linesearch (Newton) set via input file to:            7",
          " Max. no. of steps for linesearch (Newton) only applies to ",
          "  'newton-method = Newton-2' or 'newton-method = Newton-3'",
          " but not to:                    'newton-method = Newton-1'"}},
        {1,
         "1 newton-method = Newton-2 newton-max-linesearch-steps = 7",
         {" Newton's method set via input file to: Newton-2",
          " Max. no. of steps for linesearch (Newton) set via input file to:            7"}},
        {1,
         "1 current-problem-residual = 2.5e-9",
         {" Residual of iterations for current problem in 1D set via input file:       2.500000E-09"}},
        {1,
         "3 schroedinger-1band-residual = 1e-10",
         {" Residual for linear equation solver of",
          " 1-band Schroedinger equation in 3D set via input file:   100.000000E-12"}},
        {1,
         "1 schroedinger-1band-ev-solv = arpack",
         {" 1-Band Schroedinger eigensolver in 1D set via input file to Arnoldi: arpack" +
              std::string(24, ' '),
          " Using regular mode for ARPACK (i.e. no shift-invert).", " WARNING!!!",
          " You must use 'lapack', 'FEASTd', 'LAPACK-DSYEVX' or 'LAPACK-ZHEEVX for a single-band "
          "Schroedinger",
          " equation if you don't use the box-integration scheme."}},
        {1,
         "1 schroedinger-kp-first-order-differences = one-sided",
         {" k.p first-order differences in 1D set via input file to: one-sided"}},
        {1,
         "1 schroedinger-kp-ev-solv = laband",
         {" Banded Lapack has only been tested for 'box-integration' method.",
          " k.p eigensolver in 1D set via input file to band matrix Lapack: laband" + std::string(24, ' ')}},
        {2,
         "2 schroedinger-kp-ev-solv = FEASTd",
         {" k.p eigensolver in 2D set via input file to dense matrix FEAST: FEASTd" + std::string(24, ' '),
          " LAPACK routine for k.p eigenvalue solver not implemented in 2D.",
          " LAPACK routine for k.p eigenvalue solver in 2D only implemented for CBR."}},
        {1,
         "1 poisson-boundary-condition-along-y = DIRICHLET",
         {" Dirichlet   boundary conditions along y direction for Poisson equation."}},
        {1,
         "1 superlattice-option = 110-only",
         {" Only positive k values along the 110 direction of the superlattice Brillouin zone will be "
          "calculated."}},
        {1,
         "1 graphene-potential-fluctuation = 0.1d0 0.001d0 4d0",
         {" potential fluctuation in graphene set to                  0.100000 [eV].",
          "   energy resolution for Gaussian integration set to       0.001000 [eV].",
          "   integration range for Gaussian integration from        -0.400000 [eV] to       0.400000 "
          "[eV]."}},
        {1,
         "1 get-k-vector-dispersion-for-lead-modes = acosIN",
         {" 'acosIN' (Use it only for real k vectors. - Only for testing!!!)",
          " CBR: get-k-vector-dispersion-for-lead-modes = acosIN"}},
        {1,
         "1 strain-transforms-k-vectors = yes",
         {" k.p choice: Strain [r' = (1 + eps)r] transforms k vectors",
          "             like    k' = (1 - eps)k:  T"}},
        {1,
         "1 separation-energy-shift-eV = 0.25d0",
         {" Separation energy set via input file to:   250.00000E-03 [eV]"}},
        // Any count is taken, none and a negative one too.
        {2,
         "2 current-poisson-lin-eq-solv-iterations = 0",
         {" No. of iterations of linear equation solver for",
          " Current-Poisson equation in 2D set via input file:           0"}},
        {1,
         "1 current-poisson-lin-eq-solv-iterations = -5",
         {" No. of iterations of linear equation solver for",
          " Current-Poisson equation in 1D set via input file:          -5"}},
    };
    for (const auto& row : rows) {
        reset();
        // The rows go through read and not read_stops because none of them may end the run. That
        // holds even for FEASTd in 2D, whose lines speak of a routine that is not implemented.
        EXPECT_EQ(lines(read(block({row.entry}), row.sim)), row.printed) << row.entry;
    }
}

// A predictor-corrector iteration needs at least one step.
TEST_F(NumericControl, PredictorCorrectorLimitBelowOneIsALocatedError) {
    std::string message = "none";
    const std::string out =
        read_stops(block({"1\n schroedinger-poisson-precor-iterations = 0"}), 1, &message);
    // The message, the specifier and the line label are searched for one by one, so the spacing
    // and order of the report are left open here.
    EXPECT_NE(
        out.find(" The number of Schroedinger-Poisson iterations (Predictor-corrector) must be at least 1."),
        std::string::npos)
        << out;
    EXPECT_NE(out.find("schroedinger-poisson-precor-iterations"), std::string::npos);
    EXPECT_NE(out.find("Line:"), std::string::npos) << out;
    // The first run stopped partway, so its state is cleared before the smallest accepted value is
    // tried. Together 0 and 1 pin the limit from both sides.
    reset();
    read(block({"1\n schroedinger-poisson-precor-iterations = 1"}), 1);
    EXPECT_EQ(sq3::control_numeric::schroedingerpoissonprecoriter1d, 1);
}

// A potential fluctuation is summed over steps of the energy resolution: a
// zero step with a nonzero fluctuation is a located error; without a
// fluctuation the step is never used.
TEST_F(NumericControl, ZeroFluctuationStepWithAFluctuationIsALocatedError) {
    std::string message = "none";
    // The first value is the fluctuation and the second the step, so this pair has a fluctuation
    // of 0.1 and a step of zero.
    const std::string out =
        read_stops(block({"1\n graphene-potential-fluctuation = 0.1d0 0d0"}), 1, &message);
    // Apart from the message, the report has to give the name of the stored variable, the
    // specifier and a line label, each checked as a fragment.
    EXPECT_NE(out.find("must not be 0 with a potential fluctuation."), std::string::npos) << out;
    EXPECT_NE(out.find("fluctuationenergygridstep ="), std::string::npos) << out;
    EXPECT_NE(out.find("graphene-potential-fluctuation"), std::string::npos) << out;
    EXPECT_NE(out.find(" line:"), std::string::npos) << out;
    reset();
    // With a fluctuation of zero the same zero step is accepted, and the check below shows that it
    // is stored as given and not replaced by the default step.
    read(block({"1\n graphene-potential-fluctuation = 0d0 0d0"}), 1);
    EXPECT_EQ(sq3::control_numeric::fluctuationenergygridstep, 0.0);
}
