// Profiles of the device itself and the k-point suffixes.
#include "profiles/device_profiles.hpp"

#include "common/fortran_text.hpp"
#include "common/output.hpp"
#include "common/zero_padded_integer.hpp"
#include "control_routines/superlattice.hpp"
#include "densities/mod_get_alloy_concentration.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/grid_sources.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/doping/doping_functions.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "output/get_control_output.hpp"
#include "output/out_avs.hpp"
#include "output/profile_output.hpp"
#include "output/write_data1d.hpp"
#include "profiles/fermi_levels.hpp"
#include "setup_structure/material_data_block_3.hpp"

#include <vector>

namespace sq3::profiles {

namespace gi = gitter;
namespace zp = zero_padded_integer;

namespace {

// A material grid vector: a column file in 1D, a field otherwise.
void material_grid_vector(const std::vector<double>& v, const std::string& name, std::string_view directory,
                          std::string_view header) {
    if (grid_sources::dim() == 1)
        profile_output::writematerialgridarray(v, std::string(fortran_text::trim(directory)) + name, header);
    else
        out_avs::writematerialgridvectoravs(v, name, name, directory);
    out::line(" Plotted " + name + ".dat");
}

} // namespace

// The cluster numbers are copied into a container of double before they are written, as a flat
// vector in 1D and as a three-index field in 2D and 3D.
void quantum_grid_out(std::string_view directory) {
    if (gi::num_qr_regions == 0) return;
    const std::string name = "quantum_grid" + std::string(grid_sources::dimensionc());
    const std::span<const double> x(gi::xgridv_nm.data(), gi::xgridv_nm.size());
    if (grid_sources::dim() == 1) {
        // A 1D device uses only the first index of quantum_gridm, so the other two stay at 1. The
        // grid counts from 1 and the vector from 0, hence the shift by one.
        std::vector<double> v(static_cast<std::size_t>(gi::n_1));
        for (int i = 1; i <= gi::n_1; ++i)
            v[static_cast<std::size_t>(i - 1)] = gi::quantum_gridm(i, 1, 1);
        out_avs::write1dvector_ijk(x, v, "position[nm] QuantumClusterNumber", name, directory);
    } else {
        // The field takes its extents from quantum_gridm, so one index triple addresses the same
        // node in both arrays.
        array3<double> t(
            {gi::quantum_gridm.extent(1), gi::quantum_gridm.extent(2), gi::quantum_gridm.extent(3)});
        for (int k = 1; k <= t.extent(3); ++k)
            for (int j = 1; j <= t.extent(2); ++j)
                for (int i = 1; i <= t.extent(1); ++i)
                    t(i, j, k) = gi::quantum_gridm(i, j, k);
        const std::span<const double> y(gi::ygridv_nm.data(), gi::ygridv_nm.size());
        const std::span<const double> z(gi::zgridv_nm.data(), gi::zgridv_nm.size());
        out_avs::writematrixavs_r(x, y, z, t, name, name, directory);
    }
    out::line(" Plotted " + name + ".dat");
}

void doping_profile_out(std::string_view directory, std::optional<int> sweep_index) {
    if (doping_functions::num_doping_functions() == 0) return;
    // The vector needs its full length before the call below, which fills it in place with one
    // value per material grid cell.
    std::vector<double> d(static_cast<std::size_t>(grid_sources::n_material_points()));
    material_data_block_three::gettotaldopingformaterialgrid(d);
    // Dividing by n3d0 brings the values to the 1e18/cm3 that the column header promises.
    for (double& x : d)
        x /= mod_input_scaling::n3d0;
    material_grid_vector(
        d, "doping_profile" + std::string(grid_sources::dimensionc()) + index_suffix(sweep_index), directory,
        "MaterialGrid[nm] DopingConcentration[1e18/cm3]");
}

void alloy_profile_out(std::string_view directory, std::optional<int> sweep_index) {
    if (!module_type_material_info::alloypresentl) return;
    const int n = grid_sources::n_material_points();
    std::vector<double> a(static_cast<std::size_t>(n));
    // Cells are numbered from 1 to n; cell i lands in element i - 1.
    for (int i = 1; i <= n; ++i)
        a[static_cast<std::size_t>(i - 1)] = mod_get_alloy_concentration::getalloyconcentration(i);
    material_grid_vector(
        a, "alloy_profile" + std::string(grid_sources::dimensionc()) + index_suffix(sweep_index), directory,
        "MaterialGrid[nm] AlloyContent[]");
}

void electrolyte_profile_out(std::string_view directory) {
    const auto& e = gi::electrolyte_presentm;
    // This test has to come before the first element access, since the array may not have been
    // allocated.
    if (!e.allocated()) return;
    const int n = gi::lengvecv;
    // Column 1 of the array marks the electrolyte itself, and the search ends at the first unknown
    // with value 1. Without one, no file is written, not even for the ion columns.
    bool any = false;
    for (int a = 1; a <= n && !any; ++a)
        any = e(a, 1) == 1;
    if (!any) return;
    const std::string dim(grid_sources::dimensionc());
    int resolution = 0;
    get_control_output::getresolution(dim, resolution);
    std::vector<double> v(static_cast<std::size_t>(n));
    // Declared outside the loop because the message after it needs the name. That message
    // therefore reports only the file written last.
    std::string name;
    for (int j = 1; j <= e.extent(2); ++j) {
        for (int a = 1; a <= n; ++a)
            v[static_cast<std::size_t>(a - 1)] = e(a, j);
        // Column 1 gets the plain name and column j the number of ion species j - 1, so j = 3 ends
        // in "_ion002".
        name = "electrolyte_profile" + dim + (j == 1 ? std::string() : "_ion" + zp::int_to_char999(j - 1));
        if (grid_sources::dim() == 1)
            write_data1d::output_lengvec(v, std::string(fortran_text::trim(directory)) + name + ".dat");
        else
            out_avs::write_vector_avs(v, resolution != 0, name, name, directory);
    }
    out::line(" Plotted " + name + ".dat");
}

std::string get_k_superlatticec(int k) {
    // The blanks have the same length as a real suffix, so callers get a fixed width and trim it
    // before building a file name.
    if (!superlattice::superlatticel()) return std::string(11, ' ');
    std::string s = "_kSL";
    if (k <= 9999)
        s += zp::int_to_char9999(k);
    else if (k <= 99999)
        s += zp::int_to_char99999(k);
    else if (k <= 999999)
        s += zp::int_to_char999999(k);
    else
        s += zp::int_to_char9999999(k); // stops beyond seven digits
    // The prefix takes 4 characters, so k = 12 gives "_kSL0012" plus 3 blanks, while a seven-digit
    // k fills all 11 and nothing is cut off.
    s.resize(11, ' ');
    return s;
}

std::string get_k_parallelc(int k) {
    if (grid_sources::dim() == 3) return std::string(9, ' ');
    // k = 7 gives "_kpar0007", 9 characters, the same length as the blank result in 3D.
    return "_kpar" + zp::int_to_char9999(k);
}

} // namespace sq3::profiles
