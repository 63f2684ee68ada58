// The outer sweep of the lattice temperature or of an alloy content, with
// the device set-up at every outer step and the voltage-sweep loops inside.
#pragma once

#include "common/result_stream.hpp"

#include <optional>
#include <string>
#include <vector>

namespace sq3::main_program {

// What the outer sweep keeps from one step to the next.
struct outer_sweep_state {
    bool outer_sweep_l = false;
    std::string sweeptypec;
    bool sweep_info_l = false;
    int number_of_outer_steps = 0;
    int swept_alloy_function = 0;
    // The temperature sweep's own value, the input's temperature plus the
    // steps so far; a step below the lowest lattice temperature takes that
    // lowest one (setup_temperature), and the next step goes on from here.
    double swept_temperature = 0.0;
    // The integrated densities per region cluster and their column headers.
    std::vector<double> dens_outv;
    std::vector<std::string> header1cv;
    bool dens_out_created = false;
    std::string iv_filename_c;
    bool iv_first_call_l = true;
};

// Decides the kind and the number of outer steps before the first step.
outer_sweep_state prepare_outer_sweep();
// The head of an outer step: at step 0 the sweep tables, later the advance
// of the temperature (or alloy content), then the step's head lines.
void outer_sweep_head(outer_sweep_state& s, int step);
// The number of region clusters on the material grid (0 when none).
int region_clusters_on_grid();
// The column headers of the integrated-density files for ncl clusters.
std::vector<std::string> integrated_density_headers(int ncl);

// The device set-up of one outer step, from the alloy profile to the
// starting potential and the step's files.
void set_up_outer_step(outer_sweep_state& s, int step);

// The starting potential of an outer step: zero, imported, read back or
// the built-in potential, the first that the input asks for.
void starting_potential();

void outer_sweep();

// The temperature-sweep table and its density-of-states table, open from
// outer step 0 to the end of a temperature sweep (nullptr otherwise).
result_stream* temperature_sweep_table();
result_stream* temperature_sweep_dos_table();

} // namespace sq3::main_program
