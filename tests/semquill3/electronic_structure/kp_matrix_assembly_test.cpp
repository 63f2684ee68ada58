// The assembly of the k.p matrix of a cluster: one pass (element list) and
// two passes (count, then store) give the same matrix in every form and
// scheme and report one count; the dense 1D list path, the band storage of
// the two-pass finite differences and the box neighbours at the grid's upper
// borders; the Arnoldi shift; the progress, count and failure messages; the
// matrix dumps of the debug level.
#include "kp_matrix_fixture.hpp"

#include "common/system_specific_module.hpp"
#include "output/control_output.hpp"

#include <filesystem>

namespace {

using test_support::run_captured;
namespace cn = sq3::control_numeric;

// Assembles the k.p matrix of a small cluster under changing settings and compares the results,
// the printed lines and the written files. Most tests follow one order: gaas() or device() lays
// out the grid, controls() picks the scheme, discretize_only_oncel picks one pass or two, and
// assemble() returns the matrix with its captured output. These settings are global, so they carry
// over from one assemble() to the next until they are set again. The two helpers here reduce a run
// to its count line and a pair of matrices to one number.
class KpAssembly : public KpMatrix {
  protected:
    // The line of the count; fails when it is not printed once.
    static std::string count_line(const std::string& out) {
        std::string found;
        int n = 0;
        for (const auto& l : test_support::lines_of(out))
            if (l.rfind(" Number of off-diagonal matrix elements stored = ", 0) == 0) {
                found = l;
                ++n;
            }
        // The check is not fatal: after a failure the caller still gets the last matching line, or
        // an empty string when none was printed.
        EXPECT_EQ(n, 1) << out;
        return found;
    }
    // Returns the largest magnitude among the elementwise differences. Unequal orders are reported
    // as a failure but do not stop the loop, which then ends at the shorter array, so a small
    // result means agreement only together with the order check.
    static double largest_difference(const assembled& a, const assembled& b) {
        EXPECT_EQ(a.n, b.n);
        double d = 0;
        for (std::size_t e = 0; e < a.h.size() && e < b.h.size(); ++e)
            d = std::max(d, std::abs(a.h[e] - b.h[e]));
        return d;
    }
};

// One row of the comparison table. `boundary` holds one word per direction, so its length equals
// `dim`; `nodes` counts grid nodes along each axis, which gives nodes - 1 cells. `model` comes
// last so that 8x8 rows can leave it out.
struct assembly_case {
    int dim, nodes;
    const char* scheme;
    const char* form;
    std::vector<std::string> boundary;
    const char* model = "8x8";
};

} // namespace

