// The strain-minimisation model input: its settings, what it hands to the
// strain solver for each kind of domain, and the stops on bad input.
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/strain_and_substrate/get_strain_minimization_model.hpp"
#include "input_parser/strain_and_substrate/strain_info.hpp"
#include "input_parser/strain_and_substrate/strain_minimization_model.hpp"

#include "../orientation/orientation_fixture.hpp"

namespace smm = sq3::strain_minimization_model;
namespace si = sq3::strain_info;
namespace mcm = sq3::module_common_masks;
using sq3::get_strain_minimization_model::getstrainminimizationmodelinput;

// Each test writes a small input section, runs the reader getstrainminimizationmodelinput on it
// and checks the printed lines and the values left in two sets of globals. One set, smm, holds the
// settings as read; the other, si, holds what the strain solver gets, with boundary codes by
// domain direction instead of by axis. Because all of this is global, the tables call reset_state
// before each case, and a case that needs another domain sets it after the reset and before the
// run. Stops go through run_stops, and their messages are looked up line by line in the output.
class StrainModelTest : public OrientationTest {
  protected:
    // The base resets first, so the cluster map set here is what stands afterwards. Its two
    // entries make 1 and 2 the valid substrate clusters: the tests below use both, and expect 0
    // and 9 to stop.
    void reset_state() override {
        OrientationTest::reset_state();
        // Two region clusters.
        sq3::module_cluster_to_material::cluster_to_material = {1, 1};
    }

    // Axes are numbered 1 = x, 2 = y, 3 = z, and their position in the list is the domain
    // direction. The dimension is taken from the list length, so the two globals cannot disagree:
    // {1, 3} gives dimension 2 with z as the second direction.
    static void domain(std::vector<int> axes) {
        mcm::domain_dimension = static_cast<int>(axes.size());
        mcm::mask_domain_to_xyz = axes;
    }

    static std::string section(const std::string& body) {
        return "$strain-minimization-model\n" + body + "\n$end_strain-minimization-model\n";
    }
};

// A section with the substrate and the boundary condition of the one
// simulated axis: grown on the substrate, no correction, no substrate strain
// or stress; the solver gets the substrate cluster and the code.
TEST_F(StrainModelTest, SubstrateAndBoundaryConditionsOnly) {
    const std::string out = run(section(" substrate-cluster-number = 2  boundary-condition-x = Neumann"),
                                getstrainminimizationmodelinput);
    // The whole output is compared, so this also shows that flags left out of the section print no
    // notes.
    EXPECT_EQ(lines(out), (std::vector<std::string>{"cluster-number = 2 is specified as substrate."}));
    EXPECT_EQ(smm::substrate_cluster, 2);
    // A missing grown-on-substrate counts as yes, while the four flags checked next count as no
    // when nothing is given.
    EXPECT_TRUE(smm::grownonsubstratel);
    EXPECT_FALSE(smm::defvolumecorl || smm::inputsubstratestrainl || smm::inputsubstratestressl ||
                 smm::substratestressorstrainl);
    EXPECT_EQ(smm::strain_epsilon_substratem, sq3::matrix3{});
    // The code is the first three letters in lower case, whatever the spelling in the input.
    EXPECT_EQ(smm::boundary_cond_x, "neu");
    // Reading the section is enough to switch the strain calculation on; no flag in the input asks
    // for it.
    EXPECT_TRUE(si::strain_calcl);
    EXPECT_EQ(si::buffer_matnumber, 2);
    EXPECT_EQ(si::bnd_strain_cond_xc, "neu");
}

// The domain directions get the codes of their axes in domain order; axes
// outside the domain need no condition.
TEST_F(StrainModelTest, BoundaryCodesFollowTheDomainDirections) {
    const struct {
        const char* what;
        std::vector<int> axes;
        std::string conditions;
        // Directions beyond the domain's dimension are expected as "neu". In the x-z case the
        // condition of z is the second entry, not the third, because z is the second domain
        // direction.
        std::array<std::string, 3> expected; // xc, yc, zc
    } cases[] = {
        {"1D along z", {3}, "boundary-condition-z = periodic", {"per", "neu", "neu"}},
        {"2D in the x-z plane",
         {1, 3},
         "boundary-condition-x = Dirichlet boundary-condition-z = PERIODIC",
         {"dir", "per", "neu"}},
        {"3D",
         {1, 2, 3},
         "boundary-condition-x = dirichlet boundary-condition-y = NEUMANN boundary-condition-z = Periodic",
         {"dir", "neu", "per"}},
    };
    for (const auto& c : cases) {
        reset_state();
        // Set after the reset, so that the axes of this case are the ones the reader sees.
        domain(c.axes);
        // The table mixes capitalised, lower-case and upper-case spellings, and each has to give
        // the same kind of code. Other mixtures such as "NeuMann" stop, as the error table below
        // shows.
        run(section(" substrate-cluster-number = 1 " + c.conditions), getstrainminimizationmodelinput);
        EXPECT_EQ((std::array<std::string, 3>{si::bnd_strain_cond_xc, si::bnd_strain_cond_yc,
                                              si::bnd_strain_cond_zc}),
                  c.expected)
            << c.what;
    }
}

