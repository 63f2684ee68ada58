/*
 * Runs 1D GaAs bars through input parsing and contact setup, then checks what the contacts hand to
 * the solvers: bias ranges, cell kinds, fixed points, start values and sweep steps. Input text is
 * assembled from small pieces, parsed by setupDevice and given with the resulting structure to
 * Contacts::setup, which ContactSetup wraps. The order of calls matters: findDirichletPoints makes
 * the two masks, setFermiDirichletValues reads the Fermi mask, and setSchottkyDirichletValues
 * needs the resulting levels together with the Poisson mask. Sweep tests depend on the steps
 * stored in the contacts, which nextBiasStep changes in place.
 */
#include "physics/contacts.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "device_fixture.hpp"
#include "driver/output.hpp"
#include "input/contacts_in.hpp"
#include "physics/global.hpp"
#include "physics/structure.hpp"
#include "semquill_stop.hpp"

using namespace semquill;
using sq_test::setupDevice;

namespace {

// A 1D GaAs bar of 10 cells on points 0..10 nm; regions holds the contact regions, contacts the section.
std::string device(const std::string& regions, const std::string& contacts) {
    // The contact regions are listed after the one that fills the bar, so they overlap GaAs that
    // is already there and add the contact to it.
    return "global { simulate1D { } crystal_zb { x_hkl = [1, 0, 0] y_hkl = [0, 1, 0] } temperature = 300 "
           "substrate { name = \"GaAs\" } }\n"
           "grid { xgrid { line { pos = 0 spacing = 1 } line { pos = 10 spacing = 1 } } }\n"
           "structure { region { line { x = [0, 10] } binary { name = \"GaAs\" } } " +
           regions + " }\n" + contacts + "\n";
}

// Limits are in nm on a 1 nm grid with cells counted from 1, so x0 = 4 and x1 = 5 mark cell 5
// alone, between points 5 and 6.
std::string region(double x0, double x1, const std::string& contact) {
    return "region { line { x = [" + std::to_string(x0) + ", " + std::to_string(x1) +
           "] } binary { name = \"GaAs\" } contact { name = " + contact + " } }";
}

// Keeps the parsed device alive as long as the contacts, because Contacts is given a pointer to
// the global data inside it.
struct ContactSetup {
    std::unique_ptr<sq_test::Device> d;
    std::unique_ptr<Contacts> contacts;
    test_support::stop_result result;

    // A stop during setup is caught and reported as a test failure. The checks are EXPECT because
    // the ASSERT macros return from the function and cannot be used in a constructor.
    explicit ContactSetup(const std::string& text) : d(setupDevice(text)) {
        EXPECT_FALSE(d->result.stopped) << d->result.out;
        contacts = std::make_unique<Contacts>(&d->global);
        result = test_support::run_stopping([&] { contacts->setup(d->input->contacts, *d->structure); });
        EXPECT_FALSE(result.stopped) << result.out;
    }
    // The contacts go first, while the global data they were given still exists.
    ~ContactSetup() noexcept(false) { contacts.reset(); }
};

} // namespace