TEST_F(KpAssembly, OneAndTwoPassesStoreTheSameMatrix) {
    const assembly_case cases[] = {
        {1, 12, "finitedifference1D", "iterat", {"per"}},
        {1, 12, "finitedifference1D", "lapack", {"per"}},
        {1, 12, "finitedifference1D", "lapack", {"dir"}, "6x6"},
        {1, 12, "finite-differences", "iterat", {"dir"}},
        {1, 12, "finite-differences", "laband", {"neu"}},
        {1, 12, "box-integration", "laband", {"per"}},
        {1, 12, "box-integration", "iterat", {"dir"}, "4x4"},
        {2, 5, "finite-differences", "iterat", {"dir", "neu"}},
        {2, 5, "finite-differences", "laband", {"dir", "dir"}, "6x6"},
        {2, 5, "box-integration", "iterat", {"per", "dir"}},
        {2, 5, "box-integration", "lapack", {"per", "neu"}},
        {3, 4, "box-integration", "iterat", {"per", "per", "dir"}},
        {3, 4, "finite-differences", "lapack", {"dir", "dir", "dir"}},
    };
    for (const auto& c : cases) {
        fresh();
        // Whatever is neither "8x8" nor "6x6" is taken as the four-band model, here and in the
        // band count further down.
        cluster_bands = std::string(c.model) == "8x8"   ? eight_band()
                        : std::string(c.model) == "6x6" ? bands{{"class"}, {"kp_6b", "kp_6b", "kp_6b"}}
                                                        : bands{{"class"}, {"kp_4b", "kp_4b"}};
        // Box integration with walls needs the cluster off the grid's first x node.
        std::vector<int> clusters;
        // Only the word of the x direction decides. In the table this holds for the 1D 4x4 row
        // alone; the 2D and 3D box rows are periodic along x and keep an empty cluster list.
        const bool off_border = std::string(c.scheme) == "box-integration" && c.boundary[0] != "per";
        if (off_border) {
            int cells = 1;
            for (int d = 0; d < c.dim; ++d)
                cells *= c.nodes - 1;
            for (int n = 0; n < cells; ++n)
                clusters.push_back(n % (c.nodes - 1) == 0 ? 0 : 1);
        }
        gaas(c.dim, c.nodes, 1.0, clusters);
        controls(c.dim, c.scheme);
        const std::string what = std::to_string(c.dim) + "D " + c.scheme + " " + c.form + " " + c.model;
        // The flag is the only thing changed between the two runs, so a difference between `one`
        // and `two` can come only from the way of assembly.
        cn::discretize_only_oncel = true;
        const auto one = assemble(c.form, c.boundary, 0.02, 0.01, 0.005);
        cn::discretize_only_oncel = false;
        const auto two = assemble(c.form, c.boundary, 0.02, 0.01, 0.005);
        ASSERT_FALSE(one.stopped) << what << one.out << one.message;
        ASSERT_FALSE(two.stopped) << what << two.out << two.message;
        const int bands = std::string(c.model) == "8x8" ? 8 : (std::string(c.model) == "6x6" ? 6 : 4);
        // Each grid point of the cluster contributes one row per band, so the order is bands times
        // points.
        EXPECT_EQ(one.n, bands * sq3::gitter::dim_qrv(1)) << what;
        EXPECT_LT(largest_difference(one, two), 1e-12) << what;
        // The weights are compared exactly, unlike the matrix elements, which may differ by
        // rounding up to 1e-12.
        EXPECT_EQ(one.diag, two.diag) << what;
        EXPECT_EQ(count_line(one.out), count_line(two.out)) << what;
        // This line belongs to the one-pass way only. Its absence from the second run shows that
        // the flag really switched the path and that the comparison is not between two equal runs.
        EXPECT_TRUE(test_support::contains(one.out, " Total number of matrix elements stored        = "))
            << what;
        EXPECT_FALSE(test_support::contains(two.out, "Total number of matrix elements stored")) << what;
        EXPECT_FALSE(test_support::contains(one.out, "Some modifications of the source code")) << what;
        // The stored matrix is not empty and its weights are those of its points.
        double largest = 0;
        for (const auto& v : one.h)
            largest = std::max(largest, std::abs(v));
        // Two matrices of zeros would pass every comparison above; this bound rules that out.
        EXPECT_GT(largest, 1.0) << what;
        if (std::string(c.form) == "lapack" && std::string(c.scheme) == "finitedifference1D") {
            // Both ways hand the whole Hermitian matrix over, its lower half included.
            cn::discretize_only_oncel = true;
            const auto whole_one = assemble(c.form, c.boundary, 0.02, 0.01, 0.005, {}, false, true);
            cn::discretize_only_oncel = false;
            const auto whole_two = assemble(c.form, c.boundary, 0.02, 0.01, 0.005, {}, false, true);
            EXPECT_LT(largest_difference(whole_one, one), 1e-12) << what;
            EXPECT_LT(largest_difference(whole_two, one), 1e-12) << what;
        }
        // The eigenvalues are compared index by index over the length of s1, which relies on both
        // matrices having the same order.
        if (std::string(c.form) == "lapack") {
            const auto s1 = spectrum(one), s2 = spectrum(two);
            double d = 0;
            for (std::size_t n = 0; n < s1.size(); ++n)
                d = std::max(d, std::abs(s1[n] - s2[n]));
            EXPECT_LT(d, 1e-12) << what;
        }
    }
}

