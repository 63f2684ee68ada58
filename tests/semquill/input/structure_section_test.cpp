// The sections "structure", "quantum" and "optics" read from validated input files: their defaults, the
// names the structure resolves against the shipped database, what the regions give a grid cell when they
// are visited in list order as the structure build does, and the dumps.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../database/database_fixture.hpp"
#include "driver/file_names.hpp"
#include "driver/output.hpp"
#include "input/input.hpp"
#include "input/material_types.hpp"
#include "input/region_profiles.hpp"
#include "numerics/units.hpp"
#include "run_program.hpp"
#include "semquill_stop.hpp"

using semquill::Input;
using semquill::Point3;
using test_support::run_stopping;

namespace {

// Root handed to Input::open through semquill::Path; the database helpers below build their own
// path from the same SEMQUILL_DATA_DIR.
const std::string installFolder = SEMQUILL_DATA_DIR "/semquill";
const std::string oneDimension =
    "global { simulate1D { } crystal_zb { x_hkl = [1, 0, 0] y_hkl = [0, 1, 0] } temperature = 300 }\n";
// Multiplying a density in cm^-3 by this gives the program's internal units, and dividing by it
// brings an internal density back to cm^-3.
const double perCm3 = 1 / semquill::Units::cm3;

// Holds plain results only and nothing that refers to the Input, which load() has released and
// destroyed by the time the caller sees this.
struct Loaded {
    test_support::stop_result result; // of opening and, when it opened, of the structure's set-up
    std::string dump;
};

// Opens the sections after the global settings, dumps them as option -d does and sets up the structure
// against the shipped zincblende database; check reads the sections before the release.
Loaded load(const std::string& sections, const std::function<void(const Input&)>& check = nullptr) {
    // Opened on the first call and kept for the later ones, so all loads of the process resolve
    // names against one list of materials.
    static const auto database = sq_test::openDatabase(SEMQUILL_DATA_DIR "/semquill/syntax/zincblende.in");
    const auto dir = test_support::fresh_dir("structure_sections");
    const std::string file = (dir / "device.in").string();
    test_support::write_file(file, oneDimension + sections);
    Loaded l;
    auto input = std::make_unique<Input>();
    // precision(14) returns the earlier setting, which is put back below; otherwise the numbers
    // printed by later tests would depend on whether load() ran before them.
    const auto precision = semquill::out::stream().precision(14);
    // A stop is caught and turned into a result, so the steps after it, restoring the precision
    // and releasing the input, are still reached.
    l.result = run_stopping([&] { input->open(file, semquill::Path(installFolder).toString()); });
    // If opening stopped, there is neither dump nor set-up: dump stays empty and result keeps the
    // stop of the opening. A test that looks only for a text in the dump therefore fails on such
    // input too.
    if (!l.result.stopped) {
        l.dump = run_stopping([&] { input->print(); }).out;
        // Replaces the result of the opening, which is known here to have passed. A stop from
        // either step thus ends in the same field, and callers need not know which step refused
        // the input.
        l.result = run_stopping(
            [&] { input->structure.setup(database.db->materials, input->impurities, input->contacts); });
    }
    semquill::out::stream().precision(precision);
    // A stopped load skips check without a word, so its expectations would count as passed. Tests
    // that hand over a check must therefore also assert that result.stopped is false. An ASSERT
    // inside check leaves only check, and the release below still runs.
    if (!l.result.stopped && check) check(*input);
    input->release();
    return l;
}

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// What the regions give one grid cell of centre p and widths w, visited in list order.
struct Cell {
    // -1 stands for none: no region contains the cell, none of them brought a material, or the
    // contact is absent or was removed.
    int region = -1, material = -1, contact = -1;
    std::array<double, 3> alloy{};
    // Indexed by position in donorNumbers, acceptorNumbers and chargeNumbers, not by impurity
    // number: with the species below, acceptors[0] belongs to impurity 2 and charges[0] to
    // impurity 3.
    std::vector<double> donors, acceptors, charges; // cm^-3
    // Unlike the densities this stays in internal units; the tests divide it by perCm3 / Units::s
    // to compare it in cm^-3 per second.
    double generation = 0;
};

// Visits the regions by hand, so that the rules of overlap can be checked at single points without
// building a grid. The widths are only passed on to the doping and generation profiles.
Cell cellAt(const semquill::StructureIn& s, const Point3& p, const Point3& w = {0.1, 0.1, 0.1}) {
    Cell c;
    c.donors.assign(s.donorNumbers.size(), 0);
    c.acceptors.assign(s.acceptorNumbers.size(), 0);
    c.charges.assign(s.chargeNumbers.size(), 0);
    // The order of the list decides the outcome: a later region overwrites region index, material
    // and alloys, while donors, acceptors and generation are handed on from region to region as
    // starting values.
    for (std::size_t i = 0; i < s.regions.size(); ++i) {
        const semquill::RegionG& region = *s.regions[i];
        Point3 q{};
        // contains() also fills q with the image of p in the first copy of a repeated region. For
        // a shift of 10, p at x = 15 gives q at x = 5.
        if (!region.contains(p, q)) continue;
        c.region = static_cast<int>(i);
        // A region may have no material; the null pointer then leaves material and alloys as the
        // earlier regions set them.
        if (region.materialType) {
            const auto& m = *region.materialType;
            // profilePoint() chooses between the cell p and its image q according to the region's
            // shift_profile. The first argument says for which profile: 1 is passed for doping, 2
            // for alloys and 4 for generation.
            const Point3 a = region.profilePoint(2, p, q);
            c.material = m.materialNumber;
            // All three contents are replaced at once, so a binary laid over AlGaAs with alloy_x =
            // 0.3 ends at 0 and does not keep the 0.3.
            c.alloy = {m.alloyX(a), m.alloyY(a), m.alloyZ(a)};
        }
        const Point3 d = region.profilePoint(1, p, q);
        // concentration() takes the value reached so far and returns the new one, both in internal
        // units, hence the factor going in and the division coming out. Passing the old value is
        // what lets a constant add to it and "remove" reset it.
        for (std::size_t k = 0; k < c.donors.size(); ++k)
            c.donors[k] = region.doping.concentration(d, w, s.donorNumbers[k], c.donors[k] * perCm3) / perCm3;
        for (std::size_t k = 0; k < c.acceptors.size(); ++k)
            c.acceptors[k] =
                region.doping.concentration(d, w, s.acceptorNumbers[k], c.acceptors[k] * perCm3) / perCm3;
        // Starts from 0 in each region instead of the value so far, so the last region containing
        // the cell decides alone. A later region that dopes no fixed charge sets the charge back
        // to 0.
        for (std::size_t k = 0; k < c.charges.size(); ++k)
            c.charges[k] = region.doping.concentration(d, w, s.chargeNumbers[k], 0) / perCm3;
        c.generation = region.generation.rate(region.profilePoint(4, p, q), w, c.generation);
        // A region without a contact group is not linked and keeps the earlier contact. One with
        // "remove" is linked but carries the number -1, which overwrites the earlier contact.
        if (region.contact.isLinked()) c.contact = region.contact.contactNumber;
    }
    return c;
}

// Gives the position in the materials list, to be compared with materialNumber, or -1 if no
// material has the name. It opens a database of its own from the file that load() uses, so the
// positions agree.
int materialIndex(const std::string& name) {
    static const auto database = sq_test::openDatabase(SEMQUILL_DATA_DIR "/semquill/syntax/zincblende.in");
    for (std::size_t i = 0; i < database.db->materials.size(); ++i)
        if (database.db->materials[i]->getName() == name) return static_cast<int>(i);
    return -1;
}

// The order matters to the tests: impurities are numbered through all kinds as listed, D1 = 0, D2
// = 1, A = 2, Qp = 3, Qn = 4, and the contacts left = 0, right = 1.
const std::string species = "impurities { donor { name = D1 degeneracy = 2 energy = 0.01 } "
                            "donor { name = D2 degeneracy = 2 energy = 0.02 } "
                            "acceptor { name = A degeneracy = 4 energy = 0.03 } "
                            "charge { name = Qp type = positive } charge { name = Qn type = negative } }\n"
                            "contacts { ohmic { name = left } ohmic { name = right } }\n";

} // namespace

