// The input sections bound from a validated input file: defaults, derived values, the checks of their
// preparation and their diagnostic dumps.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "driver/file_names.hpp"
#include "driver/output.hpp"
#include "input/input.hpp"
#include "numerics/units.hpp"
#include "parse_helpers.hpp"
#include "run_program.hpp"
#include "semquill_stop.hpp"

using semquill::Input;
using test_support::run_stopping;

namespace {

const std::string installFolder = SEMQUILL_DATA_DIR "/semquill";
const std::string oneDimension =
    "global { simulate1D { } crystal_zb { x_hkl = [1, 0, 0] y_hkl = [0, 1, 0] } temperature = 300 }\n";

struct Loaded {
    test_support::stop_result result;
    std::string dump;
    std::unique_ptr<Input> input;
};

// Opens the sections after the global settings and dumps them as option -d does; check reads the sections
// before the release deletes the list elements.
Loaded load(const std::string& sections, const std::function<void(const Input&)>& check) {
    const auto dir = test_support::fresh_dir("input_sections");
    const std::string file = (dir / "device.in").string();
    test_support::write_file(file, oneDimension + sections);
    Loaded l{{}, {}, std::make_unique<Input>()};
    const auto precision = semquill::out::stream().precision(14);
    l.result = run_stopping([&] { l.input->open(file, semquill::Path(installFolder).toString()); });
    if (!l.result.stopped) l.dump = run_stopping([&] { l.input->print(); }).out;
    semquill::out::stream().precision(precision);
    if (!l.result.stopped && check) check(*l.input);
    l.input->release();
    return l;
}

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

struct Case {
    const char* sections;
    // Lines the dump holds, or the end of the message the run stops with.
    std::vector<std::string> dumped;
    const char* stop;
    std::function<void(const Input&)> check;
};

void runCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        const Loaded l = load(c.sections, c.check);
        if (*c.stop) {
            EXPECT_TRUE(l.result.stopped) << c.sections;
            EXPECT_TRUE(has(l.result.text, c.stop)) << c.sections << "\n" << l.result.text;
            EXPECT_EQ(l.result.code, -1);
            continue;
        }
        ASSERT_FALSE(l.result.stopped) << c.sections << "\n" << l.result.text;
        for (const std::string& line : c.dumped)
            EXPECT_TRUE(has(l.dump, line)) << c.sections << "\nwanted: " << line << "\n" << l.dump;
    }
}

} // namespace

TEST(Sections, Run) {
    runCases({
        {"run { solve_poisson { } }",
         {"\n---------\n Execute \n---------\nSolve poisson\n"},
         "",
         [](const Input& in) {
             EXPECT_FALSE(in.run.solve_strain.isLinked());
             EXPECT_FALSE(in.run.solve_current_poisson.isLinked());
             EXPECT_TRUE(in.run.solve_poisson.isLinked());
         }},
        {"run { solve_current_poisson { } }",
         {"Solve current-poisson\n"},
         "",
         [](const Input& in) {
             const auto& loop = in.run.solve_current_poisson;
             EXPECT_EQ(loop.iterations, 30);
             EXPECT_DOUBLE_EQ(loop.residual_electrons, 1e-5);
             EXPECT_DOUBLE_EQ(loop.residual_holes, 1e-5);
             EXPECT_DOUBLE_EQ(loop.alpha_classical, 1.0);
         }},
        {"run { solve_current_poisson { residual = 0.1 residual_holes = 0.2 } }",
         {},
         "",
         [](const Input& in) {
             EXPECT_DOUBLE_EQ(in.run.solve_current_poisson.residual_electrons, 0.1);
             EXPECT_DOUBLE_EQ(in.run.solve_current_poisson.residual_holes, 0.2);
         }},
        {"run { outer_iteration { residual = 2 } solve_quantum { } solve_strain { } }",
         {"Solve strain\nSolve quantum\nOuter iteration parameters\n"},
         "",
         [](const Input& in) {
             const auto& outer = in.run.outer_iteration;
             EXPECT_DOUBLE_EQ(outer.residual_1d, 2 / semquill::Units::cm2);
             EXPECT_DOUBLE_EQ(outer.residual_2d, 2 / semquill::Units::cm);
             EXPECT_DOUBLE_EQ(outer.residual_3d, 2);
             EXPECT_TRUE(outer.subspace);
         }},
        {"",
         {"\n---------\n Execute \n---------\n"},
         "",
         [](const Input& in) {
             EXPECT_FALSE(in.run.isLinked());
             EXPECT_DOUBLE_EQ(in.run.outer_iteration.residual_1d, 1e5 / semquill::Units::cm2);
         }},
    });
}

