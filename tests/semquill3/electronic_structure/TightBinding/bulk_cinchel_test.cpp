// The bulk converter and the bulk driver of the integrated tight-binding
// program on the two-atom GaAs cell of the shipped example (the sp3s* set
// of Vogl et al. with d levels at 30 eV): the strained lattice and on-site
// energies, the atom names, the parameter-file look-up and its errors, the
// k samplings, and the driver's eigenproblems, analyses and set-up stops.
#include "electronic_structure/TightBinding/Cinchel/main_cinchel_bulk.hpp"
#include "electronic_structure/TightBinding/Rashba_to_Cinchel/allbulk_cinchel.hpp"
#include "electronic_structure/TightBinding/Rashba_to_Cinchel/inputparser_r2t.hpp"
#include "electronic_structure/TightBinding/tight_binding/get_control_cinchel.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"

#include <gtest/gtest.h>

#include "cinchel_fixture.hpp"
#include "sq3_imported_strain.hpp"
#include "sq3_test_helpers.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace cc = sq3::mod_cinchel_control;
namespace rb = sq3::mod_rashbabulk2cinchel;
using test_support::contains;

// Directory of the shipped example. The tests take the GaAs record from its materials.in and write
// everything else to their own directory.
const std::filesystem::path example_dir =
    std::filesystem::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "cinchel_gaas_bulk";

// Returns the whole text of a file. A file that cannot be opened gives an empty string, not an
// exception, so a missing output shows up later as a failed text match or as out_of_range from an
// at() on its lines.
std::string read(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Splits text at newlines. The newline that ends the last line adds no empty entry, and empty text
// gives an empty vector, so the size is the number of lines written.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> v;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        v.push_back(l);
    return v;
}

// Numbers of one tab-separated line. std::stod skips leading blanks, so padded columns convert,
// but an empty field between two tabs throws std::invalid_argument; text labels must be cut off by
// the caller first.
std::vector<double> tab_fields(const std::string& line) {
    std::vector<double> v;
    std::istringstream in(line);
    for (std::string f; std::getline(in, f, '\t');)
        v.push_back(std::stod(f));
    return v;
}

// The GaAs record of the example with spin-orbit energies set (test values,
// p shell of Ga 0.058 and As 0.14 eV) where a test needs a spin splitting.
std::string gaas_record(double so_ga = 0.0, double so_as = 0.0) {
    // Entry 1 is the second line of the file: the first holds the title, as in the files the
    // fixture writes.
    std::string r = lines(read(example_dir / "materials.in")).at(1);
    // With both energies zero the record keeps its exact spacing, which the look-up test needs
    // when it searches for " 1.16 " with its blanks. Otherwise the record is rebuilt with single
    // blanks.
    if (so_ga != 0.0 || so_as != 0.0) {
        std::istringstream in(r);
        std::vector<std::string> items;
        for (std::string w; in >> w;)
            items.push_back(w);
        // Positions count from 0 and include the two quoted names, so 39 and 40 are the 38th and
        // 39th numbers of the record. at() throws if the record is shorter. std::to_string writes
        // six decimals, e.g. 0.058000.
        items.at(39) = std::to_string(so_ga);
        items.at(40) = std::to_string(so_as);
        r.clear();
        for (const std::string& w : items)
            r += w + ' ';
    }
    return r;
}

// Runs `f`, which must stop the run with status 1; returns what it printed
// and the stop text.
std::string stops(const std::function<void()>& f) {
    // The capture is opened outside the try block so that it still holds the printed text in the
    // handler. The result joins that text and the stop message, and callers can search for either
    // with one string.
    sq3::out::capture cap;
    try {
        f();
    } catch (const sq3::stop_exception& e) {
        EXPECT_EQ(e.status(), 1);
        return cap.str() + "STOP " + e.message();
    }
    // Reached when f returns normally. Exceptions of other types are not caught here and fail the
    // test through GoogleTest.
    ADD_FAILURE() << "no stop; printed:\n" << cap.str();
    return cap.str();
}