TEST(StructureSection, RepeatedRegionsAndTheirDump) {
    const Loaded l =
        load("structure { region { cuboid { x = [0, 5] y = [-1, 1] z = [-1, 1] } "
             "repeat_x { shift = 10 num = 3 } binary { name = GaAs } }\n"
             "region { cuboid { x = [0, 5] y = [-1, 1] z = [-1, 1] } repeat_x { num = 0 } } }",
             [](const Input& in) {
                 const auto& regions = in.structure.regions;
                 // An ASSERT, because the lines below index both regions and must not run on a
                 // shorter list.
                 ASSERT_EQ(regions.size(), 2u);
                 // Each copy includes its lower end and excludes its upper one. With width 5,
                 // shift 10 and num 3 the copies are [0, 5), [10, 15) and [20, 25); x = 14.9 lies
                 // in the second, and its image is 14.9 - 10 = 4.9.
                 const struct {
                     double x;
                     bool inside;
                     double image;
                 } cases[] = {{0, true, 0},      {4.9, true, 4.9},  {5, false, 0},   {9.9, false, 0},
                              {10, true, 0},     {14.9, true, 4.9}, {15, false, 0},  {20, true, 0},
                              {24.9, true, 4.9}, {25, false, 0},    {-0.1, false, 0}};
                 for (const auto& c : cases) {
                     Point3 image{};
                     EXPECT_EQ(regions[0]->contains({c.x, 0, 0}, image), c.inside) << c.x;
                     if (c.inside) {
                         EXPECT_NEAR(image[0], c.image, 1e-12) << c.x;
                     }
                     // With num = 0 there is no copy at all, not even the original cuboid, so the
                     // region contains nothing.
                     EXPECT_FALSE(regions[1]->contains({c.x, 0, 0}, image)) << c.x;
                 }
             });
    ASSERT_FALSE(l.result.stopped) << l.result.out;
    // Directions without a repeat group show shift 0 and one copy, while the explicit num = 0 of
    // the second region stays 0.
    EXPECT_TRUE(has(l.dump, "-----------\n Structure \n-----------\nRegion 0\nNumber of shapes 1\n"
                            "delta_x = 10 nx = 3\ndelta_y = 0 ny = 1\ndelta_z = 0 nz = 1\nRegion 1\n"
                            "Number of shapes 1\ndelta_x = 0 nx = 0\n"))
        << l.dump;
}

