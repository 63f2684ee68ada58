// A small fixture for the tests of the Monte Carlo rate tables: the SI
// constants of the program, a fresh Monte Carlo output directory per test,
// the generator's result arrays, the lines of a table file and the text of a
// stop.
#pragma once

#include "MonteCarlo/control_montecarlo.hpp"
#include "MonteCarlo/montecarlotablessilicon.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "input_parser/constants_and_scaling.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace mc_test {

inline constexpr double q = 1.602176634e-19, m0 = 9.1093837015e-31, hbar = 1.054571817e-34;
inline constexpr double kb = 1.380649e-23, eps0 = 8.8541878128e-12;

class mc_table_fixture : public ::testing::Test {
  protected:
    explicit mc_table_fixture(std::string prefix) : prefix_(std::move(prefix)) {}

    void SetUp() override {
        namespace pc = sq3::mod_physical_constants;
        namespace sc = sq3::mod_input_scaling;
        sq3::run_state::reset_all();
        pc::electron_charge = -q;
        pc::electron_mass = m0;
        pc::reduced_planck_constant = hbar;
        pc::boltzmann_constant = kb;
        pc::vacuum_permeability = eps0;
        sc::e0 = q;
        sc::n3d0 = 1e24;
        dir = std::filesystem::temp_directory_path() / (prefix_ + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        sq3::control_montecarlo::mcdirectoryc = dir.string() + "/";
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        sq3::run_state::reset_all();
    }

    template <class F> static std::string stopped(F&& f) {
        sq3::out::capture capture;
        EXPECT_THROW(f(), sq3::stop_exception);
        return capture.str();
    }
    std::vector<std::string> file_lines(const std::string& name) const {
        std::ifstream in(dir / name);
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        return lines;
    }

    std::filesystem::path dir;
    sq3::montecarlotablessilicon::silicon_tables t;

  private:
    std::string prefix_;
};

} // namespace mc_test
