// In-process tests of the NEGF input reader: the NEGF keyword blocks of the
// shipped keywords.in, a device of 100 nm at 300 K, and the three kinds of
// reading of input_start on an input file "test.in".
#pragma once

#include "common/system_specific_module.hpp"
#include "green/global_variables.hpp"
#include "green/input_driver_mod.hpp"
#include "green/mod_scattered_green.hpp"
#include "green/numerical_constants.hpp"
#include "green/physical_constants.hpp"

#include "sq3_reader_fixture.hpp"

#include <sstream>
#include <string>
#include <vector>

namespace negf_test {

namespace gv = sq3::global_variables;
namespace nc = sq3::numerical_constants;
namespace pc = sq3::physical_constants;

using test_support::has_words;

// The numbers that follow `label` on the first line holding it (none when
// no line does).
inline std::vector<double> after(const std::string& text, const std::string& label) {
    for (const auto& l : test_support::lines(text)) {
        const auto p = l.find(label);
        if (p != std::string::npos) return test_support::numbers_of(l.substr(p + label.size()));
    }
    return {};
}

// The lines of `text` from the first that holds `first` on, at most `n`.
inline std::vector<std::string> lines_from(const std::string& text, const std::string& first, std::size_t n) {
    std::vector<std::string> out;
    for (const auto& l : test_support::lines(text)) {
        if (out.empty() && l.find(first) == std::string::npos) continue;
        out.push_back(l);
        if (out.size() == n) break;
    }
    return out;
}

// A keyword block of the input file.
inline std::string block(const std::string& keyword, const std::string& body) {
    return keyword + "\n" + body + "$end_" + keyword.substr(1) + "\n";
}

} // namespace negf_test

class NegfInput : public sq3_reader_fixture {
  protected:
    void SetUp() override {
        sq3_reader_fixture::SetUp();
        write("keywords.in", keyword_blocks("$global-parameters-NEGF", "$dielectric-profile") +
                                 "$other optional\nx integer optional\n$end_other optional\n");
    }
    // What the NEGF driver sets before its first reading: a device of
    // 100 nm at 300 K, output below "out/".
    void reset_state() override {
        reset_all();
        sq3::system_specific_module::outputdirc = "out/";
        negf_test::nc::devicelength = 1000.0;
        negf_test::pc::temperature = 300.0;
    }

    static void settings_read() { sq3::input_driver_mod::input_start("test.in", true, 1, 0.0); }
    static void damping_reread() { sq3::input_driver_mod::input_start("test.in", true, 1, 0.0, 1); }
    // The profiles read on the arrays the driver allocates after the settings
    // read (small energy grids: only the profiles matter here).
    static void profiles_read() {
        negf_test::nc::nez = negf_test::nc::ne = 2;
        sq3::mod_scattered_green::allocate_arrays();
        negf_test::gv::massv.fill(0.067);
        sq3::input_driver_mod::input_start("test.in", true, 1);
    }

    std::string settings(const std::string& input) { return run(input, settings_read); }
    std::string settings_stop(const std::string& input) { return run_stops(input, settings_read); }
};