TEST(StructureSection, WhatTheRegionsGiveACell) {
    // The layers cover [0, 100), [40, 60) and [50, 100). The cells probed below lie at x = 10 in
    // the first only, 45 in the first two, 55 in all three, 75 in the first and third, and 100 in
    // none. The name "any" is no declared contact, yet it passes because its group has "remove".
    const std::string twoLayers =
        "structure {\n"
        " region { line { x = [0, 100] } ternary_constant { name = AlGaAs alloy_x = 0.3 } contact { name = "
        "left }\n"
        "          doping { constant { name = D1 conc = 1e18 } constant { name = Qp conc = 5e17 } }\n"
        "          generation { constant { rate = 1e20 } } }\n"
        " region { line { x = [40, 60] } binary { name = GaAs } contact { name = any remove {} }\n"
        "          doping { constant { name = D1 conc = 1e18 } constant { name = Qn conc = 2e17 } } }\n"
        " region { line { x = [50, 100] } contact { name = right }\n"
        "          doping { remove { name = D1 } constant { conc = 3e16 } } }\n"
        "}\n";
    const Loaded l = load(species + twoLayers, [](const Input& in) {
        const auto& s = in.structure;
        EXPECT_EQ(s.donorNumbers, (std::vector<int>{0, 1}));
        EXPECT_EQ(s.acceptorNumbers, (std::vector<int>{2}));
        EXPECT_EQ(s.chargeNumbers, (std::vector<int>{3, 4}));
        const int algaas = materialIndex("AlGaAs"), gaas = materialIndex("GaAs");

        const Cell barrier = cellAt(s, {10, 0, 0});
        EXPECT_EQ(barrier.region, 0);
        EXPECT_EQ(barrier.material, algaas);
        EXPECT_DOUBLE_EQ(barrier.alloy[0], 0.3);
        EXPECT_EQ(barrier.contact, 0);
        // The tolerance is 1e-12 of the value; it leaves room for rounding in the conversion to
        // internal units and back.
        EXPECT_NEAR(barrier.donors[0], 1e18, 1e6);
        EXPECT_NEAR(barrier.charges[0], 5e17, 1e5);
        EXPECT_NEAR(barrier.generation / (perCm3 / semquill::Units::s), 1e20, 1e8);

        // The later region takes index, material and alloys; donors add up; fixed charges are the last
        // region's only; "remove" clears the contact.
        const Cell well = cellAt(s, {45, 0, 0});
        EXPECT_EQ(well.region, 1);
        EXPECT_EQ(well.material, gaas);
        EXPECT_EQ(well.alloy[0], 0);
        EXPECT_EQ(well.contact, -1);
        // 1e18 from each of the two layers. D2 below stays 0, since no region met so far names it.
        EXPECT_NEAR(well.donors[0], 2e18, 1e6);
        EXPECT_EQ(well.donors[1], 0);
        // The first layer gave Qp 5e17, but the second dopes only Qn, and fixed charges are not
        // carried over.
        EXPECT_EQ(well.charges[0], 0);
        EXPECT_NEAR(well.charges[1], 2e17, 1e5);

        // A region without material keeps the material of the earlier ones; "remove" first resets D1, and the
        // unnamed constant reaches every species, the charges included.
        const Cell overlap = cellAt(s, {55, 0, 0});
        EXPECT_EQ(overlap.region, 2);
        EXPECT_EQ(overlap.material, gaas);
        EXPECT_EQ(overlap.contact, 1);
        // D1 runs 0, 1e18, 2e18 through the first two regions, is reset to 0 by "remove" and ends
        // at 3e16. D2 starts from 0 and gets the same 3e16 from the unnamed constant.
        EXPECT_NEAR(overlap.donors[0], 3e16, 1e5);
        EXPECT_NEAR(overlap.donors[1], 3e16, 1e5);
        EXPECT_NEAR(overlap.acceptors[0], 3e16, 1e5);
        EXPECT_NEAR(overlap.charges[0], 3e16, 1e5);
        EXPECT_NEAR(overlap.charges[1], 3e16, 1e5);

        const Cell beyond = cellAt(s, {75, 0, 0});
        // The middle layer ends at x = 60, so the material comes from the first region again; the
        // third brings none.
        EXPECT_EQ(beyond.material, algaas);
        EXPECT_NEAR(beyond.donors[0], 3e16, 1e5);
        // The upper end of a line is excluded, as with the cuboid above, so the cell belongs to no
        // region.
        EXPECT_EQ(cellAt(s, {100, 0, 0}).region, -1);
    });
    ASSERT_FALSE(l.result.stopped) << l.result.out;
}

