// The starting point of every CBR test: the run-wide state of a fresh
// program, and a fresh working directory named after the test, left and
// removed again at its end.
#pragma once

#include "common/run_state.hpp"

#include <gtest/gtest.h>

#include "run_program.hpp"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace cbr_test {

class scratch {
  public:
    scratch() : old_(std::filesystem::current_path()) {
        sq3::run_state::reset_all();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = test_support::fresh_dir(std::string("cbr_") + info->test_suite_name() + "_" + info->name());
        std::filesystem::current_path(dir);
    }
    ~scratch() {
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir);
        sq3::run_state::reset_all();
    }
    scratch(const scratch&) = delete;
    scratch& operator=(const scratch&) = delete;

    std::filesystem::path dir;

  private:
    std::filesystem::path old_;
};

// The payload lengths of the records of a sequential record file, each
// checked against its trailer.
inline std::vector<std::uint32_t> record_lengths(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::vector<std::uint32_t> lengths;
    std::uint32_t head = 0, tail = 0;
    while (f.read(reinterpret_cast<char*>(&head), 4)) {
        f.seekg(head, std::ios::cur);
        f.read(reinterpret_cast<char*>(&tail), 4);
        EXPECT_EQ(head, tail);
        lengths.push_back(head);
    }
    return lengths;
}

} // namespace cbr_test