TEST(Sections, Contacts) {
    runCases({
        {"contacts { ohmic { name = left } schottky { name = right barrier = 0.7 bias = [0.1, 0.5] steps = 4 "
         "} }",
         {"----------\n Contacts \n----------\nname = left\nsteps = 1\nbias = (0,0) V\n"
          "name = right\nsteps = 4\nbias = (0.1,0.5) V\n"},
         "",
         [](const Input& in) {
             const auto& c = in.contacts.contacts;
             ASSERT_EQ(c.size(), 2u);
             EXPECT_EQ(c[0]->index, 0);
             EXPECT_EQ(c[1]->index, 1);
             EXPECT_EQ(c[0]->kind, 18);
             EXPECT_EQ(c[1]->kind, 25);
             EXPECT_DOUBLE_EQ(c[1]->barrier, 0.7);
             EXPECT_EQ(c[1]->biasGiven, 2);
         }},
        {"contacts { fermi { name = a bias = 0.2 } charge_neutral { name = b } }",
         {"name = a\nsteps = 1\nbias = (0.2,0) V\n"},
         "",
         [](const Input& in) {
             const auto& c = in.contacts.contacts;
             EXPECT_EQ(c[0]->kind, 16);
             EXPECT_EQ(c[0]->biasGiven, 1);
             EXPECT_EQ(c[1]->kind, 17);
         }},
        {"contacts { ohmic { name = left } ohmic { name = Left } }",
         {},
         "ERROR: Contact named 'left' is duplicate (ContactsIn::doPrepare)!\n",
         nullptr},
        {"contacts { ohmic { name = left bias = [1, 2, 3] } }",
         {},
         "Vector 'bias' has too many elements",
         nullptr},
        {"contacts { ohmic { steps = 2 } }", {}, "Required object 'name' is missing.", nullptr},
    });
}

TEST(Sections, Grid) {
    runCases({
        {"grid { xgrid { line { pos = 10 spacing = 1 } line { pos = 0 spacing = 0.5 } line { pos = 5 spacing "
         "= 2 } } "
         "periodic { y = yes } }",
         {"------------\n Grid Input \n------------\nGridIn in 0-direction\nIs periodic? No\n"
          "position = 0 spacing  = 0.5\nposition = 5 spacing  = 2\nposition = 10 spacing  = 1\n"},
         "",
         [](const Input& in) {
             EXPECT_EQ(in.grid.xgrid.positions.size(), 3u);
             EXPECT_TRUE(in.grid.periodic.y);
             EXPECT_FALSE(in.grid.periodic.x);
         }},
        {"grid { xgrid { line { pos = 1 spacing = 1 } } ygrid { line { pos = 1 spacing = 1 } } periodic { y "
         "= yes } }",
         {"GridIn in 1-direction\nIs periodic? Yes\nposition = 1 spacing  = 1\n"},
         "",
         nullptr},
        {"grid { xgrid { } }", {"GridIn in 0-direction\nIs periodic? No\n------"}, "", nullptr},
        {"grid { xgrid { line { pos = 5 spacing = 1 } line { pos = 5 spacing = 2 } } }",
         {},
         "ERROR: Position 5 occurs more than once in one direction of the grid!\n",
         nullptr},
        {"grid { xgrid { line { pos = 1 spacing = 1 } } zgrid { line { pos = 1 spacing = 1 } } }",
         {},
         "\nERROR: Always use x-axis for 1D, (x,y)-axes for 2D, (x,y,z)-axes for 3D (GridIn::doPrepare)!\n",
         nullptr},
    });
}

