/*
 * Looks up the state of the device at one grid node and writes it as one line of a text table.
 * output_properties_at_position turns the position into a node address, collects column names and
 * values in the same order, and hands both to grid_point_line, which does the file work. The step
 * alone decides between starting the file and appending to it, so a sweep has to pass step 0 first
 * for the header to be there.
 */
#include "profiles/grid_point_properties.hpp"

#include "common/directoryfileexist.hpp"
#include "common/fortran_format.hpp"
#include "common/fortran_text.hpp"
#include "common/result_stream.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"
#include "control_routines/sweeps.hpp"
#include "densities/densities.hpp"
#include "grid_and_geometry/grid_sources.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "store_data/fermi_level.hpp"
#include "store_data/physical_data.hpp"
#include "store_data/potentials/potentials.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace sq3::out_routines3d {

void grid_point_line(const std::string& file, std::span<const std::string> names,
                     std::span<const double> values, std::optional<int> step) {
    // The table holds 20 names; more bands than fit widen it.
    const std::size_t used = names.size(), slots = std::max<std::size_t>(20, used);
    // No step and step 0 both truncate the file; step 3, for example, appends and writes no
    // header.
    const bool append = step && *step != 0;
    result_stream f(directoryfileexist::native_path(file), append ? std::ios::app : std::ios::trunc);
    if (!f) stop("Error output_properties_at_position: cannot open the file '" + file + "'.");
    if (!append) {
        const std::size_t header = step ? slots : used;
        for (std::size_t n = 0; n < header; ++n) {
            // Every name sits in a 20-character slot, of which 19 are written.
            std::string slot = n < used ? names[n] : std::string();
            slot.resize(20, ' ');
            // Two blanks and 19 characters give 21 columns, the same pitch as the one blank and
            // 20-character number written for each value.
            f << "  " << fortran_format::format_a(slot, 19);
        }
        f << '\n';
    }
    for (double v : values)
        f << ' ' << fortran_format::format_en(v, 20, 9, 3);
    f << '\n';
    // Closing before the test lets a failure of the last buffered write still reach the stop
    // below.
    f.close();
    if (!f) stop("Error output_properties_at_position: cannot write the file '" + file + "'.");
}

void output_properties_at_position(std::span<const double> position, int octant, std::string_view directory,
                                   std::optional<int> step) {
    namespace pd = physical_data;
    const auto ijk = structure_functions::getphysicalgridpointfromcoord(position, true);
    const int a = structure_functions::get_address(ijk[0], ijk[1], ijk[2], octant);
    const int nc = pd::e_cm.extent(1), nv = pd::e_vm.extent(1);
    const int dim = grid_sources::dim();

    // The order here must match the order in which the values are pushed below. With 3 conduction
    // and 3 valence bands there are 1 + 6 + 7 = 14 names, so a step 0 header ends in 6 blank
    // slots.
    std::vector<std::string> names{"sweep_variable"};
    for (int b = 1; b <= nc; ++b)
        names.push_back("E_c" + zero_padded_integer::int_to_char9(b) + "[eV]");
    for (int b = 1; b <= nv; ++b)
        names.push_back("E_v" + zero_padded_integer::int_to_char9(b) + "[eV]");
    for (const char* n : {"potential[V]", "dens_el[1e18/cm3]", "dens_hl[1e18/cm3]", "Fermi_el[eV]",
                          "Fermi_hl[eV]", "position[nm]", "octant[]"})
        names.emplace_back(n);

    double sweep_value = 0.0;
    sweeps::getsweepvariable(sweep_value);
    const double q = std::abs(mod_physical_constants::electron_charge);
    const double n3d0 = mod_input_scaling::n3d0;
    // Dividing by the signed charge and then by n3d0 turns the charge density into the table's
    // unit; the absolute value drops any sign left over.
    const double n_el = std::abs(densities::getdensity_for_multiple_grid(a, "el") /
                                 mod_physical_constants::electron_charge / n3d0);
    const double n_hl = densities::getdensity_for_multiple_grid(a, "hl") / q / n3d0;
    const double phi = potentials::phiv(a);

    std::vector<double> values{sweep_value};
    // The stored edges do not contain the potential, so it is subtracted after the change to eV:
    // 1.5 eV at a potential of 0.2 V is written as 1.3.
    for (int b = 1; b <= nc; ++b)
        values.push_back(pd::e_cm(b, a) / q - phi);
    for (int b = 1; b <= nv; ++b)
        values.push_back(pd::e_vm(b, a) / q - phi);
    values.insert(values.end(),
                  {phi, n_el, n_hl, fermi_level::fermi_nv(a) / q, fermi_level::fermi_pv(a) / q});
    // These are the coordinates asked for, not those of the node they were matched to.
    for (int d = 1; d <= dim && d <= static_cast<int>(position.size()); ++d)
        values.push_back(position[static_cast<std::size_t>(d - 1)]);
    values.push_back(static_cast<double>(octant));

    // The file name is joined on directly, so directory has to end with its separator.
    grid_point_line(std::string(fortran_text::trim(directory)) + "GridPointProperties.dat", names, values,
                    step);
}

} // namespace sq3::out_routines3d
