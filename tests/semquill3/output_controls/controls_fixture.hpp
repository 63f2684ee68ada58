// Reads a small input file against the shipped keyword definitions of the
// field, output and optics blocks in a
// temporary working directory, then runs one of the field, output or optics
// readers on it. The simulation domain is set by the test (dimension and the
// axes it spans); the output directory is "output/" below the working
// directory.
#pragma once

#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "control_routines/control_magnetic.hpp"
#include "control_routines/control_optics.hpp"
#include "control_routines/flow_control.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/get_spec_data.hpp"
#include "input_parser/parameters.hpp"
#include "input_parser/read_and_analyze_input.hpp"
#include "output/control_output.hpp"
#include "output/mod_solar.hpp"

#include <gtest/gtest.h>

#include "run_program.hpp"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// The shipped keyword definitions from the block of `first` up to the
// closing line of `last`.
inline std::string keyword_blocks(const std::string& first, const std::string& last) {
    const std::string all =
        test_support::read_file(std::filesystem::path(SEMQUILL_DATA_DIR) / "semquill3" / "keywords.in");
    const std::size_t begin = all.find("\n" + first + " ");
    const std::size_t end = all.find("\n$end_" + last.substr(1) + " ");
    if (begin == std::string::npos || end == std::string::npos) return {};
    return all.substr(begin + 1, all.find('\n', end + 1) - begin);
}

class ControlsTest : public ::testing::Test {
  protected:
    std::filesystem::path dir;
    std::filesystem::path old_dir;

    void SetUp() override {
        old_dir = std::filesystem::current_path();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = test_support::fresh_dir(std::string(info->test_suite_name()) + "_" + info->name());
        std::filesystem::current_path(dir);
        reset();
        test_support::write_file(dir / "keywords.in",
                                 keyword_blocks("$magnetic-field", "$optical-absorption") +
                                     "$unrelated optional\nx integer optional\n"
                                     "$end_unrelated optional\n");
        domain(1, {1, 0, 0});
    }

    void TearDown() override {
        std::filesystem::current_path(old_dir);
        std::filesystem::remove_all(dir);
        reset();
    }

    static void reset() {
        sq3::common_queues::keywords = {};
        sq3::common_queues::collected_input = {};
        sq3::common_nodes::position = {};
        sq3::system_specific_module::reset();
        sq3::module_common_masks::reset();
        sq3::control_output::reset();
        sq3::control_magnetic::reset();
        sq3::control_electricfield::reset();
        sq3::control_optics::reset();
        sq3::mod_solar::reset();
        sq3::flow_control::raw_directory_in = "output/";
    }

    // A simulation domain of the dimension that spans the axes marked 1.
    static void domain(int dimension, std::vector<int> orientation) {
        namespace m = sq3::module_common_masks;
        m::domain_dimension = dimension;
        m::simulation_orientation = orientation;
        m::mask_domain_to_xyz.clear();
        for (int axis = 1; axis <= 3; ++axis)
            if (orientation[static_cast<std::size_t>(axis - 1)] == 1) m::mask_domain_to_xyz.push_back(axis);
    }

    // Parses `input` as the input file (its own output is dropped).
    void parse(const std::string& input) {
        test_support::write_file(dir / "test.in", input);
        sq3::out::capture cap;
        sq3::read_and_analyze_input("test.in", true, false);
    }

    // Parses the input, runs the reader and returns what it printed.
    std::string run(const std::string& input, const std::function<void()>& reader) {
        parse(input);
        sq3::out::capture cap;
        reader();
        return cap.str();
    }

    // The same for an input that must end the run with exit status 1.
    std::string run_stops(const std::string& input, const std::function<void()>& reader) {
        parse(input);
        sq3::out::capture cap;
        try {
            reader();
            ADD_FAILURE() << "the reader returned";
        } catch (const sq3::stop_exception& e) {
            EXPECT_EQ(e.status(), 1);
        }
        return cap.str();
    }

    bool exists(const std::string& path) const { return std::filesystem::is_directory(dir / path); }

    // Every directory below the working directory, relative to it.
    std::vector<std::string> directories() const {
        std::vector<std::string> found;
        for (const auto& d : std::filesystem::recursive_directory_iterator(dir))
            if (d.is_directory()) found.push_back(std::filesystem::relative(d.path(), dir).string());
        std::sort(found.begin(), found.end());
        return found;
    }
};

// An input without any block of the readers (an input needs one keyword).
inline const char* const no_blocks = "$unrelated x = 1 $end_unrelated\n";

inline std::vector<std::string> lines(const std::string& text) {
    return test_support::lines_of(text);
}

// The lines of a text without those of the creation of directories.
inline std::vector<std::string> messages(const std::string& text) {
    std::vector<std::string> kept;
    for (const std::string& l : test_support::lines_of(text))
        if (l.rfind(" The directory ", 0) != 0 && l.rfind(" Trying to create:", 0) != 0 &&
            l.rfind(" CALL system:", 0) != 0)
            kept.push_back(l);
    return kept;
}

inline bool has_line(const std::string& text, const std::string& line) {
    for (const std::string& l : test_support::lines_of(text))
        if (l == line) return true;
    return false;
}

inline bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}