TEST(Sections, PoissonDefaultsAndSwitch) {
    runCases({
        {"",
         {"---------\n Poisson \n---------\ndebuglevel = 2\nNewton Solver:\niterations   = 30\n"
          "search_steps = 20\nresidual_1d  = 1e-11\nresidual_2d  = 1e-06\nresidual_3d  = 0.0001\n"
          "Linear Solver:\niterations      = 1000\nabs_accuracy_1d = 1e-13\nabs_accuracy_2d = 1e-10\n"
          "abs_accuracy_3d = 1e-08\nrel_accuracy    = 1e-13\ndkr_value       = 0\nuse_cscg        = 0\n"
          "Bisection:\niterations = 20\nresidual   = 0.001\ndelta      = 5\n"},
         "",
         [](const Input& in) {
             EXPECT_EQ(in.poisson.chargeNeutralGiven, 0);
             EXPECT_TRUE(in.poisson.charge_neutral);
             EXPECT_FALSE(in.poisson.output_potential.enabled());
         }},
        {"poisson { charge_neutral = no newton_solver { residual = 1e5 } linear_solver { use_cscg = yes } "
         "output_potential { max_num = 3 } }",
         {"residual_3d  = 100000\n", "use_cscg        = 1\n"},
         "",
         [](const Input& in) {
             EXPECT_EQ(in.poisson.chargeNeutralGiven, 1);
             EXPECT_FALSE(in.poisson.charge_neutral);
             EXPECT_DOUBLE_EQ(in.poisson.newton_solver.residual_1d, 1e5 / semquill::Units::cm2);
             EXPECT_TRUE(in.poisson.output_potential.enabled());
             EXPECT_EQ(in.poisson.output_potential.max_num, 3);
             EXPECT_TRUE(in.poisson.output_potential.probabilities);
         }},
    });
}

TEST(Sections, Impurities) {
    runCases({
        {"impurities { charge { name = q type = negative } donor { name = Si degeneracy = 2 energy = 0.006 } "
         "acceptor { name = C degeneracy = 4 energy = 0.026 } donor { name = Te degeneracy = 2 energy = 0.03 "
         "} }",
         {"------------\n Impurities \n------------\nDonors:\nName: Si\nDegeneracy: 2\nEnergy: 0.006\nIndex: "
          "0\n"
          "Name: Te\n",
          "Acceptors:\nName: C\nDegeneracy: 4\nEnergy: 0.026\nIndex: 2\nCharges:\nName: q\nValue: -1\nIndex: "
          "3\n"},
         "",
         [](const Input& in) {
             EXPECT_EQ(in.impurities.donors[1]->index, 1);
             EXPECT_EQ(in.impurities.charges[0]->value, -1.0);
         }},
        {"impurities { donor { name = Si degeneracy = 2 energy = 0.006 } "
         "acceptor { name = si degeneracy = 4 energy = 0.026 } }",
         {},
         "ERROR: Impurity named 'Si' is duplicate (ImpuritiesIn::doPrepare)!\n",
         nullptr},
        {"impurities { charge { name = q type = Positive } }", {}, "Unknown entry in 'type'.", nullptr},
        {"impurities { }", {"Donors:\nAcceptors:\nCharges:\n"}, "", nullptr},
    });
}

