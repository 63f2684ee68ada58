// The shipped CBR channel of examples/semquill3/cbr_channel_2d.in (a closed
// device of 40 x 41 nodes whose states ARPACK finds) cut to the short
// channel of 10 x 41 nodes (x from 1 to 5.5 nm, the right lead at 6 to
// 6.5 nm) whose states the banded box-integration solver ("laband") finds.
// Tests take the short channel where they need a CBR device with a quick
// single-band solve that runs no iteration, or a solver that needs no
// contact map before the CBR arrays exist.
#pragma once

#include "sq3_test_helpers.hpp"
#include "text_edit.hpp"

#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>

namespace test_support {

inline std::string cbr_channel_example() {
    return read_file(std::filesystem::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "cbr_channel_2d.in");
}

inline std::string short_cbr_channel() {
    std::string in = cbr_channel_example();
    for (const auto& [from, to] : std::initializer_list<std::pair<const char*, const char*>>{
             {" x-coordinates    = -0.5d0 22.0d0", " x-coordinates    = -0.5d0 7.0d0"},
             {"x-coordinates = -0.5d0 22.0d0  y-coordinates", "x-coordinates = -0.5d0 7.0d0  y-coordinates"},
             {" x-grid-lines   = -0.5d0 22.0d0\n x-nodes        = 44",
              " x-grid-lines   = -0.5d0 7.0d0\n x-nodes        = 14"},
             {"x-coordinates =  1.0d0 20.5d0", "x-coordinates =  1.0d0  5.5d0"},
             {"x-coordinates = 21.0d0 21.5d0", "x-coordinates =  6.0d0  6.5d0"},
             {" schroedinger-1band-ev-solv      = arpack",
              " schroedinger-masses-anisotropic = box\n schroedinger-1band-ev-solv      = laband"}})
        in = replaced(in, from, to);
    return in;
}

} // namespace test_support