// Calls setup_kp_matrix directly and not through assemble(), because it needs to look at the
// sparse store while id 1 is still taken.
TEST_F(KpAssembly, SparseStoreHoldsExactlyTheCountedElements) {
    gaas(2, 5);
    controls(2, "finite-differences");
    for (const bool once : {true, false}) {
        cn::discretize_only_oncel = once;
        std::vector<double> diag;
        sq3::farray<cplx, 2> m;
        const auto r = run_captured([&] {
            sq3::mod_setup_kp_mat::setup_kp_matrix(1, 1, 0, 0, 0.01, {{"dir", "dir"}}, "iterat", false, m,
                                                   diag);
        });
        ASSERT_FALSE(r.stopped()) << r.out << r.message;
        const auto& s = sq3::sparse_matrix::sparsev(1);
        // In this row-indexed storage `ija` begins with N + 1 pointers, followed by one column
        // index per off-diagonal element. For N = 200 and 1201 entries, 1201 - 200 - 1 = 1000
        // elements are off the diagonal. The sizes are cast to signed first, so a store that is
        // too short gives a negative number and does not wrap.
        const long long stored =
            static_cast<long long>(s.ija.size()) - static_cast<long long>(diag.size()) - 1;
        // 49 is the length of the prefix that count_line() searches for, so only the number
        // remains. Comparing with a vector of one entry also demands that nothing but one number
        // follows. If the prefix wording changes, this offset has to change with it.
        EXPECT_EQ(test_support::numbers_of(count_line(r.out).substr(49)),
                  std::vector<double>{double(stored)});
        // The "iterat" form fills the sparse store only; the dense array handed in stays
        // unallocated.
        EXPECT_FALSE(m.allocated());
        // The id stays taken until the caller frees it.
        const auto again_run = run_captured([&] {
            sq3::mod_setup_kp_mat::setup_kp_matrix(1, 1, 0, 0, 0.01, {{"dir", "dir"}}, "iterat", false, m,
                                                   diag);
        });
        EXPECT_TRUE(again_run.stopped());
        EXPECT_TRUE(test_support::has_line(
            again_run.out, " Error setup_sparse_matrix: Sparse matrix (sa,ija) is already allocated."));
        // Without this the second round of the loop would stop at its first setup with the error
        // just checked.
        sq3::sparse_matrix_rout::deallocate_sparse_matrix(1);
    }
}

TEST_F(KpAssembly, BoxNeighboursBeyondTheUpperBordersAreNoElements) {
    // A 3D cluster (nodes x 2..4 of 5, y and z 1..4 of 4) touching the grid's
    // upper y and z borders: the neighbours beyond them are no elements (and
    // are not looked up), every element couples points at most one node
    // apart, and both ways of assembly agree.
    std::vector<int> clusters;
    // Cells are listed with x fastest, then y, then z: 4 x 3 x 3 = 36 entries. Marking x cells 2
    // and 3 covers the x nodes 2 to 4, since a cell reaches from its own node to the next.
    for (int z = 1; z <= 3; ++z)
        for (int y = 1; y <= 3; ++y)
            for (int x = 1; x <= 4; ++x)
                clusters.push_back(x >= 2 && x <= 3 ? 1 : 0);
    sq3::control_numeric::kp_8x8_rescale_s_to_one = true;
    device({{1, "GaAs"}},
           {grid_test::even_planes(4, 0.1), grid_test::even_planes(3, 0.1), grid_test::even_planes(3, 0.1)},
           std::vector<int>(clusters.size(), 1), clusters);
    models(1, {eight_band()});
    finish();
    controls(3, "box-integration");
    // Three x nodes times four y and four z nodes give 48 points. The check is fatal because the
    // rest of the test is about exactly this cluster.
    ASSERT_EQ(sq3::gitter::dim_qrv(1), 3 * 4 * 4);
    cn::discretize_only_oncel = true;
    const auto one = assemble("iterat", {"dir", "dir", "dir"}, 0.01, 0.02, 0.0);
    cn::discretize_only_oncel = false;
    const auto two = assemble("iterat", {"dir", "dir", "dir"}, 0.01, 0.02, 0.0);
    ASSERT_FALSE(one.stopped) << one.out << one.message;
    ASSERT_FALSE(two.stopped) << two.out << two.message;
    EXPECT_LT(largest_difference(one, two), 1e-12);
    EXPECT_EQ(count_line(one.out), count_line(two.out));
    int far = 0, couplings = 0;
    for (int col = 1; col <= one.n; ++col)
        for (int row = 1; row < col; ++row) {
            if (one(row, col) == cplx(0)) continue;
            // The eight bands of a point are consecutive rows, counted from 1: row 8 gives (8 - 1)
            // / 8 + 1 = 1 and row 9 gives 2. Entries within one point are not couplings and are
            // skipped.
            const int p = (row - 1) / 8 + 1, q = (col - 1) / 8 + 1;
            if (p == q) continue;
            ++couplings;
            // Directions are tested one at a time, so a diagonal neighbour, one node away along
            // two axes, is allowed. `far` counts directions, and one bad element can add up to
            // three.
            for (int d = 1; d <= 3; ++d)
                if (std::abs(sq3::gitter::inv_quantumreg_numm(1, p, d) -
                             sq3::gitter::inv_quantumreg_numm(1, q, d)) > 1)
                    ++far;
        }
    // Guards the next check, which a matrix without couplings would pass trivially.
    EXPECT_GT(couplings, 0);
    EXPECT_EQ(far, 0);
}

