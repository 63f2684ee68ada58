// The nonlinear Poisson solver's parts around the Newton solve: the starting potential (charge-neutral,
// plain or imported) and the electric field with its file. The solve itself runs end to end on the pn
// junction in the simulator's tests.
#include "physics/poisson_solver.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "density_fixture.hpp"
#include "input/poisson_in.hpp"
#include "numerics/units.hpp"

using namespace semquill;
using sq_test::setupModels;

namespace {

struct Solver {
    std::unique_ptr<sq_test::DeviceModels> m;
    std::unique_ptr<PoissonSolver> poisson;
    test_support::stop_result result;

    Solver(const std::string& text, bool solved) : m(setupModels(text)) {
        result = m->result;
        if (result.stopped) return;
        result = test_support::run_stopping([&] {
            poisson =
                std::make_unique<PoissonSolver>(&m->d->global, m->contacts.get(), m->density.get(), nullptr);
            poisson->setup(m->d->input->poisson, solved);
            poisson->useFermiLevels(m->electronFermi, m->holeFermi);
            m->contacts->findDirichletPoints(poisson->poissonFree, m->fermiFree);
        });
    }
    ~Solver() noexcept(false) { poisson.reset(); }
};

const std::string dopedBar = "region { line { x = [0, 10] } doping { constant { name = Si conc = 1e17 } } } "
                             "region { line { x = [0, 1] } contact { name = left } } "
                             "region { line { x = [9, 10] } contact { name = right } }";
const std::string twoContacts =
    "charge_neutral { name = left bias = 0 } charge_neutral { name = right bias = 0 }";
const std::string donor = "donor { name = Si degeneracy = 2 energy = 0.006 }";

} // namespace

// Without "charge_neutral" the bisection runs exactly when the Poisson equation is solved; given, it holds.
TEST(PoissonSolver, ChargeNeutralStartFollowsTheRunUnlessGiven) {
    const struct {
        std::string setting;
        bool solved, neutral;
    } cases[] = {{"", false, false},
                 {"", true, true},
                 {"charge_neutral = yes", false, true},
                 {"charge_neutral = no", true, false}};
    for (const auto& c : cases) {
        // The default residual (1e18 cm^-3) only brackets a start; a tight one makes it comparable.
        Solver s(sq_test::gaasDevice(10, dopedBar, twoContacts, donor,
                                     "poisson { " + c.setting +
                                         " bisection { residual = 1e10 iterations = 60 } }\n"),
                 c.solved);
        ASSERT_FALSE(s.result.stopped) << s.result.out;
        EXPECT_EQ(s.poisson->chargeNeutral, c.neutral) << c.setting << c.solved;
        const auto r = test_support::run_stopping([&] {
            s.poisson->initContactsNeutral();
            s.poisson->initPotential();
        });
        ASSERT_FALSE(r.stopped) << r.out;
        EXPECT_EQ(r.out.find("Charge Neutrality time: ") != std::string::npos, c.neutral) << r.out;
        // The free points: -EFn / e = 0 as they start, or the neutral potential of the n-type bar.
        const double free = s.poisson->potential(5, 1, 1);
        if (c.neutral) {
            EXPECT_NEAR(free, s.poisson->dirichletPotential(1, 1, 1), 1e-6) << "neutral like the contact";
        } else
            EXPECT_EQ(free, 0);
        EXPECT_NE(s.poisson->dirichletPotential(1, 1, 1), 0) << "contacts are always neutral";
        EXPECT_EQ(s.poisson->potential(1, 1, 1), s.poisson->dirichletPotential(1, 1, 1));
    }
}

// An imported field is interpolated at the points; the contact points keep their values, and no
// charge-neutral step follows. A one-dimensional grid passes 0 for the coordinates it does not have.
TEST(PoissonSolver, ImportedStartingPotential) {
    Solver s(
        sq_test::gaasDevice(10, dopedBar, twoContacts, donor, "poisson { import = \"start/field.fld\" }\n"),
        true);
    ASSERT_FALSE(s.result.stopped) << s.result.out;
    const std::filesystem::path folder = s.m->d->folder + "start";
    std::filesystem::create_directories(folder);
    test_support::write_file(folder / "field.fld", "# AVS field file\nndim=1\ndim1=3\nnspace=1\nveclen=1\n"
                                                   "data=double\nfield=rectilinear\n"
                                                   "variable 1 file=field.dat filetype=ascii skip=0 offset=0 "
                                                   "stride=1\n"
                                                   "coord 1 file=field.coord filetype=ascii skip=0 offset=0 "
                                                   "stride=1\n");
    test_support::write_file(folder / "field.dat", "0\n1\n3\n");
    test_support::write_file(folder / "field.coord", "0\n5\n10\n");
    const auto r = test_support::run_stopping([&] {
        s.poisson->initContactsNeutral();
        s.poisson->initPotential();
    });
    ASSERT_FALSE(r.stopped) << r.out;
    EXPECT_EQ(r.out.find("Charge Neutrality time: "), std::string::npos) << r.out;
    const Array<double>& phi = s.poisson->potential;
    EXPECT_DOUBLE_EQ(phi(4, 1, 1), 0.6); // x = 3
    EXPECT_DOUBLE_EQ(phi(6, 1, 1), 1.0); // x = 5, a file coordinate
    EXPECT_DOUBLE_EQ(phi(9, 1, 1), 2.2); // x = 8
    for (int x : {1, 2, 10, 11})
        EXPECT_EQ(phi(x, 1, 1), s.poisson->dirichletPotential(x, 1, 1)) << x;
}

