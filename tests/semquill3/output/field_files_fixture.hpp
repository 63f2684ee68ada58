// A fresh working directory for the tests of the result files, with all
// run-wide state put back to that of a new run and the output formats set by
// the test; helpers to read the written files back as lines or bytes.
#pragma once

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "output/control_output.hpp"

#include "run_program.hpp"
#include "sq3_test_helpers.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

class FieldFilesTest : public ::testing::Test {
  protected:
    std::filesystem::path dir, old_dir;

    void SetUp() override {
        sq3::run_state::reset_all();
        old_dir = std::filesystem::current_path();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = test_support::fresh_dir(std::string("fields_") + info->test_suite_name() + "_" + info->name());
        std::filesystem::current_path(dir);
        formats("AVS_ASCII");
    }
    void TearDown() override {
        std::filesystem::current_path(old_dir);
        test_support::remove_scratch_dir(dir);
        sq3::run_state::reset_all();
    }

    // The same format word for 1D, 2D and 3D fields.
    static void formats(const std::string& word) {
        namespace co = sq3::control_output;
        co::output_format1d_c = co::output_format2d_c = co::output_format3d_c = word;
    }

    static std::vector<std::string> lines(const std::string& file) {
        return test_support::lines_of(test_support::read_file(file));
    }
    static std::string bytes(const std::string& file) { return test_support::read_file(file); }
    static bool exists(const std::string& file) { return std::filesystem::exists(file); }

    static std::int32_t int_at(const std::string& b, std::size_t pos) {
        std::int32_t v;
        std::memcpy(&v, b.data() + pos, 4);
        return v;
    }
    static double real_at(const std::string& b, std::size_t pos) {
        double v;
        std::memcpy(&v, b.data() + pos, 8);
        return v;
    }
    static float real4_at(const std::string& b, std::size_t pos) {
        float v;
        std::memcpy(&v, b.data() + pos, 4);
        return v;
    }

    template <class F> static test_support::captured run(F&& f) { return test_support::run_captured(f); }
};