TEST(Sections, Output) {
    runCases({
        {"output { format2D = Origin directory = \"results/run1\" section1D { name = Cut x = 3 y = 4 } "
         "section1D { name = along_x y = 4 z = 2 range_x = [5, 1] } section2D { name = cut y = 7 } "
         "section2D { name = plane x = 1 z = 2 } section { name = box range_y = [1, 5] } }",
         {},
         "",
         [](const Input& in) {
             const auto& o = in.output;
             EXPECT_EQ(o.format2D, 0);
             EXPECT_EQ(o.format3D, 2);
             EXPECT_TRUE(o.silent);
             EXPECT_EQ(o.folder.str(), "results/run1/");
             const auto& line = *o.sections1D[0];
             EXPECT_EQ(line.direction, 2);
             EXPECT_DOUBLE_EQ(line.firstCoordinate, 3);
             EXPECT_DOUBLE_EQ(line.secondCoordinate, 4);
             const auto& alongX = *o.sections1D[1];
             EXPECT_EQ(alongX.direction, 0);
             EXPECT_DOUBLE_EQ(alongX.firstCoordinate, 4);
             EXPECT_DOUBLE_EQ(alongX.secondCoordinate, 2);
             EXPECT_DOUBLE_EQ(alongX.range_x[0], 1);
             EXPECT_DOUBLE_EQ(alongX.range_x[1], 5);
             EXPECT_EQ(o.sections2D[0]->normal, 1);
             EXPECT_DOUBLE_EQ(o.sections2D[0]->fixedCoordinate, 7);
             EXPECT_EQ(o.sections2D[1]->normal, 2);
             EXPECT_DOUBLE_EQ(o.sections[0]->range_y[0], 1);
             EXPECT_EQ(o.sections[0]->rangeYGiven, 2);
             EXPECT_EQ(o.sections[0]->rangeXGiven, 0);
         }},
        {"output { format2D = origin }", {}, "Unknown entry in 'format2D'.", nullptr},
        {"output { section1D { name = Cut x = 1 } section1D { name = cut y = 1 } }",
         {},
         "ERROR: 1d section named 'Cut' is duplicate (OutputIn::doPrepare)\n",
         nullptr},
        {"output { section2D { name = P x = 1 } section2D { name = p y = 1 } }",
         {},
         "ERROR: 2d section named 'P' is duplicate (OutputIn::doPrepare)\n",
         nullptr},
        {"output { section1D { name = cut x = 1 } section2D { name = cut y = 1 } }", {}, "", nullptr},
        // One value would leave the upper bound of a range unset.
        {"output { section { name = box range_x = 5 } }",
         {},
         "Vector 'range_x' has the wrong number of elements",
         nullptr},
    });
}