// A linear profile over the first copy, seen at x = 15 in the second: with shift_profile "none" it is
// evaluated at the cell itself, beyond its end; with "doping"
// or "both" at its image in the first copy, so that it repeats; generation repeats only with "generation".
TEST(StructureSection, ProfilesOfRepeatedRegions) {
    // The image of x = 15 is x = 5, halfway along the profile: 1e17 + 0.5 * 1e17 = 1.5e17.
    // Unshifted, the cell lies past x = 10, where the profile holds its end value 2e17 instead of
    // rising on to 2.5e17. "both" leaves the generation unshifted.
    const struct {
        const char* shift;
        double donors, generation; // at x = 15
    } cases[] = {{"none", 2e17, 2e20},
                 {"doping", 1.5e17, 2e20},
                 {"both", 1.5e17, 2e20},
                 {"alloys", 2e17, 2e20},
                 {"generation", 2e17, 1.5e20}};
    for (const auto& c : cases) {
        const std::string text = species +
                                 "structure { region { line { x = [0, 10] } binary { name = GaAs }\n"
                                 " repeat_x { shift = 10 num = 3 shift_profile = " +
                                 c.shift +
                                 " }\n"
                                 " doping { linear { name = D1 conc = [1e17, 2e17] x = [0, 10] } }\n"
                                 " generation { linear { rate = [1e20, 2e20] x = [0, 10] } } } }\n";
        const Loaded l = load(text, [&](const Input& in) {
            const Cell cell = cellAt(in.structure, {15, 0, 0});
            EXPECT_NEAR(cell.donors[0], c.donors, 1e6) << c.shift;
            EXPECT_NEAR(cell.generation / (perCm3 / semquill::Units::s), c.generation, 1e9) << c.shift;
        });
        ASSERT_FALSE(l.result.stopped) << c.shift << l.result.out;
    }
}

