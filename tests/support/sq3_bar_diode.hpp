// The n-Si bar of examples/semquill3/resistor_si_current_3d.in made a 2 um
// diode in a 100 nm x 100 nm wire: 20 nm cells along x, acceptors of 1e16
// cm^-3 on 0 .. `p_end` nm and the bar's donors on `n_start` .. 2000 nm.
#pragma once

#include "text_edit.hpp"

#include <string>
#include <utility>
#include <vector>

namespace test_support {

// `bar` is the example's input text; `p_end` and `n_start` in nm as the
// input writes them ("1000d0").
inline std::string bar_diode_3d(std::string bar, const std::string& p_end, const std::string& n_start) {
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {" x-coordinates = 0d0 10000d0\n", " x-coordinates = 0d0 2000d0\n"},
             {"x-coordinates =    0d0 5000d0", "x-coordinates =    0d0 1000d0"},
             {"x-coordinates = 5000d0 10000d0", "x-coordinates = 1000d0 2000d0"},
             {"x-coordinates = 9990d0 10000d0", "x-coordinates = 1990d0 2000d0"},
             {"x-coordinates = 0d0 10000d0  y-coordinates", "x-coordinates = 0d0 2000d0  y-coordinates"},
             {" x-grid-lines   = 0d0 10d0 5000d0 9990d0 10000d0\n x-nodes        = 1 9 9 1",
              " x-grid-lines   = 0d0 10d0 1000d0 1990d0 2000d0\n x-nodes        = 1 49 49 1"},
             {"impurity-number = 1  doping-concentration = 0.01d0  only-region = 0d0 5000d0",
              "impurity-number = 2  doping-concentration = 0.01d0  only-region = 0d0 " + p_end},
             {"only-region = 5000d0 10000d0", "only-region = " + n_start + " 2000d0"}})
        bar = replaced(bar, from, to);
    return bar;
}

} // namespace test_support