// Assembles the same sparse matrix twice, changing only the solver name given to controls().
// Subtracting the "lapack" run from the "arpack" run leaves the shift alone, which is then checked
// element by element.
TEST_F(KpAssembly, ArnoldiShiftLandsOnTheSchemesBands) {
    const struct {
        const char* scheme;
        std::vector<int> bands;
        bool neighbours; // the same-band entries of the coupling blocks too
    } cases[] = {{"finite-differences", {1, 3, 4, 5}, true}, {"box-integration", {6, 7, 8}, false}};
    for (const auto& c : cases) {
        fresh();
        gaas(2, 5, 1.0,
             std::string(c.scheme) == "box-integration"
                 ? std::vector<int>{0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1}
                 : std::vector<int>{});
        controls(2, c.scheme, "lapack");
        const auto plain = assemble("iterat", {"dir", "dir"}, 0, 0, 0.01);
        controls(2, c.scheme, "arpack");
        const auto shifted = assemble("iterat", {"dir", "dir"}, 0, 0, 0.01);
        ASSERT_FALSE(shifted.stopped) << shifted.out << shifted.message;
        int on_diagonal = 0, on_couplings = 0;
        for (int col = 1; col <= plain.n; ++col)
            for (int row = 1; row <= col; ++row) {
                const cplx d = shifted(row, col) - plain(row, col);
                // Turns 1-based matrix indices into 1-based bands: row 8 is band 8, and row 9 is
                // band 1 of the next point.
                const int b = (row - 1) % 8 + 1, bc = (col - 1) % 8 + 1;
                const bool listed = b == bc && std::find(c.bands.begin(), c.bands.end(), b) != c.bands.end();
                // Example for finite differences: element (3, 11) joins band 3 of points 1 and 2,
                // so it is shifted if the plain matrix has an entry there. Under box integration
                // it is not shifted, and neither is a diagonal element of band 3.
                const bool expected = listed && (row == col || (c.neighbours && plain(row, col) != cplx(0)));
                EXPECT_NEAR(d.real(), expected ? 1e-8 : 0.0, 1e-13)
                    << c.scheme << " (" << row << "," << col << ")";
                EXPECT_EQ(d.imag(), 0.0);
                if (expected) ++(row == col ? on_diagonal : on_couplings);
            }
        // Each listed band is shifted once per point: four times the points for finite
        // differences, three times for box integration.
        EXPECT_EQ(on_diagonal, static_cast<int>(c.bands.size()) * sq3::gitter::dim_qrv(1)) << c.scheme;
        EXPECT_EQ(on_couplings > 0, c.neighbours) << c.scheme;
    }
}