TEST(StructureSection, Stops) {
    // A stop whose line does not name the input's location gets a line after it that does (`added`, from
    // its item on).
    const struct {
        // message must be the start of the captured text and added must follow it directly. added
        // breaks off after "in " because the location that comes next depends on where the test
        // directory lies. The contact 'Left' is refused although 'left' is declared, so the case
        // of a contact's name counts.
        std::string sections, message, added;
    } cases[] = {
        {"structure { region { line { x = [0, 1] } binary { name = Foo } } }",
         "ERROR: Unknown material 'Foo' (RegionG::MaterialTypeG::initIndex)\n",
         "The region's item 'name' = \"Foo\" of group 'structure/region/binary' in "},
        {species + "structure { region { line { x = [0, 1] } contact { name = Left } } }",
         "ERROR: Unknown contact 'Left' (RegionG::ContactG::initIndex)\n",
         "The region's item 'name' = Left of group 'structure/region/contact' in "},
        {"structure { region { line { x = [0, 1] } doping { constant { name = D1 conc = 1 } } } }",
         "ERROR: Unknown impurity 'D1' (RegionG::DopingG::DopingTypeG::initIndex)\n",
         "The item 'name' = D1 of group 'structure/region/doping/constant' in "},
        {"structure { region { line { x = [0, 1] } contact { remove {} } } }",
         "\nValidation error in line 2 at group:\n'structure/region/contact'.\n\nRequired object 'name' is "
         "missing.\n\n",
         ""},
        {"structure { region { cone { base_x = [0, 1] base_y = [0, 1] top = [0, 0, 1] } } }",
         "\nERROR: Coordinates of one pair of base coordinates must be equal (SemiellipsoidG::doPrepare)\n",
         ""},
    };
    for (const auto& c : cases) {
        const Loaded l = load(c.sections);
        EXPECT_TRUE(l.result.stopped) << c.sections;
        EXPECT_EQ(l.result.code, -1);
        const std::string& text = l.result.text;
        EXPECT_EQ(text.substr(0, c.message.size()), c.message) << c.sections << "\n" << l.result.out;
        // substr() throws if the start lies past the end of the text; the min() turns a text that
        // is too short into a failed comparison instead.
        EXPECT_EQ(text.substr(std::min(c.message.size(), text.size()), c.added.size()), c.added)
            << c.sections << "\n"
            << text;
        // With an empty added the comparison above holds for any text, so here the whole text must
        // equal the message and nothing may follow it.
        if (c.added.empty()) {
            EXPECT_EQ(text, c.message) << c.sections;
        }
    }
}