TEST(Contacts, RecordsTakeTheirBiasRangeFromTheGroup) {
    struct Case {
        std::string group;
        // Counts bias values, not intervals: steps = 4 on [0, 1] gives the five values 0, 0.25,
        // 0.5, 0.75 and 1.
        int numSteps;
        double start, end, step;
    };
    // A range of zero width collapses to one value whatever steps says, and a range without steps
    // has just its two ends. With steps = 0 the end bias is still stored as 1, but the single
    // value is the start and the voltage step is 0.
    const std::vector<Case> cases = {
        {"bias = [0, 1] steps = 4", 5, 0, 1, 0.25},
        {"bias = [1, 1] steps = 4", 1, 1, 1, 0},
        {"bias = 0.3", 1, 0.3, 0.3, 0},
        {"bias = [0, 1]", 2, 0, 1, 1},
        {"bias = [0, 1] steps = 0", 1, 0, 1, 0},
        {"", 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        ContactSetup s(device(region(0, 1, "a"), "contacts { ohmic { name = a " + c.group + " } }"));
        ASSERT_EQ(s.contacts->contacts.size(), 1u) << c.group;
        const Contact& k = *s.contacts->contacts[0];
        EXPECT_EQ(k.numSteps, c.numSteps) << c.group;
        EXPECT_DOUBLE_EQ(k.startBias, c.start) << c.group;
        EXPECT_DOUBLE_EQ(k.endBias, c.end) << c.group;
        EXPECT_DOUBLE_EQ(k.voltageStep, c.step) << c.group;
        // No step has been taken yet, so the applied bias is the start of the range.
        EXPECT_DOUBLE_EQ(k.appliedBias(), c.start) << c.group;
    }
}

TEST(Contacts, NegativeStepCountsAreRefusedWithALocatedMessage) {
    const struct {
        std::string section, keyword;
    } cases[] = {
        {"contacts { ohmic { name = a bias = [0, 1] steps = -1 } }", "steps"},
        {"contacts { ohmic { name = a } }\npoisson { newton_solver { search_steps = -2 } }", "search_steps"},
    };
    for (const auto& c : cases) {
        // The stop comes while the input is read, so setupDevice is called directly; ContactSetup
        // would count the stop as a failure.
        auto d = setupDevice(device(region(0, 1, "a"), c.section));
        EXPECT_TRUE(d->result.stopped) << c.keyword;
        EXPECT_NE(d->result.out.find(c.keyword), std::string::npos) << d->result.out;
        EXPECT_NE(d->result.out.find("device.in"), std::string::npos) << d->result.out;
        EXPECT_NE(d->result.out.find("line"), std::string::npos) << d->result.out;
    }
}

TEST(Contacts, CellsCarryTheKindOfTheirContactInListOrder) {
    ContactSetup s(device(region(0, 2, "left") + region(8, 10, "right"),
                          "contacts { ohmic { name = left } schottky { name = right barrier = 0.7 } }"));
    const Contacts& c = *s.contacts;
    ASSERT_EQ(c.contacts.size(), 2u);
    EXPECT_EQ(c.contacts[0]->name, "left");
    EXPECT_EQ(c.contacts[1]->index, 1);
    EXPECT_DOUBLE_EQ(c.contacts[1]->barrier, 0.7);
    for (int x = 1; x <= 10; ++x) {
        // The region from 8 to 10 nm covers cells 9 and 10. A cell without a contact has kind 0
        // but index -1, since index 0 already belongs to the first contact of the section.
        const int want = x <= 2 ? OhmicContact : x >= 9 ? SchottkyContact : 0;
        EXPECT_EQ(c.contactKind(x, 1, 1), want) << "cell " << x;
        EXPECT_EQ(c.contactIndex(x, 1, 1), want == 0 ? -1 : want == OhmicContact ? 0 : 1) << "cell " << x;
    }
}

TEST(Contacts, MasksAndDirichletValuesFollowTheCellKinds) {
    // Points 1..11 (x = 0..10 nm); cell c lies between points c and c+1. Cells 1-2 ohmic at 0.2 V, cell 5
    // fermi at 0.4 V, cell 10 Schottky at -0.1 V with barrier 0.7.
    ContactSetup s(device(region(0, 2, "o") + region(4, 5, "f") + region(9, 10, "s"),
                          "contacts { ohmic { name = o bias = 0.2 } fermi { name = f bias = 0.4 } "
                          "schottky { name = s barrier = 0.7 bias = -0.1 } }"));
    Contacts& c = *s.contacts;
    // In both masks 1 means free and 0 fixed. One ohmic cell is enough to fix the Fermi level of a
    // point, but the potential is fixed only if all its non-empty cells are ohmic, so point 3
    // gives {1, 0}. One Schottky cell fixes both, as at point 10.
    Array<int> poissonFree, fermiFree;
    test_support::stop_result r =
        test_support::run_stopping([&] { c.findDirichletPoints(poissonFree, fermiFree); });
    ASSERT_FALSE(r.stopped) << r.out;
    EXPECT_EQ(r.out.find("WARNING"), std::string::npos) << r.out;
    // Point 1 has one non-empty (ohmic) cell, point 2 two ohmic cells: both Dirichlet. Point 3 touches an
    // ordinary cell. Points 5 and 6 touch the fermi cell: Fermi-fixed, Poisson-free. Points 10 and 11
    // touch the Schottky cell.
    const std::vector<std::pair<int, int>> want = {{0, 0}, {0, 0}, {1, 0}, {1, 1}, {1, 0}, {1, 0},
                                                   {1, 1}, {1, 1}, {1, 1}, {0, 0}, {0, 0}};
    for (int p = 1; p <= 11; ++p) {
        EXPECT_EQ(poissonFree(p, 1, 1), want[p - 1].first) << "point " << p;
        EXPECT_EQ(fermiFree(p, 1, 1), want[p - 1].second) << "point " << p;
    }

    Array<double> fermi, edge, potential;
    c.setFermiDirichletValues(fermiFree, fermi);
    // Free points start from the average bias of the three contacts, here 0.5 / 3, about 0.167 V.
    const double mean = (0.2 + 0.4 - 0.1) / 3;
    EXPECT_DOUBLE_EQ(fermi(1, 1, 1), 0.2);
    EXPECT_DOUBLE_EQ(fermi(3, 1, 1), 0.2);  // one ohmic cell, one plain cell
    EXPECT_DOUBLE_EQ(fermi(4, 1, 1), mean); // free point
    EXPECT_DOUBLE_EQ(fermi(5, 1, 1), 0.4);
    EXPECT_DOUBLE_EQ(fermi(11, 1, 1), -0.1);

    // The band edge lives on cells, including the border cells 0 and 11 outside the bar, which the
    // end points 1 and 11 also touch.
    edge.allocate(c.global->cellRange);
    for (int x = 0; x <= 11; ++x)
        edge(x, 1, 1) = 1.5;
    // The value 9 is a marker that no contact here could produce, so a free point that gets
    // overwritten shows up.
    potential.allocate(c.global->pointRange);
    for (int p = 1; p <= 11; ++p)
        potential(p, 1, 1) = 9;
    // At a Schottky point the potential is the band edge less the barrier plus the bias: 1.5 - 0.7
    // + (-0.1) = 0.7.
    c.setSchottkyDirichletValues(fermi, edge, poissonFree, potential);
    EXPECT_DOUBLE_EQ(potential(1, 1, 1), 0.2); // inside the ohmic contact: the Fermi value
    EXPECT_DOUBLE_EQ(potential(2, 1, 1), 0.2);
    EXPECT_DOUBLE_EQ(potential(5, 1, 1), 9); // free point untouched
    EXPECT_DOUBLE_EQ(potential(10, 1, 1), 1.5 - 0.7 - 0.1);
    EXPECT_DOUBLE_EQ(potential(11, 1, 1), 1.5 - 0.7 - 0.1);
    for (Array<int>* a : {&poissonFree, &fermiFree})
        a->undefine();
    for (Array<double>* a : {&fermi, &edge, &potential})
        a->undefine();
}

TEST(Contacts, SweepRunsLikeAnOdometerWithTheFirstContactFastest) {
    struct Case {
        std::string section;
        std::vector<std::string> folders;
        std::vector<std::vector<int>> steps;
    };
    // The folder name has one three-digit step number for each contact with more than one bias
    // value, in list order. In the first case b has a single value and adds no number; in the
    // second, sweep_001_000 means a at step 1 and b at step 0.
    const std::vector<Case> cases = {
        {"contacts { ohmic { name = a bias = [0, 1] steps = 2 } ohmic { name = b } }",
         {"sweep_000", "sweep_001", "sweep_002"},
         {{0, 0}, {1, 0}, {2, 0}}},
        {"contacts { ohmic { name = a bias = [0, 1] } ohmic { name = b bias = [0, 1] steps = 2 } }",
         {"sweep_000_000", "sweep_001_000", "sweep_000_001", "sweep_001_001", "sweep_000_002",
          "sweep_001_002"},
         {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}}},
        {"contacts { ohmic { name = a bias = [0.5, 0.5] steps = 3 } ohmic { name = b } }", {""}, {{0, 0}}},
    };
    for (const Case& c : cases) {
        ContactSetup s(device(region(0, 1, "a") + region(9, 10, "b"), c.section));
        Contacts& k = *s.contacts;
        std::vector<std::string> folders;
        std::vector<std::vector<int>> steps;
        bool finished = false;
        // The guard ends the loop if nextBiasStep never reports the end; the longest case needs
        // six passes.
        for (int guard = 0; !finished && guard < 20; ++guard) {
            EXPECT_EQ(k.stepCounter, guard) << c.section;
            // Folder and steps are recorded before nextBiasStep, which moves on to the next
            // combination.
            folders.push_back(k.sweepDirectory());
            steps.push_back({k.contacts[0]->step, k.contacts[1]->step});
            finished = k.nextBiasStep();
        }
        EXPECT_EQ(folders, c.folders) << c.section;
        EXPECT_EQ(steps, c.steps) << c.section;
        // The call that reports the end also counts, so the counter finishes at the number of
        // combinations, six in the second case.
        EXPECT_EQ(k.stepCounter, int(c.folders.size())) << c.section;
        EXPECT_EQ(k.contacts[0]->step + k.contacts[1]->step, 0) << "steps back at 0: " << c.section;
    }
}

