// The quantum-well emission spectrum on the states of a whole in-process
// run of the 6-band hole example (coarsened to cells of 0.5 nm): the run's
// request of optical matrix elements is answered by a probe that computes
// the spectrum while the states, band edges and Fermi levels of the run
// are current.
#include "common/command_line_module.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "current_block/recombination_models/rec_direct_qw_fast.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "main/main_program.hpp"
#include "profiles/optical_matrix_elements.hpp"

#include <gtest/gtest.h>

#include "run_program.hpp"
#include "sq3_data_dir_fixture.hpp"
#include "sq3_test_helpers.hpp"

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
namespace qs = sq3::quantum_solutions;
using test_support::contains;

namespace {

class RecDirectQw : public sq3_data_dir_fixture {
  protected:
    RecDirectQw() : sq3_data_dir_fixture("rec_direct_qw_fast") {}

    void run_with(std::function<void()> probe) {
        std::string input = test_support::read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" /
                                                    "qw_gaas_algaas_kp6_1d.in");
        const auto swap = [&](const std::string& from, const std::string& to) {
            const auto at = input.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            input.replace(at, from.size(), to);
        };
        swap("x-nodes        = 79  39  79", "x-nodes        = 39  19  39");
        swap(" k-par-dispersion  = 01-00-10\n",
             " optical-matrix-element-output = yes  dipole-transition-type = el-hl\n"
             " initial-band-min = 1  initial-band-max = 1  final-band-min = 1  final-band-max = 1\n");
        auto done = std::make_shared<bool>(false);
        sq3::optics_services::oscillator_strength_sb_kp = [probe, done](auto&&...) {
            if (*done) return;
            *done = true;
            probe();
        };
        test_support::write_file(dir / "well.in", input);
        fs::current_path(dir);
        sq3::command_line_module::set_process_arguments({"semquill3", "-inputfile", "well.in"});
        sq3::out::capture cap;
        ASSERT_NO_THROW(sq3::main_program::run()) << cap.str();
        EXPECT_TRUE(*done);
    }
};

// What a call printed and whether it stopped.
template <class F> std::pair<std::string, bool> stopping(F&& f) {
    sq3::out::capture cap;
    bool stopped = false;
    try {
        f();
    } catch (const sq3::stop_exception&) {
        stopped = true;
    }
    return {cap.str(), stopped};
}

} // namespace

TEST_F(RecDirectQw, SpectrumRateAndFirstResonance) {
    double rate = -1.0;
    std::string printed;
    double resonance = 0.0;
    run_with([&] {
        const int n = sq3::gitter::dim_qrv(1);
        resonance = qs::sgchargev[0].qcv[0].sgv[0].eigenvaluesv(1, 1, 1) -
                    qs::kpchargev[1].qcv[0].eigenvaluesv(1, 1, 1, 1);
        const auto [out, stopped] =
            stopping([&] { sq3::mod_rec_direct_qw_fast::rec_direct_qw_fast(1, n, rate, 0.2, 41, 1.0, 7); });
        printed = out;
        EXPECT_FALSE(stopped) << out;
    });
    EXPECT_TRUE(contains(printed, " lqw=")) << printed;
    const auto at = printed.find("first resonance:");
    ASSERT_NE(at, std::string::npos) << printed;
    EXPECT_NEAR(std::stod(printed.substr(at + 16)), resonance, 1e-12);
    ASSERT_TRUE(fs::exists(dir / "rec_spetrum007.dat"));
    std::istringstream f(test_support::read_file(dir / "rec_spetrum007.dat"));
    double b = 0, r = 0, ratio = 0;
    f >> b >> r >> ratio;
    EXPECT_DOUBLE_EQ(r, rate);
    EXPECT_GT(rate, 0.0);
    EXPECT_NEAR(ratio, r / b, 1e-12 * std::abs(ratio));
    std::vector<double> e, s;
    for (double x, y; f >> x >> y;) {
        e.push_back(x);
        s.push_back(y);
    }
    ASSERT_EQ(e.size(), 41u);
    // The grid starts 0.3 steps of the width below the first resonance, 41
    // points 0.2 / 41 apart; the rate is the trapezoid sum of the spectrum.
    EXPECT_NEAR(e.front(), resonance - 0.30000001192092896 * 0.2, 1e-12);
    EXPECT_NEAR(e[1] - e[0], 0.2 / 41, 1e-12);
    double trapezoids = 0.0;
    for (std::size_t j = 0; j + 1 < s.size(); ++j)
        trapezoids += (s[j] + s[j + 1]) * (0.2 / 41) / 2.0;
    EXPECT_NEAR(trapezoids, rate, 1e-12 * rate);
    // The spectrum peaks near the first resonance, not at the ends.
    const auto peak = std::max_element(s.begin(), s.end()) - s.begin();
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, 40);
}

TEST_F(RecDirectQw, ChecksStopWithTheirTexts) {
    run_with([] {
        const int n = sq3::gitter::dim_qrv(1);
        double rate = 0.0;
        struct row {
            int nqr, n;
            std::string text;
        };
        for (const row& c : {row{0, n, "error rec_direct_qw: nqr out of range"},
                             row{1, n - 1, "error rec_direct_qw: wrong dimension"}}) {
            SCOPED_TRACE(c.text);
            sq3::out::capture cap;
            try {
                sq3::mod_rec_direct_qw_fast::rec_direct_qw_fast(c.nqr, c.n, rate, 0.2, 11, 1.0, 1);
                ADD_FAILURE() << "no stop";
            } catch (const sq3::stop_exception& e) {
                EXPECT_EQ(e.message(), c.text);
            }
        }
        // With one energy there is no interval: rate 0, header and one line.
        const auto [out, stopped] =
            stopping([&] { sq3::mod_rec_direct_qw_fast::rec_direct_qw_fast(1, n, rate, 0.2, 1, 1.0, 12); });
        EXPECT_FALSE(stopped) << out;
        EXPECT_EQ(rate, 0.0);
    });
    EXPECT_EQ(test_support::lines_of(test_support::read_file(dir / "rec_spetrum012.dat")).size(), 2u);
}
