// A fresh directory of its own for each test of whole in-process semquill3
// runs, holding the shipped "keywords.in", "db_keys.in" and "database.in".
// The run-wide state is reset before and after each test; a test may make
// the directory its working directory, the previous one is restored.
#pragma once

#include "common/run_state.hpp"

#include <gtest/gtest.h>

#include "run_program.hpp"
#include "sq3_test_helpers.hpp"

#include <filesystem>
#include <string>

class sq3_data_dir_fixture : public ::testing::Test {
  protected:
    explicit sq3_data_dir_fixture(const std::string& name) : dir(test_support::fresh_dir(name)) {}

    std::filesystem::path old_dir = std::filesystem::current_path();
    std::filesystem::path dir;

    void SetUp() override {
        for (const char* name : {"keywords.in", "db_keys.in", "database.in"})
            test_support::write_file(dir / name, test_support::shipped_data_file(name));
        sq3::run_state::reset_all();
    }
    void TearDown() override {
        std::filesystem::current_path(old_dir);
        test_support::remove_scratch_dir(dir);
        sq3::run_state::reset_all();
    }
};
