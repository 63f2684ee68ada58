// The optics state files: byte layout of the spinor records and of the
// k-point table, the eigenvalue text files, and a write/read round trip of
// every value; files holding more than the store stop the run.
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "in_out_unformatted/raw_records.hpp"
#include "optics/mod_generate_optics1d.hpp"
#include "optics/read_save_optics.hpp"

#include "sq3_test_helpers.hpp"

#include <gtest/gtest.h>

#include <complex>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace o1 = sq3::optics1d;
namespace rs = sq3::read_and_save_optics;
namespace qs = sq3::quantum_solutions;
using cplx = std::complex<double>;

std::vector<unsigned char> bytes_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A value that tells carrier, point, state, grid point and component apart.
cplx tag(int carrier, int k, int j, int p, int c) {
    return {carrier * 1e4 + k * 1e3 + j * 100 + p + c * 0.125, -(k + 0.5 * j)};
}

class OpticsStateFiles : public ::testing::Test {
  protected:
    fs::path dir;
    std::string d;
    static constexpr int n = 5, num_k = 3;

    void SetUp() override {
        dir = test_support::fresh_dir("optics_state_files_");
        d = dir.string() + "/";
        for (auto& c : qs::kpchargev)
            c.qcv.resize(1);
        sq3::gitter::dim_qrv.allocate({1}, n);
        o1::num_quantumregion1d = 1;
    }
    void TearDown() override {
        sq3::run_state::reset_all();
        test_support::remove_scratch_dir(dir);
    }

    // Sizes the store and sets the optics values of a run of model kind.
    void store(const std::string& kind, int m_el, int m_hl) {
        o1::kind_kp_opticsc = kind;
        o1::num_k_points1d = num_k;
        o1::max_num_el1d = m_el;
        o1::max_num_hl1d = m_hl;
        o1::k_max_optics = 0.1;
        o1::e_min_states1d = -0.95;
        o1::e_max_states1d = 0.7;
        sq3::out::capture c;
        sq3::mod_generate_optics1d::allocate_kp_optics_1d(num_k, m_el, m_hl, n);
    }
    // Solves nothing: fills the point's spinors with tags and saves them.
    void save_all(int m_el, int m_hl) {
        sq3::out::capture c;
        rs::open_spinor1d(15, 16, d, 1, "write");
        o1::k_parallel_tablev.allocate({num_k}, {});
        for (int k = 1; k <= num_k; ++k) {
            for (int carrier = 1; carrier <= 2; ++carrier) {
                auto& s = qs::kpchargev[carrier - 1].qcv[0];
                const int m = carrier == 1 ? m_el : m_hl;
                for (int j = 1; j <= m; ++j) {
                    s.eigenvaluesv(j, 1, 1, k) =
                        (carrier == 1 ? 1.0 : -1.0) * (0.1 * j + 0.01 * k) + 1.0 / 3.0;
                    for (int p = 1; p <= n; ++p)
                        for (int comp = 1; comp <= 8; ++comp)
                            s.spinorm(comp, p, j, 1, 1, 1) = tag(carrier, k, j, p, comp);
                }
                s.num_ev_kparv(k) = m - (k == 2 ? 1 : 0);
            }
            o1::k_parallel_tablev(k) = {0, k};
            rs::save_spinor1d(15, 16, k, 0);
        }
        rs::save_eigenvalues1d(d, 1);
    }
};

