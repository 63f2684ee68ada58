// The converters' structure input: the atomic layers as a checked stack of
// cation and anion planes (atom numbers, fractions, the stops of bad counts,
// names, contents and stackings), the settings it copies, a second call that
// fills everything anew, and the bulk material with its in-plane strain.
#include "electronic_structure/TightBinding/Rashba_to_Cinchel/inputparser_r2t.hpp"
#include "electronic_structure/TightBinding/layer_inquiry_funcs.hpp"
#include "electronic_structure/TightBinding/tight_binding/get_control_cinchel.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"

#include <gtest/gtest.h>

#include "sq3_imported_strain.hpp"
#include "sq3_test_helpers.hpp"

#include <string>
#include <vector>

namespace {

namespace cc = sq3::mod_cinchel_control;
namespace gi = sq3::general_input;
namespace lm = sq3::lattice_mod;
namespace ip = sq3::mod_inputparser;

// One component of an atomic plane: an atom name and its fraction of the plane, so the contents of
// a valid plane add up to 1.
struct species {
    std::string name;
    double content;
};

// The parser takes its input from global tables and leaves its results in others, so SetUp fills a
// complete valid set of settings after a reset and each test adds only its own stack. The reset in
// TearDown keeps these globals from reaching the next test.
class ConverterStructure : public ::testing::Test {
  protected:
    // Atom numbers are positions in this table counted from 1, so "Ga" in entry 0 becomes atom 1
    // and "As" becomes atom 11.
    sq3::mod_materialinput::atom_table atomv = sq3::mod_materialinput::atom_names();

    void SetUp() override {
        sq3::run_state::reset_all();
        cc::calculateeigenvectorsc = "no";
        cc::k_vectors_sampletypec = "band";
        cc::k_vectorv = {1.0, 0.5, 0.0};
        cc::powerofdistancedependence = 2.0;
        cc::potentialenergyleft = 0.1;
        cc::potentialenergyright = -0.2;
        sq3::type_material_info m;
        m.material_name = "GaAs_substrate";
        // In nm, whereas the parser stores the lateral constant in Angstrom: 0.56533 becomes
        // 5.6533.
        m.substrate_lattice_constants = {0.56533, 0.56533, 0.56533};
        sq3::module_type_material_info::material_info = {m};
    }
    void TearDown() override { sq3::run_state::reset_all(); }

