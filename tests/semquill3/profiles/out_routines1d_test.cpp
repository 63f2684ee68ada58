// The Stark and overlap files of the bound-state sets on a cluster of three
// points: electron set 1 and hole set 2 of equation 1, one variant each,
// stored states with known eigenvalues and real wave functions.
#include "profiles/out_routines1d.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "densities/special_densities/bound_states_1d.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/constants_and_scaling.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace bs = sq3::bound_states_1d;
namespace fs = std::filesystem;
using sq3::out_routines1d::matrixelementsout1d;
using sq3::out_routines1d::stark_effect_out;

std::vector<std::string> file_lines(const fs::path& p) {
    std::ifstream f(p);
    std::vector<std::string> v;
    for (std::string l; std::getline(f, l);)
        v.push_back(l);
    return v;
}

class Stark1D : public ::testing::Test {
  protected:
    fs::path dir;
    const std::string tail = "_qc001_sgel001_sghl001_degel001_deghl001.dat";

    void SetUp() override {
        sq3::run_state::reset_all();
        dir = fs::temp_directory_path() / ("sq3_stark_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        sq3::mod_input_scaling::l0 = 1e-9;
        namespace g = sq3::gitter;
        g::dim_qrv.allocate({1}, 3);
        g::qcv.allocate({1});
        g::qcv(1).norm_sgv.allocate({3}, 2.0);
        sq3::quantum_models::def_quantum_modelsm.assign(1, {});
        for (int c = 0; c < 2; ++c) {
            auto& eq = sq3::quantum_models::def_quantum_modelsm[0].sg_chargeV[c];
            eq.num_sg = 1;
            eq.sg.assign(1, {});
            eq.sg[0].scalev.allocate({1}, 1.0);
            auto& s = sq3::quantum_solutions::sgchargev[c].qcv.emplace_back().sgv.emplace_back();
            s.num_ev = 2;
            s.eigenvaluesv.allocate({2, 1, 1}, 0.0);
            s.psi_realm.allocate({3, 2, 1, 1}, 0.0);
        }
        auto& el = sq3::quantum_solutions::sgchargev[0].qcv[0].sgv[0];
        auto& hl = sq3::quantum_solutions::sgchargev[1].qcv[0].sgv[0];
        el.eigenvaluesv(1, 1, 1) = 1.4, el.eigenvaluesv(2, 1, 1) = 1.5;
        hl.eigenvaluesv(1, 1, 1) = -0.06, hl.eigenvaluesv(2, 1, 1) = -0.01;
        // Electron state 2 and hole state 1 are the bound ones of the sets.
        for (int p = 1; p <= 3; ++p) {
            el.psi_realm(p, 2, 1, 1) = std::vector<double>{0.3, 0.4, 0.1}[p - 1];
            hl.psi_realm(p, 1, 1, 1) = std::vector<double>{0.2, 0.5, -0.1}[p - 1];
        }
        bs::bound_states.assign(2, {});
        for (int s = 0; s < 2; ++s) {
            auto& b = bs::bound_states[s];
            b.quantum_region = 1, b.num_sg = 1, b.chargec = s == 0 ? "el" : "hl";
            b.num_variants = 1;
            b.num_bound_states.allocate({1}, 1);
            b.num_ev.allocate({1, 2}, 0);
            b.num_ev(1, 1) = s == 0 ? 2 : 1;
        }
        bs::num_of_sets = 2, bs::max_num_sg = 1;
        bs::set_to_qreg.allocate({1, 1});
        bs::set_to_qreg(1, 1) = {1, 2};
    }
    void TearDown() override {
        fs::remove_all(dir);
        sq3::run_state::reset_all();
    }
    std::string d() const { return dir.string() + "/"; }
};

// Step 0 starts the file with its header, later steps append a row; the
// field is 0.05 V over 10 nm = 50 kV/cm. A record ends with the blank that
// the repeated group puts before the item that no longer comes.
TEST_F(Stark1D, StarkRowsOfTheLowestPairAppendAfterTheHeader) {
    for (int step = 0; step < 3; ++step)
        stark_effect_out(d(), 0.05, 10.0, step);
    const auto l = file_lines(dir / ("stark_effect" + tail));
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[0], " E_field      el001-hl001  ");
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(l[i], "  0.50000000E+02  0.15600000E+01  0.15000000E+01 -0.60000000E-01 ");

    matrixelementsout1d(d(), 0.05, 10.0, 0, 'o');
    const auto m = file_lines(dir / ("matrix_o" + tail));
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0], " E_field      el001-hl001  ");
    // (0.3 0.2 + 0.4 0.5 - 0.1 0.1) x 2 = 0.5, squared 0.25
    EXPECT_EQ(m[1], " 0.500000E+002 0.250000E+000 ");
}

// Without a bound hole state the Stark file holds the field alone and the
// overlap writes no file.
TEST_F(Stark1D, MissingBoundStateWritesTheFieldAlone) {
    bs::bound_states[1].num_bound_states(1) = 0;
    stark_effect_out(d(), 0.05, 10.0, 0);
    const auto l = file_lines(dir / ("stark_effect" + tail));
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0], " E_field      ");
    EXPECT_EQ(l[1], "  0.50000000E+02 ");
    matrixelementsout1d(d(), 0.05, 10.0, 0, 'o');
    EXPECT_FALSE(fs::exists(dir / ("matrix_o" + tail)));
}

TEST_F(Stark1D, NoSetsReportAndBadKindStops) {
    matrixelementsout1d(d(), 0.05, 10.0, 0, 'p');
    EXPECT_EQ(file_lines(dir / ("matrix_p" + tail)).at(1), " 0.500000E+002 0.000000E+000 ");
    try {
        matrixelementsout1d(d(), 0.05, 10.0, 0, 'x');
        ADD_FAILURE() << "kind x did not stop";
    } catch (const sq3::stop_exception& e) {
        EXPECT_EQ(e.message(), "Error MatrixElementsOut1D: kindC ill-defined.");
    }
    bs::bound_states.clear();
    bs::num_of_sets = 0;
    sq3::out::capture log;
    stark_effect_out(d(), 0.05, 10.0, 0);
    EXPECT_NE(log.str().find("Error stark_effect_out: No bound states defined."), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / ("stark_effect" + tail)));
}

} // namespace
