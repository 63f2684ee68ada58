// End-to-end runs of the built semquill3: every test gets a fresh temporary
// directory, by default holding the shipped "keywords.in", "db_keys.in" and
// "database.in", and runs the program there with "-inputfile"; a run that
// several tests read is made once per build in a shared folder
// (shared_run.hpp). `ran_in` is the folder of the test's last run.
#pragma once

#include <gtest/gtest.h>

#include "run_program.hpp"
#include "shared_run.hpp"
#include "sq3_test_helpers.hpp"

#include <filesystem>
#include <string>
#include <vector>

using test_support::contains;
using test_support::has_line;
using test_support::lines_of;
using test_support::read_file;
using test_support::run_program;
using test_support::shipped_data_file;
using test_support::tail;

class sq3_run_fixture : public ::testing::Test {
  protected:
    std::filesystem::path dir;
    std::filesystem::path ran_in;

    // `dir_prefix` goes before the test's name in the name of its directory;
    // without `shipped_files` the directory starts empty.
    explicit sq3_run_fixture(std::string dir_prefix, bool shipped_files = true)
        : dir_prefix_(std::move(dir_prefix)), shipped_files_(shipped_files) {}

    void SetUp() override {
        dir = test_support::fresh_dir(dir_prefix_ +
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        if (shipped_files_)
            for (const char* name : {"keywords.in", "db_keys.in", "database.in"})
                test_support::write_file(dir / name, shipped_data_file(name));
    }
    void TearDown() override { test_support::remove_scratch_dir(dir); }

    // Runs the program in the directory with the input file `input` (as
    // given: relative to the directory or absolute) and the `extra` arguments.
    test_support::run_result run_file(const std::string& input, const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args{"-inputfile", input};
        args.insert(args.end(), extra.begin(), extra.end());
        test_support::run_options opt;
        opt.cwd = dir;
        ran_in = dir;
        return run_program(SEMQUILL3_EXE, args, opt);
    }

    // Writes `input` as "run.in" and runs the program on it.
    test_support::run_result run(const std::string& input, const std::vector<std::string>& extra = {}) {
        test_support::write_file(dir / "run.in", input);
        return run_file("run.in", extra);
    }

    // The run of `input` that every test of the build shares; the test
    // reads it below `ran_in` and writes nothing there.
    test_support::run_result run_shared(const std::string& input) {
        auto s = test_support::shared_run(SEMQUILL3_EXE, input);
        ran_in = s.dir;
        return std::move(s.r);
    }

  private:
    std::string dir_prefix_;
    bool shipped_files_;
};