// Sets up a complete unstrained GaAs run in the test directory. A test changes single settings or
// input files, calls convert() to write bulk.in and k.in, and then drive() to solve from those
// files. The driver therefore sees a changed setting or record only after another convert().
class BulkCinchel : public cinchel_test::cinchel_dir {
  protected:
    void SetUp() override {
        cinchel_test::cinchel_dir::SetUp();
        // Comes before the assignments below, so that the reset cannot undo them.
        sq3::run_state::reset_all();
        sq3::type_material_info m;
        m.material_name = "GaAs";
        sq3::module_type_material_info::material_info = {m};
        // Cluster and material numbers count from 1: both atoms of the cell belong to cluster 1,
        // which is made of material 1, the GaAs entry above.
        sq3::module_cluster_to_material::cluster_to_material = {1};
        sq3::mod_belongs_to_cluster::belongs_to_cluster = {1, 1};
        strain(0.0, 0.0);
        cc::tightbindinginputdirectoryc = dir_.string() + "/";
        cc::tightbindingdirectoryc = dir_.string() + "/";
        cc::filenamematerialparametersc = "materials.in";
        cc::filenamedistanceparametersc = "distances.in";
        cc::filenamecinchelc = "bulk.in";
        cc::filename_k_vectorsc = "k.in";
        // Sample type "two" gives Gamma and the vector set below, so the default run has two k
        // points; the number 4 has no influence on that.
        cc::k_vectors_sampletypec = "two";
        cc::k_vectorv = {1.0, 0.0, 0.0};
        cc::number_of_k_points = 4;
        materials(gaas_record());
        // A distance record is the atom pair followed by 22 numbers, all zero here.
        distances("'Ga' 'As' 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
    }
    void TearDown() override {
        // The settings are global to the process; resetting them keeps them from reaching tests
        // that run afterwards.
        sq3::run_state::reset_all();
        cinchel_test::cinchel_dir::TearDown();
    }
    // Imports the same diagonal strain tensor for both atoms, in_plane for x and y and vertical
    // for z. The lambda ignores its atom index.
    static void strain(double in_plane, double vertical) {
        test_support::import_strain(2, [=](int) {
            return sq3::matrix3{{{in_plane, 0.0, 0.0}, {0.0, in_plane, 0.0}, {0.0, 0.0, vertical}}};
        });
    }
    void materials(const std::string& records) const { write("materials.in", "title\n" + records + "\n"); }
    void distances(const std::string& records) const { write("distances.in", "title\n" + records + "\n"); }
    std::string file(const std::string& name) const { return read(dir_ / name); }
    // Runs the converter and returns its printed text. A stop is not expected here: its exception
    // leaves the function and fails the test, so stops are tested through stops() instead.
    std::string convert() const {
        sq3::out::capture cap;
        rb::rashbabulk2cinchel();
        return cap.str();
    }
    // The values go in by position, so their order must follow the members of the argument type.
    // The final 8 is the band number for the Fermi energy, which the driver requires to be above
    // 0.
    sq3::cinchel::cinchel_bulk_arguments args(int option, int debug = 1) const {
        return {dir_.string() + "/",
                statefile,
                (dir_ / "bulk.in").string(),
                (dir_ / "k.in").string(),
                debug,
                0,
                "none",
                "none",
                option,
                8};
    }
    std::string drive(const sq3::cinchel::cinchel_bulk_arguments& a) const {
        sq3::out::capture cap;
        sq3::cinchel::cinchel_bulk(a);
        return cap.str();
    }
    // The energies of k point m (from 1) of the unshifted band file.
    std::vector<double> energies(int m) const {
        std::vector<double> e;
        std::istringstream in(
            lines(file("out_ek_cinchel_bulk_new_noshift.dat")).at(static_cast<std::size_t>(m)));
        double x = 0.0;
        in >> x;
        while (in >> x)
            e.push_back(x);
        return e;
    }
};

TEST_F(BulkCinchel, StrainedLatticeShiftAndSplitDLevels) {
    // The vertical strain -0.009 differs on purpose from the value that follows from the elastic
    // constants, -0.927108927 * 0.01 = -0.00927108927. The expected results use the latter: the
    // trace is 0.02 - 0.00927108927 = 0.0107289107, and times the deformation potential 1.16 this
    // gives the shift 0.0124455364.
    strain(0.01, -0.009);
    distances("'Ga' 'As' 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0.5");
    const std::string printed = convert();
    for (const char* l : {"Bulk sp3s*d5 ...  GaAs", "strain (a// - a0)/a0) ...  0.01000000",
                          " biaxial Poisson ratio:  D_100 = 2 * c12/c11 =            0.927108927",
                          "Trace of strain tensor (hydrostatic strain) =         0.0107289107",
                          "Shift by abs defpot in eV...        0.0124455364"})
        EXPECT_TRUE(contains(printed, std::string(l) + "\n")) << l << "\n" << printed;
    // With a = 5.6533 the in-plane half edge is 5.6533 * 1.01 / 2 = 2.8549165, and the vertical
    // one is 5.6533 * (1 - 0.00927108927) / 2 = 2.8004438755.
    const std::string in = file("bulk.in");
    for (const char* l :
         {" prim1 =         2.8549165000        2.8549165000        0.0000000000",
          " prim2 =         0.0000000000        2.8549165000        2.8004438755", " accuracy =    1.36174",
          " comment = 'strain  0.01000000'", " basis_name(  2)='As'"})
        EXPECT_TRUE(contains(in, std::string(l) + "\n")) << l << "\n" << in;
    // Shift 0.0124455364 on every level; delta = 0.5 (a_perp - a_par) / a
    // = -0.5 (1 + D) 0.01 splits t2: dxy + 2 delta, dyz = dzx - delta.
    EXPECT_TRUE(contains(in,
                         " 'Ga'   1   -2.6444544636    3.6810455364    3.6810455364    3.6810455364"
                         "    6.7510455364   29.9931744472   30.0220810811   30.0220810811   30.0124455364"
                         "   30.0124455364\n"))
        << in;
}

TEST_F(BulkCinchel, AtomNamesAndParameterLookUp) {
    struct row {
        std::string material, cation, anion, expect;
    };
    // A record with the two names and 41 numbers. The leading values are positive so that it
    // passes the check on c11 and the lattice constant; the 36 that follow are zero, since only
    // names are compared with it.
    auto record = [](const std::string& c, const std::string& a) {
        std::string r = "'" + c + "' '" + a + "' 12.0 5.0 5.5 4 4";
        for (int i = 0; i < 36; ++i)
            r += " 0.0";
        return r;
    };
    auto exps = [](const std::string& c, const std::string& a) {
        std::string r = "'" + c + "' '" + a + "'";
        for (int i = 0; i < 22; ++i)
            r += " 0";
        return r;
    };
    // A material of one element still needs two different atom names, so the cation becomes Sc for
    // Si and Gc for Ge. The P of InP is padded to two characters in bulk.in.
    const row rows[] = {
        {"Si", "Sc", "Si", " compound_name = 'ScSi'"},
        {"Ge", "Gc", "Ge", " basis_name(  1)='Gc'"},
        {"SiGe", "Si", "Ge", " compound_name = 'SiGe'"},
        {"InP", "In", "P", " basis_name(  2)='P '"},
    };
    for (const row& r : rows) {
        sq3::module_type_material_info::material_info.at(0).material_name = r.material;
        // The wanted entry stands between two others and after a blank line. The last one, Sc Ge,
        // shares its cation with the Si row and its anion with the Ge and SiGe rows, so a match on
        // one name alone would not be enough.
        materials(record("Ga", "As") + "\n\n" + record(r.cation, r.anion) + "\n" + record("Sc", "Ge"));
        distances(exps("Ga", "As") + "\n" + exps(r.cation, r.anion));
        convert();
        EXPECT_TRUE(contains(file("bulk.in"), r.expect + "\n")) << r.material << "\n" << file("bulk.in");
    }
    // The first entry of the pair counts; an entry may run over lines.
    sq3::module_type_material_info::material_info.at(0).material_name = "GaAs";
    std::string second = gaas_record();
    // Marks the duplicate: taking the second entry would print c11 as 9999 GPa instead of 1221
    // (12.21 times 100). If the example no longer held the text, find would return npos and
    // replace would throw.
    second.replace(second.find("12.21"), 5, "99.99");
    std::string split = gaas_record();
    // Puts the value 1.16 on a line of its own, which spreads the first entry over three lines.
    split.replace(split.find(" 1.16 "), 6, "\n 1.16\n");
    materials(split + "\n" + second);
    distances("'Ga' 'As' 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
    EXPECT_TRUE(contains(convert(), "c11 =         1221.000000000 [GPa]"));

    // Removes the result of the conversions above, so that the check at the end of the test shows
    // that none of the following stops wrote bulk.in.
    std::filesystem::remove(dir_ / "bulk.in");
    // The cation matches and the anion does not, which must count as not found.
    materials(record("Ga", "P"));
    EXPECT_TRUE(contains(stops([] { rb::rashbabulk2cinchel(); }),
                         " Material not found (1). cation = Ga, anion = As\n"));
    materials(gaas_record());
    // Here the material record is present and the distance record is missing; both cases stop with
    // the same text.
    distances("'Al' 'As' 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
    EXPECT_TRUE(contains(stops([] { rb::rashbabulk2cinchel(); }),
                         " Material not found (1). cation = Ga, anion = As\n"));
    std::string zero_c11 = gaas_record();
    zero_c11.replace(zero_c11.find("12.21"), 5, "0.0");
    materials(zero_c11);
    EXPECT_TRUE(contains(stops([] { rb::rashbabulk2cinchel(); }),
                         "materials.in, entry Ga As: c11 and the lattice constant must be positive; c11 = "));
    materials("'Ga' 'As' 12.21 x");
    const std::string bad = stops([] { rb::rashbabulk2cinchel(); });
    EXPECT_TRUE(contains(bad, "materials.in, line 2, record GaAs: value 4 is not a number: x")) << bad;
    // materials.in still holds the unreadable value x, yet the stop names distances.in: the
    // missing file is noticed before the material record is converted.
    std::filesystem::remove(dir_ / "distances.in");
    EXPECT_TRUE(contains(stops([] { rb::rashbabulk2cinchel(); }), "distances.in does not exist"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "bulk.in"));
}

// Needs no fixture, since the sampling gets its input as arguments. Points are in units of 2 pi /
// a while the reference point carries that factor: for 110D the z component 0.3 becomes tp * 0.3 /
// a.
TEST(BulkKSampling, PointsAndReferencePoints) {
    const double a = 5.6533, tp = 6.283185307179586;
    struct row {
        std::string type;
        std::array<double, 3> k0;
        std::size_t count;
        std::size_t at;            // a point to check (from 0)
        std::array<double, 3> k;   // its vector
        std::array<double, 3> ref; // the reference point
    };
    // The types ending in G, X and L are centred on (0,0,0), (0,0,1) and (0.5,0.5,0.5). On the
    // circles the radius is |k0|, sqrt(0.3^2 + 0.4^2) = 0.5; cirG and cirX step by 15 degrees from
    // the y axis, so point 6 is at 90 degrees (0.5, 0) and point 24 closes the circle at (0, 0.5).
    // In xyz, ffz and xff the four steps give five points, and an f marks a component kept fixed,
    // which then also enters the reference. For "two", k0 = 0 leaves a single point.
    const row rows[] = {
        {"100G", {0.1, 0.2, 0}, 3, 2, {0, 0.2, 0}, {0, 0, 0}},
        {"110G", {0.1, 0, 0}, 3, 2, {-0.1, 0.1, 0}, {0, 0, 0}},
        {"110D", {0.1, 0, 0.3}, 3, 1, {0.1, 0.1, 0.3}, {0, 0, tp * 0.3 / a}},
        {"110X", {0.1, 0, 0}, 3, 2, {0.1, -0.1, 1}, {0, 0, tp / a}},
        {"110L",
         {0.1, 0, 0},
         3,
         2,
         {0.5 + 0.1 / std::sqrt(2.0), 0.5 - 0.1 / std::sqrt(2.0), 0.5},
         {tp / 2 / a, tp / 2 / a, tp / 2 / a}},
        {"two", {0, 0, 0}, 1, 0, {0, 0, 0}, {0, 0, 0}},
        {"two", {0, 0.5, 0}, 2, 1, {0, 0.5, 0}, {0, 0, 0}},
        {"cirG", {0.3, 0.4, 0}, 25, 24, {0, 0.5, 0}, {0, 0, 0}},
        {"cirX", {0.3, 0.4, 0}, 25, 6, {0.5, 0, 1}, {0, 0, tp / a}},
        {"cirL",
         {0.3, 0.4, 0},
         3,
         0,
         {0.5 + 0.7071067811865475 * 0.5, 0.5 - 0.7071067811865475 * 0.5, 0.5},
         {tp / 2 / a, tp / 2 / a, tp / 2 / a}},
        {"xyz", {1, 0, 0}, 5, 2, {0.5, 0, 0}, {0, 0, 0}},
        {"ffz", {0.1, 0.2, 1}, 5, 1, {0.1, 0.2, 0.25}, {tp * 0.1 / a, tp * 0.2 / a, 0}},
        {"xff", {1, 0.2, 0.3}, 5, 4, {1, 0.2, 0.3}, {0, tp * 0.2 / a, tp * 0.3 / a}},
        {"band", {0, 0, 0}, 121, 20, {0, 0, 0}, {0, 0, 0}},
    };
    for (const row& r : rows) {
        // The 4 is the number of steps. It sets the count for xyz, ffz and xff only; the other
        // types in the table have their own number of points.
        const rb::k_sampling s = rb::bulk_k_sampling(r.type, r.k0, 4, a, a);
        ASSERT_EQ(s.points.size(), r.count) << r.type;
        for (std::size_t c = 0; c < 3; ++c) {
            EXPECT_NEAR(s.points.at(r.at).k[c], r.k[c], 1e-12) << r.type << " " << c;
            EXPECT_NEAR(s.reference[c], r.ref[c], 1e-12) << r.type << " " << c;
        }
    }
    // The index values: the loop variable, the angle, the path coordinate.
    EXPECT_EQ(rb::bulk_k_sampling("cirG", {0.3, 0.4, 0}, 4, a, a).points.at(2).index, 30.0);
    EXPECT_EQ(rb::bulk_k_sampling("band", {0, 0, 0}, 4, a, a).points.back().index, 1.0);
    EXPECT_EQ(rb::bulk_k_sampling("xyz", {1, 0, 0}, 4, a, a).points.back().index, 4.0);

    // These types scale k0 by i / n, point 2 of 4 being half of it, so a step count of 0 has to
    // stop the run.
    for (const char* t : {"xyz", "ffz", "xff"})
        EXPECT_TRUE(contains(stops([&] {
                                 rb::bulk_k_sampling(t, {1, 0, 0}, 0, a, a);
                             }),
                             "number-of-k-points = 0 is below 1; k-vectors-sample-type = " + std::string(t)))
            << t;
    EXPECT_TRUE(contains(stops([&] {
                             rb::bulk_k_sampling("100X", {1, 0, 0}, 4, a, a);
                         }),
                         "error - invalid k-vector switch"));
}

TEST_F(BulkCinchel, KFilesAndTheirStops) {
    cc::k_vectors_sampletypec = "110G";
    cc::k_vectorv = {0.1, 0.0, 0.0};
    convert();
    const auto k = lines(file("k.in")), kn = lines(file("k_vectors_new.dat"));
    // The heading and one line for each of the three 110G points.
    ASSERT_EQ(k.size(), 4u);
    ASSERT_EQ(kn.size(), 4u);
    EXPECT_EQ(k[0], "    3       0.0000000000E+00    0.0000000000E+00    0.0000000000E+00");
    EXPECT_EQ(kn[0].size(), 119u);
    // Third point: index 2, then the components along the primitive reciprocal vectors, then the
    // Cartesian ones. For (-0.1, 0.1, 0) the products with the primitive vectors (1,1,0)/2,
    // (0,1,1)/2 and (1,0,1)/2 are 0, 0.05 and -0.05.
    EXPECT_EQ(k[3], "      2.000000             0.000000000E+00           0.500000000E-01          "
                    "-0.500000000E-01       -0.100000000     0.100000000     0.000000000");
    // The two files may differ in their heading only; the point lines must be identical.
    EXPECT_EQ(std::vector<std::string>(k.begin() + 1, k.end()),
              std::vector<std::string>(kn.begin() + 1, kn.end()));

    // The conversion above left a k.in, which has to go before its absence can show that a stopped
    // sampling writes none.
    std::filesystem::remove(dir_ / "k.in");
    for (const char* type : {"cirT", "xyz"}) {
        cc::k_vectors_sampletypec = type;
        cc::number_of_k_points = 0;
        // The returned text is not needed: stops() itself fails the test if the run does not stop
        // or has another status.
        stops([] { rb::rashbabulk2cinchel(); });
        EXPECT_TRUE(contains(file("bulk.in"), " $distance_dependence\n")) << type;
        EXPECT_FALSE(std::filesystem::exists(dir_ / "k.in")) << type;
    }
}

TEST_F(BulkCinchel, EigenproblemsAgreeAndHaveTheirOutputs) {
    materials(gaas_record(0.058, 0.14));
    convert();
    std::string printed = drive(args(1));
    // Two k points: only the short block, no splittings.
    EXPECT_TRUE(contains(printed, "\nkx,ky,kz in prim rec. latt. and energies in eV...\n")) << printed;
    EXPECT_FALSE(contains(printed, "Linear SO-splittings"));
    EXPECT_FALSE(contains(printed, "k-vector in rec prim vect"));
    // Kept in memory because the later runs write the band file under the same name. The 40
    // energies are 2 atoms times 10 orbitals (s, three p, s*, five d) times 2 spins.
    const std::vector<double> e1_gamma = energies(1), e1_x = energies(2);
    ASSERT_EQ(e1_gamma.size(), 40u);

    // Option 3: H in the basis of the H0 states has the spectrum of H, and
    // writing U to the Hamiltonian file changes none of the results.
    const std::filesystem::path cwd = std::filesystem::current_path();
    // out_hamperturb.txt goes to the working directory, not to the directory in the arguments, so
    // the test moves into its own directory for these runs and back afterwards.
    std::filesystem::current_path(dir_);
    printed = drive(args(3));
    const std::string perturb = file("out_hamperturb.txt");
    auto with_file = args(3);
    with_file.hamiltonian = "full";
    drive(with_file);
    std::filesystem::current_path(cwd);
    EXPECT_EQ(file("out_hamperturb.txt"), perturb);
    // The band file now comes from the run with the Hamiltonian file, so this compares that run
    // with option 1 at both k points.
    for (int m = 1; m <= 2; ++m) {
        const std::vector<double> e3 = energies(m), e1 = m == 1 ? e1_gamma : e1_x;
        ASSERT_EQ(e3.size(), e1.size());
        for (std::size_t b = 0; b < e1.size(); ++b)
            EXPECT_NEAR(e3[b], e1[b], 1e-9) << m << " " << b;
    }
    // At Gamma = k0 the block is unscaled and the energies of H0 printed.
    EXPECT_TRUE(contains(printed, " nonrelativistic energies..\n")) << printed;
    const auto p = lines(perturb);
    ASSERT_GE(p.size(), 11u);
    EXPECT_EQ(p[0], " nr k-vector");
    EXPECT_EQ(p[3].substr(0, 8), "   1    ");
    EXPECT_EQ(p[4].substr(0, 5), " 2-up");
    EXPECT_EQ(p[11].substr(0, 5), " 5-dn");
    const auto ham = lines(file("hamcinchelout_bulk.dat"));
    EXPECT_GT(ham.size(), 2u);

    // Option 2: the weights of band 1 at Gamma, the bonding s state, are
    // all s; every band's four weights sum to at most 1 over the atoms.
    drive(args(2));
    const auto wave = lines(file("out_wave.dat"));
    ASSERT_EQ(wave.size(), 5u); // heading, 2 k points x 2 atoms
    std::vector<double> sum(160, 0.0);
    for (int l = 1; l <= 2; ++l) {
        const std::vector<double> f = tab_fields(wave[static_cast<std::size_t>(l)].substr(6));
        ASSERT_EQ(f.size(), 161u);
        for (std::size_t i = 0; i < 160; ++i)
            sum[i] += f[i + 1];
    }
    EXPECT_NEAR(sum[0], 1.0, 1e-7);
    EXPECT_NEAR(sum[1] + sum[2] + sum[3], 0.0, 1e-7);
    for (std::size_t b = 0; b < 40; ++b)
        EXPECT_LE(sum[4 * b] + sum[4 * b + 1] + sum[4 * b + 2] + sum[4 * b + 3], 1.0 + 1e-7) << b;
}

// The linear splittings are printed for the three points of 110G, but not for the two points of
// the test above or the 41 points of the path here.
TEST_F(BulkCinchel, SplittingsByTheNumberOfKPoints) {
    materials(gaas_record(0.058, 0.14));
    cc::k_vectors_sampletypec = "110G";
    cc::k_vectorv = {0.05, 0.0, 0.0};
    convert();
    std::string printed = drive(args(1, 2));
    EXPECT_TRUE(contains(printed, " Rashba-BIA coupling from 110 and -110 in eVA\n")) << printed;
    EXPECT_TRUE(contains(printed, "        (20)        ")) << printed;
    EXPECT_TRUE(contains(printed, " Linear SO-splittings in eVAA for |k-k0|=")) << printed;
    EXPECT_TRUE(contains(printed, " k-vector in rec prim vect..")) << printed;

    cc::k_vectors_sampletypec = "xyz";
    // 40 steps give 41 points. convert() has to run again, as the driver takes its k points from
    // k.in.
    cc::number_of_k_points = 40;
    convert();
    printed = drive(args(1, 0));
    EXPECT_FALSE(contains(printed, "Linear SO-splittings")) << printed;
    EXPECT_FALSE(contains(printed, "k-vector in rec prim vect"));
    // Debug level 0: the label lines only.
    EXPECT_EQ(lines(file("out_ek_cinchel_bulk_new.dat")).size(), 1u);
    EXPECT_EQ(lines(file("out_ek_cinchel_bulk.dat")).size(), 0u);
}

TEST_F(BulkCinchel, SetUpStops) {
    convert();
    auto a = args(1);
    a.fermi_band = 0;
    // The band number must be checked before the band file is opened, which the absence of that
    // file shows.
    EXPECT_TRUE(contains(stops([&] { sq3::cinchel::cinchel_bulk(a); }),
                         "ERROR main number_of_band_fermienergy must be >0"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "out_ek_cinchel_bulk.dat"));

    std::string in = file("bulk.in");
    // 19 is the length of "relativistic=.true.". Option 3 works with spin-up and spin-down pairs
    // of H0 states and so has to refuse this input, again before it opens a band file.
    in.replace(in.find("relativistic=.true."), 19, "relativistic=.false.");
    write("bulk.in", in);
    const std::string s = stops([&] { sq3::cinchel::cinchel_bulk(args(3)); });
    EXPECT_TRUE(contains(s, "it needs a spin-resolved (relativistic) input.")) << s;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "out_ek_cinchel_bulk.dat"));

    // Lattice only: no k-vector file is read, no band file written.
    a = args(1);
    a.lattice_only = 1;
    // With k.in gone, an attempt to read it could not go unnoticed; drive() must still return
    // normally.
    std::filesystem::remove(dir_ / "k.in");
    drive(a);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "out_ek_cinchel_bulk.dat"));
}