TEST_F(KpAssembly, ProgressAndFailureMessages) {
    gaas(1, 6);
    controls(1, "finite-differences");
    // The progress lines of the first k point.
    const auto first = assemble("iterat", {"dir"}, 0, 0, 0, {}, true);
    // The order 48 in the last line is 6 nodes times 8 bands.
    for (const char* line :
         {"Setup Schroedinger matrix: Writing matrix elements into linked list.",
          "iterative solver, sparse matrix", " Setup 8x8 Schroedinger matrix: (counting elements...)",
          " Setup 8x8 Schroedinger matrix: dim =       48"})
        EXPECT_TRUE(test_support::has_line(first.out, line)) << line << "\n" << first.out;
    // Periodic words under "finite-differences" warn and go on.
    const auto periodic = assemble("iterat", {"per"});
    EXPECT_FALSE(periodic.stopped);
    EXPECT_TRUE(test_support::has_line(
        periodic.out, " Warning Setup_kp_Matrix: Periodic boundary conditions not implemented yet."));
    EXPECT_TRUE(test_support::has_line(periodic.out, "   direction #1: The boundary condition is: per"));

    // Each row expects its failure in one of two ways: as printed lines that end the output, with
    // an empty message, or as a message alone. Empty `last_lines` means that the output is not
    // compared.
    const struct {
        const char* scheme;
        const char* form;
        const char* word;
        const char* job;
        std::vector<std::string> last_lines;
        const char* message;
    } failures[] = {
        {"finite-differences",
         "iterat",
         "mix",
         "ham",
         {" Error Setup_kp_Matrix: Undefined boundary conditions.",
          " Direction #1: The boundary condition is: mix"},
         ""},
        {"finitedifference1D",
         "laband",
         "dir",
         "ham",
         {" Error Setup_kp_Matrix: matrix_formC = laband",
          "  ==> Not implemented yet for 'finite-differences-1D'.",
          " The banded solver is 'schroedinger-kp-ev-solv' = laband (the default: $numeric-control does not "
          "give it for this dimension); the discretization is 'schroedinger-kp-discretization' = "
          "finite-differences-1D (the default: $numeric-control does not give it for this dimension)."},
         ""},
        {"finite-differences",
         "sparse",
         "dir",
         "ham",
         {},
         "Error Setup_kp_Matrix: matrix_formC is ill-defined."},
        {"finite-elements",
         "iterat",
         "dir",
         "ham",
         {},
         "Error Setup_kp_Matrix: SchroedingerkpDiscrC ill-defined."},
        {"finite-differences",
         "iterat",
         "dir",
         "opt",
         {},
         "Error Setup_kp_Matrix: jobC = 'opt' is only possible for 'box-integration'."},
        {"box-integration",
         "iterat",
         "dir",
         "ham",
         // Then the grid nodes that let the cluster reach the border (no input file here).
         {" Error write_elements: Array bounds exceeded of quantum_gridM.",
          " Solution: Exclude boundary points of simulation domain from quantum cluster.",
          " Quantum cluster 1 holds the first grid point along x, the border of the domain: its quantum "
          "regions "
          "cover the first cell of the grid that these nodes give.",
          " Line:           -1", " Keyword:  $grid-specification", " Specifier: x-nodes"},
         ""},
    };
    for (const auto& f : failures) {
        controls(1, f.scheme);
        const auto r = assemble(f.form, {f.word}, 0, 0, 0, {f.job, {1, 0, 0}});
        ASSERT_TRUE(r.stopped) << f.scheme << " " << f.form << " " << f.word;
        EXPECT_EQ(r.message, f.message) << f.scheme << " " << f.form << " " << f.word;
        if (!f.last_lines.empty()) {
            EXPECT_EQ(test_support::tail(r.out, f.last_lines.size()), f.last_lines) << r.out;
        }
        // A run may stop before or after it takes sparse matrix 1, so the matrix is freed only if
        // it exists. Left in place, it would make the next row fail in setup_sparse_matrix and not
        // with its own error.
        if (sq3::sparse_matrix::sparsev(1).allocatedl) sq3::sparse_matrix_rout::deallocate_sparse_matrix(1);
    }

    // Box integration in 2D refuses the band storage when it writes it.
    fresh();
    // The grid has 3 x 3 cells, and the first of each x row is outside the cluster. Otherwise the
    // run could end with the border error of the last table row before it reaches the refusal
    // tested here.
    gaas(2, 4, 1.0, {0, 1, 1, 0, 1, 1, 0, 1, 1});
    controls(2, "box-integration");
    cn::discretize_only_oncel = false;
    EXPECT_EQ(assemble("laband", {"dir", "dir"}).message,
              "Error write_elements: laband not implemented for 2D.");

    // The 4x4 model under finite differences, and a cluster without k.p.
    fresh();
    cluster_bands = {{"class"}, {"kp_4b", "kp_4b"}};
    gaas(1, 6);
    controls(1, "finitedifference1D");
    const auto four = assemble("iterat", {"dir"});
    EXPECT_EQ(test_support::tail(four.out, 4),
              (std::vector<std::string>{
                  " Error Setup_kp_Matrix: 4x4 k.p is only possible for 'box-integration' so far,",
                  " not for SchroedingerkpDiscrC = 'finite-differences'.",
                  " (Because the Hamiltonian must be constructed in an |l,m> basis.",
                  "  Of course, one can generalize the code if one wants to.)"}));
    fresh();
    cluster_bands = single_band();
    gaas(1, 6);
    controls(1, "box-integration");
    EXPECT_EQ(assemble("iterat", {"dir"}).message, "Error Setup_kp_Matrix: No k.p done in this region.");
}