TEST(Sections, ClassicalCurrentsStrainCbr) {
    runCases({
        {"classical { HH { } Gamma { } LH { } L { } output_bandedges { } }",
         {"-----------\n Classical \n-----------\nHH: \nband type = 8\ncarrier type = 1\ndegeneracy = 2\n"
          "num_unique_valleys = 1\nGamma: \nband type = 1\ncarrier type = 0\n",
          "LH: \nband type = 16\n",
          "L: \nband type = 4\ncarrier type = 0\ndegeneracy = 2\nnum_unique_valleys = 4\n"},
         "",
         [](const Input& in) {
             const auto& bands = in.classical.bands;
             ASSERT_EQ(bands.size(), 4u);
             EXPECT_EQ(bands[0]->type, 8);
             EXPECT_EQ(bands[1]->type, 1);
             EXPECT_EQ(bands[2]->type, 16);
             const auto& axis = bands[3]->valleys[0].axes[1];
             EXPECT_DOUBLE_EQ(axis[0], 1 / std::sqrt(2.0));
             EXPECT_DOUBLE_EQ(axis[1], 0);
             EXPECT_DOUBLE_EQ(axis[2], -1 / std::sqrt(2.0));
             for (const auto& valley : bands[3]->valleys)
                 for (const auto& a : valley.axes)
                     EXPECT_NEAR(std::hypot(a[0], a[1], a[2]), 1.0, 1e-15);
             EXPECT_TRUE(in.classical.output_bandedges.enabled());
             EXPECT_FALSE(in.classical.output_carrier_densities.enabled());
         }},
        {"classical { X { } Delta { } }",
         {"X or Delta: \nband type = 2\ncarrier type = 0\ndegeneracy = 2\n"
          "num_unique_valleys = 3\nX or Delta: \nband type = 2\ncarrier type = 0\n"
          "degeneracy = 4\n"},
         "",
         nullptr},
        {"currents { mobility_model = arora recombination_model { SRH = yes radiative = yes } "
         "minimum_density = 1e10 }",
         {"----------\n Currents \n----------\ndebuglevel = 2\nmobility_model = 4\nrecombination_model = 5\n"
          "Linear Solver:\niterations      = 1000\nabs_accuracy_1d = 1e-06\n",
          "insulator_bandgap = 1\n"},
         "",
         [](const Input& in) { EXPECT_DOUBLE_EQ(in.currents.minimum_density, 1e10 / semquill::Units::cm3); }},
        {"currents { mobility_model = Arora }", {}, "Unknown entry in 'mobility_model'.", nullptr},
        {"strain { minimized_strain { } growth_direction = [0, 1] linear_solver { abs_accuracy = 1e-6 } }",
         {"---------\n Strain \n---------\ndebuglevel = 1\nminimized strain\nLinear Solver:\n",
          "dkr_value       = 0\n"},
         "",
         [](const Input& in) {
             using semquill::Units::GPa;
             using semquill::Units::nm;
             EXPECT_FALSE(in.strain.pseudomorphic_strain.isLinked());
             EXPECT_DOUBLE_EQ(in.strain.linear_solver.abs_accuracy_1d, 1e-6 * GPa);
             EXPECT_DOUBLE_EQ(in.strain.linear_solver.abs_accuracy_3d, 1e-6 * GPa * nm * nm);
             EXPECT_EQ(in.strain.growth_direction, (std::array<double, 3>{0, 1, 0}));
             EXPECT_TRUE(in.strain.polarization_charges);
         }},
        {"cbr { name = Dev options = [1, 2] lead { name = l1 } lead { name = l2 } abs_min_energy = 0.5 }",
         {"-----\n Cbr \n-----\nName: Dev\nrel_min_energy = -0.01\nrel_max_energy = 1.01\n"
          "abs_min_energy = 0.5\nabs_max_energy = 0\ndelta_energy   = 0.0001\nildos          = 0\n"},
         "",
         [](const Input& in) {
             ASSERT_EQ(in.cbr.size(), 1u);
             const auto& c = *in.cbr[0];
             EXPECT_EQ(c.absMinGiven, 1);
             EXPECT_EQ(c.absMaxGiven, 0);
             ASSERT_EQ(c.leads.size(), 2u);
             EXPECT_EQ(c.leads[1]->getName(), "l2");
             EXPECT_EQ(c.options, (std::vector<double>{1, 2}));
         }},
        {"cbr { name = Dev options = 1 } cbr { name = dev options = 1 }",
         {},
         "ERROR: Cbr region named 'Dev' is duplicate (Input::doPrepare)!\n",
         nullptr},
        // Without "options" the list is empty: one particle.
        {"cbr { name = Dev }",
         {"Name: Dev\n"},
         "",
         [](const Input& in) {
             ASSERT_EQ(in.cbr.size(), 1u);
             EXPECT_TRUE(in.cbr[0]->options.empty());
         }},
    });
}

// The input language refuses numbers that are not finite; a value that reaches the grid some other way
// still stops before a grid is made of it, naming the axis.
TEST(Sections, GridLineThatIsNotFinite) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* key;
        double value;
        const char* message;
    } cases[] = {
        {"pos", nan,
         "ERROR: Grid line along y with position nan and spacing 1 is not finite "
         "(GridLinesIn::doPrepare)!\n"},
        {"spacing", inf,
         "ERROR: Grid line along y with position 2 and spacing inf is not finite "
         "(GridLinesIn::doPrepare)!\n"},
    };
    for (const auto& c : cases) {
        auto tree = sq_test::parsed("grid { xgrid { line { pos = 1 spacing = 1 } } "
                                    "ygrid { line { pos = 1 spacing = 1 } line { pos = 2 spacing = 1 } } }");
        semquill::InputTree* second = tree->findGroup("grid")->findGroup("ygrid")->groups()[1];
        for (semquill::Symbol& symbol : second->symbols())
            if (symbol.name == c.key) symbol.number = c.value;
        semquill::GridIn grid;
        const auto r = run_stopping([&] {
            grid.link(*tree->findGroup("grid"));
            grid.prepare();
        });
        grid.release();
        EXPECT_EQ(r.text, c.message);
        EXPECT_TRUE(grid.ygrid.positions.empty());
    }
}
