// The reader of "$electrolyte" with the buffers of the shipped database and
// of the input: the records and their inquiry functions on good input, and
// the framed reports of bad input, on a one-dimensional domain 0 .. 200 nm.
#include "bio/electrolyte_data.hpp"
#include "bio/ion_inquiry_funcs.hpp"
#include "bio/mod_ion_content.hpp"
#include "bio/read_ion_info.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"

#include "sq3_reader_fixture.hpp"

#include <string>
#include <vector>

namespace {

namespace ei = sq3::mod_electrolyteinquiryfuncs;
namespace ec = sq3::mod_electrolytecontent;

const std::string frame = "!--------------------------------------------------------------!\n"
                          "! Got troubles in SUBROUTINE ReadElectrolyteData.              !\n"
                          "!--------------------------------------------------------------!\n\n";

class Electrolytes : public sq3_reader_fixture {
  protected:
    void SetUp() override {
        sq3_reader_fixture::SetUp();
        write("keywords.in", keyword_blocks("$electrolyte", "$buffer-constant-A(T)"));
        start();
    }
    void start() {
        read_database();
        sq3::module_common_masks::domain_dimension = 1;
        sq3::module_common_masks::mask_domain_to_xyz = {1};
    }
    static void reader() { sq3::mod_readelectrolyteinfo::readelectrolyteinfo({{0.0, 200.0}}); }
    std::string read(const std::string& in) { return run(in, reader); }
    std::string read_stops(const std::string& in) { return run_stops(in, reader); }
};

// One electrolyte block with `more` specifiers.
std::string electrolyte(const std::string& more, int number = 1) {
    return "$electrolyte\n electrolyte-number = " + std::to_string(number) +
           " electrolyte-region = 100d0 200d0 pH-value = 7d0\n electrolyte-equation = Poisson-Boltzmann\n" +
           more + "\n$end_electrolyte\n";
}
const std::string no_buffer = " include-buffer = no";

} // namespace

TEST_F(Electrolytes, RecordsOfAGoodInput) {
    const std::string out = read(
        replaced(electrolyte(" include-buffer = no pH-value-sweep-active = yes pH-value-sweep-step-size = 1d0"
                             " pH-value-sweep-number-of-steps = 7"),
                 "Poisson-Boltzmann", "Debye-Hueckel-approximation"));
    EXPECT_TRUE(
        has_line(out, " ReadElectrolyteData: In principle, PhiInfinityV could be read in from input file."))
        << out;
    EXPECT_TRUE(has_line(out, " 'extended-Poisson-Boltzmann' set to 'no'. (default)")) << out;
    EXPECT_TRUE(ec::electrolytepresentl);
    ASSERT_EQ(ei::number_of_all_electrolytes(), 1);
    EXPECT_EQ(ei::name_of_electrolyteequation(1), "Debye-Hueckel-app");
    EXPECT_DOUBLE_EQ(ei::electrolyte_conc_ions(1), 1e-7);
    EXPECT_EQ(ei::electrolyteregionofions(1), (std::vector<double>{100, 200}));
    EXPECT_TRUE(ei::phsweepactive(1));
    EXPECT_EQ(ei::phsweepnumberofsteps(1), 7);
    EXPECT_EQ(ei::name_of_buffer(1), "---");
    EXPECT_FALSE(ei::pka_spatialdependence(1) || ei::pka_temperaturedependence(1));
    EXPECT_EQ(ei::localdielectricconstant(1), "constant-water-density");
    // The A(T) table of the database: 0 .. 60 C in steps of 5.
    ASSERT_EQ(ec::temperaturedatav.size(), 13u);
    EXPECT_EQ(ec::constantav[5], 0.5115);
    EXPECT_EQ(ec::centigrade2kelvin, 273.15);
}