// The flags and the substrate strain: each flag's notes, the tensor filled
// symmetrically.
TEST_F(StrainModelTest, FlagsAndSubstrateStrain) {
    // The flags are given as YES, No, yes and no on purpose, to cover the accepted spellings; "nO"
    // is refused in the error table. The numbers use the Fortran exponent, so 1d-3 is 0.001.
    const std::string out =
        run(section(" substrate-cluster-number = 1 boundary-condition-x = Neumann\n"
                    " deformed-volume-correction = YES grown-on-substrate = No input-substrate-strain = yes\n"
                    " input-substrate-stress = no\n"
                    " strain-epsilon-substrate-xx = 1d-3 strain-epsilon-substrate-yy = 2d-3\n"
                    " strain-epsilon-substrate-zz = 3d-3 strain-epsilon-substrate-xy = 0.01d0\n"
                    " strain-epsilon-substrate-xz = 4d-3 strain-epsilon-substrate-yz = 5d-3"),
            getstrainminimizationmodelinput);
    // An explicit "no" for the stress prints its own line, unlike a stress flag that is left out.
    // Some notes begin with a blank and others do not, and the comparison is exact, so the blanks
    // matter.
    EXPECT_EQ(lines(out), (std::vector<std::string>{
                              "cluster-number = 1 is specified as substrate.",
                              "deformed-volume-correction is enabled.",
                              "Note: This works only if 'new-strain-routine = yes'.",
                              " grown-on-substrate: All the layers are strained (freestanding structure).",
                              " Note: This works only if 'new-strain-routine = yes'.",
                              "Substrate has strain as input.",
                              "Note: This works only if 'new-strain-routine = yes'.",
                              "Substrate has no stress.",
                          }));
    // The combined flag substratestressorstrainl is set by the strain alone here, and by the
    // stress alone in the next test.
    EXPECT_TRUE(smm::defvolumecorl && smm::inputsubstratestrainl && smm::substratestressorstrainl);
    EXPECT_FALSE(smm::grownonsubstratel || smm::inputsubstratestressl);
    // Six input values fill nine entries: xy = 0.01 stands in row 1, column 2 and again in row 2,
    // column 1. The comparison has no tolerance, so the strain must be stored as read, without
    // scaling.
    EXPECT_EQ(smm::strain_epsilon_substratem,
              (sq3::matrix3{{{1e-3, 0.01, 4e-3}, {0.01, 2e-3, 5e-3}, {4e-3, 5e-3, 3e-3}}}));
}

// The substrate stress is given in GPa and kept in the internal pressure
// unit, in which the strain code's elasticity matrices are.
TEST_F(StrainModelTest, SubstrateStressInTheInternalPressureUnit) {
    // The scale has to be in place before the reader runs. With it at 1e9, an input of 1.5 is
    // expected as 1.5e9 and -0.5 as -0.5e9.
    sq3::mod_input_scaling::prs0 = 1e9;
    // The zero components are written out because the reader counts the entries: a tensor with
    // fewer than six stops.
    run(section(" substrate-cluster-number = 1 boundary-condition-x = Neumann input-substrate-stress = yes\n"
                " stress-sigma-substrate-xx = 1.5d0 stress-sigma-substrate-yy = 0d0\n"
                " stress-sigma-substrate-zz = 0d0 stress-sigma-substrate-xy = -0.5d0\n"
                " stress-sigma-substrate-xz = 0d0 stress-sigma-substrate-yz = 0d0"),
        getstrainminimizationmodelinput);
    EXPECT_TRUE(smm::inputsubstratestressl && smm::substratestressorstrainl);
    EXPECT_EQ(smm::stress_sigma_substratem, (sq3::matrix3{{{1.5e9, -0.5e9, 0}, {-0.5e9, 0, 0}, {0, 0, 0}}}));
}

