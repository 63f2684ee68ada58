// The material-parameter export: the directory, the column files of
// "$output-material", and the files in the database's keyword syntax.
#include "output/out_in.hpp"

#include "../setup_structure/material_setup_fixture.hpp"

#include "common/system_specific_module.hpp"
#include "control_routines/flow_control.hpp"
#include "input_parser/band_parameters/energy/cb_vb_energy.hpp"
#include "input_parser/band_parameters/kp_parameters.hpp"
#include "input_parser/band_parameters/masses/cb_vb_masses.hpp"
#include "input_parser/elastic_constants/elastic_constants.hpp"
#include "main/outer_sweep.hpp"
#include "store_data/potentials/potentials.hpp"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
namespace oi = sq3::module_out_in;

namespace {

// A file that cannot be opened gives an empty list and no error, so callers assert the number of
// lines before they index.
std::vector<std::string> file_lines(const fs::path& p) {
    std::ifstream f(p);
    std::vector<std::string> l;
    for (std::string s; std::getline(f, s);)
        l.push_back(s);
    return l;
}

// The values of a line after " = ", D exponents read as E.
std::vector<double> values_after(const std::string& line, const std::string& start) {
    // Only the length of start is used; that the line really begins with it is up to the caller.
    // Removing it first matters for lines such as "!band-gaps", whose own leading mark would
    // otherwise be taken for the start of the trailing comment.
    std::vector<double> v;
    std::string rest = line.substr(start.size());
    rest = rest.substr(0, rest.find('!'));
    for (char& c : rest)
        if (c == 'D') c = 'E';
    // Reading ends at the first word that is not a number, which is why the exponent letter has to
    // be replaced beforehand.
    std::istringstream in(rest);
    for (double d; in >> d;)
        v.push_back(d);
    return v;
}

// The result points into the list passed in, so that list must outlive it and stay unchanged; a
// temporary must not be passed. The first match wins, and null means that no line has this start.
const std::string* line_starting(const std::vector<std::string>& lines, const std::string& start) {
    for (const auto& l : lines)
        if (l.rfind(start, 0) == 0) return &l;
    return nullptr;
}

// An input without "$output-material". Its section has to match the "$other" entry that SetUp adds
// to the keyword file.
const std::string no_section = "$other\n x = 1\n$end_other\n";

} // namespace

// Runs the export on devices that each test describes itself, with the input text checked against
// a small keyword file.
class MaterialExportTest : public MaterialSetupFixture {
  protected:
    // The base fixture is set up first, since the keyword file and the output directory set here
    // build on its state.
    void SetUp() override {
        MaterialSetupFixture::SetUp();
        write("keywords.in", keyword_blocks("$output-material", "$output-material") +
                                 "$other optional\nx integer optional\n$end_other optional\n");
        sq3::system_specific_module::outputdirc = "out/";
    }
    // Without a step the files go straight into the material directory; with one they go into a
    // subdirectory for that step, such as ind002 for 2.
    std::string export_with(const std::string& input, std::optional<int> step = std::nullopt) {
        return run(input, [step] { oi::out_in(step); });
    }
};