TEST_F(Electrolytes, BuffersOfTheDatabaseAndTheInput) {
    read(electrolyte(" include-buffer = yes buffer-name = PBS buffer-concentration = 0.01d0"));
    EXPECT_EQ(ei::number_of_all_bufferions(1), 4);
    EXPECT_EQ(ei::get_pka_values(1), (std::vector<double>{2.148, 7.198, 12.35}));
    EXPECT_EQ(ei::name_of_bufferions(1)[2], "PO4---");
    EXPECT_TRUE(ei::pka_spatialdependence(1) && ei::pka_ionicstrengthdependence(1));
    // An input definition of the same name replaces the database's, and an
    // input table replaces the A(T) table.
    reset_state();
    start();
    read(electrolyte(" include-buffer = yes buffer-name = PBS buffer-concentration = 0.01d0") +
         "$buffer-solutions buffer-name = PBS number-of-ions = 2 ion-valency = 1d0 -1d0\n"
         " ion-name-1 = K+ ion-name-2 = X- pKa = 6d0 dpKa_dT = 0d0 z_acid = 0d0 $end_buffer-solutions\n"
         "$buffer-constant-A(T) constant-Centigrade-to-Kelvin = 0d0 T_A(T) = 300d0 0.51d0 "
         "$end_buffer-constant-A(T)\n");
    EXPECT_EQ(ei::number_of_all_bufferions(1), 2);
    EXPECT_EQ(ei::get_pka_values(1), std::vector<double>{6.0});
    EXPECT_EQ(ec::temperaturedatav, std::vector<double>{300.0});
    EXPECT_EQ(ec::centigrade2kelvin, 0.0);
}

TEST_F(Electrolytes, BlocksInAnyOrderFillTheirRecords) {
    read(replaced(electrolyte(no_buffer, 2), "pH-value = 7d0", "pH-value = 4d0") + electrolyte(no_buffer, 1));
    EXPECT_EQ(ei::electrolyte_ph_value(2), 4.0);
    EXPECT_EQ(ei::electrolyte_ph_value(1), 7.0);
    reset_state();
    start();
    const std::string out = read_stops(electrolyte(no_buffer, 2) + electrolyte(no_buffer, 3));
    for (const char* l :
         {" smallest electrolyte number  =            2", " largest  electrolyte number  =            3",
          " total number of electrolytes =            2"})
        EXPECT_TRUE(has_line(out, l)) << l << "\n" << out;
}