TEST(QuantumSection, ModelsAndRegions) {
    const Loaded l =
        load("quantum { region { name = QW x = [10, 20] HH { } Gamma { } SO { accuracy = 1e-6 } "
             "kp_8band { lapack { } arpack_inv { } spurious_handling = [1, 2] } LH { arpack_inv { } } } }",
             [](const Input& in) {
                 ASSERT_EQ(in.quantum.regions.size(), 1u);
                 const auto& region = *in.quantum.regions[0];
                 // The input gives only x; the ranges of the other two axes then read as (0, 0).
                 EXPECT_EQ(region.y, (std::array<double, 2>{0, 0}));
                 EXPECT_EQ(region.z, (std::array<double, 2>{0, 0}));
                 // 2 is the value for neumann, the default the dump below prints for all three
                 // axes.
                 EXPECT_EQ(region.boundary.x, 2);
                 EXPECT_EQ(region.boundary.z, 2);
                 const auto& models = region.models;
                 ASSERT_EQ(models.size(), 5u);
                 std::vector<int> types;
                 for (const auto& m : models)
                     types.push_back(m->band().type);
                 // The models keep the order of the input, HH, Gamma, SO, kp_8band, LH, and are
                 // not sorted by type. The 8-band type is the sum of the four single ones: 1 + 8 +
                 // 16 + 32 = 57.
                 EXPECT_EQ(types, (std::vector<int>{8, 1, 32, 57, 16}));

                 // Gamma has an empty group, so what follows are the defaults of a model.
                 const auto& gamma = *models[1];
                 EXPECT_EQ(gamma.num_ev, 0);
                 EXPECT_EQ(gamma.accuracy, (std::array<double, 2>{1e-10, 1e-7}));
                 EXPECT_EQ(gamma.iterations, 500);
                 EXPECT_DOUBLE_EQ(gamma.cutoff, 0.3);
                 EXPECT_DOUBLE_EQ(gamma.shift, 0.1);
                 EXPECT_EQ(gamma.preconditioner, 1);
                 EXPECT_EQ(gamma.eigensolver, (std::array<int, 3>{2, 2, 2}));
                 EXPECT_TRUE(gamma.spurious_handling.empty());
                 EXPECT_EQ(gamma.band().degeneracy, 2);
                 EXPECT_EQ(gamma.linear_solver.abs_accuracy, (std::array<double, 3>{1e-8, 1e-8, 1e-8}));

                 // A single number for accuracy fills both entries, replacing the default pair
                 // 1e-10 and 1e-7.
                 EXPECT_EQ(models[2]->accuracy, (std::array<double, 2>{1e-6, 1e-6}));

                 const auto& kp = *models[3];
                 // This model names both lapack and arpack_inv and gets 1 throughout; LH below
                 // names only arpack_inv and gets 2, the same as the default.
                 EXPECT_EQ(kp.eigensolver, (std::array<int, 3>{1, 1, 1}));
                 EXPECT_EQ(kp.spurious_handling, (std::vector<double>{1, 2}));
                 EXPECT_EQ(kp.band().carrier, -1);
                 EXPECT_EQ(kp.band().numberOfBands, 8);
                 EXPECT_EQ(kp.band().degeneracy, 1);
                 EXPECT_EQ(kp.band().num_unique_valleys, 1);
                 EXPECT_TRUE(kp.band().valleys.empty());
                 EXPECT_EQ(models[4]->eigensolver, (std::array<int, 3>{2, 2, 2}));
             });
    ASSERT_FALSE(l.result.stopped) << l.result.out;
    // Matched as one piece, so the order of the lines and the wording are fixed as well as the
    // values.
    EXPECT_TRUE(has(l.dump, "---------\n Quantum \n---------\ndebuglevel = 2\nExchange correlation: none\n"
                            " Region: QW\nno_density = 0\nx = (10,20)\ny = (0,0)\nz = (0,0)\n"
                            "boundary_x = neumann\nboundary_y = neumann\nboundary_z = neumann\nHH: \n"
                            "band type = 8\ncarrier type = 1\ndegeneracy = 2\nnum_unique_valleys = 1\n"
                            "num_ev = 0\ncutoff = 0.3\nabs_cutoff = 0\naccuracy = 1e-10\niterations = 500\n"
                            "order = (15,20,20)\npreconditioner = 1\nGamma: \n"))
        << l.dump;
    EXPECT_TRUE(has(l.dump, "\nkp8Band: \nband type = 57\ncarrier type = -1\n")) << l.dump;
}