TEST_F(MaterialExportTest, WithoutSectionEveryMaterialGetsItsDatabaseBlock) {
    device({{1, "GaAs"}}, {{grid_test::even_planes(3)}});
    const std::string text = export_with(no_section);
    EXPECT_TRUE(has_line(text, " Writing material parameters to directory = out/material_parameters/"))
        << text;
    EXPECT_TRUE(has_line(text, " Writing material parameters for material 'GaAs' to file:")) << text;
    EXPECT_EQ(sq3::mod_materialparameters::materialdirectory_out_c, "out/material_parameters/");
    const fs::path file = "out/material_parameters/MaterialParameters_Material001_GaAs.dat";
    ASSERT_TRUE(fs::exists(file)) << text;
    // One material must give exactly one file: without the section no column files are written
    // beside it.
    EXPECT_EQ(std::count_if(fs::directory_iterator("out/material_parameters"), fs::directory_iterator(),
                            [](const auto&) { return true; }),
              1);

    const auto l = file_lines(file);
    ASSERT_GT(l.size(), 40u);
    // The frame is 92 characters wide, and other rows are padded to it: "$binary-zb-default" has
    // 18 characters, 73 blanks follow, and the closing mark is the 92nd.
    const std::string frame = "!" + std::string(90, '-') + "!";
    EXPECT_EQ(l[0], frame);
    EXPECT_EQ(l[1], "$binary-zb-default" + std::string(73, ' ') + "!");
    EXPECT_EQ(l[2], " binary-type                         = GaAs-zb-default");
    EXPECT_EQ(l[3], " conduction-bands                    =   3" + std::string(49, ' ') + "!");
    const std::string masses = " conduction-band-masses              = ";
    ASSERT_EQ(l[4].rfind(masses, 0), 0u) << l[4];
    EXPECT_EQ(l[4].substr(l[4].size() - 10), "    ! [m0]");
    const auto m = values_after(l[4], masses);
    const auto expected_m = sq3::cb_masses(1, 1, {0.0});
    ASSERT_EQ(m.size(), 3u);
    // The tolerance is relative because the file holds the masses with a limited number of digits.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(m[i], expected_m[i], 1e-6 * std::abs(expected_m[i]));
    EXPECT_EQ(l[l.size() - 2], "$end_binary-zb-default" + std::string(69, ' ') + "!");
    EXPECT_EQ(l.back(), frame);
    // Every line but the binary-type line and the comments fills to column 92.
    for (const auto& s : l)
        if (s.size() < 92 && s.rfind(" binary-type", 0) != 0) ADD_FAILURE() << "[" << s << "]";

    // The rows depend on the crystal structure: a zincblende block has Luttinger parameters and no
    // pyroelectric polarization, and the wurtzite test below expects the reverse.
    EXPECT_NE(line_starting(l, " Luttinger-parameters "), nullptr);
    EXPECT_EQ(line_starting(l, " pyro-polarization "), nullptr);
    const std::string* uvb = line_starting(l, " uniax-vb-deformation-potentials");
    ASSERT_NE(uvb, nullptr);
    EXPECT_EQ(values_after(*uvb, " uniax-vb-deformation-potentials     = ").size(), 2u);

    // Moduli from c11, c12, c44: B = (c11 + 2 c12)/3, G = (c11 - c12 + 3 c44)/5.
    const auto c = sq3::elastic_constants(1, {0.0});
    const std::string* moduli = line_starting(l, "! bulk modulus = ");
    ASSERT_NE(moduli, nullptr);
    // The exponent letters are changed in a copy, so the line in the list stays as it was read.
    std::string mod = *moduli;
    for (char& ch : mod)
        if (ch == 'D') ch = 'E';
    // 17 is the length of "! bulk modulus = ", and 16 below that of "shear modulus = ". stod stops
    // at the first character after the number, so the rest of the line may stay.
    const double b = std::stod(mod.substr(17));
    EXPECT_NEAR(b, (c[0] + 2 * c[1]) / 3, 1e-5 * b);
    const double g = std::stod(mod.substr(mod.find("shear modulus = ") + 16));
    EXPECT_NEAR(g, (c[0] - c[1] + 3 * c[2]) / 5, 1e-5 * g);

    // Band gaps: conduction band minus the valence band average minus a third
    // of the spin-orbit splitting; GaAs at 300 K has 1.422 eV at Gamma.
    const std::string* gaps = line_starting(l, "!band-gaps ");
    ASSERT_NE(gaps, nullptr);
    const auto gap = values_after(*gaps, "!band-gaps                           = ");
    ASSERT_EQ(gap.size(), 3u);
    // The fourth of the 6x6 parameters is the spin-orbit splitting. A third of it lies between the
    // valence band average and the top of the valence band, from which the gap is measured.
    const double dso = sq3::kp_6x6_params(1, {0.0})[3];
    EXPECT_NEAR(gap[0], sq3::cb_energy(1, 1, {0.0}) - sq3::vb_energy(1, 1, {0.0}) - dso / 3, 1e-5);
    EXPECT_NEAR(gap[0], 1.422, 0.01);
}