TEST_F(Electrolytes, BadInputStops) {
    struct bad_case {
        const char* what;
        std::string in;
        std::vector<std::string> lines;
        bool framed = true;
    };
    const std::string buffer = " include-buffer = yes buffer-name = B buffer-concentration = 0.01d0";
    const auto define = [](const std::string& pka) {
        return "$buffer-solutions buffer-name = B number-of-ions = 3 ion-valency = 1d0 -1d0 -2d0\n"
               " ion-name-1 = K+ ion-name-2 = X- ion-name-3 = Y-- pKa = " +
               pka + " dpKa_dT = 0d0 0d0 z_acid = 0d0 -1d0 $end_buffer-solutions\n";
    };
    const bad_case cases[] = {
        {"sweep beyond pH 14",
         electrolyte(no_buffer + " pH-value-sweep-active = yes pH-value-sweep-step-size = 1d0"
                                 " pH-value-sweep-number-of-steps = 8"),
         {" Requirement: pH + NumberOfSteps * StepSize <= 14", " But I found:   15.000000000000000"}},
        {"extended Poisson-Boltzmann No",
         electrolyte(no_buffer + " extended-Poisson-Boltzmann = No"),
         {" 'extended-Poisson-Boltzmann' must be either 'PMF' or 'no'."},
         false},
        {"pH 14.5",
         replaced(electrolyte(no_buffer), "pH-value = 7d0", "pH-value = 14.5d0"),
         {" The pH value must be within the range 0 <= pH <= 14."}},
        {"four region values",
         replaced(electrolyte(no_buffer), "100d0 200d0", "0d0 1d0 2d0 3d0"),
         {" Wrong dimension for input array:"}},
        {"region beyond the domain",
         replaced(electrolyte(no_buffer), "100d0 200d0", "100d0 250d0"),
         {" electrolyte-number            1  out of simulation domain!"},
         false},
        {"lower-case equation",
         replaced(electrolyte(no_buffer), "Poisson-Boltzmann", "poisson-boltzmann"),
         {" electrolyte-equation = poisson-boltzmann"}},
        {"include-buffer missing", electrolyte(""), {" Missing input:", " Last specifier: include-buffer"}},
        {"dielectric limit below 1",
         electrolyte(
             no_buffer +
             " local-dielectric-constant = hydrophobic local-dielectric-constant-min-max = 0.5d0 80d0"),
         {" Dielectric constants cannot be smaller than 1."}},
        {"buffer defined nowhere", electrolyte(buffer), {" solution named B"}},
        {"decreasing pKa", electrolyte(buffer) + define("5d0 3d0"), {" pKa_1 < pKa_2 < pKa_3 < ... < pKa_n"}},
        {"an ion name twice",
         electrolyte(buffer) +
             "$buffer-solutions buffer-name = B number-of-ions = 3 ion-valency = 1d0 -1d0 -2d0\n"
             " ion-name-1 = K+ ion-name-2 = X- ion-name-3 = K+ pKa = 3d0 4d0 dpKa_dT = 0d0 0d0"
             " z_acid = 0d0 -1d0 $end_buffer-solutions\n",
         {" I have:K+" + std::string(87, ' ') + "X-" + std::string(87, ' '), " Incorrect entry: K+"}},
        {"negative offset to kelvin",
         electrolyte(no_buffer) +
             "$buffer-constant-A(T) constant-Centigrade-to-Kelvin = -1d0 T_A(T) = 1d0 0.5d0 "
             "$end_buffer-constant-A(T)\n",
         {" I expect that the value should be positive."}},
        {"equal temperatures",
         electrolyte(no_buffer) +
             "$buffer-constant-A(T) constant-Centigrade-to-Kelvin = 0d0 T_A(T) = 1d0 0.5d0 "
             "1d0 0.5d0 $end_buffer-constant-A(T)\n",
         {" T_1 < T_2 < T_3 < ... < T_n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string out = read_stops(c.in);
        if (c.framed) {
            EXPECT_NE(out.find(frame), std::string::npos) << out;
        }
        for (const auto& l : c.lines)
            EXPECT_TRUE(has_line(out, l)) << "missing: [" << l << "]\n" << out;
        reset_state();
        start();
    }
}

TEST_F(Electrolytes, WithoutElectrolytesNoBufferIsRead) {
    // The input buffer block lacks its definition: reading it would stop.
    EXPECT_EQ(read("$buffer-solutions buffer-name = --- $end_buffer-solutions\n"), "");
    EXPECT_FALSE(ec::electrolytepresentl);
    EXPECT_EQ(ei::number_of_all_electrolytes(), 0);
    EXPECT_TRUE(ec::temperaturedatav.empty());
}

namespace {

namespace ii = sq3::mod_ion_inquiry_funcs;

class Ions : public Electrolytes {
  protected:
    void SetUp() override {
        sq3_reader_fixture::SetUp();
        write("keywords.in", keyword_blocks("$electrolyte", "$buffer-constant-A(T)") + "\n" +
                                 keyword_blocks("$electrolyte-ion-content", "$electrolyte-ion-content"));
        start();
    }
    static void both() {
        reader();
        sq3::mod_read_ion_info::read_ion_info({{0.0, 200.0}});
    }
    static std::string ions(const std::string& entries) {
        return "$electrolyte-ion-content\n" + entries + "$end_electrolyte-ion-content\n";
    }
    static std::string ion(int n, const std::string& name, double c, double z,
                           const std::string& region = "100d0 200d0") {
        std::string s = " ion-number = " + std::to_string(n);
        if (!name.empty()) s += " ion-name = " + name;
        return s + " ion-concentration = " + std::to_string(c) + "d0 ion-valency = " + std::to_string(z) +
               "d0" + " ion-region = " + region + "\n";
    }
};

} // namespace

TEST_F(Ions, TableOfInputWaterAndCounterIons) {
    const std::string out =
        run(electrolyte(no_buffer) + ions(ion(2, "Cl-", 0.1, -1) + ion(1, "Na+", 0.1, 1)), both);
    ASSERT_EQ(ii::number_of_all_ions(), 6);
    const std::vector<std::string> names{"Na+", "Cl-", "H3O+", "OH-", "anion-", "cation+"};
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(ii::name_of_ion(i), names[static_cast<std::size_t>(i - 1)]);
    EXPECT_EQ(ii::concentration_of_ion(4), 1e-7);
    EXPECT_EQ(ii::region_of_ion(5), (std::vector<double>{100, 200}));
    EXPECT_TRUE(sq3::mod_ion_content::ion_presentl);
    EXPECT_TRUE(has_line(out, " No buffer ions included.")) << out;
    EXPECT_TRUE(has_line(out, " ion no.           =   2   (Cl-)")) << out;
    EXPECT_TRUE(has_line(out, "     valency       =  -1.000")) << out;
    EXPECT_TRUE(has_line(out, "   total charge density =        0.000000000E+00 [e mol/l]")) << out;
    // With a buffer of two ions they follow the input ions, at 0 M; an ion
    // without a name is named by its number.
    reset_state();
    start();
    const std::string buffered =
        run(electrolyte(" include-buffer = yes buffer-name = HEPES buffer-concentration = 0.01d0") +
                ions(ion(1, "", 0.1, 1) + ion(2, "Cl-", 0.1, -1)),
            both);
    ASSERT_EQ(ii::number_of_all_ions(), 8);
    EXPECT_EQ(ii::name_of_ion(1), "ion_001");
    EXPECT_EQ(ii::name_of_ion(3), "HEPES-");
    EXPECT_EQ(ii::concentration_of_ion(3), 0.0);
    EXPECT_TRUE(has_line(buffered, "  2 buffer ions included.")) << buffered;
}

TEST_F(Ions, BadIonInputStops) {
    struct bad_case {
        const char* what;
        std::string in;
        std::vector<std::string> lines;
    };
    const bad_case cases[] = {
        {"not neutral",
         electrolyte(no_buffer) + ions(ion(1, "Na+", 0.1, 1) + ion(2, "Cl-", 0.05, -1)),
         {"   total charge density =       50.000000000E-03 [e mol/l]",
          " Apparently, the electrolyte is not neutral."}},
        {"numbers 2, 3",
         electrolyte(no_buffer) + ions(ion(2, "Na+", 0.1, 1) + ion(3, "Cl-", 0.1, -1)),
         {"! Got troubles in SUBROUTINE read_ion_info.                    !",
          " Found unexpected input for ion-number. Minimum ion-number",
          " number must be >1<, however I found            2"}},
        {"numbers 1, 3",
         electrolyte(no_buffer) + ions(ion(1, "Na+", 0.1, 1) + ion(3, "Cl-", 0.1, -1)),
         {" total number ions   =            3"}},
        {"region of four values",
         electrolyte(no_buffer) + ions(ion(1, "Na+", 0.1, 1, "0d0 1d0 2d0 3d0")),
         {"! Got troubles in SUBROUTINE read_ion_data.                    !",
          " Wrong dimension for input array:"}},
        {"region beyond the domain",
         electrolyte(no_buffer) + ions(ion(1, "Na+", 0.1, 1, "100d0 201d0")),
         {" ion-number            1  out of simulation domain!"}},
        {"no valency",
         electrolyte(no_buffer) + ions(" ion-number = 1 ion-concentration = 0.1d0\n"),
         {" Missing input:", " Last specifier: ion-valency"}},
        {"ions without an electrolyte",
         ions(ion(1, "Na+", 0.1, 1)),
         {" but the input defines none with '$electrolyte'."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string out = run_stops(c.in, both);
        for (const auto& l : c.lines)
            EXPECT_TRUE(contains(out, l + "\n")) << "missing: [" << l << "]\n" << out;
        reset_state();
        start();
    }
}

TEST_F(Electrolytes, ASecondDatabaseTableReplacesTheFirst) {
    reset_state();
    read_database("$end_buffer-constant-A(T)",
                  "  constant-Centigrade-to-Kelvin = 0d0  T_A(T) = 300d0 0.5d0 310d0 0.52d0\n"
                  "$end_buffer-constant-A(T)");
    sq3::module_common_masks::domain_dimension = 1;
    sq3::module_common_masks::mask_domain_to_xyz = {1};
    read(electrolyte(no_buffer));
    EXPECT_EQ(ec::temperaturedatav, (std::vector<double>{300.0, 310.0}));
    EXPECT_EQ(ec::constantav, (std::vector<double>{0.5, 0.52}));
    EXPECT_EQ(ec::centigrade2kelvin, 0.0);
}