namespace {

// A 4 nm cube of GaAs with one cell in a contact of each kind.
std::string cube() {
    auto cell = [](const char* x, const char* y, const char* z, const char* contact) {
        return std::string("region { cuboid { x = ") + x + " y = " + y + " z = " + z +
               " } contact { name = " + contact + " } } ";
    };
    return "global { simulate3D { } crystal_zb { x_hkl = [1, 0, 0] y_hkl = [0, 1, 0] } temperature = 300 "
           "substrate { name = \"GaAs\" } }\n"
           "grid { xgrid { line { pos = 0 spacing = 1 } line { pos = 4 spacing = 1 } }\n"
           "       ygrid { line { pos = 0 spacing = 1 } line { pos = 4 spacing = 1 } }\n"
           "       zgrid { line { pos = 0 spacing = 1 } line { pos = 4 spacing = 1 } } }\n"
           "structure { region { everywhere { } binary { name = \"GaAs\" } } " +
           cell("[0, 1]", "[0, 1]", "[0, 1]", "o") + cell("[3, 4]", "[0, 1]", "[0, 1]", "s") +
           cell("[0, 1]", "[3, 4]", "[0, 1]", "n") + cell("[3, 4]", "[3, 4]", "[3, 4]", "f") +
           "}\ncontacts { ohmic { name = o bias = 0 } schottky { name = s barrier = 0.8 bias = 0 } "
           "charge_neutral { name = n bias = 0 } fermi { name = f bias = 0 } }\n"
           "classical { Gamma {} HH {} LH {} }\npoisson { output_electric_field {} }\n";
}

} // namespace

// phi = 0.1 x + 0.2 y - 0.3 z gives E = (-0.1, -0.2, 0.3) V/nm in every cell but those of ohmic, Schottky
// and charge-neutral contacts; the file holds the three labelled components.
TEST(PoissonSolver, ElectricFieldOfALinearPotentialIn3D) {
    Solver s(cube(), true);
    ASSERT_FALSE(s.result.stopped) << s.result.out;
    const Global& g = s.m->d->global;
    Array<double>& phi = s.poisson->potential;
    for (int z = 1; z <= 5; ++z)
        for (int y = 1; y <= 5; ++y)
            for (int x = 1; x <= 5; ++x)
                phi(x, y, z) = 0.1 * g.simGrid(x, 1) + 0.2 * g.simGrid(y, 2) - 0.3 * g.simGrid(z, 3);
    Array<double> E;
    s.poisson->calcElectricField(E, s.m->d->grid);
    const double expected[3] = {-0.1, -0.2, 0.3};
    for (int d = 1; d <= 3; ++d) {
        EXPECT_NEAR(E(d, 2, 2, 2), expected[d - 1], 1e-12) << d;
        EXPECT_NEAR(E(d, 4, 4, 4), expected[d - 1], 1e-12) << "fermi contact cell " << d;
        EXPECT_EQ(E(d, 1, 1, 1), 0) << "ohmic " << d;
        EXPECT_EQ(E(d, 4, 1, 1), 0) << "schottky " << d;
        EXPECT_EQ(E(d, 1, 4, 1), 0) << "charge_neutral " << d;
        EXPECT_EQ(E(d, 0, 2, 2), 0) << "border cell " << d;
    }
    E.undefine();
    const auto r = test_support::run_stopping([&] { s.poisson->output(s.m->d->grid); });
    ASSERT_FALSE(r.stopped) << r.out;
    const std::string header = test_support::read_file(g.output.currentFolder + "electric_field.fld");
    for (const char* label : {"label = E_1\n", "label = E_2\n", "label = E_3\n"})
        EXPECT_NE(header.find(label), std::string::npos) << header;
    EXPECT_FALSE(std::filesystem::exists(g.output.currentFolder + "potential.fld"));
}