TEST(QuantumSection, SettingsAndStops) {
    const Loaded spin =
        load("quantum { exchange_correlation { initial_spin_pol = 0.2 } "
             "region { name = a x = [0, 1] boundary { x = dirichlet y = cbr } no_density = yes "
             "kp_6band { k_integration { max_symmetry = C2 } preconditioner = legendre } } }",
             [](const Input& in) {
                 // Leaving out type gives 0, printed as "none", yet the initial spin polarization
                 // is still read and dumped.
                 EXPECT_EQ(in.quantum.exchange_correlation.type, 0);
                 const auto& m = *in.quantum.regions[0]->models[0];
                 // The 6-band type is 8 + 16 + 32 = 56, the 8-band one without Gamma's 1.
                 EXPECT_EQ(m.band().type, 56);
                 EXPECT_EQ(m.band().numberOfBands, 6);
                 EXPECT_EQ(m.k_integration.max_symmetry, 2);
                 EXPECT_EQ(m.preconditioner, 2);
             });
    ASSERT_FALSE(spin.result.stopped) << spin.result.out;
    EXPECT_TRUE(has(spin.dump, "Exchange correlation: none\nInitial spin polarization: 0.2\n Region: a\n"
                               "no_density = 1\n"))
        << spin.dump;
    EXPECT_TRUE(has(spin.dump, "boundary_x = dirichlet\nboundary_y = cbr\nboundary_z = neumann\nkp6Band: \n"))
        << spin.dump;
    EXPECT_TRUE(has(spin.dump, "preconditioner = 2\nk_integration: \nrelative_size = 1\nnum_points = 10\n"
                               "num_subpoints = 5\nmax_symmetry = 2\n"))
        << spin.dump;
    // No check for a stop is needed: a stopped opening would leave the dump empty and the search
    // would fail.
    const Loaded lda = load("quantum { exchange_correlation { type = lsda } }");
    EXPECT_TRUE(has(lda.dump, "Exchange correlation: LSDA\n")) << lda.dump;

    // Names of quantum regions are compared without regard to case, so 'qw' clashes with 'QW'. The
    // region 'b' between them shows that the comparison is not limited to neighbours, and the
    // message uses the first spelling.
    const Loaded twice = load("quantum { region { name = QW x = [0, 1] } region { name = b x = [0, 1] } "
                              "region { name = qw x = [0, 1] } }");
    EXPECT_TRUE(twice.result.stopped);
    // The refusal's own line, then where the name comes again.
    EXPECT_EQ(twice.result.text.substr(0, twice.result.text.find('\n') + 1),
              "ERROR: Quantum region named 'QW' is duplicate (Input::doPrepare)!\n");
    EXPECT_TRUE(has(twice.result.text, "\nThe name comes again at group 'quantum/region' in "))
        << twice.result.text;
    EXPECT_TRUE(has(twice.result.text, "; it was given first at group 'quantum/region' in "))
        << twice.result.text;
    // Keywords are matched with their case: dirichlet in small letters was accepted above,
    // Dirichlet is not. The last input lacks the range in x. Only the stop and its code are
    // checked here, not the wording.
    for (const char* wrong :
         {"quantum { region { name = a x = [0, 1] Gamma { preconditioner = Chebyshev } } }",
          "quantum { region { name = a x = [0, 1] boundary { x = Dirichlet } } }",
          "quantum { region { name = a } }"}) {
        const Loaded l = load(wrong);
        EXPECT_TRUE(l.result.stopped) << wrong;
        EXPECT_EQ(l.result.code, -1) << wrong;
    }
}

