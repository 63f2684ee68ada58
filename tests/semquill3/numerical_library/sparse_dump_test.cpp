#include "numerical_library/sparse_matrices/SPARSKIT/sparskit.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_real.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_rout.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "run_program.hpp"

#include <gtest/gtest.h>

#include <complex>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

using namespace sq3;
using cd = std::complex<double>;
namespace fs = std::filesystem;

std::string read_file(const fs::path& p) {
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The numbers of each line of a text file.
std::vector<std::vector<double>> number_lines(const fs::path& p) {
    std::vector<std::vector<double>> rows;
    std::ifstream f(p);
    std::string line;
    while (std::getline(f, line)) {
        std::istringstream is(line);
        std::vector<double> v;
        double x;
        while (is >> x)
            v.push_back(x);
        rows.push_back(v);
    }
    return rows;
}

// Reads a Harwell-Boeing text back: the counts of the header and the
// pointer, index and value sections (D exponents read as E).
struct hb_file {
    int totcrd, ptrcrd, indcrd, valcrd, nrow, ncol, nnz;
    std::vector<int> ptr, ind;
    std::vector<double> val;
    int lines = 0;
};
hb_file read_hb(const std::string& text) {
    hb_file h{};
    std::istringstream is(text);
    std::string l1, l2, l3, l4;
    std::getline(is, l1);
    std::getline(is, l2);
    std::getline(is, l3);
    std::getline(is, l4);
    std::istringstream(l2) >> h.totcrd >> h.ptrcrd >> h.indcrd >> h.valcrd;
    std::istringstream(l3.substr(14)) >> h.nrow >> h.ncol >> h.nnz;
    std::string line;
    // Integers in fixed columns: the width follows the "I" of the format.
    auto read_ints = [&](int cards, int width, std::vector<int>& v) {
        for (int c = 0; c < cards && std::getline(is, line); ++c)
            for (std::size_t k = 0; k + static_cast<std::size_t>(width) <= line.size();
                 k += static_cast<std::size_t>(width))
                v.push_back(std::stoi(line.substr(k, static_cast<std::size_t>(width))));
    };
    auto width_of = [](const std::string& fmt) { return fmt[fmt.find('I') + 1] - '0'; };
    read_ints(h.ptrcrd, width_of(l4.substr(0, 16)), h.ptr);
    read_ints(h.indcrd, width_of(l4.substr(16, 16)), h.ind);
    while (std::getline(is, line)) {
        ++h.lines;
        for (auto& ch : line)
            if (ch == 'D') ch = 'E';
        for (std::size_t k = 0; k + 10 <= line.size(); k += 10)
            h.val.push_back(std::stod(line.substr(k, 10)));
    }
    return h;
}

class SparseDumps : public ::testing::Test {
  protected:
    fs::path dir;
    void SetUp() override {
        run_state::reset_all();
        dir = test_support::fresh_dir("sparse_dump");
        system_specific_module::outputdirc = dir.string() + "/";
        sparse_matrix_real::allocatesparse_real(1, 1);
        sparse_matrix::allocatesparse(1, 1);
        out::capture cap;
        sparse_matrix_rout_real::setup_sparse_matrix_real(3, 2, 1);
        for (auto [i, j, v] : std::vector<std::tuple<int, int, double>>{
                 {1, 1, 2}, {1, 2, -1}, {2, 2, 2}, {2, 3, -1}, {3, 3, 2}})
            sparse_matrix_rout_real::add_element_sparse_real(i, j, v, true, true, 1);
    }
    void TearDown() override {
        run_state::reset_all();
        test_support::remove_scratch_dir(dir);
    }
};

TEST_F(SparseDumps, PartFiles) {
    using V = std::vector<std::vector<double>>;
    for (const char* part : {"DUpper", "DLower", "Diagon", "LoDiUp"})
        sparse_matrix_rout_real::write2file_sparse_matrix_real(3, part);
    EXPECT_EQ(number_lines(dir / "sparse_matrix_real_DUpper.dat"),
              (V{{1, 1, 2}, {1, 2, -1}, {2, 2, 2}, {2, 3, -1}, {3, 3, 2}}));
    EXPECT_EQ(number_lines(dir / "sparse_matrix_real_DLower.dat"),
              (V{{3, 3, 2}, {2, 3, -1}, {2, 2, 2}, {1, 2, -1}, {1, 1, 2}}));
    EXPECT_EQ(number_lines(dir / "sparse_matrix_real_Diagon.dat"), (V{{1, 1, 2}, {2, 2, 2}, {3, 3, 2}}));
    EXPECT_EQ(read_file(dir / "sparse_matrix_real_LoDiUp.dat"),
              read_file(dir / "sparse_matrix_real_Diagon.dat"));
    out::capture cap;
    EXPECT_THROW(sparse_matrix_rout_real::write2file_sparse_matrix_real(3, "Upper"), stop_exception);
    EXPECT_NE(cap.str().find("Error write2file_sparse_matrix_real: WhichPart ill-defined."),
              std::string::npos);
    EXPECT_THROW(sparse_matrix_rout_real::write2file_sparse_matrix_real(4, "DUpper"), stop_exception);
    EXPECT_NE(cap.str().find("Error write2file_sparse_matrix_real: Matrix has inconsistent dimension."),
              std::string::npos);
}

TEST_F(SparseDumps, RealHarwellBoeingAndListing) {
    const std::string base = (dir / "sym").string();
    out::capture cap;
    sparskit_real::print_sparse_matrix_real(3, base, true, 1);
    auto full = read_hb(read_file(base + ".dat"));
    EXPECT_EQ(full.nnz, 7);
    EXPECT_EQ(full.ptr, (std::vector<int>{1, 3, 6, 8}));
    EXPECT_EQ(full.ind, (std::vector<int>{1, 2, 1, 2, 3, 2, 3}));
    EXPECT_EQ(full.val, (std::vector<double>{2, -1, -1, 2, -1, -1, 2}));
    EXPECT_EQ(number_lines(base + "ija_sa_real.dat"),
              (std::vector<std::vector<double>>{
                  {1, 5, 2}, {2, 6, 2}, {3, 7, 2}, {4, 7, 0}, {5, 2, -1}, {6, 3, -1}}));
    sparskit_real::print_sparse_matrix_real(3, base, false, 1);
    EXPECT_EQ(read_hb(read_file(base + ".dat")).nnz, 5);
    EXPECT_NE(cap.str().find(" Writing sparse matrix (real) to file: " + base), std::string::npos);
    // A matrix not set up writes nothing.
    sparse_matrix_rout_real::deallocate_sparse_matrix_real(1);
    fs::remove(base + ".dat");
    sparskit_real::print_sparse_matrix_real(3, base, true, 1);
    EXPECT_FALSE(fs::exists(base + ".dat"));
}

// The complex file has the header and sections of the real one and two
// value fields per entry; the header counts the value lines written, so the
// file reads back.
TEST_F(SparseDumps, ComplexHarwellBoeingReadsBack) {
    out::capture cap;
    sparse_matrix_rout::setup_sparse_matrix(2, 1, 1);
    sparse_matrix_rout::add_element_sparse(1, 1, 1.0, true, 1);
    sparse_matrix_rout::add_element_sparse(1, 2, cd(0, 1), true, 1);
    sparse_matrix_rout::add_element_sparse(2, 2, 2.0, true, 1);
    const std::string base = (dir / "herm").string();
    sparskit_complex::print_sparse_matrix_complex(2, base, true, 1);
    const std::string text = read_file(base + ".dat");
    const auto h = read_hb(text);
    EXPECT_EQ(h.nnz, 4);
    EXPECT_EQ(h.ptr, (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(h.ind, (std::vector<int>{1, 2, 1, 2}));
    EXPECT_EQ(h.val, (std::vector<double>{1, 0, 0, 1, 0, -1, 2, 0}));
    EXPECT_EQ(h.lines, h.valcrd);
    EXPECT_EQ(h.totcrd, h.ptrcrd + h.indcrd + h.valcrd);
    // Header and structure lines agree with the library's writer on the
    // same pattern with real values.
    sparse_matrix_rout_real::deallocate_sparse_matrix_real(1);
    sparse_matrix_rout_real::setup_sparse_matrix_real(2, 1, 1);
    sparse_matrix_rout_real::add_element_sparse_real(1, 2, 1.0, true, true, 1);
    sparskit_real::print_sparse_matrix_real(2, base + "_r", true, 1);
    const std::string real_text = read_file(base + "_r.dat");
    auto lines = [](const std::string& t) {
        std::vector<std::string> v;
        std::istringstream is(t);
        for (std::string l; std::getline(is, l);)
            v.push_back(l);
        return v;
    };
    const auto cl = lines(text), rl = lines(real_text);
    ASSERT_GE(rl.size(), 6u);
    ASSERT_GE(cl.size(), 6u);
    EXPECT_EQ(cl[0], rl[0]);
    EXPECT_EQ(cl[2], rl[2]);
    EXPECT_EQ(cl[3].substr(0, 32), rl[3].substr(0, 32));
    EXPECT_EQ(cl[4], rl[4]);
    EXPECT_EQ(cl[5], rl[5]);
    EXPECT_NE(cap.str().find(" Writing sparse matrix (complex) to file: " + base), std::string::npos);
    // aplb1_complex refuses a sum beyond its room.
    std::vector<cd> c;
    std::vector<int> jc, ic;
    std::vector<cd> a{1.0, 2.0};
    std::vector<int> ja{1, 2}, ia{1, 2, 3}, jb{2, 1};
    EXPECT_THROW(sparskit_complex::aplb1_complex(2, a, ja, ia, a, jb, ia, c, jc, ic, 3), stop_exception);
    EXPECT_NE(cap.str().find("aplb1_complex stopped\n because the number of elements in C exceeds nzmax"),
              std::string::npos);
}

} // namespace