TEST(Contacts, VoltageLineAndBiasOfTheStep) {
    ContactSetup s(
        device(region(0, 1, "a") + region(9, 10, "b"),
               "contacts { ohmic { name = a bias = [0, 1] steps = 2 } fermi { name = b bias = -0.2 } }"));
    Contacts& k = *s.contacts;
    // One step takes a from 0 to 0.5 V, while b has a single value and stays at -0.2 V.
    k.nextBiasStep();
    EXPECT_DOUBLE_EQ(k.contacts[0]->appliedBias(), 0.5);
    // The arguments are a cell, not a point. The result is a pointer so that null can mean no
    // pinned bias, which differs from a bias of 0 V.
    EXPECT_DOUBLE_EQ(*k.pinnedBias(1, 1, 1), 0.5);
    EXPECT_EQ(k.pinnedBias(10, 1, 1), nullptr) << "a fermi contact does not pin the band edge";
    EXPECT_EQ(k.pinnedBias(5, 1, 1), nullptr);
    std::ostringstream line;
    auto& os = out::stream();
    const auto precision = os.precision(14);
    auto* old = os.rdbuf(line.rdbuf());
    k.printVoltages();
    // The old buffer must be back before line is destroyed, or the shared output stream would keep
    // pointing to a dead buffer.
    os.rdbuf(old);
    os.precision(precision);
    EXPECT_EQ(line.str(), "a 0.5 V   b -0.2 V   \n");
}