// Input the model cannot take stops with its message.
TEST_F(StrainModelTest, ModelInputErrorsStop) {
    // A valid base for most of the cases. The blank at the end lets a case append further
    // specifiers directly.
    const std::string x = " substrate-cluster-number = 1 boundary-condition-x = Neumann ";
    // The yz component is left out, which gives the count of 5 in the expected message.
    const std::string five = "strain-epsilon-substrate-xx = 0d0 strain-epsilon-substrate-yy = 0d0 "
                             "strain-epsilon-substrate-zz = 0d0 strain-epsilon-substrate-xy = 0d0 "
                             "strain-epsilon-substrate-xz = 0d0";
    // A case that should reach one check must pass those before it. With strain and stress both
    // set to yes and no components given, the expected message is the conflict, so that check
    // comes before the count of components.
    const struct {
        const char* what;
        std::string input;
        // Only the lines listed here are looked for; other output does not fail the case.
        std::vector<std::string> lines;
    } cases[] = {
        {"no section", "", {"you have to provide $strain-minimization-model."}},
        {"a flag neither yes nor no",
         section(x + "grown-on-substrate = nO"),
         {"Input for this flag should be 'yes' or 'no'.", "Keyword:   $strain-minimization-model",
          "Specifier: grown-on-substrate", "Your wrong entry was: nO"}},
        {"five strain components",
         section(x + "input-substrate-strain = yes " + five),
         {"for the strain tensor components 'strain-epsilon-substrate-ij'.", "You specified only: 5"}},
        {"strain and stress both given, before any component",
         section(x + "input-substrate-strain = yes input-substrate-stress = yes"),
         {"'input-substrate-stress = yes' and that",
          "However, only one of these two specifiers can be set to 'yes'."}},
        {"no stress components",
         section(x + "input-substrate-stress = yes"),
         {"for the stress tensor components 'stress-sigma-substrate-ij'.", "You specified only: 0"}},
        {"an unknown boundary condition",
         section(" substrate-cluster-number = 1 boundary-condition-x = NeuMann"),
         {"ERROR in keyword '$strain-minimization-model'", "WRONG INPUT: NeuMann",
          "INPUT for 'boundary-condition-x' must be", "'Neumann', 'Dirichlet' or 'Periodic'.", "Line:      2",
          "Keyword:   $strain-minimization-model"}},
        {"the condition of a simulated axis missing",
         section(" substrate-cluster-number = 1 boundary-condition-y = Neumann"),
         {"ERROR in keyword 'strain-minimization-model':", "INPUT for 'boundary-condition-x' is missing.",
          "The simulation spans axis x, which takes a boundary condition; the entry stands at:",
          "Line:      2", "Keyword:   $strain-minimization-model"}},
        {"a substrate cluster beyond the clusters",
         section(" substrate-cluster-number = 9 boundary-condition-x = Neumann"),
         {"Error set_parameters: 'substrate-cluster-number' in", " substrate-cluster-number      = 9",
          " total number of clusters used = 2"}},
        {"a substrate cluster below 1",
         section(" substrate-cluster-number = 0 boundary-condition-x = Neumann"),
         {"keyword '$strain-minimization-model' cannot be smaller than 1,",
          " substrate-cluster-number      = 0"}},
        {"a second entry",
         section(x + "\n substrate-cluster-number = 2 boundary-condition-x = Neumann"),
         {"Multiple entries in input file for a `unique` quantity.", "Specifier: substrate-cluster-number"}},
    };
    for (const auto& c : cases) {
        reset_state();
        // The empty entry stands for an input without the section. It is replaced by a $material
        // section, so the reader gets real input that merely lacks the keyword it needs.
        const std::string out = run_stops(
            c.input.empty() ? "$material material-number = 1 material-name = GaAs $end_material\n" : c.input,
            getstrainminimizationmodelinput);
        for (const auto& l : c.lines)
            EXPECT_TRUE(has_line(out, l)) << c.what << ": " << l << "\n" << out;
    }
}

// Trailing blanks do not matter: a quoted "neumann   " is accepted.
TEST_F(StrainModelTest, BoundaryConditionWithTrailingBlanks) {
    // The domain runs along y only, so y is the first domain direction and its code is expected in
    // bnd_strain_cond_xc below. The quotes keep the blanks as part of the value.
    domain({2});
    run(section(" substrate-cluster-number = 2 boundary-condition-y = \"neumann   \""),
        getstrainminimizationmodelinput);
    EXPECT_EQ(si::bnd_strain_cond_xc, "neu");
}