TEST(OpticsSection, DefaultsAndGroups) {
    // name is the one item given, so everything else checked here is a default.
    const Loaded bare = load("optics { name = well }", [](const Input& in) {
        const auto& o = in.optics;
        EXPECT_EQ(o.getName(), "well");
        EXPECT_TRUE(o.interband && o.intraband && o.energy_allowed_only && o.spin_degeneracy);
        EXPECT_FALSE(o.spin_align);
        EXPECT_DOUBLE_EQ(o.energy_min, 0);
        EXPECT_DOUBLE_EQ(o.energy_max, 2);
        EXPECT_DOUBLE_EQ(o.energy_resolution, 0.001);
        EXPECT_DOUBLE_EQ(o.energy_broadening, 0.005);
        EXPECT_DOUBLE_EQ(o.k_integration.relative_size, 0.1);
        EXPECT_EQ(o.k_integration.num_points, 4);
        EXPECT_EQ(o.k_integration.num_subpoints, 0);
        EXPECT_EQ(o.k_integration.num_totalsubpoints, 128);
        EXPECT_EQ(o.k_integration.symmetry, 1);
        EXPECT_FALSE(o.test.overridekp.given);
        EXPECT_FALSE(o.test.synthesize.given);
        EXPECT_TRUE(o.polarizations.empty());
    });
    ASSERT_FALSE(bare.result.stopped) << bare.result.out;

    const Loaded groups =
        load("optics { name = well test { overridekp { } } polarization { name = TE re = [1, 0, 0] } "
             "polarization { name = TM re = [0, 0, 1] im = [0, 0.5] } }",
             [](const Input& in) {
                 const auto& kp = in.optics.test.overridekp;
                 // An empty group counts as given although none of its parameters is. The sum of
                 // the five flags being 0 shows that no single one was set.
                 EXPECT_TRUE(kp.given);
                 EXPECT_EQ(kp.EPGiven + kp.SGiven + kp.LGiven + kp.NGiven + kp.MGiven, 0);
                 EXPECT_FALSE(in.optics.test.synthesize.given);
                 EXPECT_EQ(in.optics.test.synthesize.E_up, -1);
                 const auto& p = in.optics.polarizations;
                 ASSERT_EQ(p.size(), 2u);
                 EXPECT_EQ(p[0]->getName(), "TE");
                 EXPECT_EQ(p[0]->im, (std::array<double, 3>{0, 0, 0}));
                 EXPECT_EQ(p[1]->getName(), "TM");
                 EXPECT_EQ(p[1]->re, (std::array<double, 3>{0, 0, 1}));
                 // im was given with two numbers; the missing third reads as 0.
                 EXPECT_EQ(p[1]->im, (std::array<double, 3>{0, 0.5, 0}));
             });
    ASSERT_FALSE(groups.result.stopped) << groups.result.out;
    const Loaded synth =
        load("optics { name = w test { synthesize { E = 4 HH_up = 2 } overridekp { EP = 20 } } }",
             [](const Input& in) {
                 const auto& t = in.optics.test;
                 EXPECT_TRUE(t.synthesize.given);
                 EXPECT_EQ(t.synthesize.E, 4);
                 EXPECT_EQ(t.synthesize.HH_up, 2);
                 // Layer counts and parameters are told apart from absent ones in two ways: unset
                 // members of synthesize hold -1, while overridekp keeps a separate flag beside
                 // each value, as EPGiven does for EP.
                 EXPECT_EQ(t.synthesize.LH, -1);
                 EXPECT_EQ(t.overridekp.EPGiven, 1);
                 EXPECT_DOUBLE_EQ(t.overridekp.EP, 20);
             });
    ASSERT_FALSE(synth.result.stopped) << synth.result.out;
    // The name is required: the same kind of section with another item but no name stops.
    const Loaded unnamed = load("optics { debuglevel = 1 }");
    EXPECT_TRUE(unnamed.result.stopped);
}

// Donors of overlapping regions add up unless the later region's profiles begin with "remove".
TEST(StructureSection, OverlappingDonors) {
    // Profiles work in the order written, so a "remove" at the end also clears what its own region
    // has just added: 1e18, 2e18, then 0. A "remove" naming D2 leaves D1 alone, and the sum stays
    // 2e18.
    const struct {
        const char* second;
        double donors;
    } cases[] = {{"constant { name = D1 conc = 1e18 }", 2e18},
                 {"remove { } constant { name = D1 conc = 1e18 }", 1e18},
                 {"remove { name = D2 } constant { name = D1 conc = 1e18 }", 2e18},
                 {"constant { name = D1 conc = 1e18 } remove { }", 0}};
    for (const auto& c : cases) {
        const std::string text = species +
                                 "structure { region { line { x = [0, 10] } binary { name = GaAs } "
                                 "doping { constant { name = D1 conc = 1e18 } } }\n"
                                 "region { line { x = [5, 10] } doping { " +
                                 c.second + " } } }\n";
        const Loaded l = load(text, [&](const Input& in) {
            EXPECT_NEAR(cellAt(in.structure, {7, 0, 0}).donors[0], c.donors, 1e6) << c.second;
            // x = 2 lies in the first region only, so whatever the second one does must not reach
            // it.
            EXPECT_NEAR(cellAt(in.structure, {2, 0, 0}).donors[0], 1e18, 1e6) << c.second;
        });
        ASSERT_FALSE(l.result.stopped) << c.second << l.result.out;
    }
}
