// A small cinchel input set for the reader, lattice and Hamiltonian tests:
// the two-atom zincblende cell of GaP with the sp3s* couplings of the
// built-in model (nearest neighbours, spin-orbit coupling), written into a
// fresh working directory.
#pragma once

#include "common/output.hpp"
#include "common/stop.hpp"
#include "electronic_structure/TightBinding/Cinchel/inputparser.hpp"
#include "electronic_structure/TightBinding/Cinchel/lattice.hpp"

#include <gtest/gtest.h>

#include "sq3_test_helpers.hpp"

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>

namespace cinchel_test {

inline const std::string zincblende_groups = R"($subject compound_name = 'GaP bulk', comment = 'sp3s*' $end
$lattice
 prim1 = 0.0, 2.725, 2.725   ! a = 5.45 Angstrom
 prim2 = 2.725, 0.0, 2.725
 prim3 = 2.725, 2.725, 0.0
 basis_name = 'Ga', 'P'
 basis = 0.0 0.0 0.0  1.3625 1.3625 1.3625
$end
$states_and_couplings
 relativistic = .true.
 state_name = 's', 'px', 'py', 'pz', 'se'
 tb_coup_name = 'sss', 'sps', 'pss', 'pps', 'ppp', 'seps', 'pses'
$end
)";

inline const std::string zincblende_tables = R"( $tb_onsite_elements
 Ga 1  -1.778  4.17259  4.17259  4.17259  7.9967
 'P' 2 -8.63163 0.77214 0.77214 0.77214 11.9005
 $end
 $tb_spin_orbit_couplings
 Ga 1 0.07212 0.0
 P  2 0.01793 0.0
 $end
 $tb_coupling_elements
 P 2 Ga 1 1  -1.8027175 2.6536144 2.6454651 2.8949825 -0.7607575 2.9001935 2.7422824
 $end
)";

// Runs `f`, which must stop the run; returns what it printed.
inline std::string stops(const std::function<void()>& f) {
    sq3::out::capture cap;
    try {
        f();
    } catch (const sq3::stop_exception& e) {
        EXPECT_EQ(e.status(), 1);
        return cap.str();
    }
    ADD_FAILURE() << "no stop; printed:\n" << cap.str();
    return cap.str();
}

class cinchel_dir : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("cinchel_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        statefile = std::string(SEMQUILL_DATA_DIR) + "/semquill3/cinchel_states.in";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string write(const std::string& name, const std::string& text) const {
        const std::string path = (dir_ / name).string();
        std::ofstream(path) << text;
        return path;
    }

    // The model of an input file with the shipped state file, read as the
    // drivers read it (no distance model), quietly.
    sq3::cinchel::cinchel_model read_model(const std::string& f) const {
        using namespace sq3::cinchel;
        cinchel_model m;
        m.lattice.eps = std::numeric_limits<double>::epsilon();
        sq3::out::capture cap;
        get_subject(f, 0);
        get_lattice(f, 0, m);
        comp_prim_rec_lat(m.lattice, 0);
        get_states_and_couplings(statefile, f, 0, m);
        get_tb_onsite_elements(f, 0, m);
        if (m.relativistic) get_spin_orbit(f, 0, m);
        swap_basis_pair_couplings(m);
        get_tb_coupling(f, 0, m);
        return m;
    }

    std::filesystem::path dir_;
    std::string statefile;
};

} // namespace cinchel_test