// One thread, three points of an 8-band model: the table is 48 bytes of
// (0, k) pairs in 32-bit frames, each spinor file holds 3 records of
// 128 n M bytes, value (j, p, c) of record r at its offset; everything reads
// back as written.
TEST_F(OpticsStateFiles, EightBandRoundTrip) {
    store("8x8", 2, 3);
    save_all(2, 3);
    const auto table = bytes_of(dir / "k_parallel_threads_table.raw");
    const std::vector<std::int32_t> expected = {4, 3, 4, 24, 0, 1, 0, 2, 0, 3, 24};
    ASSERT_EQ(table.size(), 44u); // 12 bytes of the count record, 8 + 8 N of the pairs
    for (std::size_t i = 0; i < expected.size(); ++i) {
        std::int32_t v = 0;
        std::memcpy(&v, table.data() + 4 * i, 4);
        EXPECT_EQ(v, expected[i]) << i;
    }
    EXPECT_EQ(table[0], 0x04);
    const auto hl = bytes_of(dir / "optics_out_spinor_hl1D_thread_id000.raw");
    ASSERT_EQ(static_cast<long long>(hl.size()), 3 * rs::spinor_record_bytes(n, 3));
    EXPECT_EQ(bytes_of(dir / "optics_out_spinor_el1D_thread_id000.raw").size(), 3u * 128u * n * 2u);
    {
        const int r = 2, j = 3, p = 4, c = 7;
        const std::size_t at = (r - 1) * 128 * n * 3 + 16 * ((j - 1) * 8 * n + (p - 1) * 8 + (c - 1));
        double re = 0, im = 0;
        std::memcpy(&re, hl.data() + at, 8);
        std::memcpy(&im, hl.data() + at + 8, 8);
        EXPECT_EQ(cplx(re, im), tag(2, r, j, p, c));
    }
    const auto el_text =
        test_support::lines_of(test_support::read_file(dir / "optics_out_eigenvalues_el1D.txt"));
    ASSERT_EQ(el_text.size(), 8u + 3u * 2u + 3u);
    EXPECT_EQ(el_text[0], "           1");
    EXPECT_EQ(el_text[2], " 8x8");
    EXPECT_EQ(el_text[7], "           2");
    EXPECT_EQ(el_text.back(), "           2");

    // A fresh store of the same size reads everything back.
    const auto saved_el = qs::kpchargev[0].qcv[0].eigenvaluesv;
    sq3::run_state::reset_all();
    for (auto& c : qs::kpchargev)
        c.qcv.resize(1);
    sq3::gitter::dim_qrv.allocate({1}, n);
    o1::num_quantumregion1d = 1;
    store("8x8", 2, 3);
    o1::kind_kp_opticsc.clear();
    int threads = 0;
    {
        sq3::out::capture c;
        rs::read_eigenvalues1d(d, threads);
        rs::open_spinor1d(15, 16, d, threads, "read");
    }
    EXPECT_EQ(threads, 1);
    EXPECT_EQ(o1::kind_kp_opticsc, "8x8");
    EXPECT_EQ(o1::k_max_optics, 0.1);
    EXPECT_EQ(o1::e_min_states1d, -0.95);
    for (int k = 1; k <= num_k; ++k) {
        EXPECT_EQ(o1::k_parallel_tablev(k).record, k);
        EXPECT_EQ(qs::kpchargev[1].qcv[0].num_ev_kparv(k), k == 2 ? 2 : 3);
        for (int j = 1; j <= 2; ++j)
            EXPECT_EQ(qs::kpchargev[0].qcv[0].eigenvaluesv(j, 1, 1, k), saved_el(j, 1, 1, k)); // 17 digits
    }
    rs::read_spinor1d(15, 16, 2);
    for (int carrier = 1; carrier <= 2; ++carrier)
        for (int j = 1; j <= (carrier == 1 ? 2 : 3); ++j)
            for (int p = 1; p <= n; ++p)
                for (int comp = 1; comp <= 8; ++comp)
                    ASSERT_EQ(qs::kpchargev[carrier - 1].qcv[0].spinorm(comp, p, j, 1, 1, 1),
                              tag(carrier, 2, j, p, comp));
}

// A 6-band model writes no electron spinor file; its electron eigenvalue
// file has M = 0 and one count line per point. Records of M = 3 states on
// 100 points are 38400 bytes.
TEST_F(OpticsStateFiles, SixBandHasNoElectronSpinors) {
    store("6x6", 0, 2);
    save_all(0, 2);
    EXPECT_FALSE(fs::exists(dir / "optics_out_spinor_el1D_thread_id000.raw"));
    EXPECT_TRUE(fs::exists(dir / "optics_out_spinor_hl1D_thread_id000.raw"));
    const auto el_text =
        test_support::lines_of(test_support::read_file(dir / "optics_out_eigenvalues_el1D.txt"));
    ASSERT_EQ(el_text.size(), 8u + 3u);
    EXPECT_EQ(el_text[7], "           0");
    EXPECT_EQ(rs::spinor_record_bytes(100, 3), 38400);
}

// Files that hold more than the store, a table of another point count, an
// unknown open mode: each stops with its message.
TEST_F(OpticsStateFiles, MismatchesStop) {
    store("8x8", 2, 3);
    save_all(2, 3);
    sq3::mod_generate_optics1d::allocate_kp_optics_1d(num_k, 1, 3, n); // the store now holds 1 electron state
    int threads = 0;
    sq3::out::capture c;
    EXPECT_THROW(rs::read_eigenvalues1d(d, threads), sq3::stop_exception);
    EXPECT_TRUE(test_support::contains(c.str(), " states per point (file)   =            2\n")) << c.str();
    EXPECT_TRUE(test_support::contains(c.str(), "optics_out_eigenvalues_el1D.txt")) << c.str();

    sq3::mod_generate_optics1d::allocate_kp_optics_1d(num_k, 2, 3, n);
    o1::k_parallel_tablev = {};
    {
        sq3::raw_records::record_writer w((dir / "k_parallel_threads_table.raw").string(), "test");
        w.int_record(2);
    }
    EXPECT_THROW(rs::read_eigenvalues1d(d, threads), sq3::stop_exception);
    EXPECT_TRUE(test_support::contains(c.str(), "                    num_k_points1D_in =            2\n"
                                                " However, I expect: num_k_points1D    =            3\n"))
        << c.str();
    EXPECT_THROW(rs::open_spinor1d(15, 16, d, 1, "append"), sq3::stop_exception);
    EXPECT_TRUE(test_support::contains(c.str(), " ReadOrWriteC = append\n")) << c.str();
}

} // namespace