// Without spin-orbit coupling H is diagonal in the basis of the H0 states:
// row and column 2j - 1 (spin up) and 2j (spin down) hold e0(j), here at
// Gamma the threefold valence-band top (e0(2..4) = 0.000004) and the
// conduction-band edge e0(5) = 1.549999 of the set.
TEST_F(BulkCinchel, H0BasisOrdersSpinUpThenDown) {
    convert();
    const std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    drive(args(3));
    std::filesystem::current_path(cwd);
    const auto p = lines(file("out_hamperturb.txt"));
    ASSERT_GE(p.size(), 12u);
    // i and j are matrix indices counted from 1. Index 3 is state 2 with spin up, as 2 * 2 - 1 =
    // 3, and index 10 is state 5 with spin down; row i stands on line i + 1 of the file.
    for (int i = 3; i <= 10; ++i) {
        const std::string& row = p.at(static_cast<std::size_t>(i + 1));
        for (int j = 3; j <= 10; ++j) {
            // Column j: "  (" re "  " im ")" after the label, 34 characters each.
            const std::size_t at = 5 + static_cast<std::size_t>(j - 3) * 34;
            // Within a column the real part starts after the three characters "  (" and is 14
            // wide; two blanks later, at 3 + 14 + 2 = 19, the imaginary part follows, and the
            // bracket completes the 34 characters.
            const double re = std::stod(row.substr(at + 3, 14)), im = std::stod(row.substr(at + 19, 14));
            // Indices 3 to 8 are the spin pairs of states 2 to 4, and 9 and 10 those of state 5.
            // The three valence states are degenerate, so a different mixture of them by the
            // eigensolver would leave these values unchanged.
            const double expected = i != j ? 0.0 : i >= 9 ? 1.549999 : 0.000004;
            EXPECT_NEAR(re, expected, 1e-5) << i << " " << j << "\n" << row;
            EXPECT_NEAR(im, 0.0, 1e-5) << i << " " << j;
        }
    }
}

} // namespace
