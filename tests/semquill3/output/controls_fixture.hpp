// Reads a small input file against the shipped keyword definitions of the
// field, output and optics blocks in a
// temporary working directory, then runs one of the field, output or optics
// readers on it. The simulation domain is set by the test (dimension and the
// axes it spans); the output directory is "output/" below the working
// directory.
#pragma once

#include "control_routines/control_magnetic.hpp"
#include "control_routines/control_optics.hpp"
#include "control_routines/flow_control.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "output/control_output.hpp"
#include "output/mod_solar.hpp"

#include "sq3_reader_fixture.hpp"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

class ControlsTest : public sq3_reader_fixture {
  protected:
    void SetUp() override {
        sq3_reader_fixture::SetUp();
        write("keywords.in", keyword_blocks("$magnetic-field", "$optical-absorption") +
                                 "$unrelated optional\nx integer optional\n"
                                 "$end_unrelated optional\n");
        domain(1, {1, 0, 0});
    }

    void reset_state() override { reset(); }

    // Raw files are read back from "output/".
    static void reset() {
        reset_all();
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

// The lines of a text without those of the creation of directories.
inline std::vector<std::string> messages(const std::string& text) {
    std::vector<std::string> kept;
    for (const std::string& l : lines(text))
        if (l.rfind(" The directory ", 0) != 0 && l.rfind(" Trying to create:", 0) != 0 &&
            l.rfind(" CALL system:", 0) != 0)
            kept.push_back(l);
    return kept;
}