TEST_F(MaterialExportTest, LabelsStayInTheirDirectoryAndVaryingAlloysSkipOnlyThemselves) {
    // The varying alloy stands between two constant materials, so the test also shows that the
    // export goes on after leaving one out.
    device({{1, "GaAs"}, {2, "Al(x)Ga(1-x)As"}, {1, "AlAs"}}, {{grid_test::even_planes(3)}, {1, 2, 3}});
    auto& info = sq3::module_type_material_info::material_info;
    // The names are changed after the device is built, so they affect the file names without
    // having to be known to the database. Slashes become underscores, while dots, commas and
    // blanks stay.
    info[0].material_name = "../sub/GaAs, x=1.0";
    info[1].alloy_function = "linear";
    fs::create_directories("out");
    // The writer is called directly with its directory, without out_in, so the test makes that
    // directory itself and no material subdirectory is added.
    const auto r = test_support::run_captured([] { oi::outputmaterialfordatabase("out/"); });
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_TRUE(fs::exists("out/MaterialParameters_Material001_.._sub_GaAs, x=1.0.dat")) << r.out;
    EXPECT_FALSE(fs::exists("sub"));
    EXPECT_FALSE(fs::exists("out/MaterialParameters_Material002_Al(x)Ga(1-x)As.dat"));
    // The file number is the number of the material, not a count of files written: the third
    // material keeps 003 although the second has no file.
    EXPECT_TRUE(fs::exists("out/MaterialParameters_Material003_AlAs.dat")) << r.out;
    EXPECT_TRUE(contains(r.out, "'Al(x)Ga(1-x)As' is not constant")) << r.out;
}

TEST_F(MaterialExportTest, ColumnFilesGoToTheStepDirectoryOfTheDestination) {
    device({{1, "GaAs"}, {1, "AlAs"}}, {{grid_test::even_planes(4)}, {1, 1, 2, 2}});
    const std::string text = export_with("$output-material\n destination-directory = mat\n"
                                         " conduction-band-energies = cb.dat\n material-numbers = m.dat\n"
                                         "$end_output-material\n",
                                         2);
    // The destination was given without a trailing slash, which is added. The stored directory
    // leaves out the step, which appears only in the paths of the files.
    EXPECT_EQ(sq3::mod_materialparameters::materialdirectory_out_c, "out/mat/");
    const auto cb = file_lines("out/mat/ind002/cb.dat");
    // A heading and four rows. The first two rows belong to GaAs and the last two to AlAs,
    // following the region list {1, 1, 2, 2}.
    ASSERT_EQ(cb.size(), 5u) << text;
    EXPECT_EQ(cb[0], " x[nm]  cb1[eV]  cb2[eV]  cb3[eV]");
    for (std::size_t i = 1; i < cb.size(); ++i) {
        // Four values, each after one blank, in 17 characters; the repeated
        // group's blank ends the line.
        EXPECT_EQ(cb[i].size(), 4u * 17 + 1) << cb[i];
        std::istringstream in(cb[i]);
        std::vector<double> v;
        for (double d; in >> d;)
            v.push_back(d);
        // The position comes first, so v[1] is the first conduction band.
        ASSERT_EQ(v.size(), 4u);
        const int material = i <= 2 ? 1 : 2;
        EXPECT_NEAR(v[1], sq3::cb_energy(material, 1, {0.0}), 1e-5);
    }
    // The material numbers have no heading, so the file has only the four rows and index 0 is
    // already data.
    const auto m = file_lines("out/mat/ind002/m.dat");
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[0].substr(0, 2), " 1");
    EXPECT_EQ(m[3].substr(0, 2), " 2");
    EXPECT_TRUE(fs::exists("out/mat/ind002/MaterialParameters_Material002_AlAs.dat"));
}

TEST_F(MaterialExportTest, PositionWithTheWrongNumberOfValuesStops) {
    device({{1, "GaAs"}}, {{grid_test::even_planes(3)}});
    // The device is one-dimensional, so a position takes one value and two must stop the run. The
    // message names the specifier, so that the user can find the entry.
    const std::string text = run_stops("$output-material\n destination-directory = mat/\n"
                                       " grid-position = 1.0d0 2.0d0\n$end_output-material\n",
                                       [] { oi::out_in(); });
    EXPECT_TRUE(has_line(text, " Error out_in: SIZE(xdarval) /= domain_dimension")) << text;
    EXPECT_TRUE(has_line(text, " Specifier: grid-position")) << text;
}