TEST_F(KpAssembly, DebugLevelTwoHundredDumpsTheMatrix) {
    gaas(1, 6);
    controls(1, "finitedifference1D");
    const std::filesystem::path debug = dir / "debug";
    std::filesystem::create_directories(debug);
    // Appending an empty path makes the directory name end in a separator.
    sq3::control_output::debugdirectoryc = (debug / "").string();
    // Levels 199 and 200 sit on both sides of the threshold: the first must write nothing. The
    // "lapack" row has to stay last, because its files are read after the loop.
    const struct {
        int level;
        const char* form;
        std::vector<const char*> files;
    } cases[] = {
        {199, "iterat", {}},
        {200, "iterat", {"1Dsparse_matrix_8x8kp.dat", "1Dsparse_matrix_8x8kpija_sa_complex.dat"}},
        {200, "lapack", {"1Dsparse_matrix_8x8kp_lapack_real.mtx", "1Dsparse_matrix_8x8kp_lapack_imag.mtx"}}};
    for (const auto& c : cases) {
        // Clearing the directory before each case leaves only the files of that case to be listed.
        std::filesystem::remove_all(debug);
        std::filesystem::create_directories(debug);
        sq3::system_specific_module::debuglevel = c.level;
        const auto a = assemble(c.form, {"per"});
        ASSERT_FALSE(a.stopped) << a.out << a.message;
        std::vector<std::string> written;
        for (const auto& e : std::filesystem::directory_iterator(debug))
            written.push_back(e.path().filename().string());
        // A directory iterator gives its entries in no fixed order, so both lists are sorted
        // before they are compared.
        std::sort(written.begin(), written.end());
        std::vector<std::string> want(c.files.begin(), c.files.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(written, want) << c.level << " " << c.form;
    }
    // One line per row, each value in ten columns after a blank.
    const auto rows =
        test_support::lines_of(test_support::read_file(debug / "1Dsparse_matrix_8x8kp_lapack_real.mtx"));
    // Six points times eight bands give 48 rows. The check is fatal because rows[0] is read next.
    ASSERT_EQ(rows.size(), 48u);
    // Each value takes a blank and ten columns, so a full row is 48 x 11 = 528 characters long.
    EXPECT_EQ(rows[0].size(), 48u * 11u);
    sq3::system_specific_module::debuglevel = 0;
}