TEST(Contacts, DevicesWithoutFermiOrPotentialPointsAreReported) {
    Array<int> poissonFree, fermiFree;
    {
        // The section names contact a but no region carries it, so no point has a fixed Fermi
        // level and the run must stop.
        ContactSetup s(device("", "contacts { ohmic { name = a } }"));
        const auto r =
            test_support::run_stopping([&] { s.contacts->findDirichletPoints(poissonFree, fermiFree); });
        EXPECT_TRUE(r.stopped);
        EXPECT_NE(r.out.find("ERROR: No dirichlet points for Fermi levels were found!"), std::string::npos)
            << r.out;
    }
    poissonFree.undefine();
    fermiFree.undefine();
    {
        // One ohmic cell is enough to fix Fermi levels, so this device gets a warning and the run
        // goes on.
        ContactSetup s(device(region(0, 1, "a"), "contacts { ohmic { name = a } }"));
        const auto r =
            test_support::run_stopping([&] { s.contacts->findDirichletPoints(poissonFree, fermiFree); });
        EXPECT_FALSE(r.stopped) << r.out;
        EXPECT_NE(r.out.find("WARNING: No Poisson dirichlet point was found!"), std::string::npos) << r.out;
        EXPECT_EQ(poissonFree(1, 1, 1), 0) << "all non-empty cells ohmic";
        // Point 2 also touches the plain cell 2, so its potential stays free.
        EXPECT_EQ(poissonFree(2, 1, 1), 1);
    }
    poissonFree.undefine();
    fermiFree.undefine();
}