TEST_F(MaterialExportTest, PositionExportIsNamedAfterTheMaterialThere) {
    device({{1, "GaAs"}, {1, "AlAs"}}, {{grid_test::even_planes(4)}, {1, 1, 2, 2}});
    const std::string text = export_with("$output-material\n destination-directory = mat/\n"
                                         " grid-position = 3.2d0\n$end_output-material\n");
    EXPECT_TRUE(has_line(text, " Printing out material parameters at position (x,y,z):")) << text;
    EXPECT_TRUE(contains(text, " Writing material parameters for material grid point = ")) << text;
    // The file of a position carries "GridPoint" in place of a material number, so it cannot
    // overwrite that of the all-material export. 3.2 lies in the second half of the device, which
    // is AlAs.
    const auto l = file_lines("out/mat/MaterialParameters_GridPoint_AlAs.dat");
    ASSERT_GT(l.size(), 3u) << text;
    EXPECT_EQ(l[2], " binary-type                         = AlAs-zb-default");
    // The all-material export follows.
    EXPECT_TRUE(fs::exists("out/mat/MaterialParameters_Material001_GaAs.dat"));
    EXPECT_TRUE(fs::exists("out/mat/MaterialParameters_Material002_AlAs.dat"));
}

TEST_F(MaterialExportTest, WurtziteBlockHasItsOwnRows) {
    device({{3, "GaN"}}, {{grid_test::even_planes(2)}});
    const auto r = test_support::run_captured([] { oi::outputmaterialfordatabase("./"); });
    ASSERT_FALSE(r.stopped()) << r.out;
    const auto l = file_lines("MaterialParameters_Material001_GaN.dat");
    ASSERT_GT(l.size(), 40u);
    EXPECT_EQ(l[1], "$binary-wz-default" + std::string(73, ' ') + "!");
    EXPECT_EQ(l[2], " binary-type                         = GaN-wz-default");
    // GaN has one conduction band: bands 2 and 3 are written as 0.
    EXPECT_EQ(l[3], " conduction-bands                    =   1" + std::string(49, ' ') + "!");
    const std::string* deg = line_starting(l, " conduction-band-degeneracies ");
    ASSERT_NE(deg, nullptr);
    EXPECT_EQ(*deg, " conduction-band-degeneracies        =   2  0  0" + std::string(43, ' ') + "!");
    EXPECT_EQ(line_starting(l, " Luttinger-parameters "), nullptr);
    EXPECT_EQ(line_starting(l, "! bulk modulus"), nullptr);
    EXPECT_NE(line_starting(l, " pyro-polarization "), nullptr);
    const std::string* gaps = line_starting(l, "!band-gaps ");
    ASSERT_NE(gaps, nullptr);
    // The three gaps are compared exactly, since for this material they are written as plain
    // zeros, not as computed values.
    EXPECT_EQ(values_after(*gaps, "!band-gaps                           = "), (std::vector<double>{0, 0, 0}));
    // Thirteen 8x8 values on five lines, the continuation lines indented by 39.
    const auto first8 = std::find_if(
        l.begin(), l.end(), [](const std::string& s) { return s.rfind(" 8x8kp-parameters ", 0) == 0; });
    // The search result is asserted before it is dereferenced, as the end of the list may not be
    // read.
    ASSERT_NE(first8, l.end());
    std::size_t values = values_after(*first8, " 8x8kp-parameters                    = ").size();
    // The 39 blanks are the width of the keyword with its " = ", so continued values line up under
    // the first ones. Adding up the values of all five lines checks that none is lost or repeated
    // at a line break.
    for (auto it = first8 + 1; it != first8 + 5; ++it) {
        EXPECT_EQ(it->substr(0, 39), std::string(39, ' '));
        values += values_after(*it, std::string(39, ' ')).size();
    }
    EXPECT_EQ(values, 13u);
    EXPECT_EQ(l[l.size() - 2], "$end_binary-wz-default" + std::string(69, ' ') + "!");
}
