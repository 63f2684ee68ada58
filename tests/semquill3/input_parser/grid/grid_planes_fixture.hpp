// Sets up a geometry grid directly (dimension, cell centres per axis and the
// numbering) on a fresh run-wide state and puts that state back afterwards.
#pragma once

#include "common/run_state.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/grid/mod_grid_planes.hpp"
#include "input_parser/grid/module_common_grid_conversion.hpp"

#include <gtest/gtest.h>

#include <vector>

// A grid whose domain axes have these centres; axes along x, then y, then z.
inline void make_grid(const std::vector<std::vector<double>>& centres) {
    sq3::run_state::reset_all();
    const int dim = static_cast<int>(centres.size());
    sq3::module_common_masks::domain_dimension = dim;
    sq3::module_common_masks::simulation_orientation = {1, dim > 1 ? 1 : 0, dim > 2 ? 1 : 0};
    for (int d = 0; d < dim; ++d)
        sq3::module_common_masks::mask_domain_to_xyz.push_back(d + 1);
    sq3::module_common_masks::mask_xyz_to_domain = {1, dim > 1 ? 2 : 0, dim > 2 ? 3 : 0};
    for (const auto& c : centres)
        sq3::mod_grid_planes::grid_planes.push_back({c});
    sq3::module_common_grid_conversion::init_common_grid_conversion();
}

// Centres 0.5, 1.5, ... of n unit cells starting at 0.
inline std::vector<double> unit_cells(int n) {
    std::vector<double> c;
    for (int i = 0; i < n; ++i)
        c.push_back(i + 0.5);
    return c;
}

class GridTest : public ::testing::Test {
  protected:
    void TearDown() override { sq3::run_state::reset_all(); }
};