    // One layer per entry: one species (content 1, copied into slot 2 with
    // content 0) or two.
    static void layers(const std::vector<std::vector<species>>& stack) {
        // The table is global, so it is emptied first; the numbering below counts from its current
        // size and must restart at 1 for each stack.
        auto& t = sq3::mod_params_layer::params_layer;
        t.clear();
        for (const auto& l : stack) {
            sq3::mod_params_layer::type_atomic_layer r;
            r.layer_number = static_cast<int>(t.size()) + 1;
            r.ions[0] = {l[0].name, l[0].content};
            // A pure plane repeats its name with content 0, so slot 2 still holds a valid atom
            // name and the sum stays 1.
            r.ions[1] = l.size() > 1 ? sq3::mod_params_layer::type_layer_ion{l[1].name, l[1].content}
                                     : sq3::mod_params_layer::type_layer_ion{l[0].name, 0.0};
            t.push_back(r);
        }
    }
    static std::vector<std::vector<species>> planes(const std::vector<std::string>& names) {
        std::vector<std::vector<species>> s;
        for (const auto& n : names)
            s.push_back({{n, 1.0}});
        return s;
    }
    ip::stack_size parse(std::string* printed = nullptr) {
        sq3::out::capture cap;
        const ip::stack_size r = ip::inputparser(atomv);
        if (printed) *printed = cap.str();
        return r;
    }
    // Parses, which must stop; the printed lines and the stop's text, joined.
    std::string parse_stops() {
        // Declared outside the try block so that the lines printed before the stop can still be
        // read in the handler.
        sq3::out::capture cap;
        try {
            ip::inputparser(atomv);
        } catch (const sq3::stop_exception& e) {
            EXPECT_EQ(e.status(), 1);
            // The added "STOP " lets an expected text say whether it belongs to the stop's message
            // or to the lines printed before it.
            return cap.str() + "STOP " + e.message();
        }
        ADD_FAILURE() << "no stop; printed:\n" << cap.str();
        return cap.str();
    }
};

TEST_F(ConverterStructure, StackOfPlanesAndSettings) {
    layers(planes({"Ga", "As", "Ga", "As", "Al", "As", "Al", "As"}));
    std::string printed;
    const ip::stack_size r = parse(&printed);
    EXPECT_EQ(r.nr_layers, 8);
    // Ten matrix rows per layer: 8 layers give 80.
    EXPECT_EQ(r.ham_dim, 80);
    const int expected[] = {1, 11, 1, 11, 2, 11, 2, 11};
    for (int l = 1; l <= 8; ++l) {
        EXPECT_EQ(lm::layatomm(1, l), expected[l - 1]) << l;
        EXPECT_EQ(lm::layatomm(2, l), expected[l - 1]) << l;
        EXPECT_EQ(lm::layconcm(1, l), 1.0);
        EXPECT_EQ(lm::layconcm(2, l), 0.0);
    }
    // The unit conversion may round, hence the comparison within a few units in the last place
    // instead of an exact one.
    EXPECT_DOUBLE_EQ(lm::a_lateral, 5.6533);
    EXPECT_EQ(gi::eigvec_flag, 'N');
    EXPECT_EQ(gi::ktypeC, "band");
    EXPECT_EQ(gi::kx0, 1.0);
    EXPECT_EQ(gi::ky0, 0.5);
    EXPECT_EQ(gi::eta, 2.0);
    // The two potential nodes sit on the first and the last layer, which is what the potential
    // ramp of the layer parameters demands of them.
    EXPECT_EQ(gi::lay_potv, (std::array<int, 2>{1, 8}));
    EXPECT_EQ(gi::pot_nodev, (std::array<double, 2>{0.1, -0.2}));
    // Must hold before the next line indexes the vector; entry 4 counted from 0 is layer 5, the
    // first Al plane.
    ASSERT_EQ(cc::ionv.size(), 8u);
    EXPECT_EQ(cc::ionv[4].name1, "Al");
    for (const char* line :
         {"number of layers: nr_layers = 8", "k-vectors-sample-type = band (ktypeC)", "eigvec_flag = N",
          "lateral lattice constant: a_lateral = 0.56533000000000000 [nm]",
          "potential energy added to last layer = -0.20000000000000001 [eV]",
          "layer 5 :", "Al 1.0000000000000000"})
        EXPECT_TRUE(test_support::has_words(printed, line)) << line << "\n" << printed;
    // The word match above accepts this line with a single blank, so the double blank in the
    // printed text needs an exact check of its own.
    EXPECT_TRUE(test_support::contains(printed, " potential energy added to last  layer =")) << printed;
}

TEST_F(ConverterStructure, AlloyPlanesAndTwoCharacterNames) {
    // Layer 3 is named "GaAs" but must come out as atom 1: only the first two characters of a name
    // count. Layers 1 and 4 put two cations and two anions on one plane, which is allowed because
    // neither mixes the kinds.
    layers({{{"Ga", 0.7}, {"In", 0.3}}, {{"As", 1.0}}, {{"GaAs", 1.0}}, {{"As", 0.5}, {"P", 0.5}}});
    parse();
    EXPECT_EQ(lm::layatomm(1, 1), 1);
    EXPECT_EQ(lm::layatomm(2, 1), 3);
    EXPECT_EQ(lm::layconcm(1, 1), 0.7);
    EXPECT_EQ(lm::layconcm(2, 1), 0.3);
    EXPECT_EQ(lm::layatomm(1, 3), 1);
    EXPECT_EQ(lm::layatomm(1, 4), 11);
    EXPECT_EQ(lm::layatomm(2, 4), 12);
}

TEST_F(ConverterStructure, SecondCallFillsTheTablesAnew) {
    // A bias sweep runs the converter at every step.
    layers(planes({"Ga", "As", "Ga", "As", "Al", "As", "Al", "As"}));
    parse();
    cc::potentialenergyright = 0.5;
    // Shorter than the first stack and with other atoms, so a table that kept its old size or
    // entries would show up in the checks below.
    layers(planes({"In", "Sb", "Al", "P"}));
    const ip::stack_size r = parse();
    EXPECT_EQ(r.ham_dim, 40);
    EXPECT_EQ(lm::layatomm.extent(2), 4);
    EXPECT_EQ(lm::layatomm(1, 1), 3);
    EXPECT_EQ(lm::layatomm(1, 4), 12);
    EXPECT_EQ(gi::lay_potv, (std::array<int, 2>{1, 4}));
    EXPECT_EQ(gi::pot_nodev[1], 0.5);
    EXPECT_EQ(cc::ionv.size(), 4u);
}

TEST_F(ConverterStructure, BadStacksStop) {
    struct c {
        std::vector<std::vector<species>> stack;
        std::string text;
    };
    const std::vector<std::string> eight = {"Ga", "As", "Ga", "As", "Al", "As", "Al", "As"};
    // 404 alternating planes pass the tests for at least 4 layers and for a multiple of 4, so only
    // the size limit can stop them: they would need 4040 rows.
    std::vector<std::string> many(404, "Ga");
    for (std::size_t i = 1; i < many.size(); i += 2)
        many[i] = "As";
    // Each stack breaks one rule and keeps those tested before it, so the text identifies the
    // check that fired. Six planes, for instance, are enough but no multiple of 4, and 0.5 + 0.4
    // leaves a sum of 0.9. Mixed planes have separate messages for the first, an inner and the
    // last layer.
    const c cases[] = {
        {planes({"Ga", "As", "Ga"}), " Error cinchel: number of layers must be >= 4."},
        {planes({"Ga", "As", "Ga", "As", "Ga", "As"}),
         " Error cinchel: number of layers must be multiple of 4, e.g. 4, 8, 12, ..."},
        {planes(many), "STOP ERROR - max dimension of H set in module exceeded"},
        {planes({"ga", "As", "Ga", "As"}), "STOP ERROR - invalid material in input"},
        {{{{"Ga", 0.5}, {"ga", 0.5}}, {{"As", 1}}, {{"Ga", 1}}, {{"As", 1}}},
         "STOP ERROR - invalid material in input"},
        {{{{"Ga", 0.5}, {"In", 0.4}}, {{"As", 1}}, {{"Ga", 1}}, {{"As", 1}}},
         "STOP ERROR concentrations do not add to 1.0 in each layer"},
        {planes({"As", "Ga", "As", "Ga"}), "STOP ERROR first layer must be cation-layer presently"},
        {{{{"Ga", 0.5}, {"As", 0.5}}, {{"As", 1}}, {{"Ga", 1}}, {{"As", 1}}},
         "STOP ERROR in first layer appear mixed anions cations"},
        {{{{"Ga", 1}}, {{"As", 0.5}, {"Ga", 0.5}}, {{"Ga", 1}}, {{"As", 1}}},
         "STOP ERROR in one layer appear mixed anions cations"},
        {{{{"Ga", 1}}, {{"As", 1}}, {{"Ga", 1}}, {{"As", 0.5}, {"Ga", 0.5}}},
         "STOP ERROR in last layer appear mixed anions cations"},
        {planes({"Ga", "As", "As", "Ga"}),
         "STOP  ERROR input sequence does not alternate cation and anion layers"},
    };
    for (const c& k : cases) {
        layers(k.stack);
        const std::string printed = parse_stops();
        EXPECT_TRUE(test_support::contains(printed, k.text)) << printed;
    }
    // The largest stack shown to pass: 400 layers give 4000 rows, four layers fewer than the case
    // that stops.
    std::vector<std::string> four_hundred(many.begin(), many.begin() + 400);
    layers(planes(four_hundred));
    EXPECT_EQ(parse().ham_dim, 4000);

    // A valid stack again, so that the setting changed next is the only cause of the stop.
    layers(planes(eight));
    // The comparison is case-sensitive: "Yes" stops, while "yes" below gives 'V'. The message
    // shows the value padded with blanks.
    cc::calculateeigenvectorsc = "Yes";
    EXPECT_TRUE(test_support::contains(parse_stops(), " Error cinchel: CalculateEigenvectorsC ill-defined. "
                                                      "CalculateEigenvectorsC = Yes                 \n"));
    cc::calculateeigenvectorsc = "yes";
    parse();
    EXPECT_EQ(gi::eigvec_flag, 'V');
}

TEST_F(ConverterStructure, BulkMaterialAndInPlaneStrain) {
    sq3::module_cluster_to_material::cluster_to_material = {1};
    sq3::mod_belongs_to_cluster::belongs_to_cluster = {1, 1};
    // The in-plane components are equal, as a biaxial strain requires; the parser returns their
    // common value 0.01, while the differing zz value -0.009 appears only in the printed tensor.
    test_support::import_strain(2, [](int) {
        return sq3::matrix3{{{0.01, 0.0, 0.0}, {0.0, 0.01, 0.0}, {0.0, 0.0, -0.009}}};
    });
    sq3::out::capture cap;
    const ip::bulk_input r = ip::inputparser_bulk(4);
    // The argument is the length of the returned name: 4 cuts "GaAs_substrate" to "GaAs", and 16
    // pads its 14 characters with two blanks.
    EXPECT_EQ(r.material_name, "GaAs");
    EXPECT_EQ(r.strain, 0.01);
    EXPECT_EQ(ip::inputparser_bulk(16).material_name, "GaAs_substrate  ");
    EXPECT_EQ(gi::kx0, 1.0);
    const std::string printed = cap.str();
    EXPECT_TRUE(test_support::contains(printed, " (    0.000000000    0.000000000   -0.009000000 )\n"))
        << printed;
    EXPECT_TRUE(test_support::contains(
        printed,
        " biaxial strain that is used for further tight-binding calculations:  eps_|| = eps_xx = eps_yy = "
        "   0.010000000\n"))
        << printed;
}

} // namespace
